// Recordings whose files name no sport, or one the diary does not keep, imported through the
// editor's import as the ribbon does: the sport prompt decides the unit the distance is kept
// in, so the exercise never holds the recording's metres under a sport (or none) that counts
// in kilometres.
#include "HeartImportFixture.h"
#include "../recordings/FitTestBuilder.h"
#include "foundation/HVModalRunner.h"
#include "recordings/Form_SportSelect.h"

#include <QPushButton>

namespace import_sport_prompt {

// The watch for the prompt of the current import; an earlier one stops looking.
int gPromptWatch = 0;

// Runs AStep on the sport prompt once it is shown in its own modal loop.
void OnPrompt(const std::function<void(TfrmSportSelect &)> &AStep, int AWatch,
              QDeadlineTimer ADeadline = QDeadlineTimer(hvtest::kWaitMs)) {
    QTimer::singleShot(10, [AStep, AWatch, ADeadline] {
        if (AWatch != gPromptWatch)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TfrmSportSelect *>(w); form && form->isVisible()) {
                AStep(*form);
                return;
            }
        if (!ADeadline.hasExpired())
            OnPrompt(AStep, AWatch, ADeadline);
    });
}

// Two track points 4010 m apart (on a meridian), twenty minutes apart.
QByteArray PromptTrack() {
    const double step = 4010.0 / 6371000.0 * 180.0 / M_PI;
    return "<gpx><trk><trkseg><trkpt lat=\"47.000000000000\" lon=\"8.5\"><time>2024-07-01T06:00:00Z</time></trkpt>"
           "<trkpt lat=\"" +
           QByteArray::number(47 + step, 'f', 12) +
           "\" lon=\"8.5\"><time>2024-07-01T06:20:00Z</time></trkpt></trkseg></trk></gpx>";
}

// A Polar XML export of 10340 m.
QByteArray PromptPolarXml() {
    return "<polar-exercise-data><exercise><time>2024-07-02 07:00:00.0</time><result><duration>00:50:00</duration>"
           "<distance>10340.0</distance><calories>600</calories><samples><sample><type>HEARTRATE</type>"
           "<values>120,130,140</values></sample></samples></result></exercise></polar-exercise-data>";
}

enum class TAnswer { Choose, EmptyThenChoose, EmptyThenCancel, Cancel, NotAsked };

} // namespace import_sport_prompt

using namespace import_sport_prompt;

