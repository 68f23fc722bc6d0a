/*
 * Drives the run-time loaded module for the detection test, the transfer of exercises and the
 * version queries. Each public entry into the module holds FBusy for the whole call, so the
 * destructor's unload waits for a call still running on another thread. Module calls answer
 * optionals; Need turns an empty one into EPolarFailure, which each entry catches and shows as the
 * communication error box. A TOperation closes the log on every way out of an operation. DoExtract
 * saves each exercise through SaveUnique and FinalName so no existing file is written over, then
 * hands the final path to OnSavedFile.
 */
#include "recordings/HVPolarLink.h"

#include "foundation/HVUtilities.h"
#include "platform/core/HVCompat.h"
#include "platform/ipc/Programs.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"
#include "polarmodule/PolarModuleLoader.h"
#include "recordings/PolarFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <optional>
#include <stdexcept>

namespace {

const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
const QString kCommunicationError =
    QStringLiteral("Error occurred during Polar communications.\r\nIf the problem persists please contact Halvoran support.");
const QString kEndDuringDetection = QStringLiteral("Error trying to end polar during detection phase");
const QString kSonicRepeat = QStringLiteral(
    "SonicLink needs to be repeated, please try again.  If the problem persists then contact Halvoran support.");
const QString kResetFailed = QStringLiteral(
    "Failed to reset IR communications, please try again.  If the problem persists then contact Halvoran support.");
const QString kStartFailed = QStringLiteral(
    "Failed to start IR communications, ensure you  have selected the correct connection mode and try again.\r\n"
    "If the problem persists then contact Halvoran support.");

// Paths passed to the module, and the renamed targets, are cut to this many characters.
constexpr int kMaxPath = 255;

// A call the module could not answer (export missing) or a log that cannot be written.
struct EPolarFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An empty optional, a call the module could not answer, throws so the entry's catch shows the
// communication error.
int32_t Need(std::optional<int32_t> AResult) {
    if (!AResult)
        throw EPolarFailure("Polar module call failed");
    return *AResult;
}

void ErrorBox(const QString &AText) { MessageDlg(AText, mtError, mbOK); }

// Compares in 64 KiB blocks; a file that cannot be opened or a size difference counts as
// different.
bool SameBytes(const QString &A, const QString &B) {
    QFile a(A), b(B);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd())
        if (a.read(65536) != b.read(65536))
            return false;
    return true;
}

// The log and the busy lock, held for one operation; the log closes on every way out.
struct TOperation {
    THVPolar &Link;
    // Runs before the entry's catch block, so the log is closed also when an exception leaves the
    // operation.
    ~TOperation() { Link.CloseLog(); }
};

} // namespace

THVPolar::THVPolar(QObject *AOwner, const QString &AModuleFolder)
    : QObject(AOwner),
      FModule(std::make_unique<PolarModuleLoader>(AModuleFolder.isEmpty() ? hv::programFolder() : AModuleFolder)) {
    // Made with the main window: a value of another kind (an edited settings file) is no log.
    FOptionLogging = hv::ReadStateBool(kOptionsKey, QStringLiteral("Logging"), false);
    // Loading is tried once here; IsLoaded tells each entry later whether it worked.
    LoadHalvoranLibrary();
}

THVPolar::~THVPolar() {
    // A detection thread still inside the module finishes before the module goes; a box it
    // waits to show is answered meanwhile, or both threads would wait for each other.
    hv::TCancelThreadDialogs cancel;
    // Waits for any call still holding FBusy before the module is unloaded.
    QMutexLocker busy(&FBusy);
    FreeHalvoranLibrary();
    CloseLog();
}

void THVPolar::LoadHalvoranLibrary() { FModule->Load(); }
void THVPolar::FreeHalvoranLibrary() { FModule->Unload(); }
bool THVPolar::IsLoaded() const { return FModule->IsLoaded(); }

QString THVPolar::LogFileName() { return GetAppDataFolder() + QStringLiteral("polar.log"); }

// Does nothing unless the Logging option was set at construction; the file is truncated, so it
// holds only the current operation, and a failure to open it throws.
void THVPolar::OpenLog() {
    if (!FOptionLogging)
        return;
    QMutexLocker lock(&FLogLock);
    FLogging = true;
    QDir().mkpath(QFileInfo(LogFileName()).absolutePath());
    FLoggingFile = std::make_unique<QFile>(LogFileName());
    if (!FLoggingFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FLoggingFile.reset();
        throw EPolarFailure("polar.log cannot be written");
    }
}

