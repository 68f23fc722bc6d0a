// The training chart page: its panel, lists and chart, the builder's runs, the display
// period, the chart's settings events and the main window's steps it fills.
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "foundation/DateRangePicker.h"
#include "foundation/HVButtons.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "foundation/HVPanels.h"
#include "planner/Frame_Planner.h"
#include "recordings/HVHeartChart.h"
#include "platform/registry/Registry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

// QPointer becomes null by itself when the page is destroyed. ChartPage() and every hook read the
// page through it, so they find no page once it is gone.
QPointer<TChartPage> GChartPage;

// A filter list that reports the closing of its drop-down. The list is also told to hide
// its drop-down when it hides itself (the window closing, another page shown), with none
// open: that is no choice made.
class TChartFilterCombo : public THVCheckCombo {
public:
    using THVCheckCombo::THVCheckCombo;
    std::function<void()> OnCloseUp;
    void hidePopup() override {
        // Checked before the base class hides the view. This way a hide with no drop-down open,
        // such as when the page itself hides, does not count as a close-up.
        const bool open = view() && view()->isVisible();
        THVCheckCombo::hidePopup();
        if (open && OnCloseUp)
            OnCloseUp();
    }
};

QComboBox *NewList(QWidget *AParent, const char *AName, const QStringList &AItems) {
    auto *list = new QComboBox(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    list->addItems(AItems);
    list->setEditable(false);
    return list;
}

// An index outside the list, such as 7 in a list of 5, becomes -1 (no selection). Signals are
// blocked, so neither activated nor currentIndexChanged reaches the rebuild or the window's stored
// slots.
void SelectIndex(QComboBox *AList, int AIndex) {
    const QSignalBlocker block(AList);
    AList->setCurrentIndex(AIndex >= 0 && AIndex < AList->count() ? AIndex : -1);
}

// Text that is not in the list gives -1 from findText, so the selection is cleared.
void SelectText(QComboBox *AList, const QString &AText) { SelectIndex(AList, AList->findText(AText)); }

} // namespace

TChartPage *ChartPage() { return GChartPage; }

// The page is created without a parent. GChartPage is set at once so hooks can find it.
TChartPage::TChartPage(TfrmMain *AForm) : QWidget(nullptr), FForm(AForm) {
    setObjectName(QStringLiteral("pnlChartContent"));
    GChartPage = this;
    chtSummary = new THVGraph(this);
    chtSummary->setObjectName(QStringLiteral("chtSummary"));
    // A first builder with empty tables. BuildSummaryChart replaces it on every run with one
    // holding the current tables.
    FBuilder = std::make_unique<TSummaryChartBuilder>(*chtSummary, TChartTables{});
    // The chart as designed.
    chtSummary->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Graph"));
    chtSummary->FavouriteRegPath = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Chart");
    chtSummary->SetStoreInRegistry(true);
    chtSummary->StoreSeries = false;
    chtSummary->CountNotSum = false;
    chtSummary->SetStacked(ssSide);
    chtSummary->ZoomType = ztBoth;
    chtSummary->SetShowAxisGrid(true);
    chtSummary->SetBackground(false);
    chtSummary->SetShowValues(false);
    for (hv::Axis *axis : {&chtSummary->LeftAxis(), &chtSummary->RightAxis()}) {
        axis->Automatic = false;
        axis->ValueFormat = QStringLiteral("#,##0.#########");
        axis->DateTimeFormat = QStringLiteral("hh:mm:ss");
    }
    chtSummary->BottomAxis().ValueFormat = QStringLiteral("#,##0.#########");
    chtSummary->Legend.Position = hv::LegendPosition::Bottom;
    chtSummary->Legend.Transparent = true;
    chtSummary->Legend.Frame = false;
    chtSummary->Title.Visible = false;
    chtSummary->Aspect.Elevation = 360;
    chtSummary->Aspect.Rotation = 360;
    chtSummary->Aspect.Perspective = 0;
    chtSummary->Aspect.Walls = false;
    // (THVGraph::Zoom, the zoom to a percentage, hides the model's zoom settings.)
    static_cast<hv::ChartModel *>(chtSummary)->Zoom.AnimatedSteps = 5;
    // Called after the properties above are set, so the chart starts from them.
    chtSummary->Loaded();
    chtSummary->OnSettingsLoaded = [this](THVGraph &) { OnSettingsLoaded(); };
    chtSummary->OnSettingsSaved = [this](THVGraph &) { OnSettingsSaved(); };
    // Only the vertical axes' own labels get the duration format; series marks and the horizontal
    // axis keep their default text. Which side the axis is on is found by comparing addresses.
    chtSummary->OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int, double AValue, QString &AText) {
        if (!ASeries && !AAxis.Horizontal())
            GetAxisLabel(&AAxis == &chtSummary->LeftAxis(), AValue, AText);
    };

    // The panel and commands create the lists and actions the later steps use. FReady is set last,
    // so any BuildSummaryChart call made during construction returns at once.
    BuildPanel();
    BuildCommands();
    BuildZoomBar();
    BuildContextMenu();
    SyncCommands();
    FReady = true;
}

