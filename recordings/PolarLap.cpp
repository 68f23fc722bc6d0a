/*
 * Builds a lap table (an hv::DataSet) from TLapDetails and shows it in a window with seven grid
 * views over that one table, plus a bar chart of lap times, switched by a tab bar.
 * CreateLapDataSet defines the stored and calculated fields, and FillLapDataSet refills the rows
 * and reports whether every time stays under an hour, which the Time and Duration text handlers
 * read through TimeMinSecs and LapMinSecs. The table's dataChanged signal drives LapsChanged,
 * which refreshes and refits every view, rebuilds the chart and reapplies the editing rule. Lap
 * distances can be edited only while FAllowChangesToLapData is set, and Save hands every row's
 * Distance to CallBack.
 */
#include "recordings/PolarLap.h"
#include "recordings/HeartStats.h"

#include "foundation/HVGrid.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/chart/Chart.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QHelpEvent>
#include <QPalette>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

// The single window instance; the destructor clears it when it points to the window being
// destroyed.
TfrmPolarLap *frmPolarLap = nullptr;

namespace {

using hv::FieldType;

// A date-time value of the table as a text, or the text unchanged when it does not format.
QString TimeText(const hv::Field &AField, const QString &APattern) {
    // A null field shows as an empty cell.
    if (AField.IsNull())
        return QString();
    // If formatting or the date-time conversion throws, the field's plain text is shown instead.
    try {
        return FormatDateTime(APattern, AField.AsDateTime());
    } catch (...) {
        return AField.AsString();
    }
}

// A number shown rounded to one decimal; any other text as it is.
QString OneDecimal(const QString &AText) {
    double value = 0;
    // Text that is not a number, such as "" or "n/a", is returned as it is; "12.34" becomes 12.3.
    if (!TryStrToFloat(AText, value))
        return AText;
    return FloatToStr(RoundTo(value, -1));
}

// Tab captions, in the same order as the views in ActiveTableView and LapsChanged. Index 7
// ("Chart") has no table view, so choosing it shows the chart page.
const char *const kTabs[] = {"Heart Rate", "Intervals", "Distance", "Speed", "Pace", "Power", "Advanced", "Chart"};

} // namespace

// ---- the lap table ---------------------------------------------------------------------------------------------

void CreateLapDataSet(hv::DataSet &ALaps) {
    // Calculated fields (LapTimeSecs and the three paces) are not filled from lap data but
    // computed by OnCalcFields below.
    const struct {
        const char *name;
        FieldType type;
        bool calculated;
    } fields[] = {{"Number", FieldType::Integer, false},      {"Time", FieldType::DateTime, false},
                  {"Duration", FieldType::DateTime, false},   {"HeartRate", FieldType::Integer, false},
                  {"MinHeart", FieldType::Integer, false},    {"AvgHeart", FieldType::Integer, false},
                  {"MaxHeart", FieldType::Integer, false},    {"Speed", FieldType::Float, false},
                  {"Cadence", FieldType::Integer, false},     {"Altitude", FieldType::Integer, false},
                  {"Distance", FieldType::Float, false},      {"Temperature", FieldType::Float, false},
                  {"TotalDistance", FieldType::Float, false}, {"SpeedAverage", FieldType::Float, false},
                  {"SpeedTotal", FieldType::Float, false},    {"DropHeart", FieldType::Integer, false},
                  {"Recovery", FieldType::DateTime, false},   {"Ascent", FieldType::Integer, false},
                  {"IntervalType", FieldType::Boolean, false}, {"ID", FieldType::Integer, false},
                  {"LapTimeSecs", FieldType::Integer, true},  {"Power", FieldType::Integer, false},
                  {"PowerExAvg", FieldType::Integer, false},  {"PowerAvg", FieldType::Integer, false},
                  {"PowerMax", FieldType::Integer, false},    {"PowerBalance", FieldType::Integer, false},
                  {"PowerIndex", FieldType::Integer, false},  {"Pace", FieldType::DateTime, true},
                  {"PaceAverage", FieldType::DateTime, true}, {"PaceTotal", FieldType::DateTime, true}};
    for (const auto &f : fields) {
        if (f.calculated)
            ALaps.AddCalcField(QLatin1String(f.name), f.type);
        else
            ALaps.AddField(QLatin1String(f.name), f.type);
    }
    // LapTimeSecs is Duration, a fraction of a day, in whole seconds: 0.0035 day × 86400 = 302.4,
    // which rounds to 302. A null Duration leaves LapTimeSecs untouched.
    ALaps.OnCalcFields = [](hv::DataSet &ADataSet) {
        hv::Field *duration = ADataSet.FieldByName(QStringLiteral("Duration"));
        if (!duration->IsNull())
            ADataSet.FieldByName(QStringLiteral("LapTimeSecs"))->SetAsInteger(int(Round(duration->AsFloat() * SecsPerDay)));
        // Time per distance unit, from distance per hour.
        const auto pace = [&](const char *ASpeed, const char *APace) {
            const hv::Field *speed = ADataSet.FieldByName(QLatin1String(ASpeed));
            const double value = speed->IsNull() ? 0 : speed->AsFloat();
            // Pace in days per distance unit: a speed of 12 per hour gives 1/12/24 ≈ 0.00347 day,
            // which is 5:00. A speed that is null, 0 or negative gives pace 0.
            ADataSet.FieldByName(QLatin1String(APace))->SetAsFloat(value > 0 ? 1 / value / 24 : 0);
        };
        pace("Speed", "Pace");
        pace("SpeedAverage", "PaceAverage");
        pace("SpeedTotal", "PaceTotal");
    };
    // Created only after the fields and the calculation handler are in place.
    ALaps.CreateDataSet();
}

