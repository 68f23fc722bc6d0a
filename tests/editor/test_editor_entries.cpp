// Entries of the exercise editor: loading a row, saving new and edited exercises with
// their sets, dropped favourites, refused and failed saves, previous and next, the
// remembered defaults, the calendar's preselection and the duplicate-day lookup.
#include "EditorFixture.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVPageControl.h"
#include "platform/ui/LinkService.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>

namespace {

// Registry prefix under which each favourite keeps its editor values by control name; the
// favourite's name and a trailing subkey are appended to it, as AddFavouriteSet does for its sets.
const QString kFavourites = "\\Software\\Halvoran\\RV3\\Favourites\\Entry\\";
// Key the editor's remembered defaults are written to; the defaults test reads edtDistance back
// from here after dxmMakeDefaultValuesClick.
const QString kDefaults = "\\Software\\Halvoran\\RV3\\Defaults\\Log";

TDateTime Day(int ADay) { return EncodeDate(2024, 3, ADay); }

// Stores one set, at index 0 under the favourite's Sets subkey, with 2 sets of 12 reps of
// AExercise; entries made from such a favourite are then expected to carry exactly one detail row.
void AddFavouriteSet(const QString &AFavourite, const QString &AExercise) {
    const QString key = kFavourites + AFavourite + "\\Sets\\0";
    RegWriteString(key, "exercise", AExercise);
    RegWriteInteger(key, "sets", 2);
    RegWriteInteger(key, "reps", 12);
}

} // namespace

// AddExercise's last argument gives the row its sets, checked through the editor's detail set at
// the end; the remaining field values are set directly on the master row so loading must convert
// each of them.
TEST_F(EditorTest, LoadingShowsTheRowRoundedWithItsSetsAndZoneTimes) {
    AddExercise(7, Day(4) + EncodeTime(7, 30, 0, 0), 10.005, 2);
    TExerciseTables *t = Tables();
    ASSERT_TRUE(Master()->Locate("Key", 7));
    Master()->Edit();
    // Stored as the left share, shown as the right one: 100 - 48.3 gives the 51.7 expected below.
    t->cdsMasterPedalBalance->SetAsFloat(48.3);
    t->cdsMasterIntensity->SetAsInteger(3);
    t->dsPomvexAverage->SetAsFloat(25.25);
    // Zone 1 is kept as a share of the exercise's time; the editor shows it as a time, 0:15 here.
    t->cdsMasterHZone1->SetAsFloat(25);
    t->cdsMasterFlag->SetAsInteger(4);
    t->cdsMasterRace->SetAsBoolean(true);
    t->dsPomvexComment->SetAsString("hill repeats");
    Master()->Post();
    // The diary's sets table is filtered to an unrelated detail key before loading, yet the
    // editor's own detail set must still show the row's two sets.
    Sets()->SetFilter("detailkey = 99");
    Sets()->SetFiltered(true);
    // With the log active, LoadEntry reads the master table's current row; the planner test below
    // loads from the planner instead.
    main->SetActivePage(apLog);

    auto form = Editor();
    form->LoadEntry();
    EXPECT_EQ(form->MasterKey(), 7);
    EXPECT_EQ(form->cbxPerson->currentText(), "Ann");
    EXPECT_EQ(form->cbxSport->currentText(), "Cycling");
    EXPECT_EQ(form->dtTime->time(), QTime(7, 30));
    // 10.005 rounds to two decimals and the average of 25.25 to one, so both are shown rounded up.
    EXPECT_DOUBLE_EQ(form->edtDistance->value(), 10.01);
    EXPECT_DOUBLE_EQ(form->edtAverage->value(), 25.3);
    EXPECT_DOUBLE_EQ(form->edtBalanceRight->value(), 51.7);
    // A stored intensity of 3 is shown as the "5 - Medium" entry of the list.
    EXPECT_EQ(form->cbxIntensity->currentText(), "5 - Medium");
    EXPECT_EQ(form->dtZone[0]->time(), QTime(0, 15));
    EXPECT_EQ(form->CategoryValue(), 4);
    EXPECT_EQ(form->windowTitle(), "Race");
    EXPECT_EQ(form->edtComments->toPlainText(), "hill repeats");
    EXPECT_EQ(form->DetailDataSet()->RecordCount(), 2);
    EXPECT_EQ(form->barRibbon->documentName(), "62 points");
    // The diary's sets table keeps its own filter.
    EXPECT_EQ(Sets()->Filter(), "detailkey = 99");
    EXPECT_TRUE(Sets()->Filtered());
}

