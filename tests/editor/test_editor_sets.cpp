// The exercise editor's sets page, its printed text, favourites, categories, the race
// fields, the user field labels, new list entries, the Custom page's layout menu, and times
// typed into the sets.
#include "EditorFixture.h"
#include "editor/ExerciseSets.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVPageControl.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/GridView.h"
#include "platform/registry/Registry.h"
#include "support/CellTyping.h"
#include "support/TypingWays.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include "platform/ui/DateTimeEdit.h"
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <optional>

namespace editor_sets_test {

namespace {

// Registry key under which each favourite is stored as a subkey named after it.
const QString kFavourites = "\\Software\\Halvoran\\RV3\\Favourites\\Entry";

QStringList ValueNames(const QString &AKey) {
    hv::Registry reg;
    // A key that cannot be opened gives an empty list instead of failing.
    return reg.OpenKeyReadOnly(AKey) ? reg.GetValueNames() : QStringList();
}

QStringList Exercises(hv::DataSet *ASets) {
    QStringList names;
    hv::DataSet rows;
    // The names are read through a cloned cursor, so walking the rows leaves the form's own
    // dataset position where it was.
    rows.CloneCursor(*ASets, true);
    for (rows.First(); !rows.Eof(); rows.Next())
        names << rows.FieldByName("exercise")->AsString();
    return names;
}

QString ColumnName(hv::GridTableView *AView, int AColumn) {
    // A negative column, as EditingColumn gives when no cell is being edited, yields an empty
    // name.
    return AColumn < 0 ? QString() : AView->Data().Column(AColumn).name;
}

} // namespace

TEST_F(EditorTest, TheSetsPageStartsOneEmptyRowInItsTimeCellAndInsertAppends) {
    auto form = Editor();
    form->ClearEntry();
    form->resize(800, 600);
    form->show();
    hv::DataSet *sets = form->DetailDataSet();
    form->tabMaintenance->setCurrentWidget(form->tabSets);
    QApplication::processEvents();
    ASSERT_EQ(sets->RecordCount(), 1);
    // Showing the sets page opens its single empty row with the editor already in the time cell.
    EXPECT_EQ(ColumnName(form->vwSets, form->vwSets->EditingColumn()), "vwSetstime");
    EXPECT_TRUE(qobject_cast<hv::DateTimeEdit *>(form->vwSets->ActiveEditor()));
    form->tabMaintenance->setCurrentIndex(0);
    form->tabMaintenance->setCurrentWidget(form->tabSets);
    // Switching away and back must not add a second empty row.
    EXPECT_EQ(sets->RecordCount(), 1) << "showing the page again adds none";

    // An empty row nobody filled in is not kept as a set.
    form->PostSets();
    // Posting drops a row nobody filled in, leaving the table empty.
    EXPECT_EQ(sets->RecordCount(), 0);

    for (const char *name : {"Squat", "Lunge", "Row"})
        sets->AppendRecord({0, name, 0.0, 3, 10, 20.0});
    form->vwSets->FocusDataRow(0);
    // Insert is pressed with the first row focused, but the new row still goes to the end, so
    // focus lands on row 3 of four.
    form->vwSetsNavigator->Button(hv::nbInsert)->click();
    ASSERT_EQ(sets->RecordCount(), 4);
    EXPECT_EQ(form->vwSets->FocusedDataRow(), 3) << "appended at the end, not above row 1";
    EXPECT_EQ(Exercises(sets), (QStringList{"Squat", "Lunge", "Row", ""}));
    EXPECT_EQ(form->vwSetsNavigator->Button(hv::nbInsert)->toolTip(), "Insert a new row (press INSERT key)");
    EXPECT_EQ(form->vwSetsNavigator->Button(hv::nbDelete)->toolTip(), "Delete the selected row (press DELETE key)");
    EXPECT_FALSE(form->vwSetsNavigator->Button(hv::nbFirst)->isVisible());

    // Typing into the new row's cells keeps it; Enter walks on to the next cell.
    auto *time = qobject_cast<hv::DateTimeEdit *>(form->vwSets->ActiveEditor());
    ASSERT_TRUE(time);
    time->setTime(QTime(0, 2, 30));
    // Return commits the typed time and moves editing to the weight column. The row then survives
    // PostSets because its time is no longer empty.
    QTest::keyClick(time, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ColumnName(form->vwSets, form->vwSets->EditingColumn()), "vwSetsweight");
    form->PostSets();
    ASSERT_EQ(sets->RecordCount(), 4);
    sets->Last();
    EXPECT_DOUBLE_EQ(sets->FieldByName("time")->AsFloat(), EncodeTime(0, 2, 30, 0));

    // "&Remove" asks first; No keeps the row.
    form->vwSets->FocusDataRow(1);
    // The answer is queued before the click, so the confirmation box gets No and the row count
    // stays at four.
    hvtest::dialogs().answer(mrNo);
    form->btnSetsDelete->click();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Delete Record?");
    EXPECT_EQ(sets->RecordCount(), 4);
    hvtest::dialogs().answer(mrYes);
    form->btnSetsDeleteClick();
    EXPECT_EQ(Exercises(sets), (QStringList{"Squat", "Row", ""}));
    sets->EmptyDataSet();
    const int asked = hvtest::dialogs().shown.size();
    // Once the table is empty, Delete shows no question, so the count of shown dialogs does not
    // change.
    form->btnSetsDeleteClick();
    EXPECT_EQ(hvtest::dialogs().shown.size(), asked) << "an empty table asks nothing";
}

TEST_F(EditorTest, TheExerciseListIsBuiltInUntilANewNameStartsTheSettingsList) {
    const QStringList builtIn = BuiltInSetsExercises();
    // The built-in list has 39 names. Some keep a trailing blank, such as "Dips " and "Pull-ups ",
    // and the editor's list must keep it too.
    ASSERT_EQ(builtIn.size(), 39);
    EXPECT_EQ(builtIn[6], "Dips ");
    EXPECT_EQ(builtIn[27], "Pull-ups ");

    auto form = Editor();
    form->ClearEntry();
    form->resize(800, 600);
    form->show();
    form->tabMaintenance->setCurrentWidget(form->tabSets);
    QApplication::processEvents();
    EXPECT_EQ(form->SetsExercises(), builtIn);
    const int exercise = form->vwSets->Data().ColumnIndex("vwSetsexercise");
    ASSERT_TRUE(form->vwSets->EditCell(0, exercise));
    auto *list = qobject_cast<QComboBox *>(form->vwSets->ActiveEditor());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 39);
    EXPECT_EQ(list->itemText(0), "Bench Press");
    EXPECT_EQ(list->itemText(38), "Wrist Curl");
    EXPECT_NE(list->findText("Dips "), -1) << "the blank is kept";
    // The combo shows the names sorted, checked by comparing the positions of two entries.
    EXPECT_LT(list->findText("Dumbell Flyes"), list->findText("Hack Squat")) << "shown sorted";

