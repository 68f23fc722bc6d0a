// Rows of exported lists (PoolMate, Garmin Connect, tab-separated day files), the splitting
// they share, durations, and the Kettler conversion into the PowerTap layout.
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/PowerTapFile.h"
#include "foundation/HVConstants.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(Rows, DelimitedSplittingAndTabFields) {
    // Quoted fields keep their commas, and a doubled quote inside quotes becomes one quote. Spaces
    // separate fields as well as surround them: "  a  b ,c," gives a, b, c and a trailing empty
    // field. An empty line gives no fields, not one empty field.
    const std::pair<const char *, QStringList> rows[] = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {"  a  b ,c,", {"a", "b", "c", ""}},
        {"\"Sat, 5 Jul\",\"say \"\"hi\"\"\",x", {"Sat, 5 Jul", "say \"hi\"", "x"}},
        {"", {}},
    };
    for (const auto &[line, fields] : rows)
        EXPECT_EQ(SplitDelimitedRow(QString::fromUtf8(line)), fields) << line;
    // The length is given explicitly so that the embedded NUL is kept. A NUL between a and b
    // yields an empty field between them.
    EXPECT_EQ(SplitDelimitedRow(QString::fromUtf8("a\0b", 3)), QStringList({"a", "", "b"}));

    const QStringList list{"a\tb"};
    // The arguments are the list, then the line index, then the field index. A field index past
    // the end returns the last field, so 5 gives "b". A negative field index, or a line index past
    // the list, gives an empty string.
    EXPECT_EQ(GetTabSeparatedField(list, 0, 0), "a");
    EXPECT_EQ(GetTabSeparatedField(list, 0, 1), "b");
    EXPECT_EQ(GetTabSeparatedField(list, 0, 5), "b");
    EXPECT_EQ(GetTabSeparatedField(list, 0, -1), "");
    EXPECT_EQ(GetTabSeparatedField(list, 3, 0), "");
}

TEST(Rows, PoolMate) {
    // %1 is the unit (y or m) and %2 is the import flag in the last column.
    const QString row = "1,21/03/2015,07:30:00,Swim,25,%1,00:20:05,40,800,1000,%2";
    // With yards the distance is converted: 1000 yd × 0.9144 = 914.4, stored as 914. The activity
    // "Swim" becomes the sport "Swimming".
    std::unique_ptr<THeartDataObject> yards = ReadPoolMateExercise(row.arg("y", "1"));
    ASSERT_TRUE(yards);
    EXPECT_EQ(yards->ExerciseSport, "Swimming");
    EXPECT_EQ(yards->ExerciseDistance, 914);
    EXPECT_EQ(yards->ExerciseDateTime, EncodeDateTime(2015, 3, 21, 7, 30, 0, 0));
    EXPECT_NEAR(yards->ExerciseDuration, EncodeTime(0, 20, 5, 0), 1e-9);
    EXPECT_EQ(ReadPoolMateExercise(row.arg("m", "1"))->ExerciseDistance, 1000);
    // A 0 import flag still returns an exercise, but its sport is "ignore". The same happens for
    // an activity other than Swim on the next line.
    EXPECT_EQ(ReadPoolMateExercise(row.arg("m", "0"))->ExerciseSport, "ignore");
    EXPECT_EQ(ReadPoolMateExercise(QString(row).replace("Swim", "Run").arg("m", "1"))->ExerciseSport, "ignore");
    // No exercise, and no exception for the import: blank, short, or a field that is no number.
    for (const QString &bad : {QString("   "), QString("1,21/03/2015,07:30:00,Swim"), row.arg("m", "1").replace("1000", "lots"),
                               row.arg("m", "1").replace("21/03", "32/03")})
        EXPECT_FALSE(ReadPoolMateExercise(bad)) << bad.toStdString();
}

