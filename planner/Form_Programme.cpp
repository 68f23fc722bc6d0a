/*
 * The editor for a training programme of up to twelve weeks, one week shown at a time. The shown
 * week's rows live in the in-memory table cdsProgrammeWeek, indexed by Day then Exercise.
 * RefreshGrid rebuilds the grid from that table, and the grid's cells carry each row's Key back to
 * it. Dropping a favourite, copying, selecting and scaling change the table and then rebuild the
 * grid. SaveProgrammeWeek writes the shown week to the programme, week and exercise objects when
 * the week tab changes, when the week count changes and on an OK close; the clear commands delete
 * stored exercises at once. FChanging, FRefreshing and ProgrammeOpening stop handlers from
 * reacting to changes the editor makes itself.
 */
#include "planner/Form_Programme.h"

#include "planner/PlannerData.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridEditors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/NumberEdit.h"
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

// The exercise name of the single row that a day without exercises gets, so that every day keeps a
// row and its day-name cell in the grid. It is never saved, its cells are not editable and it has
// no check box.
const QString TfrmProgramme::Placeholder = QStringLiteral("z");

namespace {

// The names of the keys under this registry path are the favourites offered in lbxWorkouts for
// dragging onto a day.
const QString kFavouriteEntries = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry");
// One key per period, where %1 is the period's index. Its "Description" value names the period in
// cbxPeriod, and the combo index is the period number stored for a week.
const QString kPeriodsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Periods\\%1");
// The cap on weeks. It is edtWeeks' upper bound, LoadProgramme and SaveProgrammeWeek do nothing
// above it, and OpenProgramme clamps the stored count to it.
constexpr int kMaxWeeks = 12;

// Set while OpenProgramme fills the editor: the week count it sets is no user's change.
bool ProgrammeOpening = false;

// Seconds of a day's fraction and back, as the time editor shows them.
QTime TimeOfDuration(TDateTime ADuration) {
    // The day fraction is turned into rounded seconds, e.g. 0.0625 gives 5400 s, shown as 1:30:00.
    // The modulo wraps a fraction that rounds up to 86400 back to 0:00:00.
    const int seconds = int(std::lround(TimeOf(ADuration) * 86400.0)) % 86400;
    return QTime(0, 0).addSecs(seconds);
}
// The inverse of TimeOfDuration: seconds since midnight over 86400, so 1:30:00 gives 5400 / 86400
// = 0.0625.
TDateTime DurationOfTime(const QTime &ATime) { return QTime(0, 0).secsTo(ATime) / 86400.0; }

// The grid passes days 1 to 7. The modulo makes day 7 read entry 0 of longDayNames, while days 1
// to 6 read entries 1 to 6.
QString DayName(int ADay) { return hv::formatSettings().longDayNames.value(ADay % 7); }

// Time editor for durations, one-decimal number editor for distances; they read and write the
// item's value role, which the editor form turns into the row's field.
class TProgrammeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The Duration column gets a time-only editor in H:mm:ss. Any other column that opens an
    // editor gets the number editor, limited to 0..99999 with one decimal.
    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &AIndex) const override {
        if (AIndex.column() == TProgrammeGrid::colDuration) {
            auto *edit = new hv::DateTimeEdit(hv::DateTimeEdit::TimeOnly, AParent);
            edit->setDisplayFormat(QStringLiteral("H:mm:ss"));
            hv::KeepRefusalsInCell(edit);
            return edit;
        }
        auto *edit = new hv::NumberEdit(AParent);
        edit->setDecimals(1);
        edit->setRange(0, 99999);
        hv::KeepRefusalsInCell(edit);
        return edit;
    }
    // The editor starts from the number kept in ValueRole, not from the formatted text the cell
    // shows.
    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override {
        const double value = AIndex.data(TProgrammeGrid::ValueRole).toDouble();
        if (auto *time = qobject_cast<hv::DateTimeEdit *>(AEditor))
            time->setTime(TimeOfDuration(value));
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(AEditor))
            spin->setValue(value);
    }
    // Only ValueRole is written here. The resulting itemChanged reaches grdWeekItemChanged, which
    // stores the value in the row and reformats the cell's text.
    void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override {
        if (auto *time = qobject_cast<hv::DateTimeEdit *>(AEditor)) {
            // A refused text leaves the duration as it was.
            if (time->EndTyping())
                AModel->setData(AIndex, DurationOfTime(time->time()), TProgrammeGrid::ValueRole);
        }
        else if (auto *number = qobject_cast<hv::NumberEdit *>(AEditor)) {
            // A refused number leaves the distance as it was.
            if (number->EndTyping())
                AModel->setData(AIndex, number->value(), TProgrammeGrid::ValueRole);
        }
    }
};

// The "Selected" header's glyph: a check box in the given state.
QIcon CheckGlyph(bool AChecked) {
    // Draws the current style's check-box indicator into a transparent 14x14 pixmap. The Selected
    // header uses it as its icon, showing whether SelectedHeaderClick last ticked or cleared all
    // rows.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = QStyle::State_Enabled | (AChecked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return QIcon(pixmap);
}

// Creates an action owned by AOwner, with the given caption and object name.
QAction *NewAction(QObject *AOwner, const char *AName, const QString &ACaption) {
    auto *action = new QAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

// The day menus' captions for days 1 to 7, read at index day - 1. Each & marks the letter used as
// the keyboard mnemonic.
const char *const kDayCaptions[7] = {"&Monday", "&Tuesday", "W&ednesday", "Th&ursday", "&Friday", "S&aturday", "S&unday"};

} // namespace

// Shares AHeight out over ARows rows, and the first AHeight % ARows rows get one extra pixel. For
// example, 100 pixels over 7 rows gives 14 each with 2 left over, so rows 0 and 1 get 15:
// 15+15+5*14 = 100. A negative height counts as 0, and every row is at least 1 pixel high, as is
// the answer for no rows.
int ProgrammeRowHeight(int AHeight, int ARows, int ARow) {
    if (ARows <= 0)
        return 1;
    const int height = std::max(AHeight, 0);
    return std::max(1, height / ARows + (ARow < height % ARows ? 1 : 0));
}

