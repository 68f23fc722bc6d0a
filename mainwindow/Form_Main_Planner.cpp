// The planner page's commands of the main window.
#include "mainwindow/Form_Main_Planner.h"

#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "planner/Form_MaintainProgramme.h"
#include "planner/Form_PlannerMaintenance.h"
#include "planner/Form_Programme.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerModule.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGrid.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVPanels.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QWidgetAction>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <utility>

namespace {

// The live command set: assigned by the constructor, and cleared by the destructor only while it
// still points to that object. PlannerCommands returns it, or null.
TPlannerCommands *Commands = nullptr;

// The registry key where the favourites tree stores its items.
const QString kFavourites = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites");

// The window the calendar is on; the global may not be set yet while the window is built.
TfrmMain *MainWindow() { return framePlanner ? qobject_cast<TfrmMain *>(framePlanner->window()) : nullptr; }

// Hints take the form "tip|status": the part before the bar becomes the tooltip and the part after
// it the status tip. Without a bar, both get the whole hint. The action is only owned by AOwner,
// not added to it.
QAction *NewAction(QObject *AOwner, const QString &AName, const QString &ACaption, const QString &AHint = QString()) {
    auto *action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    if (!AHint.isEmpty()) {
        const int bar = AHint.indexOf(QLatin1Char('|'));
        action->setToolTip(bar < 0 ? AHint : AHint.left(bar));
        action->setStatusTip(bar < 0 ? AHint : AHint.mid(bar + 1));
    }
    return action;
}

// A date picker as the only item of a submenu.
QCalendarWidget *AddDatePicker(QMenu *AMenu, const QString &AName) {
    // The calendar is parented to the menu and shown through a QWidgetAction, so opening the
    // submenu shows the calendar in place of a list of items.
    auto *calendar = new QCalendarWidget(AMenu);
    calendar->setObjectName(AName);
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    calendar->setFirstDayOfWeek(Qt::Monday);
    // A picker only: no typed date.
    calendar->setDateEditEnabled(false);
    auto *holder = new QWidgetAction(AMenu);
    holder->setDefaultWidget(calendar);
    AMenu->addAction(holder);
    return calendar;
}

// The editor's own clearing, as a new entry starts with it. One editor writes every
// exercise of a programme run; cleared before each, it gives each exercise only its own
// favourite's values and sets.
class TEditorReset : public TfrmHVMaintenance {
public:
    // Naming ClearEntry through this derived class lets the static function call that protected
    // member on any editor. The sets of the previous entry are then emptied, but only when the
    // detail dataset is open.
    static void Clear(TfrmHVMaintenance *AEditor) {
        (AEditor->*(&TEditorReset::ClearEntry))();
        if (hv::DataSet *sets = AEditor->DetailDataSet(); sets && sets->Active())
            sets->EmptyDataSet();
    }
};

// While a programme is applied: the hourglass, the status text and the progress bar, and
// a main window that cannot be closed; all back as they were however the run ends.
class TProgrammeRunState : public QObject {
public:
    // The busy cursor is pushed here and popped in the destructor, so the two stay paired. The
    // bar's maximum is at least 1: a programme with no exercises gets a range of 0 to 1 instead of
    // 0 to 0. The bar's visibility beforehand is kept for the destructor.
    TProgrammeRunState(TfrmMain *AForm, int AMaximum) : FForm(AForm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (FForm) {
            QProgressBar *bar = FForm->dxmStatusProgress;
            FBarVisible = bar->isVisible();
            bar->setMaximum(std::max(AMaximum, 1));
            bar->setValue(0);
            bar->setVisible(true);
            FForm->StatusText(QStringLiteral("Applying Training Programme. Please wait..."));
            FForm->installEventFilter(this);
            FForm->repaint();
        }
    }
    // Undoes the constructor: stops blocking Close, clears the status text, and resets the bar and
    // its visibility.
    ~TProgrammeRunState() override {
        if (FForm) {
            FForm->removeEventFilter(this);
            FForm->StatusText(QString());
            FForm->dxmStatusProgress->setValue(0);
            FForm->dxmStatusProgress->setVisible(FBarVisible);
        }
        QApplication::restoreOverrideCursor();
    }
    // ApplyDroppedProgramme calls this once for each exercise row written. That matches the bar's
    // maximum, repetitions times the programme's exercise count.
    void Step() {
        if (FForm)
            FForm->dxmStatusProgress->setValue(FForm->dxmStatusProgress->value() + 1);
        // Pending paints and timers run; no click, key, drop or close starts meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

protected:
    // A Close of the main window is marked ignored and consumed, so the window stays open during
    // the run. Every other event goes on as usual.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (AWatched == FForm && AEvent->type() == QEvent::Close) {
            AEvent->ignore();
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    TfrmMain *FForm;
    bool FBarVisible = false;
};

// A copy of one exercise row, taken before any write reloads the tables it came from.
struct TProgrammeExercise {
    QString Name;
    int Day = 0;
    TDateTime Duration = 0;
    double Distance = 0;
};

} // namespace

TPlannerCommands *PlannerCommands() { return Commands; }

// ---- the commands -----------------------------------------------------------------------------------

TPlannerCommands::TPlannerCommands(TfrmMain *AForm) : QObject(AForm), FForm(AForm) {
    // Each construction points Commands at the newest object, replacing any earlier one.
    setObjectName(QStringLiteral("PlannerCommands"));
    Commands = this;

    actPlannerToLog = NewAction(AForm, QStringLiteral("actPlannerToLog"), QStringLiteral("&View Selected Exercises in Log"));
    connect(actPlannerToLog, &QAction::triggered, this, &TPlannerCommands::actPlannerToLogExecute);
    actPlannerStyleManager = NewAction(AForm, QStringLiteral("actPlannerStyleManager"), QStringLiteral("&Preferences..."),
                                       QStringLiteral("Planner Style Preferences"));
    connect(actPlannerStyleManager, &QAction::triggered, this, [] {
        if (framePlanner)
            framePlanner->ShowStyleManager();
    });
    actPlannerPeriodManager = NewAction(AForm, QStringLiteral("actPlannerPeriodManager"), QStringLiteral("&Preferences..."),
                                        QStringLiteral("Training Period Preferences"));
    connect(actPlannerPeriodManager, &QAction::triggered, this, [] {
        if (framePlanner)
            framePlanner->ShowPeriodManager();
    });
    // Tags 0 to 7 give eight day-type actions and eight period actions. Tag 0 has a fixed caption;
    // tags 1 to 7 start blank and get their names from RefreshCaptions. The tag is captured by the
    // lambda and also stored as the "Tag" property.
    for (int tag = 0; tag <= 7; ++tag) {
        QAction *style = NewAction(AForm, tag == 0 ? QStringLiteral("actPlannerStyleNone")
                                                   : QStringLiteral("actPlannerStyle%1").arg(tag),
                                   tag == 0 ? QStringLiteral("Normal Day") : QString());
        style->setProperty("Tag", tag);
        connect(style, &QAction::triggered, this, [this, tag] { actPlannerStyleExecute(tag); });
        actPlannerStyles << style;
        QAction *period = NewAction(AForm, tag == 0 ? QStringLiteral("actPlannerPeriodNone")
                                                    : QStringLiteral("actPlannerPeriod%1").arg(tag),
                                    tag == 0 ? QStringLiteral("None") : QString());
        period->setProperty("Tag", tag);
        connect(period, &QAction::triggered, this, [this, tag] { actPlannerPeriodExecute(tag); });
        actPlannerPeriods << period;
    }
    actWeeklyTarget = NewAction(AForm, QStringLiteral("actWeeklyTarget"), QStringLiteral("&Weekly Target..."),
                                QStringLiteral("Set target hours for the week"));
    connect(actWeeklyTarget, &QAction::triggered, this, &TPlannerCommands::actWeeklyTargetExecute);
    dxmClearCalendarDailyInformation = NewAction(AForm, QStringLiteral("dxmClearCalendarDailyInformation"),
                                                 QStringLiteral("&Day Type Information"));
    connect(dxmClearCalendarDailyInformation, &QAction::triggered, this,
            &TPlannerCommands::dxmClearCalendarDailyInformationClick);
    dxmClearCalendarWeeklyInformation = NewAction(AForm, QStringLiteral("dxmClearCalendarWeeklyInformation"),
                                                  QStringLiteral("&Weekly Information"));
    connect(dxmClearCalendarWeeklyInformation, &QAction::triggered, this,
            &TPlannerCommands::dxmClearCalendarWeeklyInformationClick);
    dxmGotoToday = NewAction(AForm, QStringLiteral("dxmGotoToday"), QStringLiteral("&Today"));
    connect(dxmGotoToday, &QAction::triggered, this, &TPlannerCommands::dxmGotoTodayClick);

    // Menus the ribbon and the popup share.
    auto *mnuStyles = new QMenu(QStringLiteral("Day &Type"), AForm);
    mnuStyles->setObjectName(QStringLiteral("mnuPlannerStyles"));
    mnuStyles->addActions(actPlannerStyles);
    mnuStyles->addSeparator();
    mnuStyles->addAction(actPlannerStyleManager);
    auto *mnuPeriods = new QMenu(QStringLiteral("Training &Period"), AForm);
    mnuPeriods->setObjectName(QStringLiteral("mnuPlannerPeriods"));
    mnuPeriods->addActions(actPlannerPeriods);
    mnuPeriods->addSeparator();
    mnuPeriods->addAction(actPlannerPeriodManager);
    mnuClear = new QMenu(QStringLiteral("C&lear"), AForm);
    mnuClear->setObjectName(QStringLiteral("mnuClear"));
    mnuClear->addAction(dxmClearCalendarDailyInformation);
    mnuClear->addAction(dxmClearCalendarWeeklyInformation);
    // The captions are read again each time either menu opens, so day types or periods renamed in
    // their managers show up.
    for (QMenu *menu : {mnuStyles, mnuPeriods})
        connect(menu, &QMenu::aboutToShow, this, &TPlannerCommands::RefreshCaptions);

    // ---- the calendar's popup ----
    popPlanner = new QMenu(AForm);
    popPlanner->setObjectName(QStringLiteral("popPlanner"));
    popPlanner->addAction(AForm->actNew);
    popPlanner->addAction(AForm->actOpen);
    popPlanner->addAction(AForm->actDelete);
    popPlanner->addSeparator();
    popPlanner->addMenu(mnuClear);
    mnuCopyTo = popPlanner->addMenu(QStringLiteral("&Copy To"));
    mnuCopyTo->setObjectName(QStringLiteral("mnuCopyTo"));
    dxmCopyToDate = AddDatePicker(mnuCopyTo, QStringLiteral("dxmCopyToDate"));
    mnuMoveTo = popPlanner->addMenu(QStringLiteral("&Move To"));
    mnuMoveTo->setObjectName(QStringLiteral("mnuMoveTo"));
    dxmMoveToDate = AddDatePicker(mnuMoveTo, QStringLiteral("dxmMoveToDate"));
    // Copying and moving a day is the log page's command; the popup only picks the date.
    for (const auto &[picker, copy] : {std::pair{dxmCopyToDate, true}, std::pair{dxmMoveToDate, false}})
        connect(picker, &QCalendarWidget::clicked, this, [this, copy](const QDate &ADate) {
            popPlanner->close();
            if (TLogPage *log = LogPage())
                log->CopyToDate(QDateTimeToDateTime(QDateTime(ADate, QTime(0, 0))), copy);
        });
    popPlanner->addSeparator();
    popPlanner->addMenu(mnuStyles);
    popPlanner->addMenu(mnuPeriods);
    popPlanner->addAction(actWeeklyTarget);
    popPlanner->addSeparator();
    popPlanner->addAction(AForm->actWeeklyReport);
    FExports = popPlanner->addMenu(QStringLiteral("&Export"));
    FExports->setObjectName(QStringLiteral("mnuPlannerExport"));
    for (QAction *a : {AForm->actExportExcel, AForm->actExportXML, AForm->actExportHTML, AForm->actExportText,
                       AForm->actExportBitmap, AForm->actExportJPEG})
        FExports->addAction(a);
    // The popup's state is worked out again each time it opens; see popPlannerPopup.
    connect(popPlanner, &QMenu::aboutToShow, this, &TPlannerCommands::popPlannerPopup);

    // ---- the ribbon: the calendar's group and the go-to group ----
    auto dropDown = [AForm](hv::RibbonGroup *AGroup, QMenu *AMenu, const QString &AName) {
        QAction *button = NewAction(AForm, AName, AMenu->title());
        button->setMenu(AMenu);
        AGroup->addSmallButton(button)->setPopupMode(QToolButton::InstantPopup);
    };
    dropDown(AForm->grpPlannerView, mnuStyles, QStringLiteral("dxmPlannerStyles"));
    dropDown(AForm->grpPlannerView, mnuPeriods, QStringLiteral("dxmPlannerPeriods"));
    AForm->grpPlannerView->addSmallButton(actWeeklyTarget);
    dropDown(AForm->grpPlannerView, mnuClear, QStringLiteral("dxmPlannerClear"));
    AForm->grpPlannerView->addSmallButton(actPlannerToLog);
    // "&Today", with the start-up choice in its menu.
    AForm->actTodayAtStartup->setText(QStringLiteral("&Start with Today"));
    AForm->actTodayAtStartup->setToolTip(QStringLiteral("Automatically go to today when Runvale is started"));
    AForm->actTodayAtStartup->setStatusTip(QStringLiteral("Automatically go to today when Runvale is started"));
    auto *todayMenu = new QMenu(AForm);
    todayMenu->setObjectName(QStringLiteral("popGotoToday"));
    todayMenu->addAction(AForm->actTodayAtStartup);
    dxmGotoToday->setMenu(todayMenu);
    // The main part of the button goes to today; the arrow opens the start-up choice.
    AForm->barGoTo->addSmallButton(dxmGotoToday)->setPopupMode(QToolButton::MenuButtonPopup);

    // ---- the side panel: favourites below the programmes ----
    if (THVTaskBox *box = AForm->TaskBox(apPlanner)) {
        // The spacer is removed only when it is the last item. The favourites get stretch 1, so
        // they take the height that the spacer took.
        auto *layout = qobject_cast<QVBoxLayout *>(box->layout());
        // The space below the programme list becomes the favourites.
        if (layout && layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem())
            delete layout->takeAt(layout->count() - 1);
        auto *heading = new QLabel(QStringLiteral("Drag exercise to day"), box);
        heading->setObjectName(QStringLiteral("lblPlannerFavourites"));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setContentsMargins(4, 6, 4, 2);
        // The tree only drags entries out, to days on the calendar. Its items are kept in the
        // registry under kFavourites.
        tvwPlannerFavourites = new THVTreeView(box);
        tvwPlannerFavourites->setObjectName(QStringLiteral("tvwPlannerFavourites"));
        tvwPlannerFavourites->SetRegistryPath(kFavourites);
        tvwPlannerFavourites->SetStoreInRegistry(true);
        tvwPlannerFavourites->SetDisplayType(dtEntry);
        tvwPlannerFavourites->setDragEnabled(true);
        tvwPlannerFavourites->setDragDropMode(QAbstractItemView::DragOnly);
        tvwPlannerFavourites->setMinimumHeight(40);
        connect(tvwPlannerFavourites, &QTreeWidget::itemDoubleClicked, this,
                &TPlannerCommands::tvwPlannerFavouritesDblClick);
        if (layout) {
            layout->addWidget(heading);
            layout->addWidget(tvwPlannerFavourites, 1);
        }
    }

    // ---- the calendar ----
    if (framePlanner) {
        framePlanner->grdPlanner->setContextMenuPolicy(Qt::CustomContextMenu);
        // The popup opens at the click, mapped from the grid's coordinates to the screen.
        connect(framePlanner->grdPlanner, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
            popPlanner->popup(framePlanner->grdPlanner->mapToGlobal(APos));
        });
        connect(framePlanner->timSmartShow, &QTimer::timeout, this, &framePlannertimSmartShowTimer);
    }
    // If the log page is not built yet, AddLogCommands adds nothing; it is tried again every time
    // the popup opens.
    RefreshCaptions();
    AddLogCommands();
}

