// Files the Polar module saves (with its "[Halvoran]" section) read back by the chart's and
// the editor's readers: a beat-to-beat recording written by the test and the real monitor
// files, each served through the stand-in communication library.
#include "support/TestEnv.h"
#include "polarmodule/PolarModuleLoader.h"
#include "recordings/PolarDayFile.h"
#include "recordings/PolarFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

class PolarSavedReads : public ::testing::Test {
protected:
    void SetUp() override {
        FMonitor = hvtest::homeDir() + "/monitor";
        FOut = hvtest::homeDir() + "/out";
        QDir().mkpath(FMonitor);
        QDir().mkpath(FOut);
        // Clears the communication library's call-log, fail and raise switches so that no setting
        // left over from an earlier test changes how the module behaves.
        for (const char *v : {"HV_HRMCOM_CALLLOG", "HV_HRMCOM_FAIL", "HV_HRMCOM_RAISE"})
            qunsetenv(v);
    }
    void TearDown() override {
        // Releases the loader before the folder variable is cleared, so every test starts with a
        // fresh module.
        FPolar.reset();
        qunsetenv("HV_HRMCOM_FOLDER");
    }
    // Every file of AFolder saved through the module; the saved paths in the folder's order.
    QStringList SaveAll(const QString &AFolder) {
        // Set before the loader is created and loaded, so the module serves the files of AFolder.
        qputenv("HV_HRMCOM_FOLDER", AFolder.toUtf8());
        FPolar = std::make_unique<PolarModuleLoader>(HV_POLAR_MODULE_DIR);
        EXPECT_TRUE(FPolar->Load()) << FPolar->ErrorString().toStdString();
        EXPECT_EQ(FPolar->PolarStart(3), 0);
        // A missing count becomes 0, in which case nothing is saved and the list comes back empty.
        const int count = FPolar->PolarCount(0).value_or(0);
        EXPECT_EQ(FPolar->PolarRead(0), 0);
        QStringList saved;
        const QStringList names = QDir(AFolder).entryList({"*.hrm"}, QDir::Files, QDir::Name);
        // Recording i is paired with the i-th file by name order, and the loop stops at whichever
        // of the count or the file list runs out first.
        for (int i = 0; i < count && i < names.size(); ++i) {
            // Each file keeps its name in FOut, which lets the second test find its source again
            // through fileName().
            saved << FOut + "/" + names[i];
            EXPECT_EQ(FPolar->PolarSave(0, saved.last(), i), 0) << names[i].toStdString();
        }
        return saved;
    }
    static QStringList Lines(const QString &AFile) {
        bool failed = false;
        const QStringList lines = LoadHrmLines(AFile, failed);
        EXPECT_FALSE(failed) << AFile.toStdString();
        return lines;
    }
    // The in-zone share the section's first limit set gives (tenths of a percent).
    static int SectionInZone(const QStringList &ALines) {
        // The three shares below all come from this one section, so they always describe the same
        // recording.
        const QStringList h = GetHrmSection(ALines, "[Halvoran]");
        const double in = HrmStrToInt(GetHrmKey(h, "TargetInZone")) / 10,
                     below = HrmStrToInt(GetHrmKey(h, "TargetBelowZone")) / 10,
                     above = HrmStrToInt(GetHrmKey(h, "TargetAboveZone")) / 10;
        // When all three times are zero the share is reported as 1000, meaning fully in zone,
        // rather than dividing by zero.
        return in + below + above == 0 ? 1000 : int(std::lround(in / (in + below + above) * 1000));
    }

    QString FMonitor, FOut;
    std::unique_ptr<PolarModuleLoader> FPolar;
};

} // namespace

