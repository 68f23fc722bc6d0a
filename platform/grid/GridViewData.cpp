/*
 * Keeps a grid's view of a DataSet: its columns, bands, grouping, sorting, filter and summaries,
 * and from them the order of rows, the tree of groups and the footer values. Values are read once
 * per field into a Cache (numbers, texts, folded keys, ranks, nulls), and shown texts once per
 * column. InvalidateData drops all of these, and InvalidateRow refreshes one row in place. The
 * setters only mark the view dirty. Rebuild reads the needed numbers together, compiles the
 * filter, keeps the rows that pass, orders them by stable radix passes from the last key to the
 * first, cuts runs of equal group text into GridGroups, and computes the summaries. Positions map
 * to data rows through m_order and back through m_posOfRow.
 */
#include "platform/grid/GridViewData.h"
#include <limits>

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridFilterValues.h"
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace hv {

// ---- names ------------------------------------------------------------------------------------

namespace {
// In SummaryKind's order: SummaryKindName indexes this by the enum's value, and
// SummaryKindFromName turns the index of a match back into the enum.
const char *const kSummaryNames[] = {"none", "sum", "min", "max", "count", "average"};
// In FilterOp's order: FilterOpName indexes by int(op) and FilterOpFromName returns FilterOp(i),
// so an entry out of place names the wrong operator.
const char *const kFilterOpNames[] = {"Equal", "NotEqual", "Less", "LessEqual", "Greater", "GreaterEqual", "Like",
                                      "NotLike", "Between", "InDisplayList", "IsNull", "IsNotNull", "Yesterday",
                                      "Today", "Tomorrow", "LastWeek", "LastMonth", "LastYear", "ThisWeek",
                                      "ThisMonth", "ThisYear", "NextWeek", "NextMonth", "NextYear"};
// Taken from the table, so a name added to it is found by FilterOpFromName with no other change.
constexpr int kFilterOpCount = int(sizeof(kFilterOpNames) / sizeof(kFilterOpNames[0]));
// Shown for any non-empty password value whatever its length, so the mask does not reveal how long
// the value is.
const QString kPasswordMask = QStringLiteral("********");
} // namespace

// No range check: k must be one of the six kinds in the table.
QString SummaryKindName(SummaryKind k) { return QString::fromLatin1(kSummaryNames[int(k)]); }
// Matches ignoring case, e.g. "AVERAGE" gives SummaryKind(5). Text matching no name gives None
// rather than a failure.
SummaryKind SummaryKindFromName(const QString &s) {
    for (int i = 0; i < 6; ++i)
        if (s.compare(QLatin1String(kSummaryNames[i]), Qt::CaseInsensitive) == 0)
            return SummaryKind(i);
    return SummaryKind::None;
}
// Indexes the table directly, so op must lie within it.
QString FilterOpName(FilterOp op) { return QString::fromLatin1(kFilterOpNames[int(op)]); }
QString RelativeDateText(FilterOp op) {
    static const char *const words[] = {"Yesterday",  "Today",      "Tomorrow",  "Last Week", "Last Month", "Last Year",
                                        "This Week",  "This Month", "This Year", "Next Week", "Next Month", "Next Year"};
    // The offset from Yesterday: Today gives 1 and "Today". Operators before Yesterday give a
    // negative offset and an empty string, which FilterText's default branch shows after "is".
    const int at = int(op) - int(FilterOp::Yesterday);
    return at >= 0 && at < int(std::size(words)) ? QString::fromLatin1(words[at]) : QString();
}
// Returns false and leaves op unchanged when no name matches, ignoring case.
bool FilterOpFromName(const QString &s, FilterOp &op) {
    for (int i = 0; i < kFilterOpCount; ++i)
        if (s.compare(QLatin1String(kFilterOpNames[i]), Qt::CaseInsensitive) == 0) {
            op = FilterOp(i);
            return true;
        }
    return false;
}

// ---- caches -----------------------------------------------------------------------------------

struct GridViewData::Cache {
    // Set once from IsNumericColumn when the cache is made, and decides whether num or raw holds
    // the values.
    bool numeric = false;
    // One per data row. Null rows hold 0.
    std::vector<double> num;      // numeric columns
    std::vector<QString> raw;     // text columns: the value
    std::vector<QString> key;     // text columns: case-folded, for sorting
    // Filled by rankKeys only when a sort needs it. A size other than raw's means it is missing or
    // stale.
    std::vector<int> rank;        // text columns: the key's place among the distinct keys
    // Nonzero where the value is null, one entry per data row. Its size is the record count when
    // read, which InvalidateRow checks to detect rows added or removed.
    std::vector<char> null;
};

// The case-folded keys of a text column, made when an order or a minimum first asks for
// them (a column read only to be shown, such as the preview's, never needs them).
static const std::vector<QString> &foldedKeys(const GridViewData::Cache &cc) {
    // The keys are filled lazily behind const accessors. The cache itself lives in Impl's map, so
    // writing through the const reference changes the one shared copy.
    auto &c = const_cast<GridViewData::Cache &>(cc);
    // A size other than raw's means the keys were never made. Null rows keep empty keys. Numeric
    // caches are left with no keys.
    if (!c.numeric && c.key.size() != c.raw.size()) {
        c.key.assign(c.raw.size(), QString());
        for (size_t r = 0; r < c.raw.size(); ++r)
            if (!c.null[r])
                c.key[r] = c.raw[r].toCaseFolded();
    }
    return c.key;
}

// Gives each row the sorted place of its folded key. Example: keys "b","a","b" get ids b=0, a=1;
// the sorted ids are [1,0], so place[1]=0 and place[0]=1, and the rows' ranks become 1,0,1.
static void rankKeys(GridViewData::Cache &c) {
    foldedKeys(c);
    QHash<QString, int> ids;
    // Points into c.key, which this function does not resize after foldedKeys, so the pointers
    // stay valid.
    std::vector<const QString *> distinct;
    c.rank.assign(c.key.size(), 0);
    for (size_t r = 0; r < c.key.size(); ++r) {
        auto it = ids.constFind(c.key[r]);
        if (it == ids.constEnd()) {
            it = ids.insert(c.key[r], int(distinct.size()));
            distinct.push_back(&c.key[r]);
        }
        c.rank[r] = it.value();
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    // QString's operator< compares UTF-16 code units, so text sorts by code point, not by locale.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return *distinct[size_t(a)] < *distinct[size_t(b)]; });
    std::vector<int> place(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        place[size_t(order[i])] = int(i);
    for (int &r : c.rank)
        r = place[size_t(r)];
}

// A FilterCondition resolved against its column once per Rebuild, so that rowPasses only compares
// values.
struct CompiledCondition {
    // Index of the column, or -1 where the condition's name matches no column.
    int column = -1;
    FilterOp op = FilterOp::Equal;
    bool numeric = false;
    // Passed to FilterCompareKey to turn a cell's number into the value compared.
    GridValueKind kind = GridValueKind::Number;   // numeric: what the values compare by
    // Numeric bounds: a alone for single comparisons, [a,b] for Between, and the half-open [a,b)
    // of a relative date.
    double a = 0, b = 0;
    // Text bounds for a text column, in the order Rebuild leaves them.
    QString sa, sb;
    // Anchored pattern built by likePattern for Like and NotLike.
    QRegularExpression re;
    // The display texts an InDisplayList condition keeps.
    QSet<QString> set;
    // Where set, in place of the column's values: each row's value as the condition compares
    // it (a word's place in its list, a number in the unit typed), and the rows without one;
    // for "is blank", the rows whose cells show nothing.
    std::vector<double> values;
    // Nonzero where the row counts as null for this condition. When empty, the cache's nulls are
    // used.
    std::vector<char> missing;
};

struct GridViewData::Impl {
    // Keyed by field index, so two columns on one field share a cache. Columns without a field
    // share the key -1.
    std::unordered_map<int, Cache> caches;                         // by field index
    // Keyed by column index, so moving a column invalidates them.
    std::unordered_map<int, std::vector<QString>> displayCaches;   // by column
    // Used only for columns with an OnGetGroupText callback.
    std::unordered_map<int, std::vector<QString>> groupCaches;     // by column, from OnGetGroupText
    std::vector<CompiledCondition> compiled;
    // Paths of group texts joined by the 0x1f character, as Rebuild builds them. They persist
    // across rebuilds.
    QSet<QString> expandedPaths;
    QSet<QString> collapsedPaths;
    // Applies to any group whose path is in neither set.
    bool defaultExpanded = false;
    std::vector<short> previewLines; // by data row; -1 not counted yet
    int previewIndex = -1;           // the preview column's index when last looked up
};

// The destructor is defaulted in this file, where Impl is complete, as unique_ptr needs.
GridViewData::GridViewData() : d(std::make_unique<Impl>()) {}
GridViewData::~GridViewData() = default;

// ---- definition ----------------------------------------------------------------------------------

void GridViewData::SetDataSet(DataSet *ds) {
    // A new data set drops every cache and resolves each column's field index again.
    m_ds = ds;
    InvalidateData();
}

// Returns a reference into m_bands, which a later AddBand may move when the vector grows. Ids are
// not checked for duplicates, and BandById returns the first match.
GridBand &GridViewData::AddBand(int id, const QString &caption, bool visible) {
    GridBand b;
    b.id = id;
    b.caption = caption;
    b.visible = visible;
    m_bands.push_back(b);
    return m_bands.back();
}

GridBand *GridViewData::BandById(int id) {
    for (GridBand &b : m_bands)
        if (b.id == id)
            return &b;
    return nullptr;
}

// Band order also sets the order of VisibleColumns when bands exist.
void GridViewData::MoveBand(int from, int to) {
    if (from < 0 || from >= int(m_bands.size()) || to < 0 || to >= int(m_bands.size()) || from == to)
        return;
    GridBand b = m_bands[size_t(from)];
    m_bands.erase(m_bands.begin() + from);
    m_bands.insert(m_bands.begin() + to, b);
}

// Columns are held by unique_ptr, so the reference returned stays valid as more are added. The
// field is resolved at once if a data set is set.
GridColumn &GridViewData::AddColumn(const QString &name, const QString &caption, const QString &fieldName, int bandId) {
    auto c = std::make_unique<GridColumn>();
    c->name = name;
    c->caption = caption;
    c->fieldName = fieldName;
    c->bandId = bandId;
    m_columns.push_back(std::move(c));
    m_dirty = true;
    resolveFields();
    return *m_columns.back();
}

// Compares ignoring case and returns the first match. ColumnByCaption compares captions exactly.
int GridViewData::ColumnIndex(const QString &name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

GridColumn *GridViewData::ColumnByName(const QString &name) {
    const int i = ColumnIndex(name);
    return i < 0 ? nullptr : m_columns[size_t(i)].get();
}

GridColumn *GridViewData::ColumnByCaption(const QString &caption) {
    for (auto &c : m_columns)
        if (c->caption == caption)
            return c.get();
    return nullptr;
}

// Only the pointers move, so references to GridColumn objects stay valid.
void GridViewData::MoveColumn(int from, int to) {
    if (from < 0 || from >= ColumnCount() || to < 0 || to >= ColumnCount() || from == to)
        return;
    auto c = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(c));
    // Caches are by field, display caches by column index: the latter must go.
    d->displayCaches.clear();
    d->groupCaches.clear();
    m_dirty = true;
}

// A column with no band (bandId < 0) or in a grid with no bands follows its own flag. A band id
// that names no band hides it.
bool GridViewData::ColumnShown(int i) const {
    const GridColumn &c = Column(i);
    if (!c.visible)
        return false;
    if (c.bandId < 0 || m_bands.empty())
        return true;
    for (const GridBand &b : m_bands)
        if (b.id == c.bandId)
            return b.visible;
    return false;
}

// Without bands, the visible columns in column order. With bands, columns are listed band by band
// in band order, and a column appears only under a visible band carrying its bandId.
std::vector<int> GridViewData::VisibleColumns() const {
    std::vector<int> out;
    if (m_bands.empty()) {
        for (int i = 0; i < ColumnCount(); ++i)
            if (Column(i).visible)
                out.push_back(i);
        return out;
    }
    for (const GridBand &b : m_bands) {
        if (!b.visible)
            continue;
        for (int i = 0; i < ColumnCount(); ++i)
            if (Column(i).visible && Column(i).bandId == b.id)
                out.push_back(i);
    }
    return out;
}

// fieldIndex is -1 when there is no data set, the field name is empty, or FindField finds nothing.
void GridViewData::resolveFields() {
    for (auto &c : m_columns) {
        Field *f = (m_ds && !c->fieldName.isEmpty()) ? m_ds->FindField(c->fieldName) : nullptr;
        c->fieldIndex = f ? f->Index() : -1;
    }
}

// Every field type other than String, Memo and Blob counts as numeric, so date and time columns
// are read and sorted as numbers. A column without a field counts as text.
bool GridViewData::IsNumericColumn(int column) const {
    const GridColumn &c = Column(column);
    if (!m_ds || c.fieldIndex < 0)
        return false;
    const FieldType t = m_ds->Fields(c.fieldIndex)->DataType();
    return t != FieldType::String && t != FieldType::Memo && t != FieldType::Blob;
}

bool GridViewData::IsDateColumn(int column) const {
    const GridColumn &c = Column(column);
    if (!m_ds || c.fieldIndex < 0)
        return false;
    const FieldType t = m_ds->Fields(c.fieldIndex)->DataType();
    return t == FieldType::DateTime || t == FieldType::Date || t == FieldType::Time;
}

bool GridViewData::IsTextColumn(int column) const { return !IsNumericColumn(column); }

// ---- grouping and sorting -----------------------------------------------------------------------------

std::vector<int> GridViewData::GroupedColumns() const {
    std::vector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i).groupIndex >= 0)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return Column(a).groupIndex < Column(b).groupIndex; });
    return out;
}

