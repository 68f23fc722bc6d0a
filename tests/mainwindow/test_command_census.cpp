// The census of the running program: the main window as the program's own installation
// builds it, over a small diary with rows in every table and a recording of every kind the
// heart page shows. On every page every enabled command of the ribbon, the menus and the
// popups does something a user can see; on the heart page every command a chart's flags
// allow is enabled and works; every step of the pages that a command calls is filled.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_Hooks.h"
#include "planner/PlannerModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/Unit_ObjectProg.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"
#include "recordings/Unit_GarminFit.h"
#include "support/Waits.h"

#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWebEngineView>
#include <QWidgetAction>

namespace {

using namespace maincmd;

// Holes known and not mended yet (none now): each a command (page: place) or a chart's missing
// capability. The census passes while they fail and fails once one works, so the list only shrinks.
const QStringList kKnownHoles = {
};

// Commands that rightly change nothing in the state the census meets them in, each with why.
const QMap<QString, QString> kNothingToChange = {
    {"Training Calendar: Ribbon Home / Go To / Go", "the date box holds the date shown"},
    {"Training Chart: Ribbon Home / View / Restore Size and Position", "the chart is neither zoomed nor moved"},
    {"Training Chart: Popup popCharts > Restore Size and Position", "the chart is neither zoomed nor moved"},
    {"Heart Zone: Ribbon Home / View / Restore Size and Position", "the chart is neither zoomed nor moved"},
    {"Training Chart: Ribbon Chart Options / 3D View / Rotate and Tilt > Rotate Reset", "the chart is not rotated"},
    {"Training Chart: Ribbon Chart Options / 3D View / Rotate and Tilt > Reset Tilt", "the chart is not tilted"},
    {"Runvale (log): Ribbon Home / Editing / Search", "the search box is empty"},
    {"Runvale (log): Ribbon Home / Editing / Select All", "the log's rows are all selected already"},
    {"Runvale (log): Ribbon Log Options / Columns / Expand Sets", "the sets are shown as they are"},
    {"Runvale (log): Ribbon Log Options / Columns / Collapse Sets", "the sets are shown as they are"},
    {"Runvale (log): Ribbon Log Options / Filters / Reset Filters",
     "no filter is set: only the recently used ones go, which the filter bar lists once a filter is set again"},
    // The browsers load nothing offscreen (no graphics backend), and have no history.
    {"Start Page: Ribbon Home / Browser / Back", "no page to go back to"},
    {"Start Page: Ribbon Home / Browser / Forward", "no page to go forward to"},
    {"Start Page: Ribbon Home / Browser / Stop", "nothing loads"},
    {"Start Page: Ribbon Home / Browser / Refresh", "the browser loads nothing offscreen"},
    {"Start Page: Ribbon Home / Browser / Home", "the browser loads nothing offscreen"},
    {"Start Page: Ribbon Home / Browser / Go", "the browser loads nothing offscreen"},
};

// Answers as a careful user would: no to every question (nothing is deleted or replaced),
// cancel to a file to open, a folder, a colour or a text, and a new file in the export folder
// to a file to save, so that an export writes where the census looks.
class TCensusDialogs : public hv::DialogService {
public:
    // Saved files go into AFolder, the census's export folder.
    explicit TCensusDialogs(QString AFolder) : FFolder(std::move(AFolder)) {}
    hv::DialogAnswer ask(const hv::DialogRequest &AReq) override {
        // Every request is also recorded in the shared test dialog log, so other helpers can count
        // the dialogs shown.
        hvtest::dialogs().shown.append(AReq);
        hv::DialogAnswer a;
        switch (AReq.kind) {
        case hv::DialogRequest::SaveFile: {
            // The first "*.ext" in the filter gives the extension: "Bitmap (*.bmp)" gives bmp,
            // while "All (*.*)" has no word after the dot and falls back to txt.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(AReq.filter);
            // FCount is raised before use, so the first save is export1.ext, the next export2.ext,
            // and no two answers share a name.
            a.files << QStringLiteral("%1/export%2.%3").arg(FFolder).arg(++FCount).arg(m.hasMatch() ? m.captured(1) : "txt");
            a.result = mrOk;
            break;
        }
        case hv::DialogRequest::Message:
            // No when the message offers it, else Cancel, else OK, so nothing is deleted or
            // replaced.
            a.result = (AReq.buttons & mbNo) ? mrNo : (AReq.buttons & mbCancel) ? mrCancel : mrOk;
            break;
        default:
            a.result = mrCancel;
            break;
        }
        return a;
    }

private:
    QString FFolder;
    int FCount = 0;
};

// Records every menu that shows and closes it at once (a popup's own loop ends with it).
class TMenuCatcher : public QObject {
public:
    // The filter is app-wide for the catcher's lifetime only.
    TMenuCatcher() { qApp->installEventFilter(this); }
    ~TMenuCatcher() override { qApp->removeEventFilter(this); }
    QList<QPointer<QMenu>> Shown;
    // Each menu is recorded once even if shown again; returning false lets every event go on as
    // usual.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::Show)
            if (auto *menu = qobject_cast<QMenu *>(AWatched)) {
                if (!Shown.contains(menu))
                    Shown << menu;
                // The close is queued so the menu first finishes showing; a popup's exec then
                // returns and the sending code goes on.
                QTimer::singleShot(0, menu, [menu] { menu->close(); });
            }
        return false;
    }
};

