// The main-window base: archive and its imports, the reminders, the exit question,
// the print commands, New and Open, and escaped exceptions.
#include "foundation/HVDataSet.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVErrorForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPanels.h"
#include "platform/ui/LinkService.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

// Registry key that holds the options and the reminder stamps.
const QString kOptions = "\\Software\\Halvoran\\RV3\\Options\\";

// Main form for tests. Construction runs FormCreate and destruction runs FormDestroyOnce, so
// options load and save around each instance. New-item requests are recorded instead of acted on,
// LoadOptions calls are counted, and tips read "tip N".
class TTestMain : public TfrmHVMain {
public:
    explicit TTestMain(QWidget *AOwner = nullptr) : TfrmHVMain(AOwner, "frmTestMain") {
        FormCreate();
    }
    ~TTestMain() override { FormDestroyOnce(); }
    void InvokeNewItem(int AIndex) override { newItems << AIndex; }
    void LoadOptions() override {
        TfrmHVMain::LoadOptions();
        ++loads;
    }
    QString GetTip(int ATipNumber) override { return QString("tip %1").arg(ATipNumber); }
    QList<int> newItems;
    int loads = 0;
};

// SetUp zeroes the startup pause and reports one printer. TearDown restores the printer counter
// and the default clock.
struct MainBase : ::testing::Test {
    void SetUp() override {
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
    }
    void TearDown() override {
        TfrmHVMain::SetPrinterCounter({});
        hv::setClock({});
    }

    // An exercise table of a few fields in a file of the data folder.
    static void Declare(hv::DataSet &t) {
        t.AddField("key", hv::FieldType::LargeInt);
        t.AddField("DateTime", hv::FieldType::DateTime);
        t.AddField("Sport", hv::FieldType::String, 32);
    }
    // Builds a form whose master table sits in exercises41.hvd in the data folder, with one Run
    // row per date and keys counting from 1. The table is saved before returning, so the file
    // matches it.
    std::unique_ptr<TTestMain> NewForm(const QList<TDateTime> &rows) {
        auto form = std::make_unique<TTestMain>();
        Declare(*form->cdsMaster);
        form->cdsMaster->SetFileName(GetDataFolder() + "exercises41.hvd");
        form->cdsMaster->CreateDataSet();
        int key = 1;
        for (TDateTime d : rows)
            form->cdsMaster->AppendRecord({qlonglong(key++), d, "Run"});
        form->cdsMaster->SaveToFile();
        return form;
    }
    // Reads the dates through a clone of t's cursor rather than moving t itself.
    static QList<TDateTime> Dates(hv::DataSet &t) {
        QList<TDateTime> out;
        hv::DataSet all;
        all.CloneCursor(t, true);
        for (all.First(); !all.Eof(); all.Next())
            out << all.FieldByName("DateTime")->AsDateTime();
        return out;
    }
    // Dates as stored in the file rather than in memory.
    static QList<TDateTime> FileDates(const QString &file) {
        hv::DataSet t;
        t.LoadFromFile(file);
        return Dates(t);
    }
};

// 13:00 on 1 March 2015 and a year before it, rounded (functions: the date routines are
// not ready while statics are initialised).
TDateTime Now13() { return EncodeDateTime(2015, 3, 1, 13, 0, 0, 0); }
// Now13 less 365 days is 1 March 2014 at 13:00, which rounds up to 2 March.
TDateTime Cutoff() { return EncodeDate(2014, 3, 2); }

} // namespace

TEST_F(MainBase, ArchiveCutoffRoundsToTheNearestDay) {
    EXPECT_EQ(TfrmHVMain::ArchiveCutoff(Now13(), 365), Cutoff());
    // At 11:00 the remainder is under half a day, so it rounds down to 1 March.
    EXPECT_EQ(TfrmHVMain::ArchiveCutoff(EncodeDateTime(2015, 3, 1, 11, 0, 0, 0), 365), EncodeDate(2014, 3, 1));
    // Exactly half a day goes to the even day number.
    const TDateTime half = 41700.5; // between days 41700 and 41701
    // 41700.5 rounds down to the even 41700, and 41701.5 rounds up to the even 41702.
    EXPECT_EQ(TfrmHVMain::ArchiveCutoff(half + 10, 10), 41700.0);
    EXPECT_EQ(TfrmHVMain::ArchiveCutoff(half + 11, 10), 41702.0);
}

