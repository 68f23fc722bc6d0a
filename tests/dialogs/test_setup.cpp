// The first-run wizard: its pages and navigation, the unit lists, and the diary it leaves
// behind whichever way it closes: athlete, sports, favourites, programmes, charts, events,
// types and word lists; rows already there; the password kept out of every table file; the
// main window's first start.
#include "DialogsFixture.h"

#include "dialogs/Form_Setup.h"
#include "dialogs/Install_Dialogs.h"
#include "foundation/HVButtons.h"
#include "foundation/HVGraph.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "platform/registry/Registry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>

namespace setup_test {

namespace {

// Each entry favourite is a subkey under kEntry. The trailing backslash lets a name be appended
// directly, while kCharts needs "\\" before a name.
const QString kEntry = "\\Software\\Halvoran\\RV3\\Favourites\\Entry\\";
const QString kCharts = "\\Software\\Halvoran\\RV3\\Favourites\\Chart";
// Every comment the wizard writes into a favourite workout ends with this text.
const QString kCaution = "\r\n\r\n(Consult your doctor or qualified coach to assess training program suitability)";

// Lists every item of the combo in order, including empty ones.
QStringList Items(const QComboBox *ACombo) {
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

// findChildren searches recursively, so labels inside nested widgets count too. Callers only use
// contains, so order does not matter.
QStringList LabelTexts(const QWidget *APage) {
    QStringList texts;
    for (const QLabel *label : APage->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The values of AField in every row whose AKeyField is AKey ("" for all rows), in table order.
QStringList Column(hv::DataSet *ATable, const QString &AField, const QString &AKeyField = {},
                   const QVariant &AKey = {}) {
    // Walks a cloned cursor rather than ATable itself. Callers then find ATable's current row
    // where they left it.
    hv::DataSet rows;
    rows.CloneCursor(*ATable, true);
    QStringList values;
    for (rows.First(); !rows.Eof(); rows.Next())
        if (AKeyField.isEmpty() || rows.FieldByName(AKeyField)->Value() == AKey)
            values << rows.FieldByName(AField)->AsString();
    return values;
}

// A key that does not exist gives an empty list, so it compares as having no words.
QStringList ValueNames(const QString &AKey) {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) ? reg.GetValueNames() : QStringList();
}

// Turns the keyring off for each test and back on after the base tear-down.
class SetupWizard : public hvtest::DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        hv::SetKeyringAllowed(false);
    }
    void TearDown() override {
        DialogsTest::TearDown();
        hv::SetKeyringAllowed(true);
    }

    // Runs ShowSetup with the wizard driven by AScript.
    void RunSetup(std::function<void(TfrmSetup &)> AScript) {
        // Queues AScript for the next TfrmSetup that is shown, then runs the wizard. Afterwards
        // the global frmSetup must be cleared.
        Next<TfrmSetup>(std::move(AScript));
        ShowSetup();
        EXPECT_EQ(frmSetup, nullptr);
    }
    // Sends a real press and release through QTest so the console button's own mouse handling
    // runs.
    static void Click(THVConsoleButton *AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }

    // Moves a row of ATable by its key field into view and returns the field's value.
    QVariant Value(hv::DataSet *ATable, const QString &AKeyField, const QString &AKey, const QString &AField) {
        // A failed Locate is reported but does not stop the test. The field is then read from
        // whatever row is current.
        EXPECT_TRUE(ATable->Locate(AKeyField, AKey)) << AKey.toStdString();
        return ATable->FieldByName(AField)->Value();
    }
};

} // namespace

TEST_F(SetupWizard, StepsThroughSevenPagesWithTheirTextsAndFocus) {
    TfrmSetup f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Halvoran Runvale");
    // Both the "stays on top" flag and the absence of minimise and maximise buttons are required.
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Only a close box: the window draws its own caption, so no window manager adds a
    // minimise or maximise button to it.
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    // Stops here so a missing caption is never dereferenced below.
    ASSERT_NE(f.pnlCaption, nullptr);
    EXPECT_TRUE(f.pnlCaption->isVisible());
    EXPECT_EQ(f.pnlCaption->y(), 1);
    // The caption holds exactly one button, the close box.
    EXPECT_EQ(f.pnlCaption->findChildren<QAbstractButton *>(), QList<QAbstractButton *>{f.btnClose});
    EXPECT_EQ(f.btnClose->toolTip(), "Close");
    // The caption's bottom edge must not reach below the top of the picture, both measured in the
    // form's coordinates.
    EXPECT_LE(f.pnlCaption->geometry().bottom(), f.imgHalvoran->mapTo(&f, QPoint(0, 0)).y());
    f.grab().save(hvtest::outputDir() + "/setup_wizard_caption.png");
    EXPECT_EQ(f.lblProduct->text(), "Halvoran Runvale");
    EXPECT_TRUE(f.lblProduct->alignment() & Qt::AlignRight);
    EXPECT_FALSE(f.imgHalvoran->pixmap().isNull()) << "the maker's picture is drawn";
    EXPECT_EQ(f.barSteps->minimum(), 0);
    // Seven pages, so the bar runs 0 to 6 and its value is the page index.
    EXPECT_EQ(f.barSteps->maximum(), 6);
    EXPECT_TRUE(f.edtPassword->echoMode() == QLineEdit::Password);

    // A page, the label texts that must appear on it, and the widget that must have the keyboard
    // when it shows.
    struct TPage {
        QWidget *page;
        QStringList texts;
        QWidget *focus;
    };
    // Cycling and running share this note; swimming has its own note about 100m pace.
    const QString mileNote = "Pace will be measured in time per number of units you select.  To have your mile pace "
                             "automatically calculated, select 1 in the Pace field.";
    const QList<TPage> pages = {
        {f.tabWelcome,
         {"Welcome to the Halvoran Runvale",
          "This wizard will set up a few basic entries for you.  You can change any of the settings made by this "
          "wizard at any time.",
          "Press the Next button to proceed."},
         f.btnNext},
        {f.tabName,
         {"Athlete Details", "Enter the name of the main athlete, you can add more later.",
          "If you use a Polar heart rate monitor use the same name as used in the Polar software so that    your "
          "sports and settings can be picked up when importing."},
         f.edtName},
        {f.tabOnline,
         {"Online Details", "Do you have a Halvoran Runvale Online or Mobile account?",
          "If so, enter your email address and password here.", "Email address", "Password",
          "This will allow you to download and upload your exercises automatically without having to type them in "
          "again."},
         f.edtEmail},
        {f.tabSwimming,
         {"Swimming", "Please select the units of measurement for swimming.", "Distance", "Speed", "Pace",
          "Pace will be measured in time per number of units you select.  To have your 100m pace automatically "
          "calculated, select 100 in the Pace field."},
         f.Swimming.cbxDistance},
        {f.tabCycling,
         {"Cycling", "Please select the units of measurement for cycling.", "Distance", "Speed", "Pace", mileNote},
         f.Cycling.cbxDistance},
        {f.tabRunning,
         {"Running", "Please select the units of measurement for running.", "Distance", "Speed", "Pace", mileNote},
         f.Running.cbxDistance},
        {f.tabFinish,
         {"Setup Complete",
          "Press the Finish button to save your settings and begin using the Halvoran Runvale."},
         f.btnNext},
    };
    // On page i (counted from 0) the step label reads i+1, the bar is at i, Previous works only
    // from the second page, and Next reads "Finish" only on the last. Next is clicked on every
    // page but the last, so the loop ends on the Finish page.
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(f.pgcSetup->currentWidget(), pages[i].page);
        EXPECT_EQ(f.lblStep->text(), QString("Step %1 of 7").arg(i + 1));
        EXPECT_EQ(f.barSteps->value(), i);
        EXPECT_EQ(f.btnPrevious->isEnabled(), i > 0);
        EXPECT_EQ(f.btnNext->Caption(), i == 6 ? "Finish" : "Next >");
        EXPECT_EQ(f.focusWidget(), pages[i].focus);
        const QStringList shown = LabelTexts(pages[i].page);
        for (const QString &text : pages[i].texts)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString();
        if (i < 6)
            Click(f.btnNext);
    }