// The first line of a PoolMate export titles its columns; the third of a Garmin Connect one
// names the start and time of the activities. Lines of other files do neither.
TEST(Rows, HeadersOfTheExports) {
    // A header needs all eleven titles through Import. Extra titles after them are allowed, but a
    // line stopping at Distance is no header, and neither is a data row or another device's
    // titles.
    const std::pair<QString, bool> poolMate[] = {
        {"Session,Date,Time,Activity,Pool,Unit,Duration,Laps,Strokes,Distance,Import", true},
        {"Session,Date,Time,Activity,Pool,Unit,Duration,Laps,Strokes,Distance,Import,Notes", true},
        {"1,21/03/2015,07:30:00,Swim,25,y,00:20:00,40,800,1000,1", false},   // a row
        {"Session,Date,Time,Activity,Pool,Unit,Duration,Laps,Strokes,Distance", false},
        {"Minutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID", false},
        {"", false},
    };
    for (const auto &[line, header] : poolMate)
        EXPECT_EQ(IsPoolMateHeader(line), header) << line.toStdString();
    // A Garmin Connect header must name both a start column and a time column, matched regardless
    // of case. The other titles are optional, and German titles are not recognised.
    const std::pair<QString, bool> connect[] = {
        {"Activity Type,Start,Time,Distance", true},
        {"start,time", true},
        {"Power\tHeart\tCadence\tSpeed\tTime", false},   // an SRM export's titles
        {"Activity Type,Start,Distance", false},
        {"Aktivitätstyp,Datum,Titel,Distanz,Zeit", false},
        {"Milk", false},
    };
    for (const auto &[line, header] : connect)
        EXPECT_EQ(IsGarminConnectHeader(*ReadGarminConnectColumns(line)), header) << line.toStdString();
}

// The header of a PoolMate export is its first line that is not blank: blank lines before it
// (an editor's, or a mail program's) are passed over, any other line is no header.
TEST(Rows, PoolMateHeaderAfterBlankLines) {
    const QString header = "Session,Date,Time,Activity,Pool,Unit,Duration,Laps,Strokes,Distance,Import";
    const QString row = "1,21/03/2015,07:30:00,Swim,25,y,00:20:00,40,800,1000,1";
    // The expected value is the index of the first non-blank line, or -1 when that line is not a
    // header. Lines of spaces, tabs or a lone \r count as blank. A header further down, after a
    // row or other text, is not found.
    const std::pair<QStringList, qsizetype> cases[] = {
        {{header, row}, 0},
        {{"", header, row}, 1},
        {{" \t", "", "\r", header}, 3},
        {{"", row, header}, -1},
        {{"", "Shopping list", header, row}, -1},
        {{"", "Minutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID", row}, -1},
        {{"", " ", ""}, -1},
        {{}, -1},
    };
    for (const auto &[lines, line] : cases)
        EXPECT_EQ(PoolMateHeaderLine(lines), line) << lines.join('|').toStdString();
}

TEST(Rows, GarminConnectColumns) {
    // Each index is the title's position in the line. Every column not named must stay -1.
    auto four = ReadGarminConnectColumns("Activity Type,Start,Time,Distance");
    EXPECT_EQ(four->SportIndex, 0);
    EXPECT_EQ(four->DateTimeIndex, 1);
    EXPECT_EQ(four->DurationIndex, 2);
    EXPECT_EQ(four->DistanceIndex, 3);
    for (int i : {four->EventIndex, four->ExerciseIndex, four->ClimbedIndex, four->AverageSpeedIndex, four->MaxSpeedIndex,
                  four->AverageHRIndex, four->MaxHRIndex, four->AveragePowerIndex, four->MaxPowerIndex,
                  four->LeftBalanceIndex, four->RightBalanceIndex, four->CaloriesIndex, four->AverageRunCadenceIndex,
                  four->MaxRunCadenceIndex, four->AverageBikeCadenceIndex, four->MaxBikeCadenceIndex,
                  four->AverageSwimCadenceIndex, four->MaxSwimCadenceIndex})
        EXPECT_EQ(i, -1);
    // Titles are matched in lower case. Here "min strokes", at position 2, fills
    // MaxSwimCadenceIndex.
    EXPECT_EQ(ReadGarminConnectColumns("activity type,max hr,min strokes")->MaxSwimCadenceIndex, 2);
}

