// The exercise log page: the grid and its texts, the side panel, the "Log Options"
// commands, the comment search, the shared hide-future handler and the window's log steps.
#include "mainwindow/Form_Main_Log.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"
#include "platform/grid/GridLayout.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using hv::GridColumn;
using hv::GridEditor;
using hv::SummaryKind;

// The prompt text the search box shows in grey while it is empty and unfocused. SearchComments and
// the box's run-search handler both refuse it, so the prompt itself is never searched for.
const QString TLogPage::SearchPrompt = QStringLiteral("Search Exercises");

namespace {

// The one log page that the free functions and the window hooks reach. A QPointer reads null once
// the page object is destroyed. The constructor sets it, and the destructor clears it only while
// it still points to that page.
QPointer<TLogPage> &CurrentPage() {
    static QPointer<TLogPage> page;
    return page;
}

// The registry key under which the grid stores its layouts. DetailLayoutKey appends the sets
// view's own key to the grid's registry path.
const QString kGridRegistryPath = QStringLiteral("\\Software\\Halvoran\\RV3\\Grid");
// After the program's first idle moment: what else waited for it has gone first.
constexpr int kPrepareRowsDelayMs = 150;

// ---- the designed columns ----------------------------------------------------------------

struct TColumnDef {
    const char *name;     // the component name after "vwMaster"
    const char *caption;
    const char *field;
    int band;             // -1: no band
    bool visible;
    // The editor chooses more than the cell editor: in BuildLogGrid, Num and Tim columns are
    // aligned right, and Pic columns lose their caption and cannot be resized, filtered or
    // grouped.
    GridEditor editor;
    // A display format for the column's values; an empty string leaves the grid's default.
    const char *format;
    int width;
};

// Short aliases, so that each row of kColumns stays on one line.
constexpr GridEditor Txt = GridEditor::Text, Num = GridEditor::Numeric, Tim = GridEditor::Time,
                     Dat = GridEditor::Date, Pic = GridEditor::Picture, Mem = GridEditor::Memo;

// Band 0 in display order, then the other bands.
const TColumnDef kColumns[] = {
    {"Flag", "Category", "Flag", 0, true, Pic, "", 40},
    {"Race", "Race", "Race", 0, true, Pic, "", 40},
    {"Heart", "Heart", "heartfile", 0, true, Pic, "", 40},
    {"Date", "Date", "DateTime", 0, true, Dat, "ddddd", 80},
    {"DayOfWeek", "Day of Week", "DayOfWeek", 0, false, Txt, "", 70},
    {"Day", "Day", "Day", 0, false, Txt, "", 45},
    {"Week", "Week", "Week", 0, false, Txt, "", 45},
    {"Month", "Month", "Month", 0, false, Txt, "", 50},
    {"Year", "Year", "Year", 0, false, Txt, "", 50},
    {"Time", "Time", "DateTime", 0, true, Tim, "tt", 70},
    {"Points", "Points", "Points", 0, true, Txt, "", 50},
    {"Person", "Athlete", "Person", 0, false, Txt, "", 90},
    {"Sport", "Sport", "Sport", 0, true, Txt, "", 80},
    {"Group", "Type", "Group", 0, true, Txt, "", 90},
    {"Comment", "Comment", "Comment", 0, false, Mem, "", 200},
    {"Event", "Event", "Event", 0, true, Txt, "", 90},

    {"HeartMinimum", "Minimum", "HeartMinimum", 1, true, Txt, "", 60},
    {"HeartAverage", "Average", "HeartAverage", 1, true, Txt, "", 60},
    {"HeartMaximum", "Maximum", "HeartMaximum", 1, true, Txt, "", 60},
    {"HeartBelowZone", "Below Zone", "HeartBelowZone", 1, true, Num, "0.0%", 70},
    {"HeartInZone", "In Zone", "HeartInZone", 1, true, Num, "0.0%", 70},
    {"HeartAboveZone", "Above Zone", "HeartAboveZone", 1, true, Num, "0.0%", 70},

    {"Energy", "Energy", "Energy", 2, true, Txt, "", 60},
    {"Intensity", "Intensity", "Intensity", 2, true, Txt, "", 110},
    {"Morale", "Morale", "Morale", 2, true, Txt, "", 70},

    {"PowerAverage", "Average", "PowerAverage", 3, true, Txt, "", 60},
    {"PowerMaximum", "Maximum", "PowerMaximum", 3, true, Txt, "", 60},
    {"PowerToWeight", "P/W Ratio", "PowerToWeight", 3, true, Num, "0.0", 60},

    {"Distance", "Distance", "Distance", 4, true, Num, "", 80},
    {"Duration", "Duration", "Duration", 4, true, Tim, "", 75},
    {"Average", "Average", "Average", 4, true, Num, "", 80},
    {"Maximum", "Maximum", "Maximum", 4, false, Num, "", 80},
    // Shown as the other speeds are, so its footer's average does not run to ten decimals.
    {"RollingAverage", "Rolling Average", "RollingAverage", 4, true, Num, "#####.##", 90},
    {"Pace", "Pace", "PaceAverage", 4, true, Tim, "", 70},

    {"Weather", "Weather", "Weather", 5, true, Txt, "", 80},
    {"Terrain", "Terrain", "Terrain", 5, true, Txt, "", 80},
    {"Temperature", "Temperature", "Temperature", 5, true, Txt, "", 70},
    {"WindDirection", "Wind Direction", "WindDirection", 5, true, Txt, "", 70},
    {"WindSpeed", "Wind Speed", "WindSpeed", 5, true, Txt, "", 70},

    {"AltitudeMinimum", "Minimum", "AltitudeMinimum", 6, true, Txt, "", 60},
    {"AltitudeAverage", "Average", "AltitudeAverage", 6, true, Txt, "", 60},
    {"AltitudeMaximum", "Maximum", "AltitudeMaximum", 6, true, Txt, "", 60},
    {"AltitudeClimbed", "Climbed", "AltitudeClimbed", 6, true, Txt, "", 60},

    {"CadenceAverage", "Average", "CadenceAverage", 7, true, Txt, "", 60},
    {"CadenceMaximum", "Maximum", "CadenceMaximum", 7, true, Txt, "", 60},

    {"CustomTextA", "Wetsuit", "CustomTextA", 8, true, Txt, "", 90},
    {"CustomTextC", "Bike", "CustomTextC", 8, true, Txt, "", 90},
    {"CustomTextE", "Shoes", "CustomTextE", 8, true, Txt, "", 90},

    {"CustomNumber1", "Race Number", "CustomNumber1", 9, true, Txt, "", 70},
    {"CustomNumber2", "Position", "CustomNumber2", 9, true, Txt, "", 60},
    {"CustomNumber3", "Competitors", "CustomNumber3", 9, true, Txt, "", 70},
    {"CustomNumber4", "Cat Position", "CustomNumber4", 9, true, Txt, "", 70},
    {"CustomNumber5", "Cat Competitors", "CustomNumber5", 9, true, Txt, "", 90},
    {"CustomDuration1", "Swim Split", "CustomDuration1", 9, true, Txt, "", 70},
    {"CustomDuration2", "T1", "CustomDuration2", 9, true, Txt, "", 60},
    {"CustomDuration3", "Bike Split", "CustomDuration3", 9, true, Txt, "", 70},
    {"CustomDuration4", "T2", "CustomDuration4", 9, true, Txt, "", 60},
    {"CustomDuration5", "Run Split", "CustomDuration5", 9, true, Txt, "", 70},

    {"HZone1", "Red Line", "HZone1", 10, true, Num, "0.0%", 70},
    {"HZone2", "Anaerobic", "HZone2", 10, true, Num, "0.0%", 70},
    {"HZone3", "Aerobic", "HZone3", 10, true, Num, "0.0%", 70},
    {"HZone4", "Recovery", "HZone4", 10, true, Num, "0.0%", 70},
    {"HZone5", "Lower", "HZone5", 10, true, Num, "0.0%", 70},

    {"CustomNumber", "Custom Number", "UserNumber", 11, true, Num, "", 80},
    {"CustomTime", "Custom Time", "UserTime", 11, true, Tim, "", 80},
    {"CustomText", "Custom Text", "UserText", 11, true, Txt, "", 90},

    {"PedalIndex", "Index", "PedalIndex", 12, true, Num, "0.0%", 60},
    {"PedalBalance", "Left Balance", "PedalBalance", 12, true, Num, "0.0", 70},
    {"PedalRight", "Right Balance", "PedalRight", 12, true, Num, "0.0", 70},

    {"PZone1", "Maximal", "PZone1", 13, true, Num, "0.0%", 70},
    {"PZone2", "Power", "PZone2", 13, true, Num, "0.0%", 70},
    {"PZone3", "VO2 Max", "PZone3", 13, true, Num, "0.0%", 70},
    {"PZone4", "Threshold", "PZone4", 13, true, Num, "0.0%", 70},
    {"PZone5", "Tempo", "PZone5", 13, true, Num, "0.0%", 70},
    {"PZone6", "Endurance", "PZone6", 13, true, Num, "0.0%", 70},
    {"PZone7", "Recovery", "PZone7", 13, true, Num, "0.0%", 70},

    {"CustomTextB", "Results", "CustomTextB", -1, false, Txt, "", 90},
    {"CustomTextD", "Photos", "CustomTextD", -1, false, Txt, "", 90},
};

// The band captions, indexed by band id. The id is the band number in TColumnDef, the loop in
// BuildLogGrid (0 to 13) and the lists of BandPresetBands, so an entry can be added only at the
// end.
const char *const kBands[14] = {"General",   "Heart Exercise Data", "Body",     "Power",  "Performance",
                                "Conditions", "Altitude",           "Cadence",  "Equipment", "Race",
                                "Heart Zone Data", "Custom",         "Pedal",    "Power Zone Data"};
// Visibility of each band in the designed layout, by the same index as kBands: only band 0
// (General) and band 4 (Performance) start shown.
const bool kBandShown[14] = {true, false, false, false, true, false, false, false, false, false, false, false, false, false};

// The exercise zone columns and the time fields after them are parallel lists. In time mode
// ShowZoneTime gives column i the field at index i, so both lists must keep the same length and
// order.
const QStringList kExerciseZoneColumns{"vwMasterHeartBelowZone", "vwMasterHeartInZone", "vwMasterHeartAboveZone"};
const QStringList kExerciseZoneTimes{"HZBelowTime", "HZInTime", "HZAboveTime"};
// The training zone columns: five heart zones, then seven power zones (12 in all). Each one pairs
// by index with the same position in kTrainingZoneTimes.
const QStringList kTrainingZoneColumns{"vwMasterHZone1", "vwMasterHZone2", "vwMasterHZone3", "vwMasterHZone4",
                                       "vwMasterHZone5", "vwMasterPZone1", "vwMasterPZone2", "vwMasterPZone3",
                                       "vwMasterPZone4", "vwMasterPZone5", "vwMasterPZone6", "vwMasterPZone7"};
// Time fields matched by index to kTrainingZoneColumns. The heart fields are named HZnTime and the
// power fields PZTimen, so the names cannot be derived from the columns.
const QStringList kTrainingZoneTimes{"HZ1Time", "HZ2Time", "HZ3Time", "HZ4Time", "HZ5Time", "PZTime1", "PZTime2",
                                     "PZTime3", "PZTime4", "PZTime5", "PZTime6", "PZTime7"};
// The columns whose footers DurationFooterText writes. BuildLogGrid also gives them the Duration
// value kind, so their filters compare durations instead of texts.
const QStringList kDurationColumns{"vwMasterDuration",        "vwMasterCustomDuration1", "vwMasterCustomDuration2",
                                   "vwMasterCustomDuration3", "vwMasterCustomDuration4", "vwMasterCustomDuration5"};

// The relative dates the Date column's filter list adds, in its order; each entry is named
// by the words of its date ("Last Week").
const hv::FilterOp kRelativeDates[] = {
    hv::FilterOp::Yesterday, hv::FilterOp::Today,    hv::FilterOp::Tomorrow,  hv::FilterOp::LastWeek,
    hv::FilterOp::LastMonth, hv::FilterOp::LastYear, hv::FilterOp::ThisWeek,  hv::FilterOp::ThisMonth,
    hv::FilterOp::ThisYear,  hv::FilterOp::NextWeek, hv::FilterOp::NextMonth, hv::FilterOp::NextYear,
};

// ---- pictures of the first three columns ---------------------------------------------------

// A 14 x 14 picture drawn once by ADraw.
QPixmap SmallPicture(const std::function<void(QPainter &)> &ADraw) {
    QPixmap p(14, 14);
    // A transparent background, so the row's own colour shows around the small drawing.
    p.fill(Qt::transparent);
    QPainter pt(&p);
    pt.setRenderHint(QPainter::Antialiasing);
    ADraw(pt);
    return p;
}

// Builds the picture for a category flag once per value and keeps it in a static cache. A flag
// outside 1..6 returns a null pixmap, so the cell shows nothing.
QPixmap CategoryPicture(int AFlag) {
    static QHash<int, QPixmap> pictures;
    if (AFlag < 1 || AFlag > 6)
        return {};
    auto it = pictures.find(AFlag);
    if (it != pictures.end())
        return *it;
    // Indexed by AFlag - 1, in the same order as the names in CategoryName.
    static const QColor colours[6] = {QColor(0xe5, 0x39, 0x35), QColor(0xfb, 0x8c, 0x00), QColor(0xfd, 0xd8, 0x35),
                                      QColor(0x43, 0xa0, 0x47), QColor(0x1e, 0x88, 0xe5), QColor(0x8e, 0x24, 0xaa)};
    return *pictures.insert(AFlag, SmallPicture([colour = colours[AFlag - 1]](QPainter &pt) {
        pt.setPen(colour.darker(140));
        pt.setBrush(colour);
        // The .5 offset places the one-pixel outline on pixel centres, so antialiasing does not
        // blur it over two pixels.
        pt.drawRoundedRect(QRectF(1.5, 1.5, 11, 11), 2, 2);
    }));
}

// The user's name of a category (1 red to 6 purple); none for any other value.
QString CategoryName(int AFlag) {
    // Pointers into Options, not copies, so each call reads the names as they are now, and a
    // renamed category shows without the grid being rebuilt.
    const QString *const names[6] = {&Options.ExerciseCategoryRed,    &Options.ExerciseCategoryOrange,
                                     &Options.ExerciseCategoryYellow, &Options.ExerciseCategoryGreen,
                                     &Options.ExerciseCategoryBlue,   &Options.ExerciseCategoryPurple};
    return AFlag >= 1 && AFlag <= 6 ? *names[AFlag - 1] : QString();
}

// Drawn once, on the first call; later calls return the same static pixmap.
QPixmap RacePicture() {
    // A chequered flag on its pole.
    static const QPixmap p = SmallPicture([](QPainter &pt) {
        pt.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
        pt.drawLine(QPointF(2.5, 1), QPointF(2.5, 13));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                pt.fillRect(QRectF(3 + c * 2.5, 1.5 + r * 2.5, 2.5, 2.5), (r + c) % 2 ? Qt::white : Qt::black);
        pt.setPen(QColor(0x40, 0x40, 0x40));
        pt.setBrush(Qt::NoBrush);
        pt.drawRect(QRectF(3, 1.5, 10, 7.5));
    });
    return p;
}

// One closed path: from the bottom point (7, 12.5) up the left lobe to the notch at (7, 4.5), then
// down the right lobe back to the point. It is drawn once and kept static.
QPixmap HeartPicture() {
    static const QPixmap p = SmallPicture([](QPainter &pt) {
        QPainterPath path;
        path.moveTo(7, 12.5);
        path.cubicTo(1, 8, 0.5, 3, 4, 2.5);
        path.cubicTo(5.8, 2.2, 6.8, 3.5, 7, 4.5);
        path.cubicTo(7.2, 3.5, 8.2, 2.2, 10, 2.5);
        path.cubicTo(13.5, 3, 13, 8, 7, 12.5);
        pt.setPen(QColor(0x9a, 0x10, 0x10));
        pt.setBrush(QColor(0xd3, 0x2f, 0x2f));
        pt.drawPath(path);
    });
    return p;
}

// Each sport's units (unit, speed) as the sports table holds them, by exact name; the first
// row of a name counts.
using TUnitsBySport = QHash<QString, QPair<QString, QString>>;
// Returns an empty map when the table is null, inactive or lacks any of the Sport, Unit or Speed
// fields. The walk runs on rows, a cursor cloned from the table, not on the table itself.
TUnitsBySport ReadSportUnits(hv::DataSet *ATable) {
    TUnitsBySport units;
    if (!ATable || !ATable->Active())
        return units;
    hv::DataSet rows;
    rows.CloneCursor(*ATable, true);
    hv::Field *sport = rows.FindField(QStringLiteral("Sport"));
    hv::Field *unit = rows.FindField(QStringLiteral("Unit"));
    hv::Field *speed = rows.FindField(QStringLiteral("Speed"));
    if (sport && unit && speed)
        for (rows.First(); !rows.Eof(); rows.Next())
            if (!units.contains(sport->AsString()))
                units.insert(sport->AsString(), {unit->AsString(), speed->AsString()});
    return units;
}

// The sport units of the sports table, by exact name; rebuilt after the table changed.
struct TSportUnits {
    // The sports table whose rows the cache holds; a QPointer, so a destroyed table reads null.
    QPointer<hv::DataSet> table;
    TUnitsBySport units;
    // False until the units are read, and set false again by either table signal. Find then
    // rereads the rows on its next call.
    bool valid = false;
    // The dataChanged and recordChanged connections to the followed table, dropped when Follow
    // switches tables.
    QMetaObject::Connection changed[2];

