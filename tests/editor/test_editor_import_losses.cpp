// What the open editor's import and its device chart must not lose: the entry when the
// chart's link closes the editor, a second chosen file that belongs to no exercise, and a
// stored name made longer than the exercise's heart-file field by the unique suffix; and what
// it must not leave behind: the copy of a file it refuses.
#include "HeartImportFixture.h"
#include "foundation/HVModalRunner.h"
#include "platform/ui/WritableFile.h"
#include "support/FileSizeLimit.h"
#include "support/FullFolder.h"
#include "support/OrdinaryUser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

namespace {

const QString kSaveQuestion =
    "Do you want to save the changes to this exercise before showing it in the Heart Zone chart?";

QByteArray ReadBytes(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The heart-files folder made one that cannot take a file, while the temporary folder has room.
struct TUnwritablePlace {
    const char *what;
    // The place made for the import, for as long as it lives; nullptr where it cannot be made here.
    std::function<std::shared_ptr<void>()> make;
    QString reason;   // the system's words for a file written there
};

std::vector<TUnwritablePlace> UnwritablePlaces() {
    const auto mode = [](const QString &AFolder, mode_t AMode) {
        EXPECT_EQ(::chmod(QFile::encodeName(AFolder).constData(), AMode), 0) << AFolder.toStdString();
    };
    return {
        {"a folder the user may only read",
         [mode]() -> std::shared_ptr<void> {
             const QString files = GetFilesFolder();
             mode(hvtest::homeDir(), 0755);
             mode(GetTempFolder(), 0777);
             mode(files, 0555);
             // The folder is given back once the user is root again.
             struct TOrdinaryUser {
                 std::function<void()> giveBack;
                 std::optional<hvtest::TOrdinaryFileAccess> access;
                 ~TOrdinaryUser() {
                     access.reset();
                     giveBack();
                 }
             };
             auto user = std::make_shared<TOrdinaryUser>();
             user->giveBack = [mode, files] { mode(files, 0755); };
             user->access.emplace();
             return user->access->Active() ? user : nullptr;
         },
         qt_error_string(EACCES)},
        {"a full disk",
         []() -> std::shared_ptr<void> {
             auto full = std::make_shared<hvtest::TFullFolder>(GetFilesFolder());
             return full->Active() ? full : nullptr;
         },
         qt_error_string(ENOSPC)},
    };
}

} // namespace

// A click on the chart of an imported, unsaved entry asks first: Cancel stays, No drops the
// entry, Yes saves it; the heart page then shows it and the editor is gone.
TEST_F(HeartImportTest, TheChartsLinkAsksBeforeTheEditorClosesOverAnUnsavedEntry) {
    StandIn(TDeviceChart::Cateye);
    const QString ride = WriteFile("in/ride.csv", "42.5");
    for (int answer : {mrNo, mrYes}) {
        Master()->EmptyDataSet();
        main->SetActivePage(apLog);
        bool stayed = false;
        QPointer<TfrmMaintenance> editor;
        // The second click closes the editor in its own modal loop, which then ends the
        // entry operation below.
        WhileShownUntilItCloses([&](TfrmMaintenance &f) {
            editor = &f;
            Choose(f, "Ann", "Running");
            hvtest::dialogs().answerFiles({ride}, hiCateye);
            f.btnImportHRMClick();
            QWidget *chart = f.pnlDeviceCharts->currentWidget();
            ASSERT_EQ(chart->objectName(), "chtCateye");

            hvtest::dialogs().answer(mrCancel);
            QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return hvtest::dialogs().texts().contains(kSaveQuestion); },
                                        hvtest::kWaitMs));
            QApplication::processEvents();
            stayed = editor && editor->isVisible() && Master()->RecordCount() == 0;

            hvtest::dialogs().answer(answer);
            QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
        });
        // A closed editor that stayed open would hang here: close it after a while.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            if (editor && editor->isVisible())
                editor->dxmCloseClick();
        });
        rescue.start(hvtest::kWaitMs);
        CreateMaintenanceForm(main.get())->NewEntry(QString());
        const bool closedByTheLink = rescue.isActive();
        rescue.stop();
        EXPECT_TRUE(stayed) << "Cancel keeps the editor and writes nothing";
        EXPECT_TRUE(closedByTheLink) << answer;
        EXPECT_EQ(hvtest::dialogs().texts().count(kSaveQuestion), 2);
        EXPECT_EQ(main->ActivePage(), apHeart);
        if (answer == mrNo) {
            EXPECT_EQ(Master()->RecordCount(), 0);
        } else {
            ASSERT_EQ(Master()->RecordCount(), 1);
            Master()->First();
            EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "ride.cat");
            EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 42.5);
        }
        hvtest::dialogs().shown.clear();
    }

    // An exercise opened and left as it was goes to the heart page without a question;
    // changed, it asks.
    for (bool change : {false, true}) {
        main->SetActivePage(apLog);
        Master()->First();
        WhileShown([&](TfrmMaintenance &f) {
            if (change)
                f.edtDistance->setValue(50);
            hvtest::dialogs().answer(mrNo);
            f.btnHeartZoneClick();
        });
        CreateMaintenanceForm(main.get())->OpenEntry();
        EXPECT_EQ(hvtest::dialogs().texts().count(kSaveQuestion), change ? 1 : 0);
        EXPECT_EQ(main->ActivePage(), apHeart);
        Master()->First();
        EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 42.5) << "No keeps the row as it was";
        hvtest::dialogs().shown.clear();
    }
}

