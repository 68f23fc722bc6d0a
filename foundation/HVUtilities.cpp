/*
 * Gathers small program-wide services: typed settings reads and writes over hv::Registry, data
 * folders made on demand, temp-file cleanup, a connection check that sends nothing, zip
 * extraction, window pictures and a character-run collapser. Each settings routine opens a fresh
 * Registry on the chosen root, so no handle is kept between calls. The folder routines build on
 * GetSpecialFolder, and each program subfolder calls GetAppDataFolder first so its parent exists
 * before the single-level mkdir. The capture routines share one guarded main-form pointer set by
 * SetMainFormForCapture, and SetInternetCheck can replace the connection check.
 */
#include "foundation/HVUtilities.h"

#include "platform/archive/ZipArchive.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

using hv::RegRoot;
using hv::Registry;

namespace {

// Every settings routine passes its flag through here: true picks the machine-wide root, false the
// current user's, and the variants without Root always pass false.
RegRoot rootOf(bool localMachine) { return localMachine ? RegRoot::LocalMachine : RegRoot::CurrentUser; }

// QPointer turns null by itself when the form is destroyed, so the capture routines see no form
// rather than a dangling pointer; it stays empty until SetMainFormForCapture runs.
QPointer<QWidget> g_mainForm;

} // namespace

// ---- settings -----------------------------------------------------------------------
// Writes open the key (creating it) and write only when it opened; reads open it
// without creating and give the default unless the value is there. Errors of the
// store itself (a value of another kind) reach the caller.

void RegWriteStringRoot(const QString &AKey, const QString &AName, const QString &AValue, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    // Passing true creates a missing key; a key that still cannot be opened makes the write a
    // silent no-op. The integer, Boolean and float writers below follow the same pattern.
    if (reg.OpenKey(AKey, true))
        reg.WriteString(AName, AValue);
}

void RegWriteString(const QString &AKey, const QString &AName, const QString &AValue) {
    RegWriteStringRoot(AKey, AName, AValue, false);
}

void RegWriteIntegerRoot(const QString &AKey, const QString &AName, int AValue, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    if (reg.OpenKey(AKey, true))
        reg.WriteInteger(AName, AValue);
}

void RegWriteInteger(const QString &AKey, const QString &AName, int AValue) {
    RegWriteIntegerRoot(AKey, AName, AValue, false);
}

void RegWriteBoolRoot(const QString &AKey, const QString &AName, bool AValue, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    if (reg.OpenKey(AKey, true))
        reg.WriteBool(AName, AValue);
}

void RegWriteBool(const QString &AKey, const QString &AName, bool AValue) {
    RegWriteBoolRoot(AKey, AName, AValue, false);
}

void RegWriteFloatRoot(const QString &AKey, const QString &AName, double AValue, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    if (reg.OpenKey(AKey, true))
        reg.WriteFloat(AName, AValue);
}

void RegWriteFloat(const QString &AKey, const QString &AName, double AValue) {
    RegWriteFloatRoot(AKey, AName, AValue, false);
}

QString RegReadStringRoot(const QString &AKey, const QString &AName, const QString &ADefault, bool ALocalMachine) {
    QString result = ADefault;
    Registry reg(rootOf(ALocalMachine));
    // Both checks are needed: a missing key or a missing value leaves ADefault in place, and
    // opening read-only means a read never creates keys the way the writes do.
    if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists(AName))
        result = reg.ReadString(AName);
    return result;
}

QString RegReadString(const QString &AKey, const QString &AName, const QString &ADefault) {
    return RegReadStringRoot(AKey, AName, ADefault, false);
}

QString RegReadStringNotBlank(const QString &AKey, const QString &AName, const QString &ADefault, const QString &ABlankDefault) {
    const QString result = RegReadString(AKey, AName, ADefault);
    // Two fallbacks stack: a missing value gives ADefault, and if that result trims to empty,
    // ABlankDefault replaces it, so a stored "  " with ABlankDefault "x" gives "x".
    return Trim(result).isEmpty() ? ABlankDefault : result;
}

int RegReadIntegerRoot(const QString &AKey, const QString &AName, int ADefault, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists(AName))
        return reg.ReadInteger(AName);
    return ADefault;
}

int RegReadInteger(const QString &AKey, const QString &AName, int ADefault) {
    return RegReadIntegerRoot(AKey, AName, ADefault, false);
}

bool RegReadBoolRoot(const QString &AKey, const QString &AName, bool ADefault, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists(AName))
        return reg.ReadBool(AName);
    return ADefault;
}

bool RegReadBool(const QString &AKey, const QString &AName, bool ADefault) {
    return RegReadBoolRoot(AKey, AName, ADefault, false);
}