void THVPolar::CloseLog() {
    if (!FOptionLogging)
        return;
    QMutexLocker lock(&FLogLock);
    // Cleared under the lock so a WriteLog on another thread finds logging off, not a freed file.
    FLogging = false;
    FLoggingFile.reset();
}

void THVPolar::WriteLog(const QString &AText) {
    if (!FOptionLogging)
        return;
    // Locked because the detection test may write from a worker thread while another thread opens
    // or closes the log.
    QMutexLocker lock(&FLogLock);
    if (!FLogging || !FLoggingFile)
        return;
    const TDateTime now = Now();
    // Each line starts with the local date and time and ends in CRLF; flushing after each line
    // keeps the file current, and a short write or failed flush throws.
    const QByteArray line = (DateToStr(now) + ' ' + TimeToStr(now) + ' ' + AText + QStringLiteral("\r\n")).toUtf8();
    if (FLoggingFile->write(line) != line.size() || !FLoggingFile->flush())
        throw EPolarFailure("polar.log cannot be written");
}

void THVPolar::ShowModuleMissing() {
    ErrorBox(QStringLiteral("The Polar module is missing, please contact Halvoran support."));
}

// For example 86400 seconds gives "19700102_000000.hrm".
QString THVPolar::StartFileName(qint64 ASeconds) {
    // Counted in local time already: read as a wall-clock value, never shifted by a zone.
    return QDateTime::fromSecsSinceEpoch(ASeconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".hrm");
}

bool THVPolar::CheckPolarIRDAConnection(quint32 AHandle) {
    QMutexLocker busy(&FBusy);
    // The module takes the handle as a signed 32-bit value.
    const int32_t handle = int32_t(AHandle);
    bool result = false;
    try {
        // Made before OpenLog, so the log is closed even when OpenLog itself throws.
        TOperation operation{*this};
        OpenLog();
        WriteLog(QStringLiteral("Starting Polar IrDA Check"));
        if (!IsLoaded()) {
            ShowModuleMissing();
            return false;
        }
        WriteLog(QStringLiteral("Starting Polar IR Communications for detection test"));
        // Only a call the module could not answer is reported here; the test goes on to start
        // communication anyway.
        if (!FModule->PolarEnd(handle, 0)) {
            WriteLog(kEndDuringDetection);
            ErrorBox(kEndDuringDetection);
        }
        // Type 1 is the IrDA start, whatever connection mode the caller uses.
        Need(FModule->PolarStart(1));
        WriteLog(QStringLiteral("Started Polar IR Communications for detection test"));
        WriteLog(QStringLiteral("Getting exercise count to test IrDA..."));
        const int32_t n = Need(FModule->PolarCount(handle));
        WriteLog(QStringLiteral("Complete IrDA Check Exercise count is ") + QString::number(n));
        // True only with at least one exercise; communication is left started, which
        // ExtractPolarFiles is told through AReady.
        result = n > 0;
    } catch (const std::exception &) {
        ErrorBox(kCommunicationError);
        result = false;
    }
    return result;
}

bool THVPolar::ExtractPolarFiles(quint32 AHandle, const QString &APath, const QString &AAthlete, int AType,
                                 int AMonitor, bool AReady) {
    QMutexLocker busy(&FBusy);
    try {
        TOperation operation{*this};
        OpenLog();
        WriteLog(QStringLiteral("Starting Polar Extract"));
        if (!IsLoaded()) {
            ShowModuleMissing();
            return false;
        }
        return DoExtract(AHandle, APath, AAthlete, AType, AMonitor, AReady);
    } catch (const std::exception &) {
        ErrorBox(kCommunicationError);
        return false;
    }
}

QString THVPolar::SaveUnique(const QString &AName, const std::function<void(const QString &)> &ASave, bool AKeep) {
    if (!QFileInfo::exists(AName)) {
        ASave(AName);
        return AName;
    }
    // Never over an existing file: saved beside it, then kept only when it differs.
    const QFileInfo info(AName);
    // The beside name puts ".~" before the file name in the same folder, as "/x/a.hrm" gives
    // "/x/.~a.hrm"; any file left under that name is removed first so only the new save can be
    // found there.
    const QString beside = info.absolutePath() + QStringLiteral("/.~") + info.fileName();
    QFile::remove(beside);
    ASave(beside);
    if (!QFileInfo::exists(beside))
        return AName;
    return AKeep ? beside : FinalName(beside, AName);
}