// The open editor fills one exercise: its dialog takes one file, and only that file is
// stored.
TEST_F(HeartImportTest, TheOpenEditorsImportTakesOneFile) {
    StandIn(TDeviceChart::Cateye);
    const QString a = WriteFile("in/a.csv", "1"), b = WriteFile("in/b.csv", "2");
    auto editor = Editor();
    editor->ClearEntry();
    Choose(*editor, "Ann", "Running");
    hvtest::dialogs().answerFiles({a, b}, hiCateye);
    editor->btnImportHRMClick();
    ASSERT_FALSE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(hvtest::dialogs().shown.first().caption, "Import Heart Rate Monitor File");
    EXPECT_FALSE(hvtest::dialogs().shown.first().multiSelect);
    EXPECT_EQ(editor->HeartFileName(), "a.cat");
    EXPECT_DOUBLE_EQ(editor->edtDistance->value(), 1);
    EXPECT_TRUE(FileExists(GetFilesFolder() + "a.cat"));
    EXPECT_FALSE(FileExists(GetFilesFolder() + "b.cat")) << "a copy no exercise refers to";
    EXPECT_EQ(Master()->RecordCount(), 0);
}

// A name of 32 characters taken by another exercise's recording gets the suffix and with it
// 34 characters: the exercise then keeps the import-time name, and that file holds its data.
TEST_F(HeartImportTest, ANameTheSuffixMakesTooLongBecomesTheImportTime) {
    Options.HRIgnoreDuplicates = false;
    const QByteArray timex = ReadBytes(hvtest::testDataDir() + "/timex/run_km.csv");
    ASSERT_FALSE(timex.isEmpty());
    QByteArray changed = timex;
    changed.replace("\"0\",\"140\"", "\"0\",\"141\"");

    StandIn(TDeviceChart::Garmin);
    DeviceReaders().ConvertTimexPWXtoGF3 = [](const QString &AFrom, const QString &ATo) {
        return QFile::copy(AFrom, ATo);
    };
    const QString base(28, 'b');
    const struct {
        QString name;
        QByteArray first, second, expected;
        int line;
    } cases[] = {
        {base + ".csv", timex, changed, "0,141,0,0,0", 1},   // the Timex chart writes the .tmx
        {base + ".pwx", "1", "2", "2", 0},                   // converted to .gf3
    };
    for (const auto &c : cases) {
        Master()->EmptyDataSet();
        Import({WriteFile("in/" + c.name, c.first)}, hiTimex);
        Import({WriteFile("other/" + c.name, c.second)}, hiTimex);
        ASSERT_EQ(Master()->RecordCount(), 2) << c.name.toStdString();
        QStringList names;
        for (const auto &row : Rows())
            names << row.value("heartfile").toString();
        const QString ext = c.name.endsWith(".pwx") ? ".gf3" : ".tmx";
        EXPECT_TRUE(names.contains(base + ext)) << names.join(' ').toStdString();
        const QStringList timed = names.filter(QRegularExpression("^\\d{6}_\\d{6}\\" + ext + "$"));
        ASSERT_EQ(timed.size(), 1) << names.join(' ').toStdString();
        const QStringList lines = QString::fromUtf8(ReadBytes(GetFilesFolder() + timed[0])).split("\r\n");
        EXPECT_EQ(lines.value(c.line).trimmed(), c.expected) << c.name.toStdString();
        EXPECT_FALSE(FileExists(GetFilesFolder() + base + "_2" + ext)) << "no file left under the long name";
    }
}