// A recording of each kind the heart page shows, as the import stores it (name, source).
struct TRecording {
    // The heart page's chart expected to show this recording; compared with page->Chart(chart) in
    // the chart test.
    THeartChartIndex chart;
    const char *name;     // chart's name in messages
    const char *file;     // stored name
    const char *source;   // under tests/data
    const char *sport;
};
// Garmin's source is empty because StoreRecordings converts its FIT file instead of copying a
// source.
const TRecording kRecordings[] = {
    {hcPolar, "Polar", "polar.hrm", "polar/14030501.hrm", "Cycling"},
    {hcGarmin, "Garmin", "garmin.gf3", "", "Cycling"},   // converted from fit/activity.fit
    {hcTimex, "Timex", "timex.tmx", "timex/run_km.csv", "Run"},
    {hcSLG, "SLG", "slg.sl2", "sl2/session.sl2", "Cycling"},
    {hcPowerTap, "PowerTap", "powertap.tap", "powertap/ride.csv", "Cycling"},
    {hciBike, "iBike", "ibike.ibk", "ibike/ride.csv", "Cycling"},
    {hcHAC4, "HAC4", "hac4.txt", "hac4/tour.txt", "Cycling"},
    {hcSuunto, "Suunto", "suunto.sdf", "suunto/run.sdf", "Run"},
    {hcSRM, "SRM", "srm.srm", "srm/ride.txt", "Cycling"},
    {hcCardio, "Cardio", "z120523_101530.raw", "cardio/z120523_101530.raw", "Cycling"},
    {hcCateye, "Cateye", "cateye.cat", "cateye/ride.csv", "Cycling"},
    {hcTacx, "Tacx", "tacx.tax", "trainers/ride.rtf", "Cycling"},
    {hcCompuTrainer, "CompuTrainer", "computrainer.cpt", "trainers/comma_2011-03-15-08-30-00.txt", "Cycling"},
    {hcMoxy, "Moxy", "moxy.mox", "moxy/ride.csv", "Cycling"},
};

// The capabilities each chart's recording gives: each flag with the commands it enables.
struct TFlag {
    const char *name;
    // A pointer to member, read as chart->*flag for any chart.
    bool THeartChart::*flag;
    // Object names looked up as a QAction, or else as a QMenu whose menu action is used.
    QStringList commands;
};
const TFlag kFlags[] = {
    {"Zones", &THeartChart::AllowZones, {"actHeartZones", "dxmHeartViewZones", "dxmPowerViewZones"}},
    {"ExerciseZones", &THeartChart::AllowExerciseZones, {"dxmHeartViewExercise", "dxmPowerViewExercise"}},
    {"TrainingZones", &THeartChart::AllowTrainingZones, {"dxmHeartViewTraining", "dxmPowerViewTraining"}},
    {"Laps", &THeartChart::AllowLaps, {"actHeartLaps", "dxmHeartViewLapMarkers", "dxmHeartLapView", "dxmPowerViewLapMarkers"}},
    {"RealTime", &THeartChart::AllowRealTime, {"dxmHeartViewActualTime", "dxmPowerViewActualTime"}},
    {"Smoothing", &THeartChart::AllowSmoothing, {"dxmHeartViewSmooth", "dxmPowerViewSmooth"}},
    {"Adjust", &THeartChart::AllowAdjust, {"dxmHZLeftHeart", "dxmHZRightPower", "dxmPZRightAltitude"}},
    {"ZoomInfo", &THeartChart::AllowZoomInfo, {"dxmHeartStats"}},
    {"AverageLines", &THeartChart::AllowAverageLines, {"actShowAverageLines", "dxmHeartAverageLines", "dxmPowerAverageLines"}},
    {"Altitude", &THeartChart::AllowAltitude, {"dxmAltitude", "dxmPZAltitude"}},
    {"Distribution", &THeartChart::AllowDistribution, {"dxmHeartViewDistribution", "dxmHeartViewSpeed", "dxmHeartViewPower"}},
    {"GPS", &THeartChart::AllowGPS, {"dxmHeartGPSView", "dxmMapDataView"}},
};
// What the charts whose recordings carry them must allow at the least.
const QMap<QString, QStringList> kLeastFlags = {
    {"Polar", {"Zones", "ExerciseZones", "TrainingZones", "Laps", "RealTime", "Smoothing", "Adjust", "AverageLines", "Altitude"}},
    {"Garmin", {"Zones", "ExerciseZones", "TrainingZones", "Laps", "RealTime", "Smoothing", "Adjust", "AverageLines", "Altitude"}},
    // The Timex chart's axes are fixed (heart rate 0–220, speed up to the fastest): nothing to adjust.
    {"Timex", {"Zones"}},
    {"Tacx", {"Zones", "Adjust"}},
    {"CompuTrainer", {"Zones", "Adjust"}},
};

// A fingerprint of every row of a table.
QString TableFingerprint(hv::DataSet *ATable) {
    // A missing or closed table reads "-", so a table opening or closing still counts as a change.
    if (!ATable || !ATable->Active())
        return QStringLiteral("-");
    // Each value's text is hashed with a 0x1f separator after it, so "ab","c" and "a","bc" differ.
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int r = 0; r < ATable->RecordCount(); ++r)
        for (int f = 0; f < ATable->FieldCount(); ++f)
            hash.addData(ATable->ValueAt(r, f).toString().toUtf8() + '\x1f');
    // The row count and the first eight hex digits of the hash, "12 rows " followed by those
    // digits; a changed value changes the print.
    return QStringLiteral("%1 rows %2").arg(ATable->RecordCount()).arg(QString::fromLatin1(hash.result().toHex().left(8)));
}

