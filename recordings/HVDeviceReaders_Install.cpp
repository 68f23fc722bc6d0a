#include "recordings/HVDeviceReaders.h"
#include "foundation/HVConstants.h"
#include "foundation/HVMainForm_Options.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVCardioChart.h"
#include "recordings/HVCateyeChart.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVMoxyChart.h"
#include "recordings/HVPowerTapChart.h"
#include "recordings/HVSLGChart.h"
#include "recordings/HVSRMChart.h"
#include "recordings/HVSuuntoChart.h"
#include "recordings/HVTacxChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/Form_SportSelect.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/HViBikeChart.h"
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
    // A converted file whose sport the file does not name asks for it.
    ConverterSportPrompt() = [](const QString &ACaption) { return SelectSport(ACaption); };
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
        // An import never writes over a file of the heart-files folder: a session whose start
        // has the name of another recording there gets a name of its own.
        chart.HeartFileTaken = [](const QString &) { return true; };
        (void)AUploader;
        return chart.SelectSession(AFile, AAthlete, ASingleExercise, true, AAgent);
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

    // PowerTap, SLG and Cardio charts, the Kettler conversion and the rows of PoolMate and
    // Garmin Connect exports.
    r.Charts[static_cast<int>(TDeviceChart::PowerTap)] = [](QWidget *AParent) -> THeartChart * {
        return new THVPowerTapChart(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::SLG)] = [](QWidget *AParent) -> THeartChart * {
        return new THVSLGChart(AParent);
    };
    r.Charts[static_cast<int>(TDeviceChart::Cardio)] = [](QWidget *AParent) -> THeartChart * {
        return new TChartCardio(AParent);
    };
    // An export without data lines (Kettler's XML exports) is a file the program cannot read,
    // not a folder it cannot write to; the message names it, as the other converters' do.
    r.ConvertKettlerToPowerTap = [](const QString &AFrom, const QString &ATo) {
        QString why;
        if (ConvertKettlerToPowerTap(AFrom, ATo, &why))
            return true;
        if (why.isEmpty())
            ShowConversionFailure(AFrom);
        else
            ShowRecordingNotWritten(AFrom, ATo, why);
        return false;
    };
    r.SelectSLGSession = [](THeartChart &AChart, const QString &AFile, const QString &AAthlete) {
        auto *chart = qobject_cast<THVSLGChart *>(&AChart);
        return chart ? chart->SelectSession(AFile, AAthlete) : QString();
    };
    r.PowerTapSessionTime = [](const QString &AFileName) {
        TDateTime start = 0;
        if (!TryGetSessionDateTimeFromOriginalFileName(AFileName, start))
            throw EConvertError(QStringLiteral("No session time in ") + AFileName);
        return start;
    };
    r.ReadPoolMateExercise = [](const QString &ALine) { return ReadPoolMateExercise(ALine); };
    r.ReadGarminConnectColumns = [](const QString &AHeader) -> TDeviceReaders::TGarminConnectRowReader {
        std::shared_ptr<const TGarminConnectColumnIndexes> indexes = ReadGarminConnectColumns(AHeader);
        // Another file's line names no start and time of activities: it has no rows to read.
        if (!IsGarminConnectHeader(*indexes))
            return nullptr;
        return [indexes](const QString &ALine) { return ReadGarminConnectExercise(ALine, *indexes); };
    };
}
