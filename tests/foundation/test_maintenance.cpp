// Entry-dialog base: the editor class registration, OK and Apply, the defaults a new
// entry is shown with, and the remembered detail records.
#include "foundation/HVCheckBox.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/registry/Registry.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Checks the maintenance-form base through a subclass that shows without a modal loop and records
// each save. The cases cover which class the factory builds, how OK and Apply decide whether to
// save and close, which registry defaults a new, favourite or opened entry starts from, and how
// detail rows are saved to and reloaded from numbered Sets subkeys. Every case writes under the
// two registry roots declared here. TearDown puts back the plain form class and delivers pending
// deferred deletes, so a registration or a closed form from one case does not reach the next.
const QString Defaults = "\\Software\\Halvoran\\RV3\\Defaults";
const QString Favourites = "\\Software\\Halvoran\\RV3\\Favourites";

// An editor that opens without a modal loop and counts its saves; like a real editor,
// a save leaves nothing to apply.
class TfrmTestEditor : public TfrmHVMaintenance {
public:
    explicit TfrmTestEditor(QWidget *AOwner = nullptr) : TfrmHVMaintenance(AOwner, "frmTestEditor") {}
    // Replaces the modal loop: the form is only shown and mrNone is returned at once, so the test
    // keeps control and presses OK or Apply itself.
    int ShowModal() override {
        show();
        return mrNone;
    }
    using TfrmHVMaintenance::LoadDetailDefaults;
    using TfrmHVMaintenance::SaveDetailDefaults;
    // One entry per SaveEntry call, holding the edit-mode flag it was given; a new entry saved
    // once gives {false}, an opened one {true}.
    QList<bool> saves;

protected:
    void SaveEntry(bool AEditMode) override {
        saves << AEditMode;
        // The state of Apply decides whether OK saves, as OkWithApplyDisabledSavesNothing shows,
        // so leaving it enabled would make the entry look unsaved.
        btnApply->setEnabled(false);
    }
};

// A sets table like the exercise editor's.
void MakeSets(hv::DataSet &ATable) {
    // Field order and types match the positional values AddSet appends; the string field is 32
    // characters wide.
    ATable.AddField("detailkey", hv::FieldType::Integer);
    ATable.AddField("time", hv::FieldType::DateTime);
    ATable.AddField("sets", hv::FieldType::Integer);
    ATable.AddField("weight", hv::FieldType::Float);
    ATable.AddField("exercise", hv::FieldType::String, 32);
    ATable.AddField("done", hv::FieldType::Boolean);
    ATable.CreateDataSet();
}

void AddSet(hv::DataSet &ATable, int ASet) {
    // Every field is derived from ASet so a reloaded row can be checked by its number: set 10
    // gives minute 10, weight 2.5 × 10 = 25.0, name "Squat 10" and done true (10 is even), while
    // detailkey is always 7.
    ATable.AppendRecord({7, EncodeTime(0, ASet % 60, 0, 0), ASet, 2.5 * ASet, QString("Squat %1").arg(ASet), ASet % 2 == 0});
}

QList<int> SetNumbers(hv::DataSet &ATable) {
    QList<int> numbers;
    // Walks from the first record to Eof, so the cursor ends past the last row; a caller reading
    // fields afterwards must move it again.
    for (ATable.First(); !ATable.Eof(); ATable.Next())
        numbers << ATable.FieldByName("sets")->AsInteger();
    return numbers;
}

class MaintenanceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // MaintenanceFormClass returns an assignable slot, so a case that registers TfrmTestEditor
        // must have it reset here or later factory calls would still build the test editor.
        MaintenanceFormClass() = MaintenanceClassOf<TfrmHVMaintenance>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(MaintenanceTest, EditorsAreCreatedOfTheRegisteredClass) {
    QWidget owner;
    // With no registration the factory builds the base class itself, parented to the given owner.
    TfrmHVMaintenance *plain = CreateMaintenanceForm(&owner);
    EXPECT_EQ(dynamic_cast<TfrmTestEditor *>(plain), nullptr);
    EXPECT_EQ(plain->parentWidget(), &owner);

    // After the assignment both calling the slot directly and CreateMaintenanceForm build the
    // registered subclass.
    MaintenanceFormClass() = MaintenanceClassOf<TfrmTestEditor>();
    TfrmHVMaintenance *editor = MaintenanceFormClass()(&owner);
    EXPECT_NE(dynamic_cast<TfrmTestEditor *>(editor), nullptr);
    EXPECT_NE(dynamic_cast<TfrmTestEditor *>(CreateMaintenanceForm(&owner)), nullptr);
    EXPECT_EQ(editor->parentWidget(), &owner);
}

