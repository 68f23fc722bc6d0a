// SLG session files: the session list and its selector, the ".sl2" file written for the
// chosen session, damaged files, and the chart that plots ".sl2" files.
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVSLGChart.h"
#include "recordings/HVUtilities_Rows.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "DeviceChartFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fields of one session as SessionBytes lays them out; the defaults are what the first test
// expects back, and each test changes only the field it needs.
struct TSessionBytes {
    TDateTime Start = EncodeDateTime(2012, 5, 23, 10, 15, 30, 0);
    // Duration is a TDateTime fraction of a day, 30 minutes here; Distance 12.34 and Maximum 41.25
    // test the one-decimal rounding, 41.25 landing on 41.2.
    double Duration = EncodeTime(0, 30, 0, 0), Distance = 12.34, Average = 24.56, Maximum = 41.25;
    int AverageHR = 140, MaximumHR = 171;
    QString Name = "Evening ride";
    int Interval = 5;
    // Altitude and heart-rate pairs; qint16(0xFFFE) is -2, so a negative altitude reaches the
    // ".sl2" file as "-2".
    std::vector<std::pair<qint16, quint8>> Samples{{100, 120}, {qint16(0xFFFE), 125}, {104, 130}};
};

// Appends raw bytes; every writer below builds on this.
void Put(QByteArray &ABytes, const void *AData, int ASize) { ABytes.append(static_cast<const char *>(AData), ASize); }
// Converts to little-endian before appending, so the bytes come out the same on any host.
template <class T> void PutLE(QByteArray &ABytes, T AValue) {
    const T v = qToLittleEndian(AValue);
    Put(ABytes, &v, sizeof v);
}
// Copies the IEEE bits into a 64-bit integer and writes that, since the byte-order helper works on
// integers.
void PutDouble(QByteArray &ABytes, double AValue) {
    quint64 bits;
    std::memcpy(&bits, &AValue, sizeof bits);
    PutLE(ABytes, bits);
}

// Builds one session record in which the zero runs are filler at fixed places. Traced: 11 zero
// bytes, Start at 11, Duration at 19, Distance at 27, four zeros, Average at 39, Maximum at 47,
// two zeros, heart rates at 57 and 58, sixteen zeros, so the name length sits at bytes 75 and 76
// of the record.
QByteArray SessionBytes(const TSessionBytes &S) {
    QByteArray b(11, '\0');
    PutDouble(b, S.Start);
    PutDouble(b, S.Duration);
    PutDouble(b, S.Distance);
    b.append(4, '\0');
    PutDouble(b, S.Average);
    PutDouble(b, S.Maximum);
    b.append(2, '\0');
    b.append(char(S.AverageHR)).append(char(S.MaximumHR));
    b.append(16, '\0');
    // The name is a 16-bit character count followed by UTF-16 code units, little-endian.
    PutLE(b, quint16(S.Name.size()));
    for (QChar c : S.Name)
        PutLE(b, quint16(c.unicode()));
    b.append(8, '\0');
    // The sample interval in seconds, as one byte; 5 gives the 0.08-minute steps of the written
    // file.
    b.append(char(S.Interval));
    b.append(8, '\0');
    PutLE(b, quint16(S.Samples.size()));
    // Each sample takes six bytes: altitude, two zeros, heart rate, one zero.
    for (const auto &[altitude, heart] : S.Samples) {
        PutLE(b, altitude);
        b.append(2, '\0');
        b.append(char(heart)).append('\0');
    }
    return b;
}

// A twelve-byte header of six zeros, the session count at offset 6 and four zeros; records follow
// back to back, so the first starts at 12.
QByteArray FileBytes(const std::vector<TSessionBytes> &ASessions) {
    QByteArray b(6, '\0');
    PutLE(b, quint16(ASessions.size()));
    b.append(4, '\0');
    for (const TSessionBytes &s : ASessions)
        b += SessionBytes(s);
    return b;
}