// Cleared only when it still points here, so a newer page stays registered.
TChartPage::~TChartPage() {
    if (GChartPage == this)
        GChartPage = nullptr;
}

void TChartPage::BuildPanel() {
    // The filter lists above the chart.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    pnlChartButtons = new QWidget(this);
    pnlChartButtons->setObjectName(QStringLiteral("pnlChartButtons"));
    auto *buttons = new QHBoxLayout(pnlChartButtons);
    buttons->setContentsMargins(4, 2, 4, 2);
    // Each key is added to the settings path, so each filter list stores its checked values under
    // its own key.
    struct TFilter { THVCheckCombo **combo; const char *name, *hint, *empty, *key; };
    const TFilter filters[4] = {
        {&cbxFilter1, "cbxFilter1", "Filter by Type", "All Types", "Group"},
        {&cbxFilter2, "cbxFilter2", "Filter by Athlete", "All Athletes", "Person"},
        {&cbxFilter3, "cbxFilter3", "Filter by Event", "All Events", "Event"},
        {&cbxFilter4, "cbxFilter4", "Filter by Sport", "All Sports", "Sport"},
    };
    for (const TFilter &f : filters) {
        auto *combo = new TChartFilterCombo(pnlChartButtons);
        combo->setObjectName(QString::fromLatin1(f.name));
        combo->setToolTip(QString::fromLatin1(f.hint));
        combo->setMinimumWidth(150);
        // A combo may have no line edit; then it gets no placeholder.
        if (combo->lineEdit())
            combo->lineEdit()->setPlaceholderText(QString::fromLatin1(f.empty));
        combo->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Settings\\") + QString::fromLatin1(f.key));
        combo->SetStoreInRegistry(true);
        combo->Lookup = true;
        // Closing a filter's drop-down refilters and rebuilds the chart.
        combo->OnCloseUp = [this] { FilterCloseUp(); };
        *f.combo = combo;
        buttons->addWidget(combo, 1);
    }
    btnChartFilterAll = new QToolButton(pnlChartButtons);
    btnChartFilterAll->setObjectName(QStringLiteral("btnChartFilterAll"));
    btnChartFilterAll->setText(QStringLiteral("Clear Filter Values"));
    connect(btnChartFilterAll, &QToolButton::clicked, this, &TChartPage::ClearFilterValues);
    buttons->addWidget(btnChartFilterAll);
    layout->addWidget(pnlChartButtons);

    // The chart with its scroll buttons beside it.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(chtSummary, 1);
    pnlChartScrollLeftRight = new QWidget(this);
    pnlChartScrollLeftRight->setObjectName(QStringLiteral("pnlChartScrollLeftRight"));
    auto *scroll = new QVBoxLayout(pnlChartScrollLeftRight);
    scroll->setContentsMargins(1, 1, 1, 1);
    struct TScroll { THVConsoleButton **button; const char *name; TButtonGlyph glyph; const char *hint; int dx, dy; };
    const TScroll scrolls[4] = {{&btnChartUp, "btnChartUp", bgUp, "Move Up", 0, -1},
                                {&btnChartLeft, "btnChartLeft", bgLeft, "Move Left", -1, 0},
                                {&btnChartRight, "btnChartRight", bgRight, "Move Right", 1, 0},
                                {&btnChartDown, "btnChartDown", bgDown, "Move Down", 0, 1}};
    scroll->addStretch(1);
    for (const TScroll &s : scrolls) {
        auto *b = new THVConsoleButton(pnlChartScrollLeftRight);
        b->setObjectName(QString::fromLatin1(s.name));
        b->SetGlyph(ButtonGlyph(s.glyph, 12, QColor(0x40, 0x40, 0x40)));
        b->SetHint(QString::fromLatin1(s.hint));
        b->setFixedSize(24, 24);
        // Held down, the up and down pads move the chart every 100 ms; left and right step
        // once per click.
        b->SetRepeatClick(s.dy != 0);
        b->SetRepeatInterval(100);
        b->Loaded();
        // dx and dy are copied into the handler; a move of (0, -1) is up and (1, 0) is right.
        connect(b, &THVConsoleButton::OnClick, this, [this, dx = s.dx, dy = s.dy] { MoveCharts(dx, dy); });
        *s.button = b;
        scroll->addWidget(b);
    }
    scroll->addStretch(1);
    row->addWidget(pnlChartScrollLeftRight);
    layout->addLayout(row, 1);

    // The period arrows at the ends of the title bar.
    QLabel *title = FForm->pnlChartTitle;
    title->setMinimumHeight(26);
    // The arrows sit at each end of the title label, with the stretch between them keeping the
    // title text clear.
    auto *arrows = new QHBoxLayout(title);
    arrows->setContentsMargins(4, 1, 4, 1);
    btnChartPrevious = NewArrowRollover(title, "btnChartPrevious", bgLeft, QStringLiteral("Previous Period"));
    btnChartNext = NewArrowRollover(title, "btnChartNext", bgRight, QStringLiteral("Next Period"));
    // The press steps, and the held button steps again every 250 ms.
    connect(btnChartPrevious, &THVRollover::OnMouseDown, this, [this](QObject *, Qt::MouseButton AButton) {
        // Only the left mouse button steps the period.
        if (AButton == Qt::LeftButton)
            btnChartPreviousClick();
    });
    connect(btnChartNext, &THVRollover::OnMouseDown, this, [this](QObject *, Qt::MouseButton AButton) {
        if (AButton == Qt::LeftButton)
            btnChartNextClick();
    });
    arrows->addWidget(btnChartPrevious);
    arrows->addStretch(1);
    arrows->addWidget(btnChartNext);

    // The "Current View" panel of the navigator.
    THVTaskBox *box = FForm->TaskBox(apChart);
    auto *panel = new QWidget(box);
    panel->setObjectName(QStringLiteral("pnlChartCurrentView"));
    auto *form = new QVBoxLayout(panel);
    form->setContentsMargins(4, 4, 4, 4);
    form->setSpacing(2);
    // Setting the label's buddy lets its mnemonic move focus to the control beneath it.
    auto labelled = [panel, form](const char *ALabel, QWidget *AControl) {
        auto *label = new QLabel(QString::fromLatin1(ALabel), panel);
        label->setBuddy(AControl);
        form->addWidget(label);
        form->addWidget(AControl);
    };
    cbxChartShow = NewList(panel, "cbxChartShow", ChartValueItems());
    cbxChartShow->setMaxVisibleItems(50);
    cbxChartViewRight = NewList(panel, "cbxChartViewRight", ChartValueItems());
    cbxChartViewRight->setMaxVisibleItems(50);
    cbxChartPeriod = NewList(panel, "cbxChartPeriod", ChartPeriodItems());
    cbxChartGroup = NewList(panel, "cbxChartGroup", ChartGroupItems());
    labelled("Left Axis", cbxChartShow);
    labelled("Right Axis", cbxChartViewRight);
    labelled("Summarise by", cbxChartPeriod);
    labelled("Group by", cbxChartGroup);
    chkChartHideFuture = new QCheckBox(QStringLiteral("&Hide future items"), panel);
    chkChartHideFuture->setObjectName(QStringLiteral("chkChartHideFuture"));
    form->addWidget(chkChartHideFuture);
    cbxChartPercentage = NewList(panel, "cbxChartPercentage", {"Distance", "Duration"});
    cbxChartForEach = NewList(panel, "cbxChartForEach", {"Athlete", "Sport", "Type", "Event"});
    labelled("Percentage", cbxChartPercentage);
    labelled("for each", cbxChartForEach);
    form->addStretch(1);
    static_cast<QVBoxLayout *>(box->layout())->addWidget(panel);

    // The lists' defaults until the window's stored choices arrive.
    SelectIndex(cbxChartShow, 1);
    SelectIndex(cbxChartViewRight, 0);
    SelectIndex(cbxChartPeriod, 0);
    SelectIndex(cbxChartGroup, 3);
    // activated fires only for a user's pick, so code that selects through SelectIndex never
    // triggers a rebuild.
    for (QComboBox *list : {cbxChartShow, cbxChartViewRight, cbxChartPeriod, cbxChartGroup, cbxChartPercentage,
                            cbxChartForEach})
        connect(list, &QComboBox::activated, this, [this] { RefreshSummaryChart(); });
    // The window writes the chosen items at close.
    const QPair<QComboBox *, int> kept[3] = {{cbxChartPeriod, 0}, {cbxChartGroup, 1}, {cbxChartShow, 2}};
    for (const auto &k : kept)
        connect(k.first, &QComboBox::currentIndexChanged, this,
                [this, slot = k.second](int AIndex) { FForm->SetSummaryChartValue(slot, AIndex); });
    // clicked fires only for the user. setChecked from the log's handler does not reach here.
    connect(chkChartHideFuture, &QCheckBox::clicked, this, &TChartPage::HideFutureClick);
}

