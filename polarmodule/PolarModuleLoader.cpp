/*
 * Loads the Polar module and its vendor communication library from one absolute folder, and
 * forwards each export through a typed function pointer. Load first checks that both files exist,
 * then opens the vendor library before the module. Each wrapper looks its symbol up by name on
 * every call through Bind and Call, and answers nullopt while nothing is loaded. Unload closes
 * both handles and also runs from the destructor, so the loader owns the handles for its whole
 * lifetime.
 */
#include "polarmodule/PolarModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

// An empty folder means the application's own directory. absolutePath makes both library paths
// absolute, so dlopen never searches the library path.
PolarModuleLoader::PolarModuleLoader(const QString &AFolder)
    : FFolder(QDir(AFolder.isEmpty() ? QCoreApplication::applicationDirPath() : AFolder).absolutePath()) {}

PolarModuleLoader::~PolarModuleLoader() { Unload(); }

QString PolarModuleLoader::ModulePath() const { return FFolder + "/" + ModuleFileName; }
QString PolarModuleLoader::VendorPath() const { return FFolder + "/" + VendorFileName; }

bool PolarModuleLoader::IsAvailable() const {
    return QFileInfo(ModulePath()).isFile() && QFileInfo(VendorPath()).isFile();
}

// Returns at once when already loaded, keeping the previous error text. FError is cleared only
// when a load is actually attempted.
bool PolarModuleLoader::Load() {
    if (FModule)
        return true;
    FError.clear();
    if (!IsAvailable()) {
        FError = "The Polar module or its communication library is not in " + FFolder;
        return false;
    }
    // The communication library first, from the same folder, so the module's
    // dependency resolves to this copy and no other on the search path.
    FVendor = dlopen(QFile::encodeName(VendorPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    // When the vendor library fails to open, FModule stays null, so dlerror reports that first
    // failure.
    if (FVendor)
        FModule = dlopen(QFile::encodeName(ModulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FModule) {
        const char *err = dlerror();
        FError = QString::fromLocal8Bit(err ? err : "cannot load the Polar module");
        // Unload closes the vendor library when only it was opened, and resets both handles.
        Unload();
        return false;
    }
    return true;
}

// The module is closed before the vendor library it depends on. Both handles are reset, so
// repeated calls are harmless.
void PolarModuleLoader::Unload() {
    if (FModule)
        dlclose(FModule);
    if (FVendor)
        dlclose(FVendor);
    FModule = nullptr;
    FVendor = nullptr;
}

// Answers null when nothing is loaded or the export is missing; Call turns that into nullopt.
void *PolarModuleLoader::Bind(const char *AName) { return FModule ? dlsym(FModule, AName) : nullptr; }

std::optional<int32_t> PolarModuleLoader::PolarStart(int32_t AConnection) {
    return Call<hvpolar::TPolarStart>("PolarStart", AConnection);
}
std::optional<int32_t> PolarModuleLoader::PolarEnd(int32_t AHandle, uint8_t AWatchMode) {
    return Call<hvpolar::TPolarEnd>("PolarEnd", AHandle, AWatchMode);
}
std::optional<int32_t> PolarModuleLoader::PolarCount(int32_t AHandle) {
    return Call<hvpolar::TPolarCount>("PolarCount", AHandle);
}
std::optional<int32_t> PolarModuleLoader::PolarExtract(int32_t AHandle, int32_t AIndex) {
    return Call<hvpolar::TPolarExtract>("PolarExtract", AHandle, AIndex);
}
std::optional<int32_t> PolarModuleLoader::PolarSave(int32_t AHandle, const QString &APath, int32_t AIndex) {
    // The text stays alive until the call returns; the module copies what it keeps.
    return Call<hvpolar::TPolarSave>("PolarSave", AHandle, reinterpret_cast<const char16_t *>(APath.utf16()), AIndex);
}
std::optional<int32_t> PolarModuleLoader::PolarRead(int32_t AHandle) {
    return Call<hvpolar::TPolarRead>("PolarRead", AHandle);
}
std::optional<int32_t> PolarModuleLoader::PolarVersion() { return Call<hvpolar::TPolarVersion>("PolarVersion"); }
std::optional<int32_t> PolarModuleLoader::HalvoranVersion() {
    return Call<hvpolar::THalvoranVersion>("HalvoranVersion");
}
std::optional<int32_t> PolarModuleLoader::SonicLinkRead(int32_t AHandle, int32_t AMonitor) {
    return Call<hvpolar::TSonicLinkRead>("SonicLinkRead", AHandle, AMonitor);
}
std::optional<int32_t> PolarModuleLoader::SonicLinkExerciseCount(int32_t AMonitor) {
    return Call<hvpolar::TSonicLinkExerciseCount>("SonicLinkExerciseCount", AMonitor);
}
// utf16() gives a zero-terminated buffer owned by APath, which lives until the call returns.
std::optional<int32_t> PolarModuleLoader::SonicLinkSave(int32_t AHandle, const QString &APath) {
    return Call<hvpolar::TSonicLinkSave>("SonicLinkSave", AHandle, reinterpret_cast<const char16_t *>(APath.utf16()));
}
std::optional<int32_t> PolarModuleLoader::SonicLinkAnalyse(int32_t AMonitor, int32_t AExercise) {
    return Call<hvpolar::TSonicLinkAnalyse>("SonicLinkAnalyse", AMonitor, AExercise);
}