    // A known name writes nothing; a new one joins the list and starts the settings' list.
    list->setEditText("Squat");
    form->vwSets->PostEditor();
    // A name already in the list writes no settings key.
    EXPECT_FALSE(RegKeyExists(SetsExercisesKey));
    ASSERT_TRUE(form->vwSets->EditCell(0, exercise));
    qobject_cast<QComboBox *>(form->vwSets->ActiveEditor())->setEditText("Kettlebell Swing");
    form->vwSets->PostEditor();
    // A new name is stored as a value name with an empty string, and it is added to the list shown
    // on the open page, making 40 entries.
    EXPECT_EQ(ValueNames(SetsExercisesKey), QStringList{"Kettlebell Swing"});
    EXPECT_EQ(RegReadString(SetsExercisesKey, "Kettlebell Swing", "x"), "");
    EXPECT_EQ(form->SetsExercises().size(), 40);

    form->tabMaintenance->setCurrentIndex(0);
    form->tabMaintenance->setCurrentWidget(form->tabSets);
    // Once the settings list exists, showing the page again offers only that list, not the
    // built-in names.
    EXPECT_EQ(form->SetsExercises(), QStringList{"Kettlebell Swing"});
    EXPECT_EQ(Exercises(form->DetailDataSet()), QStringList{"Kettlebell Swing"});
}