// Replaces all rows with one per lap, numbered from 1 in vector order. ALapMinSecs and
// ATimeMinSecs stay true only when every lap's duration or split time is under an hour; with no
// laps both stay true.
void FillLapDataSet(hv::DataSet &ALaps, const std::vector<TLapDetails> &AData, bool &ALapMinSecs,
                    bool &ATimeMinSecs) {
    // Creates the table on first use, so that EmptyDataSet below has a table to work on.
    if (!ALaps.Active())
        ALaps.CreateDataSet();
    // Controls stay disabled while the rows are rebuilt. TEnable's destructor moves to the first
    // row and re-enables them on every exit from this function, including an exception.
    ALaps.DisableControls();
    struct TEnable {
        hv::DataSet &d;
        ~TEnable() {
            d.First();
            d.EnableControls();
        }
    } enable{ALaps};
    ALaps.EmptyDataSet();
    ALapMinSecs = true;
    ATimeMinSecs = true;
    // Running sum of the lap distances: each row's TotalDistance and the distance used for its
    // exercise-average speed (SpeedTotal).
    double total = 0;
    const auto set = [&](const char *AName, const QVariant &AValue) {
        ALaps.FieldByName(QLatin1String(AName))->SetValue(AValue);
    };
    for (size_t i = 0; i < AData.size(); ++i) {
        const TLapDetails &lap = AData[i];
        total += lap.Distance;
        ALaps.Append();
        set("Number", int(i) + 1);
        set("Time", lap.SplitTime);
        set("Duration", lap.SplitDuration);
        set("HeartRate", lap.HeartRate);
        set("MinHeart", lap.MinHeartRate);
        set("AvgHeart", lap.AvgHeartRate);
        set("MaxHeart", lap.MaxHeartRate);
        set("Speed", lap.Speed);
        set("Cadence", lap.Cadence);
        set("Altitude", lap.Altitude);
        set("Distance", lap.Distance);
        set("TotalDistance", total);
        set("Temperature", lap.Temperature);
        set("Recovery", lap.RecoveryTime);
        set("DropHeart", lap.DropHeartRate);
        set("Ascent", lap.Ascent);
        set("IntervalType", lap.Interval);
        set("ID", lap.ID);
        set("Power", lap.Power);
        set("PowerExAvg", lap.PowerExAvg);
        set("PowerAvg", lap.PowerAvg);
        set("PowerMax", lap.PowerMax);
        set("PowerBalance", 0);
        set("PowerIndex", 0);
        // Distance per hour; a lap of no time has no speed.
        set("SpeedAverage", lap.SplitDuration > 0 ? lap.Distance / lap.SplitDuration / 24 : 0.0);
        set("SpeedTotal", lap.SplitTime > 0 ? total / lap.SplitTime / 24 : 0.0);
        // For example, a lap of distance 5 lasting 30 minutes (0.0208333 day) gets SpeedAverage 5
        // / 0.0208333 / 24 = 10 per hour.
        ALaps.Post();
        // HourOf alone misses times of a day or more (1.01 day has hour 0), so the second test
        // also catches those.
        if (HourOf(lap.SplitTime) > 0 || lap.SplitTime >= 1)
            ATimeMinSecs = false;
        if (HourOf(lap.SplitDuration) > 0 || lap.SplitDuration >= 1)
            ALapMinSecs = false;
    }
}

