#pragma once
// The record dialog: its own ribbon (Save and Close, Save, Delete, New, Print, Print
// Preview, Previous, Next, Close) whose commands call eight virtual operations that each
// concrete dialog overrides. It validates only when closed with OK, and keeps its
// designed size while its position is restored.

#include "foundation/HVDialogForm.h"
#include "platform/ui/Ribbon.h"

class QAction;
class QStatusBar;
class THVPageControl;
namespace hv { class BarManager; }

// What the record dialogs need of the application's main window: its New commands.
class IHVMainForm {
public:
    virtual ~IHVMainForm() = default;
    // 1 new heart exercise, 2 training programme, 3 athlete, 4 season goal, else exercise.
    virtual void InvokeNewItem(int AIndex) = 0;
    // Whether that command is built yet (one that is not is offered disabled).
    virtual bool CanInvokeNewItem(int AIndex) const { Q_UNUSED(AIndex); return true; }
};
// Set by the main-window base when it is created, cleared when it goes.
extern IHVMainForm *ApplicationMainForm;

class TfrmHVRibbonDialog : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVRibbonDialog(QWidget *AOwner = nullptr, const QString &AName = QString());
    ~TfrmHVRibbonDialog() override;

    hv::Ribbon *barRibbon = nullptr;
    hv::QuickAccessBar *barQuick = nullptr;
    hv::BarManager *barExercises = nullptr;
    hv::RibbonTab *tabHome = nullptr;
    hv::RibbonGroup *barExercisesBar1 = nullptr;  // "Actions": Save and Close, Delete
    hv::RibbonGroup *barExercisesBar2 = nullptr;  // "Close": Close
    hv::RibbonGroup *barExercisesBar3 = nullptr;  // "Show": hidden, for derived dialogs
    QStatusBar *barStatus = nullptr;
    THVPageControl *tabMaintenance = nullptr;     // tabs hidden, not stored
    QWidget *tabGeneral = nullptr;                // "General"
    hv::ApplicationMenu *barApplicationMenu = nullptr;
    hv::ScreenTip tipButton;
    hv::ScreenTip tipHelp;

    QAction *dxmSaveAndClose = nullptr;
    QAction *dxmSave = nullptr;
    QAction *dxmDelete = nullptr;
    QAction *dxmNew = nullptr;
    QAction *dxmPrintSets = nullptr;
    QAction *dxmPrintPreview = nullptr;
    QAction *dxmPrevious = nullptr;
    QAction *dxmNext = nullptr;
    QAction *dxmClose = nullptr;

    void Loaded() override;

    // Handlers
    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    void FormCloseQuery(bool &ACanClose) override;
    void RestorePlacement() override;
    void btnOKClick() override;
    void btnCancelClick() override;
    void dxmSaveAndCloseClick();
    void dxmSaveClick();
    void dxmDeleteClick();
    void dxmNewClick();
    void dxmPrintSetsClick();
    void dxmPrintPreviewClick();
    void dxmPreviousClick();
    void dxmNextClick();
    void dxmCloseClick();
    void barApplicationMenuExtraPaneItemClick(int AIndex);

    bool Cancelled() const { return FCancelled; }

protected:
    // The record operations; all empty except ValidateRecord, which accepts.
    virtual void LoadRecord() {}
    virtual void SaveRecord() {}
    virtual void DeleteRecord() {}
    virtual bool ValidateRecord() { return true; }
    virtual void UpdateButtons() {}
    virtual void PrintRecord(bool APreview) { Q_UNUSED(APreview); }
    virtual void MoveNext() {}
    virtual void MovePrevious() {}

    virtual void FormCreate() override;
    void showEvent(QShowEvent *AEvent) override;
    // The shown page's first field takes the keyboard, unless a field of that page has it.
    void FocusFirstField();

    int FNewItem = 0;        // what New asks the main window for (2 programme, 3 athlete, 4 goal)
    bool FNew = false;       // the record is not stored yet (for derived dialogs)
    bool FCancelled = true;  // false only between a click on OK and the next close query

private:
    static bool CanInvokeNewItem(int AIndex);
    void UpdateNewItems();
    QAction *MakeCommand(const char *AName, const QString &ACaption, const QString &AHint,
                         const QKeySequence &AShortcut, void (TfrmHVRibbonDialog::*AHandler)());
    void InvokeNewItem(int AIndex);
};