// Renumbers the grouped columns 0..n-1 with the column at position. An out-of-range position
// appends it. Example: grouped [A,B], GroupBy(C,0) gives C=0, A=1, B=2. A column already grouped
// is moved.
void GridViewData::GroupBy(int column, int position) {
    if (column < 0 || column >= ColumnCount())
        return;
    std::vector<int> g = GroupedColumns();
    g.erase(std::remove(g.begin(), g.end(), column), g.end());
    if (position < 0 || position > int(g.size()))
        position = int(g.size());
    g.insert(g.begin() + position, column);
    for (size_t i = 0; i < g.size(); ++i)
        Column(g[i]).groupIndex = int(i);
    m_dirty = true;
}

// The rest are renumbered so group indexes stay contiguous from 0.
void GridViewData::Ungroup(int column) {
    if (column < 0 || column >= ColumnCount())
        return;
    std::vector<int> g = GroupedColumns();
    g.erase(std::remove(g.begin(), g.end(), column), g.end());
    Column(column).groupIndex = -1;
    for (size_t i = 0; i < g.size(); ++i)
        Column(g[i]).groupIndex = int(i);
    m_dirty = true;
}

// Sort orders are kept, so a column with one joins SortedColumns once it is ungrouped.
void GridViewData::ClearGrouping() {
    for (auto &c : m_columns)
        c->groupIndex = -1;
    m_dirty = true;
}

// Grouped columns are left out: their sort order only sets the direction of their groups in
// Rebuild.
std::vector<int> GridViewData::SortedColumns() const {
    std::vector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i).sortOrder != SortOrder::None && Column(i).groupIndex < 0)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return Column(a).sortIndex < Column(b).sortIndex; });
    return out;
}

// Sorted columns (grouped included) in sortIndex order. Without keepOthers, every other
// non-grouped sort is cleared, but grouped columns keep theirs. The column is then put last, or
// dropped for None, and all are renumbered. Example: A=0, B=1; SetSort(C, Ascending, false) leaves
// only C=0, while keepOthers gives A=0, B=1, C=2.
void GridViewData::SetSort(int column, SortOrder order, bool keepOthers) {
    if (column < 0 || column >= ColumnCount())
        return;
    std::vector<int> s;
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i).sortOrder != SortOrder::None)
            s.push_back(i);
    std::stable_sort(s.begin(), s.end(), [&](int a, int b) { return Column(a).sortIndex < Column(b).sortIndex; });
    if (!keepOthers) {
        for (int i : s)
            if (i != column && Column(i).groupIndex < 0) {
                Column(i).sortOrder = SortOrder::None;
                Column(i).sortIndex = -1;
            }
        s.erase(std::remove_if(s.begin(), s.end(), [&](int i) { return i != column && Column(i).groupIndex < 0; }), s.end());
    }
    s.erase(std::remove(s.begin(), s.end(), column), s.end());
    Column(column).sortOrder = order;
    if (order != SortOrder::None)
        s.push_back(column);
    else
        Column(column).sortIndex = -1;
    for (size_t i = 0; i < s.size(); ++i)
        Column(s[i]).sortIndex = int(i);
    m_dirty = true;
}

// Grouped columns keep their sort order, which sets the direction of their groups.
void GridViewData::ClearSorting() {
    for (auto &c : m_columns) {
        if (c->groupIndex >= 0)
            continue;
        c->sortOrder = SortOrder::None;
        c->sortIndex = -1;
    }
    m_dirty = true;
}