TEST_F(MaintenanceTest, OkWithApplyDisabledSavesNothing) {
    auto *editor = new TfrmTestEditor;
    // With Apply disabled the entry counts as already saved, so OK only closes the form.
    editor->btnApply->setEnabled(false);
    editor->NewEntry("");
    editor->btnOK->click();
    EXPECT_TRUE(editor->saves.isEmpty());
    EXPECT_FALSE(editor->isVisible());

    // On a fresh editor Apply is enabled, so OK calls SaveEntry once with edit mode false and sets
    // mrOk.
    editor = new TfrmTestEditor;
    editor->NewEntry("");
    editor->btnOK->click();
    EXPECT_EQ(editor->saves, QList<bool>({false}));
    EXPECT_EQ(editor->ModalResult(), mrOk);
}

TEST_F(MaintenanceTest, ApplyKeepsANewEntryOpenAndClosesAnOpenedOne) {
    auto *fresh = new TfrmTestEditor;
    fresh->NewEntry("");
    // For a new entry Apply saves but leaves the form open for further changes; it is closed by
    // hand afterwards.
    fresh->btnApply->click();
    EXPECT_EQ(fresh->saves, QList<bool>({false}));
    EXPECT_TRUE(fresh->isVisible());
    fresh->close();

    auto *opened = new TfrmTestEditor;
    // OpenEntry switches to edit mode, where Apply behaves like OK: it saves with true, closes and
    // sets mrOk.
    opened->OpenEntry();
    EXPECT_TRUE(opened->EditMode());
    opened->btnApply->click();
    EXPECT_EQ(opened->saves, QList<bool>({true}));
    EXPECT_FALSE(opened->isVisible());
    EXPECT_EQ(opened->ModalResult(), mrOk);
}

TEST_F(MaintenanceTest, HeartEntryIsPreparedButNotShown) {
    auto *editor = new TfrmTestEditor;
    // Prepares heart-entry, new-entry state and title without showing anything, so the editor is
    // deleted directly rather than closed.
    editor->NewHeartEntry();
    EXPECT_TRUE(editor->HeartEntry());
    EXPECT_FALSE(editor->EditMode());
    EXPECT_EQ(editor->windowTitle(), "New Entry");
    EXPECT_FALSE(editor->isVisible());
    delete editor;
}

