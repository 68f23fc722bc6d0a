// Saving a table into the file it is in step with rewrites only what changed: the file read
// back always equals the table, a save killed at any step leaves the old or the new table,
// its journal is played only into the file it was made for (and a file whose journal cannot
// be checked is refused, never read as it lies), a file another program changed is never
// written over, and the bytes a save writes follow the change, not the table's size.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetJournal.h"
#include "support/TableChunkRows.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QCryptographicHash>
#include <QMap>
#include <QRandomGenerator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dataset_file_changes_test {

using namespace hv;

namespace {

QString path(const QString &name) { return hvtest::homeDir() + "/" + name; }

quint64 inodeOf(const QString &p) {
    struct stat st {};
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

bool besideTheFile(const QString &p) {
    return QFileInfo::exists(p + "-journal") || QFileInfo::exists(p + "-wal") || QFileInfo::exists(p + ".saving");
}

void declare(DataSet &t) {
    t.AddField("Key", FieldType::LargeInt);
    t.AddField("Name", FieldType::String, 40);
    t.AddField("Count", FieldType::Integer);
    t.AddField("Distance", FieldType::Float);
    t.AddField("Note", FieldType::Memo);
    t.AddField("Picture", FieldType::Blob);
}

QVariantList rowOf(qint64 key, int version) {
    return {qlonglong(key), QString("Athlete %1.%2").arg(key).arg(version), int(key % 13) * version,
            key * 0.25 + version, key % 5 ? QVariant() : QVariant(QString(int(key % 40), QChar('n'))),
            key % 7 ? QVariant() : QVariant(QByteArray(int(key % 11), char(key)))};
}

// Every row in stored order, every field.
QList<QVariantList> contents(DataSet &t) {
    t.SetIndexFieldNames("");
    QList<QVariantList> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QVariantList r;
        for (int i = 0; i < t.FieldCount(); ++i) r << t.Fields(i)->Value();
        rows << r;
    }
    return rows;
}

QList<QVariantList> fileContents(const QString &p) {
    DataSet u;
    u.LoadFromFile(p);
    return contents(u);
}

// A stand-in for the file system under SQLite: counts what reaches the files and, when told,
// kills the process at one step (a write, sync, truncation or deletion).
namespace io {

sqlite3_vfs *real = nullptr;
sqlite3_vfs shim;
long long bytesWritten = 0;
int steps = 0;
int killAt = 0;

void step() {
    if (killAt > 0 && ++steps == killAt) ::raise(SIGKILL);
}

struct File {
    sqlite3_file base;
    sqlite3_file *inner;
};
sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<File *>(f)->inner; }

int xClose(sqlite3_file *f) { return inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK; }
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); }
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
    step();
    bytesWritten += n;
    return inner(f)->pMethods->xWrite(inner(f), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 n) {
    step();
    return inner(f)->pMethods->xTruncate(inner(f), n);
}
int xSync(sqlite3_file *f, int flags) {
    step();
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return inner(f)->pMethods->xFileSize(inner(f), s); }
int xLock(sqlite3_file *f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file *f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file *f, int op, void *a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); }
int xSectorSize(sqlite3_file *f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }

const sqlite3_io_methods methods = {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
    File *file = reinterpret_cast<File *>(f);
    file->inner = reinterpret_cast<sqlite3_file *>(file + 1);
    std::memset(file->inner, 0, size_t(real->szOsFile));
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    file->base.pMethods = rc == SQLITE_OK ? &methods : nullptr;
    return rc;
}
int xDelete(sqlite3_vfs *, const char *name, int syncDir) {
    step();
    return real->xDelete(real, name, syncDir);
}
int xAccess(sqlite3_vfs *, const char *n, int f, int *r) { return real->xAccess(real, n, f, r); }
int xFullPathname(sqlite3_vfs *, const char *n, int size, char *out) { return real->xFullPathname(real, n, size, out); }
void *xDlOpen(sqlite3_vfs *, const char *n) { return real->xDlOpen(real, n); }
void xDlError(sqlite3_vfs *, int n, char *m) { real->xDlError(real, n, m); }
void (*xDlSym(sqlite3_vfs *, void *h, const char *s))(void) { return real->xDlSym(real, h, s); }
void xDlClose(sqlite3_vfs *, void *h) { real->xDlClose(real, h); }
int xRandomness(sqlite3_vfs *, int n, char *out) { return real->xRandomness(real, n, out); }
int xSleep(sqlite3_vfs *, int us) { return real->xSleep(real, us); }
int xCurrentTime(sqlite3_vfs *, double *t) { return real->xCurrentTime(real, t); }
int xGetLastError(sqlite3_vfs *, int n, char *m) { return real->xGetLastError(real, n, m); }
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t) { return real->xCurrentTimeInt64(real, t); }

// While it lives, every SQLite file opened goes through the stand-in.
struct Watch {
    explicit Watch(int killAtStep = 0) {
        real = sqlite3_vfs_find(nullptr);
        shim = sqlite3_vfs{};
        shim.iVersion = 2;
        shim.szOsFile = int(sizeof(File)) + real->szOsFile;
        shim.mxPathname = real->mxPathname;
        shim.zName = "counting";
        shim.xOpen = xOpen;
        shim.xDelete = xDelete;
        shim.xAccess = xAccess;
        shim.xFullPathname = xFullPathname;
        shim.xDlOpen = xDlOpen;
        shim.xDlError = xDlError;
        shim.xDlSym = xDlSym;
        shim.xDlClose = xDlClose;
        shim.xRandomness = xRandomness;
        shim.xSleep = xSleep;
        shim.xCurrentTime = xCurrentTime;
        shim.xGetLastError = xGetLastError;
        shim.xCurrentTimeInt64 = xCurrentTimeInt64;
        bytesWritten = 0;
        steps = 0;
        killAt = killAtStep;
        sqlite3_vfs_register(&shim, 1);
    }
    ~Watch() { sqlite3_vfs_unregister(&shim); }
};

} // namespace io

} // namespace

