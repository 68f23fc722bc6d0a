// The real main window, built by the program's own installation, over a coach's diary of
// 100,000 exercises (DiaryGenerator.h) and over an empty diary with the same athletes and
// sports: what a user waits for from a command to the window being idle again.
//
//   BM_StartToIdle/empty, BM_StartToIdle/100k   tables read, window built, shown and idle
//                                               (read the ratio off one run)
//   BM_EditorOpen            Open (Ctrl+O) on the log's focused exercise until the editor is idle
//   BM_EditorSave            OK after one change: the exercise saved and the window idle again
//                            (max_ms: the slowest save; iterations:100 runs a hundred of them)
//   BM_ExercisesPage         the Exercises page shown from the log
//   BM_TrainingChartPage     the training chart shown from the log
//   BM_LogPage               the log shown from the Exercises page
//   BM_ChartPeriodStep       the training chart's period one back or on: filtered, built and painted
//                            anew (command_ms: the filter and the build alone; builds: runs of
//                            the chart's builder per step, one when nothing builds twice)
//
// Each window step is timed by hand from the command to the first moment the event loop
// would wait (the window idle); the set-up and the closing between steps are not timed.
#include "DiaryGenerator.h"
#include "BenchHome.h"
#include "WindowDiary.h"
#include "app/Modules.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Chart.h"
#include "platform/credentials/Credentials.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/LinkService.h"
#include "platform/ui/MessageService.h"
#include <benchmark/benchmark.h>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

QTemporaryDir *gRoot = nullptr;

// Every box a step would show is answered No or Cancel, and counted: a step that asks
// something measured the wrong thing.
class TQuietDialogs : public hv::DialogService {
public:
    hv::DialogAnswer ask(const hv::DialogRequest &AReq) override {
        ++Asked;
        Last = AReq.text.left(80);
        hv::DialogAnswer a;
        a.result = (AReq.buttons & mbNo) ? mrNo : (AReq.buttons & mbCancel) ? mrCancel : mrOk;
        return a;
    }
    int Asked = 0;
    QString Last;
};
std::shared_ptr<TQuietDialogs> gDialogs;

// Runs the event loop until it would wait for the next event: every posted event, paint
// and zero timer the step left behind has run.
void RunUntilIdle() {
    QEventLoop loop;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    const auto idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop,
                                       [&loop] { loop.quit(); });
    loop.exec();
    QObject::disconnect(idle);
}

// One diary's home: its data and settings folders.
struct THome {
    QString path;
    void Use() const {
        hvbench::UseHome(path);
        qputenv("HV_MACHINE_REGISTRY", (path + "/machine/machine.db").toUtf8());
    }
};

// The athletes and sports of the coach's diary, with its exercises or without.
THome MakeHome(const QString &AName, bool AExercises) {
    THome home{gRoot->path() + "/" + AName};
    QDir().mkpath(home.path);
    home.Use();
    // A returning user of this version on the log page, the tips off.
    hvbench::MakeWindowDiary(AExercises, int(apLog));
    return home;
}

THome &EmptyHome() {
    static THome home = MakeHome("empty", false);
    return home;
}
THome &FullHome() {
    static THome home = MakeHome("diary100k", true);
    return home;
}

// The window as the program starts it, and its end as the program ends it.
struct TWindow {
    TdmHalvoran *dm = nullptr;
    TfrmMain *form = nullptr;
    void Start() {
        dm = new TdmHalvoran(qApp);
        frmMain = form = new TfrmMain(nullptr);
        form->show();
        RunUntilIdle();
        form->timTip->stop();
    }
    void Finish() {
        if (!form)
            return;
        Options.ConfirmExit = false;
        form->close();
        form->FormDestroyOnce();
        delete form;
        form = frmMain = nullptr;
        delete dm;
        dm = nullptr;
    }
    ~TWindow() { Finish(); }
};

