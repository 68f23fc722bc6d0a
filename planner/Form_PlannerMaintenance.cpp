/*
 * Day window of the training calendar for one athlete and a range of dates. It lists the range's
 * exercises from a private copy, edits the daily measurements and day style for a single day, and
 * edits weekly data for a range of up to a week. LoadSelection stores the range in the file-level
 * globals and loads only what that range supports. SaveRecord writes back those same parts, while
 * Previous and Next shift the range without saving. Exercise commands go through the calendar
 * frame, after which the calendar reloads and the list is rebuilt.
 */
#include "planner/Form_PlannerMaintenance.h"

#include "planner/Frame_Planner.h"
#include "planner/PlannerMime.h"
#include "dialogs/HVLinkMemo.h"
#include "dialogs/HVUserMaintenance.h"
#include "foundation/Form_Info.h"
#include "foundation/HVButtons.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Keys.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/NumberEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QGuiApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QWindow>
#include <memory>

// The range LoadSelection last loaded. WeekRange, MoveRange and the weekly loads and saves read
// it, so it must be set before any of them runs.
TDateTime SelectionStart = 0, SelectionEnd = 0;
// True when the range starts on the end's calendar day. Only then are the daily fields loaded and
// saved.
bool SingleDaySelection = false;
// The one window that ShowPlannerMaintenance reuses. It is cleared on close and on destruction so
// that the next call builds a new one.
TfrmPlannerMaintenance *frmPlannerMaintenance = nullptr;