    void Follow(hv::DataSet *ATable) {
        // Calling again with the same table is a no-op, so the two connections are never made
        // twice.
        if (table == ATable)
            return;
        for (auto &c : changed)
            QObject::disconnect(c);
        table = ATable;
        valid = false;
        if (ATable) {
            changed[0] = QObject::connect(ATable, &hv::DataSet::dataChanged, [this] { valid = false; });
            changed[1] = QObject::connect(ATable, &hv::DataSet::recordChanged, [this] { valid = false; });
        }
    }
    const QPair<QString, QString> *Find(const QString &ASport) {
        // Follows whatever cdsSport is at each call, so a replaced sports table is picked up on
        // the next lookup.
        Follow(dmHalvoran ? dmHalvoran->cdsSport : nullptr);
        if (!table || !table->Active())
            return nullptr;
        if (!valid) {
            units = ReadSportUnits(table);
            valid = true;
        }
        auto it = units.constFind(ASport);
        // A pointer into units. It stays good only until the next rebuild, so callers use it at
        // once, as SportUnitText does.
        return it == units.constEnd() ? nullptr : &it.value();
    }
};

TSportUnits &SportUnits() {
    // One cache shared by every grid whose columns use SportUnitText.
    static TSportUnits units;
    return units;
}

// Repaints and recomputes a view inside one update.
struct TViewUpdate {
    hv::GridView *view;
    // Pairs BeginUpdate with EndUpdate through scope, so the view leaves update mode even on an
    // early return or a thrown exception. Such scopes can nest inside each other.
    explicit TViewUpdate(hv::GridView *AView) : view(AView) { view->BeginUpdate(); }
    ~TViewUpdate() { view->EndUpdate(); }
};

hv::GridTableView *ActiveTableView(THVGrid *AGrid) {
    // Null when there is no grid or the active view is not a table view; every caller then does
    // nothing.
    return AGrid ? qobject_cast<hv::GridTableView *>(AGrid->ActiveView()) : nullptr;
}

} // namespace

// ---- texts ---------------------------------------------------------------------------------

QString IntensityText(int ACode) {
    // Indexed by code - 1, and the codes are not in the order of the numbers in the words. Code 1
    // is "7 - High", code 6 is "10 - Maximal" and code 10 is "1 - Extremely Low". Any other code
    // gives an empty string.
    static const char *const texts[10] = {"7 - High",    "6 - Medium High", "5 - Medium",        "4 - Medium Low",
                                          "3 - Low",     "10 - Maximal",    "9 - Extremely High", "8 - Very High",
                                          "2 - Very Low", "1 - Extremely Low"};
    return ACode >= 1 && ACode <= 10 ? QString::fromLatin1(texts[ACode - 1]) : QString();
}

