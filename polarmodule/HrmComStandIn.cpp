// Stand-in for the monitor communication library: serves the .hrm files of the folder
// named by HV_HRMCOM_FOLDER as the exercises of a monitor (see HrmCom.h for every
// setting). The monitor type is the first file's "Monitor" value; each exercise's start
// and summary values come from its file, fixed values where the file has none.
#include "polarmodule/HrmCom.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kLibraryVersion = 100;
constexpr int32_t kFitnessDataType = 2;
// Used where a file holds no value of its own.
constexpr int32_t kFixedMonitorType = 12;
constexpr int32_t kFixedDate = 20000101;
constexpr int32_t kFixedMaxHR = 190;

// Every exported call holds g_lock for its whole run, so the state below changes one call at a
// time. A throw from raiseIfAsked releases the lock through lock_guard.
std::mutex g_lock;
// Start sets g_connected, and ReadExercisesData and ReadSonicLinkData set g_dataRead. Reset and
// End clear both but leave g_current and g_exercise as they were.
bool g_connected = false;
bool g_dataRead = false;
// Stays -1 until a read, an analysis or a SonicLink read selects an exercise; SaveExerciseHRM and
// GetRecParam answer 0 until then.
int g_current = -1; // the exercise analysed or read last

std::string env(const char *name) {
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The variable is read again on every call. Items are split on commas and compared exactly, so
// "reset, start" lists "reset" and " start", not "start".
bool listed(const char *variable, const char *call) {
    std::stringstream list(env(variable));
    std::string item;
    while (std::getline(list, item, ','))
        if (item == call)
            return true;
    return false;
}

bool fails(const char *call) { return listed("HV_HRMCOM_FAIL", call); }

void raiseIfAsked(const char *call) {
    if (listed("HV_HRMCOM_RAISE", call))
        throw hrmcom::HrmComError(std::string("hrmcom: ") + call + " raised");
}

void logCall(const std::string &line) {
    const std::string path = env("HV_HRMCOM_CALLLOG");
    if (path.empty())
        return;
    // The file is opened, appended to and closed on each call, so lines from earlier runs stay.
    // Nothing is written when it cannot be opened.
    if (FILE *f = std::fopen(path.c_str(), "ab")) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

std::string utf16ToUtf8(const char16_t *text) {
    std::string out;
    if (!text)
        return out;
    for (const char16_t *p = text; *p; ++p) {
        uint32_t c = *p;
        // A high surrogate followed by a low one forms one code point. D83D DE00 gives 0x3D<<10 =
        // 0xF400, plus 0x200, plus 0x10000 = 0x1F600, which is written as four bytes. A lone
        // surrogate is written as three bytes of its own.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        }
        // Byte counts follow UTF-8: one below 0x80, two below 0x800 (U+00E9 gives C3 A9), three
        // below 0x10000, four above.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

void put32(void *record, int offset, int32_t value) { std::memcpy(static_cast<char *>(record) + offset, &value, 4); }
int32_t get32(const void *record, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const char *>(record) + offset, 4);
    return v;
}

std::vector<fs::path> exerciseFiles() {
    std::vector<fs::path> files;
    const std::string folder = env("HV_HRMCOM_FOLDER");
    if (folder.empty())
        return files;
    std::error_code ec;
    // Any directory error ends the listing with what was found so far. An exercise index is a
    // position in this sorted list, which is rebuilt on every call.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && lower(it->path().extension().string()) == ".hrm")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool haveMonitor() { return !env("HV_HRMCOM_FOLDER").empty() && fs::is_directory(env("HV_HRMCOM_FOLDER")); }

bool toInt(const std::string &text, int64_t &out) {
    if (text.empty())
        return false;
    char *end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    // Only text that strtoll reads to its very end counts: "12" passes, while "12 " and "12abc"
    // fail. out holds the leading number even when false is returned.
    return end && *end == '\0';
}

// One exercise as read from its file.
struct Exercise {
    std::string bytes;
    std::map<std::string, std::string> params; // [Params], keys in lower case
    std::map<std::string, std::vector<std::string>> sections;
    std::map<int, int32_t> recParams;

    int32_t param(const char *key, int32_t def) const {
        auto it = params.find(lower(key));
        int64_t v;
        // A missing key or a value that is not a whole number gives def. A number beyond 32 bits
        // is cut to int32_t.
        return it != params.end() && toInt(it->second, v) ? int32_t(v) : def;
    }
    int32_t date() const { return param("Date", kFixedDate); }
    // "h:m:s.t" in tenths of a second after midnight; 0 when there is none.
    int32_t startTenths() const {
        auto it = params.find("starttime");
        if (it == params.end())
            return 0;
        int h = 0, m = 0, s = 0, t = 0;
        // "10:15:30.5" gives ((10*60+15)*60+30)*10+5 = 369305, and "10:15:30" leaves t at 0 for
        // 369300. Fewer than three fields gives 0.
        if (std::sscanf(it->second.c_str(), "%d:%d:%d.%1d", &h, &m, &s, &t) < 3)
            return 0;
        return ((h * 60 + m) * 60 + s) * 10 + t;
    }
};

std::vector<std::string> splitLines(const std::string &bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // \r, \n and \r\n all end a line, so either convention gives the same lines. Empty
            // lines inside are kept, and a trailing newline adds no empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<int64_t> fields(const std::string &line) {
    std::vector<int64_t> out;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) {
        int64_t v = 0;
        // The result is ignored, so a field counts as the number strtoll reads from its start, or
        // 0 when there is none.
        toInt(f, v);
        out.push_back(v);
    }
    return out;
}

// The summary values a monitor would give for an analysed exercise, worked out from the
// file's samples, limits and trip lines.
void computeRecParams(Exercise &e) {
    auto &p = e.recParams;
    p[9] = e.date();
    p[10] = e.startTenths();
    p[80] = e.param("Calories", 0);

    const std::string smode = lower(e.params.count("smode") ? e.params["smode"] : std::string());
    const int version = e.param("Version", 106);
    const int interval = e.param("Interval", 1);
    // With Interval 238, the first field of each sample is read as a beat interval and no speed or
    // cadence column is read.
    const bool rr = interval == 238;
    // Version 105 files never get speed or cadence columns. Otherwise the first and second
    // characters of SMode switch them on.
    const bool speed = version != 105 && !smode.empty() && smode[0] == '1';
    const bool cadence = version != 105 && smode.size() > 1 && smode[1] == '1';

    struct Sample { int hr; int tenths; int speed; int cadence; };
    std::vector<Sample> samples;
    for (const std::string &line : e.sections["[hrdata]"]) {
        const std::vector<int64_t> f = fields(line);
        if (f.empty())
            continue;
        // A sample lasts Interval seconds, kept in tenths: Interval 5 gives 50.
        Sample s{int(f[0]), interval * 10, 0, 0};
        if (rr) {
            s.tenths = int(f[0] / 100);
            // A field of 800 gives a heart rate of (60000+400)/800 = 75 and a duration of 8
            // tenths.
            s.hr = f[0] > 0 ? int((60000 + f[0] / 2) / f[0]) : 0;
        }
        // Speed comes next when it is on, then cadence when it is on; with speed off, cadence is
        // column 1. A short line leaves them 0.
        size_t c = 1;
        if (!rr && speed && c < f.size()) s.speed = int(f[c++]);
        if (!rr && cadence && c < f.size()) s.cadence = int(f[c++]);
        samples.push_back(s);
    }

    // Values of 0 or below are left out. min is the smallest positive value, avg the truncated
    // mean and max the largest, all 0 when none are left: 0, 120, 141 give 120, 130, 141. A
    // minCode of 0 stores no minimum.
    auto stats = [&](int Sample::*member, int minCode, int avgCode, int maxCode) {
        int64_t sum = 0, n = 0;
        int lo = 0, hi = 0;
        for (const Sample &s : samples) {
            const int v = s.*member;
            if (v <= 0) continue;
            lo = n == 0 ? v : std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++n;
        }
        if (minCode) p[minCode] = lo;
        p[avgCode] = n ? int32_t(sum / n) : 0;
        p[maxCode] = hi;
    };
    stats(&Sample::hr, 35, 36, 37);
    stats(&Sample::speed, 0, 43, 44);
    stats(&Sample::cadence, 0, 103, 104);

    // Trip: line 1 distance, line 2 ascent.
    const auto &trip = e.sections["[trip]"];
    int64_t v = 0;
    // The first two lines of [trip] must be whole numbers; any other text, or a missing line,
    // gives 0.
    p[38] = trip.size() > 0 && toInt(trip[0], v) ? int32_t(v) : 0;
    p[39] = trip.size() > 1 && toInt(trip[1], v) ? int32_t(v) : 0;

    // Time (tenths of a second) below, in and above the exercise's three target zones.
    const int targetCodes[3] = {69, 72, 75};
    for (int z = 1; z <= 3; ++z) {
        const int lowerLimit = e.param(("Lower" + std::to_string(z)).c_str(), 0);
        const int upperLimit = e.param(("Upper" + std::to_string(z)).c_str(), 0);
        int32_t above = 0, in = 0, below = 0;
        // A zone whose upper limit is not above 0 gets 0 for all three times. Limits are
        // inclusive, so a heart rate equal to either limit counts as in, and samples with no heart
        // rate count nowhere.
        if (upperLimit > 0) {
            for (const Sample &s : samples) {
                if (s.hr <= 0) continue;
                if (s.hr > upperLimit) above += s.tenths;
                else if (s.hr < lowerLimit) below += s.tenths;
                else in += s.tenths;
            }
        }
        // Zone z stores above at its base code, in at base+1 and below at base+2. Zone 1 is also
        // stored at 66, 67 and 68 in the order in, below, above.
        p[targetCodes[z - 1]] = above;
        p[targetCodes[z - 1] + 1] = in;
        p[targetCodes[z - 1] + 2] = below;
        if (z == 1) {
            p[66] = in;
            p[67] = below;
            p[68] = above;
        }
    }
    p[112] = p[113] = p[114] = 0;

    // Sport zones: 50-59, 60-69, 70-79, 80-89 and 90-100 % of the maximum heart rate.
    const int maxHR = e.param("MaxHR", kFixedMaxHR) > 0 ? e.param("MaxHR", kFixedMaxHR) : kFixedMaxHR;
    for (int z = 1; z <= 5; ++z) {
        // For maxHR 190, zone 1 runs from 95 to 190*60/100-1 = 113 and zone 5 from 171 to 190; a
        // heart rate above maxHR falls in no zone. The limits go to codes 115 to 124 in pairs, and
        // the times to 125 to 129.
        const int lowerLimit = maxHR * (40 + 10 * z) / 100;
        const int upperLimit = z == 5 ? maxHR : maxHR * (50 + 10 * z) / 100 - 1;
        int32_t time = 0;
        for (const Sample &s : samples)
            if (s.hr >= lowerLimit && s.hr <= upperLimit) time += s.tenths;
        p[113 + 2 * z] = lowerLimit;
        p[114 + 2 * z] = upperLimit;
        p[124 + z] = time;
    }
    // Temperatures and descent: no file carries them.
    p[81] = p[82] = p[99] = p[102] = 0;
}

bool loadExercise(int index, Exercise &e) {
    const std::vector<fs::path> files = exerciseFiles();
    if (index < 0 || size_t(index) >= files.size())
        return false;
    std::ifstream in(files[size_t(index)], std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // The whole file is kept as bytes so that SaveExerciseHRM can write it back unchanged.
    e.bytes = ss.str();
    std::string section;
    for (const std::string &line : splitLines(e.bytes)) {
        if (!line.empty() && line.front() == '[') {
            // Headers are lower-cased, so [Params] and [HRData] match. Lines before the first
            // header are skipped. [params] lines are split at the first '=', with the key
            // lower-cased and the value left as it is. Other sections keep their non-empty lines.
            section = lower(line);
            // Creates the section even when no lines follow it.
            e.sections[section];
            continue;
        }
        if (section.empty())
            continue;
        if (section == "[params]") {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                e.params[lower(line.substr(0, eq))] = line.substr(eq + 1);
        } else if (!line.empty()) {
            e.sections[section].push_back(line);
        }
    }
    computeRecParams(e);
    return true;
}

Exercise g_exercise; // the exercise g_current refers to

bool select(int index) {
    Exercise e;
    // The exercise is loaded into a local first, so a failed load leaves g_exercise and g_current
    // as they were.
    if (!loadExercise(index, e))
        return false;
    g_exercise = std::move(e);
    g_current = index;
    return true;
}

int32_t monitorType() {
    const std::vector<fs::path> files = exerciseFiles();
    Exercise e;
    // The type always comes from the first file in sorted order, whatever exercise is selected. No
    // files, an unreadable first file or no numeric Monitor value gives 12.
    if (files.empty() || !loadExercise(0, e))
        return kFixedMonitorType;
    return e.param("Monitor", kFixedMonitorType);
}

// Only whether a record was passed is logged, not its bytes.
std::string recordArg(const void *p) { return p ? "record" : "null"; }

} // namespace

HRMCOM_API int32_t fnHRMCom_ResetIRCommunication(int32_t reserved) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("ResetIRCommunication " + std::to_string(reserved));
    // A listed failure returns before the state is cleared, so the connection stays as it was.
    if (fails("reset"))
        return 0;
    g_connected = false;
    g_dataRead = false;
    return 1;
}

HRMCOM_API int32_t fnHRMCom_StartIRCommunication(int32_t mode, const char16_t *port) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::string name = utf16ToUtf8(port);
    logCall("StartIRCommunication " + std::to_string(mode) + " " + name);
    if (fails("start"))
        return 0;
    bool valid = false;
    // USB and IrDA take no port name. Serial takes exactly "COMn:" with n from 1 to 9, so "COM3:"
    // passes and "COM10:" or "COM3" do not. Any other mode fails, and a failed start leaves
    // g_connected as it was.
    if (mode == hrmcom::kModeIrDA || mode == hrmcom::kModeUsb)
        valid = name.empty();
    else if (mode == hrmcom::kModeSerial)
        valid = name.size() == 5 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '9' && name[4] == ':';
    if (!valid)
        return 0;
    g_connected = true;
    return 1;
}

HRMCOM_API int32_t fnHRMCom_EndIRCommunication(int32_t reserved) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("EndIRCommunication " + std::to_string(reserved));
    // The state is cleared before the fail check, so a failing End still disconnects.
    g_connected = false;
    g_dataRead = false;
    return fails("end") ? 0 : 1;
}