// A file the import refuses (its message shown) leaves nothing of it behind: no copy in the
// heart-files folder and no heart file in the editor. What was there before, above all another
// exercise's recording under the same name, stays as it was.
TEST_F(HeartImportTest, ARefusedFileLeavesNoCopyBehind) {
    Options.HRIgnoreDuplicates = false;
    const QByteArray fit = ReadBytes(hvtest::testDataDir() + "/fit/activity.fit");
    ASSERT_FALSE(fit.isEmpty());
    const QByteArray zeroInterval = "[Params]\r\nVersion=106\r\nSMode=000000000\r\nInterval=0\r\n"
                                    "Length=00:00:10.0\r\n\r\n[HRData]\r\n140\r\n141\r\n";
    const struct {
        const char *name;
        QString file;
        QString taken;   // a recording of another exercise under the stored name
    } cases[] = {
        {"a FIT file under the Polar filter", WriteFile("in/ride.fit", fit), QString()},
        {"an interval the format does not define", WriteFile("in/zero.hrm", zeroInterval), QString()},
        {"the stored name held by another exercise", WriteFile("in/ride.fit", fit), "ride.hrm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        if (!c.taken.isEmpty()) {
            WriteFile("held.hrm", "held");
            QFile::copy(hvtest::homeDir() + "/held.hrm", GetFilesFolder() + c.taken);
            AddExercise(1, EncodeDate(2024, 5, 1), 10);
            Master()->Edit();
            Tables()->cdsMasterheartfile->SetAsString(c.taken);
            Master()->Post();
        }
        auto editor = Editor();
        editor->ClearEntry();
        Choose(*editor, "Ann", "Running");
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({c.file}, hiPolar);
        editor->btnImportHRMClick();
        EXPECT_TRUE(hvtest::dialogs().texts().contains(Refused(c.file)))
            << hvtest::dialogs().texts().join('|').toStdString();
        EXPECT_TRUE(editor->HeartFileName().isEmpty()) << editor->HeartFileName().toStdString();
        const QStringList left = QDir(GetFilesFolder()).entryList(QDir::Files);
        EXPECT_EQ(left, c.taken.isEmpty() ? QStringList() : QStringList{c.taken});
        if (!c.taken.isEmpty()) {
            EXPECT_EQ(ReadBytes(GetFilesFolder() + c.taken), "held");
        }
    }
}

// A recording that cannot be written (as on a full disk), whether copied into the heart-files
// folder or converted first, is said with the file and the system's reason, not as a permission
// nor as a file the program cannot read; no exercise and nothing of it is left. With room the
// same file is imported.
TEST_F(HeartImportTest, ARecordingThatCannotBeWrittenIsSaidWithTheReason) {
    HV_REQUIRE_FIXTURES();
    Options.HRIgnoreDuplicates = false;
    Options.HRSport = "Cycling";
    const struct {
        const char *kind;
        int index;
        QString file;
    } cases[] = {
        {"a copied recording", hiPolar, hvtest::testDataDir() + "/polar/14030601.hrm"},
        {"a converted GPX track", hiGPX, hvtest::fixture("gpx/bike-tour-gpsies.gpx")},
        {"a converted PWX workout", hiTimex, hvtest::fixture("timex/Timex20100618201200_1.pwx")},
        {"a converted FIT file", hiGarmin, hvtest::fixture("fit/SigmaRox11_1.fit")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Master()->EmptyDataSet();
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        hvtest::dialogs().shown.clear();
        {
            hvtest::TFileSizeLimit full(64);
            Import({c.file}, c.index);
        }
        const QStringList said = hvtest::dialogs().texts();
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].startsWith(ExtractFileName(c.file) + "\r\n\r\nThe file ") &&
                    said[0].endsWith(" cannot be written: File too large"))
            << said[0].toStdString();
        EXPECT_EQ(Master()->RecordCount(), 0);
        EXPECT_EQ(QDir(GetFilesFolder()).entryList(QDir::Files), QStringList());
        hvtest::dialogs().shown.clear();
        Import({c.file}, c.index);
        EXPECT_EQ(Master()->RecordCount(), 1) << hvtest::dialogs().texts().join('|').toStdString();
    }
}

