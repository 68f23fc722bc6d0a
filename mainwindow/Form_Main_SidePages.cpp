// The builders of the athletes, goals, programmes, browser, help and favourites pieces and
// the window's steps they fill.
#include "mainwindow/Form_Main_SidePages.h"
#include "mainwindow/Form_Main.h"
#include "dialogs/HVUserGrid.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGrid.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pieces of the window being built or shown last; the global window may not be set yet.
template <class T> QPointer<T> &Piece() {
    static QPointer<T> piece;
    return piece;
}

// Chains a table event after the one already there.
void Chain(std::function<void(hv::DataSet &)> &AEvent, std::function<void(hv::DataSet &)> AStep) {
    auto before = AEvent;
    AEvent = [before, AStep](hv::DataSet &ADataSet) {
        if (before)
            before(ADataSet);
        AStep(ADataSet);
    };
}

// The data module's table events the pages keep: a posted athlete recolours the log, a
// deleted one leaves the chart's athlete filter, a posted measurement reaches its athlete
// and the calendar, a deleted one leaves the calendar.
void BindTableEvents(TfrmMain *AForm, TAthletesPage *APage) {
    if (!dmHalvoran || !dmHalvoran->cdsUser || !dmHalvoran->cdsStatistics)
        return;
    QPointer<TfrmMain> form(AForm);
    QPointer<TAthletesPage> page(APage);
    Chain(dmHalvoran->cdsUser->AfterPost, [form](hv::DataSet &) {
        if (THVGrid *grid = form ? form->findChild<THVGrid *>(QStringLiteral("Grid")) : nullptr)
            grid->RefreshColour();
    });
    // A deleted athlete leaves the training chart's athlete filter at once, as a new one joins it.
    Chain(dmHalvoran->cdsUser->AfterDelete, [form](hv::DataSet &) {
        if (form)
            RunHook(TfrmMain::Hooks().ReloadFilterList, 2);
    });
    Chain(dmHalvoran->cdsStatistics->AfterPost, [page](hv::DataSet &ADataSet) {
        if (page)
            page->MeasurementPosted(ADataSet);
    });
    Chain(dmHalvoran->cdsStatistics->BeforeDelete, [page](hv::DataSet &ADataSet) {
        if (page)
            page->MeasurementDeleting(ADataSet);
    });
}

} // namespace