HRMCOM_API int32_t fnHRMCom_SendMonitorToWatchMode(void *paramBlock) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("SendMonitorToWatchMode " + (paramBlock ? std::to_string(get32(paramBlock, hrmcom::kParamSizeOffset)) + " " +
                                                        std::to_string(int(static_cast<unsigned char *>(paramBlock)[hrmcom::kParamMonitorInfoFlag])) + " " +
                                                        std::to_string(get32(paramBlock, hrmcom::kParamWindowOffset))
                                                  : std::string("null")));
    // Only the block's size field is required here; the flag byte and window are logged but not
    // checked.
    if (fails("watch") || !paramBlock || get32(paramBlock, hrmcom::kParamSizeOffset) != hrmcom::kParamBlockSize)
        return 0;
    return g_connected ? 1 : 0;
}

HRMCOM_API int32_t fnHRMCom_ReadMonitorInfo(void *paramBlock, void *monitorInfo) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("ReadMonitorInfo " + (paramBlock ? std::to_string(get32(paramBlock, hrmcom::kParamSizeOffset)) + " " +
                                                 std::to_string(int(static_cast<unsigned char *>(paramBlock)[hrmcom::kParamMonitorInfoFlag])) + " " +
                                                 std::to_string(get32(paramBlock, hrmcom::kParamWindowOffset))
                                           : std::string("null")));
    if (fails("info") || !paramBlock || !monitorInfo || !g_connected || !haveMonitor())
        return 0;
    const auto *block = static_cast<const unsigned char *>(paramBlock);
    // Reading needs the flag byte set to 1. Only the type and count fields of monitorInfo are
    // written; its other bytes are left as they were.
    if (get32(block, hrmcom::kParamSizeOffset) != hrmcom::kParamBlockSize || block[hrmcom::kParamMonitorInfoFlag] != 1)
        return 0;
    put32(monitorInfo, hrmcom::kMonitorTypeOffset, monitorType());
    put32(monitorInfo, hrmcom::kMonitorCountOffset, int32_t(exerciseFiles().size()));
    return 1;
}

