#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/PolarChart.h"

// One block per reader; keep them in the order of TDeviceChart.
void InstallDeviceReaders() {
    TDeviceReaders &r = DeviceReaders();

    r.Charts[static_cast<int>(TDeviceChart::Polar)] = [](QWidget *AParent) -> THeartChart * {
        return new TPolarChart(AParent);
    };

    r.Charts[static_cast<int>(TDeviceChart::Garmin)] = [](QWidget *AParent) -> THeartChart * {
        return new THVGarminChart(AParent);
    };
}