    // Back from the last page, and back to the first.
    Click(f.btnPrevious);
    // One Previous from the Finish page lands on Running, and Next gets its "Next >" caption back.
    EXPECT_EQ(f.pgcSetup->currentWidget(), f.tabRunning);
    EXPECT_EQ(f.btnNext->Caption(), "Next >");
    EXPECT_EQ(f.lblStep->text(), "Step 6 of 7");
    // Four more steps back go Running → Cycling → Swimming → Online → Name.
    for (int i = 0; i < 4; ++i)
        Click(f.btnPrevious);
    EXPECT_EQ(f.pgcSetup->currentWidget(), f.tabName);
    Click(f.btnPrevious);
    EXPECT_EQ(f.pgcSetup->currentWidget(), f.tabWelcome);
    EXPECT_FALSE(f.btnPrevious->isEnabled());
    EXPECT_EQ(f.lblStep->text(), "Step 1 of 7");
    EXPECT_EQ(f.barSteps->value(), 0);

    // Finish closes the wizard.
    for (int i = 0; i < 7; ++i)
        Click(f.btnNext);
    // From page 1, six of those clicks reach the Finish page and the seventh finishes, which hides
    // the form with result mrOk.
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), int(mrOk));
}

TEST_F(SetupWizard, SpeedListFollowsTheDistanceUnit) {
    TfrmSetup f;
    // At start each page offers only its default speed.
    const struct {
        TfrmSetup::TUnitLists units;
        QString distance, speed, pace;
    } defaults[] = {{f.Swimming, "metres", "m/s", "100"}, {f.Cycling, "miles", "mph", "1"}, {f.Running, "miles", "mph", "1"}};
    for (const auto &d : defaults) {
        EXPECT_EQ(Items(d.units.cbxDistance), QStringList({"miles", "km", "metres", "yards"}));
        EXPECT_EQ(d.units.cbxDistance->currentText(), d.distance);
        // Before any change, the speed list holds just the default speed, with no empty item.
        EXPECT_EQ(Items(d.units.cbxSpeed), QStringList{d.speed});
        EXPECT_EQ(d.units.cbxSpeed->currentText(), d.speed);
        // The pace list starts with an empty choice, which lets pace be left out.
        EXPECT_EQ(Items(d.units.cbxPace),
                  QStringList({"", "1", "25", "33", "50", "100", "200", "400", "500", "1000", "2000"}));
        EXPECT_EQ(d.units.cbxPace->currentText(), d.pace);
        EXPECT_FALSE(d.units.cbxDistance->isEditable());
        EXPECT_FALSE(d.units.cbxSpeed->isEditable());
    }

    const struct {
        const char *distance, *speed;
    } cases[] = {{"km", "kph"}, {"yards", "y/s"}, {"metres", "m/s"}, {"miles", "mph"}};
    for (TfrmSetup::TUnitLists *units : {&f.Swimming, &f.Cycling, &f.Running})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.distance);
            units->cbxDistance->setCurrentText(c.distance);
            EXPECT_EQ(Items(units->cbxSpeed), QStringList({"", c.speed}));
            EXPECT_EQ(units->cbxSpeed->currentText(), c.speed);
        }
    // One page's change leaves the others alone.
    f.Cycling.cbxDistance->setCurrentText("km");
    f.Running.cbxDistance->setCurrentText("yards");
    // Running was then set to yards, yet Cycling keeps kph.
    EXPECT_EQ(f.Cycling.cbxSpeed->currentText(), "kph");
}