// ---- the builder ----------------------------------------------------------------------------

void TChartPage::ApplyChartFilter() {
    // The chart's filter dates always follow the window's display period, even when no chart table
    // exists.
    chtSummary->FilterStartDate = FForm->DisplayPeriodStartDate();
    chtSummary->FilterEndDate = FForm->DisplayPeriodEndDate();
    QStringList checked[4];
    THVCheckCombo *lists[4] = {cbxFilter1, cbxFilter2, cbxFilter3, cbxFilter4};
    for (int i = 0; i < 4; ++i) {
        try {
            // Only std::exception is caught; any other exception leaves this method.
            checked[i] = lists[i]->CheckedCaptions();
        } catch (const std::exception &) {
            checked[i].clear();   // a list that cannot be read is left out
        }
    }
    const TMainPageHooks &h = TfrmMain::Hooks();
    // If the log provides its hide-future state, that state wins over this page's own box.
    const bool hideFuture = h.LogHideFuture ? h.LogHideFuture() : chkChartHideFuture->isChecked();
    const QString text = ChartFilterText(checked, hideFuture, Now(), FForm->DisplayPeriodStartDate(),
                                         FForm->DisplayPeriodEndDate(), FilterDateSettings);
    THVDataSet *chart = FForm->Tables()->cdsChart;
    // With no chart table, the dates above are still set but no filter text is applied.
    if (!chart)
        return;
    chart->SetFilter(text);
    // Empty filter text turns filtering off rather than applying an empty filter.
    chart->SetFiltered(!text.isEmpty());
}

