// The table view's menus and its customization and filter dialogs.
#include "platform/grid/GridTableViewPrivate.h"
#include "platform/grid/GridFilterDialogs.h"

namespace hv {

// ---- menus --------------------------------------------------------------------------------------------------

void GridTableViewPrivate::footerMenu(int column, const QPoint &globalPos) {
    // The OnFooterMenu hook gets the first chance at the footer's menu: when it returns true the
    // built-in menu is not shown. The column is also passed to it as a pointer into the view data.
    GridColumn &c = d().Column(column);
    if (q->OnFooterMenu && q->OnFooterMenu(&c, false, globalPos))
        return;
    QMenu m;
    // There are six summary kinds, and each becomes a checkable entry. "None" is listed last so
    // that it can clear the footer cell.
    const struct { const char *text; SummaryKind kind; } items[] = {
        {"Sum", SummaryKind::Sum}, {"Min", SummaryKind::Min}, {"Max", SummaryKind::Max},
        {"Count", SummaryKind::Count}, {"Average", SummaryKind::Average}, {"None", SummaryKind::None}};
    for (const auto &it : items) {
        QAction *a = m.addAction(QString::fromLatin1(it.text));
        a->setCheckable(true);
        // The current kind gets the check mark, except for None. None is never checked, so a
        // footer with no summary shows no mark at all.
        a->setChecked(c.footerKind == it.kind && it.kind != SummaryKind::None);
        const bool numeric = d().IsNumericColumn(column);
        // On a column that is not numeric, only Count, Min, Max and None stay enabled. Sum and
        // Average need numbers and are greyed out.
        a->setEnabled(numeric || it.kind == SummaryKind::Count || it.kind == SummaryKind::None ||
                      it.kind == SummaryKind::Min || it.kind == SummaryKind::Max);
        // The kind is copied into a local so that the lambda holds a value. The lambda looks the
        // column up again by its index when it fires, instead of keeping the reference c from the
        // time the menu was built.
        const SummaryKind kind = it.kind;
        QObject::connect(a, &QAction::triggered, q, [this, column, kind] {
            d().Column(column).footerKind = kind;
            q->Refresh();
        });
    }
    // exec blocks until the menu closes. The actions and their connections belong to m and go away
    // with it when this method returns.
    m.exec(globalPos);
}

// The entries are filled into a menu the caller gives, in this order: (All), (Custom...), the
// hook's values, a Recent section, a separator, then the column's distinct values. headerMenu
// passes its "Filter" submenu here.
void GridTableViewPrivate::filterMenu(int column, QMenu *menu) {
    GridColumn &c = d().Column(column);
    menu->addAction(QStringLiteral("(All)"), q, [this, column] {
        // (All) removes only this column's filter. Filters on other columns and the rest of the
        // view's filter stay as they are.
        d().RemoveColumnFilter(column);
        q->Refresh();
        emit q->filterChanged();
    });
    menu->addAction(QStringLiteral("(Custom...)"), q, [this, column] { q->ShowCustomFilter(column); });
    // OnGetFilterValues is an optional hook that supplies extra entries. When one is chosen,
    // OnFilterValueChosen decides what it means, and the view refreshes and emits filterChanged
    // only when that hook returns true.
    if (d().OnGetFilterValues) {
        const QStringList extra = d().OnGetFilterValues(c);
        for (const QString &e : extra)
            menu->addAction(e, q, [this, column, e] {
                if (d().OnFilterValueChosen && d().OnFilterValueChosen(d().Column(column), e)) {
                    q->Refresh();
                    emit q->filterChanged();
                }
            });
    }
    // The column's recently used values go under a "Recent" heading. Each one sets the column's
    // filter to that single value, just like the plain value entries further down.
    if (!c.mruFilterValues.isEmpty()) {
        menu->addSection(QStringLiteral("Recent"));
        for (const QString &v : c.mruFilterValues)
            menu->addAction(v, q, [this, column, v] {
                d().SetColumnFilter(column, {v});
                q->Refresh();
                emit q->filterChanged();
            });
    }
    menu->addSeparator();
    const QStringList values = d().DistinctDisplayValues(column, 200);
    for (const QString &v : values) {
        // An empty value is shown as "(Blanks)", but the filter is set with the empty string
        // itself. This is the only case where the caption and the filtered value differ.
        menu->addAction(v.isEmpty() ? QStringLiteral("(Blanks)") : v, q, [this, column, v] {
            d().SetColumnFilter(column, {v});
            q->Refresh();
            emit q->filterChanged();
        });
    }
}

void GridTableViewPrivate::headerMenu(int logical, const QPoint &globalPos) {
    // logicalIndexAt gives -1 for a point outside every section, so a right-click past the last
    // column opens no menu.
    if (logical < 0 || logical >= int(model->cols.size()))
        return;
    // model->cols maps a header section (the model column) to the data's column index. Every
    // action below works with that data index.
    const int column = model->cols[size_t(logical)];
    GridColumn &c = d().Column(column);
    QMenu m;
    if (c.allowSort) {
        m.addAction(QStringLiteral("Sort Ascending"), q, [this, column] {
            // The menu's sort entries call SetSort without a third argument. A click on the
            // section instead passes whether Shift is held.
            d().SetSort(column, SortOrder::Ascending);
            q->Refresh();
            emit q->sortingChanged();
        });
        m.addAction(QStringLiteral("Sort Descending"), q, [this, column] {
            d().SetSort(column, SortOrder::Descending);
            q->Refresh();
            emit q->sortingChanged();
        });
        m.addAction(QStringLiteral("Clear Sorting"), q, [this] {
            d().ClearSorting();
            q->Refresh();
            emit q->sortingChanged();
        });
        m.addSeparator();
    }
    if (c.allowGroup) {
        // The one grouping entry switches on groupIndex: a column that is not grouped offers
        // "Group By", and a grouped one offers "Remove From Grouping".
        if (c.groupIndex < 0)
            m.addAction(QStringLiteral("Group By This Column"), q, [this, column] {
                d().GroupBy(column);
                q->Refresh();
            });
        else
            m.addAction(QStringLiteral("Remove From Grouping"), q, [this, column] {
                d().Ungroup(column);
                q->Refresh();
            });
    }
    // "Clear Grouping" appears when the data has any groups or any grouped columns. Either test on
    // its own is enough.
    if (d().GroupCount() > 0 || !d().GroupedColumns().empty())
        m.addAction(QStringLiteral("Clear Grouping"), q, [this] {
            d().ClearGrouping();
            q->Refresh();
        });
    QAction *box = m.addAction(QStringLiteral("Group By Box"), q, [this] {
        // The Group By Box toggle only calls updateChrome, because it changes the panels around
        // the tree and not the rows. The Footer toggle below does call Refresh.
        d().groupByBox = !d().groupByBox;
        updateChrome();
    });
    box->setCheckable(true);
    box->setChecked(d().groupByBox);
    QAction *foot = m.addAction(QStringLiteral("Footer"), q, [this] {
        d().footerVisible = !d().footerVisible;
        q->Refresh();
    });
    foot->setCheckable(true);
    foot->setChecked(d().footerVisible);
    m.addSeparator();
    // The Filter submenu is filled by filterMenu, so it offers the same entries as the rest of the
    // view's filter menus.
    if (c.allowFilter)
        filterMenu(column, m.addMenu(QStringLiteral("Filter")));
    m.addSeparator();
    if (c.allowHide)
        m.addAction(QStringLiteral("Remove This Column"), q, [this, column] {
            // "Remove This Column" only hides the column. The column stays in the data, and
            // because it has allowHide, the Field Chooser and the quick customization list it with
            // a check box to show it again.
            d().Column(column).visible = false;
            q->Refresh();
        });
    m.addAction(QStringLiteral("Field Chooser..."), q, [this] { q->ShowCustomization(); });
    m.addAction(QStringLiteral("Best Fit"), q, [this, column] { q->BestFit(column); });
    // BestFit skips a column only when its argument is 0 or more and different, so -1 fits every
    // visible column.
    m.addAction(QStringLiteral("Best Fit (all columns)"), q, [this] { q->BestFit(-1); });
    m.exec(globalPos);
}

// The list of recently used filters. Delete removes the highlighted entry (when the
// owner's hook agrees); with one entry left the list closes, else it is laid out again.
class MruMenu : public QMenu {
public:
    // fill runs at construction, and again after each deletion, so the entries always match the
    // list as it stands.
    MruMenu(GridTableViewPrivate *p) : p(p) { fill(); }
    void fill() {
        clear();
        // The list is read into a local copy here. Deleting from it in keyPressEvent goes through
        // the live list instead.
        const std::vector<GridFilter> mru = p->d().mruFilters();
        for (size_t i = 0; i < mru.size(); ++i) {
            QAction *a = addAction(p->d().FilterText(mru[i]));
            // The action stores its position in the list, so the Delete key can find which entry
            // to erase.
            a->setData(int(i));
            // The filter is copied into the lambda, so choosing an entry still applies it even
            // after the list has been changed.
            const GridFilter f = mru[i];
            QObject::connect(a, &QAction::triggered, p->q, [this, f] {
                p->d().SetFilter(f, true);
                p->q->Refresh();
                emit p->q->filterChanged();
            });
        }
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // Any key other than Delete, or Delete with no entry highlighted, gets the menu's normal
        // handling.
        if (e->key() != Qt::Key_Delete || !activeAction()) {
            QMenu::keyPressEvent(e);
            return;
        }
        const int i = activeAction()->data().toInt();
        // When the OnDeleteMRUFilter hook is set and returns false, nothing is removed. The key is
        // still swallowed and not passed on to the menu.
        if (p->q->OnDeleteMRUFilter && !p->q->OnDeleteMRUFilter(i))
            return;
        std::vector<GridFilter> &mru = p->d().mruFilters();
        // The stored position is checked against the live list before erasing.
        if (i >= 0 && i < int(mru.size()))
            mru.erase(mru.begin() + i);
        // For example, deleting from three entries leaves two, and the menu is rebuilt. Deleting
        // from two leaves one, and the menu closes.
        if (mru.size() <= 1)
            close();
        else
            fill();
    }

private:
    GridTableViewPrivate *p;
};

void GridTableViewPrivate::mruMenu() {
    MruMenu m(this);
    // The menu opens just below the filter panel's MRU button. updateChrome runs after the menu
    // has closed, because the list may have become shorter.
    m.exec(filterMru->mapToGlobal(QPoint(0, filterMru->height())));
    updateChrome();
}

// ---- customization --------------------------------------------------------------------------------------

void GridTableView::ShowCustomization() {
    // The dialog is modal and holds two check lists, one for bands and one for hideable columns.
    // Nothing changes until OK is pressed.
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Customize"));
    auto *lay = new QHBoxLayout;
    auto *bandList = new QListWidget(&dlg);
    auto *colList = new QListWidget(&dlg);
    for (const GridBand &b : Data().bands()) {
        auto *it = new QListWidgetItem(b.caption, bandList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole, b.id);
    }
    for (int i = 0; i < Data().ColumnCount(); ++i) {
        const GridColumn &c = Data().Column(i);
        // Columns without allowHide are not listed at all, so this dialog can never hide them.
        if (!c.allowHide)
            continue;
        auto *it = new QListWidgetItem(c.caption.isEmpty() ? c.name : c.caption, colList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole, c.name);
    }
    // The band list is shown only when there are bands. It stays in the loop below, which does
    // nothing when the list has no items.
    if (bandList->count() > 0)
        lay->addWidget(bandList);
    else
        bandList->hide();
    lay->addWidget(colList);
    auto *outer = new QVBoxLayout(&dlg);
    outer->addLayout(lay);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < bandList->count(); ++i)
        if (GridBand *b = Data().BandById(bandList->item(i)->data(Qt::UserRole).toInt()))
            b->visible = bandList->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < colList->count(); ++i)
        if (GridColumn *c = Data().ColumnByName(colList->item(i)->data(Qt::UserRole).toString()))
            c->visible = colList->item(i)->checkState() == Qt::Checked;
    Refresh();
}