// ---- filter -------------------------------------------------------------------------------------------

void GridViewData::rememberFilter(const GridFilter &f) {
    if (f.isEmpty() || mruFilterCount <= 0)
        return;
    const QString text = FilterText(f);
    m_mruFilters.erase(std::remove_if(m_mruFilters.begin(), m_mruFilters.end(),
                                      [&](const GridFilter &o) { return FilterText(o) == text; }),
                       m_mruFilters.end());
    m_mruFilters.insert(m_mruFilters.begin(), f);
    if (int(m_mruFilters.size()) > mruFilterCount)
        m_mruFilters.resize(size_t(mruFilterCount));
}

// Each condition is rewritten by ConditionByWords before it is stored or remembered. The rows
// change only at the next Rebuild.
void GridViewData::SetFilter(const GridFilter &f, bool remember) {
    m_filter = f;
    for (FilterCondition &c : m_filter.conditions)
        c = ConditionByWords(c);
    if (remember)
        rememberFilter(m_filter);
    m_dirty = true;
}

// Removes every condition naming the column, ignoring case, since several may name it.
GridFilter GridViewData::filterWithout(int column) const {
    GridFilter f = m_filter;
    const QString name = Column(column).name;
    f.conditions.erase(std::remove_if(f.conditions.begin(), f.conditions.end(),
                                      [&](const FilterCondition &x) { return x.column.compare(name, Qt::CaseInsensitive) == 0; }),
                       f.conditions.end());
    return f;
}

// Replaces the column's conditions with one. The filter is made active even if it was off, and is
// remembered.
void GridViewData::SetColumnCondition(int column, const FilterCondition &c) {
    if (column < 0 || column >= ColumnCount())
        return;
    GridFilter f = filterWithout(column);
    const QString name = Column(column).name;
    FilterCondition cc = c;
    cc.column = name;
    f.conditions.push_back(cc);
    f.active = true;
    SetFilter(f, true);
}

// An empty list removes the column's filter instead of keeping no rows.
void GridViewData::SetColumnFilter(int column, const QStringList &displayValues) {
    if (column < 0 || column >= ColumnCount())
        return;
    if (displayValues.isEmpty()) {
        RemoveColumnFilter(column);
        return;
    }
    GridColumn &col = Column(column);
    // Walked from the back so the first value ends up in front. Example: MRU [x,y] and values
    // [a,b] give [a,b,x,y]. A value already listed moves rather than repeats.
    for (auto it = displayValues.crbegin(); it != displayValues.crend(); ++it) {
        col.mruFilterValues.removeAll(*it);
        col.mruFilterValues.prepend(*it);
    }
    while (col.mruFilterValues.size() > mruFilterCount)
        col.mruFilterValues.removeLast();
    FilterCondition c;
    c.op = FilterOp::InDisplayList;
    c.values = displayValues;
    SetColumnCondition(column, c);
}

// The filter left is remembered only if it still has conditions.
void GridViewData::RemoveColumnFilter(int column) {
    if (column < 0 || column >= ColumnCount())
        return;
    const GridFilter f = filterWithout(column);
    SetFilter(f, !f.isEmpty());
}

void GridViewData::ClearMRUFilters() {
    m_mruFilters.clear();
    for (auto &c : m_columns)
        c->mruFilterValues.clear();
}

// Conditions are joined with " and ". A column is named by its caption when the name resolves,
// otherwise by the stored name, in brackets.
QString GridViewData::FilterText(const GridFilter &f) const {
    QStringList parts;
    for (const FilterCondition &c : f.conditions) {
        const int ci = ColumnIndex(c.column);
        const QString cap = QStringLiteral("[") + (ci >= 0 ? Column(ci).caption : c.column) + QStringLiteral("]");
        // A value as the column shows it: numbers bare (with the unit they were typed in); words,
        // dates, times and texts quoted.
        auto val = [&](const QVariant &v) -> QString {
            if (v.typeId() == QMetaType::QString)
                return QuotedStr(v.toString());
            if (ci < 0)
                return v.toString();
            const QString text = FilterValueText(ci, v, c.unit);
            return ValueKind(ci) == GridValueKind::Number && Column(ci).codeWords.empty() ? text : QuotedStr(text);
        };
        QString s;
        switch (c.op) {
        case FilterOp::Equal: s = cap + " = " + val(c.value); break;
        case FilterOp::NotEqual: s = cap + " <> " + val(c.value); break;
        case FilterOp::Less: s = cap + " < " + val(c.value); break;
        case FilterOp::LessEqual: s = cap + " <= " + val(c.value); break;
        case FilterOp::Greater: s = cap + " > " + val(c.value); break;
        case FilterOp::GreaterEqual: s = cap + " >= " + val(c.value); break;
        case FilterOp::Like: s = cap + " like " + QuotedStr(c.value.toString()); break;
        case FilterOp::NotLike: s = cap + " not like " + QuotedStr(c.value.toString()); break;
        case FilterOp::Between: s = cap + " between " + val(c.value) + " and " + val(c.value2); break;
        case FilterOp::InDisplayList: {
            QStringList q;
            for (const QString &v : c.values)
                q << QuotedStr(v);
            // A single value reads as equality, e.g. [City] = 'Rome'. Several read as [City] in
            // ('Rome', 'Oslo').
            s = c.values.size() == 1 ? cap + " = " + q.first() : cap + " in (" + q.join(", ") + ")";
            break;
        }
        case FilterOp::IsNull: s = cap + " is blank"; break;
        case FilterOp::IsNotNull: s = cap + " is not blank"; break;
        // Reached for the relative date operators, e.g. "[Due] is Next Week".
        default: s = cap + " is " + RelativeDateText(c.op); break;
        }
        parts << s;
    }
    return parts.join(QStringLiteral(" and "));
}

// One entry per distinct shown text, taken from the first row showing it, then ordered and cut to
// limit. An inactive data set or a bad column gives an empty list.
QStringList GridViewData::DistinctDisplayValues(int column, int limit) {
    if (!m_ds || !m_ds->Active() || column < 0 || column >= ColumnCount())
        return {};
    const std::vector<QString> &disp = displayCacheOf(column);
    const Cache &c = cacheOf(column);
    std::vector<int> firsts;
    QSet<QString> seen;
    for (int r = 0; r < int(disp.size()); ++r) {
        if (seen.contains(disp[size_t(r)]))
            continue;
        seen.insert(disp[size_t(r)]);
        firsts.push_back(r);
    }
    // Empty for a numeric cache, and indexed only in the text branch below.
    const std::vector<QString> &keys = foldedKeys(c);
    const GridCodeWords &words = Column(column).codeWords;
    if (!words.empty() && c.numeric) {
        // Words in their listed order, a blank first.
        auto place = [&](int r) { return c.null[size_t(r)] ? words.PlaceOf(QVariant()) : words.PlaceOfCode(c.num[size_t(r)]); };
        // Rows with no place in the list get the same place, so they keep their row order among
        // themselves.
        std::stable_sort(firsts.begin(), firsts.end(), [&](int a, int b) { return place(a) < place(b); });
    } else {
        std::stable_sort(firsts.begin(), firsts.end(), [&](int a, int b) {
            // Nulls sort first: a null row's flag is 1 against 0.
            if (c.null[size_t(a)] != c.null[size_t(b)])
                return c.null[size_t(a)] > c.null[size_t(b)];
            return c.numeric ? c.num[size_t(a)] < c.num[size_t(b)] : keys[size_t(a)] < keys[size_t(b)];
        });
    }
    QStringList out;
    for (int r : firsts) {
        if (out.size() >= limit)
            break;
        out << disp[size_t(r)];
    }
    return out;
}

// ---- reading values --------------------------------------------------------------------------------------

void GridViewData::InvalidateData() {
    ++m_generation;
    d->caches.clear();
    d->previewLines.clear();
    d->displayCaches.clear();
    d->groupCaches.clear();
    resolveFields();
    m_dirty = true;
}

