// Garmin Training Center histories and TCX files: split into sessions, chosen in the
// selector, each written as a heart-data file named by its local start time.
#include "RecordingTestSupport.h"
#include "foundation/HVConstants.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVGarminHistory.h"
#include "recordings/HVGarminSelector.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>

using hvtest::Element;
using hvtest::ReadBack;
using hvtest::WriteFile;

namespace {

// A lap of a TCX Activity: start time, length in seconds and metres, maximum speed as text,
// calories, and average and maximum heart rate.
struct TLap {
    const char *Start;
    double Seconds, Metres;
    const char *MaxSpeed;   // nullptr: the lap has none
    int Calories, AvgHR, MaxHR;
};

// A track point: time, seconds into the lap's day, distance, heart rate, watts.
std::string Trackpoint(const char *ATime, double AMetres, int AHeart, int AWatts) {
    // Every point has the same position, an altitude of 412.6 and a cadence of 88. The watts sit
    // inside the ns3:TPX extension. std::to_string writes doubles with six decimals, so 40 becomes
    // 40.000000.
    return std::string("<Trackpoint><Time>") + ATime +
           "</Time><Position><LatitudeDegrees>47.1</LatitudeDegrees><LongitudeDegrees>8.25</LongitudeDegrees>"
           "</Position><AltitudeMeters>412.6</AltitudeMeters><DistanceMeters>" +
           std::to_string(AMetres) + "</DistanceMeters><HeartRateBpm><Value>" + std::to_string(AHeart) +
           "</Value></HeartRateBpm><Cadence>88</Cadence><Extensions><ns3:TPX><ns3:Watts>" + std::to_string(AWatts) +
           "</ns3:Watts></ns3:TPX></Extensions></Trackpoint>";
}

// Only the first lap gets the track. Each activity ends with the notes "Hill repeats".
std::string Activity(const char *ASport, const char *AId, const std::vector<TLap> &ALaps,
                     const std::string &ATrack = {}) {
    std::string text = std::string("<Activity Sport=\"") + ASport + "\"><Id>" + AId + "</Id>";
    for (size_t i = 0; i < ALaps.size(); ++i) {
        const TLap &l = ALaps[i];
        // The seconds and metres are written with six decimals, so 600.4 becomes 600.400000. The
        // converter rounds these values.
        text += std::string("<Lap StartTime=\"") + l.Start + "\"><TotalTimeSeconds>" + std::to_string(l.Seconds) +
                "</TotalTimeSeconds><DistanceMeters>" + std::to_string(l.Metres) + "</DistanceMeters>";
        // A lap without a maximum speed has no MaximumSpeed element at all.
        if (l.MaxSpeed)
            text += std::string("<MaximumSpeed>") + l.MaxSpeed + "</MaximumSpeed>";
        text += "<Calories>" + std::to_string(l.Calories) +
                "</Calories><AverageHeartRateBpm xsi:type=\"HeartRateInBeatsPerMinute_t\"><Value>" +
                std::to_string(l.AvgHR) + "</Value></AverageHeartRateBpm><MaximumHeartRateBpm><Value>" +
                std::to_string(l.MaxHR) + "</Value></MaximumHeartRateBpm><Track>" + (i == 0 ? ATrack : std::string()) +
                "</Track></Lap>";
    }
    return text + "<Notes>Hill repeats</Notes></Activity>";
}

std::string Database(const std::string &ABody) {
    // The body is wrapped in a TrainingCenterDatabase root that declares the default namespace and
    // the ns3 namespace, which Trackpoint's watts use.
    return "<?xml version=\"1.0\"?>\r\n<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/"
           "TrainingCenterDatabase/v2\" xmlns:ns3=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">" +
           ABody + "</TrainingCenterDatabase>";
}

// Returns an empty string, and fails the expectation, when the file cannot be opened.
std::string ReadAll(const QString &APath) {
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << APath.toStdString();
    return file.readAll().toStdString();
}

// Answers the selector: records what it showed and returns AResult.
struct TSelectorScript {
    // Each modal dialog goes to this lambda instead of running. The lambda captures this, so the
    // script must stay alive while dialogs can open. It records every row's check state, and
    // whether the new column shows a decoration, before AChange edits the form.
    explicit TSelectorScript(int AResult, std::function<void(TfrmHVGarminSelector &)> AChange = {}) {
        SetModalRunner([this, AResult, AChange](QDialog *AForm) {
            auto *form = qobject_cast<TfrmHVGarminSelector *>(AForm);
            EXPECT_TRUE(form);
            ++Shown;
            for (int row = 0; form && row < form->grdGarmin->rowCount(); ++row) {
                // The lists add one entry per row each time the selector is shown, so two showings
                // of three rows would give six entries.
                Selected << (form->grdGarmin->item(row, TfrmHVGarminSelector::colSelected)->checkState() == Qt::Checked);
                New << !form->grdGarmin->item(row, TfrmHVGarminSelector::colNew)->data(Qt::DecorationRole).isNull();
            }
            if (form && AChange)
                AChange(*form);
            // AResult is handed back as the dialog's result, for example mrOk or mrCancel.
            return AResult;
        });
    }
    // An empty runner ends the scripting, so later dialogs run as they normally would.
    ~TSelectorScript() { SetModalRunner({}); }
    int Shown = 0;
    QList<bool> Selected, New;
};

// Three one-lap rides on consecutive days at 06:00 UTC, the same in every other way. With the UTC
// zone they name the files 20240701_060000 to 20240703_060000.
const std::string kThreeRides =
    Database("<Activities>" +
             Activity("Biking", "2024-07-01T06:00:00Z", {{"2024-07-01T06:00:00Z", 600, 5000, "12.5", 100, 140, 160}},
                      Trackpoint("2024-07-01T06:00:00Z", 0, 120, 200)) +
             Activity("Biking", "2024-07-02T06:00:00Z", {{"2024-07-02T06:00:00Z", 600, 5000, "12.5", 100, 140, 160}},
                      Trackpoint("2024-07-02T06:00:00Z", 0, 120, 200)) +
             Activity("Biking", "2024-07-03T06:00:00Z", {{"2024-07-03T06:00:00Z", 600, 5000, "12.5", 100, 140, 160}},
                      Trackpoint("2024-07-03T06:00:00Z", 0, 120, 200)) +
             "</Activities>");

} // namespace