// Each SaveEntry(false) inserts a row, so two saves of the same form give two keys, and each
// reload of the main window is counted once per save.
TEST_F(EditorTest, ANewEntrySavedTwiceWritesTwoRowsEachWithItsSets) {
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Ann", "Running");
    // The date field's 0.9 day fraction and the time field's date part are both dropped: the saved
    // row takes the day from dtDate and the clock from dtTime, Day(5) at 18:15.
    form->dtDate->SetDateTime(Day(5) + 0.9);
    form->dtTime->SetDateTime(Day(1) + EncodeTime(18, 15, 0, 0));
    form->edtDistance->setValue(8);
    form->SetDuration(EncodeTime(0, 40, 0, 0));
    form->edtTemperature->setValue(20.5);
    // Ten minutes in zone 2 out of a 40 minute duration is stored as 25, the share the loop
    // checks.
    form->dtZone[1]->setTime(QTime(0, 10));
    // One set row; both saved rows must get their own copy of it, one set each.
    form->DetailDataSet()->AppendRecord({0, "Lunges", 0.0, 3, 12, 0.0});

    form->SaveEntry(false);
    form->SaveEntry(false);
    const QList<qlonglong> keys = Keys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    for (qlonglong key : keys) {
        ASSERT_TRUE(Master()->Locate("Key", key));
        TExerciseTables *t = Tables();
        EXPECT_EQ(t->dsPomvexDateTime->AsDateTime(), Day(5) + EncodeTime(18, 15, 0, 0));
        EXPECT_EQ(t->dsPomvexPerson->AsString(), "Ann");
        EXPECT_DOUBLE_EQ(t->dsPomvexDistance->AsFloat(), 8);
        EXPECT_EQ(t->cdsMasterTemperature->AsInteger(), 20) << "halves to even";
        EXPECT_DOUBLE_EQ(t->cdsMasterHZone2->AsFloat(), 25) << "share of the zone time";
        EXPECT_EQ(t->cdsMasterPoints->AsInteger(), 25);
        EXPECT_EQ(t->cdsMasterIntensity->AsInteger(), 0);
        EXPECT_EQ(t->cdsMasterFlag->AsInteger(), 0);
        EXPECT_EQ(SetsOf(key), 1);
    }
    // After a successful save the form no longer holds unsaved changes, so it may close.
    EXPECT_TRUE(form->CanClose());
    EXPECT_EQ(reloads, 2);
}

// The service and the exchange files know whole seconds only: an exercise entered now must
// not keep the clock's milliseconds, or its own upload comes back as a new exercise.
TEST_F(EditorTest, ANewEntryStartsAtAWholeSecond) {
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Ann", "Running");
    form->SetDuration(EncodeTime(0, 40, 0, 0));
    form->SaveEntry(false);
    ASSERT_EQ(Keys().size(), 1);
    ASSERT_TRUE(Master()->Locate("Key", Keys().first()));
    // Both the stored time and the time shown afterwards must have no milliseconds.
    int h, m, s, ms;
    DecodeTime(Tables()->dsPomvexDateTime->AsDateTime(), h, m, s, ms);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(form->dtTime->time().msec(), 0);
}

