// In-place editors of the table view and the record navigator under it.
#include "DiaryTable.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridNavigator.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include "platform/ui/DateTimeEdit.h"
#include <QToolButton>
#include <QTreeView>

using namespace hv;

namespace {

// A sets table (time, amount, sets, reps, exercise) in a shown grid, every column edited.
struct SetsGrid : ::testing::Test {
    // Declared before grid, so it is destroyed after the grid that holds a pointer to it.
    std::unique_ptr<DataSet> ds = std::make_unique<DataSet>();
    Grid grid;
    GridTableView *view = nullptr;
    // Collects each value that the exercise column's OnEditValueChanged receives.
    QStringList written;

    void SetUp() override {
        // The fields start with exercise, but the view's columns are added in a different order
        // below.
        ds->AddField("exercise", FieldType::String, 32);
        ds->AddField("time", FieldType::Time);
        ds->AddField("sets", FieldType::Integer);
        ds->AddField("reps", FieldType::Integer);
        ds->AddField("weight", FieldType::Float);
        ds->CreateDataSet();
        ds->AppendRecord({"Squat", 0.0, 3, 10, 50.0});
        // Rows 1 and 2 start with a null time, and row 2's exercise ends in a space.
        ds->AppendRecord({"Lunge", QVariant(), 2, 12, 20.0});
        ds->AppendRecord({"Dips ", QVariant(), 4, 8, 0.0});
        ds->First();
        view = grid.AddTableView("vwSets");
        // The order of this array is the order of the view's columns, which is the order Enter and
        // Tab walk: time, weight, sets, reps, exercise.
        const struct { const char *name; GridEditor editor; } columns[] = {
            {"time", GridEditor::Time}, {"weight", GridEditor::FloatSpin}, {"sets", GridEditor::Spin},
            {"reps", GridEditor::Spin}, {"exercise", GridEditor::DropDown}};
        for (const auto &c : columns)
            view->Data().AddColumn(QStringLiteral("c") + c.name, c.name, c.name).editor = c.editor;
        // Editing and appending are both switched on before the dataset is attached.
        view->Data().editing = true;
        view->Data().appending = true;
        view->SetDataSet(ds.get());
        // These edit settings are made after SetDataSet and reached through ColumnByName.
        column("cweight").edit.decimals = 1;
        for (const char *count : {"csets", "creps"}) {
            column(count).edit.minValue = 0;
            column(count).edit.maxValue = 99;
        }
        GridColumn &names = column("cexercise");
        // The items are neither in order nor of one case, so sorted=true has something to reorder.
        names.edit.items = {"Squat", "bench Press", "Deadlift"};
        names.edit.sorted = true;
        names.OnEditValueChanged = [this](const GridColumn &, int, const QVariant &v) { written << v.toString(); };
        // Showing the grid and running the event loop gives the tree real geometry, which the
        // visualRect and mouse clicks in the tests need.
        grid.resize(600, 300);
        grid.show();
        QApplication::processEvents();
    }

    QTreeView *tree() const { return qobject_cast<QTreeView *>(view->TreeWidget()); }
    GridColumn &column(const char *AName) { return *view->Data().ColumnByName(AName); }
    int at(const char *AName) const { return view->Data().ColumnIndex(AName); }
    // Returns an empty string when no editor is open, so comparisons still work in that case.
    QString editingColumn() const {
        const int c = view->EditingColumn();
        return c < 0 ? QString() : view->Data().Column(c).name;
    }
    // Sends the key to the open editor if there is one and to the tree otherwise, then lets the
    // event loop handle it.
    void press(int AKey) {
        QWidget *target = view->ActiveEditor() ? view->ActiveEditor() : tree();
        QTest::keyClick(target, Qt::Key(AKey));
        QApplication::processEvents();
    }
    // Reads straight from the dataset by record and field index, bypassing the view's display
    // text.
    QVariant value(int ARow, const char *AField) const { return ds->ValueAt(ARow, ds->FieldByName(AField)->Index()); }
};

} // namespace

