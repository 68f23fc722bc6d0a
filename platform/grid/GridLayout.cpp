/*
 * Writes a grid view's layout as a compact JSON object tagged version 1, and applies such a
 * document back to a view. Filter conditions go through conditionToJson and conditionFromJson.
 * Loading sets band state, then column state and order, then renumbers grouping and sorting, then
 * replaces the filter. The registry pair stores that text under a fixed value name of a key.
 */
#include "platform/grid/GridLayout.h"

#include "platform/grid/GridViewData.h"
#include "platform/registry/Registry.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace hv {

const QString GridLayoutValueName = QStringLiteral("Layout");

namespace {

// sortFromName turns any name other than "asc" or "desc", a missing one included, into None. So a
// column loaded without "sort" loses its sort.
const char *sortName(SortOrder o) {
    return o == SortOrder::Ascending ? "asc" : (o == SortOrder::Descending ? "desc" : "none");
}
SortOrder sortFromName(const QString &s) {
    if (s == QLatin1String("asc"))
        return SortOrder::Ascending;
    if (s == QLatin1String("desc"))
        return SortOrder::Descending;
    return SortOrder::None;
}

// Null values and empty lists or units are left out, and conditionFromJson reads what is missing
// as null or empty again.
QJsonObject conditionToJson(const FilterCondition &c) {
    QJsonObject o;
    o["column"] = c.column;
    o["op"] = FilterOpName(c.op);
    if (!c.value.isNull())
        o["value"] = QJsonValue::fromVariant(c.value);
    if (!c.value2.isNull())
        o["value2"] = QJsonValue::fromVariant(c.value2);
    if (!c.values.isEmpty())
        o["values"] = QJsonArray::fromStringList(c.values);
    if (!c.unit.isEmpty())
        o["unit"] = c.unit;
    return o;
}

// A condition without a column or with an op name FilterOpName does not know is refused, and the
// loader drops it. The values are appended, so the caller passes a fresh condition.
bool conditionFromJson(const QJsonObject &o, FilterCondition &c) {
    c.column = o.value("column").toString();
    if (c.column.isEmpty() || !FilterOpFromName(o.value("op").toString(), c.op))
        return false;
    if (o.contains("value"))
        c.value = o.value("value").toVariant();
    if (o.contains("value2"))
        c.value2 = o.value("value2").toVariant();
    for (const QJsonValue &v : o.value("values").toArray())
        c.values << v.toString();
    c.unit = o.value("unit").toString();
    return true;
}

// Puts the named items, in the given order, into the places those items occupy now;
// the others keep their places.
template <typename T, typename NameOf>
void reorder(std::vector<T> &items, const QStringList &savedOrder, NameOf nameOf) {
    // Example: items [A,B,C,D] with savedOrder [C,A] gives places [0,2] and picks [2,0], so A's
    // slot gets C and C's slot gets A. The result is [C,B,A,D], and B and D stay where they were.
    std::vector<size_t> places;
    std::vector<size_t> picks;
    for (size_t i = 0; i < items.size(); ++i)
        if (savedOrder.contains(nameOf(items[i]), Qt::CaseInsensitive))
            places.push_back(i);
    // Names compare in any case. Each saved name takes the first item of that name not yet picked,
    // and a saved name with no item picks nothing.
    for (const QString &n : savedOrder)
        for (size_t i = 0; i < items.size(); ++i)
            if (nameOf(items[i]).compare(n, Qt::CaseInsensitive) == 0 &&
                std::find(picks.begin(), picks.end(), i) == picks.end()) {
                picks.push_back(i);
                break;
            }
    std::vector<T> moved;
    for (size_t p : picks)
        moved.push_back(std::move(items[p]));
    for (size_t k = 0; k < places.size() && k < moved.size(); ++k)
        items[places[k]] = std::move(moved[k]);
}

} // namespace