TEST_F(MainBase, ArchiveMovesRowsBeforeTheCutoff) {
    hv::setClock([] { return Now13(); });
    // The row one second before the cutoff is archived; the row exactly at the cutoff stays.
    const TDateTime atCutoff = Cutoff(), secondBefore = IncSecond(Cutoff(), -1), old = EncodeDate(2010, 5, 5),
                    recent = EncodeDate(2015, 2, 1);
    auto form = NewForm({old, secondBefore, atCutoff, recent});
    Options.ArchiveDays = 365;
    Options.ArchiveAll = false;
    // A filter on the table does not keep filtered rows out of the archive.
    form->cdsMaster->SetFilter("Sport = 'Bike'");
    form->cdsMaster->SetFiltered(true);
    const QString archive = hvtest::homeDir() + "/old.hva";
    hvtest::dialogs().answerFiles({archive});
    // The save dialog is answered with old.hva, and the trigger runs the archive.
    form->actToolsArchive->trigger();

    // Both older rows are in the archive file, and only the two newer rows remain in the table.
    EXPECT_EQ(FileDates(archive), (QList<TDateTime>{old, secondBefore}));
    EXPECT_EQ(Dates(*form->cdsMaster), (QList<TDateTime>{atCutoff, recent}));
    EXPECT_TRUE(hvtest::dialogs().texts().filter("rror").isEmpty()) << "no message of its own";

    // And back again.
    form->actFilter->trigger();
    EXPECT_FALSE(form->cdsMaster->Filtered());
    EXPECT_TRUE(form->cdsMaster->Filter().isEmpty());
    hvtest::dialogs().answerFiles({archive});
    form->actImportArchive->trigger();
    EXPECT_EQ(form->cdsMaster->RecordCount(), 4);
    // The import is written to the table's file, not only held in memory.
    EXPECT_EQ(FileDates(form->cdsMaster->FileName()).size(), 4) << "written to its file";
}

TEST_F(MainBase, ArchiveAllEmptiesAndSavesTheTable) {
    hv::setClock([] { return Now13(); });
    auto form = NewForm({EncodeDate(2010, 1, 1), EncodeDate(2015, 2, 28), EncodeDate(2015, 3, 1)});
    Options.ArchiveAll = true;
    const QString archive = hvtest::homeDir() + "/all.hva";
    hvtest::dialogs().answerFiles({archive});
    // ArchiveAll moves every row whatever its date; the option is reset before the checks.
    form->actToolsArchiveExecute();
    Options.ArchiveAll = false;
    EXPECT_EQ(form->cdsMaster->RecordCount(), 0);
    EXPECT_TRUE(FileDates(form->cdsMaster->FileName()).isEmpty()) << "saved at once";
    EXPECT_EQ(FileDates(archive).size(), 3);
}

