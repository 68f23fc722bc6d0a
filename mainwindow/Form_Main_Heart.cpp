// The heart page: its grid of recorded exercises, the device charts and the choice between
// them, and the window's heart steps.
#include "mainwindow/Form_Main_Heart.h"

#include "foundation/HVGrid.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Log.h"
#include "platform/grid/GridView.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

using hv::GridColumn;
using hv::SummaryKind;

namespace {

// The page built last registers itself here. The QPointer turns null when that page is destroyed,
// and the destructor also clears it, so HeartPage() returns null when there is no page.
QPointer<THeartPage> &CurrentPage() {
    static QPointer<THeartPage> page;
    return page;
}

// The charts of the page: its index, the device kind that makes it, its component name,
// the extension it shows and the last part of its settings key.
struct TChartDef {
    THeartChartIndex index;
    TDeviceChart kind;
    const char *name, *extension, *key;
};
// In the order in which a file's extension is looked up.
const TChartDef kCharts[hcCount] = {
    {hcPolar, TDeviceChart::Polar, "chtHeart", ".hrm", "Polar"},
    {hcTimex, TDeviceChart::Timex, "chtTimex", ".tmx", "Timex"},
    {hcSLG, TDeviceChart::SLG, "chtSLG", ".sl2", "Specialized"},
    {hcPowerTap, TDeviceChart::PowerTap, "chtPowerTap", ".tap", "PowerTap"},
    {hciBike, TDeviceChart::iBike, "chtiBike", ".ibk", "iBike"},
    {hcHAC4, TDeviceChart::HAC4, "chtHAC4", ".txt", "Ciclo"},
    {hcSuunto, TDeviceChart::Suunto, "chtSuunto", ".sdf", "Suunto"},
    {hcGarmin, TDeviceChart::Garmin, "chtGarmin", ".gf3", "Garmin"},
    {hcSRM, TDeviceChart::SRM, "chtSRM", ".srm", "SRM"},
    {hcCardio, TDeviceChart::Cardio, "chtCardio", ".raw", "Cardio"},
    {hcCateye, TDeviceChart::Cateye, "chtCateye", ".cat", "Cateye"},
    {hcTacx, TDeviceChart::Tacx, "chtTacx", ".tax", "Tacx"},
    {hcCompuTrainer, TDeviceChart::CompuTrainer, "chtCompuTrainer", ".cpt", "CompuTrainer"},
    {hcMoxy, TDeviceChart::Moxy, "chtMoxy", ".mox", "Moxy"},
};

// A date-time value of the grid as a day number; false for anything else.
bool VariantDate(const QVariant &AValue, TDateTime &ADate) {
    // A null or invalid value returns false and leaves ADate untouched.
    if (AValue.isNull() || !AValue.isValid())
        return false;
    if (AValue.typeId() == QMetaType::QDateTime || AValue.typeId() == QMetaType::QDate) {
        // Date and date-time values are rebuilt field by field into a day number with the time as
        // its fraction; an invalid date-time fails.
        const QDateTime dt = AValue.toDateTime();
        if (!dt.isValid())
            return false;
        const QDate d = dt.date();
        const QTime t = dt.time();
        ADate = EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
        return true;
    }
    // Anything else must convert to a double, which is taken as the day number itself; text that
    // is not a number fails.
    bool ok = false;
    ADate = AValue.toDouble(&ok);
    return ok;
}

// Holds the wait cursor for one scope; the destructor restores the cursor on every way out of that
// scope.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The grouped column of each arrangement (5 the week); other values group nothing.
QString ArrangementColumn(int AType) {
    // Arrangement 0 and unknown values return an empty name, and ArrangeHeartFiles then groups
    // nothing.
    switch (AType) {
    case 1: return QStringLiteral("vwHeartAthlete");
    case 2: return QStringLiteral("vwHeartSport");
    case 3: return QStringLiteral("vwHeartType");
    case 4: return QStringLiteral("vwHeartEvent");
    case 5: return QStringLiteral("vwHeartDate");
    default: return QString();
    }
}

} // namespace

