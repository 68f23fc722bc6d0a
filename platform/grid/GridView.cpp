/*
 * Binds a grid view to a DataSet, keeps its rows current, builds export tables, and hosts several
 * views in one control. GridView listens to the data set's change, record and scroll signals. It
 * invalidates its GridViewData and refreshes, holding the refresh back while BeginUpdate/EndUpdate
 * nest or until the view is first shown. In-place edits move the data set's cursor with m_syncing
 * set, so the scroll signal does not echo back, and then Edit, set and Post the field.
 * BuildExportTable walks rows and groups in view order, and one ExportColumn per column decides
 * whether each cell is written as a number, a date or text. Grid stacks the views, shares a style
 * among them, and exports the active one, reporting reading and writing as two halves of one
 * progress.
 */
#include "platform/grid/GridView.h"

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include <QStackedLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace hv {

// ---- base view ----------------------------------------------------------------------------------------

GridView::GridView(QWidget *parent) : QWidget(parent) {}

// Breaks the three data set connections first, so none of their handlers runs on a view that is
// being torn down.
GridView::~GridView() {
    disconnect(m_c1);
    disconnect(m_c2);
    disconnect(m_c3);
}

void GridView::SetDataSet(DataSet *ds) {
    // Old connections go first, so switching data sets does not leave the view listening to two;
    // m_c1..m_c3 hold the three connections made below.
    disconnect(m_c1);
    disconnect(m_c2);
    disconnect(m_c3);
    m_ds = ds;
    m_data.SetDataSet(ds);
    if (ds) {
        // A whole-data change invalidates everything and a record change only that row. A scroll
        // follows the cursor unless the view itself is moving it (m_syncing), which would
        // otherwise bounce the move back into the view.
        m_c1 = connect(ds, &DataSet::dataChanged, this, [this] { RefreshData(); });
        m_c2 = connect(ds, &DataSet::recordChanged, this, [this](int r) { onDataSetRecordChanged(r); });
        m_c3 = connect(ds, &DataSet::scrolled, this, [this](int r) {
            if (!m_syncing)
                onDataSetScrolled(r);
        });
    }
    Refresh();
}

// Only repaints: the rows are not rebuilt for new colours.
void GridView::SetStyle(const GridStyle &s) {
    m_style = s;
    update();
}

// Invalidation happens at once, so data read later is fresh; only the redraw is held back while an
// update is open, and EndUpdate performs it.
void GridView::RefreshData() {
    m_data.InvalidateData();
    if (Updating())
        m_pendingRefresh = true;
    else
        Refresh();
}

// Drops only that row's cached data, then refreshes now or later under the same rule as
// RefreshData.
void GridView::onDataSetRecordChanged(int viewRow) {
    m_data.InvalidateRow(viewRow);
    if (Updating())
        m_pendingRefresh = true;
    else
        Refresh();
}

// Returns true when a refresh should wait, which happens only if the view refreshes on show, has
// never refreshed and is hidden. It then registers catchUp with WaitForRows, so a hidden view does
// no work until it is shown or its rows are wanted.
bool GridView::refreshWaitsForShow() {
    if (!m_refreshWhenShown || m_refreshedOnce || isVisible())
        return false;
    m_refreshWaiting = true;
    m_data.WaitForRows([this] { catchUp(); });
    return true;
}

// Runs at most once per wait: the flag is cleared first and the callback removed so it cannot fire
// again, and m_refreshedOnce stops refreshWaitsForShow from deferring any later refresh.
void GridView::catchUp() {
    if (!m_refreshWaiting)
        return;
    m_refreshWaiting = false;
    m_refreshedOnce = true;
    m_data.WaitForRows(nullptr);
    Refresh();
}

// For callers that need the rows before the view is shown: a waiting view refreshes at once and,
// if still hidden, lays itself out without being shown.
void GridView::PrepareRows() {
    if (!m_refreshWaiting)
        return;
    catchUp();
    if (!isVisible())
        layOutHidden();
}

// Showing a waiting view triggers its one deferred refresh; otherwise catchUp returns at once.
void GridView::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    catchUp();
}

void GridView::BeginUpdate() { ++m_updateCount; }

// Only the outermost EndUpdate refreshes, and it does so whether or not a refresh was pending; an
// unmatched EndUpdate is ignored. Begin, Begin, End leaves the count at 1 with no refresh, and the
// next End refreshes.
void GridView::EndUpdate() {
    if (m_updateCount > 0 && --m_updateCount == 0) {
        m_pendingRefresh = false;
        Refresh();
    }
}

