// The table view's header, band header, footer and group box kept in step with its definition.
#include "platform/grid/GridTableViewPrivate.h"
#include <QSet>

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

int GridTableViewPrivate::valueWidth(int column) const {
    const GridViewData &dd = d();
    const GridColumn &c = dd.Column(column);
    if (!dd.IsDateColumn(column) || c.OnGetPicture)
        return 0;
    const QFontMetrics fm = tree->fontMetrics();
    int widest = 0;
    const Field *field = dd.dataSet() && c.fieldIndex >= 0 ? dd.dataSet()->Fields(c.fieldIndex) : nullptr;
    const QString pattern = !c.displayFormat.isEmpty() ? c.displayFormat : (field ? field->DisplayFormat() : QString());
    if (!pattern.isEmpty() && !c.OnGetDisplayText) {
        // Wide digits, the longest English day and month names, an evening hour.
        widest = fm.horizontalAdvance(FormatDateTime(pattern, EncodeDateTime(2000, 9, 27, 22, 58, 58, 0)));
    } else {
        // The texts themselves: durations grow past 24 hours.
        // Each distinct text is measured once.
        const int rows = std::min(dd.RowCount(), 1000);
        QSet<QString> measured;
        for (int pos = 0; pos < rows; ++pos) {
            const QString text = dd.CellText(pos, column);
            if (!measured.contains(text)) {
                measured.insert(text);
                widest = std::max(widest, fm.horizontalAdvance(text));
            }
        }
    }
    // The cell's text margins (see the delegate), and a pixel to spare.
    return widest > 0 ? widest + 10 : 0;
}

void GridTableViewPrivate::shareWidths() {
    const GridViewData &dd = d();
    const int space = tree->viewport()->width();
    const size_t n = model->cols.size();
    int total = 0;
    for (int c : model->cols)
        total += std::max(0, dd.Column(c).width);
    if (!dd.autoWidth || total <= 0 || space <= 0)
        return;
    // The columns keep their own widths; the sections take their shares of the space. A date
    // or time column never gets less than its values need: it keeps that much, and the rest
    // is shared again among the others.
    QHeaderView *h = tree->header();
    std::vector<int> keep(n, 0);
    for (size_t mc = 0; mc < n; ++mc) {
        keep[mc] = valueWidth(model->cols[mc]);
        if (mc == 0 && keep[mc] > 0 && tree->rootIsDecorated())
            keep[mc] += tree->indentation() * int(1 + dd.GroupedColumns().size());
    }
    std::vector<bool> fixed(n, false);
    std::vector<int> share(n, 0);
    for (bool again = true; again;) {
        again = false;
        int freeSpace = space;
        qint64 freeTotal = 0;
        for (size_t mc = 0; mc < n; ++mc) {
            if (fixed[mc])
                freeSpace -= keep[mc];
            else
                freeTotal += std::max(0, dd.Column(model->cols[mc]).width);
        }
        int used = 0;
        size_t lastFree = n;
        for (size_t mc = 0; mc < n; ++mc)
            if (!fixed[mc])
                lastFree = mc;
        for (size_t mc = 0; mc < n; ++mc) {
            if (fixed[mc]) {
                share[mc] = keep[mc];
                continue;
            }
            const int w = std::max(0, dd.Column(model->cols[mc]).width);
            share[mc] = mc == lastFree ? std::max(0, freeSpace - used)
                                       : (freeTotal > 0 ? int(qint64(std::max(0, freeSpace)) * w / freeTotal) : 0);
            used += share[mc];
        }
        for (size_t mc = 0; mc < n; ++mc)
            if (!fixed[mc] && keep[mc] > 0 && share[mc] < keep[mc]) {
                fixed[mc] = true;
                again = true;
            }
    }
    applying = true;
    for (size_t mc = 0; mc < n; ++mc)
        h->resizeSection(int(mc), std::max(share[mc], h->minimumSectionSize()));
    applying = false;
}

void GridTableViewPrivate::updateChrome() {
    GridViewData &dd = d();
    if (dd.headerHeight > 0) {
        tree->header()->setFixedHeight(dd.headerHeight);
        bands->setFixedHeight(dd.headerHeight);
    } else {
        tree->header()->setMinimumHeight(0);
        tree->header()->setMaximumHeight(QWIDGETSIZE_MAX);
        bands->setFixedHeight(rowHeight());
    }
    bands->setVisible(!dd.bands().empty() && dd.bandHeaders);
    bands->update();
    footer->setVisible(dd.footerVisible);
    footer->update();
    const bool hasFilter = !dd.Filter().isEmpty();
    filterPanel->setVisible(hasFilter || !dd.mruFilters().empty());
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