int HeartWeekKey(TDateTime ADate) {
    int year = 0;
    const int week = WeekOfTheYear(ADate, year);
    // Week numbers stay below 100, so year*100 + week is unique per week and orders by year first:
    // week 7 gives year*100 + 7.
    return year * 100 + week;
}

QString HeartWeekText(TDateTime ADate) {
    // Weeks are compared by their first day, against the week of today and the week of the day
    // seven days back. Every other week gets its number and its first date.
    const TDateTime start = StartOfTheWeek(ADate);
    if (start == StartOfTheWeek(Date()))
        return QStringLiteral("This Week");
    if (start == StartOfTheWeek(IncDay(Date(), -7)))
        return QStringLiteral("Last Week");
    return QStringLiteral("Week ") + QString::number(WeekOfTheYear(ADate)) + QStringLiteral(": ") + DateToStr(start);
}

int HeartChartOfFile(const QString &AFileName) {
    // The extension runs from the last dot, so a name with several dots is judged by its final
    // part; a name with no dot matches no chart.
    const int dot = AFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    // Lowercased before the lookup, so "ride.HRM" gives ".hrm" and the Polar chart; the first
    // match in kCharts wins.
    const QString extension = AFileName.mid(dot).toLower();
    for (const TChartDef &def : kCharts)
        if (extension == QLatin1String(def.extension))
            return def.index;
    return -1;
}

THeartPage *HeartPage() { return CurrentPage(); }

THeartPage::THeartPage(TfrmMain *AForm) : QWidget(AForm), FForm(AForm) {
    setObjectName(QStringLiteral("pnlHeartPage"));
    // Registered before anything is built, so the hooks can reach this page through HeartPage().
    CurrentPage() = this;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);
    // The grid is built before the splitter takes it, and the chart stack must exist before
    // BuildCharts adds to it.
    BuildGrid();
    split->addWidget(grdHeart);
    pnlHeart = new QWidget(split);
    pnlHeart->setObjectName(QStringLiteral("pnlHeart"));
    FStack = new QStackedLayout(pnlHeart);
    // StackAll keeps every chart in the panel's geometry; ShowHeartChart decides which one shows
    // by setting visibility.
    FStack->setStackingMode(QStackedLayout::StackAll);
    split->addWidget(pnlHeart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({260, 780});
    BuildCharts();
    BuildMap();
    BuildCommands();
    // Resizes of the chart panel are caught in eventFilter to re-run the form's resize step.
    pnlHeart->installEventFilter(this);
    // The size label stays hidden until the page is shown.
    ShowChartSize(false);
}

THeartPage::~THeartPage() {
    if (CurrentPage() == this)
        CurrentPage() = nullptr;
    // The map goes first, while this page is whole: a script still running answers as its
    // page goes.
    FClosing = true;
    delete webGarmin;
    webGarmin = nullptr;
}

// Null when no Garmin chart was made or when it is not a THVGarminChart.
THVGarminChart *THeartPage::chtGarmin() const { return qobject_cast<THVGarminChart *>(FCharts[hcGarmin]); }

// ---- the grid ------------------------------------------------------------------------------------

