/*
 * Builds the "Garmin Exercises" dialog, a six-column grid with one row per session given to
 * SetSessions. Choices copies the rows' ticks and sports back into a vector row for row, so that
 * vector must keep the order SetSessions was given. FormCreate, which the constructor calls, reads
 * the sport names from the data module's sports table, and it must run before SetSessions builds
 * each row's Sport box. The "Select/Deselect All" box and the Import ticks follow each other both
 * ways: SyncSelectAll ticks the box only while every row is ticked, and clicking the box sets
 * every row at once.
 */
#include "recordings/HVGarminSelector.h"

#include "foundation/HVDataModule.h"
#include "platform/dataset/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The 28 x 14 marker of a session not imported yet.
QPixmap NewExerciseImage() {
    // The pixmap is filled transparent first, so only the rounded rectangle and its text are
    // opaque; the rectangle is inset half a pixel so its antialiased edge stays inside the 28 x 14
    // image.
    QPixmap picture(28, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE0, 0x40, 0x20));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 27, 13), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 28, 14), Qt::AlignCenter, QStringLiteral("NEW"));
    return picture;
}

} // namespace

TfrmHVGarminSelector::TfrmHVGarminSelector(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmHVGarminSelector")) {
    setWindowTitle(QStringLiteral("Garmin Exercises"));
    SetBorderStyle(bsSizeable);
    setMinimumSize(425, 286);
    resize(425, 286);
    // The dialog closes through its other buttons; the inherited Apply button is neither shown nor
    // usable.
    btnApply->hide();
    btnApply->setEnabled(false);

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    lblSelect = new QLabel(QStringLiteral("Select one or more exercises"), ClientArea());
    lblSelect->setObjectName("lblSelect");
    layout->addWidget(lblSelect);

    // The column indices used below come from TColumn, so these six header labels must keep that
    // enum's order.
    grdGarmin = new QTableWidget(0, 6, ClientArea());
    grdGarmin->setObjectName("grdGarmin");
    grdGarmin->setHorizontalHeaderLabels({QString(), QStringLiteral("Import"), QStringLiteral("Date & Time"),
                                          QStringLiteral("Sport"), QStringLiteral("Duration"),
                                          QStringLiteral("Distance")});
    grdGarmin->verticalHeader()->hide();
    grdGarmin->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGarmin->setSelectionMode(QAbstractItemView::SingleSelection);
    grdGarmin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = grdGarmin->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Stretch);
    // The marker and tick columns keep fixed widths while the other columns share what is left.
    header->setSectionResizeMode(colNew, QHeaderView::Fixed);
    header->setSectionResizeMode(colSelected, QHeaderView::Fixed);
    grdGarmin->setColumnWidth(colNew, 40);
    // 40 pixels, or what the caption needs in the font in use.
    grdGarmin->setColumnWidth(colSelected, std::max(40, header->fontMetrics().horizontalAdvance(QStringLiteral("Import")) + 16));
    // Duration and distance are still filled for every row in SetSessions; they are only hidden.
    grdGarmin->setColumnHidden(colDuration, true);
    grdGarmin->setColumnHidden(colDistance, true);
    layout->addWidget(grdGarmin, 1);

    chkSelect = new QCheckBox(QStringLiteral("Select/Deselect All"), this);
    chkSelect->setObjectName("chkSelect");
    ButtonRow()->insertWidget(0, chkSelect);
    // This uses clicked, not toggled, because clicked fires only for the user; setChecked in
    // SyncSelectAll therefore never starts chkSelectClick.
    connect(chkSelect, &QCheckBox::clicked, this, [this] { chkSelectClick(); });
    connect(grdGarmin, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *AItem) {
        // Only tick changes matter; other columns' changes are ignored.
        if (AItem && AItem->column() == colSelected)
            SyncSelectAll();
    });
    FormCreate();
}

void TfrmHVGarminSelector::FormCreate() {
    // The list is cleared first, so a second call does not double the sports. With no data module
    // or an inactive table it stays empty, and each Sport box then offers only its session's
    // sport.
    FSports.clear();
    hv::DataSet *table = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
    if (!table || !table->Active())
        return;
    const int field = table->FieldByName(QStringLiteral("Sport"))->Index();
    for (int row = 0; row < table->RecordCount(); ++row)
        FSports << table->ValueAt(row, field).toString();
}

