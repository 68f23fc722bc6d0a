// The options dialog: its pages, what it shows on first use, what it takes back at every
// close, and the commands of its pages.
#include "DialogsFixture.h"
#include "test_options_fixture.h"

#include "dialogs/Form_Options.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Frame_ExerciseCategories.h"
#include "dialogs/Frame_PlannerPeriods.h"
#include "dialogs/Frame_PlannerStyles.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVItemsFrame.h"
#include "foundation/HVUtilities.h"
#include "platform/ipc/Programs.h"
#include "platform/ipc/WindowSocket.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalServer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QtTest/QTest>

namespace options_test {

using hvtest::OptionsTest;

namespace {

// Registry keys for the stored options and for the calendar detail levels. The level name is
// appended to the second.
const QString kOptions = "\\Software\\Halvoran\\RV3\\Options\\";
const QString kDetails = "\\Software\\Halvoran\\RV3\\Planner\\Details\\";

// Lists a combo box's items in display order, so the test can compare a whole list in one check.
QStringList Items(const QComboBox *ACombo) {
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

// Names of the values under a key. The list is empty if the key cannot be opened, so a key that
// was never written reads as an empty list.
QStringList ValueNames(const QString &AKey) {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) ? reg.GetValueNames() : QStringList();
}

} // namespace

TEST_F(OptionsTest, EachEntryShowsItsPageUnderItsTitle) {
    const QStringList titles{"Options", "Sports", "Exercise Types", "Events", "Weather", "Terrain", "Wetsuits",
                             "Bikes", "Shoes", "Exercises", "Training Periods", "Heart Settings",
                             "Calendar Day Styles", "Polar HRM Settings", "Calendar Details", "Heart Zone Settings",
                             "Google Earth Options", "Exercise Categories", "Power Zone Settings"};
    hv::Registry reg;
    // One terrain word is stored before the dialog opens, so the terrain page has something to
    // read.
    ASSERT_TRUE(reg.OpenKey("Software\\Halvoran\\RV3\\Settings\\Terrain\\Items", true));
    reg.WriteString("Mud", QString());
    reg.CloseKey();
    Run([&](TfrmOptions &f) {
        // Opening on the events page selects the matching list row and title. The Apply button
        // stays hidden.
        EXPECT_EQ(f.pgcOptions->currentIndex(), int(TfrmOptions::pgEvents));
        EXPECT_EQ(f.lblTitle->text(), "Events");
        EXPECT_EQ(f.lbxOptions->currentRow(), int(TfrmOptions::pgEvents));
        EXPECT_EQ(f.windowTitle(), "Preferences");
        EXPECT_FALSE(f.btnApply->isVisible());
        // A word list's page hands the focus to its list, which reads its items.
        EXPECT_TRUE(f.frameTerrain->Items().isEmpty());
        f.lbxOptions->setCurrentRow(TfrmOptions::pgTerrain);
        // Selecting the terrain page loaded the stored word. Before that the list was still empty.
        EXPECT_EQ(f.frameTerrain->Items(), QStringList{"Mud"});
        ASSERT_EQ(f.lbxOptions->count(), titles.size());
        // Each list row's index equals its page index, and the title follows the selection.
        for (int i = 0; i < titles.size(); ++i) {
            EXPECT_EQ(f.lbxOptions->item(i)->text(), titles.at(i));
            f.lbxOptions->setCurrentRow(i);
            EXPECT_EQ(f.pgcOptions->currentIndex(), i);
            EXPECT_EQ(f.lblTitle->text(), titles.at(i));
        }
        f.btnCancel->click();
    }, TfrmOptions::pgEvents);
}

TEST_F(OptionsTest, FirstUseShowsEveryDefault) {
    dm->cdsUser->AppendRecord({"Ann"});
    // The sports are added swimming first, but the combo boxes list them sorted by name.
    dm->cdsSport->AppendRecord({"Swimming", "metres", "", "100", 16, QVariant(), ""});
    dm->cdsSport->AppendRecord({"Cycling", "miles", "mph", "", 1, QVariant(), ""});
    Run([](TfrmOptions &f) {
        const std::pair<QCheckBox *, bool> checks[] = {
            {f.chkBackupReminder, true}, {f.chkConfirmExit, false},   {f.chkConfirmDelete, true},
            {f.chkTips, true},           {f.chkFade, true},           {f.chkUpdateReminder, true},
            {f.chkDragCopy, false},      {f.chkIntensityPoints, false}, {f.chkLogging, false},
            {f.chkHRAutoDetect, false},  {f.chkIgnoreDuplicates, false}, {f.chkConvertPolar, false},
            {f.chkConvertSuunto, true},  {f.chkConvertPowerTap, true}, {f.chkPolarLogView, false},
            {f.chkPolarOnlyNew, true},   {f.chkHRCorrection, false},  {f.chkGEForceRewrite, false}};
        // Each default check state is compared on its own; the box's caption names it in a
        // failure.
        for (const auto &[check, on] : checks)
            EXPECT_EQ(check->isChecked(), on) << check->text().toStdString();
        EXPECT_EQ(f.edtEmail->text(), "");
        EXPECT_TRUE(f.btnAgent->isEnabled());

        // Each combo box begins with a fixed first entry that means "no choice", followed by the
        // table's names.
        EXPECT_EQ(Items(f.cbxHRAthlete), (QStringList{"Let me choose when I import", "Ann"}));
        EXPECT_EQ(Items(f.cbxHRSport), (QStringList{"Let me choose when I import", "Cycling", "Swimming"}));
        EXPECT_EQ(Items(f.cbxGarminOtherSport), (QStringList{"Other", "Cycling", "Swimming"}));
        for (QComboBox *c : {f.cbxHRAthlete, f.cbxHRSport, f.cbxGarminOtherSport})
            EXPECT_EQ(c->currentIndex(), 0);
        EXPECT_EQ(Items(f.cbxHRDevice), (QStringList{"Polar", "Power Tap", "Specialized", "Timex", "Raw", "Ciclotour",
                                                     "Suunto", "Garmin", "SRM", "Tacx"}));
        EXPECT_EQ(f.cbxHRDevice->currentIndex(), 0);
        EXPECT_EQ(f.edtHRAutoPath->text(), "");
        // The folder box and device list start disabled, because automatic detection is off.
        EXPECT_FALSE(f.edtHRAutoPath->isEnabled());
        EXPECT_FALSE(f.cbxHRDevice->isEnabled());

        // Thirteen connection entries. The first is "Not in use", the first port sits at index 3
        // and the last entry is at index 12.
        EXPECT_EQ(f.cbxPolarConnection->count(), 13);
        EXPECT_EQ(f.cbxPolarConnection->currentText(), "Not in use");
        EXPECT_EQ(f.cbxPolarConnection->itemText(3), "COM 1");
        EXPECT_EQ(f.cbxPolarConnection->itemText(12), "SonicLink");
        // The monitor list has no selection and stays disabled until the last connection entry is
        // chosen.
        EXPECT_EQ(f.cbxSonicLink->currentIndex(), -1);
        EXPECT_FALSE(f.cbxSonicLink->isEnabled());
        EXPECT_FALSE(f.lblSonicLink->isEnabled());
        // The timeout slider starts at its maximum.
        EXPECT_EQ(f.trkPolarTimeout->value(), 30);
        EXPECT_EQ(f.trkPolarTimeout->maximum(), 30);
        // Each tuple holds a spin box, its expected value, minimum, maximum and step.
        const std::tuple<QSpinBox *, int, int, int, int> spins[] = {
            {f.spnCadenceRange, 20, 1, 30, 1},    {f.spnCadenceMax, 220, 60, 240, 10},
            {f.spnSpeedRange, 5, 1, 25, 1},       {f.spnSpeedMax, 50, 30, 250, 10},
            {f.spnPowerRange, 50, 1, 150, 1},     {f.spnPowerMax, 500, 250, 1500, 10},
            {f.spnGELineWidth, 2, 1, 5, 1},       {f.spnGELineOpacity, 50, 0, 100, 1},
            {f.spnGEBearing, 0, 0, 360, 1},       {f.spnGETilt, 45, 0, 90, 1},
            {f.spnGERange, 2000, 0, 999999, 1}};
        for (const auto &[spin, value, low, high, step] : spins) {
            EXPECT_EQ(spin->value(), value) << spin->objectName().toStdString();
            EXPECT_EQ(spin->minimum(), low) << spin->objectName().toStdString();
            EXPECT_EQ(spin->maximum(), high) << spin->objectName().toStdString();
            EXPECT_EQ(spin->singleStep(), step) << spin->objectName().toStdString();
        }
        EXPECT_TRUE(f.rbGELookAtStart->isChecked());
        EXPECT_FALSE(f.rbGELookAtEnd->isChecked());
        // The line colour is held as an integer whose bytes run blue, green, red, so 0x00FFFF is
        // shown as yellow.
        EXPECT_EQ(f.cbxGELineColor->ColourValue().toInt(), 0x00FFFF);
        EXPECT_EQ(f.cbxGELineColor->currentText(), "Yellow");

        const QStringList heartNames{"Red Line", "Anaerobic", "Aerobic", "Recovery", "Lower"};
        const QStringList powerNames{"Maximal", "Power", "VO2 Max", "Threshold", "Tempo", "Endurance", "Recovery"};
        // There are six heart colours but five heart names: the heart page has one more swatch
        // than name boxes.
        const int heartColours[] = {0xFFBEDF, 0x9DADFF, 0x9DCEFF, 0x9DFFFF, 0x9DF7CE, 0xFFFFCD};
        const int powerColours[] = {0xFFB59D, 0xFFBEDF, 0x9DADFF, 0x9DCEFF, 0x9DFFFF, 0x9DF7CE, 0xFFFFCD};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f.edtHRZoneName[i]->text(), heartNames.at(i));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f.swHRZone[i]->Colour(), heartColours[i]) << i;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(f.edtPZoneName[i]->text(), powerNames.at(i));
            EXPECT_EQ(f.swPZone[i]->Colour(), powerColours[i]) << i;
        }

