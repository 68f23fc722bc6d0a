// Start-up: one instance per user (two real processes of this test program), the
// splash's per-pixel alpha, the main block's order and failure handling, and the files
// later starts hand to a start that ends without its window.
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDiaryLock.h"
#include "foundation/HVKeptBeside.h"
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVSplashForm.h"
#include "foundation/HVStartup.h"
#include "foundation/HVUtilities.h"
#include "foundation/Unit_SingleInstance.h"
#include "platform/image/Jpeg.h"
#include "platform/ipc/SingleInstance.h"
#include "support/ChildFiles.h"
#include "support/HeldTableFiles.h"
#include "support/LaterStart.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Never end a real process from a test.
void noProcessCleanup() {
    hv::setProcessHooks([] { return QList<hv::ProcessEntry>(); }, [](qint64) { return false; });
}

const char *const kRole = "HV_STARTUP_CHILD_ROLE";
const char *const kName = "HV_STARTUP_CHILD_NAME";
const char *const kDir = "HV_STARTUP_CHILD_DIR";

} // namespace

// ---- two processes ---------------------------------------------------------------------------

// The program of the two processes below (this test program run again); does nothing
// when run on its own.
TEST(StartupChild, Instance) {
    const QString role = qEnvironmentVariable(kRole);
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child of SingleInstance.SecondStartEndsAndRaisesTheFirst";
    const QString name = qEnvironmentVariable(kName);
    const QString dir = qEnvironmentVariable(kDir);
    // Both processes share one settings folder, as two starts of one user do.
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
    noProcessCleanup();

    if (role == "second") {
        const bool other = CheckSingleInstance(name);
        hvtest::touch(dir + "/second", QByteArray(other ? "other" : "first") + " windows=" +
                                           QByteArray::number(QApplication::topLevelWidgets().size()));
        ReleaseSingleInstance();
        return;
    }
    QWidget window;
    window.setWindowTitle(name);
    window.showMinimized();
    ASSERT_FALSE(CheckSingleInstance(name));
    hvtest::touch(dir + "/ready");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isMinimized() && !QFile::exists(dir + "/restored"))
            hvtest::touch(dir + "/restored");
    });
    poll.start(20);
    QTimer::singleShot(hvtest::kWaitMs, qApp, &QCoreApplication::quit); // the parent ends it long before
    qApp->exec();
    ReleaseSingleInstance();
}

TEST(SingleInstance, SecondStartEndsAndRaisesTheFirst) {
    const QString dir = hvtest::homeDir();
    const QString name = QStringLiteral("Halvoran Test Runvale %1").arg(QCoreApplication::applicationPid());
    auto start = [&](QProcess &p, const char *role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, role);
        env.insert(kName, name);
        env.insert(kDir, dir);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartupChild.Instance"});
        return p.waitForStarted(hvtest::kWaitMs);
    };

    QProcess first;
    ASSERT_TRUE(start(first, "first"));
    ASSERT_TRUE(hvtest::waitForFile(dir + "/ready")) << "the first instance starts";
    EXPECT_FALSE(QFile::exists(dir + "/restored")) << "minimised until asked";

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(start(second, "second"));
    ASSERT_TRUE(second.waitForFinished(hvtest::kWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    QFile result(dir + "/second");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("other windows=0")) << "ends at once and shows nothing";

    EXPECT_TRUE(hvtest::waitForFile(dir + "/restored")) << "the first window was restored";
    EXPECT_EQ(first.state(), QProcess::Running) << "the first keeps running";
    first.kill();
    first.waitForFinished(5000);
}

// ---- splash --------------------------------------------------------------------------------

