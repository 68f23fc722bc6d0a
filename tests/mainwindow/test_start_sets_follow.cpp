// An exercise saved anew under a new key (its comment changed in the editor, or moved on the
// calendar) keeps its sets whichever of the two tables another program holds at the close, and
// when the program is killed between the two tables' saves: the next start shows the sets on the
// Sets page of the exercise the diary holds, and its box names the exercise as the diary's held
// otherwise. The close's own box says of the rows it kept what the next start says.
#include "StartTablesRuns.h"

namespace start_sets_follow_test {

using namespace start_tables_test;

// The set as the Sets page shows it under the exercise of that day and comment.
QString SetsPage(int ADay, const QString &AComment) { return QString("%1 %2: Squat 3 x 10").arg(ADay).arg(AComment); }

struct StartSetsFollow : StartTables {
    // The sets table as it is now.
    QStringList SetsKeys() {
        hv::DataSet sets;
        sets.LoadFromFile(data + "sets30.hvd");
        QStringList keys;
        for (sets.First(); !sets.Eof(); sets.Next())
            keys << sets.FieldByName("detailkey")->AsString();
        return keys;
    }
};

TEST_F(StartSetsFollow, AnExerciseSavedAnewKeepsItsSetsWhicheverTableWasNotSaved) {
    MakeDiary();
    {
        // Athlete1's run of 1 April, with a set of 3 x 10 squats, entered in the editor and saved.
        TProgramRun enter("window=enter");
        ASSERT_TRUE(enter.Started());
        ASSERT_EQ(enter.Finish(), "0");
    }
    const QStringList entered = SetsKeys();
    ASSERT_EQ(entered.size(), 1);
    const QMap<QString, QByteArray> diary = {{"exercises41.hvd", BytesOf(data + "exercises41.hvd")},
                                             {"sets30.hvd", BytesOf(data + "sets30.hvd")}};
    const QString movedFrom = DateTimeToStr(EncodeDate(2015, 4, 1) + 10 / 24.0);
    enum class End { SessionEnd, CloseBox, KilledBetweenSaves };
    struct Case {
        const char *what;
        const char *change;   // the child's script: "comment" (with how often) or "move"
        const char *held;     // the table file another program holds at the close
        End end;
        QString closeSays;    // the end of the close's box ("": none)
        QString startSays;    // a part of the next start's box ("": none)
        QString setsPage;     // what the next start's Sets page shows
    } cases[] = {
        {"the comment changed, the exercises held, a session end", "comment", "exercises41.hvd", End::SessionEnd, "",
         " (in the diary with another Comment)", SetsPage(1, "as entered")},
        {"moved on the calendar, the exercises held, the window closed", "move", "exercises41.hvd", End::CloseBox,
         "; the rows in it that the diary holds otherwise are in the diary as it holds them, not as they were kept, "
         "until they are changed again.",
         " (in the diary with date " + movedFrom + ")", SetsPage(1, "as entered")},
        {"the comment changed, the sets held, the window closed", "comment", "sets30.hvd", End::CloseBox,
         "; every row in it is in the diary.", "Every row it holds is in the diary.", SetsPage(1, "edited")},
        {"moved on the calendar, the sets held, a session end", "move", "sets30.hvd", End::SessionEnd, "",
         "Every row it holds is in the diary.", SetsPage(6, "as entered")},
        {"the comment changed twice, the exercises held, a session end", "comment;times=2", "exercises41.hvd",
         End::SessionEnd, "", " (in the diary with another Comment)", SetsPage(1, "as entered")},
        {"the comment changed twice, the sets held, a session end", "comment;times=2", "sets30.hvd", End::SessionEnd,
         "", "Every row it holds is in the diary.", SetsPage(1, "edited")},
        {"the comment changed, killed between the two saves", "comment", "exercises41.hvd", End::KilledBetweenSaves, "",
         "", SetsPage(1, "as entered")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList closing;
        // A kill meant for the moment between the two saves that comes too late finds the
        // exercises kept beside: the run is made again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            for (const QString &kept : QDir(data).entryList({"*.hvd.unsaved-*"}, QDir::Files))
                ASSERT_TRUE(QFile::remove(data + kept));
            for (auto it = diary.begin(); it != diary.end(); ++it)
                Write(data + it.key(), it.value());
            TProgramRun run(QString("window=%1%2").arg(c.change, c.end == End::CloseBox ? ";then=close" : ""));
            ASSERT_TRUE(run.Started());
            ASSERT_TRUE(run.WaitFor("entered"));
            hvtest::HeldTableFiles other({data + c.held});
            ASSERT_TRUE(other.Holding());
            if (c.end == End::CloseBox) {
                run.Mark("held");
            } else {
                run.Signal(SIGTERM);
            }
            if (c.end == End::KilledBetweenSaves) {
                // The sets are saved first; the exercises wait for the file another program holds.
                QDeadlineTimer deadline(hvtest::kWaitMs);
                while (SetsKeys() == entered && !deadline.hasExpired())
                    QThread::msleep(10);
                run.Signal(SIGKILL);
                EXPECT_EQ(run.Finish(), "crashed");
            } else {
                EXPECT_EQ(run.Finish(), "0");
            }
            other.Release();
            closing = run.Boxes();
            if (c.end != End::KilledBetweenSaves || BesideOf(data, c.held, ".unsaved-").isEmpty())
                break;
        }
        const QString kept = BesideOf(data, c.held, ".unsaved-");
        if (c.end == End::KilledBetweenSaves) {
            EXPECT_TRUE(kept.isEmpty()) << "killed before the exercises were kept beside";
            EXPECT_NE(SetsKeys(), entered) << "the sets were saved under the exercise's new key";
        } else {
            ASSERT_FALSE(kept.isEmpty());
        }
        if (c.closeSays.isEmpty()) {
            EXPECT_EQ(closing, QStringList());
        } else {
            ASSERT_EQ(closing.size(), 1) << closing.join("\n").toStdString();
            EXPECT_TRUE(closing[0].endsWith("The Halvoran Runvale names \"" + data + kept + "\" again when it next starts" +
                                            c.closeSays))
                << closing[0].toStdString();
        }

        TProgramRun next("window=sets");
        ASSERT_TRUE(next.Started());
        EXPECT_EQ(next.Finish(), "0");
        const QStringList boxes = next.Boxes();
        if (c.startSays.isEmpty()) {
            EXPECT_EQ(boxes, QStringList());
        } else {
            ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
            EXPECT_TRUE(boxes[0].contains(kept + ": ")) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(c.startSays)) << boxes[0].toStdString();
        }
        EXPECT_EQ(next.Sets().toStdString(), c.setsPage.toStdString());
    }
}

} // namespace start_sets_follow_test