QString MoraleText(int ACode) {
    // Code 1 is "Excellent" and code 5 is "Poor"; other codes give an empty string.
    static const char *const texts[5] = {"Excellent", "Good", "OK", "Fair", "Poor"};
    return ACode >= 1 && ACode <= 5 ? QString::fromLatin1(texts[ACode - 1]) : QString();
}

QString DurationFooterText(double AValue) {
    // Whole milliseconds first, so 5 minutes never reads as 4:59.
    const qint64 ms = std::llround(std::fabs(AValue) * 86400000.0);
    const qint64 seconds = ms / 1000;
    // The minus sign is added only when the rounded magnitude is not zero, so a tiny negative
    // value reads 00:00:00, not -00:00:00.
    return (AValue < 0 && ms > 0 ? QStringLiteral("-") : QString()) +
           QString::asprintf("%2.2lld:%2.2lld:%2.2lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

// Appends the unit of the row's sport to a distance or speed text. For example, "12.5" for a sport
// whose Unit field holds "km" becomes "12.5 km". An empty text, or a sport not found in the sports
// table, leaves the text unchanged.
QString SportUnitText(const QString &AText, const QString &ASport, bool ASpeed) {
    if (AText.isEmpty())
        return AText;
    const QPair<QString, QString> *units = SportUnits().Find(ASport);
    if (!units)
        return AText;
    return AText + QLatin1Char(' ') + (ASpeed ? units->second : units->first);
}

// Maps a preset number to the ids of the bands it shows; band 0 is always among them. The numbers
// match the radio tags in BuildPanel. For example, preset 1 gives General, Heart Exercise Data and
// Heart Zone Data. Presets 10 and 11, and any unknown number, show General only.
QList<int> BandPresetBands(int APreset) {
    switch (APreset) {
    case 1: return {0, 1, 10};
    case 2: return {0, 5};
    case 3: return {0, 6};
    case 4: return {0, 4};
    case 5: return {0, 2};
    case 6: return {0, 8};
    case 7: return {0, 9};
    case 8: return {0, 11};
    case 9: return {0, 7, 12};
    case 12: return {0, 3, 13};
    default: return {0};
    }
}

// ---- the grid ------------------------------------------------------------------------------

static void SortLogByDateWhenUnsorted(hv::GridTableView *AView);

// Builds the log grid with its master view vwMaster and its sets view vwDetail from the tables
// above, binds it to the master table, and reads the stored layout over the designed one. The
// caller owns the returned grid through AParent.
THVGrid *BuildLogGrid(QWidget *AParent, TExerciseTables *ATables) {
    auto *grid = new THVGrid(AParent);
    grid->setObjectName(QStringLiteral("Grid"));
    // The layout is stored and read under this key on each Loaded and each save.
    grid->SetRegistryPath(kGridRegistryPath);
    grid->SetStoreInRegistry(true);
    grid->OwnerName = QStringLiteral("frmMain");
    hv::GridTableView *view = grid->AddTableView(QStringLiteral("vwMaster"));
    // Built, bound and given its stored layout with one refresh at the end, made when the
    // page first shows (or its rows are asked for): a start on another page makes no rows.
    view->RefreshWhenShown(true);
    // Paired with the EndUpdate at the end of the function, so the view lays itself out only once,
    // after all columns, summaries and the stored layout are in place.
    view->BeginUpdate();
    hv::GridViewData &d = view->Data();
    // Bands are added by id 0 to 13, before the columns that name them.
    for (int i = 0; i < 14; ++i)
        d.AddBand(i, QString::fromLatin1(kBands[i]), kBandShown[i]);
    for (const TColumnDef &def : kColumns) {
        // Every column name is "vwMaster" plus the entry's name. ShowZoneTime relies on this for
        // the zone columns when it strips the prefix to get their percentage field.
        GridColumn &c = d.AddColumn(QStringLiteral("vwMaster") + QString::fromLatin1(def.name),
                                    QString::fromLatin1(def.caption), QString::fromLatin1(def.field), def.band);
        c.visible = def.visible;
        c.editor = def.editor;
        c.displayFormat = QString::fromLatin1(def.format);
        c.width = def.width;
        if (def.editor == Num || def.editor == Tim)
            c.alignment = Qt::AlignRight;
        // Picture columns show only the picture, keep their width, and take no part in filtering
        // or grouping.
        if (def.editor == Pic) {
            c.showCaption = false;
            c.allowResize = c.allowFilter = c.allowGroup = false;
        }
    }
    // Summaries: the same in the footer and in the group footers.
    const struct {
        const char *column;
        SummaryKind kind;
        const char *format;
    } summaries[] = {{"vwMasterDate", SummaryKind::Count, "0 Items"}, {"vwMasterDuration", SummaryKind::Sum, ""},
                     {"vwMasterDistance", SummaryKind::Sum, ""},      {"vwMasterAverage", SummaryKind::Average, ""},
                     {"vwMasterMaximum", SummaryKind::Max, ""},       {"vwMasterRollingAverage", SummaryKind::Average, ""}};
    // The result of ColumnByName is used without a check, so each name in summaries must exist in
    // kColumns.
    for (const auto &s : summaries) {
        GridColumn *c = d.ColumnByName(QString::fromLatin1(s.column));
        // The same summary kind and format apply to the footer and to each group footer.
        c->footerKind = c->groupKind = s.kind;
        c->footerFormat = c->groupFormat = QString::fromLatin1(s.format);
    }

    // Pictures in place of the flag, the race mark and the heart file.
    hv::DataSet *master = ATables->cdsMaster;
    // The field indexes are read once and captured by value. The picture callbacks then read each
    // row by index through ValueAt, without moving the table's cursor.
    const int flag = ATables->cdsMasterFlag->Index(), race = ATables->cdsMasterRace->Index(),
              heart = ATables->cdsMasterheartfile->Index(), sport = ATables->dsPomvexSport->Index();
    d.ColumnByName(QStringLiteral("vwMasterFlag"))->OnGetPicture = [master, flag](const GridColumn &, int ARow) {
        // The flag value selects the picture; a value outside 1..6 gives no picture.
        return CategoryPicture(master->ValueAt(ARow, flag).toInt());
    };
    d.ColumnByName(QStringLiteral("vwMasterRace"))->OnGetPicture = [master, race](const GridColumn &, int ARow) {
        return master->ValueAt(ARow, race).toBool() ? RacePicture() : QPixmap();
    };
    d.ColumnByName(QStringLiteral("vwMasterHeart"))->OnGetPicture = [master, heart](const GridColumn &, int ARow) {
        // Any non-empty heart file name shows the heart; an empty one shows nothing.
        return master->ValueAt(ARow, heart).toString().isEmpty() ? QPixmap() : HeartPicture();
    };
    // What the three pictures say, for their tooltips and the exports: the category's name,
    // and a mark where the race flag or the heart picture shows.
    d.ColumnByName(QStringLiteral("vwMasterFlag"))->OnGetPictureText = [master, flag](const GridColumn &, int ARow) {
        return CategoryName(master->ValueAt(ARow, flag).toInt());
    };
    d.ColumnByName(QStringLiteral("vwMasterRace"))->OnGetPictureText = [master, race](const GridColumn &, int ARow) {
        return master->ValueAt(ARow, race).toBool() ? QStringLiteral("Yes") : QString();
    };
    d.ColumnByName(QStringLiteral("vwMasterHeart"))->OnGetPictureText = [master, heart](const GridColumn &, int ARow) {
        return master->ValueAt(ARow, heart).toString().isEmpty() ? QString() : QStringLiteral("Yes");
    };
    // The units of the row's sport after distances and speeds; words for the codes.
    SetSportUnitTexts(d, master, sport, {QStringLiteral("vwMasterDistance")},
                      {QStringLiteral("vwMasterAverage"), QStringLiteral("vwMasterMaximum"),
                       QStringLiteral("vwMasterRollingAverage")});
    // Turns the codes of Intensity, Morale, Month and DayOfWeek into words for display and
    // filtering.
    SetLogCodeWords(d);

    // Footer texts: durations past 24 hours, the Pace prefixes.
    d.OnGetSummaryText = [view](const GridColumn &AColumn, SummaryKind AKind, const QVariant &AValue,
                                const hv::GridGroup *, QString &AText) {
        if (AColumn.name == QLatin1String("vwMasterPace")) {
            // A Pace footer text holding "1899" is replaced: a MAX= or MIN= prefix is kept when
            // present, followed by time zero in the long time pattern. A text without "1899" stays
            // as the grid wrote it.
            if (AText.contains(QLatin1String("1899"))) {
                const QString prefix = AText.contains(QLatin1String("MAX=")) ? QStringLiteral("MAX=")
                                       : AText.contains(QLatin1String("MIN=")) ? QStringLiteral("MIN=")
                                                                                : QString();
                AText = prefix + FormatDateTime(hv::formatSettings().longTimePattern, 0);
            }
            return;
        }
        // The duration columns always count. The zone columns count only while the Options flags
        // show them as times, since as percentages their sums must stay numbers.
        const bool durationLike =
            kDurationColumns.contains(AColumn.name) ||
            (Options.LogHeartExerciseZoneTime && kExerciseZoneColumns.contains(AColumn.name)) ||
            (Options.LogHeartTrainingZoneTime && kTrainingZoneColumns.contains(AColumn.name));
        // Counts, empty kinds and null values keep the grid's own text, such as "0 Items".
        if (!durationLike || AKind == SummaryKind::Count || AKind == SummaryKind::None || AValue.isNull())
            return;
        const int index = view->Data().ColumnIndex(AColumn.name);
        // Only when the view treats the column as a date column, which the zone columns are only
        // in time mode. For example, a sum of 1.25 days then reads 30:00:00 instead of a time of
        // day.
        if (index >= 0 && view->Data().IsDateColumn(index))
            AText = DurationFooterText(AValue.toDouble());
    };

    // Date column: the relative dates after "(All)" and "(Custom...)".
    SetRelativeDateFilter(view, QStringLiteral("vwMasterDate"));
    // The race splits show durations as text: their filters read and compare durations.
    for (const QString &name : kDurationColumns)
        d.ColumnByName(name)->valueKind = hv::GridValueKind::Duration;

    // View options as designed.
    d.footerVisible = true;
    d.gridLines = hv::GridLines::None;
    d.groupFooters = hv::GroupFootersMode::AlwaysVisible;
    d.headerHeight = 20;
    // The Comment column is shown as a preview under each row, up to 99 lines, instead of as a
    // column (its own entry starts hidden).
    d.previewColumn = QStringLiteral("vwMasterComment");
    d.previewVisible = true;
    d.previewMaxLines = 99;
    d.autoWidth = true;
    // Limits on the quick customisation lists: enough for the 78 columns of kColumns to be offered
    // in them.
    d.quickCustomizationMaxColumns = 50;
    d.quickCustomizationMaxBands = 20;

    // The sets of each exercise.
    hv::GridViewData &sets = view->DetailData();
    sets.name = QStringLiteral("vwDetail");
    const struct {
        const char *name, *caption, *field;
        GridEditor editor;
        int width;
    } setColumns[] = {{"vwDetailtime", "Time", "time", Tim, 70},        {"vwDetailweight", "Amount", "weight", Txt, 70},
                      {"vwDetailsets", "Sets", "sets", Txt, 50},        {"vwDetailreps", "Reps", "reps", Txt, 50},
                      {"vwDetailexercise", "Exercise", "exercise", Txt, 150}};
    for (const auto &s : setColumns) {
        GridColumn &c = sets.AddColumn(QString::fromLatin1(s.name), QString::fromLatin1(s.caption),
                                       QString::fromLatin1(s.field));
        c.editor = s.editor;
        c.width = s.width;
        // Sets cannot be filtered or grouped; their columns only show values.
        c.allowFilter = c.allowGroup = false;
    }
    GridColumn *exercise = sets.ColumnByName(QStringLiteral("vwDetailexercise"));
    // The footer counts the sets' rows under the Exercise column and sums the Sets column, for
    // example "3 Items" and "12 Sets".
    exercise->footerKind = SummaryKind::Count;
    exercise->footerFormat = QStringLiteral("0 Items");
    GridColumn *count = sets.ColumnByName(QStringLiteral("vwDetailsets"));
    count->footerKind = SummaryKind::Sum;
    count->footerFormat = QStringLiteral("0 Sets");
    sets.footerVisible = true;
    sets.gridLines = hv::GridLines::None;
    sets.autoWidth = true;
    // No group-by box, because the sets cannot be grouped.
    sets.groupByBox = false;
    // The sets' Time footer: a prefix for the kind, then the time.
    sets.OnGetSummaryText = [](const GridColumn &AColumn, SummaryKind AKind, const QVariant &AValue,
                               const hv::GridGroup *, QString &AText) {
        if (AColumn.name != QLatin1String("vwDetailtime") || AValue.isNull())
            return;
        QString prefix;
        switch (AKind) {
        case SummaryKind::Sum: break;
        case SummaryKind::Min: prefix = QStringLiteral("MIN="); break;
        case SummaryKind::Max: prefix = QStringLiteral("MAX="); break;
        case SummaryKind::Average: prefix = QStringLiteral("AVG="); break;
        default: return;
        }
        AText = prefix + DurationFooterText(AValue.toDouble());
    };

    // The sets of an exercise are the detail rows whose detailkey equals the master row's Key. The
    // detail is set up before the master table is bound.
    grid->WithDetails = true;
    view->SetDetail(ATables->cdsDetail, QStringLiteral("Key"), QStringLiteral("detailkey"));
    view->SetDetailVisible(true);
    view->SetDataSet(master);
    // As designed the log reads by date; the layouts and options of the last run come over it.
    SortLogByDateWhenUnsorted(view);
    {
        // The designed layout stored and the last one read as one settings transaction: a
        // commit per value written was most of the log's opening.
        hv::RegistryTransaction settings;
        // Stores the designed layout and reads the last one inside the transaction opened above.
        grid->Loaded();
        settings.Commit();
    }
    SortLogByDateWhenUnsorted(view);
    view->EndUpdate();
    return grid;
}

// Sorts the master view by date, newest first, unless a column already sorts it. Refresh runs only
// when the sort was changed.
static void SortLogByDateWhenUnsorted(hv::GridTableView *AView) {
    // Entry order says nothing to a reader: a layout without a sort of its own (one stored
    // before the log had a designed order, or a favourite saved unsorted) shows the newest first.
    hv::GridViewData &d = AView->Data();
    bool sorted = false;
    for (int i = 0; i < d.ColumnCount() && !sorted; ++i)
        sorted = d.Column(i).sortOrder != hv::SortOrder::None && d.Column(i).groupIndex < 0;
    const int date = d.ColumnIndex(QStringLiteral("vwMasterDate"));
    // Nothing is done when the Date column is missing or grouped.
    if (!sorted && date >= 0 && d.Column(date).groupIndex < 0) {
        d.SetSort(date, hv::SortOrder::Descending);
        AView->Refresh();
    }
}

// ---- the page ------------------------------------------------------------------------------

TLogPage *LogPage() { return CurrentPage(); }

// The page is a QObject child of the window. CurrentPage is set before anything else, so code run
// during construction already reaches this page through LogPage().
TLogPage::TLogPage(TfrmMain *AForm) : QObject(AForm), Form(AForm) {
    setObjectName(QStringLiteral("LogPage"));
    CurrentPage() = this;
    Grid = BuildLogGrid(AForm, AForm->Tables());
    Grid->SetExportTitle(TfrmMain::PageCaption(apLog));
    // static_cast relies on vwMaster being the table view that BuildLogGrid created under that
    // name.
    vwMaster = static_cast<hv::GridTableView *>(Grid->ViewByName(QStringLiteral("vwMaster")));
    AForm->InstallPage(apLog, Grid);

    // Connected before the first call, so every later filter change keeps the search box and the
    // customise button in step.
    connect(vwMaster, &hv::GridView::filterChanged, this, &TLogPage::FilterChanged);
    // The filter the grid brought back from the last run is there already.
    FilterChanged();
    connect(vwMaster, &hv::GridView::doubleClicked, this, [this](int) {
        // A double click opens an exercise only when the log has rows.
        if (Form->Tables()->cdsMaster->RecordCount() > 0)
            Form->actOpenAnyExecute();
    });
    // Returning true tells the view the footer needs no menu of its own; see FooterMenu.
    vwMaster->OnFooterMenu = [this](GridColumn *AColumn, bool ADetailFooter, const QPoint &AGlobalPos) {
        return FooterMenu(AColumn, ADetailFooter, AGlobalPos);
    };
    // A changed sports table changes the units shown. The table also tells of every walk,
    // filter and lookup over it (the editor, the chart and the filter lists read it all the
    // time): the log reads its rows anew only when the units it shows are not the table's.
    if (dmHalvoran && dmHalvoran->cdsSport) {
        hv::DataSet *sports = dmHalvoran->cdsSport;
        // A snapshot of the units as shown, shared by both connections through the shared pointer,
        // so either signal updates the same copy.
        auto shown = std::make_shared<TUnitsBySport>(ReadSportUnits(sports));
        auto follow = [this, sports, shown] {
            TUnitsBySport now = ReadSportUnits(sports);
            // The table signals every walk, filter and lookup; equal units skip the costly
            // RefreshData.
            if (now == *shown)
                return;
            *shown = std::move(now);
            vwMaster->RefreshData();
        };
        // vwMaster is the context, so the connection ends with the view.
        connect(sports, &hv::DataSet::dataChanged, vwMaster, follow);
        connect(sports, &hv::DataSet::recordChanged, vwMaster, follow);
    }

    // The order matters. BuildPanel creates grpPresets, which SyncPresetButtons needs, and
    // BuildCommands creates dxmLogResetFilterList, which the resettable check below enables or
    // disables.
    BuildPanel();
    BuildCommands();
    BuildWindowCommands();
    // The preset the stored layout came from is ticked; a change by hand unticks it.
    SyncPresetButtons();
    // The window's first Show starts PrepareRowsWhenIdle; see eventFilter.
    AForm->installEventFilter(this);
    // A refresh may bring a different stored layout, so the ticked preset is read again after each
    // one.
    connect(vwMaster, &hv::GridView::refreshed, this, &TLogPage::SyncPresetButtons);
    // Reset Filters has something to reset while a filter is set or recently used ones are kept.
    auto resettable = [this] {
        hv::GridViewData &d = vwMaster->Data();
        // Enabled while a filter is set or recently used filters are kept; disabled when both are
        // empty.
        dxmLogResetFilterList->setEnabled(!d.Filter().isEmpty() || !d.mruFilters().empty());
    };
    connect(vwMaster, &hv::GridView::refreshed, this, resettable);
    connect(vwMaster, &hv::GridView::filterChanged, this, resettable);
    resettable();

    // "Remove Filter" and "Toggle Filter" act on the view's filter as on the table's: a search
    // or a column's filter is a filter like the hide-future one. The window's own handler
    // (connected first) has switched the table's filter off.
    connect(Form->actFilter, &QAction::triggered, this, [this] {
        {
            TViewUpdate update(vwMaster);
            vwMaster->Data().ClearFilter();
        }
        FilterChanged();
        // Only when hide-future was ticked: every hide-future box is unticked and the charts take
        // the table's filter again.
        if (chkLogHideFuture->isChecked()) {
            for (const auto &box : TfrmMain::Hooks().HideFutureBoxes)
                if (box)
                    box(false);
            RunHook(TfrmMain::Hooks().ApplyChartFilter);
            RunHook(TfrmMain::Hooks().RefreshSummaryChart);
        }
    });
    // Toggles the view's filter while it has conditions. Otherwise it toggles hide-future, but
    // only once SetHideFuture has given the table a filter text.
    connect(Form->actFilterActive, &QAction::triggered, this, [this] {
        hv::GridFilter filter = vwMaster->Data().Filter();
        if (!filter.isEmpty()) {
            // The conditions are kept and only switched on or off, so a second toggle brings the
            // same filter back.
            filter.active = !filter.active;
            {
                TViewUpdate update(vwMaster);
                vwMaster->Data().SetFilter(filter, false);
            }
            FilterChanged();
            return;
        }
        const THVDataSet *master = Form->Tables()->cdsMaster;
        if (!master->Filter().isEmpty())
            SetHideFuture(!master->Filtered());
    });
}

TLogPage::~TLogPage() {
    // Cleared only while it still points to this page, so a newer page stays reachable.
    if (CurrentPage() == this)
        CurrentPage() = nullptr;
}

// Fills the log's task box with the preset radios, the hide-future box and the customise box, then
// a stretch that keeps them at the top.
void TLogPage::BuildPanel() {
    THVTaskBox *box = Form->TaskBox(apLog);
    // static_cast assumes the window gave the task box a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    pnlLogCurrentView = new QWidget(box);
    pnlLogCurrentView->setObjectName(QStringLiteral("pnlLogCurrentView"));
    auto *presets = new QVBoxLayout(pnlLogCurrentView);
    presets->setContentsMargins(6, 0, 0, 0);
    presets->setSpacing(2);
    grpPresets = new QButtonGroup(this);
    // At most one preset is ticked; SyncPresetButtons unticks them all when the layout matches
    // none.
    grpPresets->setExclusive(true);
    const struct {
        const char *caption;
        int tag;
    } items[] = {{"&Heart Rate", 1}, {"C&onditions", 2},    {"&Altitude", 3},       {"&Performance", 4},
                 {"&Body", 5},       {"E&quipment", 6},     {"&Race Results", 7},   {"C&ustom Fields", 8},
                 {"&Cadence", 9},    {"P&ower", 12}};
    for (const auto &item : items) {
        // The ticked view comes back with the layout it describes (SyncPresetButtons).
        auto *radio = new QRadioButton(QString::fromLatin1(item.caption), pnlLogCurrentView);
        radio->setObjectName(QStringLiteral("radLogPreset%1").arg(item.tag));
        // The button id is the preset number, so idClicked hands ApplyBandPreset the number
        // BandPresetBands reads. The tags 10 and 11 have no radio.
        grpPresets->addButton(radio, item.tag);
        presets->addWidget(radio);
    }
    connect(grpPresets, &QButtonGroup::idClicked, this, &TLogPage::ApplyBandPreset);
    layout->addWidget(pnlLogCurrentView);

    chkLogHideFuture = new QCheckBox(QStringLiteral("H&ide future items"), box);
    chkLogHideFuture->setObjectName(QStringLiteral("chkLogHideFuture"));
    // The click goes through the shared SetHideFuture hook, not a direct call, so whatever the
    // window has installed there runs for it.
    connect(chkLogHideFuture, &QCheckBox::clicked, this, [](bool AOn) { RunHook(TfrmMain::Hooks().SetHideFuture, AOn); });
    layout->addWidget(chkLogHideFuture);
    chkLogCustomise = new QCheckBox(QStringLiteral("Cu&stomise Columns"), box);
    chkLogCustomise->setObjectName(QStringLiteral("chkLogCustomise"));
    // Receives the new check state, which turns quick customisation on or off.
    connect(chkLogCustomise, &QCheckBox::clicked, this, &TLogPage::chkLogCustomiseClick);
    layout->addWidget(chkLogCustomise);
    layout->addStretch(1);
}

// Fills the "Log Options" ribbon tab: the view toggles, column commands, colour choice, zone modes
// and filter reset. It also builds the sets' Time footer menu and turns the log search box into a
// search field with a grey prompt.
void TLogPage::BuildCommands() {
    hv::RibbonTab *tab = Form->tabContextLog;
    tab->setCaption(QStringLiteral("Log Options"));
    // Makes a checkable action owned by the window and adds it as a small button. The triggered
    // signal passes the new check state to AOnClick.
    auto check = [this](const char *AName, const QString &ACaption, hv::RibbonGroup *AGroup,
                        const std::function<void(bool)> &AOnClick) {
        auto *a = new QAction(ACaption, Form);
        a->setObjectName(QString::fromLatin1(AName));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, AOnClick);
        AGroup->addSmallButton(a);
        return a;
    };
    auto command = [this](const char *AName, const QString &ACaption, hv::RibbonGroup *AGroup,
                          const std::function<void()> &AOnClick) {
        auto *a = new QAction(ACaption, Form);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, AOnClick);
        AGroup->addSmallButton(a);
        return a;
    };
    // Each command acts on the grid's active view.
    auto onView = [this](const std::function<void(hv::GridTableView *)> &AChange) {
        if (hv::GridTableView *v = ActiveTableView(Grid)) {
            AChange(v);
            v->Refresh();
        }
    };
    hv::RibbonGroup *show = tab->addGroup(QStringLiteral("View"));
    actAutoWidth = check("actLogAutoWidth", QStringLiteral("&Auto Width"), show,
                         [onView](bool AOn) { onView([AOn](hv::GridTableView *v) { v->Data().autoWidth = AOn; }); });
    actTotalSummaries = check("actLogSummaries", QStringLiteral("&Total Summaries"), show, [onView](bool AOn) {
        onView([AOn](hv::GridTableView *v) { v->Data().footerVisible = AOn; });
    });
    actGroupSummaries = check("actLogGroupSummaries", QStringLiteral("&Group Summaries"), show, [onView](bool AOn) {
        onView([AOn](hv::GridTableView *v) {
            v->Data().groupFooters = AOn ? hv::GroupFootersMode::AlwaysVisible : hv::GroupFootersMode::Invisible;
        });
    });
    actGridLines = check("actLogGridLines", QStringLiteral("G&rid Lines"), show, [onView](bool AOn) {
        onView([AOn](hv::GridTableView *v) { v->Data().gridLines = AOn ? hv::GridLines::Both : hv::GridLines::None; });
    });
    actShowComments = check("actLogShowComments", QStringLiteral("&Show Comments"), show, [onView](bool AOn) {
        onView([AOn](hv::GridTableView *v) { v->Data().previewVisible = AOn; });
    });
    // WithDetails is set on the grid even when no table view is active; only the active view's
    // detail visibility is switched.
    actShowSets = check("actLogShowSets", QStringLiteral("S&how Sets"), show, [this](bool AOn) {
        Grid->WithDetails = AOn;
        if (hv::GridTableView *v = ActiveTableView(Grid))
            v->SetDetailVisible(AOn);
    });
    actBandHeaders = check("actLogBandHeaders", QStringLiteral("Ban&d Headers"), show, [onView](bool AOn) {
        onView([AOn](hv::GridTableView *v) { v->Data().bandHeaders = AOn; });
    });
    actColumnHeaders = check("actLogColumnHeaders", QStringLiteral("Column H&eaders"), show, [onView](bool AOn) {
        onView([AOn](hv::GridTableView *v) { v->Data().columnHeaders = AOn; });
    });

    hv::RibbonGroup *columns = tab->addGroup(QStringLiteral("Columns"));
    actBestFit = command("actLogBestFit", QStringLiteral("&Best Fit"), columns, [this] {
        if (hv::GridTableView *v = ActiveTableView(Grid))
            v->BestFit(-1);
    });
    actCustomiseColumns = command("actLogCustomiseColumns", QStringLiteral("&Customise Columns"), columns, [this] {
        if (hv::GridTableView *v = ActiveTableView(Grid))
            v->ShowCustomization();
    });
    actExpandSets = command("actLogExpandSets", QStringLiteral("&Expand Sets"), columns, [this] {
        if (hv::GridTableView *v = ActiveTableView(Grid))
            v->ExpandAllDetails(true);
    });
    actCollapseSets = command("actLogCollapseSets", QStringLiteral("Co&llapse Sets"), columns, [this] {
        if (hv::GridTableView *v = ActiveTableView(Grid))
            v->ExpandAllDetails(false);
    });

    hv::RibbonGroup *colours = tab->addGroup(QStringLiteral("C&olour by"));
    // Exclusive, so ticking one colour unticks the others. The data of each action holds its
    // TGridColour, which SetGridColour matches to tick the right one.
    grpColourBy = new QActionGroup(this);
    grpColourBy->setExclusive(true);
    const struct {
        const char *name, *caption;
        TGridColour colour;
    } byColour[] = {{"actColourNone", "&None", gcNone},       {"actColourSport", "&Sport", gcSport},
                    {"actColourAthlete", "&Athlete", gcAthlete}, {"actColourEvent", "&Event", gcEvent},
                    {"actColourType", "&Exercise Type", gcType}};
    for (const auto &c : byColour) {
        QAction *a = check(c.name, QString::fromLatin1(c.caption), colours,
                           [this, colour = c.colour](bool) { SetGridColour(colour); });
        a->setData(int(c.colour));
        grpColourBy->addAction(a);
    }

    // The zone columns as percentages or times.
    auto zoneGroup = [this, tab](const char *ACaption, const char *APercentName, const char *APercent,
                                 const char *ATimeName, const char *ATime, const std::function<void()> &AOnPercent,
                                 const std::function<void()> &AOnTime) {
        hv::RibbonGroup *group = tab->addGroup(QString::fromLatin1(ACaption));
        auto *radio = new QActionGroup(this);
        radio->setExclusive(true);
        const struct {
            const char *name, *caption;
            bool percent;
            std::function<void()> run;
        } items[] = {{APercentName, APercent, true, AOnPercent}, {ATimeName, ATime, false, AOnTime}};
        for (const auto &item : items) {
            auto *a = new QAction(QString::fromLatin1(item.caption), radio);
            a->setObjectName(QString::fromLatin1(item.name));
            a->setCheckable(true);
            a->setData(item.percent);
            connect(a, &QAction::triggered, this, item.run);
            group->addSmallButton(a);
        }
        // setChecked does not emit triggered, so ticking the percentage action here runs neither
        // zone handler at build time.
        radio->actions().first()->setChecked(true);
        return radio;
    };
    radExerciseZone = zoneGroup("Heart Exercise Data", "radExerciseZonePercent", "Percentage in Zone",
                                "radExerciseZoneTime", "Time in Zone", [this] { ShowExerciseZonePercent(); },
                                [this] { ShowExerciseZoneTime(); });
    radTrainingZone = zoneGroup("Heart Zone Data", "radTrainingZonePercent", "Percentage in Zones",
                                "radTrainingZoneTime", "Time in Zones", [this] { ShowTrainingZonePercent(); },
                                [this] { ShowTrainingZoneTime(); });

    hv::RibbonGroup *filters = tab->addGroup(QStringLiteral("Filters"));
    // Clears both the filter in force and the recently used filters.
    dxmLogResetFilterList = command("dxmLogResetFilterList", QStringLiteral("&Reset Filters"), filters,
                                    [this] { ResetFilters(); });

    // The sets' Time footer menu.
    popSummary = new QMenu(Form);
    popSummary->setObjectName(QStringLiteral("popSummary"));
    const struct {
        const char *caption;
        SummaryKind kind;
    } kinds[] = {{"&Sum", SummaryKind::Sum},         {"&Min", SummaryKind::Min},
                 {"M&ax", SummaryKind::Max},         {"&Count", SummaryKind::Count},
                 {"A&verage", SummaryKind::Average}, {"&None", SummaryKind::None}};
    for (const auto &k : kinds) {
        QAction *a = popSummary->addAction(QString::fromLatin1(k.caption));
        a->setCheckable(true);
        a->setData(int(k.kind));
        connect(a, &QAction::triggered, this, [this, kind = k.kind] {
            if (GridColumn *time = vwMaster->DetailData().ColumnByName(QStringLiteral("vwDetailtime")))
                time->footerKind = kind;
            static_cast<QAbstractScrollArea *>(vwMaster->TreeWidget())->viewport()->update();
        });
    }
    // Before showing, ticks the action of the column's current kind; None is never ticked, even
    // while it is in force.
    connect(popSummary, &QMenu::aboutToShow, this, [this] {
        const GridColumn *time = vwMaster->DetailData().ColumnByName(QStringLiteral("vwDetailtime"));
        for (QAction *a : popSummary->actions()) {
            const auto kind = SummaryKind(a->data().toInt());
            a->setChecked(time && kind != SummaryKind::None && time->footerKind == kind);
        }
    });

    // The search box: a grey prompt until it is entered.
    actSmartSearch = new QAction(QStringLiteral("&Smart Search"), Form);
    actSmartSearch->setObjectName(QStringLiteral("actSmartSearch"));
    // The search reads the box's text at trigger time, not when the action is built.
    connect(actSmartSearch, &QAction::triggered, this, [this] { SearchComments(Form->edtLogSearch->text()); });
    QLineEdit *edit = Form->edtLogSearch;
    // The prompt is real text coloured grey by SetSearchPrompt, so the placeholder and clear
    // button stay off.
    edit->setPlaceholderText(QString());
    edit->setClearButtonEnabled(false);
    QAction *search = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("btnLogSearch"));
    search->setText(QStringLiteral("Search"));
    search->setToolTip(QStringLiteral("Search"));
    auto runSearch = [this] {
        // The icon and Return both search, except while the box holds the prompt.
        if (Form->edtLogSearch->text() != SearchPrompt)
            actSmartSearch->trigger();
    };
    connect(search, &QAction::triggered, this, runSearch);
    connect(edit, &QLineEdit::returnPressed, this, runSearch);
    FSearchBox = edit;
    // The filter watches the box's focus, so the prompt can come and go.
    edit->installEventFilter(this);
    // The box starts with the prompt unless it already has the focus.
    SetSearchPrompt(!edit->hasFocus());
}