// Each test builds its own diary; the window, the dialog answers and the installed state live for
// one test.
struct CommandCensus : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    QList<QUrl> links;
    QString exports;
    std::shared_ptr<TCensusDialogs> answers;
    // Raised before each use, so the first exercise's key is 1300000001.
    qint64 nextKey = 1300000000;
    TInstalledState saved;

    void SetUp() override {
        // No printer installed: printing to a PDF file is always there.
        PrepareWindowTest(links, 0);
        // The tests meet the window as a user who has used the program before.
        SetReturningUser();
        exports = hvtest::homeDir() + "/exports";
        QDir().mkpath(exports);
        answers = std::make_shared<TCensusDialogs>(exports);
        // From here on every dialog the program asks goes to TCensusDialogs.
        hv::setDialogService(answers);
        // Taken before InstallModules, so TearDown can undo the installation.
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
    }
    void TearDown() override {
        // A test that stopped before Finish still has its window; it is closed here.
        if (form)
            Finish();
        saved.Restore();
        // Theme commands the census ran are undone for the tests that follow.
        ThemeIndex = 0;
        ApplySkinIndex(0);
        dm.reset();
        hv::SetKeyringAllowed(true);
    }

    // ---- the diary ------------------------------------------------------------------------
    void AddSport(const QString &ASport, const QString &AUnit, const QString &ASpeed) {
        // Every sport gets the same colour and 10 points; only name and units differ.
        dm->cdsSport->Append();
        dm->cdsSport->FieldByName("Sport")->SetAsString(ASport);
        dm->cdsSport->FieldByName("Unit")->SetAsString(AUnit);
        dm->cdsSport->FieldByName("Speed")->SetAsString(ASpeed);
        dm->cdsSport->FieldByName("Colour")->SetAsInteger(0x0000FF);
        dm->cdsSport->FieldByName("Points")->SetAsInteger(10);
        dm->cdsSport->Post();
    }
    void AddAthlete(const QString &AName, const QString &AEmail) {
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString(AName);
        dm->cdsUser->FieldByName("Email")->SetAsString(AEmail);
        dm->cdsUser->Post();
        // Two measurements, on 1 January and 1 February 2015, weighing 70 then 69 with resting
        // rates 48 then 49.
        for (int i = 0; i < 2; ++i) {
            dm->cdsStatistics->Append();
            dm->cdsStatistics->FieldByName("Name")->SetAsString(AName);
            dm->cdsStatistics->FieldByName("Date")->SetAsDateTime(EncodeDate(2015, 1 + i, 1));
            dm->cdsStatistics->FieldByName("Weight")->SetAsFloat(70 - i);
            dm->cdsStatistics->FieldByName("MaxHR")->SetAsInteger(188);
            dm->cdsStatistics->FieldByName("RestHR")->SetAsInteger(48 + i);
            dm->cdsStatistics->Post();
        }
        for (const char *sport : {"Run", "Cycling"}) {
            // Heart and power zones for Run and Cycling from 2013, so the heart page has zones for
            // the recordings' sports.
            dm->cdsZones->AppendRecord({AName, sport, EncodeDate(2013, 1, 1), 180, 165, 150, 135, 120});
            dm->cdsPZones->AppendRecord({AName, sport, EncodeDate(2013, 1, 1), 100, 150, 200, 250, 300, 350, 400});
        }
    }
    void AddProgramme(const QString &AName, int AWeeks) {
        ProgrammeObject->SetName(AName);
        ProgrammeObject->SetWeekCount(AWeeks);
        // The programme is inserted first: its new ID is the parent key of every week and
        // exercise.
        ProgrammeObject->Insert();
        const int id = ProgrammeObject->ID();
        for (int week = 0; week < AWeeks; ++week) {
            // The programme row is found again before each week, so each week is inserted under
            // this programme.
            ProgrammeObject->Locate("ID", id);
            ProgrammeObject->Weeks()->SetProgID(id);
            ProgrammeObject->Weeks()->SetWeek(week);
            ProgrammeObject->Weeks()->SetPeriod(week % 3);
            // Targets grow by half an hour a week: week 3 gets 5.5.
            ProgrammeObject->Weeks()->SetTarget(4 + week * 0.5);
            ProgrammeObject->Weeks()->Insert();
        }
        ProgrammeObject->Locate("ID", id);
        // Both exercises go in week 0, on days 1 and 3, each one hour and 10 km.
        ProgrammeObject->Weeks()->Locate("Week", 0);
        for (int day : {1, 3}) {
            TExerciseObject *e = ProgrammeObject->Weeks()->Exercises();
            e->SetProgID(id);
            e->SetWeekID(ProgrammeObject->Weeks()->ID());
            e->SetDay(day);
            e->SetExercise("Easy Run");
            e->SetDuration(1 / 24.0);
            e->SetDistance(10);
            e->Insert();
        }
    }
    // Returns the new key, so sets can be attached to the exercise.
    qint64 AddExercise(TExerciseTables &T, TDateTime AWhen, const QString &ASport, const QString &APerson,
                       const QString &AHeartFile = QString()) {
        T.cdsMaster->Append();
        T.cdsMasterKey->SetAsLargeInt(++nextKey);
        T.dsPomvexDateTime->SetAsDateTime(AWhen);
        T.dsPomvexSport->SetAsString(ASport);
        T.dsPomvexPerson->SetAsString(APerson);
        // Every exercise is one hour (1/24 of a day) and 20 long.
        T.dsPomvexDuration->SetAsDateTime(1 / 24.0);
        T.dsPomvexDistance->SetAsFloat(20);
        T.dsPomvexComment->SetAsString(QStringLiteral("census"));
        // Only the recording exercises name a stored file; the rest leave the field empty.
        if (!AHeartFile.isEmpty())
            T.cdsMasterheartfile->SetAsString(AHeartFile);
        T.cdsMaster->Post();
        return nextKey;
    }
    // The recordings stored in the heart-files folder; false when one could not be made.
    bool StoreRecordings() {
        // Copies each recording into the heart-files folder under its stored name and stops at the
        // first failure, leaving the files already copied.
        const QString data = QStringLiteral(HV_TEST_DATA_DIR) + "/";
        ForceDirectories(GetFilesFolder());
        for (const TRecording &r : kRecordings) {
            const QString to = GetFilesFolder() + r.file;
            // The Garmin file is made by converting the FIT file, then renamed to its stored name.
            if (r.chart == hcGarmin) {
                QString stored;
                if (!ConvertFitFile(data + "fit/activity.fit", GetFilesFolder(), stored) || !QFile::rename(stored, to))
                    return false;
            } else if (!QFile::copy(data + r.source, to)) {
                return false;
            }
        }
        return true;
    }
    // Sports, two athletes with measurements and zones, goals, programmes, a favourite, an
    // event and a type; logged exercises with sets and one recording of each kind, and
    // planned exercises ahead. The exercises are saved and the window made anew, as after a
    // restart.
    void FillDiary() {
        // The diary goes in in this order: sports, athletes, goals, events, types, a favourite,
        // two programmes and the recordings, then the exercises through a window of their own.
        AddSport("Run", "km", "km/h");
        AddSport("Cycling", "km", "km/h");
        AddSport("Swim", "m", "m/min");
        AddAthlete("Ann", "ann@example.com");
        AddAthlete("Bob", "bob@example.com");
        dm->cdsGoals->AppendRecord({"Ann", "Half marathon under 1:45", 3, EncodeDate(2015, 10, 12), "Autumn race"});
        dm->cdsGoals->AppendRecord({"Bob", "First triathlon", 0, EncodeDate(2016, 6, 7), "Sprint"});
        dm->cdsEvents->AppendRecord({"Race", 0x00FF00, "A race"});
        dm->cdsTypes->AppendRecord({"Easy", 0x0000FF, "Easy pace"});
        RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Easy Run", "Sport", "Run");
        AddProgramme("Base Building", 4);
        AddProgramme("10 km Build", 6);
        ASSERT_TRUE(StoreRecordings());

        // A window made only to hold the exercises; it is saved and destroyed, so Start's window
        // reads them as after a restart.
        frmMain = new TfrmMain(nullptr);
        TExerciseTables &t = *frmMain->Tables();
        const TDateTime today = DateOf(Now());
        int day = 40;
        for (const TRecording &r : kRecordings)
            AddExercise(t, today - day-- + 10.0 / 24, r.sport, "Ann", r.file);
        for (int i = 0; i < 3; ++i) {
            // Yesterday, two and three days ago at 18:00: Run, Swim, then Bob's Run, each with one
            // set of squats.
            const qint64 key = AddExercise(t, today - i - 1 + 18.0 / 24, i == 1 ? "Swim" : "Run", i == 2 ? "Bob" : "Ann");
            // 1.5 / 1440 is a minute and a half as a fraction of a day.
            t.cdsDetail->AppendRecord({key, "squat", 1.5 / 1440, 3, 12, 40.0});
        }
        for (int i = 1; i <= 3; ++i)
            AddExercise(t, today + i + 7.0 / 24, "Run", "Ann");
        frmMain->actSaveExecute();
        // No exit question while this window closes.
        Options.ConfirmExit = false;
        frmMain->FormDestroyOnce();
        delete frmMain;
        frmMain = nullptr;
    }
    TfrmMain *Start() {
        // Both the fixture and the global point at the window, so page code and Finish find it.
        frmMain = form = new TfrmMain(nullptr);
        form->show();
        QApplication::setActiveWindow(form);
        form->activateWindow();
        // Waits until the window is on screen, so grabs show real content.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
        form->timTip->stop();
        return form;
    }
    void Finish() {
        // Finish must not stop at the exit question, which in the census test is set to be asked.
        Options.ConfirmExit = false;
        form->close();
        form->FormDestroyOnce();
        delete form;
        form = frmMain = nullptr;
    }
};

