#pragma once
// The program run again and again over one diary, as it starts, each run in a process of its
// own (the test program run again as the program, StartTablesChild.Program in
// test_start_tables.cpp), as the test's user or an ordinary one, in the test's home or over a
// small file system; what the runs did is read from the files they leave.
#include "MainCommands.h"
#include "app/Modules.h"
#include "app/Program.h"
#include "dialogs/Form_Setup.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVStartup.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "planner/Frame_Planner.h"
#include "platform/credentials/Credentials.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "support/ChildFiles.h"
#include "support/HeldTableFiles.h"
#include "support/OrdinaryUser.h"
#include "support/SettingsSnapshot.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <linux/magic.h>
#include <unistd.h>

namespace start_tables_test {

using namespace maincmd;

const char *const kHome = "HV_START_TABLES_HOME";
const char *const kDir = "HV_START_TABLES_DIR";
const char *const kScript = "HV_START_TABLES_SCRIPT";
const QByteArray kBoxEnd = "\n\x1e\n";

// Every table file of a diary, as the program writes them.
const QStringList kTables = {"exercises41.hvd", "sets30.hvd",      "sports30.hvd",  "programmes30.hvd",
                             "programmeweeks30.hvd", "programmeexercises30.hvd", "athletes40.hvd",
                             "measurements40.hvd", "zones30.hvd", "days35.hvd", "weeks30.hvd",
                             "goals30.hvd", "events30.hvd", "types30.hvd", "pzones41.hvd"};

inline void UseHome(const QString &AHome) {
    qputenv("HOME", QFile::encodeName(AHome));
    qputenv("XDG_DATA_HOME", QFile::encodeName(AHome + "/.local/share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(AHome + "/.config"));
    qputenv("HV_MACHINE_REGISTRY", QFile::encodeName(AHome + "/machine/machine.db"));
}

inline QString DataOf(const QString &AHome) { return AHome + "/.local/share/Halvoran/Data/"; }

inline QByteArray BytesOf(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Append(const QString &APath, const QByteArray &ABytes) {
    QFile f(APath);
    if (f.open(QIODevice::Append))
        f.write(ABytes);
}

inline void Write(const QString &APath, const QByteArray &ABytes) {
    QFile f(APath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(ABytes);
}

// Bytes that are no table file (the same every run).
inline QByteArray Noise(int ASize) {
    QByteArray out(ASize, '\0');
    quint32 x = 2463534242u;
    for (char &c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return out;
}

// The one file beside ATable (of the data folder) whose name goes on with ATag; "" unless one.
inline QString BesideOf(const QString &AData, const QString &ATable, const QString &ATag) {
    const QStringList kept = QDir(AData).entryList({ATable + ATag + "*"}, QDir::Files);
    return kept.size() == 1 ? kept[0] : QString();
}

inline int RowsOf(const QString &APath) {
    hv::DataSet t;
    t.LoadFromFile(APath);
    return t.RecordCount();
}

// What the program keeps in its home: every file with its bytes, but the locks a run holds
// while it runs and the reports of the runs; the settings store by its values (its file is
// also written by this process's own use of it).
inline QMap<QString, QByteArray> HomeFiles(const QString &AHome) {
    QMap<QString, QByteArray> out;
    const QMap<QString, QString> settings = hvtest::SettingsUnder("\\Software");
    for (auto it = settings.begin(); it != settings.end(); ++it)
        out["settings"] += (it.key() + "=" + it.value() + "\n").toUtf8();
    QDirIterator it(AHome, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(AHome).relativeFilePath(path);
        if (relative.startsWith("runs/") || relative.endsWith(".lock") || relative.startsWith(".config/Halvoran/user.db") ||
            !QFileInfo(path).isFile())
            continue;
        out.insert(relative, BytesOf(path));
    }
    return out;
}

inline QStringList ChangedFiles(const QMap<QString, QByteArray> &ABefore, const QMap<QString, QByteArray> &AAfter) {
    QStringList out;
    for (auto it = AAfter.begin(); it != AAfter.end(); ++it)
        if (!ABefore.contains(it.key()))
            out << it.key() + " (new)";
        else if (ABefore.value(it.key()) != it.value())
            out << it.key();
    for (auto it = ABefore.begin(); it != ABefore.end(); ++it)
        if (!AAfter.contains(it.key()))
            out << it.key() + " (gone)";
    return out;
}

// Every file and folder under APath (and APath) made AUser's, as files of that user's home are.
inline void ChownTree(const QString &APath, uid_t AUser) {
    const auto own = [AUser](const QString &APath) {
        (void)!::lchown(QFile::encodeName(APath).constData(), AUser, gid_t(AUser));
    };
    own(APath);
    QDirIterator it(APath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        own(it.next());
}

// How a run's process is started: as another user (uid_t(-1): as the test), and in the
// namespaces of another process (-1: the test's).
struct TRunAs {
    uid_t User = uid_t(-1);
    int UserNamespace = -1;
    int MountNamespace = -1;
};

// One run of the program in its own process, over the test's home.
class TProgramRun {
public:
    TProgramRun(const QString &AScript, const TRunAs &AAs = {}) {
        static int count = 0;
        m_dir = hvtest::homeDir() + QString("/runs/%1").arg(++count);
        QDir().mkpath(m_dir);
        if (AAs.User != uid_t(-1)) {
            // The home is that user's, and so is what this test wrote into it since.
            ChownTree(hvtest::homeDir(), AAs.User);
            ::chmod(QFile::encodeName(m_dir).constData(), 0777);
        }
        // Ctrl+C and a hang-up reach it as they reach a program started from a terminal, whatever
        // this test inherited; then it joins the namespaces and becomes the user it is to be.
        m_process.setChildProcessModifier([AAs] {
            struct sigaction fresh {};
            fresh.sa_handler = SIG_DFL;
            ::sigaction(SIGINT, &fresh, nullptr);
            ::sigaction(SIGHUP, &fresh, nullptr);
            if (AAs.UserNamespace >= 0 && ::setns(AAs.UserNamespace, CLONE_NEWUSER) != 0)
                ::_exit(126);
            if (AAs.MountNamespace >= 0 && ::setns(AAs.MountNamespace, CLONE_NEWNS) != 0)
                ::_exit(126);
            if (AAs.User != uid_t(-1) &&
                (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(AAs.User)) != 0 || ::setuid(AAs.User) != 0))
                ::_exit(126);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHome, hvtest::homeDir());
        env.insert(kDir, m_dir);
        env.insert(kScript, AScript);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The program's socket in its own settings folder: no other test's program answers it.
        env.remove("XDG_RUNTIME_DIR");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartTablesChild.Program"});
        m_started = m_process.waitForStarted(hvtest::kWaitMs);
    }
    ~TProgramRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool Started() const { return m_started; }
    // Waits for the mark the program leaves (a box, the wizard, its window); false when the
    // program ended or the shared deadline passed first.
    bool WaitFor(const QString &AMark) {
        QDeadlineTimer deadline(hvtest::kWaitMs);
        while (!QFile::exists(m_dir + "/" + AMark)) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return QFile::exists(m_dir + "/" + AMark);
            m_process.waitForFinished(20);
        }
        return true;
    }
    void Mark(const QString &AMark) { hvtest::touch(m_dir + "/" + AMark); }
    void Signal(int ASignal) { ::kill(pid_t(m_process.processId()), ASignal); }
    // Waits for the program to end: its start's exit code, or why there is none.
    QString Finish() {
        if (!m_process.waitForFinished(hvtest::kWaitMs))
            return "still running";
        if (m_process.exitStatus() != QProcess::NormalExit)
            return "crashed";
        const QByteArray result = BytesOf(m_dir + "/result");
        return result.isEmpty() ? QString("no result") : QString::fromUtf8(result);
    }
    QStringList Boxes() const {
        QStringList out;
        for (const QByteArray &box : BytesOf(m_dir + "/boxes").split('\x1e'))
            if (!box.trimmed().isEmpty())
                out << QString::fromUtf8(box.mid(box.startsWith('\n') ? 1 : 0)).chopped(1);
        return out;
    }
    QString Window() const { return QString::fromUtf8(BytesOf(m_dir + "/window")); }
    QString Sets() const { return QString::fromUtf8(BytesOf(m_dir + "/sets")); }
    bool Was(const QString &AMark) const { return QFile::exists(m_dir + "/" + AMark); }

private:
    QString m_dir;
    QProcess m_process;
    bool m_started = false;
};

// A small file system over the diary's data folder, for the program's runs alone: a process of
// its own holds a mount namespace in which a tmpfs of AKb KiB lies over the folder, holding a copy
// of what the folder held. The runs join that namespace (As); the test reaches the folder through
// that process's root (Path). It goes with the process.
class TSmallDataFolder {
public:
    TSmallDataFolder(const QString &AFolder, int AKb) : m_folder(QDir::cleanPath(AFolder)) {
        const QByteArray where = QFile::encodeName(m_folder);
        const QByteArray options = "size=" + QByteArray::number(AKb) + "k,mode=0777";
        const bool root = ::geteuid() == 0;
        const QByteArray uidMap = "0 " + QByteArray::number(::geteuid()) + " 1";
        const QByteArray gidMap = "0 " + QByteArray::number(::getegid()) + " 1";
        m_holder.setChildProcessModifier([=] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const auto put = [](const char *AFile, const QByteArray &AText) {
                const int fd = ::open(AFile, O_WRONLY);
                const bool ok = fd >= 0 && ::write(fd, AText.constData(), size_t(AText.size())) == AText.size();
                if (fd >= 0)
                    ::close(fd);
                return ok;
            };
            const bool own = root ? ::unshare(CLONE_NEWNS) == 0
                                  : ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
                                        put("/proc/self/uid_map", uidMap) && put("/proc/self/gid_map", gidMap);
            if (!own || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
                ::_exit(77);
        });
        m_holder.start("sleep", {"infinity"});
        if (!m_holder.waitForStarted(hvtest::kWaitMs))
            return;
        // Up once the tmpfs lies over the folder in its namespace.
        const QByteArray seen = QFile::encodeName(Path(QString()));
        QDeadlineTimer deadline(hvtest::kWaitMs);
        struct statfs fs {};
        while (!(::statfs(seen.constData(), &fs) == 0 && fs.f_type == TMPFS_MAGIC)) {
            if (m_holder.state() == QProcess::NotRunning || deadline.hasExpired())
                return;
            m_holder.waitForFinished(20);
        }
        const QString ns = QString("/proc/%1/ns/").arg(m_holder.processId());
        m_as.MountNamespace = ::open(QFile::encodeName(ns + "mnt").constData(), O_RDONLY | O_CLOEXEC);
        if (!root)
            m_as.UserNamespace = ::open(QFile::encodeName(ns + "user").constData(), O_RDONLY | O_CLOEXEC);
        for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(m_folder + "/" + name, Path(name));
        m_ready = m_as.MountNamespace >= 0 && (root || m_as.UserNamespace >= 0);
    }
    ~TSmallDataFolder() {
        for (int fd : {m_as.MountNamespace, m_as.UserNamespace})
            if (fd >= 0)
                ::close(fd);
        m_holder.kill();
        m_holder.waitForFinished(10000);
    }
    bool Ready() const { return m_ready; }
    QString Path(const QString &AName) const {
        return QString("/proc/%1/root%2/%3").arg(m_holder.processId()).arg(m_folder, AName);
    }
    TRunAs As(uid_t AUser) const {
        TRunAs as = m_as;
        as.User = AUser;
        return as;
    }
    // Nothing more can be written to it until Free.
    void Fill() {
        QFile filler(Path("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        for (const qsizetype block : {qsizetype(65536), qsizetype(4096), qsizetype(1)}) {
            const QByteArray bytes(block, 'f');
            while (filler.write(bytes) == block) {
            }
        }
    }
    void Free() { QFile::remove(Path("filler")); }

private:
    QString m_folder;
    QProcess m_holder;
    TRunAs m_as;
    bool m_ready = false;
};

struct StartTables : ::testing::Test {
    QList<QUrl> links;
    QString data;
    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        data = DataOf(hvtest::homeDir());
    }
    void TearDown() override { hv::SetKeyringAllowed(true); }

    // A diary made by a first start of the program (its wizard closed at once), then three
    // athletes, two power-zone sets and an athlete's stored online password.
    void MakeDiary() {
        TProgramRun first("wizard=close;window=close");
        ASSERT_TRUE(first.Started());
        ASSERT_EQ(first.Finish(), "0");
        ASSERT_TRUE(first.Was("window"));
        for (const QString &table : kTables)
            ASSERT_TRUE(QFile::exists(data + table)) << table.toStdString();
        hv::DataSet athletes;
        athletes.LoadFromFile(data + "athletes40.hvd");
        for (const char *name : {"Ann", "Bob"}) {
            athletes.Append();
            athletes.FieldByName("Name")->SetAsString(name);
            athletes.Post();
        }
        athletes.SaveToFile(data + "athletes40.hvd");
        hv::DataSet zones;
        zones.LoadFromFile(data + "pzones41.hvd");
        for (int i = 0; i < 2; ++i) {
            zones.Append();
            zones.FieldByName("Name")->SetAsString("Ann");
            zones.FieldByName("Date")->SetAsDateTime(EncodeDate(2015, 1 + i, 1));
            zones.FieldByName("One")->SetAsInteger(2500);
            zones.Post();
        }
        zones.SaveToFile(data + "pzones41.hvd");
        ASSERT_TRUE(hv::WriteLoginPassword("Ann", "stored secret"));
        ASSERT_EQ(RowsOf(data + "athletes40.hvd"), 3);
        ASSERT_TRUE(QFile::exists(hv::CredentialsFilePath()));
    }
    QList<THVDataSet::TNotRead> InUse(const QStringList &ATables) {
        QList<THVDataSet::TNotRead> out;
        for (const QString &table : ATables)
            out.append({QDir::cleanPath(data + table), "in use by another program"});
        return out;
    }
};

// The users the program runs as in the tests below: the test's own, and an ordinary user when the
// test runs as root (which permissions do not hold back).
struct TStartUser {
    const char *what;
    uid_t uid;
};
inline QList<TStartUser> StartUsers() {
    QList<TStartUser> users{{"as the test's user", uid_t(-1)}};
    if (::geteuid() == 0)
        users.append({"as an ordinary user", hvtest::kOrdinaryUid});
    return users;
}

// Athlete1's run at 10:00 on the day ADay of April 2015, lasting ADuration, keyed by its day.
inline void AddExercise(hv::DataSet &ATable, int ADay, double ADuration) {
    ATable.Append();
    ATable.FieldByName("Key")->SetAsLargeInt(1400000000 + ADay);
    ATable.FieldByName("DateTime")->SetAsDateTime(EncodeDate(2015, 4, ADay) + 10 / 24.0);
    ATable.FieldByName("Person")->SetAsString("Athlete1");
    ATable.FieldByName("Sport")->SetAsString("Running");
    ATable.FieldByName("Duration")->SetAsDateTime(ADuration);
    ATable.Post();
}


} // namespace start_tables_test
