#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVUtilities_Converters.h"
#include "foundation/HVMainForm_Options.h"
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

    // XML recordings into heart-data files, and the sessions of Garmin histories and TCX files.
    r.ConvertGPXtoGF3 = ConvertGPXtoGF3;
    r.ConvertPolarXMLtoGF3 = ConvertPolarXMLtoGF3;
    r.ConvertTimexPWXtoGF3 = ConvertTimexPWXtoGF3;
    r.ConvertCompuTrainerPWXtoGF3 = ConvertCompuTrainerPWXtoGF3;
    r.ConvertFBEtoGF3 = ConvertFBEtoGF3;
    r.SelectGarminSession = [](const QString &AFile, const QString &AAthlete, bool ASingleExercise, bool AUploader,
                               bool AAgent) {
        // The import loads the stored files into its own chart afterwards, so this chart only
        // splits and converts.
        THVGarminChart chart;
        chart.OtherSport = Options.GarminOtherSport;
        (void)AUploader;
        return chart.SelectSession(AFile, AAthlete, ASingleExercise, true, AAgent);
    };
}
