#include "platform/ipc/Programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace hv {

namespace {
QString &folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    const QString folder = folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    return QDir::cleanPath(folder);
}

void setProgramFolder(const QString &folder) { folderOverride() = folder; }

QString programFile(const QString &fileName) { return programFolder() + QLatin1Char('/') + fileName; }

QString shippedFile(const QString &relativePath) {
    const QString program = programFolder();
    const QStringList bases = {
        program,
        program + QStringLiteral("/.."),
        program + QStringLiteral("/../.."),
    };
    for (const QString &base : bases) {
        const QString path = QDir::cleanPath(base + QLatin1Char('/') + relativePath);
        if (QFileInfo::exists(path))
            return path;
    }
    return QDir::cleanPath(program + QLatin1Char('/') + relativePath);
}

namespace {
ProgramStarter &starter() {
    static ProgramStarter s;
    return s;
}
} // namespace

void setProgramStarter(ProgramStarter s) { starter() = std::move(s); }

bool startProgram(const QString &path, const QStringList &arguments) {
    if (!QFileInfo(path).isAbsolute())
        return false;
    if (starter())
        return starter()(path, arguments);
    return QProcess::startDetached(path, arguments);
}

} // namespace hv