void TChartPage::BuildSummaryChart(const QString &APeriod, const QString &AArrangement, const QString &ALeftValue,
                                   const QString &ARightValue) {
    if (!FReady)
        return;   // still being built
    // Above wins over behind. With neither checked, the series stand side by side.
    chtSummary->SetStacked(actStackAbove->isChecked()    ? ssAbove
                           : actStackBehind->isChecked() ? ssBehind
                                                         : ssSide);
    QString period = APeriod, arrangement = AArrangement, left = ALeftValue, right = ARightValue;
    // Target mode is on when either axis list selects target versus actual.
    FTargetMode = left == kTargetVsActual || right == kTargetVsActual;
    // The left-axis list and the athlete filter stay enabled, so the user can leave target mode
    // and pick athletes.
    for (QWidget *w : std::initializer_list<QWidget *>{cbxChartPeriod, cbxChartGroup, cbxChartViewRight, cbxFilter1,
                                                       cbxFilter3, cbxFilter4})
        w->setEnabled(!FTargetMode);
    // Target mode forces weekly durations per athlete with nothing on the right axis. It clears
    // every filter except the athlete one and reapplies the filter before building.
    if (FTargetMode) {
        SelectText(cbxChartPeriod, QStringLiteral("Week"));
        SelectIndex(cbxChartGroup, 0);
        SelectText(cbxChartShow, kTargetVsActual);
        SelectIndex(cbxChartViewRight, 0);
        period = QStringLiteral("Week");
        arrangement = QStringLiteral("Athlete");
        left = QStringLiteral("Duration");
        right = kNothing;
        for (THVCheckCombo *list : {cbxFilter1, cbxFilter3, cbxFilter4})
            list->SetEditValue(QString());
        ApplyChartFilter();
    }
    // A list with no selection gives empty text; a run with any value missing draws nothing.
    if (period.isEmpty() || arrangement.isEmpty() || left.isEmpty() || right.isEmpty())
        return;
    TExerciseTables *tables = FForm->Tables();
    TChartTables source;
    source.Exercises = tables->cdsChart;
    // Without the data module, the sport, athlete, type and event tables stay unset.
    if (dmHalvoran) {
        source.Sports = dmHalvoran->cdsSport;
        source.Athletes = dmHalvoran->cdsUser;
        source.Types = dmHalvoran->cdsTypes;
        source.Events = dmHalvoran->cdsEvents;
    }
    source.Weeks = framePlanner ? framePlanner->cdsWeeks : nullptr;
    {
        // The lock suspends chart updates while it is held. The builder is replaced so each run
        // works from the current tables.
        const hv::UpdatesLock lock(chtSummary);
        FBuilder = std::make_unique<TSummaryChartBuilder>(*chtSummary, source);
        FBuilder->Build(period, arrangement, left, right, FTargetMode);
        ++FBuilds;
    }
    chtSummary->Invalidate();
    SyncCommands();
    ResetZoomBar();
}