// ---- the window -------------------------------------------------------------------------------------------------

TfrmPolarLap::TfrmPolarLap(QWidget *AOwner) : TfrmHVInfo(AOwner, QStringLiteral("frmPolarLap")) {
    setWindowTitle(QStringLiteral("Polar Lap and Interval Information"));
    lblTitle->setText(QStringLiteral("Lap and Interval Information"));
    lblInfo->hide();
    resize(640, 420);

    // The table is a child of the window. The text handlers below are attached after
    // CreateLapDataSet because the fields must exist first.
    cdsLaps = new hv::DataSet(this);
    cdsLaps->SetName(QStringLiteral("cdsLaps"));
    CreateLapDataSet(*cdsLaps);
    // Lap and total times as minutes and seconds while every one stays below an hour.
    cdsLaps->FieldByName(QStringLiteral("Time"))->OnGetText = [this](hv::Field &AField, QString &AText, bool) {
        // The flag is read each time a text is requested, so a change shows on the next refresh.
        AText = TimeText(AField, TimeMinSecs ? QStringLiteral("nn:ss.0") : QStringLiteral("hh:mm:ss"));
    };
    cdsLaps->FieldByName(QStringLiteral("Duration"))->OnGetText = [this](hv::Field &AField, QString &AText, bool) {
        AText = TimeText(AField, LapMinSecs ? QStringLiteral("nn:ss.0") : QStringLiteral("hh:mm:ss"));
    };
    // The three pace fields share one pattern.
    for (const char *name : {"Pace", "PaceAverage", "PaceTotal"})
        cdsLaps->FieldByName(QLatin1String(name))->OnGetText = [](hv::Field &AField, QString &AText, bool) {
            AText = TimeText(AField, QStringLiteral("n:ss"));
        };
    cdsLaps->FieldByName(QStringLiteral("Recovery"))->OnGetText = [](hv::Field &AField, QString &AText, bool) {
        AText = TimeText(AField, QStringLiteral("h:mm:ss"));
    };

    // The tab bar and the Save button form one row, inserted just above lblInfo.
    auto *bar = new QHBoxLayout;
    tabLevels = new QTabBar(this);
    tabLevels->setObjectName(QStringLiteral("tabLevels"));
    for (const char *tab : kTabs)
        tabLevels->addTab(QLatin1String(tab));
    bar->addWidget(tabLevels, 1);
    btnSave = new QToolButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("Save"));
    btnSave->setToolTip(QStringLiteral("Save"));
    btnSave->setStatusTip(QStringLiteral("Save"));
    // Stays hidden until ApplyEditingRule shows it.
    btnSave->hide();
    bar->addWidget(btnSave);
    FLayout->insertLayout(FLayout->indexOf(lblInfo), bar);

    // Two pages: the grid holding the seven table views, and the chart.
    FPages = new QStackedWidget(this);
    grdLaps = new THVGrid(FPages);
    grdLaps->setObjectName(QStringLiteral("grdLaps"));
    FPages->addWidget(grdLaps);
    // Views are added in the order of kTabs, which ActiveTableView depends on.
    vwLaps = AddView(QStringLiteral("vwLaps"));
    vwIntervals = AddView(QStringLiteral("vwIntervals"));
    vwDistance = AddView(QStringLiteral("vwDistance"));
    vwSpeed = AddView(QStringLiteral("vwSpeed"));
    vwPace = AddView(QStringLiteral("vwPace"));
    vwPower = AddView(QStringLiteral("vwPower"));
    vwAdvanced = AddView(QStringLiteral("vwAdvanced"));

    // Columns: caption and field; an empty caption shows the field's name.
    using TCols = std::initializer_list<std::pair<const char *, const char *>>;
    // Each column name joins the view name, the field and the current column count, so a field
    // used twice in one view (ID in vwLaps, HeartRate in vwIntervals) still gets a unique name.
    const auto columns = [](hv::GridTableView *AView, TCols AColumns) {
        for (const auto &[caption, field] : AColumns) {
            const QString f = QLatin1String(field);
            hv::GridColumn &c = AView->Data().AddColumn(AView->Data().name + f + QString::number(AView->Data().ColumnCount()),
                                                        *caption ? QLatin1String(caption) : f, f);
            // Every column starts read-only; ApplyEditingRule later unlocks only vwDistance column
            // 4.
            c.readOnly = true;
            c.allowFilter = c.allowGroup = false;
        }
    };
    // The first four columns of five views, so "Lap Distance" is column 4 of vwDistance, the index
    // used by ApplyEditingRule.
    const TCols lapAndTimes{{"Lap", "ID"}, {"Interval", "ID"}, {"Lap Time", "Duration"}, {"Total Time", "Time"}};
    columns(vwLaps, {{"Lap", "ID"}, {"Interval", "ID"}, {"IntervalType", "IntervalType"}, {"Lap Time", "Duration"},
                     {"Total Time", "Time"}, {"Heart Rate", "HeartRate"}, {"Minimum", "MinHeart"},
                     {"Average", "AvgHeart"}, {"Maximum", "MaxHeart"}});
    columns(vwIntervals, {{"Interval", "ID"}, {"Interval Time", "Duration"}, {"Average HR", "HeartRate"},
                          {"End HR", "HeartRate"}, {"Recovery Time", "Recovery"}, {"Average HR", "AvgHeart"},
                          {"HR Drop", "DropHeart"}, {"IntervalType", "IntervalType"}});
    columns(vwDistance, lapAndTimes);
    columns(vwDistance, {{"Lap Distance", "Distance"}, {"Total Distance", "TotalDistance"}});
    columns(vwSpeed, lapAndTimes);
    columns(vwSpeed, {{"", "Speed"}, {"Lap Average", "SpeedAverage"}, {"Exercise Average", "SpeedTotal"}});
    columns(vwPace, lapAndTimes);
    columns(vwPace, {{"", "Pace"}, {"Lap Average", "PaceAverage"}, {"Exercise Average", "PaceTotal"}});
    columns(vwPower, lapAndTimes);
    columns(vwPower, {{"", "Power"}, {"Average", "PowerAvg"}, {"Maximum", "PowerMax"}, {"Exercise Average", "PowerExAvg"}});
    columns(vwAdvanced, lapAndTimes);
    columns(vwAdvanced, {{"", "Altitude"}, {"", "Ascent"}, {"", "Temperature"}, {"", "Cadence"}});
    // Hidden columns.
    vwLaps->Data().Column(2).visible = false;
    vwIntervals->Data().Column(2).visible = false;
    vwIntervals->Data().Column(5).visible = false;
    vwIntervals->Data().Column(7).visible = false;
    vwAdvanced->Data().Column(5).visible = false;

    // Reads the IntervalType flag of a data row straight from the table.
    const auto intervalType = [this](int ADataRow) {
        return cdsLaps->ValueAt(ADataRow, cdsLaps->FieldByName(QStringLiteral("IntervalType"))->Index()).toBool();
    };
    for (hv::GridTableView *view : {vwLaps, vwIntervals, vwDistance, vwSpeed, vwPace, vwPower, vwAdvanced}) {
        hv::GridViewData &d = view->Data();
        for (int i = 0; i < d.ColumnCount(); ++i) {
            hv::GridColumn &c = d.Column(i);
            // Ordinary laps and intervals are numbered in columns of their own.
            if (view != vwIntervals && c.fieldName == QLatin1String("ID"))
                c.OnGetDisplayText = [intervalType, lapColumn = c.caption == QLatin1String("Lap")](
                                         const hv::GridColumn &, int ADataRow, QString &AText) {
                    // The text is cleared when the row's interval flag equals the column's flag.
                    // An interval row (true) is blank under "Lap" (true), and an ordinary lap is
                    // blank under "Interval". vwIntervals is excluded, so it shows every ID.
                    if (intervalType(ADataRow) == lapColumn)
                        AText.clear();
                };
            // Fields shown rounded to one decimal in any view.
            static const QStringList rounded{QStringLiteral("Distance"), QStringLiteral("TotalDistance"),
                                             QStringLiteral("Altitude"),  QStringLiteral("Temperature"),
                                             QStringLiteral("Cadence")};
            // In vwSpeed this covers Speed, SpeedAverage and SpeedTotal. In vwPower it covers
            // Power, PowerAvg and PowerMax but not PowerExAvg.
            const bool speedOrPower = (view == vwSpeed && c.fieldName.startsWith(QLatin1String("Speed"))) ||
                                      (view == vwPower && c.fieldName != QLatin1String("PowerExAvg") &&
                                       c.fieldName.startsWith(QLatin1String("Power")));
            if (rounded.contains(c.fieldName) || speedOrPower)
                c.OnGetDisplayText = [](const hv::GridColumn &, int, QString &AText) { AText = OneDecimal(AText); };
            // Numbers align right; the ID and IntervalType columns keep the default alignment.
            if (c.fieldName != QLatin1String("ID") && c.fieldName != QLatin1String("IntervalType"))
                c.alignment = Qt::AlignRight;
        }
        // Editing is on for each view, but its columns are read-only, so nothing is editable until
        // ApplyEditingRule opens the Distance column.
        d.editing = true;
        d.gridLines = hv::GridLines::None;
        d.groupByBox = false;
        // Odd rows in the button face colour.
        d.OnGetContentStyle = [](int ADataRow, const hv::GridColumn &, QColor &ABackground, QColor &) {
            // The stripe depends on the data row index passed in, not on where the row appears in
            // the view.
            if (ADataRow % 2 == 1)
                ABackground = QApplication::palette().color(QPalette::Button);
        };
    }
    // The interval's own time: its duration less the recovery after it (the first whole).
    vwIntervals->Data().Column(1).OnGetDisplayText = [this](const hv::GridColumn &, int ADataRow, QString &AText) {
        // The position is the row's place in the filtered view. For example, a duration of 5:00
        // with 1:30 recovery shows 3:30 on any row after the first.
        const int duration = cdsLaps->FieldByName(QStringLiteral("Duration"))->Index();
        const int recovery = cdsLaps->FieldByName(QStringLiteral("Recovery"))->Index();
        const int position = vwIntervals->Data().PositionOfDataRow(ADataRow);
        double value = cdsLaps->ValueAt(ADataRow, duration).toDouble();
        if (position > 0)
            value -= cdsLaps->ValueAt(ADataRow, recovery).toDouble();
        AText = TimeToStr(value);
    };
    // Footers of the heart-rate and interval views.
    for (hv::GridTableView *view : {vwLaps, vwIntervals}) {
        // Each footer goes to the first visible column showing its field, so hidden columns such
        // as vwIntervals' AvgHeart get no footer.
        hv::GridViewData &d = view->Data();
        d.footerVisible = true;
        const struct {
            const char *field;
            hv::SummaryKind kind;
            const char *format;
        } footers[] = {{"Number", hv::SummaryKind::Count, "0"}, {"Time", hv::SummaryKind::Max, " "},
                       {"Duration", hv::SummaryKind::Average, " "}, {"MinHeart", hv::SummaryKind::Min, "0"},
                       {"AvgHeart", hv::SummaryKind::Average, "0"}, {"MaxHeart", hv::SummaryKind::Max, "0"}};
        for (const auto &f : footers)
            for (int i = 0; i < d.ColumnCount(); ++i)
                if (d.Column(i).fieldName == QLatin1String(f.field) && d.Column(i).visible) {
                    d.Column(i).footerKind = f.kind;
                    d.Column(i).footerFormat = QLatin1String(f.format);
                    break;
                }
        // The lap count stands under the first column.
        if (!d.ColumnCount())
            continue;
        // Set on column 0 directly, because neither view shows the Number field.
        d.Column(0).footerKind = hv::SummaryKind::Count;
        d.Column(0).footerFormat = QStringLiteral("0");
    }
    // Applies the column and style settings made above.
    for (hv::GridTableView *view : {vwLaps, vwIntervals, vwDistance, vwSpeed, vwPace, vwPower, vwAdvanced})
        view->Refresh();

    // A chart with no legend, title or left-axis labels. The event filter supplies the bar
    // tooltips.
    vwChart = new hv::Chart(FPages);
    vwChart->setObjectName(QStringLiteral("vwChart"));
    vwChart->Legend.Visible = false;
    vwChart->Title.Visible = false;
    vwChart->LeftAxis().LabelsVisible = false;
    vwChart->BottomAxis().Title = QStringLiteral("Lap");
    vwChart->installEventFilter(this);
    FPages->addWidget(vwChart);
    // The pages sit above lblInfo and take the spare height (stretch 1).
    FLayout->insertWidget(FLayout->indexOf(lblInfo), FPages, 1);

    // Switching tabs switches the page. Any change to the table refreshes the views and the chart.
    connect(tabLevels, &QTabBar::currentChanged, this, [this] { grdLapsFocusedViewChanged(); });
    connect(btnSave, &QToolButton::clicked, this, &TfrmPolarLap::btnSaveClick);
    connect(cdsLaps, &hv::DataSet::dataChanged, this, [this] { LapsChanged(); });
    // Called after every widget exists, because it uses vwChart and btnFade.
    TfrmPolarLap::FormCreate();
}