// Tries ANew, then base_2.ext, base_3.ext and on: the first free name gets the saved file by
// rename, while a name already holding identical bytes is kept and the saved copy deleted. With
// a.hrm and a_2.hrm both present and different, the file ends as a_3.hrm. A failed rename answers
// ASaved.
QString THVPolar::FinalName(const QString &ASaved, const QString &ANew) {
    if (ASaved == ANew)
        return ANew;
    const QFileInfo info(ANew);
    const QString folder = info.absolutePath() + '/', base = info.completeBaseName(), ext = info.suffix();
    QString target = ANew;
    for (int n = 2;; ++n) {
        if (!QFileInfo::exists(target))
            return QFile::rename(ASaved, target) ? target : ASaved;
        if (SameBytes(ASaved, target)) {
            QFile::remove(ASaved);
            return target;
        }
        // A name without a suffix gets no dot, so "log" goes on to "log_2".
        target = folder + base + QStringLiteral("_%1").arg(n) + (ext.isEmpty() ? QString() : '.' + ext);
    }
}

bool THVPolar::DoExtract(quint32 AHandle, const QString &APath, const QString &AAthlete, int AType, int AMonitor,
                         bool AReady) {
    const int32_t handle = int32_t(AHandle);
    // Type 12 takes the sound-link path, which never calls PolarStart, PolarCount or PolarEnd.
    if (AType == 12) {
        const int32_t r = Need(FModule->SonicLinkRead(handle, AMonitor));
        // The read answers 0 for cancelled, 1 for success and 2 for a link that must be repeated.
        if (r == 0) {
            WriteLog(QStringLiteral("SonicLink Cancelled"));
            return false;
        }
        if (r == 1)
            WriteLog(QStringLiteral("SonicLink Successful"));
        else if (r == 2) {
            WriteLog(QStringLiteral("SonicLink Retry"));
            ErrorBox(kSonicRepeat);
            return false;
        }
        const int32_t n = Need(FModule->SonicLinkExerciseCount(AMonitor));
        for (int32_t i = 0; i < n; ++i) {
            // The analysed exercise's start, in seconds, names its file through StartFileName.
            const int32_t t = Need(FModule->SonicLinkAnalyse(AMonitor, i));
            // The save writes to whichever path SaveUnique picks, the given one or the one beside
            // it.
            const QString name = SaveUnique(APath + StartFileName(t), [&](const QString &APathTo) {
                Need(FModule->SonicLinkSave(handle, APathTo));
            });
            if (OnSavedFile) {
                WriteLog(QStringLiteral("Details passed : ") + name + QStringLiteral(" & ") + AAthlete);
                OnSavedFile(this, name, AAthlete);
            }
        }
        return false;
    }

    // With AReady the start was done by the detection test and is not repeated.
    if (!AReady) {
        WriteLog(QStringLiteral("Starting Polar IR Communications"));
        const int32_t s = Need(FModule->PolarStart(AType));
        // Start codes 1 and 2 are failures with their own boxes; communication is ended with
        // argument 1 before returning.
        if (s == 1 || s == 2) {
            WriteLog(QStringLiteral("Failed Starting Polar IR Communications with error code ") + QString::number(s));
            ErrorBox(s == 1 ? kResetFailed : kStartFailed);
            Need(FModule->PolarEnd(handle, 1));
            return false;
        }
        WriteLog(QStringLiteral("Started Polar IR Communications"));
    }
    WriteLog(QStringLiteral("Getting exercise count"));
    const int32_t n = Need(FModule->PolarCount(handle));
    // A count below 1 ends communication and reports failure.
    if (n < 1) {
        WriteLog(QStringLiteral("Failed getting IR exercise count"));
        Need(FModule->PolarEnd(handle, 1));
        return false;
    }
    WriteLog(QStringLiteral("IR Exercise count is ") + QString::number(n));
    WriteLog(QStringLiteral("Reading IR exercises into memory"));
    // Any non-zero answer from the read is a failure.
    if (Need(FModule->PolarRead(handle)) != 0) {
        WriteLog(QStringLiteral("Failed reading IR exercises into memory"));
        Need(FModule->PolarEnd(handle, 1));
        return false;
    }
    WriteLog(QStringLiteral("Succeeded reading IR exercises into memory"));

    for (int32_t i = 0; i < n; ++i) {
        WriteLog(QStringLiteral("Started processing exercise number ") + QString::number(i));
        const int32_t t = Need(FModule->PolarExtract(handle, i));
        QString name;
        // An answer of 1 gives no start to name the file by: it is named by the current time and
        // renamed below from its own header.
        if (t == 1) {
            name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".hrm");
            WriteLog(QStringLiteral("Generated filename for CS/HE exercise is ") + name);
        } else {
            name = StartFileName(t);
            WriteLog(QStringLiteral("Generated filename for exercise is ") + name);
        }
        // The combined path is cut to kMaxPath characters, which can shorten the file name itself.
        QString path = (APath + name).left(kMaxPath);
        WriteLog(QStringLiteral("Filename and path passed to Polar is ") + path);
        WriteLog(QStringLiteral("Saving file"));
        // A file saved under the time of now is renamed below: it stays apart from any other.
        path = SaveUnique(path, [&](const QString &APathTo) { Need(FModule->PolarSave(handle, APathTo, i)); }, t == 1);
        WriteLog(QStringLiteral("Saved file"));
        const bool exists = QFileInfo::exists(path);
        WriteLog(exists ? QStringLiteral("FileExists") : QStringLiteral("** File Does Not Exist"));

        if (exists && t == 1) {
            QThread::msleep(250);
            WriteLog(QStringLiteral("Dealing with CS HE file"));
            bool failed = false;
            // The new name comes from Date and StartTime in the [Params] section of the file just
            // saved.
            const QStringList params = GetHrmSection(LoadHrmLines(path, failed), QStringLiteral("[Params]"));
            const QString dateText = GetHrmKey(params, QStringLiteral("Date"));
            // Date 0 and time 0 where the header has none, as the day count would give them.
            QString datePart = QStringLiteral("18991230_");
            // Only an eight-character text that is a valid yyyyMMdd date replaces the default date
            // part.
            if (dateText.size() == 8) {
                const QDate d = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
                if (d.isValid())
                    datePart = d.toString(QStringLiteral("yyyyMMdd_"));
            }
            TDateTime time = 0;
            // Anything after the first '.' is dropped before parsing; a time that does not parse
            // counts as 0.
            if (!ParseHrmTime(GetHrmKey(params, QStringLiteral("StartTime")).section('.', 0, 0), false, time))
                time = 0;
            // The time is a fraction of a day: half a day gives 43200 seconds and the name part
            // "120000"; the modulo keeps a whole-day value inside one day.
            const qint64 seconds = qRound64(time * 86400) % 86400;
            const QString target = APath + datePart +
                                   QStringLiteral("%1%2%3.hrm")
                                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
            QThread::msleep(250);
            WriteLog(QStringLiteral("Renaming ") + path + QStringLiteral(" to ") + target);
            // A failed move hands on the file as saved, never another file.
            path = FinalName(path, target.left(kMaxPath));
            WriteLog(QStringLiteral("Assigning new file name to variable"));
        }

        WriteLog(QStringLiteral("Passing details to Halvoran"));
        // Handed on only when a file exists at the final path.
        if (QFileInfo::exists(path) && OnSavedFile) {
            WriteLog(QStringLiteral("Details passed : ") + path + QStringLiteral(" & ") + AAthlete);
            OnSavedFile(this, path, AAthlete);
        }
        // An empty line separates the exercises in the log.
        WriteLog(QString());
    }
    WriteLog(QStringLiteral("Setting watch mode and ending communications"));
    // Ends with argument 1, as every failure path after the start does.
    Need(FModule->PolarEnd(handle, 1));
    return true;
}

// Ends with argument 0, as the detection test does before starting; a call the module could not
// answer shows the error box instead of throwing.
void THVPolar::EndPolar(quint32 AHandle) {
    QMutexLocker busy(&FBusy);
    try {
        Need(FModule->PolarEnd(int32_t(AHandle), 0));
    } catch (const std::exception &) {
        ErrorBox(kCommunicationError);
    }
}

// Answers 0 when the module is not loaded or cannot answer, after showing the matching box.
int THVPolar::Version(bool AModule) {
    QMutexLocker busy(&FBusy);
    if (!IsLoaded()) {
        ShowModuleMissing();
        return 0;
    }
    try {
        return Need(AModule ? FModule->HalvoranVersion() : FModule->PolarVersion());
    } catch (const std::exception &) {
        ErrorBox(kCommunicationError);
        return 0;
    }
}

int THVPolar::GetPolarVersion() { return Version(false); }
int THVPolar::GetHalvoranVersion() { return Version(true); }
