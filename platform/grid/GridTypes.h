#pragma once
// What a grid view is made of: bands, columns, summaries, filter conditions and the
// options of the view. Plain data, no widgets.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace hv {

enum class SummaryKind { None = 0, Sum, Min, Max, Count, Average };
enum class SortOrder { None = 0, Ascending, Descending };
enum class GridLines { None = 0, Horizontal, Vertical, Both };
enum class GroupFootersMode { Invisible = 0, VisibleWhenExpanded, AlwaysVisible };
// How a column shows its values and, where a view edits in place, the editor of its cells:
// Time a time editor, Spin and FloatSpin spin boxes, DropDown a list (GridEditProperties);
// every other kind is typed as text.
enum class GridEditor { Text = 0, Memo, Date, Time, Numeric, Picture, Check, Spin, FloatSpin, DropDown };

// The settings of a column's in-place editor.
struct GridEditProperties {
    double minValue = 0, maxValue = 0;   // Spin, FloatSpin; both 0: the widest range
    int decimals = 2;                    // FloatSpin
    double increment = 1;                // Spin, FloatSpin
    QString timeFormat = QStringLiteral("HH:mm:ss"); // Time (Qt's pattern letters)
    QStringList items;                   // DropDown: the list, shown sorted when sorted is set
    bool sorted = false;
    bool acceptNewText = true;           // DropDown: takes a text its list lacks
    int maxLength = 0;                   // Text, DropDown: 0 the field's size
};

QString SummaryKindName(SummaryKind k);        // "sum", "min", ... ("none")
SummaryKind SummaryKindFromName(const QString &s);

// Colours a view paints with. The grid itself knows no theme: its owner fills this.
struct GridStyle {
    QColor background = QColor(255, 255, 255);
    QColor text = QColor(0, 0, 0);
    QColor gridLine = QColor(0xD0, 0xD0, 0xD0);
    QColor headerBackground = QColor(0xEC, 0xEC, 0xEC);
    QColor headerText = QColor(0, 0, 0);
    QColor bandBackground = QColor(0xE0, 0xE0, 0xE0);
    QColor groupRowBackground = QColor(0xF2, 0xF2, 0xF2);
    QColor groupRowText = QColor(0, 0, 0);
    QColor footerBackground = QColor(0xF7, 0xF7, 0xF7);
    QColor footerText = QColor(0x20, 0x20, 0x20);
    QColor selection = QColor(0x33, 0x99, 0xFF);
    QColor selectionText = QColor(255, 255, 255);
    QColor previewText = QColor(0x30, 0x50, 0xA0);
    QColor cardBackground = QColor(0xFA, 0xFA, 0xFA);
    QColor cardBorder = QColor(0xB0, 0xB0, 0xB0);
};

struct GridBand {
    int id = 0;              // what presets address
    QString caption;
    bool visible = true;
};

class GridViewData;

// What a column's values are, as its cells show them: how a filter value typed for the column
// is read, and how the column's values compare with it.
enum class GridValueKind {
    Auto = 0,   // from the column's display format, its editor and its field's type
    Text,
    Number,
    Date,       // a day: the time of day, which the cells do not show, is passed over
    DateTime,
    TimeOfDay,  // the time of a date and time: its day, which the cells do not show, is passed over
    Duration
};

// The words a column's cells show for its stored codes (an intensity of 3 shows "5 - Medium"),
// in the order a reader lists them: the order of the column's value list and of its filter's
// comparisons. A value no word stands for, a null too, shows otherWord (empty: nothing).
struct GridCodeWords {
    struct Entry {
        QString word;
        qint64 code = 0;
    };
    std::vector<Entry> entries;
    QString otherWord;

    bool empty() const { return entries.empty(); }
    // The place in the list of the word a value shows; -1 where it shows none listed.
    int PlaceOf(const QVariant &AValue) const;
    int PlaceOfCode(double ACode) const;
    // The word a value shows.
    QString WordOf(const QVariant &AValue) const;
    // The place of a word (whole, in any case, blanks around it passed over); -1 for none.
    int PlaceOfWord(const QString &AText) const;
    QStringList Words() const;
};

// A column of numbers whose cells show each row's own unit after the number (a distance in the
// unit of the row's sport): a filter value typed with a unit compares each row in that unit.
struct GridUnits {
    // AValue in AFrom as a value in ATo; false where the two units do not convert.
    std::function<bool(const QString &AFrom, const QString &ATo, double AValue, double &AOut)> convert;
    // The units a value may be typed in besides those the cells show.
    QStringList names;
    explicit operator bool() const { return bool(convert); }
};