TfrmPolarLap::~TfrmPolarLap() {
    // Clears the global only if it still points to this window.
    if (frmPolarLap == this)
        frmPolarLap = nullptr;
}

// Every view is bound to the same cdsLaps, so a change in one shows in all.
hv::GridTableView *TfrmPolarLap::AddView(const QString &AName) {
    hv::GridTableView *view = grdLaps->AddTableView(AName);
    view->setObjectName(AName);
    view->Data().name = AName;
    view->SetDataSet(cdsLaps);
    return view;
}

void TfrmPolarLap::FormCreate() {
    TfrmHVInfo::FormCreate();
    // Lap data starts locked, and both times start in hh:mm:ss until the flags are set otherwise.
    FAllowChangesToLapData = false;
    SetFlatBackground(true);
    vwChart->BackColor = clThemeChartBackground;
    LapMinSecs = false;
    TimeMinSecs = false;
    btnFade->show();
    btnFade->setEnabled(true);
}

// Filters vwIntervals to rows whose IntervalType (column 7) is true, so the Intervals tab lists
// only intervals. It then focuses the first lap when there is one.
void TfrmPolarLap::FormShow() {
    TfrmHVInfo::FormShow();
    hv::GridFilter filter;
    hv::FilterCondition condition;
    condition.column = vwIntervals->Data().Column(7).name;
    condition.op = hv::FilterOp::Equal;
    condition.value = true;
    filter.conditions.push_back(condition);
    vwIntervals->Data().SetFilter(filter, false);
    vwIntervals->Refresh();
    if (cdsLaps->RecordCount() > 0)
        vwLaps->FocusDataRow(0);
}