// Restores the chart, builds it from the four lists' texts, stacks the series, and then sets the
// axes' time scaling.
void TChartPage::RefreshSummaryChart() {
    // Until the chart's stored settings arrive, as the window shows, the lists hold their
    // defaults: a run now (the start showing this page, its period coming back) would be
    // replaced at once by the run the settings make.
    if (!FSettingsLoaded)
        return;
    chtSummary->Restore();
    BuildSummaryChart(cbxChartPeriod->currentText(), cbxChartGroup->currentText(), cbxChartShow->currentText(),
                      cbxChartViewRight->currentText());
    chtSummary->StackIt();
    UpdateChartTimeAxes();
}

void TChartPage::UpdateChartTimeAxes() {
    // The second argument says which axis is asked about: true for the left, false for the right.
    chtSummary->LeftScaleDateTime = IsDurationValue(cbxChartShow->currentText(), true);
    chtSummary->RightScaleDateTime = IsDurationValue(cbxChartViewRight->currentText(), false);
    // A duration axis steps by whole hours and minutes.
    chtSummary->LeftAxis().DateTime = chtSummary->LeftScaleDateTime;
    chtSummary->RightAxis().DateTime = chtSummary->RightScaleDateTime;
    chtSummary->UpdateBothAxisScales();
}

void TChartPage::ApplyLeftSeriesStyle(int AStyleIndex) {
    ::ApplyLeftSeriesStyle(*chtSummary, AStyleIndex);
    chtSummary->Invalidate();
}

void TChartPage::ApplyRightSeriesStyle(int AStyleIndex) {
    ::ApplyRightSeriesStyle(*chtSummary, AStyleIndex);
    chtSummary->Invalidate();
}

// Works out the time-scale flags again from the lists for every label, so the labels follow the
// current choices even before UpdateChartTimeAxes runs.
void TChartPage::GetAxisLabel(bool ALeftAxis, double AValue, QString &AText) {
    chtSummary->LeftScaleDateTime = false;
    chtSummary->RightScaleDateTime = false;
    chtSummary->LeftScaleDateTime = IsDurationValue(cbxChartShow->currentText(), true);
    chtSummary->RightScaleDateTime = IsDurationValue(cbxChartViewRight->currentText(), false);
    // An axis without time scaling keeps the label the chart gave it.
    if (!(ALeftAxis ? chtSummary->LeftScaleDateTime : chtSummary->RightScaleDateTime))
        return;
    // A time-stepped axis writes its labels as times of day; hours run on past 24 here.
    if (!DurationAxisLabel(AText))
        AText = DurationLabel(AValue);
}

// ---- settings ---------------------------------------------------------------------------------

QString TChartPage::FilterCaption(int AList) const {
    // An index outside 0–3 gives an empty caption.
    const THVCheckCombo *lists[4] = {cbxFilter1, cbxFilter2, cbxFilter3, cbxFilter4};
    return AList >= 0 && AList < 4 ? lists[AList]->EditValue() : QString();
}