namespace {

// The athlete choice that names no single athlete, which ShowPlannerMaintenance turns away.
const QString kAllAthletes = QStringLiteral("All Athletes");

// The athletes table's current row and the measurements table's filter, switch, position
// and controls, back as they were however the work ends; in between the measurements show
// the athlete's rows of one day.
class TMeasurementsOfDay {
public:
    // The athletes table is used only when it is active. mark stays -1 until a bookmark is taken,
    // so TUser then restores nothing.
    TMeasurementsOfDay(hv::DataSet *AUsers, hv::DataSet *AMeasurements, const QString &AAthlete, TDateTime ADay)
        : FUser{AUsers && AUsers->Active() ? AUsers : nullptr, -1} {
        if (FUser.users) {
            FUser.mark = FUser.users->GetBookmark();
            FUser.users->Locate(QStringLiteral("Name"), AAthlete);
        }
        // The keeper is created before the filter is changed, so the filter it restores is the one
        // that was set before.
        FKeeper = std::make_unique<TDataSetCursorKeeper>(AMeasurements, true);
        AMeasurements->SetFilter(QLatin1Char('(') + ExactFilter(QStringLiteral("Name"), AAthlete) +
                                 QStringLiteral(") AND (") +
                                 PlannerDayRangeFilter(QStringLiteral("Date"), ADay, ADay + 1) + QLatin1Char(')'));
        // Leaves the cursor on the athlete's first row of that day. Callers read and write that
        // row, and IsEmpty means the day has none.
        AMeasurements->SetFiltered(true);
        AMeasurements->First();
    }
    TMeasurementsOfDay(const TMeasurementsOfDay &) = delete;
    TMeasurementsOfDay &operator=(const TMeasurementsOfDay &) = delete;

private:
    // Destroyed after the measurements are back, also when the constructor fails.
    struct TUser {
        hv::DataSet *users;
        hv::Bookmark mark;
        ~TUser() {
            try {
                // Any failure while restoring is swallowed, because a destructor must not throw.
                if (users && mark >= 0 && users->BookmarkValid(mark))
                    users->GotoBookmark(mark);
            } catch (const std::exception &) {
            }
        }
    } FUser;
    std::unique_ptr<TDataSetCursorKeeper> FKeeper;
};

// The week's target among the numbers kept as stored while they show unchanged.
const QString kWeeklyTarget = QStringLiteral("target");

// The float measurements: field and control, in the order they are written.
struct TFloatField { const char *field; THVSpinEdit *TfrmPlannerMaintenance::*control; };
// Table order sets the order for loading, for DailyFieldNames, for DailyFieldsShown and for
// writing. Each member pointer must already be built by BuildDayPage before it is used.
const TFloatField kFloatFields[] = {
    {"Weight", &TfrmPlannerMaintenance::edtWeight}, {"Height", &TfrmPlannerMaintenance::edtHeight},
    {"Sleep", &TfrmPlannerMaintenance::edtSleep},   {"Water", &TfrmPlannerMaintenance::edtWater},
    {"Food", &TfrmPlannerMaintenance::edtFood},     {"Waist", &TfrmPlannerMaintenance::edtWaist},
    {"Chest", &TfrmPlannerMaintenance::edtChest},   {"BodyFat", &TfrmPlannerMaintenance::edtBodyFat},
};
struct TIntegerField { const char *field; QSpinBox *TfrmPlannerMaintenance::*control; };
const TIntegerField kIntegerFields[] = {
    {"MaxHR", &TfrmPlannerMaintenance::edtMaxHR},
    {"RestHR", &TfrmPlannerMaintenance::edtRestHR},
    {"VO2Max", &TfrmPlannerMaintenance::edtVO2Max},
};

// The value runs from 0 to AMax, with one decimal unless told otherwise. A value of 0 is what
// AllDailyFieldsEmpty counts as empty.
THVSpinEdit *FloatEdit(QWidget *AParent, const char *AName, double AMax, int ADecimals = 1) {
    auto *edit = new THVSpinEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setDecimals(ADecimals);
    edit->setRange(0, AMax);
    return edit;
}

QSpinBox *IntegerEdit(QWidget *AParent, const char *AName, int AMin, int AMax) {
    auto *edit = new hv::WholeNumberEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setRange(AMin, AMax);
    return edit;
}

THVHyperLink *NotesTip(QWidget *AParent) {
    auto *tip = new THVHyperLink(AParent);
    tip->setText(QStringLiteral("[Tip...]"));
    // The popup is connected to the link itself, so the connection goes away with the link.
    QObject::connect(tip, &THVHyperLink::OnClick, tip, [] {
        ShowInfoPopup(QStringLiteral("URL and File Links"),
                      QStringLiteral("Web addresses (such as www.example.com) and file links (given in the form "
                                     "file://...) typed into the notes are highlighted and can be clicked."));
    });
    return tip;
}

QAction *NewAction(QObject *AOwner, const char *AName, const QString &ACaption) {
    auto *action = new QAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

} // namespace

// ---- the exercise list ----------------------------------------------------------------------------

TPlannerExerciseList::TPlannerExerciseList(TfrmPlannerMaintenance *AForm, QWidget *AParent)
    : QTableWidget(AParent), FForm(AForm) {
    // The columns follow the TPlannerExerciseList::col constants used by FillGrid and the header
    // labels.
    setObjectName(QStringLiteral("vwExercises"));
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QStringLiteral("Date & Time"), QStringLiteral("Event"), QStringLiteral("Sport"),
                               QStringLiteral("Type"), QStringLiteral("Duration"), QStringLiteral("Distance")});
    verticalHeader()->hide();
    // The columns share the width: no scrolling sideways.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Only the date-and-time column sizes to its text. The other columns stretch into the rest of
    // the width.
    horizontalHeader()->setSectionResizeMode(colDateTime, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Drag only: rows leave the list towards the calendar, and nothing can be dropped onto the
    // list.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// The drop actions Qt offers are ignored. The form decides between move and copy from the
// modifiers held at the moment the drag starts.
void TPlannerExerciseList::startDrag(Qt::DropActions) {
    QMimeData *data = FForm->vwExercisesStartDrag(QGuiApplication::keyboardModifiers());
    // No current row means no mime data and no drag.
    if (!data)
        return;
    ExecPlannerDrag(this, data, FForm->DragText());
    // Runs only after ExecPlannerDrag returns, so the form sees the finished drag.
    FForm->vwExercisesEndDrag();
}

// ---- the dialog -------------------------------------------------------------------------------------

TfrmPlannerMaintenance::TfrmPlannerMaintenance(QWidget *AOwner)
    : TfrmHVRibbonDialog(AOwner, QStringLiteral("frmPlannerMaintenance")) {
    setWindowTitle(QStringLiteral("Day"));
    // Not modal: the calendar stays usable while this window is open.
    setModal(false);

    // A private table of the range's exercises, which LoadDayExercises fills and FillGrid shows.
    // Its fields are matched by name to the calendar's fields.
    cdsExercises = new hv::DataSet(this);
    cdsExercises->setObjectName(QStringLiteral("cdsExercises"));
    cdsExercises->AddField(QStringLiteral("Key"), hv::FieldType::LargeInt);
    cdsExercises->AddField(QStringLiteral("DateTime"), hv::FieldType::DateTime);
    cdsExercises->AddField(QStringLiteral("Event"), hv::FieldType::String, 32);
    cdsExercises->AddField(QStringLiteral("Sport"), hv::FieldType::String, 32);
    cdsExercises->AddField(QStringLiteral("Group"), hv::FieldType::String, 32);
    cdsExercises->AddField(QStringLiteral("Duration"), hv::FieldType::DateTime);
    cdsExercises->AddField(QStringLiteral("Distance"), hv::FieldType::Float);
    cdsExercises->CreateDataSet();
    // The index on DateTime keeps the list in time order.
    cdsExercises->SetLogChanges(false);
    cdsExercises->SetIndexFieldNames(QStringLiteral("DateTime"));

    // ---- pages ----
    tabMaintenance->setTabText(0, QStringLiteral("Day"));
    // The Day page is the base dialog's tabGeneral, renamed above. It is not added again, so the
    // tab order is Day, Exercises, Week.
    BuildDayPage();
    tabMaintenance->addTab(BuildExercisesPage(), QStringLiteral("Exercises"));
    tabMaintenance->addTab(BuildWeekPage(), QStringLiteral("Week"));

    // ---- ribbon ----
    tabHome->setCaption(QStringLiteral("Calendar"));
    // A day has no record of its own to delete.
    dxmDelete->setVisible(false);
    // The action alone is hidden above. Any ribbon button bound to it is also hidden so nothing
    // shows for it.
    for (QToolButton *button : barExercisesBar1->findChildren<QToolButton *>())
        if (button->defaultAction() == dxmDelete)
            button->hide();
    // The exclusive group leaves only one page button checked. Each button's index in pageButtons
    // is the tab index it opens.
    auto *pages = new QActionGroup(this);
    pages->setExclusive(true);
    dxmDailyInformation = NewAction(pages, "dxmDailyInformation", QStringLiteral("Daily &Information"));
    dxmExercises = NewAction(pages, "dxmExercises", QStringLiteral("&Exercises"));
    dxmWeeklyInformation = NewAction(pages, "dxmWeeklyInformation", QStringLiteral("&Weekly Information"));
    const QList<QAction *> pageButtons{dxmDailyInformation, dxmExercises, dxmWeeklyInformation};
    for (int page = 0; page < pageButtons.size(); ++page) {
        QAction *a = pageButtons.at(page);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, page] { ShowPage(page); });
        barExercisesBar3->addLargeButton(a);
    }
    barExercisesBar3->setCaption(QStringLiteral("Show"));
    barExercisesBar3->show();

    dxmNewExercise = NewAction(this, "dxmNewExercise", QStringLiteral("&New Exercise"));
    dxmOpenExercise = NewAction(this, "dxmOpenExercise", QStringLiteral("&Open Exercise"));
    // The shortcut works on any page, which is why dxmOpenExerciseClick checks the shown page
    // itself.
    dxmOpenExercise->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    dxmOpenExercise->setShortcutContext(Qt::WindowShortcut);
    addAction(dxmOpenExercise);
    dxmDeleteExercise = NewAction(this, "dxmDeleteExercise", QStringLiteral("&Delete Exercise"));
    connect(dxmNewExercise, &QAction::triggered, this, &TfrmPlannerMaintenance::dxmNewExerciseClick);
    connect(dxmOpenExercise, &QAction::triggered, this, &TfrmPlannerMaintenance::dxmOpenExerciseClick);
    connect(dxmDeleteExercise, &QAction::triggered, this, &TfrmPlannerMaintenance::dxmDeleteExerciseClick);
    barExercisesCommands = tabHome->addGroup(QStringLiteral("Exercises"));
    for (QAction *a : {dxmNewExercise, dxmOpenExercise, dxmDeleteExercise})
        barExercisesCommands->addLargeButton(a);
    // The group is built but hidden. The same actions are reached from the application menu, the
    // list's menu and the page buttons.
    barExercisesCommands->hide();
    barApplicationMenu->addItem(dxmNewExercise, true);
    barApplicationMenu->addItem(dxmOpenExercise);
    barApplicationMenu->addItem(dxmDeleteExercise);

    hv::RibbonTab *options = barRibbon->addTab(QStringLiteral("Options"));
    hv::RibbonGroup *summary = options->addGroup(QStringLiteral("Weekly Summary"));
    cbxDistanceConversion = new QComboBox(summary);
    cbxDistanceConversion->setObjectName(QStringLiteral("cbxDistanceConversion"));
    cbxDistanceConversion->addItems({QStringLiteral("Do not show"), QStringLiteral("km"), QStringLiteral("metres"),
                                     QStringLiteral("miles"), QStringLiteral("yards")});
    summary->addWidget(cbxDistanceConversion, QStringLiteral("Total distance as"));
    // Printing sets is not offered from this window.
    dxmPrintSets->setEnabled(false);

    // Moving never saves: the base's Previous and Next would.
    disconnect(dxmNext, &QAction::triggered, this, nullptr);
    disconnect(dxmPrevious, &QAction::triggered, this, nullptr);
    // MoveRange reloads the next or previous range of the same length.
    connect(dxmNext, &QAction::triggered, this, [this] { MoveRange(1); });
    connect(dxmPrevious, &QAction::triggered, this, [this] { MoveRange(-1); });

    // ---- the list's menu ----
    popExercises = new QMenu(this);
    popExercises->setObjectName(QStringLiteral("popExercises"));
    popExercises->addAction(dxmNewExercise);
    popExercises->addAction(dxmOpenExercise);
    popExercises->addAction(dxmDeleteExercise);
    popExercises->addSeparator();
    // Each picker is a submenu holding a calendar. A click closes the whole menu first and then
    // passes the clicked day, at midnight, to the chosen member.
    auto picker = [this](const QString &ACaption, const char *AName, void (TfrmPlannerMaintenance::*AChosen)(TDateTime)) {
        QMenu *sub = popExercises->addMenu(ACaption);
        auto *calendar = new QCalendarWidget(sub);
        calendar->setObjectName(QString::fromLatin1(AName));
        calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        // A picker only: no typed date.
        calendar->setDateEditEnabled(false);
        auto *holder = new QWidgetAction(sub);
        holder->setDefaultWidget(calendar);
        sub->addAction(holder);
        connect(calendar, &QCalendarWidget::clicked, this, [this, AChosen](const QDate &ADate) {
            popExercises->close();
            (this->*AChosen)(QDateTimeToDateTime(QDateTime(ADate, QTime(0, 0))));
        });
        return calendar;
    };
    dxmCopyToDate = picker(QStringLiteral("&Copy To"), "dxmCopyToDate", &TfrmPlannerMaintenance::dxmCopyToDateChange);
    dxmMoveToDate = picker(QStringLiteral("&Move To"), "dxmMoveToDate", &TfrmPlannerMaintenance::dxmMoveToDateChange);
    connect(vwExercises, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // The calendars are preset to the clicked row's day before the menu opens.
        popExercisesPopup();
        popExercises->popup(vwExercises->viewport()->mapToGlobal(APos));
    });
    connect(vwExercises, &QTableWidget::cellDoubleClicked, this, [this] { dxmOpenExerciseClick(); });

    resize(600, 520);
    ShowPage(pgExercises);
}