TEST_F(MainBase, FailedArchiveLosesNothing) {
    hv::setClock([] { return Now13(); });
    for (const bool all : {false, true}) {
        auto form = NewForm({EncodeDate(2010, 1, 1), EncodeDate(2011, 1, 1), EncodeDate(2015, 2, 28)});
        Options.ArchiveAll = all;
        Options.ArchiveDays = 365;
        hvtest::dialogs().answerFiles({hvtest::homeDir() + "/full.hva"});
        // The disk fills up while the archive is written.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tiny);
        bool failed = false;
        try {
            form->actToolsArchiveExecute();
        } catch (const std::exception &) {
            failed = true;
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        Options.ArchiveAll = false;
        // The exception reaches the caller, and neither the table nor its file has lost a row, in
        // both modes.
        EXPECT_TRUE(failed) << "the error goes on to the application";
        EXPECT_EQ(form->cdsMaster->RecordCount(), 3) << "all=" << all;
        EXPECT_EQ(FileDates(form->cdsMaster->FileName()).size(), 3);
    }
}

TEST_F(MainBase, ImportArchiveErrorKeepsPostedRowsAndSaysSo) {
    auto form = NewForm({EncodeDate(2015, 1, 1)});
    // An archive of another layout: its second row has a field the table lacks... every
    // row does, so the first insert fails and nothing is added.
    hv::DataSet other;
    other.AddField("key", hv::FieldType::LargeInt);
    other.AddField("Colour", hv::FieldType::String, 10);
    other.CreateDataSet();
    other.AppendRecord({qlonglong(9), "red"});
    const QString file = hvtest::homeDir() + "/other.hva";
    other.SaveToFile(file);
    hvtest::dialogs().answerFiles({file});
    form->actImportArchiveExecute();
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "The archive could not be imported due to an error.\n\rPlease contact Halvoran support for further help.");
    EXPECT_EQ(form->cdsMaster->RecordCount(), 1);
    // The failed insert is cancelled, leaving the table in Browse state.
    EXPECT_EQ(form->cdsMaster->State(), hv::DataSetState::Browse);
}

TEST_F(MainBase, PreviousVersionSkipsTheFilesLastField) {
    auto form = NewForm({});
    hv::DataSet previous;
    previous.AddField("key", hv::FieldType::LargeInt);
    previous.AddField("DateTime", hv::FieldType::DateTime);
    previous.AddField("Sport", hv::FieldType::String, 32); // last field: also in the table, not copied
    previous.CreateDataSet();
    previous.AppendRecord({qlonglong(5), EncodeDate(2005, 6, 7), "Swim"});
    previous.AppendRecord({qlonglong(6), EncodeDate(2005, 6, 8), "Bike"});
    const QString file = hvtest::homeDir() + "/Halvoran2005.bak";
    previous.SaveToFile(file);
    hvtest::dialogs().answerFiles({file});
    form->actImportPrevious->trigger();
    ASSERT_EQ(form->cdsMaster->RecordCount(), 2);
    form->cdsMaster->First();
    EXPECT_EQ(form->cdsMaster->FieldByName("key")->AsInteger(), 5);
    EXPECT_EQ(form->cdsMaster->FieldByName("DateTime")->AsDateTime(), EncodeDate(2005, 6, 7));
    EXPECT_TRUE(form->cdsMaster->FieldByName("Sport")->IsNull());
}

