// The program's Polar link over the real module and its stand-in communication library, and
// over a scripted module whose answers each case sets; with the detection wait window.
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include "recordings/Form_PolarTimeout.h"
#include "recordings/HVPolarLink.h"
#include "scripted/ScriptedPolar.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <atomic>
#include <cstring>

namespace {

// The one box a link shows when its module cannot be loaded.
const QString kMissing = QStringLiteral("The Polar module is missing, please contact Halvoran support.");

QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log's texts without their date and time.
QStringList logTexts() {
    // Each log line is the date, a space, the time, a space and the text. Removing the date and
    // one character, then taking everything after the first space, keeps only the text. The date
    // is today's, so this holds for lines written on the day the test runs.
    QStringList texts;
    const QString date = DateToStr(Now());
    for (QString line : QString::fromUtf8(readBytes(THVPolar::LogFileName())).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        line.remove(0, date.size() + 1);
        texts << line.section(' ', 1);
    }
    return texts;
}

// OpenKey with true creates the options key if it is not there; an ASSERT failure only leaves this
// function.
void setLogging(bool on) {
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Halvoran\\RV3\\Options\\", true));
    reg.WriteBool("Logging", on);
}

// Collects, in order, every file and athlete the link hands on. Bind captures this, so the object
// must stay where it is while the link can still report.
struct TSaved {
    QStringList files, athletes;
    void Bind(THVPolar &APolar) {
        APolar.OnSavedFile = [this](QObject *, const QString &AFile, const QString &AAthlete) {
            files << AFile;
            athletes << AAthlete;
        };
    }
};

// Reads the wall-clock fields as if they were UTC, which gives local time as plain seconds since
// 1970 with no zone offset. For example, 2012-03-04 07:08:09 names a file 20120304_070809.
qint64 LocalSeconds(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// ---- the real module over the stand-in, serving the test data's three exercises ----

class PolarLinkStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMonitor = hvtest::homeDir() + "/monitor";
        FOut = hvtest::homeDir() + "/files/";
        QDir().mkpath(FMonitor);
        QDir().mkpath(FOut);
        for (const QString &f : QDir(hvtest::testDataDir() + "/polar").entryList({"*.hrm"}))
            QFile::copy(hvtest::testDataDir() + "/polar/" + f, FMonitor + "/" + f);
        qputenv("HV_HRMCOM_FOLDER", FMonitor.toUtf8());
    }
    // Unset again, so no later test is served from this folder.
    void TearDown() override { qunsetenv("HV_HRMCOM_FOLDER"); }
    QString FMonitor, FOut;
};

// The three exercises of the test data are saved and handed on under Ann; the first one is named
// by its start, 2014-03-05 01:02:05.
TEST_F(PolarLinkStandInTest, UsbTransferSavesEveryExerciseLogsAndEndsInWatchMode) {
    setLogging(true);
    THVPolar polar(nullptr, HV_POLAR_MODULE_DIR);
    ASSERT_TRUE(polar.IsLoaded());
    TSaved saved;
    saved.Bind(polar);
    EXPECT_TRUE(polar.ExtractPolarFiles(0, FOut, "Ann", 2, -1, false));
    ASSERT_EQ(saved.files.size(), 3);
    EXPECT_EQ(saved.files[0], FOut + "20140305_010205.hrm");
    EXPECT_EQ(saved.athletes, QStringList({"Ann", "Ann", "Ann"}));
    for (const QString &f : saved.files)
        EXPECT_TRUE(readBytes(f).contains("[Halvoran]\r\n")) << f.toStdString();
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());

    // The log must open with exactly these lines, in this order, and end with the watch-mode line.
    // Lines in between are not checked.
    const QStringList log = logTexts();
    const QStringList head = {"Starting Polar Extract",
                              "Starting Polar IR Communications",
                              "Started Polar IR Communications",
                              "Getting exercise count",
                              "IR Exercise count is 3",
                              "Reading IR exercises into memory",
                              "Succeeded reading IR exercises into memory",
                              "Started processing exercise number 0",
                              "Generated filename for exercise is 20140305_010205.hrm",
                              "Filename and path passed to Polar is " + FOut + "20140305_010205.hrm",
                              "Saving file",
                              "Saved file",
                              "FileExists",
                              "Passing details to Halvoran",
                              "Details passed : " + FOut + "20140305_010205.hrm & Ann"};
    ASSERT_GE(log.size(), head.size());
    EXPECT_EQ(log.mid(0, head.size()), head);
    EXPECT_EQ(log.last(), "Setting watch mode and ending communications");

    // A second transfer hands on the same files and leaves them as they were.
    QList<QByteArray> before;
    for (const QString &f : saved.files)
        before << readBytes(f);
    const QStringList first = saved.files;
    saved.files.clear();
    EXPECT_TRUE(polar.ExtractPolarFiles(0, FOut, "Ann", 2, -1, false));
    // The second transfer hands on the same names. The bytes stay the same and the folder still
    // holds three files, so no suffixed copy was made.
    EXPECT_EQ(saved.files, first);
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(readBytes(first[i]), before[i]);
    EXPECT_EQ(QDir(FOut).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(polar.GetHalvoranVersion(), 2012);
}