// ---- what a command did -------------------------------------------------------------------

// Counts the pages the window's browsers start to load.
struct TBrowserLoads {
    int count = 0;
    // Only the views present at the call are watched; views made later are not counted.
    void Watch(QWidget *AForm) {
        for (QWebEngineView *view : AForm->findChildren<QWebEngineView *>())
            QObject::connect(view, &QWebEngineView::loadStarted, [this] { ++count; });
    }
};
TBrowserLoads &BrowserLoads() {
    // One counter for every test; only the difference before and after a command is read, so its
    // running total doesn't matter.
    static TBrowserLoads loads;
    return loads;
}

// What the pages and the ribbon show (the rest of the window is in the view state; the
// status bar's clock and hints are no effect of a command).
struct TPicture {
    QImage page, ribbon;
    // Two grabs differ if any pixel of the pages or of the ribbon differs.
    bool operator!=(const TPicture &AOther) const { return page != AOther.page || ribbon != AOther.ribbon; }
};
TPicture PictureOf(TfrmMain *AForm) {
    return {AForm->pnlMain->grab().toImage(), AForm->Ribbon()->grab().toImage()};
}

// Everything the census compares before and after a command: the shared state from StateOf,
// browser loads, table prints, files in the export folder, the picture and the open windows.
struct TCensusState {
    TState base;
    int loads = 0;
    QStringList tables;
    QMap<QString, QString> exported;
    TPicture picture;
    QSet<QWidget *> windows;
};

