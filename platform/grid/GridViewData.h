#pragma once
// The logic of a grid view without a window: its columns and bands, and over a data
// set's current view the rows it shows: filtered by the view's filter, sorted, grouped
// into nested group rows, with footer and group summaries. Widgets and exports read it.
//
// Values are read from the data set once per column and kept until the data changes
// (InvalidateData), so sorting and regrouping a large table does not read it again.

#include "platform/grid/GridTypes.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace hv {

class DataSet;

struct GridGroup {
    int level = 0;
    int column = -1;         // index of the grouped column
    QString text;            // the grouped value as shown
    QVariant value;
    int parent = -1;         // group index, -1 top level
    int first = 0, last = 0; // data positions [first, last)
    std::vector<int> children; // subgroups (empty for the innermost level)
    int indexInParent = 0;
    bool expanded = true;
    std::vector<QVariant> summaries; // one per column: the group summary (null where none)
    int rowCount() const { return last - first; }
};

class GridViewData {
public:
    GridViewData();
    ~GridViewData();
    GridViewData(const GridViewData &) = delete;
    GridViewData &operator=(const GridViewData &) = delete;

    QString name;            // the view's component name ("vwMaster")

    // ---- definition ---------------------------------------------------------------------
    void SetDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_ds; }

    GridBand &AddBand(int id, const QString &caption, bool visible = true);
    std::vector<GridBand> &bands() { return m_bands; }
    const std::vector<GridBand> &bands() const { return m_bands; }
    GridBand *BandById(int id);
    void MoveBand(int from, int to);

    GridColumn &AddColumn(const QString &name, const QString &caption, const QString &fieldName, int bandId = -1);
    int ColumnCount() const { return int(m_columns.size()); }
    GridColumn &Column(int i) { return *m_columns[size_t(i)]; }
    const GridColumn &Column(int i) const { return *m_columns[size_t(i)]; }
    int ColumnIndex(const QString &name) const;       // any case; -1
    GridColumn *ColumnByName(const QString &name);
    GridColumn *ColumnByCaption(const QString &caption);
    void MoveColumn(int from, int to);                // order of the columns list
    // Visible columns in display order: by band order (bands shown), then list order.
    std::vector<int> VisibleColumns() const;
    bool ColumnShown(int i) const;                    // visible and its band (if any) visible

    // ---- options of the view --------------------------------------------------------------
    bool footerVisible = false;
    GroupFootersMode groupFooters = GroupFootersMode::Invisible;
    GridLines gridLines = GridLines::Both;
    bool previewVisible = false;
    QString previewColumn;   // column name whose text shows under each row
    int previewMaxLines = 3;
    bool autoWidth = false;
    bool bandHeaders = true;
    bool columnHeaders = true;
    bool groupByBox = true;
    int mruFilterCount = 10; // recently used filters kept
    bool editing = false;    // data cells of columns that are not read-only are typed into in place
    bool appending = false;  // editing: Down on the last row adds a row
    int headerHeight = 0;    // height of the column header and of the band header; 0: from the font
    // Rows the quick-customisation lists show before they scroll.
    int quickCustomizationMaxColumns = 50;
    int quickCustomizationMaxBands = 20;

    // ---- grouping and sorting -----------------------------------------------------------------
    void GroupBy(int column, int position = -1);      // -1: innermost
    void Ungroup(int column);
    void ClearGrouping();
    std::vector<int> GroupedColumns() const;          // by group index
    void SetSort(int column, SortOrder order, bool keepOthers = false);
    void ClearSorting();
    std::vector<int> SortedColumns() const;           // by sort index (grouped ones excluded)

    // ---- filter ---------------------------------------------------------------------------------
    const GridFilter &Filter() const { return m_filter; }
    // Sets the filter; remember adds it to the recently used filters.
    void SetFilter(const GridFilter &f, bool remember = true);
    void ClearFilter() { SetFilter(GridFilter(), false); }
    // A column's value-list filter (what the drop-down of a column sets): replaces the
    // column's conditions; an empty list removes them. Remembers the values in the column.
    void SetColumnFilter(int column, const QStringList &displayValues);
    void SetColumnCondition(int column, const FilterCondition &c);  // replaces the column's conditions
    void RemoveColumnFilter(int column);
    QString FilterText() const { return FilterText(m_filter); }
    QString FilterText(const GridFilter &f) const;    // "[Sport] = 'Run' and [Date] is Today"
    std::vector<GridFilter> &mruFilters() { return m_mruFilters; }
    void ClearMRUFilters();                           // the view's list and every column's
    // Distinct shown texts of a column over the unfiltered rows, sorted by value.
    QStringList DistinctDisplayValues(int column, int limit = 1000);

    // ---- results ------------------------------------------------------------------------------------
    // Recomputes everything from the data set (reads the columns it needs once).
    void Rebuild();
    // Forget the values read (the data changed); the next Rebuild reads again.
    void InvalidateData();
    void InvalidateRow(int dataRow);                  // one row's values changed
    bool NeedsRebuild() const { return m_dirty; }
    // Counts the invalidations of values read, so views can tell their own caches are stale.
    quint64 DataGeneration() const { return m_generation; }
    void MarkDirty() { m_dirty = true; }

    int RowCount() const { wantRows(); return int(m_order.size()); }         // data rows passing the filter
    int DataRowAt(int position) const { wantRows(); return m_order[size_t(position)]; } // data set view row
    const std::vector<int> &Order() const { wantRows(); return m_order; }                // data rows by position
    int PositionOfDataRow(int dataRow) const;                    // -1: filtered out
    int TotalDataRows() const { wantRows(); return m_total; }

    int GroupCount() const { wantRows(); return int(m_groups.size()); }
    GridGroup &Group(int g) { wantRows(); return m_groups[size_t(g)]; }
    const GridGroup &Group(int g) const { wantRows(); return m_groups[size_t(g)]; }
    const std::vector<int> &TopGroups() const { wantRows(); return m_topGroups; }
    int LeafGroupOf(int position) const;              // -1 when not grouped
    void SetGroupExpanded(int g, bool expanded);    // kept across rebuilds by the groups' texts
    void SetAllExpanded(bool expanded);              // also the state of groups made later

    QVariant FooterSummary(int column) const;         // null where none
    QVariant ComputeSummary(int column, SummaryKind kind, int first, int last) const;  // positions
    QVariant SummaryOfRows(int column, SummaryKind kind, const int *dataRows, int count) const;
    QString SummaryText(int column, bool footer, const GridGroup *group) const;
    QString GroupRowText(const GridGroup &g) const;   // "Sport : Run" (OnGetGroupRowText may rewrite it)

    QVariant CellValue(int position, int column) const;
    QString CellText(int position, int column) const;      // what the cell shows (password masked)
    QString CellTextOfDataRow(int dataRow, int column, bool applyCallback = true) const;
    // What a reader takes from the cell: the words of a picture column's picture, else the
    // cell's text. Tooltips and exports use it.
    QString ShownTextOfDataRow(int dataRow, int column) const;
    QString PreviewText(int position) const;
    int PreviewLineCount(int position) const;              // lines of PreviewText, 0 when empty

    // Formats a summary value: the format (FormatFloat pattern, or FormatDateTime for
    // date-time values of time columns), else the column's own display.
    QString FormatSummary(const GridColumn &c, SummaryKind kind, const QVariant &v, const QString &format) const;

    // ---- callbacks ------------------------------------------------------------------------------------
    // Rewrites a summary's text; group is null for the footer.
    std::function<void(const GridColumn &column, SummaryKind kind, const QVariant &value, const GridGroup *group,
                       QString &text)> OnGetSummaryText;
    // Colours of a data row's cell (background and text are preset to the view's).
    std::function<void(int dataRow, const GridColumn &column, QColor &background, QColor &text)> OnGetContentStyle;
    // Rewrites the text of a group row (preset to "Caption : value").
    std::function<void(const GridGroup &group, QString &text)> OnGetGroupRowText;
    // Extra entries of a column's filter list (texts), and what choosing one does.
    std::function<QStringList(const GridColumn &column)> OnGetFilterValues;
    std::function<bool(GridColumn &column, const QString &entry)> OnFilterValueChosen;

    // A view that makes its rows later (GridView::RefreshWhenShown) sets AMake while it waits:
    // the first read of the rows, groups or summaries calls it. Null: the rows are made.
    void WaitForRows(std::function<void()> AMake) { m_makeRows = std::move(AMake); }

    bool IsNumericColumn(int column) const;
    bool IsDateColumn(int column) const;
    bool IsTextColumn(int column) const;

    // ---- filter values ------------------------------------------------------------------------------
    // What the column's values are: its valueKind, or else what its display format, its
    // editor and its field show.
    GridValueKind ValueKind(int column) const;
    // A filter value typed for the column, read as the column shows its values: a date as the
    // date fields read one, a time or a duration as the time fields do, a number alone or with
    // a unit the cells show after it; any text on a text column. False, with the reason in
    // words, when the text is none of these.
    // A column of words (codeWords) reads one of its words, whole in any case, as the code it
    // stands for. A unit is given in unit only where the column converts units (GridColumn::units).
    bool ReadFilterValue(int column, const QString &text, QVariant &value, QString *refusal = nullptr,
                         QString *unit = nullptr) const;
    // A filter value as the column shows it (a date with the year's four digits, a code as its
    // word), followed by the unit it was typed in; read back, it is the same value.
    QString FilterValueText(int column, const QVariant &value, const QString &unit = QString()) const;
    // A condition as a column of words reads it: an equality with a code that shows no word (one
    // kept from before the column read its words: a saved view's "Intensity equals 0") is the
    // cells that show nothing, "is blank" or "is not blank"; any other condition as it is.
    FilterCondition ConditionByWords(const FilterCondition &c) const;
    // The words the column's cells show after their numbers ("km", "%"), each once.
    QStringList ShownUnits(int column) const;
    // The units a value typed for the column may take: those its cells show, then the others
    // it converts into.
    QStringList TypedUnits(int column) const;

    struct Cache;