// Closing at once still writes the whole default diary.
TEST_F(SetupWizard, ClosingOnTheFirstPageStillFillsTheWholeDiary) {
    // With the wizard's close box.
    RunSetup([](TfrmSetup &f) {
        f.show();
        QTest::mouseClick(f.btnClose, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });

    // The athlete.
    EXPECT_EQ(Column(dm->cdsUser, "Name"), QStringList{"Athlete1"});
    // A blank name becomes "Athlete1". No email or password is stored, neither in the user table
    // nor in the password store.
    EXPECT_EQ(Column(dm->cdsUser, "LoginEmail"), QStringList{""});
    EXPECT_EQ(Column(dm->cdsUser, "LoginPassword"), QStringList{""});
    EXPECT_EQ(dm->GetLoginPassword("Athlete1"), "");

    // The sports, with the page defaults.
    const struct {
        const char *sport, *unit, *speed, *pace;
        int points, colour;
    } sports[] = {
        {"Swimming", "metres", "m/s", "100", 16, 0xFFFF9D}, {"Cycling", "miles", "mph", "1", 1, 0x7CF7BE},
        {"Running", "miles", "mph", "1", 4, 0x8CFFFF},      {"Triathlon", "", "", "", 2, 0x9DADFF},
        {"Duathlon", "", "", "", 2, 0x8CCFFF},              {"Weights", "", "", "", 0, 0xFFBEDF},
        {"Class", "", "", "", 0, 0xFFB59D},
    };
    // Exactly seven sports, so none is added twice.
    EXPECT_EQ(dm->cdsSport->RecordCount(), 7);
    for (const auto &s : sports) {
        SCOPED_TRACE(s.sport);
        // Each sport's Class holds its own name. Value relocates the row for every field it reads.
        EXPECT_EQ(Value(dm->cdsSport, "Sport", s.sport, "Class").toString(), s.sport);
        EXPECT_EQ(Value(dm->cdsSport, "Sport", s.sport, "Unit").toString(), s.unit);
        EXPECT_EQ(Value(dm->cdsSport, "Sport", s.sport, "Speed").toString(), s.speed);
        EXPECT_EQ(Value(dm->cdsSport, "Sport", s.sport, "Pace").toString(), s.pace);
        EXPECT_EQ(Value(dm->cdsSport, "Sport", s.sport, "Points").toInt(), s.points);
        EXPECT_EQ(Value(dm->cdsSport, "Sport", s.sport, "Colour").toInt(), s.colour);
    }

    // Eleven favourite workouts for the athlete; only the race has no event.
    const QStringList workouts = RegGetKeyNames(kEntry);
    EXPECT_EQ(workouts.size(), 11);
    for (const QString &w : workouts) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_EQ(RegReadString(kEntry + w, "cbxPerson", "?"), "Athlete1");
        // Every workout uses the "Training" event except "Race Day", which has none. The "?"
        // default makes a missing value fail the check.
        EXPECT_EQ(RegReadString(kEntry + w, "cbxEvents", "?"), w == "Race Day" ? "" : "Training");
        EXPECT_TRUE(RegReadString(kEntry + w, "edtComments", "").endsWith(kCaution));
    }
    EXPECT_EQ(RegReadString(kEntry + "Weights Session", "cbxSport", ""), "Weights");
    EXPECT_EQ(RegReadString(kEntry + "Weights Session", "cbxTypes", ""), "Strength");
    EXPECT_EQ(RegReadString(kEntry + "Race Day", "cbxSport", ""), "Triathlon");
    EXPECT_EQ(RegReadString(kEntry + "Race Day", "cbxTypes", ""), "Competition");
    // The race's comment is exactly its text followed by the caution.
    EXPECT_EQ(RegReadString(kEntry + "Race Day", "edtComments", ""), "The big race!" + kCaution);
    EXPECT_EQ(RegReadString(kEntry + "Short Swim", "edtComments", ""),
              "Swim for about 10-15 minutes at an easy pace" + kCaution);

    // Four one-week programmes of favourite workouts.
    const struct {
        const char *name;
        QStringList days;  // "day exercise" in the table's order
    } programmes[] = {
        {"Example Triathlon Short Week",
         {"1 Short Swim", "3 Short Cycle", "4 Short Run", "5 Weights Session", "7 Normal Cycle"}},
        {"Example Triathlon Normal Week",
         {"1 Normal Swim", "2 Short Run", "2 Weights Session", "3 Short Cycle", "5 Normal Run", "7 Long Cycle"}},
        {"Example Triathlon Long Week",
         {"1 Long Swim", "2 Short Cycle", "3 Long Run", "5 Short Swim", "5 Weights Session", "7 Long Cycle"}},
        {"Example Triathlon Race Week", {"2 Normal Cycle", "3 Short Run", "5 Short Swim", "7 Race Day"}},
    };
    EXPECT_EQ(dm->cdsProgrammes->RecordCount(), 4);
    for (const auto &p : programmes) {
        SCOPED_TRACE(p.name);
        // The programme's ID filters its rows in the week and exercise tables.
        const QVariant id = Value(dm->cdsProgrammes, "Name", p.name, "ID");
        EXPECT_EQ(Value(dm->cdsProgrammes, "Name", p.name, "Weeks").toInt(), 1);
        // Each programme has one week row, with week 0, period -1 and target 0.
        EXPECT_EQ(Column(dm->cdsProgrammeWeeks, "Week", "ProgID", id), QStringList{"0"});
        EXPECT_EQ(Column(dm->cdsProgrammeWeeks, "Period", "ProgID", id), QStringList{"-1"});
        EXPECT_EQ(Column(dm->cdsProgrammeWeeks, "Target", "ProgID", id), QStringList{"0"});
        const QStringList days = Column(dm->cdsProgrammeExercises, "Day", "ProgID", id);
        const QStringList names = Column(dm->cdsProgrammeExercises, "Exercise", "ProgID", id);
        QStringList rows;
        // Days and names are paired by position. This relies on both Column calls walking the same
        // rows in the same order.
        for (int i = 0; i < days.size(); ++i)
            rows << days[i] + " " + names[i];
        rows.sort();
        EXPECT_EQ(rows, p.days);
    }

    // Seven chart favourites.
    EXPECT_EQ(RegGetKeyNames(kCharts).size(), 7);
    // The chart settings sit in a "Chart" subkey under each chart favourite's name.
    const QString heart = kCharts + "\\Maximum Heart Rate\\Chart";
    EXPECT_EQ(RegReadString(heart, "Title", ""), "Maximum Heart Rate");
    // Axis, summary and style settings are stored as raw indexes. The -1 defaults make a missing
    // value fail.
    EXPECT_EQ(RegReadInteger(heart, "LeftAxisIndex", -1), 23);
    EXPECT_EQ(RegReadInteger(heart, "SummariseByIndex", -1), 1);
    EXPECT_EQ(RegReadInteger(heart, "StyleLeftIndex", -1), 0);
    EXPECT_EQ(RegReadInteger(heart, "StackStyle", -1), 2);
    EXPECT_FALSE(RegReadBool(heart, "ChartColour", true));
    EXPECT_TRUE(RegReadBool(heart, "ShowValues", false));
    EXPECT_FALSE(RegReadBool(heart, "ZeroValues", true));
    const QString target = kCharts + "\\Target vs Actual Hours\\Chart";
    EXPECT_EQ(RegReadInteger(target, "LeftAxisIndex", -1), 38);
    EXPECT_EQ(RegReadInteger(target, "ArrangeByIndex", -1), 0);
    EXPECT_EQ(RegReadInteger(kCharts + "\\Weekly Points\\Chart", "ArrangeByIndex", -1), 1);

    // Events and types.
    EXPECT_EQ(Column(dm->cdsEvents, "Event"), QStringList({"Training", "Marathon", "Ironman"}));
    // Events come in table order: Training, Marathon, Ironman.
    EXPECT_EQ(Value(dm->cdsEvents, "Event", "Marathon", "Colour").toInt(), 0xF0CAA6);
    EXPECT_EQ(Value(dm->cdsEvents, "Event", "Ironman", "Description").toString(),
              "Long distance swimming, cycling and running");
    EXPECT_EQ(Column(dm->cdsTypes, "Type"), QStringList({"Aerobic", "Competition", "Strength"}));
    EXPECT_EQ(Value(dm->cdsTypes, "Type", "Strength", "Colour").toInt(), 0xF0FBFF);
    EXPECT_EQ(Value(dm->cdsTypes, "Type", "Competition", "Description").toString(), "Race or Competition");
    // Every type's heart rate and power bounds are stored as zero.
    EXPECT_EQ(Column(dm->cdsTypes, "HRUpper"), QStringList({"0", "0", "0"}));
    EXPECT_EQ(Column(dm->cdsTypes, "PowerLower"), QStringList({"0", "0", "0"}));

    // Word lists: empty values named by the words.
    const QString settings = "\\Software\\Halvoran\\RV3\\Settings\\";
    // A word list stores each word as the name of an empty value. The comparison also fixes their
    // order.
    EXPECT_EQ(ValueNames(settings + "Terrain\\Items"), QStringList({"Flat", "Hilly", "Muddy"}));
    EXPECT_EQ(ValueNames(settings + "Weather\\Items"), QStringList({"Sunny", "Clear", "Rain", "Snow", "Fog"}));
    // With "?" as the default, "" comes back only if the value exists and is empty.
    EXPECT_EQ(RegReadString(settings + "Weather\\Items", "Fog", "?"), "");
}