TEST(ExercisePrint, SetLinesLeaveOutWhatIsNotThere) {
    const hv::FormatSettings fs = hv::formatSettings();
    const struct {
        int sets, reps;
        double weight;
        TDateTime time;
        const char *line;
    } cases[] = {
        {3, 10, 50, 0, "1)  3 sets  x  10 reps of 50 Squat"},
        {0, 12, 0, 0, "1)  12 reps of Squat"},
        {4, 0, 0, 0, "1)  4 sets of Squat"},
        {0, 0, 0, 0, "1)  Squat"},
        {1, 5, 0.4, 0, "1)  1 sets  x  5 reps of Squat"},   // rounds to 0: left out
        {1, 5, 22.5, 0, "1)  1 sets  x  5 reps of 22.5 Squat"},
        {2, 8, 0, EncodeTime(0, 2, 30, 0), "1)  2 sets  x  8 reps of Squat in 00:02:30"},
        {2, 8, 0, 1.0, "1)  2 sets  x  8 reps of Squat"},  // a whole day has no time part
    };
    for (const auto &c : cases) {
        TSetLine set{c.sets, c.reps, c.weight, "Squat", c.time};
        EXPECT_EQ(SetLineText(1, set, fs), QString::fromLatin1(c.line)) << c.line;
    }
}

TEST(ExercisePrint, TheWholeTextHasItsHeaderNamesCommentAndSets) {
    TExercisePrint e;
    e.Date = EncodeDate(2024, 3, 5);
    // Only the time of day is printed; the 1 March date part of Time is not used.
    e.Time = EncodeDate(2024, 3, 1) + EncodeTime(18, 15, 0, 0);
    e.Duration = EncodeTime(1, 5, 0, 0);
    e.Athlete = "Ann";
    e.Sport = "Running";
    e.Event = "";
    e.ExerciseType = "Strength";
    e.Comment = "legs\r\nfelt strong";
    e.Sets = {{3, 10, 50, "Squat", 0}, {0, 12, 0, "Lunge", EncodeTime(0, 1, 0, 0)}};
    // The expected text runs: the header, two blanks, one line per field (an empty Event still
    // prints its label), a blank, the comment split at its CRLF, two blanks, then the sets
    // separated by a blank line.
    const QStringList expected = {"Halvoran Runvale Exercise", "", "",
                                  "Date : 05/03/2024", "Time : 18:15:00", "Duration : 01:05:00",
                                  "Athlete : Ann", "Sport : Running", "Event : ", "Exercise Type : Strength",
                                  "", "Comment : ", "legs", "felt strong",
                                  "", "", "1)  3 sets  x  10 reps of 50 Squat", "", "2)  12 reps of Lunge in 00:01:00"};
    EXPECT_EQ(ExercisePrintLines(e, hv::formatSettings()), expected);
}

TEST_F(EditorTest, PrintAndPreviewHandTheTextOfTheFormOn) {
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Ann", "Running");
    form->DetailDataSet()->AppendRecord({0, "Squat", 0.0, 3, 10, 50.0});
    const QStringList lines = form->PrintLines();
    EXPECT_EQ(lines.first(), "Halvoran Runvale Exercise");
    EXPECT_TRUE(lines.contains("Athlete : Ann"));
    // The form's set appears last, in the same format SetLineText produces.
    EXPECT_EQ(lines.last(), "1)  3 sets  x  10 reps of 50 Squat");
}