        // High: every daily item but Time and Single Line; Medium: Sport, Type, Duration and
        // Single Line; Low: Sport and Single Line; Totals everywhere.
        using O = TfrmOptions;
        // Rows are the High, Medium and Low levels and columns the daily details. The time column
        // is off at every level and, as checked below, hidden too.
        const bool daily[O::LevelCount][O::DetailCount] = {{false, true, true, true, true, true, true, false},
                                                           {false, true, false, false, true, false, true, true},
                                                           {false, true, false, false, false, false, false, true}};
        for (int level = 0; level < O::LevelCount; ++level) {
            for (int d = 0; d < O::DetailCount; ++d)
                EXPECT_EQ(f.chkDaily[level][d]->isChecked(), daily[level][d]) << level << "/" << d;
            EXPECT_TRUE(f.rbWeeklyTotals[level]->isChecked());
            EXPECT_FALSE(f.rbWeeklySports[level]->isChecked());
            EXPECT_FALSE(f.chkDaily[level][O::dtTime]->isVisibleTo(&f)) << "kept, not shown";
        }

        QString red, orange, yellow, green, blue, purple;
        // The categories come back through six out-parameters, one per colour.
        f.frameExerciseCategories->GetExerciseCategories(red, orange, yellow, green, blue, purple);
        EXPECT_EQ((QStringList{red, orange, yellow, green, blue, purple}),
                  (QStringList{"Red Category", "Orange Category", "Yellow Category", "Green Category", "Blue Category",
                               "Purple Category"}));
        EXPECT_EQ(f.framePlannerPeriods->GetStylePeriods(),
                  (QStringList{"Race", "Taper", "Build", "Base", "Preparation", "Recovery", "Rest"}));
        EXPECT_EQ(f.framePlannerStyles->GetStyleLabels(), (QStringList{"Race Day", "Fitness Test", "Training Camp",
                                                                        "Medical", "Illness", "Day Off", "Holiday"}));

