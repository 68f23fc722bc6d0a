#include "foundation/HVFileDialogs.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WritableFile.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const QString CannotReadFileMessage = QStringLiteral(
    "Cannot read the file: Access is denied.\n\nMake sure the file has read permission\n"
    "and that the file is not currently in use.");

namespace {

// Opens the file and takes it for this process alone, as "no sharing" would; the file is
// released again at once. 0 when it could; else why not: the open's error, or EWOULDBLOCK
// when another program holds a lock on it.
int OpenUnshared(const QString &AFile, int AFlags) {
    const QByteArray path = QFile::encodeName(AFile);
    const int fd = ::open(path.constData(), AFlags | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    const int held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

QString THVFileDialog::WithDefaultExt(const QString &AFile) const { return hv::withDefaultSuffix(AFile, DefaultExt); }

bool THVFileDialog::OwnerAccepts() {
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(canClose);
    return canClose;
}

bool THVSaveDialog::CanWrite(const QString &AFile, QString *AReason) {
    const int opened = OpenUnshared(AFile, O_WRONLY);
    if (opened == 0)
        return true;
    const auto refused = [AReason](const QString &AWhy) {
        if (AReason)
            *AReason = AWhy;
        return false;
    };
    if (opened == EWOULDBLOCK)
        return refused(QStringLiteral("It is in use by another program"));
    const QByteArray path = QFile::encodeName(AFile);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        // A file that is there says why it did not open, not that it is there.
        return refused(qt_error_string(errno == EEXIST ? opened : errno));
    ::close(fd);
    ::unlink(path.constData());
    return true;
}

bool THVSaveDialog::Execute() {
    for (;;) {
        QString file = FileName;
        if (!PromptForSaveFile(file, Filter, InitialDir, Title, &FilterIndex, DefaultExt))
            return false;
        FileName = WithDefaultExt(file);
        bool accepted = OwnerAccepts();
        QString reason;
        if (!CanWrite(FileName, &reason)) {
            // The box the exports' own check shows; the folder is not where the next dialog
            // of this kind opens.
            hv::SayCannotBeWritten(FileName, reason);
            accepted = false;
        }
        if (accepted)
            return true;
    }
}

bool THVOpenDialog::CanRead(const QString &AFile) { return OpenUnshared(AFile, O_RDONLY) == 0; }

bool THVOpenDialog::Execute() {
    for (;;) {
        QStringList files;
        if (AllowMultiSelect) {
            if (!PromptForOpenFiles(files, Filter, InitialDir, Title, &FilterIndex))
                return false;
        } else {
            QString file = FileName;
            if (!PromptForOpenFile(file, Filter, InitialDir, Title, &FilterIndex))
                return false;
            files << file;
        }
        if (files.isEmpty())
            return false;
        Files = files;
        FileName = files.first();
        bool accepted = OwnerAccepts();
        for (const QString &file : files) {
            if (!CanRead(file)) {
                MessageDlg(CannotReadFileMessage, mtError, mbOK);
                accepted = false;
                break;
            }
        }
        if (accepted)
            return true;
    }
}