TEST_F(EditorTest, AFavouriteStoresTheEntryAndItsSetsUnderItsTrimmedName) {
    int refreshed = 0;
    // Counts the notifications, to show that only a stored favourite triggers one.
    TfrmMain::Hooks().FavouritesChanged << [&refreshed] { ++refreshed; };
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Bob", "Swimming");
    form->edtDistance->setValue(1500);
    form->edtComments->setPlainText("hill reps");
    form->DetailDataSet()->AppendRecord({0, "Kick", 0.0, 2, 12, 0.0});
    form->DetailDataSet()->AppendRecord({0, "Pull", 0.0, 4, 8, 0.0});

    // The name comes from the favourites dialog; blank and backslash names store nothing.
    QString typed;
    TfrmMain::Hooks().NewFavouriteName = [&typed] { return typed; };
    // The all-blank name and the name with a backslash store nothing. The backslash brings a
    // warning. "  Hill Reps" is stored trimmed.
    for (const char *name : {"   ", "a\\b", "  Hill Reps"}) {
        typed = QString::fromLatin1(name);
        form->dxmFavouritesAddClick();
    }
    EXPECT_TRUE(hvtest::dialogs().texts().join("|").contains("backslash"));
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kFavourites));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Hill Reps"});
    const QString key = kFavourites + "\\Hill Reps";
    EXPECT_EQ(RegReadString(key, "cbxSport", ""), "Swimming");
    EXPECT_DOUBLE_EQ(RegReadFloat(key, "edtDistance", 0), 1500);
    // Each set is stored under its own numbered Sets subkey, in table order.
    EXPECT_EQ(RegReadString(key + "\\Sets\\0", "exercise", ""), "Kick");
    EXPECT_EQ(RegReadString(key + "\\Sets\\1", "exercise", ""), "Pull");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(form->dxmFavouritesListGetData(), QStringList{"Hill Reps"});

    // Choosing it replaces the sets and sets every listed component; one the favourite
    // lacks gets the loader's default.
    EXPECT_EQ(RegReadString(key, "edtComments", ""), "hill reps");
    {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(key, false));
        // The stored comment is removed, so loading must fall back to the loader's default rather
        // than keep the other form's text.
        reg.DeleteValue("edtComments");
    }
    auto other = Editor();
    other->ClearEntry();
    Choose(*other, "Ann", "Running");
    other->edtComments->setPlainText("to be replaced");
    other->DetailDataSet()->AppendRecord({0, "Row", 0.0, 1, 1, 0.0});
    other->dxmFavouritesListClick("Hill Reps");
    EXPECT_EQ(other->cbxSport->currentText(), "Swimming");
    EXPECT_EQ(other->cbxPerson->currentText(), "Bob");
    EXPECT_DOUBLE_EQ(other->edtDistance->value(), 1500);
    // The other form's "to be replaced" comment is cleared, and its Row set is replaced by the
    // favourite's two sets.
    EXPECT_EQ(other->edtComments->toPlainText(), "");
    EXPECT_EQ(Exercises(other->DetailDataSet()), (QStringList{"Kick", "Pull"}));
}

TEST_F(EditorTest, CategoriesShowTheirPictureAndTheRenamedCaptions) {
    const int images[] = {30, 44, 42, 45, 41, 46, 43};
    for (int tag = 0; tag <= 6; ++tag)
        EXPECT_EQ(CategoryImageIndex(tag), images[tag]) << tag;
    // A tag outside 0–6 gets picture 30, the same as tag 0.
    EXPECT_EQ(CategoryImageIndex(9), 30);

    Options.ExerciseCategoryGreen = "Long Rides";
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Ann", "Running");
    form->LoadCategoryCaptions();
    // Renaming the green category changes the caption of command 4.
    EXPECT_EQ(form->dxmCategoryCommands[4]->text(), "Long Rides");
    for (int tag = 0; tag <= 6; ++tag) {
        form->dxmCategoryCommands[tag]->trigger();
        EXPECT_EQ(form->CategoryImage(), images[tag]) << tag;
    }
    form->dxmCategoryCommands[0]->trigger();
    // Command 0 sets the category value to 0, and the saved master row's flag matches it.
    EXPECT_EQ(form->CategoryValue(), 0);
    form->SaveEntry(false);
    ASSERT_EQ(Keys().size(), 1);
    EXPECT_EQ(Tables()->cdsMasterFlag->AsInteger(), 0);
    // Options is restored at the end so later tests see the default caption.
    Options.ExerciseCategoryGreen = "Green Category";
}