// The order here must match kTableNames, since CensusEffect names a changed table by its position.
QStringList TablesOf(TfrmMain *AForm) {
    TExerciseTables *t = AForm->Tables();
    QStringList out;
    for (hv::DataSet *table : {static_cast<hv::DataSet *>(t->cdsMaster), static_cast<hv::DataSet *>(t->cdsDetail),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsUser),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsStatistics),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsGoals),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsProgrammes),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsProgrammeWeeks),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsProgrammeExercises),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsSport),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsZones),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsEvents),
                               static_cast<hv::DataSet *>(dmHalvoran->cdsTypes)})
        out << TableFingerprint(table);
    return out;
}
const char *const kTableNames[] = {"exercises", "sets", "athletes", "measurements", "goals", "programmes",
                                   "programme weeks", "programme exercises", "sports", "zones", "events", "types"};

QSet<QWidget *> WindowsOf(TfrmMain *AForm) {
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != AForm && w->isVisible() && !qobject_cast<QMenu *>(w))
            out.insert(w);
    return out;
}

TCensusState CensusStateOf(TfrmMain *AForm, const QList<QUrl> &ALinks, const QString &AExports) {
    TCensusState s;
    s.base = StateOf(AForm, ALinks);
    s.tables = TablesOf(AForm);
    s.exported = FilesOf(AExports);
    s.picture = PictureOf(AForm);
    s.windows = WindowsOf(AForm);
    s.loads = BrowserLoads().count;
    return s;
}

// Gathers every visible change between two states into one line: an empty result means the command
// did nothing a user could see.
QString CensusEffect(TfrmMain *AForm, QAction *AAction, const TCensusState &ABefore, const TCensusState &AAfter,
                     const QList<TSeenWindow> &AWindows, const QList<QUrl> &ALinks, bool AWasChecked) {
    QStringList effects;
    const QString base = Effect(ABefore.base, AAfter.base, AWindows, ALinks, AWasChecked);
    if (!base.isEmpty())
        effects << base;
    // A setting the menu or the ribbon shows checked from now on.
    if (AAction && AAction->isCheckable() && AAction->isChecked() != AWasChecked)
        effects << QStringLiteral("sets %1 %2").arg(hv::stripAccelerators(AAction->text()), AAction->isChecked() ? "on" : "off");
    // The window-size commands show nothing while the sizes are equal; what they did is in the sizes.
    const QString name = AAction ? AAction->objectName() : QString();
    const QSize saved(AForm->SavedWidth(), AForm->SavedHeight());
    // When the window is already the saved size, saving or loading the size leaves the picture the
    // same, so the size itself is reported.
    if ((name == "actSizeSave" || name == "actSizeLoad") && saved == AForm->size())
        effects << QStringLiteral("remembers or takes the size %1 x %2").arg(saved.width()).arg(saved.height());
    if (name == "actSizeRestore")
        effects << QStringLiteral("sizes the window back to its size before");
    for (int i = 0; i < AAfter.tables.size(); ++i)
        if (AAfter.tables.at(i) != ABefore.tables.at(i))
            effects << QStringLiteral("changes the %1").arg(QLatin1String(kTableNames[i]));
    for (auto it = AAfter.exported.cbegin(); it != AAfter.exported.cend(); ++it)
        if (ABefore.exported.value(it.key()) != it.value())
            effects << QStringLiteral("writes %1").arg(QFileInfo(it.key()).fileName());
    for (QWidget *w : AAfter.windows)
        if (!ABefore.windows.contains(w))
            effects << QStringLiteral("shows the window \"%1\"").arg(w->windowTitle());
    if (AAfter.loads != ABefore.loads)
        effects << QStringLiteral("loads a web page");
    // The picture counts only when nothing else did, so a command that wrote a file is not also
    // listed as changing the picture.
    if (effects.isEmpty() && AAfter.picture != ABefore.picture)
        effects << QStringLiteral("changes what the window shows");
    return effects.join(QStringLiteral("; "));
}