TEST_F(MaintenanceTest, NewEntriesGetPlainOrFavouriteDefaultsOpenedOnesNone) {
    // Both roots get a comment and a single remembered set under Sets\0, with 5 for plain and 9
    // for favourite, so each case shows which root was read.
    RegWriteString(Defaults, "edtComment", "plain");
    RegWriteString(Favourites + "\\Long run", "edtComment", "favourite");
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(Defaults + "\\Sets\\0", true));
    reg.WriteInteger("sets", 5);
    ASSERT_TRUE(reg.OpenKey(Favourites + "\\Long run\\Sets\\0", true));
    reg.WriteInteger("sets", 9);
    reg.CloseKey();

    // A name of only spaces falls back to the plain defaults; an opened entry loads nothing,
    // keeping the typed comment and the one set added before it.
    struct Case { const char *favourite; bool open; const char *comment; QList<int> sets; };
    for (const Case &c : {Case{"", false, "plain", {5}}, Case{"  ", false, "plain", {5}},
                          Case{"Long run", false, "favourite", {9}}, Case{"", true, "typed", {1}}}) {
        hv::DataSet sets;
        MakeSets(sets);
        AddSet(sets, 1);
        auto *editor = new TfrmTestEditor;
        auto *comment = new QLineEdit(editor->tabGeneral);
        comment->setObjectName("edtComment");
        comment->setText("typed");
        // Registers the line edit as a remembered control; its value is found in the registry
        // under its object name, edtComment.
        editor->chkSetAsDefault->ItemsToDefault()->Add()->SetComponent(comment);
        editor->chkSetAsDefault->SetStoreInRegistry(true);
        editor->chkSetAsDefault->SetRegistryPath(Defaults);
        // Favourite defaults are read from this root plus the favourite name, e.g. Favourites\Long
        // run.
        editor->chkSetAsDefault->FavouriteRegPath = Favourites;
        // The remembered sets are loaded into this table; the single set 1 added above is replaced
        // for a new entry and kept for an opened one.
        editor->SetDetailDataSet(&sets);
        if (c.open)
            editor->OpenEntry();
        else
            editor->NewEntry(c.favourite);
        EXPECT_EQ(comment->text(), c.comment) << c.favourite;
        EXPECT_EQ(SetNumbers(sets), c.sets) << c.favourite;
        editor->close();
        // Delivers the deferred deletes raised by the close before the next case builds another
        // editor on the same registry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MaintenanceTest, TwelveRememberedSetsComeBackWholeAndInOrder) {
    hv::DataSet sets;
    MakeSets(sets);
    for (int i = 0; i < 12; ++i)
        AddSet(sets, i);
    TfrmTestEditor editor;
    // Writes the twelve rows under Sets\0 to Sets\11; the extra row 99 then shows that a load
    // empties the table first rather than appending.
    editor.SaveDetailDefaults(&sets, Defaults);
    sets.EmptyDataSet();
    AddSet(sets, 99);
    editor.LoadDetailDefaults(&sets, Defaults);
    ASSERT_EQ(SetNumbers(sets), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    sets.First();
    // Index 10 is checked field by field so every column type survives the round trip, not just
    // sets.
    sets.MoveBy(10);
    EXPECT_EQ(sets.FieldByName("detailkey")->AsInteger(), 7);
    EXPECT_NEAR(sets.FieldByName("time")->AsDateTime(), EncodeTime(0, 10, 0, 0), 1e-9);
    EXPECT_DOUBLE_EQ(sets.FieldByName("weight")->AsFloat(), 25.0);
    EXPECT_EQ(sets.FieldByName("exercise")->AsString(), "Squat 10");
    EXPECT_TRUE(sets.FieldByName("done")->AsBoolean());
    // The load must leave controls enabled, so any disabling it does while filling the table has
    // to be undone.
    EXPECT_FALSE(sets.ControlsDisabled());
}

TEST_F(MaintenanceTest, SetsAreReadByNumberWhateverOrderTheStoreListsThem) {
    // Written out of order, and as text "10" and "11" would sort before "2", so getting 0 to 11
    // back shows keys are read by their number.
    for (int n : {11, 2, 10, 0, 1, 9, 3, 8, 4, 7, 5, 6}) {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(Defaults + "\\Sets\\" + QString::number(n), true));
        reg.WriteInteger("sets", n);
    }
    hv::DataSet sets;
    MakeSets(sets);
    TfrmTestEditor editor;
    editor.LoadDetailDefaults(&sets, Defaults);
    EXPECT_EQ(SetNumbers(sets), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(MaintenanceTest, AShorterSaveForgetsTheSetsBeyondIt) {
    hv::DataSet sets;
    MakeSets(sets);
    for (int i = 0; i < 12; ++i)
        AddSet(sets, i);
    TfrmTestEditor editor;
    editor.SaveDetailDefaults(&sets, Defaults);
    sets.EmptyDataSet();
    for (int i = 0; i < 3; ++i)
        AddSet(sets, 20 + i);
    editor.SaveDetailDefaults(&sets, Defaults);
    // The three-row save leaves only Sets\0 to Sets\2, so keys 3 to 11 from the longer save are
    // removed rather than reloaded later.
    EXPECT_EQ(RegGetKeyNames(Defaults + "\\Sets").size(), 3);
    editor.LoadDetailDefaults(&sets, Defaults);
    EXPECT_EQ(SetNumbers(sets), QList<int>({20, 21, 22}));
}

TEST_F(MaintenanceTest, AValueWithoutAFieldStopsTheLoadKeepingEarlierSets) {
    hv::DataSet sets;
    MakeSets(sets);
    for (int i = 0; i < 3; ++i)
        AddSet(sets, i);
    TfrmTestEditor editor;
    editor.SaveDetailDefaults(&sets, Defaults);
    // A value in Sets\1 that names no table field stops the load there: row 0 stays, rows 1 and 2
    // are not added, and the table is back in Browse with controls enabled.
    RegWriteString(Defaults + "\\Sets\\1", "nosuchfield", "x");
    editor.LoadDetailDefaults(&sets, Defaults);
    EXPECT_EQ(SetNumbers(sets), QList<int>({0}));
    EXPECT_EQ(sets.State(), hv::DataSetState::Browse);
    EXPECT_FALSE(sets.ControlsDisabled());
}

TEST_F(MaintenanceTest, InactiveOrMissingDetailTableIsLeftAlone) {
    hv::DataSet closed;
    MakeSets(closed);
    AddSet(closed, 1);
    // A closed table is neither written nor filled and a null table is accepted, so none of these
    // calls creates the Sets key.
    closed.Close();
    TfrmTestEditor editor;
    EXPECT_NO_THROW(editor.SaveDetailDefaults(&closed, Defaults));
    EXPECT_NO_THROW(editor.LoadDetailDefaults(&closed, Defaults));
    EXPECT_NO_THROW(editor.LoadDetailDefaults(nullptr, Defaults));
    EXPECT_FALSE(RegKeyExists(Defaults + "\\Sets"));
}