void THeartPage::BuildGrid() {
    TExerciseTables *tables = FForm->Tables();
    // The clone tables are opened before cdsHeart and its field indexes are read below.
    tables->OpenClones();
    grdHeart = new THVGrid(this);
    grdHeart->setObjectName(QStringLiteral("grdHeart"));
    grdHeart->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\HeartGrid"));
    // Unlike the charts, the grid keeps no settings in the registry.
    grdHeart->SetStoreInRegistry(false);
    grdHeart->OwnerName = QStringLiteral("frmMain");
    vwHeart = grdHeart->AddTableView(QStringLiteral("vwHeart"));
    // Column setup runs between BeginUpdate and EndUpdate, so the view rebuilds once, at the end.
    vwHeart->BeginUpdate();
    hv::GridViewData &d = vwHeart->Data();
    d.AddBand(0, QStringLiteral("Arranged by Week"));
    const struct {
        const char *name, *caption, *field;
        bool visible;
        hv::GridEditor editor;
        const char *format;
    } columns[] = {
        {"vwHeartDay", "Day", "DateTime", true, hv::GridEditor::Text, ""},
        {"vwHeartDate", "Date", "DateTime", true, hv::GridEditor::Date, "ddddd"},
        {"vwHeartType", "Type", "Group", false, hv::GridEditor::Text, ""},
        {"vwHeartAthlete", "Athlete", "Person", false, hv::GridEditor::Text, ""},
        {"vwHeartEvent", "Event", "Event", false, hv::GridEditor::Text, ""},
        {"vwHeartSport", "Sport", "Sport", true, hv::GridEditor::Text, ""},
        {"vwHeartDuration", "Duration", "Duration", false, hv::GridEditor::Time, ""},
        {"vwHeartDistance", "Distance", "Distance", false, hv::GridEditor::Numeric, ""},
        {"vwHeartAverage", "Average", "Average", false, hv::GridEditor::Numeric, ""},
        {"vwHeartMaximum", "Maximum", "Maximum", false, hv::GridEditor::Numeric, ""},
        {"vwHeartCustomText1", "Custom Text 1", "CustomTextA", false, hv::GridEditor::Text, ""},
        {"vwHeartCustomText2", "Custom Text 2", "CustomTextB", false, hv::GridEditor::Text, ""},
        {"vwHeartCustomText3", "Custom Text 3", "CustomTextC", false, hv::GridEditor::Text, ""},
        {"vwHeartCustomText4", "Custom Text 4", "CustomTextD", false, hv::GridEditor::Text, ""},
        {"vwHeartCustomText5", "Custom Text 5", "CustomTextE", false, hv::GridEditor::Text, ""},
        {"vwHeartFile", "HRM File", "heartfile", false, hv::GridEditor::Text, ""},
    };
    // Every column is read-only; numeric and time columns are right-aligned.
    for (const auto &def : columns) {
        GridColumn &c = d.AddColumn(QString::fromLatin1(def.name), QString::fromLatin1(def.caption),
                                    QString::fromLatin1(def.field), 0);
        c.visible = def.visible;
        c.editor = def.editor;
        c.displayFormat = QString::fromLatin1(def.format);
        c.readOnly = true;
        if (def.editor == hv::GridEditor::Numeric || def.editor == hv::GridEditor::Time)
            c.alignment = Qt::AlignRight;
    }
    GridColumn *date = d.ColumnByName(QStringLiteral("vwHeartDate"));
    date->sortOrder = hv::SortOrder::Descending;
    // A week's dates form one group.
    date->groupKey = [](const QVariant &AValue) -> qint64 {
        TDateTime day = 0;
        return VariantDate(AValue, day) ? HeartWeekKey(day) : 0;
    };
    const struct {
        const char *column;
        SummaryKind kind;
        const char *format;
    } summaries[] = {{"vwHeartDate", SummaryKind::Count, "0 Items"},
                     {"vwHeartDuration", SummaryKind::Sum, ""},
                     {"vwHeartDistance", SummaryKind::Sum, ""},
                     {"vwHeartAverage", SummaryKind::Average, ""},
                     {"vwHeartMaximum", SummaryKind::Max, ""}};
    // The group footers: an item count under the date, sums of duration and distance, the average
    // of the averages and the highest maximum.
    for (const auto &s : summaries) {
        GridColumn *c = d.ColumnByName(QString::fromLatin1(s.column));
        c->groupKind = s.kind;
        c->groupFormat = QString::fromLatin1(s.format);
    }
    // The day's name in place of the date.
    d.ColumnByName(QStringLiteral("vwHeartDay"))->OnGetDisplayText = [tables](const GridColumn &, int ARow,
                                                                              QString &AText) {
        hv::DataSet *heart = tables->cdsHeart;
        TDateTime day = 0;
        // Rows outside the table, or without a readable date, keep the text they had.
        if (ARow < 0 || ARow >= heart->RecordCount() ||
            !VariantDate(heart->ValueAt(ARow, tables->dsPomvexDateTime->Index()), day))
            return;
        // The day number counts days from the origin given here, with the fraction of the day
        // dropped by floor. dayOfWeek gives Monday 1 to Sunday 7, and % 7 turns Sunday into 0, so
        // the names list is read Sunday first.
        const QDate q = QDate(1899, 12, 30).addDays(qint64(std::floor(day)));
        AText = hv::formatSettings().shortDayNames.value(q.dayOfWeek() % 7);
    };
    d.OnGetGroupRowText = [this](const hv::GridGroup &AGroup, QString &AText) {
        TDateTime day = 0;
        // Only date groups are renamed, to This Week, Last Week or the week's number and first
        // day.
        if (vwHeart->Data().Column(AGroup.column).name == QLatin1String("vwHeartDate") &&
            VariantDate(AGroup.value, day))
            AText = HeartWeekText(day);
    };
    // The log's texts, filter list and footer menu.
    SetSportUnitTexts(d, tables->cdsHeart, tables->dsPomvexSport->Index(), {QStringLiteral("vwHeartDistance")},
                      {QStringLiteral("vwHeartAverage"), QStringLiteral("vwHeartMaximum")});
    SetRelativeDateFilter(vwHeart, QStringLiteral("vwHeartDate"));
    vwHeart->OnFooterMenu = [](GridColumn *AColumn, bool, const QPoint &) {
        return AColumn && FooterWithoutMenu(*AColumn);
    };
    d.bandHeaders = false;
    d.columnHeaders = false;
    d.groupByBox = false;
    d.editing = false;
    d.gridLines = hv::GridLines::None;
    d.groupFooters = hv::GroupFootersMode::VisibleWhenExpanded;
    d.autoWidth = true;
    vwHeart->SetDataSet(tables->cdsHeart);
    grdHeart->Loaded();
    vwHeart->EndUpdate();
    // The filter panel is hidden on this page.
    if (QWidget *filter = vwHeart->FilterPanel())
        filter->hide();

    // Handled once the click has also moved the focus (the tree selects first), and once for
    // a selection and focus that change together.
    connect(vwHeart, &hv::GridTableView::selectionChanged, this, [this] {
        // Changes made while FLoading is set are ignored, and while a call is already queued
        // further changes add nothing.
        if (FLoading || FSelectionQueued)
            return;
        FSelectionQueued = true;
        // Queued with a zero timer, so the handler runs after the click has also moved the focus,
        // and only once for a burst of changes.
        QTimer::singleShot(0, this, [this] {
            FSelectionQueued = false;
            vwHeartSelectionChanged();
        });
    });
    connect(vwHeart, &hv::GridView::doubleClicked, this, [this](int) { vwHeartDblClick(); });
    // A click on the band header opens the arrangements (the navigator's button does too).
    if (QWidget *band = vwHeart->BandHeaderWidget())
        band->installEventFilter(this);
}

