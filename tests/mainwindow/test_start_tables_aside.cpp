// Tables the program set aside, as the next start finds them. Every table of the diary whose file
// does not read whole is written anew at once with the rows that still read, in the mode of the
// file it came from, so that a program killed after the start's boxes leaves the diary whole;
// a damaged copy whose table file is missing is named with the rows it holds. An exercise the
// editor saved anew under a new key, kept beside because its table could not be written, is
// named as the diary's exercise held otherwise, never as one the diary lacks.
#include "StartTablesRuns.h"
#include "support/TableChunkRows.h"

#include <QRegularExpression>

namespace start_tables_test {

inline mode_t ModeOf(const QString &APath) {
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The diary's start as the other start tests make it, in a test program run of its own.
struct StartTablesAside : StartTables {};

// Every table of the diary whose file does not read whole (one of the data module's, the
// exercises, the sets, the planner's days and weeks, each cut to three quarters) is set aside at
// the start and written anew at once with the rows read back, marked, in the mode of the file
// it came from, which its damaged copy keeps too. The program killed right after the start's
// last box leaves each table whole with those rows; the next start opens them without a word
// and without the first-run wizard. A later start that finds a damaged copy of a table and no
// table file names the copy with the rows it holds, which the diary lacks. As the test's user
// and as an ordinary one, every table file one only its owner may read.
TEST_F(StartTablesAside, EveryDamagedTableIsWrittenAnewAtOnceWithTheRowsReadBack) {
    MakeDiary();
    const QStringList damaged = {"athletes40.hvd", "exercises41.hvd", "sets30.hvd", "days35.hvd", "weeks30.hvd"};
    QMap<QString, QByteArray> cut;
    {
        // Rows enough, in chunks small enough, that three quarters of each file hold some of them.
        hvtest::TableChunkRows small(32);
        for (const QString &table : damaged) {
            hv::DataSet t;
            t.LoadFromFile(data + table);
            hv::Field *first = t.Fields(0);
            for (int i = 0; i < 600; ++i) {
                t.Append();
                if (first->DataType() == hv::FieldType::String)
                    first->SetAsString(QString("Row %1").arg(i));
                else
                    first->SetAsLargeInt(1400000000 + i);
                t.Post();
            }
            t.SaveToFile(data + table);
            const QByteArray whole = BytesOf(data + table);
            cut.insert(table, whole.left(whole.size() * 3 / 4));
        }
    }
    const QRegularExpression readBack("could not be read whole: (\\d+) of its (\\d+) rows were read back");
    for (const TStartUser &user : StartUsers()) {
        SCOPED_TRACE(user.what);
        const TRunAs as{user.uid};
        for (const QString &table : damaged) {
            for (const QString &kept : QDir(data).entryList({table + ".damaged-*"}, QDir::Files))
                ASSERT_TRUE(QFile::remove(data + kept));
            Write(data + table, cut.value(table));
        }
        for (const QString &table : kTables)
            ASSERT_EQ(::chmod(QFile::encodeName(data + table).constData(), 0600), 0) << table.toStdString();
        QStringList boxes;
        {
            TProgramRun run("boxes=ok,ok,ok,ok,real", as);
            ASSERT_TRUE(run.Started());
            ASSERT_TRUE(run.WaitFor("box-5"));
            run.Signal(SIGKILL);
            EXPECT_EQ(run.Finish(), "crashed");
            boxes = run.Boxes();
        }
        ASSERT_EQ(boxes.size(), 5) << boxes.join("\n").toStdString();
        QMap<QString, int> rows;
        for (const QString &table : damaged) {
            SCOPED_TRACE(table.toStdString());
            const QStringList said = boxes.filter("The table file \"" + data + table + "\" ");
            ASSERT_EQ(said.size(), 1) << boxes.join("\n").toStdString();
            const QRegularExpressionMatch counts = readBack.match(said[0]);
            ASSERT_TRUE(counts.hasMatch()) << said[0].toStdString();
            rows.insert(table, counts.captured(1).toInt());
            EXPECT_GT(rows[table], 0);
            EXPECT_LT(rows[table], counts.captured(2).toInt());
            EXPECT_TRUE(said[0].endsWith("and the table file has been written anew in its place.")) << said[0].toStdString();
            const QString kept = BesideOf(data, table, ".damaged-");
            ASSERT_FALSE(kept.isEmpty());
            EXPECT_EQ(BytesOf(data + kept), cut.value(table)) << "kept as it was";
            EXPECT_EQ(ModeOf(data + kept), mode_t(0600));
            ASSERT_TRUE(QFileInfo::exists(data + table)) << "written anew before the kill";
            hv::DataSet written;
            written.LoadFromFile(data + table);
            EXPECT_EQ(written.RecordCount(), rows[table]) << "with the rows read back";
            EXPECT_EQ(written.FileProperty("FromDamagedFile").toStdString(), "1");
            EXPECT_EQ(ModeOf(data + table), mode_t(0600)) << "in the mode of the file it came from";
        }
        {
            SCOPED_TRACE("the next start");
            TProgramRun next("window=close", as);
            ASSERT_TRUE(next.Started());
            EXPECT_EQ(next.Finish(), "0");
            EXPECT_FALSE(next.Was("wizard"));
            EXPECT_EQ(next.Window().toStdString(),
                      QString("sports 7, athletes %1, power zones 2, not read 0").arg(rows["athletes40.hvd"]).toStdString());
            EXPECT_EQ(next.Boxes(), QStringList());
            for (const QString &table : damaged) {
                EXPECT_EQ(RowsOf(data + table), rows[table]) << table.toStdString();
                EXPECT_EQ(ModeOf(data + table), mode_t(0600)) << table.toStdString();
            }
        }
        {
            SCOPED_TRACE("a damaged copy, and no table file");
            ASSERT_TRUE(QFile::remove(data + "exercises41.hvd"));
            const QString kept = BesideOf(data, "exercises41.hvd", ".damaged-");
            TProgramRun later("window=close", as);
            ASSERT_TRUE(later.Started());
            EXPECT_EQ(later.Finish(), "0");
            EXPECT_FALSE(later.Was("wizard"));
            const QStringList said = later.Boxes();
            ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
            EXPECT_TRUE(said[0].startsWith("Rows that are not in your diary were kept beside it")) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(kept + ": kept when its table file could not be read whole, and that table file "
                                                "is missing now. The diary lacks these " +
                                         QString::number(rows["exercises41.hvd"]) + " rows:"))
                << said[0].toStdString();
            EXPECT_FALSE(said[0].contains("athletes40.hvd.damaged-")) << "its table file is there";
        }
    }
}

// Exercises entered in the editor and saved, then edited (one twice), one moved to another day on
// the calendar and a new one entered; the window closed by a session end while another program
// holds the exercise and sets tables keeps their rows beside. The next start names each edited
// or moved exercise as the diary's held otherwise, with what differs there (the comment; the
// distance and what follows from it; the date), never as one the diary lacks; the set that
// followed its exercise to the new key is in the diary; the new exercise is lacking.
TEST_F(StartTablesAside, AnExerciseEditedAndKeptBesideIsNamedAsTheDiarysHeldOtherwise) {
    MakeDiary();
    {
        TProgramRun run("window=edit");
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("entered"));
        hvtest::HeldTableFiles other({data + "exercises41.hvd", data + "sets30.hvd"});
        ASSERT_TRUE(other.Holding());
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Finish(), "0");
    }
    const QString exercises = BesideOf(data, "exercises41.hvd", ".unsaved-");
    const QString sets = BesideOf(data, "sets30.hvd", ".unsaved-");
    ASSERT_FALSE(exercises.isEmpty());
    ASSERT_FALSE(sets.isEmpty());
    auto rowOf = [](int ADay) { return DateTimeToStr(EncodeDate(2015, 4, ADay) + 10 / 24.0) + ", Athlete1, Running, 1:00:00"; };
    TProgramRun next("window=close");
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(next.Finish(), "0");
    const QStringList boxes = next.Boxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    const QString box = boxes[0];
    for (const QString &part : {
             exercises + ": kept because the table file could not be written then: another program is writing it. The "
                         "diary lacks 1 of these 4 rows and holds the other 3 otherwise:",
             "\r\n    " + rowOf(1) + " (in the diary with another Comment)\r\n",
             // The distance typed anew changed what the editor works out from it too.
             "\r\n    " + rowOf(2) +
                 " (in the diary with distance 10, another Average, another Comment, another Points and another "
                 "PaceAverage)\r\n",
             "\r\n    " + rowOf(6) + " (in the diary with date " + DateTimeToStr(EncodeDate(2015, 4, 4) + 10 / 24.0) + ")",
             "\r\n    " + rowOf(3) + "\r\n",
             sets + ": kept because the table file could not be written then: another program is writing it. Every row "
                    "it holds is in the diary.",
         })
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << "\nin\n" << box.toStdString();
}

} // namespace start_tables_test
