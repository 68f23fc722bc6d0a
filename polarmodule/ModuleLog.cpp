#include "polarmodule/ModuleLog.h"

#include "platform/core/HVCompat.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>

namespace {

bool g_logging = false;
QString g_logPath;

// The log ends when the library is unloaded (destroyed before the path above).
struct ModuleEnd {
    ~ModuleEnd();
} g_moduleEnd;

bool readLoggingOption() {
    try {
        hv::Registry reg(hv::RegRoot::CurrentUser);
        if (!reg.OpenKeyReadOnly("\\Software\\Halvoran\\RV3\\Options\\") || !reg.ValueExists("Logging"))
            return false;
        return reg.ReadBool("Logging");
    } catch (...) {
        return false; // a value of another kind counts as the default
    }
}

// The application-data folder the program's logs share; a library shows no window, so a
// folder that cannot be created is reported on standard error.
QString moduleAppDataFolder(QString &AProblem) {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Halvoran/";
    if (!QDir(path).exists() && !QDir().mkpath(path)) {
        AProblem = "Could not create folder " + path + "\nPlease check your folder permissions.";
        std::fprintf(stderr, "%s\n", qPrintable(AProblem));
    }
    return path;
}

} // namespace

void OpenModuleLog() {
    g_logging = readLoggingOption();
    g_logPath.clear();
    if (!g_logging)
        return;
    QString problem;
    g_logPath = moduleAppDataFolder(problem) + "module.log";
    QFile file(g_logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::fprintf(stderr, "%s\n", qPrintable("Could not create " + g_logPath));
    file.close();
    if (!problem.isEmpty())
        WriteModuleLog(problem);
}

void CloseModuleLog() {
    g_logging = false;
    g_logPath.clear();
}

void WriteModuleLog(const QString &AText) noexcept {
    if (!g_logging)
        return;
    try {
        WriteLogLine(g_logPath, AText);
    } catch (...) {
        // a log line that cannot be written is not worth a failed transfer
    }
}

ModuleEnd::~ModuleEnd() { CloseModuleLog(); }