// The focused data row, or a negative value when none is focused.
int THeartPage::CurrentRow() const { return vwHeart->FocusedDataRow(); }

void THeartPage::ArrangeHeartFiles() {
    const int type = Options.HeartExerciseArrangement;
    FArrangement = type;
    // FLoading is saved and restored rather than cleared, so a caller that had it set still has it
    // set after the call.
    const bool was = FLoading;
    FLoading = true;
    vwHeart->BeginUpdate();
    hv::GridViewData &d = vwHeart->Data();
    // Old groups are removed before the new grouping; arrangement 0 leaves the list ungrouped.
    d.ClearGrouping();
    const QString column = ArrangementColumn(type);
    if (!column.isEmpty())
        d.GroupBy(d.ColumnIndex(column));
    if (hv::GridBand *band = d.BandById(0))
        band->caption = FForm->HeartArrangementCaption();
    vwHeart->EndUpdate();
    // The arrange command whose data equals the arrangement is checked.
    for (QAction *a : std::as_const(ArrangeCommands))
        if (a->data().toInt() == type)
            a->setChecked(true);
    FLoading = was;
    // FArrangement already equals the option here, so CollapseHeartGroups does not call back into
    // this method.
    CollapseHeartGroups();
}

void THeartPage::CollapseHeartGroups() {
    // An arrangement changed in the options is applied first; that path ends by calling back here
    // with the two values equal.
    if (FArrangement != Options.HeartExerciseArrangement) {
        ArrangeHeartFiles();
        return;
    }
    const bool was = FLoading;
    FLoading = true;
    vwHeart->ExpandAllGroups(false);
    // Focuses the first data row while FLoading is set, so the selection handler loads no chart
    // for it.
    if (vwHeart->Data().RowCount() > 0)
        vwHeart->FocusDataRow(vwHeart->Data().DataRowAt(0), false);
    FLoading = was;
}

