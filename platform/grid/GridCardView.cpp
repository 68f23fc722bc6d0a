// The card view: one card per row; the caption column as the card's title, each other
// shown column as one "Caption: value" row of the card.
#include "platform/grid/GridView.h"

#include "platform/dataset/DataSet.h"
#include <algorithm>
#include <QAbstractListModel>
#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace hv {

// List model behind the cards: one item per view row, whose display text is that row's cell in the
// caption column; a negative column index is clamped to 0, so the first column stands in for the
// title.
class GridCardModel : public QAbstractListModel {
public:
    explicit GridCardModel(GridCardView *v) : v(v) {}
    // A flat list: only the invisible root has children, so any valid parent reports none.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : v->Data().RowCount(); }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::DisplayRole && index.isValid())
            return v->Data().CellText(index.row(), std::max(0, v->Data().ColumnIndex(v->captionColumn)));
        return {};
    }
    // Runs f between beginResetModel and endResetModel, so the list drops every item and cached
    // size before f changes the data and asks for all of them again afterwards.
    void reset(const std::function<void()> &f) {
        beginResetModel();
        f();
        endResetModel();
    }
    GridCardView *v;
};

// Sizes and paints each card. sizeHint and paint must agree on heights: lineHeight per text line
// of a value and 68 pixels per picture, otherwise cards clip or leave gaps.
class GridCardDelegate : public QStyledItemDelegate {
public:
    GridCardDelegate(GridCardView *v, QObject *parent) : QStyledItemDelegate(parent), v(v) {}
    // The rows a card shows: the visible columns but the title, less the empty ones when
    // the view hides them.
    std::vector<int> rows(int dataRow) const {
        std::vector<int> out;
        const GridViewData &d = v->Data();
        const int cap = d.ColumnIndex(v->captionColumn);
        // Picture columns stay even when their text is empty, because the test for them comes
        // before the test for empty text.
        for (int c : d.VisibleColumns())
            if (c != cap && (v->showEmptyRows || isPicture(c) || !d.CellTextOfDataRow(dataRow, c).isEmpty()))
                out.push_back(c);
        return out;
    }
    // A column is a picture only when there is a dataset, the column is bound to a field
    // (fieldIndex >= 0), and that field is a Blob.
    bool isPicture(int c) const {
        const GridColumn &col = v->Data().Column(c);
        DataSet *ds = v->Data().dataSet();
        return ds && col.fieldIndex >= 0 && ds->Fields(col.fieldIndex)->DataType() == FieldType::Blob;
    }
    int lineHeight() const { return v->fontMetrics().height() + 4; }
    // Trailing CR and LF are stripped so a value ending in a line break adds no blank line:
    // "a\nb\n" gives two lines. An empty text still gives one empty line, so an empty row keeps
    // one line of height.
    static QStringList lines(const QString &AText) {
        QString text = AText;
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    int rowHeight(int dataRow, int c) const {
        // 64 for the image and 4 of spacing, matching paint's y += 68.
        if (isPicture(c))
            return 64 + 4;
        return lineHeight() * int(lines(v->Data().CellTextOfDataRow(dataRow, c)).size());
    }
    // The title takes lineHeight + 8, the same place where paint starts the rows. With a font
    // height of 16, lh is 20. A card with two one-line rows is then 28 + 40 + 6 = 74 pixels high.
    // Every card has the fixed cardWidth.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        const int dataRow = v->Data().DataRowAt(index.row());
        int h = lineHeight() + 8;
        for (int c : rows(dataRow))
            h += rowHeight(dataRow, c);
        return QSize(v->cardWidth, h + 6);
    }
    void paint(QPainter *pt, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const GridStyle &s = v->Style();
        const GridViewData &d = v->Data();
        const bool selected = option.state & QStyle::State_Selected;
        // Keeps 2 pixels clear on each side. The border rectangle is one pixel smaller so it is
        // drawn inside r.
        QRect r = option.rect.adjusted(2, 2, -2, -2);
        pt->fillRect(r, s.cardBackground);
        pt->setPen(selected ? s.selection : s.cardBorder);
        pt->drawRect(r.adjusted(0, 0, -1, -1));
        const int lh = lineHeight();
        QRect title(r.left() + 1, r.top() + 1, r.width() - 2, lh + 4);
        QFont bold = option.font;
        bold.setBold(true);
        pt->setFont(bold);
        if (v->OnDrawTitle) {
            // save and restore keep the pen, brush and font changes of the hook out of the rows
            // painted afterwards. The bold font is already set for the hook to use.
            pt->save();
            v->OnDrawTitle(pt, title, selected, index.data().toString());
            pt->restore();
        } else {
            pt->fillRect(title, selected ? s.selection : s.headerBackground);
            pt->setPen(selected ? s.selectionText : s.headerText);
            pt->drawText(title.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        }
        int y = title.bottom() + 4;
        const int dataRow = d.DataRowAt(index.row());
        // Every card's values start at one place, whichever rows a card leaves out.
        QStringList captions;
        const int titleColumn = d.ColumnIndex(v->captionColumn);
        for (int c : d.VisibleColumns())
            if (c != titleColumn && d.Column(c).showCaption)
                captions << d.Column(c).caption + ':';
        // Measured with the bold font, because the captions are drawn bold.
        const int half = GridCardView::CaptionWidth(QFontMetrics(bold), captions, r.width());
        for (int c : rows(dataRow)) {
            const GridColumn &col = d.Column(c);
            // A row without its caption gives the value the whole width.
            const int left = col.showCaption ? r.left() + half : r.left() + 6;
            if (col.showCaption) {
                pt->setFont(bold);
                pt->setPen(s.text);
                // The caption box starts 6 pixels in and is half - 8 wide, leaving a gap before
                // the value. Long captions are elided to fit.
                pt->drawText(QRect(r.left() + 6, y, half - 8, lh), Qt::AlignLeft | Qt::AlignVCenter,
                             pt->fontMetrics().elidedText(col.caption + ':', Qt::ElideRight, half - 8));
            }
            pt->setFont(option.font);
            if (isPicture(c)) {
                QImage img;
                // The image is decoded from the blob's bytes on every paint. Bytes that do not
                // load still advance y by 68, so the height matches rowHeight.
                img.loadFromData(d.dataSet()->ValueAt(dataRow, col.fieldIndex).toByteArray());
                if (!img.isNull())
                    pt->drawImage(QRect(left, y, 64, 64), img.scaled(64, 64, Qt::KeepAspectRatio));
                y += 68;
                continue;
            }
            QColor background = s.cardBackground, text = s.text;
            // The hook may change both colours. A background is only filled when it differs from
            // the card's own.
            if (d.OnGetContentStyle)
                d.OnGetContentStyle(dataRow, col, background, text);
            const QStringList texts = lines(d.CellTextOfDataRow(dataRow, c));
            const QRect area(left, y, r.right() - 6 - left, lh * int(texts.size()));
            if (background != s.cardBackground)
                pt->fillRect(area, background);
            pt->setPen(text);
            for (const QString &line : texts) {
                const QRect vr(left, y, area.width(), lh);
                pt->drawText(vr, Qt::AlignLeft | Qt::AlignVCenter, pt->fontMetrics().elidedText(line, Qt::ElideRight, vr.width()));
                y += lh;
            }
        }
    }
    GridCardView *v;
};

int GridCardView::CaptionWidth(const QFontMetrics &ABold, const QStringList &ACaptions, int AInnerWidth) {
    int widest = 0;
    for (const QString &caption : ACaptions)
        widest = std::max(widest, ABold.horizontalAdvance(caption));
    // 6 pixels before the caption, 8 between it and the value.
    return std::clamp(widest + 14, AInnerWidth / 4, std::max(AInnerWidth / 4, AInnerWidth * 3 / 5));
}

class GridCardViewPrivate {
public:
    QListView *list = nullptr;
    GridCardModel *model = nullptr;
};

// Cards flow left to right and wrap. Adjust lays them out again on resize, and Static stops
// dragging. When the current card changes, the dataset cursor moves, unless m_syncing shows that
// the view itself made the change.
GridCardView::GridCardView(QWidget *parent) : GridView(parent), p(std::make_unique<GridCardViewPrivate>()) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    p->list = new QListView(this);
    p->model = new GridCardModel(this);
    p->list->setModel(p->model);
    p->list->setItemDelegate(new GridCardDelegate(this, p->list));
    p->list->setViewMode(QListView::IconMode);
    p->list->setFlow(QListView::LeftToRight);
    p->list->setWrapping(true);
    p->list->setResizeMode(QListView::Adjust);
    p->list->setMovement(QListView::Static);
    p->list->setSpacing(6);
    p->list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p->list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(p->list);
    connect(p->list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid() && !m_syncing)
            moveCursorTo(Data().DataRowAt(cur.row()));
    });
    connect(p->list, &QListView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit doubleClicked(Data().DataRowAt(i.row()));
    });
}