TEST_F(SetupWizard, ChosenUnitsAndTheTypedAthleteAreStored) {
    RunSetup([](TfrmSetup &f) {
        // From Welcome to the athlete page.
        Click(f.btnNext);
        f.edtName->setText("  Maria Lopez ");
        // Name → Online → Swimming → Cycling → Running.
        for (int i = 0; i < 4; ++i)
            Click(f.btnNext);
        f.Running.cbxDistance->setCurrentText("km");
        f.Running.cbxPace->setCurrentText("");
        // The swimming page is changed while it is not showing.
        f.Swimming.cbxDistance->setCurrentText("yards");
        // Running → Finish, then Finish closes the wizard.
        Click(f.btnNext);
        Click(f.btnNext);
    });
    // Choosing km switches the speed to kph. The emptied pace is stored as blank.
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Running", "Unit").toString(), "km");
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Running", "Speed").toString(), "kph");
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Running", "Pace").toString(), "");
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Swimming", "Speed").toString(), "y/s");
    // The untouched cycling page keeps its defaults.
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Cycling", "Unit").toString(), "miles");
    // A name is kept as typed; only a blank one becomes "Athlete1".
    EXPECT_EQ(Column(dm->cdsUser, "Name"), QStringList{"  Maria Lopez "});
    // The favourite workouts name the athlete exactly as typed, spaces included.
    EXPECT_EQ(RegReadString(kEntry + "Long Run", "cbxPerson", ""), "  Maria Lopez ");
}