// A recording the heart-files folder cannot take, whether the import converts it, copies it, or
// its chart or session choice writes it (a Timex export's sample file, a Garmin TCX session), is
// said as every kind says it: the file chosen, the file that cannot be written and the system's
// reason, not as a file the program cannot read; whether the folder is one the user may only
// read or lies on a full disk (the temporary folder has room). The import ends there: nothing is
// imported, not even an exercise of an export's session values, and nothing of it is left; once
// the folder takes files the same file gives exactly one exercise.
TEST_F(HeartImportTest, ARecordingTheFolderCannotTakeIsSaidAndNothingOfItStored) {
    Options.HRIgnoreDuplicates = false;
    Options.HRSport = "Cycling";
    // The session choice of a TCX file takes the sessions it offers.
    SetModalRunner([](QDialog *) { return int(mrOk); });
    struct TRunner {
        ~TRunner() { SetModalRunner({}); }
    } runner;
    const QString tcxStart = QDateTime(QDate(2024, 5, 1), QTime(6, 0), QTimeZone::utc())
                                 .toLocalTime()
                                 .toString("yyyyMMdd_HHmmss");
    const struct {
        const char *kind;
        int index;
        QString file, stored;
        bool device;  // a real device's file, of the fixtures
    } kinds[] = {
        {"a Timex PWX workout", hiTimex, hvtest::fixture("timex/Timex_Global_Trainer_5Laps.pwx"),
         "Timex_Global_Trainer_5Laps.gf3", true},
        {"a CompuTrainer PWX workout", hiCompuTrainer, hvtest::fixture("timex/Timex20100618201200_1.pwx"),
         "Timex20100618201200_1.gf3", true},
        {"a CompuTrainer text export", hiCompuTrainer,
         hvtest::fixture("computrainer/LiversedgeMark_ErgVideo_Base3CoolRides_2010-09-27@20-46-34.txt"),
         "2010-09-27-20-46-34.cpt", true},
        {"a Timex CSV export", hiTimex, hvtest::testDataDir() + "/timex/run_km.csv", "run_km.tmx", false},
        {"a Garmin TCX file", hiGarmin, hvtest::testDataDir() + "/tcx/run.tcx", tcxStart + ".gf3", false},
    };
    const QString files = GetFilesFolder();
    for (const auto &p : UnwritablePlaces()) {
        for (const auto &k : kinds) {
            if (k.device && !hvtest::haveFixtures())
                continue;
            SCOPED_TRACE(std::string(k.kind) + " on " + p.what);
            Master()->EmptyDataSet();
            QDir(files).removeRecursively();
            QDir().mkpath(files);
            hvtest::dialogs().shown.clear();
            {
                const std::shared_ptr<void> place = p.make();
                if (!place) {
                    std::fprintf(stderr, "[  NOTE    ] %s left out: it cannot be made here\n", p.what);
                    break;
                }
                // The import ends at the first file: one box, not one a file.
                Import({k.file, k.file}, k.index);
                EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList()) << "nothing of it is left";
            }
            EXPECT_EQ(hvtest::dialogs().texts().join('|').toStdString(),
                      (ExtractFileName(k.file) + "\r\n\r\n" + hv::CannotBeWrittenText(files + k.stored, p.reason))
                          .toStdString());
            EXPECT_TRUE(std::all_of(hvtest::dialogs().shown.begin(), hvtest::dialogs().shown.end(),
                                    [](const auto &ABox) { return ABox.dlgType == mtError; }));
            EXPECT_EQ(Master()->RecordCount(), 0);
            EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList());

            hvtest::dialogs().shown.clear();
            Import({k.file}, k.index);
            EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
            EXPECT_EQ(Master()->RecordCount(), 1);
            Master()->First();
            EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), k.stored);
            EXPECT_TRUE(FileExists(files + k.stored));
        }
    }
}