        // Selecting the exercises page makes its list read the stored names, as selecting the
        // terrain page did.
        f.lbxOptions->setCurrentRow(TfrmOptions::pgExercises);
        QStringList exercises = f.frameExercises->Items();
        // Thirty-nine names. Some end in a space, and that space is kept. Sorted, they match the
        // default list exactly.
        EXPECT_EQ(exercises.size(), 39);
        EXPECT_TRUE(exercises.contains("Dips "));
        EXPECT_TRUE(exercises.contains("Pull-ups "));
        EXPECT_FALSE(exercises.contains("Dips"));
        exercises.sort();
        QStringList expected = TfrmOptions::DefaultExercises();
        expected.sort();
        EXPECT_EQ(exercises, expected);
        f.btnCancel->click();
    });
    // Seen once and closed, the list is stored as the exercise editor reads it.
    EXPECT_TRUE(ValueNames("Software\\Halvoran\\RV3\\Settings\\Exercises\\Items").contains("Pull-ups "));
}

// Every control's store, taken over by OK, Cancel and the close box alike.
TEST_F(OptionsTest, WhateverClosesTheDialogTakesEveryChange) {
    // One athlete and two sports, so each athlete or sport combo has a real entry to choose.
    dm->cdsUser->AppendRecord({"Ann"});
    dm->cdsSport->AppendRecord({"Running", "km", "kph", "1", 4, QVariant(), ""});
    dm->cdsSport->AppendRecord({"Cycling", "miles", "mph", "", 1, QVariant(), ""});
    // Each way of closing gets the same edits and must store them all. The options are reloaded
    // from the registry before each run.
    for (const char *way : {"OK", "Cancel", "close box"}) {
        SCOPED_TRACE(way);
        Options.LoadFromRegistry();
        Run([way](TfrmOptions &f) {
            f.chkConfirmExit->setChecked(true);
            f.chkTips->setChecked(false);
            f.chkLogging->setChecked(true);
            f.chkDragCopy->setChecked(true);
            f.edtEmail->setText("ann@example.com");
            f.cbxHRAthlete->setCurrentText("Ann");
            f.cbxHRSport->setCurrentText("Running");
            f.cbxGarminOtherSport->setCurrentText("Cycling");
            // Turning detection on also enables the folder box and device list, which the reopened
            // dialog checks.
            f.chkHRAutoDetect->click();
            f.cbxHRDevice->setCurrentIndex(7);
            f.chkIgnoreDuplicates->setChecked(true);
            f.chkConvertPolar->setChecked(true);
            f.chkConvertSuunto->setChecked(false);
            f.cbxPolarConnection->setCurrentIndex(12);
            // The connection handler runs when the list closes up, not on the index change, so it
            // is called by hand. Choosing the last entry enables the monitor list.
            f.cbxPolarConnectionCloseUp();
            f.cbxSonicLink->setCurrentIndex(3);
            f.chkPolarOnlyNew->setChecked(false);
            f.chkHRCorrection->setChecked(true);
            f.trkPolarTimeout->setValue(15);
            f.spnCadenceRange->setValue(25);
            f.spnSpeedMax->setValue(120);
            f.spnPowerMax->setValue(800);
            f.edtHRZoneName[0]->setText("Max");
            f.edtPZoneName[6]->setText("Easy");
            f.rbGELookAtEnd->setChecked(true);
            f.cbxGELineColor->SetColourValue(0x0000FF);
            f.spnGELineWidth->setValue(4);
            f.spnGETilt->setValue(60);
            f.spnGERange->setValue(5000);
            f.chkGEForceRewrite->setChecked(true);
            f.frameExerciseCategories->edtRed->setText("Hard");
            f.chkDaily[TfrmOptions::lvLow][TfrmOptions::dtDistance]->setChecked(true);
            f.chkDaily[TfrmOptions::lvHigh][TfrmOptions::dtEvent]->setChecked(false);
            f.rbWeeklySports[TfrmOptions::lvMedium]->setChecked(true);
            if (QString(way) == "OK")
                f.btnOK->click();
            else if (QString(way) == "Cancel")
                f.btnCancel->click();
            else
                f.close();
        });
        const TOptions &o = Options;
        EXPECT_TRUE(o.ConfirmExit);
        EXPECT_FALSE(o.Tips);
        EXPECT_TRUE(o.Logging);
        EXPECT_TRUE(o.DragCopy);
        EXPECT_EQ(o.HRAthlete, "Ann");
        EXPECT_EQ(o.HRSport, "Running");
        EXPECT_EQ(o.GarminOtherSport, "Cycling");
        EXPECT_TRUE(o.HRAutoDetect);
        EXPECT_EQ(o.HRDevice, 7);
        EXPECT_TRUE(o.HRIgnoreDuplicates);
        EXPECT_TRUE(o.ConvertPolarToMiles);
        EXPECT_FALSE(o.ConvertSuuntoToMiles);
        // This conversion box was not touched, so its default stays on.
        EXPECT_TRUE(o.ConvertPowertapToMiles);
        EXPECT_EQ(o.PolarConnection, 12);
        EXPECT_EQ(o.PolarSonicLink, 3);
        EXPECT_FALSE(o.PolarOnlyNew);
        EXPECT_TRUE(o.HRCorrection);
        EXPECT_EQ(o.PolarTimeout, 15);
        EXPECT_EQ(o.DistributionCadenceRange, 25);
        EXPECT_EQ(o.DistributionSpeedMax, 120);
        EXPECT_EQ(o.DistributionPowerMax, 800);
        EXPECT_EQ(o.HRZone1Name, "Max");
        EXPECT_EQ(o.PZone6Name, "Easy");
        EXPECT_FALSE(o.GELookAtStart);
        EXPECT_EQ(o.GELineColor, 0x0000FF);
        EXPECT_EQ(o.GELineWidth, 4);
        EXPECT_EQ(o.GETilt, 60);
        EXPECT_EQ(o.GERange, 5000);
        EXPECT_TRUE(o.GEForceRewrite);
        EXPECT_EQ(o.ExerciseCategoryRed, "Hard");
        // The sender address is stored under the email key, not among the options.
        EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Email\\", "Sender", ""), "ann@example.com");
        EXPECT_TRUE(RegReadBool(kDetails + "Low", "DailyDistance", false));
        EXPECT_FALSE(RegReadBool(kDetails + "High", "DailyEvent", true));
        EXPECT_TRUE(RegReadBool(kDetails + "High", "DailyAthlete", false)) << "every value is written";
        // For the weekly summary, 1 means the sports choice and 0 the totals choice: Medium was
        // switched and Low left alone.
        EXPECT_EQ(RegReadInteger(kDetails + "Medium", "WeeklySummary", -1), 1);
        EXPECT_EQ(RegReadInteger(kDetails + "Low", "WeeklySummary", -1), 0);

        // Opened again, the dialog shows what it stored.
        Run([](TfrmOptions &f) {
            EXPECT_EQ(f.cbxHRAthlete->currentText(), "Ann");
            EXPECT_TRUE(f.edtHRAutoPath->isEnabled());
            EXPECT_TRUE(f.cbxSonicLink->isEnabled());
            EXPECT_EQ(f.cbxSonicLink->currentText(), "CS200");
            EXPECT_TRUE(f.rbWeeklySports[TfrmOptions::lvMedium]->isChecked());
            EXPECT_TRUE(f.chkDaily[TfrmOptions::lvLow][TfrmOptions::dtDistance]->isChecked());
            EXPECT_EQ(f.edtEmail->text(), "ann@example.com");
            f.btnCancel->click();
        });
    }
}