HRMCOM_API int32_t fnHRMCom_ReadExercisesData(int32_t window, int32_t reserved) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("ReadExercisesData " + std::to_string(window) + " " + std::to_string(reserved));
    if (fails("readall") || !g_connected || !haveMonitor())
        return 0;
    // No file is read here. The flag opens GetExeFileInfo, AnalyzeFile and GetFitnessFileCount,
    // which load files when asked.
    g_dataRead = true;
    return 1;
}

static int32_t exerciseInfo(int32_t exercise, void *info) {
    Exercise e;
    if (!info || !loadExercise(exercise, e))
        return 0;
    // The start goes out in whole seconds, so 369305 tenths give 36930.
    put32(info, hrmcom::kExerciseStartOffset, e.startTenths() / 10);
    put32(info, hrmcom::kExerciseDateOffset, e.date());
    return 1;
}

HRMCOM_API int32_t fnHRMCom_GetExeFileInfo(int32_t exercise, void *exerciseInfo) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("GetExeFileInfo " + std::to_string(exercise) + " " + recordArg(exerciseInfo));
    // Needs ReadExercisesData first, while the Ex form below needs only a connection.
    if (fails("exeinfo") || !g_dataRead)
        return 0;
    return ::exerciseInfo(exercise, exerciseInfo);
}

