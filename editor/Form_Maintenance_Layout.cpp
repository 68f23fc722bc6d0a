// The exercise editor's controls: the ribbon with its quick-access bar and menu, the
// status bar, the six pages and the invisible buttons the ribbon presses.
#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include "platform/ui/DateTimeEdit.h"
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kSettingsKey = "\\Software\\Halvoran\\RV3\\Settings\\";

THVSpinEdit *NewSpin(QWidget *AParent, const QString &AName, int ADecimals, double AMin = 0, double AMax = 99999) {
    auto *e = new THVSpinEdit(AParent);
    e->setObjectName(AName);
    e->setDecimals(ADecimals);
    e->setRange(AMin, AMax);
    e->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    e->setAccelerated(true);
    e->setMinimumWidth(80);
    return e;
}

hv::DateTimeEdit *NewTime(QWidget *AParent, const QString &AName) {
    auto *e = new hv::DateTimeEdit(hv::DateTimeEdit::TimeOnly, AParent);
    e->setObjectName(AName);
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    e->setTime(QTime(0, 0));
    e->setMinimumWidth(80);
    return e;
}

// A combo box of the athletes, sports, events or types with its "add" entry first.
THVComboBox *NewLookup(QWidget *AParent, const QString &AName, const QString &AAddText) {
    auto *c = new THVComboBox(AParent);
    c->setObjectName(AName);
    c->setEditable(false);
    // Filled by the form, so that opening the list keeps the selection.
    c->DontLoadItems = true;
    c->AddOn = true;
    c->AddOnText = AAddText;
    c->setMinimumWidth(150);
    return c;
}

// Free text with the list of texts typed before, under Settings\<AList>.
THVComboBox *NewRemembered(QWidget *AParent, const QString &AName, const QString &AList) {
    auto *c = new THVComboBox(AParent);
    c->setObjectName(AName);
    c->SetRegistryPath(QString::fromLatin1(kSettingsKey) + AList);
    c->SetStoreInRegistry(true);
    c->setMinimumWidth(120);
    return c;
}

QRadioButton *NewRadio(QWidget *AParent, const QString &AName, const QString &ACaption, bool AChecked = false) {
    auto *b = new QRadioButton(ACaption, AParent);
    b->setObjectName(AName);
    b->setChecked(AChecked);
    return b;
}

QLabel *NewLabel(QWidget *AParent, const QString &AText, const QString &AName = QString()) {
    auto *l = new QLabel(AText, AParent);
    if (!AName.isEmpty())
        l->setObjectName(AName);
    return l;
}

// A blue underlined text that acts as a link.
QLabel *NewLink(QWidget *AParent, const QString &AName, const QString &AText, const std::function<void()> &AClick) {
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(AText.toHtmlEscaped()), AParent);
    l->setObjectName(AName);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(l, &QLabel::linkActivated, l, [AClick] { AClick(); });
    return l;
}

QAction *NewAction(QObject *AParent, const char *AName, const QString &ACaption, const QString &AHint = QString()) {
    auto *a = new QAction(ACaption, AParent);
    a->setObjectName(QString::fromLatin1(AName));
    if (!AHint.isEmpty()) {
        a->setToolTip(AHint);
        a->setStatusTip(AHint);
    }
    return a;
}

// A group box whose controls lie in a grid of caption and field pairs.
QGridLayout *NewGroup(QWidget *AParent, QLayout *AInto, const QString &ATitle, QGroupBox **AGroup = nullptr) {
    auto *box = new QGroupBox(ATitle, AParent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    AInto->addWidget(box);
    if (AGroup)
        *AGroup = box;
    return grid;
}

using TRows = std::initializer_list<std::pair<const char *, QWidget *>>;

// Caption and field pairs, one a row. The captions are made in the grid's own widget: one
// moved there from the page would be styled a second time.
void AddRows(QGridLayout *AGrid, QWidget *APage, TRows ARows) {
    int row = AGrid->count() == 0 ? 0 : AGrid->rowCount();
    QWidget *owner = AGrid->parentWidget() ? AGrid->parentWidget() : APage;
    for (const auto &[caption, field] : ARows) {
        AGrid->addWidget(NewLabel(owner, caption), row, 0);
        AGrid->addWidget(field, row++, 1);
    }
}

// Two columns of group boxes side by side.
std::pair<QVBoxLayout *, QVBoxLayout *> NewColumns(QWidget *APage) {
    auto *columns = new QHBoxLayout(APage);
    columns->setContentsMargins(10, 10, 10, 10);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    return {left, right};
}

// A square of the colour as the picture of a category.
QIcon ColourIcon(const QColor &AColour) {
    QPixmap p(12, 12);
    p.fill(AColour.isValid() ? AColour : Qt::transparent);
    return QIcon(p);
}

} // namespace