// A recording any device chart reads nothing of, imported unseen: the message once, no
// exercise, and nothing of it left in the heart-files folder, whether the import copied it,
// converted it or the chart wrote it. Another exercise's recording under the stored name stays
// as it was.
TEST_F(HeartImportTest, ARefusedRecordingOfAnyKindIsNeitherSavedNorKept) {
    Options.HRIgnoreDuplicates = false;
    // Converted files the Garmin chart cannot read.
    DeviceReaders().ConvertTimexPWXtoGF3 = [](const QString &AFrom, const QString &ATo) {
        return QFile::copy(AFrom, ATo);
    };
    DeviceReaders().ConvertFBEtoGF3 = [](const QString &, const QString &, const QString &) {
        return QStringLiteral("x\r\n");
    };
    const QByteArray fbe = ReadBytes(hvtest::testDataDir() + "/import/two-exercises.fbe");
    ASSERT_FALSE(fbe.isEmpty());
    QByteArray timex = ReadBytes(hvtest::testDataDir() + "/timex/run_km.csv");
    ASSERT_FALSE(timex.isEmpty());
    timex.replace("\"30\",\"150\"", "\"30\",\"1x0\"");
    const QByteArray raw = "251\r\nfive\r\n0\r\n0\r\n0\r\n0\r\n0\r\n120\r\n10.15.30\r\n0\r\n254\r\n121\r\n";
    const QByteArray kettler = "Kettler Tour Concept export\r\nDate: 23.05.2012 10:15:30\r\nDistance (miles)\r\n"
                               "Time;Watt;Distance;Speed;Energy;RPM;Pulse\r\n00:00:30;100;0,10;12,5;3;80;110\r\n";
    const struct {
        int index;
        const char *name;
        QByteArray bytes;
        QString taken;   // a recording of another exercise under the stored name
    } cases[] = {
        {hiPowerTap, "ride.csv", "Minutes,Torq,Km/h,Watts,Km,Cadence,Hrate,ID\r\n1,0,10,100,1,80,150,0\r\n", {}},
        {hiRaw, "manual.raw", raw, {}},
        {hiRaw, "manual.raw", raw, "manual.raw"},
        {hiHAC4, "tour.txt", "x\r\n", {}},
        {hiSuunto, "s.sdf", "x\r\n", {}},
        {hiSRM, "ride.txt", "SRM Training Data\r\nAthlete\r\nPower\tHeart\tCadence\tSpeed\tTime\r\n"
                            "200\t150\t90\t30\r\n210\t150\t90\t30\t0:00:04\r\n", {}},
        {hiCateye, "ride.csv", "x\r\n", {}},
        {hiTacx, "t.rtf", "x\r\n", {}},
        {hiCompuTrainer, "ride.txt", "ms speed watts rpm hr KM\r\n\r\n\r\n", {}},
        {hiKettler, "tour.csv", kettler, {}},
        {hiiBike, "b.csv", "a\r\nb\r\n", {}},
        {hiMoxy, "m.csv", "x\r\n", {}},
        {hiTimex, "run.csv", timex, {}},   // the chart writes the samples file itself
        {hiTimex, "run.pwx", "x\r\n", {}},
        {hiSuunto, "two.fbe", fbe, {}},   // each exercise of the archive converted on its own
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + HeartImportRow(c.index)->Label);
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        if (!c.taken.isEmpty()) {
            QFile held(GetFilesFolder() + c.taken);
            ASSERT_TRUE(held.open(QIODevice::WriteOnly));
            held.write("held");
            held.close();
            AddExercise(1, EncodeDate(2024, 5, 1), 10);
            Master()->Edit();
            Tables()->cdsMasterheartfile->SetAsString(c.taken);
            Master()->Post();
        }
        const int rows = Master()->RecordCount();
        hvtest::dialogs().shown.clear();
        const QString file = WriteFile(QString("in/") + c.name, c.bytes);
        Import({file}, c.index);
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{Refused(file)});
        EXPECT_EQ(Master()->RecordCount(), rows);
        EXPECT_EQ(QDir(GetFilesFolder()).entryList(QDir::Files),
                  c.taken.isEmpty() ? QStringList() : QStringList{c.taken});
        if (!c.taken.isEmpty()) {
            EXPECT_EQ(ReadBytes(GetFilesFolder() + c.taken), "held");
        }
    }
}

namespace {

// Every file of the heart-files folder with its bytes.
QMap<QString, QByteArray> FolderFiles() {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(GetFilesFolder()).entryList(QDir::Files | QDir::Hidden))
        files[name] = ReadBytes(GetFilesFolder() + name);
    return files;
}