TEST(GarminHistory, OneBikingActivityIsOneCyclingSessionWithItsLapsAndSamples) {
    hvtest::TLocalZone zone("UTC");
    const std::string track = Trackpoint("2024-07-01T06:00:00Z", 0, 120, 200) +
                              Trackpoint("2024-07-01T06:00:04Z", 40, 130, 210) +
                              Trackpoint("2024-07-01T06:00:04Z", 41, 131, 211) + "<Trackpoint></Trackpoint>";
    const std::string text =
        Database("<Activities>" +
                 Activity("Biking", "2024-07-01T06:00:00Z",
                          {{"2024-07-01T06:00:00Z", 600.4, 5000.25, "12.5", 100, 140, 160},
                           {"2024-07-01T06:10:00Z", 630.6, 5100, nullptr, 110, 150, 170},
                           {"2024-07-01T06:20:31Z", 300, 2000, "9.25", 50, 145, 165}},
                          track) +
                 "</Activities>");
    TGarminHistory history;
    ASSERT_TRUE(history.SplitTCXHistory(QByteArray::fromStdString(text)));
    ASSERT_EQ(history.Sessions.size(), 1u);
    const TGarminSession &s = history.Sessions[0];
    EXPECT_EQ(s.ExerciseSport, "Cycling");
    EXPECT_EQ(s.ExerciseEndIndex, -2);
    // On a first import the session is both new and selected.
    EXPECT_TRUE(s.ExerciseNew && s.ExerciseSelected);

    QString name, error;
    ASSERT_TRUE(history.ConvertSession(s, name, &error)) << error.toStdString();
    // The file is named yyyymmdd_hhmmss after the local start time, in the files folder.
    EXPECT_EQ(name, IncludeTrailingPathDelimiter(GetFilesFolder()) + "20240701_060000.gf3");
    const std::string out = ReadAll(name);
    EXPECT_EQ(Element(out, "date"), "2024-07-01T06:00:00+00:00");
    EXPECT_EQ(Element(out, "sport"), "Cycling");
    // Each lap is rounded first: 600.4 gives 600 and 630.6 gives 631.
    EXPECT_EQ(Element(out, "duration"), "1531");   // 600 + 631 + 300
    // 5000.25 + 5100 + 2000 = 12100.25, written as 12100. The calories add up to 100 + 110 + 50 =
    // 260.
    EXPECT_EQ(Element(out, "distance"), "12100");
    EXPECT_EQ(Element(out, "calories"), "260");
    EXPECT_EQ(Element(out, "comment"), "hill repeats");   // the text is searched in lower case
    // lapst adds up the lap times: 600, then 600 + 631 = 1231, and the last lap gets -1. laps is
    // written with two decimals.
    EXPECT_NE(out.find("<lapt>600</lapt><lapd>5000.25</lapd><lapc>100</lapc><laps>12.50</laps><laph>140</laph>"
                       "<lapm>160</lapm><lapst>600</lapst>\r\n"),
              std::string::npos);
    // The second lap has no maximum speed: the third lap's value moves up to it.
    EXPECT_NE(out.find("<lapt>631</lapt><lapd>5100.00</lapd><lapc>110</lapc><laps>9.25</laps><laph>150</laph>"
                       "<lapm>170</lapm><lapst>1231</lapst>"),
              std::string::npos);
    // The third lap has no laps element, because its value has moved up to the second lap.
    EXPECT_NE(out.find("<lapt>300</lapt><lapd>2000.00</lapd><lapc>50</lapc><laph>145</laph><lapm>165</lapm>"
                       "<lapst>-1</lapst>"),
              std::string::npos);
    QString readError;
    const THeartData data = ReadBack(out, &readError);
    ASSERT_TRUE(readError.isEmpty()) << readError.toStdString();
    ASSERT_EQ(data.Laps.size(), 3u);
    ASSERT_EQ(data.Time.size(), 3u);   // the point without time is left out
    EXPECT_EQ(data.Time, (std::vector<double>{0, 4, 4}));
    EXPECT_EQ(data.HeartRate, (std::vector<double>{120, 130, 131}));
    // The second point covers 40 m in 4 s, which is 10. The third point is 1 m in 0 s and gets 0.
    EXPECT_EQ(data.Speed, (std::vector<double>{0, 10, 0}));   // 40 m in 4 s; no time between: 0
    EXPECT_EQ(data.Power, (std::vector<double>{200, 210, 211}));   // ns3:Watts found as watts
    // 412.6 is rounded to 413.
    EXPECT_EQ(data.Altitude[0], 413);
    EXPECT_EQ(data.Cadence[0], 88);
    EXPECT_DOUBLE_EQ(data.Latitude[0], 47.1);
}