QButtonGroup *AddChoiceButtons(QObject *AOwner, QWidget *ABox, const QString &AGroupName, const QStringList &ANames,
                               const QStringList &ACaptions, int AChecked) {
    auto *layout = static_cast<QVBoxLayout *>(ABox->layout());
    auto *group = new QButtonGroup(AOwner);
    group->setObjectName(AGroupName);
    for (int i = 0; i < ANames.size(); ++i) {
        auto *radio = new QRadioButton(ACaptions.value(i), ABox);
        radio->setObjectName(ANames.at(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    if (QAbstractButton *checked = group->button(AChecked))
        checked->setChecked(true);
    return group;
}

QToolButton *AddTaskButton(QWidget *ABox, QAction *AAction) {
    auto *button = new QToolButton(ABox);
    button->setDefaultAction(AAction);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    if (AAction->menu())
        button->setPopupMode(QToolButton::InstantPopup);
    static_cast<QVBoxLayout *>(ABox->layout())->addWidget(button);
    return button;
}

TAthletesPage *AthletesPage() { return Piece<TAthletesPage>(); }
TGoalsPage *GoalsPage() { return Piece<TGoalsPage>(); }
TProgrammesPage *ProgrammesPage() { return Piece<TProgrammesPage>(); }
TBrowserCommands *BrowserCommands() { return Piece<TBrowserCommands>(); }
TFavouritesMenus *FavouritesMenus() { return Piece<TFavouritesMenus>(); }

void InstallSidePages() {
    TMainPageHooks &h = TfrmMain::Hooks();
    h.PageBuilders << [](TfrmMain *AForm) {
        auto *athletes = new TAthletesPage(AForm);
        Piece<TAthletesPage>() = athletes;
        Piece<TGoalsPage>() = new TGoalsPage(AForm);
        Piece<TProgrammesPage>() = new TProgrammesPage(AForm);
        Piece<TBrowserCommands>() = new TBrowserCommands(AForm);
        Piece<TFavouritesMenus>() = new TFavouritesMenus(AForm);
        BindTableEvents(AForm, athletes);
    };

    // Athletes.
    auto tabs = h.DoAthleteTabs;
    h.DoAthleteTabs = [tabs] {
        if (TAthletesPage *page = AthletesPage())
            page->DoAthleteTabs();
        else
            RunHook(tabs);
    };
    h.AthleteLevel = [] { return AthletesPage() ? AthletesPage()->AthleteLevel() : 0; };
    h.ShowAthletesStatistics = [] {
        if (TAthletesPage *page = AthletesPage())
            page->ApplyCardChoice(1);
    };
    // A click on the heart page's training-zone bar: the focused athlete's heart or power zones.
    h.OpenAthleteZones = [](bool APower) {
        TAthletesPage *page = AthletesPage();
        if (!page)
            return;
        if (APower)
            page->User->OpenUserPowerZones();
        else
            page->User->OpenUserHeartZones();
    };
    // The Export commands on these pages write the page's own grid, every row.
    const struct {
        THVActivePage page;
        THVUserGrid *(*grid)();
    } grids[] = {{apUser, [] { return AthletesPage() ? AthletesPage()->User : nullptr; }},
                 {apGoal, [] { return GoalsPage() ? GoalsPage()->grdGoal : nullptr; }},
                 {apProgramme, [] { return ProgrammesPage() ? ProgrammesPage()->grdProgramme : nullptr; }}};
    for (const auto &entry : grids) {
        const THVActivePage page = entry.page;
        THVUserGrid *(*const grid)() = entry.grid;
        h.ExportDocument[int(page)] = [grid, page](int AKind) {
            THVUserGrid *g = grid();
            if (!g)
                return;
            g->SetExportTitle(TfrmMain::PageCaption(page));
            switch (AKind) {
            case 0: g->ExportToExcel(true); break;
            case 1: g->ExportToHTML(true); break;
            case 2: g->ExportToText(true); break;
            default: g->ExportToXML(true); break;
            }
        };
        h.LastExportFile[int(page)] = [grid] {
            THVUserGrid *g = grid();
            return g ? g->LastExportFileName : QString();
        };
    }
    // Goals.
    h.ExpandGoalGroups = [] {
        if (TGoalsPage *page = GoalsPage())
            page->ExpandGroups();
    };
    // The goals view's layout beside the other pages' (each keeps the step it found).
    auto restoreLayouts = h.RestoreLayouts;
    h.RestoreLayouts = [restoreLayouts] {
        RunHook(restoreLayouts);
        if (TGoalsPage *page = GoalsPage())
            page->RestoreLayout();
    };
    auto storeLayouts = h.StoreLayouts;
    h.StoreLayouts = [storeLayouts] {
        RunHook(storeLayouts);
        if (TGoalsPage *page = GoalsPage())
            page->StoreLayout();
    };
    // Programmes.
    h.SelectedProgrammeIds = [] { return ProgrammesPage() ? ProgrammesPage()->SelectedIds() : QStringList(); };
    h.SelectedProgrammeName = [] { return ProgrammesPage() ? ProgrammesPage()->SelectedName() : QString(); };
    h.SelectAllProgrammes = [] {
        if (TProgrammesPage *page = ProgrammesPage())
            page->SelectAll();
    };
    h.ProgrammesRefreshed << [] {
        if (TProgrammesPage *page = ProgrammesPage())
            page->Refresh();
    };
    h.SelectFirstCards = [] {
        if (TProgrammesPage *page = ProgrammesPage(); page && page->vwProgramme->Data().RowCount() > 0)
            page->vwProgramme->FocusDataRow(page->vwProgramme->Data().DataRowAt(0));
        if (TAthletesPage *page = AthletesPage(); page && page->vwUser->Data().RowCount() > 0) {
            page->vwUser->FocusDataRow(page->vwUser->Data().DataRowAt(0));
            if (hv::DataSet *users = page->vwUser->dataSet(); users && users->Active() && users->RecordCount() > 0)
                users->First();
        }
    };
    // Favourites: every view of them refreshes after a change, also after the wizard.
    h.FavouritesChanged << [] {
        if (TFavouritesMenus *menus = FavouritesMenus())
            menus->Refresh();
    };
    auto theme = h.ThemeChanged;
    h.ThemeChanged = [theme] {
        RunHook(theme);
        const hv::GridStyle style = GridStyleFromTheme();
        if (TAthletesPage *page = AthletesPage())
            page->User->SetGridStyle(style);
        if (TGoalsPage *page = GoalsPage())
            page->grdGoal->SetGridStyle(style);
        if (TProgrammesPage *page = ProgrammesPage())
            page->grdProgramme->SetGridStyle(style);
    };

    // Selected cards and rows of these pages; the log's own count stays.
    auto count = TfrmMain::SelectedCountHook();
    TfrmMain::SelectedCountHook() = [count](TfrmMain *AForm, THVActivePage APage) {
        switch (APage) {
        case apUser:
            if (TAthletesPage *page = AthletesPage())
                return int(page->vwUser->SelectedDataRows().size());
            break;
        case apGoal:
            if (TGoalsPage *page = GoalsPage())
                return int(page->vwGoal->SelectedDataRows().size());
            break;
        case apProgramme:
            if (TProgrammesPage *page = ProgrammesPage())
                return page->SelectedCount();
            break;
        default:
            break;
        }
        if (count)
            return count(AForm, APage);
        return APage == apProgramme ? 0 : 1;
    };
    // After a page switch: the start page's ribbon group, the athletes' last exercises.
    auto shown = TfrmMain::PageShownHook();
    TfrmMain::PageShownHook() = [shown](TfrmMain *AForm) {
        if (shown)
            shown(AForm);
        if (TBrowserCommands *browser = BrowserCommands())
            browser->PageShown();
        if (TAthletesPage *page = AthletesPage(); page && AForm->ActivePage() == apUser && page->CardChoice() == 9)
            page->ApplyCardChoice(9);
    };
}