void BM_StartToIdle(benchmark::State &state) {
    const THome &home = state.range(0) ? FullHome() : EmptyHome();
    home.Use();
    { TWindow warm; warm.Start(); }   // the settings a first start writes are there
    for (auto _ : state) {
        TWindow w;
        QElapsedTimer clock;
        clock.start();
        w.Start();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(w.form->Tables()->cdsMaster->RecordCount());
    }
    state.SetLabel(state.range(0) ? "100k" : "empty");
}
BENCHMARK(BM_StartToIdle)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The 100k window, started once for the window steps.
TWindow &FullWindow() {
    static TWindow *window = [] {
        FullHome().Use();
        auto *w = new TWindow;
        w->Start();
        return w;
    }();
    return *window;
}

// Times AStep from its start to the window idle again.
template <class F> double TimeToIdle(F AStep) {
    QElapsedTimer clock;
    clock.start();
    AStep();
    RunUntilIdle();
    return double(clock.nsecsElapsed()) / 1e9;
}

void ShowPage(TfrmMain *AForm, THVActivePage APage) {
    if (AForm->ActivePage() != APage)
        AForm->SetActivePage(APage);
    RunUntilIdle();
}

// The exercise the log focuses for the editor steps: one in the middle of the diary.
void FocusExercise(TfrmMain *AForm) {
    THVDataSet *master = AForm->Tables()->cdsMaster;
    master->SetRecNo(master->RecordCount() / 2);
    RunUntilIdle();
}

// Catches the editor when it shows and, once it is idle, hands it to AOnIdle (in its own loop).
class TEditorCatcher : public QObject {
public:
    std::function<void(TfrmMaintenance *)> OnIdle;
    TEditorCatcher() { qApp->installEventFilter(this); }
    ~TEditorCatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AEvent->type() == QEvent::Show && !FEditor)
            if (auto *editor = qobject_cast<TfrmMaintenance *>(AWatched)) {
                FEditor = editor;
                FIdle = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                         this, [this] {
                                             QObject::disconnect(FIdle);
                                             QTimer::singleShot(0, this, [this] {
                                                 if (FEditor)
                                                     OnIdle(FEditor);
                                             });
                                         });
            }
        return false;
    }

private:
    QPointer<TfrmMaintenance> FEditor;
    QMetaObject::Connection FIdle;
};