// Runs once, after the window's first Show, from eventFilter; without a dispatcher no rows are
// prepared early.
void TLogPage::PrepareRowsWhenIdle() {
    // The rows wait for the page's first showing, so a start on another page is quick. The
    // first moment the program has nothing to do after its window shows, they are made
    // anyway, so that the page shows at once when the user asks for it.
    auto *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // The connection is kept in shared storage that the lambda captures, because it exists only
    // after connect returns, and the lambda must disconnect itself.
    auto idle = std::make_shared<QMetaObject::Connection>();
    *idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this, idle] {
        // Disconnected at once, so only the first idle moment schedules the rows.
        disconnect(*idle);
        // Not from inside the dispatcher's signal; a little later, so what the start put off
        // for its first idle moment goes first.
        // The view may go before the page while the window is taken apart.
        QTimer::singleShot(kPrepareRowsDelayMs, this, [view = QPointer<hv::GridTableView>(vwMaster)] {
            // Rows are prepared only while the view still waits for its refresh; a page shown in
            // the meantime has already made them.
            if (view && view->RefreshWaiting())
                view->PrepareRows();
        });
    });
}

bool TLogPage::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // FRowsScheduled limits this to the window's first Show; later shows schedule nothing.
    if (AWatched == Form && AEvent->type() == QEvent::Show && !FRowsScheduled) {
        FRowsScheduled = true;
        PrepareRowsWhenIdle();
    }
    // The box loses the focus also while the window is being taken apart, when the window
    // is no longer whole: only the box itself is touched here.
    if (FSearchBox && AWatched == FSearchBox) {
        if (AEvent->type() == QEvent::FocusIn)
            SetSearchPrompt(false);
        else if (AEvent->type() == QEvent::FocusOut)
            SetSearchPrompt(true);
    }
    // Events are never consumed here; every one continues to its target.
    return QObject::eventFilter(AWatched, AEvent);
}

