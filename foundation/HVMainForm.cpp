/*
 * The main window: it builds its actions, file dialogs and tip timer, loads and saves the options,
 * and runs the archive and import commands on the master table. cdsMaster is either a table the
 * form owns (FOwnMaster) or one handed in through SetMasterTable. cdsArchive is a scratch table
 * made anew by NewArchiveBuffer before each archive or import. Exceptions that escape an event
 * handler reach THVApplication::notify, which passes them to HandleApplicationException; that
 * calls the handler FormCreate installs and FormDestroy clears. FormDestroy runs once, from
 * whichever of DeferredDelete and the destructor comes first.
 */
#include "foundation/HVMainForm.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVGrid.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVUtilities.h"
#include "foundation/Unit_SingleInstance.h"
#include "platform/registry/Registry.h"
#include "platform/ui/LinkService.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#if __has_include("foundation/HVErrorForm.h")
#include "foundation/HVErrorForm.h"
// Defined only where the error form's header exists; ApplicationException then hands errors to
// that form, and otherwise shows a message and ends the event loop.
#define HV_HAVE_ERROR_FORM 1
#endif
#if __has_include("foundation/HVCommentsForm.h")
#include "foundation/HVCommentsForm.h"
#define HV_HAVE_COMMENTS_FORM 1
#endif
#if __has_include("foundation/HVAboutForm.h")
#include "foundation/HVAboutForm.h"
#define HV_HAVE_ABOUT_FORM 1
#endif
#if __has_include("foundation/HVSettingsForm.h")
#include "foundation/HVSettingsForm.h"
#define HV_HAVE_SETTINGS_FORM 1
#endif
#if __has_include("foundation/HVTipsForm.h")
#include "foundation/HVTipsForm.h"
#define HV_HAVE_TIPS_FORM 1
#endif

