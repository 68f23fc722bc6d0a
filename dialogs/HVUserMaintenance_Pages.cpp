// The athlete editor's measurements, chart and zone pages.
#include "dialogs/HVUserMaintenance.h"

#include "dialogs/Form_HeartZones.h"
#include "dialogs/Form_HeightInfo.h"
#include "dialogs/Form_PowerZones.h"
#include "dialogs/Form_WeightInfo.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVPageControl.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DateTimeEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList kHeartFields{"One", "Two", "Three", "Four", "Five"};
const QStringList kPowerFields{"One", "Two", "Three", "Four", "Five", "Six", "Seven"};

// The button takes its text, enabled state and click from the action, so disabling the action
// disables the button.
QToolButton *NewCommandButton(QWidget *AParent, QAction *AAction) {
    auto *button = new QToolButton(AParent);
    button->setDefaultAction(AAction);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The action is owned by AOwner, so it is deleted with it. The object name lets it be found by
// name.
QAction *NewCommand(QObject *AOwner, const char *AName, const QString &ACaption) {
    auto *a = new QAction(ACaption, AOwner);
    a->setObjectName(QString::fromLatin1(AName));
    return a;
}

// A date field's display format as a date pattern of the grid's cells (its "M" is "m").
QString DatePatternOfField(const QString &AFormat) {
    // Walks the format once, copying each character. Quote characters are copied too and switch
    // the quoted state, so an M between quotes stays as it is.
    QString pattern;
    bool quoted = false;
    for (const QChar c : AFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        pattern += !quoted && c == QLatin1Char('M') ? QLatin1Char('m') : c;
    }
    return pattern;
}

// A row of buttons above a page's grid.
QHBoxLayout *CommandRow(QWidget *APage, const QList<QWidget *> &AButtons) {
    // Each button is moved onto the page before it is laid out. The final stretch keeps the
    // buttons packed to the left.
    auto *row = new QHBoxLayout;
    for (QWidget *b : AButtons) {
        b->setParent(APage);
        row->addWidget(b);
    }
    row->addStretch(1);
    return row;
}

} // namespace

// ---- measurements ------------------------------------------------------------------------------------------

