/*
 * Finds Garmin watches that mount as USB storage. TVolumeWatcher keeps the last list of mounted
 * volumes and, after the kernel flags a change of the mount table or on a 5-second poll, reports
 * each volume that appeared or went. An arrival passes through HandleDeviceChange, which keeps
 * only removable, local, non-disc volumes, and CheckGarminDrive starts a TFITSendThread when the
 * volume holds FIT files. The list of volumes comes from QStorageInfo, classified by
 * DescribeVolume, unless a replacement source has been set.
 */
#include "agent/Unit_Device.h"

#include "platform/ipc/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>


// The message id is registered under this name at static initialisation; TFITSendThread sends it
// with the drive.
const quint32 FITFileMessage = hv::registerWindowMessage(QStringLiteral("Halvoran FITFile"));

namespace {

std::function<QList<TVolume>()> &mountListSource() {
    // This stays empty until SetMountListSource is called. As a function-local static it is built
    // on first use, whatever the order of static initialisation.
    static std::function<QList<TVolume>()> source;
    return source;
}

bool isNetworkFileSystem(const QString &AFileSystem, const QString &ADevice) {
    static const QSet<QString> network = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"), QStringLiteral("afs"), QStringLiteral("9p"),
        QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("lustre"), QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"), QStringLiteral("fuse.gvfsd-fuse")};
    // A volume counts as network when its file system is in the set, when its device is like
    // "//server/share", or when its device is like "host:/export" (no leading slash but a ":/").
    return network.contains(AFileSystem) || ADevice.startsWith(QLatin1String("//")) ||
           (!ADevice.startsWith(QLatin1Char('/')) && ADevice.contains(QLatin1String(":/")));
}

// The "removable" attribute of the disk behind a block device (a partition asks its disk).
bool blockDeviceRemovable(const QString &ADevice) {
    // Symbolic links are resolved first, so /dev/disk/by-label/X gives sdb1. A device that does
    // not exist gives an empty name and so false.
    const QString name = QFileInfo(QFileInfo(ADevice).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty())
        return false;
    // A partition such as sdb1 resolves to .../sdb/sdb1, which holds a "partition" file; its
    // parent sdb holds the removable attribute.
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(sys).path();
    QFile removable(sys + QStringLiteral("/removable"));
    // Only a first byte of "1" counts; an unreadable attribute gives false.
    return removable.open(QIODevice::ReadOnly) && removable.read(1) == "1";
}

bool isOpticalDevice(const QString &ADevice) {
    const QString name = QFileInfo(QFileInfo(ADevice).canonicalFilePath()).fileName();
    // Device names such as sr0 or scd0 count as discs.
    return name.startsWith(QLatin1String("sr")) || name.startsWith(QLatin1String("scd"));
}

// A subfolder of AFolder whose name matches AName in any letter case; empty when none.
QString childFolder(const QString &AFolder, const QString &AName) {
    // The names are sorted, so when several differ only in letter case the first in that order
    // wins.
    const QStringList names = QDir(AFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return AFolder + name + QLatin1Char('/');
    return {};
}

// The newline joins the two parts, so the same mount path with another device is a different
// volume.
QString volumeKey(const TVolume &AVolume) { return AVolume.MountPath + QLatin1Char('\n') + AVolume.Device; }

} // namespace

TVolume DescribeVolume(const QString &AMountPath, const QString &ADevice, const QString &AFileSystem) {
    TVolume v;
    v.MountPath = AMountPath;
    v.Device = ADevice;
    v.FileSystem = AFileSystem.toLower();
    v.Network = isNetworkFileSystem(v.FileSystem, ADevice);
    v.Optical = v.FileSystem == QLatin1String("iso9660") || v.FileSystem == QLatin1String("udf") ||
                isOpticalDevice(ADevice);
    // For example, tmpfs and proc have no /dev/ device, so they are virtual; a network share is
    // never counted as virtual.
    v.Virtual = !v.Network && !ADevice.startsWith(QLatin1String("/dev/"));
    // A volume is removable when sysfs says so, or when the desktop mounted it under /media or
    // /run/media.
    v.Removable = blockDeviceRemovable(ADevice) || AMountPath.startsWith(QLatin1String("/media/")) ||
                  AMountPath.startsWith(QLatin1String("/run/media/"));
    return v;
}

QList<TVolume> MountedVolumes() {
    // A replacement source, once set, wins over the system's list.
    if (mountListSource())
        return mountListSource()();
    QList<TVolume> volumes;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        volumes.append(DescribeVolume(s.rootPath(), QString::fromLocal8Bit(s.device()),
                                      QString::fromLatin1(s.fileSystemType())));
    return volumes;
}

void SetMountListSource(std::function<QList<TVolume>()> ASource) { mountListSource() = std::move(ASource); }

void HandleDeviceChange(const TDeviceChange &AMsg) {
    if (AMsg.Event != DBT_DEVICEARRIVAL)
        return;
    const TVolume &v = AMsg.Volume;
    // Removal notices have already returned above; only an arrival of a usable volume goes on.
    if (v.MountPath.isEmpty() || v.Optical || v.Network || v.Virtual || !v.Removable)
        return;
    CheckGarminDrive(v.MountPath);
}

QString GarminActivitiesFolder(const QString &ADrive) {
    QString root = ADrive;
    // For example, /media/u/WATCH becomes /media/u/WATCH/, then /media/u/WATCH/GARMIN/, then
    // /media/u/WATCH/GARMIN/Activities/.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString garmin = childFolder(root, QStringLiteral("Garmin"));
    return garmin.isEmpty() ? QString() : childFolder(garmin, QStringLiteral("Activities"));
}

QStringList GarminFitFiles(const QString &ADrive) {
    const QString folder = GarminActivitiesFolder(ADrive);
    if (folder.isEmpty())
        return {};
    QStringList files;
    // Name filters of QDir ignore letter case: "*.fit" finds "A.FIT" too.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.fit")},
                                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files.append(folder + name);
    return files;
}

void CheckGarminDrive(const QString &ADrive) {
    // A hand-off starts only when at least one FIT file exists; the thread deletes itself once it
    // has finished.
    if (GarminFitFiles(ADrive).isEmpty())
        return;
    (new TFITSendThread(ADrive))->Start();
}

// ---- mount table ----------------------------------------------------------------------------

TVolumeWatcher::TVolumeWatcher(QObject *AParent) : QObject(AParent) {}

TVolumeWatcher::~TVolumeWatcher() { delete FNotifier; }

void TVolumeWatcher::Start() {
    // The known list is reset on every call, even when watching has already started.
    FKnown = MountedVolumes();
    if (FNotifier || FPoll)
        return;
    // The kernel marks /proc/self/mountinfo exceptional (POLLPRI) after every change.
    FMountInfo = new QFile(QStringLiteral("/proc/self/mountinfo"), this);
    // When mountinfo cannot be opened, the watcher falls back to comparing the list every 5
    // seconds.
    if (FMountInfo->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // The Exception notifier type corresponds to the POLLPRI condition the kernel raises.
        FNotifier = new QSocketNotifier(FMountInfo->handle(), QSocketNotifier::Exception, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &TVolumeWatcher::Check);
        return;
    }
    FPoll = new QTimer(this);
    FPoll->setInterval(5000);
    connect(FPoll, &QTimer::timeout, this, &TVolumeWatcher::Check);
    FPoll->start();
}

bool TVolumeWatcher::Polling() const { return FPoll != nullptr; }

void TVolumeWatcher::Check() {
    const QList<TVolume> now = MountedVolumes();
    QSet<QString> before, after;
    for (const TVolume &v : FKnown)
        before.insert(volumeKey(v));
    for (const TVolume &v : now)
        after.insert(volumeKey(v));
    // FKnown is replaced before any signal, so a slot that calls Check again compares against the
    // new list and nothing is reported twice. Removals are emitted before arrivals.
    const QList<TVolume> known = FKnown;
    FKnown = now;
    for (const TVolume &v : known)
        if (!after.contains(volumeKey(v)))
            Q_EMIT DeviceChange({DBT_DEVICEREMOVECOMPLETE, v});
    for (const TVolume &v : now)
        if (!before.contains(volumeKey(v)))
            Q_EMIT DeviceChange({DBT_DEVICEARRIVAL, v});
}

TFITSendThread::TFITSendThread(const QString &ADrive)
    : THandOffThread(500, FITFileMessage, ADrive, QStringLiteral("FIT:") + ADrive), FDrive(ADrive) {}