TPlannerCommands::~TPlannerCommands() {
    if (Commands == this)
        Commands = nullptr;
}

// Actions 1 to 7 take the descriptions at 0 to 6, so action 3 shows styles[2]. QStringList::value
// gives an empty string past the end, so a shorter list leaves the later captions blank.
void TPlannerCommands::RefreshCaptions() {
    if (!framePlanner)
        return;
    const QStringList &styles = framePlanner->StyleDescription();
    const QStringList &periods = framePlanner->StylePeriods();
    for (int i = 1; i <= 7; ++i) {
        actPlannerStyles.at(i)->setText(styles.value(i - 1));
        actPlannerPeriods.at(i)->setText(periods.value(i - 1));
    }
}

void TPlannerCommands::AddLogCommands() {
    TLogPage *log = LogPage();
    // The contains test stops the Outlook export from being added twice, since this runs every
    // time the popup opens.
    if (!log || !log->actExportOutlook || FExports->actions().contains(log->actExportOutlook))
        return;
    // The pages may be built in either order: the popup takes it at its first opening.
    FExports->insertAction(FExports->actions().value(0), log->actExportOutlook);
}

void TPlannerCommands::popPlannerPopup() {
    if (!framePlanner)
        return;
    // BarManager updates are held only after the frame check passes. TUnlock's destructor releases
    // them at every exit from this point on.
    FForm->BarManager()->beginUpdate();
    struct TUnlock {
        TfrmMain *f;
        ~TUnlock() { f->BarManager()->endUpdate(); }
    } unlock{FForm};
    // New, Open and Delete as the selection allows them now.
    FForm->actListUpdate();
    RefreshCaptions();
    AddLogCommands();
    const QDate selected = DateTimeToQDateTime(framePlanner->SelectedDate()).date();
    dxmCopyToDate->setSelectedDate(selected);
    dxmMoveToDate->setSelectedDate(selected);
    const TDateTime start = framePlanner->SelectedStartDate(), end = framePlanner->SelectedEndDate();
    // Copy To and Move To are offered only when the selection is a single day and the log page
    // exists to do the work.
    const bool oneDay = start == end && LogPage();
    mnuCopyTo->menuAction()->setVisible(oneDay);
    mnuMoveTo->menuAction()->setVisible(oneDay);
    // The weekly clear needs the selected span, rounded, to be at least seven days. A difference
    // of 7.0 enables it; 3.0 does not.
    dxmClearCalendarWeeklyInformation->setEnabled(Round(end - start) >= 7);
}