// The items of a menu and its submenus, each reachable while its menus are enabled. A menu
// that fills itself again on showing deletes its old items, so an item is looked up again by
// its text in the menu as it is now when its turn comes.
using TFindAction = std::shared_ptr<std::function<QAction *()>>;
// Adds every item of the menu and its submenus as a command. An item is reachable only when each
// menu above it is and the item itself is enabled; ASeen keeps an action met twice from being run
// twice.
void AddMenuItems(QList<TCommand> &AList, const QString &APlace, QMenu *AMenu, const std::function<bool()> &AReachable,
                  QSet<QAction *> &ASeen, std::function<QMenu *()> AMenuNow = {}) {
    // The default look-up gives the menu itself, or null once it is deleted.
    if (!AMenuNow)
        AMenuNow = [menu = QPointer<QMenu>(AMenu)] { return menu.data(); };
    // Menus that fill themselves on showing do so now, so their items can be listed.
    emit AMenu->aboutToShow();
    for (QAction *item : AMenu->actions()) {
        // A date picker in a menu is a control of its own, not an item to choose.
        if (item->isSeparator() || !item->isVisible() || qobject_cast<QWidgetAction *>(item))
            continue;
        const QString place = APlace + " > " + hv::stripAccelerators(item->text());
        // Shared by the run, reachable and Action closures, so an item found again by text is
        // cached for all of them.
        auto find = std::make_shared<std::function<QAction *()>>(
            [AMenuNow, text = item->text(), known = QPointer<QAction>(item)]() mutable -> QAction * {
                if (known)
                    return known;
                QMenu *menu = AMenuNow();
                // The first pass searches the menu as it is; the second fills it again first, for
                // menus rebuilt since the item was listed.
                for (int pass = 0; menu && pass < 2; ++pass) {
                    if (pass)
                        emit menu->aboutToShow();
                    for (QAction *a : menu->actions())
                        if (!a->isSeparator() && a->text() == text)
                            return known = a;
                }
                return nullptr;
            });
        auto reachable = [AReachable, find] {
            QAction *a = (*find)();
            return a && AReachable() && a->isEnabled();
        };
        if (item->menu()) {
            // A submenu's items are listed instead of the submenu, and the submenu is found
            // through its parent item so a rebuilt parent yields its new submenu.
            AddMenuItems(AList, place, item->menu(), reachable, ASeen, [find] {
                QAction *a = (*find)();
                return a ? a->menu() : nullptr;
            });
            continue;
        }
        if (ASeen.contains(item))
            continue;
        ASeen.insert(item);
        AList << TCommand{place, item,
                          [find] {
                              if (QAction *a = (*find)())
                                  a->trigger();
                          },
                          reachable, {}, [find] { return (*find)(); }};
    }
}

QList<QMenu *> PopupsOf(QWidget *APage) {
    // Shows each visible widget's context menu and lets the catcher record and close it.
    TMenuCatcher catcher;
    for (QWidget *w : APage->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->contextMenuPolicy() == Qt::NoContextMenu ||
            w->contextMenuPolicy() == Qt::PreventContextMenu)
            continue;
        // The edit boxes' and the browsers' own menus are Qt's, not the program's.
        bool own = true;
        for (QWidget *p = w; p && p != APage; p = p->parentWidget())
            if (qobject_cast<QLineEdit *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QTextEdit *>(p) ||
                qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QWebEngineView *>(p))
                own = false;
        if (!own)
            continue;
        const QPoint at = w->rect().center();
        // The menu is asked for at the widget's centre, as a right click there would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
        // Runs the queued close, so the next widget's menu starts from none open.
        QApplication::processEvents();
    }
    QList<QMenu *> out;
    // Menus deleted since they showed are left out.
    for (const QPointer<QMenu> &m : catcher.Shown)
        if (m)
            out << m;
    return out;
}

// Every command a user can reach on the page: the ribbon, quick-access bar, application
// menu and navigator (a drop-down through its items, submenus included), then the popups.
QList<TCommand> CensusCommandsOf(TfrmMain *AForm, THVActivePage APage) {
    // The ribbon's commands come from CommandsOf, a drop-down is expanded into its items, and
    // commands whose action was already listed are skipped; commands without an action are always
    // kept.
    QList<TCommand> out;
    QSet<QAction *> seen;
    for (const TCommand &c : CommandsOf(AForm)) {
        if (qobject_cast<QWidgetAction *>(c.action))
            continue;
        if (c.action && c.action->menu()) {
            AddMenuItems(out, c.place, c.action->menu(), c.enabled, seen);
            continue;
        }
        if (c.action) {
            if (seen.contains(c.action))
                continue;
            seen.insert(c.action);
        }
        out << c;
    }
    for (QMenu *menu : PopupsOf(AForm->Page(APage))) {
        // A popup is named by its title, else its object name, else "menu".
        const QString name = menu->title().isEmpty() ? menu->objectName() : hv::stripAccelerators(menu->title());
        AddMenuItems(out, QStringLiteral("Popup %1").arg(name.isEmpty() ? QStringLiteral("menu") : name), menu,
                     [] { return true; }, seen);
    }
    return out;
}

// The heart page shows a stored recording in its chart.
THeartChart *ShowRecording(const TRecording &ARecording) {
    // Shows the recording as Ann's through the hook; returns null if the hook is unset or refuses
    // the file.
    if (!TfrmMain::Hooks().ShowHeartFile ||
        !TfrmMain::Hooks().ShowHeartFile("Ann", QString::fromLatin1(ARecording.file), QString::fromLatin1(ARecording.sport)))
        return nullptr;
    // Lets the heart page put the chart on screen before it is read.
    QApplication::processEvents();
    return HeartPage() ? HeartPage()->VisibleChart() : nullptr;
}

// Lets the command's deferred steps run (a queued selection, a window shown a moment later).
void Settle() {
    // Two passes, so a step the first pass queued runs in the second.
    for (int i = 0; i < 2; ++i)
        QApplication::processEvents();
}

} // namespace

