// The athletes page: one card per athlete, the ten choices of the rows a card shows, the
// levels of the grid with the athlete tabs the calendar shares, the last-exercise list, and
// the measurements table's events that keep the athletes' rows and the calendar's day marks.
#include "mainwindow/Form_Main_SidePages.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "dialogs/HVUserGrid.h"
#include "dialogs/HVUserMaintenance.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGrid.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QButtonGroup>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString kAllAthletes = QStringLiteral("All Athletes");
// Where the athlete cards keep which rows they show; earlier versions used kEarlierGridKey.
const QString kAthleteGridKey = QStringLiteral("\\Software\\Halvoran\\RV3\\User");
const QString kEarlierGridKey = QStringLiteral("\\Software\\Halvoran\\RV3\\UserGrid");

// The rows stored under the earlier key move to the current one, once; rows stored under
// the current key already win.
void MoveEarlierAthleteGridRows(THVUserGrid &AGrid) {
    // Without the other key there is nothing to move, and the function returns before anything is
    // deleted.
    if (!RegKeyExists(kEarlierGridKey))
        return;
    // Rows are copied only when the current key has no Rows subkey, so rows already saved there
    // are never overwritten.
    if (!RegKeyExists(kAthleteGridKey + QStringLiteral("\\Rows"))) {
        // A row value of another kind ends the move there; the cards keep their rows.
        try {
            // The grid first takes the rows from the other key, and SaveRows then writes those
            // same rows under the current key, so the order of these two calls matters.
            AGrid.LoadRows(kEarlierGridKey);
            AGrid.SaveRows(kAthleteGridKey);
        } catch (const hv::ERegistryException &) {
        }
    }
    // The other key is deleted in every case that gets this far: after a copy, after an exception,
    // or when current rows already existed. Because of this the move runs at most once.
    RegDeleteKeyTree(kEarlierGridKey);
}

// The choices' captions by Tag.
const char *const kCardChoices[10] = {
    "&All details",          "&Latest statistics", "All &contact details", "&Telephone numbers only",
    "A&ddresses only",       "&Online Runvale details", "&Email and web site", "Co&mments only",
    "&Show pictures",        "Last e&xercise date"};

// A measurement's values that its athlete's row takes over.
const char *const kMeasurementFields[8] = {"Weight", "Height", "MaxHR", "RestHR", "VO2Max", "BodyFat",
                                           "BloodPressure", "BMI"};

// Returns null unless the data module exists, has a user table, and that table is active. Every
// caller tests the result before using it.
hv::DataSet *Users() { return dmHalvoran && dmHalvoran->cdsUser && dmHalvoran->cdsUser->Active() ? dmHalvoran->cdsUser : nullptr; }

// The athletes' names in table order.
QStringList AthleteNames() {
    // The list stays empty when there is no active user table or the table has no rows.
    QStringList names;
    if (hv::DataSet *users = Users()) {
        // Walks a separate cursor cloned from the user table rather than the table itself.
        hv::DataSet rows;
        rows.CloneCursor(*users, true);
        hv::Field *name = rows.FieldByName(QStringLiteral("Name"));
        for (rows.First(); !rows.Eof(); rows.Next())
            names << name->AsString();
    }
    return names;
}

} // namespace

// Paints a card's title bar with a vertical gradient from the light colour at the top to the dark
// colour at the bottom. The selected card uses the selection pair and the others use the header
// pair. A border line is drawn along the bottom, and the text is inset by 2 pixels on each side.
void PaintCardTitle(QPainter *APainter, const QRect &ARect, bool ASelected, const QString &AText) {
    QLinearGradient gradient(ARect.topLeft(), ARect.bottomLeft());
    gradient.setColorAt(0, ASelected ? clThemeSelectedLight : clThemeHeaderLight);
    gradient.setColorAt(1, ASelected ? clThemeSelectedDark : clThemeHeaderDark);
    APainter->fillRect(ARect, gradient);
    APainter->setPen(clThemeBorder);
    APainter->drawLine(ARect.bottomLeft(), ARect.bottomRight());
    APainter->setPen(ASelected ? QColor(Qt::black) : clThemeHeaderText);
    // One line: a wrapped title would be cut through the middle of both lines.
    const QRect text = ARect.adjusted(2, 2, -2, -2);
    APainter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       APainter->fontMetrics().elidedText(AText, Qt::ElideRight, text.width()));
}

