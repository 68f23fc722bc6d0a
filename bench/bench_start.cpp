// The program a user starts: the real Runvale binary as a new process, on an empty diary and
// on a coach's diary of 100,000 exercises (DiaryGenerator.h, made once in a home of its
// own), one after the other in every repetition, timed from exec to the first moment its
// event loop waits with the main window shown (HV_EXIT_AT_IDLE, app/StartProbe.h). After
// that first idle the program shows pages it had not shown yet, each timed to idle again,
// and ends without saving.
//
//   BM_ProgramStart/log       the start on the log, then the training chart, the calendar
//                             and the heart page shown for the first time
//   BM_ProgramStart/planner   the start on the calendar, then the log shown for the first time
//
// Counters (milliseconds, per repetition; take medians with --benchmark_repetitions=N):
// empty_ms, full_ms, gap_ms (100k minus empty, the same repetition), and per page
// <page>_empty_ms, <page>_full_ms. The manual time is full_ms.
//
// Run it where a display is: under Xvfb with a window manager, as a user would.
//   HV_RUNVALE=<path>     the binary to start (default: this build's); another build's
//                         binary for side-by-side runs (it must know HV_EXIT_AT_IDLE)
//   HV_BENCH_COLD=1       the page cache dropped before every start (needs root; refused
//                         quietly otherwise, and the label says "warm")
//   HV_BENCH_HOMES=<dir>  keep the two diaries there (made when absent) instead of afresh
//
// A page's first showing as the user meets it, timed from outside, so that a build without the
// probe is timed the same way (BM_FirstShowingByKey): the program is started with no switch, and
// once its window shows and its main thread has been quiet for a while (as it is when a user
// reaches for the keyboard), the page's view key is pressed (xdotool, through the X server);
// the time runs from the key to the last moment the main thread was busy before it is quiet
// again (its CPU time, read from /proc every few milliseconds); beside it the main thread's
// own processor time from the key to quiet, which a machine busy with other work does not
// stretch. Each repetition starts every build on the empty diary and on the 100k diary, the
// builds alternating.
//   HV_RUNVALE_OLD=<path>  a second build timed beside this one ("old_" counters; "new_" this)
// Counters: <build>_<page>_empty_ms, <build>_<page>_full_ms, <build>_<page>_gap_ms (100k minus
// empty), <build>_<page>_empty_cpu_ms, <build>_<page>_full_cpu_ms, <build>_ready_full_ms (start
// to quiet on the 100k diary). Take medians with --benchmark_repetitions=N.
#include "DiaryGenerator.h"
#include "BenchHome.h"
#include "WindowDiary.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

QString gHomes;

// A diary's home: the athletes and sports of the coach's diary, with its exercises or
// without, settings of a returning user on AStartPage with tips and the tray agent off.
QString MakeHome(const QString &AName, bool AExercises, THVActivePage AStartPage) {
    const QString path = gHomes + "/" + AName;
    const bool made = QFile::exists(path + "/made");
    QDir().mkpath(path);
    hvbench::UseHome(path);
    qputenv("HV_MACHINE_REGISTRY", (path + "/machine/machine.db").toUtf8());
    if (!made)
        hvbench::MakeWindowDiary(AExercises, int(AStartPage));
    else
        hvbench::WriteReturningUser(int(AStartPage));
    QFile mark(path + "/made");
    mark.open(QIODevice::WriteOnly);
    return path;
}

bool DropPageCache() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return ok;
}

QString RunvalePath() {
    const QString set = qEnvironmentVariable("HV_RUNVALE");
    return set.isEmpty() ? QStringLiteral(HV_RUNVALE_PATH) : set;
}

struct TStartResult {
    bool ok = false;
    QString error;
    double startMs = 0;
    std::map<std::string, double> pageMs;
};