// dataRow is 0-based while RecNo is 1-based, so row 4 is RecNo 5. Nothing happens for a missing or
// inactive data set, an out-of-range row or a row already current.
void GridView::moveCursorTo(int dataRow) {
    DataSet *ds = m_data.dataSet();
    if (!ds || !ds->Active() || dataRow < 0 || dataRow >= ds->RecordCount() || ds->RecNo() == dataRow + 1)
        return;
    if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
        return; // a pending edit is the owner's to post or cancel
    // Marks the scroll that SetRecNo emits as the view's own. The flag is reset on both the normal
    // and the throwing path before the exception goes on.
    m_syncing = true;
    try {
        ds->SetRecNo(dataRow + 1);
    } catch (...) {
        m_syncing = false;
        throw;
    }
    m_syncing = false;
    // Emitted only after the cursor actually moved.
    emit focusedRowChanged(dataRow);
}

// Editable only in an editing view, for an in-range column that is not readOnly, is bound to a
// field and whose field is not calculated.
bool GridView::CellEditable(int column) const {
    if (!m_data.editing || column < 0 || column >= m_data.ColumnCount())
        return false;
    const GridColumn &c = m_data.Column(column);
    DataSet *ds = m_data.dataSet();
    return !c.readOnly && c.fieldIndex >= 0 && ds && !ds->Fields(c.fieldIndex)->IsCalculated();
}

// OnSetText sees and may rewrite a copy of the typed text; writeCell checks the column again.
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

// Returns false on any refusal or failure. ds is dereferenced only after CellEditable has
// confirmed there is one.
bool GridView::writeCell(int dataRow, int column, const QVariant &value, bool asText) {
    DataSet *ds = m_data.dataSet();
    if (!CellEditable(column) || !ds->Active() || dataRow < 0 || dataRow >= ds->RecordCount())
        return false;
    const GridColumn &c = m_data.Column(column);
    const int field = c.fieldIndex;
    // Copied, since the column list may change during Post; the call below looks the column up
    // again by index.
    const auto changed = c.OnEditValueChanged;
    try {
        // A cursor move done here is the view's own, so m_syncing is set, and the guard restores
        // its earlier value, not false, even if SetRecNo throws.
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
        // asText goes through the field's string conversion, as if typed; otherwise the value is
        // set as it is.
        if (asText)
            ds->Fields(field)->SetAsString(value.toString());
        else
            ds->Fields(field)->SetValue(value);
        ds->Post();
    } catch (const std::exception &e) {
        // A failed write cancels a still-open edit or insert, so the data set is not left
        // mid-edit.
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        const QString message = QString::fromUtf8(e.what());
        // The message goes to OnEditError when one is set, else to the log; either way the write
        // reports false.
        if (OnEditError)
            OnEditError(message);
        else
            qWarning("%s", qPrintable(message));
        return false;
    }
    // Runs only after a successful Post, and only while the column index still exists.
    if (changed && column < m_data.ColumnCount())
        changed(m_data.Column(column), dataRow, value);
    return true;
}