// Rounds of edits, appends, inserts, deletes, undone changes and an emptied table, each saved
// into the file and read back: the file holds the table, values and order.
TEST(DataSetFileChanges, EverySaveReadsBackAsTheTable) {
    hvtest::TableChunkRows small(8);
    const QString file = path("rounds.hvd");
    DataSet t;
    declare(t);
    t.CreateDataSet();
    qint64 nextKey = 0;
    for (; nextKey < 100; ++nextKey) t.AppendRecord(rowOf(nextKey, 0));
    t.SaveToFile(file);
    QRandomGenerator random(4711);
    int patched = 0;
    for (int round = 1; round <= 40; ++round) {
        const quint64 inode = inodeOf(file);
        const int ops = 1 + int(random.bounded(6));
        for (int op = 0; op < ops; ++op) {
            const int kind = int(random.bounded(7));
            const int n = t.RecordCount();
            if (n > 0) t.SetRecNo(1 + int(random.bounded(n)));
            if (kind == 0 && n > 0) {                       // one field of one row
                t.Edit();
                const int f = 1 + int(random.bounded(t.FieldCount() - 1));
                t.Fields(f)->SetValue(rowOf(t.Fields(0)->AsLargeInt(), round)[f]);
                t.Post();
            } else if (kind == 1) {                         // rows at the end
                for (int k = int(random.bounded(1, 20)); k > 0; --k) t.AppendRecord(rowOf(nextKey++, round));
            } else if (kind == 2) {                         // rows in the middle
                for (int k = int(random.bounded(1, 12)); k > 0; --k) {
                    t.Insert();
                    const QVariantList r = rowOf(nextKey++, round);
                    for (int f = 0; f < t.FieldCount(); ++f) t.Fields(f)->SetValue(r[f]);
                    t.Post();
                }
            } else if ((kind == 3 || kind == 4) && n > 0) { // one row, or a run of rows
                for (int k = kind == 3 ? 1 : int(random.bounded(1, 20)); k > 0 && !t.Eof() && t.RecordCount() > 0; --k)
                    t.Delete();
            } else if (kind == 5 && n > 0) {                // a change undone
                const int mark = t.SavePoint();
                t.Edit();
                t.Fields(2)->SetValue(-1);
                t.Post();
                t.Delete();
                t.SetSavePoint(mark);
            } else if (kind == 6 && round % 13 == 0) {      // emptied, then filled anew
                t.EmptyDataSet();
                for (int k = 0; k < 30; ++k) t.AppendRecord(rowOf(nextKey++, round));
            }
        }
        t.SaveToFile(file);
        EXPECT_FALSE(besideTheFile(file)) << "round " << round;
        if (inodeOf(file) == inode) ++patched;
        const QList<QVariantList> expected = contents(t);
        ASSERT_EQ(fileContents(file), expected) << "round " << round;
    }
    EXPECT_GE(patched, 20) << "most saves patch the file in place";

    // A table that keeps growing at its end adds chunks; its first chunks stay as they were.
    const int before = t.RecordCount();
    for (int k = 0; k < 200; ++k) t.AppendRecord(rowOf(nextKey++, 99));
    t.SaveToFile(file);
    EXPECT_EQ(fileContents(file), contents(t));
    EXPECT_EQ(t.RecordCount(), before + 200);
}

// What a save writes (the file and its journal) follows the change, not the table's size.
TEST(DataSetFileChanges, ASaveWritesWhatChangedNotTheWholeTable) {
    hvtest::TableChunkRows rows(256);
    const QString file = path("large.hvd");
    {
        DataSet t;
        declare(t);
        t.CreateDataSet();
        t.DisableControls();
        for (qint64 k = 0; k < 40000; ++k) t.AppendRecord(rowOf(k, 0));
        t.SaveToFile(file);
    }
    const qint64 size = QFileInfo(file).size();
    struct Case {
        const char *what;
        std::function<void(DataSet &)> change;
    };
    const Case cases[] = {
        {"one value of one row", [](DataSet &t) { t.SetRecNo(20000); t.Edit(); t.Fields(3)->SetAsFloat(-1); t.Post(); }},
        {"one row deleted in the middle", [](DataSet &t) { t.SetRecNo(20000); t.Delete(); }},
        {"one row inserted in the middle", [](DataSet &t) { t.SetRecNo(20000); t.Insert(); t.Fields(0)->SetAsLargeInt(-5); t.Post(); }},
        {"one row appended", [](DataSet &t) { t.AppendRecord(rowOf(99999, 1)); }},
        {"the first row deleted", [](DataSet &t) { t.First(); t.Delete(); }},
    };
    for (const Case &c : cases) {
        DataSet t;
        t.LoadFromFile(file);
        c.change(t);
        long long written = 0;
        {
            io::Watch watch;
            t.SaveToFile(file);
            written = io::bytesWritten;
        }
        EXPECT_LT(written, size / 10) << c.what << ": " << written << " of " << size << " bytes";
        EXPECT_FALSE(besideTheFile(file)) << c.what;
        EXPECT_EQ(fileContents(file), contents(t)) << c.what;
    }
}

// Changes in the first, a middle and the last chunk of a table of 400 rows in chunks of 16,
// a chunk emptied and rows added.
void changeSeveralChunks(DataSet &t) {
    t.First();
    t.Edit();
    t.Fields(1)->SetAsString("first changed");
    t.Post();
    t.SetRecNo(100);
    for (int k = 0; k < 16; ++k) t.Delete();
    t.SetRecNo(50);
    t.Insert();
    t.Fields(0)->SetAsLargeInt(-1);
    t.Post();
    t.Last();
    t.Edit();
    t.Fields(4)->SetAsString("last changed");
    t.Post();
    for (qint64 k = 1000; k < 1030; ++k) t.AppendRecord(rowOf(k, 1));
}

void makeTable(const QString &file, int rows) {
    DataSet t;
    declare(t);
    t.CreateDataSet();
    for (qint64 k = 0; k < rows; ++k) t.AppendRecord(rowOf(k, 0));
    t.SaveToFile(file);
}