TEST(GarminHistory, LocalTimeAtEachSessionsOwnInstant) {
    hvtest::TLocalZone zone("Europe/Berlin");
    const std::string track = Trackpoint("2024-07-01T23:30:00Z", 0, 120, 0) + Trackpoint("2024-07-01T23:30:10Z", 50, 121, 0);
    const std::string text =
        Database("<Activities>" +
                 Activity("Running", "2024-07-01T23:30:00Z", {{"2024-07-01T23:30:00Z", 10, 50, "5", 1, 120, 121}}, track) +
                 Activity("Running", "2024-01-15T23:30:00Z", {{"2024-01-15T23:30:00Z", 10, 50, "5", 1, 120, 121}},
                          Trackpoint("2024-01-15T23:30:00Z", 0, 120, 0)) +
                 "</Activities>");
    TGarminHistory history;
    ASSERT_TRUE(history.SplitTCXHistory(QByteArray::fromStdString(text)));
    ASSERT_EQ(history.Sessions.size(), 2u);
    // Winter first (start-time order), an hour east of UTC; summer two hours.
    EXPECT_EQ(history.Sessions[0].Offset, 60);
    EXPECT_EQ(history.Sessions[1].Offset, 120);
    QStringList names;
    for (const TGarminSession &s : history.Sessions) {
        QString name;
        ASSERT_TRUE(history.ConvertSession(s, name));
        names << ExtractFileName(name);
    }
    // 2024-01-15 23:30 UTC plus 1 h is 2024-01-16 00:30, and 2024-07-01 23:30 plus 2 h is
    // 2024-07-02 01:30. Both dates move to the next day.
    EXPECT_EQ(names, (QStringList{"20240116_003000.gf3", "20240702_013000.gf3"}));
    const std::string summer = ReadAll(IncludeTrailingPathDelimiter(GetFilesFolder()) + names[1]);
    EXPECT_EQ(Element(summer, "date"), "2024-07-02T01:30:00+02:00");   // the local time and its offset
    EXPECT_EQ(ReadBack(summer).Time, (std::vector<double>{0, 10}));
}

