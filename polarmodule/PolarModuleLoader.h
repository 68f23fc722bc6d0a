#pragma once
// Loads the Polar module at run time, by absolute path from one folder (the program's
// own), and only when both the module and the communication library it is built on lie
// there. Each export is looked up by name at each call; a call answers nothing
// (std::nullopt) while the module is not loaded or lacks the export.
#include "polarmodule/HalvoranPolar.h"

#include <QString>
#include <optional>

class PolarModuleLoader {
public:
    static constexpr const char *ModuleFileName = "libHalvoranPolar.so";
    static constexpr const char *VendorFileName = "libhrmcom.so";

    // AFolder empty: the program's own folder.
    explicit PolarModuleLoader(const QString &AFolder = QString());
    ~PolarModuleLoader();
    PolarModuleLoader(const PolarModuleLoader &) = delete;
    PolarModuleLoader &operator=(const PolarModuleLoader &) = delete;

    QString Folder() const { return FFolder; }
    QString ModulePath() const;
    QString VendorPath() const;
    bool IsAvailable() const;   // both libraries are in the folder
    bool Load();                // true when loaded (also when it already was)
    void Unload();
    bool IsLoaded() const { return FModule != nullptr; }
    QString ErrorString() const { return FError; }

    std::optional<int32_t> PolarStart(int32_t AConnection);
    std::optional<int32_t> PolarEnd(int32_t AHandle, uint8_t AWatchMode);
    std::optional<int32_t> PolarCount(int32_t AHandle);
    std::optional<int32_t> PolarExtract(int32_t AHandle, int32_t AIndex);
    std::optional<int32_t> PolarSave(int32_t AHandle, const QString &APath, int32_t AIndex);
    std::optional<int32_t> PolarRead(int32_t AHandle);
    std::optional<int32_t> PolarVersion();
    std::optional<int32_t> HalvoranVersion();
    std::optional<int32_t> SonicLinkRead(int32_t AHandle, int32_t AMonitor);
    std::optional<int32_t> SonicLinkExerciseCount(int32_t AMonitor);
    std::optional<int32_t> SonicLinkSave(int32_t AHandle, const QString &APath);
    std::optional<int32_t> SonicLinkAnalyse(int32_t AMonitor, int32_t AExercise);

private:
    void *Bind(const char *AName);
    template <class Fn, class... Args>
    std::optional<int32_t> Call(const char *AName, Args... AArgs) {
        if (auto fn = reinterpret_cast<Fn>(Bind(AName)))
            return fn(AArgs...);
        return std::nullopt;
    }

    QString FFolder;
    void *FVendor = nullptr;
    void *FModule = nullptr;
    QString FError;
};