TEST_F(OptionsTest, ADeletedAthleteOrSportIsForgottenOnClosing) {
    dm->cdsUser->AppendRecord({"Ann"});
    // Names that exist in no table. The combo boxes fall back to their first entries, and even a
    // Cancel stores empty names.
    Options.HRAthlete = "Bob";
    Options.HRSport = "Rowing";
    Options.GarminOtherSport = "Rowing";
    Run([](TfrmOptions &f) {
        EXPECT_EQ(f.cbxHRAthlete->currentText(), "Let me choose when I import");
        EXPECT_EQ(f.cbxHRSport->currentText(), "Let me choose when I import");
        EXPECT_EQ(f.cbxGarminOtherSport->currentText(), "Other");
        f.btnCancel->click();
    });
    EXPECT_EQ(Options.HRAthlete, "");
    EXPECT_EQ(Options.HRSport, "");
    EXPECT_EQ(Options.GarminOtherSport, "");
}

TEST_F(OptionsTest, FolderAndDevicesFollowTheImportBoxAndMonitorsFollowSonicLink) {
    Run([](TfrmOptions &f) {
        // Each click of the box switches the folder box, its button and the device list on or off
        // together.
        f.chkHRAutoDetect->click();
        EXPECT_TRUE(f.edtHRAutoPath->isEnabled());
        EXPECT_TRUE(f.btnHRAutoPath->isEnabled());
        EXPECT_TRUE(f.cbxHRDevice->isEnabled());
        f.chkHRAutoDetect->click();
        EXPECT_FALSE(f.edtHRAutoPath->isEnabled());
        EXPECT_FALSE(f.btnHRAutoPath->isEnabled());
        EXPECT_FALSE(f.cbxHRDevice->isEnabled());

        hvtest::dialogs().answer(mrNo);  // the USB question
        // Index 2 raises the port question, answered No here. Of all the entries, only the last
        // enables the monitor list and its label.
        for (int i = 0; i < f.cbxPolarConnection->count(); ++i) {
            f.cbxPolarConnection->setCurrentIndex(i);
            f.cbxPolarConnectionCloseUp();
            EXPECT_EQ(f.cbxSonicLink->isEnabled(), i == 12) << i;
            EXPECT_EQ(f.lblSonicLink->isEnabled(), i == 12) << i;
        }
        f.btnCancel->click();
    });
}