HRMCOM_API int32_t fnHRMCom_GetExeFileInfoEx(int32_t window, int32_t exercise, void *exerciseInfo) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("GetExeFileInfoEx " + std::to_string(window) + " " + std::to_string(exercise) + " " + recordArg(exerciseInfo));
    if (fails("exeinfoex") || !g_connected)
        return 0;
    return ::exerciseInfo(exercise, exerciseInfo);
}

HRMCOM_API int32_t fnHRMCom_ReadExerciseFile(int32_t window, int32_t exercise, int32_t reserved) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("ReadExerciseFile " + std::to_string(window) + " " + std::to_string(exercise) + " " + std::to_string(reserved));
    // Raising comes after the log line and before the fail check, so a call listed in both
    // variables throws.
    raiseIfAsked("readfile");
    if (fails("readfile") || !g_connected)
        return 0;
    return select(exercise) ? 1 : 0;
}

HRMCOM_API int32_t fnHRMCom_AnalyzeFile(int32_t exercise, int32_t mode) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("AnalyzeFile " + std::to_string(exercise) + " " + std::to_string(mode));
    // Only mode 4 is analysed, and it needs ReadExercisesData or a SonicLink read first.
    if (fails("analyze") || !g_dataRead || mode != 4)
        return 0;
    return select(exercise) ? 1 : 0;
}