void TfrmHVGarminSelector::SetSessions(const std::vector<TGarminSession> &ASessions) {
    // The marker is a function-local static, so it is drawn once and shared by every row of every
    // dialog.
    static const QPixmap marker = NewExerciseImage();
    // Setting the count to 0 first drops the old rows, together with their items and Sport boxes,
    // before the new rows are made.
    grdGarmin->setRowCount(0);
    grdGarmin->setRowCount(int(ASessions.size()));
    for (int row = 0; row < int(ASessions.size()); ++row) {
        const TGarminSession &s = ASessions[size_t(row)];
        auto *isNew = new QTableWidgetItem;
        if (s.ExerciseNew)
            isNew->setData(Qt::DecorationRole, marker);
        isNew->setToolTip(s.ExerciseNew ? QStringLiteral("New Exercise") : QString());
        grdGarmin->setItem(row, colNew, isNew);
        auto *selected = new QTableWidgetItem;
        selected->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        selected->setCheckState(s.ExerciseSelected ? Qt::Checked : Qt::Unchecked);
        grdGarmin->setItem(row, colSelected, selected);
        grdGarmin->setItem(row, colDateTime, new QTableWidgetItem(DateTimeToStr(s.ExerciseDateTime)));
        grdGarmin->setItem(row, colDuration, new QTableWidgetItem(FormatDateTime(QStringLiteral("hh:nn:ss"), s.ExerciseDuration)));
        grdGarmin->setItem(row, colDistance, new QTableWidgetItem(QString::number(s.ExerciseDistance)));
        auto *sport = new QComboBox(grdGarmin);
        sport->setObjectName(QStringLiteral("cbxSport%1").arg(row));
        sport->setMaxVisibleItems(12);
        QStringList items = FSports;
        // A sport missing from the table is put first so the box can still show it. For example,
        // FSports {Running, Cycling} and a session sport of Swim give {Swim, Running, Cycling}
        // with index 0 chosen.
        if (!items.contains(s.ExerciseSport))
            items.prepend(s.ExerciseSport);
        sport->addItems(items);
        sport->setCurrentIndex(int(items.indexOf(s.ExerciseSport)));
        grdGarmin->setCellWidget(row, colSport, sport);
    }
    SyncSelectAll();
}

void TfrmHVGarminSelector::SyncSelectAll() {
    // An empty grid starts as false, so it leaves the box unticked; the loop stops at the first
    // unticked row.
    bool all = grdGarmin->rowCount() > 0;
    for (int row = 0; row < grdGarmin->rowCount() && all; ++row)
        all = grdGarmin->item(row, colSelected) && grdGarmin->item(row, colSelected)->checkState() == Qt::Checked;
    chkSelect->setChecked(all);
}

void TfrmHVGarminSelector::Choices(std::vector<TGarminSession> &ASessions) const {
    // Only rows present in both the grid and the vector are read.
    for (int row = 0; row < grdGarmin->rowCount() && row < int(ASessions.size()); ++row) {
        TGarminSession &s = ASessions[size_t(row)];
        s.ExerciseSelected = grdGarmin->item(row, colSelected)->checkState() == Qt::Checked;
        // Without a Sport box in the cell, the session keeps its sport.
        if (auto *sport = qobject_cast<QComboBox *>(grdGarmin->cellWidget(row, colSport)))
            s.ExerciseSport = sport->currentText();
    }
}

void TfrmHVGarminSelector::FormShow() {
    TfrmHVDialog::FormShow();
    if (grdGarmin->rowCount() > 0)
        grdGarmin->setCurrentCell(0, colSelected);
}

void TfrmHVGarminSelector::chkSelectClick() {
    // The loop reads chkSelect on every row. Left unblocked, the first row's itemChanged would run
    // SyncSelectAll and untick the box, and the later rows would then be unticked. Repaints are
    // held back until the loop ends.
    const int current = grdGarmin->currentRow();
    const QSignalBlocker blocker(grdGarmin);
    grdGarmin->setUpdatesEnabled(false);
    for (int row = 0; row < grdGarmin->rowCount(); ++row)
        grdGarmin->item(row, colSelected)->setCheckState(chkSelect->isChecked() ? Qt::Checked : Qt::Unchecked);
    grdGarmin->setUpdatesEnabled(true);
    if (current >= 0)
        grdGarmin->setCurrentCell(current, colSelected);
}

void TfrmHVGarminSelector::FormCloseQuery(bool &ACanClose) {
    TfrmHVDialog::FormCloseQuery(ACanClose);
    // Closing is always allowed, whatever the base decided.
    ACanClose = true;
}