TEST_F(OptionsTest, TheImportFolderIsChosenAsAFolder) {
    Options.HRAutoDetect = true;
    Options.HRAutoPath = "/media/watch";
    Run([](TfrmOptions &f) {
        // An empty folder can be chosen: the dialog asks for a folder, not for a file in it.
        hvtest::dialogs().answerFiles({"/home/ann/polar/"});
        f.btnHRAutoPath->click();
        const hv::DialogRequest &r = hvtest::dialogs().shown.last();
        EXPECT_EQ(r.kind, hv::DialogRequest::SelectFolder);
        EXPECT_EQ(r.caption, "Select Heart Rate Monitor Folder");
        EXPECT_EQ(r.initialDir, "/media/watch");
        // The trailing slash of the chosen folder is dropped.
        EXPECT_EQ(f.edtHRAutoPath->text(), "/home/ann/polar");
        // An empty answer means the folder dialog was cancelled, and the text stays as it was.
        hvtest::dialogs().answerFiles({});
        f.btnHRAutoPath->click();
        EXPECT_EQ(f.edtHRAutoPath->text(), "/home/ann/polar") << "cancelled";
        f.btnOK->click();
    });
    EXPECT_EQ(Options.HRAutoPath, "/home/ann/polar");
}

TEST_F(OptionsTest, TheUsbQuestionComesOnceAndNamesTheProgram) {
    const QString folder = hvtest::homeDir() + "/program";
    QDir().mkpath(folder);
    // Program lookups go to a test folder that holds no program yet. The folder is cleared again
    // at the end.
    hv::setProgramFolder(folder);
    const QString path = folder + "/UsbBridge";
    EXPECT_EQ(TfrmOptions::UsbBridgePath(), path);
    const QString question = "If you have not connected via USB before then you will need to run \r\n" + path +
                             "\r\n\r\nWould you like to do this now?";
    // With No, only the question is shown. With Yes and no program in the folder, a not-found
    // message follows.
    struct Case { int answer; QStringList texts; };
    const Case cases[] = {
        {mrNo, {question}},
        {mrYes, {question, "Could not find " + path + "\r\nPlease contact Halvoran support."}},
    };
    for (const Case &c : cases) {
        // The options key is deleted, so the asked-once flag starts unset in each case.
        RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Options");
        hvtest::dialogs().shown.clear();
        Run([&c](TfrmOptions &f) {
            hvtest::dialogs().answer(c.answer);
            // Only the first choice of entry 2 asks. Choosing it again after entry 0 asks nothing,
            // because the flag is already stored.
            for (int choice : {2, 0, 2}) {
                f.cbxPolarConnection->setCurrentIndex(choice);
                f.cbxPolarConnectionCloseUp();
            }
            f.btnCancel->click();
        });
        EXPECT_EQ(hvtest::dialogs().texts(), c.texts) << "asked once, whatever the answer";
        EXPECT_EQ(hvtest::dialogs().shown.first().buttons, mbYes | mbNo);
        // The flag is stored whatever the answer, so the question never returns.
        EXPECT_TRUE(RegReadBool(kOptions, "UsbBridgeEXE", false));
    }

    // Present, the program is started by its path, with no shell between.
    RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Options");
    QFile program(path);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script creates a file beside itself. That file can only appear if the program was
    // started from its own path.
    program.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    hvtest::dialogs().shown.clear();
    Run([](TfrmOptions &f) {
        hvtest::dialogs().answer(mrYes);
        f.cbxPolarConnection->setCurrentIndex(2);
        f.cbxPolarConnectionCloseUp();
        f.btnCancel->click();
    });
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
    QElapsedTimer waited;
    waited.start();
    // The program runs on its own, so the test polls for its file up to the common wait limit.
    while (!QFile::exists(folder + "/started") && waited.elapsed() < hvtest::kWaitMs)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(folder + "/started"));
    hv::setProgramFolder({});
}