// This process's environment with the diary's folders all under AHome, and no switch of
// its own for the program's end or its display platform.
std::vector<std::string> HomeEnvironment(const QString &AHome) {
    std::vector<std::string> env;
    static const char *const replaced[] = {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "HV_MACHINE_REGISTRY=",
                                           "HV_EXIT_AT_IDLE=", "QT_QPA_PLATFORM="};
    for (char **e = environ; *e; ++e) {
        const std::string kv = *e;
        if (std::none_of(std::begin(replaced), std::end(replaced), [&kv](const char *p) { return kv.rfind(p, 0) == 0; }))
            env.push_back(kv);
    }
    env.push_back("HOME=" + AHome.toStdString());
    env.push_back("XDG_DATA_HOME=" + AHome.toStdString() + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + AHome.toStdString() + "/.config");
    env.push_back("HV_MACHINE_REGISTRY=" + AHome.toStdString() + "/machine/machine.db");
    return env;
}

// One start of the program on AHome; APages are shown after the first idle.
TStartResult StartOnce(const QString &AHome, const QString &APages, bool ACold) {
    TStartResult result;
    std::vector<std::string> env = HomeEnvironment(AHome);
    env.push_back("HV_EXIT_AT_IDLE=" + APages.toStdString());
    env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string program = RunvalePath().toStdString();
    std::vector<char *> argv{const_cast<char *>(program.c_str()), nullptr};

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.error = "no pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    if (ACold)
        DropPageCache();
    pid_t pid = -1;
    const long long start = MonotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        result.error = QString("cannot start %1").arg(QString::fromStdString(program));
        return result;
    }

    // Read the probe's lines until "end" (or the process ends, or two minutes pass).
    QByteArray text;
    const long long deadline = start + 120LL * 1000000000LL;
    while (!text.contains("end\n") && MonotonicNs() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, n);
    }
    ::close(out[0]);
    // The browser's helper processes go with the program.
    ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 2 && w[0] == "idle") {
            result.startMs = double(w[1].toLongLong() - start) / 1e6;
            result.ok = true;
        } else if (w.size() == 4 && w[0] == "page") {
            result.pageMs[w[1].toStdString()] = double(w[3].toLongLong() - w[2].toLongLong()) / 1e6;
        }
    }
    if (!result.ok)
        result.error = "no idle reported: " + QString::fromUtf8(text.left(200));
    return result;
}

void BM_ProgramStart(benchmark::State &state) {
    const bool onLog = state.range(0) == 0;
    const THVActivePage startPage = onLog ? apLog : apPlanner;
    const QString pages = onLog ? QStringLiteral("chart,planner,heart") : QStringLiteral("log");
    const QString tag = onLog ? QStringLiteral("log") : QStringLiteral("planner");
    const QString empty = MakeHome("empty-" + tag, false, startPage);
    const QString full = MakeHome("diary100k-" + tag, true, startPage);
    const bool cold = qEnvironmentVariableIntValue("HV_BENCH_COLD") == 1 && DropPageCache();
    // Untimed: the first start of each writes what a first start writes; the files are read once.
    StartOnce(empty, QString(), false);
    StartOnce(full, QString(), false);
    std::map<std::string, double> sums;
    for (auto _ : state) {
        const TStartResult e = StartOnce(empty, pages, cold);
        const TStartResult f = StartOnce(full, pages, cold);
        if (!e.ok || !f.ok) {
            state.SkipWithError(qPrintable(e.ok ? f.error : e.error));
            return;
        }
        state.SetIterationTime(f.startMs / 1e3);
        sums["empty_ms"] += e.startMs;
        sums["full_ms"] += f.startMs;
        sums["gap_ms"] += f.startMs - e.startMs;
        for (const auto &[page, ms] : e.pageMs)
            sums[page + "_empty_ms"] += ms;
        for (const auto &[page, ms] : f.pageMs)
            sums[page + "_full_ms"] += ms;
    }
    for (const auto &[name, sum] : sums)
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    state.SetLabel((tag + (cold ? " cold" : " warm")).toStdString());
}
BENCHMARK(BM_ProgramStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the first showing of a page, timed from outside ------------------------------------------

// The main thread's time on a processor so far (ns); -1 once the process is gone.
long long MainThreadCpuNs(pid_t APid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", int(APid), int(APid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[128] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    return n > 0 ? std::atoll(buf) : -1;
}

// Runs a helper program to its end; its standard output.
QByteArray RunTool(const std::vector<std::string> &AArgs) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &a : AArgs)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    QByteArray text;
    if (spawned == 0) {
        char buf[512];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, n);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return text;
}