void TPlannerCommands::actPlannerToLogExecute() {
    if (framePlanner)
        ShowInLog(framePlanner->SelectedAthlete(), framePlanner->SelectedStartDate(), framePlanner->SelectedEndDate());
}

void TPlannerCommands::ShowInLog(const QString &AAthlete, TDateTime AStart, TDateTime AEnd) {
    const QString athlete = AAthlete;
    // The range covers the whole of the first and last days: from the start of AStart's day to the
    // end of AEnd's day.
    const TDateTime from = DateOf(AStart);
    const TDateTime to = EndOfTheDay(AEnd);
    THVGrid *grid = FForm->Grid();
    if (hv::GridView *view = grid ? grid->ActiveView() : nullptr) {
        hv::GridViewData &data = view->Data();
        // Finds a column's name by its field name, ignoring case. An empty result leaves that
        // column's conditions out of the filter.
        auto column = [&data](const QString &AField) -> QString {
            for (int i = 0; i < data.ColumnCount(); ++i)
                if (data.Column(i).fieldName.compare(AField, Qt::CaseInsensitive) == 0)
                    return data.Column(i).name;
            return QString();
        };
        hv::GridFilter filter;
        const QString person = column(QStringLiteral("Person")), date = column(QStringLiteral("DateTime"));
        if (!athlete.isEmpty() && !person.isEmpty())
            filter.conditions.push_back({person, hv::FilterOp::Equal, athlete, {}, {}});
        if (!date.isEmpty()) {
            filter.conditions.push_back({date, hv::FilterOp::GreaterEqual, from, {}, {}});
            filter.conditions.push_back({date, hv::FilterOp::LessEqual, to, {}, {}});
        }
        // The filter replaces whatever view filter was there before. It is set active even when it
        // has no conditions, for example when neither column is found. The page changes to the log
        // even when there is no grid.
        filter.active = true;
        data.ClearFilter();
        data.SetFilter(filter);
    }
    FForm->SetActivePage(apLog);
}