TEST_F(EditorTest, TheRaceBoxNamesTheFormAndEnablesTheRaceFieldsWhoseValuesAreAlwaysSaved) {
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Ann", "Running");
    auto raceFields = [&form] {
        QList<QWidget *> fields;
        for (QWidget *w : form->edtCustomNumber)
            fields << w;
        for (QWidget *w : form->edtCustomDuration)
            fields << w;
        // The race fields are every custom number and duration field plus custom texts 1 and 3,
        // twelve in all.
        fields << form->edtCustomText[1] << form->edtCustomText[3];
        return fields;
    };
    ASSERT_EQ(raceFields().size(), 12);
    form->chkRace->click();
    EXPECT_EQ(form->windowTitle(), "Race");
    for (QWidget *w : raceFields())
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    form->edtCustomNumber[0]->setValue(3);
    form->chkRace->click();
    EXPECT_EQ(form->windowTitle(), "Exercise");
    for (QWidget *w : raceFields())
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Custom texts 0, 2 and 4 are equipment fields and stay enabled when Race is off.
    for (int i : {0, 2, 4})
        EXPECT_TRUE(form->edtCustomText[i]->isEnabled()) << "equipment";
    form->SaveEntry(false);
    ASSERT_EQ(Keys().size(), 1);
    // The race number typed while Race was on is saved after Race is turned off and its fields are
    // disabled.
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexCustomNumber1->AsFloat(), 3);
}

TEST_F(EditorTest, UserLabelsTakeWhatIsTypedBlanksTheirDefaultAndCancelKeepsThem) {
    auto form = Editor();
    struct Case { int field; QString typed; int result; QString label; } cases[] = {
        {1, "  ", mrOk, "Custom Number"}, {2, "", mrOk, "Custom Time"}, {3, " ", mrOk, "Custom Text"},
        {1, " Laps ", mrOk, " Laps "}, {1, "", mrCancel, " Laps "}};
    for (const Case &c : cases) {
        hvtest::dialogs().answerText(c.typed, c.result);
        if (c.field == 1)
            form->lblRenameCustom1Click();
        else if (c.field == 2)
            form->lblRenameCustom2Click();
        else
            form->lblRenameCustom3Click();
        QLabel *labels[] = {form->lblUserNumber, form->lblUserTime, form->lblUserText};
        QString *options[] = {&Options.CustomNumberLabel, &Options.CustomTimeLabel, &Options.CustomTextLabel};
        EXPECT_EQ(labels[c.field - 1]->text(), c.label) << c.typed.toStdString();
        EXPECT_EQ(*options[c.field - 1], c.label);
    }
    EXPECT_EQ(hvtest::dialogs().shown.first().caption, "Custom Number Label");
    EXPECT_EQ(hvtest::dialogs().shown.first().text, "Please enter new label");
    // The labels are reset afterwards because Options outlives this test.
    Options.CustomNumberLabel = "Number";
    Options.CustomTimeLabel = "Time";
    Options.CustomTextLabel = "Text";
}

TEST_F(EditorTest, ANewListEntryIsSelectedOnlyWhenItsTableHoldsIt) {
    QList<int> reloaded;
    int tabs = 0;
    QString next;
    TfrmMain::Hooks().NewListEntry = [this, &next](int AKind) {
        // The double stores athletes (and nothing else) as their editors would.
        if (AKind == 0 && !next.trimmed().isEmpty())
            Add(dm->cdsUser, "Name", next);
        return next;
    };
    TfrmMain::Hooks().ReloadFilterList = [&reloaded](int AList) { reloaded << AList; };
    TfrmMain::Hooks().DoAthleteTabs = [&tabs] { ++tabs; };
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Bob", "Running");

    next = "Zoe";
    form->cbxPersonAdd();
    EXPECT_EQ(form->cbxPerson->currentText(), "Zoe");
    // A new athlete reloads filter list 2 and redoes the athlete tabs once.
    EXPECT_EQ(reloaded, QList<int>{2});
    EXPECT_EQ(tabs, 1);

    next = "";
    form->cbxPersonAdd();
    // An empty name leaves the person box with no selection.
    EXPECT_EQ(form->cbxPerson->currentIndex(), -1) << "a blank name clears the choice";

    // A sport the table lacks afterwards (not saved) leaves the box as it was.
    next = "Rowing";
    form->cbxSport->setCurrentIndex(0);   // the "add" entry, as the user picks it
    form->cbxSportAdd();
    // Rowing is missing from the sports table, so the box goes back to Running with no reload and
    // no tab refresh.
    EXPECT_EQ(form->cbxSport->currentText(), "Running");
    EXPECT_EQ(reloaded, QList<int>{2});
    EXPECT_EQ(tabs, 1);
}