// Fixture over the SLG chart in which a modal runner, not a user, answers the selector dialog.
class SLG : public DeviceChartTest<THVSLGChart> {
protected:
    // Clears the runner first, so a lambda capturing this fixture does not outlive it.
    void TearDown() override {
        SetModalRunner({});
        DeviceChartTest::TearDown();
    }
    // The selector answers with the row chosen (-1: none) and OK.
    void Choose(int ARow) {
        // The runner records how many sessions the list held and selects ARow before returning OK.
        SetModalRunner([this, ARow](QDialog *AForm) {
            auto *form = qobject_cast<TfrmHVSLGSelector *>(AForm);
            EXPECT_TRUE(form);
            listed = form->lbxSessions->count();
            form->lbxSessions->setCurrentRow(ARow);
            // A screenshot of the list is saved only when it holds more than one session.
            if (listed > 1) {
                form->show();
                form->grab().save(hvtest::outputDir() + "/slg_selector_sessions.png");
            }
            return int(mrOk);
        });
    }
    // Stays -1 while no selector has been shown; the damaged-file loop relies on this and resets
    // it after each case.
    int listed = -1;
};

} // namespace

// A comma decimal separator: the session list follows it ("12,3 km"), while the ".sl2" file must
// still use points.
TEST_F(SLG, ChosenSessionIsWrittenAndLoadedWhateverTheLocale) {
    hv::FormatSettings comma = hv::FormatSettings::english();
    comma.decimalSeparator = ',';
    hv::setFormatSettings(comma);
    TSessionBytes second;
    second.Start = EncodeDateTime(2012, 5, 24, 6, 0, 0, 0);
    // The two sessions differ only in their start, so the list holds two rows and row 0 is the
    // default session.
    const QString file = Write("log.slg", FileBytes({TSessionBytes(), second}));
    QString path;
    ASSERT_TRUE(chart->ReadSessions(file, path, 0, true));
    ASSERT_EQ(chart->Sessions().size(), 2);
    EXPECT_EQ(chart->Sessions()[0], "On 23/05/2012 at 10:15:30  12,3 km took 00:30:00  Evening ride");

    Choose(0);
    const QString written = chart->SelectSession(file, "Ann");
    // The English settings come back before any expectation can fail, so later tests see the usual
    // format.
    hv::setFormatSettings(hv::FormatSettings::english());
    EXPECT_EQ(listed, 2);
    // The name is the session start as yymmdd_hhmmss: 2012-05-23 10:15:30 gives "120523_101530".
    EXPECT_EQ(written, GetFilesFolder() + "120523_101530.sl2");
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(written, lines));
    // Minutes are the sample number times the 5 s interval over 60, to two decimals: 5/60 = 0.08,
    // 10/60 = 0.17, 15/60 = 0.25.
    EXPECT_EQ(lines, QStringList({"Minutes, Pulse, Altitude", "0.08, 120, 100", "0.17, 125, -2", "0.25, 130, 104"}));
    EXPECT_EQ(chart->AverageHeartRate, 140);
    EXPECT_EQ(chart->MaximumHeartRate, 171);
    EXPECT_DOUBLE_EQ(chart->Distance, 12.3);
    EXPECT_DOUBLE_EQ(chart->MaximumSpeed, 41.2);   // halves to even
    EXPECT_EQ(chart->ExerciseDate, TSessionBytes().Start);
    EXPECT_NEAR(chart->ExerciseDuration, EncodeTime(0, 30, 0, 0), 1e-9);
    // Loaded: pulse on the left, altitude on the right, minutes along the bottom.
    ASSERT_EQ(chart->SeriesCount(), 2);
    EXPECT_EQ(chart->SeriesAt(0).Title, "Pulse");
    EXPECT_EQ(chart->SeriesAt(0).YValues(), std::vector<double>({120, 125, 130}));
    EXPECT_EQ(chart->SeriesAt(1).VertAxis, hv::VertAxisKind::Right);

    // Loading a ".sl2" file keeps the session's values.
    chart->AverageHeartRate = 99;
    chart->LoadFile("Ann", written, "Cycling");
    // The 99 set before the load survives, so loading the ".sl2" file does not reread the session
    // summary.
    EXPECT_EQ(chart->AverageHeartRate, 99);
    EXPECT_DOUBLE_EQ(chart->Distance, 12.3);

    // A name another exercise refers to is never overwritten with another session.
    chart->HeartFileTaken = [](const QString &AName) { return AName == "120523_101530.sl2"; };
    TSessionBytes other;
    other.Samples = {{1, 99}, {2, 98}};
    // This time the selection goes through the installed device readers.
    InstallDeviceReaders();
    Choose(0);
    EXPECT_EQ(DeviceReaders().SelectSLGSession(*chart, Write("other.slg", FileBytes({other})), "Ann"),
              GetFilesFolder() + "120523_101530_2.sl2");
}

