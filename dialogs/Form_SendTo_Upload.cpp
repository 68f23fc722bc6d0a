// The upload of the send dialog: one athlete's exercises of a period to the online service,
// each with the recorded data of its heart file.
#include "dialogs/Form_Import.h"
#include "dialogs/Form_SendTo.h"
#include "dialogs/HVServices.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Online.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HVHeartDataObject.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QProgressBar>
#include <QThread>

// A function-local static gives one shared value that callers can change through the reference.
// For example, setting it to 0 removes the pauses.
int &UploadPauseMs() {
    static int pause = 1500;
    return pause;
}

void ReadUploadTelemetry(const QString &AHeartFile, TUploadExerciseParams &AParams, double AHeartMinimum,
                         double AHeartAverage, double AHeartMaximum) {
    // The outputs are cleared first, so every early return leaves no telemetry and zero heart
    // rates.
    AParams.Telemetry.clear();
    AParams.ExtraTelemetry.clear();
    AParams.hrMinimum = AParams.hrAverage = AParams.hrMaximum = 0;
    // Only a recording of the heart-files folder, named by itself.
    if (AHeartFile.trimmed().isEmpty() || !IsPlainFileName(AHeartFile))
        return;
    // A missing file is tried again under its lower-case name, which matters on file systems that
    // treat case as significant.
    QString path = GetFilesFolder() + AHeartFile;
    if (!FileExists(path))
        path = GetFilesFolder() + AHeartFile.toLower();
    if (!FileExists(path))
        return;
    const QString ext = ExtractFileExt(path).toLower();
    struct TKind {
        const char *ext;
        TDeviceChart chart;
        bool extra;         // the Polar file's other quantities too
        bool storedHeart;   // the heart rates of the exercise rather than the file's
    };
    // The extension has already been lower-cased before matching. For example, "RIDE.HRM" matches
    // ".hrm": the Polar reader, with the extra quantities and the file's own heart rates.
    static const TKind kinds[] = {{".hrm", TDeviceChart::Polar, true, false},
                                  {".tmx", TDeviceChart::Timex, false, true},
                                  {".gf3", TDeviceChart::Garmin, false, true},
                                  {".raw", TDeviceChart::Cardio, false, false},
                                  {".ibk", TDeviceChart::iBike, false, false}};
    const TKind *kind = nullptr;
    for (const TKind &k : kinds)
        if (ext == QLatin1String(k.ext))
            kind = &k;
    if (!kind)
        return;
    std::unique_ptr<THeartChart> chart(MakeDeviceChart(kind->chart, nullptr));
    if (!chart)
        return;  // that kind has no reader here: the exercise goes without its recording
    try {
        std::unique_ptr<THeartDataObject> data = chart->ExtractTelemetry(path);
        if (!data)
            return;
        AParams.Telemetry = data->ExerciseHeartData;
        if (kind->extra)
            AParams.ExtraTelemetry = data->ExerciseTelemetry;
        // For Timex and Garmin files, the exercise's stored minimum, average and maximum are used,
        // each rounded to a whole number.
        if (kind->storedHeart) {
            AParams.hrMinimum = int(Round(AHeartMinimum));
            AParams.hrAverage = int(Round(AHeartAverage));
            AParams.hrMaximum = int(Round(AHeartMaximum));
        } else {
            AParams.hrMinimum = data->ExerciseHeartMinimum;
            AParams.hrAverage = data->ExerciseHeartAverage;
            AParams.hrMaximum = data->ExerciseHeartMaximum;
        }
    } catch (const std::exception &) {
        AParams.Telemetry.clear();
        AParams.ExtraTelemetry.clear();
    }
}