// Copies the filters and list choices into the chart, so they are saved with its settings.
// OnSettingsLoaded reads these same fields back.
void TChartPage::StoreChartChoices() {
    chtSummary->TypeValue = cbxFilter1->EditValue();
    chtSummary->AthleteValue = cbxFilter2->EditValue();
    chtSummary->EventValue = cbxFilter3->EditValue();
    chtSummary->SportValue = cbxFilter4->EditValue();
    chtSummary->LeftAxisIndex = cbxChartShow->currentIndex();
    chtSummary->RightAxisIndex = cbxChartViewRight->currentIndex();
    chtSummary->SummariseByIndex = cbxChartPeriod->currentIndex();
    chtSummary->ArrangeByIndex = cbxChartGroup->currentIndex();
}

void TChartPage::OnSettingsSaved() { StoreChartChoices(); }

// Slots 3 and 4 set the series style lists. The athlete filter looks up the "Name" field, while
// the other lists look up the field named after them. Without the data module, every lookup table
// is null.
void TChartPage::LoadChartChoosers() {
    SelectIndex(cbxChartPeriod, FForm->SummaryChartValue(0));
    SelectIndex(cbxChartGroup, FForm->SummaryChartValue(1));
    SelectIndex(cbxChartShow, FForm->SummaryChartValue(2));
    SelectIndex(dxmChartLeftStyle, FForm->SummaryChartValue(3));
    SelectIndex(dxmChartRightStyle, FForm->SummaryChartValue(4));
    hv::DataSet *tables[4] = {nullptr, nullptr, nullptr, nullptr};
    if (dmHalvoran) {
        tables[0] = dmHalvoran->cdsTypes;
        tables[1] = dmHalvoran->cdsUser;
        tables[2] = dmHalvoran->cdsEvents;
        tables[3] = dmHalvoran->cdsSport;
    }
    const char *const fields[4] = {"Type", "Name", "Event", "Sport"};
    THVCheckCombo *lists[4] = {cbxFilter1, cbxFilter2, cbxFilter3, cbxFilter4};
    for (int i = 0; i < 4; ++i) {
        lists[i]->LookupDataSet = tables[i];
        lists[i]->LookupFieldName = QString::fromLatin1(fields[i]);
        lists[i]->LoadLookupItems();
    }
}

void TChartPage::OnSettingsLoaded() {
    // Set first so the RefreshSummaryChart at the end is not skipped.
    FSettingsLoaded = true;
    {
        cbxFilter1->SetEditValue(chtSummary->TypeValue);
        cbxFilter2->SetEditValue(chtSummary->AthleteValue);
        cbxFilter3->SetEditValue(chtSummary->EventValue);
        cbxFilter4->SetEditValue(chtSummary->SportValue);
        SelectIndex(cbxChartShow, chtSummary->LeftAxisIndex);
        SelectIndex(cbxChartViewRight, chtSummary->RightAxisIndex);
        SelectIndex(cbxChartPeriod, chtSummary->SummariseByIndex);
        SelectIndex(cbxChartGroup, chtSummary->ArrangeByIndex);
        // Stored items the window keeps for the lists.
        FForm->SetSummaryChartValue(0, cbxChartPeriod->currentIndex());
        FForm->SetSummaryChartValue(1, cbxChartGroup->currentIndex());
        FForm->SetSummaryChartValue(2, cbxChartShow->currentIndex());
        SyncCommands();
    }
    ApplyChartFilter();
    RefreshSummaryChart();
}

// ---- periods -------------------------------------------------------------------------------------

void TChartPage::SetDisplayPeriod(THVDisplayPeriod AValue) {
    // The period is stored in both the window and Options. Its action is checked only when the
    // value indexes one of the window's period actions.
    FForm->SetDisplayPeriodValue(AValue);
    Options.DisplayPeriod = AValue;
    if (int(AValue) >= 0 && int(AValue) < FForm->actChartPeriod.size())
        FForm->actChartPeriod.at(int(AValue))->setChecked(true);
    TDateTime start = FForm->DisplayPeriodStartDate(), end = FForm->DisplayPeriodEndDate();
    // PeriodDates derives the period's dates from the value and the current start and end dates.
    TfrmMain::PeriodDates(AValue, start, end);
    FForm->SetDisplayPeriodDates(start, end);
    // Away from the chart page, the dates change, but the title and chart wait until the page is
    // shown.
    if (FForm->ActivePage() != apChart)
        return;
    FForm->pnlChartTitle->setText(TfrmMain::GetPeriodTitle(AValue, start, end));
    ApplyChartFilter();
    RefreshSummaryChart();
}