TEST_F(EditorTest, MoveAndLockFieldsSwapAndLockingOrdersTheTabsByPlace) {
    // Positions are ordered by row, then left to right. (20,10) is index 1, (200,10) is index 0,
    // and (5,50), lower down, is index 2.
    EXPECT_EQ(TabOrderByPosition({QPoint(200, 10), QPoint(20, 10), QPoint(5, 50)}, 680), (QList<int>{1, 0, 2}));
    auto form = Editor();
    EXPECT_TRUE(form->mnuMoveFields->isVisible());
    EXPECT_FALSE(form->mnuLockFields->isVisible());
    // Each click toggles between the move and lock menus, and a second click restores the first
    // state.
    form->btnCustomClick();
    EXPECT_FALSE(form->mnuMoveFields->isVisible());
    EXPECT_TRUE(form->mnuLockFields->isVisible());
    form->btnCustomClick();
    EXPECT_TRUE(form->mnuMoveFields->isVisible());
    EXPECT_FALSE(form->mnuLockFields->isVisible());
    EXPECT_EQ(form->popCustom->actions().size(), 4);
}

} // namespace editor_sets_test

namespace editor_sets_test {

// The time cell's editor while it is open (closed ones wait hidden to be freed).
hv::DateTimeEdit *TimeEditor(TfrmMaintenance &AForm) {
    // Returns null when the open editor is not a time editor or no cell is being edited.
    return qobject_cast<hv::DateTimeEdit *>(AForm.vwSets->ActiveEditor());
}

} // namespace editor_sets_test