void THeartPage::SelectFocusedHeartRow() {
    const bool was = FLoading;
    FLoading = true;
    const int row = CurrentRow();
    // Selects only the focused row, or clears the selection when no row is focused.
    vwHeart->SelectRows(row >= 0 ? std::vector<int>{row} : std::vector<int>{});
    FLoading = was;
}

void THeartPage::vwHeartDblClick() {
    TExerciseTables *t = FForm->Tables();
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString file = t->cdsHeart->ValueAt(row, t->cdsMasterheartfile->Index()).toString();
    // Nothing opens without a file name, or when the master table has no entry with that file.
    if (file.isEmpty() || !t->cdsMaster->Locate(QStringLiteral("heartfile"), file))
        return;
    // The editor comes from MaintenanceFormClass and opens its entry after the master table has
    // located the row's file.
    TfrmHVMaintenance *editor = MaintenanceFormClass()(FForm);
    editor->OpenEntry();
}

void THeartPage::vwHeartSelectionChanged() {
    TWaitCursor wait;
    FForm->StatusText(QStringLiteral("Loading heart rate data.  Please wait..."));
    // Repainted at once, so the message shows before the load blocks the event loop.
    FForm->stbMain->repaint();
    // The status text is cleared on every way out of this method.
    struct TRestore {
        TfrmMain *form;
        ~TRestore() { form->StatusText(QString()); }
    } restore{FForm};
    TExerciseTables *t = FForm->Tables();
    const int row = CurrentRow();
    // The number of selected rows decides the load: 1 shows one file, while more overlay the files
    // on the charts that allow it.
    const int index = vwHeart->SelectedRowCount();
    QString person, file, sport;
    // With no focused row the strings stay empty, so HeartFileChanged finds no chart and only
    // resets the zoom bar.
    if (row >= 0) {
        person = t->cdsHeart->ValueAt(row, t->dsPomvexPerson->Index()).toString();
        file = t->cdsHeart->ValueAt(row, t->cdsMasterheartfile->Index()).toString();
        sport = t->cdsHeart->ValueAt(row, t->dsPomvexSport->Index()).toString();
    }
    HeartFileChanged(index, GetFilesFolder(), person, file, sport);
    // The map follows the selection while the user looks at it; a selection that changes
    // with the page out of sight (an entry saved on the calendar, a programme applied) only
    // marks it out of date, without a word.
    if (MapOnScreen() && IsInternetConnected()) {
        BuildRouteMap();
        FMapHasChanged = false;
    } else {
        // showEvent rebuilds the map from this flag when the page comes back with the map up.
        FMapHasChanged = true;
    }
}

void THeartPage::HeartFileChanged(int AIndex, const QString &AFilePath, const QString &APerson, const QString &AFile,
                                  const QString &ASport) {
    // The chart is picked by the file's extension; an unknown or empty name picks none.
    const int index = HeartChartOfFile(AFile);
    THeartChart *chart = index >= 0 ? FCharts[size_t(index)] : nullptr;
    if (chart) {
        ShowHeartChart(chart);
        // The Timex chart is given the athlete as a property.
        if (index == hcTimex)
            chart->setProperty("Athlete", APerson);
        // Only the Polar, Timex and Garmin charts overlay several files. Trace: a Polar file with
        // three rows selected loads all three. An SRM file with three rows selected loads only the
        // focused file. A Polar chart with AIndex 0 is shown, but nothing is loaded.
        const bool overlays = index == hcPolar || index == hcTimex || index == hcGarmin;
        if (overlays && AIndex > 1) {
            // The files of the selected exercise rows (group rows are not exercises).
            QStringList files;
            TExerciseTables *t = FForm->Tables();
            for (int row : vwHeart->SelectedDataRows()) {
                const QString path =
                    AFilePath + t->cdsHeart->ValueAt(row, t->cdsMasterheartfile->Index()).toString();
                // Files not on disk are left out, and the list is loaded even when none remain.
                if (FileExists(path))
                    files << path;
            }
            chart->LoadFiles(files);
            chart->Restore();
        } else if (!overlays || AIndex == 1) {
            const QString path = AFilePath + AFile;
            if (FileExists(path)) {
                chart->LoadFile(APerson, path, ASport);
                chart->Restore();
            } else {
                // A missing file empties the chart rather than leaving the previous recording up.
                chart->ResetChart();
            }
        }
    }
    // The zoom bar is reset on every call, even when no chart matched.
    RunHook(TfrmMain::Hooks().ResetZoomBar);
}