bool HaveXdotool() { return !RunTool({"xdotool", "version"}).isEmpty(); }

constexpr long long kPollNs = 2000000;       // the main thread is looked at every 2 ms
constexpr long long kBusyNs = 300000;        // busy: at least 0.3 ms of its time in a look
constexpr long long kQuietNs = 600000000;    // quiet: no busy look for 0.6 s
// Settled after the start: no busy look for 2.5 s (the start has pauses of its own, and a user
// reaches for a key a few seconds after the window shows).
constexpr long long kSettledNs = 2500000000LL;

// Waits until the main thread has been quiet for AQuietNs (or ADeadline passes); the moment
// its last busy look ended, -1 when the process is gone or the deadline passed.
long long WaitQuiet(pid_t APid, long long ASince, long long ADeadline, long long AQuietNs = kQuietNs) {
    long long last = MainThreadCpuNs(APid);
    long long lastBusy = std::max(ASince, MonotonicNs());
    while (true) {
        const timespec pause{0, kPollNs};
        ::nanosleep(&pause, nullptr);
        const long long now = MonotonicNs();
        const long long cpu = MainThreadCpuNs(APid);
        if (cpu < 0 || now > ADeadline)
            return -1;
        if (cpu - last >= kBusyNs)
            lastBusy = now;
        last = cpu;
        if (now - lastBusy >= AQuietNs)
            return lastBusy;
    }
}

struct TKeyPage {
    const char *name;
    const char *key;
};

struct TKeyResult {
    bool ok = false;
    QString error;
    double readyMs = 0;
    std::map<std::string, double> pageMs, pageCpuMs;
};