// Only the module is copied, without the communication library beside it, so loading fails. A
// transfer then shows the missing box once and the version reads 0.
TEST_F(PolarLinkStandInTest, ModuleWithoutItsCommunicationLibraryIsMissing) {
    const QString folder = hvtest::homeDir() + "/program";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(QString(HV_POLAR_MODULE_DIR) + "/libHalvoranPolar.so", folder + "/libHalvoranPolar.so"));
    THVPolar polar(nullptr, folder);
    EXPECT_FALSE(polar.IsLoaded());
    EXPECT_FALSE(polar.ExtractPolarFiles(0, FOut, "Ann", 2, -1, false));
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList({kMissing}));
    EXPECT_EQ(polar.GetPolarVersion(), 0);
    EXPECT_FALSE(QFileInfo::exists(THVPolar::LogFileName())); // Logging is off
}

// ---- the scripted module ----

class PolarLinkScriptedTest : public ::testing::Test {
protected:
    // RTLD_NOLOAD gives a handle to the copy the link already loaded, without loading a second
    // one, so ScriptedPolar() returns the very script the link calls. The dlclose only drops that
    // extra handle, and the script is then reset because its values outlast every earlier test.
    void SetUp() override {
        FOut = hvtest::homeDir() + "/files/";
        QDir().mkpath(FOut);
        FPolar = std::make_unique<THVPolar>(nullptr, HV_SCRIPTED_POLAR_DIR);
        ASSERT_TRUE(FPolar->IsLoaded());
        void *h = dlopen(HV_SCRIPTED_POLAR_DIR "/libHalvoranPolar.so", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto fn = reinterpret_cast<TScriptedPolar *(*)()>(dlsym(h, "ScriptedPolar"));
        FScript = fn();
        dlclose(h);
        *FScript = TScriptedPolar();
        FSaved.Bind(*FPolar);
    }
    // CountHeld is released first so that a detection thread blocked in PolarCount can finish. The
    // thread is awaited before the link is destroyed, pending events are delivered, and any modal
    // runner a test set is cleared.
    void TearDown() override {
        if (FScript)
            std::atomic_ref<int32_t>(FScript->CountHeld).store(0);
        WaitForPolarDetection();
        QCoreApplication::processEvents();
        FPolar.reset();
        SetModalRunner({});
    }
    // Each slot holds 16 bytes, terminator included, so the strings must stay under 16 characters;
    // "07:08:09.0" has 10.
    void Header(int i, const char *date, const char *time) {
        std::strcpy(FScript->Date[i], date);
        std::strcpy(FScript->StartTime[i], time);
    }
    QString FOut;
    std::unique_ptr<THVPolar> FPolar;
    TScriptedPolar *FScript = nullptr;
    TSaved FSaved;
};

// The table sets what the scripted module answers. Type 12 goes by SonicLink and never calls
// PolarEnd; the other types end in watch mode, even when nothing was found. A start answer of 1
// gives the reset box and 2 gives the start box. SonicLink read answers select the outcome: 0 ends
// without a box, 2 gives the repeat box, and 3 saves under the name taken from SonicStart.
TEST_F(PolarLinkScriptedTest, TransferCases) {
    const QString reset = QStringLiteral("Failed to reset IR communications, please try again.  If the problem "
                                         "persists then contact Halvoran support.");
    const QString start = QStringLiteral("Failed to start IR communications, ensure you  have selected the correct "
                                         "connection mode and try again.\r\nIf the problem persists then contact "
                                         "Halvoran support.");
    const QString repeat = QStringLiteral("SonicLink needs to be repeated, please try again.  If the problem persists "
                                          "then contact Halvoran support.");
    const qint64 march4 = LocalSeconds(2012, 3, 4, 7, 8, 9);
    struct Case {
        const char *name;
        int type, start, count, extract, sonicRead, sonicCount;
        bool result;
        QStringList handed;   // names without folder
        QStringList boxes;
        int watchEnds;        // PolarEnd calls with watch mode on
    } cases[] = {
        {"header start", 2, 0, 1, 1, 0, 0, true, {"20120304_070809.hrm"}, {}, 1},
        {"start 0", 2, 0, 1, 0, 0, 0, true, {"19700101_000000.hrm"}, {}, 1},
        {"sound link cancelled", 12, 0, 0, 0, 0, 1, false, {}, {}, 0},
        {"sound link repeat", 12, 0, 0, 0, 2, 1, false, {}, {repeat}, 0},
        {"sound link other code", 12, 0, 0, 0, 3, 1, false, {"20120304_070809.hrm"}, {}, 0},
        {"no exercises", 2, 0, 0, 0, 0, 0, false, {}, {}, 1},
        {"reset failed", 2, 1, 1, 0, 0, 0, false, {}, {reset}, 1},
        {"start failed", 3, 2, 1, 0, 0, 0, false, {}, {start}, 1},
    };
    // Each case starts from an empty output folder, a fresh script, a fresh record of saved files
    // and no recorded boxes, so it checks only what it caused itself.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : QDir(FOut).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(FOut + f);
        *FScript = TScriptedPolar();
        FScript->Start = c.start;
        FScript->Count = c.count;
        FScript->Extract[0] = c.extract;
        FScript->SonicRead = c.sonicRead;
        FScript->SonicCount = c.sonicCount;
        FScript->SonicStart[0] = int32_t(march4);
        Header(0, "20120304", "07:08:09.0");
        FSaved = TSaved();
        FSaved.Bind(*FPolar);
        hvtest::dialogs().shown.clear();

        EXPECT_EQ(FPolar->ExtractPolarFiles(0, FOut, "Ann", c.type, 0, false), c.result);
        QStringList handed;
        for (const QString &f : FSaved.files)
            handed << QFileInfo(f).fileName();
        EXPECT_EQ(handed, c.handed);
        // The folder must hold exactly the files that were handed on, with nothing else left in
        // it.
        EXPECT_EQ(QDir(FOut).entryList(QDir::Files | QDir::Hidden), c.handed);
        EXPECT_EQ(hvtest::dialogs().texts(), c.boxes);
        // Ends counts every PolarEnd call. When there was one, the last one asked for watch mode.
        EXPECT_EQ(FScript->Ends, c.watchEnds);
        if (c.watchEnds) {
            EXPECT_EQ(FScript->LastWatchMode, 1);
        }
    }
}