bool THeartPage::ShowHeartFile(const QString &AAthlete, const QString &AFileName, const QString &ASport) {
    TExerciseTables *t = FForm->Tables();
    const bool was = FLoading;
    // The grid is moved to the file while FLoading is set, so the selection handler does not load
    // it a second time.
    FLoading = true;
    const bool found =
        !AFileName.isEmpty() && t->cdsHeart && t->cdsHeart->Locate(QStringLiteral("heartfile"), AFileName);
    FLoading = was;
    // False for an empty name, a missing table or a file not in the heart table.
    if (!found)
        return false;
    // Loaded as a single selection.
    HeartFileChanged(1, GetFilesFolder(), AAthlete, AFileName, ASport);
    return true;
}

// ---- the charts ----------------------------------------------------------------------------------

void THeartPage::BuildCharts() {
    for (const TChartDef &def : kCharts) {
        THeartChart *chart = MakeDeviceChart(def.kind, pnlHeart);
        // A kind that MakeDeviceChart does not make is skipped, and its slot is not filled.
        if (!chart)
            continue;
        chart->setObjectName(QString::fromLatin1(def.name));
        // Each chart keeps its settings under the Heart key with its own last part, which
        // ApplyDeviceChartConversions reads back.
        chart->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\") + QString::fromLatin1(def.key));
        chart->SetStoreInRegistry(true);
        chart->SetLargeMode(true);
        chart->Loaded();
        // Every chart starts hidden; ShowHeartChart shows one at a time.
        chart->setVisible(false);
        FStack->addWidget(chart);
        FCharts[size_t(def.index)] = chart;
        // Mouse releases on the charts reach eventFilter.
        chart->installEventFilter(this);
    }
}

