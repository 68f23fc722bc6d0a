// Exports to a file that cannot be written, through the export commands of the window the
// program installs: a plain box says so at once, before any work (no hourglass, no progress),
// nothing is written, no error escapes to the application, and the next save dialog of the
// command opens in the folder of the last export that worked, not in the one that failed. A
// write that fails later (a full disk) is said in the same box and keeps the file before.
#include "InstalledLog.h"
#include "foundation/HVFileDialogs.h"
#include "platform/ui/WritableFile.h"
#include "support/OrdinaryUser.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace unwritableexports {

// Whatever showed the program busy each time an error box came.
struct TBusyAtBoxes : hv::DialogService {
    TfrmMain *form = nullptr;
    QStringList busy;
    hv::DialogAnswer ask(const hv::DialogRequest &ARequest) override {
        if (form && ARequest.kind == hv::DialogRequest::Message && ARequest.dlgType == mtError) {
            if (QApplication::overrideCursor())
                busy << "the hourglass";
            if (form->dxmStatusProgress->isVisible())
                busy << "the progress item";
            if (form->StatusPanelText().startsWith("Exporting"))
                busy << "the status text " + form->StatusPanelText();
        }
        return hvtest::dialogs().ask(ARequest);
    }
};

// An export command: on its page, the command, the file it is given, and whether its save
// dialog is the program's persisted one, which refuses a place that takes no file itself and
// stays open (with its own words).
struct TExportCommand {
    const char *what;
    THVActivePage page;
    std::function<QAction *()> command;
    const char *file;
    bool persistedDialog;
};

QByteArray ReadBytes(const QString &AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct UnwritableExports : installedlog::InstalledLog {
    UnwritableExports() : InstalledLog(EncodeDateTime(2016, 1, 20, 10, 0, 0, 0)) {}
    std::shared_ptr<TBusyAtBoxes> boxes = std::make_shared<TBusyAtBoxes>();
    int progressSteps = 0;
    QString good;   // where each command has exported once

    void SetUp() override {
        InstalledLog::SetUp();
        hv::setDialogService(boxes);
    }
    void TearDown() override {
        hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
        InstalledLog::TearDown();
    }

    std::vector<TExportCommand> Commands() {
        TfrmMain *f = form;
        return {
            {"the log to a spreadsheet", apLog, [f] { return f->actExportExcel; }, "log.xlsx", false},
            {"the athletes to a spreadsheet", apUser, [f] { return f->actExportExcel; }, "athletes.xlsx", true},
            {"the goals as XML", apGoal, [f] { return f->actExportXML; }, "goals.xml", true},
            {"the programmes as HTML", apProgramme, [f] { return f->actExportHTML; }, "programmes.html", true},
            {"the calendar as text", apPlanner, [f] { return f->actExportText; }, "plan.txt", true},
            {"the calendar for Outlook", apPlanner, [this] { return Page().actExportOutlook; }, "plan.csv", true},
            {"the calendar as a bitmap", apPlanner, [f] { return f->actExportBitmap; }, "plan.bmp", true},
            {"the calendar as a JPEG", apPlanner, [f] { return f->actExportJPEG; }, "plan.jpg", true},
            {"the training chart as a vector picture", apChart, [f] { return f->actExportMetafile; }, "chart.svg",
             true},
        };
    }

    // The window on its log, a goal and a programme to export, and every command exported
    // once to a folder that takes files, which its save dialog now remembers.
    void Start() {
        Create();
        dm->cdsGoals->AppendRecord({"Ann", "10 km under 45 minutes", 1, EncodeDate(2016, 4, 10), QString()});
        Show();
        boxes->form = form;
        QObject::connect(form->dxmStatusProgress, &QProgressBar::valueChanged, form, [this](int AValue) {
            if (AValue > 0)
                ++progressSteps;
        });
        good = hvtest::homeDir() + "/good";
        ASSERT_TRUE(QDir().mkpath(good));
        for (const TExportCommand &c : Commands()) {
            SCOPED_TRACE(c.what);
            Open(c.page);
            hvtest::dialogs().answerFiles({good + "/" + c.file});
            c.command()->trigger();
            ASSERT_TRUE(QFile::exists(good + "/" + c.file));
        }
    }
    void Open(THVActivePage APage) {
        form->SetActivePage(APage);
        QApplication::processEvents();
    }

    // What a command said in boxes: its errors, and any other news.
    struct TSaid {
        QStringList errors, others;
    };
    using TScope = std::function<std::shared_ptr<void>()>;
    // Runs the command given AFile; what AScope returns lives while the command runs.
    TSaid Run(const TExportCommand &ACommand, const QString &AFile, const TScope &AScope) {
        Open(ACommand.page);
        progressSteps = 0;
        boxes->busy.clear();
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({AFile});
        {
            const std::shared_ptr<void> scope = AScope();
            EXPECT_NO_THROW(ACommand.command()->trigger());
        }
        TSaid said;
        for (const hv::DialogRequest &r : hvtest::dialogs().shown)
            if (r.kind == hv::DialogRequest::Message)
                (r.dlgType == mtError ? said.errors : said.others) << r.text;
        return said;
    }

    // Each command, given its file in AFolder, is refused at once with the box: the persisted
    // dialog's own words where it refuses the place itself (AItsOwnWords), else the file and
    // AReason. AAsWho: who the command runs as.
    void RefusedAtOnce(const QString &AFolder, const QString &AReason, bool AItsOwnWords,
                       const TScope &AAsWho = [] { return nullptr; }) {
        for (const TExportCommand &c : Commands()) {
            SCOPED_TRACE(c.what);
            const QString file = AFolder + "/" + c.file;
            const QByteArray before = ReadBytes(file);
            const QStringList listing = Listing(AFolder);
            const TSaid said = Run(c, file, AAsWho);
            const QString words = AItsOwnWords && c.persistedDialog ? CannotWriteFileMessage
                                                                    : hv::CannotBeWrittenText(file, AReason);
            EXPECT_EQ(said.errors.join("|").toStdString(), words.toStdString());
            EXPECT_TRUE(said.others.isEmpty()) << said.others.join("|").toStdString();
            EXPECT_TRUE(boxes->busy.isEmpty()) << boxes->busy.join(", ").toStdString();
            EXPECT_EQ(progressSteps, 0);
            EXPECT_EQ(ReadBytes(file), before);
            EXPECT_EQ(Listing(AFolder), listing);

            ExpectNextDialogWhereTheLastWent(c);
        }
    }
    // The command's next save dialog opens where the last export that worked went.
    void ExpectNextDialogWhereTheLastWent(const TExportCommand &ACommand) {
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({});
        ACommand.command()->trigger();
        ASSERT_FALSE(hvtest::dialogs().shown.isEmpty());
        const hv::DialogRequest &next = hvtest::dialogs().shown.last();
        EXPECT_EQ(next.kind, hv::DialogRequest::SaveFile);
        EXPECT_EQ(next.initialDir.toStdString(), good.toStdString());
    }
    static QStringList Listing(const QString &AFolder) {
        return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// While one lives, no file of this process grows past ABytes, as where a disk is full: the
// write that would pass it fails.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t ABytes) {
        ::getrlimit(RLIMIT_FSIZE, &FBefore);
        FSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FBefore;
        limit.rlim_cur = ABytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FBefore);
        ::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FBefore{};
    sighandler_t FSignal = SIG_DFL;
};

} // namespace unwritableexports

