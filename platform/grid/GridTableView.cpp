// The table view (banded when it has bands): a tree view over a model of group rows,
// data rows, group footers and detail rows, with a band header above the column
// header, a footer of summaries, a filter panel and a group box.
#include "platform/grid/GridTableViewPrivate.h"
#include <tuple>
#include <utility>

namespace hv {

// ---- GridTableView --------------------------------------------------------------------------------------------

GridTableView::GridTableView(QWidget *parent) : GridView(parent), p(std::make_unique<GridTableViewPrivate>(this)) {
    // From top to bottom the layout holds the group box, the band header, the tree (which takes
    // all spare height), the footer bar and the filter panel. The quick customization button is
    // not in the layout, and placeQuickButton positions it.
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    p->groupBox = new QLabel(this);
    p->groupBox->setObjectName(QStringLiteral("GroupByBox"));
    p->groupBox->setMargin(6);
    p->groupBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // The group box's context menu has one entry for each grouped column. With no grouped columns
    // the menu is not shown at all.
    connect(p->groupBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu m;
        for (int g : Data().GroupedColumns())
            m.addAction(QStringLiteral("Remove %1 From Grouping").arg(Data().Column(g).caption), this, [this, g] {
                Data().Ungroup(g);
                Refresh();
            });
        if (!m.isEmpty())
            m.exec(p->groupBox->mapToGlobal(pos));
    });
    lay->addWidget(p->groupBox);

