#pragma once
// The main window's smaller pages: the athletes' cards with the athlete tabs the calendar
// shares, the season goals, the training programmes' cards, the start page's browser
// commands, the help topics, and the favourites tree with its menus.

#include "platform/core/HVCompat.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPainter;
class QRect;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TfrmMain;
class THVTreeView;
class THVUserGrid;
namespace hv { class DataSet; class Grid; class GridCardView; class GridTableView; class RibbonGroup; }

// Adds the pages' builders to the main window and fills the window's steps they own.
void InstallSidePages();

// ---- the last-exercise list (athlete name = date text) --------------------------------------------
// Lives for the whole run; rebuilt only when the athletes page's "Last e&xercise date" is chosen.
QStringList &LastExerciseList();
QString LastExerciseValue(const QString &AName);
// Rebuilds the list from the athletes table and the exercises AExercises holds (the
// calendar's clone, ordered by date and time): "unknown" for an athlete without exercises,
// else the short date of the athlete's last one. The clone's filter, its filtered state and
// its position are as before afterwards, also after an error.
void RebuildLastExerciseList(hv::DataSet *AUsers, hv::DataSet *AExercises);

// A card's title (athlete and programme cards): a vertical gradient of the theme's header,
// or of its selection, a line along the bottom, the text wrapped inside.
void PaintCardTitle(QPainter *APainter, const QRect &ARect, bool ASelected, const QString &AText);

// A page's choices in its task box: one radio button per (object name, caption), each id its
// position, AChecked checked; ANames and ACaptions are of equal length.
QButtonGroup *AddChoiceButtons(QObject *AOwner, QWidget *ABox, const QString &AGroupName, const QStringList &ANames,
                               const QStringList &ACaptions, int AChecked);
// A command's flat button in a task box.
QToolButton *AddTaskButton(QWidget *ABox, QAction *AAction);

// ---- athletes ------------------------------------------------------------------------------------
// The card rows each choice shows besides the Person row (Tag 0..9).
QStringList AthleteCardRows(int AChoice);

class TAthletesPage : public QObject {
    Q_OBJECT
public:
    explicit TAthletesPage(TfrmMain *AForm);
    ~TAthletesPage() override;

    TfrmMain *Form;
    QWidget *pnlUser = nullptr;         // the page: levels above the grid
    QTabBar *lvlUser = nullptr;         // "All Athletes", then one level per athlete
    THVUserGrid *User = nullptr;
    hv::GridCardView *vwUser = nullptr;
    hv::GridTableView *vwStatistics = nullptr; // an athlete's level: his measurements
    QButtonGroup *grpCards = nullptr;   // the ten card choices; each id is its Tag
    QAction *actNewUser = nullptr, *actToolsUserOptions = nullptr;
    QMenu *dxmAthleteList = nullptr;    // "&Athlete Measurements"

    void DoAthleteTabs();
    int AthleteLevel() const;
    void ApplyCardChoice(int AChoice);
    int CardChoice() const;
    void actNewUserExecute();
    void dxmAthleteListPopup();
    void dxmAthleteListClick(const QString &AName);
    // The measurements table's events: a posted measurement's values are copied into its
    // athlete (an empty value leaves the athlete's) and it marks its day; a deleted one clears
    // the mark. A row without a date or without any value is not a measurement yet.
    void MeasurementPosted(hv::DataSet &AMeasurements);
    void MeasurementDeleting(hv::DataSet &AMeasurements);

private:
    void LevelChanged(int AIndex);
};

// ---- season goals ----------------------------------------------------------------------------------
// The status column's text of a stored status.
QString GoalStatusText(const QString &AStatus);
// The filter of a goal choice (Tag 0..5); empty for Tag 0, which switches the filter off.
QString GoalFilter(int ATag);

class TGoalsPage : public QObject {
    Q_OBJECT
public:
    explicit TGoalsPage(TfrmMain *AForm);
    TfrmMain *Form;
    THVUserGrid *grdGoal = nullptr;
    hv::GridTableView *vwGoal = nullptr;
    QButtonGroup *grpGoals = nullptr;   // radGoalsAll .. radGoalsAheadOfTarget, ids 0..5
    QCheckBox *chkGoalComment = nullptr;
    QAction *actNewGoal = nullptr;