void TfrmPolarLap::FormClose(TCloseAction &AAction) {
    TfrmHVInfo::FormClose(AAction);
    // Closing hides the window instead of destroying it, so frmPolarLap stays valid.
    AAction = caHide;
}

void TfrmPolarLap::ShowLaps() { ShowFloating(*this); }

int TfrmPolarLap::ActiveTab() const { return tabLevels->currentIndex(); }

void TfrmPolarLap::SetActiveTab(int AIndex) { tabLevels->setCurrentIndex(AIndex); }

hv::GridTableView *TfrmPolarLap::ActiveTableView() const {
    const int tab = ActiveTab();
    const hv::GridTableView *views[] = {vwLaps, vwIntervals, vwDistance, vwSpeed, vwPace, vwPower, vwAdvanced};
    // Tabs 0 to 6 map to the table views. Tab 7 (Chart) or -1 (no tab) gives null.
    return tab >= 0 && tab < 7 ? const_cast<hv::GridTableView *>(views[tab]) : nullptr;
}

void TfrmPolarLap::SetAllowChangesToLapData(bool AValue) {
    FAllowChangesToLapData = AValue;
    ApplyEditingRule();
}

void TfrmPolarLap::ApplyEditingRule() {
    // Save shows only on the Distance tab with changes allowed. Column 4 ("Lap Distance") becomes
    // writable whenever changes are allowed, whatever the tab.
    btnSave->setVisible(ActiveTableView() == vwDistance && FAllowChangesToLapData);
    vwDistance->Data().Column(4).readOnly = !FAllowChangesToLapData;
}