// Starting on an unticked day, the first row lands on the next ticked one; each later row's
// duration grows by edtAutoDuration minutes from the cleared duration of zero: 0, 10, 20.
TEST_F(EditorTest, ARecurrenceWritesARowAndACopyOfTheSetsPerTickedDay) {
    auto form = Editor();
    form->ClearEntry();
    Choose(*form, "Bob", "Cycling");
    form->dtDate->SetDateTime(EncodeDate(2024, 1, 2)); // a Tuesday
    form->DetailDataSet()->AppendRecord({0, "Squat", 0.0, 5, 5, 80.0});
    for (int d = 0; d < 7; ++d)
        form->chkWeekdays[d]->setChecked(d == 0 || d == 2);
    // Three occurrences are written, not three weeks.
    form->edtEndAfter->setValue(3);
    form->edtAutoDuration->setValue(10);
    form->SaveEntry(false);

    ASSERT_EQ(Master()->RecordCount(), 3);
    QList<std::pair<TDateTime, double>> rows; // day, minutes
    // The master order is not asserted, so each row's day and whole minutes are collected and
    // sorted before comparing.
    for (Master()->First(); !Master()->Eof(); Master()->Next()) {
        rows << std::pair{DateOf(Tables()->dsPomvexDateTime->AsDateTime()),
                          double(Round(Tables()->dsPomvexDuration->AsDateTime() * MinsPerDay))};
        EXPECT_EQ(SetsOf(Tables()->cdsMasterKey->AsLargeInt()), 1);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<std::pair<TDateTime, double>>{
                        {EncodeDate(2024, 1, 3), 0}, {EncodeDate(2024, 1, 8), 10}, {EncodeDate(2024, 1, 10), 20}}));
}

// The favourite names Ann, but a dropped entry takes the planner's selected athlete, Bob; one hour
// is stored as 1/24 of a day.
TEST_F(EditorTest, ADroppedFavouriteIsWrittenOnItsDayWithoutShowingTheEditor) {
    RegWriteString(kFavourites + "Easy Ride", "cbxSport", "Cycling");
    RegWriteString(kFavourites + "Easy Ride", "cbxPerson", "Ann");
    RegWriteFloat(kFavourites + "Easy Ride", "edtDistance", 30);
    RegWriteFloat(kFavourites + "Easy Ride", "dtDuration", 1.0 / 24);
    AddFavouriteSet("Easy Ride", "Plank");
    TfrmMain::Hooks().PlannerSelectedAthlete = [] { return QString("Bob"); };

    auto form = Editor();
    // Zero duration and distance leave the favourite's values, 30 and one hour; the second call's
    // non-zero arguments replace them.
    form->NewDraggedEntry("Easy Ride", Day(11), 0, 0);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(Master()->RecordCount(), 1);
    TExerciseTables *t = Tables();
    ASSERT_TRUE(Master()->Locate("Key", form->MasterKey()));
    EXPECT_EQ(DateOf(t->dsPomvexDateTime->AsDateTime()), Day(11));
    EXPECT_EQ(t->dsPomvexPerson->AsString(), "Bob");
    EXPECT_EQ(t->dsPomvexSport->AsString(), "Cycling");
    EXPECT_DOUBLE_EQ(t->dsPomvexDistance->AsFloat(), 30);
    EXPECT_NEAR(t->dsPomvexDuration->AsDateTime(), 1.0 / 24, 1e-9);
    EXPECT_EQ(SetsOf(t->cdsMasterKey->AsLargeInt()), 1);

    // The next programme exercise on the same editor: its own day, duration and distance.
    form->NewDraggedEntry("Easy Ride", Day(12), 0.5 / 24, 5);
    ASSERT_EQ(Master()->RecordCount(), 2);
    ASSERT_TRUE(Master()->Locate("Key", form->MasterKey()));
    EXPECT_EQ(DateOf(t->dsPomvexDateTime->AsDateTime()), Day(12));
    EXPECT_NEAR(t->dsPomvexDuration->AsDateTime(), 0.5 / 24, 1e-9);
    EXPECT_DOUBLE_EQ(t->dsPomvexDistance->AsFloat(), 5);
    // Neither dropped entry showed any dialog box.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

// Both rows are Ann's, so the planner filter shows both while its cursor sits on key 100, the row
// LoadEntry reads.
TEST_F(EditorTest, AnEditFromThePlannerGivesANewKeyAndReKeysTheSets) {
    AddExercise(100, Day(6) + 0.5, 10, 2);
    AddExercise(200, Day(6) + 0.7, 20, 1);
    main->SetActivePage(apPlanner);
    hv::DataSet *planner = Tables()->cdsPlanner;
    planner->SetFilter("Person IN ('Ann')");
    planner->SetFiltered(true);
    ASSERT_TRUE(planner->Locate("Key", 100));

    auto form = Editor();
    form->LoadEntry();
    form->edtDistance->setValue(12);
    // SaveEntry(true) replaces the loaded row: key 100 disappears, a new key takes its two sets
    // and the new distance, and row 200 with its one set is left alone.
    form->SaveEntry(true);

    const QList<qlonglong> keys = Keys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_FALSE(keys.contains(100));
    const qlonglong newKey = form->MasterKey();
    EXPECT_TRUE(keys.contains(newKey));
    EXPECT_EQ(SetsOf(newKey), 2);
    EXPECT_EQ(SetsOf(100), 0);
    EXPECT_EQ(SetsOf(200), 1);
    ASSERT_TRUE(Master()->Locate("Key", newKey));
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 12);
    // The save clears the planner's filter; only one reload follows this save.
    EXPECT_FALSE(planner->Filtered());
    EXPECT_EQ(reloads, 1);

    // A second save replaces the row the first one wrote.
    form->SaveEntry(true);
    EXPECT_EQ(Keys().size(), 2);
    EXPECT_FALSE(Keys().contains(newKey));
}