// Refreshes one data row in every cache already read. If any cache's size no longer equals the
// record count, every cache is dropped instead, since row numbers after the change have shifted.
void GridViewData::InvalidateRow(int dataRow) {
    if (!m_ds)
        return;
    // A row added or removed shifts every row after it: the caches are read again.
    const size_t rows = size_t(m_ds->Active() ? m_ds->RecordCount() : 0);
    for (const auto &[fi, c] : d->caches)
        if (c.null.size() != rows) {
            InvalidateData();
            return;
        }
    for (const auto &[col, disp] : d->displayCaches)
        if (disp.size() != rows) {
            InvalidateData();
            return;
        }
    ++m_generation;
    for (auto &[fi, c] : d->caches) {
        // A row out of range changes no value but still raises the generation and marks the view
        // dirty.
        if (dataRow < 0 || dataRow >= int(c.null.size()))
            continue;
        const QVariant v = m_ds->ValueAt(dataRow, fi);
        c.null[size_t(dataRow)] = v.isNull();
        if (c.numeric) {
            c.num[size_t(dataRow)] = v.toDouble();
        } else {
            c.raw[size_t(dataRow)] = v.toString();
            // Keys exist only once a sort or minimum asked for them, so they are updated only
            // then.
            if (size_t(dataRow) < c.key.size())
                c.key[size_t(dataRow)] = c.raw[size_t(dataRow)].toCaseFolded();
            // The row's new key may change every rank, so ranks are dropped and Rebuild makes them
            // again.
            c.rank.clear();
        }
    }
    if (dataRow >= 0 && dataRow < int(d->previewLines.size()))
        d->previewLines[size_t(dataRow)] = -1;
    for (auto &[col, disp] : d->displayCaches)
        if (dataRow >= 0 && dataRow < int(disp.size()))
            disp[size_t(dataRow)] = CellTextOfDataRow(dataRow, col);
    // Group texts come from a callback per row, so all of them are made again on next use.
    d->groupCaches.clear();
    m_dirty = true;
}

// Sorting compares ranks, not texts: each distinct key gets its place once.
static void rankKeys(GridViewData::Cache &c);

// Reads the column's field into a Cache the first time and keeps it by field index. Every row
// starts null and only read values clear the flag, so a column without a field or an inactive data
// set gives all-null values. References stay valid when other caches are added, since
// unordered_map nodes do not move, but InvalidateData frees them.
const GridViewData::Cache &GridViewData::cacheOf(int column) const {
    static const Cache empty;
    const int fi = Column(column).fieldIndex;
    auto it = d->caches.find(fi);
    if (it != d->caches.end())
        return it->second;
    Cache c;
    const int n = (m_ds && m_ds->Active()) ? m_ds->RecordCount() : 0;
    c.numeric = IsNumericColumn(column);
    c.null.resize(size_t(n), 1);
    if (c.numeric)
        c.num.resize(size_t(n), 0.0);
    else {
        c.raw.resize(size_t(n));
    }
    // Numeric fields are read as doubles through NumbersAt, one field per call.
    if (fi >= 0 && c.numeric) {
        // Typed, without a QVariant per value.
        for (int r = 0; r < n; ++r) {
            double v;
            bool isNull;
            m_ds->NumbersAt(r, &fi, 1, &v, &isNull);
            if (!isNull) {
                c.null[size_t(r)] = 0;
                c.num[size_t(r)] = v;
            }
        }
    } else if (fi >= 0) {
        for (int r = 0; r < n; ++r) {
            const QVariant v = m_ds->ValueAt(r, fi);
            if (v.isNull())
                continue;
            c.null[size_t(r)] = 0;
            if (c.numeric) {
                c.num[size_t(r)] = v.toDouble();
            } else {
                c.raw[size_t(r)] = v.toString();
            }
        }
    }
    // The key is known to be absent here, so emplace always inserts.
    return d->caches.emplace(fi, std::move(c)).first->second;
}

// Needs two or more unread numeric fields to pay off. Fewer are left to cacheOf, which reads them
// when first asked. Columns out of range (such as -1 from an unresolved filter name) are skipped.
void GridViewData::prefetchNumbers(const std::vector<int> &columns) const {
    // Numeric columns not read yet, each field once: read together row by row, so that a row's
    // calculated fields are computed once for all of them rather than once per column.
    std::vector<int> fields;
    for (int column : columns) {
        if (column < 0 || column >= ColumnCount())
            continue;
        const int fi = Column(column).fieldIndex;
        if (fi < 0 || !IsNumericColumn(column) || d->caches.count(fi) ||
            std::find(fields.begin(), fields.end(), fi) != fields.end())
            continue;
        fields.push_back(fi);
    }
    if (fields.size() < 2)
        return;   // one column reads as fast on its own (cacheOf)
    const int n = (m_ds && m_ds->Active()) ? m_ds->RecordCount() : 0;
    const size_t k = fields.size();
    // Laid out as cacheOf makes a numeric cache: all null and 0 until a value is read.
    std::vector<Cache> caches(k);
    for (Cache &c : caches) {
        c.numeric = true;
        c.null.assign(size_t(n), 1);
        c.num.assign(size_t(n), 0.0);
    }
    std::vector<double> values(k);
    // A plain bool array because NumbersAt writes through a bool pointer, which std::vector<bool>
    // cannot give.
    std::unique_ptr<bool[]> nulls(new bool[k]);
    for (int r = 0; r < n; ++r) {
        m_ds->NumbersAt(r, fields.data(), int(k), values.data(), nulls.get());
        for (size_t i = 0; i < k; ++i)
            if (!nulls[i]) {
                caches[i].null[size_t(r)] = 0;
                caches[i].num[size_t(r)] = values[i];
            }
    }
    // Each field was checked as unread above, so every emplace inserts.
    for (size_t i = 0; i < k; ++i)
        d->caches.emplace(fields[i], std::move(caches[i]));
}