TEST_F(SetupWizard, RowsAlreadyThereAreUpdatedOrKeptNeverDoubled) {
    // An existing athlete, with a phone number the wizard has no field for.
    dm->cdsUser->Append();
    dm->cdsUser->FieldByName("Name")->SetAsString("Ann");
    dm->cdsUser->FieldByName("LoginEmail")->SetAsString("old@example.com");
    dm->cdsUser->FieldByName("Phone")->SetAsString("0123 4567");
    dm->cdsUser->Post();
    // An event and a type with the same names the wizard creates, but with their own colours and
    // descriptions.
    dm->cdsEvents->AppendRecord({"Training", 0x123456, "Club nights"});
    dm->cdsTypes->AppendRecord({"Aerobic", 0x654321, "Zone 2 only"});
    // A sport the wizard also creates, with different units, points and colour.
    dm->cdsSport->Append();
    dm->cdsSport->FieldByName("Sport")->SetAsString("Cycling");
    dm->cdsSport->FieldByName("Unit")->SetAsString("km");
    dm->cdsSport->FieldByName("Speed")->SetAsString("kph");
    dm->cdsSport->FieldByName("Points")->SetAsInteger(3);
    dm->cdsSport->FieldByName("Colour")->SetAsInteger(0);
    dm->cdsSport->Post();

    // Makes a script that fills the athlete page and closes on the first page. Email and password
    // are captured by value because the script runs later, inside RunSetup.
    const auto login = [](const QString &AEmail, const QString &APassword) {
        return [AEmail, APassword](TfrmSetup &f) {
            f.edtName->setText("Ann");
            f.edtEmail->setText(AEmail);
            f.edtPassword->setText(APassword);
            f.close();
        };
    };
    RunSetup(login("ann@example.com", "pw-Ann-7781"));
    EXPECT_EQ(Column(dm->cdsUser, "Name"), QStringList{"Ann"});
    // The email is overwritten while the phone is kept, so the row is updated in place rather than
    // replaced.
    EXPECT_EQ(Column(dm->cdsUser, "LoginEmail"), QStringList{"ann@example.com"});
    EXPECT_EQ(Column(dm->cdsUser, "Phone"), QStringList{"0123 4567"});
    EXPECT_EQ(dm->GetLoginPassword("Ann"), "pw-Ann-7781");
    // An existing event or type is left exactly as it was.
    EXPECT_EQ(Value(dm->cdsEvents, "Event", "Training", "Colour").toInt(), 0x123456);
    EXPECT_EQ(Value(dm->cdsEvents, "Event", "Training", "Description").toString(), "Club nights");
    EXPECT_EQ(Value(dm->cdsTypes, "Type", "Aerobic", "Colour").toInt(), 0x654321);
    EXPECT_EQ(Value(dm->cdsTypes, "Type", "Aerobic", "Description").toString(), "Zone 2 only");
    // An existing sport is overwritten with the cycling page's defaults: units, points and colour.
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Cycling", "Unit").toString(), "miles");
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Cycling", "Speed").toString(), "mph");
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Cycling", "Points").toInt(), 1);
    EXPECT_EQ(Value(dm->cdsSport, "Sport", "Cycling", "Colour").toInt(), 0x7CF7BE);

    // A second run changes nothing in number; an empty password box removes the password.
    RunSetup(login("ann@example.com", ""));
    // Counts are unchanged after the second run: 1 athlete, 7 sports, 3 events, 3 types and 4
    // programmes. The 21 programme exercises are 5+6+6+4, with 11 workouts and 7 charts.
    EXPECT_EQ(dm->cdsUser->RecordCount(), 1);
    EXPECT_EQ(dm->cdsSport->RecordCount(), 7);
    EXPECT_EQ(dm->cdsEvents->RecordCount(), 3);
    EXPECT_EQ(dm->cdsTypes->RecordCount(), 3);
    EXPECT_EQ(dm->cdsProgrammes->RecordCount(), 4);
    EXPECT_EQ(Column(dm->cdsProgrammeExercises, "Exercise").size(), 21);
    EXPECT_EQ(RegGetKeyNames(kEntry).size(), 11);
    EXPECT_EQ(RegGetKeyNames(kCharts).size(), 7);
    EXPECT_EQ(dm->GetLoginPassword("Ann"), "");
}