// The active tab decides the page: a table view is activated in the grid, and no view means the
// chart.
void TfrmPolarLap::grdLapsFocusedViewChanged() {
    hv::GridTableView *view = ActiveTableView();
    if (view) {
        grdLaps->SetActiveView(view);
        FPages->setCurrentWidget(grdLaps);
        // DataRowAt(0) is the first row shown, which after filtering may not be data row 0.
        if (view->Data().RowCount() > 0)
            view->FocusDataRow(view->Data().DataRowAt(0));
    } else {
        FPages->setCurrentWidget(vwChart);
    }
    ApplyEditingRule();
}

// Does nothing without a callback.
void TfrmPolarLap::btnSaveClick() {
    if (!CallBack)
        return;
    // Takes the table out of editing before the distances are read.
    cdsLaps->CheckBrowseMode();
    std::vector<double> distances;
    const int field = cdsLaps->FieldByName(QStringLiteral("Distance"))->Index();
    // One distance per record in table order, intervals included, with no view filter applied.
    for (int row = 0; row < cdsLaps->RecordCount(); ++row)
        distances.push_back(cdsLaps->ValueAt(row, field).toDouble());
    CallBack(distances);
}

void TfrmPolarLap::cdsLapsCalcFields() { cdsLaps->Refresh(); }