// ---- the last-exercise list ------------------------------------------------------------------------------

QStringList &LastExerciseList() {
    // A single list shared by RebuildLastExerciseList, which fills it, and LastExerciseValue,
    // which reads it. Each entry has the form "Name=value".
    static QStringList list;
    return list;
}

QString LastExerciseValue(const QString &AName) {
    // The prefix includes '=', so looking up "Ann" uses "Ann=". That skips "Anna=unknown" and
    // returns "unknown" only from an entry written as "Ann=unknown".
    const QString prefix = AName + QLatin1Char('=');
    // This is a linear scan where the first match wins, so of two athletes with the same name only
    // the first entry is ever read.
    for (const QString &pair : std::as_const(LastExerciseList()))
        if (pair.startsWith(prefix))
            return pair.mid(prefix.size());
    // A name that is not in the list gives an empty string, and the card then shows nothing.
    return QString();
}

void RebuildLastExerciseList(hv::DataSet *AUsers, hv::DataSet *AExercises) {
    QStringList &list = LastExerciseList();
    // The list is cleared first, so athletes that have been removed from the table do not keep old
    // entries.
    list.clear();
    QStringList names;
    if (AUsers && AUsers->Active()) {
        hv::DataSet rows;
        rows.CloneCursor(*AUsers, true);
        hv::Field *name = rows.FieldByName(QStringLiteral("Name"));
        for (rows.First(); !rows.Eof(); rows.Next())
            names << name->AsString();
    }
    // Every athlete starts as "unknown", so entry i matches names[i]. The loop below relies on
    // this when it replaces list[i].
    for (const QString &name : std::as_const(names))
        list << name + QStringLiteral("=unknown");
    // When there is no active exercise table, every athlete stays "unknown".
    if (!AExercises || !AExercises->Active())
        return;
    // The exercise table's filter text, filter flag and record position are saved before the loop
    // changes them, so the calendar's view of the table comes back unchanged.
    const QString filter = AExercises->Filter();
    const bool filtered = AExercises->Filtered();
    const int position = AExercises->RecNo();
    AExercises->DisableControls();
    // The destructor runs on every way out of this function, including exceptions. It turns
    // filtering off before putting the old text back and then restores the old flag. The position
    // is restored only if it is still between 1 and the record count under the restored filter.
    // Errors are swallowed so that EnableControls always balances the DisableControls call above.
    struct TRestore {
        hv::DataSet *d;
        QString filter;
        bool filtered;
        int position;
        ~TRestore() {
            try {
                d->SetFiltered(false);
                d->SetFilter(filter);
                d->SetFiltered(filtered);
                if (position > 0 && position <= d->RecordCount())
                    d->SetRecNo(position);
            } catch (...) {
            }
            d->EnableControls();
        }
    } restore{AExercises, filter, filtered, position};
    hv::Field *when = AExercises->FieldByName(QStringLiteral("datetime"));
    for (int i = 0; i < names.size(); ++i) {
        // Names enter the condition quoted and compared whole, so "O'Brien" is his alone.
        AExercises->SetFiltered(false);
        AExercises->SetFilter(ExactFilter(QStringLiteral("person"), names.at(i)));
        AExercises->SetFiltered(true);
        // The date comes from the last row in the filtered table's current order. When the athlete
        // has no rows, the entry stays "unknown".
        AExercises->Last();
        if (AExercises->RecordCount() > 0)
            list[i] = names.at(i) + QLatin1Char('=') + DateToStr(DateOf(when->AsDateTime()));
    }
}