// A time typed into a set's Time cell, in a new exercise of the editor as the log opens it, is
// read whole with each way the cell's editing ends; a text that is no time is shown refused on
// the cell, which keeps its time, and the key or click that ended it (the sets' Add, the
// ribbon's Save) does nothing more.
TEST_F(EditorTest, TimesTypedIntoASetAreReadWholeOrShownRefused) {
    using namespace editor_sets_test;
    using hvtest::CellOut;
    // The log page is made active first so the editor opens a new exercise the way the log does.
    main->SetActivePage(apLog);
    const struct {
        const char *keys;
        std::optional<QTime> expected;
    } typings[] = {{"0:45:30", QTime(0, 45, 30)}, {"1:05", QTime(1, 5)}, {"99:99", std::nullopt}, {"45", std::nullopt}};
    const QTime before(0, 2, 30);
    // A new exercise's first set given its time, then the keyboard back on that time.
    auto onTheSetsTime = [](TfrmMaintenance &f) {
        Choose(f, "Ann", "Cycling");
        f.resize(900, 700);
        QApplication::setActiveWindow(&f);
        f.tabMaintenance->setCurrentWidget(f.tabSets);
        QApplication::processEvents();
        hvtest::TypeWhereTheKeyboardIs("0:02:30");
        for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::processEvents();
        }
    };
    // Failures are collected rather than asserted, so every typing and every way of leaving the
    // cell runs. One comparison at the end lists them all.
    QStringList wrong;
    for (const auto &typing : typings)
        for (const CellOut out : hvtest::kCellOuts) {
            const QString how = QStringLiteral("\"%1\", out by %2").arg(typing.keys, hvtest::Describe(out));
            const QTime expected = typing.expected.value_or(before);
            // The exercise count is taken before the run, to show that Save did not store a
            // refused time.
            const int exercises = Master()->RecordCount();
            WhileShown([&](TfrmMaintenance &f) {
                onTheSetsTime(f);
                hvtest::TypeWhereTheKeyboardIs(QString::fromLatin1(typing.keys));
                hv::DateTimeEdit *editor = TimeEditor(f);
                // The run is abandoned if the keys did not reach the set's time editor exactly as
                // typed.
                if (!editor || hvtest::LineOf(editor)->text() != QString::fromLatin1(typing.keys)) {
                    wrong << how + ": the keys did not go into the set's time field";
                    return;
                }
                auto *tree = qobject_cast<QAbstractItemView *>(f.vwSets->TreeWidget());
                switch (out) {
                case CellOut::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
                case CellOut::Tab: QTest::keyClick(editor, Qt::Key_Tab); break;
                // Clicks the current row's column-3 cell, leaving the time cell by a click inside
                // the grid.
                case CellOut::ClickInGrid: hvtest::ClickCell(tree, tree->currentIndex().siblingAtColumn(3)); break;
                case CellOut::ClickOutside: hvtest::ClickAsAHand(f.btnSetsAdd); break;
                case CellOut::Save: hvtest::ClickAsAHand(hvtest::CommandButton(&f, f.dxmSave)); break;
                }
                QApplication::processEvents();
                hv::DataSet *sets = f.DetailDataSet();
                sets->First();
                const QTime held = DateTimeToQDateTime(sets->FieldByName("time")->AsDateTime()).time();
                if (held != expected)
                    wrong << how + ": the set holds " + held.toString();
                if (typing.expected) {
                    // An accepted time left by Enter or Tab must also move editing on to the
                    // weight column.
                    if ((out == CellOut::Enter || out == CellOut::Tab) && f.vwSets->EditingColumn() != f.vwSets->Data().ColumnIndex("vwSetsweight"))
                        wrong << how + ": Enter or Tab did not move on to the amount";
                    return;
                }
                // RefusalShown returns a description of what is missing, which is empty when the
                // refusal was shown properly.
                if (const QString missing = hvtest::RefusalShown(TimeEditor(f), typing.keys); !missing.isEmpty())
                    wrong << how + ": refused with " + missing;
                else if (f.vwSets->EditingColumn() != f.vwSets->Data().ColumnIndex("vwSetstime") || TimeEditor(f)->time() != before)
                    wrong << how + ": the refusal moved on or changed the time shown";
                // The Add or Save click that ended a refused edit must not add a row or save the
                // exercise.
                if (sets->RecordCount() != 1 || Master()->RecordCount() != exercises)
                    wrong << how + ": the click that ended a refused time added a set or saved";
            });
            main->InvokeNewItem(0);
        }
    // Escape drops what was typed: nothing to refuse, the set keeps its time.
    WhileShown([&](TfrmMaintenance &f) {
        onTheSetsTime(f);
        hvtest::TypeWhereTheKeyboardIs("99:99");
        // A QPointer is used because Escape may free the editor. The later check then reads null
        // instead of a dangling pointer.
        QPointer<hv::DateTimeEdit> editor = TimeEditor(f);
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(f.vwSets->Editing());
        // Escape must close editing without showing a refusal, and the set keeps its earlier time.
        EXPECT_FALSE(editor && editor->ShowsRefusal());
        f.DetailDataSet()->First();
        EXPECT_EQ(DateTimeToQDateTime(f.DetailDataSet()->FieldByName("time")->AsDateTime()).time(), before);
    });
    main->InvokeNewItem(0);
    // The joined failure list is compared with an empty string, so every failure is printed in one
    // message.
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
}