TEST_F(MainBase, RemindersComeAfterTheirPeriods) {
    struct Case {
        const char *value;
        bool backup;
        int daysOld;
        bool asks;
    };
    // The backup reminder asks after 31 days and the update reminder after 60. The day past each
    // limit asks; the limit itself does not.
    const Case cases[] = {
        {"BackupDays", true, 31, false}, {"BackupDays", true, 32, true},
        {"UpdateDays", false, 60, false}, {"UpdateDays", false, 61, true},
    };
    hv::setClock([] { return Now13(); });
    for (const Case &c : cases) {
        auto form = NewForm({});
        Options.Tips = false;
        Options.BackupReminder = c.backup;
        Options.UpdateReminder = !c.backup;
        int backups = 0, updates = 0;
        QObject::connect(form->actToolsBackup, &QAction::triggered, [&] { ++backups; });
        QObject::connect(form->actVersion, &QAction::triggered, [&] { ++updates; });
        const TDateTime stamp = Now13() - c.daysOld;
        RegWriteFloat(kOptions, c.value, stamp);
        hvtest::dialogs().shown.clear();
        // Every question is answered No, which re-stamps the value to now and runs no command.
        hvtest::dialogs().defaultAnswer.result = mrNo;
        form->timTipTimer();
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.daysOld));
        EXPECT_EQ(hvtest::dialogs().shown.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(hvtest::dialogs().lastText(), c.backup ? "Reminder : Would you like to backup your data and settings?"
                                                            : "Reminder : Would you like to check for new updates?");
        }
        EXPECT_EQ(RegReadFloat(kOptions, c.value, 0), c.asks ? Now13() : stamp) << "\"No\" re-stamps";
        EXPECT_EQ(backups + updates, 0);
    }

    // A first run only stamps; "Yes" runs the command.
    auto form = NewForm({});
    Options.Tips = false;
    Options.BackupReminder = true;
    Options.UpdateReminder = true;
    // A zero backup stamp counts as a first run and is only stamped to now. The 100-day-old update
    // stamp asks, and Yes triggers actVersion.
    RegWriteFloat(kOptions, "BackupDays", 0);
    RegWriteFloat(kOptions, "UpdateDays", Now13() - 100);
    int updates = 0;
    QObject::connect(form->actVersion, &QAction::triggered, [&] { ++updates; });
    hvtest::dialogs().shown.clear();
    hvtest::dialogs().defaultAnswer.result = mrYes;
    form->timTipTimer();
    EXPECT_EQ(RegReadFloat(kOptions, "BackupDays", 0), Now13());
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(MainBase, ExitQuestionFollowsTheOption) {
    auto form = NewForm({});
    form->show();
    Options.ConfirmExit = true;
    // With ConfirmExit on, the exit command asks, and No keeps the window shown.
    hvtest::dialogs().answer(mrNo);
    form->actExit->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(hvtest::dialogs().lastText(), "Exit now?");
    hvtest::dialogs().answer(mrYes);
    form->close();
    EXPECT_FALSE(form->isVisible());

    form->show();
    // With the option off, closing never asks.
    Options.ConfirmExit = false;
    hvtest::dialogs().shown.clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << "never asks";
}

TEST_F(MainBase, PrintCommandsNeedNoInstalledPrinterSinceAPdfFileIsOne) {
    for (const int printers : {0, 2}) {
        // With either none or two printers installed, each print action is enabled.
        TfrmHVMain::SetPrinterCounter([printers] { return printers; });
        TTestMain form;
        for (QAction *a : {form.actPrint, form.actPrintPreview, form.actPrintSetup})
            EXPECT_TRUE(a->isEnabled()) << printers << " printers: " << a->objectName().toStdString();
    }
}

TEST_F(MainBase, OptionsLoadOnCreateAndSaveOnDestroy) {
    // Toolbar off and ConfirmExit on in the registry must show in the form and in the global
    // Options once the form is created.
    RegWriteBool(kOptions, "Toolbar", false);
    RegWriteBool(kOptions, "ConfirmExit", true);
    {
        TTestMain form;
        EXPECT_EQ(form.loads, 1) << "the override is reached";
        EXPECT_FALSE(form.actViewToolbar->isChecked());
        EXPECT_TRUE(form.actViewStatusBar->isChecked());
        EXPECT_TRUE(Options.ConfirmExit);
        // The qualified call bypasses the override, so the base GetTip gives "[Not Set]".
        EXPECT_EQ(form.TfrmHVMain::GetTip(3), "[Not Set]");
        Options.ArchiveDays = 77;
    }
    // ArchiveDays set during the form's life is saved when the form is destroyed.
    EXPECT_EQ(RegReadInteger(kOptions, "ArchiveDays", 0), 77);
    // Reloads the global Options from the registry after the test's changes.
    Options.LoadFromRegistry();
}

namespace {
// Maintenance form that records each entry call it receives in a static list and schedules its own
// deletion.
class TRecordingEditor : public TfrmHVMaintenance {
public:
    using TfrmHVMaintenance::TfrmHVMaintenance;
    void NewEntry(const QString &AFavourite) override { calls() << "new:" + AFavourite; deleteLater(); }
    void OpenEntry() override { calls() << "open"; deleteLater(); }
    static QStringList &calls() {
        static QStringList c;
        return c;
    }
};
} // namespace