// Only TimeOf's part of the duration is scaled, and the result is added to or subtracted from the
// whole value. For example, 1:00:00 (1/24) at 10% grows by 6 minutes to 1:06:00.
TDateTime ProgrammeScaledDuration(TDateTime ADuration, int APercent, bool AIncrease) {
    const double part = APercent / 100.0 * TimeOf(ADuration);
    return AIncrease ? ADuration + part : ADuration - part;
}

// For example, 10.0 at 10% becomes 11.0 on an increase and 9.0 on a decrease. edtPercent caps the
// percent at 100, so a decrease stops at 0.
double ProgrammeScaledDistance(double ADistance, int APercent, bool AIncrease) {
    const double part = APercent / 100.0 * ADistance;
    return AIncrease ? ADistance + part : ADistance - part;
}

// ---- the week grid ------------------------------------------------------------------------------

TProgrammeGrid::TProgrammeGrid(TfrmProgramme *AForm, QWidget *AParent) : hv::TypedCellView<QTableWidget>(AParent), FForm(AForm) {
    setObjectName(QStringLiteral("grdWeek"));
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QStringLiteral("Day"), QStringLiteral("Exercise"), QStringLiteral("Duration"),
                               QStringLiteral("Distance"), QStringLiteral("Selected")});
    verticalHeader()->hide();
    // Rows take the heights the grid gives them, however small.
    verticalHeader()->setMinimumSectionSize(1);
    // With fixed sections, only ApplyRowHeights sets the row heights.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(colExercise, QHeaderView::Stretch);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidth(colDay, 90);
    setColumnWidth(colDuration, 80);
    setColumnWidth(colDistance, 70);
    setColumnWidth(colSelected, 90);
    // The rows are sized to fill the grid exactly, so neither scroll bar is shown.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(kEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setItemDelegate(new TProgrammeDelegate(this));
    // Drops must be accepted by both the view and its viewport. DropOnly lets favourites in, but
    // rows cannot be dragged out.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // The form's customContextMenuRequested handler opens popWeek.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// The space left for rows is the grid's height minus the header, one pixel per row, and FAdjust.
// For example, 400 - 25 - 7 - 0 = 368 over 7 rows gives 52 with 4 left over, so rows 0 to 3 get
// 53.
void TProgrammeGrid::ApplyRowHeights() {
    const int rows = rowCount();
    const int height = this->height() - horizontalHeader()->height() - rows - FAdjust;
    for (int row = 0; row < rows; ++row)
        setRowHeight(row, ProgrammeRowHeight(height, rows, row));
}

// Commits an open cell editor's value through the delegate's setModelData, then closes the editor.
// Callers that rebuild or save the rows call this first; otherwise setRowCount(0) in RefreshGrid
// would discard the typed value.
void TProgrammeGrid::PostEditor() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Row heights are recomputed on every resize, so the rows always fill the grid.
void TProgrammeGrid::resizeEvent(QResizeEvent *AEvent) {
    QTableWidget::resizeEvent(AEvent);
    ApplyRowHeights();
}

bool TProgrammeGrid::AcceptsDrag(QDropEvent *AEvent) const {
    // Only favourites from the editor's own list, onto a row of a day.
    return AEvent->source() == FForm->lbxWorkouts && FForm->lbxWorkouts->currentItem() &&
           rowAt(AEvent->position().toPoint().y()) >= 0;
}

