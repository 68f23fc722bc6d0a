#pragma once
// Base of the application's main window: the options record's load and save, the
// exercise table cdsMaster with the commands that act on it as a whole (archive,
// archive import, previous-version import, save, remove filter), the grid exports of
// the active log grid, New and Open through MaintenanceFormClass, the exit question,
// the start-up timer with the tip of the day and the backup and update reminders, the
// comment, about and saved-settings commands, and the application's exception handler.
//
// Life of the window: the most derived constructor builds its controls and calls
// FormCreate() last (so LoadOptions reaches its override); FormDestroyOnce() runs
// SaveOptions while the window is whole (from the main block, the derived destructor or
// a deferred delete).

#include "foundation/HVBaseForm.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVRibbonDialogForm.h"
#include "platform/core/HVCompat.h"

#include <QApplication>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QTimer;
class THVDataSet;
class THVGrid;

class TfrmHVMain : public TfrmHVBase, public IHVMainForm {
    Q_OBJECT
public:
    explicit TfrmHVMain(QWidget *AOwner = nullptr, const QString &AName = QString());
    ~TfrmHVMain() override;

    // The five operations a main window overrides.
    virtual void LoadOptions();
    virtual void SaveOptions();
    virtual void ShowHook() {}
    virtual QString GetTip(int ATipNumber);
    void InvokeNewItem(int AIndex) override = 0;

    // Actions (in actList).
    QAction *actNew, *actOpen, *actSave, *actDelete, *actPrint, *actPrintPreview, *actPrintSetup, *actExit,
        *actHelp, *actVersion, *actExport, *actExportXML, *actExportHTML, *actExportText, *actExportExcel,
        *actExportBitmap, *actExportMetafile, *actImportArchive, *actImportBackup, *actImportPrevious,
        *actViewGrid, *actViewGraph, *actViewToolbar, *actViewStatusBar, *actViewExpand, *actViewCollapse,
        *actViewZoomIn, *actViewZoomOut, *actToolsGraphOptions, *actToolsSettings, *actToolsOptions,
        *actToolsCustomise, *actToolsArchive, *actToolsBackup, *actHelpWeb, *actHelpComment, *actHelpAbout,
        *actFilter, *actFilterActive;

    // The exercise table: the main window gives its file name and fields (or its own
    // table through SetMasterTable). cdsArchive is the buffer of the archive commands.
    THVDataSet *cdsMaster = nullptr;
    THVDataSet *cdsArchive = nullptr;
    void SetMasterTable(THVDataSet *ATable);

    THVSaveDialog dlgSave;
    THVOpenDialog dlgOpen;
    THVOpenDialog dlgPrevious;
    THVSaveDialog dlgSaveBackup;
    THVOpenDialog dlgOpenBackup;
    QTimer *timTip = nullptr;

    int OptionsTabIndex = 0;
    THVGrid *Grid() const { return FGrid; }

    // Handlers.
    virtual void FormCreate() override;
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool &ACanClose);
    virtual void timTipTimer();
    void FormDestroyOnce();
    void actNewExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actFilterExecute();
    void actExportXMLExecute();
    void actExportHTMLExecute();
    void actExportTextExecute();
    void actExportExcelExecute();
    void actToolsArchiveExecute();
    void actImportArchiveExecute();
    void actImportPreviousExecute();
    void actHelpCommentExecute();
    void actHelpAboutExecute();
    void actToolsSettingsExecute();
    void actHelpWebExecute();
    void actExitExecute();
    void actHelpExecute() {}
    // Shows an exception that escaped to the application in the error form.
    void ApplicationException(QObject *Sender, const std::exception &E);

    // The archive's cut-off: now minus ADays days, rounded to a whole day (halves to even).
    static TDateTime ArchiveCutoff(TDateTime ANow, int ADays);
    // The pause of FormCreate in milliseconds (1000; tests set 0).
    static int &StartupPause();
    // The number of printers (the system's unless a test sets a function).
    static void SetPrinterCounter(std::function<int()> ACounter);
    static int PrinterCount();

protected:
    void FormDestroy() override;
    void closeEvent(QCloseEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    bool event(QEvent *AEvent) override;
    void reject() override {}   // Escape never closes the main window

    THVGrid *FGrid = nullptr;   // the log grid the exports act on; set by the main window

private:
    QAction *NewAction(const char *AName, const QString &ACaption, const QString &AHint,
                       const QKeySequence &AShortcut = QKeySequence());
    void NewArchiveBuffer();
    // The archive dialogs open in the data folder first, then where the user last chose.
    static void StartInDataFolder(THVFileDialog &ADialog);
    static bool ExecuteInDataFolder(THVFileDialog &ADialog);
    bool RemindIfDue(const QString &AValueName, int AThreshold, const QString &AQuestion);
    THVDataSet *FOwnMaster = nullptr;
    bool FDestroyed = false;
    bool FShown = false;
};

// ---- the application's handling of escaped exceptions ----------------------------------

// Application.OnException: the handler an exception that escapes to the application
// reaches. Empty: the platform's default message box.
using TExceptionEvent = std::function<void(QObject *Sender, const std::exception &E)>;
void SetApplicationExceptionHandler(TExceptionEvent AHandler);
// Hands the exception to the handler (or shows its message). Never throws.
void HandleApplicationException(QObject *Sender, std::exception_ptr AError);

// The application: every event handler runs guarded, so an exception that leaves one
// reaches HandleApplicationException; std::set_terminate sends an exception that
// escapes anything else there too, as a last resort, before the program ends.
class THVApplication : public QApplication {
    Q_OBJECT
public:
    THVApplication(int &argc, char **argv);
    bool notify(QObject *AReceiver, QEvent *AEvent) override;
};