TEST(Splash, AlphaMaskGivesPremultipliedAlpha) {
    struct Case {
        QRgb mask;
        int alpha;
        int colour; // of a splash byte 200
    };
    const Case cases[] = {
        {qRgb(255, 255, 255), 253, 197}, // white is not quite opaque
        {qRgb(128, 128, 128), 32, 25},
        {qRgb(0, 0, 0), 0, 0},           // black: fully transparent
        {qRgb(255, 0, 255), 0, 0},       // any channel 0 makes it transparent
    };
    for (const Case &c : cases) {
        QImage splash(2, 2, QImage::Format_ARGB32_Premultiplied);
        splash.fill(qRgba(200, 200, 200, 255));
        QImage mask(2, 2, QImage::Format_RGB32);
        mask.fill(c.mask);
        ApplyAlphaMask(splash, mask);
        const uchar *bytes = splash.constScanLine(1) + 4; // pixel (1,1): B, G, R, A
        EXPECT_EQ(int(bytes[3]), c.alpha) << std::hex << c.mask;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(int(bytes[i]), c.colour) << std::hex << c.mask;
    }

    // A mask smaller than the splash leaves the rest untouched and nothing breaks.
    QImage splash(4, 1, QImage::Format_ARGB32_Premultiplied);
    splash.fill(qRgba(200, 200, 200, 255));
    QImage mask(2, 1, QImage::Format_RGB32);
    mask.fill(Qt::black);
    ApplyAlphaMask(splash, mask);
    EXPECT_EQ(qAlpha(splash.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(splash.pixel(3, 0)), 255);
}

TEST(Splash, FormShowsTheShippedPicturesCentredAndStoresNothing) {
    TfrmHVBase::SetScreenSizeOverride(QSize(1280, 800));
    QPointer<TfrmHVSplash> splash = new TfrmHVSplash(nullptr);
    splash->show();
    EXPECT_EQ(splash->size(), QSize(500, 290));
    EXPECT_EQ(splash->pos(), QPoint(390, 255));
    ASSERT_NE(splash->AlphaSplash(), nullptr);
    const QImage &img = splash->AlphaSplash()->SplashImage;
    ASSERT_EQ(img.size(), QSize(500, 290)) << "pictures in " << TfrmHVSplash::PictureFolder().toStdString();
    EXPECT_EQ(qAlpha(img.pixel(250, 145)), 253) << "the card is opaque";
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "the corner is transparent";
    splash->grab().save(hvtest::outputDir() + "/startup_splash.png");
    delete splash;
    TfrmHVBase::SetScreenSizeOverride(QSize());
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Forms\\frmHVSplash"));
}

// ---- the main block ------------------------------------------------------------------------

TEST(MainBlock, SplashUpWhileBuildingAndGoneBeforeTheLoop) {
    QPointer<TfrmHVSplash> splash;
    QStringList steps;
    TMainBlock block;
    block.CreateSplash = [&] { return splash = new TfrmHVSplash(nullptr); };
    block.CreateDataModule = [&] { steps << QString("data module, splash %1").arg(splash && splash->isVisible()); };
    block.CreateMainForm = [&]() -> QWidget * {
        steps << QString("main form, splash %1").arg(splash && splash->isVisible());
        return nullptr;
    };
    block.RunMessageLoop = [&] {
        steps << QString("loop, splash %1").arg(!splash.isNull());
        return 7;
    };
    block.DestroyMainForm = [&] { steps << "destroy"; };
    EXPECT_EQ(RunMainBlock(block), 7);
    EXPECT_EQ(steps, (QStringList{"data module, splash 1", "main form, splash 1", "loop, splash 0", "destroy"}));
}

namespace {

// Forwards every box to the test's script and notes whether the splash showed meanwhile.
struct SplashBoxWatcher : hv::DialogService {
    QPointer<TfrmHVSplash> *splash = nullptr;
    QStringList *seen = nullptr;
    hv::DialogAnswer ask(const hv::DialogRequest &ARequest) override {
        *seen << QString("%1, splash %2").arg(ARequest.text).arg(*splash && (*splash)->isVisible());
        return hvtest::dialogs().ask(ARequest);
    }
};

} // namespace

TEST(MainBlock, ABoxRaisedWhileTheSplashIsUpIsNotBehindIt) {
    // The splash stays above every window; a box raised while the tables load (a damaged
    // table found) is shown with the splash out of its way, and the splash comes back after.
    QPointer<TfrmHVSplash> splash;
    QStringList seen;
    auto watcher = std::make_shared<SplashBoxWatcher>();
    watcher->splash = &splash;
    watcher->seen = &seen;
    hv::setDialogService(watcher);
    TMainBlock block;
    block.CreateSplash = [&] { return splash = new TfrmHVSplash(nullptr); };
    block.CreateDataModule = [&] {
        MessageDlg("damaged table", mtWarning, mbOK);
        seen << QString("after the box, splash %1").arg(splash && splash->isVisible());
    };
    block.CreateMainForm = [&]() -> QWidget * {
        QString answer = "x";
        InputQuery("Athlete", "Name", answer);
        return nullptr;
    };
    block.RunMessageLoop = [] { return 0; };
    RunMainBlock(block);
    hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
    EXPECT_EQ(seen, (QStringList{"damaged table, splash 0", "after the box, splash 1", "Name, splash 0"}));
    EXPECT_TRUE(splash.isNull());
}

TEST(MainBlock, FailureWhileCreatingReleasesTheSplashAndSkipsTheLoop) {
    for (const bool failDataModule : {false, true}) {
        QPointer<TfrmHVSplash> splash;
        bool looped = false;
        TMainBlock block;
        block.CreateSplash = [&] { return splash = new TfrmHVSplash(nullptr); };
        block.CreateDataModule = [&] {
            if (failDataModule)
                throw std::runtime_error("tables cannot load");
        };
        block.CreateMainForm = [&]() -> QWidget * { throw std::runtime_error("main window failed"); };
        block.RunMessageLoop = [&] {
            looped = true;
            return 0;
        };
        EXPECT_EQ(RunMainBlock(block), 1);
        EXPECT_TRUE(splash.isNull()) << "hidden and released";
        EXPECT_FALSE(looped);
        EXPECT_EQ(hvtest::dialogs().lastText(), failDataModule ? "tables cannot load" : "main window failed");
    }
}

TEST(MainBlock, DefaultDataModuleLoadsAndSavesTheTables) {
    TMainBlock block;
    block.CreateSplash = [] { return nullptr; };
    bool hadDataModule = false;
    block.CreateMainForm = [&]() -> QWidget * {
        hadDataModule = dmHalvoran != nullptr;
        return nullptr;
    };
    block.RunMessageLoop = [] { return 0; };
    EXPECT_EQ(RunMainBlock(block), 0);
    EXPECT_TRUE(hadDataModule);
    EXPECT_EQ(dmHalvoran, nullptr) << "released after the loop";
    EXPECT_FALSE(QDir(GetDataFolder()).entryList({"*.hvd"}).isEmpty()) << "the tables wrote their files";
}

// ---- rows kept beside -----------------------------------------------------------------------------

// What a file of rows kept beside holds that the diary lacks or holds otherwise: an exercise
// the diary lacks when no exercise of its key is there, and holds otherwise when one is with
// another value (the date, athlete, sport, duration or distance told as the diary has them, any
// other field by its name); an athlete by the name; a set only when one like it in every value
// is there. Without a readable table of the diary, every row is lacking; a kept file that is no
// table says so.
TEST(KeptBeside, NamesTheRowsTheDiaryLacksOrHoldsOtherwise) {
    const QString folder = hvtest::homeDir() + "/diary/";
    ASSERT_TRUE(QDir().mkpath(folder));
    using FT = hv::FieldType;
    auto table = [&](const QString &AFile, const QList<std::pair<QString, FT>> &AFields,
                     const QList<QVariantList> &ARows) {
        hv::DataSet t;
        for (const auto &f : AFields)
            t.AddField(f.first, f.second, f.second == FT::String ? 32 : 0);
        t.CreateDataSet();
        for (const QVariantList &row : ARows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i)
                t.Fields(i)->SetValue(row[i]);
            t.Post();
        }
        t.SaveToFile(folder + AFile);
    };
    const QList<std::pair<QString, FT>> exercise = {{"Key", FT::LargeInt}, {"DateTime", FT::DateTime},
                                                    {"Person", FT::String}, {"Sport", FT::String},
                                                    {"Duration", FT::DateTime}, {"Distance", FT::Float},
                                                    {"Comment", FT::Memo}};
    const double day = EncodeDate(2015, 4, 14) + 0.5;
    table("exercises41.hvd", exercise,
          {{1, day, "Ann", "Run", 1 / 24.0, 10.0, "as saved"},
           {3, day + 2, "Ann", "Swim", 0.5 / 24, 1.5, ""},
           {4, day + 3, "Bob", "Ride", 2 / 24.0, QVariant(), ""},
           {5, day + 4, "Cat", "Run", 1 / 24.0, 8.0, "the same"}});
    table("exercises41.hvd.unsaved-ann-1", exercise,
          {{1, day, "Ann", "Run", 1 / 24.0, 10.0, "edited"},
           {2, day + 1, "Bob", "Swim", 1.5 / 24.0, 2.0, ""},
           {3, day + 2, "Ann", "Run", 1 / 24.0, 1.5, ""},
           {4, day + 3, "Dan", "Ride", 2 / 24.0, 40.0, QVariant()},
           {5, day + 4, "Cat", "Run", 1 / 24.0, 8.0, "the same"}});
    const QList<std::pair<QString, FT>> athlete = {{"Name", FT::String}, {"LoginEmail", FT::String}, {"Picture", FT::Blob}};
    table("athletes40.hvd", athlete,
          {{"Ann", "a@example.org", QByteArray("face")}, {"Bob", QVariant(), QByteArray("face")}, {"Cat", "", QVariant()}});
    table("athletes40.hvd.unsaved-ann-1", athlete,
          {{"Ann", "changed@example.org", QByteArray("face")}, {"Bob", "", QByteArray("new face")}, {"Cat", QVariant(), QVariant()}});
    const QList<std::pair<QString, FT>> set = {{"detailkey", FT::LargeInt}, {"exercise", FT::String}, {"reps", FT::Integer}};
    table("sets30.hvd", set, {{1, "Squat", 10}});
    table("sets30.hvd.unsaved-ann-1", set, {{1, "Squat", 10}, {1, "Squat", 12}});
    table("types30.hvd.unsaved-ann-1", {{"Type", FT::String}}, {{"Aerobic"}, {"Strength"}});
    table("sports30.hvd", {{"Sport", FT::String}}, {{"Run"}});
    table("sports30.hvd.unsaved-ann-1", {{"Sport", FT::String}}, {{"Run"}});
    {
        QFile noTable(folder + "events30.hvd.unsaved-ann-1");
        ASSERT_TRUE(noTable.open(QIODevice::WriteOnly));
        noTable.write("no table at all");
    }
    struct Case {
        const char *file;
        bool read;
        QStringList named;
        int missing, changed;
    } cases[] = {
        {"exercises41.hvd.unsaved-ann-1", true,
         {DateTimeToStr(day) + ", Ann, Run, 1:00:00 (in the diary with another Comment)",
          DateTimeToStr(day + 1) + ", Bob, Swim, 1:30:00",
          DateTimeToStr(day + 2) + ", Ann, Run, 1:00:00 (in the diary with sport Swim and duration 0:30:00)",
          DateTimeToStr(day + 3) + ", Dan, Ride, 2:00:00 (in the diary with athlete Bob and no distance)"},
         1, 3},
        {"athletes40.hvd.unsaved-ann-1", true,
         {"Ann (in the diary with another LoginEmail)", "Bob (in the diary with another Picture)"}, 0, 2},
        {"sets30.hvd.unsaved-ann-1", true, {"Squat"}, 1, 0},
        {"types30.hvd.unsaved-ann-1", true, {"Aerobic", "Strength"}, 2, 0},
        {"sports30.hvd.unsaved-ann-1", true, {}, 0, 0},
        {"events30.hvd.unsaved-ann-1", false, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const TKeptBesideRows rows = RowsKeptBeside(folder + c.file);
        EXPECT_EQ(rows.Read, c.read);
        EXPECT_EQ(rows.Named, c.named);
        EXPECT_EQ(rows.MissingCount, c.missing);
        EXPECT_EQ(rows.ChangedCount, c.changed);
    }
    const QString message =
        KeptBesideMessage(folder, {"athletes40.hvd.unsaved-ann-1", "events30.hvd.unsaved-ann-1", "sports30.hvd.unsaved-ann-1"});
    EXPECT_TRUE(message.contains("athletes40.hvd.unsaved-ann-1: kept when its rows could not be saved into the table file. "
                                 "The diary holds these 2 rows otherwise:\r\n    Ann (in the diary with another LoginEmail)"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("events30.hvd.unsaved-ann-1: its rows could not be read.")) << message.toStdString();
    EXPECT_TRUE(message.contains("sports30.hvd.unsaved-ann-1: kept when its rows could not be saved into the table file. "
                                 "Every row it holds is in the diary."))
        << message.toStdString();
    EXPECT_FALSE(message.contains("not in it")) << "no row is missing: " << message.toStdString();
    EXPECT_TRUE(message.endsWith("The rows it holds otherwise are in it as it holds them, not as they were kept; change "
                                 "them again where you need to."))
        << message.toStdString();
}

// The box opens by what the files it names hold: that rows could not be saved into the diary
// only where a file of rows kept beside holds rows the diary lacks or holds otherwise (or rows
// that could not be read), that rows are not in the diary where a copy of a damaged table file
// whose table file is missing holds them, that every row is in the diary where that is so of
// every file, and both where some files hold such rows and the others only rows in the diary.
TEST(KeptBeside, TheBoxOpensWithWhatItsFilesHold) {
    const QString folder = hvtest::homeDir() + "/opening/";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto table = [&](const QString &AFile, const QStringList &AFields, const QList<QStringList> &ARows) {
        hv::DataSet t;
        for (const QString &f : AFields)
            t.AddField(f, hv::FieldType::String, 32);
        t.CreateDataSet();
        for (const QStringList &row : ARows) {
            QVariantList values;
            for (const QString &v : row)
                values << v;
            t.AppendRecord(values);
        }
        t.SaveToFile(folder + AFile);
    };
    table("sports30.hvd", {"Sport"}, {{"Run"}});
    table("sports30.hvd.unsaved-ann-1", {"Sport"}, {{"Run"}});
    table("athletes40.hvd", {"Name"}, {{"Ann"}});
    table("athletes40.hvd.unsaved-ann-1", {"Name"}, {{"Ann"}, {"Zoe"}});
    table("goals30.hvd.damaged-20240101_120000", {"Athlete", "Goal"}, {{"Ann", "Marathon"}});
    {
        QFile noTable(folder + "events30.hvd.unsaved-ann-1");
        ASSERT_TRUE(noTable.open(QIODevice::WriteOnly));
        noTable.write("no table at all");
    }
    const QString in = " each file a table of its own, in \"" + QDir::toNativeSeparators(folder) + "\"";
    const QString notSaved = "Rows that could not be saved into your diary were kept beside it," + in;
    const QString notInDiary = "Rows that are not in your diary were kept beside it," + in;
    const QString someAllIn = "; the rows of some of these files are all in the diary";
    const QString lacked = "\r\n\r\nThe rows the diary lacks are not in it; enter them again where you need them.";
    struct Case {
        const char *what;
        QStringList files;
        QString opening;
        bool lacking;
    } cases[] = {
        {"every row in the diary", {"sports30.hvd.unsaved-ann-1"},
         "Copies of your diary's tables were kept beside it," + in + ", and every row they hold is in the diary", false},
        {"a row the diary lacks", {"athletes40.hvd.unsaved-ann-1"}, notSaved, true},
        {"rows that could not be read", {"events30.hvd.unsaved-ann-1"}, notSaved, false},
        {"a row the diary lacks, and rows all in it", {"athletes40.hvd.unsaved-ann-1", "sports30.hvd.unsaved-ann-1"},
         notSaved + someAllIn, true},
        {"a damaged copy of a missing table file", {"goals30.hvd.damaged-20240101_120000"}, notInDiary, true},
        {"a damaged copy, and rows all in the diary", {"goals30.hvd.damaged-20240101_120000", "sports30.hvd.unsaved-ann-1"},
         notInDiary + someAllIn, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = KeptBesideMessage(folder, c.files);
        EXPECT_TRUE(message.startsWith(c.opening + ":\r\n\r\n")) << message.toStdString();
        EXPECT_EQ(message.contains(lacked), c.lacking) << message.toStdString();
        if (c.files.contains("goals30.hvd.damaged-20240101_120000")) {
            EXPECT_TRUE(message.contains("goals30.hvd.damaged-20240101_120000: kept when its table file could not be read "
                                         "whole, and that table file is missing now. The diary lacks this row:\r\n    "
                                         "Ann, Marathon"))
                << message.toStdString();
        }
    }
}

// ---- constants and start ------------------------------------------------------------------------

TEST(Constants, UnsupportedFileMessageNamesTheSupportAddressSetting) {
    InitializeHVConstants();
    EXPECT_EQ(UnsupportedFileMessage,
              "The version or format of the heart rate file is not currently supported.\r\n\r\n"
              "This may happen when the manufacturer updates their hardware or software.\r\n\r\n"
              "Please send the file to support@halvoran.com so that we can provide an update.");
    RegWriteString("\\Software\\Halvoran\\RV3\\Maker", "SupportAddress", "help@example.org");
    InitializeHVConstants();
    EXPECT_TRUE(UnsupportedFileMessage.contains("send the file to help@example.org so that"));
    FinalizeHVConstants();
    EXPECT_TRUE(UnsupportedFileMessage.isEmpty());
    InitializeHVConstants();
}

TEST(Constants, StartSetsTheTitleAndTakesTheInstance) {
    noProcessCleanup();
    const QString saved = QCoreApplication::applicationName();
    EXPECT_FALSE(StartApplication());
    EXPECT_EQ(ApplicationName, "Halvoran Runvale");
    EXPECT_NE(InstanceMutex, nullptr);
    FinishApplication();
    EXPECT_EQ(InstanceMutex, nullptr);
    EXPECT_TRUE(ApplicationName.isEmpty());
    InitializeHVConstants();
    QCoreApplication::setApplicationName(saved);
}

// ---- a start that fails, and the root user ----------------------------------------------------

// The program of the test below (this test program run again): it starts as the program does
// and then fails while its main window is made, by an error or by a library ending the process.
TEST(StartupChild, FailingStart) {
    const QString role = qEnvironmentVariable(kRole);
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child of MainBlock.AFailedStartSaysWhyAndLeavesNoLock";
    const QString dir = qEnvironmentVariable(kDir);
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
    noProcessCleanup();
    ASSERT_FALSE(StartApplication());
    hvtest::touch(dir + "/lock", QFile::encodeName(hv::SingleInstance::lockFilePath(ApplicationName)));
    TMainBlock block;
    block.CreateSplash = [] { return nullptr; };
    block.CreateDataModule = [] {};
    block.CreateMainForm = [&]() -> QWidget * {
        if (role == "exit")
            std::exit(1);  // as the embedded browser does when it cannot start
        throw std::runtime_error("the window cannot be made");
    };
    const int result = RunMainBlock(block);
    FinishApplication();
    std::exit(result);
}

TEST(MainBlock, AFailedStartSaysWhyAndLeavesNoLock) {
    for (const char *role : {"throw", "exit"}) {
        const QString dir = hvtest::homeDir() + "/" + role;
        QDir().mkpath(dir);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, role);
        env.insert(kDir, dir);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartupChild.FailingStart"});
        ASSERT_TRUE(child.waitForFinished(hvtest::kWaitMs)) << role;
        EXPECT_EQ(child.exitCode(), 1) << role;
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_TRUE(errors.contains(role == QLatin1String("throw")
                                        ? "Halvoran Runvale could not start: the window cannot be made"
                                        : "Halvoran Runvale could not start: the program ended while its main window "
                                          "was being created"))
            << role << ": " << errors.toStdString();
        QFile lock(dir + "/lock");
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << role;
        const QString lockFile = QFile::decodeName(lock.readAll());
        EXPECT_TRUE(lockFile.endsWith(".lock")) << lockFile.toStdString();
        EXPECT_FALSE(QFile::exists(lockFile)) << role << ": the instance lock is gone";
    }
}

// As root the browser's sandbox is switched off before Qt starts, said once; for any other
// user, or when the switch is set already, nothing changes and nothing is said.
TEST(Startup, RootSwitchesTheBrowserSandboxOffItself) {
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    struct Case { unsigned uid; const char *before; bool switched; const char *after; };
    const Case cases[] = {{0, "", true, "1"}, {1000, "", false, ""}, {0, "1", false, "1"}, {1000, "1", false, "1"}};
    for (const Case &c : cases) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", c.before);
        std::FILE *errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        EXPECT_EQ(PrepareBrowserSandbox(c.uid, errors), c.switched) << c.uid << " " << c.before;
        EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray(c.after)) << c.uid << " " << c.before;
        std::rewind(errors);
        char text[256] = {};
        const size_t read = std::fread(text, 1, sizeof(text) - 1, errors);
        std::fclose(errors);
        const QString said = QString::fromLocal8Bit(text, qsizetype(read));
        EXPECT_EQ(said.count('\n'), c.switched ? 1 : 0) << said.toStdString();
        if (c.switched) {
            EXPECT_TRUE(said.contains("running as root")) << said.toStdString();
        }
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
}

// ---- a start that ends without its window, and the starts that hand it their files ----------

// A later start of the program (this test program run again) with the one argument it is
// given: whether it ended, and what it told the user.
TEST(StartupChild, HandOver) {
    if (!hvtest::RunAsLaterStart(noProcessCleanup))
        GTEST_SKIP() << "runs only as a later start of StartWithoutWindow";
}

namespace {

QString LaterStart(const QString &AArgument) { return hvtest::LaterStart("StartupChild.HandOver", AArgument); }

// Forwards every box to the test's script; at the first error box, while it is up, a later
// start hands its drive over.
struct StartDuringTheErrorBox : hv::DialogService {
    QString said = QStringLiteral("no error box");
    bool started = false;
    hv::DialogAnswer ask(const hv::DialogRequest &ARequest) override {
        if (ARequest.dlgType == mtError && !started) {
            started = true;
            said = LaterStart(QStringLiteral("FIT:/media/WATCH"));
        }
        return hvtest::dialogs().ask(ARequest);
    }
};

} // namespace

// A start that ends without its window takes nothing it cannot give to one: what later starts
// hand it while it ends is refused (they say that it is closing), and what they handed it
// before is named; both name the files as the user knows them.
TEST(StartWithoutWindow, HandedOverFilesAreRefusedOrNamedNeverLostUnsaid) {
    noProcessCleanup();
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    { TdmHalvoran diary; }   // a diary with its tables
    struct Case {
        const char *what;
        std::function<void()> prepare;   // makes the start end so
        bool window;                     // the window is made (and closes before it took anything)
        bool handedEarly;                // a later start hands over while this one starts
        const char *error;               // the start of its error box ("" none)
    };
    int held = -1;
    std::unique_ptr<hvtest::HeldTableFiles> other;
    const QString restoreHome = hvtest::homeDir() + "/restore";
    const Case cases[] = {
        {"the diary cannot be written",
         [&] {
             hvtest::touch(hvtest::homeDir() + "/a-file");
             qputenv("XDG_DATA_HOME", QFile::encodeName(hvtest::homeDir() + "/a-file"));
         },
         false, false, "Your diary in"},
        {"a restore cut short cannot be settled",
         [&] {
             // The data folder is a link to nowhere and the folder set aside cannot go back.
             qputenv("XDG_DATA_HOME", QFile::encodeName(restoreHome));
             const QString data = DataFolderPath();
             QDir().mkpath(PreviousFolderOf(data));
             QFile::link(restoreHome + "/nowhere", data);
         },
         false, false, "A restore of a backup was interrupted"},
        {"the diary is open in another program",
         [&] {
             held = ::open(QFile::encodeName(TDiaryLock::LockFileOf(TDiaryLock::DiaryFolder())).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
         },
         false, false, "Your diary in"},
        {"a table of the diary is in use (Quit)",
         [&] {
             other = std::make_unique<hvtest::HeldTableFiles>(QStringList{GetDataFolder() + "sports30.hvd"});
             ASSERT_TRUE(other->Holding());
         },
         false, false, "Your diary in"},
        {"the window cannot be made", [] {}, false, true, "the window cannot be made"},
        {"the window closes before it took them", [] {}, true, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ASSERT_FALSE(StartApplication()) << "this test runs as the program";
        SetHandedOverTaker(nullptr);   // a run of its own: the ends of the runs before are done
        auto boxes = std::make_shared<StartDuringTheErrorBox>();
        hv::setDialogService(boxes);
        hvtest::dialogs().shown.clear();
        QString early = QStringLiteral("none");
        TMainBlock block;
        block.CreateSplash = [] { return nullptr; };
        block.ReadAhead = [&] {
            if (c.handedEarly)
                early = LaterStart(QStringLiteral("HRFile"));
        };
        block.CreateMainForm = [&]() -> QWidget * {
            if (!c.window)
                throw std::runtime_error("the window cannot be made");
            return nullptr;
        };
        block.RunMessageLoop = [] { return 0; };
        const int result = RunMainBlock(block);
        hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
        FinishApplication();
        InitializeHVConstants();
        if (held >= 0)
            ::close(held);
        held = -1;
        other.reset();
        qputenv("XDG_DATA_HOME", savedDataHome);

        EXPECT_EQ(result, c.window ? 0 : 1);
        QStringList expected;
        if (*c.error) {
            ASSERT_FALSE(hvtest::dialogs().shown.isEmpty());
            EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtError);
            EXPECT_TRUE(hvtest::dialogs().shown[0].text.startsWith(c.error)) << hvtest::dialogs().shown[0].text.toStdString();
            expected << hvtest::dialogs().shown[0].text;
            // Handed over while the start ends: refused as it is closing, and that start says so
            // itself; while the start waits for a table, taken then and named as it ends.
            if (hvtest::dialogs().shown[0].buttons & mbRetry) {
                EXPECT_EQ(boxes->said, "ended\n");
                expected << HandOverNotTakenMessage({{"FIT:/media/WATCH"}});
            } else {
                EXPECT_EQ(boxes->said, "ended\n" + HandOverRefusedMessage({"FIT:/media/WATCH"}, true));
            }
        }
        if (c.handedEarly) {
            // Handed over while it started: taken then, and named as it ends.
            EXPECT_EQ(early, "ended\n");
            expected << HandOverNotTakenMessage({{"HRFile"}});
        }
        EXPECT_EQ(hvtest::dialogs().texts(), expected);
        EXPECT_EQ(HandedOverWaiting(), 0);
    }

    // What the user is told names the files as the user knows them, never the hand-off's
    // argument, and a start refused by a closing program is told so.
    const QString refused = HandOverRefusedMessage({"FIT:/media/WATCH"}, true);
    EXPECT_EQ(refused, "The Halvoran Runvale is closing and did not take the new heart rate files handed to it (the "
                       "FIT files of the drive /media/WATCH).\r\n\r\nPlease import them when you start the Halvoran "
                       "Runvale again.");
    EXPECT_EQ(HandOverRefusedMessage({"HRFile"}),
              "The Halvoran Runvale is already running, but it did not take the new heart rate files handed to it "
              "(the new files of the Garmin history folders).\r\n\r\nPlease import them in the running Halvoran "
              "Runvale.");
    EXPECT_EQ(HandOverNotTakenMessage({{"HRFile"}, {"FIT:/media/WATCH"}}),
              "The Halvoran Runvale is closing and did not take the new heart rate files handed to it (the new files "
              "of the Garmin history folders, the FIT files of the drive /media/WATCH).\r\n\r\nPlease import them "
              "when you start the Halvoran Runvale again.");
}
