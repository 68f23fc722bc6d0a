// What a converter offers it converts, an absent value is no refusal, a refused export says
// so, and an upload summary without a full date is dated today.
#include "PolarTestFiles.h"
#include "RecordingTestSupport.h"
#include "foundation/HVConstants.h"
#include "foundation/HVUtilities.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVGarminHistory.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/PolarChart.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <string>

// The lambda wraps the given distance element in a minimal Polar exercise document, so each case
// differs only in that element.
TEST(PolarXmlDistance, AnAbsentDistanceIsNoneAndOnlyAWrongOneIsRefused) {
    const auto convert = [](const std::string &ADistance, std::string &AOut, QString &AError) {
        const std::string text = "<polar-exercise-data><exercise><time>2014-03-05 07:08:09.0</time><result>"
                                 "<duration>00:20:00</duration>" + ADistance +
                                 "<calories>300</calories><laps><lap><duration>00:20:00</duration></lap></laps>"
                                 "</result></exercise></polar-exercise-data>";
        return ConvertPolarXMLText(text, "Running", AOut, &AError);
    };
    std::string out;
    QString error;
    // There are three forms: the element left out, the element empty, and the element holding only
    // a space. Each must convert and write a distance of 0 rather than be refused.
    for (const std::string distance : {"", "<distance></distance>", "<distance> </distance>"}) {
        ASSERT_TRUE(convert(distance, out, error)) << distance << ": " << error.toStdString();
        EXPECT_NE(out.find("<distance>0</distance>"), std::string::npos) << distance;
    }
    // The fraction is dropped, not rounded: 5012.7 must appear as 5012, where rounding would give
    // 5013.
    ASSERT_TRUE(convert("<distance>5012.7</distance>", out, error));
    EXPECT_NE(out.find("<distance>5012</distance>"), std::string::npos);
    // Only text that is not a number is refused. The message is compared word for word, so
    // changing its wording breaks this check.
    EXPECT_FALSE(convert("<distance>far</distance>", out, error));
    EXPECT_EQ(error, "The distance is not a number.");
}

TEST(TcxCourses, ACourseIsNotOfferedAsASession) {
    // The file's times end in Z. The zone is held at UTC so that the activity at 07:00:00Z gives
    // the 070000 expected in the file name below.
    hvtest::TLocalZone zone("UTC");
    // A route file: its folders name the course by an id that is no time; it has no activity.
    const std::string course =
        "<Folders><Courses><CourseFolder Name=\"Courses\"><CourseNameRef><Id>Morning Loop</Id></CourseNameRef>"
        "</CourseFolder></Courses></Folders><Courses><Course><Name>Morning Loop</Name><Lap>"
        "<TotalTimeSeconds>600</TotalTimeSeconds><DistanceMeters>5000</DistanceMeters></Lap><Track><Trackpoint>"
        "<Time>2024-07-01T06:00:00Z</Time></Trackpoint></Track></Course></Courses>";
    // This wraps a body in an XML declaration and a TrainingCenterDatabase root, so the
    // course-only file and the combined file share the same frame.
    const auto database = [](const std::string &ABody) {
        return QByteArray::fromStdString("<?xml version=\"1.0\"?><TrainingCenterDatabase>" + ABody +
                                         "</TrainingCenterDatabase>");
    };
    TGarminHistory only;
    // Splitting a file that holds only a course still succeeds. The sessions list must be empty,
    // because success and having something to offer are separate results.
    ASSERT_TRUE(only.SplitTCXHistory(database(course)));
    EXPECT_TRUE(only.Sessions.empty());

    // Beside an activity: the activity alone is offered, and it converts.
    const std::string activity =
        "<Activities><Activity Sport=\"Running\"><Id>2024-07-02T07:00:00Z</Id><Lap StartTime=\"2024-07-02T07:00:00Z\">"
        "<TotalTimeSeconds>60</TotalTimeSeconds><DistanceMeters>200</DistanceMeters><Track><Trackpoint>"
        "<Time>2024-07-02T07:00:00Z</Time><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint></Track>"
        "</Lap></Activity></Activities>";
    TGarminHistory both;
    // The folder is set only on the object that converts a session. The course-only object above
    // never converts anything.
    both.FilesFolder = hvtest::homeDir();
    ASSERT_TRUE(both.SplitTCXHistory(database(course + activity)));
    ASSERT_EQ(both.Sessions.size(), 1u);
    QString name, error;
    EXPECT_TRUE(both.ConvertSession(both.Sessions[0], name, &error)) << error.toStdString();
    // The name carries the activity's start, 2024-07-02T07:00:00Z, as 20240702_070000, with the
    // .gf3 ending.
    EXPECT_TRUE(name.endsWith("20240702_070000.gf3")) << name.toStdString();
}