TEST_F(PolarSavedReads, BeatToBeatRecordingReadsBackWithItsSection) {
    // 40 beats of 500 ms above the first limit set, then 20 of 600 ms inside it.
    QByteArray rows;
    for (int i = 0; i < 60; ++i)
        rows += i < 40 ? "500\r\n" : "600\r\n";
    QFile f(FMonitor + "/rr.hrm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Params]\r\nVersion=106\r\nMonitor=12\r\nSMode=000000000\r\nDate=20140305\r\n"
            "StartTime=07:08:09.0\r\nLength=00:00:32.0\r\nInterval=238\r\nUpper1=110\r\nLower1=90\r\n\r\n"
            "[HRData]\r\n" + rows + "\r\n");
    f.close();
    const QStringList saved = SaveAll(FMonitor);
    ASSERT_EQ(saved.size(), 1);
    const QStringList lines = Lines(saved[0]);
    // Greater than 0 proves the section was written and is not the file's first line.
    ASSERT_GT(lines.indexOf("[Halvoran]"), 0);

    TPolarFile d;
    ReadPolarFile(lines, {}, d);
    EXPECT_EQ(d.Stage, TPolarFile::Complete);
    EXPECT_TRUE(d.Boxes.empty());
    ASSERT_EQ(d.HeartRate.size(), 60u);
    // 60000 / 500 ms gives 120 beats per minute, and 60000 / 600 ms gives 100 for the last beat.
    EXPECT_EQ(d.HeartRate[0], 120);
    EXPECT_EQ(d.HeartRate[59], 100);
    // Time is kept in days, and the last beat lands at 40 × 0.5 s + 20 × 0.6 s = 32 s.
    EXPECT_NEAR(d.Time[59] * SecsPerDay, 32, 1e-9);
    // 20 s above and 12 s in the zone.
    EXPECT_EQ(d.InZone, SectionInZone(lines));
    // 12 s out of 32 s in zone gives 375 tenths, and the 20 s above gives 625.
    EXPECT_EQ(d.InZone, 375);
    EXPECT_EQ(d.AboveZone, 625);
    EXPECT_EQ(d.BelowZone, 0);

    THrmSampleStore s;
    // The statistics reader must accept the saved file and produce the same heart-rate series as
    // the chart reader.
    EXPECT_EQ(ReadHrmStatisticsLines(lines, {180, 160, 140, 120, 100}, {}, s), THrmReadResult::Ok);
    EXPECT_EQ(s.HeartRate, d.HeartRate);
}

TEST_F(PolarSavedReads, RealMonitorFilesReadBackAsBeforeTheSave) {
    HV_REQUIRE_FIXTURES();
    const QString folder = hvtest::fixture("hrm");
    const QStringList saved = SaveAll(folder);
    ASSERT_FALSE(saved.isEmpty());
    for (const QString &file : saved) {
        SCOPED_TRACE(file.toStdString());
        const QStringList lines = Lines(file);
        ASSERT_GT(lines.indexOf("[Halvoran]"), 0);
        TPolarFile before, after;
        // The baseline is the untouched fixture file with the same name, read through the same
        // reader.
        ReadPolarFile(Lines(folder + "/" + QFileInfo(file).fileName()), {}, before);
        ReadPolarFile(lines, {}, after);
        EXPECT_EQ(after.Stage, TPolarFile::Complete);
        EXPECT_TRUE(after.Boxes.empty());
        EXPECT_EQ(after.HeartRate, before.HeartRate);
        EXPECT_EQ(after.Laps.size(), before.Laps.size());
        EXPECT_DOUBLE_EQ(after.Distance, before.Distance);
        // The zone shares now come from the section's target times.
        EXPECT_EQ(after.InZone, SectionInZone(lines));
        // The three shares are rounded one by one, so their sum may drift from 1000 by a couple of
        // tenths.
        EXPECT_NEAR(after.InZone + after.BelowZone + after.AboveZone, 1000, 2);

        THrmSampleStore s;
        // The recorded-channel flags are copied from the chart read so the statistics reader
        // expects the same columns.
        s.Speed = after.IsSpeedRecorded;
        s.Cadence = after.IsCadenceRecorded;
        s.Altitude = after.IsAltitudeRecorded;
        s.Power = after.IsPowerRecorded;
        EXPECT_EQ(ReadHrmStatisticsLines(lines, {180, 160, 140, 120, 100}, {}, s), THrmReadResult::Ok);
        EXPECT_EQ(s.HeartRate.size(), after.HeartRate.size());
    }
}