void BM_EditorOpen(benchmark::State &state) {
    TfrmMain *form = FullWindow().form;
    ShowPage(form, apLog);
    for (auto _ : state) {
        FocusExercise(form);
        form->actListUpdate();
        if (!form->actOpen->isEnabled()) {
            state.SkipWithError("the log's Open is disabled");
            break;
        }
        QElapsedTimer clock;
        double seconds = 0;
        TEditorCatcher catcher;
        catcher.OnIdle = [&](TfrmMaintenance *AEditor) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            AEditor->ClickButton(AEditor->btnCancel);
        };
        const int asked = gDialogs->Asked;
        clock.start();
        form->actOpen->trigger();
        RunUntilIdle();
        if (seconds == 0 || gDialogs->Asked != asked) {
            state.SkipWithError(qPrintable("the editor did not open quietly: " + gDialogs->Last));
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EditorOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorSave(benchmark::State &state) {
    TfrmMain *form = FullWindow().form;
    ShowPage(form, apLog);
    THVDataSet *master = form->Tables()->cdsMaster;
    double slowest = 0;
    int over150 = 0;
    for (auto _ : state) {
        FocusExercise(form);
        form->actListUpdate();
        const double before = form->Tables()->dsPomvexHeartMaximum->AsFloat();
        const double after = before >= 200 ? 150 : before + 1;
        QElapsedTimer clock;
        TEditorCatcher catcher;
        catcher.OnIdle = [&](TfrmMaintenance *AEditor) {
            AEditor->edtMaxHeart->SetValue(after);
            clock.start();
            AEditor->ClickButton(AEditor->btnOK);
        };
        const int asked = gDialogs->Asked;
        const int rows = master->RecordCount();
        form->actOpen->trigger();
        RunUntilIdle();
        const double seconds = clock.isValid() ? double(clock.nsecsElapsed()) / 1e9 : 0;
        if (seconds == 0 || gDialogs->Asked != asked || master->RecordCount() != rows) {
            state.SkipWithError(qPrintable("the editor did not save quietly: " + gDialogs->Last));
            break;
        }
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        over150 += seconds > 0.150;
    }
    // Saved: the changed maximum is in the table (the exercise is a new row now).
    state.counters["rows"] = double(master->RecordCount());
    // A user waits for each save, not for their mean: the slowest one, and how many took
    // longer than 150 ms.
    state.counters["max_ms"] = slowest * 1e3;
    state.counters["over150ms"] = over150;
}
BENCHMARK(BM_EditorSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// A hundred saves in a row, for the slowest of them (max_ms).
BENCHMARK(BM_EditorSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void PageFrom(benchmark::State &state, THVActivePage AFrom, QAction *(*ACommand)(TfrmMain *)) {
    TfrmMain *form = FullWindow().form;
    for (auto _ : state) {
        ShowPage(form, AFrom);
        QAction *command = ACommand(form);
        state.SetIterationTime(TimeToIdle([command] { command->trigger(); }));
    }
    ShowPage(form, apLog);
}

void BM_ExercisesPage(benchmark::State &state) {
    PageFrom(state, apLog, [](TfrmMain *AForm) { return AForm->actViewExercises; });
}
BENCHMARK(BM_ExercisesPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TrainingChartPage(benchmark::State &state) {
    PageFrom(state, apLog, [](TfrmMain *AForm) { return AForm->actViewGraph; });
}
BENCHMARK(BM_TrainingChartPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LogPage(benchmark::State &state) {
    PageFrom(state, apExercises, [](TfrmMain *AForm) { return AForm->actViewGrid; });
}
BENCHMARK(BM_LogPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChartPeriodStep(benchmark::State &state) {
    TfrmMain *form = FullWindow().form;
    ShowPage(form, apChart);
    TChartPage *page = ChartPage();
    // A year of the diary: back from this year's.
    form->actChartPeriod.at(int(dpYear))->trigger();
    for (int i = 0; i < 4; ++i)
        page->btnChartPreviousClick();
    RunUntilIdle();
    int step = 0;
    double command = 0;
    const int builds = page->Builds();
    for (auto _ : state) {
        const bool next = step++ % 2;
        state.SetIterationTime(TimeToIdle([page, next, &command] {
            QElapsedTimer clock;
            clock.start();
            next ? page->btnChartNextClick() : page->btnChartPreviousClick();
            command += double(clock.nsecsElapsed()) / 1e6;
        }));
    }
    // The filter and the build alone, without the paint that follows.
    state.counters["command_ms"] = command / double(std::max(1, step));
    state.counters["series"] = double(page->chtSummary->SeriesCount());
    state.counters["builds"] = double(page->Builds() - builds) / double(std::max(1, step));
    ShowPage(form, apLog);
}
BENCHMARK(BM_ChartPeriodStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvoran Runvale");
    hv::setFormatSettings(hv::FormatSettings::english());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gRoot = new QTemporaryDir(QDir::tempPath() + "/hvbench-window-XXXXXX");
    gDialogs = std::make_shared<TQuietDialogs>();
    hv::setDialogService(gDialogs);
    // As the window tests: no start-up pause, one printer, no keyring, a 1280x800 screen,
    // links not opened, no tray agent.
    TfrmHVMain::StartupPause() = 0;
    TfrmHVMain::SetPrinterCounter([] { return 1; });
    hv::SetKeyringAllowed(false);
    TfrmHVBase::SetScreenSizeOverride(QSize(1280, 800));
    hv::setProgramFolder(QCoreApplication::applicationDirPath());
    hv::setLinkOpener([](const QUrl &) { return true; });
    InstallModules();
    benchmark::RunSpecifiedBenchmarks();
    FullWindow().Finish();
    benchmark::Shutdown();
    hv::setDialogService(nullptr);
    delete gRoot;
    return 0;
}