TEST(GarminHistory, MultisportLegsAndTheHistorySection) {
    hvtest::TLocalZone zone("UTC");
    const std::string legs = Database(
        "<Activities><MultiSportSession><Id>2024-06-01T08:00:00Z</Id><FirstSport>" +
        Activity("Running", "2024-06-01T08:00:00Z", {{"2024-06-01T08:00:00Z", 1200, 4000, "5", 80, 150, 170}}) +
        "</FirstSport><NextSport><Transition/>" +
        Activity("Biking", "2024-06-01T08:25:00Z", {{"2024-06-01T08:25:00Z", 3600, 30000, "15", 600, 140, 160}},
                 Trackpoint("2024-06-01T08:25:00Z", 0, 120, 200)) +
        "</NextSport><NextSport>" +
        Activity("Other", "2024-06-01T09:30:00Z", {{"2024-06-01T09:30:00Z", 60, 100, "2", 5, 100, 110}}) +
        "</NextSport></MultiSportSession></Activities>");
    TGarminHistory history;
    // OtherSport is the sport that an Other activity becomes.
    history.OtherSport = QStringLiteral("Walking");
    ASSERT_TRUE(history.SplitTCXHistory(QByteArray::fromStdString(legs)));
    // Each leg of the multisport session is its own session. The Transition element adds none.
    ASSERT_EQ(history.Sessions.size(), 3u);
    EXPECT_EQ(history.Sessions[0].ExerciseSport, "Running");
    EXPECT_EQ(history.Sessions[1].ExerciseSport, "Cycling");
    EXPECT_EQ(history.Sessions[2].ExerciseSport, "Walking");
    QString name;
    ASSERT_TRUE(history.ConvertSession(history.Sessions[1], name));
    EXPECT_EQ(Element(ReadAll(name), "distance"), "30000");

    // A history section refers to its activities; the session's text is the activity's.
    const std::string withHistory = Database(
        "<Folders><History><Running Name=\"Running\"/><Biking Name=\"Biking\"><ActivityRef><Id>2008-08-21T13:08:52Z</Id>"
        "</ActivityRef></Biking><Other Name=\"Other\"/><MultiSport Name=\"MultiSport\"/></History></Folders>"
        "<Activities>" +
        Activity("Biking", "2008-08-21T13:08:52Z", {{"2008-08-21T13:08:52Z", 6552.33, 56818.25, "19.18", 1788, 131, 171}},
                 Trackpoint("2008-08-21T13:08:52Z", 0, 120, 200)) +
        "</Activities>");
    // Splitting again replaces the sessions from the earlier split: one is left, not four.
    ASSERT_TRUE(history.SplitTCXHistory(QByteArray::fromStdString(withHistory)));
    ASSERT_EQ(history.Sessions.size(), 1u);
    EXPECT_EQ(history.Sessions[0].ExerciseSport, "Cycling");
    EXPECT_EQ(history.Sessions[0].ExerciseEndIndex, -1);
    ASSERT_TRUE(history.ConvertSession(history.Sessions[0], name));
    const std::string out = ReadAll(name);
    // 6552.33 s is written as 6552, and 1788 calories are kept as they are.
    EXPECT_EQ(Element(out, "duration"), "6552");
    EXPECT_EQ(Element(out, "calories"), "1788");
}