TfrmPlannerMaintenance::~TfrmPlannerMaintenance() {
    // The global is cleared only when it still points here, so a newer window is not lost.
    if (frmPlannerMaintenance == this)
        frmPlannerMaintenance = nullptr;
}

QWidget *TfrmPlannerMaintenance::BuildDayPage() {
    QWidget *page = tabGeneral;
    cbxDayType = new QComboBox(page);
    cbxDayType->setObjectName(QStringLiteral("cbxDayType"));
    lblDayDescription = new QLabel(QStringLiteral("Day Description"), page);
    edtDayDescription = new QLineEdit(page);
    edtDayDescription->setObjectName(QStringLiteral("edtDayDescription"));
    // 64 characters is the longest description that can be typed.
    edtDayDescription->setMaxLength(64);
    lblDayDescription->setBuddy(edtDayDescription);
    edtWeight = FloatEdit(page, "edtWeight", 500);
    edtHeight = FloatEdit(page, "edtHeight", 500);
    edtWaist = FloatEdit(page, "edtWaist", 99999);
    edtChest = FloatEdit(page, "edtChest", 99999);
    edtSleep = FloatEdit(page, "edtSleep", 99999);
    edtWater = FloatEdit(page, "edtWater", 99999);
    edtFood = FloatEdit(page, "edtFood", 99999);
    edtBodyFat = FloatEdit(page, "edtBodyFat", 100);
    // Each heart rate runs from 0 to 500. A value of 0 counts as empty.
    edtMaxHR = IntegerEdit(page, "edtMaxHR", 0, 500);
    edtRestHR = IntegerEdit(page, "edtRestHR", 0, 500);
    edtVO2Max = IntegerEdit(page, "edtVO2Max", 0, 999);
    edtBloodPressure = new QLineEdit(page);
    edtBloodPressure->setObjectName(QStringLiteral("edtBloodPressure"));
    edtBloodPressure->setMaxLength(10);
    edtDailyNotes = new THVLinkMemo(page);
    edtDailyNotes->setObjectName(QStringLiteral("edtDailyNotes"));
    connect(cbxDayType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TfrmPlannerMaintenance::cbxDayTypeChange);

    auto *layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Day Type"), page), 0, 0);
    layout->addWidget(cbxDayType, 0, 1, 1, 3);
    layout->addWidget(lblDayDescription, 1, 0);
    layout->addWidget(edtDayDescription, 1, 1, 1, 3);
    const QList<QPair<QString, QWidget *>> left{
        {QStringLiteral("Weight"), edtWeight},           {QStringLiteral("Height"), edtHeight},
        {QStringLiteral("Waist"), edtWaist},             {QStringLiteral("Chest"), edtChest},
        {QStringLiteral("Body Fat %"), edtBodyFat},      {QStringLiteral("Blood Pressure"), edtBloodPressure}};
    const QList<QPair<QString, QWidget *>> right{
        {QStringLiteral("Sleep"), edtSleep},
        {QStringLiteral("Water Consumption"), edtWater},
        {QStringLiteral("Energy Consumption"), edtFood},
        {QStringLiteral("Maximum Heart Rate"), edtMaxHR},
        {QStringLiteral("Resting Heart Rate"), edtRestHR},
        {QStringLiteral("VO2 Max"), edtVO2Max}};
    // left and right must have the same length, because right is indexed by left's loop counter.
    // The six pairs fill grid rows 2 to 7.
    for (int i = 0; i < left.size(); ++i) {
        layout->addWidget(new QLabel(left.at(i).first, page), 2 + i, 0);
        layout->addWidget(left.at(i).second, 2 + i, 1);
        layout->addWidget(new QLabel(right.at(i).first, page), 2 + i, 2);
        layout->addWidget(right.at(i).second, 2 + i, 3);
    }
    layout->addWidget(new QLabel(QStringLiteral("Daily Notes"), page), 8, 0);
    layout->addWidget(NotesTip(page), 8, 3, Qt::AlignRight);
    // The notes span all four columns in row 9, which takes the spare height.
    layout->addWidget(edtDailyNotes, 9, 0, 1, 4);
    layout->setRowStretch(9, 1);
    return page;
}

