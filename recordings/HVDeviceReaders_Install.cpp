#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVUtilities_Converters.h"
#include "foundation/HVMainForm_Options.h"

// One block per reader; keep them in the order of TDeviceChart.
void InstallDeviceReaders() {
    TDeviceReaders &r = DeviceReaders();

    r.Charts[static_cast<int>(TDeviceChart::Garmin)] = [](QWidget *AParent) -> THeartChart * {
        return new THVGarminChart(AParent);
    };

    // XML recordings into heart-data files, and the sessions of Garmin histories and TCX files.
    r.ConvertGPXtoGF3 = ConvertGPXtoGF3;
    r.ConvertPolarXMLtoGF3 = ConvertPolarXMLtoGF3;
    r.ConvertTimexPWXtoGF3 = ConvertTimexPWXtoGF3;
    r.ConvertCompuTrainerPWXtoGF3 = ConvertCompuTrainerPWXtoGF3;
    // The import names an FBE exercise that does not convert itself.
    r.ConvertFBEtoGF3 = [](const QString &ADate, const QString &ATime, const QString &AText) {
        const QByteArray xml = AText.toUtf8();
        std::string out;
        return ConvertFBEText(ADate, ATime, std::string_view(xml.constData(), size_t(xml.size())), out)
                   ? QString::fromUtf8(out.data(), qsizetype(out.size()))
                   : QString();
    };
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
