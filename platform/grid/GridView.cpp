#include "platform/grid/GridView.h"

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include <QStackedLayout>

namespace hv {

// ---- base view ----------------------------------------------------------------------------------------

GridView::GridView(QWidget *parent) : QWidget(parent) {}

GridView::~GridView() {
    disconnect(m_c1);
    disconnect(m_c2);
    disconnect(m_c3);
}

void GridView::SetDataSet(DataSet *ds) {
    disconnect(m_c1);
    disconnect(m_c2);
    disconnect(m_c3);
    m_ds = ds;
    m_data.SetDataSet(ds);
    if (ds) {
        m_c1 = connect(ds, &DataSet::dataChanged, this, [this] { RefreshData(); });
        m_c2 = connect(ds, &DataSet::recordChanged, this, [this](int r) { onDataSetRecordChanged(r); });
        m_c3 = connect(ds, &DataSet::scrolled, this, [this](int r) {
            if (!m_syncing)
                onDataSetScrolled(r);
        });
    }
    Refresh();
}

void GridView::SetStyle(const GridStyle &s) {
    m_style = s;
    update();
}

void GridView::RefreshData() {
    m_data.InvalidateData();
    if (Updating())
        m_pendingRefresh = true;
    else
        Refresh();
}

void GridView::onDataSetRecordChanged(int viewRow) {
    m_data.InvalidateRow(viewRow);
    if (Updating())
        m_pendingRefresh = true;
    else
        Refresh();
}

bool GridView::refreshWaitsForShow() {
    if (!m_refreshWhenShown || m_refreshedOnce || isVisible())
        return false;
    m_refreshWaiting = true;
    m_data.WaitForRows([this] { catchUp(); });
    return true;
}

void GridView::catchUp() {
    if (!m_refreshWaiting)
        return;
    m_refreshWaiting = false;
    m_refreshedOnce = true;
    m_data.WaitForRows(nullptr);
    Refresh();
}

void GridView::PrepareRows() {
    if (!m_refreshWaiting)
        return;
    catchUp();
    if (!isVisible())
        layOutHidden();
}

void GridView::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    catchUp();
}

void GridView::BeginUpdate() { ++m_updateCount; }

void GridView::EndUpdate() {
    if (m_updateCount > 0 && --m_updateCount == 0) {
        m_pendingRefresh = false;
        Refresh();
    }
}

void GridView::moveCursorTo(int dataRow) {
    DataSet *ds = m_data.dataSet();
    if (!ds || !ds->Active() || dataRow < 0 || dataRow >= ds->RecordCount() || ds->RecNo() == dataRow + 1)
        return;
    if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
        return; // a pending edit is the owner's to post or cancel
    m_syncing = true;
    try {
        ds->SetRecNo(dataRow + 1);
    } catch (...) {
        m_syncing = false;
        throw;
    }
    m_syncing = false;
    emit focusedRowChanged(dataRow);
}

bool GridView::CellEditable(int column) const {
    if (!m_data.editing || column < 0 || column >= m_data.ColumnCount())
        return false;
    const GridColumn &c = m_data.Column(column);
    DataSet *ds = m_data.dataSet();
    return !c.readOnly && c.fieldIndex >= 0 && ds && !ds->Fields(c.fieldIndex)->IsCalculated();
}

bool GridView::SetCellText(int dataRow, int column, const QString &text) {
    if (!CellEditable(column))
        return false;
    const GridColumn &c = m_data.Column(column);
    QString value = text;
    if (c.OnSetText)
        c.OnSetText(c, value);
    return writeCell(dataRow, column, value, true);
}

bool GridView::SetCellValue(int dataRow, int column, const QVariant &value) {
    return writeCell(dataRow, column, value, false);
}

bool GridView::writeCell(int dataRow, int column, const QVariant &value, bool asText) {
    DataSet *ds = m_data.dataSet();
    if (!CellEditable(column) || !ds->Active() || dataRow < 0 || dataRow >= ds->RecordCount())
        return false;
    const GridColumn &c = m_data.Column(column);
    const int field = c.fieldIndex;
    const auto changed = c.OnEditValueChanged;
    try {
        if (ds->RecNo() != dataRow + 1) {
            const bool was = m_syncing;
            m_syncing = true;
            struct TRestore { bool &flag; bool was; ~TRestore() { flag = was; } } restore{m_syncing, was};
            ds->SetRecNo(dataRow + 1);
        }
        // A row added empty becomes a real one with its first value.
        if (m_untouched >= 0 && ds->GetBookmark() == m_untouched)
            m_untouched = -1;
        ds->Edit();
        if (asText)
            ds->Fields(field)->SetAsString(value.toString());
        else
            ds->Fields(field)->SetValue(value);
        ds->Post();
    } catch (const std::exception &e) {
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        const QString message = QString::fromUtf8(e.what());
        if (OnEditError)
            OnEditError(message);
        else
            qWarning("%s", qPrintable(message));
        return false;
    }
    if (changed && column < m_data.ColumnCount())
        changed(m_data.Column(column), dataRow, value);
    return true;
}

