// Damaged table files whose counts claim far more rows than they store: each is refused
// before the rows are allocated, and the file is left as it was.
#include "platform/dataset/DataSet.h"
#include "support/TableChunkRows.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dataset_file_damaged_test {

using namespace hv;

namespace {

QByteArray bytesOf(const QString &p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A small table made by the program: one chunk of five rows in four columns.
QString makeTable(const QString &path) {
    DataSet t;
    t.AddField("Key", FieldType::LargeInt);
    t.AddField("Name", FieldType::String, 32);
    t.AddField("Distance", FieldType::Float);
    t.AddField("Count", FieldType::Integer);
    t.CreateDataSet();
    for (int i = 0; i < 5; ++i) t.AppendRecord({qlonglong(i), QString("Athlete %1").arg(i), i * 1.5, i});
    t.SaveToFile(path);
    return path;
}

void damage(const QString &path, const char *sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    const QString message = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

struct Outcome {
    bool refused = false;
    long peakKb = -1;   // peak resident memory above the child's own start; -1: not measured
    char message[200] = {};
};

// Loads the file in a child process and reports whether it was refused and how far the
// child's peak resident memory rose above what it had before loading.
Outcome loadInChild(const QString &path) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome o;
        // Free memory inherited from the parent goes back first, so that reusing it counts.
        malloc_trim(0);
        // Start the peak afresh at what the process holds now.
        FILE *reset = std::fopen("/proc/self/clear_refs", "w");
        const bool measured = reset && std::fputs("5", reset) >= 0 && std::fclose(reset) == 0;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        try {
            DataSet t;
            t.LoadFromFile(path);
        } catch (const EDatabaseError &e) {
            o.refused = true;
            std::snprintf(o.message, sizeof o.message, "%s", e.what());
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        o.peakKb = measured ? after.ru_maxrss - before.ru_maxrss : -1;
        (void)!write(fds[1], &o, sizeof o);
        _exit(0);
    }
    close(fds[1]);
    Outcome o;
    if (pid < 0 || read(fds[0], &o, sizeof o) != ssize_t(sizeof o)) o = Outcome();
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return o;
}

} // namespace

TEST(DataSetFileDamaged, CountsBeyondTheStoredDataAreRefusedWithoutAllocating) {
    struct Case {
        const char *what;
        const char *sql;
    };
    const Case cases[] = {
        {"row count 100,000,000, five rows stored",
         "UPDATE meta SET value = '100000000' WHERE key = 'rowcount'"},
        {"one chunk a column claiming 100,000,000 rows",
         "UPDATE meta SET value = '100000000' WHERE key = 'rowcount'; UPDATE records SET rows = 100000000"},
        {"3,052 chunks a column of five rows' data claiming 100,000,000 rows",
         "UPDATE meta SET value = '100000000' WHERE key = 'rowcount';"
         "UPDATE records SET rows = 32768;"
         "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 3051)"
         " INSERT INTO records SELECT k, field, CASE WHEN k = 3051 THEN 24832 ELSE 32768 END, data"
         " FROM c, (SELECT field, data FROM records WHERE chunk = 0)"},
        {"row count 300,000,000 past the limit, the chunks agreeing",
         "UPDATE meta SET value = '300000000' WHERE key = 'rowcount'; UPDATE records SET rows = 300000000"},
        {"chunk rows past 32 bits (2^32 + 5)", "UPDATE records SET rows = 4294967301"},
        {"one column's chunk numbered 3 where the others' is 0", "UPDATE records SET chunk = 3 WHERE field = 1"},
        {"one column's chunk claiming 4 rows where the others hold 5", "UPDATE records SET rows = 4 WHERE field = 2"},
        {"a chunk of no rows after the others", "INSERT INTO records SELECT 7, field, 0, X'' FROM records"},
        {"a chunk past 32,768 rows, the row count agreeing",
         "UPDATE meta SET value = '40000' WHERE key = 'rowcount'; UPDATE records SET rows = 40000"},
        {"negative row count", "UPDATE meta SET value = '-5' WHERE key = 'rowcount'"},
        {"row count not a number", "UPDATE meta SET value = 'lots' WHERE key = 'rowcount'"},
        {"chunk data stored as text", "UPDATE records SET data = CAST(data AS TEXT) WHERE field = 1"},
        {"chunk data shorter than its rows", "UPDATE records SET data = substr(data, 1, 3) WHERE field = 0"},
        {"text length past the chunk's end",
         "UPDATE records SET data = X'0000000000F0FFFFFF' || zeroblob(20) WHERE field = 1"},
        {"records of a field the table does not have",
         "INSERT INTO records SELECT chunk, 9, rows, data FROM records WHERE field = 0"},
        {"a column without records", "DELETE FROM records WHERE field = 2"},
    };
    const long limitKb = 100 * 1024;
    std::printf("%-70s %10s %8s %14s\n", "damaged table file", "bytes", "refused", "peak above KB");
    int n = 0;
    for (const Case &c : cases) {
        const QString file = makeTable(hvtest::homeDir() + QString("/damaged%1.hvd").arg(++n));
        damage(file, c.sql);
        const QByteArray original = bytesOf(file);
        const Outcome o = loadInChild(file);
        std::printf("%-70s %10lld %8s %14ld\n", c.what, qlonglong(original.size()), o.refused ? "yes" : "NO", o.peakKb);
        EXPECT_TRUE(o.refused) << c.what;
        EXPECT_TRUE(QString::fromUtf8(o.message).contains("damaged") ||
                    QString::fromUtf8(o.message).contains("not a table file"))
            << c.what << ": " << o.message;
        EXPECT_LT(o.peakKb, limitKb) << c.what;
        EXPECT_LT(original.size(), 1024 * 1024) << c.what << ": a small file";
        EXPECT_EQ(bytesOf(file), original) << c.what << ": the file is kept as it was";
    }

    // The child measures what it claims to: a table it may load costs what its rows need.
    DataSet big;
    big.AddField("Text", FieldType::Memo);
    big.CreateDataSet();
    // Distinct texts: repeated ones are read as one shared string.
    for (int i = 0; i < 200000; ++i) big.AppendRecord({QString::number(i).leftJustified(200, QChar('x'))});
    const QString bigFile = hvtest::homeDir() + "/big.hvd";
    big.SaveToFile(bigFile);
    const Outcome o = loadInChild(bigFile);
    EXPECT_FALSE(o.refused) << o.message;
    if (o.peakKb >= 0) {
        EXPECT_GT(o.peakKb, 200000L * 400 / 1024) << "200,000 texts of 200 characters";
    } else {
        ADD_FAILURE() << "the peak resident memory could not be reset for measuring";
    }
}

// A file damaged in some chunks of rows gives back every chunk whose columns all read, in
// stored order and as saved, and says how many rows it held; the small tables may be lost
// where the table declares its fields. Nothing is written to the file.
TEST(DataSetFileDamaged, EveryChunkWhoseColumnsAllReadIsReadBack) {
    hvtest::TableChunkRows chunks(10);
    struct Case {
        const char *what;
        const char *sql;
        std::vector<int> lost;   // chunks (of ten rows) not read back
        qint64 stated;
        int withoutFields;       // rows a table without declared fields reads back
    };
    const Case cases[] = {
        {"one column of chunk 3 cut short", "UPDATE records SET data = substr(data, 1, 3) WHERE chunk = 3 * 65536 AND field = 1",
         {3}, 100, 90},
        {"one column of chunk 5 gone", "DELETE FROM records WHERE chunk = 5 * 65536 AND field = 2", {5}, 100, 90},
        {"chunks 0 and 9 claiming other row counts", "UPDATE records SET rows = 9 WHERE chunk IN (0, 9 * 65536) AND field = 3",
         {0, 9}, 100, 80},
        {"a column of chunk 7 stored as text", "UPDATE records SET data = CAST(data AS TEXT) WHERE chunk = 7 * 65536 AND field = 0",
         {7}, 100, 90},
        {"the field definitions gone", "DROP TABLE fields", {}, 100, 0},
        {"the small tables gone", "DROP TABLE meta; DROP TABLE fields; DROP TABLE indexes", {}, -1, 0},
        {"a table of another layout", "UPDATE fields SET type = 'Integer' WHERE pos = 2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = hvtest::homeDir() + QString("/chunks%1.hvd").arg(++n);
        {
            DataSet t;
            t.AddField("Key", FieldType::LargeInt);
            t.AddField("Name", FieldType::String, 32);
            t.AddField("Distance", FieldType::Float);
            t.AddField("Count", FieldType::Integer);
            t.CreateDataSet();
            for (int i = 0; i < 100; ++i) t.AppendRecord({qlonglong(i), QString("Athlete %1").arg(i), i * 1.5, i % 7});
            t.SaveToFile(file);
        }
        damage(file, c.sql);
        const QByteArray damaged = bytesOf(file);
        DataSet t;
        t.AddField("Key", FieldType::LargeInt);
        t.AddField("Name", FieldType::String, 32);
        t.AddField("Distance", FieldType::Float);
        t.AddField("Count", FieldType::Integer);
        t.CreateDataSet();
        qint64 stated = -2;
        const int read = t.LoadReadableRows(file, &stated);
        EXPECT_EQ(stated, c.stated);
        QList<qlonglong> expected;
        for (int i = 0; i < 100; ++i)
            if (std::find(c.lost.begin(), c.lost.end(), i / 10) == c.lost.end()) expected << i;
        EXPECT_EQ(read, expected.size());
        QList<qlonglong> keys;
        for (t.First(); !t.Eof(); t.Next()) {
            const qlonglong k = t.FieldByName("Key")->AsLargeInt();
            keys << k;
            EXPECT_EQ(t.FieldByName("Name")->AsString(), QString("Athlete %1").arg(k));
            EXPECT_EQ(t.FieldByName("Distance")->AsFloat(), k * 1.5);
            EXPECT_EQ(t.FieldByName("Count")->AsInteger(), int(k % 7));
        }
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(t.ChangedSinceSave(), read > 0) << "rows read back are the table's to write";
        EXPECT_EQ(bytesOf(file), damaged) << "the file is only read";
        DataSet bare;   // takes the file's own fields, where they still read
        EXPECT_EQ(bare.LoadReadableRows(file), c.withoutFields);
        if (c.withoutFields > 0) {
            EXPECT_EQ(bare.FieldNames(), QStringList({"Key", "Name", "Distance", "Count"}));
        }
    }
}

} // namespace dataset_file_damaged_test
