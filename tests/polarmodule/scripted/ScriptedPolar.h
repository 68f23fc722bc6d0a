#pragma once
// What the scripted Polar module answers, set by a test through ScriptedPolar(): the same
// twelve exports as the real module, with results, start times and file headers from here.
#include <cstdint>

struct TScriptedPolar {
    int32_t Start = 0;           // PolarStart
    int32_t Count = 0;           // PolarCount
    int32_t CountDelayMs = 0;    // PolarCount answers after this wait
    int32_t CountHeld = 0;       // and not while this is set (read and written atomically)
    int32_t Read = 0;            // PolarRead
    int32_t Extract[8] = {};     // PolarExtract per exercise
    char Date[8][16] = {};       // [Params] Date=... of each saved exercise
    char StartTime[8][16] = {};  // [Params] StartTime=...
    int32_t SonicRead = 1, SonicCount = 0;
    int32_t SonicStart[8] = {};
    // Recorded calls.
    int32_t CountCalls = 0, Ends = 0, LastWatchMode = -1, Saves = 0;
    char LastPath[1024] = {};
};

extern "C" __attribute__((visibility("default"))) TScriptedPolar *ScriptedPolar();
