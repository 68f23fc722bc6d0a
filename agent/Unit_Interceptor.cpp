/*
 * Holds the Garmin folder helpers, the files table and the hand-off threads. ScanDeviceFolders
 * adds a row for each Devices/<device>/History/ folder. ScanTcxFiles then records the newest .tcx
 * file of each row as a packed date stamp and, outside the initial scan, starts one TSendThread
 * when anything is newer. A THandOffThread waits, then either messages the running program's
 * window or starts the program with an argument, and reports failures in a dialog. A shared atomic
 * counter tracks the hand-offs still running.
 */
#include "agent/Unit_Interceptor.h"

#include "foundation/HVConstants.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/ipc/Programs.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/ipc/WindowSocket.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <atomic>

const quint32 HRFileMessage = hv::registerWindowMessage(QStringLiteral("Halvoran HRFile"));
const QString RunvaleCaption = QStringLiteral("Halvoran Runvale");

namespace {

// Counts the hand-off threads that have been started but not finished; main reads it through
// Running.
std::atomic<int> g_running{0};

// The folder, created when missing; a failure is reported and the path used all the same.
void ForceFolder(const QString &APath) {
    // mkdir creates only the last level, so the parent folder must already exist.
    if (QFileInfo(APath).isDir() || QDir().mkdir(APath))
        return;
    MessageDlg("Could not create folder " + APath + "\r\n" + "Please check your folder permissions.", mtError, mbOK);
}

} // namespace

void GetShellFolderPath(int AFolder, QString &APath) {
    const QString path = GetSpecialFolder(AFolder);
    // APath keeps its value when no folder is known.
    if (!path.isEmpty())
        APath = path;
}

void GetGarminFolder(QString &APath) {
    QString appData;
    GetShellFolderPath(CSIDL_APPDATA, appData);
    APath = appData + QStringLiteral("/GARMIN/");
    // The data home itself may be missing on a fresh system.
    QDir().mkpath(appData);
    ForceFolder(APath);
}

void GetGarminDevicesFolder(QString &APath) {
    QString garmin;
    GetGarminFolder(garmin);
    APath = garmin + QStringLiteral("Devices/");
    ForceFolder(APath);
}

void CreateFilesTable(hv::DataSet &AFiles) {
    // Each row holds a History folder, its newest file name, and that file's stamp (-1 while it
    // has none).
    AFiles.AddField(QStringLiteral("location"), hv::FieldType::String, 256);
    AFiles.AddField(QStringLiteral("filename"), hv::FieldType::String, 256);
    AFiles.AddField(QStringLiteral("filedate"), hv::FieldType::Integer);
    AFiles.CreateDataSet();
}

void ScanDeviceFolders(hv::DataSet &AFiles) {
    QString devices;
    GetGarminDevicesFolder(devices);
    const QStringList names = QDir(devices).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const QString folder = devices + name + QStringLiteral("/History/");
        // Locate matches the exact string, and the folder is built the same way on every scan, so
        // each History folder gets one row.
        if (!QFileInfo(folder).isDir() || AFiles.Locate(QStringLiteral("location"), folder))
            continue;
        // A date of -1 makes any file found in the folder count as newer.
        AFiles.AppendRecord({folder, QString(), -1});
    }
}

void ScanTcxFiles(hv::DataSet &AFiles, bool AInitial) {
    bool started = false;
    hv::Field *location = AFiles.FieldByName(QStringLiteral("location"));
    hv::Field *filename = AFiles.FieldByName(QStringLiteral("filename"));
    hv::Field *filedate = AFiles.FieldByName(QStringLiteral("filedate"));
    // Within a row, each newer file raises filedate, so the row ends with the newest file and its
    // stamp.
    for (AFiles.First(); !AFiles.Eof(); AFiles.Next()) {
        const QString folder = location->AsString();
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.tcx")},
                                                         QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString &file : files) {
            const int stamp = FileDateStamp(folder + file);
            if (!IsNewerFileDate(stamp, filedate->AsInteger()))
                continue;
            AFiles.Edit();
            filename->SetAsString(file);
            filedate->SetAsInteger(stamp);
            AFiles.Post();
            // At most one TSendThread starts per call, however many rows or files are new, and
            // none starts on the initial scan.
            if (!AInitial && !started) {
                (new TSendThread)->Start();
                started = true;
            }
        }
    }
}

