// The table view's detail rows: their rebuild, painting and footer menu.
#include "platform/grid/GridTableViewPrivate.h"

namespace hv {

// Only marks the index stale and clears it. indexDetailRows builds it again on its next call.
void GridTableViewPrivate::rebuildDetailRows() {
    forgetDetailOfRows();
    detailRows.clear();
    detailRowsStale = true;
    detailData.InvalidateData();
}

void GridTableViewPrivate::indexDetailRows() const {
    // Though const, it refills the cached index. If the clone is inactive or has no key field, the
    // index stays empty and is not rebuilt until rebuildDetailRows marks it stale again.
    if (!detailRowsStale)
        return;
    detailRowsStale = false;
    forgetDetailOfRows();
    detailRows.clear();
    if (!detailClone || !detailClone->Active())
        return;
    Field *f = detailClone->FindField(detailKeyField);
    if (!f)
        return;
    const int n = detailClone->RecordCount();
    const FieldType type = f->DataType();
    // Integer and LargeInt keys are indexed by number, with null keys kept apart. Any other type
    // is indexed by its text.
    detailRows.numeric = type == FieldType::Integer || type == FieldType::LargeInt;
    for (int r = 0; r < n; ++r) {
        const QVariant key = detailClone->ValueAt(r, f->Index());
        if (!detailRows.numeric)
            detailRows.byText[key.toString()].push_back(r);
        else if (!key.isValid() || key.isNull())
            detailRows.nullKey.push_back(r);
        else
            detailRows.byNumber[key.toLongLong()].push_back(r);
    }
}

void GridTableViewPrivate::lookUpWholeKeys(DataSet *ds, const std::vector<int> *none) const {
    // With no detail at all, every master row gets none.
    if (!anyDetail()) {
        std::fill(detailOfRow.begin(), detailOfRow.end(), none);
        return;
    }
    const FieldType type = ds->Fields(detailMasterField)->DataType();
    // Only whole-number keys on both sides are looked up here. Otherwise detailOfRow is left as it
    // was.
    if (!detailRows.numeric || (type != FieldType::Integer && type != FieldType::LargeInt))
        return;
    // Whole numbers up to 2^53 come through a double unchanged; a larger key is looked up
    // from its value.
    constexpr double kExact = 9007199254740992.0;
    const int field = detailMasterField;
    for (size_t r = 0; r < detailOfRow.size(); ++r) {
        double v = 0;
        bool isNull = false;
        ds->NumbersAt(int(r), &field, 1, &v, &isNull);
        const std::vector<int> *found = nullptr;
        if (isNull)
            found = &detailRows.nullKey;
        else if (std::fabs(v) < kExact) {
            const auto it = detailRows.byNumber.find(qint64(v));
            found = it == detailRows.byNumber.end() ? nullptr : &it->second;
        } else
            continue;
        // A missing or empty list becomes none, so callers test against one value.
        detailOfRow[r] = (!found || found->empty()) ? none : found;
    }
}

// Returns one edge more than there are columns. With autoWidth, designed widths of 50 and 150 in a
// rect 400 wide scale by 2, giving edges left, left+100 and left+400. Truncating each width can
// leave the last edge short of the right side.
std::vector<int> GridTableViewPrivate::detailEdges(const QRect &r, const std::vector<int> &cols) const {
    int total = 0;
    for (int c : cols)
        total += detailData.Column(c).width;
    const double scale = detailData.autoWidth && total > 0 ? double(r.width()) / total : 1.0;
    std::vector<int> xs;
    int x = r.left();
    for (int c : cols) {
        xs.push_back(x);
        x += int(detailData.Column(c).width * scale);
    }
    xs.push_back(x);
    return xs;
}

void GridTableViewPrivate::detailFooterMenu(const QRect &area, int position, const QPoint &pos, const QPoint &globalPos) {
    const std::vector<int> *rows = detailOf(position);
    if (!rows || !detailData.footerVisible)
        return;
    // The same inset as paintDetail, so the hit test matches what was drawn.
    const QRect r = area.adjusted(2, 2, -2, -4);
    const int h = rowHeight();
    // The footer follows the caption row and the data rows. With 3 rows and h = 20, it spans
    // top+80 to top+100.
    const int footerTop = r.top() + (int(rows->size()) + 1) * h;
    if (pos.y() < footerTop || pos.y() >= footerTop + h)
        return;
    const std::vector<int> cols = detailData.VisibleColumns();
    const std::vector<int> xs = detailEdges(r, cols);
    for (size_t i = 0; i < cols.size(); ++i) {
        if (pos.x() < xs[i] || pos.x() >= xs[i + 1])
            continue;
        GridColumn &c = detailData.Column(cols[i]);
        // A handler returning true takes the click, and no menu is shown.
        if (q->OnFooterMenu && q->OnFooterMenu(&c, true, globalPos))
            return;
        QMenu m;
        for (SummaryKind kind : {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max, SummaryKind::Count,
                                 SummaryKind::Average, SummaryKind::None}) {
            QString text = SummaryKindName(kind);
            text[0] = text[0].toUpper();
            QAction *a = m.addAction(text);
            a->setCheckable(true);
            // None is never shown checked.
            a->setChecked(c.footerKind == kind && kind != SummaryKind::None);
            // The chosen kind is written into the detail column and the viewport repainted.
            QObject::connect(a, &QAction::triggered, q, [this, &c, kind] {
                c.footerKind = kind;
                tree->viewport()->update();
            });
        }
        // exec blocks until the menu closes. Only the first column under the cursor is handled.
        m.exec(globalPos);
        return;
    }
}

void GridTableViewPrivate::paintDetail(QPainter *pt, const QRect &area, int position) {
    const std::vector<int> *rows = detailOf(position);
    const GridStyle &s = style();
    QRect r = area.adjusted(2, 2, -2, -4);
    // The whole area is cleared first, so a position without detail rows shows only background.
    pt->fillRect(area, s.background);
    if (!rows)
        return;
    const std::vector<int> cols = detailData.VisibleColumns();
    if (cols.empty())
        return;
    const int h = rowHeight();
    const std::vector<int> xs = detailEdges(r, cols);
    const int x = xs.back();
    // Draws one band: background, then each column's text elided within 3 px of either edge, then
    // a bottom grid line if horizontal lines are on. The italic setting stays on the painter's
    // font.
    auto rowLine = [&](int y, const std::function<QString(int)> &text, const QColor &bg, const QColor &fg, bool italic) {
        pt->fillRect(QRect(r.left(), y, x - r.left(), h), bg);
        QFont f = pt->font();
        f.setItalic(italic);
        pt->setFont(f);
        for (size_t i = 0; i < cols.size(); ++i) {
            QRect cr(xs[i] + 3, y, xs[i + 1] - xs[i] - 6, h);
            pt->setPen(fg);
            pt->drawText(cr, int(detailData.Column(cols[i]).alignment | Qt::AlignVCenter),
                         pt->fontMetrics().elidedText(text(cols[i]), Qt::ElideRight, cr.width()));
        }
        if (detailData.gridLines == GridLines::Both || detailData.gridLines == GridLines::Horizontal) {
            pt->setPen(s.gridLine);
            pt->drawLine(r.left(), y + h - 1, x, y + h - 1);
        }
    };
    int y = r.top();
    // Caption row, then one row per detail row, then the footer, in the order detailFooterMenu
    // assumes.
    rowLine(y, [&](int c) { return detailData.Column(c).caption; }, s.headerBackground, s.headerText, false);
    y += h;
    for (int dr : *rows) {
        rowLine(y, [&](int c) { return detailData.CellTextOfDataRow(dr, c); }, s.background, s.text, false);
        y += h;
    }
    if (detailData.footerVisible) {
        rowLine(y, [&](int c) {
            const GridColumn &col = detailData.Column(c);
            if (col.footerKind == SummaryKind::None)
                return QString();
            // Summarises only this master row's detail rows. OnGetSummaryText may then rewrite the
            // text.
            const QVariant v = detailData.SummaryOfRows(c, col.footerKind, rows->data(), int(rows->size()));
            QString t = detailData.FormatSummary(col, col.footerKind, v, col.footerFormat);
            if (detailData.OnGetSummaryText)
                detailData.OnGetSummaryText(col, col.footerKind, v, nullptr, t);
            return t;
        }, s.footerBackground, s.footerText, true);
    }
    // A frame only: the brush may still be the expand box's.
    pt->setPen(s.cardBorder);
    pt->setBrush(Qt::NoBrush);
    // y is already past the last data row, so the footer's h is added. The -1 adjustment keeps the
    // frame inside the drawn rows.
    pt->drawRect(QRect(r.left(), r.top(), x - r.left(), y + (detailData.footerVisible ? h : 0) - r.top()).adjusted(0, 0, -1, -1));
}

} // namespace hv