TEST(GarminHistory, TrainingCenterHistorySections) {
    hvtest::TLocalZone zone("UTC");
    const auto run = [](const char *AStart, int AMetres) {
        // These laps carry the heart rate directly in HeartRateBpm, with no Value element. Their
        // times and distances have fractions: 1800.6 s, and the metres plus 0.4.
        return std::string("<Run><Lap StartTime=\"") + AStart + "\"><TotalTimeSeconds>1800.6</TotalTimeSeconds>"
               "<DistanceMeters>" + std::to_string(AMetres) + ".4</DistanceMeters><Calories>300</Calories>"
               "<Track><Trackpoint><Time>" + AStart + "</Time><HeartRateBpm>141</HeartRateBpm></Trackpoint></Track>"
               "</Lap></Run>";
    };
    // No "Other" section: the multisport section still begins where it is.
    const std::string text = "<History><Running>" + run("2023-05-01T07:00:00Z", 5000) + "</Running><Biking>" +
                             run("2023-05-02T07:00:00Z", 20000) + "</Biking><MultiSport><Leg Sport=\"Biking\">" +
                             run("2023-05-03T07:00:00Z", 30000) + "</Leg></MultiSport></History>";
    TGarminHistory history;
    ASSERT_TRUE(history.SplitHSTHistory(QByteArray::fromStdString(text)));
    ASSERT_EQ(history.Sessions.size(), 3u);
    EXPECT_EQ(history.Sessions[0].ExerciseSport, "Running");
    EXPECT_EQ(history.Sessions[1].ExerciseSport, "Cycling");
    // The leg's Sport attribute, Biking, maps to Cycling.
    EXPECT_EQ(history.Sessions[2].ExerciseSport, "Cycling");   // from the leg's Sport attribute
    EXPECT_EQ(history.Sessions[1].ExerciseDistance, 20000);
    // 1800.6 s is shown as 00:30:00.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", history.Sessions[1].ExerciseDuration), "00:30:00");
    EXPECT_GE(history.Sessions[0].ExerciseStartIndex, 0);
    QString name;
    ASSERT_TRUE(history.ConvertSession(history.Sessions[0], name));
    const THeartData data = ReadBack(ReadAll(name));
    EXPECT_EQ(data.HeartRate, (std::vector<double>{141}));   // the history form's heart rate element
    EXPECT_EQ(data.SessionDistance, 5000);
}

