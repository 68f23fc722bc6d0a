// The heart-file import: names in the heart-files folder, duplicates, kinds without a reader,
// FIT batches, FBE archives, row kinds, the log and the open dialog's filter.
#include "HeartImportFixture.h"
#include "editor/Summary_Garmin.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHeartDataObject.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The first name is too long for the exercise's field, so its stored copy is named by the import
// time; the second keeps its own name.
const QString kFit1 = "fit/Edge810-Vector-2013-08-16-15-35-10.fit";
const QString kFit2 = "fit/SigmaRox11_1.fit";

} // namespace

// PowerTap names are timed by a reader that throws unless the name starts with "2009", so
// "ride.csv" falls back to the import time; the CompuTrainer reader always returns one fixed time.
TEST(HeartStoredNames, FollowTheRulesOfEachKind) {
    hvtest::dialogs();
    DeviceReaders().PowerTapSessionTime = [](const QString &AName) -> TDateTime {
        if (!AName.startsWith("2009"))
            throw std::runtime_error("no time");
        return EncodeDate(2009, 5, 27) + EncodeTime(1, 2, 3, 0);
    };
    DeviceReaders().CompuTrainerSessionTime = [](const QString &) {
        return EncodeDate(2010, 9, 27) + EncodeTime(20, 46, 34, 0);
    };
    // The limit for a stored name is 32 characters: name32 (28 letters plus ".csv") keeps its base
    // as "aaaa….cat", while name33 is one over and gets a time name.
    const QString name32 = QString(28, 'a') + ".csv", name33 = QString(29, 'a') + ".csv";
    const QRegularExpression timeName("^\\d{6}_\\d{6}\\.cat$");
    struct TCase {
        int index;
        QString chosen, athlete, stored;
    } cases[] = {
        {hiPolar, "/in/15061201.hrm", "Ann Lee", "15061201_Ann_Lee.hrm"},
        {hiPolar, "/in/150612011.hrm", "Ann Lee", "150612011.hrm"},
        {hiPolar, "/in/15061201.hrm", " Maximiliane Konstantinopoulou ", "15061201_Maximiliane_Konstan.hrm"},
        {hiPolar, "/in/15061201.hrm", "../x", "15061201_.._x.hrm"},
        {hiPolar, "/in/15061201.hrm", "a/b\\c", "15061201_a_b_c.hrm"},
        {hiCateye, "/in/" + name32, "Ann", QString(28, 'a') + ".cat"},
        {hiPowerTap, "/in/2009_05_27_01_01_01.csv", "Ann", "090527_010203.tap"},
        {hiKettler, "/in/ride.csv", "Ann", "ride.tap"},
        {hiTimex, "/in/run.pwx", "Ann", "run.gf3"},
        {hiTimex, "/in/run.csv", "Ann", "run.tmx"},
        {hiCompuTrainer, "/in/ride.pwx", "Ann", "ride.gf3"},
        {hiCompuTrainer, "/in/ride.txt", "Ann", "2010-09-27-20-46-34.cpt"},
        {hiRaw, "/in/manual.raw", "Ann", "manual.raw"},
        {hiSRM, "/in/ride.txt", "Ann", "ride.srm"},
        {hiGPX, "/in/tour.gpx", "Ann", "tour.gf3"},
        {hiPolarXML, "/in/tour.xml", "Ann", "tour.gf3"},
        {hiMoxy, "/in/m.csv", "Ann", "m.mox"},
        {hiiBike, "/in/b.csv", "Ann", "b.ibk"},
        {hiTacx, "/in/t.rtf", "Ann", "t.tax"},
    };
    // Polar names of eight digits get the athlete appended, trimmed, with spaces and path
    // separators turned into underscores and cut to 32 characters ("15061201_" plus 19 letters
    // plus ".hrm"); a nine-digit name gets none.
    for (const TCase &c : cases)
        EXPECT_EQ(HeartStoredName(c.index, c.chosen, c.athlete), c.stored) << c.chosen.toStdString();

    // Long names and a PowerTap name without a time: the import time, a second apart.
    const QString first = HeartStoredName(hiCateye, "/in/" + name33, "Ann");
    // Two calls in a row must still give names at least a second apart, so one import never hands
    // out the same time name twice.
    const QString second = HeartStoredName(hiCateye, "/in/" + name33, "Ann");
    EXPECT_TRUE(timeName.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(timeName.match(second).hasMatch()) << second.toStdString();
    // The stored stamp has a two-digit year, so "20" is put in front of its first 13 characters to
    // parse it as yyyyMMdd_HHmmss.
    const auto stamp = [](const QString &AName) {
        return QDateTime::fromString("20" + AName.left(13), "yyyyMMdd_HHmmss");
    };
    EXPECT_GE(stamp(first).secsTo(stamp(second)), 1);
    // "ride.csv" does not start with "2009", so the PowerTap reader throws and the stored name
    // falls back to the import time with ".tap".
    EXPECT_TRUE(QRegularExpression("^\\d{6}_\\d{6}\\.tap$")
                    .match(HeartStoredName(hiPowerTap, "/in/ride.csv", "Ann"))
                    .hasMatch());

    // The digits of the date and the time are joined as date_time plus ".gf3"; separators in
    // either part never reach the stored name.
    EXPECT_EQ(FBEStoredName("12.06.2015", "07:30:05"), "12062015_073005.gf3");
    EXPECT_FALSE(FBEStoredName("../../..", "/etc/x").contains('/'));
    // The readers are reset so the replacements set above do not carry over into later tests.
    DeviceReaders() = TDeviceReaders();
}

TEST(HeartImportFilter, ShowsTheLabelsAsWrittenAndFiltersByTheirPatterns) {
    bool hideDetails = false;
    // The labels already name their patterns, so hideDetails comes back true; the plain filter
    // below gives false.
    const QStringList filters = hv::QtNameFilters(HeartImportFilter(), hideDetails);
    ASSERT_EQ(filters.size(), HeartImportKindCount);
    EXPECT_TRUE(hideDetails);
    EXPECT_EQ(filters[hiPolar - 1], "Polar Heart Rate Monitor Files (*.hrm) (*.hrm)");
    // The label keeps its text as written, comma included, while the pattern part after it is
    // split into "*.hst *.tcx *.fit"; kinds count from 1, hence the "- 1".
    EXPECT_EQ(filters[hiGarmin - 1], "Garmin Files (*.hst;*.tcx,*.fit) (*.hst *.tcx *.fit)");
    EXPECT_EQ(filters[hiSuunto - 1], "Suunto Files (*.sdf; *.fbe) (*.sdf *.fbe)");
    EXPECT_EQ(filters[hiGarminConnect - 1], "Garmin Connect Files (*.csv) (*.csv)");
    // A filter whose labels carry no patterns keeps Qt's usual form.
    EXPECT_EQ(hv::QtNameFilters("Text files|*.txt", hideDetails), QStringList{"Text files (*.txt)"});
    EXPECT_FALSE(hideDetails);
}

// The replaced Cateye chart reads the file's text as the distance, here 42.5; each round empties
// the table and deletes the stored copy, so the second import of a round is a duplicate only of
// the first.
TEST_F(HeartImportTest, DuplicatesAreSkippedOnlyWhileTheOptionIsOn) {
    StandIn(TDeviceChart::Cateye);
    const QString ride = WriteFile("in/ride.csv", "42.5");
    for (bool ignore : {true, false}) {
        Master()->EmptyDataSet();
        QFile::remove(GetFilesFolder() + "ride.cat");
        Options.HRIgnoreDuplicates = ignore;
        Import({ride}, hiCateye);
        Import({ride}, hiCateye);
        ASSERT_EQ(Master()->RecordCount(), ignore ? 1 : 2) << ignore;
        Master()->First();
        EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "ride.cat");
        EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 42.5);
        EXPECT_EQ(Tables()->dsPomvexPerson->AsString(), "Ann");
    }
    // The chart read the chosen file, not the copy (as the row says for Cateye).
    EXPECT_EQ(TStandInChart::ReadFiles.last(), ride);

    // Another file under a name an exercise holds: stored beside it, the first one kept.
    const QString other = WriteFile("other/ride.csv", "7");
    // Same base name, different file: "ride.cat" keeps 42.5 and the new copy goes to "ride_2.cat"
    // with distance 7.
    Import({other}, hiCateye);
    QString text;
    ASSERT_TRUE(ReadTextFile(GetFilesFolder() + "ride.cat", text));
    EXPECT_EQ(text, "42.5");
    ASSERT_TRUE(ReadTextFile(GetFilesFolder() + "ride_2.cat", text));
    EXPECT_EQ(text, "7");
    ASSERT_TRUE(Master()->Locate("heartfile", "ride_2.cat"));
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 7);
}