TEST_F(MainBase, NewAndOpenGoThroughTheEditorClass) {
    auto saved = MaintenanceFormClass();
    // The editor class is swapped in for New and Open, and the old one is restored before any
    // check.
    MaintenanceFormClass() = MaintenanceClassOf<TRecordingEditor>();
    TRecordingEditor::calls().clear();
    auto form = NewForm({});
    form->actNew->trigger();
    form->actOpen->trigger();
    MaintenanceFormClass() = saved;
    // New passes an empty favourite.
    EXPECT_EQ(TRecordingEditor::calls(), (QStringList{"new:", "open"}));
    EXPECT_EQ(ApplicationMainForm, form.get());
    // Exports without a grid do nothing.
    form->actExportXML->trigger();
    form->actExportExcel->trigger();
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST_F(MainBase, EscapedExceptionsReachTheHandler) {
    // Without a handler: the platform's message.
    SetApplicationExceptionHandler({});
    // With no handler set, the exception's what() text is shown.
    HandleApplicationException(nullptr, std::make_exception_ptr(std::runtime_error("plain failure")));
    EXPECT_EQ(hvtest::dialogs().lastText(), "plain failure");

    QStringList seen;
    SetApplicationExceptionHandler([&](QObject *, const std::exception &e) { seen << QString::fromUtf8(e.what()); });
    HandleApplicationException(nullptr, std::make_exception_ptr(std::logic_error("first")));
    // An exception not derived from std::exception reaches the handler as "Unknown error".
    HandleApplicationException(nullptr, std::make_exception_ptr(42));
    EXPECT_EQ(seen, (QStringList{"first", "Unknown error"}));

    // A handler that fails itself does not bring the program down here.
    SetApplicationExceptionHandler([](QObject *, const std::exception &) { throw std::runtime_error("again"); });
    // The handler's own throw must not escape HandleApplicationException.
    HandleApplicationException(nullptr, std::make_exception_ptr(std::runtime_error("x")));
    SetApplicationExceptionHandler({});
}

TEST_F(MainBase, TipOfTheDayAtStartupShowsTheMainFormsTips) {
    auto form = NewForm({});
    Options.Tips = true;
    Options.BackupReminder = false;
    Options.UpdateReminder = false;
    QString shown;
    // Every modal dialog is answered OK, and a tips dialog's text is kept.
    SetModalRunner([&](QDialog *AForm) {
        if (auto *tips = qobject_cast<TfrmHVTips *>(AForm))
            shown = tips->lblTip->text();
        return int(mrOk);
    });
    form->timTip->start();
    form->timTipTimer();
    SetModalRunner({});
    // The timer is stopped after one run.
    EXPECT_FALSE(form->timTip->isActive()) << "one shot";
    EXPECT_TRUE(shown.startsWith("tip ")) << shown.toStdString();
    Options.Tips = false;
    shown.clear();
    // With tips turned off, the timer handler shows nothing.
    form->timTipTimer();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(MainBase, EscapedExceptionShowsTheErrorFormWhichEndsTheProgram) {
    auto form = NewForm({});
    form->show();
    int ended = 0;
    // The terminator only counts calls instead of ending the process.
    SetApplicationTerminator([&] { ++ended; });
    QString report;
    SetModalRunner([&](QDialog *AForm) {
        AForm->show();
        if (auto *f = qobject_cast<TfrmHVError *>(AForm)) {
            report = f->lblErrorMessage->Text();
            // The error form's report ends with the exception text on its own line, and btnCancel2
            // closes the form.
            f->btnCancel2->click();
        }
        return AForm->result();
    });
    HandleApplicationException(form.get(), std::make_exception_ptr(std::runtime_error("Disk not ready")));
    SetModalRunner({});
    SetApplicationTerminator({});
    EXPECT_TRUE(report.endsWith("\nDisk not ready")) << report.toStdString();
    // Closing the error form ends the program exactly once.
    EXPECT_EQ(ended, 1);
}

TEST_F(MainBase, HelpCommandsOpenTheirWindowsAndTheWebSite) {
    auto form = NewForm({});
    QStringList opened;
    SetModalRunner([&](QDialog *AForm) {
        opened << QString::fromLatin1(AForm->metaObject()->className());
        return int(mrCancel);
    });
    form->actHelpComment->trigger();
    form->actHelpAbout->trigger();
    SetModalRunner({});
    // Each help command opens its own dialog class.
    EXPECT_EQ(opened, (QStringList{"TfrmHVComments", "TfrmHVAbout"}));

    QList<QUrl> links;
    hv::setLinkOpener([&](const QUrl &u) {
        links << u;
        return true;
    });
    // Without a WebSite value the default site opens; once a value is written, it is used instead.
    form->actHelpWeb->trigger();
    RegWriteString("\\Software\\Halvoran\\RV3\\Maker", "WebSite", "https://example.org/runvale");
    form->actHelpWeb->trigger();
    hv::setLinkOpener({});
    EXPECT_EQ(links, (QList<QUrl>{QUrl("https://www.halvoran.com"), QUrl("https://example.org/runvale")}));
}

// An archive named without an extension is written as .hva, the extension both archive
// dialogs list, in the folder they open first: the data folder. A .bak file the user picks
// by its name is still read.
TEST_F(MainBase, AnArchiveSavedAsBackupIsBackupHvaAndListedForRestore) {
    hv::setClock([] { return Now13(); });
    auto form = NewForm({EncodeDate(2010, 5, 5), EncodeDate(2011, 6, 6)});
    Options.ArchiveDays = 365;
    Options.ArchiveAll = false;
    const QString data = GetDataFolder();
    // The archive is named backup with no extension. The save dialog must start in the data
    // folder, and the file must be given .hva.
    hvtest::dialogs().answerFiles({data + "backup"});
    form->actToolsArchive->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    const hv::DialogRequest save = hvtest::dialogs().shown.at(0);
    EXPECT_EQ(save.kind, hv::DialogRequest::SaveFile);
    EXPECT_EQ(QDir(save.initialDir), QDir(data)) << "never the folder the program started from";
    EXPECT_TRUE(QFile::exists(data + "backup.hva"));
    EXPECT_FALSE(QFile::exists(data + "backup.bak"));
    EXPECT_EQ(form->cdsMaster->RecordCount(), 0);

    // The restore dialog opens in the same folder and its filter lists the archive.
    hvtest::dialogs().answerFiles({data + "backup.hva"});
    form->actImportArchive->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
    const hv::DialogRequest open = hvtest::dialogs().shown.at(1);
    EXPECT_EQ(open.kind, hv::DialogRequest::OpenFile);
    EXPECT_EQ(QDir(open.initialDir), QDir(data));
    // The pattern after the first | in the filter must list backup.hva in the dialog's folder.
    const QString pattern = open.filter.section('|', 1, 1);
    EXPECT_TRUE(QDir(open.initialDir).entryList({pattern}, QDir::Files).contains("backup.hva")) << pattern.toStdString();
    EXPECT_EQ(form->cdsMaster->RecordCount(), 2);

    // An archive of the earlier extension, picked by its name.
    ASSERT_TRUE(QFile::copy(data + "backup.hva", data + "older.bak"));
    hvtest::dialogs().answerFiles({data + "older.bak"});
    form->actImportArchive->trigger();
    EXPECT_EQ(form->cdsMaster->RecordCount(), 4);
    EXPECT_TRUE(hvtest::dialogs().texts().filter("could not").isEmpty());
}

TEST_F(MainBase, TheWebSiteWithoutABrowserSaysWhy) {
    auto form = NewForm({});
    // A link opener that fails makes the command say that no browser was found.
    hv::setLinkOpener([](const QUrl &) { return false; });
    form->actHelpWeb->trigger();
    hv::setLinkOpener({});
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "Halvoran on the Web could not be shown: no web browser was found to open https://www.halvoran.com.");
}