// APrompt false empties the box in the normal text colour, ready for typing. APrompt true shows
// the grey prompt when no search is in force. Otherwise it shows the searched text in the normal
// colour: for example, while "hill" filters the log, losing the focus shows "hill".
void TLogPage::SetSearchPrompt(bool APrompt) {
    auto *edit = qobject_cast<QLineEdit *>(FSearchBox.data());
    if (!edit)
        return;
    // While a search filters the log, the box shows what it searches for instead of the prompt.
    const bool grey = APrompt && FSearchShown.isEmpty();
    QPalette pal = edit->palette();
    // The normal colour is taken from the window's palette, so it follows the theme.
    pal.setColor(QPalette::Text, grey ? QColor(Qt::gray) : edit->window()->palette().color(QPalette::WindowText));
    edit->setPalette(pal);
    edit->setText(!APrompt ? QString() : grey ? SearchPrompt : FSearchShown);
}

// ---- search and filters ----------------------------------------------------------------------

void TLogPage::SearchComments(const QString &AText) {
    if (AText.isEmpty() || AText == SearchPrompt)
        return;
    hv::GridFilter filter;
    filter.caseInsensitive = true;
    filter.active = true;
    hv::FilterCondition comment;
    comment.column = QStringLiteral("vwMasterComment");
    comment.op = hv::FilterOp::Like;
    comment.value = QLatin1Char('%') + AText + QLatin1Char('%');
    filter.conditions.push_back(comment);
    vwMaster->Data().SetFilter(filter, true);
    vwMaster->Refresh();
    FilterChanged();
    // The log page is shown when the search came from another page.
    if (Form->ActivePage() != apLog)
        Form->SetActivePage(apLog);
    QWidget *tree = vwMaster->TreeWidget();
    // The focus moves to the rows only when the tree can take it.
    if (tree->isVisible() && tree->isEnabled())
        tree->setFocus();
}

