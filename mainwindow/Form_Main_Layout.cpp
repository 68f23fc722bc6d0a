// The main window's frame around the pages: the navigator dock with its task boxes, the
// "Standard" toolbar, the status bar, the ribbon's page bars and the rules that show,
// hide and enable them by page.
#include "mainwindow/Form_Main.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVBusy.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCursor>
#include "platform/ui/DateTimeEdit.h"
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The navigator's designed width. NavigatorWidth never returns less than this, and returns exactly
// this when the navigator's panels cannot be found by name.
constexpr int kDockWidth = 184;
// Width of the strip shown while the dock is auto-hidden. TNavigatorWidthWatch treats a dock whose
// minimum width is above this value as expanded, so an expanded navigator must stay wider than
// this.
constexpr int kStripWidth = 22;
// Width of each large button, of the compact row and of the holder behind it: 6 px less than
// kDockWidth, so a button fits inside the panel's 3 px margins on each side.
constexpr int kNavButtonWidth = 178;

// An empty caption marks a small button (BuildNavigator tests its first character).
// SetCompactNavigator tells small buttons apart by a name ending in '2' or equal to "btnUsers", so
// a new small button needs a name that passes that test as well.
struct TNavButton { const char *name; const char *caption; THVActivePage page; };
// Large buttons first, then the small icon buttons of the compact navigator.
const TNavButton kNavButtons[] = {
    {"btnPlanner", "Training Calendar", apPlanner}, {"btnLog", "Runvale", apLog},
    {"btnChart", "Training Chart", apChart},        {"btnHeart", "Heart Zone", apHeart},
    {"btnProgramme", "Training Programmes", apProgramme}, {"btnAthletes", "Athletes", apUser},
    {"btnGoal", "Season Goals", apGoal},            {"btnExercises", "Exercises", apExercises},
    {"btnPlanner2", "", apPlanner}, {"btnLog2", "", apLog}, {"btnChart2", "", apChart},
    {"btnHeart2", "", apHeart}, {"btnProgramme2", "", apProgramme}, {"btnUsers", "", apUser},
    {"btnGoal2", "", apGoal}, {"btnExercises2", "", apExercises},
};

// Indexed by page value. BuildNavigator gives task box i the name at index i, and the stack's
// index of a box then equals its page value.
const char *const kTaskBoxes[10] = {"gbxPlanner", "gbxLog",       "gbxChart", "gbxWeb",   "gbxHelp",
                                    "gbxUsers",   "gbxExercises", "gbxGoal",  "gbxHeart", "gbxProgramme"};

// A page's picture: a rounded square in the page's colour with its initial.
QIcon PageIcon(THVActivePage APage, int ASize) {
    // One entry per page value, read directly with APage as the index, so APage must be below 10.
    static const QColor colours[10] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xef, 0x6c, 0x00),
                                       QColor(0x60, 0x7d, 0x8b), QColor(0x00, 0x83, 0x8f), QColor(0x6a, 0x1b, 0x9a),
                                       QColor(0x79, 0x55, 0x48), QColor(0xf9, 0xa8, 0x25), QColor(0xc6, 0x28, 0x28),
                                       QColor(0x45, 0x5a, 0x64)};
    // The letter drawn on the page's square, indexed the same way as the colours.
    static const char initials[10] = {'C', 'L', 'T', 'S', '?', 'A', 'E', 'G', 'H', 'P'};
    QPixmap pixmap(ASize, ASize);
    // The transparent fill keeps the corners outside the rounded square see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[APage]);
    // The square is inset 1 px on every side so its antialiased edge stays inside the pixmap. The
    // corner radius is a fifth of the size: at 20 px that is an 18×18 square with 4 px corners.
    p.drawRoundedRect(QRectF(1, 1, ASize - 2, ASize - 2), ASize / 5.0, ASize / 5.0);
    QFont font = p.font();
    font.setBold(true);
    // The letter is three fifths of the size in integer arithmetic: 20 gives 12 px, 16 gives 9 px
    // and 32 gives 19 px.
    font.setPixelSize(ASize * 3 / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    // The letter is centred over the whole pixmap rather than the inset square; the 1 px inset is
    // the same on each side, so both centres coincide.
    p.drawText(QRect(0, 0, ASize, ASize), Qt::AlignCenter, QString(QLatin1Char(initials[APage])));
    return QIcon(pixmap);
}

// A linear membership test. An empty list yields false.
bool OnPage(THVActivePage APage, std::initializer_list<THVActivePage> APages) {
    for (THVActivePage p : APages)
        if (p == APage)
            return true;
    return false;
}

// A checkable command of a page bar; enabled only when its page provides the step.
QAction *BarCommand(TfrmMain *AOwner, QActionGroup *AGroup, const char *AName, const QString &ACaption) {
    // The action belongs to AGroup, which is exclusive by default, so checking one command of a
    // bar unchecks the others.
    auto *a = new QAction(ACaption, AGroup);
    a->setObjectName(QString::fromLatin1(AName));
    a->setCheckable(true);
    // The action is also registered with the window, not only placed on its ribbon group.
    AOwner->addAction(a);
    return a;
}

// The navigator's width: at least its designed width, and wide enough for the widest task
// box with a vertical scroll bar beside it, so that no choice is cut and the boxes never
// scroll sideways.
int NavigatorWidth(const QWidget *AForm) {
    // The three widgets are found by the object names BuildNavigator gives them. Before
    // BuildNavigator has run, the function falls back to kDockWidth.
    const auto *stack = AForm->findChild<QStackedWidget *>(QStringLiteral("pnlTaskBoxes"));
    const auto *scroll = AForm->findChild<QScrollArea *>(QStringLiteral("scrTaskBoxes"));
    const auto *panel = AForm->findChild<QWidget *>(QStringLiteral("pnlOptions"));
    if (!stack || !scroll || !panel)
        return kDockWidth;
    int widest = 0;
    // Every box is measured, not only the shown one, so switching pages does not change the
    // navigator's width.
    for (int i = 0; i < stack->count(); ++i)
        widest = qMax(widest, stack->widget(i)->minimumSizeHint().width());
    // Worked example: widest box 150, scroll bar 16, frame 0 (the scroll area has no frame),
    // margins 3 and 3 gives 172, so the result is 184. A box 200 wide gives 222.
    const QMargins margins = panel->layout() ? panel->layout()->contentsMargins() : QMargins();
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    return qMax(kDockWidth, widest + bar + 2 * scroll->frameWidth() + margins.left() + margins.right());
}