// A time typed into a cell is read whole when the cell's editing ends, however it ends; a text
// that is no time writes nothing.
TEST_F(SetsGrid, ATimeTypedIntoACellIsWrittenWhole) {
    // An end of 0 means finishing the edit by clicking another cell instead of pressing a key.
    struct Case { const char *keys; int end; QVariant expected; };
    const Case cases[] = {
        {"0:02:30", Qt::Key_Return, EncodeTime(0, 2, 30, 0)},
        {"1:05", Qt::Key_Tab, EncodeTime(1, 5, 0, 0)},
        {"0:45:09", 0, EncodeTime(0, 45, 9, 0)},   // 0: a click on another row
        {"7:75", Qt::Key_Return, QVariant()},
    };
    // Every case edits row 2, so the "7:75" case expects the 0:45:09 left by the case before it,
    // and the order of the cases matters.
    for (const Case &c : cases) {
        view->FocusDataRow(2);
        ASSERT_TRUE(view->ShowEditor(at("ctime")));
        auto *time = qobject_cast<hv::DateTimeEdit *>(view->ActiveEditor());
        ASSERT_TRUE(time);
        time->setFocus();
        QTest::keyClicks(time, QString::fromLatin1(c.keys));
        if (c.end != 0) {
            press(c.end);
        } else {
            // Aims at the centre of row 0's weight cell.
            const QRect other = tree()->visualRect(tree()->model()->index(0, at("cweight")));
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, other.center());
        }
        // PostEditor after the edit has already ended must not change the written value.
        view->PostEditor();
        QApplication::processEvents();
        if (c.expected.isValid())
            EXPECT_DOUBLE_EQ(value(2, "time").toDouble(), c.expected.toDouble()) << c.keys;
        else
            EXPECT_DOUBLE_EQ(value(2, "time").toDouble(), EncodeTime(0, 45, 9, 0)) << c.keys << " kept the time before";
    }
}

TEST_F(SetsGrid, EachEditorWritesItsKindOfValueIntoTheFocusedRow) {
    // Row 1's time is null, so the editor opens showing 00:00.
    view->FocusDataRow(1);
    ASSERT_TRUE(view->ShowEditor(at("ctime")));
    auto *time = qobject_cast<hv::DateTimeEdit *>(view->ActiveEditor());
    ASSERT_TRUE(time);
    EXPECT_EQ(time->time(), QTime(0, 0));
    time->setTime(QTime(0, 2, 30));
    view->PostEditor();
    EXPECT_DOUBLE_EQ(value(1, "time").toDouble(), EncodeTime(0, 2, 30, 0));

    ASSERT_TRUE(view->ShowEditor(at("cweight")));
    auto *weight = qobject_cast<QDoubleSpinBox *>(view->ActiveEditor());
    ASSERT_TRUE(weight);
    EXPECT_EQ(weight->decimals(), 1);
    weight->setValue(22.5);
    // Opening a second cell writes the weight editor's value into the row before the new editor
    // appears.
    ASSERT_TRUE(view->ShowEditor(at("creps")));   // opening another cell writes the open one
    EXPECT_DOUBLE_EQ(value(1, "weight").toDouble(), 22.5);
    auto *reps = qobject_cast<QSpinBox *>(view->ActiveEditor());
    ASSERT_TRUE(reps);
    EXPECT_EQ(reps->maximum(), 99);
    reps->setValue(15);
    view->PostEditor();
    EXPECT_EQ(value(1, "reps").toInt(), 15);

    // The list shows sorted whatever the case, keeps the items' own order, and takes new text.
    ASSERT_TRUE(view->ShowEditor(at("cexercise")));
    auto *list = qobject_cast<QComboBox *>(view->ActiveEditor());
    ASSERT_TRUE(list);
    // The row's value "Lunge" is shown even though it is not one of the items.
    EXPECT_EQ(list->currentText(), "Lunge");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    EXPECT_EQ(shown, QStringList({"bench Press", "Deadlift", "Squat"}));
    // The 32 comes from the String field's size given in SetUp.
    EXPECT_EQ(list->lineEdit()->maxLength(), 32) << "the field's size";
    list->setEditText("Kettlebell Swing");
    view->PostEditor();
    EXPECT_EQ(value(1, "exercise").toString(), "Kettlebell Swing");
    EXPECT_EQ(written, QStringList({"Kettlebell Swing"}));
    // Typed text is written to the row but is not added to the item list, and the list keeps its
    // unsorted order.
    EXPECT_EQ(column("cexercise").edit.items.first(), "Squat");

    // Escape drops the change; an editor closed unchanged writes nothing.
    ASSERT_TRUE(view->ShowEditor(at("cexercise")));
    qobject_cast<QComboBox *>(view->ActiveEditor())->setEditText("Row");
    // After cancelling, reopening and posting unchanged must leave both the field and written as
    // they were.
    view->CancelEditor();
    ASSERT_TRUE(view->ShowEditor(at("cexercise")));
    view->PostEditor();
    EXPECT_EQ(value(1, "exercise").toString(), "Kettlebell Swing");
    EXPECT_EQ(written.size(), 1);
    EXPECT_FALSE(view->Editing());
}