// The seconds are padded to two digits: 302 gives "5:02".
QString TfrmPolarLap::BarCaption(int ASeconds) { return Format("%d:%2.2d", {ASeconds / 60, ASeconds % 60}); }

QString TfrmPolarLap::BarHint(int AIndex, int ASeconds) {
    // The index counts from 0 and the hint counts from 1: index 2 with 75 seconds gives "Lap 3
    // time is 1:15.0".
    return Format("Lap %d time is %d:%2.2d.0", {AIndex + 1, ASeconds / 60, ASeconds % 60});
}

// Rebuilds a single bar series. X is each row's ID, Y its LapTimeSecs in whole seconds, and the
// label is the ID. Mark texts are built from Y by BarCaption.
void TfrmPolarLap::FillChart() {
    vwChart->RemoveAllSeries();
    hv::Series &bars = vwChart->AddSeries(hv::SeriesType::Bar, QStringLiteral("Lap Time"));
    bars.Color = ColorFromBGR(0x00FF00);
    bars.OutlineColor = ColorFromBGR(0x008000);
    bars.Marks.Visible = true;
    bars.Marks.ArrowLength = 4;
    bars.OnGetMarkText = [](hv::Series &ASeries, int AIndex, QString &AText) {
        AText = BarCaption(int(ASeries.Y(AIndex)));
    };
    const int id = cdsLaps->FieldByName(QStringLiteral("ID"))->Index();
    const int secs = cdsLaps->FieldByName(QStringLiteral("LapTimeSecs"))->Index();
    for (int row = 0; row < cdsLaps->RecordCount(); ++row) {
        const int lap = cdsLaps->ValueAt(row, id).toInt();
        bars.AddXY(lap, cdsLaps->ValueAt(row, secs).toInt(), IntToStr(lap));
    }
}

bool TfrmPolarLap::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // Series 0 is the bar series from FillChart. Returning true keeps the default tooltip from
    // showing as well.
    if (AWatched == vwChart && AEvent->type() == QEvent::ToolTip && vwChart->SeriesCount() > 0) {
        auto *help = static_cast<QHelpEvent *>(AEvent);
        const hv::Series &bars = vwChart->SeriesAt(0);
        const int index = vwChart->ClickedPoint(bars, help->pos());
        // With no bar under the pointer, any tooltip is hidden.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), BarHint(index, int(bars.Y(index))), vwChart);
        else
            QToolTip::hideText();
        return true;
    }
    return TfrmHVInfo::eventFilter(AWatched, AEvent);
}

void TfrmPolarLap::LapsChanged() {
    // Views are refreshed in tab order, then the chart is rebuilt and the editing rule reapplied,
    // since a change can alter rows, widths and bars.
    for (hv::GridTableView *view : {vwLaps, vwIntervals, vwDistance, vwSpeed, vwPace, vwPower, vwAdvanced}) {
        view->Data().InvalidateData();
        view->Refresh();
        // Each column as wide as its caption and values: captions such as "Total Distance"
        // are wider than a column's standard width.
        if (view->Data().NeedsRebuild())
            view->Data().Rebuild();
        view->BestFit();
    }
    FillChart();
    ApplyEditingRule();
}

// Returns the text of the first visible column with caption ACaption, rebuilding the columns first
// so they are current. The result is empty when no visible column matches, as with "Average HR" in
// vwIntervals, where both such columns are hidden.
QString TfrmPolarLap::CellText(hv::GridTableView *AView, int ARow, const QString &ACaption) const {
    hv::GridViewData &d = AView->Data();
    if (d.NeedsRebuild())
        d.Rebuild();
    for (int c = 0; c < d.ColumnCount(); ++c)
        if (d.Column(c).caption == ACaption && d.Column(c).visible)
            return d.CellText(ARow, c);
    return QString();
}