// The row replaced is the one loaded, key 2, even though the cursor was moved to key 1 before
// saving.
TEST_F(EditorTest, AnEditFromTheLogReplacesTheLoadedRowWhereverTheCursorMoved) {
    for (int k = 1; k <= 3; ++k)
        AddExercise(k, Day(k), k, 1);
    main->SetActivePage(apLog);
    ASSERT_TRUE(Master()->Locate("Key", 2));
    auto form = Editor();
    form->LoadEntry();
    Master()->First();
    form->SaveEntry(true);
    EXPECT_FALSE(Keys().contains(2));
    EXPECT_TRUE(Keys().contains(1) && Keys().contains(3));
    EXPECT_EQ(Keys().size(), 3);
    EXPECT_EQ(SetsOf(2), 0);
    EXPECT_EQ(SetsOf(form->MasterKey()), 1);
}

// Three saves that must each leave key 5 and its two sets untouched: a failing post, an end date
// before the exercise and a recurrence that finds no day.
TEST_F(EditorTest, ASaveThatFailsOrWouldWriteNothingKeepsTheOldExercise) {
    AddExercise(5, Day(8), 15, 2);
    main->SetActivePage(apLog);
    ASSERT_TRUE(Master()->Locate("Key", 5));
    auto form = Editor();
    form->LoadEntry();

    // Throwing from BeforePost makes the post itself fail; the handler is removed straight after
    // so later saves can post.
    Master()->BeforePost = [](hv::DataSet &) { throw hv::EDatabaseError("the table refused the row"); };
    form->SaveEntry(true);
    Master()->BeforePost = nullptr;
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith("The exercise could not be saved."));
    EXPECT_FALSE(form->CanClose());
    EXPECT_EQ(Keys(), QList<qlonglong>{5});
    EXPECT_EQ(SetsOf(5), 2);
    // Master controls are enabled again after the failure, and the failed save still causes one
    // reload.
    EXPECT_FALSE(Master()->ControlsDisabled());
    EXPECT_EQ(reloads, 1);

    // "End by" before the exercise's date.
    form->radEndBy->setChecked(true);
    // Day(7) is the day before the exercise's Day(8).
    form->dtEndBy->SetDateTime(Day(7));
    form->SaveEntry(true);
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith("Nothing was saved"));
    EXPECT_FALSE(form->CanClose());
    EXPECT_EQ(Keys(), QList<qlonglong>{5});
    EXPECT_EQ(SetsOf(5), 2);

    // Ticked weekdays the recurrence never reaches: refused, never looping.
    form->radEndAfter->setChecked(true);
    form->radWeek->setChecked(true);
    for (int d = 0; d < 7; ++d)
        form->chkWeekdays[d]->setChecked(d != DayOfTheWeek(Day(8)) - 1);
    form->SaveEntry(true);
    EXPECT_EQ(hvtest::dialogs().lastText(), "Nothing was saved: the recurrence never reaches a ticked day of the week.");
    EXPECT_EQ(Keys(), QList<qlonglong>{5});
}