// Reads the view's filter after any change. Any condition on the Comment column hides the
// customise button. An active Like condition wrapped in percent signs sets the shown search:
// "%hill%" gives "hill", while "%%" is too short and shows none. When several conditions match,
// the last one wins.
void TLogPage::FilterChanged() {
    const hv::GridFilter &filter = vwMaster->Data().Filter();
    bool comment = false;
    QString searched;
    for (const hv::FilterCondition &c : filter.conditions) {
        if (c.column.compare(QLatin1String("vwMasterComment"), Qt::CaseInsensitive) != 0)
            continue;
        comment = true;
        const QString value = c.value.toString();
        if (filter.active && c.op == hv::FilterOp::Like && value.size() > 2 && value.startsWith(QLatin1Char('%')) &&
            value.endsWith(QLatin1Char('%')))
            searched = value.mid(1, value.size() - 2);
    }
    vwMaster->FilterCustomizeButton()->setVisible(!comment);
    // The box names the search in force, and the prompt comes back once no search filters the log.
    if (searched != FSearchShown) {
        FSearchShown = searched;
        // While the box has the focus, what the user types stays untouched; the new text shows
        // when the focus leaves.
        if (auto *box = qobject_cast<QLineEdit *>(FSearchBox.data()); box && !box->hasFocus())
            SetSearchPrompt(true);
    }
}

// Both are cleared in one update, so the view lays itself out once.
void TLogPage::ResetFilters() {
    {
        TViewUpdate update(vwMaster);
        vwMaster->Data().ClearMRUFilters();
        vwMaster->Data().ClearFilter();
    }
    FilterChanged();
}

// Returns true to let the grid delete a recent filter, and asks first only when
// Options.ConfirmDelete is set. The index is not used.
bool TLogPage::GridMRUFilterKeyDown(int) {
    return !Options.ConfirmDelete || MessageDlg(QStringLiteral("Delete now?"), mtConfirmation, mbYes | mbNo) == mrYes;
}

// True means the footer was handled. In the sets' footer only the Time column, found by its
// caption, opens popSummary. In the log's footer, true means the column gets no menu.
bool TLogPage::FooterMenu(GridColumn *AColumn, bool ADetailFooter, const QPoint &AGlobalPos) {
    if (!AColumn)
        return false;
    if (ADetailFooter) {
        if (AColumn->caption != QLatin1String("Time"))
            return false;
        popSummary->popup(AGlobalPos);
        return true;
    }
    // No menu where the footer is the program's own.
    return FooterWithoutMenu(*AColumn);
}

// True for footers written by the program, whose kinds must not be changed from the grid's menu.
// The check goes by column name, so another grid's vwHeartDuration counts too.
bool FooterWithoutMenu(const GridColumn &AColumn) {
    if (AColumn.name == QLatin1String("vwMasterDuration") || AColumn.name == QLatin1String("vwHeartDuration"))
        return true;
    // While training zones show times, any column whose name holds "HZone" counts: vwMasterHZone1
    // to 5, but not the PZone columns.
    if (Options.LogHeartTrainingZoneTime && AColumn.name.contains(QLatin1String("HZone")))
        return true;
    // While exercise zones show times: vwMasterHeartBelowZone, vwMasterHeartInZone and
    // vwMasterHeartAboveZone.
    if (Options.LogHeartExerciseZoneTime && AColumn.name.endsWith(QLatin1String("Zone")))
        return true;
    return false;
}