QWidget *TfrmPlannerMaintenance::BuildExercisesPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabExercises"));
    vwExercises = new TPlannerExerciseList(this, page);
    btnAdd = new QPushButton(QStringLiteral("&Add"), page);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("&Edit"), page);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), page);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmPlannerMaintenance::dxmNewExerciseClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmPlannerMaintenance::dxmOpenExerciseClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmPlannerMaintenance::dxmDeleteExerciseClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnAdd, btnEdit, btnRemove}) {
        // These buttons do not take Enter, so Enter is left to the dialog's own default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(vwExercises, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *TfrmPlannerMaintenance::BuildWeekPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabWeek"));
    // The target runs from 0 to 168, the hours in seven days.
    edtWeeklyTarget = FloatEdit(page, "edtWeeklyTarget", 168);
    edtWeeklyTarget->setSingleStep(0.1);
    cbxTrainingPeriod = new QComboBox(page);
    cbxTrainingPeriod->setObjectName(QStringLiteral("cbxTrainingPeriod"));
    lblWeekNumber = new QLabel(QStringLiteral("Week Number"), page);
    lblWeekNumber->setObjectName(QStringLiteral("lblWeekNumber"));
    // The week number is kept within 1 to 212.
    edtWeekNumber = IntegerEdit(page, "edtWeekNumber", 1, 212);
    edtWeeklyNotes = new THVLinkMemo(page);
    edtWeeklyNotes->setObjectName(QStringLiteral("edtWeeklyNotes"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Weekly Target Hours"), edtWeeklyTarget);
    form->addRow(QStringLiteral("Training Period"), cbxTrainingPeriod);
    form->addRow(lblWeekNumber, edtWeekNumber);
    auto *notes = new QHBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("Weekly Notes"), page));
    notes->addStretch(1);
    notes->addWidget(NotesTip(page));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(notes);
    layout->addWidget(edtWeeklyNotes, 1);
    return page;
}

// ---- pages and command states ------------------------------------------------------------------------

void TfrmPlannerMaintenance::ShowPage(int APage) {
    tabMaintenance->setCurrentIndex(APage);
    const QList<QAction *> buttons{dxmDailyInformation, dxmExercises, dxmWeeklyInformation};
    // The matching page button is checked whenever code, and not the user, changes the page. An
    // index outside the three buttons is not checked.
    if (APage >= 0 && APage < buttons.size())
        buttons.at(APage)->setChecked(true);
    UpdateButtons();
}

int TfrmPlannerMaintenance::ShownPage() const { return tabMaintenance->currentIndex(); }

void TfrmPlannerMaintenance::UpdateButtons() {
    // Open and delete need a row to act on, and only the Exercises page has one.
    const bool rows = ShownPage() == pgExercises && cdsExercises->RecordCount() > 0;
    for (QAction *a : {dxmOpenExercise, dxmDeleteExercise})
        a->setEnabled(rows);
    btnEdit->setEnabled(rows);
    btnRemove->setEnabled(rows);
}

void TfrmPlannerMaintenance::FormShow() {
    TfrmHVRibbonDialog::FormShow();
    // Kept above the main window.
    if (frmMain && windowHandle() && frmMain->windowHandle())
        windowHandle()->setTransientParent(frmMain->windowHandle());
    UpdateButtons();
}

// True when the range's ends are at most seven whole days apart. It governs the weekly fields'
// load, save and clear and the Week button.
bool TfrmPlannerMaintenance::WeekRange() const { return DaysBetween(SelectionStart, SelectionEnd) <= 7; }

// ---- loading a range --------------------------------------------------------------------------------

void TfrmPlannerMaintenance::FillLists() {
    // FLoading stops cbxDayTypeChange while the lists are cleared and refilled. Without it, the
    // index changes would wipe the day description.
    FLoading = true;
    cbxDayType->clear();
    cbxDayType->addItem(QStringLiteral("Normal Day"));
    cbxTrainingPeriod->clear();
    cbxTrainingPeriod->addItem(QStringLiteral("None"));
    if (framePlanner) {
        // Item 0 is the default choice, and the calendar's styles and periods follow it. A stored
        // style n therefore lands on item n.
        cbxDayType->addItems(framePlanner->StyleDescription());
        cbxTrainingPeriod->addItems(framePlanner->StylePeriods());
    }
    FLoading = false;
}