// WhileShown's callback runs with the shown editor; a save and close without an athlete keeps it
// visible, shows the one message and writes nothing.
TEST_F(EditorTest, OkAfterAMissingAthleteKeepsTheDialogOpenAndCloseAlwaysCloses) {
    QPointer<TfrmHVMaintenance> editor = CreateMaintenanceForm(main.get());
    bool stayedOpen = false;
    WhileShown([&](TfrmMaintenance &f) {
        f.dxmSaveAndCloseClick();
        stayedOpen = f.isVisible();
        EXPECT_FALSE(f.CanClose());
    });
    editor->NewEntry(QString());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{"You must select an Athlete and Sport"});
    EXPECT_EQ(Master()->RecordCount(), 0);

    // The pointer is refilled with a fresh editor; with an athlete and sport chosen, the same
    // command saves one row.
    editor = CreateMaintenanceForm(main.get());
    WhileShown([&](TfrmMaintenance &f) {
        Choose(f, "Ann", "Cycling");
        f.dxmSaveAndCloseClick();
    });
    editor->NewEntry(QString());
    EXPECT_EQ(Master()->RecordCount(), 1);
}

TEST_F(EditorTest, PreviousAndNextStepThroughTheLogInDateOrderAndOnlyThere) {
    // Added out of date order; the log steps by date.
    AddExercise(2, Day(2), 2);
    AddExercise(1, Day(1), 1);
    AddExercise(3, Day(3), 3);
    main->SetActivePage(apLog);
    // Starting from key 1, two Next steps and one Previous must show distances 1, 2, 3, then 2,
    // following dates rather than insertion order.
    ASSERT_TRUE(Master()->Locate("Key", 1));
    QList<double> seen;
    WhileShown([&](TfrmMaintenance &f) {
        seen << f.edtDistance->value();
        f.dxmNext->trigger();
        seen << f.edtDistance->value();
        f.dxmNext->trigger();
        seen << f.edtDistance->value();
        f.dxmPrevious->trigger();
        seen << f.edtDistance->value();
    });
    CreateMaintenanceForm(main.get())->OpenEntry();
    EXPECT_EQ(seen, (QList<double>{1, 2, 3, 2}));
    EXPECT_EQ(Master()->RecordCount(), 3) << "each step saved the exercise in place";
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());

    // From the planner, Next is refused with a message and no row changes.
    main->SetActivePage(apPlanner);
    ASSERT_TRUE(Tables()->cdsPlanner->Locate("Key", Keys().first()));
    const QList<qlonglong> before = Keys();
    WhileShown([](TfrmMaintenance &f) { f.dxmNext->trigger(); });
    CreateMaintenanceForm(main.get())->OpenEntry();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Switch to the Log view to change exercise.");
    EXPECT_EQ(Keys(), before);
}