void SetSportUnitTexts(hv::GridViewData &AData, hv::DataSet *ADataSet, int ASportField,
                       const QStringList &ADistanceColumns, const QStringList &ASpeedColumns) {
    // Both lists share one loop; the speed flag comes from which list is being walked, by its
    // address.
    for (const QStringList *names : {&ADistanceColumns, &ASpeedColumns}) {
        const bool speed = names == &ASpeedColumns;
        for (const QString &name : *names)
            if (GridColumn *c = AData.ColumnByName(name)) {
                // The row is checked against the record count before ValueAt reads it; empty texts
                // and rows out of range keep their text.
                c->OnGetDisplayText = [ADataSet, ASportField, speed](const GridColumn &, int ARow, QString &AText) {
                    if (!AText.isEmpty() && ARow >= 0 && ARow < ADataSet->RecordCount())
                        AText = SportUnitText(AText, ADataSet->ValueAt(ARow, ASportField).toString(), speed);
                };
                // A value typed with a unit compares each row in that unit.
                c->units.convert = ConvertDistanceOrSpeed;
                // Typed filter values are converted from the unit named in them; names not found
                // in AData are skipped.
                c->units.names = speed ? SpeedUnitNames() : DistanceUnitNames();
            }
    }
}

void SetLogCodeWords(hv::GridViewData &AData) {
    // Lists each code from AFirst to ALast with its word, in the order of the codes.
    const auto words = [](int AFirst, int ALast, const std::function<QString(int)> &AWord) {
        hv::GridCodeWords list;
        for (int code = AFirst; code <= ALast; ++code)
            list.entries.push_back({AWord(code), code});
        return list;
    };
    // Intensities listed by the number each word begins with, "1 - Extremely Low" first.
    hv::GridCodeWords intensity = words(1, 10, IntensityText);
    // Sorted by the number before the first space, not as text, so "10 - Maximal" comes after "9 -
    // Extremely High" and not after "1 - Extremely Low".
    std::stable_sort(intensity.entries.begin(), intensity.entries.end(), [](const auto &a, const auto &b) {
        return a.word.section(QLatin1Char(' '), 0, 0).toInt() < b.word.section(QLatin1Char(' '), 0, 0).toInt();
    });
    const hv::FormatSettings &fs = hv::formatSettings();
    const struct {
        const char *column;
        hv::GridCodeWords words;
    } columns[] = {
        {"vwMasterIntensity", intensity},
        {"vwMasterMorale", words(1, 5, MoraleText)},
        {"vwMasterMonth", words(1, 12, [&fs](int AMonth) { return fs.shortMonthNames.value(AMonth - 1); })},
        // The field counts the days from Monday (7 = Sunday); the names begin with Sunday.
        {"vwMasterDayOfWeek", words(1, 7, [&fs](int ADay) { return fs.shortDayNames.value(ADay % 7); })},
    };
    for (const auto &c : columns)
        if (GridColumn *column = AData.ColumnByName(QString::fromLatin1(c.column)))
            column->codeWords = c.words;
}

// Works for any table view and date column: the relative dates are added to that column's filter
// list, and a chosen one becomes that column's condition.
void SetRelativeDateFilter(hv::GridTableView *AView, const QString &ADateColumn) {
    hv::GridViewData &d = AView->Data();
    // Other columns get an empty list, which adds nothing.
    d.OnGetFilterValues = [ADateColumn](const GridColumn &AColumn) {
        QStringList entries;
        if (AColumn.name == ADateColumn)
            for (const hv::FilterOp op : kRelativeDates)
                entries << hv::RelativeDateText(op);
        return entries;
    };
    // A chosen relative date becomes a condition holding only its operator, and true is returned.
    // Any other entry returns false, which leaves the choice to the grid.
    d.OnFilterValueChosen = [AView](GridColumn &AColumn, const QString &AEntry) {
        for (const hv::FilterOp op : kRelativeDates)
            if (AEntry == hv::RelativeDateText(op)) {
                hv::FilterCondition c;
                c.op = op;
                AView->Data().SetColumnCondition(AView->Data().ColumnIndex(AColumn.name), c);
                return true;
            }
        return false;
    };
}

// ---- hide future items -------------------------------------------------------------------------

void TLogPage::SetHideFuture(bool AHide) {
    // The other box (and this one) take the state of the one that changed.
    for (const auto &box : TfrmMain::Hooks().HideFutureBoxes)
        if (box)
            box(AHide);
    // The wait cursor shows while the table filters. TRestore's destructor removes it on every way
    // out, including an exception.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    THVDataSet *master = Form->Tables()->cdsMaster;
    // Written and read with the same settings, so the day reads back as the same day.
    const QString tomorrow = FormatDateTime(FilterDateSettings.shortDatePattern, DateOf(Now() + 1), FilterDateSettings);
    // The filter text is always written; only Filtered switches it on or off. Once it is written,
    // the Toggle Filter handler can find it.
    master->SetFilter(QStringLiteral("DateTime < ") + QuotedStr(tomorrow));
    master->SetFiltered(AHide);
    // The charts take the table's filter after it has changed.
    RunHook(TfrmMain::Hooks().ApplyChartFilter);
    RunHook(TfrmMain::Hooks().RefreshSummaryChart);
}

// ---- presets, check items, colours --------------------------------------------------------------

void TLogPage::ApplyBandPreset(int APreset) {
    // The default layout and the bands are applied inside one update, so the view lays itself out
    // once.
    TViewUpdate update(vwMaster);
    // Read before LoadDefaultView, which brings the designed layout's colouring with it.
    const TGridColour colour = Grid->GridColour();
    try {
        // A layout that fails to load is skipped; the bands are still set over whatever layout is
        // in place.
        Grid->LoadDefaultView(vwMaster);
    } catch (...) {
    }
    // The designed layout keeps the rows coloured as they are.
    Grid->SetGridColour(colour);
    try {
        const QList<int> shown = BandPresetBands(APreset);
        // A band shows only when its id is in the preset's list.
        for (hv::GridBand &band : vwMaster->Data().bands())
            band.visible = shown.contains(band.id);
    } catch (...) {
    }
    // Stored with the layout, so the button is ticked again after a restart.
    Grid->SetLayoutPreset(APreset);
    // The ribbon's view toggles are applied over the designed layout, so the preset changes bands
    // and not those options.
    ApplyLogCheckItems();
}

void TLogPage::SyncPresetButtons() {
    const int preset = Grid->LayoutPreset();
    QAbstractButton *button = grpPresets->button(preset);
    // Nothing is done when the ticked button already matches, including when neither exists.
    if (button == grpPresets->checkedButton())
        return;
    if (button) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one ticked: it lets go while the last is unticked.
    grpPresets->setExclusive(false);
    if (QAbstractButton *checked = grpPresets->checkedButton())
        checked->setChecked(false);
    grpPresets->setExclusive(true);
}

// Copies the ribbon's ticks into the master view, the reverse of SyncGridCommands; the single
// Refresh lays the view out once.
void TLogPage::ApplyLogCheckItems() {
    hv::GridViewData &d = vwMaster->Data();
    d.autoWidth = actAutoWidth->isChecked();
    d.footerVisible = actTotalSummaries->isChecked();
    d.groupFooters = actGroupSummaries->isChecked() ? hv::GroupFootersMode::AlwaysVisible
                                                    : hv::GroupFootersMode::Invisible;
    d.previewVisible = actShowComments->isChecked();
    Grid->WithDetails = actShowSets->isChecked();
    vwMaster->SetDetailVisible(actShowSets->isChecked());
    d.gridLines = actGridLines->isChecked() ? hv::GridLines::Both : hv::GridLines::None;
    vwMaster->Refresh();
}

// Copies the active table view's options into the ribbon ticks. setChecked does not trigger the
// actions, so no command handler runs here.
void TLogPage::SyncGridCommands() {
    hv::GridTableView *view = ActiveTableView(Grid);
    if (!view)
        return;
    // The commands follow the view; the view lays its rows out again only for what changes
    // them (the sets shown, a sort put in place), each of which refreshes it.
    const hv::GridViewData &d = view->Data();
    actAutoWidth->setChecked(d.autoWidth);
    actTotalSummaries->setChecked(d.footerVisible);
    actGridLines->setChecked(d.gridLines != hv::GridLines::None);
    actGroupSummaries->setChecked(d.groupFooters == hv::GroupFootersMode::AlwaysVisible);
    actShowComments->setChecked(d.previewVisible);
    actShowSets->setChecked(Grid->WithDetails);
    actBandHeaders->setChecked(d.bandHeaders);
    actColumnHeaders->setChecked(d.columnHeaders);
    // Ticks the grid's colour in the ribbon and loads its colours again.
    SetGridColour(Grid->GridColour());
    view->SetDetailVisible(actShowSets->isChecked());
    // The date-sort fallback applies only to the master view.
    if (view == vwMaster)
        SortLogByDateWhenUnsorted(view);
    SyncPresetButtons();
}

// Stores the choice, ticks its action, and gives the grid the colour table and column to colour
// rows by. For example, gcSport reads the Colour field of the sports row whose Sport matches the
// row's vwMasterSport.
void TLogPage::SetGridColour(TGridColour AColour) {
    FColour = AColour;
    for (QAction *a : grpColourBy->actions())
        if (a->data().toInt() == int(AColour))
            a->setChecked(true);
    Grid->SetGridColour(AColour);
    hv::GridViewData &d = vwMaster->Data();
    auto load = [this, &d](hv::DataSet *ATable, const char *AValue, const char *AColumn) {
        Grid->LoadColours(ATable, QStringLiteral("Colour"), QString::fromLatin1(AValue),
                          d.ColumnByName(QString::fromLatin1(AColumn)));
    };
    TdmHalvoran *dm = dmHalvoran;
    switch (AColour) {
    // Without the data module, a null table is passed, just as for a table that is missing.
    case gcSport: load(dm ? dm->cdsSport : nullptr, "Sport", "vwMasterSport"); break;
    case gcAthlete: load(dm ? dm->cdsUser : nullptr, "Name", "vwMasterPerson"); break;
    case gcEvent: load(dm ? dm->cdsEvents : nullptr, "Event", "vwMasterEvent"); break;
    case gcType: load(dm ? dm->cdsTypes : nullptr, "Type", "vwMasterGroup"); break;
    // gcNone, and any other value, clears the row colours.
    default: Grid->LoadColours(nullptr, QString(), QString(), nullptr); break;
    }
}