    p->model = new GridModel(p.get());
    p->tree = new GridTree(p.get(), this);
    // The custom header is set before the model, so it is the header that sees the model from the
    // start.
    p->tree->setHeader(new GridHeader(p.get(), p->tree));
    p->bands = new GridBandHeader(p.get(), this);
    lay->addWidget(p->bands);
    p->tree->setModel(p->model);
    p->tree->setItemDelegate(new GridDelegate(p.get(), p->tree));
    p->tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p->tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Views that edit: typing, F2 or a click on a cell of the focused row opens its editor.
    p->tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                             QAbstractItemView::SelectedClicked);
    p->tree->setAllColumnsShowFocus(true);
    p->tree->setExpandsOnDoubleClick(false);
    // Uniform row heights are only the starting setting. Each Refresh switches them off when
    // previews, details or group footers are shown.
    p->tree->setUniformRowHeights(true);
    p->tree->setIndentation(16);
    p->tree->header()->setSectionsMovable(true);
    // Columns sharing the width may be narrower than the style's default least.
    p->tree->header()->setMinimumSectionSize(8);
    p->tree->header()->setSectionsClickable(true);
    p->tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(p->tree, 1);

    p->footer = new GridFooterBar(p.get(), this);
    lay->addWidget(p->footer);

    p->quickButton = new QToolButton(this);
    p->quickButton->setObjectName(QStringLiteral("btnQuickCustomization"));
    p->quickButton->setText(QStringLiteral("+"));
    p->quickButton->setToolTip(QStringLiteral("Customise Columns"));
    p->quickButton->setAutoRaise(true);
    // The quick customization button starts hidden. SetQuickCustomization and resizeEvent let
    // placeQuickButton place it.
    p->quickButton->setVisible(false);
    connect(p->quickButton, &QToolButton::clicked, this, [this] { ShowQuickCustomization(); });
    p->tree->header()->setTextElideMode(Qt::ElideRight);

    p->filterPanel = new QWidget(this);
    auto *fl = new QHBoxLayout(p->filterPanel);
    fl->setContentsMargins(4, 2, 4, 2);
    auto *clear = new QToolButton(p->filterPanel);
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Clear Filter"));
    p->filterActive = new QCheckBox(p->filterPanel);
    p->filterLabel = new QLabel(p->filterPanel);
    p->filterMru = new QToolButton(p->filterPanel);
    p->filterMru->setText(QStringLiteral("v"));
    p->filterMru->setToolTip(QStringLiteral("Recently used filters"));
    p->filterCustomize = new QPushButton(QStringLiteral("Customize..."), p->filterPanel);
    p->filterCustomize->setObjectName(QStringLiteral("btnFilterCustomize"));
    p->filterCustomize->setToolTip(QStringLiteral("Change or remove the conditions of the filter"));
    fl->addWidget(clear);
    fl->addWidget(p->filterActive);
    fl->addWidget(p->filterLabel, 1);
    fl->addWidget(p->filterMru);
    fl->addWidget(p->filterCustomize);
    lay->addWidget(p->filterPanel);

    connect(clear, &QToolButton::clicked, this, [this] {
        Data().ClearFilter();
        Refresh();
        emit filterChanged();
    });
    connect(p->filterActive, &QCheckBox::toggled, this, [this](bool on) {
        // The checkbox changes only the filter's active flag, and its conditions are kept, so it
        // can turn the same filter off and on again.
        GridFilter f = Data().Filter();
        f.active = on;
        Data().SetFilter(f, false);
        Refresh();
        emit filterChanged();
    });
    connect(p->filterMru, &QToolButton::clicked, this, [this] { p->mruMenu(); });
    connect(p->filterCustomize, &QPushButton::clicked, this, [this] { ShowFilterBuilder(); });

    QHeaderView *h = p->tree->header();
    auto *headerDrag = new GridHeaderDrag(p.get(), this);
    // GridHeaderDrag watches the header's viewport, and its suppressClick flag stops the click
    // that ends a drag from also sorting.
    h->viewport()->installEventFilter(headerDrag);
    connect(h, &QHeaderView::sectionClicked, this, [this, headerDrag](int logical) {
        if (headerDrag->suppressClick || logical < 0 || logical >= int(p->model->cols.size()))
            return;
        const int col = p->model->cols[size_t(logical)];
        if (!Data().Column(col).allowSort)
            return;
        // Each click toggles the order. Ascending becomes descending, and anything else, including
        // unsorted, becomes ascending. Holding Shift passes true as SetSort's third argument.
        const SortOrder next = Data().Column(col).sortOrder == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
        Data().SetSort(col, next, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        Refresh();
        emit sortingChanged();
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width set by the user is stored on the column. Resizes done while applying is set come
        // from the view itself and are not stored.
        if (!p->applying && logical >= 0 && logical < int(p->model->cols.size()))
            Data().Column(p->model->cols[size_t(logical)]).width = size;
        p->bands->update();
        p->footer->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (p->applying)
            return;
        // Take the new visual order into the column list; a column moved next to columns
        // of another band joins that band.
        QHeaderView *hv = p->tree->header();
        std::vector<QString> order;
        // The names are collected in visual order, so the loops below can work with names while
        // the data's column indexes change.
        for (int v = 0; v < hv->count(); ++v)
            order.push_back(Data().Column(p->model->cols[size_t(hv->logicalIndex(v))]).name);
        for (size_t i = 0; i < order.size(); ++i) {
            GridColumn *c = Data().ColumnByName(order[i]);
            const GridColumn *left = i > 0 ? Data().ColumnByName(order[i - 1]) : nullptr;
            const GridColumn *right = i + 1 < order.size() ? Data().ColumnByName(order[i + 1]) : nullptr;
            // A column between two neighbours of the same band takes that band. For example,
            // A(b1), X(b2), B(b1) makes X part of b1. The first and last columns keep their bands.
            if (left && right && left->bandId == right->bandId)
                c->bandId = left->bandId;
        }
        // For each adjacent pair whose data indexes are out of order, MoveColumn(b, a) moves the
        // data's columns toward the visual order.
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const int a = Data().ColumnIndex(order[i]);
            const int b = Data().ColumnIndex(order[i + 1]);
            if (b < a)
                Data().MoveColumn(b, a);
        }
        // The header's sections are then put back in their logical order. The applying flag makes
        // this handler ignore its own moves, and Refresh rebuilds the columns from the data's new
        // order.
        p->applying = true;
        for (int v = 0; v < hv->count(); ++v)
            if (hv->logicalIndex(v) != v)
                hv->moveSection(hv->visualIndex(v), v);
        p->applying = false;
        Refresh();
    });
    connect(h, &QWidget::customContextMenuRequested, this,
            [this, h](const QPoint &pos) { p->headerMenu(h->logicalIndexAt(pos), h->mapToGlobal(pos)); });
    connect(p->tree, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        // The expanded state of each group is kept in the data, so Refresh can open the same
        // groups again after a rebuild.
        if (kindOf(i) == KGroup)
            Data().SetGroupExpanded(payloadOf(i), true);
    });
    connect(p->tree, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (kindOf(i) == KGroup)
            Data().SetGroupExpanded(payloadOf(i), false);
    });
    connect(p->tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionChanged(); });
    connect(p->tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        // A current row set by the user moves the data set's cursor. When the view focuses the row
        // itself, m_syncing is set and the cursor is left alone.
        if (kindOf(cur) == KData && !m_syncing)
            moveCursorTo(Data().DataRowAt(payloadOf(cur)));
    });
    p->updateChrome();
}