TEST_F(EditorTest, ANewEntryStartsFromTheRememberedDefaultsOrAFavouriteAndTheCalendarsDay) {
    {
        auto form = Editor();
        form->ClearEntry();
        Choose(*form, "Bob", "Running");
        form->edtDistance->setValue(42.2);
        form->edtComments->setPlainText("race pace");
        form->dxmMakeDefaultValuesClick();
    }
    EXPECT_DOUBLE_EQ(RegReadFloat(kDefaults, "edtDistance", 0), 42.2);
    RegWriteString(kFavourites + "Swim", "cbxSport", "Swimming");
    RegWriteFloat(kFavourites + "Swim", "edtDistance", 1500);
    AddFavouriteSet("Swim", "Kick");

    main->SetActivePage(apPlanner);
    TfrmMain::Hooks().PlannerSelectedDate = [] { return Day(20); };
    TfrmMain::Hooks().PlannerSelectedAthlete = [] { return QString("Ann"); };
    // What each new entry shows once visible: endBy and the recurrence tab (index 5) are captured
    // too.
    struct Seen { QString sport, person, comment; double distance; TDateTime date, endBy; bool recurrence; int sets; };
    Seen defaults{}, favourite{};
    // The returned callback holds ASeen by reference, so defaults and favourite must outlive the
    // NewEntry calls.
    auto look = [](Seen &ASeen) {
        return [&ASeen](TfrmMaintenance &f) {
            ASeen = {f.cbxSport->currentText(), f.cbxPerson->currentText(), f.edtComments->toPlainText(),
                     f.edtDistance->value(), DateOf(f.dtDate->DateTime()), DateOf(f.dtEndBy->DateTime()),
                     f.tabMaintenance->isTabVisible(5), f.DetailDataSet()->RecordCount()};
        };
    };
    WhileShown(look(defaults));
    CreateMaintenanceForm(main.get())->NewEntry(QString());
    WhileShown(look(favourite));
    CreateMaintenanceForm(main.get())->NewEntry("Swim");

    // Remembered sport, comment and distance are kept, but the athlete and date come from the
    // calendar, Ann and Day(20), with End by set to that date.
    EXPECT_EQ(defaults.sport, "Running");
    EXPECT_EQ(defaults.person, "Ann") << "the calendar's athlete";
    EXPECT_EQ(defaults.comment, "race pace");
    EXPECT_DOUBLE_EQ(defaults.distance, 42.2);
    EXPECT_EQ(defaults.date, Day(20));
    EXPECT_EQ(defaults.endBy, Day(20));
    EXPECT_TRUE(defaults.recurrence);
    EXPECT_EQ(favourite.sport, "Swimming");
    EXPECT_DOUBLE_EQ(favourite.distance, 1500);
    EXPECT_EQ(favourite.sets, 1);

    // Resetting removes the whole Defaults key, not only the Log subkey.
    Editor()->dxmDefaultResetClick();
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Defaults"));
}

// An answer of only spaces leaves label 1 at its default; label 3 takes the answer both on the
// form and in Options, asked under the "Custom Text Label" caption.
TEST_F(EditorTest, RenamingAUserFieldKeepsItsLabelAndBlanksGiveTheDefault) {
    auto form = Editor();
    hvtest::dialogs().answerText("   ");
    form->lblRenameCustomClick(1);
    EXPECT_EQ(Options.CustomNumberLabel, "Custom Number");
    hvtest::dialogs().answerText("Resting HR");
    form->lblRenameCustomClick(3);
    EXPECT_EQ(form->lblUserText->text(), "Resting HR");
    EXPECT_EQ(Options.CustomTextLabel, "Resting HR");
    EXPECT_EQ(hvtest::dialogs().shown.last().caption, "Custom Text Label");
}