// One start of AProgram on AHome with no switch; once it is quiet, each page's key in turn.
TKeyResult StartAndPressKeys(const QString &AProgram, const QString &AHome, const std::vector<TKeyPage> &APages) {
    TKeyResult result;
    std::vector<std::string> env = HomeEnvironment(AHome);
    env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string program = AProgram.toStdString();
    std::vector<char *> argv{const_cast<char *>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const long long start = MonotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        result.error = QString("cannot start %1").arg(AProgram);
        return result;
    }
    struct TEnd {
        pid_t pid;
        ~TEnd() {
            // No close and no save: the diary stays as it was read.
            ::kill(-pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } end{pid};

    // The main window, shown (the splash has no title).
    const std::string pidText = std::to_string(pid);
    QByteArray window;
    const long long deadline = start + 120LL * 1000000000LL;
    while (window.isEmpty() && MonotonicNs() < deadline) {
        window = RunTool({"xdotool", "search", "--onlyvisible", "--pid", pidText, "--name", "Runvale"}).trimmed();
        if (window.isEmpty()) {
            const timespec pause{0, 20000000};
            ::nanosleep(&pause, nullptr);
        }
    }
    window = window.split('\n').value(0);
    if (window.isEmpty()) {
        result.error = "no main window shown";
        return result;
    }
    const long long ready = WaitQuiet(pid, start, deadline, kSettledNs);
    if (ready < 0) {
        result.error = "the program did not settle";
        return result;
    }
    result.readyMs = double(ready - start) / 1e6;
    for (const TKeyPage &page : APages) {
        RunTool({"xdotool", "windowactivate", "--sync", window.toStdString()});
        // Nothing of the activation is counted.
        if (WaitQuiet(pid, MonotonicNs(), MonotonicNs() + 30LL * 1000000000LL) < 0) {
            result.error = "the program did not settle after the window was activated";
            return result;
        }
        const long long cpuBefore = MainThreadCpuNs(pid);
        const long long pressed = MonotonicNs();
        RunTool({"xdotool", "key", "--clearmodifiers", page.key});
        const long long done = WaitQuiet(pid, pressed, pressed + 60LL * 1000000000LL);
        if (done < 0) {
            result.error = QString("the program did not settle after %1").arg(page.key);
            return result;
        }
        result.pageMs[page.name] = double(done - pressed) / 1e6;
        // The main thread's own time for it: what a busy machine does not stretch.
        result.pageCpuMs[page.name] = double(MainThreadCpuNs(pid) - cpuBefore) / 1e6;
    }
    result.ok = true;
    return result;
}

void BM_FirstShowingByKey(benchmark::State &state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !HaveXdotool()) {
        state.SkipWithError("needs an X display with a window manager and xdotool");
        return;
    }
    const bool onPlanner = state.range(0) == 0;
    const THVActivePage startPage = onPlanner ? apPlanner : apLog;
    const std::vector<TKeyPage> pages = onPlanner
        ? std::vector<TKeyPage>{{"log", "ctrl+2"}, {"chart", "ctrl+3"}, {"heart", "ctrl+5"}}
        : std::vector<TKeyPage>{{"planner", "ctrl+1"}};
    const QString tag = onPlanner ? QStringLiteral("planner") : QStringLiteral("log");
    const QString empty = MakeHome("empty-" + tag, false, startPage);
    const QString full = MakeHome("diary100k-" + tag, true, startPage);
    std::vector<std::pair<std::string, QString>> builds{{"new", RunvalePath()}};
    if (!qEnvironmentVariableIsEmpty("HV_RUNVALE_OLD"))
        builds.push_back({"old", qEnvironmentVariable("HV_RUNVALE_OLD")});
    // Untimed: the first start of each build on each diary writes what a first start writes.
    for (const auto &build : builds)
        for (const QString &home : {empty, full})
            StartAndPressKeys(build.second, home, {});
    std::map<std::string, double> sums;
    int round = 0;
    for (auto _ : state) {
        double timed = 0;
        // The builds take turns going first.
        for (size_t b = 0; b < builds.size(); ++b) {
            const auto &build = builds[(b + size_t(round)) % builds.size()];
            const TKeyResult e = StartAndPressKeys(build.second, empty, pages);
            const TKeyResult f = StartAndPressKeys(build.second, full, pages);
            if (!e.ok || !f.ok) {
                state.SkipWithError(qPrintable(QString::fromStdString(build.first) + ": " + (e.ok ? f.error : e.error)));
                return;
            }
            sums[build.first + "_ready_full_ms"] += f.readyMs;
            for (const TKeyPage &page : pages) {
                const std::string key = build.first + "_" + page.name;
                sums[key + "_empty_ms"] += e.pageMs.at(page.name);
                sums[key + "_full_ms"] += f.pageMs.at(page.name);
                sums[key + "_gap_ms"] += f.pageMs.at(page.name) - e.pageMs.at(page.name);
                sums[key + "_empty_cpu_ms"] += e.pageCpuMs.at(page.name);
                sums[key + "_full_cpu_ms"] += f.pageCpuMs.at(page.name);
            }
            if (build.first == "new")
                timed = f.pageMs.at(pages.front().name);
        }
        state.SetIterationTime(timed / 1e3);
        ++round;
    }
    for (const auto &[name, sum] : sums)
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    state.SetLabel((tag + " start, keys").toStdString());
}
BENCHMARK(BM_FirstShowingByKey)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    // The diaries are made here without a window; the program started is shown as usual.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvoran Runvale");
    if (platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platform);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::unique_ptr<QTemporaryDir> temp;
    gHomes = qEnvironmentVariable("HV_BENCH_HOMES");
    if (gHomes.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/hvbench-start-XXXXXX");
        gHomes = temp->path();
    }
    QDir().mkpath(gHomes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