TEST_F(SetupWizard, ThePasswordIsInTheStoreAndInNoTableOrSettingsFile) {
    const QString password = "Wizard-Secret-4821";
    RunSetup([&password](TfrmSetup &f) {
        f.edtName->setText("Ann");
        f.edtEmail->setText("ann@example.com");
        f.edtPassword->setText(password);
        // Ends the wizard from its first page without any click.
        f.done(mrOk);
    });
    EXPECT_EQ(dm->GetLoginPassword("Ann"), password);
    // The user table's column stays blank; only the store holds the password.
    EXPECT_EQ(Column(dm->cdsUser, "LoginPassword"), QStringList{""});
    const QString dataFolder = GetDataFolder();
    // Destroying the data module writes the tables out before the folders are scanned.
    dm.reset();  // every table writes its file

    // Canonical paths let the store's file be skipped however it is reached. That file is meant to
    // hold the password.
    const QString credentials = QFileInfo(hv::CredentialsFilePath()).canonicalFilePath();
    int tables = 0;
    for (const QString &folder : {dataFolder, QString(hvtest::homeDir() + "/.config")}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).canonicalFilePath() == credentials)
                continue;
            // Counts the table files seen, so an empty scan cannot pass.
            tables += file.endsWith(".hvd");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            const QByteArray bytes = f.readAll();
            EXPECT_FALSE(bytes.contains(password.toUtf8())) << file.toStdString();
            // Also looks for the UTF-16 form: two bytes per QChar, in the machine's byte order.
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(password.utf16()),
                                                   password.size() * 2)))
                << file.toStdString();
        }
    }
    // At least 11 table files must have been scanned.
    EXPECT_GE(tables, 11);
}