void TUserMaintenance::BuildMeasurementsPage() {
    // Builds the Measurements tab: a grid over FStatistics plus Add, Remove and the weight, height
    // and BMI commands. Numeric columns get their spin editors from FStatistics's field types, so
    // FStatistics must be set before this runs. If it is null or a field is missing, that column
    // keeps the grid's default editor. tabMaintenance must already exist.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabMeasurements"));
    btnAddStatistic = new QPushButton(QStringLiteral("&Add"));
    btnAddStatistic->setObjectName(QStringLiteral("btnAddStatistic"));
    btnRemoveStatistic = new QPushButton(QStringLiteral("&Remove"));
    btnRemoveStatistic->setObjectName(QStringLiteral("btnRemoveStatistic"));
    actWeight = NewCommand(this, "actWeight", QStringLiteral("Weight Conversions"));
    actHeight = NewCommand(this, "actHeight", QStringLiteral("Height Conversions"));
    actBMI = NewCommand(this, "actBMI", QStringLiteral("Calculate BMI"));
    grdStatistics = new hv::GridTableView(page);
    grdStatistics->setObjectName(QStringLiteral("grdStatistics"));

    // The grid can be edited in place. The Notes column is shown as a preview line under each row,
    // cut to one line.
    hv::GridViewData &view = grdStatistics->Data();
    view.name = QStringLiteral("vwStatistics");
    view.editing = true;
    view.groupByBox = false;
    view.previewVisible = true;
    view.previewColumn = QStringLiteral("vwStatisticsNotes");
    view.previewMaxLines = 1;
    // A cell whose text is exactly "0" shows empty, so an unset measurement looks blank. A text
    // such as "0.0" is not blanked.
    auto blankZero = [](const hv::GridColumn &, int, QString &AText) {
        if (AText == QLatin1String("0"))
            AText.clear();
    };
    // A date is typed into the program's date field; the cell shows it as that field does.
    hv::GridColumn &date = view.AddColumn(QStringLiteral("vwStatisticsDate"), QStringLiteral("Date"), QStringLiteral("Date"));
    date.editor = hv::GridEditor::Date;
    // The cell format is the date field's format with each unquoted M turned to m. For example,
    // "dd/MM/yyyy" becomes "dd/mm/yyyy".
    date.displayFormat = DatePatternOfField(hv::DateEditFormat(hv::formatSettings(), false));
    date.width = 110;
    // A number is typed into the program's number field, whole for a whole-number field, in
    // the range the day dialog gives the same measurement; a text it cannot take is refused in
    // the cell.
    const struct {
        const char *caption;
        const char *field;
        double maximum;
    } values[] = {{"Max HR", "MaxHR", 500},  {"Rest HR", "RestHR", 500}, {"VO2 Max", "VO2Max", 999},
                  {"Fat %", "BodyFat", 100}, {"Weight", "Weight", 500},  {"Height", "Height", 500},
                  {"BMI", "BMI", 99999},     {"Waist", "Waist", 99999},  {"Chest", "Chest", 99999},
                  {"Energy", "Food", 99999}, {"Water", "Water", 99999},  {"Sleep", "Sleep", 99999},
                  {"Blood Pressure", "BloodPressure", 0}};   // a text
    // Each entry becomes a column named "vwStatistics" plus its field, for example
    // "vwStatisticsMaxHR". It is bound to the field of the same name, right aligned, and blanks
    // zeros.
    for (const auto &v : values) {
        hv::GridColumn &c = view.AddColumn(QStringLiteral("vwStatistics") + QString::fromLatin1(v.field),
                                           QString::fromLatin1(v.caption), QString::fromLatin1(v.field));
        c.OnGetDisplayText = blankZero;
        c.width = 70;
        c.alignment = Qt::AlignRight;
        // The editor follows the dataset's field type. Float gets a float spin and Integer a
        // whole-number spin, each capped at the entry's maximum. Any other type keeps the default
        // editor and no cap, so a text field's 0 maximum is never applied.
        const hv::Field *f = FStatistics ? FStatistics->FindField(QString::fromLatin1(v.field)) : nullptr;
        if (f && (f->DataType() == hv::FieldType::Integer || f->DataType() == hv::FieldType::Float)) {
            c.editor = f->DataType() == hv::FieldType::Float ? hv::GridEditor::FloatSpin : hv::GridEditor::Spin;
            c.edit.maxValue = v.maximum;
        }
    }
    // ColumnByName is used without a null check, so these names must match entries built above.
    // Body fat shows one decimal and is edited with one decimal.
    view.ColumnByName(QStringLiteral("vwStatisticsBodyFat"))->displayFormat = QStringLiteral("0.0");
    view.ColumnByName(QStringLiteral("vwStatisticsBodyFat"))->edit.decimals = 1;
    view.ColumnByName(QStringLiteral("vwStatisticsBloodPressure"))->alignment = Qt::AlignLeft;
    view.ColumnByName(QStringLiteral("vwStatisticsBloodPressure"))->width = 100;
    // Notes is added after the loop, so it gets neither the zero blanking nor the right alignment.
    // It is also the preview column named above.
    view.AddColumn(QStringLiteral("vwStatisticsNotes"), QStringLiteral("Notes"), QStringLiteral("Notes")).width = 160;
    // Filtering and grouping are turned off on every column, Date and Notes included.
    for (int i = 0; i < view.ColumnCount(); ++i) {
        view.Column(i).allowFilter = false;
        view.Column(i).allowGroup = false;
    }
    // Newest dates come first. btnAddStatisticClick relies on this when it focuses row 0 before
    // appending.
    view.SetSort(view.ColumnIndex(QStringLiteral("vwStatisticsDate")), hv::SortOrder::Descending);
    grdStatistics->OnEditError = [](const QString &AMessage) { MessageDlg(AMessage, mtError, mbOK); };
    // The dataset is bound only after every column is defined.
    grdStatistics->SetDataSet(FStatistics);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(CommandRow(page, {btnAddStatistic, btnRemoveStatistic, NewCommandButton(page, actWeight),
                                        NewCommandButton(page, actHeight), NewCommandButton(page, actBMI)}));
    layout->addWidget(grdStatistics, 1);
    tabMaintenance->addTab(page, QStringLiteral("Measurements"));

    connect(btnAddStatistic, &QPushButton::clicked, this, [this] { btnAddStatisticClick(); });
    connect(btnRemoveStatistic, &QPushButton::clicked, this, [this] { btnRemoveStatisticClick(); });
    connect(actWeight, &QAction::triggered, this, [this] { actWeightExecute(); });
    connect(actHeight, &QAction::triggered, this, [this] { actHeightExecute(); });
    connect(actBMI, &QAction::triggered, this, [this] { actBMIExecute(); });
}