TEST_F(SetsGrid, EnterAndTabWalkTheCellsRowByRowAndStopAtTheLast) {
    view->FocusDataRow(0);
    ASSERT_TRUE(view->ShowEditor(at("creps")));
    qobject_cast<QSpinBox *>(view->ActiveEditor())->setValue(11);
    // Return writes the reps value and moves the editor to the next column, exercise.
    press(Qt::Key_Return);
    EXPECT_EQ(value(0, "reps").toInt(), 11);
    EXPECT_EQ(editingColumn(), "cexercise");
    press(Qt::Key_Tab);
    EXPECT_EQ(editingColumn(), "ctime");
    EXPECT_EQ(view->FocusedDataRow(), 1) << "past the last column: the next row's first";
    press(Qt::Key_Backtab);
    EXPECT_EQ(editingColumn(), "cexercise");
    EXPECT_EQ(view->FocusedDataRow(), 0);

    view->FocusDataRow(2);
    ASSERT_TRUE(view->ShowEditor(at("cexercise")));
    // Return on the last row's last cell closes the editor without appending a row.
    press(Qt::Key_Return);
    EXPECT_FALSE(view->Editing()) << "the last cell of the last row";
    EXPECT_EQ(view->FocusedDataRow(), 2);
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(SetsGrid, ARowAddedAndLeftEmptyIsTakenBackButNotOnceFilledIn) {
    view->FocusDataRow(0);
    // AppendRow returns the new record's data row index, here 3 after the three fixture rows.
    EXPECT_EQ(view->AppendRow(true), 3);
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(view->FocusedDataRow(), 3);
    EXPECT_EQ(editingColumn(), "ctime") << "a new row's first cell";
    EXPECT_TRUE(view->HasUntouchedRow());

    // Another add replaces it; leaving its editor unchanged keeps it untouched.
    EXPECT_EQ(view->AppendRow(true), 3);
    EXPECT_EQ(ds->RecordCount(), 4);
    view->PostEditor();
    EXPECT_TRUE(view->DropUntouchedRow());
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(value(2, "exercise").toString(), "Dips ");

    // Down on the last row appends; a value written makes the row stay.
    view->FocusDataRow(2);
    tree()->setFocus();
    // Down from the last row appends a row and opens an editor on its first column, time.
    press(Qt::Key_Down);
    ASSERT_EQ(ds->RecordCount(), 4);
    qobject_cast<hv::DateTimeEdit *>(view->ActiveEditor())->setTime(QTime(0, 1, 0));
    press(Qt::Key_Return);
    EXPECT_FALSE(view->HasUntouchedRow());
    EXPECT_FALSE(view->DropUntouchedRow());
    EXPECT_EQ(ds->RecordCount(), 4);

    // A table emptied elsewhere forgets the row it had added.
    view->AppendRow(true);
    // Once the table is emptied and refilled, the remembered row no longer exists, so nothing is
    // dropped and the single record stays.
    ds->EmptyDataSet();
    ds->AppendRecord({"Row", 0.0, 1, 1, 1.0});
    EXPECT_FALSE(view->DropUntouchedRow());
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST_F(SetsGrid, TheNavigatorShowsItsButtonsAndTheOwnerMayTakeOverAClick) {
    GridNavigator nav(view);
    nav.ShowOnly({nbInsert, nbDelete});
    nav.SetButtonHint(nbInsert, "Insert a new row (press INSERT key)");
    nav.show();
    for (int i = 0; i < nbButtonCount; ++i)
        EXPECT_EQ(nav.Button(i)->isVisible(), i == nbInsert || i == nbDelete) << i;
    EXPECT_EQ(nav.Button(nbInsert)->toolTip(), "Insert a new row (press INSERT key)");

    // Insert adds above the focused row unless the owner does otherwise.
    view->FocusDataRow(1);
    nav.Button(nbInsert)->click();
    ASSERT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(value(2, "exercise").toString(), "Lunge");
    EXPECT_TRUE(value(1, "exercise").isNull());
    QList<int> clicked;
    // Only Insert is claimed by the owner, so Delete still runs its normal confirmation and
    // removal.
    nav.OnButtonClick = [&](int AIndex, bool &ADone) {
        clicked << AIndex;
        ADone = AIndex == nbInsert;
    };
    view->CancelEditor();
    tree()->setFocus();
    // The Insert key goes through OnButtonClick just as a button click does.
    press(Qt::Key_Insert);
    EXPECT_EQ(clicked, QList<int>({nbInsert}));
    EXPECT_EQ(ds->RecordCount(), 4) << "the owner took the click";

    // Delete asks first; No keeps the row, Yes removes it.
    hvtest::dialogs().answer(mrNo);
    press(Qt::Key_Delete);
    EXPECT_EQ(hvtest::dialogs().lastText(), "Delete record?");
    EXPECT_EQ(ds->RecordCount(), 4);
    hvtest::dialogs().answer(mrYes);
    nav.ClickButton(nbDelete);
    EXPECT_EQ(ds->RecordCount(), 3);
    // Three clicks were seen: the Insert key, the Delete key and ClickButton(nbDelete).
    EXPECT_EQ(clicked.size(), 3);
}