// Every drag from lbxWorkouts is accepted on entry, so that move events keep arriving. The row
// under the cursor is checked later, in dragMoveEvent and dropEvent.
void TProgrammeGrid::dragEnterEvent(QDragEnterEvent *AEvent) {
    if (AEvent->source() == FForm->lbxWorkouts)
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TProgrammeGrid::dragMoveEvent(QDragMoveEvent *AEvent) {
    if (AcceptsDrag(AEvent))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

// The favourite dropped is the list's current item, read from the list itself rather than from the
// drag data.
void TProgrammeGrid::dropEvent(QDropEvent *AEvent) {
    if (!AcceptsDrag(AEvent)) {
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
    FForm->grdWeekDragDrop(rowAt(AEvent->position().toPoint().y()), FForm->lbxWorkouts->currentItem()->text());
}

// ---- the editor ---------------------------------------------------------------------------------

TfrmProgramme::TfrmProgramme(QWidget *AOwner) : TfrmHVRibbonDialog(AOwner, QStringLiteral("frmProgramme")) {
    setWindowTitle(QStringLiteral("Training Programme"));
    FSizeWidget = true;
    FNewItem = 2;
    tabHome->setCaption(QStringLiteral("Programme"));
    tabMaintenance->setTabText(0, QStringLiteral("Programme"));
    // Weeks are saved by switching, by the week count and by OK; the record commands have no use.
    for (QAction *a : {dxmSave, dxmDelete, dxmPrevious, dxmNext, dxmPrintSets, dxmPrintPreview})
        a->setEnabled(false);

    // The shown week's rows. Key numbers rows per load through FKey and is what the grid's KeyRole
    // refers to. ID is the stored exercise's ID, or -1 for new rows and placeholders. The
    // Day;Exercise index keeps each day's rows together, which RefreshGrid's spans rely on.
    cdsProgrammeWeek = new hv::DataSet(this);
    cdsProgrammeWeek->setObjectName(QStringLiteral("cdsProgrammeWeek"));
    cdsProgrammeWeek->AddField(QStringLiteral("Key"), hv::FieldType::Integer);
    cdsProgrammeWeek->AddField(QStringLiteral("Day"), hv::FieldType::Integer);
    cdsProgrammeWeek->AddField(QStringLiteral("Exercise"), hv::FieldType::String, 64);
    cdsProgrammeWeek->AddField(QStringLiteral("Duration"), hv::FieldType::DateTime);
    cdsProgrammeWeek->AddField(QStringLiteral("Distance"), hv::FieldType::Float);
    cdsProgrammeWeek->AddField(QStringLiteral("ID"), hv::FieldType::Integer);
    cdsProgrammeWeek->AddField(QStringLiteral("Selected"), hv::FieldType::Boolean);
    cdsProgrammeWeek->CreateDataSet();
    cdsProgrammeWeek->SetLogChanges(false);
    cdsProgrammeWeek->SetIndexFieldNames(QStringLiteral("Day;Exercise"));

    // The favourites, read once.
    FWorkouts = RegGetKeyNames(kFavouriteEntries);
    FWorkouts.sort(Qt::CaseInsensitive);

    // ---- controls ----
    pnlProgramme = new QWidget(tabGeneral);
    pnlProgramme->setObjectName(QStringLiteral("pnlProgramme"));
    edtDescription = new QLineEdit(pnlProgramme);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setMaxLength(64);
    edtWeeks = new hv::WholeNumberEdit(pnlProgramme);
    edtWeeks->setObjectName(QStringLiteral("edtWeeks"));
    // The week count's range. Its changes are handled by edtWeeksChange.
    edtWeeks->setRange(1, kMaxWeeks);
    edtTarget = new THVSpinEdit(pnlProgramme);
    edtTarget->setObjectName(QStringLiteral("edtTarget"));
    edtTarget->setDecimals(2);
    // A week's target hours go from 0 to 168, which is 24 * 7.
    edtTarget->setRange(0, 168);
    edtTarget->setSingleStep(0.1);
    cbxPeriod = new QComboBox(pnlProgramme);
    cbxPeriod->setObjectName(QStringLiteral("cbxPeriod"));
    lbxWorkouts = new QListWidget(pnlProgramme);
    lbxWorkouts->setObjectName(QStringLiteral("lbxWorkouts"));
    lbxWorkouts->addItems(FWorkouts);
    lbxWorkouts->setDragEnabled(true);
    lbxWorkouts->setDragDropMode(QAbstractItemView::DragOnly);
    grdWeek = new TProgrammeGrid(this, pnlProgramme);
    tabWeeks = new QTabBar(pnlProgramme);
    tabWeeks->setObjectName(QStringLiteral("tabWeeks"));
    tabWeeks->setShape(QTabBar::RoundedSouth);
    tabWeeks->setExpanding(false);

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Description e.g. Swim Focus Week"), edtDescription);
    top->addRow(QStringLiteral("Weeks (12 Max)"), edtWeeks);
    auto *left = new QVBoxLayout;
    auto *week = new QFormLayout;
    week->addRow(QStringLiteral("Weekly Target Hours"), edtTarget);
    week->addRow(QStringLiteral("Training Period"), cbxPeriod);
    left->addLayout(week);
    left->addWidget(new QLabel(QStringLiteral("Drag exercise to a day"), pnlProgramme));
    left->addWidget(lbxWorkouts, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Right click a day for more options"), pnlProgramme));
    right->addWidget(grdWeek, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 2);
    middle->addLayout(right, 5);
    auto *panel = new QVBoxLayout(pnlProgramme);
    panel->addLayout(top);
    panel->addLayout(middle, 1);
    panel->addWidget(tabWeeks);
    auto *general = new QVBoxLayout(tabGeneral);
    general->setContentsMargins(0, 0, 0, 0);
    general->addWidget(pnlProgramme);

    // ---- ribbon ----
    auto dropDown = [this](hv::RibbonGroup *AGroup, const char *AName, const QString &ACaption, QAction *&AWeek,
                           QList<QAction *> &ADays, void (TfrmProgramme::*AOnDay)(int), void (TfrmProgramme::*AOnWeek)()) {
        auto *menu = new QMenu(this);
        AWeek = NewAction(this, (QByteArray(AName) + "Week").constData(), QStringLiteral("&Week"));
        connect(AWeek, &QAction::triggered, this, [this, AOnWeek] { (this->*AOnWeek)(); });
        menu->addAction(AWeek);
        for (int day = 1; day <= 7; ++day) {
            QAction *a = NewAction(this, (QByteArray(AName) + QByteArray::number(day)).constData(),
                                   QString::fromLatin1(kDayCaptions[day - 1]));
            connect(a, &QAction::triggered, this, [this, AOnDay, day] { (this->*AOnDay)(day); });
            menu->addAction(a);
            ADays << a;
        }
        QAction *button = NewAction(this, AName, ACaption);
        button->setMenu(menu);
        AGroup->addLargeButton(button)->setPopupMode(QToolButton::InstantPopup);
    };
    hv::RibbonGroup *weekGroup = tabHome->addGroup(QStringLiteral("Week"));
    // "Copy Previous" and "Clear" drop-downs, each acting on the whole shown week or on a single
    // day.
    dropDown(weekGroup, "dxmCopy", QStringLiteral("C&opy Previous"), dxmCopyWeek, dxmCopyDays,
             &TfrmProgramme::CopyPreviousDay, &TfrmProgramme::CopyPreviousWeek);
    dropDown(weekGroup, "dxmClear", QStringLiteral("C&lear"), dxmClearWeek, dxmClearDays, &TfrmProgramme::ClearDay,
             &TfrmProgramme::ClearWeek);

    hv::RibbonGroup *selected = tabHome->addGroup(QStringLiteral("Selected Exercises"));
    dxmIncrease = NewAction(this, "dxmIncrease", QStringLiteral("&Increase"));
    connect(dxmIncrease, &QAction::triggered, this, &TfrmProgramme::dxmIncreaseClick);
    dxmDecrease = NewAction(this, "dxmDecrease", QStringLiteral("D&ecrease"));
    connect(dxmDecrease, &QAction::triggered, this, &TfrmProgramme::dxmDecreaseClick);
    dxmAdjustDuration = NewAction(this, "dxmAdjustDuration", QStringLiteral("&Duration"));
    dxmAdjustDistance = NewAction(this, "dxmAdjustDistance", QStringLiteral("D&istance"));
    // Both kinds start checked, so Increase and Decrease scale durations and distances alike until
    // one is unchecked.
    for (QAction *a : {dxmAdjustDuration, dxmAdjustDistance}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    edtPercent = new hv::WholeNumberEdit(selected);
    edtPercent->setObjectName(QStringLiteral("edtPercent"));
    edtPercent->setRange(0, 100);
    edtPercent->setValue(10);
    selected->addLargeButton(dxmIncrease);
    selected->addLargeButton(dxmDecrease);
    selected->addSmallButton(dxmAdjustDuration);
    selected->addSmallButton(dxmAdjustDistance);
    selected->addWidget(edtPercent, QStringLiteral("Percent"));

    // ---- the grid's menu ----
    popWeek = new QMenu(this);
    popWeek->setObjectName(QStringLiteral("popWeek"));
    popCopyDay = popWeek->addAction(QStringLiteral("Copy &Day from Previous Week"), this, &TfrmProgramme::popCopyDayClick);
    popCopyAll = popWeek->addAction(QStringLiteral("Copy &All Previous Week"), this, &TfrmProgramme::CopyPreviousWeek);
    popWeek->addSeparator();
    popClearDay = popWeek->addAction(QStringLiteral("&Clear Day"), this, &TfrmProgramme::popClearDayClick);
    popClearWeek = popWeek->addAction(QStringLiteral("Clear &Week"), this, &TfrmProgramme::ClearWeek);
    // A right click on a row first makes it current, so that popCopyDayClick and popClearDayClick
    // act on the clicked day. A click below the rows leaves the current row as it was.
    connect(grdWeek, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        const int row = grdWeek->rowAt(APos.y());
        if (row >= 0)
            grdWeek->setCurrentCell(row, TProgrammeGrid::colExercise);
        popWeek->popup(grdWeek->viewport()->mapToGlobal(APos));
    });

    connect(tabWeeks, &QTabBar::currentChanged, this, &TfrmProgramme::tabWeeksChange);
    connect(edtWeeks, qOverload<int>(&QSpinBox::valueChanged), this, &TfrmProgramme::edtWeeksChange);
    connect(grdWeek, &QTableWidget::itemChanged, this, &TfrmProgramme::grdWeekItemChanged);
    // Only the Selected header reacts to a click, by ticking or clearing every exercise.
    connect(grdWeek->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ASection) {
        if (ASection == TProgrammeGrid::colSelected)
            SelectedHeaderClick();
    });
    connect(grdWeek, &QTableWidget::currentCellChanged, this, [this] {
        // Duration, Distance and Selected are edited only on an exercise.
        const bool exercise = !IsPlaceholder();
        grdWeek->setEditTriggers(exercise ? TProgrammeGrid::kEditTriggers : QAbstractItemView::NoEditTriggers);
    });

    // Before any programme is loaded, the editor shows one tab, with week 0 current.
    RebuildTabs(1, 0);
    ResetSelectedHeader();
    resize(760, 560);
}

TfrmProgramme::~TfrmProgramme() = default;

int TfrmProgramme::ShowModal() {
    return RunModal(this, [this] { return TfrmHVRibbonDialog::ShowModal(); });
}

void TfrmProgramme::FormShow() {
    TfrmHVRibbonDialog::FormShow();
    // The panel takes the theme's content colour. The text is black on a background lighter than
    // 128 and white otherwise.
    if (clThemeContentBackground.isValid()) {
        QPalette palette = pnlProgramme->palette();
        palette.setColor(QPalette::Window, clThemeContentBackground);
        palette.setColor(QPalette::WindowText, clThemeContentBackground.lightness() > 128 ? Qt::black : Qt::white);
        pnlProgramme->setPalette(palette);
        pnlProgramme->setAutoFillBackground(true);
        // Labels keep the application's colours of their own: they are told.
        for (QLabel *label : pnlProgramme->findChildren<QLabel *>()) {
            QPalette text = label->palette();
            text.setColor(QPalette::WindowText, palette.color(QPalette::WindowText));
            label->setPalette(text);
        }
    }
    // The week tabs in the ribbon's colours.
    tabWeeks->setPalette(barRibbon->palette());
    // The grid's size is settled once the form is shown, so the rows are sized again here.
    grdWeek->ApplyRowHeights();
}

// A description of only spaces counts as blank, and a programme with a blank description is never
// saved.
bool TfrmProgramme::DescriptionBlank() const { return Trim(edtDescription->text()).isEmpty(); }

// Fills cbxPeriod with PlannerStyleCount names, read from the registry or taken from the defaults,
// followed by one empty item. No period is chosen until LoadWeekPeriod picks one.
void TfrmProgramme::FillPeriods() {
    const QStringList defaults = PlannerDefaultPeriodNames();
    cbxPeriod->clear();
    for (int i = 0; i < PlannerStyleCount; ++i)
        cbxPeriod->addItem(RegReadString(kPeriodsKey.arg(i), QStringLiteral("Description"), defaults.value(i)));
    cbxPeriod->addItem(QString());
    cbxPeriod->setCurrentIndex(-1);
}

// FChanging is held while tabs are removed, added and selected, so tabWeeksChange ignores the
// currentChanged signals this causes. The flag is then put back to its previous value rather than
// cleared, so a caller's own guard survives. Tabs are captioned "Week 1" onward, while ASelected
// is 0-based.
void TfrmProgramme::RebuildTabs(int ACount, int ASelected) {
    const bool changing = FChanging;
    FChanging = true;
    while (tabWeeks->count() > ACount)
        tabWeeks->removeTab(tabWeeks->count() - 1);
    while (tabWeeks->count() < ACount)
        tabWeeks->addTab(QStringLiteral("Week ") + QString::number(tabWeeks->count() + 1));
    tabWeeks->setCurrentIndex(ASelected);
    FChanging = changing;
}

// This is false before the first save (FFirstTime), while there is no programme ID, or when that
// ID is no longer found.
bool TfrmProgramme::PositionProgramme() {
    // Every step finds its programme again, so nothing moved meanwhile can be written over.
    return ProgrammeObject && !FFirstTime && FProgrammeID >= 0 &&
           ProgrammeObject->Locate(QStringLiteral("ID"), FProgrammeID);
}

// ---- loading --------------------------------------------------------------------------------------

void TfrmProgramme::LoadProgramme(const QString &AName, int AWeeks, int AWeek) {
    if (AWeeks > kMaxWeeks)
        return;
    const bool changing = FChanging;
    FChanging = true;
    edtDescription->setText(AName);
    edtWeeks->setValue(AWeeks);
    RebuildTabs(AWeeks, AWeek);
    FShownWeek = AWeek;
    FChanging = changing;
    if (!Trim(AName).isEmpty()) {
        FKey = 0;
        LoadProgrammeData(AName, AWeek, -1);
    }
}

// With ADay below 0, the whole table is replaced by week AWeek. Otherwise ADay is a 0-based day:
// day ADay + 1 is cleared through ClearDay, which also deletes that day's stored exercises in the
// shown week, and then only that day is loaded from week AWeek. Loaded rows keep their stored
// exercise ID, and days outside 1 to 7 are skipped.
void TfrmProgramme::LoadProgrammeData(const QString &AName, int AWeek, int ADay) {
    if (Trim(AName).isEmpty())
        return;
    if (ADay < 0)
        cdsProgrammeWeek->EmptyDataSet();
    else
        ClearDay(ADay + 1);
    TWeekObject *weeks = ProgrammeObject ? ProgrammeObject->Weeks() : nullptr;
    if (PositionProgramme() && weeks->Locate(QStringLiteral("Week"), AWeek)) {
        TExerciseObject *exercises = weeks->Exercises();
        for (exercises->First(); !exercises->Eof(); exercises->Next()) {
            const int day = exercises->Day();
            if (day < 1 || day > 7 || (ADay >= 0 && day != ADay + 1))
                continue;
            AddWeekRow(day, exercises->ID(), exercises->Exercise(), exercises->Duration(), exercises->Distance());
        }
    }
    // Only a whole-week load fills in placeholders, because a single day gets its placeholder back
    // from ClearDay when needed.
    if (ADay < 0)
        AddEmptyDays();
    RefreshGrid();
}

// Adds a placeholder for each day that has no row at all.
void TfrmProgramme::AddEmptyDays() {
    for (int day = 1; day <= 7; ++day)
        if (!cdsProgrammeWeek->Locate(QStringLiteral("Day"), day))
            AddWeekRow(day, -1, Placeholder, 0, 0);
}

// Appends a row with the next Key and Selected off. A real exercise then removes the day's
// placeholder, if it has one, so a day holds either a placeholder or exercises, never both.
void TfrmProgramme::AddWeekRow(int ADay, int AID, const QString &AExercise, TDateTime ADuration, double ADistance) {
    cdsProgrammeWeek->AppendRecord({FKey++, ADay, AExercise, ADuration, ADistance, AID, false});
    if (AExercise != Placeholder &&
        cdsProgrammeWeek->Locate(QStringLiteral("Day;Exercise"), QVariantList{ADay, Placeholder}))
        cdsProgrammeWeek->Delete();
}

// A week that is not stored, or whose period is out of range, shows no period (index -1).
void TfrmProgramme::LoadWeekPeriod(int AWeek) {
    TWeekObject *weeks = ProgrammeObject ? ProgrammeObject->Weeks() : nullptr;
    int period = -1;
    if (PositionProgramme() && weeks->Locate(QStringLiteral("Week"), AWeek))
        period = weeks->Period();
    cbxPeriod->setCurrentIndex(period >= 0 && period < PlannerStyleCount ? period : -1);
}

// The target is remembered both as stored and as edtTarget shows it after rounding to two
// decimals. While the field still shows that value, SaveProgrammeWeek's Kept call writes the
// stored value back instead of the rounded one. For example, a stored 7.456 is shown as 7.46 and
// saved as 7.456 if left alone. A week that is not stored forgets the target.
void TfrmProgramme::LoadWeekTarget(int AWeek) {
    TWeekObject *weeks = ProgrammeObject ? ProgrammeObject->Weeks() : nullptr;
    double target = 0;
    const bool stored = PositionProgramme() && weeks->Locate(QStringLiteral("Week"), AWeek);
    if (stored)
        target = weeks->Target();
    edtTarget->setValue(target);
    if (stored)
        FStoredTarget.Remember(QStringLiteral("Target"), target, edtTarget->value());
    else
        FStoredTarget.Forget(QStringLiteral("Target"));
}

// Rebuilds every grid row from the table in index order. FRefreshing keeps grdWeekItemChanged from
// treating the new items as edits. Every cell carries its row's Key in KeyRole, and the current
// row is kept, clamped to the new row count.
void TfrmProgramme::RefreshGrid() {
    // What a cell still open holds reaches its row before the rows are shown anew.
    grdWeek->PostEditor();
    FRefreshing = true;
    const int current = grdWeek->currentRow();
    grdWeek->clearSpans();
    grdWeek->setRowCount(0);
    const int rows = cdsProgrammeWeek->RecordCount();
    grdWeek->setRowCount(rows);
    hv::Field *key = cdsProgrammeWeek->FieldByName(QStringLiteral("Key"));
    hv::Field *day = cdsProgrammeWeek->FieldByName(QStringLiteral("Day"));
    hv::Field *exercise = cdsProgrammeWeek->FieldByName(QStringLiteral("Exercise"));
    hv::Field *duration = cdsProgrammeWeek->FieldByName(QStringLiteral("Duration"));
    hv::Field *distance = cdsProgrammeWeek->FieldByName(QStringLiteral("Distance"));
    hv::Field *selected = cdsProgrammeWeek->FieldByName(QStringLiteral("Selected"));
    QFont bold = grdWeek->font();
    bold.setBold(true);
    int row = 0, dayStart = 0, lastDay = -1;
    for (cdsProgrammeWeek->First(); !cdsProgrammeWeek->Eof(); cdsProgrammeWeek->Next(), ++row) {
        const bool placeholder = exercise->AsString() == Placeholder;
        const int thisDay = day->AsInteger();
        // The day name goes only on a day's first row and is spanned over all of its rows once the
        // next day starts. For example, Monday with three exercises on rows 0 to 2 gets setSpan(0,
        // colDay, 3, 1).
        if (thisDay != lastDay) {
            if (row - dayStart > 1)
                grdWeek->setSpan(dayStart, TProgrammeGrid::colDay, row - dayStart, 1);
            dayStart = row;
            lastDay = thisDay;
            auto *dayItem = new QTableWidgetItem(DayName(thisDay));
            dayItem->setFont(bold);
            dayItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            dayItem->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            grdWeek->setItem(row, TProgrammeGrid::colDay, dayItem);
        }
        auto *name = new QTableWidgetItem(placeholder ? QString() : exercise->AsString());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *time = new QTableWidgetItem(placeholder ? QString() : FormatDateTime(QStringLiteral("h:nn:ss"), duration->AsDateTime()));
        time->setData(TProgrammeGrid::ValueRole, duration->AsDateTime());
        auto *length = new QTableWidgetItem(placeholder ? QString() : FormatFloat(QStringLiteral("0.0"), distance->AsFloat()));
        length->setData(TProgrammeGrid::ValueRole, distance->AsFloat());
        auto *tick = new QTableWidgetItem;
        for (QTableWidgetItem *item : {time, length})
            item->setFlags(placeholder ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                       : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        // Placeholder rows show blank cells and cannot be ticked or edited.
        if (placeholder) {
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        } else {
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            tick->setCheckState(selected->AsBoolean() ? Qt::Checked : Qt::Unchecked);
        }
        for (QTableWidgetItem *item : {name, time, length, tick})
            item->setData(TProgrammeGrid::KeyRole, key->AsInteger());
        grdWeek->setItem(row, TProgrammeGrid::colExercise, name);
        grdWeek->setItem(row, TProgrammeGrid::colDuration, time);
        grdWeek->setItem(row, TProgrammeGrid::colDistance, length);
        grdWeek->setItem(row, TProgrammeGrid::colSelected, tick);
    }
    // The last day's span is set after the loop, since no later day closes it.
    if (row - dayStart > 1)
        grdWeek->setSpan(dayStart, TProgrammeGrid::colDay, row - dayStart, 1);
    if (rows > 0)
        grdWeek->setCurrentCell(std::clamp(current, 0, rows - 1), TProgrammeGrid::colExercise);
    grdWeek->ApplyRowHeights();
    FRefreshing = false;
}

// Writes an edited Duration, Distance or Selected cell into its row, which is found by the cell's
// Key. The Day and Exercise columns, placeholders, and changes made during a rebuild are ignored.
// Negative values become 0. For example, an editor value of 0.0625 stores Duration 0.0625 and
// shows "1:30:00".
void TfrmProgramme::grdWeekItemChanged(QTableWidgetItem *AItem) {
    if (FRefreshing || !AItem || AItem->column() < TProgrammeGrid::colDuration)
        return;
    if (!cdsProgrammeWeek->Locate(QStringLiteral("Key"), AItem->data(TProgrammeGrid::KeyRole).toInt()) ||
        cdsProgrammeWeek->FieldByName(QStringLiteral("Exercise"))->AsString() == Placeholder)
        return;
    const double value = std::max(0.0, AItem->data(TProgrammeGrid::ValueRole).toDouble());
    cdsProgrammeWeek->Edit();
    QString text;
    switch (AItem->column()) {
    case TProgrammeGrid::colDuration:
        cdsProgrammeWeek->FieldByName(QStringLiteral("Duration"))->SetAsDateTime(value);
        text = FormatDateTime(QStringLiteral("h:nn:ss"), value);
        break;
    case TProgrammeGrid::colDistance:
        cdsProgrammeWeek->FieldByName(QStringLiteral("Distance"))->SetAsFloat(value);
        text = FormatFloat(QStringLiteral("0.0"), value);
        break;
    default:
        cdsProgrammeWeek->FieldByName(QStringLiteral("Selected"))->SetAsBoolean(AItem->checkState() == Qt::Checked);
        break;
    }
    cdsProgrammeWeek->Post();
    // The cell shows its new value.
    if (!text.isEmpty()) {
        // The new text is set under FRefreshing, so this handler is not entered again for its own
        // change.
        FRefreshing = true;
        AItem->setText(text);
        FRefreshing = false;
    }
}

// True when the current row's key is not in the table, when the table is empty, or when the row
// the table cursor is on is the placeholder. It decides whether cells can be edited.
bool TfrmProgramme::IsPlaceholder() const {
    if (QTableWidgetItem *item = grdWeek->item(grdWeek->currentRow(), TProgrammeGrid::colExercise)) {
        if (!cdsProgrammeWeek->Locate(QStringLiteral("Key"), item->data(TProgrammeGrid::KeyRole).toInt()))
            return true;
    }
    return cdsProgrammeWeek->IsEmpty() ||
           cdsProgrammeWeek->FieldByName(QStringLiteral("Exercise"))->AsString() == Placeholder;
}

// Returns the day number from 1 to 7 of a grid row, found through its Key. It returns 0 when the
// row has no cell or its key is gone, and callers take 0 to mean no day.
int TfrmProgramme::DayOfRow(int ARow) const {
    QTableWidgetItem *item = grdWeek->item(ARow, TProgrammeGrid::colExercise);
    if (!item || !cdsProgrammeWeek->Locate(QStringLiteral("Key"), item->data(TProgrammeGrid::KeyRole).toInt()))
        return 0;
    return cdsProgrammeWeek->FieldByName(QStringLiteral("Day"))->AsInteger();
}

// ---- saving ---------------------------------------------------------------------------------------

void TfrmProgramme::SaveProgrammeWeek(const QString &ADescription, int AWeeks, double ATarget, int ATabIndex) {
    // A cell still open (a click on the ribbon or on a week's tab takes no keyboard from it)
    // reaches the week first.
    grdWeek->PostEditor();
    // Nothing is saved without a description, with more than kMaxWeeks weeks, or without the
    // programme object.
    if (Trim(ADescription).isEmpty() || AWeeks > kMaxWeeks || !ProgrammeObject)
        return;
    TProgrammeObject *programme = ProgrammeObject;
    programme->SetName(ADescription);
    programme->SetWeekCount(AWeeks);
    // The first save inserts the programme and keeps its new ID, so later saves update that same
    // programme after finding it again. If it can no longer be found, nothing is written.
    if (FFirstTime) {
        programme->SetComment(QString());
        programme->Insert();
        FProgrammeID = programme->ID();
        FFirstTime = false;
    } else {
        if (!PositionProgramme())
            return;
        // The comment is not edited here: it is written back as it is.
        programme->SetComment(programme->Comment());
        programme->Update();
    }

    // Week ATabIndex (0-based) is updated if stored and inserted otherwise. Its period is -1 when
    // none is chosen.
    TWeekObject *weeks = programme->Weeks();
    const int period = cbxPeriod->currentIndex();
    weeks->SetWeek(ATabIndex);
    weeks->SetPeriod(period >= 0 && period < PlannerStyleCount ? period : -1);
    weeks->SetTarget(FStoredTarget.Kept(QStringLiteral("Target"), ATarget).toDouble());
    weeks->SetProgID(programme->ID());
    if (weeks->Locate(QStringLiteral("Week"), ATabIndex))
        weeks->Update();
    else
        weeks->Insert();

    // Each non-placeholder row updates the stored exercise with its ID, or is inserted when no
    // stored exercise has that ID, as with new rows whose ID is -1. Rows removed from the table
    // are not deleted here; ClearDay deletes them when the day is cleared.
    TExerciseObject *exercises = weeks->Exercises();
    hv::DataSet rows;
    rows.CloneCursor(*cdsProgrammeWeek, true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString name = rows.FieldByName(QStringLiteral("Exercise"))->AsString();
        if (name == Placeholder)
            continue;
        exercises->SetProgID(programme->ID());
        exercises->SetWeekID(weeks->ID());
        exercises->SetExercise(name);
        exercises->SetDay(rows.FieldByName(QStringLiteral("Day"))->AsInteger());
        exercises->SetDuration(rows.FieldByName(QStringLiteral("Duration"))->AsDateTime());
        exercises->SetDistance(rows.FieldByName(QStringLiteral("Distance"))->AsFloat());
        if (exercises->Locate(QStringLiteral("ID"), rows.FieldByName(QStringLiteral("ID"))->AsInteger()))
            exercises->Update();
        else
            exercises->Insert();
    }
}

// ---- clearing and copying -------------------------------------------------------------------------

void TfrmProgramme::ClearDay(int ADay) {
    // Days outside 1 to 7 are ignored.
    if (ADay < 1 || ADay > 7)
        return;
    // The stored rows of the shown week; a row deleted from the tables is only one that the
    // lookup found, never whatever row the cursor happened to be on.
    TWeekObject *weeks = ProgrammeObject ? ProgrammeObject->Weeks() : nullptr;
    const bool stored = PositionProgramme() && weeks->Locate(QStringLiteral("Week"), FShownWeek);
    QList<int> keys;
    QStringList names;
    // The day's keys and names are collected first, and the deletions come after the walk.
    hv::DataSet rows;
    rows.CloneCursor(*cdsProgrammeWeek, true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString name = rows.FieldByName(QStringLiteral("Exercise"))->AsString();
        if (rows.FieldByName(QStringLiteral("Day"))->AsInteger() == ADay && name != Placeholder) {
            keys << rows.FieldByName(QStringLiteral("Key"))->AsInteger();
            names << name;
        }
    }
    for (int i = 0; i < keys.size(); ++i) {
        // Each stored exercise is found by name and day in the shown week, so a day holding the
        // same exercise twice loses one stored row per table row.
        if (stored) {
            TExerciseObject *exercises = weeks->Exercises();
            if (exercises->Locate(QStringLiteral("Exercise;Day"), QVariantList{names.at(i), ADay}))
                exercises->Delete();
        }
        if (cdsProgrammeWeek->Locate(QStringLiteral("Key"), keys.at(i)))
            cdsProgrammeWeek->Delete();
    }
    // An emptied day gets its placeholder back.
    if (!cdsProgrammeWeek->Locate(QStringLiteral("Day"), ADay))
        AddWeekRow(ADay, -1, Placeholder, 0, 0);
    RefreshGrid();
}

void TfrmProgramme::ClearWeek() {
    // Every day is cleared in turn, each with its stored deletions and a grid rebuild.
    for (int day = 1; day <= 7; ++day)
        ClearDay(day);
}

// Week 0 has no previous week. Otherwise the shown week is cleared, which deletes its stored
// exercises, and the previous week's rows are loaded into the table. They are stored only when
// this week is next saved.
void TfrmProgramme::CopyPreviousWeek() {
    if (FShownWeek <= 0)
        return;
    ClearWeek();
    LoadProgrammeData(edtDescription->text(), FShownWeek - 1, -1);
}

// The day is cleared, and then LoadProgrammeData (with the 0-based day) brings in that day from
// the previous week.
void TfrmProgramme::CopyPreviousDay(int ADay) {
    if (FShownWeek <= 0 || ADay < 1 || ADay > 7)
        return;
    ClearDay(ADay);
    LoadProgrammeData(edtDescription->text(), FShownWeek - 1, ADay - 1);
}

// Acts on the day of the current row, which the context menu set to the clicked row; a row without
// a day does nothing.
void TfrmProgramme::popCopyDayClick() {
    const int day = DayOfRow(grdWeek->currentRow());
    if (day > 0)
        CopyPreviousDay(day);
}

void TfrmProgramme::popClearDayClick() {
    const int day = DayOfRow(grdWeek->currentRow());
    if (day > 0)
        ClearDay(day);
}

// ---- dropping, selecting, adjusting -------------------------------------------------------------------

void TfrmProgramme::grdWeekDragDrop(int ARow, const QString &AFavourite) {
    // Drops outside a day's row, and empty favourite names, are ignored. The data module, when
    // present, supplies the favourite's duration and distance; otherwise both stay 0. The new row
    // has ID -1, so it is inserted on the next save.
    const int day = DayOfRow(ARow);
    if (day <= 0 || AFavourite.isEmpty())
        return;
    TDateTime duration = 0;
    double distance = 0;
    if (dmHalvoran)
        dmHalvoran->GetDurationAndDistance(AFavourite, duration, distance);
    AddWeekRow(day, -1, AFavourite, duration, distance);
    RefreshGrid();
}

// Puts a fresh header item with an unchecked glyph and sets FSelectedTicked off. The rows' own
// Selected values are left as they are.
void TfrmProgramme::ResetSelectedHeader() {
    FSelectedTicked = false;
    auto *header = new QTableWidgetItem(CheckGlyph(false), QStringLiteral("Selected"));
    grdWeek->setHorizontalHeaderItem(TProgrammeGrid::colSelected, header);
}

// Each click flips FSelectedTicked and sets every exercise row to it. The first click ticks all of
// them, the next clears all.
void TfrmProgramme::SelectedHeaderClick() {
    FSelectedTicked = !FSelectedTicked;
    grdWeek->horizontalHeaderItem(TProgrammeGrid::colSelected)->setIcon(CheckGlyph(FSelectedTicked));
    hv::Field *exercise = cdsProgrammeWeek->FieldByName(QStringLiteral("Exercise"));
    hv::Field *selected = cdsProgrammeWeek->FieldByName(QStringLiteral("Selected"));
    for (cdsProgrammeWeek->First(); !cdsProgrammeWeek->Eof(); cdsProgrammeWeek->Next()) {
        if (exercise->AsString() == Placeholder)
            continue;
        cdsProgrammeWeek->Edit();
        selected->SetAsBoolean(FSelectedTicked);
        cdsProgrammeWeek->Post();
    }
    RefreshGrid();
}

// Scales each ticked row by edtPercent, increasing or decreasing it, for each kind still checked.
// For example, at 10% an increase turns 1:00:00 and 10.0 into 1:06:00 and 11.0. The rows keep
// their ticks, so repeated clicks compound.
void TfrmProgramme::AdjustSelected(bool AIncrease) {
    const int percent = edtPercent->value();
    const bool durations = dxmAdjustDuration->isChecked(), distances = dxmAdjustDistance->isChecked();
    hv::Field *selected = cdsProgrammeWeek->FieldByName(QStringLiteral("Selected"));
    hv::Field *duration = cdsProgrammeWeek->FieldByName(QStringLiteral("Duration"));
    hv::Field *distance = cdsProgrammeWeek->FieldByName(QStringLiteral("Distance"));
    for (cdsProgrammeWeek->First(); !cdsProgrammeWeek->Eof(); cdsProgrammeWeek->Next()) {
        if (!selected->AsBoolean())
            continue;
        cdsProgrammeWeek->Edit();
        if (durations)
            duration->SetAsDateTime(ProgrammeScaledDuration(duration->AsDateTime(), percent, AIncrease));
        if (distances)
            distance->SetAsFloat(ProgrammeScaledDistance(distance->AsFloat(), percent, AIncrease));
        cdsProgrammeWeek->Post();
    }
    RefreshGrid();
}

// ---- weeks ----------------------------------------------------------------------------------------

void TfrmProgramme::ShowWeek(int AWeek) {
    FChanging = true;
    LoadProgramme(edtDescription->text(), edtWeeks->value(), AWeek);
    LoadWeekPeriod(AWeek);
    LoadWeekTarget(AWeek);
    FChanging = false;
    ResetSelectedHeader();
}

// Ignored while the editor is changing tabs itself, for no tab, and for the week already shown.
// With a blank description, the tab is forced back to the shown week. Otherwise the shown week is
// saved before the chosen one is shown.
void TfrmProgramme::tabWeeksChange(int AIndex) {
    if (FChanging || AIndex < 0 || AIndex == FShownWeek)
        return;
    // Rows typed before the programme has a name cannot be stored: the editor stays on them.
    if (DescriptionBlank()) {
        RebuildTabs(tabWeeks->count(), FShownWeek);
        MessageDlg(QStringLiteral("You must enter a description."), mtError, mbOK);
        return;
    }
    FChanging = true;
    SaveProgrammeWeek(edtDescription->text(), edtWeeks->value(), edtTarget->value(), FShownWeek);
    FChanging = false;
    ShowWeek(AIndex);
}

// Ignored while OpenProgramme fills the form or the editor sets the count itself. With a blank
// description, a count still above the shown week's index only rebuilds the tabs; a lower count
// would drop the shown tab, so the count is set back to the number of tabs and a message is shown.
// With a description, the shown week is saved with the new count and then the last week is shown;
// for example, going from 4 to 5 shows tab index 4, "Week 5".
void TfrmProgramme::edtWeeksChange(int AValue) {
    if (ProgrammeOpening || FChanging)
        return;
    if (DescriptionBlank()) {
        // Without a name only the tabs follow the count; the shown week stays.
        if (AValue > FShownWeek) {
            RebuildTabs(AValue, FShownWeek);
        } else {
            FChanging = true;
            edtWeeks->setValue(tabWeeks->count());
            FChanging = false;
            MessageDlg(QStringLiteral("You must enter a description."), mtError, mbOK);
        }
        return;
    }
    FChanging = true;
    SaveProgrammeWeek(edtDescription->text(), AValue, edtTarget->value(), FShownWeek);
    FChanging = false;
    ShowWeek(AValue - 1);
}

// Saves only on a close that is not cancelled and that the base class allows. A blank description
// keeps the form open with a message.
void TfrmProgramme::FormCloseQuery(bool &ACanClose) {
    const bool ok = !FCancelled;
    TfrmHVRibbonDialog::FormCloseQuery(ACanClose);
    if (!ok || !ACanClose)
        return;
    if (DescriptionBlank()) {
        MessageDlg(QStringLiteral("You must enter a description."), mtError, mbOK);
        ACanClose = false;
        return;
    }
    SaveProgrammeWeek(edtDescription->text(), edtWeeks->value(), edtTarget->value(), FShownWeek);
}

// ---- entry procedures -----------------------------------------------------------------------------

bool NewProgramme() {
    // A new programme: FFirstTime makes the first save insert it, and its seven days start with
    // placeholders.
    auto *form = new TfrmProgramme;
    form->SetFirstTime(true);
    form->FillPeriods();
    form->AddEmptyDays();
    form->RefreshGrid();
    return RunDialogOnce<TfrmProgramme>(form);
}

bool OpenProgramme(const QString &AName) {
    if (Trim(AName).isEmpty() || !ProgrammeObject || !ProgrammeObject->Storage())
        return false;
    // Only a stored programme is opened: any other name would have the first save write
    // over whichever programme the cursor was left on.
    if (!ProgrammeObject->Locate(QStringLiteral("Name"), AName))
        return false;
    auto form = std::make_unique<TfrmProgramme>();
    {
        // The scoped guard clears ProgrammeOpening when the block ends, even if the loading
        // throws. The unique_ptr frees the form if anything throws before it is handed over.
        ProgrammeOpening = true;
        struct TOpened {
            ~TOpened() { ProgrammeOpening = false; }
        } opened;
        form->SetFirstTime(false);
        form->SetProgrammeID(ProgrammeObject->ID());
        form->FillPeriods();
        // The stored count is clamped to 1..kMaxWeeks, so LoadProgramme never refuses it and
        // edtWeeks takes it. Week 0 is shown first.
        form->LoadProgramme(AName, std::clamp(ProgrammeObject->WeekCount(), 1, kMaxWeeks), 0);
        form->LoadWeekPeriod(0);
        form->LoadWeekTarget(0);
    }
    return RunDialogOnce<TfrmProgramme>(form.release());
}

bool DeleteProgramme(int AID) {
    // Returns false when the programme object, its storage or the ID is missing. Otherwise it
    // deletes the programme row found by ID.
    if (!ProgrammeObject || !ProgrammeObject->Storage() || !ProgrammeObject->Locate(QStringLiteral("ID"), AID))
        return false;
    ProgrammeObject->Delete();
    return true;
}
