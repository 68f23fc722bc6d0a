// The table view's header, band header, footer and group box kept in step with its definition.
#include "platform/grid/GridTableViewPrivate.h"
#include <QSet>
#include <climits>

namespace hv {

// ---- band header and footer ---------------------------------------------------------------------------------

int GridTableViewPrivate::sectionX(int modelColumn) const {
    return tree->x() + tree->viewport()->x() + tree->header()->sectionViewportPosition(modelColumn);
}
int GridTableViewPrivate::sectionWidth(int modelColumn) const { return tree->header()->sectionSize(modelColumn); }

int GridTableViewPrivate::columnAtX(int x) const {
    const int logical = tree->header()->logicalIndexAt(x - tree->x() - tree->viewport()->x());
    return logical < 0 || logical >= int(model->cols.size()) ? -1 : model->cols[size_t(logical)];
}

void GridTree::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        p->bands->update();
        p->footer->update();
    }
}

// ---- applying the definition ------------------------------------------------------------------------------------

void GridTableViewPrivate::applyHeader() {
    QHeaderView *h = tree->header();
    applying = true;
    const GridViewData &dd = d();
    for (size_t mc = 0; mc < model->cols.size(); ++mc) {
        const GridColumn &c = dd.Column(model->cols[mc]);
        h->setSectionResizeMode(int(mc), dd.autoWidth ? QHeaderView::Fixed
                                                      : (c.allowResize ? QHeaderView::Interactive : QHeaderView::Fixed));
        if (!dd.autoWidth)
            h->resizeSection(int(mc), c.width);
    }
    h->setStretchLastSection(false);
    h->setVisible(dd.columnHeaders);
    // The sort indicator shows the first sorted column.
    const std::vector<int> sorted = const_cast<GridViewData &>(dd).SortedColumns();
    int indicator = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (!sorted.empty())
        for (size_t mc = 0; mc < model->cols.size(); ++mc)
            if (model->cols[mc] == sorted.front()) {
                indicator = int(mc);
                order = dd.Column(sorted.front()).sortOrder == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
            }
    h->setSortIndicatorShown(indicator >= 0);
    h->setSortIndicator(indicator, order);
    applying = false;
    shareWidths();
}

QString TwoLineCaption(const QFontMetrics &AMetrics, const QString &ACaption, int ARoom) {
    const QStringList words = ACaption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return CutCaption(AMetrics, ACaption, ARoom);
    int best = 1, bestWidth = INT_MAX;
    for (int k = 1; k < words.size(); ++k) {
        const int widest = std::max(AMetrics.horizontalAdvance(words.mid(0, k).join(QLatin1Char(' '))),
                                    AMetrics.horizontalAdvance(words.mid(k).join(QLatin1Char(' '))));
        if (widest < bestWidth) {
            bestWidth = widest;
            best = k;
        }
    }
    return CutCaption(AMetrics, words.mid(0, best).join(QLatin1Char(' ')), ARoom) + QLatin1Char('\n') +
           CutCaption(AMetrics, words.mid(best).join(QLatin1Char(' ')), ARoom);
}

QString CutCaption(const QFontMetrics &AMetrics, const QString &ACaption, int ARoom) {
    const QString elided = AMetrics.elidedText(ACaption, Qt::ElideRight, ARoom);
    if (elided == ACaption || elided.size() > 3)
        return elided;
    // The longest start that fits with a full stop after it, where it keeps more letters.
    const int kept = std::max<int>(0, elided.size() - 1);
    for (int k = ACaption.size() - 1; k > kept; --k) {
        const QString start = ACaption.left(k).trimmed();
        if (start.size() > kept && AMetrics.horizontalAdvance(start + QLatin1Char('.')) <= ARoom)
            return start + QLatin1Char('.');
    }
    return elided;
}

