// The Polar module as the program uses it: loaded at run time from the build folder,
// over the stand-in communication library, which serves .hrm files from a folder and
// records every call it receives.
#include "support/TestEnv.h"
#include "platform/registry/Registry.h"
#include "polarmodule/PolarModuleLoader.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace polar_module_test {

namespace {

// 2014-03-05 01:02:05 local, as seconds since 1970 without any time-zone change.
constexpr int32_t kStartOfFirstExercise = 1393981325;

// Gives an empty array when the file cannot be opened.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first, and replaces any earlier contents.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Splits at LF and drops a trailing CR, so CR LF and LF files give the same lines. The one empty
// entry after a final line end is dropped.
QStringList readLines(const QString &path) {
    QStringList lines = QString::fromUtf8(readBytes(path)).split('\n');
    for (QString &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The key names of a file's [Halvoran] section, top to bottom.
QStringList summaryKeys(const QString &path) {
    QStringList keys;
    const QStringList lines = readLines(path);
    // If there is no section, indexOf gives -1, so i starts at 0, the i > 0 test fails and the
    // list is empty. Otherwise the keys are read up to the first empty line or the end of the
    // file.
    for (qsizetype i = lines.indexOf("[Halvoran]") + 1; i > 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
        keys << lines[i].section('=', 0, 0);
    return keys;
}

QString firstExercise() { return hvtest::testDataDir() + "/polar/14030501.hrm"; }

class PolarModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMonitor = hvtest::homeDir() + "/monitor";
        FOut = hvtest::homeDir() + "/out";
        FCallLog = hvtest::homeDir() + "/calls.log";
        QDir().mkpath(FMonitor);
        QDir().mkpath(FOut);
        qputenv("HV_HRMCOM_FOLDER", FMonitor.toUtf8());
        qputenv("HV_HRMCOM_CALLLOG", FCallLog.toUtf8());
        qunsetenv("HV_HRMCOM_FAIL");
        qunsetenv("HV_HRMCOM_RAISE");
    }
    // The module is unloaded before the variables it read are cleared.
    void TearDown() override {
        FPolar.reset();
        for (const char *v : {"HV_HRMCOM_FOLDER", "HV_HRMCOM_CALLLOG", "HV_HRMCOM_FAIL", "HV_HRMCOM_RAISE"})
            qunsetenv(v);
    }

    // The module is loaded on first use, so a test can set the environment and the logging option
    // first. Resetting FPolar makes the next call load it again.
    PolarModuleLoader &polar() {
        if (!FPolar) {
            FPolar = std::make_unique<PolarModuleLoader>(HV_POLAR_MODULE_DIR);
            EXPECT_TRUE(FPolar->Load()) << FPolar->ErrorString().toStdString();
        }
        return *FPolar;
    }
    // Read by the module once, at its first call.
    void setLogging(bool on) {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Halvoran\\RV3\\Options\\", true));
        reg.WriteBool("Logging", on);
    }
    QString logPath() const { return qEnvironmentVariable("XDG_DATA_HOME") + "/Halvoran/module.log"; }
    // Only the end of each line is matched, so the date and time before the text are ignored.
    bool logHas(const QString &text) const {
        for (const QString &line : readLines(logPath()))
            if (line.endsWith(" " + text))
                return true;
        return false;
    }
    QStringList calls() const { return readLines(FCallLog); }
    // Removing the call log leaves calls() with only the calls made after this point.
    void clearCalls() { QFile::remove(FCallLog); }
    void serve(const QString &name, const QByteArray &bytes) { writeBytes(FMonitor + "/" + name, bytes); }
    // The first exercise of the test data with another monitor type.
    QByteArray exerciseOfMonitor(int type) {
        return readBytes(firstExercise()).replace("Monitor=12", "Monitor=" + QByteArray::number(type));
    }
    // Start, count and read as a transfer does; then save exercise AIndex to APath.
    int32_t transferAndSave(const QString &APath, int32_t AIndex = 0) {
        EXPECT_EQ(polar().PolarStart(1), 0);
        EXPECT_GE(polar().PolarCount(0).value_or(-1), 1);
        EXPECT_EQ(polar().PolarRead(0), 0);
        return polar().PolarSave(0, APath, AIndex).value_or(-99);
    }

    QString FMonitor, FOut, FCallLog;
    std::unique_ptr<PolarModuleLoader> FPolar;
};

// Every start resets first. Connection 3 opens COM1, 11 opens COM9, and 1 and 2 start with the
// codes 32 and 16 and no port.
TEST_F(PolarModuleTest, StartOpensTheConnectionOfItsIndex) {
    const struct { int connection; const char *start; } cases[] = {
        {3, "StartIRCommunication 0 COM1:"},
        {11, "StartIRCommunication 0 COM9:"},
        {1, "StartIRCommunication 32 "},
        {2, "StartIRCommunication 16 "},
    };
    for (const auto &c : cases) {
        clearCalls();
        EXPECT_EQ(polar().PolarStart(c.connection), 0) << c.connection;
        EXPECT_EQ(calls(), QStringList({"ResetIRCommunication 0", c.start})) << c.connection;
    }
}

// A failed reset answers 1 and makes no start call, and a failed start answers 2. Once the failure
// is cleared, the same connection starts again.
TEST_F(PolarModuleTest, FailedResetOrStartIsReportedAndLogged) {
    setLogging(true);
    qputenv("HV_HRMCOM_FAIL", "reset");
    EXPECT_EQ(polar().PolarStart(1), 1);
    EXPECT_EQ(calls(), QStringList({"ResetIRCommunication 0"}));
    EXPECT_TRUE(logHas("Starting Polar Comms Type Index : 1"));
    EXPECT_TRUE(logHas("Resetting IR Comms failed"));

    qputenv("HV_HRMCOM_FAIL", "start");
    EXPECT_EQ(polar().PolarStart(4), 2);
    EXPECT_TRUE(logHas("Starting IR Comms failed"));

    qunsetenv("HV_HRMCOM_FAIL");
    EXPECT_EQ(polar().PolarStart(4), 0);
    EXPECT_TRUE(logHas("IR Comms started"));
}

// The second exercise's date has month 13 and the third index is past the count. Both give 0, and
// the third also logs that its info could not be read.
TEST_F(PolarModuleTest, ExtractGivesTheLocalStartAsSecondsSince1970) {
    setLogging(true);
    serve("a.hrm", readBytes(firstExercise()));
    serve("b.hrm", readBytes(firstExercise()).replace("Date=20140305", "Date=20141305"));
    ASSERT_EQ(polar().PolarStart(1), 0);
    EXPECT_EQ(polar().PolarCount(0), 2);
    EXPECT_EQ(polar().PolarRead(0), 0);

    EXPECT_EQ(polar().PolarExtract(0, 0), kStartOfFirstExercise);
    EXPECT_TRUE(logHas("Exercise date/time = 1393981325"));
    EXPECT_EQ(polar().PolarExtract(0, 1), 0) << "month 13 is no date";
    EXPECT_EQ(polar().PolarExtract(0, 2), 0) << "no such exercise";
    EXPECT_TRUE(logHas("Failed getting exercise info"));
    EXPECT_TRUE(logHas("Exercise date/time = 0"));
}

// The types 0x21 to 0x25 make no vendor call when reading and read each file when saving; 0x26 and
// 12 read at once and analyse when saving. For 0x23 the start is answered as 1 with no call. The
// space after GetExeFileInfo keeps it from matching GetExeFileInfoEx. Every save gains the 36-key
// section, and PolarEnd answers 1 here.
TEST_F(PolarModuleTest, MonitorTypesChooseTheVendorCalls) {
    setLogging(true);
    const struct {
        int type;
        bool readDeferred;
        const char *extractCall; // nullptr: answered without the library
        const char *saveCall;
    } cases[] = {
        {0x21, true, "GetExeFileInfoEx", "ReadExerciseFile"},
        {0x23, true, nullptr, "ReadExerciseFile"},
        {0x24, true, "GetExeFileInfoEx", "ReadExerciseFile"},
        {0x25, true, "GetExeFileInfoEx", "ReadExerciseFile"},
        {0x26, false, "GetExeFileInfoEx", "AnalyzeFile"},
        {12, false, "GetExeFileInfo ", "AnalyzeFile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        serve("a.hrm", exerciseOfMonitor(c.type));
        ASSERT_EQ(polar().PolarStart(1), 0);
        EXPECT_EQ(polar().PolarCount(7), 1);

        clearCalls();
        EXPECT_EQ(polar().PolarRead(7), 0);
        EXPECT_EQ(calls().isEmpty(), c.readDeferred);

        clearCalls();
        EXPECT_EQ(polar().PolarExtract(7, 0), c.extractCall ? kStartOfFirstExercise : 1);
        if (c.extractCall)
            EXPECT_TRUE(calls().value(0).startsWith(c.extractCall)) << calls().join(" | ").toStdString();
        else
            EXPECT_TRUE(calls().isEmpty());

        clearCalls();
        const QString saved = FOut + QString("/%1.hrm").arg(c.type);
        EXPECT_EQ(polar().PolarSave(7, saved, 0), 0);
        EXPECT_TRUE(calls().value(0).startsWith(c.saveCall)) << calls().join(" | ").toStdString();
        EXPECT_EQ(summaryKeys(saved).size(), 36);
        EXPECT_EQ(polar().PolarEnd(7, 1), 1);
    }
    EXPECT_TRUE(logHas("High-end CS/RS so deferring read"));
}

TEST_F(PolarModuleTest, SaveInsertsTheSummarySectionAboveHRData) {
    const QByteArray original = readBytes(firstExercise());
    serve("a.hrm", original);
    const QString saved = FOut + "/20140305_010205.hrm";
    ASSERT_EQ(transferAndSave(saved), 0);

    // The 36 keys are 5 zone times, 10 zone limits, 12 target-zone counts, 3 target totals, then
    // temperature, ascent, descent and the served exercise's Calories=321. Two empty lines follow
    // them.
    const QByteArray section =
        "[Halvoran]\r\n"
        "SPORT_ZONE5_TIME=50\r\nSPORT_ZONE4_TIME=0\r\nSPORT_ZONE3_TIME=100\r\nSPORT_ZONE2_TIME=100\r\n"
        "SPORT_ZONE1_TIME=50\r\n"
        "SPORT_ZONE5_UPPER_LIMIT=200\r\nSPORT_ZONE5_LOWER_LIMIT=180\r\n"
        "SPORT_ZONE4_UPPER_LIMIT=179\r\nSPORT_ZONE4_LOWER_LIMIT=160\r\n"
        "SPORT_ZONE3_UPPER_LIMIT=159\r\nSPORT_ZONE3_LOWER_LIMIT=140\r\n"
        "SPORT_ZONE2_UPPER_LIMIT=139\r\nSPORT_ZONE2_LOWER_LIMIT=120\r\n"
        "SPORT_ZONE1_UPPER_LIMIT=119\r\nSPORT_ZONE1_LOWER_LIMIT=100\r\n"
        "TARGETZONE_4_BELOW=0\r\nTARGETZONE_4_IN=0\r\nTARGETZONE_4_ABOVE=0\r\n"
        "TARGETZONE_3_BELOW=200\r\nTARGETZONE_3_IN=50\r\nTARGETZONE_3_ABOVE=50\r\n"
        "TARGETZONE_2_BELOW=0\r\nTARGETZONE_2_IN=0\r\nTARGETZONE_2_ABOVE=0\r\n"
        "TARGETZONE_1_BELOW=50\r\nTARGETZONE_1_IN=100\r\nTARGETZONE_1_ABOVE=150\r\n"
        "TargetAboveZone=150\r\nTargetBelowZone=50\r\nTargetInZone=100\r\n"
        "MaxTemp=0\r\nAvgTemp=0\r\nMinTemp=0\r\nAscent=0\r\nDescent=0\r\nCalories=321\r\n"
        "\r\n\r\n";
    QByteArray expected = original;
    expected.insert(original.indexOf("[HRData]"), section);
    EXPECT_EQ(readBytes(saved), expected);
    EXPECT_EQ(summaryKeys(saved).size(), 36);
}

// The section goes before an [HRData] line found in any case, and only when that line is not the
// first one. LF files come out with CR LF throughout. A section that is already there gets a
// second one beside it. With no heart-rate samples, Calories is 0.
TEST_F(PolarModuleTest, SummarySectionNeedsAnHRDataLineAfterTheFirst) {
    const QByteArray params = "[Params]\r\nVersion=106\r\nDate=20140305\r\n\r\n";
    const struct {
        const char *name;
        QByteArray served;
        QByteArray before; // the section goes directly before this text; empty: file unchanged
    } cases[] = {
        {"lower-case header", params + "[hrdata]\r\n120\r\n", "[hrdata]"},
        {"LF line ends", "[Params]\nVersion=106\n\n[HRData]\n120\n", "[HRData]"},
        {"header on the first line", "[HRData]\r\n120\r\n130\r\n", ""},
        {"no header", params + "[Note]\r\nno samples\r\n", ""},
        {"a section already there", params + "[Halvoran]\r\nCalories=1\r\n\r\n[HRData]\r\n120\r\n", "[HRData]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serve("a.hrm", c.served);
        const QString saved = FOut + "/" + c.name + ".hrm";
        ASSERT_EQ(transferAndSave(saved), 0);
        const QByteArray bytes = readBytes(saved);
        if (c.before.isEmpty()) {
            EXPECT_EQ(bytes, c.served);
            continue;
        }
        // The header must follow a line end, and the section searched for is the last [Halvoran]
        // before it.
        const qsizetype header = bytes.indexOf("\r\n" + c.before + "\r\n");
        ASSERT_GT(header, 0);
        const qsizetype section = bytes.lastIndexOf("[Halvoran]\r\nSPORT_ZONE5_TIME=", header);
        ASSERT_GT(section, 0);
        EXPECT_TRUE(bytes.mid(section, header - section).endsWith("Calories=0\r\n\r\n"));
        EXPECT_EQ(bytes.count("[Halvoran]"), c.served.count("[Halvoran]") + 1);
        EXPECT_FALSE(bytes.contains('\n' + QByteArray("[HRData]\n"))) << "every line ends in CR LF";
    }
}

// Start, count and read run with no injection. Only the step itself runs with FAIL or RAISE set,
// and each failure gives its own result and log line. Across all cases, x.hrm must never be
// written.
TEST_F(PolarModuleTest, VendorFailuresGiveTheirResultsAndLogLines) {
    setLogging(true);
    const struct {
        const char *fail;
        const char *raise;
        int monitor;
        std::function<int32_t(PolarModuleLoader &)> step; // after start, count and read
        int32_t result;
        const char *logLine;
    } cases[] = {
        {"info", "", 12, [](PolarModuleLoader &p) { return *p.PolarCount(0); }, -1, "Failed reading monitor info"},
        {"readall", "", 12, [](PolarModuleLoader &p) { return *p.PolarRead(0); }, 6, "Failed reading exercise data"},
        {"analyze", "", 12, [](PolarModuleLoader &p) { return *p.PolarSave(0, hvtest::homeDir() + "/x.hrm", 0); }, 4,
         "Failed analysing exercise file"},
        {"save", "", 12, [](PolarModuleLoader &p) { return *p.PolarSave(0, hvtest::homeDir() + "/x.hrm", 0); }, 5,
         "Failed saving exercise file"},
        {"readfile", "", 0x24, [](PolarModuleLoader &p) { return *p.PolarSave(0, hvtest::homeDir() + "/x.hrm", 0); }, 4,
         "Failed read of highend CS/RS Exercise #0"},
        {"", "readfile", 0x25, [](PolarModuleLoader &p) { return *p.PolarSave(0, hvtest::homeDir() + "/x.hrm", 0); }, 4,
         "Corrupted highend CS/RS Exercise #0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logLine);
        serve("a.hrm", exerciseOfMonitor(c.monitor));
        ASSERT_EQ(polar().PolarStart(1), 0);
        ASSERT_EQ(polar().PolarCount(0), 1);
        ASSERT_EQ(polar().PolarRead(0), 0);
        qputenv("HV_HRMCOM_FAIL", c.fail);
        qputenv("HV_HRMCOM_RAISE", c.raise);
        EXPECT_EQ(c.step(polar()), c.result);
        EXPECT_TRUE(logHas(c.logLine));
        qunsetenv("HV_HRMCOM_FAIL");
        qunsetenv("HV_HRMCOM_RAISE");
        // Ends the connection so the next case starts afresh.
        polar().PolarEnd(0, 0);
    }
    EXPECT_FALSE(QFile::exists(hvtest::homeDir() + "/x.hrm"));
}

// An exception while reading the parameters leaves the saved file exactly as it was served, and
// the save still answers 0.
TEST_F(PolarModuleTest, RaisingParameterReadsLeaveTheSavedFileWithoutSection) {
    const QByteArray original = readBytes(firstExercise());
    serve("a.hrm", original);
    qputenv("HV_HRMCOM_RAISE", "recparam");
    const QString saved = FOut + "/a.hrm";
    EXPECT_EQ(transferAndSave(saved), 0);
    EXPECT_EQ(readBytes(saved), original);
}

// The path reaches the library character for character, and the file appears under that name.
TEST_F(PolarModuleTest, PathIsHandedOnWithEveryCharacter) {
    serve("a.hrm", readBytes(firstExercise()));
    const QString folder = FOut + QString::fromUtf8("/Läufe Пробег");
    const QString saved = folder + QString::fromUtf8("/走る 20140305.hrm");
    QDir().mkpath(folder);
    ASSERT_EQ(transferAndSave(saved), 0);
    EXPECT_TRUE(calls().contains("SaveExerciseHRM 0 " + saved + " 0")) << calls().join(" | ").toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QFileInfo(saved).fileName()}));
    EXPECT_EQ(summaryKeys(saved).size(), 36);

    // A lone surrogate names no file: nothing is written anywhere.
    clearCalls();
    // 0xD800 with no partner cannot be turned into a file name, so the save answers 5 and never
    // calls SaveExerciseHRM.
    std::u16string broken = u"/tmp/hv-broken-";
    broken += char16_t(0xD800);
    broken += u".hrm";
    EXPECT_EQ(polar().PolarSave(0, QString::fromUtf16(broken.c_str()), 0), 5);
    for (const QString &call : calls())
        EXPECT_FALSE(call.startsWith("SaveExerciseHRM"));
}

// With the option off, no log is made. FPolar is reset because the module reads the option only at
// its first call.
TEST_F(PolarModuleTest, LogIsWrittenOnlyWithTheLoggingOption) {
    setLogging(false);
    serve("a.hrm", readBytes(firstExercise()));
    EXPECT_EQ(transferAndSave(FOut + "/a.hrm"), 0);
    EXPECT_EQ(polar().PolarVersion(), 100);
    EXPECT_FALSE(QFile::exists(logPath()));
    FPolar.reset();

    // On: the log starts afresh at each load.
    writeBytes(logPath(), "01/01/2014 10:00:00 from an earlier run\r\n");
    setLogging(true);
    EXPECT_EQ(polar().PolarVersion(), 100);
    EXPECT_EQ(transferAndSave(FOut + "/b.hrm"), 0);
    const QStringList lines = readLines(logPath());
    EXPECT_FALSE(lines.join('\n').contains("from an earlier run"));
    EXPECT_TRUE(logHas("Polar Library version is 100"));
    EXPECT_TRUE(logHas("Saving exercise file to " + FOut + "/b.hrm"));
    EXPECT_TRUE(logHas("Opened " + FOut + "/b.hrm to add hv specifics"));
    EXPECT_TRUE(logHas("Saved " + FOut + "/b.hrm with hv specifics"));
    // The line right after the count line carries the count itself, 1.
    const qsizetype counting = lines.indexOf(QRegularExpression(".* Getting exercise count$"));
    ASSERT_GE(counting, 0);
    EXPECT_TRUE(lines.value(counting + 1).endsWith(" 1")) << "the exercise count";
}

// For this monitor the count is 1 with no call, and the analysis only reads two parameters. Its
// section has 44 keys: the 36 of a transfer, with Calories ahead of the target totals, then
// distance, speed, cadence and heart-rate figures taken from the served exercise.
TEST_F(PolarModuleTest, SonicLinkOfAnS410) {
    serve("a.hrm", readBytes(firstExercise()));
    EXPECT_EQ(polar().SonicLinkRead(5, 6), 1);
    EXPECT_EQ(calls(), QStringList({"ReadSonicLinkData 5 9 0 1 0"}));

    clearCalls();
    EXPECT_EQ(polar().SonicLinkExerciseCount(6), 1);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(polar().SonicLinkAnalyse(6, 0), kStartOfFirstExercise);
    EXPECT_EQ(calls(), QStringList({"GetRecParam 9", "GetRecParam 10"})) << "the s410 needs no analysis";

    const QString saved = FOut + "/s410.hrm";
    EXPECT_EQ(polar().SonicLinkSave(5, saved), 1);
    EXPECT_EQ(summaryKeys(saved),
              QStringList({"SPORT_ZONE5_TIME", "SPORT_ZONE4_TIME", "SPORT_ZONE3_TIME", "SPORT_ZONE2_TIME",
                           "SPORT_ZONE1_TIME", "SPORT_ZONE5_UPPER_LIMIT", "SPORT_ZONE5_LOWER_LIMIT",
                           "SPORT_ZONE4_UPPER_LIMIT", "SPORT_ZONE4_LOWER_LIMIT", "SPORT_ZONE3_UPPER_LIMIT",
                           "SPORT_ZONE3_LOWER_LIMIT", "SPORT_ZONE2_UPPER_LIMIT", "SPORT_ZONE2_LOWER_LIMIT",
                           "SPORT_ZONE1_UPPER_LIMIT", "SPORT_ZONE1_LOWER_LIMIT", "TARGETZONE_4_BELOW",
                           "TARGETZONE_4_IN", "TARGETZONE_4_ABOVE", "TARGETZONE_3_BELOW", "TARGETZONE_3_IN",
                           "TARGETZONE_3_ABOVE", "TARGETZONE_2_BELOW", "TARGETZONE_2_IN", "TARGETZONE_2_ABOVE",
                           "TARGETZONE_1_BELOW", "TARGETZONE_1_IN", "TARGETZONE_1_ABOVE", "MaxTemp", "AvgTemp",
                           "MinTemp", "Ascent", "Descent", "Calories", "TargetAboveZone", "TargetBelowZone",
                           "TargetInZone", "Distance", "MaxSpeed", "AvgSpeed", "MaxCadence", "AvgCadence", "MaxHR",
                           "MinHR", "AvgHR"}));
    const QStringList lines = readLines(saved);
    EXPECT_TRUE(lines.contains("AvgHR=140"));
    EXPECT_TRUE(lines.contains("MinHR=100"));
    EXPECT_TRUE(lines.contains("MaxHR=190"));
}

TEST_F(PolarModuleTest, SonicLinkCountDependsOnTheMonitor) {
    setLogging(true);
    for (const char *name : {"14030501.hrm", "14030601.hrm", "14030701.hrm"})
        serve(name, readBytes(hvtest::testDataDir() + "/polar/" + name));
    // Monitors 0 and 1 ask the fitness data type before the count; 3, 5 and 9 only count. Any
    // other code gives 1 with no call.
    const struct { int monitor; int32_t count; QStringList calls; } cases[] = {
        {0, 3, {"GetFitnessDataType", "GetFitnessFileCount"}}, // F6
        {1, 3, {"GetFitnessDataType", "GetFitnessFileCount"}}, // F11
        {3, 3, {"GetFitnessFileCount"}},                       // CS200
        {5, 3, {"GetFitnessFileCount"}},                       // RS200
        {9, 3, {"GetFitnessFileCount"}},                       // CS300
        {2, 1, {}},                                            // CS100
        {8, 1, {}},                                            // s520
        {42, 1, {}},                                           // passed on as its own code
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.monitor);
        EXPECT_EQ(polar().SonicLinkRead(0, c.monitor), 1);
        clearCalls();
        EXPECT_EQ(polar().SonicLinkExerciseCount(c.monitor), c.count);
        EXPECT_EQ(calls(), c.calls);
    }
    EXPECT_TRUE(logHas("Sonic Link Exercise Count F Series Fitness Type 2"));

    // An exception while counting gives 0 and logs both the exception and the count.
    qputenv("HV_HRMCOM_RAISE", "fitnesscount");
    EXPECT_EQ(polar().SonicLinkExerciseCount(5), 0);
    EXPECT_TRUE(logHas("Sonic Link Exercise Count Exception"));
    EXPECT_TRUE(logHas("Sonic Link Exercise Count is 0"));
}

// A failed analysis answers 0. An exception while reading the date answers the current local time,
// as plain seconds with no zone offset, so the value must fall between the clock read before the
// call and one second after it.
TEST_F(PolarModuleTest, SonicLinkFailuresKeepToTheirResults) {
    setLogging(true);
    serve("a.hrm", readBytes(firstExercise()));
    ASSERT_EQ(polar().SonicLinkRead(0, 5), 1);

    qputenv("HV_HRMCOM_FAIL", "analyze");
    EXPECT_EQ(polar().SonicLinkAnalyse(5, 0), 0);
    EXPECT_TRUE(logHas("Analysing Sonic Link Data did not analyse exercise 0 for monitor 5"));

    // A date that cannot be read gives the current local time.
    qputenv("HV_HRMCOM_FAIL", "");
    qputenv("HV_HRMCOM_RAISE", "recparam");
    const auto localNow = [] {
        const QDateTime now = QDateTime::currentDateTime();
        return QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
    };
    const qint64 before = localNow();
    const int32_t now = polar().SonicLinkAnalyse(6, 0).value_or(0);
    EXPECT_GE(now, before);
    EXPECT_LE(now, localNow() + 1);
    EXPECT_TRUE(logHas("Analysing Sonic Link Data Exception"));

    // A failed save still reports its code, then finds no file for the section.
    qputenv("HV_HRMCOM_RAISE", "");
    qputenv("HV_HRMCOM_FAIL", "save");
    EXPECT_EQ(polar().SonicLinkSave(0, FOut + "/x.hrm"), 0);
    EXPECT_TRUE(logHas("Saved Sonic Link Data return code is 0"));
    EXPECT_TRUE(logHas("Saving Sonic Link Data Exception"));
    EXPECT_FALSE(QFile::exists(FOut + "/x.hrm"));
}

// The whole road as the program takes it, through dlopen and dlsym alone.
TEST_F(PolarModuleTest, TransferOfAFolderThroughDlopen) {
    qputenv("HV_HRMCOM_FOLDER", (hvtest::testDataDir() + "/polar").toUtf8());
    void *module = dlopen(HV_POLAR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto start = reinterpret_cast<hvpolar::TPolarStart>(dlsym(module, "PolarStart"));
    const auto count = reinterpret_cast<hvpolar::TPolarCount>(dlsym(module, "PolarCount"));
    const auto read = reinterpret_cast<hvpolar::TPolarRead>(dlsym(module, "PolarRead"));
    const auto extract = reinterpret_cast<hvpolar::TPolarExtract>(dlsym(module, "PolarExtract"));
    const auto save = reinterpret_cast<hvpolar::TPolarSave>(dlsym(module, "PolarSave"));
    const auto end = reinterpret_cast<hvpolar::TPolarEnd>(dlsym(module, "PolarEnd"));
    ASSERT_TRUE(start && count && read && extract && save && end);

    EXPECT_EQ(start(2), 0);
    const int32_t n = count(0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(read(0), 0);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t seconds = extract(0, i);
        const QString path =
            FOut + "/" + QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString("yyyyMMdd_HHmmss") + ".hrm";
        EXPECT_EQ(save(0, reinterpret_cast<const char16_t *>(path.utf16()), i), 0);
    }
    end(0, 1);
    dlclose(module);

    const QStringList files = QDir(FOut).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"20140305_010205.hrm", "20140306_183000.hrm", "20140307_070510.hrm"}));
    for (const QString &f : files) {
        const QStringList lines = readLines(FOut + "/" + f);
        const qsizetype data = lines.indexOf("[HRData]");
        EXPECT_EQ(summaryKeys(FOut + "/" + f).size(), 36) << f.toStdString();
        // Only the first exercise carries calories. Each section ends with Calories and two empty
        // lines directly above [HRData].
        EXPECT_EQ(lines.mid(data - 3, 3), QStringList({"Calories=" + QString(f.startsWith("20140305") ? "321" : "0"), "", ""}))
            << f.toStdString();
    }
}