struct GridColumn {
    QString name;            // the component name ("vwMasterSport"): what layouts store
    QString caption;
    QString fieldName;
    int bandId = -1;         // -1: no band
    bool visible = true;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft; // horizontal only
    QString displayFormat;   // FormatFloat / FormatDateTime pattern; empty: the field's own text
    QString nullText;        // shown for an empty value
    bool password = false;   // shown masked; never exported
    GridEditor editor = GridEditor::Text;
    bool showCaption = true; // false: the header shows no caption (the choosers still name the column)
    GridValueKind valueKind = GridValueKind::Auto;
    GridCodeWords codeWords;  // empty: the cells show the values themselves
    GridUnits units;          // unset: a unit typed with a number is the one all cells show

    SummaryKind footerKind = SummaryKind::None;
    QString footerFormat;    // e.g. "0 Items"
    SummaryKind groupKind = SummaryKind::None;
    QString groupFormat;

    SortOrder sortOrder = SortOrder::None;
    int sortIndex = -1;      // position among sorted columns
    int groupIndex = -1;     // position among grouped columns
    // Grouping by this column sorts and groups by this key of each (non-empty) value: rows
    // of one key form one group, and within it the values keep their own order. Unset:
    // the values themselves, grouped by their shown text.
    std::function<qint64(const QVariant &value)> groupKey;

    bool allowSort = true, allowGroup = true, allowFilter = true, allowResize = true, allowHide = true;
    QStringList mruFilterValues;   // recently used filter values of this column

    // The text of a cell (after formatting); dataRow is the row of the data set's view.
    std::function<void(const GridColumn &column, int dataRow, QString &text)> OnGetDisplayText;
    // Views that edit in place: the column is never typed into.
    bool readOnly = false;
    // Views that edit in place: may rewrite a typed text before the field takes it.
    std::function<void(const GridColumn &column, QString &text)> OnSetText;
    GridEditProperties edit;
    // Views that edit in place: a value written into a cell of the column.
    std::function<void(const GridColumn &column, int dataRow, const QVariant &value)> OnEditValueChanged;
    // A picture drawn in place of the cell's text (a null pixmap: nothing drawn). Sorting,
    // filtering and exports still use the value and its text.
    std::function<QPixmap(const GridColumn &column, int dataRow)> OnGetPicture;
    // The words a picture stands for ("Red Category", "Yes"; empty where no picture is
    // drawn): the cell's tooltip, and what exports write in place of the stored value.
    std::function<QString(const GridColumn &column, int dataRow)> OnGetPictureText;
    // Grouped by this column, rows fall into one group while this text is equal (unset: the
    // shown text); the group row shows it after groupCaption (empty: the caption) and " : ".
    std::function<QString(const GridColumn &column, int dataRow)> OnGetGroupText;
    QString groupCaption;

    int fieldIndex = -1;     // resolved against the data set
};

enum class FilterOp {
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, NotLike, Between,
    InDisplayList,   // the cell's shown text is one of values (what the value drop-down builds)
    IsNull, IsNotNull,
    // relative dates on the cell's value (the clock's today)
    Yesterday, Today, Tomorrow, LastWeek, LastMonth, LastYear, ThisWeek, ThisMonth, ThisYear,
    NextWeek, NextMonth, NextYear
};
QString FilterOpName(FilterOp op);
bool FilterOpFromName(const QString &s, FilterOp &op);
// The words of a relative date ("This Month"); empty for an operator that is none.
QString RelativeDateText(FilterOp op);

struct FilterCondition {
    QString column;          // column name
    FilterOp op = FilterOp::Equal;
    QVariant value;
    QVariant value2;         // Between
    QStringList values;      // InDisplayList
    QString unit = {};       // the unit value and value2 were typed in (GridUnits); empty: as the cells show them
    bool operator==(const FilterCondition &o) const {
        return column == o.column && op == o.op && value == o.value && value2 == o.value2 && values == o.values &&
               unit == o.unit;
    }
};

// All conditions must hold.
struct GridFilter {
    bool active = true;
    bool caseInsensitive = true;
    std::vector<FilterCondition> conditions;
    bool isEmpty() const { return conditions.empty(); }
    bool operator==(const GridFilter &o) const {
        return active == o.active && caseInsensitive == o.caseInsensitive && conditions == o.conditions;
    }
};

} // namespace hv