TEST_F(OptionsTest, ThePointsMethodAsksOnlyWhenTheUserSwitchesIt) {
    Main();
    // The exercise starts with 7 stored points, the value the first check expects to remain.
    AddExercise(1, "Running", 10.0, 6, 1.5 / 24, 7);
    Options.IntensityPoints = true;
    Run([](TfrmOptions &f) {
        EXPECT_TRUE(f.chkIntensityPoints->isChecked());
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << "nothing asked while the dialog is filled";
        hvtest::dialogs().answer(mrNo);
        // Switching the method off asks whether to recalculate every exercise. With No the option
        // changes and the stored points stay at 7.
        f.chkIntensityPoints->click();
        EXPECT_EQ(hvtest::dialogs().lastText(),
                  "You will need to enter Distance for each exercise you log.\r\n\r\nWould you like to update all "
                  "exercises to use Distance based points?");
        f.btnOK->click();
    });
    EXPECT_FALSE(Options.IntensityPoints);
    EXPECT_EQ(Points(), QList<int>{7}) << "No changes only the option";

    Run([](TfrmOptions &f) {
        hvtest::dialogs().answer(mrYes);
        // Switching back on with Yes recalculates, and the stored points become 15.
        f.chkIntensityPoints->click();
        EXPECT_EQ(hvtest::dialogs().lastText(),
                  "You will need to enter Intensity for each exercise you log.\r\n\r\nWould you like to update all "
                  "exercises to use Intensity based points?");
        f.btnOK->click();
    });
    EXPECT_TRUE(Options.IntensityPoints);
    EXPECT_EQ(Points(), QList<int>{15}) << "code 6 for 1:30";
}

TEST_F(OptionsTest, ZoneColoursAreChosenOnTheSwatchAndKeptAsBlueGreenRed) {
    Run([](TfrmOptions &f) {
        f.lbxOptions->setCurrentRow(TfrmOptions::pgHeartZones);
        // The text answer is the colour picked in the colour dialog.
        hvtest::dialogs().answerText("#112233");
        QTest::mouseClick(f.swHRZone[1], Qt::LeftButton);
        const hv::DialogRequest &r = hvtest::dialogs().shown.last();
        EXPECT_EQ(r.kind, hv::DialogRequest::Colour);
        // The preset 0x9DADFF is shown as #ffad9d, and #112233 is stored as 0x332211. In both
        // directions the byte order is reversed between the dialog's red-green-blue text and the
        // stored integer.
        EXPECT_EQ(r.defaultValue, "#ffad9d") << "preset to $9DADFF";
        EXPECT_EQ(f.swHRZone[1]->Colour(), 0x332211);
        // A cancelled colour dialog leaves the swatch's colour unchanged.
        hvtest::dialogs().answerText("", mrCancel);
        QTest::mouseClick(f.swPZone[0], Qt::LeftButton);
        EXPECT_EQ(f.swPZone[0]->Colour(), 0xFFB59D) << "cancelled";
        const int shown = int(hvtest::dialogs().shown.size());
        // A right click opens no dialog: the shown count is unchanged.
        QTest::mouseClick(f.swPZone[0], Qt::RightButton);
        EXPECT_EQ(hvtest::dialogs().shown.size(), shown) << "the left button only";
        f.btnOK->click();
    });
    EXPECT_EQ(Options.HRZone1Colour, 0x332211);
    // Round trip: the colour is written under its upper-case name, overwritten in memory, then
    // read back.
    Options.SaveToRegistry();
    EXPECT_EQ(RegReadInteger(kOptions, "HRZONE1COLOUR", 0), 0x332211);
    Options.HRZone1Colour = 0;
    Options.LoadFromRegistry();
    EXPECT_EQ(Options.HRZone1Colour, 0x332211);
}