// Real recordings: every one is served, saved and keeps all its own lines.
TEST_F(PolarModuleTest, RealRecordingsKeepTheirLinesAndGainTheSection) {
    // PolarStart(3) is the COM1 connection. Each section is 39 lines: the [Halvoran] line, 36 keys
    // and two empty lines. [HRData] must follow them, and removing them must give back every line
    // of the recording.
    HV_REQUIRE_FIXTURES();
    const QString folder = hvtest::fixture("hrm");
    const QStringList names = QDir(folder).entryList({"*.hrm"}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        GTEST_SKIP() << "no .hrm files in " << folder.toStdString();
    qputenv("HV_HRMCOM_FOLDER", folder.toUtf8());
    ASSERT_EQ(polar().PolarStart(3), 0);
    ASSERT_EQ(polar().PolarCount(0), names.size());
    ASSERT_EQ(polar().PolarRead(0), 0);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_GT(polar().PolarExtract(0, i).value_or(0), 0);
        const QString saved = FOut + "/" + names[i];
        ASSERT_EQ(polar().PolarSave(0, saved, i), 0);
        QStringList lines = readLines(saved);
        const qsizetype section = lines.indexOf("[Halvoran]");
        ASSERT_GT(section, 0);
        EXPECT_EQ(lines.value(section + 39), "[HRData]");
        lines.remove(section, 39);
        EXPECT_EQ(lines, readLines(folder + "/" + names[i]));
    }
}