TEST_F(EditorTest, AnOpenedExerciseHasNoRecurrencePage) {
    AddExercise(1, Day(1), 1);
    main->SetActivePage(apLog);
    ASSERT_TRUE(Master()->Locate("Key", 1));
    // Both start true so that a callback that never ran fails the checks.
    bool recurrence = true, command = true;
    WhileShown([&](TfrmMaintenance &f) {
        recurrence = f.tabMaintenance->isTabVisible(5);
        command = f.dxmShow[5]->isEnabled();
    });
    CreateMaintenanceForm(main.get())->OpenEntry();
    EXPECT_FALSE(recurrence);
    EXPECT_FALSE(command);
}

// The apostrophe in O'Brien must survive the lookup's filtering; wildcards in either name find
// nothing, so only whole names match.
TEST_F(EditorTest, TheDuplicateDayLookupComparesWholeNamesAndRestoresTheCalendarsView) {
    AddExercise(1, Day(9) + 0.4, 5, 0, "O'Brien", "Running");
    AddExercise(2, Day(9) + 0.6, 5, 0, "Ann", "Running");
    hv::DataSet *planner = Tables()->cdsPlanner;
    planner->SetFilter("Person IN ('Ann')");
    planner->SetFiltered(true);
    // Under the filter only Ann's row, key 2, is visible, and each lookup must leave the filter
    // and this cursor as they were.
    planner->First();
    auto form = Editor();
    struct Case { QString person, sport; TDateTime date; bool found; };
    const Case cases[] = {
        {"O'Brien", "Running", Day(9) + 0.9, true},
        {"O'Brien", "Running", Day(10), false},
        {"O'Brien", "Run*", Day(9), false},
        {"O'Bri*", "Running", Day(9), false},
        {"Ann", "Cycling", Day(9), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(form->FindPlannedExercise(c.person, c.sport, c.date), c.found) << c.person.toStdString() << " "
                                                                                  << c.sport.toStdString();
        EXPECT_EQ(planner->Filter(), "Person IN ('Ann')");
        EXPECT_TRUE(planner->Filtered());
        EXPECT_EQ(planner->FieldByName("Key")->AsLargeInt(), 2);
    }
    // Only the two named fields are read here; Ann has a run on Day(9) and Bob has nothing.
    struct { QString ExerciseSport; TDateTime ExerciseDateTime; } heartData{"Running", Day(9) + 0.1};
    EXPECT_TRUE(form->FindPlannedHeartExercise(heartData, "Ann"));
    EXPECT_FALSE(form->FindPlannedHeartExercise(heartData, "Bob"));
}

TEST_F(EditorTest, AnOnlineExerciseFillsTheEntryAndAFailureShowsItsMessage) {
    auto form = Editor();
    form->ClearEntry();
    // Without a download hook the command is disabled.
    EXPECT_FALSE(form->dxmDownload->isEnabled()) << "no online service";
    TfrmMain::Hooks().DownloadOnlineExercise = [] {
        auto rows = std::make_unique<THVDataSet>();
        // String fields get a size of 32, every other type 0.
        for (auto [name, type] : {std::pair{"Date", hv::FieldType::DateTime}, {"Group", hv::FieldType::String},
                                  {"Person", hv::FieldType::String}, {"Event", hv::FieldType::String},
                                  {"Sport", hv::FieldType::String}, {"Comment", hv::FieldType::Memo},
                                  {"Duration", hv::FieldType::DateTime}, {"Distance", hv::FieldType::Float},
                                  {"Flag", hv::FieldType::Boolean}})
            rows->AddField(name, type, type == hv::FieldType::String ? 32 : 0);
        rows->CreateDataSet();
        // The second row, not this one, must fill the form.
        rows->AppendRecord({Day(1), "", "Bob", "", "Running", "not picked", 0.01, 3.0, false});
        // A time of 0.25 day shows as 6:00 and 0.5/24 as a 30 minute duration.
        rows->AppendRecord({Day(2) + 0.25, "Endurance", "Ann", "Club Run", "Cycling", "two\nlines", 0.5 / 24,
                            21.5, true});
        return rows;
    };
    form->btnDownload->click();
    EXPECT_EQ(form->cbxPerson->currentText(), "Ann");
    EXPECT_EQ(form->cbxSport->currentText(), "Cycling");
    EXPECT_EQ(form->cbxEvents->currentText(), "Club Run");
    EXPECT_EQ(form->cbxTypes->currentText(), "Endurance");
    EXPECT_EQ(form->edtComments->toPlainText(), "two\nlines");
    EXPECT_DOUBLE_EQ(form->edtDistance->value(), 21.5);
    EXPECT_EQ(form->dtDuration->time(), QTime(0, 30));
    EXPECT_EQ(form->dtTime->time(), QTime(6, 0));
    EXPECT_EQ(form->barRibbon->documentName(), "134 points");
    // Downloading only fills the form; the master table stays empty.
    EXPECT_EQ(Master()->RecordCount(), 0) << "nothing is saved until the user saves";

    // A throwing hook leads to the fixed error message, not to the exception.
    TfrmMain::Hooks().DownloadOnlineExercise = []() -> std::unique_ptr<THVDataSet> {
        throw hv::EDatabaseError("the service did not answer");
    };
    form->btnDownload->click();
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "An error occured while importing the selected workout.  Please try again.\r\n"
              "If the problem persists please contact Halvoran support.");
}