// The folder grows in parts of at most 60 characters until it has at least 248. With the
// 19-character name 19700101_000000.hrm, the path then passes 255, and both the path given to the
// module and the file handed on must be its first 255 characters.
TEST_F(PolarLinkScriptedTest, LongPathIsCutAt255Characters) {
    QString folder = FOut;
    while (folder.size() < 248)
        folder += QString(std::min<qsizetype>(60, 248 - folder.size()), 'a') + '/';
    folder.chop(1);
    folder += '/';
    ASSERT_TRUE(QDir().mkpath(folder));
    FScript->Count = 1;
    FScript->Extract[0] = 0;
    EXPECT_TRUE(FPolar->ExtractPolarFiles(0, folder, "Ann", 2, 0, false));
    const QString cut = (folder + "19700101_000000.hrm").left(255);
    EXPECT_EQ(QString::fromUtf8(FScript->LastPath), cut);
    EXPECT_EQ(FSaved.files, QStringList({cut}));
}

// Extract 1000 is 00:16:40 on 1970-01-01, the same second as both headers. The second file
// therefore takes the _2 suffix, and its bytes differ because the script writes each index as
// Calories.
TEST_F(PolarLinkScriptedTest, NeverReplacesAnExistingFile) {
    // Two exercises of one second: both kept, the second under a suffix.
    FScript->Count = 2;
    FScript->Extract[0] = FScript->Extract[1] = 1000;
    Header(0, "19700101", "00:16:40.0");
    Header(1, "19700101", "00:16:40.0");
    EXPECT_TRUE(FPolar->ExtractPolarFiles(0, FOut, "Ann", 2, 0, false));
    EXPECT_EQ(FSaved.files, QStringList({FOut + "19700101_001640.hrm", FOut + "19700101_001640_2.hrm"}));
    EXPECT_NE(readBytes(FSaved.files[0]), readBytes(FSaved.files[1]));

    // The move of a header-named exercise onto an existing different file keeps both too.
    FSaved = TSaved();
    FSaved.Bind(*FPolar);
    // A different file already sits under the header's name. The saved exercise must go to _2, the
    // old file must keep its bytes, and no hidden file starting with .~ may remain.
    QFile other(FOut + "20120304_070809.hrm");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another exercise");
    other.close();
    FScript->Count = 1;
    FScript->Extract[0] = 1;
    Header(0, "20120304", "07:08:09.0");
    EXPECT_TRUE(FPolar->ExtractPolarFiles(0, FOut, "Ann", 2, 0, false));
    EXPECT_EQ(FSaved.files, QStringList({FOut + "20120304_070809_2.hrm"}));
    EXPECT_EQ(readBytes(FOut + "20120304_070809.hrm"), QByteArray("another exercise"));
    EXPECT_TRUE(QDir(FOut).entryList({".~*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// The fixture never sets the option, so logging stays off and no log file appears.
TEST_F(PolarLinkScriptedTest, LoggingOffWritesNoLog) {
    FScript->Count = 1;
    EXPECT_TRUE(FPolar->ExtractPolarFiles(0, FOut, "Ann", 2, 0, false));
    EXPECT_FALSE(QFileInfo::exists(THVPolar::LogFileName()));
}

// ---- detection ----

TEST_F(PolarLinkScriptedTest, DetectionTimesOutWithTheBarOfItsTimeout) {
    // With a count of 0 no monitor is ever found. The runner stands in for the window's modal run:
    // it ticks the timer once more than the bar's maximum, then records the failure text and the
    // link caption.
    FScript->Count = 0;
    for (int timeout : {10, 60}) {
        SCOPED_TRACE(timeout);
        QString failure, link;
        int maximum = 0;
        SetModalRunner([&](QDialog *) {
            TfrmPolarTimeout *f = frmPolarTimeout;
            maximum = f->pbrPolar->maximum();
            EXPECT_EQ(f->lblInfo->text(), "Detecting heart rate monitor, please wait...");
            for (int i = 0; i <= maximum; ++i)
                f->timPolarTimer();
            failure = f->lblInfo->text();
            link = f->lnkClose->property("Caption").toString();
            EXPECT_FALSE(f->pbrPolar->isVisibleTo(f));
            return 0;
        });
        EXPECT_FALSE(DetectPolarMonitor(timeout, FPolar.get()));
        // The bar's maximum depends on the timeout: 50 for 10 and 150 for 60.
        EXPECT_EQ(maximum, timeout == 10 ? 50 : 150);
        EXPECT_EQ(failure, "Could not detect heart rate monitor.");
        EXPECT_EQ(link, "Close");
        // Both steps run before the next timeout, so the next one starts with no thread and no
        // pending events.
        WaitForPolarDetection();
        QCoreApplication::processEvents();
    }
}

// The count answers after a second; the window closes on a later tick, while the bar is still
// short of its maximum, and the count is asked only once.
TEST_F(PolarLinkScriptedTest, AnswerClosesTheWindowAndACancelledSearchServesTheNextCall) {
    FScript->Count = 2;
    FScript->CountDelayMs = 1000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(DetectPolarMonitor(30, FPolar.get()));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 1000);
    // Closed by a tick of the 200 ms timer once the answer came, before the limit ran out.
    EXPECT_LT(frmPolarTimeout->pbrPolar->value(), frmPolarTimeout->pbrPolar->maximum());
    EXPECT_EQ(FScript->CountCalls, 1);

    // Cancel at once, then start again while the first search still runs (it answers only
    // once the second call waits for it): one thread.
    ASSERT_TRUE(hvtest::waitUntil([] { return PolarTimeoutThread == nullptr; }, "the first search's thread ends"));
    FScript->CountCalls = 0;
    FScript->CountDelayMs = 0;
    std::atomic_ref<int32_t>(FScript->CountHeld).store(1);
    hvtest::whenShown<TfrmPolarTimeout>([](TfrmPolarTimeout &AForm) { AForm.lnkCloseClick(); });
    EXPECT_FALSE(DetectPolarMonitor(30, FPolar.get()));
    ASSERT_NE(PolarTimeoutThread, nullptr);
    hvtest::whenShown<TfrmPolarTimeout>(
        [this](TfrmPolarTimeout &) { std::atomic_ref<int32_t>(FScript->CountHeld).store(0); });
    EXPECT_TRUE(DetectPolarMonitor(30, FPolar.get()));
    EXPECT_EQ(FScript->CountCalls, 1);
}