// The module loads only with the communication library in its own folder; without it, every answer
// is nullopt. After Unload, the answers are nullopt again.
TEST_F(PolarModuleTest, LoaderNeedsBothLibrariesInItsFolder) {
    const QString lonely = hvtest::homeDir() + "/lonely";
    const QString both = hvtest::homeDir() + "/both";
    QDir().mkpath(lonely);
    QDir().mkpath(both);
    ASSERT_TRUE(QFile::copy(HV_POLAR_MODULE_PATH, lonely + "/libHalvoranPolar.so"));
    ASSERT_TRUE(QFile::copy(HV_POLAR_MODULE_PATH, both + "/libHalvoranPolar.so"));
    ASSERT_TRUE(QFile::copy(HV_HRMCOM_PATH, both + "/libhrmcom.so"));

    PolarModuleLoader missing(lonely);
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.HalvoranVersion(), std::nullopt);

    PolarModuleLoader loader(both);
    EXPECT_TRUE(loader.IsAvailable());
    ASSERT_TRUE(loader.Load()) << loader.ErrorString().toStdString();
    EXPECT_EQ(loader.HalvoranVersion(), 2012);
    EXPECT_EQ(loader.PolarVersion(), 100);
    loader.Unload();
    EXPECT_EQ(loader.PolarVersion(), std::nullopt);

    // The module file carries its description and version as plain text.
    const QByteArray image = readBytes(HV_POLAR_MODULE_PATH);
    EXPECT_TRUE(image.contains("FileDescription=Halvoran Polar Module"));
    EXPECT_TRUE(image.contains("FileVersion=1.1.12.2012"));
}

} // namespace

