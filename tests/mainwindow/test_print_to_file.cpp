// Every print of the window the program installs, answered in the print dialog with a PDF file:
// a print that works writes the whole document; one that cannot write (a disk that fills) keeps
// the file that was there byte for byte, leaves nothing beside it, and says in a box which
// file and why, as the exports do.
#include "InstalledLog.h"
#include "dialogs/Form_Goal.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVReportPreview.h"
#include "planner/HVWeeklyReport.h"
#include "platform/ui/WritableFile.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <cerrno>
#include <functional>
#include <memory>

namespace printtofile {

const QFile::Permissions kMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
const QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                     QFile::ExeOther;

QByteArray ReadBytes(const QString &AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A whole PDF: its header, and its end mark last.
bool WholePdf(const QByteArray &ABytes) {
    return ABytes.startsWith("%PDF-") && ABytes.trimmed().endsWith("%%EOF");
}

// Lets every box through to the script; the first error box ends the full disk, so that what
// the program writes after it (its settings) writes as ever.
struct TEndsFullDiskAtBox : hv::DialogService {
    std::shared_ptr<void> *limit = nullptr;
    hv::DialogAnswer ask(const hv::DialogRequest &ARequest) override {
        if (limit && ARequest.kind == hv::DialogRequest::Message && ARequest.dlgType == mtError)
            limit->reset();
        return hvtest::dialogs().ask(ARequest);
    }
};

// A print command: on its page, how it is given.
struct TPrintCommand {
    const char *what;
    THVActivePage page;
    std::function<void()> run;
    const char *file;
};

struct PrintToFile : installedlog::InstalledLog {
    PrintToFile() : InstalledLog(EncodeDateTime(2016, 1, 20, 10, 0, 0, 0)) {}
    std::shared_ptr<TEndsFullDiskAtBox> boxes = std::make_shared<TEndsFullDiskAtBox>();
    QString printTo;             // the file the print dialog answers
    rlim_t fullAt = 0;           // where not 0: the disk is full past this size while printing
    std::shared_ptr<void> limit;
    int printDialogs = 0;
    QString good;                // where each command has printed once

    void SetUp() override {
        InstalledLog::SetUp();
        boxes->limit = &limit;
        hv::setDialogService(boxes);
        // The print dialog answers with the PDF file; the preview and a season goal print from
        // their Print command; the weekly report prints once its page is there.
        SetModalRunner([this](QDialog *AForm) {
            if (auto *dialog = qobject_cast<QPrintDialog *>(AForm)) {
                ++printDialogs;
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(printTo);
                if (fullAt > 0)
                    limit = std::make_shared<hvtest::TFileSizeLimit>(fullAt);
                return int(QDialog::Accepted);
            }
            if (auto *preview = qobject_cast<TrepHVPreview *>(AForm)) {
                preview->dxmPrint->trigger();
                return int(mrCancel);
            }
            if (auto *goal = qobject_cast<TfrmGoal *>(AForm)) {
                goal->dxmPrintSets->trigger();
                return int(mrCancel);
            }
            if (auto *report = qobject_cast<THVWeeklyReport *>(AForm)) {
                QPointer<THVWeeklyReport> alive(report);
                report->show();
                EXPECT_TRUE(hvtest::waitUntil([report] { return report->PageLoaded(); }, "the weekly report's page"));
                report->dxmPrint->trigger();
                if (alive && alive->isVisible())
                    alive->dxmCloseReport->trigger();
                return int(mrCancel);
            }
            return int(mrCancel);
        });
    }
    void TearDown() override {
        limit.reset();
        SetModalRunner({});
        hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
        InstalledLog::TearDown();
    }

    std::vector<TPrintCommand> Commands() {
        TfrmMain *f = form;
        const auto trigger = [f](QAction *TfrmMain::*AAction) { return [f, AAction] { (f->*AAction)->trigger(); }; };
        // The exercise editor, printed from its Print command and closed.
        const auto sets = [f] {
            hvtest::whenShown<TfrmMaintenance>([](TfrmMaintenance &AEditor) {
                AEditor.dxmPrintSets->trigger();
                AEditor.dxmClose->trigger();
            });
            f->InvokeNewItem(0);
        };
        return {
            {"the training chart", apChart, trigger(&TfrmMain::actPrint), "chart.pdf"},
            {"the training chart from its preview", apChart, trigger(&TfrmMain::actPrintPreview), "preview.pdf"},
            {"the log", apLog, trigger(&TfrmMain::actPrint), "log.pdf"},
            {"the calendar", apPlanner, trigger(&TfrmMain::actPrint), "calendar.pdf"},
            {"the help page", apHelp, trigger(&TfrmMain::actPrint), "help.pdf"},
            {"the weekly report", apPlanner, trigger(&TfrmMain::actWeeklyReport), "week.pdf"},
            {"a season goal", apGoal, trigger(&TfrmMain::actOpen), "goal.pdf"},
            {"an exercise's sets", apLog, sets, "sets.pdf"},
        };
    }

    // Runs the command printing to AFile; the error boxes it showed, and any other.
    struct TSaid {
        QStringList errors, others;
    };
    TSaid Run(const TPrintCommand &ACommand, const QString &AFile) {
        form->SetActivePage(ACommand.page);
        QApplication::processEvents();
        form->actListUpdate();
        printTo = AFile;
        printDialogs = 0;
        hvtest::dialogs().shown.clear();
        EXPECT_NO_THROW(ACommand.run());
        limit.reset();
        EXPECT_EQ(printDialogs, 1);
        TSaid said;
        for (const hv::DialogRequest &r : hvtest::dialogs().shown)
            if (r.kind == hv::DialogRequest::Message)
                (r.dlgType == mtError ? said.errors : said.others) << r.text;
        return said;
    }

    // The window, a goal to print, and every command printed once to a folder that takes files.
    void Start() {
        Create();
        dm->cdsGoals->AppendRecord({"Ann", "10 km under 45 minutes", 1, EncodeDate(2016, 4, 10), QString()});
        Show();
        good = hvtest::homeDir() + "/good";
        ASSERT_TRUE(QDir().mkpath(good));
        for (const TPrintCommand &c : Commands()) {
            SCOPED_TRACE(c.what);
            const TSaid said = Run(c, good + "/" + c.file);
            EXPECT_TRUE(said.errors.isEmpty()) << said.errors.join("|").toStdString();
            EXPECT_TRUE(said.others.isEmpty()) << said.others.join("|").toStdString();
            EXPECT_TRUE(WholePdf(ReadBytes(good + "/" + c.file)));
        }
    }
    static QStringList Listing(const QString &AFolder) {
        return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};


// Over a file of an earlier print, on a disk that fills while the new one is written: the file
// stays byte for byte, nothing is left beside it, and the box names it with the system's reason,
// with no other box. With room again the same print replaces it whole.
TEST_F(PrintToFile, ADiskThatFillsKeepsTheFileBeforeAndSaysWhichAndWhy) {
    Start();
    const QString full = hvtest::homeDir() + "/full";
    ASSERT_TRUE(QDir().mkpath(full));
    for (const TPrintCommand &c : Commands()) {
        SCOPED_TRACE(c.what);
        const QString file = full + "/" + c.file;
        // An earlier print of its own, told apart by a line at its end, with a mode of its own.
        {
            QFile earlier(file);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(ReadBytes(good + "/" + c.file) + "% the earlier print\n");
        }
        ASSERT_TRUE(QFile::setPermissions(file, kMode));
        const QByteArray before = ReadBytes(file);
        ASSERT_GT(before.size(), 1000);
        const QStringList listing = Listing(full);

        fullAt = rlim_t(before.size() / 2);
        const TSaid said = Run(c, file);
        fullAt = 0;
        EXPECT_EQ(said.errors.join("|").toStdString(),
                  hv::CannotBeWrittenText(file, qt_error_string(EFBIG)).toStdString());
        EXPECT_TRUE(said.others.isEmpty()) << said.others.join("|").toStdString();
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(Listing(full), listing);

        const TSaid again = Run(c, file);
        EXPECT_TRUE(again.errors.isEmpty()) << again.errors.join("|").toStdString();
        EXPECT_TRUE(WholePdf(ReadBytes(file)));
        EXPECT_EQ(QFile::permissions(file) & kModeBits, kMode);
        EXPECT_EQ(Listing(full), listing);
    }
}

} // namespace printtofile
