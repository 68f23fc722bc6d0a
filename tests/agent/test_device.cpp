// Watches as USB storage: which mounted volumes count as a newly attached drive, and the
// hand-off of one that holds Garmin FIT files.
#include "AgentFixture.h"
#include "agent/Unit_Device.h"
#include "support/ScriptedDialogs.h"

using namespace agenttest;

namespace {

// The fixture hands the watcher the list in mounted instead of the system's mount table, so each
// test decides which volumes exist and when they appear.
class Device : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        SetMountListSource([this] { return mounted; });
    }
    void TearDown() override {
        // The source is reset before the base tear-down; an empty source means the system's own
        // table is read again, as the last test shows.
        SetMountListSource({});
        AgentTest::TearDown();
    }
    // A volume's folder with the given files (paths relative to its root).
    QString makeVolume(const QString &AName, const QStringList &AFiles) {
        // The volumes are plain folders under the test's home; only the list in mounted makes them
        // count as mounted.
        const QString root = hvtest::homeDir() + "/volumes/" + AName;
        QDir().mkpath(root);
        for (const QString &file : AFiles) {
            // Parent folders are created first, so nested paths such as GARMIN/ACTIVITIES/A.FIT
            // can be written.
            QDir().mkpath(QFileInfo(root + "/" + file).path());
            writeFile(root + "/" + file, 0, "fit");
        }
        return root;
    }
    // Removable is set by the caller, which overrides whatever DescribeVolume derived. That is why
    // the cifs share below can be marked removable and still be passed over for being a network
    // volume.
    static TVolume volume(const QString &ARoot, const QString &ADevice, const QString &AFs, bool ARemovable) {
        TVolume v = DescribeVolume(ARoot, ADevice, AFs);
        v.Removable = ARemovable;
        return v;
    }
    QList<TVolume> mounted;
};

} // namespace

// The table shows the rules the classification keeps. The file system is compared without regard
// to case ("VFAT" as "vfat"). Mounts under /media and /run/media are removable, and /home is not.
// iso9660 and udf are optical even on a fixed /mnt mount. cifs and nfs4 are network, and nfs4
// under /media is removable as well. tmpfs is virtual.
TEST(Volumes, AreToldApartByDeviceFileSystemAndPlace) {
    struct Case { const char *mount, *device, *fs; bool removable, network, isVirtual, optical; };
    const Case cases[] = {
        {"/media/ann/GARMIN", "/dev/sdz1", "vfat", true, false, false, false},
        {"/run/media/ann/FR945", "/dev/sdz1", "VFAT", true, false, false, false},
        {"/home", "/dev/sdz2", "ext4", false, false, false, false},
        {"/media/ann/DVD", "/dev/sr0", "iso9660", true, false, false, true},
        {"/mnt/disc", "/dev/sdz3", "udf", false, false, false, true},
        {"/mnt/share", "//server/share", "cifs", false, true, false, false},
        {"/media/nfs", "server:/export", "nfs4", true, true, false, false},
        {"/run/user/0", "tmpfs", "tmpfs", false, false, true, false},
    };
    // Each failing expectation names its mount point, so the case that broke can be told from the
    // others.
    for (const Case &c : cases) {
        const TVolume v = DescribeVolume(c.mount, c.device, c.fs);
        EXPECT_EQ(v.Removable, c.removable) << c.mount;
        EXPECT_EQ(v.Network, c.network) << c.mount;
        EXPECT_EQ(v.Virtual, c.isVirtual) << c.mount;
        EXPECT_EQ(v.Optical, c.optical) << c.mount;
    }
}