// Turns quick customisation on or off. When it is turned on, the pointer is moved onto the
// customisation button. Any exception is swallowed, so a failure leaves the box's state as the
// user clicked it.
void TLogPage::chkLogCustomiseClick(bool AChecked) {
    try {
        vwMaster->SetQuickCustomization(AChecked);
        if (!AChecked)
            return;
        // The pointer onto the indicator's header, where the customisation button is.
        const int top = vwMaster->TreeWidget()->mapTo(vwMaster, QPoint(0, 0)).y() - vwMaster->BandHeaderHeight();
        QCursor::setPos(vwMaster->mapToGlobal(QPoint(vwMaster->IndicatorWidth() / 2,
                                                     top + vwMaster->BandHeaderHeight() +
                                                         vwMaster->ColumnHeaderHeight() / 2)));
    } catch (...) {
    }
}

// ---- zone columns ----------------------------------------------------------------------------------

void TLogPage::ShowZoneTime(const QStringList &AColumns, const QStringList &ATimeFields, bool ATime) {
    {
        TViewUpdate update(vwMaster);
        hv::GridViewData &d = vwMaster->Data();
        for (int i = 0; i < AColumns.size(); ++i) {
            GridColumn *c = d.ColumnByName(AColumns.at(i));
            if (!c)
                continue;
            if (ATime) {
                // In time mode, a missing time reads as 00:00:00 and the footers sum the
                // durations.
                c->fieldName = ATimeFields.at(i);
                c->editor = GridEditor::Time;
                c->displayFormat = QStringLiteral("hh:nn:ss");
                c->footerKind = c->groupKind = SummaryKind::Sum;
                c->nullText = QStringLiteral("00:00:00");
            } else {
                // Column names follow the percentage fields: vwMaster + field.
                c->fieldName = c->name.mid(int(qstrlen("vwMaster")));
                c->editor = GridEditor::Numeric;
                c->displayFormat = QStringLiteral("0.0%");
                c->nullText.clear();
            }
            c->alignment = Qt::AlignRight;
        }
    }
    // RefreshData runs after the update has ended, so the rows are read again with the new fields.
    vwMaster->RefreshData();
}

void TLogPage::ShowExerciseZoneTime() {
    // The option is set before the columns change, so the footer texts and FooterWithoutMenu
    // already use the new mode when the view refreshes.
    Options.LogHeartExerciseZoneTime = true;
    ShowZoneTime(kExerciseZoneColumns, kExerciseZoneTimes, true);
}

void TLogPage::ShowExerciseZonePercent() {
    // Cleared before the columns switch, so the refresh writes plain number footers for the
    // percentages.
    Options.LogHeartExerciseZoneTime = false;
    ShowZoneTime(kExerciseZoneColumns, kExerciseZoneTimes, false);
}

void TLogPage::ShowTrainingZoneTime() {
    // Set first, for the same reason as ShowExerciseZoneTime, before the twelve training zone
    // columns switch.
    Options.LogHeartTrainingZoneTime = true;
    ShowZoneTime(kTrainingZoneColumns, kTrainingZoneTimes, true);
}

void TLogPage::ShowTrainingZonePercent() {
    // Cleared first, so the training zone footers read as percentages after the refresh.
    Options.LogHeartTrainingZoneTime = false;
    ShowZoneTime(kTrainingZoneColumns, kTrainingZoneTimes, false);
}

// Ticks the action whose data matches each mode; setChecked does not trigger, so no columns switch
// here.
void TLogPage::SetZoneGroups(bool AExercisePercent, bool ATrainingPercent) {
    for (QActionGroup *group : {radExerciseZone, radTrainingZone}) {
        const bool percent = group == radExerciseZone ? AExercisePercent : ATrainingPercent;
        for (QAction *a : group->actions())
            if (a->data().toBool() == percent)
                a->setChecked(true);
    }
}

// ---- captions, layouts, selection -----------------------------------------------------------------

void TLogPage::SetHeartZoneCaptions(const QStringList &ANames) {
    // At most the first five names are used, for vwMasterHZone1 to 5. Extra names are ignored, and
    // columns without a name keep their caption.
    for (int i = 0; i < 5 && i < ANames.size(); ++i)
        if (GridColumn *c = vwMaster->Data().ColumnByName(QStringLiteral("vwMasterHZone%1").arg(i + 1)))
            c->caption = ANames.at(i);
    vwMaster->RefreshCaptions();
}

void TLogPage::UpdateCustomFields() {
    hv::GridViewData &d = vwMaster->Data();
    // Each of the three custom columns must exist; the result of ColumnByName is used without a
    // check.
    d.ColumnByName(QStringLiteral("vwMasterCustomNumber"))->caption = Options.CustomNumberLabel;
    d.ColumnByName(QStringLiteral("vwMasterCustomTime"))->caption = Options.CustomTimeLabel;
    d.ColumnByName(QStringLiteral("vwMasterCustomText"))->caption = Options.CustomTextLabel;
    // Captions only (the editor sets them at every close): the rows stay as they are.
    vwMaster->RefreshCaptions();
}

// The sets view's layout is kept under its own key inside the grid's registry path.
QString TLogPage::DetailLayoutKey() const { return Grid->RegistryPath() + QStringLiteral("vwDetail\\Last Used"); }

// Restores only the sets' filter and summaries, the same parts StoreLayouts writes, then refreshes
// the view.
void TLogPage::RestoreLayouts() {
    hv::LoadGridLayoutFromRegistry(vwMaster->DetailData(), DetailLayoutKey(), hv::gloFilter | hv::gloSummaries);
    vwMaster->Refresh();
}

void TLogPage::StoreLayouts() {
    // Writes the same parts that RestoreLayouts reads, so the two calls round-trip.
    hv::SaveGridLayoutToRegistry(vwMaster->DetailData(), DetailLayoutKey(), hv::gloFilter | hv::gloSummaries);
}

// The Key of each selected row. With no selection the focused row's Key is returned, and with no
// focused row either the list is empty.
QList<qlonglong> TLogPage::SelectedKeys() const {
    hv::DataSet *master = Form->Tables()->cdsMaster;
    const int key = Form->Tables()->cdsMasterKey->Index();
    std::vector<int> rows = vwMaster->SelectedDataRows();
    if (rows.empty() && vwMaster->FocusedDataRow() >= 0)
        rows.push_back(vwMaster->FocusedDataRow());
    QList<qlonglong> keys;
    for (int row : rows)
        keys << master->ValueAt(row, key).toLongLong();
    return keys;
}

// Counts selected rows only; unlike SelectedKeys, it does not fall back to the focused row.
int TLogPage::SelectedCount() const { return int(vwMaster->SelectedDataRows().size()); }

void TLogPage::SelectAll() {
    vwMaster->SelectAll();
    QWidget *tree = vwMaster->TreeWidget();
    // The focus moves to the rows only when the tree can take it.
    if (tree->isVisible() && tree->isEnabled())
        tree->setFocus();
}

// ---- the window's steps ----------------------------------------------------------------------------

void InstallLogPage() {
    TMainPageHooks &h = TfrmMain::Hooks();
    // The builder creates the page with the window as its QObject parent, which owns it.
    h.PageBuilders << [](TfrmMain *AForm) { new TLogPage(AForm); };
    auto page = [] { return LogPage(); };
    h.SelectedLogKeys = [page] { return page() ? page()->SelectedKeys() : QList<qlonglong>(); };
    h.SelectAllLog = [page] {
        if (page())
            page()->SelectAll();
    };
    h.HookFilterHistory = [page] {
        // The grid asks GridMRUFilterKeyDown before a recent filter is deleted.
        if (TLogPage *p = page())
            p->vwMaster->OnDeleteMRUFilter = [p](int AIndex) { return p->GridMRUFilterKeyDown(AIndex); };
    };
    h.SyncGridCommands = [page] {
        if (page())
            page()->SyncGridCommands();
    };
    h.SetLogHeartZoneCaptions = [page](const QStringList &ANames) {
        if (page())
            page()->SetHeartZoneCaptions(ANames);
    };
    h.SetLogZoneGroups = [page](bool AExercise, bool ATraining) {
        if (page())
            page()->SetZoneGroups(AExercise, ATraining);
    };
    h.ShowExerciseZoneTime = [page] {
        if (page())
            page()->ShowExerciseZoneTime();
    };
    h.ShowTrainingZoneTime = [page] {
        if (page())
            page()->ShowTrainingZoneTime();
    };
    h.UpdateCustomFields = [page] {
        if (page())
            page()->UpdateCustomFields();
    };
    // Steps other pages fill too: each keeps the one it found.
    auto restore = h.RestoreLayouts;
    h.RestoreLayouts = [page, restore] {
        RunHook(restore);
        if (page())
            page()->RestoreLayouts();
    };
    auto store = h.StoreLayouts;
    h.StoreLayouts = [page, store] {
        RunHook(store);
        if (page())
            page()->StoreLayouts();
    };
    auto theme = h.ThemeChanged;
    h.ThemeChanged = [page, theme] {
        RunHook(theme);
        if (page())
            page()->Grid->ApplyTheme();
    };
    h.SetHideFuture = [page](bool AHide) {
        if (page())
            page()->SetHideFuture(AHide);
    };
    // False while no log page exists.
    h.LogHideFuture = [page] { return page() && page()->chkLogHideFuture->isChecked(); };
    h.HideFutureBoxes << [page](bool AHide) {
        if (!page())
            return;
        // Blocks the box's signals while it is ticked by code, so no handler connected to them
        // runs for this change.
        const QSignalBlocker block(page()->chkLogHideFuture);
        page()->chkLogHideFuture->setChecked(AHide);
    };
    // The last file the log grid exported; empty without a page.
    h.LastExportFile[apLog] = [page] { return page() ? page()->Grid->LastExportFileName() : QString(); };
    auto count = TfrmMain::SelectedCountHook();
    // The log page answers for apLog, and any earlier hook answers for the other pages. Without
    // one, apProgramme counts 0 and every other page counts 1.
    TfrmMain::SelectedCountHook() = [page, count](TfrmMain *AForm, THVActivePage APage) {
        if (APage == apLog)
            return page() ? page()->SelectedCount() : 0;
        if (count)
            return count(AForm, APage);
        return APage == apProgramme ? 0 : 1;
    };
}