// Widens the expanded navigator when a task box grows wider than it.
class TNavigatorWidthWatch : public QObject {
public:
    // Parented to the dock, so the watch is destroyed with the dock. BuildNavigator installs it on
    // the task-box stack.
    TNavigatorWidthWatch(QWidget *AForm, QWidget *ADock) : QObject(ADock), FForm(AForm), FDock(ADock) {}
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        // A layout request reaches the stack when a child's size hint changes. SetDockExpanded
        // fixes the dock's width, so its minimum width is its current width. At the strip width
        // (22) or at 0 while the pane is hidden, this test skips the resize, so a collapsed dock
        // is not widened.
        if (AEvent->type() == QEvent::LayoutRequest && FDock->minimumWidth() > kStripWidth) {
            const int width = NavigatorWidth(FForm);
            // The dock is resized only when the computed width differs, so repeated layout
            // requests leave a dock of the right width alone.
            if (width != FDock->minimumWidth())
                FDock->setFixedWidth(width);
        }
        // The event is never consumed; the stack still lays itself out.
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QWidget *FForm, *FDock;
};

} // namespace

// Expects the form to already hold a "dockOptions" widget and a "gbxHelp" task box, both looked up
// by name. It fills FNavButtons and FTaskBoxes, which the navigator methods below and
// ApplyPageCommands index.
void TfrmMain::BuildNavigator() {
    // The dock: the navigation panel, or, while auto-hidden, a strip that slides it out.
    dockOptions = findChild<QWidget *>(QStringLiteral("dockOptions"));
    // The strip and the panel sit side by side. SetDockExpanded shows exactly one of the two at
    // any time.
    auto *dockLayout = new QHBoxLayout(dockOptions);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    dockLayout->setSpacing(0);
    // One letter per line, so the caption reads downward in the 22 px strip.
    pnlDockStrip = new QLabel(QStringLiteral("N\na\nv\ni\ng\na\nt\no\nr"), dockOptions);
    pnlDockStrip->setObjectName(QStringLiteral("pnlDockStrip"));
    pnlDockStrip->setFixedWidth(kStripWidth);
    static_cast<QLabel *>(pnlDockStrip)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pnlDockStrip->setVisible(false);
    // The window's eventFilter slides the dock out when the mouse enters the strip.
    pnlDockStrip->installEventFilter(this);
    dockLayout->addWidget(pnlDockStrip);

    pnlOptions = new QWidget(dockOptions);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    // The window's eventFilter starts the slide-back timer when the mouse leaves the panel.
    pnlOptions->installEventFilter(this);
    dockLayout->addWidget(pnlOptions);
    auto *layout = new QVBoxLayout(pnlOptions);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);

    // Pin, hide and the heart page's arrange button.
    auto *pins = new QHBoxLayout;
    btnNavigatorHeartZone = new QToolButton(pnlOptions);
    btnNavigatorHeartZone->setObjectName(QStringLiteral("btnNavigatorHeartZone"));
    btnNavigatorHeartZone->setText(QStringLiteral("Arrange"));
    btnNavigatorHeartZone->setToolTip(QStringLiteral("Arrange Heart Rate Files"));
    // Hidden until ApplyPageCommands shows it on the heart page.
    btnNavigatorHeartZone->setVisible(false);
    connect(btnNavigatorHeartZone, &QToolButton::clicked, this, &TfrmMain::btnNavigatorHeartZoneClick);
    pins->addWidget(btnNavigatorHeartZone);
    pins->addStretch(1);
    btnNavigatorShow = new QToolButton(pnlOptions);
    btnNavigatorShow->setObjectName(QStringLiteral("btnNavigatorShow"));
    btnNavigatorShow->setText(QStringLiteral("Pin"));
    btnNavigatorShow->setToolTip(QStringLiteral("Pin the Navigator Bar"));
    // Pin and Hide are shown one at a time. Each button's click swaps them, and Hide is the one
    // shown at start.
    btnNavigatorShow->setVisible(false);
    connect(btnNavigatorShow, &QToolButton::clicked, this, &TfrmMain::btnNavigatorShowClick);
    btnNavigatorHide = new QToolButton(pnlOptions);
    btnNavigatorHide->setObjectName(QStringLiteral("btnNavigatorHide"));
    btnNavigatorHide->setText(QStringLiteral("Hide"));
    btnNavigatorHide->setToolTip(QStringLiteral("Hide the Navigator Bar"));
    connect(btnNavigatorHide, &QToolButton::clicked, this, &TfrmMain::btnNavigatorHideClick);
    pins->addWidget(btnNavigatorShow);
    pins->addWidget(btnNavigatorHide);
    layout->addLayout(pins);

    popArrangeBy = new QMenu(this);
    popArrangeBy->setObjectName(QStringLiteral("popArrangeBy"));
    // The position in this array is the value SetHeartArrangement receives, for example "Sport" is
    // 2, so the order must match what the heart page expects.
    const char *const arrangements[6] = {"Day", "Athlete", "Sport", "Type", "Event", "Week"};
    for (int i = 0; i < 6; ++i)
        popArrangeBy->addAction(QStringLiteral("Arrange by ") + QString::fromLatin1(arrangements[i]), this, [this, i] {
            SetHeartArrangement(i);
            RunHook(Hooks().ArrangeHeartFiles);
        });

    // The navigator's title panel toggles between large and compact buttons.
    pnlNavigator = new THVTitlePanel(pnlOptions);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    pnlNavigator->SetCaption(QStringLiteral("Navigator"));
    // A click runs pnlNavigatorClick, which reads Expanded before the panel flips it.
    pnlNavigator->SetClickable(true);
    pnlNavigator->SetExpanded(true);
    pnlNavigator->setFixedHeight(22);
    connect(pnlNavigator, &THVTitlePanel::clicked, this, &TfrmMain::pnlNavigatorClick);
    layout->addWidget(pnlNavigator);

    pnlNavigation = new QWidget(pnlOptions);
    pnlNavigation->setObjectName(QStringLiteral("pnlNavigation"));
    // 190 px holds the eight large buttons. SetCompactNavigator switches between this height and
    // 34 px for the compact row.
    pnlNavigation->setFixedHeight(190);
    auto *buttons = new QVBoxLayout(pnlNavigation);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    // The compact row: the small buttons over the holder, which fills the row behind them.
    auto *compactRow = new QWidget(pnlNavigation);
    compactRow->setObjectName(QStringLiteral("pnlCompactRow"));
    // The holder is created before the small buttons and given the row's full size, so as the
    // earlier sibling it is drawn behind them. It is disabled so it only forms the row's
    // background.
    compactRow->setFixedSize(kNavButtonWidth, 28);
    compactRow->setVisible(false);
    btnHolder = new TOutlookStyleButton(compactRow);
    btnHolder->setObjectName(QStringLiteral("btnHolder"));
    btnHolder->setGeometry(0, 0, kNavButtonWidth, 28);
    btnHolder->setEnabled(false);
    btnHolder->setVisible(false);
    auto *smallRow = new QHBoxLayout(compactRow);
    smallRow->setContentsMargins(0, 0, 0, 0);
    smallRow->setSpacing(0);
    for (const TNavButton &b : kNavButtons) {
        // A button is large exactly when its caption has a first character.
        const bool large = *b.caption != 0;
        auto *button = new TOutlookStyleButton(large ? pnlNavigation : compactRow);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(kPages[b.page].document));
        button->SetGlyph(PageIcon(b.page, 20).pixmap(20, 20));
        // Stored as the page value plus one, so apPlanner is stored as 1 and a Tag of 0 names no
        // page.
        button->setProperty("Tag", int(b.page) + 1);
        // The favourite-exercises page shows an empty panel.
        button->setEnabled(b.page != apExercises);
        // The button itself is captured so NavigationButtonClick learns which one was pressed.
        connect(button, &TOutlookStyleButton::clicked, this, [this, button] { NavigationButtonClick(button); });
        if (large) {
            button->SetCaption(QString::fromLatin1(b.caption));
            button->SetMargin(4);
            button->SetSpacing(6);
            button->setFixedSize(kNavButtonWidth, 22);
            buttons->addWidget(button);
        } else {
            button->SetMargin(0);
            // Small buttons are 22×28, so eight of them take 176 of the row's 178 px. They stay
            // hidden until SetCompactNavigator(true).
            button->setFixedSize(22, 28);
            button->setVisible(false);
            smallRow->addWidget(button);
        }
        // Called once the caption, glyph and size are set.
        button->Loaded();
        // FNavButtons keeps the order of kNavButtons, large buttons first.
        FNavButtons << button;
    }
    smallRow->addStretch(1);
    buttons->addWidget(compactRow);
    buttons->addStretch(1);
    layout->addWidget(pnlNavigation);

    auto *heading = new QLabel(pnlOptions);
    heading->setObjectName(QStringLiteral("pnlNavigatorHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setContentsMargins(4, 6, 4, 2);
    heading->setWordWrap(true);
    pnlNavigatorHeading = heading;
    layout->addWidget(heading);

    // One task box per page; the active page's is shown. The boxes scroll, so a tall box
    // never makes the window taller than a small screen.
    auto *taskScroll = new QScrollArea(pnlOptions);
    taskScroll->setObjectName(QStringLiteral("scrTaskBoxes"));
    taskScroll->setFrameShape(QFrame::NoFrame);
    taskScroll->setWidgetResizable(true);
    taskScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTaskBoxStack = new QStackedWidget(taskScroll);
    FTaskBoxStack->setObjectName(QStringLiteral("pnlTaskBoxes"));
    // i runs over the ten page values, so a box's stack index equals its page value;
    // ApplyPageCommands relies on this when it selects the box with setCurrentIndex(int(p)). The
    // help box is the form's existing "gbxHelp", which BuildHelpPages also fills; every other box
    // is new and gets its parent from the stack.
    for (int i = 0; i < 10; ++i) {
        THVTaskBox *box = i == apHelp ? findChild<THVTaskBox *>(QStringLiteral("gbxHelp")) : new THVTaskBox(nullptr);
        box->setObjectName(QString::fromLatin1(kTaskBoxes[i]));
        // A layout is made only for a box that has none; the form's help box keeps its own.
        if (!box->layout())
            new QVBoxLayout(box);
        FTaskBoxStack->addWidget(box);
        FTaskBoxes << box;
    }
    // The stretch at the bottom keeps the help box's contents at its top.
    static_cast<QVBoxLayout *>(FTaskBoxes[apHelp]->layout())->addStretch(1);
    // The calendar's programme list: programmes are dragged from here onto a week.
    pnlProgrammes = new QWidget(FTaskBoxes[apPlanner]);
    pnlProgrammes->setObjectName(QStringLiteral("pnlProgrammes"));
    auto *programmes = new QVBoxLayout(pnlProgrammes);
    programmes->setContentsMargins(0, 0, 0, 0);
    lbxProgrammes = new QListWidget(pnlProgrammes);
    lbxProgrammes->setObjectName(QStringLiteral("lbxProgrammes"));
    lbxProgrammes->setDragEnabled(true);
    lbxProgrammes->setMinimumHeight(40);
    // The navigator is narrow: a long name wraps onto a second line instead of being cut,
    // and never scrolls sideways.
    lbxProgrammes->setWordWrap(true);
    // With no eliding and the Adjust resize mode, the items are laid out again whenever the list
    // is resized, so wrapped names refit when the navigator widens.
    lbxProgrammes->setTextElideMode(Qt::ElideNone);
    lbxProgrammes->setResizeMode(QListView::Adjust);
    lbxProgrammes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    programmes->addWidget(lbxProgrammes);
    auto *plannerBox = static_cast<QVBoxLayout *>(FTaskBoxes[apPlanner]->layout());
    // Half of the task box: the list and the space below it share the height equally.
    plannerBox->addWidget(pnlProgrammes, 1);
    plannerBox->addStretch(1);
    // Only the shown box asks for height; a hidden tall box would scroll a short one.
    const auto askOnlyShownBox = [this](int current) {
        for (int i = 0; i < FTaskBoxes.size(); ++i)
            FTaskBoxes[i]->setSizePolicy(FTaskBoxes[i]->sizePolicy().horizontalPolicy(),
                                         i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        FTaskBoxStack->updateGeometry();
    };
    connect(FTaskBoxStack, &QStackedWidget::currentChanged, this, askOnlyShownBox);
    // currentChanged fires only on a change, so the rule is applied once here for the initial box.
    askOnlyShownBox(FTaskBoxStack->currentIndex());
    taskScroll->setWidget(FTaskBoxStack);
    // The watch object is parented to the dock but listens to the stack, where size changes of the
    // boxes arrive as layout requests.
    FTaskBoxStack->installEventFilter(new TNavigatorWidthWatch(this, dockOptions));
    // Stretch factor 1 gives the scroll area all the height left below the heading.
    layout->addWidget(taskScroll, 1);
}

// Expects dxRibbon, its context tabs such as tabContextHeart, its "Home" and "View" tabs, the Home
// tab's "File" group and the many act* actions to exist before it runs. Every action it wires here
// is either created here or already present.
void TfrmMain::BuildBars() {
    barManager = new hv::BarManager(this);
    barManager->setObjectName(QStringLiteral("barManager"));
    barManager->addWidget(dxRibbon);
    dxSkinController = new hv::SkinController(this);
    dxSkinController->setObjectName(QStringLiteral("dxSkinController"));

    // The "Standard" toolbar: one button per page.
    barStandard = new QToolBar(QStringLiteral("Standard"), this);
    barStandard->setObjectName(QStringLiteral("barStandard"));
    barStandard->setIconSize(QSize(16, 16));
    barStandard->setToolButtonStyle(Qt::ToolButtonIconOnly);
    struct TToolButton { const char *name; QAction *action; THVActivePage page; };
    const TToolButton tools[] = {
        {"tbtnPlanner", actViewPlanner, apPlanner}, {"tbtnLog", actViewGrid, apLog},
        {"tbtnChart", actViewGraph, apChart},       {"tbtnExercises", actViewExercises, apExercises},
        {"tbtnHeart", actViewHeart, apHeart},       {"tbtnUsers", actViewUsers, apUser},
        {"tbtnGoals", actViewGoals, apGoal},        {"tbtnWeb", actViewWebBrowser, apStartPage},
        {"tbtnHelp", actViewHelp, apHelp},
    };
    // Each page command becomes checkable and gets its page's 16 px icon. The tool button Qt makes
    // for it is named so it can be found by name.
    for (const TToolButton &t : tools) {
        t.action->setCheckable(true);
        t.action->setIcon(PageIcon(t.page, 16));
        barStandard->addAction(t.action);
        if (auto *button = qobject_cast<QToolButton *>(barStandard->widgetForAction(t.action)))
            button->setObjectName(QString::fromLatin1(t.name));
    }
    barManager->addWidget(barStandard);
    // The toolbar goes in second place in the window's vertical layout, after the first item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, barStandard);
    // Toggling the view command shows or hides the toolbar. visibilityChanged sends the bar's
    // state back to the command, so a bar hidden by other means leaves the command unchecked.
    connect(actViewToolbar, &QAction::toggled, barStandard, &QToolBar::setVisible);
    connect(barStandard, &QToolBar::visibilityChanged, this, &TfrmMain::barManagerBarVisibleChange);

    // The status bar: hints, progress and the chart's size.
    stbMain = new QStatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(true);
    stbPanel0 = new QLabel(stbMain);
    stbPanel0->setObjectName(QStringLiteral("stbPanel0"));
    stbMain->addWidget(stbPanel0, 1);
    dxmStatusProgress = new QProgressBar(stbMain);
    dxmStatusProgress->setObjectName(QStringLiteral("dxmStatusProgress"));
    dxmStatusProgress->setMaximumWidth(160);
    dxmStatusProgress->setVisible(false);
    stbMain->addPermanentWidget(dxmStatusProgress);
    // Long work elsewhere in the program shows its text and progress here.
    THVBusy::SetStatusBar(stbPanel0, dxmStatusProgress);
    dxmStatusSize = new QLabel(stbMain);
    dxmStatusSize->setObjectName(QStringLiteral("dxmStatusSize"));
    dxmStatusSize->setToolTip(QStringLiteral("Size of the heart rate chart"));
    stbMain->addPermanentWidget(dxmStatusSize);
    // Added after everything else, so the status bar sits at the bottom of the layout.
    layout()->addWidget(stbMain);
    // Every earlier connection of triggered is removed first, so the command runs only the handler
    // connected next.
    disconnect(actViewStatusBar, &QAction::triggered, nullptr, nullptr);
    connect(actViewStatusBar, &QAction::triggered, this, &TfrmMain::actViewStatusBarExecute);

    // The customisation command stays hidden; it opens the quick-access bar's choices.
    actToolsCustomise->setEnabled(false);
    actToolsCustomise->setVisible(false);
    disconnect(actToolsCustomise, &QAction::triggered, nullptr, nullptr);
    // As with the status bar command, earlier connections of triggered are removed so only this
    // handler runs.
    connect(actToolsCustomise, &QAction::triggered, this, &TfrmMain::actCustomiseExecute);

    // The quick-access bar.
    hv::QuickAccessBar *qat = dxRibbon->quickAccessBar();
    // Links to existing actions, so the quick-access buttons share their enabled and checked
    // states.
    for (QAction *a : {actNewAny, actSave, actUndo, actPrint})
        qat->addLink(a);

    // Page bars of the Home tab: exercises, editing, go-to and view.
    hv::RibbonTab *home = dxRibbon->tab(QStringLiteral("Home"));
    barExercises = home->addGroup(QStringLiteral("Exercises"));
    barExercises->setObjectName(QStringLiteral("barExercises"));
    barExercises->addLargeButton(actNew);
    barExercises->addSmallButton(actOpen);
    barExercises->addSmallButton(actDelete);

    barEditing = home->addGroup(QStringLiteral("Editing"));
    barEditing->setObjectName(QStringLiteral("barEditing"));
    barEditing->addSmallButton(actSelectAll2);
    barEditing->addSmallButton(actFilter);
    barEditing->addSmallButton(actFilterActive);
    edtLogSearch = new QLineEdit(barEditing);
    edtLogSearch->setObjectName(QStringLiteral("edtLogSearch"));
    edtLogSearch->setPlaceholderText(QStringLiteral("Search"));
    edtLogSearch->setClearButtonEnabled(true);
    edtLogSearch->setFixedWidth(150);
    barEditing->addWidget(edtLogSearch);

    barGoTo = home->addGroup(QStringLiteral("Go To"));
    barGoTo->setObjectName(QStringLiteral("barGoTo"));
    dtpGoToDate = new hv::DateTimeEdit(hv::DateTimeEdit::DateOnly, barGoTo);
    dtpGoToDate->setObjectName(QStringLiteral("dtpGoToDate"));
    dtpGoToDate->setCalendarPopup(true);
    dtpGoToDate->setDisplayFormat(hv::DateEditFormat(hv::formatSettings(), false));
    barGoTo->addWidget(dtpGoToDate);
    actGoToDate = new QAction(QStringLiteral("&Go"), this);
    actGoToDate->setObjectName(QStringLiteral("actGoToDate"));
    connect(actGoToDate, &QAction::triggered, this, [this] {
        // When EndTyping returns false, nothing is done. Otherwise the hook receives the edit's
        // date with the time part dropped by DateOf.
        if (!dtpGoToDate->EndTyping())
            return;
        RunHook(Hooks().GoToDate, DateOf(QDateTimeToDateTime(dtpGoToDate->dateTime())));
    });
    // The date alone goes there: Enter after it, or a day picked in its calendar.
    connect(dtpGoToDate, &hv::DateTimeEdit::Entered, actGoToDate, &QAction::trigger);
    for (auto picked : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(dtpGoToDate->calendarWidget(), picked, actGoToDate, &QAction::trigger, Qt::QueuedConnection);
    barGoTo->addSmallButton(actGoToDate);
    actTodayAtStartup = new QAction(QStringLiteral("Today at Start-up"), this);
    actTodayAtStartup->setObjectName(QStringLiteral("actTodayAtStartup"));
    actTodayAtStartup->setCheckable(true);
    connect(actTodayAtStartup, &QAction::triggered, this, [](bool AOn) {
        RunHook(Hooks().SetPlannerTodayAtStartup, AOn);
    });
    barGoTo->addSmallButton(actTodayAtStartup);

    barView = home->addGroup(QStringLiteral("View"));
    barView->setObjectName(QStringLiteral("barView"));
    actViewBarCaption = new QAction(QStringLiteral("View Options"), this);
    actViewBarCaption->setObjectName(QStringLiteral("actViewBarCaption"));
    connect(actViewBarCaption, &QAction::triggered, this, [] {
        RunHook(Hooks().PlannerViewOptions);
    });
    barView->addCaptionButton(actViewBarCaption);
    barView->addSmallButton(actViewZoomIn);
    barView->addSmallButton(actViewZoomOut);
    // The page's own view buttons, each set in a group of its own.
    grpPlannerView = home->addGroup(QStringLiteral("Calendar"));
    grpChartPeriod = home->addGroup(QStringLiteral("Period"));
    grpHeartView = home->addGroup(QStringLiteral("Heart View"));

    auto *weeks = new QActionGroup(this);
    // 0 stands for "Custom Weeks"; the hook receives 0 for it.
    const int weekCounts[4] = {6, 12, 24, 0};
    const char *const weekNames[4] = {"actWeeks6", "actWeeks12", "actWeeks24", "actWeeksCustom"};
    const char *const weekCaptions[4] = {"6 Weeks", "12 Weeks", "24 Weeks", "Custom Weeks"};
    for (int i = 0; i < 4; ++i) {
        QAction *a = BarCommand(this, weeks, weekNames[i], QString::fromLatin1(weekCaptions[i]));
        connect(a, &QAction::triggered, this, [this, n = weekCounts[i]] {
            RunHook(Hooks().SetPlannerWeeks, n);
            // The span shown decides which button is down (a cancelled prompt keeps the old one).
            const int shown = Hooks().PlannerWeeks ? Hooks().PlannerWeeks() : n;
            // Maps the span shown back to a button: 6→0, 12→1, 24→2, anything else→3. For example,
            // a custom prompt answered with 18 checks "Custom Weeks". With an empty PlannerWeeks
            // hook, the requested n is used, so Custom (0) also lands on index 3.
            actPlannerWeeks.at(shown == 6 ? 0 : shown == 12 ? 1 : shown == 24 ? 2 : 3)->setChecked(true);
        });
        grpPlannerView->addSmallButton(a);
        actPlannerWeeks << a;
    }
    auto *detail = new QActionGroup(this);
    const char *const detailNames[3] = {"actDetailLow", "actDetailMedium", "actDetailHigh"};
    const char *const detailCaptions[3] = {"Low Detail", "Medium Detail", "High Detail"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = BarCommand(this, detail, detailNames[i], QString::fromLatin1(detailCaptions[i]));
        // The hook receives the detail level as its position: Low 0, Medium 1, High 2.
        connect(a, &QAction::triggered, this, [i] {
            RunHook(Hooks().SetPlannerDetail, i);
        });
        grpPlannerView->addSmallButton(a);
        actPlannerDetail << a;
    }
    auto *periods = new QActionGroup(this);
    const char *const periodNames[5] = {"actPeriodDay", "actPeriodWeek", "actPeriodMonth", "actPeriodYear",
                                        "actPeriodCustom"};
    const char *const periodCaptions[5] = {"Day", "Week", "Month", "Year", "Custom"};
    for (int i = 0; i < 5; ++i) {
        QAction *a = BarCommand(this, periods, periodNames[i], QString::fromLatin1(periodCaptions[i]));
        connect(a, &QAction::triggered, this, [i] {
            // The position is cast straight to THVDisplayPeriod, so this list must keep the enum's
            // order.
            RunHook(Hooks().SetDisplayPeriod, THVDisplayPeriod(i));
        });
        grpChartPeriod->addSmallButton(a);
        actChartPeriod << a;
    }
    auto *views = new QActionGroup(this);
    const char *const viewNames[9] = {"actHeartData",  "actHeartMap",     "actPowerData",
                                      "actSpeedDist",  "actCadenceDist",  "actPowerDist",
                                      "actGPSView",    "actLapView",      "actStatistics"};
    const char *const viewCaptions[9] = {"Heart Data",          "Map",          "Power Data",
                                         "Speed Distribution",  "Cadence Distribution", "Power Distribution",
                                         "GPS View",            "Lap View",     "Statistics"};
    for (int i = 0; i < 9; ++i) {
        QAction *a = BarCommand(this, views, viewNames[i], QString::fromLatin1(viewCaptions[i]));
        connect(a, &QAction::triggered, this, [i] {
            // The hook receives the view's position in viewNames, from 0 for Heart Data to 8 for
            // Statistics.
            RunHook(Hooks().SetHeartView, i);
        });
        grpHeartView->addSmallButton(a);
        actHeartViews << a;
    }

    // The zoom type of the training chart and the chart backgrounds.
    auto *zoom = new QActionGroup(this);
    const char *const zoomNames[3] = {"actZoomBoth", "actZoomHorizontal", "actZoomVertical"};
    const char *const zoomCaptions[3] = {"Zoom Both", "Zoom Horizontal", "Zoom Vertical"};
    // The zoom commands get no handler here; only their exclusive group and their place in
    // actZoomType.
    for (int i = 0; i < 3; ++i)
        actZoomType << BarCommand(this, zoom, zoomNames[i], QString::fromLatin1(zoomCaptions[i]));
    actViewGraphBackground = new QAction(QStringLiteral("Chart &Background"), this);
    actViewGraphBackground->setObjectName(QStringLiteral("actViewGraphBackground"));
    actViewGraphBackground->setCheckable(true);
    // Starts checked, and each toggle passes the new state to SetChartBackgrounds.
    actViewGraphBackground->setChecked(true);
    addAction(actViewGraphBackground);
    connect(actViewGraphBackground, &QAction::triggered, this, [this](bool AOn) { SetChartBackgrounds(AOn); });
    hv::RibbonTab *viewTab = dxRibbon->tab(QStringLiteral("View"));
    hv::RibbonGroup *show = viewTab->addGroup(QStringLiteral("Show"));
    show->addSmallButton(actViewToolbar);
    show->addSmallButton(actViewStatusBar);
    show->addSmallButton(actViewNavigationPane);
    show->addSmallButton(actViewGraphBackground);
    // The window-size menu enables its items as it opens.
    auto *popSize = new QMenu(this);
    popSize->setObjectName(QStringLiteral("popSize"));
    popSize->addAction(actSizeSave);
    popSize->addAction(actSizeLoad);
    popSize->addAction(actSizeRestore);
    // popSizePopup enables Load and Restore only once a size is stored, each time the menu opens.
    connect(popSize, &QMenu::aboutToShow, this, &TfrmMain::popSizePopup);
    auto *actSizeMenu = new QAction(QStringLiteral("Window &Size"), this);
    actSizeMenu->setObjectName(QStringLiteral("actSizeMenu"));
    actSizeMenu->setMenu(popSize);
    QToolButton *sizeButton = viewTab->addGroup(QStringLiteral("Window"))->addLargeButton(actSizeMenu);
    // InstantPopup makes a click on the large button open the menu rather than trigger the action.
    sizeButton->setPopupMode(QToolButton::InstantPopup);

    // The heart tools: the default heart-file import.
    actPolarImportDefault = new QAction(QStringLiteral("Polar Import"), this);
    actPolarImportDefault->setObjectName(QStringLiteral("actPolarImportDefault"));
    actPolarImportDefault->setCheckable(true);
    connect(actPolarImportDefault, &QAction::toggled, this,
            [](bool AOn) { Options.DefaultHeartImportIsPolar = AOn; });
    tabContextHeart->addGroup(QStringLiteral("Import"))->addSmallButton(actPolarImportDefault);

    // Printing and exports.
    hv::RibbonGroup *printing = home->addGroup(QStringLiteral("Print"));
    printing->addSmallButton(actPrint);
    printing->addSmallButton(actPrintPreview);
    hv::RibbonGroup *exports = home->addGroup(QStringLiteral("Export"));
    for (QAction *a : {actExportExcel, actExportXML, actExportHTML, actExportText, actExportBitmap,
                       actExportMetafile, actExportJPEG})
        exports->addSmallButton(a);
    // Pictures come from the page's own chart or calendar.
    const QPair<QAction *, int> pictures[3] = {{actExportBitmap, 0}, {actExportMetafile, 1}, {actExportJPEG, 2}};
    for (const auto &picture : pictures) {
        // Any earlier handler is removed, so each picture export runs only the hook: the page
        // active when the command is triggered, and the kind 0, 1 or 2 taken from the pairs above.
        disconnect(picture.first, &QAction::triggered, nullptr, nullptr);
        connect(picture.first, &QAction::triggered, this, [this, kind = picture.second] {
            RunHook(Hooks().ExportPicture, FActivePage, kind);
        });
    }

    actShowTip = new QAction(QStringLiteral("&Tip of the Day..."), this);
    actShowTip->setObjectName(QStringLiteral("actShowTip"));
    connect(actShowTip, &QAction::triggered, this, &TfrmMain::actShowTipExecute);

    // Tools and help.
    // Tools: the backup and options commands fill the two groups. The base's archive and
    // previous-version commands are not offered here: an archive import copies keys that the
    // diary already holds, and a damaged previous-version file would end the program. The
    // saved-lists command has no button.
    hv::RibbonTab *toolsTab = dxRibbon->addTab(QStringLiteral("Tools"));
    toolsTab->addGroup(QStringLiteral("Data"));
    toolsTab->addGroup(QStringLiteral("Settings"));
    // These two commands are disabled and hidden. The archive import below is only disabled and
    // stays visible.
    for (QAction *a : {actToolsArchive, actImportPrevious}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    actImportArchive->setEnabled(false);
    hv::RibbonTab *help = dxRibbon->addTab(QStringLiteral("Help"));
    hv::RibbonGroup *helpGroup = help->addGroup(QStringLiteral("Help"));
    helpGroup->addLargeButton(actViewHelp);
    helpGroup->addSmallButton(actShowTip);
    helpGroup->addSmallButton(actHelpWeb);
    helpGroup->addSmallButton(actHelpComment);
    helpGroup->addSmallButton(actHelpAbout);

    // The application menu with its "Create New Item" pane.
    actExit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    addAction(actExit);
    hv::ApplicationMenu *menu = dxRibbon->applicationMenu();
    menu->addItem(actNewAny);
    menu->addItem(actOpen);
    menu->addItem(actSave, true);
    menu->addItem(actUndo);
    menu->addItem(actDelete, true);
    menu->addItem(actPrint, true);
    menu->addItem(actPrintPreview);
    menu->addItem(actExit, true);
    menu->setExtraPaneHeader(QStringLiteral("Create New Item"));
    for (const char *item : {"Exercise", "Heart Exercise", "Training Programme", "Athlete", "Season Goal"})
        menu->addExtraPaneItem(QString::fromLatin1(item));
    // AIndex is the position in the list above, so "Season Goal" arrives as 4.
    connect(menu, &hv::ApplicationMenu::extraPaneItemClick, this, [this](int AIndex) { InvokeNewItem(AIndex); });
    // actListUpdate runs as the application menu opens, so its items' enabled states match the
    // current page.
    connect(menu, &hv::ApplicationMenu::aboutToShow, this, &TfrmMain::actListUpdate);
    dxRibbon->setApplicationButtonText(QStringLiteral("File"));

    // The calendar's weekly report, printed: enabled with the print command.
    actWeeklyReport = new QAction(QStringLiteral("Print &Weekly Report..."), this);
    actWeeklyReport->setObjectName(QStringLiteral("actWeeklyReport"));
    addAction(actWeeklyReport);
    connect(actWeeklyReport, &QAction::triggered, this, [] {
        RunHook(Hooks().WeeklyReport);
    });
    home->group(QStringLiteral("File"))->addSmallButton(actWeeklyReport);

    // The calendar's context item of the planner page.
    actEditBeforeScheduling = new QAction(QStringLiteral("&Edit before scheduling"), this);
    actEditBeforeScheduling->setObjectName(QStringLiteral("actEditBeforeScheduling"));
    actEditBeforeScheduling->setCheckable(true);
    actEditBeforeScheduling->setVisible(false);
    addAction(actEditBeforeScheduling);
}

// Applies the current FActivePage to every bar, context tab, view group and page command. It needs
// BuildBars and BuildNavigator to have run, because it uses their members without checking them,
// except FTaskBoxStack.
void TfrmMain::ApplyPageCommands() {
    const THVActivePage p = FActivePage;
    // A context tab shows once its page has put commands on it.
    auto hasGroups = [](hv::RibbonTab *ATab) {
        for (hv::RibbonGroup *g : ATab->groups())
            if (!g->isHidden())
                return true;
        return false;
    };
    dxRibbon->setTabVisible(tabContextLog, p == apLog && hasGroups(tabContextLog));
    dxRibbon->setTabVisible(tabContextChart, p == apChart && hasGroups(tabContextChart));
    dxRibbon->setTabVisible(tabContextHeart, p == apHeart && hasGroups(tabContextHeart));

    barView->setVisible(OnPage(p, {apPlanner, apChart, apHeart}));
    // Position acts on the training chart and the device charts: greyed on the calendar.
    for (const char *name : {"actViewRestoreChart", "dxmChartMove", "actViewMoveLeft", "actViewMoveRight",
                             "actViewMoveUp", "actViewMoveDown"})
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(OnPage(p, {apChart, apHeart}));
    barExercises->setVisible(OnPage(p, {apPlanner, apLog}));
    barEditing->setVisible(p == apLog);
    barGoTo->setVisible(p == apPlanner);
    edtLogSearch->setVisible(p == apLog);
    grpPlannerView->setVisible(p == apPlanner);
    grpChartPeriod->setVisible(p == apChart);
    grpHeartView->setVisible(p == apHeart);

    // The view actions are hidden along with their groups, so a hidden page's commands are also
    // out of reach through the window.
    for (QAction *a : std::as_const(actPlannerWeeks))
        a->setVisible(p == apPlanner);
    for (QAction *a : std::as_const(actPlannerDetail))
        a->setVisible(p == apPlanner);
    for (QAction *a : std::as_const(actChartPeriod))
        a->setVisible(p == apChart);
    for (QAction *a : std::as_const(actHeartViews))
        a->setVisible(p == apHeart);
    // The weekly report is offered once the calendar can make it.
    actWeeklyReport->setVisible(Hooks().WeeklyReport != nullptr);
    btnNavigatorHeartZone->setVisible(p == apHeart);

    // The page's checked buttons: navigator pairs and the toolbar.
    for (QAction *a : {actViewPlanner, actViewGrid, actViewGraph, actViewWebBrowser, actViewHelp, actViewUsers,
                       actViewExercises, actViewGoals, actViewHeart, actViewProgramme})
        a->setChecked(false);
    // Indexed by page value, in the same order as kTaskBoxes. Only a checkable action is checked,
    // so an action never made checkable stays unchecked.
    QAction *const pageActions[10] = {actViewPlanner, actViewGrid,      actViewGraph, actViewWebBrowser, actViewHelp,
                                      actViewUsers,   actViewExercises, actViewGoals, actViewHeart,      actViewProgramme};
    if (pageActions[p]->isCheckable())
        pageActions[p]->setChecked(true);
    // The stack's index equals the page value, as BuildNavigator built it.
    if (FTaskBoxStack)
        FTaskBoxStack->setCurrentIndex(int(p));
    // What each command may do on this page.
    actListUpdate();
}

// The user, goal, programme and heart pages give the New command their page picture; every other
// page gets the plain sheet drawn below.
void TfrmMain::SetNewPicture(THVActivePage APage) {
    switch (APage) {
    case apUser: case apGoal: case apProgramme: case apHeart:
        actNewAny->setIcon(PageIcon(APage, 32));
        break;
    default: {
        // The plain New: a sheet with a plus.
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.setBrush(Qt::white);
        // The half-pixel coordinates put the 1 px outline on pixel centres, so the sheet's edges
        // are drawn crisp.
        p.drawRect(QRectF(6.5, 3.5, 19, 25));
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 3));
        p.drawLine(QPointF(16, 10), QPointF(16, 22));
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
        actNewAny->setIcon(QIcon(pixmap));
    }
    }
}

// ---- navigator ----------------------------------------------------------------------------

void TfrmMain::SetCompactNavigator(bool ACompact) {
    FCompactNavigator = ACompact;
    for (TOutlookStyleButton *b : FNavButtons) {
        // "btnUsers" is the small Athletes button, whose name lacks the '2' of the others. In
        // compact mode exactly the small buttons show; otherwise exactly the large ones.
        const bool small = b->objectName().endsWith(QLatin1Char('2')) || b->objectName() == QLatin1String("btnUsers");
        b->setVisible(small == ACompact);
    }
    btnHolder->setVisible(ACompact);
    // The holder's parent is the compact row, which is shown and hidden with it.
    btnHolder->parentWidget()->setVisible(ACompact);
    // 34 px fits the 28 px compact row plus spacing; 190 px fits the large buttons.
    pnlNavigation->setFixedHeight(ACompact ? 34 : 190);
}

void TfrmMain::pnlNavigatorClick() {
    // Runs before the panel toggles its own Expanded: collapsing makes the buttons compact.
    // The kept value is the state the toggle leaves.
    const bool expanded = pnlNavigator->Expanded();
    SetCompactNavigator(expanded);
    FExpandedSideBar = !expanded;
}

void TfrmMain::btnNavigatorHideClick() {
    // Unpinning turns on the auto-hide behaviour handled in eventFilter, and collapses the dock to
    // its strip straight away.
    FNavigatorPinned = false;
    btnNavigatorShow->setVisible(true);
    btnNavigatorHide->setVisible(false);
    SetDockExpanded(false);
}

void TfrmMain::btnNavigatorShowClick() {
    // Pinning disables auto-hide in eventFilter and opens the dock fully.
    FNavigatorPinned = true;
    btnNavigatorHide->setVisible(true);
    btnNavigatorShow->setVisible(false);
    SetDockExpanded(true);
}

// Three widths: expanded with the pane visible uses NavigatorWidth, for example 184; expanded with
// the pane hidden uses 0; collapsed uses 22 for the strip alone.
void TfrmMain::SetDockExpanded(bool AExpanded) {
    // While auto-hidden, the dock shrinks to its strip until the mouse comes over it.
    pnlDockStrip->setVisible(!AExpanded);
    pnlOptions->setVisible(AExpanded && FNavigationPaneVisible);
    dockOptions->setFixedWidth(AExpanded ? (FNavigationPaneVisible ? NavigatorWidth(this) : 0) : kStripWidth);
}

bool TfrmMain::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // Only an unpinned dock reacts to the mouse; a pinned one ignores both the strip and the
    // panel.
    if (!FNavigatorPinned && AWatched == pnlDockStrip && AEvent->type() == QEvent::Enter) {
        SetDockExpanded(true);
    } else if (!FNavigatorPinned && AWatched == pnlOptions && AEvent->type() == QEvent::Leave) {
        // Slide back once the mouse has left the panel (menus and pop-ups keep it open).
        QTimer::singleShot(400, this, [this] {
            if (!FNavigatorPinned && !pnlOptions->underMouse() && !QApplication::activePopupWidget())
                SetDockExpanded(false);
        });
    }
    // Every event, handled or not, is still passed to the base class.
    return TfrmHVMain::eventFilter(AWatched, AEvent);
}

void TfrmMain::btnNavigatorHeartZoneClick() {
    // Opens the arrangement menu 2 px below the mouse pointer.
    popArrangeBy->popup(QCursor::pos() + QPoint(0, 2));
}

void TfrmMain::actViewNavigationPaneExecute() {
    FNavigationPaneVisible = !FNavigationPaneVisible;
    actViewNavigationPane->setChecked(FNavigationPaneVisible);
    // Re-applies the pinned state, so a pinned dock reopens at full width and an unpinned one
    // returns to its strip. The dock is then hidden entirely when the pane is off.
    SetDockExpanded(FNavigatorPinned);
    dockOptions->setVisible(FNavigationPaneVisible);
}

// isVisibleTo(this) reads the bar's own shown state, so the toggle also works while the window is
// not on screen.
void TfrmMain::actViewStatusBarExecute() { stbMain->setVisible(!stbMain->isVisibleTo(this)); }

// Reads the bar's own state the same way, to keep the view command's check in step with the
// toolbar.
void TfrmMain::barManagerBarVisibleChange() { actViewToolbar->setChecked(barStandard->isVisibleTo(this)); }

void TfrmMain::actCustomiseExecute() {
    dxRibbon->quickAccessBar()->customizeMenu()->popup(QCursor::pos());
}

// ---- window sizes -------------------------------------------------------------------------

void TfrmMain::resizeEvent(QResizeEvent *AEvent) {
    TfrmHVMain::resizeEvent(AEvent);
    FormResize();
}

void TfrmMain::FormResize() {
    // A resize can arrive before BuildBars has made the size label; nothing is shown until it
    // exists.
    if (!dxmStatusSize)
        return;
    // Until the heart page holds its chart, the chart's place is the page host.
    QWidget *chart = Hooks().HeartChart ? Hooks().HeartChart() : nullptr;
    if (!chart)
        chart = pnlMain;
    if (chart)
        dxmStatusSize->setText(Format(QStringLiteral("%d x %d"), {chart->width(), chart->height()}));
}

void TfrmMain::actSizeSaveExecute() {
    // Stores the current size as the saved size that Load goes back to.
    FSavedWidth = width();
    FSavedHeight = height();
}

void TfrmMain::actSizeLoadExecute() {
    // The size before loading is kept, so Restore can undo a Load: at 800×600 with 1024×768 saved,
    // Load goes to 1024×768 and Restore back to 800×600.
    FRestoreHeight = height();
    FRestoreWidth = width();
    resize(FSavedWidth, FSavedHeight);
}

// Resizes to the size remembered by the last Load.
void TfrmMain::actSizeRestoreExecute() { resize(FRestoreWidth, FRestoreHeight); }

void TfrmMain::popSizePopup() {
    // A stored width or height of zero or less keeps the matching item disabled.
    actSizeLoad->setEnabled(FSavedWidth > 0 && FSavedHeight > 0);
    actSizeRestore->setEnabled(FRestoreWidth > 0 && FRestoreHeight > 0);
}