TEST_F(SLG, SelectorRefusesOKWithoutASession) {
    // A file with zero sessions opens the selector with an empty list.
    const QString file = Write("empty.slg", FileBytes({}));
    SetModalRunner([this](QDialog *AForm) {
        auto *form = qobject_cast<TfrmHVSLGSelector *>(AForm);
        EXPECT_EQ(form->windowTitle(), "Sessions");
        EXPECT_EQ(form->lbxSessions->count(), 0);
        form->show();
        form->grab().save(hvtest::outputDir() + "/slg_selector.png");
        // OK with nothing chosen keeps the form open and shows the message; only Cancel closes it,
        // and its modal result makes SelectSession return "".
        form->ClickButton(form->btnOK);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(hvtest::dialogs().lastText(), "You must select a session.");
        form->ClickButton(form->btnCancel);
        EXPECT_FALSE(form->isVisible());
        return form->ModalResult();
    });
    EXPECT_EQ(chart->SelectSession(file, "Ann"), "");
    EXPECT_TRUE(QDir(GetFilesFolder()).entryList({"*.sl2"}).isEmpty());
}

TEST_F(SLG, DamagedFilesWriteNothing) {
    TSessionBytes early;
    early.Start = 1;   // 31 December 1899
    TSessionBytes endless;
    endless.Distance = std::numeric_limits<double>::quiet_NaN();
    TSessionBytes huge;
    huge.Maximum = 1e300;   // finite, but infinite once rounded
    TSessionBytes none;
    none.Samples.clear();
    QByteArray cut = FileBytes({TSessionBytes()});
    // Chopping three bytes cuts into the last sample record, which takes six.
    cut.chop(3);
    QByteArray longName = FileBytes({TSessionBytes()});
    // 12 + 75 and 12 + 76 are the name length of the first record (see SessionBytes); 0xFF in both
    // asks for 65535 characters.
    longName[12 + 75] = char(0xFF);   // a name longer than the file
    longName[12 + 76] = char(0xFF);
    // Each file must fail while it is read, before any selector, with the unsupported-file
    // message; "SLG" is shorter than the twelve-byte header.
    for (const QByteArray &bad : {cut, longName, FileBytes({early}), FileBytes({endless}), FileBytes({huge}),
                                QByteArray("SLG")}) {
        hvtest::dialogs().shown.clear();
        Choose(0);
        EXPECT_EQ(chart->SelectSession(Write("bad.slg", bad), "Ann"), "");
        EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
        EXPECT_EQ(listed, -1);   // no selector over a file that does not read
        listed = -1;
    }
    // A session without samples writes no file and loads nothing.
    hvtest::dialogs().shown.clear();
    Choose(0);
    // A session without samples gets through reading and selection but gives an empty result with
    // no message.
    EXPECT_EQ(chart->SelectSession(Write("none.slg", FileBytes({none})), "Ann"), "");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_TRUE(QDir(GetFilesFolder()).entryList({"*.sl2"}).isEmpty());

    // A session of one sample gives a file the chart refuses: said once, and not written.
    TSessionBytes single;
    // resize(1) keeps only the first default sample.
    single.Samples.resize(1);
    hvtest::dialogs().shown.clear();
    Choose(0);
    EXPECT_EQ(chart->SelectSession(Write("single.slg", FileBytes({single})), "Ann"), "");
    // Exactly one message, so the chart's refusal is not reported a second time.
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
    EXPECT_TRUE(QDir(GetFilesFolder()).entryList({"*.sl2"}).isEmpty());

    // ".sl2" files: one point gives no zone shares; a short line is no row.
    for (const QByteArray &bad : {QByteArray("Minutes, Pulse, Altitude\r\n0.08, 120, 100\r\n"),
                                  QByteArray("Minutes, Pulse, Altitude\r\n0.08, 120, 100\r\n0.17, 121\r\n"),
                                  QByteArray("Minutes, Pulse, Altitude\r\n0,08, 120, 100\r\n0.17, x, 1\r\n")}) {
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", Write("bad.sl2", bad), "Cycling");
        EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
        EXPECT_EQ(chart->SeriesCount(), 0);
    }
}