// Builds the ribbon and its commands in one pass: actions first, then the tabs, the quick-access
// bar and the application menu that all share those same QAction objects. Several commands forward
// to the hidden buttons through lambdas that read btnPreviousExercise, btnImportHRM and the rest
// only when triggered. BuildHiddenButtons must therefore have run before any of those commands
// fires, though not before this method.
void TfrmMaintenance::BuildRibbon() {
    barManager = new hv::BarManager(this);
    // The four category names given to the bar manager match the captions of the ribbon groups
    // built further down.
    barManager->setCategories({QStringLiteral("Actions"), QStringLiteral("Show"), QStringLiteral("Close"),
                               QStringLiteral("Options")});
    // Creates a named action wired to AClick. The action is added to the form only when it has a
    // shortcut, so that the key works anywhere in this window. An action without a shortcut is
    // reachable only through the ribbon, menu or quick bar that shows it.
    auto command = [this](const char *AName, const QString &ACaption, const QString &AHint,
                          const QKeySequence &AShortcut, const std::function<void()> &AClick) {
        QAction *a = NewAction(this, AName, ACaption, AHint);
        if (!AShortcut.isEmpty()) {
            a->setShortcut(AShortcut);
            // WindowShortcut limits the key to this editor window, so Ctrl+S or Ctrl+N pressed in
            // another window of the program does not reach this form.
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        // AClick is copied into the lambda, so the caller's temporary std::function may go out of
        // scope once the command is built.
        connect(a, &QAction::triggered, this, [AClick] { AClick(); });
        return a;
    };
    dxmSaveAndClose = command("dxmSaveAndClose", "&Save and Close", "Save and Close", {}, [this] { dxmSaveAndCloseClick(); });
    dxmClose = command("dxmClose", "&Close", "Close without Saving", QKeySequence(Qt::ALT | Qt::Key_F4),
                       [this] { dxmCloseClick(); });
    dxmSave = command("dxmSave", "&Save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { dxmSaveClick(); });
    dxmNew = command("dxmNew", "&New", "New", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { dxmNewClick(); });
    // Built with NewAction rather than command, so this method gives it no shortcut and no
    // handler, and it starts disabled.
    dxmDelete = NewAction(this, "dxmDelete", "&Delete", "Delete");
    dxmDelete->setEnabled(false);
    dxmPrintSets = command("dxmPrintSets", "&Print", "Print", QKeySequence(Qt::CTRL | Qt::Key_P),
                           [this] { dxmPrintSetsClick(); });
    dxmPrintPreview = command("dxmPrintPreview", "P&rint Preview", "Print Preview", {}, [this] { dxmPrintPreviewClick(); });
    // Previous and Next click the hidden buttons instead of calling the handler directly. The step
    // of -1 or +1 therefore lives in one place, BuildHiddenButtons.
    dxmPrevious = command("dxmPrevious", "&Previous", "Previous Exercise", {}, [this] { btnPreviousExercise->click(); });
    dxmNext = command("dxmNext", "&Next", "Next Exercise", {}, [this] { btnNextExercise->click(); });

    dxmHeartImport = command("dxmHeartImport", "&Heart Data", "Import Heart Data", {}, [this] { btnImportHRM->click(); });
    dxmManual = command("dxmManual", "&Manual Heart Data", "Enter Heart Data Manually", {}, [this] { btnManual->click(); });
    dxmDownload = command("dxmDownload", "&Online Exercise", "Import Exercise from Online Runvale", {},
                          [this] { btnDownload->click(); });
    // A parent action that only carries a submenu. Shown with InstantPopup below, a click on it
    // opens the three import commands.
    dxmImport = NewAction(this, "dxmImport", "&Import", "Import");
    auto *importMenu = new QMenu(this);
    importMenu->addActions({dxmHeartImport, dxmManual, dxmDownload});
    dxmImport->setMenu(importMenu);

    dxmFavouritesAdd = command("dxmFavouritesAdd", "&Add to Favourites", "Add to Favourites", {},
                               [this] { btnFavouritesAdd->click(); });
    dxmFavouritesDelete = command("dxmFavouritesDelete", "&Delete from Favourites", "Delete from Favourites", {},
                                  [this] { dxmFavourtiesDeleteClick(); });
    dxmFavouritesList = new QMenu(QStringLiteral("&Favourite Exercises"), this);
    dxmFavouritesList->setObjectName("dxmFavouritesList");
    // The favourites list is rebuilt each time it is about to open, so it always reflects
    // dxmFavouritesListGetData at that moment. Clearing first keeps repeated openings from piling
    // up duplicate entries.
    connect(dxmFavouritesList, &QMenu::aboutToShow, this, [this] {
        dxmFavouritesList->clear();
        for (const QString &name : dxmFavouritesListGetData())
            dxmFavouritesList->addAction(name, this, [this, name] { dxmFavouritesListClick(name); });
        // With no favourites, a single disabled "(empty)" entry is added so the submenu still
        // opens with something visible rather than as a blank popup.
        if (dxmFavouritesList->isEmpty())
            dxmFavouritesList->addAction(QStringLiteral("(empty)"))->setEnabled(false);
    });
    dxmFavouritesMenu = NewAction(this, "dxmFavouritesMenu", "&Favourites", "Favourites");
    auto *favourites = new QMenu(this);
    favourites->addAction(dxmFavouritesAdd);
    favourites->addMenu(dxmFavouritesList);
    favourites->addAction(dxmFavouritesDelete);
    dxmFavouritesMenu->setMenu(favourites);

    // showNames and showCaptions are parallel arrays of six entries, indexed by the same tag. The
    // "&&" in "Heart && Power" shows a literal ampersand instead of marking a mnemonic.
    const char *showNames[] = {"dxmShowGeneral", "dxmShowAdvanced", "dxmShowHRM", "dxmShowSets", "dxmShowCustom",
                               "dxmShowRecurrence"};
    const char *showCaptions[] = {"&General Details", "&Advanced Details", "&Heart && Power", "&Sets",
                                  "&Race and Equipment", "&Recurrence Options"};
    // Tags run from 0 to 5 and every show command calls dxmShowGeneralClick with its own tag. The
    // same number is stored as the "Tag" property for code that only has the action.
    for (int tag = 0; tag < 6; ++tag) {
        QAction *a = command(showNames[tag], QString::fromLatin1(showCaptions[tag]), QString(), {},
                             [this, tag] { dxmShowGeneralClick(tag); });
        a->setProperty("Tag", tag);
        a->setCheckable(true);
        dxmShow << a;
    }

    // Options: calories, distance and temperature conversions, calculator, speed links.
    auto *calories = new QMenu(this);
    // Activities and intensities are numbered from 1. For example, the third intensity under the
    // second activity is named "SVigorous2_3" and calls SVigorous1Click(2, 3). Each such action is
    // also kept in CalorieCommands.
    const QStringList activities = CalorieActivities(), intensities = CalorieIntensities();
    for (int activity = 1; activity <= activities.size(); ++activity) {
        QMenu *sub = calories->addMenu(activities[activity - 1]);
        for (int tag = 1; tag <= intensities.size(); ++tag) {
            QAction *a = sub->addAction(intensities[tag - 1]);
            a->setObjectName(QStringLiteral("SVigorous%1_%2").arg(activity).arg(tag));
            a->setProperty("activity", activity);
            a->setProperty("tag", tag);
            connect(a, &QAction::triggered, this, [this, activity, tag] { SVigorous1Click(activity, tag); });
            CalorieCommands << a;
        }
    }
    QAction *dxmCalories = NewAction(this, "dxmCalories", "Calories", "Estimate the calories burned");
    dxmCalories->setMenu(calories);
    // The distance and temperature conversions are plain commands, each grouped under its own
    // parent action with a popup menu.
    milestoKm1 = command("milestoKm1", "Miles to Km", QString(), {}, [this] { milestoKm1Click(); });
    KMtoMiles1 = command("KMtoMiles1", "Km to Miles", QString(), {}, [this] { KMtoMiles1Click(); });
    QAction *dxmDistance = NewAction(this, "dxmDistance", "Distance", "Convert the distance");
    auto *distance = new QMenu(this);
    distance->addActions({milestoKm1, KMtoMiles1});
    dxmDistance->setMenu(distance);
    CelsiustoFarenheit1 = command("CelsiustoFarenheit1", "&Celsius to Farenheit", QString(), {},
                                  [this] { CelsiustoFarenheit1Click(); });
    FarenheittoCelsius1 = command("FarenheittoCelsius1", "&Farenheit to Celsius", QString(), {},
                                  [this] { FarenheittoCelsius1Click(); });
    QAction *dxmTemperature = NewAction(this, "dxmTemperature", "Temperature", "Convert the temperature");
    auto *temperature = new QMenu(this);
    temperature->addActions({CelsiustoFarenheit1, FarenheittoCelsius1});
    dxmTemperature->setMenu(temperature);
    popCalculator = command("popCalculator", "Calculator", "Open the calculator", {}, [this] { popCalculatorClick(); });
    // The two speed links are only checkable toggles here. Nothing in this method connects them,
    // so their checked state is what other code reads.
    dxmSameRollingAverage = NewAction(this, "dxmSameRollingAverage", "Link Rolling Average to Average");
    dxmSameMaximum = NewAction(this, "dxmSameMaximum", "Link Maximum to Average");
    for (QAction *a : {dxmSameRollingAverage, dxmSameMaximum})
        a->setCheckable(true);

    // The ribbon is handed to the bar manager before any tab is added to it.
    barRibbon = new hv::Ribbon(this);
    barRibbon->setObjectName("barRibbon");
    barRibbon->setApplicationButtonText(QStringLiteral("File"));
    // The skin's colours before the ribbon fills: showing applies the same scheme again,
    // which then polishes nothing anew.
    ApplySkinIndexColorScheme(barRibbon);
    barManager->addWidget(barRibbon);

    // The Exercise tab holds Actions, Show and Close, matching the first three bar manager
    // categories. The Options tab follows.
    tabRibbonExercise = barRibbon->addTab(QStringLiteral("Exercise"));
    hv::RibbonGroup *actions = tabRibbonExercise->addGroup(QStringLiteral("Actions"));
    actions->addLargeButton(dxmSaveAndClose);
    // InstantPopup opens the attached menu on any click of the button, since these actions have no
    // handler of their own to run.
    for (QAction *a : {dxmImport, dxmFavouritesMenu})
        actions->addLargeButton(a)->setPopupMode(QToolButton::InstantPopup);
    hv::RibbonGroup *show = tabRibbonExercise->addGroup(QStringLiteral("Show"));
    for (QAction *a : dxmShow)
        show->addSmallButton(a);
    tabRibbonExercise->addGroup(QStringLiteral("Close"))->addLargeButton(dxmClose);

    tabRibbonOptions = barRibbon->addTab(QStringLiteral("Options"));
    hv::RibbonGroup *conversions = tabRibbonOptions->addGroup(QStringLiteral("Conversions"));
    for (QAction *a : {dxmCalories, dxmDistance, dxmTemperature})
        conversions->addSmallButton(a)->setPopupMode(QToolButton::InstantPopup);
    grpCalculator = tabRibbonOptions->addGroup(QStringLiteral("Calculator"));
    grpCalculator->addLargeButton(popCalculator);
    hv::RibbonGroup *speed = tabRibbonOptions->addGroup(QStringLiteral("Speed Options"));
    speed->addSmallButton(dxmSameRollingAverage);
    speed->addSmallButton(dxmSameMaximum);

    // The quick-access bar reuses the same actions as the menu. Enabling or disabling dxmDelete
    // therefore changes it in both places.
    barQuick = barRibbon->quickAccessBar();
    barQuick->addLink(dxmNew, false);
    barQuick->addLink(dxmSave, true);
    barQuick->addLink(dxmDelete, false);
    barQuick->addLink(dxmPrintPreview, false);
    barQuick->addLink(dxmPrintSets, true);
    barQuick->addLink(dxmPrevious, true);
    barQuick->addLink(dxmNext, true);

    // The application menu repeats the main file commands. Its extra pane lists five kinds of new
    // item, and a click on one is forwarded through extraPaneItemClick to
    // barApplicationMenuExtraPaneItemClick.
    hv::ApplicationMenu *menu = barRibbon->applicationMenu();
    menu->addItem(dxmNew);
    menu->addItem(dxmSave, true);
    menu->addItem(dxmSaveAndClose);
    menu->addItem(dxmDelete, true);
    menu->addItem(dxmPrintSets, true);
    menu->addItem(dxmPrintPreview);
    menu->addItem(dxmClose, true);
    menu->setExtraPaneHeader(QStringLiteral("Create New Item"));
    for (const char *item : {"Exercise", "Heart Exercise", "Training Programme", "Athlete", "Season Goal"})
        menu->addExtraPaneItem(QString::fromLatin1(item));
    connect(menu, &hv::ApplicationMenu::extraPaneItemClick, this, &TfrmMaintenance::barApplicationMenuExtraPaneItemClick);

    // Inserting at index 0 keeps the ribbon at the top of the form layout, whatever was added to
    // that layout before. The zero margins let it touch the window edges.
    FormLayout()->insertWidget(0, barRibbon);
    FormLayout()->setContentsMargins(0, 0, 0, 0);
}

// Builds the bottom bar. It holds the category chooser and its Categorise menu, a hint label that
// takes the spare width, and the make-default and reset buttons pinned at the right.
void TfrmMaintenance::BuildStatusBar() {
    barStatus = new QStatusBar(this);
    barStatus->setObjectName("barStatus");
    barStatus->setSizeGripEnabled(false);

    dxmCategory = new QComboBox(barStatus);
    dxmCategory->setObjectName("dxmCategory");
    dxmCategory->setToolTip(QStringLiteral("Category"));
    // colours and names are paired by index. Entry 0, "None", has an invalid QColor, which
    // ColourIcon turns into a transparent square.
    const QList<QColor> colours = {QColor(), QColor(0xE7, 0x4C, 0x3C), QColor(0xF3, 0x9C, 0x12),
                                   QColor(0xF1, 0xC4, 0x0F), QColor(0x2E, 0xCC, 0x71), QColor(0x34, 0x98, 0xDB),
                                   QColor(0x9B, 0x59, 0xB6)};
    const QStringList names = {"None", "Red", "Orange", "Yellow", "Green", "Blue", "Purple"};
    for (int i = 0; i < names.size(); ++i)
        dxmCategory->addItem(ColourIcon(colours[i]), names[i], i);
    barStatus->addWidget(NewLabel(barStatus, QStringLiteral("Category")));
    barStatus->addWidget(dxmCategory);

    auto *categorise = new QMenu(this);
    const char *categoryNames[] = {"dxmCategoryClear", "dxmCategoryRed", "dxmCategoryOrange", "dxmCategoryYellow",
                                   "dxmCategoryGreen", "dxmCategoryBlue", "dxmCategoryPurple"};
    // Seven actions with tags 0 to 6 reuse the same names and colours. Tag 0 is captioned "&Clear
    // Category" instead of "None", and all of them go to dxmCategoryClearClick with their tag.
    for (int tag = 0; tag <= 6; ++tag) {
        QAction *a = NewAction(this, categoryNames[tag], tag == 0 ? QStringLiteral("&Clear Category") : names[tag]);
        a->setProperty("Tag", tag);
        a->setIcon(ColourIcon(colours[tag]));
        connect(a, &QAction::triggered, this, [this, tag] { dxmCategoryClearClick(tag); });
        categorise->addAction(a);
        dxmCategoryCommands << a;
    }
    categorise->addSeparator();
    // Renaming sits after a separator at the end of the Categorise menu, below the seven colour
    // actions.
    dxmRenameCategories = categorise->addAction(QStringLiteral("R&ename Categories"), this, [this] { dxBarButton5Click(); });
    dxmCategorize = NewAction(this, "dxmCategorize", "&Categorise", "Categorise the exercise");
    dxmCategorize->setMenu(categorise);
    auto *categoriseButton = new QToolButton(barStatus);
    categoriseButton->setDefaultAction(dxmCategorize);
    categoriseButton->setPopupMode(QToolButton::InstantPopup);
    categoriseButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barStatus->addWidget(categoriseButton);

    // A stretch factor of 1 gives the hint label the free width between the category controls and
    // the permanent widgets. The 260 pixel cap keeps a long hint from pushing them aside.
    pnlHint = NewLabel(barStatus, QString(), QStringLiteral("pnlHint"));
    pnlHint->setMinimumWidth(80);
    pnlHint->setMaximumWidth(260);
    barStatus->addWidget(pnlHint, 1);

    // Both default-value actions are shown as auto-raised tool buttons in a small widget, which is
    // added as a permanent widget so it stays at the right end of the bar.
    dxmDefaultValues = NewAction(this, "dxmDefaultValues", "&Make Values Default",
                                 "Remember these values for the next new exercise");
    dxmDefaultReset = NewAction(this, "dxmDefaultReset", "&Reset", "Forget the remembered values");
    connect(dxmDefaultValues, &QAction::triggered, this, &TfrmMaintenance::dxmMakeDefaultValuesClick);
    connect(dxmDefaultReset, &QAction::triggered, this, &TfrmMaintenance::dxmDefaultResetClick);
    auto *defaults = new QWidget(barStatus);
    defaults->setObjectName("grpDefaults");
    defaults->setMinimumWidth(155);
    auto *row = new QHBoxLayout(defaults);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QAction *a : {dxmDefaultValues, dxmDefaultReset}) {
        auto *b = new QToolButton(defaults);
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        row->addWidget(b);
    }
    barStatus->addPermanentWidget(defaults);
    // Appended to the end of the form layout, so the status bar sits below whatever the layout
    // already holds.
    FormLayout()->addWidget(barStatus);
}

// Lays out the general page as a four-column grid, with caption and field pairs at columns 0–1 and
// 2–3. The comments editor below spans all four columns and takes the extra height.
void TfrmMaintenance::BuildGeneralPage() {
    QWidget *page = tabGeneral;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);

    dtDate = new THVDateTime(page);
    dtDate->setObjectName("dtDate");
    // The system's order of day, month and year, as the log shows them, with the weekday and
    // a four-digit year.
    dtDate->setDisplayFormat(hv::DateEditFormat(hv::formatSettings(), true));
    dtDate->setCalendarPopup(true);
    dtTime = new THVDateTime(page);
    dtTime->setObjectName("dtTime");
    dtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The four lookup combos get their "add" entry from NewLookup. Their items are filled
    // elsewhere by the form.
    cbxPerson = NewLookup(page, "cbxPerson", "(Add a new athlete...)");
    cbxSport = NewLookup(page, "cbxSport", "(Add a new sport...)");
    cbxEvents = NewLookup(page, "cbxEvents", "(Add a new event...)");
    cbxTypes = NewLookup(page, "cbxTypes", "(Add a new exercise type...)");
    // Choosing the "add" entry calls OnAdd. Each one ignores the sender argument and runs the add
    // routine for its own list.
    cbxPerson->OnAdd = [this](QObject *) { cbxPersonAdd(); };
    cbxSport->OnAdd = [this](QObject *) { cbxSportAdd(); };
    cbxEvents->OnAdd = [this](QObject *) { cbxEventsAdd(); };
    cbxTypes->OnAdd = [this](QObject *) { cbxTypesAdd(); };
    dtDuration = NewTime(page, "dtDuration");
    // Distance has two decimals while the speeds have one. All of them use NewSpin's default range
    // of 0 to 99999.
    edtDistance = NewSpin(page, "edtDistance", 2);
    edtAverage = NewSpin(page, "edtAverage", 1);
    edtRollingAverage = NewSpin(page, "edtRollingAverage", 1);
    edtMaximum = NewSpin(page, "edtMaximum", 1);
    dtPaceAvg = NewTime(page, "dtPaceAvg");
    // A pace is minutes and seconds a distance: "5:30" is not five and a half hours.
    dtPaceAvg->SetTimeReading(hv::TimeReading::MinutesFirst);
    // These four captions are kept as members, unlike the inline NewLabel captions, so their text
    // can be changed later.
    lblDistance = NewLabel(page, "Distance", "lblDistance");
    lblSpeed = NewLabel(page, "Speed", "lblSpeed");
    lblMaximum = NewLabel(page, "Max", "lblMaximum");
    lblPace = NewLabel(page, "Pace", "lblPace");
    edtComments = new THVCommentEdit(page);
    edtComments->setObjectName("edtComments");
    lblCommentsTip = NewLink(page, "lblCommentsTip", "tip", [this] { lblCommentsTipClick(); });

    int row = 0;
    // pair captures row by reference. The two calls between increments therefore share a line, and
    // each ++row moves the next two pairs down one row.
    auto pair = [&](int AColumn, QWidget *ALabel, QWidget *AField) {
        grid->addWidget(ALabel, row, AColumn);
        grid->addWidget(AField, row, AColumn + 1);
    };
    pair(0, NewLabel(page, "Date"), dtDate);
    pair(2, NewLabel(page, "Time"), dtTime);
    ++row;
    pair(0, NewLabel(page, "Athlete"), cbxPerson);
    pair(2, NewLabel(page, "Sport"), cbxSport);
    ++row;
    pair(0, NewLabel(page, "Event"), cbxEvents);
    pair(2, NewLabel(page, "Type"), cbxTypes);
    ++row;
    pair(0, NewLabel(page, "Duration"), dtDuration);
    pair(2, lblDistance, edtDistance);
    ++row;
    pair(0, lblSpeed, edtAverage);
    pair(2, NewLabel(page, "Rolling Average"), edtRollingAverage);
    ++row;
    pair(0, lblMaximum, edtMaximum);
    pair(2, lblPace, dtPaceAvg);
    ++row;
    // The Comments caption and the tip link share one row spanning all four columns. The stretch
    // between them pushes the link to the right edge.
    auto *commentsRow = new QHBoxLayout;
    commentsRow->addWidget(NewLabel(page, "Comments"));
    commentsRow->addStretch(1);
    commentsRow->addWidget(lblCommentsTip);
    grid->addLayout(commentsRow, row, 0, 1, 4);
    ++row;
    grid->addWidget(edtComments, row, 0, 1, 4);
    // Only the editor's row stretches, so the rows above keep their natural height. Stretching
    // columns 1 and 3 widens the fields, not the captions.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

// Lays out the advanced page as two equal columns of group boxes. General, Altitude and Cadence go
// on the left; Conditions and Custom go on the right. Each column ends in a stretch so the boxes
// stay at the top.
void TfrmMaintenance::BuildAdvancedPage() {
    QWidget *page = tabAdvanced;
    auto [left, right] = NewColumns(page);

    QGridLayout *general = NewGroup(page, left, QStringLiteral("General"));
    // The fields of each group are created in the group box itself, which NewGroup returns as the
    // grid's parent widget.
    edtEnergy = NewSpin(general->parentWidget(), "edtEnergy", 1);
    cbxIntensity = new THVImageComboBox(general->parentWidget());
    cbxIntensity->setObjectName("cbxIntensity");
    cbxIntensity->addItems(IntensityItemTexts());
    cbxMorale = new THVImageComboBox(general->parentWidget());
    cbxMorale->setObjectName("cbxMorale");
    // The empty first entry lets a morale be left unset.
    cbxMorale->addItems({QString(), "Excellent", "Good", "OK", "Fair", "Poor"});
    AddRows(general, page, {{"Calories/kJ", edtEnergy}, {"Intensity", cbxIntensity}, {"Morale", cbxMorale}});

    QGridLayout *altitude = NewGroup(page, left, QStringLiteral("Altitude"));
    // Altitude fields accept values down to -99999, so heights below sea level can be entered.
    edtAltitudeMin = NewSpin(altitude->parentWidget(), "edtAltitudeMin", 0, -99999);
    edtAltitudeAvg = NewSpin(altitude->parentWidget(), "edtAltitudeAvg", 0, -99999);
    edtAltitudeMax = NewSpin(altitude->parentWidget(), "edtAltitudeMax", 0, -99999);
    edtAltitudeClimbed = NewSpin(altitude->parentWidget(), "edtAltitudeClimbed", 0, -99999);
    AddRows(altitude, page, {{"Minimum", edtAltitudeMin}, {"Average", edtAltitudeAvg}, {"Maximum", edtAltitudeMax},
                             {"Climbed", edtAltitudeClimbed}});

    QGridLayout *cadence = NewGroup(page, left, QStringLiteral("Cadence"));
    edtCadenceAvg = NewSpin(cadence->parentWidget(), "edtCadenceAvg", 0, -99999);
    edtCadenceMax = NewSpin(cadence->parentWidget(), "edtCadenceMax", 0, -99999);
    AddRows(cadence, page, {{"Average", edtCadenceAvg}, {"Maximum", edtCadenceMax}});
    left->addStretch(1);

    QGridLayout *weather = NewGroup(page, right, QStringLiteral("Conditions"));
    cbxWeather = NewRemembered(weather->parentWidget(), "cbxWeather", "Weather");
    cbxTerrain = NewRemembered(weather->parentWidget(), "cbxTerrain", "Terrain");
    edtTemperature = NewSpin(weather->parentWidget(), "edtTemperature", 1, -99999);
    // The first entry is empty so no wind direction need be chosen. The other sixteen are compass
    // points.
    cbxWindDirection = new QComboBox(weather->parentWidget());
    cbxWindDirection->setObjectName("cbxWindDirection");
    cbxWindDirection->addItems({"", "N", "E", "S", "W", "NE", "SE", "SW", "NW", "NNE", "ENE", "ESE", "SSE", "SSW",
                                "WSW", "WNW", "NNW"});
    edtWindSpeed = NewSpin(weather->parentWidget(), "edtWindSpeed", 1);
    AddRows(weather, page, {{"Weather", cbxWeather}, {"Terrain", cbxTerrain}, {"Temperature", edtTemperature},
                            {"Wind Direction", cbxWindDirection}, {"Wind Speed", edtWindSpeed}});

    QGridLayout *custom = NewGroup(page, right, QStringLiteral("Custom"));
    edtUserNumber = NewSpin(custom->parentWidget(), "edtUserNumber", 2, -99999);
    edtUserTime = NewTime(custom->parentWidget(), "edtUserTime");
    // The user text field is limited to 32 characters. It is built as a QLineEdit before being
    // stored in edtUserText.
    auto *userText = new QLineEdit(custom->parentWidget());
    userText->setObjectName("edtUserText");
    userText->setMaxLength(32);
    edtUserText = userText;
    lblUserNumber = NewLabel(custom->parentWidget(), "Number", "lblUserNumber");
    lblUserTime = NewLabel(custom->parentWidget(), "Time", "lblUserTime");
    lblUserText = NewLabel(custom->parentWidget(), "Text", "lblUserText");
    lblRenameCustom1 = NewLink(custom->parentWidget(), "lblRenameCustom1", "rename", [this] { lblRenameCustomClick(1); });
    lblRenameCustom2 = NewLink(custom->parentWidget(), "lblRenameCustom2", "rename", [this] { lblRenameCustomClick(2); });
    lblRenameCustom3 = NewLink(custom->parentWidget(), "lblRenameCustom3", "rename", [this] { lblRenameCustomClick(3); });
    // Each row puts a caption, its field and a rename link in columns 0 to 2. The links pass 1, 2
    // or 3 to lblRenameCustomClick, matching their row.
    int r = 0;
    for (auto [label, edit, rename] : {std::tuple<QLabel *, QWidget *, QLabel *>{lblUserNumber, edtUserNumber, lblRenameCustom1},
                                       {lblUserTime, edtUserTime, lblRenameCustom2},
                                       {lblUserText, edtUserText, lblRenameCustom3}}) {
        custom->addWidget(label, r, 0);
        custom->addWidget(edit, r, 1);
        custom->addWidget(rename, r++, 2);
    }
    right->addStretch(1);
}

void TfrmMaintenance::BuildHeartPage() {
    // The heart page sits inside a frameless scroll area, so the two columns of heart, zone and
    // power boxes can be taller than the tab.
    auto *scroll = new QScrollArea(tabHRM);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(tabHRM);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The page is created without a parent and becomes the scroll area's widget.
    // setWidgetResizable lets it widen with the area.
    auto *page = new QWidget;
    scroll->setWidget(page);
    auto [left, right] = NewColumns(page);

    QGridLayout *heart = NewGroup(page, left, QStringLiteral("Heart Rate"));
    edtMinHeart = NewSpin(heart->parentWidget(), "edtMinHeart", 1);
    edtAverageHeart = NewSpin(heart->parentWidget(), "edtAverageHeart", 1);
    edtMaxHeart = NewSpin(heart->parentWidget(), "edtMaxHeart", 1);
    AddRows(heart, page, {{"Minimum", edtMinHeart}, {"Average", edtAverageHeart}, {"Maximum", edtMaxHeart}});

    // A percentage beside its time, per zone.
    auto zoneRow = [&](QGridLayout *AGrid, int ARow, QLabel *ALabel, THVSpinEdit *APercent, hv::DateTimeEdit *ATime) {
        AGrid->addWidget(ALabel, ARow, 0);
        AGrid->addWidget(APercent, ARow, 1);
        // Each zone row is caption, percentage, a "%" sign and the time in that zone, in columns 0
        // to 3.
        AGrid->addWidget(NewLabel(AGrid->parentWidget(), "%"), ARow, 2);
        AGrid->addWidget(ATime, ARow, 3);
    };
    QGridLayout *exercise = NewGroup(page, left, QStringLiteral("Exercise Zone"));
    // Zone shares are percentages with two decimals, limited to 0–100.
    edtBelowZone = NewSpin(exercise->parentWidget(), "edtBelowZone", 2, 0, 100);
    edtInZone = NewSpin(exercise->parentWidget(), "edtInZone", 2, 0, 100);
    edtAboveZone = NewSpin(exercise->parentWidget(), "edtAboveZone", 2, 0, 100);
    dtZoneBelow = NewTime(exercise->parentWidget(), "dtZoneBelow");
    dtZoneIn = NewTime(exercise->parentWidget(), "dtZoneIn");
    dtZoneAbove = NewTime(exercise->parentWidget(), "dtZoneAbove");
    zoneRow(exercise, 0, NewLabel(exercise->parentWidget(), "Below"), edtBelowZone, dtZoneBelow);
    zoneRow(exercise, 1, NewLabel(exercise->parentWidget(), "In"), edtInZone, dtZoneIn);
    zoneRow(exercise, 2, NewLabel(exercise->parentWidget(), "Above"), edtAboveZone, dtZoneAbove);

    // Zones numbered from 1, each named edt<kind>n, dt<kind>n and lbl<kind>n.
    auto zoneGroup = [&](QVBoxLayout *AColumn, const QString &ATitle, const QString &AKind, int ACount,
                         QList<THVSpinEdit *> &AShares, QList<hv::DateTimeEdit *> &ATimes, QList<QLabel *> &ALabels) {
        // Adds ACount zone rows to a new group and appends each zone's controls to the given
        // lists, so index i-1 holds zone i. For example, with AKind "PZone" and i = 3, the
        // controls are edtPZone3, dtPZone3 and lblPZone3 on grid row 2.
        QGridLayout *grid = NewGroup(page, AColumn, ATitle);
        QWidget *box = grid->parentWidget();
        for (int i = 1; i <= ACount; ++i) {
            AShares << NewSpin(box, QStringLiteral("edt%1%2").arg(AKind).arg(i), 2, 0, 100);
            ATimes << NewTime(box, QStringLiteral("dt%1%2").arg(AKind).arg(i));
            ALabels << NewLabel(box, QStringLiteral("Zone %1").arg(i), QStringLiteral("lbl%1%2").arg(AKind).arg(i));
            zoneRow(grid, i - 1, ALabels.last(), AShares.last(), ATimes.last());
        }
    };
    // Five training zones fill edtZone, dtZone and lblZone.
    zoneGroup(left, QStringLiteral("Training Zones"), QStringLiteral("Zone"), 5, edtZone, dtZone, lblZone);
    left->addStretch(1);

    QGridLayout *power = NewGroup(page, right, QStringLiteral("Power"));
    edtAveragePower = NewSpin(power->parentWidget(), "edtAveragePower", 1);
    edtMaximumPower = NewSpin(power->parentWidget(), "edtMaximumPower", 1);
    edtPowerWeight = NewSpin(power->parentWidget(), "edtPowerWeight", 1, 0, 100);
    edtPedalIndex = NewSpin(power->parentWidget(), "edtPedalIndex", 1, 0, 100);
    edtPedalBalance = NewSpin(power->parentWidget(), "edtPedalBalance", 1, 0, 100);
    edtBalanceRight = NewSpin(power->parentWidget(), "edtBalanceRight", 1, 0, 100);
    // Right balance is read-only, so only the left balance is typed in.
    edtBalanceRight->setReadOnly(true);
    AddRows(power, page, {{"Average", edtAveragePower}, {"Maximum", edtMaximumPower},
                          {"Power to Weight", edtPowerWeight}, {"Pedal Index", edtPedalIndex},
                          {"Balance Left", edtPedalBalance}, {"Balance Right", edtBalanceRight}});

    // Seven power zones fill edtPZone, dtPZone and lblPZone.
    zoneGroup(right, QStringLiteral("Power Zones"), QStringLiteral("PZone"), 7, edtPZone, dtPZone, lblPZone);
    right->addStretch(1);
}

// Lays out the race and equipment page as two side-by-side group boxes. It also gives the page a
// context menu for moving and locking its fields.
void TfrmMaintenance::BuildCustomPage() {
    QWidget *page = tabCustom;
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(10, 10, 10, 10);

    // The group box is returned through the out-parameter so it can be stored in grpRace and
    // named.
    QGridLayout *race = NewGroup(page, columns, QStringLiteral("Race"), &grpRace);
    grpRace->setObjectName("grpRace");
    chkRace = new QCheckBox(QStringLiteral("&Race"), page);
    chkRace->setObjectName("chkRace");
    // clicked fires only on a user click, not when the box is checked from code, so loading an
    // exercise does not run chkRaceClick.
    connect(chkRace, &QCheckBox::clicked, this, &TfrmMaintenance::chkRaceClick);
    race->addWidget(chkRace, 0, 0, 1, 2);
    const char *numbers[] = {"Race Number", "Position", "Competitors", "Category Position", "Cat. Competitors"};
    const char *splits[] = {"Swim Split", "Transition 1", "Bike Split", "Transition 2", "Run Split"};
    // Row 0 holds the Race check box spanning both columns, so the number rows start at row 1.
    int r = 1;
    for (int i = 1; i <= 5; ++i) {
        // The five number fields, rows 1 to 5, are created on the page and then placed in the race
        // grid. Their order in edtCustomNumber matches the captions in numbers.
        edtCustomNumber << NewSpin(page, QStringLiteral("edtCustomNumber%1").arg(i), 1);
        race->addWidget(NewLabel(page, numbers[i - 1]), r, 0);
        race->addWidget(edtCustomNumber.last(), r++, 1);
    }
    // The five split times follow on rows 6 to 10, in the order of splits.
    for (int i = 1; i <= 5; ++i) {
        edtCustomDuration << NewTime(page, QStringLiteral("edtCustomDuration%1").arg(i));
        race->addWidget(NewLabel(page, splits[i - 1]), r, 0);
        race->addWidget(edtCustomDuration.last(), r++, 1);
    }

    QGridLayout *equipment = NewGroup(page, columns, QStringLiteral("Equipment"), &grpEquipment);
    grpEquipment->setObjectName("grpEquipment");
    const char *equipmentCaptions[] = {"Wetsuit", "", "Bike", "", "Shoes"};
    // Odd numbers are remembered equipment combos on equipment rows i/2: 1→0, 3→1, 5→2. Even
    // numbers are web-site line edits appended to the race grid: 2 on row 11, 4 on row 12. All
    // five stay in edtCustomText in order 1 to 5.
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("edtCustomText%1").arg(i);
        if (i % 2 == 1) {
            edtCustomText << NewRemembered(page, name, QStringLiteral("CustomText%1").arg(i));
            equipment->addWidget(NewLabel(page, equipmentCaptions[i - 1]), i / 2, 0);
            equipment->addWidget(edtCustomText.last(), i / 2, 1);
        } else {
            auto *e = new QLineEdit(page);
            e->setObjectName(name);
            e->setMaxLength(32);
            edtCustomText << e;
            // Only 2 and 4 reach this branch, so the test on 2 picks between the two web-site
            // captions.
            race->addWidget(NewLabel(page, i == 2 ? "Results Web Site" : "Photographs Web Site"), r, 0);
            race->addWidget(e, r++, 1);
        }
    }
    // Row 3 lies just below the three equipment rows. Its stretch keeps them packed at the top of
    // the box.
    equipment->setRowStretch(3, 1);

    // The page's context menu moves and locks its field controls.
    popCustom = new QMenu(this);
    popCustom->setObjectName("popCustom");
    mnuMoveFields = NewAction(this, "mnuMoveFields", "Move Fields");
    mnuLockFields = NewAction(this, "mnuLockFields", "Lock Fields");
    DefaultPositions1 = NewAction(this, "DefaultPositions1", "Restore Default Positions");
    // Lock Fields starts hidden while Move Fields is shown.
    mnuLockFields->setVisible(false);
    connect(mnuMoveFields, &QAction::triggered, this, &TfrmMaintenance::mnuMoveFieldsClick);
    connect(mnuLockFields, &QAction::triggered, this, &TfrmMaintenance::mnuLockFieldsClick);
    connect(DefaultPositions1, &QAction::triggered, this, &TfrmMaintenance::DefaultPositions1Click);
    popCustom->addActions({mnuMoveFields, mnuLockFields});
    popCustom->addSeparator();
    popCustom->addAction(DefaultPositions1);
    // CustomContextMenu makes a right-click emit the position in page coordinates, which is mapped
    // to the screen before the menu pops up there.
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint &APos) { popCustom->popup(page->mapToGlobal(APos)); });
}