double RegReadFloatRoot(const QString &AKey, const QString &AName, double ADefault, bool ALocalMachine) {
    Registry reg(rootOf(ALocalMachine));
    if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists(AName))
        return reg.ReadFloat(AName);
    return ADefault;
}

double RegReadFloat(const QString &AKey, const QString &AName, double ADefault) {
    return RegReadFloatRoot(AKey, AName, ADefault, false);
}

// The three key-level helpers always work on the current user's root; none of them has a
// machine-wide variant.
bool RegDeleteKeyTree(const QString &AKey) {
    Registry reg(RegRoot::CurrentUser);
    return reg.DeleteKey(AKey);
}

bool RegKeyExists(const QString &AKey) {
    Registry reg(RegRoot::CurrentUser);
    return reg.KeyExists(AKey);
}

QStringList RegGetKeyNames(const QString &AKey) {
    QStringList names;
    Registry reg(RegRoot::CurrentUser);
    if (reg.OpenKeyReadOnly(AKey))
        names = reg.GetKeyNames();
    // Empty when the key cannot be opened, which the caller cannot tell apart from a key with no
    // subkeys.
    return names;
}

// ---- folders ------------------------------------------------------------------------

namespace {

QString envFolder(const char *name, const QString &fallback) {
    const QString v = qEnvironmentVariable(name);
    // An unset, empty or relative variable falls back, so XDG_DATA_HOME=data is ignored; an
    // accepted path is normalised, so /a//b/ becomes /a/b.
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : fallback;
}

void reportFolder(const QString &path) {
    MessageDlg("Could not create folder " + path + "\r\n" + "Please check your folder permissions.", mtError, mbOK);
}

// A subfolder of the program's folder: the root first, then only the last level.
QString programSubFolder(const QString &name) {
    // The path ends with a separator, like the one GetAppDataFolder returns.
    const QString path = GetSpecialFolder(CSIDL_APPDATA) + "/Halvoran/" + name + "/";
    if (!QFileInfo(path).isDir()) {
        // Called for its side effect: it makes the parent with mkpath, so the single-level mkdir
        // below can succeed even when the data home is missing.
        GetAppDataFolder();
        QDir().mkdir(path);
        // The folder is checked again instead of relying on mkdir's result, so a folder that now
        // exists counts as success whoever made it.
        if (!QFileInfo(path).isDir())
            reportFolder(path);
    }
    return path;
}

} // namespace

QString GetSpecialFolder(int ACSIDL) {
    const QString home = QDir::homePath();
    QString path;
    switch (ACSIDL) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        path = envFolder("XDG_DATA_HOME", home + "/.local/share");
        break;
    case CSIDL_COMMON_APPDATA: {
        const QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(':', Qt::SkipEmptyParts);
        // Only the first entry of the colon-separated list is used; an empty list or a relative
        // first entry gives /usr/local/share.
        path = !dirs.isEmpty() && QDir::isAbsolutePath(dirs.first()) ? QDir::cleanPath(dirs.first()) : QStringLiteral("/usr/local/share");
        break;
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_MYPICTURES:
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        break;
    case CSIDL_PROFILE:
        path = home;
        break;
    case CSIDL_PROGRAM_FILES:
        // Without an application object there is no program folder, so this case returns an empty
        // string.
        if (QCoreApplication::instance())
            path = QCoreApplication::applicationDirPath();
        break;
    default:
        break;
    }
    // Strips trailing separators but keeps a lone root: "/home/u//" becomes "/home/u", while "/"
    // stays "/".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QString GetAppDataFolder() {
    const QString path = GetSpecialFolder(CSIDL_APPDATA) + "/Halvoran/";
    // The data home itself may be missing on a fresh system, so the whole path is made.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        reportFolder(path);
    return path;
}

QString GetDataFolder() { return programSubFolder("Data"); }
QString GetFilesFolder() { return programSubFolder("Files"); }
QString GetTempFolder() { return programSubFolder("Temp"); }

void ClearTempFiles(const QString &AMask) {
    QDir dir(GetTempFolder());
    // Lists only plain files, hidden and system ones included; subfolders are left alone, and a
    // file that cannot be removed is passed over without a report.
    const QFileInfoList entries = dir.entryInfoList(QStringList(AMask), QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries)
        QFile::remove(fi.absoluteFilePath());
}

QString GetFileVersionString() {
#ifdef HV_FILE_VERSION
    // The value is fixed when the program is built; a build without the macro returns an empty
    // string.
    return QStringLiteral(HV_FILE_VERSION);
#else
    return QString();
#endif
}

// ---- internet connection ------------------------------------------------------------