TEST_F(HeartImportTest, AKindWithoutAReaderSaysSoPerFileAndGoesOn) {
    const QString a = WriteFile("in/a.csv", "1"), b = WriteFile("in/b.csv", "2");
    // An empty chart entry leaves PowerTap without a reader: each file is refused in its own
    // dialog, no row is added and no copy is stored.
    DeviceReaders().Charts[size_t(TDeviceChart::PowerTap)] = {};
    Import({a, b}, hiPowerTap);
    EXPECT_EQ(Master()->RecordCount(), 0);
    EXPECT_EQ(hvtest::dialogs().texts(), (QStringList{Refused(a), Refused(b)}));
    EXPECT_FALSE(FileExists(GetFilesFolder() + "a.tap"));
    // The import still ends by noting when it ran.
    EXPECT_GT(RegReadFloat("\\Software\\Halvoran\\RV3\\Options\\", "LastScanTime", 0), 0);
}

TEST_F(HeartImportTest, AFileThatCannotBeStoredEndsTheImport) {
    StandIn(TDeviceChart::Cateye);
    const QString a = WriteFile("in/a.csv", "1"), b = WriteFile("in/b.csv", "2");
    // A file where the heart-files folder should be.
    const QString folder = GetFilesFolder();
    // The trailing separator is chopped off so a plain file takes the folder's name; writing into
    // it then fails with ENOTDIR, and the message must carry that reason.
    QDir(folder).removeRecursively();
    QFile blocker(folder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Import({a, b}, hiCateye);
    EXPECT_EQ(Master()->RecordCount(), 0);
    // Said with the file and the system's reason.
    EXPECT_EQ(hvtest::dialogs().lastText().toStdString(),
              ("a.csv\r\n\r\nThe file " + QDir::toNativeSeparators(folder + "a.cat") + " cannot be written: " +
               qt_error_string(ENOTDIR)).toStdString());
    // Only one "cannot be written" message means b.csv was never tried after a.csv failed.
    EXPECT_EQ(hvtest::dialogs().texts().filter("cannot be written").size(), 1) << "the import ended there";
    QFile::remove(folder.chopped(1));
}

TEST_F(HeartImportTest, ABatchOfFitFilesGivesOneExerciseEachWithItsOwnValues) {
    HV_REQUIRE_FIXTURES();
    const QString a = hvtest::fixture(kFit1), b = hvtest::fixture(kFit2);
    // Each alone, then both in one call: the same rows.
    // The stored name of a long FIT name is the import time, so it is left out of the comparison.
    const auto rows = [this] {
        auto all = Rows();
        for (auto &row : all)
            row.remove("heartfile");
        return all;
    };
    Import({a}, hiGarmin);
    ASSERT_EQ(Master()->RecordCount(), 1);
    const QString longName = Rows().first()["heartfile"].toString();
    const auto alone1 = rows().first();
    Master()->EmptyDataSet();
    Import({b}, hiGarmin);
    ASSERT_EQ(Master()->RecordCount(), 1);
    const auto alone2 = Rows().first();
    Master()->EmptyDataSet();
    Import({a, b}, hiGarmin);
    const auto batch = rows();
    ASSERT_EQ(batch.size(), 2);
    // The batch's row order is not assumed; the distance decides which row belongs to which file,
    // which works because the two distances differ.
    const bool inOrder = batch[0]["Distance"] == alone1["Distance"];
    for (const QString &field : alone1.keys()) {
        EXPECT_EQ(batch[inOrder ? 0 : 1][field], alone1[field]) << field.toStdString();
        EXPECT_EQ(batch[inOrder ? 1 : 0][field], alone2[field]) << field.toStdString();
    }
    EXPECT_NE(alone1["Distance"], alone2["Distance"]);
    // A name the exercise's field cannot hold is replaced by the import time.
    EXPECT_TRUE(QRegularExpression("^\\d{6}_\\d{6}\\.gf3$").match(longName).hasMatch());
    EXPECT_EQ(alone2["heartfile"].toString(), "SigmaRox11_1.gf3");
    EXPECT_FALSE(FileExists(GetFilesFolder() + "Edge810-Vector-2013-08-16-15-35-10.gf3"));

    // The figures are the file's, in the sport's unit.
    THVGarminChart chart;
    // The stored copy is read back so that the row's figures can be checked against what the chart
    // reports; duration may differ by one second, 1/86400 of a day.
    chart.LoadFile("Ann", GetFilesFolder() + longName, QString());
    EXPECT_EQ(alone1["Sport"].toString(), chart.SessionSport());
    EXPECT_NEAR(alone1["Distance"].toDouble(), MetresInSportUnit(chart.SessionSport(), chart.SessionDistance()), 0.006);
    EXPECT_NEAR(alone1["Duration"].toDouble(), chart.ExerciseDuration, 1.0 / 86400);
    EXPECT_EQ(alone1["HeartAverage"].toInt(), chart.SessionAvgHR());
    EXPECT_EQ(alone1["HeartMaximum"].toInt(), chart.SessionMaxHR());
}

// A FIT file is converted in a work folder of its own, gone when the import ends; what a killed
// import left in such a folder is removed by the next.
TEST_F(HeartImportTest, AFitImportLeavesNoWorkFolderAndRemovesAKilledOnes) {
    // A fit_ folder holding a partial file mimics a killed import; afterwards no fit_* folder may
    // remain, hidden ones included.
    HV_REQUIRE_FIXTURES();
    const QString left = GetTempFolder() + "fit_Left01/";
    ASSERT_TRUE(QDir().mkpath(left));
    QFile partial(left + "SigmaRox11_1.gf3");
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("<time>0</time><hr>1");
    partial.close();
    Import({hvtest::fixture(kFit2)}, hiGarmin);
    ASSERT_EQ(Master()->RecordCount(), 1);
    EXPECT_EQ(QDir(GetTempFolder()).entryList({"fit_*"}, QDir::Dirs | QDir::Hidden), QStringList());
    EXPECT_TRUE(FileExists(GetFilesFolder() + "SigmaRox11_1.gf3"));
}

TEST_F(HeartImportTest, FbeArchivesGiveTheirNewExercisesAndNothingLeavesTheTempFolder) {
    StandInFbeConverter();
    const QString archive = hvtest::testDataDir() + "/import/two-exercises.fbe";
    // Every question the import asks is answered yes to all in advance.
    hvtest::dialogs().answer(mrYesToAll);
    Import({archive}, hiSuunto);
    ASSERT_EQ(Master()->RecordCount(), 2);
    EXPECT_TRUE(FileExists(GetFilesFolder() + "12062015_073005.gf3"));
    EXPECT_TRUE(FileExists(GetFilesFolder() + "13062015_180244.gf3"));
    // The sport counts in km, so the distance of the current row is 5.
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 5);   // km sport
    // The archive's "../evil.txt" stayed inside, and data.xml is gone afterwards.
    EXPECT_FALSE(FileExists(GetTempFolder() + "../evil.txt"));
    EXPECT_FALSE(FileExists(GetAppDataFolder() + "evil.txt"));
    EXPECT_FALSE(FileExists(GetTempFolder() + "data.xml"));

    // Again: nothing new.
    Import({archive}, hiSuunto);
    // Both exercises already exist, so nothing is added and the user is told so.
    EXPECT_EQ(Master()->RecordCount(), 2);
    EXPECT_TRUE(hvtest::dialogs().texts().contains("No new exercises found"));
}

