// A received pair stays in its lane: its sets land only on its own exercises, and a receive
// that fails leaves every table it touched as it was, the sport, event and type lists too.
#include "OnlineFixture.h"

#include "dialogs/Form_Import.h"

#include <QFile>
#include <QLineEdit>

using hvtest::OnlineTest;

namespace {

// Collects every row's value of AField and sorts it, so two snapshots compare equal whatever order
// the rows are in. The walk goes through a cloned cursor rather than through ATable itself.
QStringList Column(hv::DataSet *ATable, const QString &AField) {
    QStringList values;
    hv::DataSet all;
    all.CloneCursor(*ATable, true);
    for (all.First(); !all.Eof(); all.Next())
        values << all.FieldByName(AField)->AsString();
    values.sort();
    return values;
}

} // namespace

class ExchangeLaneTest : public OnlineTest {
protected:
    // Every exercise and every send window falls in March 2014. The default hour of 12 is why
    // Bob's exercise below is expected as "2014-03-09 12:00".
    TDateTime March(int ADay, int AHour = 12) { return EncodeDateTime(2014, 3, ADay, AHour, 0, 0, 0); }
    // Sends the diary's exercises for AAthlete from 1 to 31 March into a pair in the home folder.
    // The tests reach the sets half of the pair by swapping the ".he1" extension for ".he2".
    QString WritePair(const QString &AAthlete, const QString &AName) {
        const QString file = hvtest::homeDir() + "/" + AName + ".he1";
        WriteExchangeFiles(master, detail, AAthlete, March(1), March(31), file);
        return file;
    }
    void Receive(const QString &AFile) {
        // The handler is queued before ShowImport opens the dialog. It then fills in the path and
        // presses OK, as a user would.
        Next<TfrmImport>([&](TfrmImport &f) {
            f.edtFile->setText(AFile);
            f.ClickButton(f.btnOK);
        });
        ShowImport();
    }
};

// The file carries only Ann's exercise. The receiving diary is emptied and then gets Bob's
// exercise, so Bob's key exists where the file is received but not in the file itself.
TEST_F(ExchangeLaneTest, SetsOfExercisesOutsideThePairAreSkippedAndCounted) {
    const qint64 ann = AddExercise("Ann", March(3, 10), "sent");
    AddSet(ann, "Squat", 10);
    const QString file = WritePair("Ann", "lanes");
    EmptyDiary();
    const qint64 bob = AddExercise("Bob", March(9), "kept");
    AddSet(bob, "Bench", 6);
    {
        // Two sets aimed at Bob's exercise of the receiving diary and one at no exercise.
        hv::DataSet sets;
        sets.LoadFromFile(ChangeFileExt(file, ".he2"));
        // Two rows name a key that is real in the receiving diary and one names a key found
        // nowhere. The test checks that none of the three lands, even on an exercise that does
        // exist.
        for (qint64 key : {bob, bob, qint64(1234567890)}) {
            sets.Append();
            sets.FieldByName("detailkey")->SetAsLargeInt(key);
            sets.FieldByName("exercise")->SetAsString("Planted");
            sets.FieldByName("reps")->SetAsInteger(99);
            sets.Post();
        }
        sets.SaveToFile(ChangeFileExt(file, ".he2"));
    }

    Receive(file);
    // Sets() rows read "key|exercise|reps". Ann's set is expected under the same key she had when
    // sent, beside Bob's untouched Bench set.
    QStringList expected{QString::number(bob) + "|Bench|6", QString::number(ann) + "|Squat|10"};
    expected.sort();
    EXPECT_EQ(Sets(), expected);
    EXPECT_EQ(Exercises(false), (QStringList{"Ann|2014-03-03 10:00|sent", "Bob|2014-03-09 12:00|kept"}));
    // The count is three, so the two rows aimed at Bob's existing exercise are counted as skipped
    // along with the one aimed at no exercise.
    EXPECT_EQ(hvtest::dialogs().lastText(), "3 sets were not received: their exercises are not in the file.");
}

TEST_F(ExchangeLaneTest, AFailedReceiveAddsNoSportEventOrType) {
    const qint64 key = AddExercise("Ann", March(3, 10), "sent");
    // Sport, event and group are set on the sent exercise so that receiving the file would bring
    // them into the sport, event and type lists.
    master->Edit();
    master->FieldByName("Sport")->SetAsString("Kayak");
    master->FieldByName("Event")->SetAsString("Regatta");
    master->FieldByName("Group")->SetAsString("Sprint");
    master->Post();
    AddSet(key, "Paddle", 10);
    const QString file = WritePair("Ann", "failing");
    {
        // The sets file's second row cannot be taken: its repetitions are not a number.
        hv::DataSet good;
        good.LoadFromFile(ChangeFileExt(file, ".he2"));
        hv::DataSet odd;
        // The copy keeps every field of the real sets file but makes "reps" a 16-character string,
        // so the text "ten" can be saved where a number belongs.
        for (hv::FieldDef def : good.FieldDefs()) {
            if (def.name == "reps") {
                def.type = hv::FieldType::String;
                def.size = 16;
            }
            odd.AddField(def);
        }
        odd.CreateDataSet();
        // The first row is valid and the second is not, so the receive fails only after a row it
        // could take. Everything that row touched must then be undone.
        for (const QString &reps : {QString("10"), QString("ten")}) {
            odd.Append();
            odd.FieldByName("detailkey")->SetAsLargeInt(key);
            odd.FieldByName("exercise")->SetAsString("Paddle");
            odd.FieldByName("reps")->SetAsString(reps);
            odd.Post();
        }
        odd.SaveToFile(ChangeFileExt(file, ".he2"));
    }
    EmptyDiary();
    AddExercise("Bob", March(4), "kept");
    // Snapshots taken after Bob's exercise is added. After the failed receive, every table must
    // match them exactly.
    const QStringList exercises = Exercises(), sets = Sets();
    const QStringList sports = Column(dm->cdsSport, "Sport"), events = Column(dm->cdsEvents, "Event"),
                      types = Column(dm->cdsTypes, "Type");

    Receive(file);
    EXPECT_EQ(hvtest::dialogs().lastText(), "A problem ocurred while importing the file.  Please contact Halvoran support.");
    EXPECT_EQ(Exercises(), exercises);
    EXPECT_EQ(Sets(), sets);
    EXPECT_EQ(Column(dm->cdsSport, "Sport"), sports);
    EXPECT_EQ(Column(dm->cdsEvents, "Event"), events);
    EXPECT_EQ(Column(dm->cdsTypes, "Type"), types);

    // The same pair with its sets file whole comes in with its new sport.
    QFile::remove(ChangeFileExt(file, ".he2"));
    Receive(file);
    EXPECT_TRUE(Column(dm->cdsSport, "Sport").contains("Kayak"));
    EXPECT_TRUE(Column(dm->cdsEvents, "Event").contains("Regatta"));
    EXPECT_TRUE(Column(dm->cdsTypes, "Type").contains("Sprint"));
}
