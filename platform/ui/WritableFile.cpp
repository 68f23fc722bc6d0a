/*
 * Answers whether a save could reach a file by trying it. CheckWritable follows links to the
 * target, stats its folder and the file, opens an existing file for writing and closes it, then
 * makes and removes a temporary file beside it. The first failure sets AReason from its errno
 * through qt_error_string. EnsureWritable joins that check to SayCannotBeWritten, which calls
 * forgetDialogFolder and shows an error box.
 */
#include "platform/ui/WritableFile.h"
#include "platform/ui/MessageService.h"
#include "platform/core/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

// The file a save of AFileName writes: a link's own target, as the save follows it.
QString WrittenFile(const QString &AFileName) {
    QFileInfo info(QFileInfo(AFileName).absoluteFilePath());
    // At most 32 links are followed. A loop of links therefore ends on a link, and the stat calls
    // below report that error.
    for (int hops = 0; hops < 32 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

} // namespace

bool CheckWritable(const QString &AFileName, QString &AReason) {
    AReason.clear();
    const auto refused = [&AReason](int AError) {
        AReason = qt_error_string(AError);
        return false;
    };
    if (AFileName.trimmed().isEmpty())
        return refused(ENOENT);
    const QString target = WrittenFile(AFileName);
    const QByteArray file = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return refused(errno);
    if (!S_ISDIR(st.st_mode))
        return refused(ENOTDIR);
    if (::stat(file.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return refused(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            AReason = QStringLiteral("It is not a plain file");
            return false;
        }
        // Opened for writing and closed untouched: this user may replace it.
        const int fd = ::open(file.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return refused(errno);
        ::close(fd);
    } else if (errno != ENOENT) {
        return refused(errno);
    }
    // The temporary file the save writes first, beside the file and named after it.
    QByteArray probe = file + ".XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return refused(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

QString CannotBeWrittenText(const QString &AFileName, const QString &AReason) {
    return EFileNotWritten(AFileName, AReason).text();
}

void SayCannotBeWritten(const QString &AFileName, const QString &AReason) {
    forgetDialogFolder(AFileName);
    MessageDlg(CannotBeWrittenText(AFileName, AReason), mtError, mbOK);
}

bool EnsureWritable(const QString &AFileName) {
    QString reason;
    if (CheckWritable(AFileName, reason))
        return true;
    SayCannotBeWritten(AFileName, reason);
    return false;
}

} // namespace hv
