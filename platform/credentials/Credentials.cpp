/*
 * Keeps one password per athlete, in the desktop keyring when asking it is allowed and it answers,
 * otherwise in a JSON file holding {"athletes": {name: password}}. Reads try the keyring first,
 * then the file; a write the keyring takes also drops any copy from the file. The file is changed
 * by reading it whole, editing the object and writing it back through a temporary file that is
 * renamed over it.
 */
#include "platform/credentials/Credentials.h"
#include "platform/credentials/Keyring.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

// Atomic so that any thread may switch it; it only decides whether the keyring is asked, and the
// file is used either way.
std::atomic<bool> gKeyringAllowed{true};

QString ConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Halvoran");
}

// The file's passwords by athlete; empty when the file is missing or unreadable.
QJsonObject ReadFile()
{
    const QString path = CredentialsFilePath();
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow links, so a link or a folder at the path reads as no file at all.
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // 077 masks the group and other bits: a file found at 0644 is cut back to 0600 before it is
    // read.
    if ((st.st_mode & 077) != 0)
        ::chmod(native.constData(), 0600); // never leave it readable by others
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // Bad JSON, a root that is not an object or a missing "athletes" key all read as no passwords
    // stored.
    return doc.isObject() ? doc.object().value(QStringLiteral("athletes")).toObject() : QJsonObject();
}

// Written beside the file with mode 0600 from its creation, then renamed over it.
bool WriteFile(const QJsonObject &athletes)
{
    const QString folder = ConfigFolder();
    if (!QDir().mkpath(folder))
        return false;
    const QString path = CredentialsFilePath();
    // A temporary file left behind by an earlier attempt is removed first, since O_EXCL would
    // refuse to open it.
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".tmp"));
    ::unlink(temp.constData());
    // O_EXCL with O_NOFOLLOW fails rather than write through a file or link already there; mode
    // 0600 is given at creation, and umask can only narrow it.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QJsonObject root;
    root.insert(QStringLiteral("athletes"), athletes);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    qsizetype written = 0;
    // A short write goes on from where it stopped and EINTR is retried; a zero or failed write
    // ends the loop, and the count check below then fails.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    // The rename puts the new file in place in one step; on any failure the temporary file is
    // removed and the old file stays as it was.
    if (!ok || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool FileStore(const QString &athlete, const QString &password)
{
    QJsonObject athletes = ReadFile();
    // Removing an athlete the file does not hold writes nothing, so no file is made just to hold
    // an empty list.
    if (password.isEmpty()) {
        if (!athletes.contains(athlete))
            return true;
        athletes.remove(athlete);
    } else {
        athletes.insert(athlete, password);
    }
    return WriteFile(athletes);
}

} // namespace

QString CredentialsFilePath()
{
    return ConfigFolder() + QStringLiteral("/credentials.json");
}

void SetKeyringAllowed(bool allowed) { gKeyringAllowed = allowed; }
bool KeyringAllowed() { return gKeyringAllowed; }

QString ReadLoginPassword(const QString &athlete)
{
    if (athlete.isEmpty())
        return {};
    if (KeyringAllowed()) {
        const keyring::Result r = keyring::Lookup(athlete.toStdString());
        if (r.found)
            return QString::fromStdString(r.value);
    }
    return ReadFile().value(athlete).toString();
}

bool WriteLoginPassword(const QString &athlete, const QString &password)
{
    if (athlete.isEmpty())
        return false;
    if (KeyringAllowed()) {
        const keyring::Result r = password.isEmpty()
            ? keyring::Clear(athlete.toStdString())
            : keyring::Store(athlete.toStdString(), password.toStdString());
        // For a store, available means the keyring both answered and took the secret; for a clear,
        // only that it answered.
        if (r.available)
            return FileStore(athlete, QString()); // the keyring holds it: no copy in the file
    }
    return FileStore(athlete, password);
}

bool RenameLoginPassword(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return true;
    const QString password = ReadLoginPassword(oldName);
    if (password.isEmpty())
        return true;
    // The new name is written before the old one is cleared, so a failed write leaves the password
    // under the old name.
    if (!WriteLoginPassword(newName, password))
        return false;
    return WriteLoginPassword(oldName, QString());
}

} // namespace hv
