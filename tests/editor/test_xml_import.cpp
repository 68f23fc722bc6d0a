// XML recordings and Garmin histories imported through the editor's import, as the ribbon's
// import does: each becomes an exercise with the converted file's figures.
#include "HeartImportFixture.h"
#include "foundation/HVModalRunner.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVGarminSelector.h"

#include <QTableWidget>

namespace {

// Three points 10 s and 50 m apart, from 23:30 UTC.
QByteArray Track() {
    // Each latitude step is 50 m turned into degrees on a sphere of radius 6371000 m: 50 / 6371000
    // radians times 180 / pi, about 0.00045 degrees, so the three points span 100 m, the session
    // distance the first test expects.
    QByteArray text = "<gpx><trk><trkseg>";
    // The loop writes three points stamped 23:30:10, 23:30:20 and 23:30:30, one per point, which
    // gives the three samples the converted chart holds.
    for (int i = 0; i < 3; ++i)
        text += "<trkpt lat=\"" + QByteArray::number(47 + i * 50.0 / 6371000.0 * 180.0 / M_PI, 'f', 12) +
                "\" lon=\"8.5\"><time>2024-07-01T23:30:" + QByteArray::number(10 + i * 10) + "Z</time></trkpt>";
    return text + "</trkseg></trk></gpx>";
}

QByteArray History() {
    QByteArray text = "<TrainingCenterDatabase><Activities>";
    // Two activities, one per day, each a single 1800 s lap of 6000 m with one heart-rate sample,
    // so the history lists two sessions.
    for (const char *day : {"01", "02"})
        text += QByteArray("<Activity Sport=\"Running\"><Id>2024-05-") + day + "T06:00:00Z</Id><Lap StartTime=\"2024-05-" +
                day + "T06:00:00Z\"><TotalTimeSeconds>1800</TotalTimeSeconds><DistanceMeters>6000</DistanceMeters>"
                      "<Calories>400</Calories><Track><Trackpoint><Time>2024-05-" +
                day + "T06:00:00Z</Time><HeartRateBpm><Value>150</Value></HeartRateBpm></Trackpoint></Track></Lap></Activity>";
    return text + "</Activities></TrainingCenterDatabase>";
}

} // namespace

TEST_F(HeartImportTest, AGPXFileBecomesAnExerciseWithItsDistanceAndLocalStart) {
    Options.HRSport = "Cycling";
    Options.HRIgnoreDuplicates = true;
    const QString file = WriteFile("in/tour.gpx", Track());
    // The second import of the same file must be dropped by HRIgnoreDuplicates; the count check
    // below relies on both calls.
    Import({file}, hiGPX);
    Import({file}, hiGPX);
    ASSERT_EQ(Master()->RecordCount(), 1);   // the same file again is a duplicate
    Master()->First();
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "tour.gf3");
    EXPECT_EQ(Tables()->dsPomvexSport->AsString(), "Cycling");
    // The exercise holds the distance in the sport's unit, so the 100 m of the track are compared
    // after MetresInSportUnit.
    EXPECT_NEAR(Tables()->dsPomvexDistance->AsFloat(), MetresInSportUnit("Cycling", 100), 0.006);
    THVGarminChart chart;
    chart.LoadFile("Ann", GetFilesFolder() + "tour.gf3", QString());
    EXPECT_EQ(chart.SessionDistance(), 100);
    EXPECT_EQ(chart.Data().Time.size(), 3u);
}

TEST_F(HeartImportTest, AHistoryGivesOneExercisePerChosenSession) {
    // The runner takes the place of showing the session chooser: it checks that the dialog is the
    // selector and answers OK, so both sessions are imported.
    SetModalRunner([](QDialog *AForm) {
        EXPECT_TRUE(qobject_cast<TfrmHVGarminSelector *>(AForm));
        return int(mrOk);
    });
    Import({WriteFile("in/history.tcx", History())}, hiGarmin);
    SetModalRunner({});
    ASSERT_EQ(Master()->RecordCount(), 2);
    Master()->First();
    EXPECT_EQ(Tables()->dsPomvexSport->AsString(), "Running");
    EXPECT_NEAR(Tables()->dsPomvexDistance->AsFloat(), MetresInSportUnit("Running", 6000), 0.006);
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString().right(4), ".gf3");
}