TEST_F(HeartImportTest, TheSportPromptGivesTheDistanceTheUnitOfTheSportOrNone) {
    const struct {
        const char *name;
        int index;
        QByteArray text;
        QString defaultSport;
        TAnswer answer;
        QString chosen;
        QString sport;       // stored
        double distance;     // stored
    } cases[] = {
        {"a GPX track run", hiGPX, PromptTrack(), "", TAnswer::Choose, "Running", "Running", 4.01},
        {"a GPX swim", hiGPX, PromptTrack(), "", TAnswer::Choose, "Swimming", "Swimming", 4010},
        {"OK with no sport, then a sport", hiGPX, PromptTrack(), "", TAnswer::EmptyThenChoose, "Running", "Running", 4.01},
        {"OK with no sport, then cancel", hiGPX, PromptTrack(), "", TAnswer::EmptyThenCancel, "", "", 0},
        {"cancelled", hiGPX, PromptTrack(), "", TAnswer::Cancel, "", "", 0},
        {"a default sport the diary no longer has", hiGPX, PromptTrack(), "Rowing", TAnswer::Choose, "Cycling",
         "Cycling", 4.01},
        {"a default sport of the diary", hiGPX, PromptTrack(), "Swimming", TAnswer::NotAsked, "", "Swimming", 4010},
        {"a Polar XML run", hiPolarXML, PromptPolarXml(), "", TAnswer::Choose, "Running", "Running", 10.34},
        {"a Polar XML export, cancelled", hiPolarXML, PromptPolarXml(), "", TAnswer::Cancel, "", "", 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        Master()->EmptyDataSet();
        Options.HRSport = c.defaultSport;
        int asked = 0;
        OnPrompt(
            [&](TfrmSportSelect &AForm) {
                ++asked;
                EXPECT_FALSE(AForm.btnOK->isEnabled()) << "no sport is chosen yet";
                if (c.answer == TAnswer::EmptyThenChoose || c.answer == TAnswer::EmptyThenCancel) {
                    AForm.ClickButton(AForm.btnOK);
                    EXPECT_TRUE(AForm.isVisible()) << "OK takes no empty sport";
                    EXPECT_NE(AForm.ModalResult(), int(mrOk));
                }
                if (c.chosen.isEmpty()) {
                    AForm.ClickButton(AForm.btnCancel);
                } else {
                    AForm.cbxSport->setCurrentIndex(AForm.cbxSport->findText(c.chosen));
                    EXPECT_TRUE(AForm.btnOK->isEnabled());
                    AForm.ClickButton(AForm.btnOK);
                }
                // Whatever happened above, the prompt does not stay open.
                if (AForm.isVisible())
                    AForm.ClickButton(AForm.btnCancel);
            },
            ++gPromptWatch);
        const QString file = WriteFile(QString("in/%1.%2").arg(n).arg(c.index == hiGPX ? "gpx" : "xml"), c.text);
        Import({file}, c.index);
        QApplication::processEvents();
        EXPECT_EQ(asked, c.answer == TAnswer::NotAsked ? 0 : 1);
        ASSERT_EQ(Master()->RecordCount(), 1);
        Master()->First();
        EXPECT_EQ(Tables()->dsPomvexSport->AsString(), c.sport);
        EXPECT_NEAR(Tables()->dsPomvexDistance->AsFloat(), c.distance, 0.001);
        if (c.sport.isEmpty()) {
            EXPECT_EQ(Tables()->dsPomvexAverage->AsFloat(), 0) << "a speed without a unit is not kept either";
            EXPECT_EQ(Tables()->dsPomvexMaximum->AsFloat(), 0);
        }
    }
}

namespace import_sport_prompt {

// A TCX activity of 6000 m in twenty minutes under Garmin's sport name ASport.
QByteArray TcxRide(const char *ASport) {
    return QByteArray("<TrainingCenterDatabase><Activities><Activity Sport=\"") + ASport +
           "\"><Id>2024-07-03T06:00:00Z</Id><Lap StartTime=\"2024-07-03T06:00:00Z\">"
           "<TotalTimeSeconds>1200</TotalTimeSeconds><DistanceMeters>6000</DistanceMeters><Calories>300</Calories>"
           "<Track><Trackpoint><Time>2024-07-03T06:00:00Z</Time><DistanceMeters>0</DistanceMeters></Trackpoint>"
           "<Trackpoint><Time>2024-07-03T06:20:00Z</Time><DistanceMeters>6000</DistanceMeters></Trackpoint>"
           "</Track></Lap></Activity></Activities></TrainingCenterDatabase>";
}

} // namespace import_sport_prompt

// A recording whose sport the diary does not keep (FIT's "Generic", a number the FIT profile
// does not name, Garmin's "Other", the legs of a multisport race) is an exercise without a
// sport, and so without a distance or speeds; a sport the diary keeps gives them in its unit.
TEST_F(HeartImportTest, ARecordingOfASportTheDiaryLacksKeepsNoDistance) {
    const struct {
        const char *name;
        QString file;
        QByteArray bytes;      // empty: the file is a real device's
        QString otherSport;    // what the import calls Garmin's "Other"
        QString sport;         // stored
        double distance, average;
    } cases[] = {
        {"a FIT ride of sport 0 (generic)", "generic.fit", fittest::FitRide(fittest::T0, 0), "", "", 0, 0},
        {"a FIT ride of sport 52", "fifty-two.fit", fittest::FitRide(fittest::T0, 52), "", "", 0, 0},
        {"a FIT ride of sport 254", "unnamed.fit", fittest::FitRide(fittest::T0, 254), "", "", 0, 0},
        {"a FIT ride", "cycling.fit", fittest::FitRide(fittest::T0, 2), "", "Cycling", 6, 18},
        {"a FIT swim", "swimming.fit", fittest::FitRide(fittest::T0, 5), "", "Swimming", 6000, 5},
        {"a TCX activity of the sport Other", "other.tcx", TcxRide("Other"), "", "", 0, 0},
        {"a TCX activity of Other, called Running", "other-running.tcx", TcxRide("Other"), "Running", "Running", 6,
         18},
        {"a TCX ride", "biking.tcx", TcxRide("Biking"), "", "Cycling", 6, 18},
        {"a multisport race", hvtest::fixture("fit/activity-large-fenxi2-multisport.fit"), {}, "", "", 0, 0},
    };
    // The sessions of a TCX file are chosen in the selector: all of them.
    SetModalRunner([](QDialog *) { return int(mrOk); });
    struct TRunner {
        ~TRunner() { SetModalRunner({}); }
    } runner;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.isEmpty() && !hvtest::haveFixtures())
            continue;
        Master()->EmptyDataSet();
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        hvtest::dialogs().shown.clear();
        Options.GarminOtherSport = c.otherSport;
        Import({c.bytes.isEmpty() ? c.file : WriteFile("in/" + c.file, c.bytes)}, hiGarmin);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().texts().join("\n").toStdString();
        ASSERT_EQ(Master()->RecordCount(), 1);
        Master()->First();
        EXPECT_EQ(Tables()->dsPomvexSport->AsString(), c.sport);
        EXPECT_NEAR(Tables()->dsPomvexDistance->AsFloat(), c.distance, 0.001);
        EXPECT_NEAR(Tables()->dsPomvexAverage->AsFloat(), c.average, 0.001);
        if (c.sport.isEmpty())
            EXPECT_EQ(Tables()->dsPomvexMaximum->AsFloat(), 0) << "a speed without a unit is not kept either";
        EXPECT_FALSE(Tables()->cdsMasterheartfile->AsString().isEmpty()) << "the recording keeps them";
    }
    if (!hvtest::haveFixtures())
        GTEST_SKIP() << "the multisport race is a real device's file: " << hvtest::fixturesDir().toStdString();
}
