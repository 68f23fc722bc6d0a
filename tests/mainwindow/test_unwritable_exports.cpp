// Exports to a file that cannot be written, through the export commands of the window the
// program installs: a plain box names the file and the system's reason at once, before any
// work (no hourglass, no progress), nothing is written, no error escapes to the application,
// and the next save dialog of the command opens in the folder of the last export that worked,
// not in the one that failed. A write that fails later (a full disk) is said in the same box
// and keeps the file before.
#include "InstalledLog.h"
#include "foundation/HVModalRunner.h"
#include "planner/HVWeeklyReport.h"
#include "platform/ui/WritableFile.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <cerrno>
#include <functional>
#include <memory>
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

// What lives while an export writes: the user it runs as, a disk that fills.
using TScope = std::function<std::shared_ptr<void>()>;
const TScope kAsItIs = [] { return std::shared_ptr<void>(); };

// An export command: on its page, how it is chosen (what AScope gives lives while it exports),
// the file it is given, and whether its save dialog is the program's persisted one, which
// refuses a place that takes no file itself and comes back after its box.
struct TExportCommand {
    const char *what;
    THVActivePage page;
    std::function<void(const TScope &AScope)> choose;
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
        SetModalRunner({});
        hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
        InstalledLog::TearDown();
    }

    std::vector<TExportCommand> Commands() {
        TfrmMain *f = form;
        auto action = [](std::function<QAction *()> AAction) {
            return [AAction](const TScope &AScope) {
                const std::shared_ptr<void> scope = AScope();
                AAction()->trigger();
            };
        };
        // The weekly report of the week shown, saved as a web page from its own window.
        auto weeklyReport = [f](const TScope &AScope) {
            SetModalRunner([AScope](QDialog *AForm) {
                if (auto *report = qobject_cast<THVWeeklyReport *>(AForm)) {
                    {
                        const std::shared_ptr<void> scope = AScope();
                        report->dxmSaveAsWebPage->trigger();
                    }
                    report->dxmCloseReport->trigger();
                }
                return int(mrCancel);
            });
            f->actWeeklyReport->trigger();
            SetModalRunner({});
        };
        return {
            {"the log to a spreadsheet", apLog, action([f] { return f->actExportExcel; }), "log.xlsx", false},
            {"the athletes to a spreadsheet", apUser, action([f] { return f->actExportExcel; }), "athletes.xlsx", true},
            {"the goals as XML", apGoal, action([f] { return f->actExportXML; }), "goals.xml", true},
            {"the programmes as HTML", apProgramme, action([f] { return f->actExportHTML; }), "programmes.html", true},
            {"the calendar as text", apPlanner, action([f] { return f->actExportText; }), "plan.txt", true},
            {"the calendar for Outlook", apPlanner, action([this] { return Page().actExportOutlook; }), "plan.csv",
             true},
            {"the calendar as a bitmap", apPlanner, action([f] { return f->actExportBitmap; }), "plan.bmp", true},
            {"the calendar as a JPEG", apPlanner, action([f] { return f->actExportJPEG; }), "plan.jpg", true},
            {"the weekly report", apPlanner, weeklyReport, "week.htm", true},
            {"the training chart as a vector picture", apChart, action([f] { return f->actExportMetafile; }),
             "chart.svg", true},
            {"the training chart as a JPEG", apChart, action([f] { return f->actExportJPEG; }), "chart.jpg", true},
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
            c.choose(kAsItIs);
            ASSERT_TRUE(QFile::exists(good + "/" + c.file));
        }
    }
    void Open(THVActivePage APage) {
        form->SetActivePage(APage);
        QApplication::processEvents();
    }

    // What a command said in boxes: its errors, any other news, and how often it asked for a file.
    struct TSaid {
        QStringList errors, others;
        int saveDialogs = 0;
    };
    // Runs the command given AFile; what AScope returns lives while the command exports.
    TSaid Run(const TExportCommand &ACommand, const QString &AFile, const TScope &AScope) {
        Open(ACommand.page);
        progressSteps = 0;
        boxes->busy.clear();
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({AFile});
        EXPECT_NO_THROW(ACommand.choose(AScope));
        TSaid said;
        for (const hv::DialogRequest &r : hvtest::dialogs().shown)
            if (r.kind == hv::DialogRequest::Message)
                (r.dlgType == mtError ? said.errors : said.others) << r.text;
            else if (r.kind == hv::DialogRequest::SaveFile)
                ++said.saveDialogs;
        return said;
    }

    // Each command, given its file in AFolder, is refused at once with the box that names the
    // file and AReason; the persisted dialog comes back after it where it refuses the place
    // itself (ADialogRefuses: no file there opens for writing). AAsWho: who the command runs as.
    void RefusedAtOnce(const QString &AFolder, const QString &AReason, bool ADialogRefuses, const TScope &AAsWho) {
        for (const TExportCommand &c : Commands()) {
            SCOPED_TRACE(c.what);
            const QString file = AFolder + "/" + c.file;
            const QByteArray before = ReadBytes(file);
            const QStringList listing = Listing(AFolder);
            const TSaid said = Run(c, file, AAsWho);
            EXPECT_EQ(said.errors.join("|").toStdString(), hv::CannotBeWrittenText(file, AReason).toStdString());
            EXPECT_TRUE(said.others.isEmpty()) << said.others.join("|").toStdString();
            EXPECT_EQ(said.saveDialogs, c.persistedDialog && ADialogRefuses ? 2 : 1);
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
        ACommand.choose(kAsItIs);
        ASSERT_FALSE(hvtest::dialogs().shown.isEmpty());
        const hv::DialogRequest &next = hvtest::dialogs().shown.last();
        EXPECT_EQ(next.kind, hv::DialogRequest::SaveFile);
        EXPECT_EQ(next.initialDir.toStdString(), good.toStdString());
    }
    static QStringList Listing(const QString &AFolder) {
        return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace unwritableexports

using namespace unwritableexports;

// Places that take no file, each said with the file and why: a folder the file system keeps
// from change (as root, whose rights pass over permissions), empty or holding the file of an
// earlier export; a folder of root's that the user the program runs as may only read; a folder
// that is not there.
TEST_F(UnwritableExports, APlaceThatTakesNoFileIsSaidAtOnceWithTheFileAndWhy) {
    Start();
    const QString home = hvtest::homeDir();
    const auto asOrdinaryUser = [] {
        auto user = std::make_shared<hvtest::TOrdinaryFileAccess>();
        EXPECT_TRUE(user->Active());
        return std::shared_ptr<void>(user);
    };
    ASSERT_TRUE(QDir().mkpath(home + "/locked"));
    ASSERT_TRUE(QDir().mkpath(home + "/kept"));
    ASSERT_TRUE(QDir().mkpath(home + "/roots"));
    for (const TExportCommand &c : Commands())
        ASSERT_TRUE(QFile::copy(good + "/" + c.file, home + "/kept/" + c.file));
    for (const QString &folder : {home, home + "/roots"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const hvtest::TReadOnlyFolder lockEmpty(home + "/locked"), lockKept(home + "/kept");
    const struct {
        const char *place;
        QString folder, reason;
        TScope asWho;
        bool dialogRefuses;   // the persisted dialog refuses the place itself
        bool here;            // the place can be made on this machine
    } places[] = {
        {"a folder kept from change", home + "/locked", lockEmpty.WhyNot(), kAsItIs, true, lockEmpty.Locked()},
        {"a file there before in a folder kept from change", home + "/kept", lockKept.WhyNot(), kAsItIs, false,
         lockKept.Locked()},
        {"a folder of root's", home + "/roots", qt_error_string(EACCES), asOrdinaryUser, true, true},
        {"a folder that is not there", home + "/missing", qt_error_string(ENOENT), kAsItIs, true, true},
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.place);
        if (p.here)
            RefusedAtOnce(p.folder, p.reason, p.dialogRefuses, p.asWho);
    }
}

// A disk that fills while the file is written: the same box, with the system's reason, once the
// hourglass and the progress have gone; the file of the export before stays whole, nothing is
// left beside it, and the next save dialog opens where the last export went.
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
        const TSaid said = Run(c, file, [&before] {
            return std::make_shared<hvtest::TFileSizeLimit>(rlim_t(before.size() / 2));
        });
        EXPECT_EQ(said.errors.join("|").toStdString(),
                  hv::CannotBeWrittenText(file, qt_error_string(EFBIG)).toStdString());
        EXPECT_TRUE(said.others.isEmpty()) << said.others.join("|").toStdString();
        EXPECT_TRUE(boxes->busy.isEmpty()) << boxes->busy.join(", ").toStdString();
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(Listing(full), listing);
        ExpectNextDialogWhereTheLastWent(c);
    }
}
