// The module's exports: plain C functions over the monitor communication library, so
// that the program never links against it. No exception leaves an export: failures
// become the small result codes the program knows, and a line in the module's log.
#include "polarmodule/HalvoranPolar.h"
#include "polarmodule/HrmCom.h"
#include "polarmodule/ModuleLog.h"
#include "polarmodule/PolarSummary.h"

#include "platform/core/HVCompat.h"

#include <QString>
#include <cstring>
#include <limits>
#include <mutex>

// Version of the module as the program and the file's metadata give it.
__attribute__((used, section(".hv_version"))) static const char kVersionInfo[] =
    "FileDescription=Halvoran Polar Module\0FileVersion=1.1.12.2012\0ProductName=HalvoranPolar";

namespace {

// The monitor type code the last PolarCount read; 0 before the first.
int32_t g_monitorType = 0;

// Started at the first call instead of in a load-time initialiser, so the static
// libraries underneath are initialised before the Logging option is read.
std::once_flag g_started;

// Runs OpenModuleLog once per load, on whichever guarded export is called first. Its exception is
// swallowed inside the lambda, so call_once still counts the run as done and later calls never
// retry it.
void start() {
    std::call_once(g_started, [] {
        try {
            OpenModuleLog();
        } catch (...) {
        }
    });
}

// Runs body only after start(), so the log is ready before the first log line. Any exception
// becomes the caller's failure code: 2 for PolarStart, 4 for PolarSave, 6 for PolarRead, -1 for
// PolarCount, and 0 for the rest.
template <class F>
int32_t guarded(int32_t onException, F &&body) noexcept {
    try {
        start();
        return body();
    } catch (...) {
        return onException;
    }
}

void log(const QString &text) { WriteModuleLog(text); }

// Linear scan of the code list; an empty list gives false.
bool isOneOf(int32_t v, std::initializer_list<int32_t> codes) {
    for (int32_t c : codes)
        if (v == c)
            return true;
    return false;
}

// memcpy reads and writes four-byte fields at any offset, with no alignment requirement, in the
// machine's native byte order; the offsets come from the hrmcom constants.
void put32(unsigned char *record, int offset, int32_t value) { std::memcpy(record + offset, &value, 4); }
int32_t get32(const unsigned char *record, int offset) {
    int32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

// Zero-filled parameter block for the vendor calls. The size field holds the block's own size and
// another field is set to 1. A flag byte is set only for a monitor-info read, and the window field
// carries the handle the caller passed.
struct ParamBlock {
    unsigned char bytes[hrmcom::kParamBlockSize] = {};
    ParamBlock(bool readingInfo, int32_t window) {
        put32(bytes, hrmcom::kParamSizeOffset, hrmcom::kParamBlockSize);
        put32(bytes, hrmcom::kParamOneOffset, 1);
        bytes[hrmcom::kParamMonitorInfoFlag] = readingInfo ? 1 : 0;
        put32(bytes, hrmcom::kParamWindowOffset, window);
    }
};

// A null pointer becomes an empty string, which utf8Path later rejects.
QString pathText(const char16_t *APath) {
    return APath ? QString::fromUtf16(APath) : QString();
}

// The vendor library takes UTF-8 paths: every character is kept. False for text that
// is not valid UTF-16 (a lone surrogate), which names no file that could be written.
bool utf8Path(const QString &path, QByteArray &out) {
    // A high surrogate followed by a low one is skipped as a pair; any other surrogate fails. For
    // example, "a" plus a lone U+D800 gives false, while a valid pair passes.
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    // An empty path converts to empty bytes and so returns false as well.
    out = path.toUtf8();
    return !out.isEmpty();
}

// Seconds since 1970-01-01 00:00 of a local date-time, without any time-zone change.
int32_t secondsSince1970(TDateTime dt) {
    // For example, dt 25570.5 gives 1.5 days, which is 129600 seconds. The range test runs on the
    // unrounded double, and its negated form also rejects NaN, because every comparison with NaN
    // is false.
    const double s = (dt - 25569.0) * SecsPerDay;
    if (!(s >= std::numeric_limits<int32_t>::min() && s <= std::numeric_limits<int32_t>::max()))
        throw EConvertError("date out of range");
    return int32_t(Round(s));
}

// "YYYYMMDD" digits of a date number and a time of day as a date-time; throws
// EConvertError on anything that is not a date or a time.
TDateTime dateTimeOf(int32_t dateNumber, int hour, int minute, int second) {
    // For example, 20120315 splits into 2012, 03 and 15. A number shorter than eight digits leaves
    // a field empty, so toInt fails and EConvertError is thrown; 0 becomes "0" and fails on the
    // month.
    const QString digits = QString::number(dateNumber);
    bool okY = false, okM = false, okD = false;
    const int year = digits.mid(0, 4).toInt(&okY);
    const int month = digits.mid(4, 2).toInt(&okM);
    const int day = digits.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        throw EConvertError("'" + digits + "' is not a valid date");
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

// Indexes 0 to 9 are translated through the table, for example 2 to 29; any other value, including
// negatives, passes through unchanged.
int32_t sonicLinkMonitorCode(int32_t AMonitor) {
    static const int32_t codes[] = {25, 26, 29, 31, 28, 30, 9, 10, 6, 32};
    return AMonitor >= 0 && AMonitor < 10 ? codes[AMonitor] : AMonitor;
}

// Turns any exception from the vendor parameter read into 0, so one unreadable key still leaves a
// value.
int32_t recParamSafe(int32_t code) {
    try {
        return fnHRMCom_GetRecParam(code);
    } catch (...) {
        return 0;
    }
}

// Values keep the key order. An unguarded key that throws ends the whole read, so no summary is
// written for that save.
THVSummaryValues readSummary(const QList<THVSummaryKey> &keys) {
    THVSummaryValues values;
    for (const THVSummaryKey &k : keys)
        values << qMakePair(QString::fromLatin1(k.name), k.guarded ? recParamSafe(k.code) : fnHRMCom_GetRecParam(k.code));
    return values;
}

} // namespace

// Answers 0 when communication starts, 1 when the reset fails, and 2 when starting fails or
// anything throws.
HV_POLAR_EXPORT int32_t PolarStart(int32_t AConnection) {
    return guarded(2, [&]() -> int32_t {
        log("Starting Polar Comms Type Index : " + QString::number(AConnection));
        if (!fnHRMCom_ResetIRCommunication(0)) {
            log("Resetting IR Comms failed");
            return 1;
        }
        // 1 selects IrDA and 2 selects USB, leaving the port empty. Any other value names a serial
        // port AConnection minus 2; for example, 3 gives "COM1:". The int64 keeps that subtraction
        // from overflowing at the int32 minimum.
        int32_t mode = hrmcom::kModeSerial;
        QString port;
        if (AConnection == 1)
            mode = hrmcom::kModeIrDA;
        else if (AConnection == 2)
            mode = hrmcom::kModeUsb;
        else
            port = "COM" + QString::number(int64_t(AConnection) - 2) + ":";
        if (fnHRMCom_StartIRCommunication(mode, reinterpret_cast<const char16_t *>(port.utf16()))) {
            log("IR Comms started");
            return 0;
        }
        log("Starting IR Comms failed");
        return 2;
    });
}

// The watch-mode command is sent before communication ends, with the caller's handle in the
// parameter block. The vendor's end result is returned, or 0 on an exception.
HV_POLAR_EXPORT int32_t PolarEnd(int32_t AHandle, uint8_t AWatchMode) {
    return guarded(0, [&]() -> int32_t {
        ParamBlock block(false, AHandle);
        if (AWatchMode != 0) {
            log("Setting watch mode");
            fnHRMCom_SendMonitorToWatchMode(block.bytes);
        }
        log("End IR Comms");
        return fnHRMCom_EndIRCommunication(0);
    });
}

// Must run before PolarExtract, PolarSave and PolarRead, because they branch on the monitor type
// stored here. Answers -1 when the monitor info cannot be read.
HV_POLAR_EXPORT int32_t PolarCount(int32_t AHandle) {
    return guarded(-1, [&]() -> int32_t {
        log("Getting exercise count");
        ParamBlock block(true, AHandle);
        unsigned char info[hrmcom::kMonitorInfoSize] = {};
        if (!fnHRMCom_ReadMonitorInfo(block.bytes, info)) {
            log("Failed reading monitor info");
            return -1;
        }
        g_monitorType = get32(info, hrmcom::kMonitorTypeOffset);
        const int32_t count = get32(info, hrmcom::kMonitorCountOffset);
        log(QString::number(count));
        return count;
    });
}

// Answers the exercise start as seconds since 1970. It answers 1 for monitor type 0x23 without
// reading anything, and 0 when the info read fails or the date will not convert.
HV_POLAR_EXPORT int32_t PolarExtract(int32_t AHandle, int32_t AIndex) {
    return guarded(0, [&]() -> int32_t {
        log("Getting exercise info");
        unsigned char info[hrmcom::kExerciseInfoSize] = {};
        if (g_monitorType == 0x23)
            return 1;
        const bool ok = isOneOf(g_monitorType, {0x21, 0x24, 0x25, 0x26})
                            ? fnHRMCom_GetExeFileInfoEx(AHandle, AIndex, info)
                            : fnHRMCom_GetExeFileInfo(AIndex, info);
        int32_t result = 0;
        if (!ok) {
            log("Failed getting exercise info");
        } else {
            // The start is seconds into the day; for example, 45296 gives 12:34:56 on the date
            // read from the same record.
            const int32_t seconds = get32(info, hrmcom::kExerciseStartOffset);
            try {
                result = secondsSince1970(dateTimeOf(get32(info, hrmcom::kExerciseDateOffset), seconds / 3600,
                                                     (seconds / 60) % 60, seconds % 60));
            } catch (const EConvertError &) {
                result = 0;
            }
        }
        log("Exercise date/time = " + QString::number(result));
        return result;
    });
}

// Answers 0 when saved, 4 when the read or analysis fails or anything throws before saving, and 5
// when the path is unusable or the vendor save fails.
HV_POLAR_EXPORT int32_t PolarSave(int32_t AHandle, const char16_t *APath, int32_t AIndex) {
    return guarded(4, [&]() -> int32_t {
        const QString path = pathText(APath);
        log("Saving exercise file to " + path);
        // PolarRead returns without reading for these same four types, so the single exercise is
        // read here. Every other type goes through fnHRMCom_AnalyzeFile instead.
        if (isOneOf(g_monitorType, {0x21, 0x23, 0x24, 0x25})) {
            int32_t read = 0;
            try {
                read = fnHRMCom_ReadExerciseFile(AHandle, AIndex, 0);
            } catch (...) {
                log("Corrupted highend CS/RS Exercise #" + QString::number(AIndex));
                return 4;
            }
            if (!read) {
                log("Failed read of highend CS/RS Exercise #" + QString::number(AIndex));
                return 4;
            }
        } else if (!fnHRMCom_AnalyzeFile(AIndex, 4)) {
            log("Failed analysing exercise file");
            return 4;
        }
        QByteArray vendorPath;
        // An empty or invalid path fails the same way as a failed vendor save, with code 5.
        if (!utf8Path(path, vendorPath) || !fnHRMCom_SaveExerciseHRM(AHandle, vendorPath.constData(), 0)) {
            log("Failed saving exercise file");
            return 5;
        }
        // The summary is added only after the vendor has written the file. Neither its result nor
        // its failure changes the 0 returned.
        try {
            if (AddSummarySection(path, readSummary(PolarSaveKeys())))
                log("Saved " + path + " with hv specifics");
        } catch (...) {
            // the file is saved; it only lacks the summary section
        }
        return 0;
    });
}

// Answers 0 both after a successful read and for the four types whose read is deferred to
// PolarSave; otherwise 6.
HV_POLAR_EXPORT int32_t PolarRead(int32_t AHandle) {
    return guarded(6, [&]() -> int32_t {
        log("Reading exercise data");
        if (isOneOf(g_monitorType, {0x21, 0x23, 0x24, 0x25})) {
            log("High-end CS/RS so deferring read");
            return 0;
        }
        if (!fnHRMCom_ReadExercisesData(AHandle, 0)) {
            log("Failed reading exercise data");
            return 6;
        }
        return 0;
    });
}

HV_POLAR_EXPORT int32_t PolarVersion() {
    return guarded(0, [&]() -> int32_t {
        const int32_t version = fnHRMCom_GetLibraryVersion();
        log("Polar Library version is " + QString::number(version));
        return version;
    });
}

// Not wrapped in guarded, so it neither starts the module log nor touches the vendor library.
HV_POLAR_EXPORT int32_t HalvoranVersion() { return hvpolar::kHalvoranVersion; }

// The monitor index is translated by sonicLinkMonitorCode; the vendor's return code is passed back
// unchanged.
HV_POLAR_EXPORT int32_t SonicLinkRead(int32_t AHandle, int32_t AMonitor) {
    return guarded(0, [&]() -> int32_t {
        log("Reading Sonic Link Data...");
        const int32_t result = fnHRMCom_ReadSonicLinkData(AHandle, sonicLinkMonitorCode(AMonitor), 0, 1, 0);
        log("Read Sonic Link Data return code " + QString::number(result));
        return result;
    });
}

// After translation, codes 25 and 26 count files only when the fitness data type is 2 or 5,
// otherwise 0. Codes 30 to 32 always count files, every other code answers 1, and an exception
// answers 0.
HV_POLAR_EXPORT int32_t SonicLinkExerciseCount(int32_t AMonitor) {
    return guarded(0, [&]() -> int32_t {
        log("Sonic Link Exercise Count...");
        const int32_t code = sonicLinkMonitorCode(AMonitor);
        int32_t count = 0;
        try {
            if (code == 25 || code == 26) {
                log("Sonic Link Exercise Count F Series...");
                const int32_t type = fnHRMCom_GetFitnessDataType();
                log("Sonic Link Exercise Count F Series Fitness Type " + QString::number(type));
                count = type == 2 || type == 5 ? fnHRMCom_GetFitnessFileCount() : 0;
            } else if (code == 30 || code == 31 || code == 32) {
                count = fnHRMCom_GetFitnessFileCount();
            } else {
                count = 1;
            }
        } catch (...) {
            log("Sonic Link Exercise Count Exception");
            count = 0;
        }
        log("Sonic Link Exercise Count is " + QString::number(count));
        return count;
    });
}

// Answers the file's date and time as seconds since 1970. It answers 0 when the analysis step
// fails.
HV_POLAR_EXPORT int32_t SonicLinkAnalyse(int32_t AMonitor, int32_t AExercise) {
    return guarded(0, [&]() -> int32_t {
        log("Analysing Sonic Link Data...");
        int32_t result = 0;
        try {
            const int32_t code = sonicLinkMonitorCode(AMonitor);
            // Only codes 25, 26 and 28 to 32 are analysed first; other codes go straight to
            // reading the date parameters.
            if (code == 25 || code == 26 || (code >= 28 && code <= 32)) {
                const QString which = QString::number(AExercise) + " for monitor " + QString::number(AMonitor);
                if (!fnHRMCom_AnalyzeFile(AExercise, 4)) {
                    log("Analysing Sonic Link Data did not analyse exercise " + which);
                    return 0;
                }
                log("Analysing Sonic Link Data analysed exercise " + which);
            }
            // Parameter 9 is read as a YYYYMMDD number and parameter 10 as tenths of a second. For
            // example, 372450 gives hour 10, minute 620 % 60 = 20 and second 37245 % 60 = 45.
            const int32_t d = fnHRMCom_GetRecParam(9);
            const int32_t t = fnHRMCom_GetRecParam(10);
            const TDateTime dt = dateTimeOf(d, t / 36000, (t / 600) % 60, (t / 10) % 60);
            log("Analysing Sonic Link Data file date time is " + DateToStr(dt) + " " + TimeToStr(dt));
            result = secondsSince1970(dt);
        } catch (...) {
            log("Analysing Sonic Link Data Exception");
            // On any exception the result is the current local time in the same seconds form. If
            // that conversion throws too, guarded answers 0.
            result = secondsSince1970(Now());
        }
        log("Analysing Sonic Link return code is " + QString::number(result));
        return result;
    });
}

// The result is the vendor's save code with bit 0x80 cleared, so 0x81 becomes 1. It stays 0 when
// the path cannot be converted. The summary is attempted in every case, and its failure is only
// logged.
HV_POLAR_EXPORT int32_t SonicLinkSave(int32_t AHandle, const char16_t *APath) {
    return guarded(0, [&]() -> int32_t {
        log("Saving Sonic Link Data...");
        const QString path = pathText(APath);
        QByteArray vendorPath;
        int32_t result = 0;
        if (utf8Path(path, vendorPath))
            result = fnHRMCom_SaveExerciseHRM(AHandle, vendorPath.constData(), 0) & ~int32_t(0x80);
        log("Saved Sonic Link Data return code is " + QString::number(result));
        try {
            AddSummarySection(path, readSummary(SonicLinkSaveKeys()));
        } catch (...) {
            log("Saving Sonic Link Data Exception");
        }
        return result;
    });
}