GridTableView::~GridTableView() {
    // The detail connections run lambdas that use p and Refresh, so they are cut before p and the
    // detail clone it owns are destroyed.
    disconnect(p->detailConn1);
    disconnect(p->detailConn2);
}

QWidget *GridTableView::TreeWidget() const {
    const_cast<GridTableView *>(this)->catchUp();
    return p->tree;
}
QWidget *GridTableView::FooterWidget() const { return p->footer; }
QWidget *GridTableView::BandHeaderWidget() const { return p->bands; }
QWidget *GridTableView::FilterPanel() const { return p->filterPanel; }
QWidget *GridTableView::FilterCustomizeButton() const { return p->filterCustomize; }
QWidget *GridTableView::FilterMRUButton() const { return p->filterMru; }
QWidget *GridTableView::QuickCustomizationButton() const { return p->quickButton; }
int GridTableView::IndicatorWidth() const { return 16; }
// A header that is hidden counts as zero height.
int GridTableView::BandHeaderHeight() const { return p->bands->isVisibleTo(this) ? p->bands->height() : 0; }
int GridTableView::ColumnHeaderHeight() const { return p->tree->header()->isVisibleTo(this) ? p->tree->header()->height() : 0; }

void GridTableView::resizeEvent(QResizeEvent *e) {
    GridView::resizeEvent(e);
    p->placeQuickButton();
}

void GridTableView::SetQuickCustomization(bool on) {
    customizeColumnsButtons = on;
    p->placeQuickButton();
}
int GridTableView::RowHeight() const { return p->rowHeight(); }

void GridTableView::SetStyle(const GridStyle &s) {
    GridView::SetStyle(s);
    // The style's colours are copied into the tree's palette, for the cells that draw with it.
    QPalette pal = p->tree->palette();
    pal.setColor(QPalette::Base, s.background);
    pal.setColor(QPalette::Text, s.text);
    pal.setColor(QPalette::Highlight, s.selection);
    pal.setColor(QPalette::HighlightedText, s.selectionText);
    p->tree->setPalette(pal);
    p->tree->viewport()->update();
    p->bands->update();
    p->footer->update();
}