// Runs the save of t in a child killed at the given step; true when it was killed.
bool saveKilledAt(DataSet &t, const QString &file, int killAt) {
    const pid_t pid = fork();
    if (pid == 0) {
        io::Watch watch(killAt);
        try {
            t.SaveToFile(file);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "no child";
        return false;
    }
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "step " << killAt;
    return killed;
}

// A child saves a changed table into its file and is killed at one step of the save, for
// every step in turn: the file then reads as the table before or after, never anything else.
TEST(DataSetFileChanges, ASaveKilledAtAnyStepLeavesTheOldOrTheNewTable) {
    hvtest::TableChunkRows small(16);
    const QString file = path("killed.hvd");
    makeTable(file, 400);
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = original.readAll();
    original.close();
    const QList<QVariantList> oldRows = fileContents(file);

    int oldSeen = 0, newSeen = 0, recovered = 0;
    bool finished = false;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        {
            QFile::remove(file + "-journal");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(originalBytes);
        }
        DataSet t;
        t.LoadFromFile(file);
        changeSeveralChunks(t);
        const QList<QVariantList> newRows = contents(t);
        const quint64 inode = inodeOf(file);

        const bool killed = saveKilledAt(t, file, killAt);
        if (QFileInfo::exists(file + "-journal")) ++recovered;
        const QList<QVariantList> rows = fileContents(file);
        EXPECT_FALSE(QFileInfo::exists(file + "-journal")) << "step " << killAt << ": the journal was rolled back";
        if (rows == oldRows) ++oldSeen;
        else if (rows == newRows) ++newSeen;
        else ADD_FAILURE() << "step " << killAt << ": the file holds neither table";
        if (!killed) {
            finished = true;
            EXPECT_EQ(rows, newRows);
            EXPECT_EQ(inodeOf(file), inode) << "the save patched the file in place";
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(oldSeen, 3);
    EXPECT_GT(recovered, 0) << "some kills left a journal to roll back";
}

// A table written whole where a killed save left its journal: the journal is not played
// into the new file.
TEST(DataSetFileChanges, AWholeSaveWhereAKilledSaveLeftItsJournalKeepsTheNewTable) {
    hvtest::TableChunkRows small(16);
    const QString file = path("journal.hvd");
    makeTable(file, 400);
    bool left = false;
    for (int killAt = 1; killAt < 1000 && !left; ++killAt) {
        DataSet t;
        t.LoadFromFile(file);
        changeSeveralChunks(t);
        if (!saveKilledAt(t, file, killAt)) break;
        left = QFileInfo::exists(file + "-journal") && QFileInfo(file + "-journal").size() > 0;
    }
    ASSERT_TRUE(left) << "a kill left a journal";
    DataSet fresh;
    declare(fresh);
    fresh.CreateDataSet();
    for (qint64 k = 500; k < 520; ++k) fresh.AppendRecord(rowOf(k, 7));
    fresh.SaveToFile(file);
    EXPECT_FALSE(besideTheFile(file));
    EXPECT_EQ(fileContents(file), contents(fresh));
}

QByteArray bytesOf(const QString &p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &p, const QByteArray &bytes) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A child saving a change is killed at each step of the save in turn. Started again on the
// same file, every kill leaves exactly the last completed save: the old table until the save
// is complete, the new one from then on. Where a kill left a journal, an older copy of the
// table put in the file's place (renamed over it, or its bytes written into it) loads whole
// and untouched instead: the journal is kept aside, never played, and the user is told.
TEST(DataSetFileChanges, AJournalIsPlayedOnlyIntoTheFileItWasMadeFor) {
    hvtest::TableChunkRows small(16);
    const QString file = path("made-for.hvd");
    const QString journal = file + "-journal";
    makeTable(file, 400);
    const QByteArray originalBytes = bytesOf(file);
    const QList<QVariantList> oldRows = fileContents(file);
    // The older copy: the same rows, saved earlier with other values.
    const QString older = path("older.hvd");
    {
        DataSet t;
        t.LoadFromFile(file);
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.Fields(2)->SetAsInteger(-1);
            t.Post();
        }
        t.SaveToFile(older);
    }
    const QByteArray olderBytes = bytesOf(older);
    const QList<QVariantList> olderRows = fileContents(older);

    QStringList told;
    SetTableJournalKeptHandler([&](const QString &table, const QString &keptAs) { told << table << keptAs; });
    struct Unset {
        ~Unset() { SetTableJournalKeptHandler({}); }
    } unset;
    auto removeBeside = [&] {
        for (const QString &name : QDir(hvtest::homeDir()).entryList({"made-for.hvd-*"})) QFile::remove(path(name));
    };

    int journals = 0;
    bool finished = false, newSeen = false;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        SCOPED_TRACE(killAt);
        removeBeside();
        writeBytes(file, originalBytes);
        DataSet t;
        t.LoadFromFile(file);
        changeSeveralChunks(t);
        const QList<QVariantList> newRows = contents(t);
        finished = !saveKilledAt(t, file, killAt);
        const QByteArray journalBytes = bytesOf(journal);
        const QStringList records = QDir(hvtest::homeDir()).entryList({"made-for.hvd-journal.id*"}, QDir::Files);
        // A journal that holds anything to roll back: the save was not complete.
        const bool hot = journalBytes.size() >= 8 && journalBytes[0] != 0;

        const QList<QVariantList> rows = fileContents(file);
        EXPECT_FALSE(QFileInfo::exists(journal));
        if (hot || !(rows == newRows)) {
            EXPECT_EQ(rows, oldRows);
            EXPECT_FALSE(newSeen) << "the old table after the new one was complete";
        } else {
            newSeen = true;
        }
        EXPECT_TRUE(told.isEmpty()) << "the journal belonged to the file";
        if (!hot) continue;
        ++journals;

        for (const bool sameInode : {false, true}) {
            SCOPED_TRACE(sameInode ? "the copy's bytes written into the file" : "the copy renamed over the file");
            removeBeside();
            if (sameInode) {
                writeBytes(file, olderBytes);
            } else {
                QFile::remove(file);
                ASSERT_TRUE(QFile::copy(older, file));
            }
            writeBytes(journal, journalBytes);
            for (const QString &record : records) writeBytes(path(record), {});
            told.clear();
            EXPECT_EQ(fileContents(file), olderRows);
            EXPECT_EQ(bytesOf(file), olderBytes) << "the copy is untouched";
            EXPECT_FALSE(QFileInfo::exists(journal));
            const QStringList kept = QDir(hvtest::homeDir()).entryList({"made-for.hvd-journal.stale-*"}, QDir::Files);
            ASSERT_EQ(kept.size(), 2) << kept.join(", ").toStdString();   // the journal and its record
            EXPECT_EQ(bytesOf(path(kept[0])), journalBytes);
            EXPECT_EQ(told, QStringList({file, path(kept[0])}));
        }
        told.clear();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(newSeen);
    EXPECT_GT(journals, 3) << "kills left journals to check";
}

// What SQLite finds checking every page and index of the file: "ok" for a whole one.
QString integrityOf(const QString &p) {
    sqlite3 *db = nullptr;
    QString result = "cannot be opened";
    if (sqlite3_open_v2(QFile::encodeName(p).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            QStringList lines;
            while (sqlite3_step(st) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            result = lines.join("; ");
        } else {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// A child saving a change is killed at each step of the save in turn, and the folder is then
// copied elsewhere (in code, and by "cp -r", so every file gets a new inode and time; by
// "cp -a", which keeps the times) or moved, and the table opened there. Wherever it is opened,
// it reads whole as the last completed save: the old table until the save was complete, the
// new one from then on, the same as where it was saved, and no journal is set aside. In a
// copy where an older table took the file's place, the journal is another file's: the older
// table opens untouched, and the journal is kept aside and named.
TEST(DataSetFileChanges, ASaveCutShortComesBackAsTheLastSaveInACopyOfTheFolder) {
    hvtest::TableChunkRows small(16);
    const QString home = hvtest::homeDir();
    const QString folder = home + "/diary";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/cut.hvd";
    makeTable(file, 400);
    const QByteArray originalBytes = bytesOf(file);
    const QList<QVariantList> oldRows = fileContents(file);
    // An older copy of the table: the same rows, saved earlier with other values.
    const QString older = home + "/cut-older.hvd";
    {
        DataSet t;
        t.LoadFromFile(file);
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.Fields(2)->SetAsInteger(-1);
            t.Post();
        }
        t.SaveToFile(older);
    }
    const QByteArray olderBytes = bytesOf(older);
    const QList<QVariantList> olderRows = fileContents(older);

    QStringList told;
    SetTableJournalKeptHandler([&](const QString &table, const QString &keptAs) { told << table << keptAs; });
    struct Unset {
        ~Unset() { SetTableJournalKeptHandler({}); }
    } unset;
    auto readOrFail = [](const QString &p) {
        try {
            return fileContents(p);
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << p.toStdString() << ": " << e.what();
            return QList<QVariantList>();
        }
    };
    auto copyInCode = [](const QString &from, const QString &to) {
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + name, to + "/" + name);
    };

    int hotJournals = 0;
    bool finished = false, newSeen = false;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        SCOPED_TRACE(killAt);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeBytes(file, originalBytes);
        DataSet t;
        t.LoadFromFile(file);
        changeSeveralChunks(t);
        const QList<QVariantList> newRows = contents(t);
        finished = !saveKilledAt(t, file, killAt);
        const QByteArray journalBytes = bytesOf(file + "-journal");
        const bool hot = journalBytes.size() >= 8 && journalBytes[0] != 0;
        if (hot) ++hotJournals;

        // Copied and moved before anything reads the folder where the save was cut short.
        const QString copied = home + QString("/copied%1").arg(killAt);
        const QString copiedR = home + QString("/copied-r%1").arg(killAt);
        const QString copiedA = home + QString("/copied-a%1").arg(killAt);
        const QString moved = home + QString("/moved%1").arg(killAt);
        const QString overOlder = home + QString("/over-older%1").arg(killAt);
        copyInCode(folder, copied);
        ASSERT_EQ(QProcess::execute("cp", {"-r", folder, copiedR}), 0);
        ASSERT_EQ(QProcess::execute("cp", {"-a", folder, copiedA}), 0);
        copyInCode(folder, home + "/scratch");
        ASSERT_TRUE(QDir().rename(home + "/scratch", moved));
        copyInCode(folder, overOlder);
        ASSERT_TRUE(QFile::remove(overOlder + "/cut.hvd"));
        ASSERT_TRUE(QFile::copy(older, overOlder + "/cut.hvd"));

        const QList<QVariantList> here = readOrFail(file);
        EXPECT_EQ(integrityOf(file), "ok");
        const bool complete = here == newRows;
        if (complete) newSeen = true;
        else EXPECT_TRUE(here == oldRows) << "neither the old table nor the new one";
        EXPECT_FALSE(!complete && newSeen) << "the old table after the new one was complete";
        for (const QString &where : {copied, copiedR, copiedA, moved}) {
            SCOPED_TRACE(where.toStdString());
            EXPECT_TRUE(readOrFail(where + "/cut.hvd") == here) << "not the table read where it was saved";
            EXPECT_EQ(integrityOf(where + "/cut.hvd"), "ok");
            EXPECT_FALSE(QFileInfo::exists(where + "/cut.hvd-journal"));
            EXPECT_TRUE(QDir(where).entryList({"*stale*"}).isEmpty());
            QDir(where).removeRecursively();
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
        told.clear();

        const QString inPlace = overOlder + "/cut.hvd";
        EXPECT_EQ(readOrFail(inPlace), olderRows) << "the older table, not played into";
        EXPECT_EQ(bytesOf(inPlace), olderBytes);
        EXPECT_FALSE(QFileInfo::exists(inPlace + "-journal"));
        const QStringList kept = QDir(overOlder).entryList({"cut.hvd-journal.stale-*"}, QDir::Files);
        if (hot) {
            ASSERT_FALSE(kept.isEmpty());
            EXPECT_EQ(bytesOf(overOlder + "/" + kept[0]), journalBytes) << "kept as it was";
            EXPECT_EQ(told, QStringList({inPlace, overOlder + "/" + kept[0]})) << "and named";
        }
        QDir(overOlder).removeRecursively();
        told.clear();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(newSeen);
    EXPECT_GT(hotJournals, 3) << "kills left journals to play";
}

// Two programs hold the same table: the other one saved first (a patch, a file renamed over
// it, its bytes written into it). This table's save is refused with an error that says so,
// also after the table stopped tracking its rows against the file, and the other save stays
// whole; the table keeps its own change for the user to act on.
TEST(DataSetFileChanges, ASaveNeverWritesOverAFileAnotherProgramChanged) {
    hvtest::TableChunkRows small(16);
    struct Case {
        const char *what;
        std::function<void(const QString &file, const QString &other)> change;
        bool rebuilt;   // the table emptied and filled again before its save
    };
    auto patchRow10 = [](const QString &file, const QString &) {
        DataSet b;
        b.LoadFromFile(file);
        b.SetRecNo(10);
        b.Edit();
        b.Fields(1)->SetAsString("changed by the other program");
        b.Post();
        b.SaveToFile(file);
    };
    const Case cases[] = {
        {"patched by the other program", patchRow10, false},
        {"patched by the other program, the table rebuilt", patchRow10, true},
        {"another table renamed over it",
         [](const QString &file, const QString &other) {
             QFile::remove(file);
             QFile::copy(other, file);
         },
         false},
        {"another table's bytes written into it",
         [](const QString &file, const QString &other) {
             QFile from(other), to(file);
             from.open(QIODevice::ReadOnly);
             to.open(QIODevice::WriteOnly | QIODevice::Truncate);
             to.write(from.readAll());
         },
         false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString file = path(QString("behind%1.hvd").arg(++n));
        const QString other = path(QString("other%1.hvd").arg(n));
        makeTable(file, 2000);
        {
            DataSet t;
            t.LoadFromFile(file);
            t.SetRecNo(5);
            t.Edit();
            t.Fields(2)->SetAsInteger(-5);
            t.Post();
            t.SaveToFile(other);
        }
        DataSet a;
        a.LoadFromFile(file);
        c.change(file, other);
        const QByteArray theirs = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        if (c.rebuilt) {
            const QList<QVariantList> rows = contents(a);
            a.CreateDataSet();
            for (const QVariantList &r : rows) a.AppendRecord(r);
        }
        // Refused twice, with more entered between: the rows go to one copy beside the file,
        // named in the error, which holds what the table held at the last refusal.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            a.SetRecNo(1500 + attempt);
            a.Edit();
            a.Fields(3)->SetAsFloat(-1500 - attempt);
            a.Post();
            QString message;
            try {
                a.SaveToFile(file);
                ADD_FAILURE() << c.what << ": saved over the other program's save";
            } catch (const EDatabaseError &e) {
                message = QString::fromUtf8(e.what());
            }
            EXPECT_TRUE(message.contains("changed by another program")) << c.what << ": " << message.toStdString();
            const QStringList kept = QDir(hvtest::homeDir()).entryList({QFileInfo(file).fileName() + ".unsaved-*"}, QDir::Files);
            ASSERT_EQ(kept.size(), 1) << c.what;
            EXPECT_TRUE(kept[0].contains(QRegularExpression("\\.unsaved-[^-]+-\\d{8}_\\d{6}$"))) << kept[0].toStdString();
            EXPECT_TRUE(message.contains(path(kept[0]))) << message.toStdString();
            EXPECT_EQ(fileContents(path(kept[0])), contents(a)) << c.what << ": this program's rows are kept";
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), theirs) << c.what << ": the other program's save stays whole";
            EXPECT_FALSE(besideTheFile(file)) << c.what;
            a.SetRecNo(1500 + attempt);
            EXPECT_EQ(a.Fields(3)->AsFloat(), -1500 - attempt) << c.what << ": the table keeps its change";
            EXPECT_TRUE(a.ChangedSinceSave());
        }
        // Once it has read the other program's save, the table saves over it as usual.
        a.LoadFromFile(file);
        a.SetRecNo(1500);
        a.Edit();
        a.Fields(3)->SetAsFloat(-1500);
        a.Post();
        a.SaveToFile(file);
        EXPECT_EQ(fileContents(file), contents(a)) << c.what;
    }
}

// A file that no longer reads as a table when the table saves over it (damaged while the
// table was loaded) is kept under a name that says so, the handler is told where, and the
// table's rows are written in its place. A file without a save id counts as another program's
// only by its bytes: the same bytes moved or touched are saved over, other ones are not.
TEST(DataSetFileChanges, ASaveOverAFileThatNoLongerReadsKeepsItAsideAndWritesTheRows) {
    hvtest::TableChunkRows small(16);
    auto garbage = [](qsizetype n) {
        QByteArray b(n, '\0');
        QRandomGenerator random(99);
        for (char &c : b) c = char(random.bounded(256));
        return b;
    };
    struct Case {
        const char *what;
        std::function<void(const QString &)> damage;
    };
    const Case cases[] = {
        {"garbage over the whole file", [&](const QString &f) { writeBytes(f, garbage(bytesOf(f).size())); }},
        {"garbage over its first pages",
         [&](const QString &f) { writeBytes(f, garbage(8192) + bytesOf(f).mid(8192)); }},
        {"cut to nothing", [](const QString &f) { writeBytes(f, {}); }},
        {"cut to its first 100 bytes", [](const QString &f) { writeBytes(f, bytesOf(f).left(100)); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString("damaged-while-loaded%1.hvd").arg(++n));
        makeTable(file, 400);
        DataSet t;
        QStringList told;
        t.OnFileMovedAside = [&](DataSet &, const QString &from, const QString &keptAs) { told << from << keptAs; };
        t.LoadFromFile(file);
        c.damage(file);
        const QByteArray damaged = bytesOf(file);
        t.SetRecNo(200);
        t.Edit();
        t.Fields(1)->SetAsString("entered after the damage");
        t.Post();
        ASSERT_NO_THROW(t.SaveToFile(file));
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told[0], file);
        EXPECT_TRUE(told[1].startsWith(file + ".damaged-")) << told[1].toStdString();
        EXPECT_EQ(bytesOf(told[1]), damaged) << "kept as it was";
        EXPECT_EQ(fileContents(file), contents(t));
        EXPECT_FALSE(t.ChangedSinceSave());
    }

    // Files without a save id, as earlier builds wrote them.
    auto withoutSaveId = [](const QString &f) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(f).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM meta WHERE key = 'saveid'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    const QString other = path("other-without-id.hvd");
    makeTable(other, 300);
    withoutSaveId(other);
    const struct {
        const char *what;
        std::function<void(const QString &)> change;
        bool refused;
    } legacy[] = {
        {"copied over itself (the same bytes, another inode and time)",
         [](const QString &f) {
             const QByteArray b = bytesOf(f);
             QFile::remove(f);
             writeBytes(f, b);
         },
         false},
        {"its permissions changed", [](const QString &f) { ::chmod(QFile::encodeName(f).constData(), 0640); }, false},
        {"another table without a save id put in its place",
         [&](const QString &f) {
             QFile::remove(f);
             QFile::copy(other, f);
         },
         true},
    };
    for (const auto &c : legacy) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString("without-id%1.hvd").arg(++n));
        makeTable(file, 400);
        withoutSaveId(file);
        DataSet t;
        t.LoadFromFile(file);
        c.change(file);
        const QByteArray before = bytesOf(file);
        t.SetRecNo(3);
        t.Delete();
        if (c.refused) {
            EXPECT_THROW(t.SaveToFile(file), EDatabaseError);
            EXPECT_EQ(bytesOf(file), before);
        } else {
            ASSERT_NO_THROW(t.SaveToFile(file));
            EXPECT_EQ(fileContents(file), contents(t));
        }
    }
}