void TPlannerCommands::actPlannerStyleExecute(int ATag) {
    if (!framePlanner)
        return;
    QString description;
    // Only tags 1 to 7 ask for a description; tag 0, the normal day, is set with an empty one. Per
    // the prompt, a blank answer keeps the style's own name.
    if (ATag >= 1) {
        const QString name = framePlanner->StyleDescription().value(ATag - 1);
        description = InputBox(QStringLiteral("Day Description"),
                               QStringLiteral("Please enter description for \"") + name +
                                   QStringLiteral("\"\r\n\r\n(Leave it blank to use \"") + name + QStringLiteral("\")"),
                               QString());
    }
    framePlanner->SetDayStyle(framePlanner->SelectedAthlete(), description, ATag);
}

void TPlannerCommands::actPlannerPeriodExecute(int ATag) {
    if (framePlanner)
        framePlanner->SetPeriodStyle(framePlanner->SelectedAthlete(), ATag);
}

void TPlannerCommands::actWeeklyTargetExecute() {
    if (framePlanner)
        framePlanner->SetWeeklyTargetHours(framePlanner->SelectedAthlete());
}

void TPlannerCommands::ClearInformation(bool AWeekly) {
    if (!framePlanner)
        return;
    const QString what = AWeekly ? QStringLiteral("weekly") : QStringLiteral("daily");
    // Nothing is cleared without an athlete: the message is shown instead.
    if (framePlanner->Athlete().isEmpty()) {
        MessageDlg(QStringLiteral("Please select a specific athlete before clearing ") + what + QStringLiteral(" information"),
                   mtInformation, mbOK);
        return;
    }
    if (Options.ConfirmDelete &&
        MessageDlg(AWeekly ? QStringLiteral("Clear weekly information for selected weeks now?")
                           : QStringLiteral("Clear daily information for selected days now?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The calendar is cleared first. An open maintenance dialog then has the same fields cleared,
    // so it does not keep showing the old values.
    AWeekly ? framePlanner->ClearWeeklyInformation() : framePlanner->ClearDailyInformation();
    if (frmPlannerMaintenance)
        AWeekly ? frmPlannerMaintenance->ClearWeeklyFields() : frmPlannerMaintenance->ClearDailyFields();
}

void TPlannerCommands::dxmClearCalendarDailyInformationClick() { ClearInformation(false); }

void TPlannerCommands::dxmClearCalendarWeeklyInformationClick() { ClearInformation(true); }

void TPlannerCommands::dxmGotoTodayClick() {
    if (framePlanner)
        framePlanner->SetSelectedDate(Date());
}

void TPlannerCommands::tvwPlannerFavouritesDblClick() {
    // Acts only on a current item that is also selected; the item's first column names the
    // favourite entry.
    QTreeWidgetItem *node = tvwPlannerFavourites ? tvwPlannerFavourites->currentItem() : nullptr;
    if (!node || !node->isSelected())
        return;
    TfrmHVMaintenance *editor = CreateMaintenanceForm(FForm);
    editor->NewEntry(node->text(0));
}

// ---- the calendar's events ------------------------------------------------------------------------

void PlannerReloadedData(TframePlanner *) {
    if (PlannerEntryPoints().RefreshDayDialog)
        PlannerEntryPoints().RefreshDayDialog();
}

void PlannerDragEntry(TframePlanner *AFrame) {
    // No entry name, or a date of zero or less, means no entry was dragged, so nothing opens.
    if (AFrame->DragEntry().isEmpty() || AFrame->DragDate() <= 0)
        return;
    // The editor takes the calendar's selected day and athlete; it frees itself when closed.
    TfrmHVMaintenance *editor = CreateMaintenanceForm(MainWindow());
    editor->NewEntry(AFrame->DragEntry());
}

void PlannerDragProgramme(TframePlanner *) {
    if (PlannerEntryPoints().ApplyDroppedProgramme)
        PlannerEntryPoints().ApplyDroppedProgramme();
}

void PlannerDblClick(TframePlanner *) { RunHook(TfrmMain::Hooks().ShowPlannerMaintenance); }

void framePlannertabCalendarChange() {
    TfrmMain *form = MainWindow();
    // Ignored until the window has finished loading, so tab changes made while it is being built
    // do not reload data.
    if (!form || !form->FinishedLoading())
        return;
    TframePlanner *frame = framePlanner;
    // The first time, the athlete the window kept from the last run is chosen.
    if (!frame->property("AthleteRestored").toBool()) {
        frame->setProperty("AthleteRestored", true);
        const QString kept = form->PlannerAthlete();
        const QSignalBlocker block(frame->tabCalendar);
        for (int i = 0; i < frame->tabCalendar->count(); ++i)
            if (frame->tabCalendar->tabText(i) == kept)
                frame->tabCalendar->setCurrentIndex(i);
    }
    // The calendar builds its own condition on the athlete's rows.
    frame->SetAthlete(frame->SelectedAthlete());
    frame->ReloadData();
}

void framePlannertimSmartShowTimer() {
    // The calendar's hint timer shows nothing: it ends its tick.
    if (framePlanner)
        framePlanner->timSmartShow->stop();
}

// ---- applying a programme -----------------------------------------------------------------------------

bool ApplyProgramme(TframePlanner *AFrame, int AProgrammeID, const QString &AAthlete, TDateTime ADropDate,
                    const TProgrammeRun &ARun, TfrmHVMaintenance *AEditor, const std::function<void()> &AStep) {
    // Returns false only when the programme cannot be found at the start. Later failures stop the
    // run and still return true.
    TProgrammeObject *programme = ProgrammeObject;
    if (!programme || !programme->Storage() || !programme->Locate(QStringLiteral("ID"), AProgrammeID))
        return false;
    // The week count is clamped to 1..12. For example, 0 gives 1 week and 20 gives 12.
    const int weekCount = std::clamp(programme->WeekCount(), 1, 12);
    TDateTime start = StartOfTheWeek(ADropDate);
    for (int repetition = 0; repetition < ARun.Repetitions; ++repetition) {
        for (int week = 0; week < weekCount; ++week) {
            // Week n starts 7*n days after the start of the drop date's week. After each
            // repetition, start moves on by 7*Gap days. For example, with Gap 4, the second run of
            // a four-week programme begins 28 days after the first.
            const TDateTime monday = start + 7.0 * week;
            // A covered week is emptied also when the programme leaves it empty; the Monday
            // after it belongs to the next week.
            if (ARun.Replace)
                AFrame->DeletePlannerPeriod(monday, monday + 6, nullptr);
            // The programme is located again for each week, since the writes to the planner can
            // move its cursor. If it is gone, the run stops there.
            if (!programme->Locate(QStringLiteral("ID"), AProgrammeID))
                return true;
            TWeekObject *weeks = programme->Weeks();
            if (!weeks->Locate(QStringLiteral("Week"), week))
                continue;
            const int period = weeks->Period();
            // Stored periods 0 to PlannerStyleCount-1 become styles 1 and up; any other value
            // becomes 0, no period. For example, period 2 sets style 3.
            AFrame->SetPeriodAndTarget(AAthlete, period >= 0 && period < PlannerStyleCount ? period + 1 : 0,
                                       weeks->Target(), monday);
            // The week's list is read first: writing exercises reloads the calendar.
            QList<TProgrammeExercise> exercises;
            TExerciseObject *rows = weeks->Exercises();
            for (rows->First(); !rows->Eof(); rows->Next())
                exercises << TProgrammeExercise{rows->Exercise(), rows->Day(), rows->Duration(), rows->Distance()};
            for (const TProgrammeExercise &e : exercises) {
                // Days 1 to 7 map to the week's start plus 0 to 6 days. Rows with other days are
                // skipped but still advance the progress, so the bar still ends at its maximum.
                if (e.Day >= 1 && e.Day <= 7) {
                    // The same editor is reused for every exercise, so it is cleared before each
                    // one.
                    TEditorReset::Clear(AEditor);
                    AEditor->NewDraggedEntry(e.Name, monday + (e.Day - 1), e.Duration, e.Distance);
                }
                if (AStep)
                    AStep();
            }
        }
        start += 7.0 * ARun.Gap;
    }
    return true;
}

namespace {

// Applies the programme dropped on the calendar (its name and day are DragEntry and DragDate).
void ApplyDroppedProgramme() {
    TframePlanner *frame = framePlanner;
    if (!frame)
        return;
    const QString athlete = frame->SelectedAthlete();
    if (athlete.isEmpty()) {
        MessageDlg(QStringLiteral("Please select a specific athlete before applying Training Programmes."),
                   mtInformation, mbOK);
        return;
    }
    if (frame->DragEntry().isEmpty() || frame->DragDate() <= 0)
        return;
    // A name no programme carries changes nothing.
    TProgrammeObject *programme = ProgrammeObject;
    // The programme is looked up by the dropped name. Its id is what ApplyProgramme locates
    // afterwards.
    if (!programme || !programme->Storage() || !programme->Locate(QStringLiteral("Name"), frame->DragEntry()))
        return;
    const int programmeID = programme->ID();
    const int weekCount = std::clamp(programme->WeekCount(), 1, 12);
    int exercises = 0;
    TWeekObject *weeks = programme->Weeks();
    // Counts the exercises in all weeks to size the progress bar.
    for (weeks->First(); !weeks->Eof(); weeks->Next())
        exercises += weeks->Exercises()->Count();

    TfrmMain *form = MainWindow();
    TProgrammeRun run;
    auto *dialog = new TfrmMaintainProgramme;
    // A repetition cannot start before the previous one has ended.
    dialog->edtGap->setMinimum(weekCount);
    // If the dialog is cancelled, nothing is applied. Repetitions, gap and replace are copied out
    // only when it is accepted.
    if (!RunDialogOnce<TfrmMaintainProgramme>(dialog, [&run](TfrmMaintainProgramme &ADialog) {
            run.Repetitions = ADialog.edtWeeks->value();
            run.Gap = ADialog.edtGap->value();
            run.Replace = ADialog.chkClear->isChecked();
        }))
        return;

    const TDateTime dropDate = frame->DragDate();
    // Declared before the editor, so it is destroyed after it: the editor is freed first, and then
    // the cursor, status text and bar are restored.
    TProgrammeRunState state(form, run.Repetitions * exercises);
    std::unique_ptr<TfrmHVMaintenance> editor(CreateMaintenanceForm(form));
    ApplyProgramme(frame, programmeID, athlete, dropDate, run, editor.get(), [&state] { state.Step(); });
}

} // namespace

// ---- installation ----------------------------------------------------------------------------------------

void InstallPlannerCommands() {
    TMainPageHooks &h = TfrmMain::Hooks();
    // Each window build appends a TPlannerCommands owned by that window as its QObject parent.
    h.PageBuilders << [](TfrmMain *AForm) { new TPlannerCommands(AForm); };

    h.ShowPlannerMaintenance = [] {
        if (framePlanner)
            ShowPlannerMaintenance(framePlanner->SelectedAthlete(), framePlanner->SelectedStartDate(),
                                   framePlanner->SelectedEndDate());
    };
    // The status bar's progress bar is lent to the calendar for the deletion. THide puts back its
    // earlier visibility when the lambda returns.
    h.DeleteSelectedPeriod = [] {
        TfrmMain *form = MainWindow();
        if (!framePlanner || !form)
            return;
        QProgressBar *bar = form->dxmStatusProgress;
        const bool visible = bar->isVisible();
        bar->setVisible(true);
        struct THide {
            QProgressBar *bar;
            bool visible;
            ~THide() { bar->setVisible(visible); }
        } hide{bar, visible};
        framePlanner->DeleteSelectedPeriod(Options.ConfirmDelete, framePlanner->SelectedAthlete(), bar);
    };
    h.OpenProgramme = [](const QString &AName) { return OpenProgramme(AName); };
    // Ids that are not numbers are ignored.
    h.DeleteProgramme = [](const QString &AID) {
        bool ok = false;
        const int id = AID.toInt(&ok);
        if (ok)
            DeleteProgramme(id);
    };
    h.SetPlannerTodayAtStartup = [](bool AOn) {
        if (framePlanner)
            framePlanner->SetTodayAtStartup(AOn);
    };
    h.PlannerViewOptions = [] {
        if (TfrmMain *form = MainWindow()) {
            // The options dialog on its page "Calendar Details".
            form->OptionsTabIndex = 14;
            form->actToolsOptions->trigger();
        }
    };
    // Appended to a list, so other listeners to favourite changes still run as well.
    h.FavouritesChanged << [] {
        if (TPlannerCommands *commands = PlannerCommands(); commands && commands->tvwPlannerFavourites)
            commands->tvwPlannerFavourites->RefreshFavourites();
    };
    TfrmMain::NewProgrammeHook() = [](TfrmMain *) { return NewProgramme(); };

    TPlannerEntryPoints &points = PlannerEntryPoints();
    // The calendar's drop of a programme runs ApplyDroppedProgramme. After a reload, an open
    // maintenance dialog is fully refreshed.
    points.ApplyDroppedProgramme = ApplyDroppedProgramme;
    points.RefreshDayDialog = [] {
        if (frmPlannerMaintenance)
            frmPlannerMaintenance->FullRefreshDataSet();
    };
}