namespace {

// A cell's text as a file takes it: a line break at its end shows nothing in the cell.
QString exportText(QString text) {
    // Strips trailing CR and LF one at a time, so "a\r\n" becomes "a"; breaks inside the text are
    // kept.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Only columns with these editors treat the words around a shown number as its unit.
bool numberEditor(GridEditor e) { return e == GridEditor::Numeric || e == GridEditor::Spin || e == GridEditor::FloatSpin; }

// The text a field of the type gives a value when nothing else makes it.
QString defaultDatePattern(FieldType t) {
    // FormatDateTime pattern letters, used when neither the column nor the field gives a format.
    if (t == FieldType::Time)
        return QStringLiteral("tt");
    if (t == FieldType::Date)
        return QStringLiteral("ddddd");
    return QStringLiteral("c");
}

// The spreadsheet format of a number pattern that shows a value with no digits after the
// point as a whole number ("#.##" shows 12 as "12", where a spreadsheet would show "12.").
QString wholeNumberFormat(const QString &format) {
    // Returns empty when there is no point, the format has sections (';') or quoted text, no '#'
    // follows the point, or a '0' appears from the point on. Example: "#,##0.##" gives "#,##0",
    // while "#.00" gives nothing.
    const int point = format.indexOf(QLatin1Char('.'));
    if (point < 0 || format.contains(QLatin1Char(';')) || format.contains(QLatin1Char('"')))
        return {};
    int end = point + 1;
    while (end < format.size() && format.at(end) == QLatin1Char('#'))
        ++end;
    if (end == point + 1 || format.indexOf(QLatin1Char('0'), point) >= 0)
        return {};
    return format.left(point) + format.mid(end);
}

// How one column's cells are written, worked out once per export. A cell is written as a
// number or a date only where a spreadsheet format shows it as the view does; the rest is
// written as the text the view shows.
struct ExportColumn {
    enum Kind { Text, Number, Date };
    // References into the view data: an ExportColumn must not outlive the GridViewData or its
    // columns.
    const GridViewData &d;
    int column;
    const GridColumn &def;
    Kind kind = Text;
    FieldType type = FieldType::String;
    // The field's own text handler writes the text: which pattern it is, is read off each cell.
    bool fieldText = false;
    QStringList datePatterns;      // Date: the patterns the text may be made by (the first one otherwise)
    // The pattern that matched last is tried first, so a run of cells made by one pattern costs
    // one comparison each.
    int lastPattern = 0;
    // Spreadsheet date formats cached under dateFormat's key.
    std::map<int, QString> dateFormats;
    QString numberFormat;          // Number: its spreadsheet format (empty: general)
    QString wholeFormat;           // Number: the same for a value shown without decimals, where it differs
    bool units = false;            // words the view adds around a number are its unit

    // Password, picture, unbound and code-word columns, or a view with no data set, stay Text.
    // Date columns take the column's format, the candidates for a field text handler, or the
    // field's format. Numeric non-Boolean columns take a spreadsheet number format found the same
    // way.
    ExportColumn(const GridViewData &AData, int AColumn) : d(AData), column(AColumn), def(AData.Column(AColumn)) {
        const DataSet *ds = d.dataSet();
        // Words for codes are written as the words.
        if (def.password || def.OnGetPicture || def.fieldIndex < 0 || !ds || !def.codeWords.empty())
            return;
        const Field *f = ds->Fields(def.fieldIndex);
        type = f->DataType();
        if (d.IsDateColumn(column)) {
            kind = Date;
            if (!def.displayFormat.isEmpty()) {
                datePatterns << def.displayFormat;
            } else if (f->OnGetText) {
                // Durations are written by their fields as clock times.
                fieldText = true;
                // The field's own handler makes the text, so its pattern is unknown; the
                // candidates are listed with the type's default first, and matchDate picks one per
                // cell.
                const FormatSettings &fs = formatSettings();
                datePatterns << defaultDatePattern(type) << QStringLiteral("hh:nn:ss") << fs.longTimePattern
                             << fs.shortTimePattern << QStringLiteral("hh:nn");
            } else {
                datePatterns << (f->DisplayFormat().isEmpty() ? defaultDatePattern(type) : f->DisplayFormat());
            }
        } else if (d.IsNumericColumn(column) && type != FieldType::Boolean) {
            kind = Number;
            units = numberEditor(def.editor);
            QString pattern = def.displayFormat;
            if (pattern.isEmpty()) {
                // Without a column format, a field text handler may show the number differently
                // from the field's format, so fieldText makes cell() check each value's text.
                fieldText = bool(f->OnGetText);
                pattern = fieldText ? QString() : f->DisplayFormat();
            }
            numberFormat = SpreadsheetNumberFormat(pattern);
            // Where the spreadsheet format is "#.##", wholeFormat is "#", used for cells whose
            // text has no decimal separator.
            wholeFormat = wholeNumberFormat(numberFormat);
        }
    }

    // The format depends on both the pattern and the value, so the key packs the pattern index
    // times 16 with four flags: negative, below 61, below 1, and a time part that is not a whole
    // day. Pattern 1 with value 0.5 gives 16+4+2+1 = 23, and values sharing all four flags share
    // one format.
    QString dateFormat(int APattern, double AValue) {
        const int key = APattern * 16 + (AValue < 0 ? 8 : 0) + (AValue < 61 ? 4 : 0) + (AValue < 1 ? 2 : 0) +
                        (std::llround(AValue * 86400000.0) % 86400000 != 0 ? 1 : 0);
        auto it = dateFormats.find(key);
        if (it == dateFormats.end())
            it = dateFormats.emplace(key, SpreadsheetDateFormat(datePatterns.at(APattern), AValue)).first;
        return it->second;
    }

    // Which of the patterns makes APlain of AValue; -1 none.
    int matchDate(double AValue, const QString &APlain) {
        // Tries the last match first, then the rest; a new match becomes lastPattern.
        if (FormatDateTime(datePatterns.at(lastPattern), AValue) == APlain)
            return lastPattern;
        for (int i = 0; i < datePatterns.size(); ++i)
            if (i != lastPattern && FormatDateTime(datePatterns.at(i), AValue) == APlain)
                return lastPattern = i;
        return -1;
    }

    // Password cells are written empty and Text columns as shown. Number and date cells are
    // written with a format only when their text can be reproduced from the value; otherwise they
    // fall back to text.
    ExportCell cell(int dataRow) {
        if (def.password)
            return ExportCell();
        // A picture's words, not the value it is drawn from.
        if (def.OnGetPicture)
            return ExportCell::fromText(exportText(d.ShownTextOfDataRow(dataRow, column)));
        if (kind == Text)
            return ExportCell::fromText(exportText(d.CellTextOfDataRow(dataRow, column)));
        // plain leaves out OnGetDisplayText and shown adds it, so any difference means the handler
        // changed what the reader sees.
        const QString plain = d.CellTextOfDataRow(dataRow, column, false);
        QString shown = plain;
        if (def.OnGetDisplayText)
            def.OnGetDisplayText(def, dataRow, shown);
        const QString text = exportText(shown);
        const QVariant v = d.dataSet()->ValueAt(dataRow, def.fieldIndex);
        // A null value cannot be written as a number or date, so its shown text is written.
        if (v.isNull())
            return ExportCell::fromText(text);
        const double value = v.toDouble();
        if (kind == Date) {
            // A date the display handler altered is written as its text.
            if (shown != plain)
                return ExportCell::fromText(text);
            // -1 when no candidate reproduces the plain text, which leads to a text cell.
            const int pattern = fieldText ? matchDate(value, plain) : 0;
            const QString format = pattern < 0 ? QString() : dateFormat(pattern, value);
            return format.isEmpty() ? ExportCell::fromText(text) : ExportCell::fromDateTime(value, text, format);
        }
        // A number shown as a word (a month's name for its number) is that word.
        if (fieldText && plain != (type == FieldType::Float ? FloatToStr(value) : QString::number(v.toLongLong())))
            return ExportCell::fromText(text);
        QString format = numberFormat;
        // With "#.##" and a value shown as "12", the whole format "#" is used, so the spreadsheet
        // does not show "12.".
        if (!wholeFormat.isEmpty() && !plain.contains(formatSettings().decimalSeparator))
            format = wholeFormat;
        if (shown == plain)
            return ExportCell::fromNumber(value, text, format);
        // A unit after (or before) the number goes into the format, so the value still adds up.
        if (!units || format.contains(QLatin1Char(';')))
            return ExportCell::fromText(text);
        // Finds the unit by locating plain at the start or end of shown: "12.5 km" with plain
        // "12.5" gives after = " km". Text found at neither end is written as text.
        QString before, after;
        if (shown.startsWith(plain))
            after = shown.mid(plain.size());
        else if (shown.endsWith(plain))
            before = shown.left(shown.size() - plain.size());
        else
            return ExportCell::fromText(text);
        // The unit becomes literal text around the format ("General" when there is none), so the
        // cell stays a number that adds up.
        return ExportCell::fromNumber(value, text,
                                      SpreadsheetLiteral(before) + (format.isEmpty() ? QStringLiteral("General") : format) +
                                          SpreadsheetLiteral(after));
    }

    // Writes the footer (footer true, g null) or one group's summary. A summary is written as a
    // number or date only when the view's text equals what FormatSummary makes of the value;
    // otherwise the text goes in as it is.
    ExportCell summary(bool footer, const GridGroup *g) const {
        const SummaryKind kind = footer ? def.footerKind : def.groupKind;
        if (kind == SummaryKind::None)
            return {};
        // g->summaries is indexed by the column's index in the view data.
        const QVariant v = footer ? d.FooterSummary(column) : g->summaries[size_t(column)];
        const QString &summaryFormat = footer ? def.footerFormat : def.groupFormat;
        const QString text = d.SummaryText(column, footer, g);
        // Null and string summaries are written as text.
        if (v.isNull() || v.typeId() == QMetaType::QString)
            return ExportCell::fromText(text);
        const double value = v.toDouble();
        // A count of dates is a plain number; the other summaries of a date column are dates or
        // durations.
        if (kind != SummaryKind::Count && d.IsDateColumn(column)) {
            // Sums of durations are shown in hours past 24.
            if (value >= 0 && text == ElapsedText(value))
                return ExportCell::fromNumber(value, text, SpreadsheetElapsedFormat());
            if (text != d.FormatSummary(def, kind, v, summaryFormat))
                return ExportCell::fromText(text);
            // The summary's format, else the column's, else the long time pattern for time fields
            // or "c" for the rest.
            QString pattern = !summaryFormat.isEmpty() ? summaryFormat : def.displayFormat;
            if (pattern.isEmpty())
                pattern = type == FieldType::Time ? formatSettings().longTimePattern : QStringLiteral("c");
            const QString format = SpreadsheetDateFormat(pattern, value);
            return format.isEmpty() ? ExportCell::fromText(text) : ExportCell::fromDateTime(value, text, format);
        }
        if (text != d.FormatSummary(def, kind, v, summaryFormat))
            return ExportCell::fromText(text);
        // As the summary's text is made: its own format, else the column's, else the field's.
        QString pattern = summaryFormat;
        // A count takes no column or field format: a count of prices is not a price.
        if (pattern.isEmpty() && kind != SummaryKind::Count) {
            pattern = def.displayFormat;
            if (pattern.isEmpty() && d.dataSet() && def.fieldIndex >= 0)
                pattern = d.dataSet()->Fields(def.fieldIndex)->DisplayFormat();
        }
        QString format = SpreadsheetNumberFormat(pattern);
        const QString whole = wholeNumberFormat(format);
        // The same whole-number rule as for cells, judged on the summary's text.
        if (!whole.isEmpty() && !text.contains(formatSettings().decimalSeparator))
            format = whole;
        return ExportCell::fromNumber(value, text, format);
    }
};

} // namespace

// Expanding all groups changes the view itself, and the groups stay expanded. The rebuild makes
// positions and groups current before anything is read.
ExportTable GridView::BuildExportTable(ExportRows rows, bool expandGroups, const ExportProgress &progress) {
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
    // Added at the end only when it is not already a visible column.
    if (preview >= 0 && std::find(cols.begin(), cols.end(), preview) == cols.end())
        cols.push_back(preview);
    std::vector<ExportColumn> columns;
    columns.reserve(cols.size());
    for (int c : cols) {
        t.columnNames << d.Column(c).name;
        t.captions << d.Column(c).caption;
        t.widths.push_back(d.Column(c).width);
        columns.emplace_back(d, c);
    }
    std::vector<int> selected;
    if (rows == ExportRows::Selected) {
        // Selected data rows are mapped to view positions and sorted, so the file keeps the view's
        // order; rows the view does not show (-1) are dropped.
        for (int dr : SelectedDataRows()) {
            const int p = d.PositionOfDataRow(dr);
            if (p >= 0)
                selected.push_back(p);
        }
        std::sort(selected.begin(), selected.end());
    }
    // Progress counts data rows only; group and summary rows come on top, and reserve leaves room
    // for one more row.
    const qint64 total = rows == ExportRows::Selected ? qint64(selected.size()) : qint64(d.RowCount());
    qint64 read = 0;
    if (progress)
        progress(0, total);
    t.rows.reserve(size_t(total) + 1);
    auto dataRow = [&](int position) {
        ExportRow r;
        const int dr = d.DataRowAt(position);
        r.cells.reserve(columns.size());
        for (ExportColumn &c : columns)
            r.cells.push_back(c.cell(dr));
        t.rows.push_back(std::move(r));
        // Reported every kExportProgressRows data rows; the remainder is reported once at the end.
        if (++read % kExportProgressRows == 0 && progress)
            progress(read, total);
    };
    auto summaryRow = [&](bool footer, const GridGroup *g) {
        ExportRow r;
        r.type = footer ? ExportRow::Footer : ExportRow::GroupFooter;
        r.level = g ? g->level : 0;
        bool any = false;
        for (const ExportColumn &c : columns) {
            r.cells.push_back(c.summary(footer, g));
            any |= r.cells.back().kind != ExportCell::Empty;
        }
        // A summary row whose cells are all empty is left out.
        if (any)
            t.rows.push_back(std::move(r));
    };

    // Selected rows are written flat, without group rows or the footer.
    if (rows == ExportRows::Selected) {
        for (int p : selected)
            dataRow(p);
    } else if (d.GroupCount() == 0) {
        for (int p = 0; p < d.RowCount(); ++p)
            dataRow(p);
    } else {
        // ExportRows::All writes every group's rows whether collapsed or not. Otherwise a
        // collapsed group gives only its group row, plus its footer when footers are always
        // visible.
        const bool all = rows == ExportRows::All;
        std::function<void(int)> group = [&](int gi) {
            const GridGroup &g = d.Group(gi);
            ExportRow gr;
            gr.type = ExportRow::Group;
            gr.level = g.level;
            gr.groupText = d.GroupRowText(g);
            t.rows.push_back(gr);
            if (all || g.expanded) {
                // A group without children writes its positions from first up to, but not
                // including, last; a group with children recurses instead.
                if (g.children.empty())
                    for (int p = g.first; p < g.last; ++p)
                        dataRow(p);
                for (int c : g.children)
                    group(c);
            }
            // Group footers follow the view's mode, with All counting every group as expanded.
            if (d.groupFooters == GroupFootersMode::AlwaysVisible ||
                (d.groupFooters == GroupFootersMode::VisibleWhenExpanded && (all || g.expanded)))
                summaryRow(false, &g);
        };
        for (int gi : d.TopGroups())
            group(gi);
    }
    // The grand footer is written for whole-view exports only.
    if (d.footerVisible && rows != ExportRows::Selected)
        summaryRow(true, nullptr);
    // Sends the final count unless the last batch already sent it.
    if (progress && read % kExportProgressRows != 0)
        progress(read, total);
    return t;
}

// ---- the grid control ---------------------------------------------------------------------------------

Grid::Grid(QWidget *parent) : QWidget(parent) {
    // All views share one stacked layout, which shows only the current view.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Grid::~Grid() = default;

// The view's object name and data name are both set to name, and ViewByName matches it without
// regard to case. The first view added becomes active.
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
    // Ignores null, foreign or already-active views, so activeViewChanged is emitted only on a
    // real change.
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

// Kept for views added later and applied to all current ones.
void Grid::SetGridStyle(const GridStyle &s) {
    m_style = s;
    for (GridView *v : m_views)
        v->SetStyle(s);
}

template <typename Write>
void Grid::exportActive(ExportRows rows, bool expandGroups, const ExportProgress &progress, Write write) const {
    // Progress runs on a scale of twice the row count: reading fills the first half and writing
    // the second. With 200 rows read, half is 200, and writing 30 of 60 steps reports 300 of 400.
    if (!m_active)
        throw EExportError(QStringLiteral("The grid has no view to export."));
    // Reading the rows is the first half of the steps, writing them the second.
    qint64 half = 0;
    ExportProgress reading, writing;
    if (progress) {
        reading = [&progress, &half](qint64 ADone, qint64 ATotal) {
            // half is at least 1, so the total is never 0, and reading reports are capped at half.
            // BuildExportTable calls this at least once when progress is set, which gives writing
            // its half.
            half = std::max<qint64>(ATotal, 1);
            progress(std::min(ADone, half), 2 * half);
        };
        writing = [&progress, &half](qint64 ADone, qint64 ATotal) {
            // With no writing total, progress jumps straight to the end of the second half.
            const qint64 done = ATotal > 0 ? half * std::min(ADone, ATotal) / ATotal : half;
            progress(half + done, 2 * half);
        };
    }
    ExportTable t = m_active->BuildExportTable(rows, expandGroups, reading);
    // The grid's export title is put on the table after the rows are read.
    t.title = m_exportTitle;
    write(t, writing);
}

void Grid::ExportToXlsx(const QString &fileName, ExportRows rows, bool expandGroups, const ExportProgress &progress) {
    exportActive(rows, expandGroups, progress,
                 [&](const ExportTable &t, const ExportProgress &p) { ExportTableToXlsx(t, fileName, p); });
}
void Grid::ExportToHtml(const QString &fileName, ExportRows rows, bool expandGroups, const ExportProgress &progress) {
    exportActive(rows, expandGroups, progress,
                 [&](const ExportTable &t, const ExportProgress &p) { ExportTableToHtml(t, fileName, p); });
}
void Grid::ExportToXml(const QString &fileName, ExportRows rows, bool expandGroups, const ExportProgress &progress) {
    exportActive(rows, expandGroups, progress,
                 [&](const ExportTable &t, const ExportProgress &p) { ExportTableToXml(t, fileName, p); });
}
void Grid::ExportToText(const QString &fileName, ExportRows rows, bool expandGroups, const TextExportOptions &o,
                        const ExportProgress &progress) {
    exportActive(rows, expandGroups, progress,
                 [&](const ExportTable &t, const ExportProgress &p) { ExportTableToText(t, fileName, o, p); });
}

} // namespace hv