private:
    struct Impl;
    const Cache &cacheOf(int column) const;
    void prefetchNumbers(const std::vector<int> &columns) const;
    int previewIndex() const;
    const std::vector<QString> &displayCacheOf(int column) const;
    const std::vector<QString> &groupTextsOf(int column) const;
    bool rowPasses(int dataRow) const;
    // What a filter compares, row by row: the rows whose cells show nothing; the places of the
    // rows' words in the column's list (none: a word not listed); the rows' numbers in a unit
    // (none: a row whose unit does not convert into it).
    std::vector<char> blankRows(int column) const;
    void codePlaces(int column, std::vector<double> &places, std::vector<char> &none) const;
    void valuesInUnit(int column, const QString &unit, std::vector<double> &inUnit, std::vector<char> &none) const;
    void resolveFields();
    void rememberFilter(const GridFilter &f);
    GridFilter filterWithout(int column) const;   // the filter less the column's conditions

    DataSet *m_ds = nullptr;
    std::vector<GridBand> m_bands;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    GridFilter m_filter;
    std::vector<GridFilter> m_mruFilters;

    std::vector<int> m_order;
    std::vector<int> m_posOfRow;
    std::vector<int> m_leafOfPos;
    std::vector<GridGroup> m_groups;
    std::vector<int> m_topGroups;
    std::vector<QVariant> m_footer;
    int m_total = 0;
    bool m_dirty = true;
    quint64 m_generation = 0;
    std::unique_ptr<Impl> d;
    std::function<void()> m_makeRows;
    void wantRows() const {
        if (m_makeRows) {
            // A copy: making the rows clears the member while it runs.
            const std::function<void()> make = m_makeRows;
            make();
        }
    }
};

} // namespace hv