TEST_F(Device, OnlyANewRemovableVolumeWithFitFilesIsHandedOn) {
    RunvaleStandIn runvale;
    const QString watch = makeVolume("FORERUNNER", {"GARMIN/ACTIVITIES/A.FIT", "GARMIN/ACTIVITIES/notes.txt"});
    // noFit has a FIT file only directly in GARMIN, not in its ACTIVITIES folder, and noGarmin has
    // no GARMIN folder at all. The last three volumes do have the right layout (in mixed case), so
    // only their kind rules them out.
    const QString noFit = makeVolume("EMPTYWATCH", {"GARMIN/ACTIVITIES/notes.txt", "GARMIN/A.FIT"});
    const QString noGarmin = makeVolume("STICK", {"Activities/B.fit"});
    const QString fixedDisk = makeVolume("DATA", {"Garmin/Activities/C.fit"});
    const QString disc = makeVolume("DISC", {"Garmin/Activities/D.fit"});
    const QString share = makeVolume("SHARE", {"Garmin/Activities/E.fit"});

    TVolumeWatcher watcher;
    int changes = 0;
    QObject::connect(&watcher, &TVolumeWatcher::DeviceChange, [&](const TDeviceChange &msg) {
        ++changes;
        HandleDeviceChange(msg);
    });
    mounted = {volume("/", "/dev/sdz2", "ext4", false)};
    // Start takes the volumes already listed as known, so the first Check finds nothing new.
    watcher.Start();
    watcher.Check();
    EXPECT_EQ(changes, 0) << "the volumes there at start are not new";

    // Everything arrives at once; only the watch is a Garmin drive.
    mounted << volume(noFit, "/dev/sdy1", "vfat", true) << volume(noGarmin, "/dev/sdx1", "vfat", true)
            << volume(fixedDisk, "/dev/sdw1", "ext4", false) << volume(disc, "/dev/sr0", "iso9660", true)
            << volume(share, "//nas/share", "cifs", true) << volume(watch, "/dev/sdv1", "vfat", true);
    watcher.Check();
    // Every one of the six volumes raises a change, but only the watch starts a hand-off thread.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(THandOffThread::Running(), 1);
    ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
    settle(200);
    // The FIT message carries the volume's root folder as its parameter.
    EXPECT_EQ(runvale.received, QStringList{"Halvoran FITFile|" + watch});
    EXPECT_EQ(runvale.showRequests, 1);

    // Taken off and attached again: a new arrival.
    mounted.removeLast();
    watcher.Check();
    mounted << volume(watch, "/dev/sdv1", "vfat", true);
    watcher.Check();
    EXPECT_EQ(changes, 8);
    ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
    settle(200);
    EXPECT_EQ(runvale.received.size(), 2);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST_F(Device, GarminActivitiesAreFoundInAnyLetterCase) {
    // z.fits is left out: the extension must be exactly "fit", though in any letter case. The
    // folder is returned with the case it has on disk and a trailing slash.
    const QString watch = makeVolume("W", {"garmin/Activities/x.Fit", "garmin/Activities/y.fit", "garmin/Activities/z.fits"});
    EXPECT_EQ(GarminActivitiesFolder(watch), watch + "/garmin/Activities/");
    EXPECT_EQ(GarminFitFiles(watch),
              (QStringList{watch + "/garmin/Activities/x.Fit", watch + "/garmin/Activities/y.fit"}));
    // A volume without the folder gives an empty string and an empty list.
    EXPECT_EQ(GarminActivitiesFolder(hvtest::homeDir() + "/nowhere"), "");
    EXPECT_TRUE(GarminFitFiles(hvtest::homeDir() + "/nowhere").isEmpty());
}

TEST_F(Device, TheSystemsMountTableIsReadAndWatched) {
    // Clearing the source makes MountedVolumes read the real table, which always holds the root
    // mount.
    SetMountListSource({});
    const QList<TVolume> volumes = MountedVolumes();
    ASSERT_FALSE(volumes.isEmpty());
    bool root = false;
    for (const TVolume &v : volumes)
        root = root || v.MountPath == "/";
    EXPECT_TRUE(root);
    TVolumeWatcher watcher;
    watcher.Start();
    EXPECT_FALSE(watcher.Polling()) << "the kernel's change signal is used where it can be had";
}