TEST(GarminHistory, SplitFailuresKeepTheSessionsFoundBefore) {
    hvtest::TLocalZone zone("UTC");
    // The third activity repeats the second's Id, so the split fails at it. Laps are left out here
    // because only the split matters.
    const std::string twice = Database(
        "<Activities>" + Activity("Biking", "2024-07-01T06:00:00Z", {}) + Activity("Biking", "2024-07-02T06:00:00Z", {}) +
        Activity("Biking", "2024-07-02T06:00:00Z", {}) + "</Activities>");
    THVGarminChart chart;
    TSelectorScript script(mrCancel);
    const QString file = WriteFile(QStringLiteral("twice.tcx"), twice);
    // The selector is still shown with the rows found before the duplicate. Cancelling it gives an
    // empty list, and the message about the file is shown.
    EXPECT_TRUE(chart.SelectSession(file, QStringLiteral("Ann"), false, false, false).isEmpty());
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
    EXPECT_EQ(script.Shown, 1);
    EXPECT_EQ(script.Selected.size(), 2);   // the rows before the duplicate stay

    // A file of another kind holds no sessions; a session whose text is gone does not convert.
    EXPECT_TRUE(chart.History().SplitHistoryFile(WriteFile(QStringLiteral("x.gpx"), twice)));
    EXPECT_TRUE(chart.History().Sessions.empty());
    QString name, error;
    // Neither range lies inside any split text, so both conversions fail.
    EXPECT_FALSE(chart.History().ConvertTCXActivityToGF3("Cycling", -1, -2, name, 0, EncodeDate(2020, 1, 1), &error));
    EXPECT_FALSE(chart.History().ConvertTCXActivityToGF3("Cycling", 5, 1000000, name, 0, EncodeDate(2020, 1, 1), &error));
}

TEST(GarminSelectSession, SecondImportFindsNothingNewAndTheAgentSeesNothing) {
    hvtest::TLocalZone zone("UTC");
    const QString file = WriteFile(QStringLiteral("rides.tcx"), kThreeRides);
    THVGarminChart chart;
    {
        TSelectorScript script(mrOk);
        // The first import shows all three rides as new and selected, and converts each of them.
        const QStringList first = chart.SelectSession(file, QStringLiteral("Ann"), false, true, false);
        EXPECT_EQ(script.New, (QList<bool>{true, true, true}));
        EXPECT_EQ(script.Selected, (QList<bool>{true, true, true}));
        ASSERT_EQ(first.size(), 3);
        EXPECT_TRUE(FileExists(first[2]));
    }
    {
        TSelectorScript script(mrOk);
        // With the last flag set and nothing new, the selector is not shown at all and nothing is
        // returned.
        EXPECT_TRUE(chart.SelectSession(file, QStringLiteral("Ann"), false, true, true).isEmpty());
        EXPECT_EQ(script.Shown, 0);
        // With the flag unset the selector is shown, and every row is neither new nor selected.
        EXPECT_TRUE(chart.SelectSession(file, QStringLiteral("Ann"), false, true, false).isEmpty());
        EXPECT_EQ(script.Shown, 1);
        EXPECT_EQ(script.New, (QList<bool>{false, false, false}));
        EXPECT_EQ(script.Selected, (QList<bool>{false, false, false}));
    }
}

TEST(GarminSelectSession, SingleExerciseConvertsOnlyTheEarliestAndWarns) {
    hvtest::TLocalZone zone("UTC");
    InstallDeviceReaders();
    ASSERT_TRUE(DeviceReaders().SelectGarminSession);
    TSelectorScript script(mrOk);
    // With the single-exercise flag set, only the earliest of the three selected rides is
    // converted. A warning then says so.
    const QStringList files = DeviceReaders().SelectGarminSession(WriteFile(QStringLiteral("rides.tcx"), kThreeRides),
                                                                  QStringLiteral("Ann"), true, false, false);
    EXPECT_EQ(files, QStringList{IncludeTrailingPathDelimiter(GetFilesFolder()) + "20240701_060000.gf3"});
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "Only the first selected exercise has been imported.\r\rTo import multiple exercises use the import "
              "option on the main toolbar.");
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtWarning);
    EXPECT_FALSE(FileExists(IncludeTrailingPathDelimiter(GetFilesFolder()) + "20240702_060000.gf3"));
}