TEST_F(OptionsTest, RestoreButtonsPutBackTheDefaults) {
    Options.HRZone3Name = "Steady";
    Options.HRZone0Colour = 0x123456;
    Options.PZone2Name = "Hard";
    Options.PZone6Colour = 0x654321;
    Options.GELookAtStart = false;
    Options.GELineColor = 0x0000FF;
    Options.GELineWidth = 5;
    Options.GELineOpacity = 90;
    Options.GEBearing = 180;
    Options.GETilt = 10;
    Options.GERange = 100;
    Options.GEForceRewrite = true;
    Run([](TfrmOptions &f) {
        // Each restore button resets only its own half. Names and colours are restored separately
        // for both the heart zones and the power zones.
        f.btnHRDefaultNames->click();
        EXPECT_EQ(f.edtHRZoneName[2]->text(), "Aerobic");
        EXPECT_EQ(f.swHRZone[0]->Colour(), 0x123456) << "names only";
        f.btnHRDefaultColours->click();
        EXPECT_EQ(f.swHRZone[0]->Colour(), 0xFFBEDF);
        f.btnPDefaultColours->click();
        EXPECT_EQ(f.swPZone[6]->Colour(), 0xFFFFCD);
        EXPECT_EQ(f.edtPZoneName[2]->text(), "Hard") << "colours only";
        f.btnPDefaultNames->click();
        EXPECT_EQ(f.edtPZoneName[2]->text(), "VO2 Max");
        // The restored view settings are kept by OK and equal the first-use defaults.
        f.btnGEDefaults->click();
        f.btnOK->click();
    });
    const TOptions &o = Options;
    EXPECT_TRUE(o.GELookAtStart);
    EXPECT_EQ(o.GELineColor, 0x00FFFF);
    EXPECT_EQ(o.GELineWidth, 2);
    EXPECT_EQ(o.GELineOpacity, 50);
    EXPECT_EQ(o.GEBearing, 0);
    EXPECT_EQ(o.GETilt, 45);
    EXPECT_EQ(o.GERange, 2000);
    EXPECT_FALSE(o.GEForceRewrite);
}

TEST_F(OptionsTest, TablePagesAddEditAndRemoveAfterTheirQuestion) {
    Run([this](TfrmOptions &f) {
        // With no sport rows, only Add is enabled.
        EXPECT_FALSE(f.btnEditSport->isEnabled());
        EXPECT_FALSE(f.btnRemoveSport->isEnabled());
        EXPECT_TRUE(f.btnAddSport->isEnabled());
        // The sport dialog's handler is queued before Add opens it. It names a sport and a unit,
        // then confirms.
        Next<TfrmSport>([](TfrmSport &s) {
            s.cbxSport->setEditText("Running");
            s.cbxUnit->setCurrentText("km");
            s.btnOK->click();
        });
        f.btnAddSport->click();
        EXPECT_EQ(dm->cdsSport->RecordCount(), 1);
        EXPECT_TRUE(f.btnEditSport->isEnabled());
        EXPECT_TRUE(f.btnRemoveSport->isEnabled());

        struct Case { QPushButton *remove; hv::DataSet *table; QString question; };
        dm->cdsTypes->AppendRecord({"Intervals"});
        dm->cdsEvents->AppendRecord({"Club Race"});
        // Rows were added straight to the tables, which the dialog cannot notice, so the buttons
        // are updated by hand.
        f.UpdateTableButtons();
        const Case cases[] = {{f.btnRemoveSport, dm->cdsSport, "Remove sport?"},
                              {f.btnRemoveType, dm->cdsTypes, "Remove exercise type?"},
                              {f.btnRemoveEvent, dm->cdsEvents, "Remove event?"}};
        // Each Remove asks first. No keeps the row. Yes removes it, and with the table then empty,
        // the button is disabled.
        for (const Case &c : cases) {
            hvtest::dialogs().answer(mrNo);
            c.remove->click();
            EXPECT_EQ(hvtest::dialogs().lastText(), c.question);
            EXPECT_EQ(c.table->RecordCount(), 1) << c.question.toStdString();
            hvtest::dialogs().answer(mrYes);
            c.remove->click();
            EXPECT_EQ(c.table->RecordCount(), 0) << c.question.toStdString();
            EXPECT_FALSE(c.remove->isEnabled());
        }
        f.btnCancel->click();
    });
}

