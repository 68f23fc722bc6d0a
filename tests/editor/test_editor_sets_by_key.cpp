// The sets of one exercise read through the sets table's key index: the same rows, in the
// same order, as a filter on the key finds, whatever was done to the table in between.
#include "EditorFixture.h"
#include "editor/ExerciseSets.h"
#include "platform/dataset/DataSet.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

const QStringList kFields = {"exercise", "weight"};

// The table as the diary's sets table declares it, in part: key, name and weight.
void DeclareSets(hv::DataSet &ASets) {
    ASets.AddField("detailkey", hv::FieldType::LargeInt);
    ASets.AddField("exercise", hv::FieldType::String, 32);
    ASets.AddField("weight", hv::FieldType::Float);
    ASets.CreateDataSet();
}

void AddSet(hv::DataSet &ASets, const QVariant &AKey, const QString &AName, double AWeight = 0) {
    ASets.AppendRecord({AKey, AName, AWeight});
}

// What a filter on the key finds, read through a cursor of its own.
QList<QVariantList> Filtered(hv::DataSet &ASets, qlonglong AKey) {
    hv::DataSet rows;
    rows.CloneCursor(ASets, true);
    rows.SetFilter("detailkey = " + QString::number(AKey));
    rows.SetFiltered(true);
    QList<QVariantList> result;
    for (rows.First(); !rows.Eof(); rows.Next())
        result << QVariantList{rows.FieldByName("exercise")->Value(), rows.FieldByName("weight")->Value()};
    return result;
}

void GoTo(hv::DataSet &ASets, const QString &AName) {
    ASSERT_TRUE(ASets.Locate("exercise", AName)) << qPrintable(AName);
}

} // namespace

TEST(SetsByKey, MatchAFilterOnTheKeyAfterEveryChangeOfTheTable) {
    hv::DataSet sets;
    DeclareSets(sets);
    // Exercises' sets interleaved, and one set without an exercise.
    AddSet(sets, 1, "a1", 10);
    AddSet(sets, 2, "b1");
    AddSet(sets, 1, "a2", 20);
    AddSet(sets, QVariant(), "loose");
    AddSet(sets, 3, "c1");
    AddSet(sets, 1, "a3", 30);
    AddSet(sets, 2, "b2");
    const int savePoint = sets.SavePoint();

    const std::vector<std::pair<const char *, std::function<void(hv::DataSet &)>>> steps = {
        {"as loaded", [](hv::DataSet &) {}},
        {"a set appended", [](hv::DataSet &s) { AddSet(s, 2, "b3"); }},
        {"a set deleted", [](hv::DataSet &s) { GoTo(s, "a2"); s.Delete(); }},
        {"a set moved to another exercise",
         [](hv::DataSet &s) {
             GoTo(s, "a1");
             s.Edit();
             s.FieldByName("detailkey")->SetAsLargeInt(3);
             s.Post();
         }},
        {"a set's weight changed",
         [](hv::DataSet &s) {
             GoTo(s, "a3");
             s.Edit();
             s.FieldByName("weight")->SetAsFloat(35);
             s.Post();
         }},
        {"a set inserted before another",
         [](hv::DataSet &s) {
             GoTo(s, "b2");
             s.Insert();
             s.FieldByName("detailkey")->SetAsLargeInt(1);
             s.FieldByName("exercise")->SetAsString("a4");
             s.Post();
         }},
        {"the table's own cursor filtered and ordered by name",
         [](hv::DataSet &s) {
             s.SetIndexFieldNames("exercise");
             s.SetFilter("detailkey = 2");
             s.SetFiltered(true);
         }},
        {"the changes rolled back",
         [savePoint](hv::DataSet &s) {
             s.SetFiltered(false);
             s.SetIndexFieldNames("");
             s.SetSavePoint(savePoint);
         }},
        {"the table emptied", [](hv::DataSet &s) { s.EmptyDataSet(); }},
        {"sets added again", [](hv::DataSet &s) { AddSet(s, 1, "new"); }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step(sets);
        for (qlonglong key : {1, 2, 3, 4})
            EXPECT_EQ(ExerciseSetValues(&sets, key, kFields), Filtered(sets, key)) << "exercise " << key;
    }
    // The rolled-back table read its own sets again, not those of the last read.
    EXPECT_EQ(ExerciseSetValues(&sets, 1, {"exercise"}), QList<QVariantList>{{"new"}});
}

TEST(SetsByKey, AClosedOrMissingTableHasNone) {
    hv::DataSet sets;
    DeclareSets(sets);
    AddSet(sets, 1, "a1");
    ASSERT_EQ(ExerciseSetValues(&sets, 1, kFields).size(), 1);
    sets.Close();
    EXPECT_TRUE(ExerciseSetValues(&sets, 1, kFields).isEmpty());
    EXPECT_TRUE(ExerciseSetValues(nullptr, 1, kFields).isEmpty());
}

TEST_F(EditorTest, AnExerciseOpenedAgainShowsTheSetsTheDiaryHoldsNow) {
    AddExercise(7, EncodeDate(2024, 3, 4), 10, 2);
    AddExercise(8, EncodeDate(2024, 3, 5), 12, 1);
    main->SetActivePage(apLog);
    auto names = [](TfrmMaintenance &AForm) {
        QStringList result;
        hv::DataSet *rows = AForm.DetailDataSet();
        for (rows->First(); !rows->Eof(); rows->Next())
            result << rows->FieldByName("exercise")->AsString();
        return result;
    };
    ASSERT_TRUE(Master()->Locate("Key", 7));
    {
        auto form = Editor();
        form->LoadEntry();
        EXPECT_EQ(names(*form), QStringList({"Squat 0", "Squat 1"}));
    }
    // The diary changes between two opens: a set of the exercise goes, one comes, and
    // another exercise gets one more.
    ASSERT_TRUE(Sets()->Locate("detailkey;exercise", QVariantList{7, "Squat 0"}));
    Sets()->Delete();
    Sets()->AppendRecord({qlonglong(7), QStringLiteral("Lunge"), 0.0, 4, 8, 20.0});
    Sets()->AppendRecord({qlonglong(8), QStringLiteral("Row"), 0.0, 2, 6, 30.0});
    ASSERT_TRUE(Master()->Locate("Key", 7));
    auto form = Editor();
    form->LoadEntry();
    EXPECT_EQ(names(*form), QStringList({"Squat 1", "Lunge"}));
    hv::DataSet *rows = form->DetailDataSet();
    rows->Last();
    EXPECT_EQ(rows->FieldByName("detailkey")->AsLargeInt(), 7);
    EXPECT_EQ(rows->FieldByName("sets")->AsInteger(), 4);
    EXPECT_EQ(rows->FieldByName("reps")->AsInteger(), 8);
    EXPECT_DOUBLE_EQ(rows->FieldByName("weight")->AsFloat(), 20.0);
}
