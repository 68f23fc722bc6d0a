#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVCateyeChart.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVMoxyChart.h"
#include "recordings/HVSRMChart.h"
#include "recordings/HVSuuntoChart.h"

// One block per reader; keep them in the order of TDeviceChart.
void InstallDeviceReaders() {
    TDeviceReaders &r = DeviceReaders();

    r.Charts[static_cast<int>(TDeviceChart::Garmin)] = [](QWidget *AParent) -> THeartChart * {
        return new THVGarminChart(AParent);
    };

    // Cateye, HAC4, SRM, Moxy and Suunto text exports.
    r.Charts[static_cast<int>(TDeviceChart::HAC4)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartHAC4(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::Suunto)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartSuunto(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::SRM)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartSRM(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::Cateye)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartCateye(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::Moxy)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartMoxy(AParent);
    };
}