// ---- the card choices --------------------------------------------------------------------------------

QStringList AthleteCardRows(int AChoice) {
    // These are the rows for choice 0. Choice 9's vwUserLastExerciseDate is not among them, so
    // "All details" does not show the last exercise date.
    static const QStringList all = {
        "vwUserColour", "vwUserBirthDate", "vwUserSex", "vwUserHeight", "vwUserWeight", "vwUserRestHR",
        "vwUserMaxHR", "vwUserBloodPressure", "vwUserVO2Max", "vwUserBMI", "vwUserBodyFat", "vwUserAddress",
        "vwUserPhone", "vwUserWork", "vwUserMobile", "vwUserEmail", "vwUserWeb", "vwUserLoginEmail",
        "vwUserPassword", "vwUserComment", "vwUserPicture"};
    // The choice number is the index into kCardChoices. Any number outside 0 to 9 gives an empty
    // list, and ApplyCardChoice then hides every column from index 1 onward.
    switch (AChoice) {
    case 0: return all;
    case 1:
        return {"vwUserBirthDate", "vwUserSex",   "vwUserHeight",  "vwUserWeight",        "vwUserRestHR",
                "vwUserMaxHR",     "vwUserVO2Max", "vwUserBodyFat", "vwUserBloodPressure", "vwUserBMI"};
    case 2: return {"vwUserAddress", "vwUserPhone", "vwUserWork", "vwUserMobile", "vwUserEmail", "vwUserWeb"};
    case 3: return {"vwUserPhone", "vwUserWork", "vwUserMobile"};
    case 4: return {"vwUserAddress"};
    case 5: return {"vwUserLoginEmail", "vwUserPassword"};
    case 6: return {"vwUserEmail", "vwUserWeb"};
    case 7: return {"vwUserComment"};
    case 8: return {"vwUserPicture"};
    case 9: return {"vwUserLastExerciseDate"};
    default: return {};
    }
}

// ---- the page ------------------------------------------------------------------------------------------