namespace {

QString datePatternFor(const GridViewData &d, const GridColumn &c) {
    if (!c.displayFormat.isEmpty())
        return c.displayFormat;
    const Field *f = d.dataSet()->Fields(c.fieldIndex);
    if (!f->DisplayFormat().isEmpty())
        return f->DisplayFormat();
    const FieldType t = f->DataType();
    if (t == FieldType::Time)
        return formatSettings().longTimePattern;
    if (t == FieldType::Date)
        return formatSettings().shortDatePattern;
    return formatSettings().shortDatePattern + ' ' + formatSettings().longTimePattern;
}

// A cell's text as a file takes it: a line break at its end shows nothing in the cell.
QString exportText(QString text) {
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

ExportCell exportCell(const GridViewData &d, int dataRow, int col) {
    const GridColumn &c = d.Column(col);
    if (c.password)
        return ExportCell();
    // A picture's words, not the value it is drawn from.
    if (c.OnGetPicture)
        return ExportCell::fromText(exportText(d.ShownTextOfDataRow(dataRow, col)));
    if (c.fieldIndex < 0 || !d.dataSet())
        return ExportCell::fromText(exportText(d.CellTextOfDataRow(dataRow, col)));
    const QString text = exportText(d.CellTextOfDataRow(dataRow, col));
    const QVariant v = d.dataSet()->ValueAt(dataRow, c.fieldIndex);
    if (v.isNull() || text != d.CellTextOfDataRow(dataRow, col, false))
        return ExportCell::fromText(text);
    if (d.IsDateColumn(col))
        return ExportCell::fromDateTime(v.toDouble(), text, SpreadsheetDateFormat(datePatternFor(d, c)));
    const FieldType t = d.dataSet()->Fields(c.fieldIndex)->DataType();
    if (d.IsNumericColumn(col) && t != FieldType::Boolean) {
        const QString fmt = !c.displayFormat.isEmpty() ? c.displayFormat : d.dataSet()->Fields(c.fieldIndex)->DisplayFormat();
        return ExportCell::fromNumber(v.toDouble(), text, SpreadsheetNumberFormat(fmt));
    }
    return ExportCell::fromText(text);
}

ExportCell summaryCell(const GridViewData &d, int col, bool footer, const GridGroup *g) {
    const GridColumn &c = d.Column(col);
    const SummaryKind kind = footer ? c.footerKind : c.groupKind;
    if (kind == SummaryKind::None)
        return {};
    const QVariant v = footer ? d.FooterSummary(col) : g->summaries[size_t(col)];
    const QString text = d.SummaryText(col, footer, g);
    const QString plain = d.FormatSummary(c, kind, v, footer ? c.footerFormat : c.groupFormat);
    if (v.isNull() || text != plain || v.typeId() == QMetaType::QString || (kind != SummaryKind::Count && d.IsDateColumn(col)))
        return ExportCell::fromText(text);
    return ExportCell::fromNumber(v.toDouble(), text, SpreadsheetNumberFormat(footer ? c.footerFormat : c.groupFormat));
}

} // namespace

ExportTable GridView::BuildExportTable(ExportRows rows, bool expandGroups) {
    if (expandGroups) {
        m_data.SetAllExpanded(true);
        Refresh();
    }
    if (m_data.NeedsRebuild())
        m_data.Rebuild();
    const GridViewData &d = m_data;
    ExportTable t;
    t.name = d.name;
    std::vector<int> cols = d.VisibleColumns();
    // The preview under each row (a memo such as the comment) is a column of the file.
    const int preview = d.previewVisible ? d.ColumnIndex(d.previewColumn) : -1;
    if (preview >= 0 && std::find(cols.begin(), cols.end(), preview) == cols.end())
        cols.push_back(preview);
    for (int c : cols) {
        t.columnNames << d.Column(c).name;
        t.captions << d.Column(c).caption;
        t.widths.push_back(d.Column(c).width);
    }
    auto dataRow = [&](int position) {
        ExportRow r;
        const int dr = d.DataRowAt(position);
        for (int c : cols)
            r.cells.push_back(exportCell(d, dr, c));
        t.rows.push_back(std::move(r));
    };
    auto summaryRow = [&](bool footer, const GridGroup *g) {
        ExportRow r;
        r.type = footer ? ExportRow::Footer : ExportRow::GroupFooter;
        r.level = g ? g->level : 0;
        bool any = false;
        for (int c : cols) {
            r.cells.push_back(summaryCell(d, c, footer, g));
            any |= r.cells.back().kind != ExportCell::Empty;
        }
        if (any)
            t.rows.push_back(std::move(r));
    };

    if (rows == ExportRows::Selected) {
        std::vector<int> sel = SelectedDataRows();
        std::vector<int> positions;
        for (int dr : sel) {
            const int p = d.PositionOfDataRow(dr);
            if (p >= 0)
                positions.push_back(p);
        }
        std::sort(positions.begin(), positions.end());
        for (int p : positions)
            dataRow(p);
    } else if (d.GroupCount() == 0) {
        for (int p = 0; p < d.RowCount(); ++p)
            dataRow(p);
    } else {
        const bool all = rows == ExportRows::All;
        std::function<void(int)> group = [&](int gi) {
            const GridGroup &g = d.Group(gi);
            ExportRow gr;
            gr.type = ExportRow::Group;
            gr.level = g.level;
            gr.groupText = d.GroupRowText(g);
            t.rows.push_back(gr);
            if (all || g.expanded) {
                if (g.children.empty())
                    for (int p = g.first; p < g.last; ++p)
                        dataRow(p);
                for (int c : g.children)
                    group(c);
            }
            if (d.groupFooters == GroupFootersMode::AlwaysVisible ||
                (d.groupFooters == GroupFootersMode::VisibleWhenExpanded && (all || g.expanded)))
                summaryRow(false, &g);
        };
        for (int gi : d.TopGroups())
            group(gi);
    }
    if (d.footerVisible && rows != ExportRows::Selected)
        summaryRow(true, nullptr);
    return t;
}

// ---- the grid control ---------------------------------------------------------------------------------

Grid::Grid(QWidget *parent) : QWidget(parent) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Grid::~Grid() = default;

GridView *Grid::addView(GridView *v, const QString &name) {
    v->setObjectName(name);
    v->Data().name = name;
    v->SetStyle(m_style);
    m_views << v;
    m_stack->addWidget(v);
    if (!m_active)
        SetActiveView(v);
    return v;
}

GridTableView *Grid::AddTableView(const QString &name) {
    return static_cast<GridTableView *>(addView(new GridTableView(this), name));
}

GridCardView *Grid::AddCardView(const QString &name) {
    return static_cast<GridCardView *>(addView(new GridCardView(this), name));
}

void Grid::SetActiveView(GridView *v) {
    if (!v || !m_views.contains(v) || v == m_active)
        return;
    m_active = v;
    m_stack->setCurrentWidget(v);
    emit activeViewChanged(v);
}

GridView *Grid::ViewByName(const QString &name) const {
    for (GridView *v : m_views)
        if (v->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return nullptr;
}

void Grid::SetGridStyle(const GridStyle &s) {
    m_style = s;
    for (GridView *v : m_views)
        v->SetStyle(s);
}

ExportTable Grid::activeTable(ExportRows rows, bool expandGroups) const {
    if (!m_active)
        throw EExportError(QStringLiteral("The grid has no view to export."));
    ExportTable t = m_active->BuildExportTable(rows, expandGroups);
    t.title = m_exportTitle;
    return t;
}

void Grid::ExportToXlsx(const QString &fileName, ExportRows rows, bool expandGroups) {
    ExportTableToXlsx(activeTable(rows, expandGroups), fileName);
}
void Grid::ExportToHtml(const QString &fileName, ExportRows rows, bool expandGroups) {
    ExportTableToHtml(activeTable(rows, expandGroups), fileName);
}
void Grid::ExportToXml(const QString &fileName, ExportRows rows, bool expandGroups) {
    ExportTableToXml(activeTable(rows, expandGroups), fileName);
}
void Grid::ExportToText(const QString &fileName, ExportRows rows, bool expandGroups, const TextExportOptions &o) {
    ExportTableToText(activeTable(rows, expandGroups), fileName, o);
}

} // namespace hv