void GridTableView::Refresh() {
    // During an update the refresh is only marked as pending in m_pendingRefresh.
    if (Updating()) {
        m_pendingRefresh = true;
        return;
    }
    if (refreshWaitsForShow())
        return;
    m_refreshedOnce = true;
    p->cachedFontHeight = -1;
    // The focused row, the data column of the focus and the scroll position are saved first,
    // because the model reset below loses all three.
    const int focused = FocusedDataRow();
    const int focusedColumn = p->tree->currentIndex().column() >= 0 && p->tree->currentIndex().column() < int(p->model->cols.size())
        ? p->model->cols[size_t(p->tree->currentIndex().column())] : -1;
    const int scroll = p->tree->verticalScrollBar()->value();
    QSet<int> openDetails;
    // Open detail rows are remembered by data row and not by position, because positions can
    // change in the rebuild.
    for (int pos = 0; p->detailVisible && pos < Data().RowCount(); ++pos) {
        if (!p->detailOf(pos))
            continue;   // only a row with details can be open
        const QModelIndex i = p->model->indexOfPosition(pos);
        if (p->tree->isExpanded(i))
            openDetails.insert(Data().DataRowAt(pos));
    }
    p->model->reset([&] {
        // m_rebuilt is set when onDataSetRecordChanged has already rebuilt the data. std::exchange
        // clears it and skips a second Rebuild.
        if (!std::exchange(m_rebuilt, false))
            Data().Rebuild();
        p->model->cols = Data().VisibleColumns();
    });
    const bool grouped = Data().GroupCount() > 0;
    // The room for the expand boxes only where a row can open (a group, or rows with details).
    p->tree->setRootIsDecorated(grouped || p->anyDetail());
    // Rows of one height are used only when there are no previews, no detail rows and no group
    // footers, because each of those changes row heights.
    p->tree->setUniformRowHeights(!(Data().previewVisible || p->detailVisible || p->hasGroupFooter()));
    // The values shown may differ now: measured again for the columns' widths.
    p->valueWidths.clear();
    p->applyHeader();
    // Groups open again from their stored state, and the model index is built fresh after the
    // reset.
    for (int g = 0; g < Data().GroupCount(); ++g)
        if (Data().Group(g).expanded)
            p->tree->setExpanded(p->model->indexOfGroup(g), true);
    for (int dr : openDetails) {
        const int pos = Data().PositionOfDataRow(dr);
        // A detail row whose data row was filtered away has no position, and it is skipped.
        if (pos >= 0)
            p->tree->setExpanded(p->model->indexOfPosition(pos), true);
    }
    // The focus comes back without scrolling: the view keeps its place (scrolling to the row
    // and back would have the tree measure every row between the two places).
    m_syncing = true;
    const bool autoScroll = p->tree->hasAutoScroll();
    p->tree->setAutoScroll(false);
    // The focus goes back to the row it was on. Failing that, it goes to the data set's current
    // record, whose 1-based RecNo gives the data row RecNo-1.
    if (focused >= 0)
        p->focusRow(focused, false, false);
    else if (DataSet *ds = Data().dataSet(); ds && ds->Active() && ds->RecNo() > 0)
        p->focusRow(ds->RecNo() - 1, false, false);
    // An edited view keeps the cell it was on.
    if (Data().editing && focusedColumn >= 0)
        p->focusColumn(focusedColumn);
    p->tree->setAutoScroll(autoScroll);
    m_syncing = false;
    // The scroll position is restored last, after the focus changes that could have moved it.
    p->tree->verticalScrollBar()->setValue(scroll);
    p->updateChrome();
    emit refreshed();
}

void GridTableView::layOutHidden() {
    // A hidden tree puts its layout off until it shows: done now, the showing finds it made.
    p->tree->doItemsLayout();
}

void GridTableView::RefreshCaptions() {
    if (Updating()) {
        m_pendingRefresh = true;
        return;
    }
    if (!p->model->cols.empty())
        emit p->model->headerDataChanged(Qt::Horizontal, 0, int(p->model->cols.size()) - 1);
    p->bands->update();
    p->footer->update();
}

std::vector<int> GridTableView::SelectedDataRows() const {
    const_cast<GridTableView *>(this)->catchUp();
    std::vector<int> out;
    const QModelIndexList rows = p->tree->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows)
        if (kindOf(i) == KData)
            out.push_back(Data().DataRowAt(payloadOf(i)));
    std::sort(out.begin(), out.end());
    return out;
}

int GridTableView::FocusedDataRow() const {
    const_cast<GridTableView *>(this)->catchUp();
    const QModelIndex cur = p->tree->currentIndex();
    // This returns -1 when the focus is on a group, footer or detail row, or when its position
    // lies past the rows the data now has.
    if (kindOf(cur) != KData || payloadOf(cur) >= Data().RowCount())
        return -1;
    return Data().DataRowAt(payloadOf(cur));
}

void GridTableView::SelectAll() { p->tree->selectAll(); }

int GridTableView::SelectedRowCount() const {
    const_cast<GridTableView *>(this)->catchUp();
    int n = 0;
    for (const QModelIndex &i : p->tree->selectionModel()->selectedRows())
        n += kindOf(i) == KData || kindOf(i) == KGroup;
    return n;
}