// Each cell of a set clicked on the row already selected and typed into at once, as a quick
// hand does, before the click's wait for a double click is over: every key goes into the
// cell's editor, which starts from them (a time as the time fields read it, a number as the
// number fields do), and Enter writes them; an amount its two decimals would make 0 is refused
// on the cell, which keeps its amount, and a number typed next replaces it.
TEST_F(EditorTest, KeysTypedRightAfterAClickOnASetsCellGoIntoItsEditor) {
    using namespace editor_sets_test;
    main->SetActivePage(apLog);
    const struct {
        const char *column;
        const char *field;
        const char *keys;
        std::optional<double> expected;
    } cases[] = {
        {"vwSetstime", "time", "0:01", EncodeTime(0, 1, 0, 0)},
        {"vwSetstime", "time", "1:05:30", EncodeTime(1, 5, 30, 0)},
        {"vwSetsweight", "weight", "12.5", 12.5},
        {"vwSetsweight", "weight", "0.004", std::nullopt},
        {"vwSetssets", "sets", "4", 4},
        {"vwSetsreps", "reps", "12", 12},
    };
    QStringList wrong;
    for (const auto &c : cases) {
        const QString how = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(c.column), QString::fromLatin1(c.keys));
        WhileShown([&](TfrmMaintenance &f) {
            Choose(f, "Ann", "Cycling");
            f.resize(900, 700);
            QApplication::setActiveWindow(&f);
            f.tabMaintenance->setCurrentWidget(f.tabSets);
            QApplication::processEvents();
            hv::DataSet *sets = f.DetailDataSet();
            sets->Edit();
            // The set's weight is given 20 before the run. This gives a refused amount a known
            // value to keep and means the row is not an empty one to drop.
            sets->FieldByName("weight")->SetAsFloat(20);
            sets->Post();
            // The new set's row is the selected one; its time's editor, open on the page's
            // showing, closed.
            f.vwSets->CancelEditor();
            auto *tree = qobject_cast<QAbstractItemView *>(f.vwSets->TreeWidget());
            tree->setFocus();
            QApplication::processEvents();
            const int column = f.vwSets->Data().ColumnIndex(QString::fromLatin1(c.column));
            QModelIndex cell;
            // The tree column is found by matching the header caption to the data column's
            // caption, since the two indexes need not be the same.
            for (int m = 0; m < tree->model()->columnCount(); ++m)
                if (tree->model()->headerData(m, Qt::Horizontal).toString() == f.vwSets->Data().Column(column).caption)
                    cell = tree->currentIndex().siblingAtColumn(m);
            // The test needs the row selected before the click, because it covers the click on an
            // already selected row.
            if (!tree->selectionModel()->isSelected(cell)) {
                wrong << how + ": the row was not selected before the click";
                return;
            }
            hvtest::ClickCell(tree, cell);
            hvtest::TypeWhereTheKeyboardIs(QString::fromLatin1(c.keys));
            QWidget *editor = f.vwSets->ActiveEditor();
            QLineEdit *line = editor ? hvtest::LineOf(editor) : nullptr;
            // The keys typed right after the click must be in the editor of the clicked column,
            // not dropped or sent elsewhere.
            if (f.vwSets->EditingColumn() != column || !line || line->text() != QString::fromLatin1(c.keys)) {
                wrong << how + ": the editor shows \"" + (line ? line->text() : QString()) + "\"";
                return;
            }
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            sets->First();
            const double held = sets->FieldByName(c.field)->AsFloat();
            // Accepted keys must be written by Return. A refused amount leaves the 20 set earlier.
            if (held != c.expected.value_or(20))
                wrong << how + QStringLiteral(": the set holds %1").arg(held);
            if (c.expected)
                return;
            // A refusal must keep the same editor open, with a visible tooltip that ends with the
            // refused text.
            if (!(f.vwSets->ActiveEditor() == editor && QToolTip::isVisible() && QToolTip::text().endsWith(QString::fromLatin1(c.keys)))) {
                wrong << how + ": not shown refused on the cell";
                return;
            }
            // Typed again over what the refusal left.
            hvtest::TypeWhereTheKeyboardIs(QStringLiteral("12.5"));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            sets->First();
            if (sets->FieldByName(c.field)->AsFloat() != 12.5)
                wrong << how + QStringLiteral(": then \"12.5\" gives %1").arg(sets->FieldByName(c.field)->AsFloat());
        });
        main->InvokeNewItem(0);
    }
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
}