TEST_F(HeartImportTest, RowKindsGiveOneExercisePerRow) {
    // PoolMate: a swim in metres becomes yards on a yards sport; "ignore" rows give nothing.
    AddSport("Pool", "yards", "yph", "100", 1);
    // Each line is split on commas into sport, distance in metres and day of the month; the header
    // line and the "ignore" line add no exercise.
    DeviceReaders().ReadPoolMateExercise = [](const QString &ALine) {
        auto row = std::make_unique<THeartDataObject>();
        const QStringList f = ALine.split(',');
        row->ExerciseSport = f.value(0);
        row->ExerciseDistance = f.value(1).toDouble();
        row->ExerciseDateTime = EncodeDate(2024, 3, f.value(2).toInt()) + EncodeTime(7, 0, 0, 0);
        row->ExerciseDuration = EncodeTime(0, 30, 0, 0);
        return row;
    };
    Import({WriteFile("in/pool.csv", "Session,Date,Time,Activity,Pool,Unit,Duration,Laps,Strokes,Distance,Import\n"
                                     "Pool,1000,4\nignore,0,5\nPool,500,6\n")},
           hiPoolMate);
    ASSERT_EQ(Master()->RecordCount(), 2);
    // 1000 m is 1093.61 yards and 500 m is 546.81 on the yards sport; rows of this kind store no
    // heart file.
    ASSERT_TRUE(Master()->Locate("Distance", 1093.61));
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "");
    EXPECT_TRUE(Master()->Locate("Distance", 546.81));

    // Garmin Connect: only its header lines.
    DeviceReaders().ReadGarminConnectColumns = [](const QString &) {
        // The row reader returns null for every line, so the file's lines give no exercise and the
        // count reported is 0.
        return TDeviceReaders::TGarminConnectRowReader([](const QString &) { return nullptr; });
    };
    Import({WriteFile("in/connect.csv", "a\nb\nActivity,Date\n")}, hiGarminConnect);
    EXPECT_EQ(hvtest::dialogs().lastText(), "Successfully imported 0 Garmin Connect exercise(s)");
    EXPECT_EQ(Master()->RecordCount(), 2);
}

TEST_F(HeartImportTest, TheLogHoldsTheLastImportOnly) {
    StandIn(TDeviceChart::Cateye);
    const QString ride = WriteFile("in/ride.csv", "1");
    Options.Logging = false;
    Import({ride}, hiCateye);
    // With logging off, no log file is written.
    EXPECT_FALSE(FileExists(TImportLog::FileName()));

    Options.Logging = true;
    Import({ride}, hiCateye, "Bob");
    // Two imports with logging on; the file keeps only the last one's four lines, for Ann, not
    // Bob's.
    Import({ride}, hiCateye);
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TImportLog::FileName(), lines));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith("Started heart file import of " + ride + " for Ann")) << lines[0].toStdString();
    // The lines after the first give the device index, the immediate flag and the manual index
    // that this import used.
    EXPECT_TRUE(lines[1].endsWith(" Device Index is 10"));
    EXPECT_TRUE(lines[2].endsWith(" Immediate is -1"));
    EXPECT_TRUE(lines[3].endsWith(" Manual Index is 0"));
}