// A file as earlier saves wrote it (full chunks of 32,768 rows numbered 0, 1, 2, no save id)
// reads as it did; its first save writes it whole with a save id, and the next ones patch it.
// A row inserted into one of its full chunks, which has no number free after it, makes the
// save write the whole table.
TEST(DataSetFileChanges, FilesOfEarlierSavesReadAndArePatched) {
    const QString file = path("earlier.hvd");
    {
        hvtest::TableChunkRows earlier(32768);
        makeTable(file, 70000);
    }
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE records SET chunk = chunk / 65536; DELETE FROM meta WHERE key = 'saveid'",
                               nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    DataSet t;
    t.LoadFromFile(file);
    ASSERT_EQ(t.RecordCount(), 70000);
    t.SetRecNo(40000);
    EXPECT_EQ(t.Fields(0)->AsLargeInt(), 39999);
    t.Edit();
    t.Fields(1)->SetAsString("changed");
    t.Post();
    quint64 inode = inodeOf(file);
    t.SaveToFile(file);
    EXPECT_NE(inodeOf(file), inode) << "written whole, with a save id";
    EXPECT_EQ(fileContents(file), contents(t));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE records SET chunk = chunk / 65536", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    t.LoadFromFile(file);
    t.SetRecNo(40000);
    t.Edit();
    t.Fields(1)->SetAsString("changed again");
    t.Post();
    t.AppendRecord(rowOf(70000, 1));
    inode = inodeOf(file);
    t.SaveToFile(file);
    EXPECT_EQ(inodeOf(file), inode) << "patched in place";
    EXPECT_EQ(fileContents(file), contents(t));

    t.SetRecNo(100);
    t.Insert();
    t.Fields(0)->SetAsLargeInt(-100);
    t.Post();
    inode = inodeOf(file);
    t.SaveToFile(file);
    EXPECT_NE(inodeOf(file), inode) << "written whole";
    EXPECT_EQ(fileContents(file), contents(t));
}