namespace {

// What the process writes to standard error while it lives.
class StderrCapture {
public:
    // stderr is flushed first so earlier output goes to the old target. Descriptor 2 is kept in
    // FSaved, then pointed at the file, and the extra descriptor is closed.
    explicit StderrCapture(const QString &path) : FPath(path) {
        std::fflush(stderr);
        FSaved = dup(2);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    // Restores first, so everything written has reached the file before it is read.
    QString text() {
        restore();
        return QString::fromUtf8(readBytes(FPath));
    }

private:
    // Does nothing once FSaved is -1, so a call from text() and then from the destructor restores
    // only once.
    void restore() {
        if (FSaved < 0)
            return;
        std::fflush(stderr);
        dup2(FSaved, 2);
        ::close(FSaved);
        FSaved = -1;
    }
    QString FPath;
    int FSaved = -1;
};

// XDG_DATA_HOME lies under a plain file, so the log folder cannot be made. The start and the
// version answer as usual, and the message goes to standard error, not to a window.
TEST_F(PolarModuleTest, LogFolderThatCannotBeMadeIsReportedWithoutAWindow) {
    setLogging(true);
    writeBytes(hvtest::homeDir() + "/not-a-folder", "a file");
    qputenv("XDG_DATA_HOME", (hvtest::homeDir() + "/not-a-folder/share").toUtf8());
    StderrCapture capture(hvtest::homeDir() + "/stderr.txt");
    EXPECT_EQ(polar().PolarStart(1), 0);
    EXPECT_EQ(polar().HalvoranVersion(), 2012);
    EXPECT_TRUE(capture.text().contains("Could not create folder " + hvtest::homeDir() + "/not-a-folder/share/Halvoran/\n"
                                        "Please check your folder permissions."));
}

} // namespace

} // namespace polar_module_test