    void FilterGoals(int ATag);
    void ExpandGroups();
    void chkGoalCommentClick(bool AChecked);
    void actNewGoalExecute();
    void DblClick();
    // The goals view's layout (with its filter and summaries) under the goal grid's
    // "vwGoal\Last Used": restored at the window's first show, stored at its close.
    QString LayoutKey() const;
    void RestoreLayout();
    void StoreLayout();
};

// ---- training programmes ------------------------------------------------------------------------------
// The card rows each view choice shows (Tag 0..3).
QStringList ProgrammeViewRows(int ATag);

class TProgrammesPage : public QObject {
    Q_OBJECT
public:
    explicit TProgrammesPage(TfrmMain *AForm);
    TfrmMain *Form;
    THVUserGrid *grdProgramme = nullptr;
    hv::GridCardView *vwProgramme = nullptr;
    QButtonGroup *grpProgrammes = nullptr; // the four view buttons, ids 0..3
    QAction *actNewProgramme = nullptr;

    // The cards again from the window's programme cards.
    void Refresh();
    void SetView(int ATag);
    QStringList SelectedIds() const;
    QString SelectedName() const;
    int SelectedCount() const;
    void SelectAll();
    void actNewProgrammeExecute();
    void lbxProgrammesDblClick(const QString &AName);

private:
    hv::DataSet *FCards = nullptr;  // one row per card, the rows' texts; owned by the grid
};

// ---- start page and help ---------------------------------------------------------------------------
// The browser popup's go-to caption for an address.
QString WebGotoCaption(const QString &AAddress);
// The help topics of the list, in order.
const QStringList &HelpTopics();

class TBrowserCommands : public QObject {
    Q_OBJECT
public:
    explicit TBrowserCommands(TfrmMain *AForm);
    TfrmMain *Form;
    QAction *actWebBack = nullptr, *actWebForward = nullptr, *actWebStop = nullptr, *actWebRefresh = nullptr,
            *actWebHome = nullptr, *actWebGo = nullptr;
    QComboBox *dxmInternetAddress = nullptr;
    QMenu *mnuBrowser = nullptr;
    QAction *mnuWebGoto = nullptr;
    QLabel *imgSecure = nullptr;
    hv::RibbonGroup *grpBrowser = nullptr;  // the start page's ribbon group
    QListWidget *lbxHelp = nullptr;

    void actWebGoExecute();
    void mnuBrowserPopup();
    void dxmInternetAddressDropDown();
    void lbxHelpClick();
    void chkHelpOnlineChange();
    // The browser's events.
    void BeforeNavigate(const QString &AAddress);
    void NavigateComplete();
    void DocumentComplete();
    void ProgressChange(int AProgress, int AMax);
    void PageShown();
};

// ---- favourites ------------------------------------------------------------------------------------
class TFavouritesMenus : public QObject {
    Q_OBJECT
public:
    explicit TFavouritesMenus(TfrmMain *AForm);
    TfrmMain *Form;
    THVTreeView *tvwLogFavourites = nullptr;
    QAction *actFavouritesAdd = nullptr, *actFavouritesDelete = nullptr;
    QMenu *Entry1 = nullptr, *Log1 = nullptr, *Chart1 = nullptr, *Web1 = nullptr; // Tags 1..4
    QMenu *mnuFavourites = nullptr;

    void actFavouritesAddExecute();
    void actFavouritesDeleteExecute();
    void FavouritesPopup(QMenu *AMenu);
    void FavouriteClick(QMenu *AMenu, const QString &AName);
    // The tree follows the stored favourites; the log and chart views and the browser are
    // attached once their pages are there.
    void Refresh();
    void AttachComponents();
};

// The pages' objects on the main window (null while not built).
TAthletesPage *AthletesPage();
TGoalsPage *GoalsPage();
TProgrammesPage *ProgrammesPage();
TBrowserCommands *BrowserCommands();
TFavouritesMenus *FavouritesMenus();