namespace {

// A digest of every row and value, to compare tables read in a child with tables read here.
QByteArray rowsDigest(const QList<QVariantList> &rows) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QVariantList &row : rows) {
        for (const QVariant &v : row) {
            hash.addData(v.isNull() ? QByteArray("\x01") : (v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex() : v.toString().toUtf8()));
            hash.addData(QByteArray("\x1f"));
        }
        hash.addData(QByteArray("\x1e"));
    }
    return hash.result().toHex();
}

// What a read of the file gives: "rows <digest>", or "refused <message>".
QString readOutcome(const QString &p) {
    try {
        return "rows " + QString::fromLatin1(rowsDigest(fileContents(p)));
    } catch (const EDatabaseError &e) {
        return "refused " + e.message();
    }
}

// Fills the file system of the folder until no byte more fits.
void fillUp(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const QByteArray one(1, 'f');
    while (fd >= 0 && ::write(fd, one.constData(), 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

// Runs body in a child that alone sees a fresh file system of `kb` KiB at `at` (in user and
// mount namespaces of its own): the child's exit code, or -1 when such namespaces cannot be
// made here.
int inSmallFileSystem(const QString &at, int kb, const std::function<int()> &body) {
    QDir().mkpath(at);
    const QByteArray uidMap = "0 " + QByteArray::number(::geteuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getegid()) + " 1";
    const pid_t pid = fork();
    if (pid == 0) {
        auto put = [](const char *file, const QByteArray &text) {
            const int fd = ::open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0) ::close(fd);
            return ok;
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            put("/proc/self/setgroups", "deny");
            if (!put("/proc/self/uid_map", uidMap) || !put("/proc/self/gid_map", gidMap)) _exit(77);
        } else if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) {
            _exit(77);
        }
        const QByteArray options = "size=" + QByteArray::number(kb) + "k";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options.constData()) != 0)
            _exit(77);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status) == 77 ? -1 : WEXITSTATUS(status);
}