int UploadExercisePeriod(webserviceSoap &AService, THVDataSet *AMaster, const TUploadRequest &ARequest,
                         const TImportProgress &AProgress) {
    // 9 is returned unchanged when the period holds no exercises.
    int result = 9;
    TDataSetCursorKeeper keep(AMaster, true);
    AMaster->SetFilter(ExchangePeriodFilter(ARequest.From, IncDay(DateOf(ARequest.To)), ARequest.Athlete));
    AMaster->SetFiltered(true);
    // Begin runs before the empty check, so the status text appears even when there is nothing to
    // send.
    RunHook(AProgress.Begin, QStringLiteral("Uploading exercises.  Please wait..."), AMaster->RecordCount());
    if (AMaster->IsEmpty()) {
        MessageDlg(QStringLiteral("There are no exercises to send."), mtInformation, mbOK);
        return result;
    }
    auto field = [AMaster](const char *AName) { return AMaster->FieldByName(QString::fromLatin1(AName)); };
    int index = 0;
    for (AMaster->First(); !AMaster->Eof(); AMaster->Next(), ++index) {
        TUploadExerciseParams p;
        p.email = ARequest.Email;
        p.password = ARequest.Password;
        const TDateTime when = field("DateTime")->AsDateTime();
        // Two exercises at the same moment still get keys of their own.
        p.Key = IncSecond(when, index);
        p.ExerciseDateTime = when;
        p.Duration = field("Duration")->AsDateTime();
        p.sEvent = field("Event")->AsString();
        p.sSport = field("Sport")->AsString();
        p.sType = field("Group")->AsString();
        p.rDistance = field("Distance")->AsFloat();
        p.rAverage = field("Average")->AsFloat();
        p.rMaximum = field("Maximum")->AsFloat();
        p.sComment = field("Comment")->AsString();
        p.Origin = 0;
        p.Race = field("Race")->AsBoolean();
        // The custom numbers are rounded to whole numbers for the service.
        p.RaceNumber = int(Round(field("CustomNumber1")->AsFloat()));
        p.Overall = int(Round(field("CustomNumber2")->AsFloat()));
        p.Category = int(Round(field("CustomNumber4")->AsFloat()));
        ReadUploadTelemetry(field("heartfile")->AsString(), p, field("HeartMinimum")->AsFloat(),
                            field("HeartAverage")->AsFloat(), field("HeartMaximum")->AsFloat());
        try {
            // The clearing happens once, before the first exercise. It spans from the start of
            // From's day to the end of To's day.
            if (index == 0 && ARequest.Replace)
                AService.ClearExercises(ARequest.Email, ARequest.Password, DateOf(ARequest.From), EndOfTheDay(ARequest.To));
            // Any non-empty answer from CheckExercise stops the upload with 4, before that
            // exercise is sent or counted.
            if (!AService.CheckExercise(ARequest.Email, ARequest.Password, when).isEmpty())
                return 4;
            bool ok = false;
            // An answer that is not a whole number becomes 2.
            result = AService.UploadExerciseWithTelemetry(p).trimmed().toInt(&ok);
            if (!ok)
                result = 2;
        } catch (const std::exception &) {
            result = 2;
        }
        // Only a positive code stops the loop. Zero, or a negative answer, goes on to the next
        // exercise.
        if (result > 0)
            return result;
        RunHook(AProgress.Step);
        // The pause comes only between exercises, never after the last one.
        if (UploadPauseMs() > 0 && index + 1 < AMaster->RecordCount())
            QThread::msleep(ulong(UploadPauseMs()));
    }
    // This is the last exercise's answer, which is 0 when every exercise was stored.
    return result;
}

void TfrmSendTo::UploadExercisesOnline() {
    // FResult is set to 9 first, so a missing main form reports that nothing was sent.
    FResult = 9;
    if (!frmMain)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On every way out, including an exception, the destructor resets the progress bar and the
    // status text and restores the cursor.
    struct TRestore {
        ~TRestore() {
            frmMain->dxmStatusProgress->setValue(0);
            frmMain->StatusText(QString());
            QApplication::restoreOverrideCursor();
        }
    } restore;
    std::unique_ptr<webserviceSoap> service = GetwebserviceSoap(false, QString(), nullptr);
    TUploadRequest request;
    request.Email = cbxEmailAddress->currentText();
    // The password is looked up from the chosen login address.
    request.Password = GetPasswordForLoginAddress(request.Email);
    request.Athlete = cbxPerson->currentText();
    request.From = FromDate();
    request.To = ToDate();
    request.Replace = chkShow->isChecked();
    TImportProgress progress;
    progress.Begin = [](const QString &AText, int ACount) {
        // qMax keeps the maximum at 1 or more, so an empty period does not set a maximum of 0.
        frmMain->dxmStatusProgress->setMaximum(qMax(1, ACount));
        frmMain->dxmStatusProgress->setValue(0);
        frmMain->StatusText(AText);
        frmMain->repaint();
    };
    // The upload calls Step once for each exercise it stores.
    progress.Step = [] {
        frmMain->dxmStatusProgress->setValue(frmMain->dxmStatusProgress->value() + 1);
        frmMain->repaint();
    };
    FResult = UploadExercisePeriod(*service, frmMain->Tables()->cdsMaster, request, progress);
}