void TfrmPlannerMaintenance::LoadSelection(const QString &AAthlete, TDateTime AStart, TDateTime AEnd) {
    SelectionStart = AStart;
    SelectionEnd = AEnd;
    FAthlete = AAthlete;
    FDate = AStart;
    // For example, a start of day 10 at 00:00 and an end of day 10 at 23:59 gives DateOf(end) =
    // 10, so 10 ≥ 10 and 10 < 11 make a single day.
    SingleDaySelection = AStart >= DateOf(AEnd) && AStart < DateOf(AEnd) + 1;
    FillLists();
    // Exercises load for every range, so the Exercises page always has data.
    LoadDayExercises();
    const QString range = DateToStr(AStart) + QStringLiteral(" - ") + DateToStr(AEnd);
    if (SingleDaySelection) {
        LoadDailyFields();
        LoadWeeklyFields();
        dxmDailyInformation->setEnabled(true);
        dxmWeeklyInformation->setEnabled(true);
        setWindowTitle(DateToStr(AStart));
    } else if (WeekRange()) {
        LoadWeeklyFields();
        dxmDailyInformation->setEnabled(false);
        dxmWeeklyInformation->setEnabled(true);
        setWindowTitle(range);
    } else {
        dxmDailyInformation->setEnabled(false);
        dxmWeeklyInformation->setEnabled(false);
        setWindowTitle(range);
    }
    // A page whose data the range has not is not left showing.
    if ((ShownPage() == pgDay && !dxmDailyInformation->isEnabled()) ||
        (ShownPage() == pgWeek && !dxmWeeklyInformation->isEnabled()))
        ShowPage(pgExercises);
    // Runs again because LoadDayExercises changed the row count even when the page stayed the
    // same.
    UpdateButtons();
}

void TfrmPlannerMaintenance::LoadDistanceConversion() {
    if (framePlanner)
        cbxDistanceConversion->setCurrentIndex(int(framePlanner->DistanceConversion()));
}

void TfrmPlannerMaintenance::SaveDistanceConversion() {
    const int index = cbxDistanceConversion->currentIndex();
    // Only an index in the enum's range is stored. When nothing is selected the index is -1, which
    // leaves the stored choice as it is.
    if (framePlanner && index >= int(dcDefault) && index <= int(dcYard))
        framePlanner->SetDistanceConversion(TDistanceConversion(index));
}

void TfrmPlannerMaintenance::LoadDayExercises() {
    cdsExercises->DisableControls();
    // Emptied first, so a missing or inactive calendar table leaves an empty list rather than the
    // previous range's rows.
    cdsExercises->EmptyDataSet();
    hv::DataSet *planner = framePlanner ? framePlanner->DataSet() : nullptr;
    if (planner && planner->Active()) {
        // A cursor of our own over the calendar's rows, so the calendar's cursor stays.
        hv::DataSet rows;
        rows.CloneCursor(*planner, true);
        // Rows of the athlete from midnight of the start day up to midnight after the end day. For
        // example, 10.5 to 12.2 covers days 10, 11 and 12 in full.
        rows.SetFilter(QLatin1Char('(') +
                       PlannerDayRangeFilter(QStringLiteral("DateTime"), DateOf(SelectionStart),
                                             DateOf(SelectionEnd) + 1) +
                       QStringLiteral(") AND (") + ExactFilter(QStringLiteral("Person"), FAthlete) + QLatin1Char(')'));
        rows.SetFiltered(true);
        // Each field is paired once by name. A field the calendar lacks is simply not filled.
        QList<QPair<hv::Field *, hv::Field *>> fields;
        for (int i = 0; i < cdsExercises->FieldCount(); ++i) {
            hv::Field *target = cdsExercises->Fields(i);
            if (hv::Field *source = rows.FindField(target->FieldName()))
                fields << qMakePair(source, target);
        }
        for (rows.First(); !rows.Eof(); rows.Next()) {
            cdsExercises->Append();
            for (const auto &f : fields)
                f.second->SetValue(f.first->Value());
            cdsExercises->Post();
        }
    }
    cdsExercises->First();
    cdsExercises->EnableControls();
    // Run after EnableControls so the grid is built from the finished copy.
    FillGrid();
}

void TfrmPlannerMaintenance::FillGrid() {
    // The key is read before the rows are cleared, so the same exercise can be selected again
    // after a rebuild.
    const qint64 focused = FocusedKey();
    vwExercises->setRowCount(0);
    vwExercises->setRowCount(cdsExercises->RecordCount());
    hv::DataSet rows;
    // The grid walks its own cursor, so cdsExercises' current row is not moved.
    rows.CloneCursor(*cdsExercises, true, true);
    int row = 0;
    for (rows.First(); !rows.Eof(); rows.Next(), ++row) {
        const TDateTime when = rows.FieldByName(QStringLiteral("DateTime"))->AsDateTime();
        const double distance = rows.FieldByName(QStringLiteral("Distance"))->AsFloat();
        const QStringList texts{
            DateToStr(when) + QLatin1Char(' ') + FormatDateTime(QStringLiteral("hh:nn"), when),
            rows.FieldByName(QStringLiteral("Event"))->AsString(),
            rows.FieldByName(QStringLiteral("Sport"))->AsString(),
            rows.FieldByName(QStringLiteral("Group"))->AsString(),
            FormatDateTime(QStringLiteral("h:nn:ss"), rows.FieldByName(QStringLiteral("Duration"))->AsDateTime()),
            FormatFloat(QStringLiteral("#.##"), distance)};
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            // Every cell carries the row's key and time, so column 0, which the readers use,
            // always has them.
            item->setData(Qt::UserRole, qlonglong(rows.FieldByName(QStringLiteral("Key"))->AsLargeInt()));
            item->setData(Qt::UserRole + 1, when);
            if (column == TPlannerExerciseList::colDistance)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vwExercises->setItem(row, column, item);
        }
    }
    // Row 0 is selected first. If the earlier key is still present, FocusKey then moves the
    // selection to it.
    if (row > 0)
        vwExercises->selectRow(0);
    if (focused != 0)
        FocusKey(focused);
}