TEST(Rows, GarminConnectRows) {
    // A comma decimal separator is installed to show that distances and speeds are read with "."
    // regardless. The English settings are restored after the second row.
    hv::FormatSettings comma = hv::FormatSettings::english();
    comma.decimalSeparator = ',';
    hv::setFormatSettings(comma);
    const auto columns = ReadGarminConnectColumns(
        "Activity Type,Start,Time,Distance,Avg HR,Max HR,Calories,Avg Speed(Avg Pace),Max Speed(Best Pace),"
        "Avg Bike Cadence,Max Bike Cadence,Avg Run Cadence,Elevation Gain,Activity Name,Event Type");
    // The date is quoted because it contains a comma. The calories "1,234" read as 1234, and "--"
    // marks the empty run-cadence column.
    auto ride = ReadGarminConnectExercise("Cycling,\"Sat, 5 Jul 2014 9:30\",1:45:10,10.5,140,170,\"1,234\",25.8,52.1,"
                                          "85,110,--,560,Morning Ride,Training",
                                          *columns);
    ASSERT_TRUE(ride);
    EXPECT_EQ(ride->ExerciseSport, "Cycling");
    EXPECT_EQ(ride->ExerciseDateTime, EncodeDateTime(2014, 7, 5, 9, 30, 0, 0));
    EXPECT_NEAR(ride->ExerciseDuration, EncodeTime(1, 45, 10, 0), 1e-9);
    EXPECT_DOUBLE_EQ(ride->ExerciseDistance, 10.5);   // "." whatever the locale
    EXPECT_EQ(ride->ExerciseHeartAverage, 140);
    EXPECT_EQ(ride->ExerciseCalories, 1234);
    EXPECT_DOUBLE_EQ(ride->ExerciseAverage, 25.8);
    EXPECT_EQ(ride->ExerciseCadenceAverage, 85);
    EXPECT_EQ(ride->ExerciseClimbed, 560);
    EXPECT_EQ(ride->ExerciseEvent, "Morning Ride");
    EXPECT_EQ(ride->ExerciseType, "Training");

    // "Treadmill Running" becomes Running, and "1,234 m" gives 1234 with the unit stripped. A pace
    // such as 5:30 in the speed column leaves the average speed at 0. With bike cadence "--", the
    // cadence comes from the run column (170), and "45:10" is read as minutes and seconds.
    auto run = ReadGarminConnectExercise("Treadmill Running,\"Sun, 6 Jul 2014 18:05\",45:10,\"1,234 m\",150,180,500,"
                                         "5:30,4:10,--,--,170,--,Run,Uncategorized",
                                         *columns);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->ExerciseSport, "Running");
    EXPECT_DOUBLE_EQ(run->ExerciseDistance, 1234);
    EXPECT_EQ(run->ExerciseAverage, 0);   // a pace
    EXPECT_EQ(run->ExerciseCadenceAverage, 170);
    EXPECT_NEAR(run->ExerciseDuration, EncodeTime(0, 45, 10, 0), 1e-9);
    hv::setFormatSettings(hv::FormatSettings::english());

    const auto sports = ReadGarminConnectColumns("Activity Type,Avg Bike Cadence");
    // "Open Water Swimming" maps to Swimming. "Strength Training" maps to Unknown, and its bike
    // cadence of 80 is not kept for that sport.
    EXPECT_EQ(ReadGarminConnectExercise("Open Water Swimming,80", *sports)->ExerciseSport, "Swimming");
    auto strength = ReadGarminConnectExercise("Strength Training,80", *sports);
    EXPECT_EQ(strength->ExerciseSport, "Unknown");
    EXPECT_EQ(strength->ExerciseCadenceAverage, 0);
    // A row the header's columns do not reach, or a field that does not convert: no exercise.
    EXPECT_FALSE(ReadGarminConnectExercise("Cycling", *sports));
    EXPECT_FALSE(ReadGarminConnectExercise("Cycling,eighty", *sports));

    // The import's reader, bound to its header; a header without the start and the time of
    // the activities gives none.
    InstallDeviceReaders();
    // The returned reader is callable and bound to this header's columns. "12,345 m" reads as
    // 12345 metres.
    const auto reader = DeviceReaders().ReadGarminConnectColumns("Activity Type,Start,Time,Distance");
    ASSERT_TRUE(reader);
    EXPECT_DOUBLE_EQ(reader("Cycling,\"Sat, 5 Jul 2014 9:30\",1:00:00,\"12,345 m\"")->ExerciseDistance, 12345);
    // A header lacking Start and Time gives an empty reader rather than a reader for a partial
    // header.
    EXPECT_FALSE(DeviceReaders().ReadGarminConnectColumns("Activity Type,Distance"));
}

