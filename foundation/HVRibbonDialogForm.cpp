/*
 * Builds a record dialog whose ribbon, quick-access bar, application menu and keyboard shortcuts
 * all fire the same QActions, and routes them to the virtual record operations that derived
 * dialogs override. The inherited OK, Cancel and Apply buttons stay hidden; Save and Close and
 * Close click them from code, so the base dialog's close path still runs, and FCancelled then
 * decides in FormCloseQuery whether ValidateRecord may block the close. New commands go to the
 * global ApplicationMainForm, and the Create New Item pane is re-enabled each time the menu opens.
 * Ribbon state is read in Loaded and saved in FormClose.
 */
#include "foundation/HVRibbonDialogForm.h"
#include "platform/ui/DateTimeEdit.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/Skin.h"
#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

// Every use in this file checks it first, so New does nothing while no main window is registered.
IHVMainForm *ApplicationMainForm = nullptr;

TfrmHVRibbonDialog::TfrmHVRibbonDialog(QWidget *AOwner, const QString &AName) : TfrmHVDialog(AOwner, AName) {
    // The ribbon commands click the inherited buttons, which the user never sees.
    for (QPushButton *b : {btnOK, btnCancel, btnApply}) {
        // They are reached only through ClickButton from the ribbon commands.
        b->hide();
        b->setEnabled(false);
    }

    barExercises = new hv::BarManager(this);
    barExercises->setCategories({QStringLiteral("Actions"), QStringLiteral("Close"), QStringLiteral("Show")});

    // Commands without a shortcut can be reached only through the ribbon widgets they are added to
    // below.
    dxmSaveAndClose = MakeCommand("dxmSaveAndClose", "&Save and Close", "Save and Close", {}, &TfrmHVRibbonDialog::dxmSaveAndCloseClick);
    dxmSave = MakeCommand("dxmSave", "&Save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmHVRibbonDialog::dxmSaveClick);
    dxmDelete = MakeCommand("dxmDelete", "&Delete", "Delete", QKeySequence(Qt::CTRL | Qt::Key_D), &TfrmHVRibbonDialog::dxmDeleteClick);
    dxmNew = MakeCommand("dxmNew", "&New", "New", QKeySequence(Qt::CTRL | Qt::Key_N), &TfrmHVRibbonDialog::dxmNewClick);
    dxmPrintSets = MakeCommand("dxmPrintSets", "&Print", "Print", QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmHVRibbonDialog::dxmPrintSetsClick);
    dxmPrintPreview = MakeCommand("dxmPrintPreview", "P&rint Preview", "Print Preview", {}, &TfrmHVRibbonDialog::dxmPrintPreviewClick);
    dxmPrevious = MakeCommand("dxmPrevious", "&Previous", "Previous", {}, &TfrmHVRibbonDialog::dxmPreviousClick);
    dxmNext = MakeCommand("dxmNext", "&Next", "Next", {}, &TfrmHVRibbonDialog::dxmNextClick);
    // Alt+F4 is bound to the Close command, so it closes the dialog as a cancel, without
    // validation.
    dxmClose = MakeCommand("dxmClose", "&Close", "Close without Saving", QKeySequence(Qt::ALT | Qt::Key_F4), &TfrmHVRibbonDialog::dxmCloseClick);

    barRibbon = new hv::Ribbon(this);
    barRibbon->setObjectName("barRibbon");
    barRibbon->setColorSchemeName(QStringLiteral("Office2010Black"));
    barRibbon->setApplicationButtonText(QStringLiteral("File"));
    tipButton = {QStringLiteral("Halvoran Button"),
                 QStringLiteral("Click here to open, save or print, and to see everything else you can do with your item."),
                 QStringLiteral("Press F1 for more help.")};
    tipHelp = {QStringLiteral("Halvoran Runvale Help (F1)"), QStringLiteral("Get help using Halvoran Runvale."), QString()};
    barRibbon->setApplicationButtonScreenTip(tipButton);
    barExercises->addWidget(barRibbon);

    tabHome = barRibbon->addTab(QStringLiteral("Home"));
    barExercisesBar1 = tabHome->addGroup(QStringLiteral("Actions"));
    barExercisesBar1->addLargeButton(dxmSaveAndClose);
    barExercisesBar1->addLargeButton(dxmDelete);
    barExercisesBar2 = tabHome->addGroup(QStringLiteral("Close"));
    barExercisesBar2->addLargeButton(dxmClose);
    barExercisesBar3 = tabHome->addGroup(QStringLiteral("Show"));
    // An empty group for derived dialogs to fill and show.
    barExercisesBar3->hide();

    barQuick = barRibbon->quickAccessBar();
    barQuick->addLink(dxmNew, false);
    barQuick->addLink(dxmSave, true);
    barQuick->addLink(dxmDelete, false);
    barQuick->addLink(dxmPrintPreview, false);
    barQuick->addLink(dxmPrintSets, true);
    barQuick->addLink(dxmPrevious, true);
    barQuick->addLink(dxmNext, true);

    barApplicationMenu = barRibbon->applicationMenu();
    barApplicationMenu->addItem(dxmNew);
    barApplicationMenu->addItem(dxmSave, true);
    barApplicationMenu->addItem(dxmSaveAndClose);
    barApplicationMenu->addItem(dxmDelete, true);
    barApplicationMenu->addItem(dxmPrintSets, true);
    barApplicationMenu->addItem(dxmPrintPreview);
    barApplicationMenu->addItem(dxmClose, true);
    barApplicationMenu->setExtraPaneHeader(QStringLiteral("Create New Item"));
    // The order gives the indices passed to InvokeNewItem: 0 exercise, 1 heart exercise, 2
    // training programme, 3 athlete, 4 season goal.
    for (const char *item : {"Exercise", "Heart Exercise", "Training Programme", "Athlete", "Season Goal"})
        barApplicationMenu->addExtraPaneItem(QString::fromLatin1(item));
    connect(barApplicationMenu, &hv::ApplicationMenu::extraPaneItemClick, this,
            &TfrmHVRibbonDialog::barApplicationMenuExtraPaneItemClick);
    // The enabled state is refreshed each time the menu opens, because the main window may be able
    // to make more items by then.
    connect(barApplicationMenu, &hv::ApplicationMenu::aboutToShow, this, &TfrmHVRibbonDialog::UpdateNewItems);
    barRibbon->addContextMenuAction(dxmSaveAndClose);

    // The ribbon sits on top, flush with the window edges.
    FormLayout()->insertWidget(0, barRibbon);
    FormLayout()->setContentsMargins(0, 0, 0, 0);

    tabMaintenance = AddMaintenancePages(tabGeneral);
    tabMaintenance->tabBar()->hide();
    // Its hidden tabs take no keyboard: Tab from the ribbon's last field goes round to the
    // first field of the page, not into tabs nobody sees (where it would stay in that field).
    tabMaintenance->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Added after the pages, so it sits at the bottom.
    barStatus = new QStatusBar(this);
    barStatus->setObjectName("barStatus");
    FormLayout()->addWidget(barStatus);

    // Qualified so that this class's version runs, setting the starting state before the dialog is
    // shown.
    TfrmHVRibbonDialog::FormCreate();
}

TfrmHVRibbonDialog::~TfrmHVRibbonDialog() = default;

// Creates an action owned by the dialog whose triggered signal calls AHandler on this object
// through the member pointer.
QAction *TfrmHVRibbonDialog::MakeCommand(const char *AName, const QString &ACaption, const QString &AHint,
                                         const QKeySequence &AShortcut, void (TfrmHVRibbonDialog::*AHandler)()) {
    auto *a = new QAction(ACaption, this);
    a->setObjectName(QString::fromLatin1(AName));
    a->setToolTip(AHint);
    a->setStatusTip(AHint);
    if (!AShortcut.isEmpty()) {
        // WindowShortcut fires only while this dialog's window is active, and addAction puts the
        // action on the dialog so the shortcut works without the ribbon having focus.
        a->setShortcut(AShortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, AHandler] { (this->*AHandler)(); });
    return a;
}

void TfrmHVRibbonDialog::FormCreate() {
    TfrmHVBase::FormCreate();
    // Closing starts as a cancel: only btnOKClick clears this flag.
    FCancelled = true;
    FSizeWidget = false;
    FNewItem = 0;
    // The ribbon state is read in Loaded, once the form's name is final.
}

void TfrmHVRibbonDialog::Loaded() {
    // A second call does nothing, so the saved ribbon state is read only once.
    if (IsLoaded())
        return;
    LoadRibbonState(barRibbon, barQuick);
    TfrmHVDialog::Loaded();
}

void TfrmHVRibbonDialog::showEvent(QShowEvent *AEvent) {
    // Focus is chosen after the base has set the shown page.
    TfrmHVDialog::showEvent(AEvent);   // the dialog's FormShow: its record and page are set now
    FocusFirstField();
}

void TfrmHVRibbonDialog::FocusFirstField() {
    // Typing starts in the record: left to the window, the keyboard would go to the first
    // control of the window, which is the ribbon's.
    QWidget *page = tabMaintenance ? tabMaintenance->currentWidget() : nullptr;
    if (!page)
        return;
    // A field of the page that already has the keyboard keeps it.
    if (QWidget *focus = focusWidget(); focus && page->isAncestorOf(focus))
        return;
    // Walks the focus chain from the dialog until it wraps back round, taking the first enabled,
    // visible, tab-focusable widget inside the page.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TfrmHVRibbonDialog::FormShow() {
    TfrmHVDialog::FormShow();
    // The ribbon follows the current skin rather than the colour scheme set in the constructor.
    barRibbon->setColorSchemeName(SkinNameOfIndex(SkinIndex));
    // Only disables New; nothing in this file enables it again.
    if (!CanInvokeNewItem(FNewItem))
        dxmNew->setEnabled(false);
    UpdateNewItems();
}

bool TfrmHVRibbonDialog::CanInvokeNewItem(int AIndex) {
    // False while no main window is registered.
    return ApplicationMainForm && ApplicationMainForm->CanInvokeNewItem(AIndex);
}

void TfrmHVRibbonDialog::UpdateNewItems() {
    // The "Create New Item" pane offers only what the main window can make.
    for (int i = 0; i < barApplicationMenu->extraPaneItems().size(); ++i)
        barApplicationMenu->setExtraPaneItemEnabled(i, CanInvokeNewItem(i));
}

void TfrmHVRibbonDialog::FormClose(TCloseAction &AAction) {
    TfrmHVDialog::FormClose(AAction);
    // Saved after the base close has run.
    SaveRibbonState(barRibbon, barQuick);
}

void TfrmHVRibbonDialog::RestorePlacement() {
    // Only the position is restored: the designed size always stands.
    const QSize designed = size();
    try {
        TfrmHVDialog::RestorePlacement();
    } catch (...) {
        resize(designed);
        throw;
    }
    resize(designed);
}

void TfrmHVRibbonDialog::FormCloseQuery(bool &ACanClose) {
    TfrmHVDialog::FormCloseQuery(ACanClose);
    // Validation runs only after OK, and a record that fails it keeps the dialog open.
    if (!FCancelled)
        ACanClose = ValidateRecord();
    // Reset after every query, so the next close that does not come through OK again skips
    // validation.
    FCancelled = true;
}

// Set before the close query that the OK click leads to.
void TfrmHVRibbonDialog::btnOKClick() { FCancelled = false; }

void TfrmHVRibbonDialog::btnCancelClick() { FCancelled = true; }

void TfrmHVRibbonDialog::dxmSaveAndCloseClick() { ClickButton(btnOK); }

void TfrmHVRibbonDialog::dxmCloseClick() { ClickButton(btnCancel); }

void TfrmHVRibbonDialog::dxmSaveClick() {
    // An entry still being typed is ended first; if it cannot be ended or the record does not
    // validate, nothing is saved.
    if (!hv::DateTimeEdit::EndTypingIn(this) || !ValidateRecord())
        return;
    SaveRecord();
    UpdateButtons();
}

// The record is saved before moving, so moving to the next one never loses an edit; UpdateButtons
// then reflects the new position.
void TfrmHVRibbonDialog::dxmNextClick() {
    if (!hv::DateTimeEdit::EndTypingIn(this) || !ValidateRecord())
        return;
    SaveRecord();
    MoveNext();
    LoadRecord();
    UpdateButtons();
}

// Same order as moving next: end typing, validate, save, move, load.
void TfrmHVRibbonDialog::dxmPreviousClick() {
    if (!hv::DateTimeEdit::EndTypingIn(this) || !ValidateRecord())
        return;
    SaveRecord();
    MovePrevious();
    LoadRecord();
    UpdateButtons();
}

// Closes as a cancel after deleting, so the deleted record is not validated.
void TfrmHVRibbonDialog::dxmDeleteClick() {
    DeleteRecord();
    ClickButton(btnCancel);
}

// Prints directly, without the preview.
void TfrmHVRibbonDialog::dxmPrintSetsClick() { PrintRecord(false); }

void TfrmHVRibbonDialog::dxmPrintPreviewClick() { PrintRecord(true); }

void TfrmHVRibbonDialog::InvokeNewItem(int AIndex) {
    if (ApplicationMainForm)
        ApplicationMainForm->InvokeNewItem(AIndex);
}

// FNewItem starts at 0, which asks the main window for an exercise.
void TfrmHVRibbonDialog::dxmNewClick() { InvokeNewItem(FNewItem); }

void TfrmHVRibbonDialog::barApplicationMenuExtraPaneItemClick(int AIndex) { InvokeNewItem(AIndex); }