bool HasDefaultRoute(const QString &ipv4Routes, const QString &ipv6Routes) {
    // /proc/net/route: Iface Destination Gateway Flags ...; 00000000 is the default route.
    const QStringList v4 = ipv4Routes.split('\n', Qt::SkipEmptyParts);
    // Starts at 1 to skip the IPv4 table's header line; loopback rows and rows whose destination
    // is not all zeros are passed over.
    for (int i = 1; i < v4.size(); ++i) {
        const QStringList f = v4[i].split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (f.size() < 4 || f[0] == "lo" || f[1] != "00000000")
            continue;
        bool ok = false;
        // The flags are hexadecimal text; a field that does not parse makes the row count as no
        // route rather than failing the check.
        const uint flags = f[3].toUInt(&ok, 16);
        if (ok && (flags & 0x1) && !(flags & 0x200))   // up, not a reject route
            return true;
    }
    // /proc/net/ipv6_route: dest prefixlen src srclen nexthop metric ref use flags iface
    for (const QString &line : ipv6Routes.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        // The IPv6 table has no header; a default route there has prefix length 00 and a
        // destination of 32 zero digits.
        if (f.size() < 10 || f[9] == "lo" || f[1] != "00" || f[0] != QString(32, '0'))
            continue;
        bool ok = false;
        const uint flags = f[8].toUInt(&ok, 16);
        if (ok && (flags & 0x1) && !(flags & 0x200))
            return true;
    }
    return false;
}

namespace {
std::function<bool()> &InternetCheck() {
    // A function-local static, so it is constructed on first use whatever the
    // static-initialisation order; while it is empty the built-in check runs.
    static std::function<bool()> check;
    return check;
}
} // namespace

void SetInternetCheck(std::function<bool()> ACheck) { InternetCheck() = std::move(ACheck); }

bool IsInternetConnected() {
    if (InternetCheck())
        return InternetCheck()();
    // The desktop's network information where a backend answers; nothing is sent anywhere.
    QCoreApplication *app = QCoreApplication::instance();
    // The backend is loaded only on the application's thread; calls from other threads, or before
    // an application exists, go straight to the route check.
    if (app && QThread::currentThread() == app->thread()
        && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation *info = QNetworkInformation::instance()) {
            switch (info->reachability()) {
            case QNetworkInformation::Reachability::Online:
            case QNetworkInformation::Reachability::Site:
                return true;
            case QNetworkInformation::Reachability::Disconnected:
            case QNetworkInformation::Reachability::Local:
                return false;
            // Unknown answers neither way, so control falls through to the route check below.
            case QNetworkInformation::Reachability::Unknown:
                break;
            }
        }
    }
    // Otherwise: is there a default route on an interface that is up?
    auto readAll = [](const char *path) {
        QFile f(path);
        // A file that cannot be opened, as on a system without /proc, gives empty text, which
        // HasDefaultRoute treats as no route.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    return HasDefaultRoute(readAll("/proc/net/route"), readAll("/proc/net/ipv6_route"));
}

// ---- zip extraction -----------------------------------------------------------------------

hv::ZipExtractResult UnzipFile(const QString &AZipFile, const QString &ADestFolder, const QString &AFilter) {
    // A pass-through: the filter, path and result rules are those of hv::ExtractZip.
    return hv::ExtractZip(AZipFile, ADestFolder, AFilter);
}

// ---- window pictures ----------------------------------------------------------------------

void SetMainFormForCapture(QWidget *form) { g_mainForm = form; }

QImage CaptureMainForm() {
    // Also null once the form has been destroyed, since the QPointer has cleared itself.
    if (!g_mainForm)
        return QImage();
    return g_mainForm->grab().toImage();
}

void SaveScreenshot(const QString &AFileName) {
    const QImage shot = CaptureMainForm();
    // A null picture means no form is set, and then no file is written.
    if (!shot.isNull())
        hv::SaveJpeg(shot, AFileName);
}

QImage CaptureControl(QWidget *AControl) {
    if (!AControl)
        return QImage();
    QImage img = AControl->grab().toImage();
    // When grab gives a null image, a white image of the control's size is returned; expandedTo
    // keeps it at least 1x1, so a zero-sized control still gives a valid image.
    if (img.isNull()) {
        img = QImage(AControl->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    return img;
}

// ---- text -----------------------------------------------------------------------------------

QString CollapseRepeatedChars(const QString &AText) {
    // The appended blank ends the last run, and swallows a run of blanks at the end.
    const QString text = AText + ' ';
    QString result;
    // A character is kept only when the next one differs, so each run leaves one character: "aabbb
    // c" becomes "ab c", and "ab  " becomes "ab" because the padded blank joins the trailing run
    // and the loop stops before it.
    for (int i = 0; i + 1 < text.size(); ++i)
        if (text[i] != text[i + 1])
            result += text[i];
    return result;
}
