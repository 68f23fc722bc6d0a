// The import with the real readers of PowerTap and Kettler files, raw heart-rate files, SLG
// sessions and the PoolMate and Garmin Connect exports: what each stores in the heart-files
// folder and which exercises it gives.
#include "HeartImportFixture.h"
#include "foundation/HVModalRunner.h"
#include "recordings/HVSLGChart.h"
#include "recordings/SLGFile.h"

#include <QListWidget>

namespace {

struct PowerRowsImport : HeartImportTest {
    void SetUp() override {
        HeartImportTest::SetUp();
        Options.ConvertPowertapToMiles = false;
        Options.HRIgnoreDuplicates = false;
    }
    void TearDown() override {
        SetModalRunner({});
        HeartImportTest::TearDown();
    }
    QStringList Stored(const QString &APattern) const { return QDir(GetFilesFolder()).entryList({APattern}, QDir::Files); }
    // Moves to the exercise stored with AHeartFile; false when there is none.
    bool At(const QString &AHeartFile) const { return Master()->Locate("heartfile", AHeartFile); }
};

} // namespace

TEST_F(PowerRowsImport, PowerTapRideAndKettlerExports) {
    HV_REQUIRE_FIXTURES();
    Import({hvtest::fixture("powertap/2009_07_10_17_55_06.csv")}, hiPowerTap);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    ASSERT_EQ(Master()->RecordCount(), 1);
    ASSERT_TRUE(At("090710_175506.tap"));
    EXPECT_EQ(Tables()->dsPomvexDateTime->AsDateTime(), EncodeDateTime(2009, 7, 10, 17, 55, 6, 0));
    EXPECT_EQ(FormatDateTime("h:nn:ss", Tables()->dsPomvexDuration->AsDateTime()), "1:30:45");
    EXPECT_EQ(Tables()->dsPomvexHeartAverage->AsInteger(), 135);
    EXPECT_EQ(Tables()->dsPomvexHeartMaximum->AsInteger(), 177);
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexEnergy->AsFloat(), 1111);

    // Kettler's XML exports hold no data line: the file is refused as one the program cannot
    // read (not as a folder it cannot write to), nothing is stored and the import goes on.
    const QStringList exports = QDir(hvtest::fixture("kettler")).entryList({"*.xml"}, QDir::Files);
    ASSERT_FALSE(exports.isEmpty());
    QStringList files, refusals;
    for (const QString &name : exports) {
        files << hvtest::fixture("kettler/" + name);
        refusals << Refused(files.last());
    }
    hvtest::dialogs().shown.clear();
    Import(files, hiKettler);
    EXPECT_EQ(hvtest::dialogs().texts(), refusals);
    EXPECT_EQ(Master()->RecordCount(), 1);
    EXPECT_EQ(Stored("*.tap"), QStringList{"090710_175506.tap"});
}

TEST_F(PowerRowsImport, KettlerRawAndSLGFilesBecomeRecordings) {
    // A Kettler export in miles: stored converted, its energy from the last row.
    Import({hvtest::testDataDir() + "/kettler/tour.csv"}, hiKettler);
    ASSERT_TRUE(At("tour.tap"));
    EXPECT_EQ(Tables()->dsPomvexDateTime->AsDateTime(), EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexEnergy->AsFloat(), 12);
    EXPECT_EQ(Tables()->dsPomvexHeartMaximum->AsInteger(), 125);

    // A raw heart-rate file is kept under its name and starts at its name's date.
    Import({hvtest::testDataDir() + "/cardio/z120523_101530.raw"}, hiRaw);
    ASSERT_TRUE(At("z120523_101530.raw"));
    EXPECT_EQ(DateOf(Tables()->dsPomvexDateTime->AsDateTime()), EncodeDate(2012, 5, 23));

    // An SLG session is written as ".sl2"; a name another exercise's recording holds is never
    // overwritten.
    const QString slg = hvtest::testDataDir() + "/slg/two.slg";
    QFile in(slg);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    std::vector<TSLGSession> sessions;
    ASSERT_TRUE(ParseSLGSessions(in.readAll(), sessions));
    ASSERT_FALSE(sessions.empty());
    const QString name = FormatDateTime("yymmdd_hhnnss", sessions[0].Start) + ".sl2";
    AddExercise(99, EncodeDate(2001, 1, 1), 1);
    Master()->Edit();
    Tables()->cdsMasterheartfile->SetAsString(name);
    Master()->Post();
    ASSERT_TRUE(WriteTextLines(GetFilesFolder() + name, {"Minutes, Pulse, Altitude", "1.00, 99, 0", "2.00, 98, 0"}));
    SetModalRunner([](QDialog *AForm) {
        auto *form = qobject_cast<TfrmHVSLGSelector *>(AForm);
        EXPECT_TRUE(form);
        form->lbxSessions->setCurrentRow(0);
        return int(mrOk);
    });
    Import({slg}, hiSLG);
    const QString suffixed = ChangeFileExt(name, "") + "_2.sl2";
    ASSERT_TRUE(At(suffixed));
    EXPECT_EQ(Tables()->dsPomvexHeartAverage->AsInteger(), sessions[0].AverageHeartRate);
    QStringList kept;
    ASSERT_TRUE(ReadTextLines(GetFilesFolder() + name, kept));
    EXPECT_EQ(kept.value(1), "1.00, 99, 0");
}

TEST_F(PowerRowsImport, PoolMateAndGarminConnectRows) {
    // Only the flagged swim of the PoolMate export; its yards in metres.
    Import({hvtest::testDataDir() + "/poolmate/pool.csv"}, hiPoolMate);
    ASSERT_EQ(Master()->RecordCount(), 1);
    EXPECT_EQ(Tables()->dsPomvexSport->AsString(), "Swimming");
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 914);
    EXPECT_EQ(Tables()->dsPomvexDateTime->AsDateTime(), EncodeDateTime(2015, 3, 21, 7, 30, 0, 0));
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "");

    // Both Garmin Connect rows, each with its own sport and start; a row the header's columns
    // do not reach gives none and the rest goes on.
    QFile connect(hvtest::testDataDir() + "/garminconnect/activities.csv");
    ASSERT_TRUE(connect.open(QIODevice::ReadOnly));
    const QString file = WriteFile("in/connect.csv", connect.readAll() + "Cycling,short\r\n");
    hvtest::dialogs().shown.clear();
    Import({file}, hiGarminConnect);
    EXPECT_EQ(hvtest::dialogs().lastText(), "Successfully imported 2 Garmin Connect exercise(s)");
    ASSERT_EQ(Master()->RecordCount(), 3);
    ASSERT_TRUE(Master()->Locate("DateTime", EncodeDateTime(2014, 7, 5, 9, 30, 0, 0)));
    EXPECT_EQ(Tables()->dsPomvexSport->AsString(), "Cycling");
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 45.2);
    ASSERT_TRUE(Master()->Locate("DateTime", EncodeDateTime(2014, 7, 6, 18, 5, 0, 0)));
    EXPECT_EQ(Tables()->dsPomvexSport->AsString(), "Running");
}
