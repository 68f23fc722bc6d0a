#pragma once
// Helper routines every part of the program uses: typed settings reads and writes
// with defaults, the application-data folders, temporary files, the program's
// version, zip extraction, window pictures and date-pattern reduction.
// (Speed, pace, units, points, keys, detail rows and tag scanning are declared
// further down as their units arrive.)

#include "platform/archive/ZipArchive.h"
#include "platform/core/HVCompat.h"
#include "platform/registry/Registry.h"
#include <QString>
#include <QStringList>
#include <QImage>
#include <functional>
#include <memory>

class QWidget;

// ---- settings (current user unless ALocalMachine) -------------------------------
// A key that cannot be opened: reads give the default, writes do nothing.
// A value stored under another kind raises hv::ERegistryException to the caller.
void RegWriteStringRoot(const QString &AKey, const QString &AName, const QString &AValue, bool ALocalMachine);
void RegWriteString(const QString &AKey, const QString &AName, const QString &AValue);
void RegWriteIntegerRoot(const QString &AKey, const QString &AName, int AValue, bool ALocalMachine);
void RegWriteInteger(const QString &AKey, const QString &AName, int AValue);
void RegWriteBoolRoot(const QString &AKey, const QString &AName, bool AValue, bool ALocalMachine);
void RegWriteBool(const QString &AKey, const QString &AName, bool AValue);
void RegWriteFloatRoot(const QString &AKey, const QString &AName, double AValue, bool ALocalMachine);
void RegWriteFloat(const QString &AKey, const QString &AName, double AValue);
QString RegReadStringRoot(const QString &AKey, const QString &AName, const QString &ADefault, bool ALocalMachine);
QString RegReadString(const QString &AKey, const QString &AName, const QString &ADefault);
QString RegReadStringNotBlank(const QString &AKey, const QString &AName, const QString &ADefault, const QString &ABlankDefault);
int RegReadIntegerRoot(const QString &AKey, const QString &AName, int ADefault, bool ALocalMachine);
int RegReadInteger(const QString &AKey, const QString &AName, int ADefault);
bool RegReadBoolRoot(const QString &AKey, const QString &AName, bool ADefault, bool ALocalMachine);
bool RegReadBool(const QString &AKey, const QString &AName, bool ADefault);
double RegReadFloatRoot(const QString &AKey, const QString &AName, double ADefault, bool ALocalMachine);
double RegReadFloat(const QString &AKey, const QString &AName, double ADefault);
bool RegDeleteKeyTree(const QString &AKey);
bool RegKeyExists(const QString &AKey);
QStringList RegGetKeyNames(const QString &AKey);

// ---- folders and files --------------------------------------------------------------
// Special folders the program asks for (the shell's numbers, mapped to XDG folders).
// Application data is $XDG_DATA_HOME (default ~/.local/share); the desktop is Qt's desktop location.
enum { CSIDL_DESKTOP = 0x0000, CSIDL_PERSONAL = 0x0005, CSIDL_DESKTOPDIRECTORY = 0x0010, CSIDL_APPDATA = 0x001a,
       CSIDL_LOCAL_APPDATA = 0x001c, CSIDL_COMMON_APPDATA = 0x0023, CSIDL_MYPICTURES = 0x0027,
       CSIDL_PROFILE = 0x0028, CSIDL_PROGRAM_FILES = 0x0026 };
QString GetSpecialFolder(int ACSIDL);  // without trailing separator; "" when unknown
// Each folder routine creates a missing folder; when that fails it shows
// "Could not create folder <path>" and returns the path anyway.
QString GetAppDataFolder();            // .../Halvoran/
QString GetDataFolder();               // .../Halvoran/Data/
QString GetFilesFolder();              // .../Halvoran/Files/
QString GetTempFolder();               // .../Halvoran/Temp/
void ClearTempFiles(const QString &AMask);  // files of the temp folder matching AMask ("hvwr*.htm")
QString GetFileVersionString();        // the version the build stamps
bool IsInternetConnected();            // sends nothing: asks the desktop, else looks for a default route
// Puts another check in IsInternetConnected's place (tests); an empty function restores it.
void SetInternetCheck(std::function<bool()> ACheck);
// The route check: the texts of /proc/net/route and /proc/net/ipv6_route.
bool HasDefaultRoute(const QString &ipv4Routes, const QString &ipv6Routes);
// Extracts the archive into ADestFolder: with AFilter ("*.fit", several joined by ";") only
// the top-level items matching it. Entries whose path would land outside ADestFolder
// (absolute paths, "..", symbolic links) are refused; the rest is still extracted. The result
// says what was written, and whether the archive could be read and each entry written.
hv::ZipExtractResult UnzipFile(const QString &AZipFile, const QString &ADestFolder, const QString &AFilter);
QImage CaptureMainForm();                      // null while no main form is set
void SaveScreenshot(const QString &AFileName);  // JPEG of the main form; nothing without one
QImage CaptureControl(QWidget *AControl);
QString CollapseRepeatedChars(const QString &AText);

// The main form the capture routines picture (set by the main window at creation).
void SetMainFormForCapture(QWidget *form);

// ---- the settings backup file -------------------------------------------------------------
// Progress as a progress bar shows it: called after every key (export) or line (import)
// with the position and the maximum; pending events are let run after each call.
using TSettingsProgress = std::function<void(int APosition, int AMaximum)>;
// Adds the current user's subtree AKey to the settings file (an existing file keeps what
// it holds). A failure shows "Error writing settings file.  Please contact Halvoran support.".
void ExportSettings(const QString &AFileName, const QString &AKey, const TSettingsProgress &AProgress = {});
// ExportSettings without the box: a file that cannot be written raises hv::EFileNotWritten
// (the system's reason), one there that cannot be read std::runtime_error.
void WriteSettingsFile(const QString &AFileName, const QString &AKey, const TSettingsProgress &AProgress = {});
// Writes the file's sections back into the current user's settings; AKey is not used (the
// sections name their keys). Only the program's own branch is written: Software\Halvoran\RV3,
// or Software\Halvoran\RV2 without AUpgrade; AUpgrade moves RV2 sections to RV3.
// A file that cannot be read raises std::runtime_error, a bad number EConvertError.
void ImportSettings(const QString &AFileName, const QString &AKey, const TSettingsProgress &AProgress, bool AUpgrade);
// Reads the file as ImportSettings would and writes nothing: raises the same errors
// (std::runtime_error when unreadable, EConvertError for a bad number or byte).
void CheckSettingsFile(const QString &AFileName, bool AUpgrade);

// The rest of the unit, split by concern.
#include "foundation/HVUtilities_Skins.h"  // themes, colour variables, gradients
#include "foundation/HVUtilities_Units.h"  // speed, pace, distance units, sport points
#include "foundation/HVUtilities_Keys.h"   // record keys, detail rows, tag scanning
#include "foundation/HVUtilities_Agent.h"  // the tray agent: enabled, running, start
