#pragma once
// The monitor communication library the Polar module is built on (libhrmcom.so).
//
// The maker's library exists only for Windows. On Linux the project builds a stand-in
// with the same functions and records, which serves recorded .hrm files from a folder
// instead of a monitor; it never talks to a real monitor. Its settings are environment
// variables, read at every call:
//
//   HV_HRMCOM_FOLDER   folder whose *.hrm files (sorted by name) are the monitor's
//                      exercises; unset or empty: no monitor answers.
//   HV_HRMCOM_FAIL     comma list of calls that fail (answer 0): reset, start, end,
//                      watch, info, readall, exeinfo, exeinfoex, readfile, analyze, save,
//                      recparam, sonic, fitnesstype, fitnesscount.
//   HV_HRMCOM_RAISE    comma list of calls that raise (throw HrmComError):
//                      readfile, recparam, fitnesstype, fitnesscount.
//   HV_HRMCOM_CALLLOG  file to which every call appends one line: its name and arguments.
//
// Paths and port names are text as the module passes them: the port as zero-terminated
// UTF-16, the save path as zero-terminated UTF-8.

#include <cstdint>
#include <stdexcept>

// Sizes and field offsets of the records exchanged with the library.
namespace hrmcom {

constexpr int kParamBlockSize = 656;
constexpr int kParamSizeOffset = 0;       // 32-bit: the block's size
constexpr int kParamOneOffset = 4;        // 32-bit: 1
constexpr int kParamMonitorInfoFlag = 539; // byte: 1 reading monitor information, 0 watch mode
constexpr int kParamWindowOffset = 540;   // 32-bit: the caller's window handle

constexpr int kMonitorInfoSize = 40;
constexpr int kMonitorTypeOffset = 4;     // 32-bit: the monitor type code
constexpr int kMonitorCountOffset = 12;   // 32-bit: number of exercises

constexpr int kExerciseInfoSize = 64;
constexpr int kExerciseStartOffset = 4;   // 32-bit: start, seconds after midnight
constexpr int kExerciseDateOffset = 8;    // 32-bit: date as YYYYMMDD

// Communication modes of StartIRCommunication.
constexpr int kModeSerial = 0;
constexpr int kModeUsb = 16;
constexpr int kModeIrDA = 32;

// What a raising call throws.
class HrmComError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace hrmcom

#define HRMCOM_API extern "C" __attribute__((visibility("default")))

HRMCOM_API int32_t fnHRMCom_ResetIRCommunication(int32_t reserved);
HRMCOM_API int32_t fnHRMCom_StartIRCommunication(int32_t mode, const char16_t *port);
HRMCOM_API int32_t fnHRMCom_EndIRCommunication(int32_t reserved);
HRMCOM_API int32_t fnHRMCom_SendMonitorToWatchMode(void *paramBlock);
HRMCOM_API int32_t fnHRMCom_ReadMonitorInfo(void *paramBlock, void *monitorInfo);
HRMCOM_API int32_t fnHRMCom_ReadExercisesData(int32_t window, int32_t reserved);
HRMCOM_API int32_t fnHRMCom_GetExeFileInfo(int32_t exercise, void *exerciseInfo);
HRMCOM_API int32_t fnHRMCom_GetExeFileInfoEx(int32_t window, int32_t exercise, void *exerciseInfo);
HRMCOM_API int32_t fnHRMCom_ReadExerciseFile(int32_t window, int32_t exercise, int32_t reserved);
HRMCOM_API int32_t fnHRMCom_AnalyzeFile(int32_t exercise, int32_t mode);
HRMCOM_API int32_t fnHRMCom_SaveExerciseHRM(int32_t window, const char *path, int32_t reserved);
HRMCOM_API int32_t fnHRMCom_GetRecParam(int32_t code);
HRMCOM_API int32_t fnHRMCom_GetLibraryVersion();
HRMCOM_API int32_t fnHRMCom_ReadSonicLinkData(int32_t window, int32_t monitorCode, int32_t a, int32_t b, int32_t c);
HRMCOM_API int32_t fnHRMCom_GetFitnessDataType();
HRMCOM_API int32_t fnHRMCom_GetFitnessFileCount();