TEST_F(SetupWizard, TheFirstStartShowsItOnceAndRefreshesTheFavouriteViews) {
    InstallDialogs();
    int refreshed = 0;
    // Two handlers, so a count of 2 means each handler ran once.
    TfrmMain::Hooks().FavouritesChanged << [&refreshed] { ++refreshed; } << [&refreshed] { ++refreshed; };
    // modalRuns counts the modal dialogs shown; none have been shown yet.
    EXPECT_EQ(modalRuns, 0);
    Next<TfrmSetup>([](TfrmSetup &f) {
        Click(f.btnNext);
        f.edtName->setText("Eve");
        f.close();
    });
    // Building the main window on a diary without sports runs the wizard.
    Main();
    EXPECT_EQ(modalRuns, 1);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(Column(dm->cdsUser, "Name"), QStringList{"Eve"});
    EXPECT_EQ(dm->cdsSport->RecordCount(), 7);

    // With sports in the diary the next start shows no wizard.
    main.reset();
    // Cleared so the next Main() builds a fresh window.
    frmMain = nullptr;
    Main();
    // The first start filled the sports, so neither the wizard nor the refresh runs again.
    EXPECT_EQ(modalRuns, 1);
    EXPECT_EQ(refreshed, 2);
}

TEST_F(SetupWizard, ChartsAreStoredByTheTrainingChartWhenItsPageIsThere) {
    THVGraph chart;
    chart.FavouriteRegPath = kCharts;
    chart.Title.Text = QStringList{"My view"};
    chart.Title.Visible = true;  // the page's own look goes into the favourites
    chart.LeftAxisIndex = 5;
    // The hook hands the wizard this local chart. It lives until the end of the test, after
    // RunSetup has returned.
    TfrmMain::Hooks().TrainingChart = [&chart] { return &chart; };
    RunSetup([](TfrmSetup &f) { f.close(); });

    EXPECT_EQ(RegGetKeyNames(kCharts).size(), 7);
    // The favourite gets ShowTitle from the chart's visible title, but its title is the
    // favourite's own name.
    EXPECT_TRUE(RegReadBool(kCharts + "\\Exercise Count\\Chart", "ShowTitle", false));
    EXPECT_EQ(RegReadString(kCharts + "\\Exercise Count\\Chart", "Title", ""), "Exercise Count");
    EXPECT_EQ(chart.Title.Text, QStringList{"My view"}) << "the chart keeps its own title";
}

} // namespace setup_test
