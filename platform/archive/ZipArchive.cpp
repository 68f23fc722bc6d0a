#include "platform/archive/ZipArchive.h"
#include "platform/core/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <zip.h>

namespace hv {

namespace {

bool isSymlinkEntry(zip_t *za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

bool inside(const QString &canonical, const QString &root) {
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

enum class FolderCheck { Made, Outside, Failed, Unwritable };

// Resolves the folders of an entry below root one by one and creates the missing ones.
// Every folder already there is resolved before anything is made, so a link inside the
// destination that leads out of it stops the entry instead of having folders made
// through it. folder: the resolved (canonical) folder of the entry; where one could not be
// made (Unwritable), the folder that failed, and why in error.
FolderCheck makeFolders(const QString &root, const QStringList &parts, QString &folder, QString &error) {
    folder = root;
    int i = 0;
    for (; i < parts.size(); ++i) {
        const QString next = folder + QLatin1Char('/') + parts[i];
        const QFileInfo info(next);
        if (!info.exists() && !info.isSymLink())
            break;   // this one and the rest are new
        const QString canonical = info.canonicalFilePath();   // empty for a dangling link
        if (canonical.isEmpty() || !inside(canonical, root))
            return FolderCheck::Outside;
        if (!QFileInfo(canonical).isDir())
            return FolderCheck::Failed;   // a file stands where a folder must be
        folder = canonical;
    }
    for (; i < parts.size(); ++i) {
        const QString next = folder + QLatin1Char('/') + parts[i];
        // mkdir never follows a link: a name taken since the check makes it fail.
        if (::mkdir(QFile::encodeName(next).constData(), 0777) != 0) {
            const int why = errno;
            folder = next;
            error = QString::fromLocal8Bit(std::strerror(why));
            return FolderCheck::Unwritable;
        }
        folder = next;
    }
    return FolderCheck::Made;
}

// False when the entry could not be read (a damaged archive) or written; writeError then says
// why it could not be written, and stays empty for one that could not be read.
bool copyEntry(zip_t *za, zip_uint64_t index, const QString &target, QString &writeError) {
    zip_file_t *zf = zip_fopen_index(za, index, 0);
    if (!zf)
        return false;
    QSaveFile out(target);
    bool written = out.open(QIODevice::WriteOnly), read = true;
    char buf[64 * 1024];
    while (written) {
        const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
        read = n >= 0;
        if (n <= 0)
            break;
        written = hv::WriteAll(out, QByteArray::fromRawData(buf, qsizetype(n)));
    }
    zip_fclose(zf);
    if (written && read && hv::CommitSaveFile(out))
        return true;
    if (!written || read)
        writeError = hv::SaveFileError(out);
    out.cancelWriting();
    return false;
}

} // namespace

bool SafeZipEntryPath(const QString &entryName, QString &relative) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;   // a drive: "C:/..."
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return false;
    relative = parts.join(QLatin1Char('/'));
    return true;
}

ZipExtractResult ExtractZip(const QString &zipFile, const QString &destFolder, const QString &filter) {
    ZipExtractResult result;
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error);
    if (!za)
        return result;
    result.opened = true;

    QList<QRegularExpression> patterns;
    for (const QString &p : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(t),
                                           QRegularExpression::CaseInsensitiveOption);
    }

    QDir().mkpath(destFolder);
    const QString root = QFileInfo(destFolder).canonicalFilePath();
    const zip_int64_t count = root.isEmpty() ? 0 : zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        const bool isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        QString rel;
        if (isSymlinkEntry(za, zip_uint64_t(i)) || !SafeZipEntryPath(name, rel)) {
            result.refused << name;
            continue;
        }
        if (!patterns.isEmpty()) {
            const QString top = rel.section(QLatin1Char('/'), 0, 0);
            bool match = false;
            for (const auto &re : patterns)
                match = match || re.match(top).hasMatch();
            if (!match)
                continue;
        }
        QStringList folders = rel.split(QLatin1Char('/'));
        const QString fileName = isFolder ? QString() : folders.takeLast();
        QString folder, writeError;
        const auto unwritable = [&](const QString &APath) {
            result.failed << name;
            if (result.writeError.isEmpty()) {
                result.unwritten = APath;
                result.writeError = writeError;
            }
        };
        switch (makeFolders(root, folders, folder, writeError)) {
        case FolderCheck::Made: break;
        case FolderCheck::Outside: result.refused << name; continue;
        case FolderCheck::Failed: result.failed << name; continue;
        case FolderCheck::Unwritable: unwritable(folder); continue;
        }
        if (isFolder)
            continue;
        const QString target = folder + QLatin1Char('/') + fileName;
        const QFileInfo existing(target);
        if (existing.isSymLink())
            QFile::remove(target);   // replace the link itself, never what it points at
        else if (existing.isDir()) {
            result.failed << name;
            continue;
        }
        if (copyEntry(za, zip_uint64_t(i), target, writeError))
            result.written << rel;
        else if (!writeError.isEmpty())
            unwritable(target);
        else
            result.failed << name;
    }
    zip_discard(za);
    return result;
}

} // namespace hv