QString lines(const QString &p) { return QString::fromUtf8(bytesOf(p)); }

// A table of `rows` rows, "cut.hvd" in the folder "diary" of the test's home: its path.
QString cutTableInDiary(int rows) {
    const QString folder = hvtest::homeDir() + "/diary";
    QDir().mkpath(folder);
    const QString file = folder + "/cut.hvd";
    makeTable(file, rows);
    return file;
}

// The files in the folder, by name, that a save of the table in it leaves when it is killed
// once its journal holds what rolls the file back; the file is as it was then.
QMap<QString, QByteArray> hotJournalLeft(const QString &folder, const QString &file) {
    QMap<QString, QByteArray> left;
    for (int killAt = 1; killAt < 1000 && left.isEmpty(); ++killAt) {
        DataSet t;
        t.LoadFromFile(file);
        changeSeveralChunks(t);
        if (!saveKilledAt(t, file, killAt)) break;
        const QByteArray journal = bytesOf(file + "-journal");
        if (journal.size() < 8 || journal[0] == 0) {
            fileContents(file);
            continue;
        }
        for (const QString &name : QDir(folder).entryList(QDir::Files)) left.insert(name, bytesOf(folder + "/" + name));
    }
    return left;
}

// What lies in the folder besides its table file, its journal and their records.
QStringList othersIn(const QString &folder) {
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name != "cut.hvd" && name != "cut.hvd-journal" && !name.startsWith("cut.hvd-journal.id-")) out << name;
    return out;
}

} // namespace