qint64 TfrmPlannerMaintenance::FocusedKey() const {
    const QTableWidgetItem *item = vwExercises->item(vwExercises->currentRow(), 0);
    // 0 means no row. Open and delete take 0 to mean there is nothing to act on.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

// Scans column 0 for the key. If the key is gone, the selection is left as it is.
void TfrmPlannerMaintenance::FocusKey(qint64 AKey) {
    for (int row = 0; row < vwExercises->rowCount(); ++row)
        if (vwExercises->item(row, 0)->data(Qt::UserRole).toLongLong() == AKey) {
            vwExercises->selectRow(row);
            return;
        }
}

void TfrmPlannerMaintenance::FullRefreshDataSet() {
    // The copy is rebuilt and then the buttons follow the new row count.
    LoadDayExercises();
    UpdateButtons();
}

// ---- daily fields -----------------------------------------------------------------------------------------

void TfrmPlannerMaintenance::cbxDayTypeChange(int AIndex) {
    // Changes made by code while loading keep the loaded description.
    if (FLoading)
        return;
    edtDayDescription->clear();
    // The description applies only to a day type other than the first. A user's change of type
    // starts with an empty description.
    edtDayDescription->setEnabled(AIndex > 0);
    lblDayDescription->setEnabled(AIndex > 0);
}

void TfrmPlannerMaintenance::LoadDailyFields() {
    int style = 0;
    // style comes back through the out parameter. Without a calendar frame it stays 0, the normal
    // day.
    const QString description = framePlanner ? framePlanner->GetDayDescription(FAthlete, FDate, style) : QString();
    FLoading = true;
    // A style beyond the list falls back to item 0. FLoading keeps the handler from clearing the
    // description set below.
    cbxDayType->setCurrentIndex(style >= 0 && style < cbxDayType->count() ? style : 0);
    FLoading = false;
    edtDayDescription->setText(description);
    edtDayDescription->setEnabled(style > 0);
    lblDayDescription->setEnabled(style > 0);

    // Everything is cleared and forgotten first, so a day without a measurement row shows empty
    // fields and nothing carries over from the previous day.
    for (const TFloatField &f : kFloatFields)
        (this->*f.control)->setValue(0);
    for (const TIntegerField &f : kIntegerFields)
        (this->*f.control)->setValue(0);
    edtBloodPressure->clear();
    edtDailyNotes->SetText(QString());
    for (const QString &field : DailyFieldNames())
        FStoredNumbers.Forget(field);
    hv::DataSet *measurements = framePlanner ? framePlanner->MeasurementsDataSet() : nullptr;
    if (!measurements || !measurements->Active())
        return;
    // day stays alive until the method returns. All reads below happen on the filtered row, and
    // the tables are restored afterwards.
    TMeasurementsOfDay day(framePlanner->UserDataSet(), measurements, FAthlete, DateOf(FDate));
    if (measurements->IsEmpty())
        return;
    auto stored = [measurements](const char *AField) { return measurements->FieldByName(QString::fromLatin1(AField)); };
    for (const TFloatField &f : kFloatFields)
        (this->*f.control)->setValue(stored(f.field)->AsFloat());
    for (const TIntegerField &f : kIntegerFields)
        (this->*f.control)->setValue(stored(f.field)->AsInteger());
    edtBloodPressure->setText(stored("BloodPressure")->AsString());
    edtDailyNotes->SetText(stored("Notes")->AsString());
    // Every value as stored (an empty one too), beside what its field shows for it.
    const QVariantMap shown = DailyFieldsShown();
    // Each remembered pair puts the stored value next to what the control now shows for it. Kept
    // can later tell whether the user changed that field.
    for (auto v = shown.begin(); v != shown.end(); ++v)
        FStoredNumbers.Remember(v.key(), measurements->FieldByName(v.key())->Value(), v.value());
}

QStringList TfrmPlannerMaintenance::DailyFieldNames() {
    QStringList names;
    for (const TFloatField &f : kFloatFields)
        names << QString::fromLatin1(f.field);
    for (const TIntegerField &f : kIntegerFields)
        names << QString::fromLatin1(f.field);
    // This order matches DailyFieldsShown: the float fields, then the integer fields, then blood
    // pressure and notes.
    return names << QStringLiteral("BloodPressure") << QStringLiteral("Notes");
}

QVariantMap TfrmPlannerMaintenance::DailyFieldsShown() const {
    QVariantMap shown;
    for (const TFloatField &f : kFloatFields)
        shown.insert(QString::fromLatin1(f.field), (this->*f.control)->value());
    for (const TIntegerField &f : kIntegerFields)
        shown.insert(QString::fromLatin1(f.field), (this->*f.control)->value());
    shown.insert(QStringLiteral("BloodPressure"), edtBloodPressure->text());
    shown.insert(QStringLiteral("Notes"), edtDailyNotes->Text());
    return shown;
}

bool TfrmPlannerMaintenance::AllDailyFieldsEmpty() const {
    for (const TFloatField &f : kFloatFields)
        if ((this->*f.control)->value() != 0)
            return false;
    for (const TIntegerField &f : kIntegerFields)
        if ((this->*f.control)->value() != 0)
            return false;
    // A day is empty only when every number is 0 and both texts are empty.
    return edtBloodPressure->text().isEmpty() && edtDailyNotes->Text().isEmpty();
}

void TfrmPlannerMaintenance::SaveDailyFields() {
    if (!framePlanner)
        return;
    const TDateTime day = DateOf(FDate);
    // The calendar styles its selected days: that is the shown day, whatever was clicked since.
    if (DateOf(framePlanner->SelectedStartDate()) != day || DateOf(framePlanner->SelectedEndDate()) != day)
        framePlanner->SetSelectedDate(day);
    // -1, meaning no selection, is saved as style 0.
    const int style = std::max(0, cbxDayType->currentIndex());
    framePlanner->SetDayStyle(FAthlete, style > 0 ? edtDayDescription->text() : QString(), style);
    // Without a measurements table, the indicator follows only whether anything was entered.
    bool measured = !AllDailyFieldsEmpty();
    hv::DataSet *measurements = framePlanner->MeasurementsDataSet();
    if (measurements && measurements->Active()) {
        // rows filters the measurements to this athlete and day while WriteDailyFields runs, and
        // restores them when the block ends.
        TMeasurementsOfDay rows(framePlanner->UserDataSet(), measurements, FAthlete, day);
        measured = WriteDailyFields(measurements, day);
    }
    framePlanner->SetDayIndicator(FAthlete, day, measured, true);
}

bool TfrmPlannerMaintenance::WriteDailyFields(hv::DataSet *AMeasurements, TDateTime ADay) {
    const bool empty = AllDailyFieldsEmpty();
    // With no row and nothing entered, nothing is written and the day has no measurement.
    if (AMeasurements->IsEmpty()) {
        if (empty)
            return false;
        AMeasurements->Append();
    } else {
        AMeasurements->Edit();
    }
    const QVariantMap shown = DailyFieldsShown();
    try {
        // A row found for the day keeps its athlete and its time of day.
        if (AMeasurements->State() == hv::DataSetState::Insert) {
            AMeasurements->FieldByName(QStringLiteral("Name"))->SetAsString(FAthlete);
            AMeasurements->FieldByName(QStringLiteral("Date"))->SetAsDateTime(ADay);
        }
        for (auto v = shown.begin(); v != shown.end(); ++v)
            AMeasurements->FieldByName(v.key())->SetValue(FStoredNumbers.Kept(v.key(), v.value()));
        // A day whose fields are all empty is removed only when its row holds nothing else
        // either: a BMI or a girth that an import or the athlete's measurements gave stays.
        if (empty && !MeasurementHasValues(*AMeasurements)) {
            AMeasurements->Cancel();
            AMeasurements->Delete();
            return false;
        }
        AMeasurements->Post();
    } catch (...) {
        // A failed write is cancelled so the table is not left in edit or insert. The error still
        // reaches the caller.
        AMeasurements->Cancel();
        throw;
    }
    // What was just written becomes the new stored value, so a second save with no edits writes
    // the same values.
    for (auto v = shown.begin(); v != shown.end(); ++v)
        FStoredNumbers.Remember(v.key(), AMeasurements->FieldByName(v.key())->Value(), v.value());
    return true;
}

void TfrmPlannerMaintenance::ClearDailyFields() {
    edtDayDescription->clear();
    // FLoading stops the change handler while the type is reset to the first item.
    FLoading = true;
    cbxDayType->setCurrentIndex(0);
    FLoading = false;
    edtDayDescription->setEnabled(false);
    lblDayDescription->setEnabled(false);
}

// ---- weekly fields --------------------------------------------------------------------------------------

void TfrmPlannerMaintenance::LoadWeeklyFields() {
    double target = 0;
    int weekNumber = 0, period = -1;
    QString notes;
    // The weekly target's stored value is forgotten before loading, so a week without data keeps
    // nothing from the week before.
    FStoredNumbers.Forget(kWeeklyTarget);
    FWeekStored = framePlanner && framePlanner->GetWeekData(FAthlete, SelectionStart, target, weekNumber, period, notes);
    if (FWeekStored) {
        edtWeeklyTarget->setValue(target);
        FStoredNumbers.Remember(kWeeklyTarget, target, edtWeeklyTarget->value());
        // A target-only week has no period.
        cbxTrainingPeriod->setCurrentIndex(period + 1 >= 0 && period + 1 < cbxTrainingPeriod->count() ? period + 1 : 0);
        edtWeekNumber->setValue(weekNumber);
        edtWeeklyNotes->SetText(notes);
    } else {
        edtWeeklyTarget->setValue(0);
        cbxTrainingPeriod->setCurrentIndex(0);
        // A new week defaults to the start date's week of the year.
        edtWeekNumber->setValue(WeekOfTheYear(SelectionStart));
        edtWeeklyNotes->SetText(QString());
    }
    // The label always shows the calendar's own week number, even when the stored week number
    // differs.
    lblWeekNumber->setText(Format(QStringLiteral("Week Number (%d)"), {WeekOfTheYear(SelectionStart)}));
}

void TfrmPlannerMaintenance::SaveWeeklyFields() {
    if (!framePlanner)
        return;
    // A week with no row of its own gets one only once something is entered for it.
    if (!FWeekStored && edtWeeklyTarget->value() == 0 && cbxTrainingPeriod->currentIndex() <= 0 &&
        edtWeekNumber->value() == WeekOfTheYear(SelectionStart) && edtWeeklyNotes->Text().isEmpty())
        return;
    const double target = FStoredNumbers.Kept(kWeeklyTarget, edtWeeklyTarget->value()).toDouble();
    // From here on the week counts as stored, so the next save writes it even if the fields are
    // back at their defaults.
    FWeekStored = true;
    // The period is passed as the combo index, and -1 becomes 0.
    framePlanner->SetWeekData(FAthlete, FDate, target, edtWeekNumber->value(),
                              std::max(0, cbxTrainingPeriod->currentIndex()), edtWeeklyNotes->Text());
    FStoredNumbers.Remember(kWeeklyTarget, target, edtWeeklyTarget->value());
}

void TfrmPlannerMaintenance::ClearWeeklyFields() {
    // Outside a week range the weekly fields are not in use.
    if (!WeekRange())
        return;
    edtWeeklyTarget->setValue(0);
    cbxTrainingPeriod->setCurrentIndex(0);
    edtWeekNumber->setValue(WeekOfTheYear(SelectionStart));
    edtWeeklyNotes->SetText(QString());
}

// ---- commands -------------------------------------------------------------------------------------------------

void TfrmPlannerMaintenance::SaveRecord() {
    // The distance choice is saved for every range, ahead of the fields that depend on the range.
    SaveDistanceConversion();
    // Only the fields the range loaded are saved.
    if (SingleDaySelection)
        SaveDailyFields();
    if (WeekRange()) {
        SaveWeeklyFields();
        if (framePlanner)
            framePlanner->ReloadData();
    }
}

void TfrmPlannerMaintenance::btnOKClick() {
    // The base click runs first and the save follows.
    TfrmHVRibbonDialog::btnOKClick();
    SaveRecord();
}

void TfrmPlannerMaintenance::FormClose(TCloseAction &AAction) {
    TfrmHVRibbonDialog::FormClose(AAction);
    // Cleared here so the next ShowPlannerMaintenance call makes a new window.
    if (frmPlannerMaintenance == this)
        frmPlannerMaintenance = nullptr;
    if (framePlanner)
        framePlanner->ReloadData();
}

void TfrmPlannerMaintenance::MoveRange(int ADirection) {
    // The range moves by its own length. For example, Monday to Sunday gives DaysBetween 6, so
    // days = 7 and the move is one whole week.
    const int days = int(DaysBetween(SelectionStart, SelectionEnd)) + 1;
    const TDateTime start = SelectionStart + double(ADirection * days);
    const TDateTime end = SelectionEnd + double(ADirection * days);
    // The calendar's selection follows the new start before the window reloads for it.
    if (framePlanner)
        framePlanner->SetSelectedDate(start);
    LoadSelection(FAthlete, start, end);
}

void TfrmPlannerMaintenance::dxmNewExerciseClick() {
    if (ApplicationMainForm)
        ApplicationMainForm->InvokeNewItem(0);
    // The list is rebuilt, so a new exercise in the range appears.
    FullRefreshDataSet();
}

bool TfrmPlannerMaintenance::PositionExercise(qint64 AKey) {
    // The calendar may have changed its rows since the list was built: the key is looked up
    // over all rows, and nothing is done to any other row.
    hv::DataSet *planner = framePlanner ? framePlanner->DataSet() : nullptr;
    if (!planner || !planner->Active())
        return false;
    // The filter is removed so that Locate can find any row.
    planner->SetFiltered(false);
    if (!planner->Locate(QStringLiteral("key"), AKey))
        return false;
    // Away from the calendar the editor reads the diary's own cursor.
    if (frmMain && frmMain->ActivePage() != apPlanner) {
        hv::DataSet *master = frmMain->Tables()->cdsMaster;
        // Fails when the diary table lacks the key. The editor is then not opened.
        if (!master->Locate(QStringLiteral("key"), AKey))
            return false;
    }
    return true;
}

void TfrmPlannerMaintenance::dxmOpenExerciseClick() {
    const qint64 key = FocusedKey();
    // Key 0 or another page means no exercise is chosen, which matters for the Ctrl+O shortcut
    // that works from any page.
    if (key == 0 || ShownPage() != pgExercises)
        return;
    if (PositionExercise(key)) {
        // The editor opens only once the key is positioned. The calendar reloads and the list is
        // rebuilt whether the editor opened or not.
        TfrmHVMaintenance *editor = CreateMaintenanceForm(this);
        editor->OpenEntry();
    }
    if (framePlanner)
        framePlanner->ReloadData();
    FullRefreshDataSet();
    // The opened exercise is selected again if it is still in the range.
    FocusKey(key);
}

void TfrmPlannerMaintenance::dxmDeleteExerciseClick() {
    const qint64 key = FocusedKey();
    if (key == 0 || ShownPage() != pgExercises)
        return;
    // Asks only when the user's options require confirmation. Any answer except Yes cancels the
    // delete.
    if (Options.ConfirmDelete && MessageDlg(QStringLiteral("Delete now?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    hv::DataSet *planner = framePlanner ? framePlanner->DataSet() : nullptr;
    if (planner && planner->Active()) {
        hv::DataSet rows;
        // A separate cursor finds the row, so the calendar's own cursor and filter stay as they
        // are.
        rows.CloneCursor(*planner, true);
        if (rows.Locate(QStringLiteral("key"), key)) {
            // Its sets go with it, as when the calendar deletes exercises.
            DeleteDetailRows(framePlanner->DetailDataSet(), key);
            rows.Delete();
        }
    }
    if (framePlanner)
        framePlanner->ReloadData();
    FullRefreshDataSet();
}

void TfrmPlannerMaintenance::popExercisesPopup() {
    const QTableWidgetItem *item = vwExercises->item(vwExercises->currentRow(), 0);
    // The row's stored time picks the day. With no current row, today is used.
    const QDate day = item ? DateTimeToQDateTime(item->data(Qt::UserRole + 1).toDouble()).date() : QDate::currentDate();
    dxmCopyToDate->setSelectedDate(day);
    dxmMoveToDate->setSelectedDate(day);
}

void TfrmPlannerMaintenance::CopyOrMoveTo(TDateTime ADate, TDragMoveType AType) {
    const QTableWidgetItem *item = vwExercises->item(vwExercises->currentRow(), 0);
    if (!item || !framePlanner)
        return;
    const TDateTime day = DateOf(item->data(Qt::UserRole + 1).toDouble());
    // A copy or move to the exercise's own day is ignored.
    if (DateOf(ADate) == day)
        return;
    // Only the current exercise, given by its key as text, is moved or copied from its day to the
    // chosen day.
    framePlanner->MoveExercises(AType, dmpExercise, day, DateOf(ADate), QString::number(FocusedKey()));
    framePlanner->ReloadData();
    FullRefreshDataSet();
}

// ---- dragging ---------------------------------------------------------------------------------------------------

QMimeData *TfrmPlannerMaintenance::vwExercisesStartDrag(Qt::KeyboardModifiers AModifiers) {
    const QTableWidgetItem *item = vwExercises->item(vwExercises->currentRow(), 0);
    if (!item)
        return nullptr;
    const bool held = AModifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    // With DragCopy off a plain drag moves; with it on a plain drag copies.
    FDragMove = held == Options.DragCopy;
    // The list's Tag property holds 0 for a move and 1 for a copy.
    vwExercises->setProperty("Tag", FDragMove ? 0 : 1);
    return NewPlannerExerciseMime(item->data(Qt::UserRole).toLongLong(), item->data(Qt::UserRole + 1).toDouble(),
                                  FDragMove ? dmtMove : dmtCopy);
}

QString TfrmPlannerMaintenance::DragText() const {
    return FDragMove ? QStringLiteral("Moving exercise...") : QStringLiteral("Copying exercise...");
}

void TfrmPlannerMaintenance::vwExercisesEndDrag() {
    // The calendar acts on a drop once the drag has ended; the list follows afterwards.
    if (FDragMove)
        QTimer::singleShot(0, this, [this] { FullRefreshDataSet(); });
}

// ---- entry procedure ----------------------------------------------------------------------------------------------

void ShowPlannerMaintenance(const QString &AAthlete, TDateTime AStartDate, TDateTime AEndDate) {
    // A blank name, or one made only of spaces, is refused like "All Athletes", because the window
    // shows one athlete.
    if (Trim(AAthlete).isEmpty() || AAthlete == kAllAthletes) {
        MessageDlg(QStringLiteral("Please select an athlete to view"), mtInformation, mbOK);
        return;
    }
    if (!frmPlannerMaintenance) {
        // A window of its own beside the main window (no owner), gone with the main window.
        frmPlannerMaintenance = new TfrmPlannerMaintenance;
        // Without a main window the form is only deleted when it is destroyed some other way.
        if (frmMain)
            QObject::connect(frmMain, &QObject::destroyed, frmPlannerMaintenance,
                             [form = frmPlannerMaintenance] { delete form; });
    }
    TfrmPlannerMaintenance *form = frmPlannerMaintenance;
    // The distance choice is loaded before the range, and the window is then shown and brought to
    // the front, whether it is new or reused.
    form->LoadDistanceConversion();
    form->LoadSelection(AAthlete, AStartDate, AEndDate);
    form->show();
    form->raise();
    form->activateWindow();
}