void TChartPage::PeriodButtonClick(int ATag) {
    TDateTime start = FForm->DisplayPeriodStartDate(), end = FForm->DisplayPeriodEndDate();
    // A custom period asks for a date range. Cancelling keeps the current period and checks its
    // button again.
    if (ATag == dpCustom) {
        bool useToday = chtSummary->UseTodayAsEndDate;
        if (!GetDateRange(start, end, useToday)) {
            // The period stays, and so does its button.
            const int current = int(FForm->DisplayPeriod());
            if (current >= 0 && current < FForm->actChartPeriod.size())
                FForm->actChartPeriod.at(current)->setChecked(true);
            return;
        }
        chtSummary->UseTodayAsEndDate = useToday;
    } else {
        // Any other period starts from today; PeriodDates then derives its dates from that.
        start = Date();
    }
    FForm->SetDisplayPeriodDates(start, end);
    SetDisplayPeriod(THVDisplayPeriod(ATag));
}

void TChartPage::btnChartPreviousClick() { StepPeriod(-1); }

void TChartPage::btnChartNextClick() { StepPeriod(1); }

// Does nothing off the chart page. A direction of -1 or 1 moves the dates one period back or
// forward. Passing the same period to SetDisplayPeriod then updates the title and rebuilds.
void TChartPage::StepPeriod(int ADirection) {
    if (FForm->ActivePage() != apChart)
        return;
    TDateTime start = FForm->DisplayPeriodStartDate(), end = FForm->DisplayPeriodEndDate();
    StepDisplayPeriod(FForm->DisplayPeriod(), ADirection, start, end);
    FForm->SetDisplayPeriodDates(start, end);
    SetDisplayPeriod(FForm->DisplayPeriod());
}

void TChartPage::HideFutureClick(bool AChecked) {
    const TMainPageHooks &h = TfrmMain::Hooks();
    if (h.SetHideFuture) {
        // The log's handler ticks both boxes, filters the log and rebuilds this chart.
        h.SetHideFuture(AChecked);
        return;
    }
    // Without the log's handler, this page filters and rebuilds itself.
    ApplyChartFilter();
    RefreshSummaryChart();
}

void TChartPage::FilterCloseUp() {
    ApplyChartFilter();
    RefreshSummaryChart();
}

void TChartPage::ClearFilterValues() {
    // Clears all four filters, including the athlete filter that target mode keeps.
    for (THVCheckCombo *list : {cbxFilter1, cbxFilter2, cbxFilter3, cbxFilter4})
        list->SetEditValue(QString());
    FilterCloseUp();
}

// Missing entries are padded with null up to hcCount, so callers can index by chart kind. A longer
// list is returned unchanged.
QList<THeartChart *> TChartPage::DeviceCharts() {
    const TMainPageHooks &h = TfrmMain::Hooks();
    QList<THeartChart *> charts = h.DeviceCharts ? h.DeviceCharts() : QList<THeartChart *>();
    while (charts.size() < hcCount)
        charts << nullptr;
    return charts;
}

// ---- the main window's steps -------------------------------------------------------------------