void PutInFolder(const QString &AName, const QByteArray &ABytes) {
    QFile file(GetFilesFolder() + AName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

const QByteArray kDamagedHrm = "[Params]\r\nVersion=106\r\nSMode=000000000\r\nInterval=0\r\n"
                               "Length=00:00:10.0\r\n\r\n[HRData]\r\n140\r\n141\r\n";

} // namespace

// An import that refuses its file leaves the heart-files folder as it found it: a file that
// lay there before is neither moved, nor written over, nor removed, whatever its name, and
// what the import wrote (a copy, a conversion) is gone again. Only the decode log of a FIT
// file stays, under a name of its own, so that the file can be sent in with it.
TEST_F(HeartImportTest, ARefusedImportLeavesTheFolderAsItFoundIt) {
    Options.HRIgnoreDuplicates = false;
    const QString longName = QString(36, 'p') + ".hrm";
    const struct {
        const char *name;
        int index;
        QString file;                       // under "in/", or "Files/" for a file in the folder
        QByteArray bytes;
        QMap<QString, QByteArray> before;   // the folder before the import
        QString exercise;                   // a file of it an exercise refers to
        QString log;                        // the decode log kept
    } cases[] = {
        {"a damaged recording in the folder under a long name", hiPolar, "Files/" + longName, kDamagedHrm,
         {{longName, kDamagedHrm}}, {}, {}},
        {"a damaged recording named as a file no exercise refers to", hiPolar, "in/ride.hrm", kDamagedHrm,
         {{"ride.hrm", "the user's own bytes"}}, {}, {}},
        {"a FIT file that does not decode", hiGarmin, "in/ride.fit", "no FIT file", {}, {}, "ride.gf3.err"},
        {"a FIT file that does not decode, named as an exercise's recording and log", hiGarmin, "in/ride.fit",
         "no FIT file", {{"ride.gf3", "<distance>1</distance>"}, {"ride.gf3.err", "Warning: its own"}}, "ride.gf3",
         "ride.gf3.2.err"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        for (auto it = c.before.begin(); it != c.before.end(); ++it)
            PutInFolder(it.key(), it.value());
        if (!c.exercise.isEmpty()) {
            AddExercise(1, EncodeDate(2024, 5, 1), 10);
            Master()->Edit();
            Tables()->cdsMasterheartfile->SetAsString(c.exercise);
            Master()->Post();
        }
        const QString file = c.file.startsWith("Files/") ? GetFilesFolder() + c.file.mid(6)
                                                          : WriteFile(c.file, c.bytes);
        const int rows = Master()->RecordCount();
        hvtest::dialogs().shown.clear();
        Import({file}, c.index);
        const QString log = c.log.isEmpty() ? QString() : GetFilesFolder() + c.log;
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{Refused(file, log)});
        EXPECT_EQ(Master()->RecordCount(), rows);
        QMap<QString, QByteArray> after = FolderFiles();
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(after.value(c.log).contains("Error: ")) << after.value(c.log).toStdString();
            after.remove(c.log);
        }
        EXPECT_EQ(after, c.before);
    }
}

