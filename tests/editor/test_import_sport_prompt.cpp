// Recordings whose files name no sport, imported through the editor's import as the ribbon
// does: the sport prompt decides the unit the distance is kept in, so the exercise never
// holds the recording's metres under a sport (or none) that counts in kilometres.
#include "HeartImportFixture.h"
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