namespace {

// The registry key under which the toolbar and status bar states and the reminder stamps are read
// and written.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// An empty function means PrinterCount asks Qt for the installed printers; SetPrinterCounter puts
// another count in its place.
std::function<int()> &printerCounter() {
    static std::function<int()> counter;
    return counter;
}

// Where the print dialog can print: the installed printers and a PDF file, which it always
// offers, so every desktop can print.
int PrintDestinations() { return TfrmHVMain::PrinterCount() + 1; }

// Restores the cursor however the command ends.
struct HourGlass {
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

// Enables the table's controls however the command ends.
struct ControlsOff {
    hv::DataSet *table;
    // The table must not be null. The destructor also runs when an exception leaves the command,
    // so the controls come back even when an archive fails halfway.
    explicit ControlsOff(hv::DataSet *t) : table(t) { table->DisableControls(); }
    ~ControlsOff() { table->EnableControls(); }
};

// Copies the values of the fields of ASource whose names AMaster has, in ASource's order,
// up to ACount fields.
void CopyFieldsByName(hv::DataSet &ASource, hv::DataSet &AMaster, int ACount) {
    // Source fields are taken by position, so ACount must not exceed ASource's field count; with
    // ACount 0 or less nothing is copied. Each copied field is looked up in AMaster by its name.
    for (int i = 0; i < ACount; ++i) {
        hv::Field *from = ASource.Fields(i);
        AMaster.FieldByName(from->FieldName())->SetValue(from->Value());
    }
}

} // namespace

// ---- construction -------------------------------------------------------------------------

TfrmHVMain::TfrmHVMain(QWidget *AOwner, const QString &AName) : TfrmHVBase(AOwner, AName) {
    setWindowTitle(QStringLiteral("Log"));
    resize(659, 402);
    setWindowFlags(Qt::Window);

    // Each hint is "tool tip|status tip"; NewAction splits it at the bar.
    actNew = NewAction("actNew", "&New", "New|New", QKeySequence(QStringLiteral("Ctrl+N")));
    actOpen = NewAction("actOpen", "&Open", "Open|Open", QKeySequence(QStringLiteral("Ctrl+O")));
    actSave = NewAction("actSave", "&Save", "Save|Save", QKeySequence(QStringLiteral("Ctrl+S")));
    actDelete = NewAction("actDelete", "&Delete", "Delete|Delete", QKeySequence(QStringLiteral("Ctrl+D")));
    actPrint = NewAction("actPrint", "&Print", "Print|Print", QKeySequence(QStringLiteral("Ctrl+P")));
    actPrintPreview = NewAction("actPrintPreview", "Print Pre&view...", "Print Preview|Print Preview");
    actPrintSetup = NewAction("actPrintSetup", "Print &Setup...", "Printer Setup|Printer Setup");
    actExit = NewAction("actExit", "E&xit", "Exit|Exit");
    actHelp = NewAction("actHelp", "Pomvex &Help", "Help|Help");
    actHelp->setEnabled(false);
    actVersion = NewAction("actVersion", "Check for &Updates",
                           "Check for a newer version of the Runvale|Check online for a newer version of the Runvale ");
    actExport = NewAction("actExport", "&Export", "Export|Export");
    actExportXML = NewAction("actExportXML", "&XML...", "Export to XML|Export to XML");
    actExportHTML = NewAction("actExportHTML", "&HTML...", "Export to HTML|Export to HTML");
    actExportText = NewAction("actExportText", "&Text...", QString());
    actExportExcel = NewAction("actExportExcel", "&Excel...", QString());
    actExportBitmap = NewAction("actExportBitmap", "&Bitmap...", "Export to Bitmap|Export to Bitmap");
    actExportMetafile = NewAction("actExportMetafile", "&Metafile...", "Export to Windows Metafile|Export to Windows Metafile");
    actImportArchive = NewAction("actImportArchive", "&Archive...", "Import Archive|Import Archive");
    actImportBackup = NewAction("actImportBackup", "&Backup...", "Import Backup|Import Backup");
    actImportPrevious = NewAction("actImportPrevious", "&Previous Version...", "Import Previous Version|Import Previous Version");
    actViewGrid = NewAction("actViewGrid", "Gri&d", "Show Grid|Show Grid", QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    actViewGraph = NewAction("actViewGraph", "&Graph", "Show Graph|Show Graph", QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    actViewToolbar = NewAction("actViewToolbar", "&Toolbar", "Toolbar|Toolbar");
    actViewStatusBar = NewAction("actViewStatusBar", "Status &Bar", "Status Bar|Status Bar");
    // Both start checked; LoadOptions then sets them from the registry, with true where nothing is
    // stored.
    for (QAction *a : {actViewToolbar, actViewStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    actViewExpand = NewAction("actViewExpand", "&Expand Log Group", "Expand Log Group|Expand Log Group");
    actViewCollapse = NewAction("actViewCollapse", "Coll&apse Log Group", "Collapse Log Group|Collapse Log Group");
    actViewZoomIn = NewAction("actViewZoomIn", "Zoom &in to Chart ", "Zoom in to Chart|Zoom in to Chart",
                              QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    actViewZoomOut = NewAction("actViewZoomOut", "Zoom &out of Chart", "Zoom out of Chart|Zoom out of Chart",
                               QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    actToolsGraphOptions = NewAction("actToolsGraphOptions", "&Graph Options...", "Graph Options|Graph Options");
    actToolsSettings = NewAction("actToolsSettings", "&Settings...", "Settings|Settings");
    actToolsOptions = NewAction("actToolsOptions", "&Options...", "Options|Options");
    actToolsCustomise = NewAction("actToolsCustomise", "&Customise...", "Customise|Customise");
    actToolsArchive = NewAction("actToolsArchive", "&Archive...", "Archive|Archive");
    actToolsBackup = NewAction("actToolsBackup", "&Backup...", "Backup|Backup");
    actHelpWeb = NewAction("actHelpWeb", "Halvoran on the &Web", "Halvoran on the Web|Halvoran on the Web");
    actHelpComment = NewAction("actHelpComment", "&Send a Comment", "Send a Comment|Send a Comment");
    actHelpAbout = NewAction("actHelpAbout", "&About...", "About|About");
    actFilter = NewAction("actFilter", "Remove Filter", "Remove Filter|Remove Filter");
    actFilterActive = NewAction("actFilterActive", "Toggle Filter", "Toggle Filter|Toggle Filter");

    connect(actNew, &QAction::triggered, this, &TfrmHVMain::actNewExecute);
    connect(actOpen, &QAction::triggered, this, &TfrmHVMain::actOpenExecute);
    connect(actSave, &QAction::triggered, this, &TfrmHVMain::actSaveExecute);
    connect(actExit, &QAction::triggered, this, &TfrmHVMain::actExitExecute);
    connect(actHelp, &QAction::triggered, this, &TfrmHVMain::actHelpExecute);
    connect(actExportXML, &QAction::triggered, this, &TfrmHVMain::actExportXMLExecute);
    connect(actExportHTML, &QAction::triggered, this, &TfrmHVMain::actExportHTMLExecute);
    connect(actExportText, &QAction::triggered, this, &TfrmHVMain::actExportTextExecute);
    connect(actExportExcel, &QAction::triggered, this, &TfrmHVMain::actExportExcelExecute);
    connect(actImportArchive, &QAction::triggered, this, &TfrmHVMain::actImportArchiveExecute);
    connect(actImportPrevious, &QAction::triggered, this, &TfrmHVMain::actImportPreviousExecute);
    connect(actToolsSettings, &QAction::triggered, this, &TfrmHVMain::actToolsSettingsExecute);
    connect(actToolsArchive, &QAction::triggered, this, &TfrmHVMain::actToolsArchiveExecute);
    connect(actHelpWeb, &QAction::triggered, this, &TfrmHVMain::actHelpWebExecute);
    connect(actHelpComment, &QAction::triggered, this, &TfrmHVMain::actHelpCommentExecute);
    connect(actHelpAbout, &QAction::triggered, this, &TfrmHVMain::actHelpAboutExecute);
    connect(actFilter, &QAction::triggered, this, &TfrmHVMain::actFilterExecute);

    // Until SetMasterTable is given another table, the form works on a table of its own.
    // NewArchiveBuffer deletes the old cdsArchive first, so that member must start null or valid.
    FOwnMaster = new THVDataSet(this);
    FOwnMaster->SetName(QStringLiteral("cdsMaster"));
    cdsMaster = FOwnMaster;
    NewArchiveBuffer();

    dlgSave.Title = QStringLiteral("Archive");
    dlgSave.Filter = QStringLiteral("Archive (*.hva)|*.hva");
    // An archive is written as .hva, the extension both dialogs list; a .bak file a user
    // picks by name is still read as it is.
    dlgSave.DefaultExt = QStringLiteral("hva");
    dlgOpen.Title = QStringLiteral("Restore from Archive");
    dlgOpen.Filter = QStringLiteral("Archive (*.hva)|*.hva");
    dlgOpen.DefaultExt = QStringLiteral("hva");
    dlgPrevious.Title = QStringLiteral("Import Previous Version");
    dlgPrevious.FileName = QStringLiteral("Halvoran*.bak");
    dlgPrevious.Filter = QStringLiteral("Halvoran Stride Backup (*.bak)|*.bak");
    dlgPrevious.DefaultExt = QStringLiteral("bak");
    dlgSaveBackup.Title = QStringLiteral("Backup");
    dlgSaveBackup.Filter = QStringLiteral("Backup (*.hvb)|*.hvb");
    dlgSaveBackup.DefaultExt = QStringLiteral("hvb");
    dlgOpenBackup.Title = QStringLiteral("Restore from Backup");
    dlgOpenBackup.Filter = QStringLiteral("Backup (*.hvb)|*.hvb");
    dlgOpenBackup.DefaultExt = QStringLiteral("bak");

    // Once started, it fires a single time after 1.5 seconds and runs timTipTimer.
    timTip = new QTimer(this);
    timTip->setObjectName(QStringLiteral("timTip"));
    timTip->setSingleShot(true);
    timTip->setInterval(1500);
    connect(timTip, &QTimer::timeout, this, [this] { timTipTimer(); });

    // closeEvent quits the application only while this form is the registered main form; the
    // destructor clears the registration only if it still points here.
    ApplicationMainForm = this;
    SetMainFormForCapture(this);
#ifdef HV_HAVE_TIPS_FORM
    // The tips window asks the main form for its tips.
    SetTipSource([this](int ATipNumber) { return this->GetTip(ATipNumber); });
#endif
}

TfrmHVMain::~TfrmHVMain() {
    // FormDestroy may already have run on DeferredDelete; FormDestroyOnce keeps the options from
    // being saved twice.
    FormDestroyOnce();
    if (ApplicationMainForm == this)
        ApplicationMainForm = nullptr;
    SetMainFormForCapture(nullptr);
#ifdef HV_HAVE_TIPS_FORM
    SetTipSource({});
#endif
    SavePlacementOnce();
}

// The part of AHint before the first '|' becomes the tool tip and the rest the status tip; without
// a bar both get the whole hint, and an empty hint sets neither. An action with a shortcut is also
// added to the form, so its key works while the window has focus. Every action goes into actList.
QAction *TfrmHVMain::NewAction(const char *AName, const QString &ACaption, const QString &AHint,
                               const QKeySequence &AShortcut) {
    QAction *a = new QAction(ACaption, this);
    a->setObjectName(QString::fromLatin1(AName));
    if (!AHint.isEmpty()) {
        const int bar = AHint.indexOf(QLatin1Char('|'));
        a->setToolTip(bar < 0 ? AHint : AHint.left(bar));
        a->setStatusTip(bar < 0 ? AHint : AHint.mid(bar + 1));
    }
    if (!AShortcut.isEmpty()) {
        a->setShortcut(AShortcut);
        addAction(a);
    }
    actList->addAction(a);
    return a;
}

// A null table, or the one already in use, changes nothing. The owned table is saved, closed and
// deleted only on the first switch; later calls only move the pointer.
void TfrmHVMain::SetMasterTable(THVDataSet *ATable) {
    if (!ATable || ATable == cdsMaster)
        return;
    cdsMaster = ATable;
    if (FOwnMaster) {
        FOwnMaster->CloseAndSave();
        delete FOwnMaster;
        FOwnMaster = nullptr;
    }
}

// Every archive or import starts from an empty table with no fields; the previous buffer and its
// rows are gone.
void TfrmHVMain::NewArchiveBuffer() {
    delete cdsArchive;
    cdsArchive = new THVDataSet(this);
    cdsArchive->SetName(QStringLiteral("cdsArchive"));
}

// ---- options ---------------------------------------------------------------------------------

int &TfrmHVMain::StartupPause() {
    // A reference to a static, 1000 ms unless set; setting it to 0 or less skips the pause in
    // FormCreate.
    static int pause = 1000;
    return pause;
}

void TfrmHVMain::SetPrinterCounter(std::function<int()> ACounter) { printerCounter() = std::move(ACounter); }

// An installed counter wins over the system's list of printers.
int TfrmHVMain::PrinterCount() {
    if (printerCounter())
        return printerCounter()();
    return int(QPrinterInfo::availablePrinterNames().size());
}

// The pause blocks the GUI thread. Because PrintDestinations adds one for the PDF file, a count of
// 0 printers still gives 1, and the print actions stay enabled. The three print actions share a
// single enabled state.
void TfrmHVMain::FormCreate() {
    TfrmHVBase::FormCreate();
    OptionsTabIndex = 0;
    // The splash stays up meanwhile.
    if (StartupPause() > 0)
        QThread::msleep(ulong(StartupPause()));
    LoadOptions();
    actPrint->setEnabled(PrintDestinations() > 0);
    actPrintPreview->setEnabled(actPrint->isEnabled());
    actPrintSetup->setEnabled(actPrint->isEnabled());
    SetApplicationExceptionHandler([this](QObject *Sender, const std::exception &E) { ApplicationException(Sender, E); });
}

// The fade reader captures nothing and reads Options.Fade each time it is called, so a later
// change to Options takes effect without a new registry read.
void TfrmHVMain::LoadOptions() {
    Options.LoadFromRegistry();
    // Popups and forms fade by the record from now on, not by a registry read each time.
    SetFadeOptionReader([] { return Options.Fade; });
    actViewToolbar->setChecked(hv::ReadStateBool(kOptionsKey, QStringLiteral("Toolbar"), true));
    actViewStatusBar->setChecked(hv::ReadStateBool(kOptionsKey, QStringLiteral("StatusBar"), true));
}

void TfrmHVMain::SaveOptions() { Options.SaveToRegistry(); }

QString TfrmHVMain::GetTip(int) { return QStringLiteral("[Not Set]"); }

// FDestroyed makes repeated calls return at once; the first call runs FormDestroy.
void TfrmHVMain::FormDestroyOnce() {
    if (FDestroyed)
        return;
    FDestroyed = true;
    FormDestroy();
}

// Once the handler is cleared, HandleApplicationException falls back to a plain message box.
void TfrmHVMain::FormDestroy() {
    try {
        SaveOptions();
    } catch (...) {
        // The window goes whatever the settings store says.
    }
    SetApplicationExceptionHandler({});
    TfrmHVBase::FormDestroy();
}

// Runs the destroy steps before the deferred deletion goes ahead; the destructor's own call then
// finds them done.
bool TfrmHVMain::event(QEvent *AEvent) {
    if (AEvent->type() == QEvent::DeferredDelete)
        FormDestroyOnce();
    return TfrmHVBase::event(AEvent);
}

// FormShow runs only on the first show; hiding and showing the window again does not repeat it.
void TfrmHVMain::showEvent(QShowEvent *AEvent) {
    TfrmHVBase::showEvent(AEvent);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// The quit is queued with a zero delay, so this close event finishes before the event loop stops.
void TfrmHVMain::closeEvent(QCloseEvent *AEvent) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // The main form's close ends the message loop.
    if (ApplicationMainForm == this && QApplication::instance())
        QTimer::singleShot(0, QApplication::instance(), &QCoreApplication::quit);
}

// Without ConfirmExit, ACanClose keeps the caller's value, which closeEvent sets to true.
void TfrmHVMain::FormCloseQuery(bool &ACanClose) {
    if (Options.ConfirmExit)
        ACanClose = MessageDlg(QStringLiteral("Exit now?"), mtConfirmation, mbYes | mbNo) == mrYes;
}

void TfrmHVMain::actExitExecute() { close(); }

// ---- start-up timer --------------------------------------------------------------------------

void TfrmHVMain::timTipTimer() {
    // Stopped at once, so a timer started again later does not run these steps twice in a row.
    timTip->stop();
    if (Options.Tips) {
#ifdef HV_HAVE_TIPS_FORM
        TfrmHVTips *tips = new TfrmHVTips(this);
        tips->ShowNow(true);
#endif
    }
    // The backup question comes before the update question, each with its own stamp and period: 32
    // days for backup, 61 for updates.
    if (Options.BackupReminder &&
        RemindIfDue(QStringLiteral("BackupDays"), 32,
                    QStringLiteral("Reminder : Would you like to backup your data and settings?")))
        actToolsBackup->trigger();
    if (Options.UpdateReminder &&
        RemindIfDue(QStringLiteral("UpdateDays"), 61, QStringLiteral("Reminder : Would you like to check for new updates?")))
        actVersion->trigger();
}

// A missing stamp (read as 0) is written as now, so the first run only starts the period and does
// not ask. Example: with the stamp 40 days old and a threshold of 32, the stamp is rewritten and
// the question is asked; at 20 days it returns false and writes nothing.
bool TfrmHVMain::RemindIfDue(const QString &AValueName, int AThreshold, const QString &AQuestion) {
    const TDateTime now = Now();
    // A stamp of another kind counts as none: it is written anew.
    TDateTime stamp = hv::ReadStateFloat(kOptionsKey, AValueName, 0);
    if (stamp == 0) {
        RegWriteFloat(kOptionsKey, AValueName, now);
        stamp = now;
    }
    if (DaysBetween(now, stamp) < AThreshold)
        return false;
    // Any answer starts the period again.
    RegWriteFloat(kOptionsKey, AValueName, now);
    return MessageDlg(AQuestion, mtConfirmation, mbYes | mbNo) == mrYes;
}

// ---- entries ---------------------------------------------------------------------------------

void TfrmHVMain::actNewExecute() {
    TfrmHVMaintenance *editor = CreateMaintenanceForm(this);
    editor->NewEntry(QString());
}

void TfrmHVMain::actOpenExecute() {
    TfrmHVMaintenance *editor = CreateMaintenanceForm(this);
    editor->OpenEntry();
}

// ---- table commands ----------------------------------------------------------------------------

void TfrmHVMain::actSaveExecute() { cdsMaster->SaveToFile(cdsMaster->FileName()); }

// Turns filtering off first, then clears the filter text, so every row shows again.
void TfrmHVMain::actFilterExecute() {
    cdsMaster->SetFiltered(false);
    cdsMaster->SetFilter(QString());
}

// The export commands do nothing while no grid is attached.
void TfrmHVMain::actExportXMLExecute() {
    if (FGrid)
        FGrid->ExportToXML(true);
}

void TfrmHVMain::actExportHTMLExecute() {
    if (FGrid)
        FGrid->ExportToHTML(true);
}

void TfrmHVMain::actExportTextExecute() {
    if (FGrid)
        FGrid->ExportToText(true);
}

void TfrmHVMain::actExportExcelExecute() {
    if (FGrid)
        FGrid->ExportToExcel(true);
}

// Rounds to a whole day number. Example: with ANow 45000.7 and ADays 30, 44970.7 becomes 44971,
// the midnight after that afternoon.
TDateTime TfrmHVMain::ArchiveCutoff(TDateTime ANow, int ADays) { return double(Round(ANow - ADays)); }

void TfrmHVMain::StartInDataFolder(THVFileDialog &ADialog) {
    // The first folder is the data folder; later the folder of the last file chosen.
    if (ADialog.InitialDir.isEmpty() || !QFileInfo(ADialog.InitialDir).isDir())
        ADialog.InitialDir = GetDataFolder();
}

// A cancelled dialog returns false and leaves InitialDir alone; a chosen file makes its folder the
// start for the next time.
bool TfrmHVMain::ExecuteInDataFolder(THVFileDialog &ADialog) {
    StartInDataFolder(ADialog);
    if (!ADialog.Execute())
        return false;
    ADialog.InitialDir = QFileInfo(ADialog.FileName).absolutePath();
    return true;
}

void TfrmHVMain::actToolsArchiveExecute() {
    if (!ExecuteInDataFolder(dlgSave))
        return;
    HourGlass hourGlass;
    const TDateTime cutoff = ArchiveCutoff(Now(), Options.ArchiveDays);
    const bool all = Options.ArchiveAll;

    // The archive holds the exercise table's fields and the rows that leave it; every
    // row of the table counts, whatever its filter shows.
    NewArchiveBuffer();
    // A second cursor over the master's rows, so walking and deleting here does not depend on
    // where the grid stands.
    hv::DataSet rows;
    rows.CloneCursor(*cdsMaster, true);
    // Calculated fields are skipped; field i of cdsArchive is added in the same order as
    // dataFields[i], which the copy loop relies on.
    QList<hv::Field *> dataFields;
    for (int i = 0; i < rows.FieldCount(); ++i)
        if (!rows.Fields(i)->IsCalculated()) {
            dataFields.append(rows.Fields(i));
            cdsArchive->AddField(rows.Fields(i)->Def());
        }
    cdsArchive->CreateDataSet();
    // The table must have a DateTime field; only rows before the cutoff go into the archive,
    // unless ArchiveAll is set.
    hv::Field *dateTime = rows.FieldByName(QStringLiteral("DateTime"));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (!all && dateTime->AsDateTime() >= cutoff)
            continue;
        cdsArchive->Append();
        for (int i = 0; i < dataFields.size(); ++i)
            cdsArchive->Fields(i)->SetValue(dataFields[i]->Value());
        cdsArchive->Post();
    }

    // Written and read back before any row leaves the table: a failed archive loses nothing.
    const QString file = dlgSave.FileName;
    cdsArchive->SaveToFile(file);
    {
        hv::DataSet check;
        check.LoadFromFile(file);
        // Only the row counts are compared; a count that differs throws before the master is
        // touched.
        if (check.RecordCount() != cdsArchive->RecordCount())
            throw hv::EDatabaseError(QStringLiteral("The archive file \"%1\" could not be read back").arg(file));
    }

    // Controls are turned off only after the archive has been checked.
    ControlsOff controls(cdsMaster);
    // With ArchiveAll, the whole table is emptied and, if it has a file name, written back to that
    // file at once.
    if (all) {
        cdsMaster->EmptyDataSet();
        if (!cdsMaster->FileName().isEmpty())
            cdsMaster->SaveToFile(cdsMaster->FileName());
        return;
    }
    rows.First();
    // The loop moves on only past kept rows, since after a Delete the cursor is taken to stand on
    // the following row.
    while (!rows.Eof()) {
        if (dateTime->AsDateTime() < cutoff)
            rows.Delete();
        else
            rows.Next();
    }
}

void TfrmHVMain::actImportArchiveExecute() {
    if (!ExecuteInDataFolder(dlgOpen))
        return;
    try {
        HourGlass hourGlass;
        ControlsOff controls(cdsMaster);
        // Destroyed in reverse order of creation: Finish runs before the controls come back and
        // the cursor is restored. It cancels a half-inserted row, closes the buffer and writes the
        // master to its file, and swallows any error of its own.
        struct Finish {
            TfrmHVMain *form;
            ~Finish() {
                try {
                    if (form->cdsMaster->State() == hv::DataSetState::Insert)
                        form->cdsMaster->Cancel();
                    form->cdsArchive->Close();
                    if (!form->cdsMaster->FileName().isEmpty())
                        form->cdsMaster->SaveToFile(form->cdsMaster->FileName());
                } catch (...) {
                }
            }
        } finish{this};
        NewArchiveBuffer();
        cdsArchive->LoadFromFile(dlgOpen.FileName);
        for (cdsArchive->First(); !cdsArchive->Eof(); cdsArchive->Next()) {
            // Each archived row is inserted and posted by itself, so rows posted before a failure
            // stay and are saved by Finish.
            cdsMaster->Insert();
            CopyFieldsByName(*cdsArchive, *cdsMaster, cdsArchive->FieldCount());
            cdsMaster->Post();
        }
    } catch (const std::exception &) {
        // By the time this runs every local has been destroyed, so the message appears with the
        // normal cursor and live controls.
        MessageDlg(QStringLiteral("The archive could not be imported due to an error.\n\r"
                                  "Please contact Halvoran support for further help."),
                   mtError, mbOK);
    }
}

void TfrmHVMain::actImportPreviousExecute() {
    if (!ExecuteInDataFolder(dlgPrevious))
        return;
    HourGlass hourGlass;
    ControlsOff controls(cdsMaster);
    NewArchiveBuffer();
    // A failure to read the file here leaves the master untouched and goes on to the application.
    cdsArchive->LoadFromFile(dlgPrevious.FileName);
    try {
        for (cdsArchive->First(); !cdsArchive->Eof(); cdsArchive->Next()) {
            cdsMaster->Append();
            // The previous version's last field has no place in the table.
            CopyFieldsByName(*cdsArchive, *cdsMaster, cdsArchive->FieldCount() - 1);
            cdsMaster->Post();
        }
    } catch (...) {
        // A half-copied row is not kept; the error goes on to the application.
        if (cdsMaster->State() == hv::DataSetState::Insert)
            cdsMaster->Cancel();
        // Rethrown to THVApplication::notify, which passes it to HandleApplicationException. The
        // master is not written to its file here.
        throw;
    }
}

// ---- dialogs -------------------------------------------------------------------------------------

void TfrmHVMain::actHelpCommentExecute() {
#ifdef HV_HAVE_COMMENTS_FORM
    TfrmHVComments *form = new TfrmHVComments(this);
    form->ShowModal();
#endif
}

void TfrmHVMain::actHelpAboutExecute() {
#ifdef HV_HAVE_ABOUT_FORM
    TfrmHVAbout *form = new TfrmHVAbout(this);
    form->ShowModal();
#endif
}

void TfrmHVMain::actToolsSettingsExecute() {
#ifdef HV_HAVE_SETTINGS_FORM
    TfrmHVSettings *form = new TfrmHVSettings(this);
    form->ShowModal();
#endif
}

void TfrmHVMain::actHelpWebExecute() {
    const QString site = MakerWebSite();
    // A false result means no browser could open the site; the user is told which address failed.
    if (!hv::openLink(site))
        MessageDlg(QStringLiteral("Halvoran on the Web could not be shown: no web browser was found to open ") +
                       site + QStringLiteral("."),
                   mtError, mbOK);
}

void TfrmHVMain::ApplicationException(QObject *, const std::exception &E) {
#ifdef HV_HAVE_ERROR_FORM
    TfrmHVError *form = new TfrmHVError(this);
    form->HandleException(E);
#else
    MessageDlg(QStringLiteral("There has been an application error. \r\n") + QString::fromUtf8(E.what()), mtError, mbOK);
    // Ends the event loop with exit code 1 after the message has been closed.
    QCoreApplication::exit(1);
#endif
}

// ---- escaped exceptions ---------------------------------------------------------------------------

namespace {

// One handler for the whole program, set and cleared through SetApplicationExceptionHandler.
TExceptionEvent &exceptionHandler() {
    static TExceptionEvent handler;
    return handler;
}

// True while the handler runs; an error raised inside the handler then falls back to a message box
// instead of calling the handler again.
bool &handlingException() {
    static bool busy = false;
    return busy;
}

// Installed as the terminate handler. The once flag keeps a second terminate, for example one
// raised while the error is being shown, from trying to show it again. current_exception is null
// when terminate was not caused by an exception.
void lastResort() {
    // An exception that escaped everything: shown once more if we can, then the end.
    static bool once = false;
    if (!once) {
        once = true;
        if (std::exception_ptr error = std::current_exception())
            HandleApplicationException(nullptr, error);
    }
    std::fputs("Halvoran Runvale: unhandled error, the program ends.\n", stderr);
    // The instance lock goes with the program, so the next start is not kept out.
    ReleaseSingleInstance();
    std::abort();
}

} // namespace

void SetApplicationExceptionHandler(TExceptionEvent AHandler) { exceptionHandler() = std::move(AHandler); }

// Rethrows the stored exception to learn its type. A std::exception goes to the handler as it is;
// anything else goes as "Unknown error". Reset clears the busy flag even when the handler throws.
// A null pointer does nothing.
void HandleApplicationException(QObject *Sender, std::exception_ptr AError) {
    if (!AError)
        return;
    std::runtime_error unknown("Unknown error");
    try {
        try {
            std::rethrow_exception(AError);
        } catch (const std::exception &e) {
            if (exceptionHandler() && !handlingException()) {
                handlingException() = true;
                struct Reset {
                    ~Reset() { handlingException() = false; }
                } reset;
                exceptionHandler()(Sender, e);
            } else {
                MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
            }
        } catch (...) {
            if (exceptionHandler() && !handlingException()) {
                handlingException() = true;
                struct Reset {
                    ~Reset() { handlingException() = false; }
                } reset;
                exceptionHandler()(Sender, unknown);
            } else {
                MessageDlg(QString::fromUtf8(unknown.what()), mtError, mbOK);
            }
        }
    } catch (...) {
        // The handler itself failed: say it on the error stream and go on.
        std::fputs("Halvoran Runvale: an error occurred while an error was being shown.\n", stderr);
    }
}

THVApplication::THVApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // Set as soon as the application object exists, so an exception that nothing catches ends in
    // lastResort.
    std::set_terminate(lastResort);
}

// An exception from any event handler is passed on to HandleApplicationException instead of
// leaving the event loop, and the event then counts as not handled.
bool THVApplication::notify(QObject *AReceiver, QEvent *AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        HandleApplicationException(AReceiver, std::current_exception());
        return false;
    }
}