// True only when FStatistics is open and has rows, so there is a current row to change or delete.
// Commands that act on the current row check this first.
bool TUserMaintenance::MeasurementRow() const { return FStatistics && FStatistics->Active() && !FStatistics->IsEmpty(); }

// With no data module, metric units are assumed.
bool TUserMaintenance::UsesMetric() const { return !dmHalvoran || dmHalvoran->IsUsingMetric(StoredName()); }

// Runs AChange between Edit and Post on the current row. If anything throws, an open edit is
// cancelled so the dataset returns to browse state, and the message is shown instead of being
// rethrown.
void TUserMaintenance::ChangeMeasurement(const std::function<void(hv::DataSet &)> &AChange) {
    // A cell being typed into is written first, so the change lands on the row as the user left it.
    grdStatistics->PostEditor();
    try {
        FStatistics->Edit();
        AChange(*FStatistics);
        FStatistics->Post();
    } catch (const std::exception &E) {
        if (FStatistics->State() != hv::DataSetState::Browse)
            FStatistics->Cancel();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

// A null field is unset. A numeric field counts as set only when it is nonzero, which matches the
// grid's blank display of 0. Any other type, dates included, counts when its text is not blank.
bool MeasurementValueSet(const hv::Field &AField) {
    if (AField.IsNull())
        return false;
    switch (AField.DataType()) {
    case hv::FieldType::Integer:
    case hv::FieldType::LargeInt:
    case hv::FieldType::Float:
        return AField.AsFloat() != 0;
    default:
        return !AField.AsString().trimmed().isEmpty();
    }
}

// Checks every field except date, name and the two unit fields; names are compared
// case-insensitively. A row holding only a date and a name counts as empty, and
// SettleNewMeasurement deletes it.
bool MeasurementHasValues(const hv::DataSet &ARow) {
    static const QStringList kNotValues{"Date", "Name", "WeightUnit", "HeightUnit"};
    for (int i = 0; i < ARow.FieldCount(); ++i) {
        const hv::Field *field = ARow.Fields(i);
        if (!kNotValues.contains(field->FieldName(), Qt::CaseInsensitive) && MeasurementValueSet(*field))
            return true;
    }
    return false;
}

void TUserMaintenance::btnAddStatisticClick() {
    if (!FStatistics || !FStatistics->Active())
        return;
    // One new row at a time: the last one goes unless it was filled in.
    SettleNewMeasurement();
    // A new row before the first one, of today, its date being edited; a row left without a
    // value goes again (SettleNewMeasurement).
    if (grdStatistics->Data().RowCount() > 0)
        grdStatistics->FocusDataRow(grdStatistics->Data().DataRowAt(0));
    // A negative row means nothing was appended. FNewMeasurement stays -1, since
    // SettleNewMeasurement has already cleared it.
    const int row = grdStatistics->AppendRow(false);
    if (row < 0)
        return;
    // The new row's bookmark is kept so the next Add, through SettleNewMeasurement, can find it
    // and judge it.
    FNewMeasurement = FStatistics->GetBookmark();
    const int date = grdStatistics->Data().ColumnIndex(QStringLiteral("vwStatisticsDate"));
    grdStatistics->CancelEditor();
    // Date() gives today's date, which is written into the new row's date cell.
    grdStatistics->SetCellValue(row, date, Date());
    // Where the dated row now stands.
    if (!FStatistics->BookmarkValid(FNewMeasurement))
        return;
    // With the descending date sort, setting the date can move the row. Returning to its bookmark
    // and taking RecNo() - 1 gives its zero-based grid row: record 1 is row 0.
    FStatistics->GotoBookmark(FNewMeasurement);
    grdStatistics->setFocus();
    grdStatistics->EditCell(FStatistics->RecNo() - 1, date);
}

// Clears FNewMeasurement before anything else, so each new row is settled at most once, even on an
// early return or an exception. The bookmark is checked again after PostEditor because writing the
// editor can move or remove that row.
void TUserMaintenance::SettleNewMeasurement() {
    const int64_t row = FNewMeasurement;
    FNewMeasurement = -1;
    if (row < 0 || !FStatistics || !FStatistics->Active() || !FStatistics->BookmarkValid(row))
        return;
    // A value still being typed is written first; the row it lands in decides.
    grdStatistics->PostEditor();
    if (!FStatistics->BookmarkValid(row))
        return;
    try {
        if (FStatistics->State() != hv::DataSetState::Browse)
            FStatistics->Cancel();
        FStatistics->GotoBookmark(row);
        // For example, a row with only today's date is deleted. A row with Weight 70 but a cleared
        // date gets today's date and is kept.
        if (!MeasurementHasValues(*FStatistics)) {
            FStatistics->Delete();
        } else if (FStatistics->FieldByName(QStringLiteral("Date"))->IsNull()) {
            FStatistics->Edit();
            FStatistics->FieldByName(QStringLiteral("Date"))->SetAsDateTime(Date());
            FStatistics->Post();
        }
    } catch (const std::exception &E) {
        if (FStatistics->State() != hv::DataSetState::Browse)
            FStatistics->Cancel();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

// Deletes the current row only after a Yes. Focus returns to the grid whether the delete ran,
// failed or was declined.
void TUserMaintenance::btnRemoveStatisticClick() {
    if (!MeasurementRow())
        return;
    if (MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, mbYes | mbNo) == mrYes) {
        try {
            FStatistics->Delete();
        } catch (const std::exception &E) {
            MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        }
    }
    grdStatistics->setFocus();
}

// A choice of 0 leaves the row unchanged. Otherwise AValue turns the choice and the athlete's unit
// system into a number, and ChangeMeasurement writes it to AField on the current row.
void TUserMaintenance::SetMeasurementFromChoice(int AChoice, const QString &AField, double (*AValue)(int, bool)) {
    if (AChoice == 0 || !MeasurementRow())
        return;
    const double value = AValue(AChoice, UsesMetric());
    // AField is captured by reference; ChangeMeasurement calls the change before returning, so the
    // reference is still valid.
    ChangeMeasurement([&AField, value](hv::DataSet &ARow) { ARow.FieldByName(AField)->SetAsFloat(value); });
}

void TUserMaintenance::actWeightExecute() { SetMeasurementFromChoice(ShowWeightInfo(), QStringLiteral("Weight"), WeightOfChoice); }

void TUserMaintenance::actHeightExecute() { SetMeasurementFromChoice(ShowHeightInfo(), QStringLiteral("Height"), HeightOfChoice); }

// Needs both Weight and Height on the current row. If either reads 0 (empty included) a warning is
// shown and nothing changes. The result is stored as a whole number in BMI.
void TUserMaintenance::actBMIExecute() {
    if (!MeasurementRow())
        return;
    const double weight = FStatistics->FieldByName(QStringLiteral("Weight"))->AsFloat();
    const double height = FStatistics->FieldByName(QStringLiteral("Height"))->AsFloat();
    if (weight == 0 || height == 0) {
        MessageDlg(QStringLiteral("You need to enter height and weight."), mtWarning, mbOK);
        return;
    }
    const int bmi = BodyMassIndex(weight, height, UsesMetric());
    ChangeMeasurement([bmi](hv::DataSet &ARow) { ARow.FieldByName(QStringLiteral("BMI"))->SetAsInteger(bmi); });
}

// ---- chart ---------------------------------------------------------------------------------------------------

void TUserMaintenance::BuildChartPage() {
    // Builds the Chart tab with twelve line series, one per StatisticsSeries entry in order.
    // RefreshChart relies on series i matching StatisticsSeries[i]. Colours are taken by the same
    // index.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabChart"));
    chtStatistics = new THVGraph(page);
    chtStatistics->setObjectName(QStringLiteral("chtStatistics"));
    chtStatistics->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\StatsChart"));
    chtStatistics->StoreSeries = true;
    chtStatistics->BottomAxis().DateTime = true;
    chtStatistics->BottomAxis().DateTimeFormat = QStringLiteral("mmm");
    static const QColor colours[12] = {QColor(0x1F, 0x77, 0xB4), QColor(0xFF, 0x7F, 0x0E), QColor(0x2C, 0xA0, 0x2C),
                                       QColor(0xD6, 0x27, 0x28), QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B),
                                       QColor(0xE3, 0x77, 0xC2), QColor(0x7F, 0x7F, 0x7F), QColor(0xBC, 0xBD, 0x22),
                                       QColor(0x17, 0xBE, 0xCF), QColor(0x39, 0x3B, 0x79), QColor(0xAD, 0x49, 0x4A)};
    for (int i = 0; i < 12; ++i) {
        hv::Series &s = chtStatistics->AddSeries(hv::SeriesType::Line, QString::fromLatin1(StatisticsSeries[i].title));
        s.Active = StatisticsSeries[i].active;
        // Every series is drawn against both vertical axes; RefreshChart gives the two axes the
        // same range.
        s.VertAxis = hv::VertAxisKind::Both;
        s.Color = colours[i];
        s.LineWidth = 2;
        s.PointerVisible = true;
        s.Pointer = hv::PointerStyle::Circle;
        s.PointerSize = 3;
    }
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chtStatistics);
    tabMaintenance->addTab(page, QStringLiteral("Chart"));
}

// Sets the date axis to span the given year, from 1 January to 31 December, then redraws.
// RefreshChart plots only rows whose date falls in that span.
void TUserMaintenance::ShowYear(int AYear) {
    chtStatistics->BottomAxis().SetMinMax(EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
    RefreshChart();
}

// Empties every series, then reads the athlete's rows in date order. Each nonzero value within the
// date axis's range becomes a point. The rows are read through a second dataset cloned from
// FStatistics, which gets its own index and filter.
void TUserMaintenance::RefreshChart() {
    for (int i = 0; i < chtStatistics->SeriesCount(); ++i)
        chtStatistics->SeriesAt(i).Clear();
    const QString name = StoredName();
    double top = 0;
    // With no open dataset or a negative FRow, the series stay empty and both value axes fall back
    // to 0 to 10.
    if (FStatistics && FStatistics->Active() && FRow >= 0) {
        hv::DataSet rows;
        rows.CloneCursor(*FStatistics, true);
        rows.SetIndexFieldNames(QStringLiteral("Date"));
        rows.SetFilter(ExactFilter(QStringLiteral("Name"), name));
        rows.SetFiltered(true);
        const hv::Axis &bottom = chtStatistics->BottomAxis();
        hv::Field *date = rows.FieldByName(QStringLiteral("Date"));
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // DateOf drops the time of day. The range test is inclusive at both ends.
            const double x = DateOf(date->AsDateTime());
            if (x < bottom.Minimum || x > bottom.Maximum)
                continue;
            for (int i = 0; i < chtStatistics->SeriesCount(); ++i) {
                hv::Field *value = rows.FieldByName(QString::fromLatin1(StatisticsSeries[i].field));
                // Empty and zero measurements are not plotted.
                if (value->AsInteger() <= 0)
                    continue;
                hv::Series &s = chtStatistics->SeriesAt(i);
                s.AddXY(x, value->AsFloat());
                // Only active series raise the top, so a hidden series with larger values does not
                // stretch the axes.
                if (s.Active)
                    top = std::max(top, value->AsFloat());
            }
        }
    }
    // Both value axes start at 0.
    const double max = top > 0 ? top * 1.1 : 10;
    chtStatistics->LeftAxis().SetMinMax(0, max);
    chtStatistics->RightAxis().SetMinMax(0, max);
    chtStatistics->Invalidate();
}

// ---- zones ---------------------------------------------------------------------------------------------------

hv::GridTableView *TUserMaintenance::NewZoneGrid(QWidget *APage, hv::DataSet *ATable, bool APower) {
    // Builds a zone grid whose column names are prefixed vwPZones or vwZones; CaptionZoneColumns
    // looks columns up by these names. Each zone column's text is rewritten from its own value and
    // the next zone field's value in the same row. ATable may be null, in which case no next
    // values are looked up.
    auto *grid = new hv::GridTableView(APage);
    hv::GridViewData &view = grid->Data();
    const QString prefix = APower ? QStringLiteral("vwPZones") : QStringLiteral("vwZones");
    view.name = prefix;
    view.groupByBox = false;
    hv::GridColumn &date = view.AddColumn(prefix + QStringLiteral("Date"), QStringLiteral("Effective Date"), QStringLiteral("Date"));
    date.displayFormat = hv::formatSettings().shortDatePattern;
    date.width = 100;
    view.AddColumn(prefix + QStringLiteral("Sport"), QStringLiteral("Sport"), QStringLiteral("Sport")).width = 110;
    const QStringList &fields = APower ? kPowerFields : kHeartFields;
    for (int i = 0; i < fields.size(); ++i) {
        hv::GridColumn &c = view.AddColumn(prefix + fields[i], fields[i], fields[i]);
        c.alignment = Qt::AlignHCenter;
        const bool lowest = i + 1 == fields.size();
        // The next field's index is found once here. For column One it is the index of field Two;
        // for the last field it is -1. Every field after the first must exist in ATable.
        const int next = lowest || !ATable ? -1 : ATable->FieldByName(fields[i + 1])->Index();
        // Only the first power column is formatted as the top zone; every other column is shown as
        // a range, and the last one is also marked lowest.
        const bool top = APower && i == 0;
        c.OnGetDisplayText = [ATable, next, lowest, top](const hv::GridColumn &, int ARow, QString &AText) {
            const QString nextUpper = next >= 0 ? ATable->DisplayTextAt(ARow, next) : QString();
            AText = top ? TopZoneText(AText, nextUpper) : ZoneRangeText(AText, nextUpper, lowest);
        };
    }
    // Only grouping is turned off here; filtering keeps the grid's default.
    for (int i = 0; i < view.ColumnCount(); ++i)
        view.Column(i).allowGroup = false;
    grid->SetDataSet(ATable);
    return grid;
}

// Builds both zone pages in one loop, power first. Each page's grid and four actions go into the
// members of that kind. The tabs are added after the loop, through each grid's parent page.
// UpdateZoneCommands runs last because it needs all four heart and power action members set.
void TUserMaintenance::BuildZonePages() {
    for (const bool power : {true, false}) {
        auto *page = new QWidget;
        page->setObjectName(power ? QStringLiteral("tabPowerZones") : QStringLiteral("tabHeartZones"));
        hv::GridTableView *grid = NewZoneGrid(page, power ? FPZones : FZones, power);
        grid->setObjectName(power ? QStringLiteral("grdPZones") : QStringLiteral("grdZones"));
        QAction *add = NewCommand(this, power ? "actAddPZone" : "actAddZone", QStringLiteral("&Add"));
        QAction *edit = NewCommand(this, power ? "actEditPZone" : "actEditZone", QStringLiteral("&Edit"));
        QAction *remove = NewCommand(this, power ? "actRemovePZone" : "actRemoveZone", QStringLiteral("&Remove"));
        QAction *names = NewCommand(this, power ? "actPZoneNames" : "actZoneNames",
                                    power ? QStringLiteral("&Change Power Zone Names and Colours...")
                                          : QStringLiteral("&Change Heart Zone names and colours..."));
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(CommandRow(page, {NewCommandButton(page, add), NewCommandButton(page, edit),
                                            NewCommandButton(page, remove), NewCommandButton(page, names)}));
        layout->addWidget(grid, 1);
        if (power) {
            grdPZones = grid;
            actAddPZone = add, actEditPZone = edit, actRemovePZone = remove, actPZoneNames = names;
            connect(add, &QAction::triggered, this, [this] { actAddPZoneExecute(); });
            connect(edit, &QAction::triggered, this, [this] { actEditPZoneExecute(); });
            connect(remove, &QAction::triggered, this, [this] { actRemovePZoneExecute(); });
            connect(names, &QAction::triggered, this, [this] { actPZoneNamesExecute(); });
        } else {
            grdZones = grid;
            actAddZone = add, actEditZone = edit, actRemoveZone = remove, actZoneNames = names;
            connect(add, &QAction::triggered, this, [this] { actAddZoneExecute(); });
            connect(edit, &QAction::triggered, this, [this] { actEditZoneExecute(); });
            connect(remove, &QAction::triggered, this, [this] { actRemoveZoneExecute(); });
            connect(names, &QAction::triggered, this, [this] { actZoneNamesExecute(); });
        }
        // A double click edits while editing is possible.
        connect(grid, &hv::GridView::doubleClicked, this, [edit] {
            if (edit->isEnabled())
                edit->trigger();
        });
        // A null table gets no connection, so its commands keep the state set when the pages are
        // built.
        if (hv::DataSet *table = power ? FPZones : FZones)
            connect(table, &hv::DataSet::dataChanged, this, [this] { UpdateZoneCommands(); });
    }
    // Power Zones is page 2, Heart Zones page 3.
    tabMaintenance->addTab(grdPZones->parentWidget(), QStringLiteral("Power Zones"));
    tabMaintenance->addTab(grdZones->parentWidget(), QStringLiteral("Heart Zones"));
    UpdateZoneCommands();
}

// Edit and Remove need a current row, so they follow whether each table is open and non-empty. The
// Add and names commands are not touched here.
void TUserMaintenance::UpdateZoneCommands() {
    const bool heart = FZones && FZones->Active() && !FZones->IsEmpty();
    const bool power = FPZones && FPZones->Active() && !FPZones->IsEmpty();
    actEditZone->setEnabled(heart);
    actRemoveZone->setEnabled(heart);
    actEditPZone->setEnabled(power);
    actRemovePZone->setEnabled(power);
}

// Sets the zone column captions from the option names. The heart list has five names and the power
// list seven, indexed by the positions in kHeartFields and kPowerFields, so the sizes must match.
void TUserMaintenance::CaptionZoneColumns() {
    const QStringList heart{Options.HRZone1Name, Options.HRZone2Name, Options.HRZone3Name, Options.HRZone4Name,
                            Options.HRZone5Name};
    const QStringList power{Options.PZone0Name, Options.PZone1Name, Options.PZone2Name, Options.PZone3Name,
                            Options.PZone4Name, Options.PZone5Name, Options.PZone6Name};
    for (int i = 0; i < kHeartFields.size(); ++i)
        grdZones->Data().ColumnByName(QStringLiteral("vwZones") + kHeartFields[i])->caption = heart[i];
    for (int i = 0; i < kPowerFields.size(); ++i)
        grdPZones->Data().ColumnByName(QStringLiteral("vwPZones") + kPowerFields[i])->caption = power[i];
    grdZones->Refresh();
    grdPZones->Refresh();
}

namespace {

// Appends a zone set (the grid's updates held meanwhile); false with a message on a failure.
bool AppendZoneSet(hv::DataSet *ATable, hv::GridView *AGrid, const QString &AName, const QString &ASport, TDateTime ADate,
                   const QStringList &AFields, const QList<int> &AValues) {
    // TEnd's destructor calls EndUpdate on every way out, the failure return included, so
    // BeginUpdate is always paired.
    AGrid->BeginUpdate();
    struct TEnd {
        hv::GridView *grid;
        ~TEnd() { grid->EndUpdate(); }
    } end{AGrid};
    try {
        // Appends and fills a new row, then posts it. AValues must hold at least one value per
        // entry of AFields. On failure the append is cancelled and false returned.
        ATable->Append();
        ATable->FieldByName(QStringLiteral("Name"))->SetAsString(AName);
        ATable->FieldByName(QStringLiteral("Sport"))->SetAsString(ASport);
        ATable->FieldByName(QStringLiteral("Date"))->SetAsDateTime(ADate);
        for (int i = 0; i < AFields.size(); ++i)
            ATable->FieldByName(AFields[i])->SetAsInteger(AValues[i]);
        ATable->Post();
    } catch (const std::exception &E) {
        if (ATable->State() != hv::DataSetState::Browse)
            ATable->Cancel();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return false;
    }
    return true;
}

// The current zone set's values, with its name, sport and date.
QList<int> ReadZoneSet(hv::DataSet *ATable, const QStringList &AFields, QString &AName, QString &ASport, TDateTime &ADate) {
    // Reads the name, sport, date and the named zone values from ATable's current row.
    AName = ATable->FieldByName(QStringLiteral("Name"))->AsString();
    ASport = ATable->FieldByName(QStringLiteral("Sport"))->AsString();
    ADate = ATable->FieldByName(QStringLiteral("Date"))->AsDateTime();
    QList<int> values;
    for (const QString &f : AFields)
        values << ATable->FieldByName(f)->AsInteger();
    return values;
}

// The edited set is written anew under its old name; the old row goes only once the new one is stored.
void ReplaceZoneSet(hv::DataSet *ATable, hv::GridView *AGrid, const QString &AName, const QString &ASport,
                    TDateTime ADate, const QStringList &AFields, const QList<int> &AValues) {
    // The old row's bookmark is taken before Append moves the cursor. If the append fails the old
    // row is left alone. If the delete fails, both rows remain and the message is shown.
    const hv::Bookmark old = ATable->GetBookmark();
    if (!AppendZoneSet(ATable, AGrid, AName, ASport, ADate, AFields, AValues))
        return;
    try {
        if (ATable->BookmarkValid(old)) {
            ATable->GotoBookmark(old);
            ATable->Delete();
        }
    } catch (const std::exception &E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

// Deletes the current zone set after a Yes. With no open, non-empty table nothing is asked.
void RemoveZoneSet(hv::DataSet *ATable) {
    if (!ATable || !ATable->Active() || ATable->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Delete selected zones now?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    try {
        ATable->Delete();
    } catch (const std::exception &E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
}

} // namespace

// When the add dialog returns true, the values in FDate, FSport and FZone1 to FZone5 are stored as
// a new heart zone set under StoredName().
void TUserMaintenance::actAddZoneExecute() {
    if (!FZones || !FZones->Active())
        return;
    if (AddHeartZones(FDate, FSport, FZone1, FZone2, FZone3, FZone4, FZone5))
        AppendZoneSet(FZones, grdZones, StoredName(), FSport, FDate, kHeartFields, {FZone1, FZone2, FZone3, FZone4, FZone5});
}

// The current row's values are loaded into the members first, so the edit dialog starts from them.
// The row's own name is kept, not StoredName(), so the replacement keeps the same owner.
void TUserMaintenance::actEditZoneExecute() {
    if (!FZones || !FZones->Active() || FZones->IsEmpty())
        return;
    QString name;
    const QList<int> v = ReadZoneSet(FZones, kHeartFields, name, FSport, FDate);
    // v holds five values, one per kHeartFields entry, in order.
    FZone1 = v[0], FZone2 = v[1], FZone3 = v[2], FZone4 = v[3], FZone5 = v[4];
    if (EditHeartZones(FDate, FSport, FZone1, FZone2, FZone3, FZone4, FZone5))
        ReplaceZoneSet(FZones, grdZones, name, FSport, FDate, kHeartFields, {FZone1, FZone2, FZone3, FZone4, FZone5});
}

void TUserMaintenance::actRemoveZoneExecute() { RemoveZoneSet(FZones); }

// When the add dialog returns true, the values in FDate, FSport and FZone0 to FZone6 are stored as
// a new power zone set under StoredName().
void TUserMaintenance::actAddPZoneExecute() {
    if (!FPZones || !FPZones->Active())
        return;
    if (AddPowerZones(FDate, FSport, FZone0, FZone1, FZone2, FZone3, FZone4, FZone5, FZone6))
        AppendZoneSet(FPZones, grdPZones, StoredName(), FSport, FDate, kPowerFields,
                      {FZone0, FZone1, FZone2, FZone3, FZone4, FZone5, FZone6});
}

void TUserMaintenance::actEditPZoneExecute() {
    if (!FPZones || !FPZones->Active() || FPZones->IsEmpty())
        return;
    QString name;
    const QList<int> v = ReadZoneSet(FPZones, kPowerFields, name, FSport, FDate);
    // v holds seven values, one per kPowerFields entry, in order.
    FZone0 = v[0], FZone1 = v[1], FZone2 = v[2], FZone3 = v[3], FZone4 = v[4], FZone5 = v[5], FZone6 = v[6];
    if (EditPowerZones(FDate, FSport, FZone0, FZone1, FZone2, FZone3, FZone4, FZone5, FZone6))
        ReplaceZoneSet(FPZones, grdPZones, name, FSport, FDate, kPowerFields,
                       {FZone0, FZone1, FZone2, FZone3, FZone4, FZone5, FZone6});
}

void TUserMaintenance::actRemovePZoneExecute() { RemoveZoneSet(FPZones); }

namespace {
// The main window's options command on one of its pages.
void ShowOptionsPage(int APage) {
    // With no main form nothing opens. OptionsTabIndex is set before the options command is
    // triggered, so it opens on that page.
    if (!frmMain)
        return;
    frmMain->OptionsTabIndex = APage;
    frmMain->actToolsOptions->trigger();
}
} // namespace

// Opens the options on the page passed here, then rereads the zone names into the column captions
// once the command returns.
void TUserMaintenance::actZoneNamesExecute() {
    ShowOptionsPage(15);
    CaptionZoneColumns();
}

// Opens the options on the page passed here, then rereads both sets of zone names into the column
// captions.
void TUserMaintenance::actPZoneNamesExecute() {
    ShowOptionsPage(18);
    CaptionZoneColumns();
}