TEST(GarminSelectSession, TheUsersChoicesAndTheChartShowsTheLastSession) {
    hvtest::TLocalZone zone("UTC");
    THVGarminChart chart;
    chart.resize(600, 400);
    TSelectorScript script(mrOk, [](TfrmHVGarminSelector &AForm) {
        // Unchecking chkSelect and calling its handler clears every row. Then only row 1, the 2
        // July ride, is checked.
        AForm.chkSelect->setChecked(false);
        AForm.chkSelectClick();
        AForm.grdGarmin->item(1, TfrmHVGarminSelector::colSelected)->setCheckState(Qt::Checked);
        auto *sport = qobject_cast<QComboBox *>(AForm.grdGarmin->cellWidget(1, TfrmHVGarminSelector::colSport));
        sport->setCurrentIndex(sport->findText(QStringLiteral("Cycling")));
        AForm.resize(AForm.minimumSize());
        AForm.show();
        // The form is shown at its minimum size and saved as a picture into the output folder.
        AForm.grab().save(hvtest::outputDir() + QStringLiteral("/garmin_selector.png"));
    });
    const QStringList files =
        chart.SelectSession(WriteFile(QStringLiteral("rides.tcx"), kThreeRides), QStringLiteral("Ann"), false, false, false);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("20240702_060000.gf3")));
    // After the import the chart shows the session it converted last.
    EXPECT_EQ(chart.SessionDistance(), 5000);
    EXPECT_EQ(chart.SessionSport(), "Cycling");
}

TEST(GarminSelectSession, ASessionNeverReplacesAnotherRecordingOfItsStartsName) {
    hvtest::TLocalZone zone("UTC");
    InstallDeviceReaders();
    ASSERT_TRUE(DeviceReaders().SelectGarminSession);
    const QString folder = IncludeTrailingPathDelimiter(GetFilesFolder());
    QDir().mkpath(folder);
    // Another ride's recording already has the name of the second session's start (a ride at
    // that local time in another zone).
    const QString other = folder + "20240702_060000.gf3";
    const std::string otherBytes = "<?xml version=\"1.0\"?>another ride\r\n";
    {
        QFile out(other);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(otherBytes.data(), qint64(otherBytes.size()));
    }
    const QString file = WriteFile(QStringLiteral("rides.tcx"), kThreeRides);
    QStringList files;
    {
        TSelectorScript script(mrOk, [](TfrmHVGarminSelector &AForm) {
            for (int row = 0; row < AForm.grdGarmin->rowCount(); ++row)
                AForm.grdGarmin->item(row, TfrmHVGarminSelector::colSelected)->setCheckState(Qt::Checked);
        });
        files = DeviceReaders().SelectGarminSession(file, QStringLiteral("Ann"), false, false, false);
    }
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(ReadAll(other), otherBytes);
    // The new session gets the suffix _2 instead of replacing the other ride's file.
    EXPECT_EQ(files[1], folder + "20240702_060000_2.gf3");
    EXPECT_NE(ReadAll(files[1]).find("2024-07-02T06:00:00"), std::string::npos);
    // The same session imported again is the same bytes: its file is used, not copied again.
    {
        TSelectorScript script(mrOk, [](TfrmHVGarminSelector &AForm) {
            for (int row = 0; row < AForm.grdGarmin->rowCount(); ++row)
                AForm.grdGarmin->item(row, TfrmHVGarminSelector::colSelected)->setCheckState(row == 0 ? Qt::Checked : Qt::Unchecked);
        });
        // Only the first ride is chosen. Its existing file holds the same bytes, so that file's
        // name is returned.
        EXPECT_EQ(DeviceReaders().SelectGarminSession(file, QStringLiteral("Ann"), false, false, false),
                  QStringList{folder + "20240701_060000.gf3"});
    }
    // No second copy of the first ride is written.
    EXPECT_FALSE(FileExists(folder + "20240701_060000_2.gf3"));
}
