#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVTacxChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"

// One block per reader; keep them in the order of TDeviceChart.
void InstallDeviceReaders() {
    TDeviceReaders &r = DeviceReaders();

    r.Charts[static_cast<int>(TDeviceChart::Garmin)] = [](QWidget *AParent) -> THeartChart * {
        return new THVGarminChart(AParent);
    };

    // Timex, the two trainers and iBike. A CompuTrainer file's name gives its stored name.
    r.Charts[static_cast<int>(TDeviceChart::Timex)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartTimex(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::Tacx)] = [](QWidget *AParent) -> THeartChart * {
        return new THVTacxChart(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::CompuTrainer)] = [](QWidget *AParent) -> THeartChart * {
        return new THVCompuTrainerChart(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::iBike)] = [](QWidget *AParent) -> THeartChart * {
        return new THViBikeChart(AParent);
    };
    r.CompuTrainerSessionTime = [](const QString &AFileName) {
        TDateTime start = 0;
        if (!TryCompuTrainerSessionTime(AFileName, start))
            throw EConvertError(QStringLiteral("No start in the file name ") + AFileName);
        return start;
    };
}