// Lays out the recurrence page as three stacked boxes: the pattern with its weekday check boxes,
// the range of recurrence, and the per-occurrence adjustment. A final stretch keeps them at the
// top.
void TfrmMaintenance::BuildRecurrencePage() {
    QWidget *page = tabRecurrence;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(10, 10, 10, 10);

    auto *patternBox = new QGroupBox(QStringLiteral("Recurrence pattern"), page);
    auto *patternRow = new QHBoxLayout(patternBox);
    auto *patterns = new QVBoxLayout;
    // Radio buttons that share a parent are exclusive. The four patterns share patternBox, and one
    // of them, Daily, starts checked.
    radDay = NewRadio(patternBox, "radDay", "Daily", true);
    radWeek = NewRadio(patternBox, "radWeek", "Weekly");
    radMonth = NewRadio(patternBox, "radMonth", "Monthly");
    radYear = NewRadio(patternBox, "radYear", "Yearly");
    for (QRadioButton *b : {radDay, radWeek, radMonth, radYear}) {
        patterns->addWidget(b);
        // Every pattern button goes to the same radWeekClick handler.
        connect(b, &QRadioButton::clicked, this, &TfrmMaintenance::radWeekClick);
    }
    patternRow->addLayout(patterns);
    auto *days = new QGridLayout;
    const char *dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The days fill a grid four wide. For example, Fri (d = 4) lands at row 1, column 0, and Sun
    // (d = 6) at row 1, column 2. All seven start checked, with names such as "chkMon".
    for (int d = 0; d < 7; ++d) {
        auto *c = new QCheckBox(QString::fromLatin1(dayNames[d]), patternBox);
        c->setObjectName(QStringLiteral("chk") + dayNames[d]);
        c->setChecked(true);
        days->addWidget(c, d / 4, d % 4);
        chkWeekdays << c;
    }
    patternRow->addSpacing(20);
    patternRow->addLayout(days, 1);
    outer->addWidget(patternBox);

    auto *rangeBox = new QGroupBox(QStringLiteral("Range of recurrence"), page);
    auto *range = new QGridLayout(rangeBox);
    radEndAfter = NewRadio(rangeBox, "radEndAfter", "End after", true);
    // The occurrence count runs from 1 to 99999 and starts at 1, so it can never be zero.
    edtEndAfter = NewSpin(rangeBox, "edtEndAfter", 0, 1, 99999);
    edtEndAfter->setValue(1);
    radEndBy = NewRadio(rangeBox, "radEndBy", "End by");
    dtEndBy = new THVDateTime(rangeBox);
    dtEndBy->setObjectName("dtEndBy");
    dtEndBy->setDisplayFormat(hv::DateEditFormat(hv::formatSettings(), true));
    dtEndBy->setCalendarPopup(true);
    // The end date starts disabled because "End after" is the checked default.
    dtEndBy->setEnabled(false);
    // Both range buttons go to radEndByClick. They share rangeBox, so they are exclusive with each
    // other but not with the pattern buttons.
    for (QRadioButton *b : {radEndAfter, radEndBy})
        connect(b, &QRadioButton::clicked, this, &TfrmMaintenance::radEndByClick);
    range->addWidget(radEndAfter, 0, 0);
    range->addWidget(edtEndAfter, 0, 1);
    range->addWidget(NewLabel(rangeBox, "occurrences"), 0, 2);
    range->addWidget(radEndBy, 1, 0);
    range->addWidget(dtEndBy, 1, 1);
    range->setColumnStretch(3, 1);
    outer->addWidget(rangeBox);

    auto *adjustBox = new QGroupBox(QStringLiteral("Adjust each reccurrence"), page);
    auto *adjust = new QGridLayout(adjustBox);
    radAdjustValue = NewRadio(adjustBox, "radAdjustValue", "By Value", true);
    radAdjustPercentage = NewRadio(adjustBox, "radAdjustPercentage", "By Percentage");
    // The adjustments accept negative values, so each occurrence can be made shorter as well as
    // longer.
    edtAutoDistance = NewSpin(adjustBox, "edtAutoDistance", 2, -99999);
    edtAutoDuration = NewSpin(adjustBox, "edtAutoDuration", 1, -99999);
    adjust->addWidget(radAdjustValue, 0, 0);
    adjust->addWidget(radAdjustPercentage, 1, 0);
    adjust->addWidget(NewLabel(adjustBox, "Distance"), 0, 1);
    adjust->addWidget(edtAutoDistance, 0, 2);
    adjust->addWidget(NewLabel(adjustBox, "Duration (mins)"), 1, 1);
    adjust->addWidget(edtAutoDuration, 1, 2);
    adjust->setColumnStretch(3, 1);
    outer->addWidget(adjustBox);
    outer->addStretch(1);
}