TEST_F(OptionsTest, TheAgentButtonStartsTheAgentAndClosesWithOK) {
    const QString folder = hvtest::homeDir() + "/program";
    QDir().mkpath(folder);
    // The program folder is empty, so the agent is not found. The button still closes the dialog
    // with OK, after the not-found message.
    hv::setProgramFolder(folder);
    int result = mrNone;
    Run([&result](TfrmOptions &f) {
        f.btnAgent->click();
        result = f.ModalResult();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "The Halvoran Agent cannot be found.\r\n\r\nPlease contact Halvoran support via www.halvoran.com");
    hv::setProgramFolder({});

    QLocalServer agentWindow;
    // A local server listening under the agent's window name counts as a running agent. The button
    // is disabled and its caption says so.
    ASSERT_TRUE(hv::listenAsWindow(agentWindow, "Halvoran Agent"));
    Run([](TfrmOptions &f) {
        EXPECT_FALSE(f.btnAgent->isEnabled());
        EXPECT_EQ(f.btnAgent->text(), "Start Halvoran Agent to detect heart rate and GPS exercises (Running)");
        f.btnCancel->click();
    });
}

TEST_F(OptionsTest, TheCalendarHandsOverItsStylesAndTakesThemBack) {
    TMainPageHooks &h = TfrmMain::Hooks();
    QFont font(QApplication::font().family(), 8);
    // The hooks supply the calendar's current labels, font and period names, which the pages must
    // show.
    h.PlannerStyleLabels = [] { return QStringList{"Race", "Test", "Camp", "Doctor", "Ill", "Off", "Away"}; };
    h.PlannerStyleFont = [font] { return font; };
    h.PeriodNames = [] { return QStringList{"P1", "P2", "P3", "P4", "P5", "P6", "P7"}; };
    QStringList periods, labels;
    QFont handed;
    int reloads = 0;
    QList<bool> dragCopy;
    // Records what the dialog hands back. Reload calls and drag-copy settings are recorded the
    // same way.
    h.SetPlannerStyles = [&](const QStringList &APeriods, const QStringList &ALabels, const QFont &AFont) {
        periods = APeriods;
        labels = ALabels;
        handed = AFont;
    };
    h.ReloadPlanner = [&reloads] { ++reloads; };
    h.SetPlannerDragCopy = [&dragCopy](bool ACopy) { dragCopy << ACopy; };
    Run([](TfrmOptions &f) {
        EXPECT_EQ(f.framePlannerStyles->GetStyleLabels().at(2), "Camp");
        EXPECT_EQ(f.framePlannerStyles->spnFontSize->value(), 8);
        EXPECT_EQ(f.framePlannerPeriods->GetStylePeriods().at(6), "P7");
        f.framePlannerPeriods->Edits().at(0)->setText("Base");
        f.framePlannerStyles->Edits().at(6)->setText("Holiday");
        f.framePlannerStyles->spnFontSize->setValue(10);
        f.chkDragCopy->setChecked(true);
        // Even on Cancel the edits are handed back: periods, labels and a 10-point font. The
        // calendar is reloaded once, and drag copying is passed on.
        f.btnCancel->click();
    });
    EXPECT_EQ(periods, (QStringList{"Base", "P2", "P3", "P4", "P5", "P6", "P7"}));
    EXPECT_EQ(labels, (QStringList{"Race", "Test", "Camp", "Doctor", "Ill", "Off", "Holiday"}));
    EXPECT_EQ(handed.pointSize(), 10);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(dragCopy, QList<bool>{true});
}

TEST_F(OptionsTest, WordListsKeepTheirChangesWhicheverWayTheDialogCloses) {
    const QString weather = "Software\\Halvoran\\RV3\\Settings\\Weather\\Items";
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(weather, true));
    // One weather word is stored before the dialog opens.
    reg.WriteString("Rain", QString());
    reg.CloseKey();
    Run([](TfrmOptions &f) {
        EXPECT_EQ(f.frameWeather->Items(), QStringList{"Rain"});
        // An item added straight to the list widget must still be stored when the dialog closes by
        // Cancel.
        f.frameWeather->lbxItems->addItem("Snow");
        f.btnCancel->click();
    }, TfrmOptions::pgWeather);
    QStringList stored = ValueNames(weather);
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"Rain", "Snow"}));
    EXPECT_TRUE(ValueNames("Software\\Halvoran\\RV3\\Settings\\Terrain\\Items").isEmpty())
        << "a list never shown writes nothing";
}

} // namespace options_test