TEST(KettlerExports, TheSkylonXmlExportIsRefusedWithTheMessage) {
    HV_REQUIRE_FIXTURES();
    // The constants are initialised before the comparison because the expected text includes
    // UnsupportedFileMessage. The readers are installed before DeviceReaders() is used.
    InitializeHVConstants();
    InstallDeviceReaders();
    // An ergometer's XML training export, not the Tour Concept text export the import reads.
    const QString tap = hvtest::homeDir() + "/skylon.tap";
    // The recorded dialogs are cleared so that the count of one below refers only to this
    // conversion.
    hvtest::dialogs().shown.clear();
    EXPECT_FALSE(DeviceReaders().ConvertKettlerToPowerTap(hvtest::fixture("kettler/Training 17.04.2021 18h37m58s.xml"), tap));
    // A refused export must leave no PowerTap file behind.
    EXPECT_FALSE(QFile::exists(tap));
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    // Named, as the other converters name the file they refuse.
    EXPECT_EQ(hvtest::dialogs().shown[0].text, "Training 17.04.2021 18h37m58s.xml\r\n\r\n" + UnsupportedFileMessage);
}

TEST(PolarUploadSummary, AFileWithoutAFullDateIsDatedToday) {
    using namespace polartest;
    InstallDeviceReaders();
    std::unique_ptr<THeartChart> chart(MakeDeviceChart(TDeviceChart::Polar, nullptr));
    ASSERT_TRUE(chart);
    // "Date=201403" has a year and a month but no day, and "Date=" has nothing. Both must fall
    // back to today.
    for (const QString &date : {QString("Date=201403"), QString("Date=")}) {
        SCOPED_TRACE(date.toStdString());
        const std::unique_ptr<THeartDataObject> s =
            chart->ExtractTelemetry(Write("nodate.hrm", Hrm(Params({date}), {{"[HRData]", {"140", "150"}}})));
        ASSERT_TRUE(s);
        // Flooring the date-time value keeps only the day, so this compares calendar days. The
        // next check requires the time of day to stay 07:08:09.
        EXPECT_DOUBLE_EQ(std::floor(s->ExerciseDateTime), std::floor(Now()));
        EXPECT_NEAR(s->ExerciseDateTime - std::floor(s->ExerciseDateTime), EncodeTime(7, 8, 9, 0), 1e-9);
    }
}

TEST(TcxCourses, AFileWithNoSessionSaysSoInsteadOfAnEmptyChoice) {
    InitializeHVConstants();
    // There are two inputs: an empty file and a database root with nothing inside it.
    for (const QByteArray &text : {QByteArray(), QByteArray("<TrainingCenterDatabase></TrainingCenterDatabase>")}) {
        THVGarminChart chart;
        hvtest::dialogs().shown.clear();
        // Were a choice shown, it is closed unseen, and no message would have been said.
        QTimer closer;
        // Every 50 ms the timer closes whatever modal widget is open. A wrongly shown choice
        // dialog therefore cannot hang the test, and the message check below then fails because no
        // message was recorded.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(50);
        const QString file = hvtest::homeDir() + "/nothing.tcx";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // With nothing to choose from, no session name is returned.
        EXPECT_TRUE(chart.SelectSession(file, "Ann", false, false, false).isEmpty());
        // Exactly one message must be recorded, and it must be the unsupported-file one.
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
    }
}
