#include "recordings/HVDeviceReaders.h"
#include "foundation/HVConstants.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVCardioChart.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVPowerTapChart.h"
#include "recordings/HVSLGChart.h"
#include "recordings/HVUtilities_Rows.h"

// One block per reader; keep them in the order of TDeviceChart.
void InstallDeviceReaders() {
    TDeviceReaders &r = DeviceReaders();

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
    // not a folder it cannot write to.
    r.ConvertKettlerToPowerTap = [](const QString &AFrom, const QString &ATo) {
        if (ConvertKettlerToPowerTap(AFrom, ATo))
            return true;
        MessageDlg(UnsupportedFileMessage, mtError, mbOK);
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
        return [indexes](const QString &ALine) { return ReadGarminConnectExercise(ALine, *indexes); };
    };

    r.Charts[static_cast<int>(TDeviceChart::Garmin)] = [](QWidget *AParent) -> THeartChart * {
        return new THVGarminChart(AParent);
    };
}
