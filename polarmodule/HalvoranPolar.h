#pragma once
// The exports of libHalvoranPolar.so, the Polar monitor module. The program never links
// against it: it loads the library at run time and binds each export by name
// (PolarModuleLoader). Paths are zero-terminated UTF-16 text owned by the caller.
#include <cstdint>

#define HV_POLAR_EXPORT extern "C" __attribute__((visibility("default")))

HV_POLAR_EXPORT int32_t PolarStart(int32_t AConnection);
HV_POLAR_EXPORT int32_t PolarEnd(int32_t AHandle, uint8_t AWatchMode);
HV_POLAR_EXPORT int32_t PolarCount(int32_t AHandle);
HV_POLAR_EXPORT int32_t PolarExtract(int32_t AHandle, int32_t AIndex);
HV_POLAR_EXPORT int32_t PolarSave(int32_t AHandle, const char16_t *APath, int32_t AIndex);
HV_POLAR_EXPORT int32_t PolarRead(int32_t AHandle);
HV_POLAR_EXPORT int32_t PolarVersion();
HV_POLAR_EXPORT int32_t HalvoranVersion();
HV_POLAR_EXPORT int32_t SonicLinkRead(int32_t AHandle, int32_t AMonitor);
HV_POLAR_EXPORT int32_t SonicLinkExerciseCount(int32_t AMonitor);
HV_POLAR_EXPORT int32_t SonicLinkSave(int32_t AHandle, const char16_t *APath);
HV_POLAR_EXPORT int32_t SonicLinkAnalyse(int32_t AMonitor, int32_t AExercise);

// The same functions as the pointer types a caller binds them to.
namespace hvpolar {
using TPolarStart = int32_t (*)(int32_t);
using TPolarEnd = int32_t (*)(int32_t, uint8_t);
using TPolarCount = int32_t (*)(int32_t);
using TPolarExtract = int32_t (*)(int32_t, int32_t);
using TPolarSave = int32_t (*)(int32_t, const char16_t *, int32_t);
using TPolarRead = int32_t (*)(int32_t);
using TPolarVersion = int32_t (*)();
using THalvoranVersion = int32_t (*)();
using TSonicLinkRead = int32_t (*)(int32_t, int32_t);
using TSonicLinkExerciseCount = int32_t (*)(int32_t);
using TSonicLinkSave = int32_t (*)(int32_t, const char16_t *);
using TSonicLinkAnalyse = int32_t (*)(int32_t, int32_t);

constexpr int32_t kHalvoranVersion = 2012;
} // namespace hvpolar