// Creates buttons that are never shown. The ribbon commands click them, so each action lives in
// one handler reached through both routes.
void TfrmMaintenance::BuildHiddenButtons() {
    // Each button is a child of the form, carries its step or 0 as the "Tag" property, and runs
    // AClick when clicked.
    auto button = [this](const char *AName, const QString &ACaption, int ATag, const std::function<void()> &AClick) {
        auto *b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setProperty("Tag", ATag);
        // Hidden buttons still emit clicked when click() is called, which is how the ribbon's
        // Previous, Next, Import and Favourites commands use them.
        b->hide();
        connect(b, &QPushButton::clicked, this, [AClick] { AClick(); });
        return b;
    };
    btnImportHRM = button("btnImportHRM", "Import...", 0, [this] { btnImportHRMClick(); });
    btnDownload = button("btnDownload", "Download...", 0, [this] { btnDownloadClick(); });
    btnManual = button("btnManual", "Manual...", 0, [this] { btnManualClick(); });
    btnFavouritesAdd = button("btnFavouritesAdd", "Add to Favourites", 0, [this] { dxmFavouritesAddClick(); });
    // Previous and Next share one handler, passing -1 or +1 as the step, the same number stored in
    // each button's Tag.
    btnPreviousExercise = button("btnPreviousExercise", "Previous", -1, [this] { btnPreviousExerciseClick(-1); });
    btnNextExercise = button("btnNextExercise", "Next", 1, [this] { btnPreviousExerciseClick(1); });
    btnPrintSets = button("btnPrintSets", "Print", 0, [this] { btnPrintSetsClick(); });
    btnCustom = button("btnCustom", "Move...", 0, [this] { btnCustomClick(); });
}
