#pragma once
// Garmin watches that arrive as USB storage: the mounted volumes, the watch over the
// mount table that reports a new one, and the hand-off of a volume holding FIT files.
// A "drive" is a mounted volume and its mount path stands where a drive letter would.

#include "agent/Unit_Interceptor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QFile;
class QSocketNotifier;
class QTimer;

// "Halvoran FITFile": a Garmin drive arrived; the parameter is its mount path.
extern const quint32 FITFileMessage;

struct TVolume {
    QString MountPath;      // where it is mounted, without a trailing separator
    QString Device;         // "/dev/sdb1", "//server/share", "tmpfs", ...
    QString FileSystem;     // "vfat", "iso9660", "nfs4", ...
    bool Removable = false; // its block device says so, or the desktop mounted it under /media
    bool Network = false;
    bool Virtual = false;   // no block device behind it (tmpfs, proc, overlay, ...)
    bool Optical = false;   // a disc: it comes with the drive, not as a new drive
};

// Classifies a mounted volume from its mount path, device and file system.
TVolume DescribeVolume(const QString &AMountPath, const QString &ADevice, const QString &AFileSystem);
// The volumes mounted now: the replaceable source (tests), or the system's list.
QList<TVolume> MountedVolumes();
// Replaces the list of mounted volumes (tests); an empty function restores the system's.
void SetMountListSource(std::function<QList<TVolume>()> ASource);

// A device-change notice: a volume arrived or went.
enum : quint32 { DBT_DEVICEARRIVAL = 0x8000, DBT_DEVICEREMOVECOMPLETE = 0x8004 };
struct TDeviceChange {
    quint32 Event = DBT_DEVICEARRIVAL;
    TVolume Volume;
};

// Handles the arrival of a removable volume (discs, fixed, network and virtual volumes
// are ignored): CheckGarminDrive with its mount path.
void HandleDeviceChange(const TDeviceChange &AMsg);
// Starts a TFITSendThread when the drive holds Garmin/Activities/*.fit (any letter case).
void CheckGarminDrive(const QString &ADrive);
// The drive's Garmin/Activities folder found without regard to case, with a trailing
// separator; empty when there is none.
QString GarminActivitiesFolder(const QString &ADrive);
// The FIT files of that folder (full paths), without regard to case.
QStringList GarminFitFiles(const QString &ADrive);

// Watches the mount table: every volume that appears or goes is reported once. The
// kernel signals a change of /proc/self/mountinfo; where it cannot be watched, the
// list is compared every 5 seconds.
class TVolumeWatcher : public QObject {
    Q_OBJECT
public:
    explicit TVolumeWatcher(QObject *AParent = nullptr);
    ~TVolumeWatcher() override;
    // Takes the current list as the known one and starts watching.
    void Start();
    // Compares the list with the known one and reports the differences.
    void Check();
    bool Polling() const;

Q_SIGNALS:
    void DeviceChange(const TDeviceChange &AMsg);

private:
    QList<TVolume> FKnown;
    QSocketNotifier *FNotifier = nullptr;
    QTimer *FPoll = nullptr;
    QFile *FMountInfo = nullptr;
};

// Hand-off of a Garmin drive: "Halvoran FITFile" with the drive, or the program with
// "FIT:" and the drive.
class TFITSendThread : public THandOffThread {
    Q_OBJECT
public:
    explicit TFITSendThread(const QString &ADrive);
    const QString FDrive;
};