// A child saving a change is killed at each step of the save in turn. The table is then
// opened where the system's temporary folder cannot be used: it names a file, not a folder;
// or (in a mount namespace of its own) it is full, 64 KiB. Each open gives the last
// completed save, read whole, with the journal rolled back and nothing set aside. With the
// file's own folder full as well no journal can be checked: the open is refused and says
// why, the file and its journal stay exactly as they were, and once there is room again the
// next open gives the last completed save.
TEST(DataSetFileChanges, AJournalIsCheckedBesideTheFileOrTheTableRefusedNeverReadAsItLies) {
    hvtest::TableChunkRows small(16);
    const QString home = hvtest::homeDir();
    const QString folder = home + "/diary";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/cut.hvd";
    makeTable(file, 400);
    const QByteArray originalBytes = bytesOf(file);
    const QList<QVariantList> oldRows = fileContents(file);
    const QString notAFolder = home + "/not-a-folder";
    writeBytes(notAFolder, "a file");
    // What a read gives while the system's temporary folder is the one named.
    auto readWithTemp = [](const QString &temp, const QString &p) {
        const QByteArray system = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        const QString outcome = readOutcome(p);
        if (system.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", system);
        return outcome;
    };
    QStringList told;
    SetTableJournalKeptHandler([&](const QString &table, const QString &keptAs) { told << table << keptAs; });
    struct Unset {
        ~Unset() { SetTableJournalKeptHandler({}); }
    } unset;
    auto copyFolder = [](const QString &from, const QString &to) {
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + name, to + "/" + name);
    };

    bool namespaces = true, finished = false, newSeen = false;
    int hotJournals = 0, refusals = 0;
    for (int killAt = 1; killAt < 1000 && !finished; ++killAt) {
        SCOPED_TRACE(killAt);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeBytes(file, originalBytes);
        QList<QVariantList> newRows;
        {
            DataSet t;
            t.LoadFromFile(file);
            changeSeveralChunks(t);
            newRows = contents(t);
            finished = !saveKilledAt(t, file, killAt);
        }
        const QByteArray journalBytes = bytesOf(file + "-journal");
        const bool hot = journalBytes.size() >= 8 && journalBytes[0] != 0;
        if (hot) ++hotJournals;
        const QString cut = home + "/cut";
        QDir(cut).removeRecursively();
        copyFolder(folder, cut);

        // The last completed save, as the table reads where it was saved.
        const QList<QVariantList> here = fileContents(file);
        const bool complete = here == newRows;
        if (complete) newSeen = true;
        else EXPECT_TRUE(here == oldRows) << "neither the old table nor the new one";
        EXPECT_FALSE(!complete && newSeen) << "the old table after the new one was complete";
        const QString expected = "rows " + QString::fromLatin1(rowsDigest(here));

        // The temporary folder names a file.
        {
            const QString where = home + "/temp-a-file";
            copyFolder(cut, where);
            EXPECT_EQ(readWithTemp(notAFolder, where + "/cut.hvd"), expected) << "the temporary folder names a file";
            EXPECT_EQ(integrityOf(where + "/cut.hvd"), "ok");
            EXPECT_FALSE(QFileInfo::exists(where + "/cut.hvd-journal"));
            EXPECT_EQ(othersIn(where), QStringList()) << "nothing set aside, no scratch copy left";
            QDir(where).removeRecursively();
        }
        if (!namespaces) continue;

        // A full temporary folder of 64 KiB.
        {
            const QString where = home + "/temp-full";
            const QString report = home + "/temp-full.report";
            const QString tmp = home + "/small-tmp";
            copyFolder(cut, where);
            const int code = inSmallFileSystem(tmp, 64, [&] {
                fillUp(tmp);
                qputenv("TMPDIR", QFile::encodeName(tmp));
                writeBytes(report, readOutcome(where + "/cut.hvd").toUtf8());
                return 0;
            });
            if (code == -1) {
                std::fprintf(stderr, "[  NOTE    ] full file systems left out: unshare cannot make user and mount namespaces here\n");
                namespaces = false;
                continue;
            }
            ASSERT_EQ(code, 0);
            EXPECT_EQ(lines(report), expected) << "a full temporary folder";
            EXPECT_EQ(integrityOf(where + "/cut.hvd"), "ok");
            EXPECT_FALSE(QFileInfo::exists(where + "/cut.hvd-journal"));
            EXPECT_EQ(othersIn(where), QStringList()) << "nothing set aside, no scratch copy left";
            QDir(where).removeRecursively();
        }

        // The table's own folder full too: with a journal to check, the open is refused.
        {
            const QString where = home + "/full-diary";
            const QString report = home + "/full-diary.report";
            qint64 need = 0;
            for (const QFileInfo &f : QDir(cut).entryInfoList(QDir::Files)) need += f.size() + 4096;
            const int code = inSmallFileSystem(where, int(need / 1024) + 64, [&] {
                copyFolder(cut, where);
                QDir().mkpath(where + "/tmp");
                qputenv("TMPDIR", QFile::encodeName(where + "/tmp"));
                fillUp(where);
                QStringList said;
                said << readOutcome(where + "/cut.hvd");
                said << (bytesOf(where + "/cut.hvd") == bytesOf(cut + "/cut.hvd") ? "file as it was" : "file changed");
                said << (QFileInfo::exists(where + "/cut.hvd-journal") ? "journal kept" : "no journal");
                said << othersIn(where).join(" ");
                QFile::remove(where + "/filler");
                said << readOutcome(where + "/cut.hvd");
                said << othersIn(where).join(" ");
                writeBytes(report, said.join('\n').toUtf8());
                return 0;
            });
            ASSERT_EQ(code, 0);
            const QStringList said = lines(report).split('\n');
            ASSERT_EQ(said.size(), 6) << lines(report).toStdString();
            if (said[0].startsWith("refused ")) {
                ++refusals;
                EXPECT_TRUE(hot) << "refused without a journal to check";
                EXPECT_TRUE(said[0].contains("could not be read: a save of it was cut short, and the journal that save "
                                             "left could not be checked"))
                    << said[0].toStdString();
                EXPECT_TRUE(said[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << said[0].toStdString();
                EXPECT_EQ(said[1], "file as it was");
                EXPECT_EQ(said[2], "journal kept");
            } else {
                EXPECT_EQ(said[0], expected) << "the table's folder full";
            }
            EXPECT_EQ(said[3], "filler tmp") << "nothing set aside, no scratch copy left";
            EXPECT_EQ(said[4], expected) << "once there is room again";
            EXPECT_EQ(said[5], "tmp");
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(newSeen);
    EXPECT_GT(hotJournals, 3) << "kills left journals to check";
    if (namespaces) {
        EXPECT_EQ(refusals, hotJournals) << "every journal to check was refused in a full folder";
    }
}

// A check of a journal killed at each of its steps, and then at each step of the roll-back
// that follows it: the scratch copy a killed check leaves beside the file is hidden, is not
// taken for a table or a journal, and the next open removes it and gives the last completed
// save.
TEST(DataSetFileChanges, AScratchCopyAKilledCheckLeftIsRemovedByTheNextOpen) {
    hvtest::TableChunkRows small(16);
    const QString file = cutTableInDiary(400);
    const QString folder = QFileInfo(file).path();
    const QList<QVariantList> oldRows = fileContents(file);
    const QMap<QString, QByteArray> left = hotJournalLeft(folder, file);
    ASSERT_FALSE(left.isEmpty()) << "a kill left a journal to roll back";

    int scratchLeft = 0;
    bool opened = false;
    for (int killAt = 1; killAt < 1000 && !opened; ++killAt) {
        SCOPED_TRACE(killAt);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (auto it = left.cbegin(); it != left.cend(); ++it) writeBytes(folder + "/" + it.key(), it.value());
        const pid_t pid = fork();
        if (pid == 0) {
            io::Watch watch(killAt);
            try {
                fileContents(file);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        opened = WIFEXITED(status);
        EXPECT_TRUE(opened ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGKILL);
        const QStringList others = othersIn(folder);
        if (!others.isEmpty()) ++scratchLeft;
        for (const QString &name : others) {
            EXPECT_TRUE(name.startsWith(".hv-replay-")) << name.toStdString();
            EXPECT_FALSE(name.contains(".hvd") || name.contains("journal")) << name.toStdString();
        }
        for (const QString &name : QDir(folder).entryList({"*.hvd", "*-journal", "cut.hvd*"}, QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_TRUE(name == "cut.hvd" || name == "cut.hvd-journal" || name.startsWith("cut.hvd-journal.id-"))
                << name.toStdString() << " taken for a table or a journal";
        EXPECT_EQ(fileContents(file), oldRows) << "the last completed save";
        EXPECT_EQ(othersIn(folder), QStringList()) << "no scratch copy left";
        EXPECT_EQ(integrityOf(file), "ok");
    }
    EXPECT_TRUE(opened);
    EXPECT_GT(scratchLeft, 0) << "kills during the check left scratch copies";
}


namespace {

// What lies at a path, never followed: a link's target, a file's mode, size and digest, a
// folder's mode and what lies in it, name by name.
QString whatLiesAt(const QString &p) {
    struct stat st {};
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link to " + QFileInfo(p).symLinkTarget();
    const QString mode = QString::number(st.st_mode & 07777, 8) + " uid " + QString::number(st.st_uid);
    if (!S_ISDIR(st.st_mode))
        return "file " + mode + " " + QString::number(st.st_size) + " bytes " +
               QString::fromLatin1(QCryptographicHash::hash(bytesOf(p), QCryptographicHash::Sha256).toHex().left(16));
    QStringList inside;
    for (const QString &name : QDir(p).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        inside << name + ": " + whatLiesAt(p + "/" + name);
    return "folder " + mode + " {" + inside.join("; ") + "}";
}

// A private folder of the user, with files named as those a check makes.
QString privateFolder() {
    const QString secret = hvtest::homeDir() + "/private";
    QDir().mkpath(secret);
    writeBytes(secret + "/copy", "not a table");
    writeBytes(secret + "/copy-journal", "not a journal");
    writeBytes(secret + "/notes.txt", "mine alone");
    for (const char *name : {"copy", "copy-journal", "notes.txt"})
        ::chmod(QFile::encodeName(secret + "/" + QLatin1String(name)).constData(), 0600);
    ::chmod(QFile::encodeName(secret).constData(), 0700);
    return secret;
}

struct JournalCheckHookReset {
    ~JournalCheckHookReset() { detail::setJournalCheckHook({}); }
};

} // namespace

// The table's folder may be one that other users write: while a check runs, one of them
// puts a link to a private folder of the user in place of the scratch folder. The check goes
// on in the folder it made, wherever that went: the journal is judged as ever (the last
// completed save, nothing set aside), what the check made is removed from where its folder
// went, and the private folder stays as it was; the link is left alone, then and at the next
// open.
TEST(DataSetFileChanges, AScratchFolderSwappedForALinkWhileTheCheckRunsLeadsNowhere) {
    hvtest::TableChunkRows small(16);
    const QString home = hvtest::homeDir();
    const QString file = cutTableInDiary(400);
    const QString folder = QFileInfo(file).path();
    const QMap<QString, QByteArray> left = hotJournalLeft(folder, file);
    ASSERT_FALSE(left.isEmpty()) << "a kill left a journal to roll back";
    // What the check gives where nothing is swapped.
    const QString untouched = home + "/untouched";
    QDir().mkpath(untouched);
    for (auto it = left.cbegin(); it != left.cend(); ++it) writeBytes(untouched + "/" + it.key(), it.value());
    const QString expected = readOutcome(untouched + "/cut.hvd");
    ASSERT_TRUE(expected.startsWith("rows ")) << expected.toStdString();

    const QString secret = privateFolder();
    const QString privateBefore = whatLiesAt(secret);
    QStringList told;
    SetTableJournalKeptHandler([&](const QString &table, const QString &keptAs) { told << table << keptAs; });
    struct Unset {
        ~Unset() { SetTableJournalKeptHandler({}); }
    } unset;
    const QString moved = home + "/moved-scratch";
    QString swapped;
    JournalCheckHookReset reset;
    detail::setJournalCheckHook([&](const QString &scratch) {
        if (!swapped.isEmpty()) return;
        swapped = scratch;
        ASSERT_EQ(::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(moved).constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(scratch).constData()), 0);
    });

    EXPECT_EQ(readOutcome(file), expected);
    ASSERT_FALSE(swapped.isEmpty()) << "the journal was checked";
    EXPECT_TRUE(swapped.startsWith(folder + "/.hv-replay-")) << swapped.toStdString();
    EXPECT_EQ(whatLiesAt(secret), privateBefore) << "the private folder is as it was";
    EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(file + "-journal"));
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(whatLiesAt(moved), QString("folder 700 uid %1 {}").arg(::geteuid()))
        << "what the check made is gone from where its folder went";
    EXPECT_EQ(whatLiesAt(swapped), "link to " + secret) << "the link is left alone";

    EXPECT_EQ(readOutcome(file), expected) << "the next open";
    EXPECT_EQ(whatLiesAt(swapped), "link to " + secret) << "left alone at the next open";
    EXPECT_EQ(whatLiesAt(secret), privateBefore);
}

// Scratch folders a killed check left beside the table are removed by the next open, through
// their descriptors. What only looks like one is left as it is: a link (to a private folder),
// a folder of another user, a folder of the user that holds anything a check does not make
// (a folder of the user's renamed), a plain file.
TEST(DataSetFileChanges, OnlyScratchFoldersTheUserLeftAreRemovedByTheNextOpen) {
    const QString file = cutTableInDiary(40);
    const QString folder = QFileInfo(file).path();
    ::chmod(QFile::encodeName(folder).constData(), 0777);   // other users may write it
    const QList<QVariantList> rows = fileContents(file);
    const QString secret = privateFolder();
    const QString privateBefore = whatLiesAt(secret);
    auto made = [](const QString &at, const QStringList &files) {
        if (!QDir().mkdir(at)) return false;
        ::chmod(QFile::encodeName(at).constData(), 0700);
        for (const QString &name : files) writeBytes(at + "/" + name, name.toUtf8());
        return true;
    };
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *name;
        std::function<bool(const QString &)> plant;
        bool removed;
    };
    const Case cases[] = {
        {".hv-replay-left", [&](const QString &at) { return made(at, {"copy", "copy-journal"}); }, true},
        {".hv-replay-half", [&](const QString &at) { return made(at, {"copy"}); }, true},
        {".hv-replay-linked",
         [&](const QString &at) {
             return made(at, {}) && ::symlink(QFile::encodeName(secret + "/copy").constData(),
                                              QFile::encodeName(at + "/copy").constData()) == 0;
         },
         true},
        {".hv-replay-link",
         [&](const QString &at) {
             return ::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(at).constData()) == 0;
         },
         false},
        {".hv-replay-notes", [&](const QString &at) { return made(at, {"copy", "notes.txt"}); }, false},
        {".hv-replay-file", [&](const QString &at) { writeBytes(at, "a file"); return true; }, false},
        {".hv-replay-theirs",
         [&](const QString &at) {
             // Another user's (uid 65534), which only root can give away here.
             if (!root || !made(at, {"copy", "copy-journal"})) return false;
             for (const QString &p : {at, at + "/copy", at + "/copy-journal"})
                 if (::lchown(QFile::encodeName(p).constData(), 65534, 65534) != 0) return false;
             return true;
         },
         false},
    };
    QMap<QString, QString> before;
    for (const Case &c : cases) {
        const QString at = folder + "/" + c.name;
        if (!c.plant(at)) {
            std::fprintf(stderr, "[  NOTE    ] %s left out: it cannot be made here\n", c.name);
            continue;
        }
        before.insert(c.name, whatLiesAt(at));
    }
    EXPECT_EQ(fileContents(file), rows);
    for (const Case &c : cases) {
        if (!before.contains(c.name)) continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whatLiesAt(folder + "/" + c.name), c.removed ? QString("nothing") : before.value(c.name));
    }
    EXPECT_EQ(whatLiesAt(secret), privateBefore) << "the private folder is as it was";
}

// A save on a full disk fails, whether it patches the table or writes it whole: the table
// file reads back as its last save, nothing is left beside it, and the error says the rows
// could not be kept beside it either, where a save that fails otherwise keeps them.
TEST(DataSetFileChanges, ASaveOnAFullDiskLeavesTheTableAsSavedAndSaysTheRowsAreNotKept) {
    const QString at = path("small");
    const QString report = path("full.report");
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "written whole" : "patched");
        QFile::remove(report);
        const int code = inSmallFileSystem(at, 256, [&] {
            const QString file = at + "/full.hvd";
            makeTable(file, 400);
            const QList<QVariantList> saved = fileContents(file);
            DataSet t;
            t.SetFileName(file);
            t.LoadFromFile(file);
            fillUp(at);
            if (whole) t.EmptyDataSet();
            for (qint64 k = 0; k < 2000; ++k) t.AppendRecord(rowOf(1000 + k, 1));
            QStringList said;
            try {
                t.SaveToFile(file);
                said << "saved";
            } catch (const EDatabaseError &e) {
                said << e.message();
            }
            QFile::remove(at + "/filler");
            said << (fileContents(file) == saved ? "as saved" : "changed");
            QStringList beside = QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            beside.removeAll("full.hvd");
            said << beside.join(", ");
            t.SetFileName(QString());
            writeBytes(report, said.join('\n').toUtf8());
            return 0;
        });
        if (code == -1) GTEST_SKIP() << "unshare cannot make user and mount namespaces here";
        ASSERT_EQ(code, 0);
        const QStringList said = QString::fromUtf8(bytesOf(report)).split('\n');
        ASSERT_EQ(said.size(), 3) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].contains(" This program's rows could not be kept beside it either: ")) << said[0].toStdString();
        EXPECT_EQ(said[1], "as saved");
        EXPECT_EQ(said[2], "") << "left beside it";
    }
}

} // namespace dataset_file_changes_test