TEST(Rows, DurationsAndDates) {
    // Two parts are minutes and seconds, three are hours, minutes and seconds. Twenty-four hours
    // or more, a non-number part, an empty string, four parts and "nan" all throw EConvertError.
    EXPECT_NEAR(ParseDurationText("45:10"), EncodeTime(0, 45, 10, 0), 1e-9);
    EXPECT_NEAR(ParseDurationText("1:45:10"), EncodeTime(1, 45, 10, 0), 1e-9);
    for (const char *bad : {"24:00:00", "1:xx:10", "", "1:2:3:4", "nan"})
        EXPECT_THROW(ParseDurationText(bad), EConvertError) << bad;
    // The date form is a weekday, day, English month name, year and then h:mm. An unknown month, a
    // short string or an impossible day such as 31 February throws.
    EXPECT_EQ(ParseGarminConnectDate("Sat, 5 Jul 2014 9:30"), EncodeDateTime(2014, 7, 5, 9, 30, 0, 0));
    EXPECT_EQ(ParseGarminConnectDate("Mon, 15 Dec 2014 19:05"), EncodeDateTime(2014, 12, 15, 19, 5, 0, 0));
    for (const char *bad : {"Sat, 5 Xyz 2014 9:30", "short", "Sat, 31 Feb 2014 9:30"})
        EXPECT_THROW(ParseGarminConnectDate(bad), EConvertError) << bad;
}

TEST(Rows, KettlerBecomesPowerTap) {
    // Commas and dots both read as decimals, and the blank line is skipped. Because of "(miles)",
    // 1,0 mi becomes 1.609 km and 12,5 mph becomes 20.1 km/h (12.5 × 1.609344 = 20.12). 00:00:30
    // becomes 0.500 minutes, and the Date line becomes 20120523101530 in the first title. Torque
    // is written as 0.0.
    const QStringList miles{"Kettler Tour Concept", "Date: 23.05.2012 10:15:30", "Distance (miles)",
                            "Time;Watt;Distance;Speed;Energy;RPM;Pulse", "00:00:30;100;1,0;12,5;3;80;110", "",
                            "00:01:30;150;2.0;10;9;85;120"};
    QStringList out;
    ASSERT_TRUE(KettlerToPowerTapLines(miles, out));
    EXPECT_EQ(out, QStringList({"Minutes(20120523101530),Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,Energy",
                                "0.500,0.0,20.1,100,1.609,80,110,3", "1.500,0.0,16.1,150,3.219,85,120,9"}));
    // Without a date line, or with one that holds no date, the title holds no start; without
    // "(miles)" the values stay.
    for (const QString &header : {QString("header"), QString("Date: 2,.05.2012 10:15:30")}) {
        // Without miles the values pass through as they are. Ten seconds gives 10/60 = 0.167
        // minutes, 0.5 km stays 0.500, and 12,5 is written as 12.5.
        ASSERT_TRUE(KettlerToPowerTapLines({header, "00:00:10;1;0.5;12,5;1;2;3"}, out));
        EXPECT_EQ(out, QStringList({"Minutes(),Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,Energy",
                                    "0.167,0.0,12.5,1,0.500,2,3,1"}));
    }
    // The refused inputs are a lone line (the first line is taken as the title, leaving no rows),
    // a row that is not data, a speed of "fast", and a row of only three fields.
    for (const QStringList &bad : {QStringList{"00:00:10;1;0.5;12.5;1;2;3"}, QStringList{"header", "no data"},
                                   QStringList{"header", "00:00:10;1;0.5;fast;1;2;3"}, QStringList{"h", "00:00:10;1;2"}})
        EXPECT_FALSE(KettlerToPowerTapLines(bad, out));

    // Written through a temporary file; a converted file is a PowerTap file with its start.
    const QString source = hvtest::homeDir() + "/Kettler.csv", tap = hvtest::homeDir() + "/k.tap";
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines are joined with CRLF, as a file from the device might be. The converted file must
    // then read as PowerTap with a start and an energy column.
    f.write(miles.join("\r\n").toUtf8());
    f.close();
    InstallDeviceReaders();
    ASSERT_TRUE(DeviceReaders().ConvertKettlerToPowerTap(source, tap));
    TPowerTapFile read;
    ASSERT_TRUE(ReadPowerTapFile(tap, false, read));
    EXPECT_TRUE(read.HasStart && read.EnergyColumn);
    // Two rows: the blank source line yields no row.
    EXPECT_EQ(read.Rows.size(), 2u);
    // Nothing to convert: the unsupported-file message under the file's name, and no file.
    InitializeHVConstants();
    EXPECT_FALSE(DeviceReaders().ConvertKettlerToPowerTap(hvtest::homeDir() + "/missing.csv", tap + "2"));
    EXPECT_EQ(hvtest::dialogs().lastText(), "missing.csv\r\n\r\n" + UnsupportedFileMessage);
    EXPECT_FALSE(QFile::exists(tap + "2"));
}