// New item 0 opens the exercise editor titled "Exercise"; new item 1 must go straight to the heart
// import of a fresh editor.
TEST_F(EditorTest, TheMainWindowsCommandsReachTheEditor) {
    QString caption;
    WhileShown([&](TfrmMaintenance &f) { caption = f.windowTitle(); });
    main->InvokeNewItem(0);
    EXPECT_EQ(caption, "Exercise");

    int heartEntries = 0;
    struct THeartEditor : TfrmMaintenance {
        int *count;
        THeartEditor(QWidget *AOwner, int *ACount) : TfrmMaintenance(AOwner), count(ACount) {}
        void btnImportHRMClick() override { ++*count; }
    };
    // The factory hands out an editor whose import only counts its calls.
    MaintenanceFormClass() = [&](QWidget *AOwner) -> TfrmHVMaintenance * { return new THeartEditor(AOwner, &heartEntries); };
    // Deleting the closed editor first means the final check sees only the editor of new item 1.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    main->InvokeNewItem(1);
    EXPECT_EQ(heartEntries, 1);
    EXPECT_TRUE(main->findChildren<TfrmMaintenance *>().isEmpty()) << "released after the import";
}

TEST(CommentLinks, OnlyWebMailAndFileLinksAreFoundAndOpened) {
    struct Case { QString text; int position; QString link; };
    const Case cases[] = {
        {"see www.example.com.", 6, "http://www.example.com"},
        {"https://example.com/a?b=1, then", 3, "https://example.com/a?b=1"},
        {"mail mailto:coach@example.com", 10, "mailto:coach@example.com"},
        {"route file:///tmp/route.gpx", 8, "file:///tmp/route.gpx"},
        {"see www.example.com", 1, ""},
        {"javascript:alert(1)", 3, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommentLinkAt(c.text, c.position), c.link) << c.text.toStdString();

    QList<QUrl> opened;
    // The opener records each URL instead of opening it, and is reset to empty afterwards.
    hv::setLinkOpener([&](const QUrl &AUrl) { opened << AUrl; return true; });
    THVCommentEdit edit;
    edit.setPlainText("notes\nresults at www.example.com/results");
    // Opening works on a link in the second line; position 1 lies in "notes", so nothing opens and
    // only one URL is recorded.
    EXPECT_TRUE(edit.OpenLinkAt(edit.toPlainText().indexOf("example")));
    EXPECT_FALSE(edit.OpenLinkAt(1));
    hv::setLinkOpener({});
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://www.example.com/results")});
}