void GridTableView::SelectRows(const std::vector<int> &dataRows, const std::vector<int> &groups) {
    QItemSelection selection;
    auto add = [&selection](const QModelIndex &AIndex) {
        if (AIndex.isValid())
            selection.select(AIndex, AIndex);
    };
    // Rows that are not shown, and group numbers outside the range, give invalid indexes or are
    // skipped. Whatever remains replaces the whole selection.
    for (int row : dataRows)
        if (const int pos = Data().PositionOfDataRow(row); pos >= 0)
            add(p->model->indexOfPosition(pos));
    for (int g : groups)
        if (g >= 0 && g < Data().GroupCount())
            add(p->model->indexOfGroup(g));
    p->tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridTableView::FocusDataRow(int dataRow, bool expandParents) { p->focusRow(dataRow, expandParents, true); }

void GridTableViewPrivate::focusRow(int dataRow, bool expandParents, bool scroll) {
    const int pos = d().PositionOfDataRow(dataRow);
    if (pos < 0)
        return;
    QModelIndex i = model->indexOfPosition(pos);
    if (expandParents) {
        // With expandParents set, every group above the row is opened.
        for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
            tree->setExpanded(up, true);
    } else {
        // A row inside a collapsed group: the outermost collapsed group takes the focus.
        for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
            if (!tree->isExpanded(up))
                i = up;
    }
    // A data row keeps the column the focus was in (the cell being typed into).
    const QModelIndex cur = tree->currentIndex();
    // The column is kept only when it is past the first one. Column 0 is where a new current index
    // starts anyway.
    if (kindOf(i) == KData && kindOf(cur) == KData && cur.column() > 0)
        i = i.siblingAtColumn(cur.column());
    // m_syncing is saved and restored, not simply cleared, because Refresh calls this while it has
    // already set the flag.
    const bool was = q->m_syncing;
    q->m_syncing = true;
    // Scrolled there first: the tree measures rows from the top of the view to the row,
    // which is every row above it when the view is still at the top.
    if (scroll)
        tree->scrollTo(i);
    tree->setCurrentIndex(i);
    if (scroll)
        tree->scrollTo(i);
    q->m_syncing = was;
}

void GridTableView::onDataSetScrolled(int viewRow) {
    // Rows still to be made focus the data set's current row when they are.
    if (!RefreshWaiting())
        FocusDataRow(viewRow);
}

void GridTableView::onDataSetRecordChanged(int viewRow) {
    if (RefreshWaiting()) {
        // While a refresh is waiting, only the row's cached values are dropped, through m_data
        // directly.
        m_data.InvalidateRow(viewRow);
        return;
    }
    Data().InvalidateRow(viewRow);
    if (Updating()) {
        m_pendingRefresh = true;
        return;
    }
    // A record saved where it stays (same place, same groups): its row and the summaries are
    // drawn again, and the tree keeps its layout of every other row.
    const std::vector<int> order = Data().Order();
    std::vector<std::tuple<int, int, bool>> groups;
    for (int g = 0; g < Data().GroupCount(); ++g)
        groups.emplace_back(Data().Group(g).first, Data().Group(g).last, Data().Group(g).expanded);
    Data().Rebuild();
    bool same = order == Data().Order() && int(groups.size()) == Data().GroupCount();
    for (int g = 0; same && g < Data().GroupCount(); ++g)
        same = groups[size_t(g)] == std::make_tuple(Data().Group(g).first, Data().Group(g).last, Data().Group(g).expanded);
    if (!same || p->model->cols != Data().VisibleColumns()) {
        // A full Refresh follows, and m_rebuilt tells it that the data has already been rebuilt.
        m_rebuilt = true;
        Refresh();
        return;
    }
    const int position = Data().PositionOfDataRow(viewRow);
    // Only that row's cells, across all visible columns, are reported as changed.
    if (position >= 0 && !p->model->cols.empty()) {
        const QModelIndex row = p->model->indexOfPosition(position);
        // Its height may change with its preview text.
        emit p->model->dataChanged(row, row.siblingAtColumn(int(p->model->cols.size()) - 1));
    }
    p->tree->viewport()->update();
    p->footer->update();
}

bool GridTableViewPrivate::focusColumn(int column) {
    const QModelIndex cur = tree->currentIndex();
    const auto it = std::find(model->cols.begin(), model->cols.end(), column);
    // This fails when the focus is not on a data row or the column is not visible.
    if (kindOf(cur) != KData || it == model->cols.end())
        return false;
    tree->setCurrentIndex(cur.siblingAtColumn(int(it - model->cols.begin())));
    return true;
}

bool GridTableView::EditCell(int dataRow, int column) {
    // Any open editor writes its value first, and the row is then focused.
    PostEditor();
    FocusDataRow(dataRow);
    // This fails when the focus did not land on that data row, for example when the row is not
    // shown.
    if (FocusedDataRow() != dataRow || !p->focusColumn(column))
        return false;
    p->tree->setFocus();
    if (!(p->tree->currentIndex().flags() & Qt::ItemIsEditable))
        return false;
    p->tree->edit(p->tree->currentIndex());
    // edit may open no editor, and Editing() confirms that one was created before it gets the
    // focus.
    if (!Editing())
        return false;
    p->editor->setFocus();
    return true;
}

bool GridTableView::ShowEditor(int column) {
    // With no column given, the current cell is used when it is editable. Otherwise the first
    // editable column in visual order is used.
    if (column < 0) {
        const QModelIndex cur = p->tree->currentIndex();
        if (kindOf(cur) == KData && cur.column() < int(p->model->cols.size()) && CellEditable(p->model->cols[size_t(cur.column())]))
            column = p->model->cols[size_t(cur.column())];
        else if (const std::vector<int> editable = p->editableColumns(); !editable.empty())
            column = editable.front();
    }
    return column >= 0 && EditCell(FocusedDataRow(), column);
}

bool GridTableView::Editing() const { return p->editor && p->editorColumn >= 0; }

QWidget *GridTableView::ActiveEditor() const { return Editing() ? p->editor.data() : nullptr; }

int GridTableView::EditingColumn() const { return Editing() ? p->editorColumn : -1; }

void GridTableView::PostEditor() {
    if (!Editing())
        return;
    QWidget *editor = p->editor;
    auto *delegate = p->tree->itemDelegate();
    // This takes the same path as Enter. commitData makes setModelData store the pending value,
    // and destroyEditor writes it when the editor closes.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridTableView::CancelEditor() {
    if (Editing())
        emit p->tree->itemDelegate()->closeEditor(p->editor, QAbstractItemDelegate::RevertModelCache);
}

int GridTableView::AppendRow(bool atEnd) {
    DataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return -1;
    PostEditor();
    // One untouched row at a time: the previous one goes.
    DropUntouchedRow();
    try {
        // Before the focused row, which is the current one unless the cursor moved alone.
        const int focused = FocusedDataRow();
        // RecNo is 1-based, so focused data row r is record r+1. The cursor moves there first, so
        // Insert puts the new row before the focused one.
        if (!atEnd && focused >= 0 && ds->RecNo() != focused + 1)
            ds->SetRecNo(focused + 1);
        if (atEnd || ds->IsEmpty())
            ds->Append();
        else
            ds->Insert();
        // The new row is posted empty at once. It then exists in the data set even before anything
        // is typed into it.
        ds->Post();
    } catch (const std::exception &e) {
        // On failure the data set is taken out of edit or insert state, the OnEditError hook gets
        // the message, and -1 is returned.
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        if (OnEditError)
            OnEditError(QString::fromUtf8(e.what()));
        return -1;
    }
    const int row = ds->RecNo() - 1;
    // The row is remembered by bookmark, so that DropUntouchedRow can find and delete it if it is
    // left empty.
    m_untouched = ds->GetBookmark();
    // Rows added, removed or reloaded by anyone else: the row is no longer known.
    disconnect(p->untouchedWatch);
    p->untouchedWatch = connect(ds, &DataSet::dataChanged, this, [this] { m_untouched = -1; });
    Refresh();
    FocusDataRow(row);
    // The new row opens its first editable column in visual order.
    if (const std::vector<int> editable = p->editableColumns(); !editable.empty())
        EditCell(row, editable.front());
    return row;
}

bool GridTableView::HasUntouchedRow() const {
    DataSet *ds = dataSet();
    // The row counts only while it was recorded, the data set is open and the bookmark is still
    // valid.
    return m_untouched >= 0 && ds && ds->Active() && ds->BookmarkValid(m_untouched);
}

bool GridTableView::DropUntouchedRow() {
    // An open editor of that row writes first: a typed value makes the row a real one.
    PostEditor();
    if (!HasUntouchedRow()) {
        m_untouched = -1;
        return false;
    }
    DataSet *ds = dataSet();
    const Bookmark row = m_untouched;
    // The row is forgotten before the delete, so a delete that fails is not tried again. In that
    // case the method returns false.
    m_untouched = -1;
    try {
        ds->GotoBookmark(row);
        ds->Delete();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void GridTableView::SetDetail(DataSet *detail, const QString &masterKeyField, const QString &detailKeyField) {
    disconnect(p->detailConn1);
    disconnect(p->detailConn2);
    p->detailSource = detail;
    p->masterKeyField = masterKeyField;
    p->detailKeyField = detailKeyField;
    // The old clone is released only after its connections have been cut, so none of its signals
    // reach the view.
    p->detailClone.reset();
    if (detail) {
        p->detailClone = std::make_unique<DataSet>();
        p->detailClone->CloneCursor(*detail, true);
        p->detailData.SetDataSet(p->detailClone.get());
        auto changed = [this] {
            // Any change in the clone rebuilds the detail rows and refreshes the view.
            p->rebuildDetailRows();
            Refresh();
        };
        // The clone's own signals: they come once its rows include the change.
        p->detailConn1 = connect(p->detailClone.get(), &DataSet::dataChanged, this, changed);
        p->detailConn2 = connect(p->detailClone.get(), &DataSet::recordChanged, this, changed);
    } else {
        p->detailData.SetDataSet(nullptr);
    }
    p->rebuildDetailRows();
    Refresh();
}

GridViewData &GridTableView::DetailData() { return p->detailData; }
bool GridTableView::DetailVisible() const { return p->detailVisible; }

void GridTableView::SetDetailVisible(bool on) {
    // Setting the same state again does nothing, not even a refresh.
    if (p->detailVisible == on)
        return;
    p->detailVisible = on;
    p->rebuildDetailRows();
    Refresh();
}

void GridTableView::ExpandAllDetails(bool expand) {
    // This does nothing while details are hidden, because no detail rows exist then.
    if (!p->detailVisible)
        return;
    for (int pos = 0; pos < Data().RowCount(); ++pos)
        if (p->detailOf(pos)) {
            const QModelIndex i = p->model->indexOfPosition(pos);
            // When expanding, the groups above each row are opened too, so its detail can be seen.
            if (expand)
                for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
                    p->tree->setExpanded(up, true);
            p->tree->setExpanded(i, expand);
        }
}

void GridTableView::ExpandAllGroups(bool expand) {
    Data().SetAllExpanded(expand);
    Refresh();
}

void GridTableView::BestFit(int column) {
    for (size_t mc = 0; mc < p->model->cols.size(); ++mc) {
        const int col = p->model->cols[mc];
        if (column >= 0 && col != column)
            continue;
        const QFontMetrics fm = fontMetrics();
        // The width is the larger of the caption plus 24 pixels and each cell's text plus 12, over
        // the first 500 rows at most. For example, a 60-pixel caption gives 84, and a 100-pixel
        // cell raises that to 112.
        int w = fm.horizontalAdvance(Data().Column(col).caption) + 24;
        const int n = std::min(Data().RowCount(), 500);
        for (int pos = 0; pos < n; ++pos)
            w = std::max(w, fm.horizontalAdvance(Data().CellText(pos, col)) + 12);
        Data().Column(col).width = w;
    }
    // applyHeader sends the new widths to the header.
    p->applyHeader();
}

} // namespace hv