QByteArray SaveGridLayout(const GridViewData &view, int options) {
    QJsonObject root;
    // The loader refuses any document whose version is not 1.
    root["version"] = 1;
    root["view"] = view.name;
    QJsonArray bands;
    for (const GridBand &b : view.bands()) {
        QJsonObject o;
        o["id"] = b.id;
        o["visible"] = b.visible;
        bands.append(o);
    }
    root["bands"] = bands;
    QJsonArray cols;
    for (int i = 0; i < view.ColumnCount(); ++i) {
        const GridColumn &c = view.Column(i);
        QJsonObject o;
        o["name"] = c.name;
        o["visible"] = c.visible;
        o["width"] = c.width;
        o["band"] = c.bandId;
        o["sort"] = sortName(c.sortOrder);
        o["sortIndex"] = c.sortIndex;
        o["groupIndex"] = c.groupIndex;
        // Summaries are written only with gloSummaries, and the loader reads them only when
        // "footerKind" is present.
        if (options & gloSummaries) {
            o["footerKind"] = SummaryKindName(c.footerKind);
            o["footerFormat"] = c.footerFormat;
            o["groupKind"] = SummaryKindName(c.groupKind);
            o["groupFormat"] = c.groupFormat;
        }
        cols.append(o);
    }
    root["columns"] = cols;
    if (options & gloFilter) {
        const GridFilter &f = view.Filter();
        QJsonObject fo;
        fo["active"] = f.active;
        fo["caseInsensitive"] = f.caseInsensitive;
        QJsonArray conds;
        for (const FilterCondition &c : f.conditions)
            conds.append(conditionToJson(c));
        fo["conditions"] = conds;
        root["filter"] = fo;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool LoadGridLayout(GridViewData &view, const QByteArray &json, int options) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Parse errors, a non-object document and a wrong version return false before anything in the
    // view is touched.
    if (err.error != QJsonParseError::NoError || !doc.isObject() || doc.object().value("version").toInt() != 1)
        return false;
    const QJsonObject root = doc.object();

    // Bands: visibility and order.
    QStringList bandOrder;
    for (const QJsonValue &v : root.value("bands").toArray()) {
        const QJsonObject o = v.toObject();
        // A band id the view lacks, or a missing id (read as -1 here), is skipped. A missing
        // "visible" keeps the band's current visibility.
        if (GridBand *b = view.BandById(o.value("id").toInt(-1))) {
            b->visible = o.value("visible").toBool(b->visible);
            bandOrder << QString::number(b->id);
        }
    }
    // Bands are matched by their id written as a number, since reorder compares names.
    reorder(view.bands(), bandOrder, [](const GridBand &b) { return QString::number(b.id); });

    // Columns: state first, then order.
    QStringList colOrder;
    for (const QJsonValue &v : root.value("columns").toArray()) {
        const QJsonObject o = v.toObject();
        GridColumn *c = view.ColumnByName(o.value("name").toString());
        if (!c)
            continue;
        colOrder << c->name;
        c->visible = o.value("visible").toBool(c->visible);
        // A width below 1 is raised to 1; a missing width keeps the current one.
        c->width = std::max(1, o.value("width").toInt(c->width));
        c->bandId = o.value("band").toInt(c->bandId);
        c->sortOrder = sortFromName(o.value("sort").toString());
        // An unsorted column gets sortIndex -1, whatever was stored, and a missing groupIndex
        // reads as -1.
        c->sortIndex = c->sortOrder == SortOrder::None ? -1 : o.value("sortIndex").toInt(-1);
        c->groupIndex = o.value("groupIndex").toInt(-1);
        if ((options & gloSummaries) && o.contains("footerKind")) {
            c->footerKind = SummaryKindFromName(o.value("footerKind").toString());
            c->footerFormat = o.value("footerFormat").toString();
            c->groupKind = SummaryKindFromName(o.value("groupKind").toString());
            c->groupFormat = o.value("groupFormat").toString();
        }
    }
    // Reorder through the view's own move so its caches stay right.
    {
        std::vector<QString> names;
        for (int i = 0; i < view.ColumnCount(); ++i)
            names.push_back(view.Column(i).name);
        reorder(names, colOrder, [](const QString &n) { return n; });
        // Targets are walked from the left, so every position before the target already holds its
        // wanted name when each MoveColumn is made.
        for (int target = 0; target < int(names.size()); ++target) {
            const int from = view.ColumnIndex(names[size_t(target)]);
            if (from != target)
                view.MoveColumn(from, target);
        }
    }
    // Renumber grouping and sorting densely (stored indexes may have gaps).
    {
        std::vector<int> g = view.GroupedColumns();
        for (size_t i = 0; i < g.size(); ++i)
            view.Column(g[i]).groupIndex = int(i);
        std::vector<int> s;
        for (int i = 0; i < view.ColumnCount(); ++i)
            if (view.Column(i).sortOrder != SortOrder::None)
                s.push_back(i);
        // Stored indexes such as 2 and 5 become 0 and 1. stable_sort keeps equal indexes in column
        // order, and a sorted column stored without an index (-1) comes first.
        std::stable_sort(s.begin(), s.end(), [&](int a, int b) { return view.Column(a).sortIndex < view.Column(b).sortIndex; });
        for (size_t i = 0; i < s.size(); ++i)
            view.Column(s[i]).sortIndex = int(i);
    }

    if ((options & gloFilter) && root.contains("filter")) {
        const QJsonObject fo = root.value("filter").toObject();
        GridFilter f;
        // A missing "active" or "caseInsensitive" reads as true. The whole filter is replaced, and
        // conditions that do not read are left out.
        f.active = fo.value("active").toBool(true);
        f.caseInsensitive = fo.value("caseInsensitive").toBool(true);
        for (const QJsonValue &v : fo.value("conditions").toArray()) {
            FilterCondition c;
            if (conditionFromJson(v.toObject(), c))
                f.conditions.push_back(c);
        }
        view.SetFilter(f, false);
    }
    // Marked dirty after every document that passes the version check, even one that matched
    // nothing in the view.
    view.MarkDirty();
    return true;
}

bool SaveGridLayoutToRegistry(const GridViewData &view, const QString &key, int options) {
    Registry r;
    // The old key and everything under it are removed before the write, so a write that then fails
    // leaves no layout stored.
    if (r.KeyExists(key))
        r.DeleteKey(key);
    if (!r.OpenKey(key, true))
        return false;
    try {
        // Registry errors surface as ERegistryException and are turned into false.
        r.WriteString(GridLayoutValueName, QString::fromUtf8(SaveGridLayout(view, options)));
    } catch (const ERegistryException &) {
        return false;
    }
    return true;
}

bool LoadGridLayoutFromRegistry(GridViewData &view, const QString &key, int options) {
    Registry r;
    // Opened read-only. A missing key or value gives false, otherwise the result of
    // LoadGridLayout.
    if (!r.OpenKeyReadOnly(key) || !r.ValueExists(GridLayoutValueName))
        return false;
    try {
        return LoadGridLayout(view, r.ReadString(GridLayoutValueName).toUtf8(), options);
    } catch (const ERegistryException &) {
        return false;
    }
}

} // namespace hv
