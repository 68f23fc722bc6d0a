// A Polar module whose answers a test scripts: it saves a small .hrm file with the header
// the script gives, so the link's naming, renaming and hand-on can be checked.
#include "ScriptedPolar.h"
#include "polarmodule/HalvoranPolar.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {
// The one script in the process: ScriptedPolar() hands tests its address, and every export below
// reads its answers from it or records into it. Its values last from call to call until a test
// resets it.
TScriptedPolar gScript;

// Keeps the low eight bits of each UTF-16 unit, up to the first zero unit; a null path gives an
// empty string.
std::string Narrow(const char16_t *APath) {
    std::string s;
    for (; APath && *APath; ++APath)
        s += char(*APath);
    return s;
}

// The path, cut to fit LastPath, and the save count are recorded before the open, so a save that
// cannot open its file still counts and answers 5. Calories is the index, so two exercises saved
// under one header still differ in their bytes.
int32_t Write(const char16_t *APath, int AIndex) {
    const std::string path = Narrow(APath);
    std::snprintf(gScript.LastPath, sizeof gScript.LastPath, "%s", path.c_str());
    ++gScript.Saves;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 5;
    const int i = AIndex & 7;
    std::fprintf(f, "[Params]\r\nVersion=106\r\nMonitor=12\r\nDate=%s\r\nStartTime=%s\r\nLength=00:00:10.0\r\n"
                    "Interval=5\r\n\r\n[Halvoran]\r\nCalories=%d\r\n\r\n[HRData]\r\n100\r\n110\r\n",
                 gScript.Date[i], gScript.StartTime[i], AIndex);
    std::fclose(f);
    return 0;
}
} // namespace

TScriptedPolar *ScriptedPolar() { return &gScript; }

int32_t PolarStart(int32_t) { return gScript.Start; }
int32_t PolarEnd(int32_t, uint8_t AWatchMode) {
    ++gScript.Ends;
    gScript.LastWatchMode = AWatchMode;
    return 0;
}
int32_t PolarCount(int32_t) {
    ++gScript.CountCalls;
    if (gScript.CountDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(gScript.CountDelayMs));
    // While a test holds CountHeld, the count waits here in 5 ms steps. The flag goes through
    // atomic_ref because the test writes it from another thread.
    while (std::atomic_ref<int32_t>(gScript.CountHeld).load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return gScript.Count;
}
int32_t PolarExtract(int32_t, int32_t AIndex) { return gScript.Extract[AIndex & 7]; }
int32_t PolarSave(int32_t, const char16_t *APath, int32_t AIndex) { return Write(APath, AIndex); }
int32_t PolarRead(int32_t) { return gScript.Read; }
int32_t PolarVersion() { return 7; }
int32_t HalvoranVersion() { return hvpolar::kHalvoranVersion; }
int32_t SonicLinkRead(int32_t, int32_t) { return gScript.SonicRead; }
int32_t SonicLinkExerciseCount(int32_t) { return gScript.SonicCount; }
// Always writes with index 0, so the header comes from slot 0 and Calories is 0.
int32_t SonicLinkSave(int32_t, const char16_t *APath) { return Write(APath, 0); }
int32_t SonicLinkAnalyse(int32_t, int32_t AExercise) { return gScript.SonicStart[AExercise & 7]; }