TEST_F(CommandCensus, EveryStepACommandCallsIsFilledByTheInstallation) {
    FillDiary();
    TfrmMain *window = Start();
    ASSERT_TRUE(window);
    // Every page hook still empty after the full installation.
    QStringList empty = EmptyPageHooks(TfrmMain::Hooks());
    QStringList known;
    for (const QString &name : empty)
        if (kKnownHoles.contains("hook " + name))
            known << name;
    // Holes already known are taken out, so only new ones fail.
    for (const QString &name : known)
        empty.removeAll(name);
    EXPECT_TRUE(empty.isEmpty()) << "empty after the installation: " << empty.join(", ").toStdString();
    for (const QString &hole : kKnownHoles)
        if (hole.startsWith("hook ")) {
            // A known hook hole that is filled now fails too, so the list only shrinks.
            EXPECT_TRUE(known.contains(hole.mid(5))) << hole.toStdString() << " is filled now: take it off the list";
        }
    for (auto it = OptionalPageHooks().cbegin(); it != OptionalPageHooks().cend(); ++it) {
        // Each optional hook must be a real member and say why it may stay empty.
        EXPECT_TRUE(PageHookNames().contains(it.key())) << it.key().toStdString() << " is no member";
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString() << " says why it may stay empty";
    }
    // The window's own entry points of the pages.
    EXPECT_TRUE(TfrmMain::NewUserHook());
    EXPECT_TRUE(TfrmMain::NewGoalHook());
    EXPECT_TRUE(TfrmMain::NewProgrammeHook());
    EXPECT_TRUE(TfrmMain::NewHeartExerciseHook());
    EXPECT_TRUE(TfrmMain::SelectedCountHook());
}

TEST_F(CommandCensus, EveryEnabledCommandOnEveryPageOfAFilledDiaryDoesSomething) {
    FillDiary();
    TWindowCatcher catcher;
    TfrmMain *window = Start();
    BrowserLoads().Watch(window);
    Options.Fade = false;
    Options.ConfirmExit = true;   // Exit asks and is answered No
    // The window's size, which Restore puts back after commands that change it.
    const QSize size = window->size();
    catcher.Baseline();

    QStringList holes, table;
    int checked = 0;
    QElapsedTimer timer;
    timer.start();
    // Walks the ten pages in order, each restored to a known state first.
    for (int p = 0; p < 10; ++p) {
        const THVActivePage page = THVActivePage(p);
        Restore(window, page, size);
        if (page == apHeart)
            ShowRecording(kRecordings[1]);
        // Enabled states are brought up to date before the commands are listed.
        window->actListUpdate();
        for (const TCommand &c : CensusCommandsOf(window, page)) {
            // A theme applies the same on every page: chosen on the first page only.
            QAction *const action = c.Action();
            const bool theme = action && action->actionGroup() == window->dxmThemeGallery;
            // A theme looks the same on every page, so theme commands run on the first page only.
            if (theme && p > 0)
                continue;
            // Updated again before each command, since the previous one may have changed what is
            // enabled.
            window->actListUpdate();
            if (!c.enabled())
                continue;
            catcher.Baseline();
            const TCensusState before = CensusStateOf(window, links, exports);
            // Commands without a checkable action can report their state through current.
            const bool wasChecked = (action && action->isChecked()) || (c.current && c.current());
            c.run();
            Settle();
            catcher.Poll();
            const TCensusState after = CensusStateOf(window, links, exports);
            const QString effect = CensusEffect(window, c.Action(), before, after, catcher.Seen, links, wasChecked);
            // A window the command left open is closed before the next.
            for (QWidget *w : after.windows)
                if (!before.windows.contains(w))
                    w->close();
            const QString name = QStringLiteral("%1: %2").arg(QLatin1String(kPageNames[p]), c.place);
            table << name + " -> " + (effect.isEmpty() ? QStringLiteral("NOTHING") : effect);
            if (effect.isEmpty() && !kNothingToChange.contains(name))
                holes << name;
            ++checked;
            // The page is put back when a command moved to another page, changed the view, or, not
            // being a theme command, left the theme changed.
            if (after.base.page != page || after.base.view != before.base.view || (!theme && ThemeIndex != 0))
                Restore(window, page, size, !theme);
        }
        // After the first page's theme commands the theme is put back before the next page.
        if (ThemeIndex != 0)
            Restore(window, page, size);
    }
    // More than 200 commands, so a walk that found next to nothing fails.
    EXPECT_GT(checked, 200);
    Finish();
    // The census's run time goes into the test report.
    RecordProperty("milliseconds", int(timer.elapsed()));

    QDir().mkpath(hvtest::outputDir() + "/census");
    QFile out(hvtest::outputDir() + "/census/commands.txt");
    // One line per command, "page: place -> effect" or NOTHING, for reading after the run.
    if (out.open(QIODevice::WriteOnly | QIODevice::Text))
        out.write(table.join('\n').toUtf8() + '\n');
    for (const QString &hole : holes)
        if (!kKnownHoles.contains(hole))
            ADD_FAILURE() << hole.toStdString() << " does nothing a user could see";
    for (const QString &known : kKnownHoles)
        if (known.contains(": ") && !known.startsWith("hook ") && !known.startsWith("chart ") && !holes.contains(known))
            ADD_FAILURE() << known.toStdString() << " does something now: take it off the list";
}