int FileDateStamp(const QString &AFileName) {
    const QFileInfo info(AFileName);
    if (!info.exists())
        return -1;
    const QDateTime local = info.lastModified().toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // The year field has 7 bits counted from 1980, so only the years 1980 to 2107 fit.
    if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
        return -1;
    // This is the FAT packed date and time, with seconds in 2-second steps. For example,
    // 2024-03-15 14:30:20 gives date 22639 and time 29642, and the stamp is 22639 shifted left 16,
    // OR 29642.
    const quint32 date = quint32(d.year() - 1980) << 9 | quint32(d.month()) << 5 | quint32(d.day());
    const quint32 time = quint32(t.hour()) << 11 | quint32(t.minute()) << 5 | quint32(t.second() / 2);
    return int(date << 16 | time);
}

bool IsNewerFileDate(int AStamp, int AKnown) {
    if (AStamp == -1)
        return false;
    // Stamps are compared unsigned because from 2044 on the top bit makes the int negative. -1
    // never equals a real stamp, since the largest date word is 65439.
    return AKnown == -1 || quint32(AStamp) > quint32(AKnown);
}

// ---- hand-off ----------------------------------------------------------------------------

THandOffThread::THandOffThread(int AWaitMs, quint32 AMessage, const QString &AParameter, const QString &AArgument)
    : FWaitMs(AWaitMs), FMessage(AMessage), FParameter(AParameter), FArgument(AArgument),
      FWebSite(MakerWebSite()) {
    // The thread deletes itself after run returns.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void THandOffThread::Start() {
    // The counter is raised before start, so Running never reads 0 while a thread is pending.
    ++g_running;
    start();
}

int THandOffThread::Running() { return g_running.load(); }

void THandOffThread::run() {
    // Waits FWaitMs first: 500 ms for a drive, 1000 ms for a file.
    msleep(FWaitMs);
    if (hv::windowExists(RunvaleCaption)) {
        // The program restores or raises its own window when asked; the message then
        // waits until its import has finished.
        hv::SingleInstance::askToShow(RunvaleCaption, 500);
        const hv::SendStatus status = hv::sendWindowMessage(RunvaleCaption, FMessage, FParameter);
        // Only NoWindow and Failed lead to an error dialog.
        if (status == hv::SendStatus::NoWindow || status == hv::SendStatus::Failed)
            MessageDlg(QStringLiteral("An error ocurred while communicating with the Halvoran Runvale.\r\n\r\n"
                                      "Please contact Halvoran support via ") + FWebSite,
                       mtError, mbOK);
    } else {
        // With no window, the program is started with FArgument instead of being sent the message.
        const QString program = hv::programFile(QStringLiteral("Runvale"));
        if (QFileInfo::exists(program)) {
            if (!hv::startProgram(program, {FArgument}))
                MessageDlg(QStringLiteral("The Halvoran Runvale could not be started.\r\n\r\n"
                                          "Please contact Halvoran support via ") + FWebSite,
                           mtError, mbOK);
        } else {
            MessageDlg(QStringLiteral("The Halvoran Runvale cannot be found.\r\n\r\n"
                                      "Please contact Halvoran support via ") + FWebSite,
                       mtError, mbOK);
        }
    }
    // The counter is lowered on every path, error dialogs included.
    --g_running;
}

// Waits 1000 ms, then sends HRFileMessage with no parameter, or starts the program with "HRFile".
TSendThread::TSendThread() : THandOffThread(1000, HRFileMessage, QString(), QStringLiteral("HRFile")) {}