void THeartPage::ShowHeartChart(THeartChart *AChart) {
    // Every chart except the one given is hidden, so a null argument hides them all.
    for (THeartChart *chart : FCharts)
        if (chart)
            chart->setVisible(chart == AChart);
    FVisible = AChart;
    // The chart becomes the stack's current page only while the map browser is not visible, so the
    // map stays in front.
    if (AChart && FStack->indexOf(AChart) >= 0 && !(webGarmin && webGarmin->isVisibleTo(this)))
        FStack->setCurrentWidget(AChart);
    // With no chart, the commands keep their last state.
    if (!AChart)
        return;
    const THeartChart &c = *AChart;
    auto enable = [](const QList<QAction *> &AActions, bool AOn) {
        for (QAction *a : AActions)
            if (a)
                a->setEnabled(AOn);
    };
    // Each command is enabled by the matching Allow flag of the chart, and the entries of both
    // Profiles follow the same flag.
    const TProfileItems &h = Profiles[0], &p = Profiles[1];
    enable({actHeartZones, h.Zones, p.Zones}, c.AllowZones);
    enable({h.Exercise, p.Exercise}, c.AllowExerciseZones);
    enable({h.Training, p.Training}, c.AllowTrainingZones);
    enable({actHeartLaps, h.LapMarkers, dxmHeartLapView, p.LapMarkers}, c.AllowLaps);
    enable({h.ActualTime, p.ActualTime}, c.AllowRealTime);
    enable({h.Smooth, p.Smooth}, c.AllowSmoothing);
    for (const TProfileItems *profile : {&h, &p}) {
        for (QWidget *w : profile->Limits)
            w->setEnabled(c.AllowAdjust);
        enable(profile->LeftAxis, c.AllowAdjust);
        enable({profile->RightPower, profile->RightAltitude}, c.AllowAdjust);
    }
    // The heart profile's axis limits are the chart commands' editors.
    for (const char *name : {"spnHeartLeftMax", "spnHeartLeftMin", "spnHeartRightMax", "spnHeartRightMin"})
        if (QWidget *w = FForm->findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(c.AllowAdjust);
    enable({dxmHeartStats}, c.AllowZoomInfo);
    enable({actShowAverageLines, h.AverageLines, p.AverageLines}, c.AllowAverageLines);
    // The altitude commands need the chart's flag and one of the Polar, Suunto or Garmin charts.
    const bool altitude =
        c.AllowAltitude && (AChart == FCharts[hcPolar] || AChart == FCharts[hcSuunto] || AChart == FCharts[hcGarmin]);
    enable({dxmAltitude->menuAction(), dxmPZAltitude->menuAction()}, altitude);
    // The notes menu checks the selection again as it opens.
    enable({dxmHeartCommentsAdd}, c.AllowCommentAddition());
    enable({dxmHeartCommentsEdit, dxmHeartCommentsRemove}, c.AllowCommentEditing());
    enable({dxmHeartViewDistribution, dxmHeartViewSpeed, dxmHeartViewPower}, c.AllowDistribution);
    enable({dxmHeartGPSView, dxmMapDataView}, c.AllowGPS);
    // The Moxy autoscale commands are shown, not just enabled, for the Moxy chart only.
    const bool moxy = AChart == FCharts[hcMoxy];
    for (const char *name : {"dxmMoxyHeartLeftAutoscale", "dxmMoxyHeartRightAutoscale", "dxmMoxyPowerLeftAutoscale",
                             "dxmMoxyPowerRightAutoscale"})
        if (QAction *a = FForm->findChild<QAction *>(QString::fromLatin1(name)))
            a->setVisible(moxy);
}

void THeartPage::HeartChartMouseUp(THeartChart *AChart, QMouseEvent *AEvent) {
    // Only a left click on a chart that is showing training zones counts.
    if (!AChart || AEvent->button() != Qt::LeftButton || !AChart->ShowTrainingZones())
        return;
    const QPoint pos = AEvent->position().toPoint();
    const QRect plot = AChart->ChartRect();
    // The release must be above the plot and strictly between its left and right edges.
    if (pos.y() >= plot.top() || pos.x() <= plot.left() || pos.x() >= plot.right())
        return;
    // The heart view opens the athlete's zones with false and the pedal view with true; other
    // views open nothing.
    if (AChart->HeartZoneView() == hzvHeart)
        RunHook(TfrmMain::Hooks().OpenAthleteZones, false);
    else if (AChart->HeartZoneView() == hzvPedal)
        RunHook(TfrmMain::Hooks().OpenAthleteZones, true);
}

void THeartPage::ShowChartSize(bool AOn) {
    // The window's size label is shown only while this page is, and the form re-runs its resize
    // step when the label appears.
    if (QLabel *size = FForm->dxmStatusSize) {
        size->setVisible(AOn);
        if (AOn)
            FForm->FormResize();
    }
}

void THeartPage::showEvent(QShowEvent *AEvent) {
    QWidget::showEvent(AEvent);
    ShowChartSize(true);
    // Back on the page with the map up: the map catches up with a selection made meanwhile.
    if (FMapHasChanged && webGarmin && webGarmin->isVisibleTo(this) && IsInternetConnected()) {
        FMapHasChanged = false;
        // Deferred to the next turn of the event loop. If the map is still not on screen then, the
        // flag is set again so a later show retries.
        QTimer::singleShot(0, this, [this] {
            if (MapOnScreen())
                BuildRouteMap(true);
            else
                FMapHasChanged = true;
        });
    }
}

void THeartPage::hideEvent(QHideEvent *AEvent) {
    QWidget::hideEvent(AEvent);
    ShowChartSize(false);
}

bool THeartPage::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // A resize of the chart panel while the page is visible re-runs the form's resize step.
    if (AWatched == pnlHeart && AEvent->type() == QEvent::Resize && isVisible())
        FForm->FormResize();
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(AEvent);
        // A left release on the band header opens the arrange menu two pixels below the pointer.
        if (AWatched == vwHeart->BandHeaderWidget()) {
            if (mouse->button() == Qt::LeftButton)
                FForm->popArrangeBy->popup(mouse->globalPosition().toPoint() + QPoint(0, 2));
        } else if (auto *chart = qobject_cast<THeartChart *>(AWatched)) {
            // Bound to the charts that show training zones above their plot.
            if (chart == FCharts[hcPolar] || chart == FCharts[hcGarmin] || chart == FCharts[hcSuunto] ||
                chart == FCharts[hciBike])
                HeartChartMouseUp(chart, mouse);
        }
    }
    // The event is always passed on; nothing here consumes it.
    return QWidget::eventFilter(AWatched, AEvent);
}