namespace {

constexpr int kCellMargins = 2 * kCellMargin + 1;        // the delegate's margins, and a pixel to spare
constexpr int kTightMargins = 2 * kTightCellMargin + 1;  // the narrower margins of a tight cell
constexpr int kSampleRows = 60;   // rows measured from the top, and as many spread below
constexpr int kCaptionStart = 3;  // letters a cut caption keeps at least, where it can

int widestLine(const QFontMetrics &fm, const QString &text) {
    if (!text.contains(QLatin1Char('\n')))
        return fm.horizontalAdvance(text);
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

} // namespace

int GridTableViewPrivate::valueWidth(int column) const {
    const GridViewData &dd = d();
    if (valueWidths.size() != size_t(dd.ColumnCount()))
        valueWidths.assign(size_t(dd.ColumnCount()), -1);
    int &known = valueWidths[size_t(column)];
    if (known >= 0)
        return known;
    const GridColumn &c = dd.Column(column);
    if (c.OnGetPicture) {
        // The pictures (14 pixels) are drawn at most a line high, 2 pixels clear of the edges.
        known = std::min(14, rowHeight() - 4) + 4;
        return known;
    }
    const QFontMetrics fm = tree->fontMetrics();
    int widest = 0;
    const Field *field = dd.dataSet() && c.fieldIndex >= 0 ? dd.dataSet()->Fields(c.fieldIndex) : nullptr;
    const QString pattern = !c.displayFormat.isEmpty() ? c.displayFormat : (field ? field->DisplayFormat() : QString());
    if (dd.IsDateColumn(column) && !pattern.isEmpty() && !c.OnGetDisplayText) {
        // Wide digits, the longest English day and month names, an evening hour.
        widest = fm.horizontalAdvance(FormatDateTime(pattern, EncodeDateTime(2000, 9, 27, 22, 58, 58, 0)));
    } else {
        // The rows from the top and a spread of the rest: the texts themselves (durations
        // grow past 24 hours, units follow the values). Each distinct text is measured once.
        const int rows = dd.RowCount();
        QSet<QString> measured;
        auto measure = [&](int pos) {
            const QString text = dd.CellText(pos, column);
            if (!text.isEmpty() && !measured.contains(text)) {
                measured.insert(text);
                widest = std::max(widest, widestLine(fm, text));
            }
        };
        const int top = std::min(rows, kSampleRows);
        for (int pos = 0; pos < top; ++pos)
            measure(pos);
        if (rows > top) {
            const int step = std::max(1, (rows - top) / kSampleRows);
            for (int pos = top; pos < rows; pos += step)
                measure(pos);
        }
    }
    known = widest > 0 ? widest + kCellMargins : 0;
    return known;
}

int GridTableViewPrivate::footerWidth(int column) const {
    // The footer's summary, in its framed cell.
    const GridViewData &dd = d();
    const GridColumn &c = dd.Column(column);
    if (!dd.footerVisible || c.footerKind == SummaryKind::None)
        return 0;
    const QString sum = dd.SummaryText(column, true, nullptr);
    return sum.isEmpty() ? 0 : tree->fontMetrics().horizontalAdvance(sum) + kCellMargins + 2;
}

int GridTableViewPrivate::captionWidth(int column, TCaptionRoom AFit) const {
    const GridColumn &c = d().Column(column);
    if (!c.showCaption || c.caption.isEmpty() || !d().columnHeaders)
        return 0;
    auto *header = static_cast<GridHeader *>(tree->header());
    const QFontMetrics fm = header->fontMetrics();
    int text = 0;
    switch (AFit) {
    case crOneLine:
        text = fm.horizontalAdvance(c.caption);
        break;
    case crTwoLines:
        text = widestLine(fm, TwoLineCaption(fm, c.caption, 100000));
        break;
    case crShort:
        // Its first two letters and a full stop ("Ma."), as a header cuts a caption at the least.
        text = c.caption.size() <= 2 ? fm.horizontalAdvance(c.caption)
                                     : fm.horizontalAdvance(c.caption.left(2) + QLatin1Char('.'));
        break;
    case crStart:
        // Its first letters and the ellipsis: a caption cut no shorter than this still reads.
        text = c.caption.size() <= kCaptionStart ? fm.horizontalAdvance(c.caption)
                                                 : fm.horizontalAdvance(c.caption.left(kCaptionStart) + QChar(0x2026));
        break;
    }
    // What the section keeps for its padding and the sort mark.
    int modelColumn = 0;
    for (size_t mc = 0; mc < model->cols.size(); ++mc)
        if (model->cols[mc] == column)
            modelColumn = int(mc);
    const int probe = 400;
    const int margins = probe - header->labelRoom(modelColumn, probe, c.sortOrder != SortOrder::None && c.groupIndex < 0);
    return text + margins + 1;
}

void GridTableViewPrivate::applyHeaderHeight() {
    QHeaderView *h = tree->header();
    const GridViewData &dd = d();
    const int twoLines = 2 * h->fontMetrics().height() + 6;
    if (dd.headerHeight > 0) {
        h->setFixedHeight(twoLineHeader ? std::max(dd.headerHeight, twoLines) : dd.headerHeight);
    } else if (twoLineHeader) {
        h->setFixedHeight(std::max(twoLines, h->sizeHint().height()));
    } else {
        h->setMinimumHeight(0);
        h->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void GridTableViewPrivate::shareWidths() {
    const GridViewData &dd = d();
    QHeaderView *h = tree->header();
    tree->setHorizontalScrollBarPolicy(dd.autoWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int space = tree->viewport()->width();
    const size_t n = model->cols.size();
    if (!dd.autoWidth || n == 0 || space <= 0) {
        if (twoLineHeader) {
            twoLineHeader = false;
            applyHeaderHeight();
        }
        return;
    }
    // The first column also holds the rows' indentation.
    const int indent = tree->rootIsDecorated() ? tree->indentation() * int(1 + dd.GroupedColumns().size()) : 0;
    const int least = std::max(1, h->minimumSectionSize());
    std::vector<int> value(n), cap1(n), cap2(n), capStart(n), capShort(n), weight(n), floor(n), full(n);
    std::vector<bool> text(n), picture(n);
    const int fewLetters = tree->fontMetrics().horizontalAdvance(QStringLiteral("Abc")) +
                           tree->fontMetrics().horizontalAdvance(QChar(0x2026)) + kCellMargins;
    for (size_t mc = 0; mc < n; ++mc) {
        const int c = model->cols[mc];
        const GridColumn &col = dd.Column(c);
        const int extra = mc == 0 ? indent : 0;
        weight[mc] = std::max(1, col.width);
        picture[mc] = bool(col.OnGetPicture);
        text[mc] = !picture[mc] && dd.IsTextColumn(c);
        // The rows' values come first; the footer's sum after the captions' first letters.
        const int cells = valueWidth(c), values = std::max(cells, footerWidth(c));
        full[mc] = std::max(least, values + extra);
        // A text shows as far as its designed width before the captions get theirs.
        value[mc] = text[mc] ? std::min(full[mc], std::max(least, weight[mc] + extra)) : full[mc];
        floor[mc] = text[mc] ? std::min(value[mc], std::max(least, fewLetters + extra)) : std::max(least, cells + extra);
        // The header's label starts at the section's edge, left of the rows' indentation.
        capStart[mc] = captionWidth(c, crStart);
        capShort[mc] = std::min(capStart[mc], captionWidth(c, crShort));
        cap2[mc] = captionWidth(c, crTwoLines);
        cap1[mc] = captionWidth(c, crOneLine);
        // A picture keeps its designed width where there is room for it; a long text
        // takes no more than a few times its own before the others share the rest.
        if (picture[mc])
            full[mc] = std::max(full[mc], weight[mc]);
        else if (text[mc])
            full[mc] = std::max(value[mc], std::min(full[mc], 3 * weight[mc] + extra));
    }
    std::vector<int> width = floor;
    qint64 used = 0;
    for (int w : width)
        used += w;
    // Each wish in turn, as far as the room lasts; a wish that does not fit whole is met in
    // proportion to what each column lacks.
    auto raise = [&](const std::vector<int> &AWish) {
        qint64 lack = 0;
        for (size_t mc = 0; mc < n; ++mc)
            lack += std::max(0, AWish[mc] - width[mc]);
        if (lack == 0)
            return true;
        const qint64 room = space - used;
        if (room <= 0)
            return false;
        const bool whole = lack <= room;
        for (size_t mc = 0; mc < n; ++mc) {
            const int more = std::max(0, AWish[mc] - width[mc]);
            const int add = whole ? more : int(qint64(more) * room / lack);
            width[mc] += add;
            used += add;
        }
        return whole;
    };
    // A wish never takes back what an earlier one gave.
    auto atLeast = [&](const std::vector<int> &AWish) {
        std::vector<int> w(n);
        for (size_t mc = 0; mc < n; ++mc)
            w[mc] = std::max(width[mc], AWish[mc]);
        return w;
    };
    if (used > space) {
        // The values in the cells' narrower margins, where that is room enough (then the
        // captions' first two letters, then the margins); else all give way in proportion.
        std::vector<int> tight(n);
        qint64 tightUsed = 0;
        for (size_t mc = 0; mc < n; ++mc) {
            tight[mc] = picture[mc] ? floor[mc] : std::max(least, floor[mc] - (kCellMargins - kTightMargins));
            tightUsed += tight[mc];
        }
        width = tight;
        used = tightUsed;
        if (tightUsed <= space) {
            if (raise(atLeast(capShort)))
                raise(atLeast(floor));
        } else {
            for (size_t mc = 0; mc < n; ++mc)
                width[mc] = std::max(1, int(qint64(tight[mc]) * space / tightUsed));
        }
    } else {
        // Whole numbers, dates and times and the first letters of the texts first (the least
        // above), then each caption's first two letters, its first letters, the texts as far as their widths, the
        // captions on two lines, on one line, and the texts whole.
        const bool whole = raise(atLeast(capShort)) && raise(atLeast(capStart)) && raise(atLeast(value)) &&
                           raise(atLeast(cap2)) && raise(atLeast(cap1)) && raise(full);
        if (whole && used < space) {
            // The rest in the proportions of the widths; pictures keep theirs.
            qint64 total = 0;
            for (size_t mc = 0; mc < n; ++mc)
                if (!picture[mc])
                    total += weight[mc];
            const qint64 room = space - used;
            size_t last = n;
            for (size_t mc = 0; mc < n; ++mc)
                if (!picture[mc])
                    last = mc;
            qint64 given = 0;
            for (size_t mc = 0; mc < n && total > 0; ++mc) {
                if (picture[mc])
                    continue;
                const int add = mc == last ? int(room - given) : int(room * weight[mc] / total);
                width[mc] += add;
                given += add;
            }
        }
    }
    // What the roundings left goes to the last column that is not a picture.
    qint64 sum = 0;
    for (int w : width)
        sum += w;
    for (size_t mc = n; mc-- > 0 && sum < space;)
        if (!picture[mc] || mc == 0) {
            width[mc] += int(space - sum);
            break;
        }
    bool wrap = false;
    for (size_t mc = 0; mc < n; ++mc)
        wrap |= cap1[mc] > width[mc] && cap2[mc] < cap1[mc];
    if (wrap != twoLineHeader) {
        twoLineHeader = wrap;
        applyHeaderHeight();
    }
    applying = true;
    for (size_t mc = 0; mc < n; ++mc)
        h->resizeSection(int(mc), width[mc]);
    applying = false;
    h->viewport()->update();
    // The new widths may have brought or taken the vertical scroll bar: shared again once.
    if (tree->viewport()->width() != space && !resharing) {
        resharing = true;
        shareWidths();
        resharing = false;
    }
}

void GridTableViewPrivate::updateChrome() {
    GridViewData &dd = d();
    applyHeaderHeight();
    bands->setFixedHeight(dd.headerHeight > 0 ? dd.headerHeight : rowHeight());
    bands->setVisible(!dd.bands().empty() && dd.bandHeaders);
    bands->update();
    footer->setVisible(dd.footerVisible);
    footer->update();
    const bool hasFilter = !dd.Filter().isEmpty();
    // The bar shows the filter in force; once it is removed, the bar goes with it.
    filterPanel->setVisible(hasFilter);
    filterActive->setEnabled(hasFilter);
    filterActive->blockSignals(true);
    filterActive->setChecked(hasFilter && dd.Filter().active);
    filterActive->blockSignals(false);
    filterLabel->setText(hasFilter ? dd.FilterText() : QString());
    filterMru->setEnabled(!dd.mruFilters().empty());
    groupBox->setVisible(dd.groupByBox);
    const std::vector<int> grouped = dd.GroupedColumns();
    if (grouped.empty()) {
        groupBox->setText(QStringLiteral("Drag a column header here to group by that column"));
    } else {
        QStringList names;
        for (int g : grouped)
            names << dd.Column(g).caption;
        groupBox->setText(QStringLiteral("Grouped by: ") + names.join(QStringLiteral(" > ")));
    }
    placeQuickButton();
}

void GridTableViewPrivate::placeQuickButton() {
    quickButton->setVisible(q->customizeColumnsButtons && d().columnHeaders);
    if (!quickButton->isVisible())
        return;
    // Over the indicator: the left end of the column header.
    q->layout()->activate();
    const QHeaderView *h = tree->header();
    quickButton->setGeometry(tree->x(), tree->y() + h->y(), q->IndicatorWidth(), std::max(h->height(), 8));
    quickButton->raise();
}

bool GridTableViewPrivate::overGroupBox(const QPoint &globalPos) const {
    return groupBox->isVisible() && groupBox->rect().contains(groupBox->mapFromGlobal(globalPos));
}

void GridTableViewPrivate::markGroupBox(bool on) {
    groupBox->setFrameStyle(on ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

} // namespace hv