// The paths around it: a recording that is kept takes a name of its own beside the files that
// were there, and a long name is shortened by a copy that leaves the file where it lay.
TEST_F(HeartImportTest, AKeptRecordingLeavesTheFilesThatWereThereAsTheyWere) {
    Options.HRIgnoreDuplicates = false;
    const QByteArray ride = ReadBytes(hvtest::testDataDir() + "/cateye/ride.csv");
    QByteArray polar = ReadBytes(hvtest::testDataDir() + "/polar/14030501.hrm");
    ASSERT_FALSE(ride.isEmpty());
    ASSERT_FALSE(polar.isEmpty());
    polar.replace("\r\n", "\n");
    const QString longName = QString(36, 'p') + ".hrm";
    const struct {
        const char *name;
        int index;
        QString file;
        QByteArray bytes;
        QMap<QString, QByteArray> before;
        QString stored;   // the exercise's heart file; empty: a name of the import time
        QByteArray storedBytes;
    } cases[] = {
        {"a name another file holds", hiCateye, "in/ride.csv", ride, {{"ride.cat", "other bytes"}}, "ride_2.cat",
         ride},
        {"a name a file of the same bytes holds", hiCateye, "in/ride.csv", ride, {{"ride.cat", ride}}, "ride.cat",
         ride},
        {"a recording in the folder under a long name", hiPolar, "Files/" + longName, polar, {{longName, polar}}, {},
         QByteArray(polar).replace("\n", "\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        for (auto it = c.before.begin(); it != c.before.end(); ++it)
            PutInFolder(it.key(), it.value());
        const QString file = c.file.startsWith("Files/") ? GetFilesFolder() + c.file.mid(6)
                                                          : WriteFile(c.file, c.bytes);
        Import({file}, c.index);
        ASSERT_EQ(Master()->RecordCount(), 1);
        Master()->First();
        const QString stored = Tables()->cdsMasterheartfile->AsString();
        if (c.stored.isEmpty())
            EXPECT_TRUE(QRegularExpression("^\\d{6}_\\d{6}\\.hrm$").match(stored).hasMatch()) << stored.toStdString();
        else
            EXPECT_EQ(stored, c.stored);
        QMap<QString, QByteArray> after = c.before;
        after[stored] = c.storedBytes;
        EXPECT_EQ(FolderFiles(), after);
    }
}

// A recording damaged after a good start keeps what was read before the damage: the message,
// and then the exercise with those values and its file, as a whole one would be kept. Imported
// after the whole recording in one call, it takes nothing of that one's values.
TEST_F(HeartImportTest, ARecordingReadInPartGivesItsExerciseWhatWasRead) {
    Options.HRIgnoreDuplicates = false;
    Options.ConvertSuuntoToMiles = false;
    const struct {
        int index;
        const char *source;   // under the test data
        QByteArray good, bad;
        const char *stored;   // the damaged one's, after the whole one's
        double distance;
        int heartAverage;
        TDateTime duration;
    } cases[] = {
        // A summary read whole, a point record cut short.
        {hiSuunto, "/suunto/run.sdf", "T6LOG,7,0,317,0,0,110,0,0,0,0,0,0,0,269.0,3.61", "T6LOG,7,0", "run_2.sdf",
         4.01, 142, EncodeTime(0, 20, 0, 0)},
        // Three samples, then one that does not read.
        {hiCateye, "/cateye/ride.csv", "240,129,28.3", "240,1x9,28.3", "ride_2.cat", 1.32, 119,
         EncodeTime(0, 3, 0, 0)},
        // The points before the damage, no statistics worked out.
        {hiSRM, "/srm/ride.txt", "213\t131\t88\t30.7\t0:00:08", "213\t131", "ride_2.srm", 0.05, 0,
         EncodeTime(0, 0, 6, 0)},
        // Every sample read and summed up, the last time no time.
        {hiHAC4, "/hac4/tour.txt", "0:40:00\t12.43", "0:4x:00\t12.43", "tour_2.txt", 12, 124, 0},
        // The header read, a sample that is no number.
        {hiPolar, "/polar/14030501.hrm", "\r\n190", "\r\n1x0", "14030501_Ann_2.hrm", 0, 0,
         EncodeTime(0, 0, 30, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " as " + HeartImportRow(c.index)->Label);
        const QByteArray whole = ReadBytes(hvtest::testDataDir() + c.source);
        ASSERT_TRUE(whole.contains(c.good));
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        hvtest::dialogs().shown.clear();
        const QString name = ExtractFileName(c.source);
        const QString damaged = WriteFile("in/" + name, QByteArray(whole).replace(c.good, c.bad));
        Import({WriteFile("whole/" + name, whole), damaged}, c.index);
        EXPECT_TRUE(hvtest::dialogs().texts().contains(Refused(damaged)))
            << hvtest::dialogs().texts().join('|').toStdString();
        ASSERT_EQ(Master()->RecordCount(), 2);
        ASSERT_TRUE(Master()->Locate("heartfile", c.stored)) << c.stored;
        EXPECT_TRUE(FileExists(GetFilesFolder() + c.stored));
        EXPECT_NEAR(Tables()->dsPomvexDistance->AsFloat(), c.distance, 1e-9);
        if (c.index != hiPolar)
            EXPECT_EQ(Tables()->dsPomvexHeartAverage->AsFloat(), c.heartAverage);
        EXPECT_NEAR(Tables()->dsPomvexDuration->AsDateTime(), c.duration, 1e-7);
    }
}