void InstallChartPage() {
    // The builder hook creates the page and installs it as the chart page. Every other hook looks
    // the page up when called, so it does nothing (or returns an empty value) once the page is
    // gone.
    TMainPageHooks &h = TfrmMain::Hooks();
    h.PageBuilders << [](TfrmMain *AForm) {
        auto *page = new TChartPage(AForm);
        AForm->InstallPage(apChart, page);
    };
    auto page = [] { return ChartPage(); };
    // A list entry added elsewhere (the editor, the options) shows in the filter lists at once.
    h.ReloadFilterList = [page](int AKind) {
        TChartPage *p = page();
        if (!p || AKind < 1 || AKind > 4)
            return;
        THVCheckCombo *lists[4] = {p->cbxFilter1, p->cbxFilter2, p->cbxFilter3, p->cbxFilter4};
        lists[AKind - 1]->LoadLookupItems();
    };
    // Reloads the type, event and sport lists only; the athlete list is left as it is.
    h.ReloadChartFilterLookups = [page] {
        if (TChartPage *p = page())
            for (THVCheckCombo *list : {p->cbxFilter1, p->cbxFilter3, p->cbxFilter4})
                list->LoadLookupItems();
    };
    h.RefreshSummaryChart = [page] {
        if (TChartPage *p = page())
            p->RefreshSummaryChart();
    };
    h.ApplyChartFilter = [page] {
        if (TChartPage *p = page())
            p->ApplyChartFilter();
    };
    h.LoadChartSettings = [page](TfrmMain *AForm, bool ADoSettingsLoaded) {
        TChartPage *p = page();
        if (!p)
            return;
        p->chtSummary->LoadChartSettings(ADoSettingsLoaded);
        // The stored period comes back once, when the options are read; later loads (saved
        // chart views among them) show the period on screen. Nothing stored yet (a first
        // start): the chart's own default is the year's start, so the window takes the period
        // around today instead.
        hv::Registry stored;
        // The registry key is opened read-only, and only after a load that did not fire the
        // settings-loaded step.
        if (!ADoSettingsLoaded && stored.OpenKeyReadOnly(p->chtSummary->ChartKey()) &&
            stored.ValueExists(QStringLiteral("FilterStartDate")))
            AForm->SetDisplayPeriodDates(p->chtSummary->FilterStartDate, p->chtSummary->FilterEndDate);
    };
    h.TrainingChart = [page]() -> THVGraph * { return page() ? page()->chtSummary : nullptr; };
    h.ChartUseTodayAsEndDate = [page] { return page() && page()->chtSummary->UseTodayAsEndDate; };
    h.SetChartEndDate = [page](TDateTime ADate) {
        if (TChartPage *p = page())
            p->chtSummary->FilterEndDate = ADate;
    };
    h.SetDisplayPeriod = [page](THVDisplayPeriod AValue) {
        if (TChartPage *p = page())
            p->SetDisplayPeriod(AValue);
    };
    h.LoadChartChoosers = [page] {
        if (TChartPage *p = page())
            p->LoadChartChoosers();
    };
    h.StoreChartChoices = [page] {
        if (TChartPage *p = page())
            p->StoreChartChoices();
    };
    h.ChartZoomType = [page] { return page() ? int(page()->chtSummary->ZoomType) : 0; };
    // Keeps the hook that was set before and calls it first, so installing pages in any order
    // keeps every page's handler.
    h.ResetZoomBar = [page, previous = h.ResetZoomBar] {
        if (previous)
            previous();
        if (TChartPage *p = page())
            p->ResetZoomBar();
    };
    h.ChartBackgrounds = [page, previous = h.ChartBackgrounds](bool AOn) {
        if (previous)
            previous(AOn);
        if (TChartPage *p = page())
            p->chtSummary->SetBackground(AOn);
    };
    h.ThemeChanged = [page, previous = h.ThemeChanged] {
        if (previous)
            previous();
        if (TChartPage *p = page())
            p->chtSummary->ReDrawBackground();
    };
    h.SyncHeartChartCommands = [page, previous = h.SyncHeartChartCommands] {
        if (previous)
            previous();
        if (TChartPage *p = page())
            p->SyncHeartAxisCommands();
    };
    // This page handles only its own picture exports; any other page goes to the earlier handler.
    h.ExportPicture = [page, previous = h.ExportPicture](THVActivePage APage, int AKind) {
        if (APage != apChart) {
            if (previous)
                previous(APage, AKind);
            return;
        }
        if (TChartPage *p = page())
            p->ExportPicture(AKind);
    };
    // The log's hide-future handler sets this box too, without a click.
    h.HideFutureBoxes << [page](bool AOn) {
        if (TChartPage *p = page()) {
            const QSignalBlocker block(p->chkChartHideFuture);
            p->chkChartHideFuture->setChecked(AOn);
        }
    };
    h.LastExportFile[apChart] = [page] { return page() ? page()->chtSummary->LastExportFileName() : QString(); };
    // "&Export in email" and the mail are the log's commands; a picture of this page goes
    // the same way as its documents.
    if (!h.ExportInEmail)
        h.ExportInEmail = [] { return LogPage() && LogPage()->dxmExportEmail && LogPage()->dxmExportEmail->isChecked(); };
    if (!h.EmailLastExport)
        h.EmailLastExport = [](const QString &ARecipient) {
            if (LogPage())
                LogPage()->EmailLastExport(ARecipient);
        };
}