HRMCOM_API int32_t fnHRMCom_SaveExerciseHRM(int32_t window, const char *path, int32_t reserved) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("SaveExerciseHRM " + std::to_string(window) + " " + (path ? path : "") + " " + std::to_string(reserved));
    // Needs a selected exercise but no connection. The path's old contents are replaced by the
    // selected file's bytes, unchanged.
    if (fails("save") || g_current < 0 || !path || !*path)
        return 0;
    std::ofstream out(fs::path(std::u8string(reinterpret_cast<const char8_t *>(path))), std::ios::binary | std::ios::trunc);
    if (!out)
        return 0;
    out.write(g_exercise.bytes.data(), std::streamsize(g_exercise.bytes.size()));
    out.close();
    // Checked after close, so a failed write or flush gives 0.
    return out ? 1 : 0;
}

HRMCOM_API int32_t fnHRMCom_GetRecParam(int32_t code) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("GetRecParam " + std::to_string(code));
    raiseIfAsked("recparam");
    if (fails("recparam") || g_current < 0)
        return 0;
    auto it = g_exercise.recParams.find(code);
    // A code that computeRecParams did not set gives 0, just like a code set to 0.
    return it == g_exercise.recParams.end() ? 0 : it->second;
}

HRMCOM_API int32_t fnHRMCom_GetLibraryVersion() {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("GetLibraryVersion");
    return kLibraryVersion;
}

HRMCOM_API int32_t fnHRMCom_ReadSonicLinkData(int32_t window, int32_t monitorCode, int32_t a, int32_t b, int32_t c) {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("ReadSonicLinkData " + std::to_string(window) + " " + std::to_string(monitorCode) + " " + std::to_string(a) + " " +
            std::to_string(b) + " " + std::to_string(c));
    // 0: nothing received (cancelled), 1: received.
    if (fails("sonic") || exerciseFiles().empty())
        return 0;
    g_dataRead = true;
    return select(0) ? 1 : 0;
}

HRMCOM_API int32_t fnHRMCom_GetFitnessDataType() {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("GetFitnessDataType");
    raiseIfAsked("fitnesstype");
    return fails("fitnesstype") ? 0 : kFitnessDataType;
}

HRMCOM_API int32_t fnHRMCom_GetFitnessFileCount() {
    std::lock_guard<std::mutex> lock(g_lock);
    logCall("GetFitnessFileCount");
    raiseIfAsked("fitnesscount");
    // Counts the folder's files as they are now, not as they were at ReadExercisesData.
    return fails("fitnesscount") || !g_dataRead ? 0 : int32_t(exerciseFiles().size());
}
