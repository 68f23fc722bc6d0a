// Table files: round trip of every field type, loading by layout, unreadable files kept
// aside, and a save killed at random moments never leaving a half-written table.
#include "platform/dataset/DataSet.h"
#include "support/FileTimes.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hv;

namespace {

// Declares ten fields, one of each type, in a fixed order; the tests read some of them by
// position, so field 0 is always Key and fields 1 to 9 are the rest.
void declareAllTypes(DataSet &t) {
    t.AddField("Key", FieldType::LargeInt);
    t.AddField("Name", FieldType::String, 32);
    t.AddField("Count", FieldType::Integer);
    t.AddField("Weight", FieldType::Float);
    t.AddField("Race", FieldType::Boolean);
    t.AddField("When", FieldType::DateTime);
    t.AddField("Day", FieldType::Date);
    t.AddField("Pace", FieldType::Time);
    t.AddField("Comment", FieldType::Memo);
    t.AddField("Picture", FieldType::Blob);
}

// Every file a test writes goes under the test home folder from hvtest::homeDir(), so the tests
// share no paths with the rest of the system.
QString path(const QString &name) { return hvtest::homeDir() + "/" + name; }

// Reads the whole file, so a test can compare a file's bytes before and after a step.
QByteArray bytesOf(const QString &p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// One table holding every field type goes through a save and a load into a table with no declared
// fields. Values, nulls, stored row order, the index field names and the index definitions must
// all survive the trip.
TEST(DataSetFile, RoundTripKeepsTypesNullsOrderAndIndexNames) {
    DataSet t;
    declareAllTypes(t);
    t.CreateDataSet();
    // This row has a value in every field: a key above 32 bits, a name outside ASCII, CRLF in the
    // memo, and a blob with a zero byte and a 0xff byte. The blob is built with an explicit length
    // of 3 so the zero byte stays in it.
    t.AppendRecord({qlonglong(50000012345LL), QString::fromUtf8("Zoë"), 7, 72.5, true, EncodeDateTime(2015, 3, 1, 6, 30, 0, 0),
                    EncodeDate(2015, 3, 1), EncodeTime(0, 4, 55, 0), QString("line1\r\nline2"), QByteArray("\x00\xff\x10", 3)});
    // Every field but Key is null, so the load must keep nulls apart from zeros and empty values.
    t.AppendRecord({1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // Zeros, an empty string and an empty byte array. After the load the empty memo must read as
    // not null.
    t.AppendRecord({2, "Al", -3, -0.25, false, 0.0, 0.0, 0.0, QString(""), QByteArray()});
    // Insert at the first row puts key 0 before the appended rows, so the stored order to expect
    // is 0, 50000012345, 1, 2 rather than key order.
    t.First();
    t.Insert();
    t.FieldByName("Key")->SetAsLargeInt(0);
    t.Post();
    // An active index on Name is saved with the file. The load brings it back, and the test clears
    // it before walking the rows.
    t.SetIndexFieldNames("Name");
    // A unique index on Key. Once loaded, it must reject the duplicate key 2 that is appended at
    // the end of the test.
    t.AddIndex({"ixKey", "Key", ixUnique, {}, {}});
    const QString file = path("all.hvd");
    t.SaveToFile(file);

    DataSet u; // no declared fields: takes the file's
    u.LoadFromFile(file);
    ASSERT_EQ(u.FieldCount(), 10);
    // The field name is looked up in lower case and still found, and the String size of 32 comes
    // back from the file.
    EXPECT_EQ(u.FieldByName("name")->Size(), 32);
    EXPECT_EQ(u.FieldByName("Pace")->DataType(), FieldType::Time);
    EXPECT_EQ(u.IndexFieldNames(), "Name");
    EXPECT_EQ(u.IndexDefs().size(), 1u);
    // Without clearing the Name index, First/Next would visit the rows by name and not in stored
    // order.
    u.SetIndexFieldNames("");
    QList<qlonglong> keys;
    for (u.First(); !u.Eof(); u.Next()) keys << u.FieldByName("Key")->AsLargeInt();
    EXPECT_EQ(keys, QList<qlonglong>({0, 50000012345LL, 1, 2})) << "stored order kept";
    u.Locate("Key", qlonglong(50000012345LL));
    EXPECT_EQ(u.FieldByName("Name")->AsString(), QString::fromUtf8("Zoë"));
    EXPECT_EQ(u.FieldByName("Count")->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(u.FieldByName("Weight")->AsFloat(), 72.5);
    EXPECT_TRUE(u.FieldByName("Race")->AsBoolean());
    EXPECT_DOUBLE_EQ(u.FieldByName("When")->AsDateTime(), EncodeDateTime(2015, 3, 1, 6, 30, 0, 0));
    EXPECT_EQ(u.FieldByName("Comment")->AsString(), "line1\r\nline2");
    EXPECT_EQ(u.FieldByName("Picture")->AsBytes(), QByteArray("\x00\xff\x10", 3));
    u.Locate("Key", 1);
    // Fields 1 to 9 of the all-null row; Key (field 0) is left out because it holds 1.
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(u.Fields(i)->IsNull()) << i;
    u.Locate("Key", 2);
    EXPECT_FALSE(u.FieldByName("Comment")->IsNull()) << "an empty text is not null";
    // A table just loaded counts as not changed since its save.
    EXPECT_FALSE(u.ChangedSinceSave());
    // The unique index came back with the file.
    u.Append();
    u.FieldByName("Key")->SetAsLargeInt(2);
    EXPECT_THROW(u.Post(), EDatabaseError);
}

// A table with declared fields loads a file only when the file's stored fields match them in name
// (any case), type and size. Calculated fields are not part of that match.
TEST(DataSetFile, DeclaredFieldsLoadOnlyTheirOwnLayout) {
    DataSet a;
    a.AddField("Sport", FieldType::String, 32);
    a.AddField("Points", FieldType::Integer);
    a.CreateDataSet();
    a.AppendRecord({"Run", 3});
    a.SaveToFile(path("sports.hvd"));

    DataSet same;
    same.AddField("sport", FieldType::String, 32);
    same.AddField("Points", FieldType::Integer);
    // Label is a calculated field. It does not stop the load, even though the file has no such
    // field.
    same.AddCalcField("Label", FieldType::String, 10);
    same.LoadFromFile(path("sports.hvd"));
    EXPECT_EQ(same.RecordCount(), 1);
    EXPECT_EQ(same.FieldByName("Sport")->AsString(), "Run");

    // Each case changes one thing about the first or second field compared with the file: the
    // String size, the type, or the name.
    struct Case { const char *what; FieldType type; int size; const char *second; };
    const Case others[] = {{"another size", FieldType::String, 20, "Points"},
                           {"another type", FieldType::Memo, 0, "Points"},
                           {"another name", FieldType::String, 32, "Score"}};
    for (const Case &c : others) {
        DataSet other;
        other.AddField("Sport", c.type, c.size);
        other.AddField(c.second, FieldType::Integer);
        // The load throws when the layout differs, and the table stays closed rather than half
        // open.
        EXPECT_THROW(other.LoadFromFile(path("sports.hvd")), EDatabaseError) << c.what;
        EXPECT_FALSE(other.Active()) << c.what;
    }
}

// Close writes the file when it does not exist yet, or when the table changed since its own last
// save. Closing after only reading must leave the file's bytes and time as they were.
TEST(DataSetFile, CloseSavesOnlyWhenChangedOrMissing) {
    const QString file = path("goals.hvd");
    {
        // No file exists yet, so even an empty table is written when it closes.
        DataSet t;
        t.AddField("Goal", FieldType::String, 255);
        t.SetFileName(file);
        t.CreateDataSet();
        t.Close();
    }
    ASSERT_TRUE(QFileInfo::exists(file)) << "a missing file is written even for an empty table";
    const QByteArray before = bytesOf(file);
    // The stamp is taken after backdating. If the Close of an unchanged table wrote the file
    // again, its modification time would no longer match the stamp.
    ASSERT_TRUE(hvtest::backdate(file));
    const QDateTime stamp = QFileInfo(file).lastModified();
    {
        DataSet t;
        t.AddField("Goal", FieldType::String, 255);
        t.SetFileName(file);
        t.Open();
        // Moving the cursor is not a change, so the Close that follows must not save.
        t.First();
        t.Close();
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), stamp);
    {
        DataSet t;
        t.AddField("Goal", FieldType::String, 255);
        t.SetFileName(file);
        t.Open();
        t.AppendRecord({"Marathon"});
        // A save to another path leaves the table changed. This block ends without Close, and the
        // check after it expects the row in goals.hvd, so destroying the changed table saved it to
        // its FileName.
        t.SaveToFile(path("copy.hvd"));
        EXPECT_TRUE(t.ChangedSinceSave()) << "a copy elsewhere is not the table's own save";
    }
    DataSet check;
    check.LoadFromFile(file);
    EXPECT_EQ(check.RecordCount(), 1);
}

// Three kinds of unreadable file: text that is not a table, a table whose single Float field
// differs from the declared String field, and a large table cut in half.
TEST(DataSetFile, UnreadableFileIsMovedAsideBeforeTheFirstSaveAndReported) {
    const QString damaged = path("events.hvd");
    const QString foreign = path("types.hvd");
    {
        QFile f(damaged);
        f.open(QIODevice::WriteOnly);
        f.write("this is not a table file at all");
    }
    {
        DataSet other;
        other.AddField("Something", FieldType::Float);
        other.CreateDataSet();
        other.AppendRecord({1.5});
        other.SaveToFile(foreign);
    }
    const QString truncated = path("sets.hvd");
    {
        DataSet big;
        big.AddField("Event", FieldType::String, 32);
        big.CreateDataSet();
        // With 20000 rows, halving the file cuts into the stored rows and not just into empty
        // space.
        for (int i = 0; i < 20000; ++i) big.AppendRecord({QString("event %1").arg(i)});
        big.SaveToFile(truncated);
        QFile f(truncated);
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    for (const QString &file : {damaged, foreign, truncated}) {
        const QByteArray original = bytesOf(file);
        QStringList told;
        {
            DataSet t;
            t.AddField("Event", FieldType::String, 32);
            t.SetFileName(file);
            // The handler records the path the file was moved from and the name it was kept under;
            // each move adds two strings.
            t.OnFileMovedAside = [&](DataSet &, const QString &from, const QString &keptAs) { told << from << keptAs; };
            // The failed load leaves the table closed, so CreateDataSet starts an empty one that
            // is still tied to the same FileName.
            EXPECT_THROW(t.LoadFromFile(file), EDatabaseError);
            t.CreateDataSet();
            t.Close();                          // unchanged: the file stays as it is
            EXPECT_EQ(bytesOf(file), original);
            EXPECT_TRUE(told.isEmpty());
            t.Open();
            t.AppendRecord({"Race day"});
            t.Close();                          // changed: moved aside, then written
        }
        // Exactly one move, and it happened only when the changed table closed, not at the failed
        // load and not at the unchanged Close.
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told[0], file);
        // The copy kept aside is named after the file with ".damaged-" and a suffix, beside it in
        // the same folder.
        EXPECT_TRUE(told[1].startsWith(file + ".damaged-")) << told[1].toStdString();
        EXPECT_EQ(bytesOf(told[1]), original) << "the unreadable file is kept whole";
        DataSet check;
        check.LoadFromFile(file);
        EXPECT_EQ(check.RecordCount(), 1);
    }
}

// An unreadable file is set aside once, whether at the open or by the first save: every save
// after the first writes over the table file it wrote, and the file set aside stays the one copy.
TEST(DataSetFile, AnUnreadableFileIsSetAsideOnceWhateverSavesFollow) {
    // Runs twice. In one run the caller moves the unreadable file aside right after the failed
    // load; in the other the move is left to the first save.
    for (const bool atOpen : {true, false}) {
        SCOPED_TRACE(atOpen ? "set aside at the open" : "set aside by the first save");
        const QString file = path(atOpen ? "aside-at-open.hvd" : "aside-at-save.hvd");
        const QByteArray original("this is not a table file at all");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        DataSet t;
        t.AddField("Event", FieldType::String, 32);
        t.SetFileName(file);
        EXPECT_THROW(t.LoadFromFile(file), EDatabaseError);
        // MoveUnreadableFileAside returns the name the file was kept under. An empty result would
        // mean nothing was moved.
        if (atOpen) ASSERT_FALSE(t.MoveUnreadableFileAside(false).isEmpty());
        t.CreateDataSet();
        // Three saves in a row to the same path. Only the first may set the file aside, and the
        // later ones write over the table file that the first one made.
        for (const char *event : {"Race day", "Long run", "Rest"}) {
            t.AppendRecord({event});
            t.SaveToFile(file);
        }
        // The pattern is the file name followed by a dot, so the table file itself does not match.
        // A second set-aside copy would make the count 2.
        const QStringList aside = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
        EXPECT_EQ(bytesOf(path(aside[0])), original);
        DataSet check;
        check.LoadFromFile(file);
        EXPECT_EQ(check.RecordCount(), 3);
    }
}

// A child saves a large table again and again and is killed at a random moment; the file
// left behind is always either the old or the new table, complete.
TEST(DataSetFile, SaveKilledAtRandomMomentsLeavesOldOrNewTableWhole) {
    const QString file = path("exercises.hvd");
    // With 100000 rows one save takes long enough that a random kill can land while it is in
    // progress.
    const int rows = 100000;
    // Builds the table with the given generation in every row, and a memo only on every tenth row,
    // so the file mixes nulls and text.
    auto build = [&](DataSet &t, int generation) {
        t.AddField("Key", FieldType::LargeInt);
        t.AddField("Person", FieldType::String, 32);
        t.AddField("Distance", FieldType::Float);
        t.AddField("Generation", FieldType::Integer);
        t.AddField("Comment", FieldType::Memo);
        t.CreateDataSet();
        // Controls stay disabled during the bulk append and are enabled again once it ends.
        t.DisableControls();
        for (int i = 0; i < rows; ++i)
            t.AppendRecord({qlonglong(i), QString("Athlete %1").arg(i % 7), i * 0.5, generation,
                            i % 10 ? QVariant() : QVariant(QString("note %1").arg(i))});
        t.EnableControls();
    };
    DataSet t; // built once; each child inherits it, reads the file and saves new generations
    build(t, 0);
    QElapsedTimer saving;
    saving.start();
    t.SaveToFile(file);
    // The elapsed time is kept at least 1 ms. It bounds the random delay before each kill, and a
    // bound of 0 would be invalid.
    const qint64 saveMs = std::max<qint64>(saving.elapsed(), 1);
    // A file passes only if it holds every row, its first and last rows carry the same generation
    // (they change together), its last key is rows − 1, and a middle row is untouched. For
    // example, SetRecNo(50000) is the 1-based row with key 49999; it must keep generation 0 and
    // the name "Athlete 5", because 49999 % 7 is 5.
    auto check = [&](int &generation) {
        DataSet u;
        u.LoadFromFile(file);
        if (u.RecordCount() != rows) return false;
        u.First();
        generation = u.FieldByName("Generation")->AsInteger();
        u.Last();
        if (u.FieldByName("Generation")->AsInteger() != generation) return false;
        if (u.FieldByName("Key")->AsLargeInt() != rows - 1) return false;
        u.SetRecNo(rows / 2);
        return u.FieldByName("Generation")->AsInteger() == 0 &&
               u.FieldByName("Person")->AsString() == QString("Athlete %1").arg((rows / 2 - 1) % 7);
    };
    // The distinct generations found after the kills: 0 from the first build, and g + round·1000
    // for each save a child completed.
    QSet<int> seen;
    for (int round = 0; round < 8; ++round) {
        // saved[0] is the end the parent reads from and saved[1] is the end the child writes to.
        int saved[2];   // the child writes a byte here after each save
        ASSERT_EQ(pipe(saved), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child only writes, so it closes the read end.
            close(saved[0]);
            // A program starts from the file as the rounds before left it: a save over a file
            // this table did not read is refused.
            t.LoadFromFile(file);
            // The loop only ends when the parent kills the child, or when a write to the pipe
            // fails.
            for (int g = 1;; ++g) {
                // A new generation: the first and the last row change together.
                t.First();
                t.Edit();
                // Each round numbers its generations differently. For example, round 3 writes
                // 3001, 3002 and so on, so a generation is never shared between rounds.
                t.FieldByName("Generation")->SetAsInteger(g + round * 1000);
                t.Post();
                t.Last();
                t.Edit();
                t.FieldByName("Generation")->SetAsInteger(g + round * 1000);
                t.Post();
                t.SaveToFile(file);
                // One byte per completed save. In odd rounds the parent waits for the first byte
                // before it starts the random delay.
                if (write(saved[1], "s", 1) != 1)
                    _exit(1);
            }
            // The loop never breaks out; exiting with _exit skips the destructors and atexit
            // handlers that the fork copied from the parent.
            _exit(0);
        }
        // The parent only reads, so it closes its copy of the write end.
        close(saved[1]);
        // Even rounds are killed around the first save, odd ones once a save got through,
        // so that some round always leaves a new table behind.
        for (int n = 0; n < round % 2; ++n) {
            // Waits up to 60 s for the child to report a completed save.
            pollfd ready{saved[0], POLLIN, 0};
            char byte = 0;
            EXPECT_TRUE(poll(&ready, 1, 60000) == 1 && read(saved[0], &byte, 1) == 1) << "round " << round;
        }
        // The kill at a random moment is what is tested: within about the next save.
        usleep(useconds_t(QRandomGenerator::global()->bounded(saveMs * 1000) + 1000));
        // The sleep before the kill falls between 1 ms and saveMs + 1 ms. With saveMs = 400, for
        // example, the child is killed somewhere from 1 to 401 ms after the parent starts waiting.
        kill(pid, SIGKILL);
        int status = 0;
        // Reaps the killed child before the parent reads the file it left.
        waitpid(pid, &status, 0);
        close(saved[0]);
        int generation = -1;
        // The check runs inside ASSERT_NO_THROW, so a load that throws on a damaged file fails the
        // round instead of ending the test with an exception.
        ASSERT_NO_THROW({ ASSERT_TRUE(check(generation)) << "round " << round; });
        seen.insert(generation);
    }
    // Generation 0 plus at least one generation saved by a child, so at least one round must have
    // left a new table behind.
    EXPECT_GE(seen.size(), 2) << "the child got at least one save through";
}

// A wide table of 95 fields makes small files both when it is empty and when it holds 20 rows,
// staying under 64 KiB.
TEST(DataSetFile, EmptyAndSmallTablesMakeSmallFiles) {
    // Shaped like the exercise table: some 95 fields of every kind.
    DataSet t;
    const FieldType kinds[] = {FieldType::LargeInt, FieldType::String, FieldType::Integer, FieldType::Float,
                               FieldType::Boolean, FieldType::DateTime, FieldType::Date, FieldType::Time,
                               FieldType::Memo, FieldType::Blob};
    // Types cycle with i % 10, so F1 is a String and F3 is a Float, which are the fields set by
    // position below. Every field is given size 32, whatever its type.
    for (int i = 0; i < 95; ++i) t.AddField(QString("F%1").arg(i), kinds[i % 10], 32);
    t.CreateDataSet();
    const QString empty = path("empty.hvd");
    t.SaveToFile(empty);
    EXPECT_LT(QFileInfo(empty).size(), 64 * 1024);

    for (int i = 0; i < 20; ++i) {
        t.Append();
        t.Fields(1)->SetAsString(QString("row %1").arg(i));
        t.Fields(3)->SetAsFloat(i * 0.5);
        t.Post();
    }
    const QString small = path("small.hvd");
    t.SaveToFile(small);
    EXPECT_LT(QFileInfo(small).size(), 64 * 1024);
    DataSet u;
    u.LoadFromFile(small);
    ASSERT_EQ(u.RecordCount(), 20);
    u.Last();
    EXPECT_EQ(u.Fields(1)->AsString(), "row 19");
    // Row 19 was given 19 × 0.5 = 9.5.
    EXPECT_DOUBLE_EQ(u.Fields(3)->AsFloat(), 9.5);
}

// A date field keeps the whole day of a date-time, toward zero before 30 December 1899
// (where the day counts backwards and the time forwards), through a file and back.
TEST(DataSetFile, DateFieldsKeepTheWholeDayFromYear1To9999) {
    // Year, month, day, hour, minute, second and millisecond of each date-time.
    struct Case { int y, m, d, h, n, s, z; };
    // The dates run from year 1 to 9999, across 30 December 1899. Take 1899-12-29 at 18:00: the
    // day is −1, and the time is added going forwards, so the value is −1.75. Cutting toward zero
    // gives −1, the 29th, where rounding down would give −2, a day too early.
    const Case cases[] = {{1, 1, 1, 0, 0, 0, 0},         {1, 1, 1, 12, 0, 0, 0},      {1000, 6, 15, 6, 30, 0, 0},
                          {1899, 12, 29, 18, 0, 0, 0},   {1899, 12, 29, 0, 0, 0, 1},  {1899, 12, 30, 6, 0, 0, 0},
                          {1899, 12, 31, 23, 59, 59, 0}, {1900, 1, 1, 0, 0, 0, 0},    {2015, 3, 1, 12, 0, 0, 0},
                          {9999, 12, 31, 23, 59, 59, 999}};
    DataSet t;
    t.AddField("Day", FieldType::Date);
    // FromQt is set from a QDateTime variant, so converting from Qt types must give the same whole
    // day as SetAsDateTime.
    t.AddField("FromQt", FieldType::Date);
    t.AddField("When", FieldType::DateTime);
    t.CreateDataSet();
    for (const Case &c : cases) {
        const TDateTime dt = EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.z);
        t.Append();
        t.FieldByName("Day")->SetAsDateTime(dt);
        t.FieldByName("FromQt")->SetValue(QDateTime(QDate(c.y, c.m, c.d), QTime(c.h, c.n, c.s, c.z)));
        t.FieldByName("When")->SetAsDateTime(dt);
        t.Post();
    }
    const QString file = path("dates.hvd");
    t.SaveToFile(file);
    DataSet u;
    u.LoadFromFile(file);
    // The same checks run on the table in memory and on the table read back from the file.
    for (DataSet *table : {&t, &u}) {
        table->First();
        for (const Case &c : cases) {
            const QString what = QString("%1-%2-%3 %4:%5 in %6").arg(c.y).arg(c.m).arg(c.d).arg(c.h).arg(c.n)
                                     .arg(table == &t ? "memory" : "the file");
            for (const char *name : {"Day", "FromQt"}) {
                const TDateTime day = table->FieldByName(name)->AsDateTime();
                // A Date field keeps only the day, so its value must equal EncodeDate of the case,
                // with the time of day dropped.
                EXPECT_EQ(day, EncodeDate(c.y, c.m, c.d)) << name << " " << what.toStdString();
                int y = 0, m = 0, d = 0;
                // Decoding the stored day must give back the calendar date, including for dates
                // before 1899-12-30.
                DecodeDate(day, y, m, d);
                EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d)) << name << " " << what.toStdString();
            }
            // The DateTime field keeps everything, down to the milliseconds, for example
            // 23:59:59.999 on 9999-12-31.
            EXPECT_EQ(table->FieldByName("When")->AsDateTime(), EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.z))
                << what.toStdString();
            table->Next();
        }
    }
}