GridCardView::~GridCardView() = default;

QWidget *GridCardView::ListWidget() const { return p->list; }

void GridCardView::RelayoutCards() {
    // doItemsLayout asks sizeHint again for every card, after the card width, fonts or shown rows
    // have changed.
    p->list->doItemsLayout();
    p->list->viewport()->update();
}

void GridCardView::Refresh() {
    // While updates are held back, the refresh is only marked pending.
    if (Updating()) {
        m_pendingRefresh = true;
        return;
    }
    const int focused = FocusedDataRow();
    // Cards show only data rows, so grouping is cleared before the rebuild. The model's rows are
    // view positions mapped through DataRowAt.
    Data().ClearGrouping(); // cards are not grouped
    p->model->reset([this] { Data().Rebuild(); });
    // m_syncing keeps the refocus from moving the dataset cursor. Without a focused card, focus
    // goes to the dataset's current record; RecNo counts from 1 and data rows from 0.
    m_syncing = true;
    if (focused >= 0)
        FocusDataRow(focused);
    else if (DataSet *ds = Data().dataSet(); ds && ds->Active() && ds->RecNo() > 0)
        FocusDataRow(ds->RecNo() - 1);
    m_syncing = false;
    p->list->viewport()->update();
}

// Selected view positions are mapped to data rows and sorted ascending.
std::vector<int> GridCardView::SelectedDataRows() const {
    std::vector<int> out;
    for (const QModelIndex &i : p->list->selectionModel()->selectedIndexes())
        out.push_back(Data().DataRowAt(i.row()));
    std::sort(out.begin(), out.end());
    return out;
}

int GridCardView::FocusedDataRow() const {
    const QModelIndex cur = p->list->currentIndex();
    // A current index past RowCount is stale after a rebuild and gives -1.
    if (!cur.isValid() || cur.row() >= Data().RowCount())
        return -1;
    return Data().DataRowAt(cur.row());
}

void GridCardView::FocusDataRow(int dataRow) {
    const int pos = Data().PositionOfDataRow(dataRow);
    // A data row that has no position in the view leaves the focus unchanged.
    if (pos < 0)
        return;
    const bool was = m_syncing;
    m_syncing = true;
    p->list->setCurrentIndex(p->model->index(pos));
    // Restores the earlier flag rather than clearing it, so a call made inside Refresh keeps the
    // flag set.
    m_syncing = was;
}

// Focus follows the dataset, and FocusDataRow's flag stops this from moving the cursor back.
void GridCardView::onDataSetScrolled(int viewRow) { FocusDataRow(viewRow); }

} // namespace hv