// Every data row's CellTextOfDataRow text for the column, kept until invalidated. Indexed by data
// row, not by position.
const std::vector<QString> &GridViewData::displayCacheOf(int column) const {
    auto it = d->displayCaches.find(column);
    if (it != d->displayCaches.end())
        return it->second;
    const int n = (m_ds && m_ds->Active()) ? m_ds->RecordCount() : 0;
    std::vector<QString> disp(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        disp[size_t(r)] = CellTextOfDataRow(r, column);
    return d->displayCaches.emplace(column, std::move(disp)).first->second;
}

// Without OnGetGroupText, groups are cut by the display texts.
const std::vector<QString> &GridViewData::groupTextsOf(int column) const {
    const GridColumn &c = Column(column);
    if (!c.OnGetGroupText)
        return displayCacheOf(column);
    auto it = d->groupCaches.find(column);
    if (it != d->groupCaches.end())
        return it->second;
    const int n = (m_ds && m_ds->Active()) ? m_ds->RecordCount() : 0;
    std::vector<QString> texts(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        texts[size_t(r)] = c.OnGetGroupText(c, r);
    return d->groupCaches.emplace(column, std::move(texts)).first->second;
}

// position is a place in the filtered, sorted order; DataRowAt maps it to the data row.
QVariant GridViewData::CellValue(int position, int column) const {
    if (!m_ds || position < 0 || position >= RowCount() || Column(column).fieldIndex < 0)
        return {};
    return m_ds->ValueAt(DataRowAt(position), Column(column).fieldIndex);
}

// Chooses the text in order: password mask, code word, the column's display format (as a date, a
// number or plain text), else the data set's display text. Then nullText replaces any empty text,
// including an empty value or an empty word, and OnGetDisplayText may rewrite the result.
QString GridViewData::CellTextOfDataRow(int dataRow, int column, bool applyCallback) const {
    const GridColumn &c = Column(column);
    QString text;
    if (m_ds && c.fieldIndex >= 0) {
        if (c.password) {
            // Returns early, so a password cell gets neither nullText nor the display callback.
            return m_ds->ValueAt(dataRow, c.fieldIndex).toString().isEmpty() ? QString() : kPasswordMask;
        }
        if (!c.codeWords.empty()) {
            text = c.codeWords.WordOf(m_ds->ValueAt(dataRow, c.fieldIndex));
        } else if (!c.displayFormat.isEmpty()) {
            const QVariant v = m_ds->ValueAt(dataRow, c.fieldIndex);
            if (!v.isNull()) {
                if (IsDateColumn(column))
                    text = FormatDateTime(c.displayFormat, v.toDouble());
                else if (IsNumericColumn(column))
                    text = FormatFloat(c.displayFormat, v.toDouble());
                else
                    text = v.toString();
            }
        } else {
            text = m_ds->DisplayTextAt(dataRow, c.fieldIndex);
        }
    }
    if (text.isEmpty() && !c.nullText.isEmpty())
        text = c.nullText;
    if (applyCallback && c.OnGetDisplayText)
        c.OnGetDisplayText(c, dataRow, text);
    return text;
}

// The picture's text is used only when both picture callbacks are set.
QString GridViewData::ShownTextOfDataRow(int dataRow, int column) const {
    const GridColumn &c = Column(column);
    if (c.OnGetPicture && c.OnGetPictureText)
        return c.OnGetPictureText(c, dataRow);
    return CellTextOfDataRow(dataRow, column);
}

QString GridViewData::CellText(int position, int column) const {
    if (position < 0 || position >= RowCount())
        return {};
    return CellTextOfDataRow(DataRowAt(position), column);
}

// Keeps the last found index while the column at that index still carries previewColumn's exact
// name. Otherwise it looks the name up again, ignoring case.
int GridViewData::previewIndex() const {
    // Asked once per row while a tree lays out its rows: the name is looked up only when
    // the column list or the preview column changed.
    const int known = d->previewIndex;
    if (known >= 0 && known < ColumnCount() && Column(known).name == previewColumn)
        return known;
    d->previewIndex = ColumnIndex(previewColumn);
    return d->previewIndex;
}

QString GridViewData::PreviewText(int position) const {
    const int ci = previewIndex();
    if (ci < 0)
        return {};
    return CellText(position, ci);
}

// Counts lines as newlines plus one, capped at 999 to fit a short, and 0 for empty text: "a\nb"
// gives 2. Counts are kept per data row until InvalidateRow or InvalidateData clears them.
int GridViewData::PreviewLineCount(int position) const {
    const int ci = previewIndex();
    if (ci < 0 || position < 0 || position >= RowCount())
        return 0;
    const int dataRow = DataRowAt(position);
    // m_posOfRow holds one entry per data row after Rebuild, so this sizes the counts to the data.
    if (d->previewLines.size() != m_posOfRow.size())
        d->previewLines.assign(m_posOfRow.size(), -1);
    short &known = d->previewLines[size_t(dataRow)];
    if (known >= 0)
        return known;
    const GridColumn &c = Column(ci);
    // Only when nothing changes the stored text can the value stand in for the shown text. Numbers
    // are always formatted, so they take the slow path.
    if (!c.OnGetDisplayText && !c.password && c.displayFormat.isEmpty() && c.nullText.isEmpty() && !IsNumericColumn(ci)) {
        // The shown text is the stored text: count its lines from the values read already, or
        // from the row's own value (a tree asks for a few rows' heights, not for every row's).
        // Values read before the table changed may not hold the row: it is read afresh.
        const auto cached = d->caches.find(c.fieldIndex);
        QString own;
        const QString *t = nullptr;
        if (cached != d->caches.end()) {
            const Cache &cache = cached->second;
            // Checked against both sizes, since a cache read before rows were added may be shorter
            // than the data.
            if (size_t(dataRow) < cache.raw.size() && size_t(dataRow) < cache.null.size())
                t = cache.null[size_t(dataRow)] ? &own : &cache.raw[size_t(dataRow)];
        } else if (m_ds && c.fieldIndex >= 0 && dataRow < m_ds->RecordCount()) {
            own = m_ds->ValueAt(dataRow, c.fieldIndex).toString();
            t = &own;
        }
        if (t) {
            known = short(t->isEmpty() ? 0 : std::min<qsizetype>(t->count('\n') + 1, 999));
            return known;
        }
    }
    // Counts from the shown text, with every rule and callback of CellText applied.
    const QString t = CellText(position, ci);
    known = short(t.isEmpty() ? 0 : std::min<qsizetype>(t.count('\n') + 1, 999));
    return known;
}

// -1 for a row the filter dropped (Rebuild leaves it -1) or one out of range.
int GridViewData::PositionOfDataRow(int dataRow) const {
    wantRows();
    if (dataRow < 0 || dataRow >= int(m_posOfRow.size()))
        return -1;
    return m_posOfRow[size_t(dataRow)];
}

// The innermost group holding the position, or -1 when there is no grouping.
int GridViewData::LeafGroupOf(int position) const {
    wantRows();
    if (position < 0 || position >= int(m_leafOfPos.size()))
        return -1;
    return m_leafOfPos[size_t(position)];
}

// ---- filtering -------------------------------------------------------------------------------------------

namespace {

// Turns a SQL-style like pattern into an anchored regex: % becomes .*, _ becomes one character,
// anything else is escaped. Example: "a%_" gives ^a.*.$. Dots match newlines, so % spans lines of
// a memo.
QRegularExpression likePattern(const QString &pattern, bool caseInsensitive) {
    QString re = QStringLiteral("^");
    for (const QChar ch : pattern) {
        if (ch == '%')
            re += QStringLiteral(".*");
        else if (ch == '_')
            re += '.';
        else
            re += QRegularExpression::escape(QString(ch));
    }
    re += '$';
    QRegularExpression::PatternOptions o = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        o |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(re, o);
}

// [lo, hi) of a relative date condition, from today.
bool relativeRange(FilterOp op, double &lo, double &hi) {
    const double today = Date();
    const double week = StartOfTheWeek(today);
    const double month = StartOfTheMonth(today);
    const double year = StartOfTheYear(today);
    switch (op) {
    case FilterOp::Yesterday: lo = today - 1; hi = today; return true;
    case FilterOp::Today: lo = today; hi = today + 1; return true;
    case FilterOp::Tomorrow: lo = today + 1; hi = today + 2; return true;
    case FilterOp::LastWeek: lo = week - 7; hi = week; return true;
    case FilterOp::ThisWeek: lo = week; hi = week + 7; return true;
    case FilterOp::NextWeek: lo = week + 7; hi = week + 14; return true;
    case FilterOp::LastMonth: lo = IncMonth(month, -1); hi = month; return true;
    case FilterOp::ThisMonth: lo = month; hi = IncMonth(month, 1); return true;
    case FilterOp::NextMonth: lo = IncMonth(month, 1); hi = IncMonth(month, 2); return true;
    case FilterOp::LastYear: lo = IncYear(year, -1); hi = year; return true;
    case FilterOp::ThisYear: lo = year; hi = IncYear(year, 1); return true;
    case FilterOp::NextYear: lo = IncYear(year, 1); hi = IncYear(year, 2); return true;
    default: return false;
    }
}

double toNumber(const QVariant &v, bool date) {
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        TDateTime dt;
        if (date && TryStrToDateTime(s, dt))
            return dt;
        double x;
        if (TryStrToFloat(s, x))
            return x;
        return s.toDouble();
    }
    return v.toDouble();
}

// The order code of a number: unsigned order of the codes is the numbers' order (-0 as 0,
// NaN after every number).
quint64 numberCode(double v) {
    if (v == 0)
        v = 0.0;
    if (std::isnan(v))
        v = std::numeric_limits<double>::quiet_NaN();
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

// Rows put in order one key at a time, each pass stable: sorted by the last key first and
// the first key last, rows end in the order of all keys, and rows equal in every key keep
// the order they came in. Nulls come first, last in a descending key.
class SortRows {
public:
    // Takes the caller's rows by swap, leaving that vector empty until take gives them back.
    explicit SortRows(std::vector<int> &rows) { m_rows.swap(rows); }
    void take(std::vector<int> &rows) { rows.swap(m_rows); }

    template <typename Code>
    void sortBy(const std::vector<char> &nulls, bool desc, Code code) {
        m_items.clear();
        m_items.reserve(m_rows.size());
        m_nullRows.clear();
        for (int r : m_rows) {
            if (nulls[size_t(r)])
                m_nullRows.push_back(r);
            else
                m_items.push_back({desc ? ~code(r) : code(r), r});
        }
        radixSort();
        size_t at = 0;
        if (!desc)
            for (int r : m_nullRows)
                m_rows[at++] = r;
        for (const Item &i : m_items)
            m_rows[at++] = i.row;
        if (desc)
            for (int r : m_nullRows)
                m_rows[at++] = r;
    }

private:
    // The code sorted by and the data row it belongs to.
    struct Item {
        quint64 code;
        int row;
    };
    // Least significant byte first; a byte the same in every code is passed over.
    void radixSort() {
        // Counting sort on each of the 8 bytes, which is stable, so a later byte keeps the order
        // of earlier ones. One scan counts all 8 bytes.
        const size_t n = m_items.size();
        if (n < 2)
            return;
        std::array<std::array<size_t, 256>, 8> counts{};
        for (const Item &i : m_items)
            for (size_t b = 0; b < 8; ++b)
                ++counts[b][(i.code >> (8 * b)) & 0xff];
        for (size_t b = 0; b < 8; ++b) {
            const std::array<size_t, 256> &count = counts[b];
            // If the first item's byte value counts n, every item shares it and the pass would
            // change nothing. Example: ranks below 256 differ only in the lowest byte, so they
            // take one pass.
            if (count[(m_items[0].code >> (8 * b)) & 0xff] == n)
                continue;
            std::array<size_t, 256> next;
            size_t sum = 0;
            for (size_t v = 0; v < 256; ++v) {
                next[v] = sum;
                sum += count[v];
            }
            // Reused across passes and keys, so the buffer is allocated once.
            m_spare.resize(n);
            for (const Item &i : m_items)
                m_spare[next[(i.code >> (8 * b)) & 0xff]++] = i;
            m_items.swap(m_spare);
        }
    }
    std::vector<int> m_rows;
    std::vector<int> m_nullRows;
    std::vector<Item> m_items, m_spare;
};

} // namespace

// ---- what a filter compares ------------------------------------------------------------------------------

std::vector<char> GridViewData::blankRows(int column) const {
    const GridColumn &c = Column(column);
    const Cache &values = cacheOf(column);
    const size_t n = values.null.size();
    std::vector<char> blank(n, 0);
    const Field *field = m_ds && c.fieldIndex >= 0 ? m_ds->Fields(c.fieldIndex) : nullptr;
    // Where the cell's text is made from the value alone, the values say which cells show
    // nothing; otherwise the texts shown do.
    const bool ownText = field && !c.OnGetDisplayText && c.nullText.isEmpty() && !c.password;
    if (ownText && !c.codeWords.empty() && values.numeric) {
        const GridCodeWords &words = c.codeWords;
        for (size_t r = 0; r < n; ++r) {
            const int place = values.null[r] ? words.PlaceOf(QVariant()) : words.PlaceOfCode(values.num[r]);
            // A code with no place in the list shows the otherWord, so the row is blank when that
            // is empty.
            blank[r] = place < 0 ? words.otherWord.isEmpty() : words.entries[size_t(place)].word.isEmpty();
        }
    } else if (ownText && c.codeWords.empty() && (c.displayFormat.isEmpty() || IsDateColumn(column)) &&
               !field->OnGetText && field->DisplayFormat().isEmpty()) {
        // A number that is not null always shows something here. A text is blank when null or
        // empty.
        for (size_t r = 0; r < n; ++r)
            blank[r] = values.null[r] || (!values.numeric && values.raw[r].isEmpty());
    } else {
        const std::vector<QString> &shown = displayCacheOf(column);
        // Bounded by both sizes, since the shown texts may cover fewer rows than the values.
        for (size_t r = 0; r < n && r < shown.size(); ++r)
            blank[r] = shown[r].isEmpty();
    }
    return blank;
}

// Gives each row the place of its code in the column's word list, with null looked up as an empty
// QVariant. A row whose code has no place gets -1 and is marked none.
void GridViewData::codePlaces(int column, std::vector<double> &places, std::vector<char> &none) const {
    const GridCodeWords &words = Column(column).codeWords;
    const Cache &values = cacheOf(column);
    const size_t n = values.null.size();
    places.assign(n, -1);
    none.assign(n, 1);
    for (size_t r = 0; r < n; ++r) {
        const int place = values.null[r] ? words.PlaceOf(QVariant()) : words.PlaceOfCode(values.num[r]);
        places[r] = place;
        none[r] = place < 0;
    }
}

// The unit is the shown text after its last digit, trimmed. Example: "12.5 kg" gives "kg", and if
// the unit typed is "g" and units.convert gives a factor of 1000, the row compares as 12500. A
// text without a unit, or a unit that does not convert, marks the row none.
void GridViewData::valuesInUnit(int column, const QString &unit, std::vector<double> &inUnit,
                                std::vector<char> &none) const {
    const GridColumn &c = Column(column);
    const Cache &values = cacheOf(column);
    const std::vector<QString> &shown = displayCacheOf(column);
    // Rows beyond either size stay none.
    const size_t n = std::min(values.null.size(), shown.size());
    inUnit.assign(values.null.size(), 0);
    none.assign(values.null.size(), 1);
    // The unit each cell shows after its number, and its factor into the unit typed, found once
    // per unit; none where it does not convert (a bare number has no unit to convert).
    std::vector<std::pair<QString, std::optional<double>>> factors;
    for (size_t r = 0; r < n; ++r) {
        if (values.null[r])
            continue;
        const QString &text = shown[r];
        qsizetype last = text.size();
        while (last > 0 && !(text.at(last - 1) >= QLatin1Char('0') && text.at(last - 1) <= QLatin1Char('9')))
            --last;
        const QStringView own = QStringView(text).mid(last).trimmed();
        // Each distinct unit text is converted once and kept with its factor, or with none where
        // it does not convert.
        auto it = std::find_if(factors.begin(), factors.end(), [own](const auto &f) { return f.first == own; });
        if (it == factors.end()) {
            double factor = 1;
            std::optional<double> known;
            if (own.compare(unit, Qt::CaseInsensitive) == 0)
                known = 1.0;
            else if (!own.isEmpty() && c.units.convert(own.toString(), unit, 1.0, factor))
                known = factor;
            it = factors.insert(factors.end(), {own.toString(), known});
        }
        if (it->second) {
            inUnit[r] = values.num[r] * *it->second;
            none[r] = 0;
        }
    }
}

// A row passes only if every compiled condition holds. Unresolved columns are skipped.
bool GridViewData::rowPasses(int r) const {
    for (const CompiledCondition &cc : d->compiled) {
        if (cc.column < 0)
            continue;
        const Cache &c = cacheOf(cc.column);
        // The condition's own missing flags, where made, stand in for the values' nulls.
        const bool isNull = cc.missing.empty() ? bool(c.null[size_t(r)]) : bool(cc.missing[size_t(r)]);
        bool ok = false;
        switch (cc.op) {
        case FilterOp::IsNull: ok = isNull; break;
        case FilterOp::IsNotNull: ok = !isNull; break;
        // Compares the text the cell shows, so a null row passes when its shown text is in the
        // set.
        case FilterOp::InDisplayList: ok = cc.set.contains(displayCacheOf(cc.column)[size_t(r)]); break;
        case FilterOp::Like:
        case FilterOp::NotLike: {
            // Numbers are matched as shown; texts by their stored value.
            const QString &text = c.numeric ? displayCacheOf(cc.column)[size_t(r)] : c.raw[size_t(r)];
            ok = cc.re.match(text).hasMatch() == (cc.op == FilterOp::Like);
            break;
        }
        default:
            // A null never equals or orders against anything, so only NotEqual holds for it.
            if (isNull) {
                ok = cc.op == FilterOp::NotEqual;
                break;
            }
            if (cc.numeric) {
                // Precomputed per row for code words and units, else the cell's number through
                // FilterCompareKey, which is how the bounds were made.
                const double v = cc.values.empty() ? FilterCompareKey(cc.kind, c.num[size_t(r)]) : cc.values[size_t(r)];
                switch (cc.op) {
                case FilterOp::Equal: ok = v == cc.a; break;
                case FilterOp::NotEqual: ok = v != cc.a; break;
                case FilterOp::Less: ok = v < cc.a; break;
                case FilterOp::LessEqual: ok = v <= cc.a; break;
                case FilterOp::Greater: ok = v > cc.a; break;
                case FilterOp::GreaterEqual: ok = v >= cc.a; break;
                case FilterOp::Between: ok = v >= cc.a && v <= cc.b; break;
                // Relative dates: the range is half-open, so the end date itself is excluded.
                default: ok = v >= cc.a && v < cc.b; break; // relative dates
                }
            } else {
                const bool ci = m_filter.caseInsensitive;
                // QString::compare orders by code units, not locale. Case follows the filter's
                // caseInsensitive flag.
                const int cmp = QString::compare(c.raw[size_t(r)], cc.sa, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                switch (cc.op) {
                case FilterOp::Equal: ok = cmp == 0; break;
                case FilterOp::NotEqual: ok = cmp != 0; break;
                case FilterOp::Less: ok = cmp < 0; break;
                case FilterOp::LessEqual: ok = cmp <= 0; break;
                case FilterOp::Greater: ok = cmp > 0; break;
                case FilterOp::GreaterEqual: ok = cmp >= 0; break;
                case FilterOp::Between:
                    ok = cmp >= 0 && QString::compare(c.raw[size_t(r)], cc.sb, ci ? Qt::CaseInsensitive : Qt::CaseSensitive) <= 0;
                    break;
                default: ok = false; break;
                }
            }
        }
        if (!ok)
            return false;
    }
    return true;
}

// ---- rebuild ----------------------------------------------------------------------------------------------

void GridViewData::Rebuild() {
    // Fields are resolved again, in case the data set's fields changed since the columns were
    // added.
    resolveFields();
    m_order.clear();
    m_groups.clear();
    m_topGroups.clear();
    m_leafOfPos.clear();
    // One summary per column, null until computed.
    m_footer.assign(size_t(ColumnCount()), QVariant());
    const int n = (m_ds && m_ds->Active()) ? m_ds->RecordCount() : 0;
    m_total = n;
    // -1 marks a data row the filter drops. Those that pass get their position below.
    m_posOfRow.assign(size_t(n), -1);
    // Cleared before the early return, so a data set with no rows also counts as built.
    m_dirty = false;
    if (n == 0)
        return;

    // The numbers the filter, the order and the summaries read, in one pass over the rows.
    {
        // May hold -1 for a filter name that matches no column, which prefetchNumbers skips.
        std::vector<int> needed = GroupedColumns();
        for (int c : SortedColumns())
            needed.push_back(c);
        if (m_filter.active)
            for (const FilterCondition &fc : m_filter.conditions)
                needed.push_back(ColumnIndex(fc.column));
        for (int ci = 0; ci < ColumnCount(); ++ci)
            if (Column(ci).footerKind != SummaryKind::None || Column(ci).groupKind != SummaryKind::None)
                needed.push_back(ci);
        prefetchNumbers(needed);
    }

    // Filter. A value kept as text (by a run that did not read it) is read as the column's are,
    // in the condition's unit where it has one.
    auto conditionNumber = [this](int column, const QVariant &v, bool date, QString &unit) {
        QVariant read;
        QString typed;
        if (v.typeId() == QMetaType::QString && ReadFilterValue(column, v.toString(), read, nullptr, &typed)) {
            double x = read.toDouble();
            if (!typed.isEmpty() && unit.isEmpty())
                unit = typed;
            else if (!typed.isEmpty() && typed != unit && Column(column).units)
                Column(column).units.convert(typed, unit, read.toDouble(), x);
            return x;
        }
        return toNumber(v, date);
    };
    d->compiled.clear();
    if (m_filter.active) {
        for (const FilterCondition &fc : m_filter.conditions) {
            CompiledCondition cc;
            // A condition naming no column is dropped here and never compiled.
            cc.column = ColumnIndex(fc.column);
            cc.op = fc.op;
            if (cc.column < 0)
                continue;
            // Taken from the cache, so date and time columns count as numeric.
            cc.numeric = cacheOf(cc.column).numeric;
            const bool date = IsDateColumn(cc.column);
            const GridColumn &col = Column(cc.column);
            if (cc.op == FilterOp::IsNull || cc.op == FilterOp::IsNotNull)
                cc.missing = blankRows(cc.column);
            else if (cc.op == FilterOp::Like || cc.op == FilterOp::NotLike)
                cc.re = likePattern(fc.value.toString(), m_filter.caseInsensitive);
            else if (cc.op == FilterOp::InDisplayList)
                cc.set = QSet<QString>(fc.values.begin(), fc.values.end());
            else if (relativeRange(cc.op, cc.a, cc.b)) {
                if (!date) {
                    cc.numeric = false; // relative dates on a non-date column match nothing
                    cc.op = FilterOp::IsNull;
                    cc.column = cc.column;
                }
                cc.kind = GridValueKind::Date;
            } else if (cc.numeric) {
                // Compared as the cells show the values: a column of dates by the day, one of
                // words by their places in its list, numbers typed with a unit in that unit.
                cc.kind = ValueKind(cc.column);
                QString unit = fc.unit;
                const double a = conditionNumber(cc.column, fc.value, date, unit);
                const double b = conditionNumber(cc.column, fc.value2, date, unit);
                // With code words, the bounds become the places of their codes, and each row
                // compares by its word's place.
                if (!col.codeWords.empty()) {
                    cc.a = col.codeWords.PlaceOfCode(a);
                    cc.b = col.codeWords.PlaceOfCode(b);
                    codePlaces(cc.column, cc.values, cc.missing);
                } else if (!unit.isEmpty() && col.units) {
                    cc.a = a;
                    cc.b = b;
                    valuesInUnit(cc.column, unit, cc.values, cc.missing);
                } else {
                    // Plain values go through the same FilterCompareKey rowPasses applies to each
                    // cell.
                    cc.a = FilterCompareKey(cc.kind, a);
                    cc.b = FilterCompareKey(cc.kind, b);
                }
                // Bounds the wrong way round name the same range.
                if (cc.op == FilterOp::Between && cc.a > cc.b)
                    std::swap(cc.a, cc.b);
            } else {
                cc.sa = fc.value.toString();
                cc.sb = fc.value2.toString();
                // The same case rule as rowPasses decides whether the text bounds are the wrong
                // way round.
                if (cc.op == FilterOp::Between &&
                    QString::compare(cc.sa, cc.sb, m_filter.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) > 0)
                    std::swap(cc.sa, cc.sb);
            }
            d->compiled.push_back(std::move(cc));
        }
    }
    m_order.reserve(size_t(n));
    // With no compiled conditions every row is kept. Rows that pass stay in data order for now.
    for (int r = 0; r < n; ++r)
        if (d->compiled.empty() || rowPasses(r))
            m_order.push_back(r);

    // Sort: grouped columns first, then the sorted ones. Each key is made once, as a code per
    // row whose unsigned order is the value's order, and the rows are sorted by one stable
    // pass per key from the last key to the first.
    const std::vector<int> grouped = GroupedColumns();
    // A grouped column with a group key sorts first by the key, then by its values.
    std::vector<std::vector<qint64>> groupKeyOf(grouped.size());
    // A copy of the values' nulls, so group keys sort nulls as the values do.
    std::vector<std::vector<char>> groupKeyNull(grouped.size());
    struct Key {
        // Which key to sort by: the column's values, or -1 for the group key at the level below.
        int column;          // its values, or -1: a group key below
        size_t group;        // the group key's level
        bool desc;
    };
    std::vector<Key> keys;
    for (size_t gi = 0; gi < grouped.size(); ++gi) {
        const int g = grouped[gi];
        const bool desc = Column(g).sortOrder == SortOrder::Descending;
        if (Column(g).groupKey) {
            const Cache &values = cacheOf(g);
            groupKeyNull[gi] = values.null;
            // Null rows hold the lowest key; their nulls flag places them in any case.
            groupKeyOf[gi].assign(size_t(n), std::numeric_limits<qint64>::min());
            const int field = Column(g).fieldIndex;
            for (int r = 0; r < n; ++r)
                if (!values.null[size_t(r)])
                    groupKeyOf[gi][size_t(r)] = Column(g).groupKey(m_ds->ValueAt(r, field));
            // The group key sorts before the column's own values, which then order rows inside
            // each key.
            keys.push_back({-1, gi, desc});
        }
        // A grouped column sorts by its values in its own direction, before every sorted column.
        keys.push_back({g, 0, desc});
    }
    for (int s : SortedColumns())
        keys.push_back({s, 0, Column(s).sortOrder == SortOrder::Descending});
    if (!keys.empty() && m_order.size() > 1) {
        SortRows rows(m_order);
        // Sorted from the last key to the first, each pass stable. Example: with keys [Country,
        // City], sorting by City and then by Country leaves rows by Country, and by City within
        // each.
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
            if (k->column < 0) {
                const std::vector<qint64> &v = groupKeyOf[k->group];
                rows.sortBy(groupKeyNull[k->group], k->desc,
                            [&v](int r) { return quint64(v[size_t(r)]) ^ (quint64(1) << 63); });
                continue;
            }
            // const_cast so the ranks can be stored in the shared cache.
            Cache &c = const_cast<Cache &>(cacheOf(k->column));
            if (c.numeric) {
                rows.sortBy(c.null, k->desc, [&c](int r) { return numberCode(c.num[size_t(r)]); });
            } else {
                // Made when missing or stale, e.g. after InvalidateRow cleared them.
                if (c.rank.size() != c.raw.size())
                    rankKeys(c);
                rows.sortBy(c.null, k->desc, [&c](int r) { return quint64(c.rank[size_t(r)]); });
            }
        }
        rows.take(m_order);
    }
    for (size_t p = 0; p < m_order.size(); ++p)
        m_posOfRow[size_t(m_order[p])] = int(p);

    // Groups: runs of equal shown text, level by level.
    if (!grouped.empty()) {
        // -1 until the leaf group covering a position fills it.
        m_leafOfPos.assign(m_order.size(), -1);
        std::vector<const std::vector<QString> *> disp;
        for (int g : grouped)
            disp.push_back(&groupTextsOf(g));
        // Splits positions [first,last) at one level into runs, appends a GridGroup for each, and
        // recurses into each run for the next level. A run at the last level fills m_leafOfPos.
        std::function<void(int, int, int, int, const QString &)> build = [&](int level, int first, int last, int parent,
                                                                            const QString &path) {
            const std::vector<QString> &texts = *disp[size_t(level)];
            const std::vector<qint64> &gkeys = groupKeyOf[size_t(level)];
            int start = first;
            while (start < last) {
                const QString &t = texts[size_t(m_order[size_t(start)])];
                int end = start + 1;
                // With a group key, a run is rows with equal keys. Otherwise it is rows whose
                // texts are equal ignoring case, with exact equality tried first. Equal texts that
                // the sort left apart form separate groups.
                if (!gkeys.empty()) {
                    const qint64 k = gkeys[size_t(m_order[size_t(start)])];
                    while (end < last && gkeys[size_t(m_order[size_t(end)])] == k)
                        ++end;
                } else {
                    while (end < last && (texts[size_t(m_order[size_t(end)])] == t ||
                                          QString::compare(texts[size_t(m_order[size_t(end)])], t, Qt::CaseInsensitive) == 0))
                        ++end;
                }
                GridGroup grp;
                grp.level = level;
                grp.column = grouped[size_t(level)];
                grp.text = t;
                // The value of the run's first row, at position start.
                grp.value = CellValue(start, grp.column);
                grp.parent = parent;
                grp.first = start;
                grp.last = end;
                // 0x1f separates the texts, so a path names the group by its chain of texts;
                // SetGroupExpanded builds the same path.
                const QString myPath = path + QChar(0x1f) + t;
                // A group stays open if it was opened, or if groups open by default and it was not
                // closed.
                grp.expanded = d->expandedPaths.contains(myPath) ||
                               (d->defaultExpanded && !d->collapsedPaths.contains(myPath));
                // The group's index, known before the push so the parent's child list can name it.
                const int gi = int(m_groups.size());
                if (parent < 0) {
                    grp.indexInParent = int(m_topGroups.size());
                    m_topGroups.push_back(gi);
                } else {
                    grp.indexInParent = int(m_groups[size_t(parent)].children.size());
                    m_groups[size_t(parent)].children.push_back(gi);
                }
                m_groups.push_back(grp);
                if (level + 1 < int(grouped.size()))
                    build(level + 1, start, end, gi, myPath);
                else
                    std::fill(m_leafOfPos.begin() + start, m_leafOfPos.begin() + end, gi);
                start = end;
            }
        };
        build(0, 0, int(m_order.size()), -1, QString());
    }

    // Summaries.
    for (int ci = 0; ci < ColumnCount(); ++ci) {
        const GridColumn &c = Column(ci);
        if (c.footerKind != SummaryKind::None)
            m_footer[size_t(ci)] = ComputeSummary(ci, c.footerKind, 0, RowCount());
        if (c.groupKind != SummaryKind::None)
            for (GridGroup &g : m_groups) {
                g.summaries.resize(size_t(ColumnCount()));
                g.summaries[size_t(ci)] = ComputeSummary(ci, c.groupKind, g.first, g.last);
            }
    }
    for (GridGroup &g : m_groups)
        g.summaries.resize(size_t(ColumnCount()));
}

// Summarizes positions [first,last) of the current order. An empty range passes no rows.
QVariant GridViewData::ComputeSummary(int column, SummaryKind kind, int first, int last) const {
    wantRows();
    if (first >= last)
        return SummaryOfRows(column, kind, nullptr, 0);
    return SummaryOfRows(column, kind, &m_order[size_t(first)], last - first);
}

// Count counts every row given, nulls included. Text columns offer only Min and Max, compared by
// folded key with the first of equal keys kept, and return the stored text. Numbers skip nulls.
// Example: 2, null, 4 give Sum 6, Average 3, Min 2, Max 4 and Count 3.
QVariant GridViewData::SummaryOfRows(int column, SummaryKind kind, const int *rows, int count) const {
    if (kind == SummaryKind::None)
        return {};
    if (kind == SummaryKind::Count)
        return QVariant(count);
    const Cache &c = cacheOf(column);
    if (!c.numeric) {
        if (kind != SummaryKind::Min && kind != SummaryKind::Max)
            return {};
        const std::vector<QString> &keys = foldedKeys(c);
        int best = -1;
        for (int i = 0; i < count; ++i) {
            const int r = rows[i];
            // Rows out of range are skipped, as are nulls.
            if (r < 0 || r >= int(c.null.size()) || c.null[size_t(r)])
                continue;
            if (best < 0 || (kind == SummaryKind::Min ? keys[size_t(r)] < keys[size_t(best)] : keys[size_t(r)] > keys[size_t(best)]))
                best = r;
        }
        return best < 0 ? QVariant() : QVariant(c.raw[size_t(best)]);
    }
    double sum = 0, mn = 0, mx = 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int r = rows[i];
        if (r < 0 || r >= int(c.null.size()) || c.null[size_t(r)])
            continue;
        const double v = c.num[size_t(r)];
        if (n == 0)
            mn = mx = v;
        else {
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        sum += v;
        ++n;
    }
    if (n == 0)
        return kind == SummaryKind::Sum ? QVariant(0.0) : QVariant();
    switch (kind) {
    case SummaryKind::Sum: return sum;
    case SummaryKind::Min: return mn;
    case SummaryKind::Max: return mx;
    case SummaryKind::Average: return sum / n;
    default: return {};
    }
}

// The footer values from the last Rebuild.
QVariant GridViewData::FooterSummary(int column) const {
    wantRows();
    if (column < 0 || column >= int(m_footer.size()))
        return {};
    return m_footer[size_t(column)];
}

// Chooses the format in order: the summary's format, the column's display format, then the
// field's. Dates with no pattern show as long time for a Time field and DateTimeToStr otherwise.
// Count shows as a whole number unless a format is given. A text Min or Max is shown as it is.
QString GridViewData::FormatSummary(const GridColumn &c, SummaryKind kind, const QVariant &v, const QString &format) const {
    if (v.isNull())
        return {};
    const int ci = ColumnIndex(c.name);
    if (kind == SummaryKind::Count)
        return format.isEmpty() ? QString::number(v.toInt()) : FormatFloat(format, v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (ci >= 0 && IsDateColumn(ci)) {
        const QString pattern = !format.isEmpty() ? format : (!c.displayFormat.isEmpty() ? c.displayFormat : QString());
        if (!pattern.isEmpty())
            return FormatDateTime(pattern, v.toDouble());
        const FieldType t = m_ds->Fields(c.fieldIndex)->DataType();
        if (t == FieldType::Time)
            return FormatDateTime(formatSettings().longTimePattern, v.toDouble());
        return DateTimeToStr(v.toDouble());
    }
    if (!format.isEmpty())
        return FormatFloat(format, v.toDouble());
    if (!c.displayFormat.isEmpty())
        return FormatFloat(c.displayFormat, v.toDouble());
    // The field's own display format, as its cells show it.
    if (m_ds && c.fieldIndex >= 0 && !m_ds->Fields(c.fieldIndex)->DisplayFormat().isEmpty())
        return FormatFloat(m_ds->Fields(c.fieldIndex)->DisplayFormat(), v.toDouble());
    return FloatToStr(v.toDouble());
}

// OnGetSummaryText may rewrite the text; it gets null for the group when the summary is the
// footer's.
QString GridViewData::SummaryText(int column, bool footer, const GridGroup *group) const {
    const GridColumn &c = Column(column);
    const SummaryKind kind = footer ? c.footerKind : c.groupKind;
    if (kind == SummaryKind::None)
        return {};
    const QVariant v = footer ? FooterSummary(column) : (group ? group->summaries[size_t(column)] : QVariant());
    QString text = FormatSummary(c, kind, v, footer ? c.footerFormat : c.groupFormat);
    if (OnGetSummaryText)
        OnGetSummaryText(c, kind, v, footer ? nullptr : group, text);
    return text;
}

// Example: caption "City" and group text "Rome" give "City : Rome", where the group caption, if
// set, replaces the caption.
QString GridViewData::GroupRowText(const GridGroup &g) const {
    const GridColumn &c = Column(g.column);
    QString text = (c.groupCaption.isEmpty() ? c.caption : c.groupCaption) + QStringLiteral(" : ") + g.text;
    if (OnGetGroupRowText)
        OnGetGroupRowText(g, text);
    return text;
}

// Builds the group's path from its text up through its parents, matching the path Rebuild made, so
// the choice applies again after the next Rebuild. A path is kept in one set and removed from the
// other.
void GridViewData::SetGroupExpanded(int g, bool expanded) {
    if (g < 0 || g >= GroupCount())
        return;
    QString path;
    for (int x = g; x >= 0; x = m_groups[size_t(x)].parent)
        path.prepend(QChar(0x1f) + m_groups[size_t(x)].text);
    m_groups[size_t(g)].expanded = expanded;
    if (expanded) {
        d->expandedPaths.insert(path);
        d->collapsedPaths.remove(path);
    } else {
        d->collapsedPaths.insert(path);
        d->expandedPaths.remove(path);
    }
}

// Forgets each group's own choice, so every group, including those made by later rebuilds, follows
// the new default.
void GridViewData::SetAllExpanded(bool expanded) {
    d->expandedPaths.clear();
    d->collapsedPaths.clear();
    d->defaultExpanded = expanded;
    for (GridGroup &g : m_groups)
        g.expanded = expanded;
}

} // namespace hv