namespace {

// A list of check items no taller than AMaxRows rows; it scrolls beyond them.
QListWidget *CheckList(QWidget *AParent, int AMaxRows) {
    auto *list = new QListWidget(AParent);
    list->setFrameShape(QFrame::NoFrame);
    // The row limit is kept as a widget property, held to at least 1, and FitCheckList reads it
    // back.
    list->setProperty("maxRows", std::max(1, AMaxRows));
    return list;
}

void FitCheckList(QListWidget *AList) {
    // The list is as tall as min(item count, maxRows) rows. For example, 30 columns with maxRows
    // 10 give a list 10 rows high that scrolls for the rest.
    const int rows = std::min(AList->count(), AList->property("maxRows").toInt());
    const int row = AList->count() > 0 ? AList->sizeHintForRow(0) : 0;
    // The first row's size hint sets the row height. An empty list still gets one row of at least
    // one pixel, plus the frame.
    AList->setFixedHeight(std::max(rows, 1) * std::max(row, 1) + 2 * AList->frameWidth());
    // The width is the widest item's hint plus 24 pixels.
    AList->setMinimumWidth(AList->sizeHintForColumn(0) + 24);
}

} // namespace

// Unlike ShowCustomization, every check change here takes effect at once through itemChanged, with
// a Refresh for each toggle.
void GridTableView::ShowQuickCustomization() {
    QMenu menu(this);
    auto *panel = new QWidget(&menu);
    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(2, 2, 2, 2);
    QListWidget *bands = nullptr;
    if (!Data().bands().empty()) {
        bands = CheckList(panel, Data().quickCustomizationMaxBands);
        bands->setObjectName(QStringLiteral("lstQuickBands"));
        for (const GridBand &b : Data().bands()) {
            auto *it = new QListWidgetItem(b.caption, bands);
            // The flags are set to exactly enabled and checkable, so the items can be ticked but
            // not selected.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            it->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
            it->setData(Qt::UserRole, b.id);
        }
        FitCheckList(bands);
        lay->addWidget(bands, 0, Qt::AlignTop);
    }
    QListWidget *columns = CheckList(panel, Data().quickCustomizationMaxColumns);
    columns->setObjectName(QStringLiteral("lstQuickColumns"));
    for (int i = 0; i < Data().ColumnCount(); ++i) {
        const GridColumn &c = Data().Column(i);
        if (!c.allowHide)
            continue;
        auto *it = new QListWidgetItem(c.caption.isEmpty() ? c.name : c.caption, columns);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole, c.name);
    }
    FitCheckList(columns);
    lay->addWidget(columns, 0, Qt::AlignTop);
    // The itemChanged connections are made only after the lists are filled. Setting the first
    // check states therefore triggers no Refresh.
    if (bands)
        connect(bands, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
            if (GridBand *b = Data().BandById(it->data(Qt::UserRole).toInt()))
                b->visible = it->checkState() == Qt::Checked;
            Refresh();
        });
    connect(columns, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
        if (GridColumn *c = Data().ColumnByName(it->data(Qt::UserRole).toString()))
            c->visible = it->checkState() == Qt::Checked;
        Refresh();
    });
    // The panel sits inside the menu through a QWidgetAction. The panel and the action are
    // children of the menu and are deleted with it.
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    menu.exec(p->quickButton->mapToGlobal(QPoint(0, p->quickButton->height())));
}

void GridTableView::ShowCustomFilter(int column) {
    // A column index outside the data gives no dialog at all.
    if (column < 0 || column >= Data().ColumnCount())
        return;
    GridCustomFilterDialog dlg(Data(), column, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The dialog's condition replaces this column's condition only when the dialog is accepted.
    // Cancel leaves the filter as it was.
    Data().SetColumnCondition(column, dlg.Condition());
    Refresh();
    emit filterChanged();
}

void GridTableView::ShowFilterBuilder() {
    GridFilterBuilder dlg(Data(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The built filter is applied with its second argument true only when it is not empty. An
    // emptied builder turns the filter off.
    Data().SetFilter(dlg.Filter(), !dlg.Filter().isEmpty());
    Refresh();
    emit filterChanged();
}

} // namespace hv