TAthletesPage::TAthletesPage(TfrmMain *AForm) : QObject(AForm), Form(AForm) {
    setObjectName(QStringLiteral("AthletesPage"));
    pnlUser = new QWidget(AForm);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto *layout = new QVBoxLayout(pnlUser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Tab 0 is always kAllAthletes, the cards view. DoAthleteTabs adds one tab per athlete after
    // it.
    lvlUser = new QTabBar(pnlUser);
    lvlUser->setObjectName(QStringLiteral("lvlUser"));
    lvlUser->addTab(kAllAthletes);
    lvlUser->setExpanding(false);
    layout->addWidget(lvlUser);
    User = new THVUserGrid(pnlUser);
    User->setObjectName(QStringLiteral("User"));
    User->SetRegistryPath(kAthleteGridKey);
    User->SetStoreInRegistry(true);
    User->FavouriteRegPath = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Users");
    layout->addWidget(User, 1);
    // users may be null here. The display-text lambda captures this pointer by value and checks it
    // on every call.
    hv::DataSet *users = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
    vwUser = AddAthleteCards(*User, users);
    vwUser->OnDrawTitle = PaintCardTitle;
    hv::GridViewData &data = vwUser->Data();
    data.ColumnByName(QStringLiteral("vwUserPicture"))->showCaption = false;
    // Reads the Name of row ARow and looks it up in the last-exercise list. For example, an
    // athlete whose entry is "Ann=unknown" shows "unknown".
    data.ColumnByName(QStringLiteral("vwUserLastExerciseDate"))->OnGetDisplayText =
        [users](const hv::GridColumn &, int ARow, QString &AText) {
            hv::Field *name = users ? users->FindField(QStringLiteral("Name")) : nullptr;
            AText = name ? LastExerciseValue(users->ValueAt(ARow, name->Index()).toString()) : QString();
        };
    // An athlete's level: the measurements of the athlete (the detail rows of his row).
    vwStatistics = User->AddTableView(QStringLiteral("vwStatistics"));
    hv::GridViewData &stats = vwStatistics->Data();
    stats.name = QStringLiteral("vwStatistics");
    const char *const statColumns[][2] = {{"Date", "Date"},       {"Weight", "Weight"},   {"Height", "Height"},
                                          {"RestHR", "Resting HR"}, {"MaxHR", "Max HR"}, {"VO2Max", "VO2 Max"},
                                          {"BodyFat", "Body Fat %"}, {"BloodPressure", "Blood Pressure"},
                                          {"BMI", "BMI"}};
    // Each column is named "vwStatistics" followed by the field name, and is bound to that field.
    // For example, {"RestHR", "Resting HR"} becomes column vwStatisticsRestHR with the caption
    // "Resting HR".
    for (const auto &c : statColumns)
        stats.AddColumn(QStringLiteral("vwStatistics") + QString::fromLatin1(c[0]), QString::fromLatin1(c[1]),
                        QString::fromLatin1(c[0]));
    stats.ColumnByName(QStringLiteral("vwStatisticsDate"))->displayFormat = hv::formatSettings().shortDatePattern;
    stats.groupByBox = false;
    vwStatistics->SetDataSet(dmHalvoran ? dmHalvoran->cdsStatistics : nullptr);
    User->SetActiveView(vwUser);
    // The move must come before LoadPersisted so that rows moved from the other key are the ones
    // loaded.
    MoveEarlierAthleteGridRows(*User);
    LoadPersisted(User);
    // The connection is made after the first tab was added, so the currentChanged signal from that
    // first addTab never reaches LevelChanged.
    connect(lvlUser, &QTabBar::currentChanged, this, &TAthletesPage::LevelChanged);
    connect(vwUser, &hv::GridView::doubleClicked, AForm, [AForm] { AForm->actOpenAnyExecute(); });

    // Side panel: the card choices and the athletes' commands.
    THVTaskBox *box = AForm->TaskBox(apUser);
    auto *boxLayout = static_cast<QVBoxLayout *>(box->layout());
    QStringList names, captions;
    // Names and captions share the index tag, which matches the choice numbers that
    // AthleteCardRows and ApplyCardChoice take.
    for (int tag = 0; tag < 10; ++tag) {
        names << QStringLiteral("radUserView%1").arg(tag);
        captions << QString::fromLatin1(kCardChoices[tag]);
    }
    grpCards = AddChoiceButtons(this, box, QStringLiteral("grpUserView"), names, captions, 1);
    connect(grpCards, &QButtonGroup::idClicked, this, &TAthletesPage::ApplyCardChoice);

    actNewUser = new QAction(QStringLiteral("Add &Athlete"), AForm);
    actNewUser->setObjectName(QStringLiteral("actNewUser"));
    connect(actNewUser, &QAction::triggered, this, &TAthletesPage::actNewUserExecute);
    actToolsUserOptions = new QAction(QStringLiteral("&User Options..."), AForm);
    actToolsUserOptions->setObjectName(QStringLiteral("actToolsUserOptions"));
    connect(actToolsUserOptions, &QAction::triggered, this, [this] { User->UserManager(); });
    dxmAthleteList = new QMenu(QStringLiteral("&Athlete Measurements"), AForm);
    dxmAthleteList->setObjectName(QStringLiteral("dxmAthleteList"));
    // The menu is rebuilt each time it is about to be shown, so it always lists the athletes
    // currently in the table.
    connect(dxmAthleteList, &QMenu::aboutToShow, this, &TAthletesPage::dxmAthleteListPopup);
    boxLayout->addSpacing(8);
    for (QAction *a : {actNewUser, actToolsUserOptions, dxmAthleteList->menuAction()})
        AddTaskButton(box, a);
    boxLayout->addStretch(1);

    // The page starts on choice 1, "Latest statistics", which also checks that choice's button.
    ApplyCardChoice(1);
    AForm->InstallPage(apUser, pnlUser);
}

TAthletesPage::~TAthletesPage() = default;

// QButtonGroup returns -1 when no button is checked.
int TAthletesPage::CardChoice() const { return grpCards->checkedId(); }

void TAthletesPage::ApplyCardChoice(int AChoice) {
    // The button is checked only when it is not already checked and exists. A call from idClicked
    // therefore leaves the button alone, and a choice with no button still applies its rows.
    if (grpCards->checkedId() != AChoice && grpCards->button(AChoice))
        grpCards->button(AChoice)->setChecked(true);
    // The list is rebuilt only for choice 9, the only choice that shows the date. Under other
    // choices it keeps whatever the last rebuild produced.
    if (AChoice == 9)
        RebuildLastExerciseList(Users(), Form->Tables()->cdsPlanner);
    hv::GridViewData &data = vwUser->Data();
    const QStringList rows = AthleteCardRows(AChoice);
    // Column 0 is skipped, so its visibility and caption are never changed by a card choice.
    for (int i = 1; i < data.ColumnCount(); ++i) {
        hv::GridColumn &column = data.Column(i);
        column.visible = rows.contains(column.name);
        // The picture column never shows its caption, which matches what the constructor set.
        column.showCaption = column.name != QLatin1String("vwUserPicture");
    }
    // The address and the comment speak for themselves.
    if (AChoice == 4 || AChoice == 7)
        data.Column(data.ColumnIndex(rows.first())).showCaption = false;
    // The data is invalidated before the refresh so that the new column visibility and captions
    // are drawn.
    vwUser->Data().InvalidateData();
    vwUser->Refresh();
}

// When the tab bar has no current tab it reports -1, which this method treats as level 0, the
// cards.
int TAthletesPage::AthleteLevel() const { return lvlUser->currentIndex() < 0 ? 0 : lvlUser->currentIndex(); }

void TAthletesPage::LevelChanged(int AIndex) {
    // Tab 0, or no tab at all, switches back to the cards.
    if (AIndex <= 0) {
        User->SetActiveView(vwUser);
        return;
    }
    if (hv::DataSet *users = Users())
        users->Locate(QStringLiteral("Name"), lvlUser->tabText(AIndex));
    vwStatistics->Data().InvalidateData();
    vwStatistics->Refresh();
    User->SetActiveView(vwStatistics);
}

void TAthletesPage::DoAthleteTabs() {
    // The calendar's selected athlete is read before the tabs are rebuilt, so it can be handed
    // back to the calendar at the end.
    const QString athlete = TfrmMain::Hooks().PlannerSelectedAthlete ? TfrmMain::Hooks().PlannerSelectedAthlete()
                                                                     : QString();
    // The calendar's tab handler stays quiet while its tabs are rebuilt.
    const bool loaded = Form->FinishedLoading();
    // TLoaded restores the previous loaded flag on every exit from this method.
    Form->SetFinishedLoading(false);
    struct TLoaded {
        TfrmMain *f;
        bool loaded;
        ~TLoaded() { f->SetFinishedLoading(loaded); }
    } restore{Form, loaded};
    const QStringList names = AthleteNames();
    {
        // The blocker keeps the tab removals, the additions and setCurrentIndex(0) from reaching
        // LevelChanged. That is why the view is switched back to the cards explicitly afterwards.
        const QSignalBlocker block(lvlUser);
        // Every tab except tab 0 is removed.
        while (lvlUser->count() > 1)
            lvlUser->removeTab(lvlUser->count() - 1);
        for (const QString &name : names)
            lvlUser->addTab(name);
        lvlUser->setCurrentIndex(0);
    }
    User->SetActiveView(vwUser);
    vwUser->Data().InvalidateData();
    vwUser->Refresh();
    // The calendar gets the same names in the same order, together with the athlete it had
    // selected before.
    RunHook(TfrmMain::Hooks().SetPlannerAthleteTabs, names, athlete);
}

void TAthletesPage::actNewUserExecute() {
    Form->InvokeNewItem(3);
    // After the new athlete is added, the hook is asked to reload its filter list so the new name
    // can appear there.
    RunHook(TfrmMain::Hooks().ReloadFilterList, 2);
}

void TAthletesPage::dxmAthleteListPopup() {
    dxmAthleteList->clear();
    for (const QString &name : AthleteNames()) {
        // Blank or whitespace-only names get no menu item.
        if (name.trimmed().isEmpty())
            continue;
        // The name is the item's text as it stands: no accelerator is taken from it.
        QAction *item = dxmAthleteList->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The lambda captures the unescaped name, so Locate compares against the table's own text.
        connect(item, &QAction::triggered, this, [this, name] { dxmAthleteListClick(name); });
    }
}

void TAthletesPage::dxmAthleteListClick(const QString &AName) {
    hv::DataSet *users = Users();
    // If the athlete is no longer in the table, the click does nothing.
    if (!users || !users->Locate(QStringLiteral("Name"), AName))
        return;
    // Uses the calendar's selected date when the hook exists and returns a positive date.
    // Otherwise today's date is used.
    const TDateTime date = TfrmMain::Hooks().PlannerSelectedDate ? TfrmMain::Hooks().PlannerSelectedDate() : 0;
    User->OpenUserStatistics(date > 0 ? date : Date());
    // The tabs are rebuilt after the statistics are opened.
    DoAthleteTabs();
}

void TAthletesPage::MeasurementPosted(hv::DataSet &AMeasurements) {
    // A row the athlete editor is still filling in is no measurement yet.
    if (AMeasurements.FieldByName(QStringLiteral("Date"))->IsNull() || !MeasurementHasValues(AMeasurements))
        return;
    const QString name = AMeasurements.FieldByName(QStringLiteral("Name"))->AsString();
    const TDateTime date = AMeasurements.FieldByName(QStringLiteral("Date"))->AsDateTime();
    hv::DataSet *users = Users();
    hv::Field *current = users ? users->FindField(QStringLiteral("Name")) : nullptr;
    // The athlete's row is updated only when the name is not empty and is either already current
    // or can be found. The day mark below is set even when no row is updated.
    if (current && !name.isEmpty() && (current->AsString() == name || users->Locate(QStringLiteral("Name"), name))) {
        // TEnable balances DisableControls on every way out, including when Post throws an
        // exception.
        users->DisableControls();
        struct TEnable {
            hv::DataSet *d;
            ~TEnable() { d->EnableControls(); }
        } enable{users};
        users->Edit();
        // What the measurement leaves empty keeps the athlete's last known value.
        for (const char *field : kMeasurementFields) {
            const QString f = QString::fromLatin1(field);
            // Only values the measurement sets are copied. A measurement that sets only Weight
            // changes the athlete's Weight and leaves Height and every other field as they were.
            if (hv::Field *value = AMeasurements.FieldByName(f); MeasurementValueSet(*value))
                users->FieldByName(f)->SetValue(value->Value());
        }
        users->Post();
    }
    RunHook(TfrmMain::Hooks().SetPlannerDayMark, date, name, true, true);
}

void TAthletesPage::MeasurementDeleting(hv::DataSet &AMeasurements) {
    // An empty row never marked its day; the day may hold another measurement's mark.
    if (!MeasurementHasValues(AMeasurements))
        return;
    // Asks the calendar hook to clear the mark for this measurement's date and athlete.
    RunHook(TfrmMain::Hooks().SetPlannerDayMark, AMeasurements.FieldByName(QStringLiteral("Date"))->AsDateTime(),
            AMeasurements.FieldByName(QStringLiteral("Name"))->AsString(), false, false);
}