TEST_F(CommandCensus, EachChartKindAllowsItsCommandsAndEachWorks) {
    FillDiary();
    TWindowCatcher catcher;
    TfrmMain *window = Start();
    Options.Fade = false;
    window->SetActivePage(apHeart);
    THeartPage *page = HeartPage();
    ASSERT_NE(page, nullptr);
    QStringList holes;
    int worked = 0;
    for (const TRecording &r : kRecordings) {
        const QString kind = QString::fromLatin1(r.name);
        THeartChart *chart = ShowRecording(r);
        // A recording shown in the wrong chart, or not at all, is a hole and its commands are
        // skipped.
        if (!chart || chart != page->Chart(r.chart)) {
            holes << "chart " + kind + ": the recording is not shown";
            continue;
        }
        EXPECT_GT(chart->SeriesCount(), 0) << kind.toStdString() << " draws its recording";
        // Each flag kLeastFlags names for this kind must be on.
        for (const QString &flag : kLeastFlags.value(kind))
            for (const TFlag &f : kFlags)
                if (flag == QLatin1String(f.name) && !(chart->*f.flag))
                    holes << QStringLiteral("chart %1: %2 not allowed").arg(kind, flag);
        for (const TFlag &f : kFlags) {
            // Commands of a flag the chart doesn't allow are not tried.
            if (!(chart->*f.flag))
                continue;
            // The altitude menus belong to the charts with a route: Polar, Suunto and Garmin.
            if (f.flag == &THeartChart::AllowAltitude && r.chart != hcPolar && r.chart != hcSuunto && r.chart != hcGarmin)
                continue;
            for (const QString &command : f.commands) {
                const QString name = QStringLiteral("chart %1: %2").arg(kind, command);
                window->actListUpdate();
                QAction *action = window->findChild<QAction *>(command);
                // A command name that is a submenu is tested through its menu action, and its
                // items are run one by one.
                QMenu *menu = action ? nullptr : window->findChild<QMenu *>(command);
                if (menu)
                    action = menu->menuAction();
                if (!action) {
                    ADD_FAILURE() << "no command " << command.toStdString();
                    continue;
                }
                if (!action->isEnabled()) {
                    holes << name + " disabled";
                    continue;
                }
                // The power profile's items act on the power view.
                const bool power = command.startsWith("dxmPower") || command.startsWith("dxmPZ");
                (power ? page->dxmPowerDataView : page->dxmHeartDataView)->trigger();
                Settle();
                QList<TCommand> items;
                QSet<QAction *> seen;
                if (menu)
                    AddMenuItems(items, command, menu, [] { return true; }, seen);
                else
                    items << TCommand{command, action, [action] { action->trigger(); }, [action] { return action->isEnabled(); }};
                for (const TCommand &c : items) {
                    if (!c.enabled())
                        continue;
                    catcher.Baseline();
                    const TCensusState before = CensusStateOf(window, links, exports);
                    QAction *const action = c.Action();
                    const bool wasChecked = action && action->isChecked();
                    c.run();
                    Settle();
                    catcher.Poll();
                    const TCensusState after = CensusStateOf(window, links, exports);
                    for (QWidget *w : after.windows)
                        if (!before.windows.contains(w))
                            w->close();
                    // An item that shows no effect is a hole for this chart kind.
                    if (CensusEffect(window, c.Action(), before, after, catcher.Seen, links, wasChecked).isEmpty())
                        holes << QStringLiteral("chart %1: %2").arg(kind, c.place);
                    else
                        ++worked;
                    // A toggle back as it was; a view back to the heart view.
                    if (QAction *now = c.Action(); now && now->isCheckable() && now->isChecked() != wasChecked &&
                                                   !now->actionGroup())
                        now->trigger();
                }
                page->dxmHeartDataView->trigger();
                Settle();
            }
        }
    }
    Finish();
    // More than 60 working commands, so a walk that reached few of them fails.
    EXPECT_GT(worked, 60) << "the walk reached the charts' commands";
    for (const QString &hole : holes)
        if (!kKnownHoles.contains(hole))
            ADD_FAILURE() << hole.toStdString();
    for (const QString &known : kKnownHoles)
        if (known.startsWith("chart ") && !holes.contains(known))
            ADD_FAILURE() << known.toStdString() << " holds now: take it off the list";
}

TEST_F(CommandCensus, PrintingNeedsNoInstalledPrinter) {
    FillDiary();
    TfrmMain *window = Start();
    // The print dialog answered with a PDF file, as a user without a printer would.
    const QString pdf = exports + "/calendar.pdf";
    // A print dialog is answered with a PDF file in the export folder; any other modal dialog is
    // rejected.
    SetModalRunner([&](QDialog *ADialog) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(ADialog)) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // Print and Print Preview must be enabled on each of these pages without a printer.
    for (const THVActivePage page : {apPlanner, apLog, apUser}) {
        window->SetActivePage(page);
        window->actListUpdate();
        EXPECT_TRUE(window->actPrint->isEnabled()) << kPageNames[page];
        EXPECT_TRUE(window->actPrintPreview->isEnabled()) << kPageNames[page];
    }
    window->SetActivePage(apPlanner);
    window->actListUpdate();
    EXPECT_TRUE(window->actWeeklyReport->isEnabled());
    window->actPrint->trigger();
    Settle();
    // The PDF may be written after the command returns, so the test waits until it has content.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, hvtest::kWaitMs))
        << "the calendar printed to a PDF file";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "%PDF-" begins every PDF file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}