using namespace unwritableexports;

// As root, whose rights pass over permissions: a folder the file system itself keeps from
// change, empty, or holding the file of an earlier export that the user would replace (the
// persisted dialog lets that one through, since the file itself opens for writing).
TEST_F(UnwritableExports, AFolderThatTakesNoFileIsSaidAtOnce) {
    Start();
    const QString empty = hvtest::homeDir() + "/locked";
    const QString kept = hvtest::homeDir() + "/kept";
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(kept));
    for (const TExportCommand &c : Commands())
        ASSERT_TRUE(QFile::copy(good + "/" + c.file, kept + "/" + c.file));
    const hvtest::TReadOnlyFolder lockEmpty(empty), lockKept(kept);
    if (!lockEmpty.Locked() || !lockKept.Locked())
        GTEST_SKIP() << "a folder cannot be kept from change here";
    {
        SCOPED_TRACE("an empty folder");
        RefusedAtOnce(empty, lockEmpty.WhyNot(), true);
    }
    {
        SCOPED_TRACE("a file there before");
        RefusedAtOnce(kept, lockKept.WhyNot(), false);
    }
}

// As an ordinary user, in a folder of root's that others may only read: the user the tester
// was, exporting into a folder the user cannot write.
TEST_F(UnwritableExports, AFolderTheUserMayNotWriteIsSaidAtOnce) {
    Start();
    const QString roots = hvtest::homeDir() + "/roots";
    ASSERT_TRUE(QDir().mkpath(roots));
    for (const QString &folder : {hvtest::homeDir(), roots})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    RefusedAtOnce(roots, qt_error_string(EACCES), true, [] {
        auto user = std::make_shared<hvtest::TOrdinaryFileAccess>();
        EXPECT_TRUE(user->Active());
        return user;
    });
}

// A disk that fills while the file is written: the same box, once the hourglass and the
// progress have gone; the file of the export before stays whole, nothing is left beside it,
// and the next save dialog opens where the last export went.
TEST_F(UnwritableExports, ADiskThatFillsIsSaidAndTheFileBeforeStays) {
    Start();
    const QString full = hvtest::homeDir() + "/full";
    ASSERT_TRUE(QDir().mkpath(full));
    for (const TExportCommand &c : Commands()) {
        SCOPED_TRACE(c.what);
        const QString file = full + "/" + c.file;
        ASSERT_TRUE(QFile::copy(good + "/" + c.file, file));
        const QByteArray before = ReadBytes(file);
        ASSERT_GT(before.size(), 1);
        const QStringList listing = Listing(full);
        const TSaid said = Run(c, file, [&before] { return std::make_shared<TFileSizeLimit>(before.size() / 2); });
        ASSERT_EQ(said.errors.size(), 1) << said.others.join("|").toStdString();
        EXPECT_TRUE(said.errors.first().startsWith(hv::CannotBeWrittenText(file, QString())))
            << said.errors.first().toStdString();
        EXPECT_TRUE(said.others.isEmpty()) << said.others.join("|").toStdString();
        EXPECT_TRUE(boxes->busy.isEmpty()) << boxes->busy.join(", ").toStdString();
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(Listing(full), listing);
        ExpectNextDialogWhereTheLastWent(c);
    }
}