// ---- the window's steps --------------------------------------------------------------------------

void InstallHeartPage() {
    // Each hook looks the page up through HeartPage() at the time it runs, so it does nothing once
    // the page is gone.
    TMainPageHooks &h = TfrmMain::Hooks();
    // The window's page builders build the page and install it as the heart page.
    h.PageBuilders << [](TfrmMain *AForm) {
        auto *page = new THeartPage(AForm);
        AForm->InstallPage(apHeart, page);
    };
    auto page = [] { return HeartPage(); };
    h.DeviceCharts = [page] { return page() ? page()->Charts() : QList<THeartChart *>(); };
    // The charts' panel: every chart takes all of it, and a chart never shown has no size yet.
    h.HeartChart = [page]() -> QWidget * { return page() ? page()->pnlHeart : nullptr; };
    h.ShowHeartFile = [page](const QString &AAthlete, const QString &AFileName, const QString &ASport) {
        return page() && page()->ShowHeartFile(AAthlete, AFileName, ASport);
    };
    h.HeartFileChanged = [page](int AIndex, const QString &AFilePath, const QString &APerson, const QString &AFile,
                                const QString &ASport) {
        if (THeartPage *p = page())
            p->HeartFileChanged(AIndex, AFilePath, APerson, AFile, ASport);
    };
    h.HideMapBrowser = [page] {
        if (THeartPage *p = page())
            p->HideMapBrowser();
    };
    h.SetRouteOptions = [page](int AColour, int AHeight) {
        if (THeartPage *p = page())
            p->SetRouteOptions(AColour, AHeight);
    };
    h.SetHeartView = [page](int AIndex) {
        if (THeartPage *p = page())
            p->SetHeartView(AIndex);
    };
    h.CollapseHeartGroups = [page] {
        if (THeartPage *p = page())
            p->CollapseHeartGroups();
    };
    h.ArrangeHeartFiles = [page] {
        if (THeartPage *p = page())
            p->ArrangeHeartFiles();
    };
    h.SelectFocusedHeartRow = [page] {
        if (THeartPage *p = page())
            p->SelectFocusedHeartRow();
    };
    // The step installed before runs first, then this page's.
    h.SyncHeartChartCommands = [page, previous = h.SyncHeartChartCommands] {
        if (previous)
            previous();
        if (THeartPage *p = page())
            p->SyncHeartChartCommands();
    };
    h.BindChartEvents = [page, previous = h.BindChartEvents] {
        if (previous)
            previous();
        // Until a recording is shown: the Polar chart, else the chart of our own recordings.
        if (THeartPage *p = page())
            p->ShowHeartChart(p->VisibleChart()   ? p->VisibleChart()
                              : p->Chart(hcPolar) ? p->Chart(hcPolar)
                                                  : p->Chart(hcGarmin));
    };
    h.ExportPicture = [page, previous = h.ExportPicture](THVActivePage APage, int AKind) {
        // Exports for other pages go to the step installed before; the heart page exports its own
        // chart.
        if (APage != apHeart) {
            if (previous)
                previous(APage, AKind);
            return;
        }
        if (THeartPage *p = page())
            p->ExportPicture(AKind);
    };
    h.LastExportFile[apHeart] = [page] {
        THeartPage *p = page();
        // Empty when there is no page or no chart shown.
        return p && p->VisibleChart() ? p->VisibleChart()->LastExportFileName : QString();
    };
}
