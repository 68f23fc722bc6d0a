// The heart page's commands: the views, the display options of both profiles broadcast to
// the device charts, the chart commands (laps, zoom information, notes, altitude, lines)
// and the picture exports.
#include "mainwindow/Form_Main_Heart.h"

#include "foundation/HVWebBrowser.h"
#include "mainwindow/Form_Main.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HVGarminChart.h"
#include "platform/ui/NumberEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The groups of charts the commands address.
const QList<int> kAllThirteen{hcPolar, hcTimex,  hcTacx, hcCompuTrainer, hcPowerTap, hciBike, hcHAC4,
                              hcSuunto, hcGarmin, hcSRM, hcCardio, hcCateye, hcSLG};
// Charts whose left and right axis assignments and axis limits the commands set; SetProfileOption
// uses it for every Axis option except altitude, and SetAxisLimit uses it for the limits.
const QList<int> kAxisSeven{hcPolar, hcPowerTap, hciBike, hcTacx, hcCompuTrainer, hcGarmin, hcSuunto};
// Charts that receive the altitude axis option; the Altitude quantity goes to these instead of
// kAxisSeven.
const QList<int> kAltitudeFive{hcPolar, hcGarmin, hcSuunto, hciBike, hcPowerTap};
// Charts switched by the heart and pedal views. It is the only group here besides the axis-grid
// list that includes hcMoxy.
const QList<int> kViewNine{hcPolar, hcGarmin, hcSuunto, hciBike, hcMoxy, hcPowerTap, hcTacx, hcCardio, hcCompuTrainer};
// Charts that take laps, zoom statistics, lap markers and every altitude setting.
const QList<int> kGpsThree{hcPolar, hcSuunto, hcGarmin};
// Charts switched by the three distribution views (cadence, speed, power).
const QList<int> kDistributionFour{hcPolar, hcGarmin, hcSuunto, hciBike};

// Does nothing when the action is null; heart-profile items leave Axes null and power-profile
// items leave Title null, and SyncHeartChartCommands passes those through here. The blocker stops
// the action's toggled and changed signals while the check mark is set. setChecked never emits
// triggered, so the handlers connected in BuildCommands do not run.
void Check(QAction *AAction, bool AOn) {
    if (!AAction)
        return;
    const QSignalBlocker block(AAction);
    AAction->setChecked(AOn);
}

// The left-axis quantities in the order of TProfileItems::LeftAxis.
const char *const kLeftNames[6] = {"Heart", "Speed", "Cadence", "Temperature", "PedalIndex", "PedalBalance"};
// Menu captions for kLeftNames, index for index. Index i must also match case i in AxisOf, or a
// left-axis command would show another quantity's state.
const char *const kLeftCaptions[6] = {"&Heart", "&Speed", "&Cadence", "&Temperature", "Pedal &Index",
                                      "Pedal &Balance"};

// Sends one axis assignment to either the heart profile or the power profile, chosen by quantity
// name. A name that matches none of the eight does nothing.
void SetAxis(THeartChart &c, bool APower, const QString &AQuantity, TSeriesAxis A) {
    if (AQuantity == QLatin1String("Heart")) APower ? c.SetPowerAxisHeart(A) : c.SetHeartAxisHeart(A);
    else if (AQuantity == QLatin1String("Speed")) APower ? c.SetPowerAxisSpeed(A) : c.SetHeartAxisSpeed(A);
    else if (AQuantity == QLatin1String("Cadence")) APower ? c.SetPowerAxisCadence(A) : c.SetHeartAxisCadence(A);
    else if (AQuantity == QLatin1String("Temperature")) APower ? c.SetPowerAxisTemperature(A) : c.SetHeartAxisTemperature(A);
    else if (AQuantity == QLatin1String("PedalIndex")) APower ? c.SetPowerAxisPedalIndex(A) : c.SetHeartAxisPedalIndex(A);
    else if (AQuantity == QLatin1String("PedalBalance")) APower ? c.SetPowerAxisPedalBalance(A) : c.SetHeartAxisPedalBalance(A);
    else if (AQuantity == QLatin1String("Power")) APower ? c.SetPowerAxisPower(A) : c.SetHeartAxisPower(A);
    else if (AQuantity == QLatin1String("Altitude")) APower ? c.SetPowerAxisAltitude(A) : c.SetHeartAxisAltitude(A);
}

// Reads a left-axis assignment by its position in kLeftNames. Index 5, and any index above it,
// reads PedalBalance.
TSeriesAxis AxisOf(const THeartChart &c, bool APower, int ALeftIndex) {
    switch (ALeftIndex) {
    case 0: return APower ? c.PowerAxisHeart() : c.HeartAxisHeart();
    case 1: return APower ? c.PowerAxisSpeed() : c.HeartAxisSpeed();
    case 2: return APower ? c.PowerAxisCadence() : c.HeartAxisCadence();
    case 3: return APower ? c.PowerAxisTemperature() : c.HeartAxisTemperature();
    case 4: return APower ? c.PowerAxisPedalIndex() : c.HeartAxisPedalIndex();
    default: return APower ? c.PowerAxisPedalBalance() : c.HeartAxisPedalBalance();
    }
}

} // namespace

// The window owns each command and it is added to the window, so its shortcut works there. The
// object name is what findChild lookups, such as those in EnableZoomControls, search for.
QAction *THeartPage::NewCommand(const char *AName, const QString &ACaption, bool ACheckable) {
    auto *a = new QAction(ACaption, FForm);
    a->setObjectName(QString::fromLatin1(AName));
    a->setCheckable(ACheckable);
    FForm->addAction(a);
    return a;
}

// The altitude menus are created inside the profile loop and filled later in this method, so that
// loop must run before the altitude commands are added to them.
void THeartPage::BuildCommands() {
    auto action = [this](const char *AName, const QString &ACaption, bool ACheckable = false) {
        return NewCommand(AName, ACaption, ACheckable);
    };
    hv::RibbonTab *tab = FForm->tabContextHeart;

    // Views: one radio group.
    auto *views = new QActionGroup(this);
    // Each entry holds the address of the member that receives its action, so a single loop can
    // create, group, place and store all six view commands.
    const struct {
        QAction **action;
        const char *name, *caption;
        int view;   // THeartZoneView; -1 the map
    } viewDefs[] = {{&dxmHeartDataView, "dxmHeartDataView", "Heart View", hzvHeart},
                    {&dxmPowerDataView, "dxmPowerDataView", "Power View", hzvPedal},
                    {&dxmHeartViewDistribution, "dxmHeartViewDistribution", "Cadence Distribution", hzvDistribution},
                    {&dxmHeartViewSpeed, "dxmHeartViewSpeed", "Speed Distribution", hzvSpeed},
                    {&dxmHeartViewPower, "dxmHeartViewPower", "Power Distribution", hzvPower},
                    {&dxmMapDataView, "dxmMapDataView", "Map View", -1}};
    hv::RibbonGroup *viewGroup = tab->addGroup(QStringLiteral("Heart Zone View"));
    for (const auto &v : viewDefs) {
        QAction *a = action(v.name, QString::fromLatin1(v.caption), true);
        views->addAction(a);
        viewGroup->addSmallButton(a);
        *v.action = a;
        ViewCommands << a;
        // The entry with view -1 opens the map; every other entry passes its THeartZoneView value
        // to SwitchViews.
        if (v.view < 0)
            connect(a, &QAction::triggered, this, &THeartPage::btnGarminMapViewClick);
        else
            connect(a, &QAction::triggered, this, [this, view = v.view] { SwitchViews(view); });
    }
    // Only the check mark is set, without triggering, so SwitchViews does not run while the
    // commands are being built.
    dxmHeartDataView->setChecked(true);

    // The display options of the two profiles.
    for (int profile = 0; profile < 2; ++profile) {
        const bool power = profile == 1;
        const QString prefix = power ? QStringLiteral("dxmPowerView") : QStringLiteral("dxmHeartView");
        // Profiles[0] holds the heart profile's commands and Profiles[1] the power profile's.
        TProfileItems &items = Profiles[size_t(profile)];
        // Creates a checkable option whose triggered state goes to SetProfileOption with this
        // profile's flag and the option key. The empty name passed to action is replaced at once
        // by the QString name.
        auto option = [&, power](const QString &AName, const QString &ACaption, const QString &AOption) {
            QAction *a = action("", ACaption, true);
            a->setObjectName(AName);
            connect(a, &QAction::triggered, this, [this, power, AOption](bool AOn) { SetProfileOption(power, AOption, AOn); });
            return a;
        };
        items.Zones = option(prefix + QStringLiteral("Zones"), QStringLiteral("&Zones Background"), QStringLiteral("ShowZones"));
        items.Exercise = option(prefix + QStringLiteral("Exercise"),
                                power ? QStringLiteral("&Pedal Summary") : QStringLiteral("&Exercise Zones"),
                                QStringLiteral("ShowExerciseZones"));
        items.Training = option(prefix + QStringLiteral("Training"), QStringLiteral("&Training Zones"),
                                QStringLiteral("ShowTrainingZones"));
        items.ActualTime = option(prefix + QStringLiteral("ActualTime"), QStringLiteral("&Actual Time"),
                                  QStringLiteral("ShowRealTime"));
        items.Smooth = option(prefix + QStringLiteral("Smooth"), QStringLiteral("&Smoothed"), QStringLiteral("Smoothing"));
        items.LapMarkers = option(prefix + QStringLiteral("LapMarkers"), QStringLiteral("Lap &Markers"),
                                  QStringLiteral("ShowLaps"));
        items.AverageLines = option(power ? QStringLiteral("dxmPowerAverageLines") : QStringLiteral("dxmHeartAverageLines"),
                                    QStringLiteral("A&verage Lines"), QStringLiteral("AverageLines"));
        // Each profile receives only one of Axes or Title. The other stays null, and Check
        // tolerates that.
        if (power)
            items.Axes = option(QStringLiteral("dxmPowerAxes"), QStringLiteral("Axis &Grid"), QStringLiteral("ShowAxisGrid"));
        else
            items.Title = option(QStringLiteral("dxmHeartChartTitle"), QStringLiteral("&Title"), QStringLiteral("Title"));
        const QString axisPrefix = power ? QStringLiteral("dxmPZ") : QStringLiteral("dxmHZ");
        // One option per left-axis quantity. For example, i = 1 in the heart profile gives the
        // object name dxmHZLeftSpeed and the key AxisSpeed; SetProfileOption strips the Axis
        // prefix from that key and passes Speed to SetAxis.
        for (int i = 0; i < 6; ++i)
            items.LeftAxis << option(axisPrefix + QStringLiteral("Left") + QString::fromLatin1(kLeftNames[i]),
                                     QString::fromLatin1(kLeftCaptions[i]),
                                     QStringLiteral("Axis") + QString::fromLatin1(kLeftNames[i]));
        items.RightPower = option(axisPrefix + QStringLiteral("RightPower"), QStringLiteral("&Power"),
                                  QStringLiteral("AxisPower"));
        items.RightAltitude = option(axisPrefix + QStringLiteral("RightAltitude"), QStringLiteral("A&ltitude"),
                                     QStringLiteral("AxisAltitude"));
        // Only the power profile gets limit editors, and their handler always passes true for
        // power. The order is left min, left max, right min, right max, and SyncHeartChartCommands
        // fills them in that same order.
        if (power) {
            const struct {
                const char *name, *caption;
                bool left, max;
            } limits[4] = {{"dxmPZLeftAxisMin", "Min", true, false},
                           {"dxmPZLeftAxisMax", "Max", true, true},
                           {"dxmPZRightAxisMin", "Min", false, false},
                           {"dxmPZRightAxisMax", "Max", false, true}};
            for (const auto &l : limits) {
                auto *spin = new hv::WholeNumberEdit(FForm->Ribbon());
                spin->setObjectName(QString::fromLatin1(l.name));
                spin->setRange(-10000, 100000);
                spin->setToolTip(QString::fromLatin1(l.caption));
                // Every value change is sent at once to all axis charts.
                connect(spin, &QSpinBox::valueChanged, this,
                        [this, left = l.left, max = l.max](int AValue) { SetAxisLimit(true, left, max, AValue); });
                items.Limits << spin;
            }
        }
        hv::RibbonGroup *group =
            tab->addGroup(power ? QStringLiteral("Power View Options") : QStringLiteral("Heart View Options"));
        auto *menu = new QMenu(FForm);
        menu->addActions({items.Zones, items.Exercise, items.Training, items.ActualTime, items.Smooth, items.LapMarkers,
                          items.AverageLines});
        menu->addAction(power ? items.Axes : items.Title);
        QMenu *left = menu->addMenu(QStringLiteral("&Left Axis"));
        left->addActions(items.LeftAxis);
        QMenu *right = menu->addMenu(QStringLiteral("&Right Axis"));
        right->addActions({items.RightPower, items.RightAltitude});
        // This reference points to the member itself, so the assignment on the next line fills
        // dxmPZAltitude or dxmAltitude.
        QMenu *&altitudeMenu = power ? dxmPZAltitude : dxmAltitude;
        altitudeMenu = menu->addMenu(QStringLiteral("&Altitude"));
        altitudeMenu->setObjectName(power ? QStringLiteral("dxmPZAltitude") : QStringLiteral("dxmAltitude"));
        // The two altitude menus share the same actions. Before either menu opens, the line check
        // mark is refreshed from the Polar chart, or from the Garmin chart when there is no Polar
        // chart.
        connect(altitudeMenu, &QMenu::aboutToShow, this, [this] {
            if (THeartChart *polar = FCharts[hcPolar] ? FCharts[hcPolar] : FCharts[hcGarmin])
                Check(actAltitudeAsLine, polar->AltitudeAsLine());
        });
        // A large button that opens the profile's menu as soon as it is pressed, since it has no
        // action of its own.
        auto *options = new QAction(power ? QStringLiteral("Power View Options") : QStringLiteral("Heart View Options"),
                                    FForm);
        options->setObjectName(power ? QStringLiteral("dxmPowerViewOptions") : QStringLiteral("dxmHeartViewOptions"));
        options->setMenu(menu);
        group->addLargeButton(options)->setPopupMode(QToolButton::InstantPopup);
        // Each limit editor is placed in the group, labelled with its tooltip. The cast holds
        // because WholeNumberEdit is connected through QSpinBox's signal.
        for (QWidget *spin : items.Limits)
            group->addWidget(spin, static_cast<QSpinBox *>(spin)->toolTip());
    }
    // Mirrors the heart profile's Zones option; SetProfileOption keeps both check marks in step.
    actHeartZones = action("actHeartZones", QStringLiteral("&Heart Zones"), true);
    connect(actHeartZones, &QAction::triggered, this,
            [this](bool AOn) { SetProfileOption(false, QStringLiteral("ShowZones"), AOn); });
    actShowAverageLines = action("actShowAverageLines", QStringLiteral("Average &Lines"), true);
    // Unlike the profiles' Average Lines options, this sets the chart-wide setting and touches
    // neither profile.
    connect(actShowAverageLines, &QAction::triggered, this, [this](bool AOn) {
        // The chart field only: the charts show it when they next draw.
        for (int i : kAllThirteen)
            if (THeartChart *c = FCharts[size_t(i)])
                c->SetAverageLines(AOn ? alExercise : alNone);
    });

    // Chart commands.
    actHeartLaps = action("actHeartLaps", QStringLiteral("Lap Info"));
    connect(actHeartLaps, &QAction::triggered, this, &THeartPage::ShowLapInformation);
    dxmHeartLapView = action("dxmHeartLapView", QStringLiteral("Lap Info"));
    // The ribbon command and the menu item both run the same lap display.
    connect(dxmHeartLapView, &QAction::triggered, this, &THeartPage::ShowLapInformation);
    dxmHeartStats = action("dxmHeartStats", QStringLiteral("&Zoom Info"));
    connect(dxmHeartStats, &QAction::triggered, this, &THeartPage::ShowStatsInformation);
    dxmHeartCommentsAdd = action("dxmHeartCommentsAdd", QStringLiteral("&Add Note"));
    dxmHeartCommentsEdit = action("dxmHeartCommentsEdit", QStringLiteral("&Edit Note"));
    dxmHeartCommentsRemove = action("dxmHeartCommentsRemove", QStringLiteral("&Remove Note"));
    const QList<QAction *> notes{dxmHeartCommentsAdd, dxmHeartCommentsEdit, dxmHeartCommentsRemove};
    // The index is 0 for add, 1 for edit and 2 for remove, which is the order NoteCommand decodes.
    for (int i = 0; i < 3; ++i)
        connect(notes[i], &QAction::triggered, this, [this, i] { NoteCommand(i); });
    actAltitudeStartAtZero = action("actAltitudeStartAtZero", QStringLiteral("&Start at Zero"), true);
    actAltitudeLowestPointZero = action("actAltitudeLowestPointZero", QStringLiteral("&Lowest Point Zero"), true);
    // Lowest Point Zero starts checked. It and Start at Zero exclude each other through
    // SetAltitudeOption, not through a group, so both can be unchecked.
    actAltitudeLowestPointZero->setChecked(true);
    actAltitudeAutoScale = action("actAltitudeAutoScale", QStringLiteral("&Auto Scale"), true);
    actAltitudeIgnoreFirstLap = action("actAltitudeIgnoreFirstLap", QStringLiteral("&Ignore First Lap"), true);
    actAltitudeAsLine = action("actAltitudeAsLine", QStringLiteral("Show Al&titude as Line"), true);
    for (QAction *a : {actAltitudeStartAtZero, actAltitudeLowestPointZero, actAltitudeAutoScale,
                       actAltitudeIgnoreFirstLap, actAltitudeAsLine}) {
        connect(a, &QAction::triggered, this, [this, a] { SetAltitudeOption(a); });
        // The same action object goes into both altitude menus, so a change made in one menu shows
        // in the other.
        dxmAltitude->addAction(a);
        dxmPZAltitude->addAction(a);
    }
    auto *lines = new QActionGroup(this);
    const QPair<QAction **, const char *> lineDefs[3] = {
        {&actLineSingle, "&Single"}, {&actLineDouble, "&Double"}, {&actLineTriple, "&Triple"}};
    const char *const lineNames[3] = {"actLineSingle", "actLineDouble", "actLineTriple"};
    // The position in the list becomes the line width: Single is 0, Double is 1 and Triple is 2,
    // which SetLineWidth casts to TLineWidth.
    for (int i = 0; i < 3; ++i) {
        QAction *a = action(lineNames[i], QString::fromLatin1(lineDefs[i].second), true);
        lines->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SetLineWidth(i); });
        *lineDefs[i].first = a;
    }
    actLineSingle->setChecked(true);
    hv::RibbonGroup *chart = tab->addGroup(QStringLiteral("Chart"));
    chart->addSmallButton(actHeartLaps);
    chart->addSmallButton(dxmHeartStats);
    chart->addSmallButton(actHeartZones);
    auto *noteMenu = new QMenu(FForm);
    noteMenu->addActions(notes);
    // Edit and Remove need a selected note of the shown chart; Add a chart that takes notes.
    connect(noteMenu, &QMenu::aboutToShow, this, [this] {
        // Searches in the same order as NoteCommand, so the enabled states describe the chart the
        // note command will act on.
        THeartChart *shown = nullptr;
        for (int i : {hcGarmin, hcPolar, hcSuunto, hcMoxy})
            if (THeartChart *c = FCharts[size_t(i)]; c && c->isVisible()) {
                shown = c;
                break;
            }
        dxmHeartCommentsAdd->setEnabled(shown && shown->AllowCommentAddition());
        dxmHeartCommentsEdit->setEnabled(shown && shown->AllowCommentEditing());
        dxmHeartCommentsRemove->setEnabled(shown && shown->AllowCommentRemoval());
    });
    auto *noteButton = action("dxmHeartComments", QStringLiteral("Notes"));
    noteButton->setMenu(noteMenu);
    chart->addSmallButton(noteButton)->setPopupMode(QToolButton::InstantPopup);
    auto *lineMenu = new QMenu(FForm);
    lineMenu->addActions(lines->actions());
    auto *lineButton = action("dxmLineWidth", QStringLiteral("Line Width"));
    lineButton->setMenu(lineMenu);
    chart->addSmallButton(lineButton)->setPopupMode(QToolButton::InstantPopup);

    // Arrangement of the grid: one radio group; each passes its Tag to the window.
    auto *arrange = new QActionGroup(this);
    // The tag is the arrangement number passed to the window, for example Week is 5 and Nothing is
    // 0.
    const struct {
        const char *name, *caption;
        int tag;
    } arrangeDefs[] = {{"actHeartDay", "&Day", 6},         {"actHeartDate", "&Week", 5},
                       {"actHeartAthlete", "&Athlete", 1}, {"actHeartSport", "&Sport", 2},
                       {"actHeartType", "&Type", 3},       {"actHeartEvent", "&Event", 4},
                       {"actHeartNothing", "&Nothing", 0}};
    auto *arrangeMenu = new QMenu(FForm);
    for (const auto &def : arrangeDefs) {
        QAction *a = action(def.name, QString::fromLatin1(def.caption), true);
        // The tag is stored on the action so it can be read back from it later.
        a->setData(def.tag);
        arrange->addAction(a);
        arrangeMenu->addAction(a);
        // The arrangement is stored first, and then the files are arranged again by it.
        connect(a, &QAction::triggered, this, [this, tag = def.tag] {
            FForm->SetHeartArrangement(tag);
            ArrangeHeartFiles();
        });
        ArrangeCommands << a;
    }
    auto *arrangeButton = action("dxmHeartArrange", QStringLiteral("Arrange By"));
    arrangeButton->setMenu(arrangeMenu);
    chart->addSmallButton(arrangeButton)->setPopupMode(QToolButton::InstantPopup);
}

// ---- views --------------------------------------------------------------------------------------

void THeartPage::SetHeartView(int AIndex) {
    // The index order here differs from the order of the view group, for example 1 is the map and
    // 2 is the power view. Triggering runs the connected handler and moves the group's check mark.
    switch (AIndex) {
    case 0: dxmHeartDataView->trigger(); break;
    case 1: dxmMapDataView->trigger(); break;
    case 2: dxmPowerDataView->trigger(); break;
    case 3: dxmHeartViewSpeed->trigger(); break;
    case 4: dxmHeartViewDistribution->trigger(); break;
    case 5: dxmHeartViewPower->trigger(); break;
    case 6: dxmHeartGPSView->trigger(); break;
    // The lap and statistics windows belong to the chart: the map makes way for it.
    case 7:
        // Closes the map first, so the lap window opens over a visible chart.
        LeaveMap();
        actHeartLaps->trigger();
        break;
    case 8:
        LeaveMap();
        dxmHeartStats->trigger();
        break;
    default: break;
    }
}

void THeartPage::LeaveMap() {
    // Nothing to do when there is no browser or it is not shown on this page.
    if (!webGarmin || !webGarmin->isVisibleTo(this))
        return;
    HideMapBrowser();
    EnableZoomControls(true);
    // The view command that gets checked again comes from the visible chart's current view, or the
    // heart view when no chart is shown.
    const THeartZoneView view = FVisible ? FVisible->HeartZoneView() : hzvHeart;
    Check(view == hzvPedal           ? dxmPowerDataView
          : view == hzvDistribution ? dxmHeartViewDistribution
          : view == hzvSpeed        ? dxmHeartViewSpeed
          : view == hzvPower        ? dxmHeartViewPower
                                    : dxmHeartDataView,
          true);
}

void THeartPage::SwitchViews(int AView) {
    HideMapBrowser();
    EnableZoomControls(true);
    // For example, hzvSpeed switches only the four distribution charts and then checks Speed
    // Distribution. The map is hidden first in every case.
    const QList<int> &charts = AView == hzvHeart || AView == hzvPedal ? kViewNine : kDistributionFour;
    for (int i : charts)
        if (THeartChart *c = FCharts[size_t(i)])
            c->SwitchView(THeartZoneView(AView));
    Check(AView == hzvHeart ? dxmHeartDataView
          : AView == hzvPedal ? dxmPowerDataView
          : AView == hzvDistribution ? dxmHeartViewDistribution
          : AView == hzvSpeed ? dxmHeartViewSpeed
                              : dxmHeartViewPower,
          true);
}

void THeartPage::EnableZoomControls(bool AOn) {
    // The zoom-type commands, the zoom bar's buttons and the zoom bar itself are enabled together.
    // A name that findChild cannot find is skipped.
    for (QAction *a : std::as_const(FForm->actZoomType))
        a->setEnabled(AOn);
    for (const char *name : {"actZoomBarOut", "actZoomBarIn"})
        if (QAction *a = FForm->findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(AOn);
    for (const char *name : {"dxmZoomBar", "dxmZoomBarLevel"})
        if (QWidget *w = FForm->findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(AOn);
}

// ---- display options ----------------------------------------------------------------------------

void THeartPage::SetProfileOption(bool APower, const QString &AOption, bool AOn) {
    // Runs a step on each chart of a group that exists, handing it the chart and its index.
    auto each = [this](const QList<int> &AGroup, const std::function<void(THeartChart &, int)> &AStep) {
        for (int i : AGroup)
            if (THeartChart *c = FCharts[size_t(i)])
                AStep(*c, i);
    };
    const bool p = APower;
    if (AOption == QLatin1String("ShowZones")) {
        each(kAllThirteen, [p, AOn](THeartChart &c, int) { p ? c.SetPowerShowZones(AOn) : c.SetHeartShowZones(AOn); });
        // For the heart profile, both the standalone Heart Zones command and the profile's Zones
        // item are checked, whichever of them was clicked.
        if (!p) {
            Check(actHeartZones, AOn);
            Check(Profiles[0].Zones, AOn);
        }
    } else if (AOption == QLatin1String("ShowExerciseZones")) {
        each(kAllThirteen, [p, AOn](THeartChart &c, int) {
            p ? c.SetPowerShowExerciseZones(AOn) : c.SetHeartShowExerciseZones(AOn);
        });
    } else if (AOption == QLatin1String("ShowTrainingZones")) {
        each(kAllThirteen, [p, AOn](THeartChart &c, int) {
            p ? c.SetPowerShowTrainingZones(AOn) : c.SetHeartShowTrainingZones(AOn);
        });
    } else if (AOption == QLatin1String("ShowRealTime")) {
        each({hcPolar, hcSuunto, hcGarmin, hciBike},
             [p, AOn](THeartChart &c, int) { p ? c.SetPowerShowRealTime(AOn) : c.SetHeartShowRealTime(AOn); });
    } else if (AOption == QLatin1String("Smoothing")) {
        // Each device's own degree of smoothing.
        each({hcPolar, hcSuunto, hcMoxy, hcGarmin, hcCardio, hciBike}, [p, AOn](THeartChart &c, int i) {
            // Off always sets 1. On sets 10 for Garmin, 15 for Cardio and iBike, and 4 for Polar,
            // Suunto and Moxy. SyncHeartChartCommands reads any value above 1 as on.
            const int value = !AOn ? 1 : i == hcGarmin ? 10 : (i == hcCardio || i == hciBike) ? 15 : 4;
            p ? c.SetPowerSmoothing(value) : c.SetHeartSmoothing(value);
        });
    } else if (AOption == QLatin1String("ShowLaps")) {
        each(kGpsThree, [p, AOn](THeartChart &c, int) { p ? c.SetPowerShowLaps(AOn) : c.SetHeartShowLaps(AOn); });
    } else if (AOption == QLatin1String("AverageLines")) {
        const TAverageLines lines = AOn ? alExercise : alNone;
        each(kAllThirteen,
             [p, lines](THeartChart &c, int) { p ? c.SetPowerAverageLines(lines) : c.SetHeartAverageLines(lines); });
    } else if (AOption == QLatin1String("ShowAxisGrid")) {
        // The axis grid also reaches the Moxy chart, which is not in kAllThirteen.
        QList<int> all = kAllThirteen;
        all << hcMoxy;
        each(all, [p, AOn](THeartChart &c, int) { p ? c.SetPowerShowAxisGrid(AOn) : c.SetHeartShowAxisGrid(AOn); });
    } else if (AOption == QLatin1String("Title")) {
        // Sets the profile's title flag and also the chart's own title visibility, then repaints
        // the chart.
        each(kAllThirteen, [p, AOn](THeartChart &c, int) {
            p ? c.SetPowerTitleVisible(AOn) : c.SetHeartTitleVisible(AOn);
            c.Title.Visible = AOn;
            c.Invalidate();
        });
    } else if (AOption.startsWith(QLatin1String("Axis"))) {
        // For example, AxisAltitude goes right, so on gives saRight, sent to the altitude charts.
        // AxisCadence on gives saLeft, sent to kAxisSeven. Off gives saNone for either.
        const QString quantity = AOption.mid(4);
        const bool right = quantity == QLatin1String("Power") || quantity == QLatin1String("Altitude");
        const TSeriesAxis axis = !AOn ? saNone : right ? saRight : saLeft;
        each(quantity == QLatin1String("Altitude") ? kAltitudeFive : kAxisSeven,
             [p, quantity, axis](THeartChart &c, int) { SetAxis(c, p, quantity, axis); });
    }
}

// The value goes directly to each existing axis chart, to the limit chosen by profile, side and
// min or max.
void THeartPage::SetAxisLimit(bool APower, bool ALeft, bool AMax, int AValue) {
    for (int i : kAxisSeven) {
        THeartChart *c = FCharts[size_t(i)];
        if (!c)
            continue;
        if (APower) {
            if (ALeft)
                AMax ? c->SetPowerAxisLeftMax(AValue) : c->SetPowerAxisLeftMin(AValue);
            else
                AMax ? c->SetPowerAxisRightMax(AValue) : c->SetPowerAxisRightMin(AValue);
        } else {
            if (ALeft)
                AMax ? c->SetHeartAxisLeftMax(AValue) : c->SetHeartAxisLeftMin(AValue);
            else
                AMax ? c->SetHeartAxisRightMax(AValue) : c->SetHeartAxisRightMin(AValue);
        }
    }
}

// Check marks and limit values are read from one chart and shown on the commands. Check and the
// signal blockers keep this from running the handlers again.
void THeartPage::SyncHeartChartCommands() {
    // The Polar chart's stored profiles (while it is not there, the Garmin chart's).
    const THeartChart *c = FCharts[hcPolar] ? FCharts[hcPolar] : FCharts[hcGarmin];
    if (!c)
        return;
    for (int profile = 0; profile < 2; ++profile) {
        const bool p = profile == 1;
        const TProfileItems &items = Profiles[size_t(profile)];
        Check(items.Zones, p ? c->PowerShowZones() : c->HeartShowZones());
        Check(items.Exercise, p ? c->PowerShowExerciseZones() : c->HeartShowExerciseZones());
        Check(items.Training, p ? c->PowerShowTrainingZones() : c->HeartShowTrainingZones());
        Check(items.ActualTime, p ? c->PowerShowRealTime() : c->HeartShowRealTime());
        Check(items.Smooth, (p ? c->PowerSmoothing() : c->HeartSmoothing()) > 1);
        Check(items.LapMarkers, p ? c->PowerShowLaps() : c->HeartShowLaps());
        Check(items.AverageLines, (p ? c->PowerAverageLines() : c->HeartAverageLines()) != alNone);
        // For either profile, Axes reads the power grid and Title reads the heart title. The null
        // item of each profile is skipped by Check.
        Check(items.Axes, c->PowerShowAxisGrid());
        Check(items.Title, c->HeartTitleVisible());
        for (int i = 0; i < items.LeftAxis.size(); ++i)
            Check(items.LeftAxis[i], AxisOf(*c, p, i) != saNone);
        Check(items.RightPower, (p ? c->PowerAxisPower() : c->HeartAxisPower()) != saNone);
        Check(items.RightAltitude, (p ? c->PowerAxisAltitude() : c->HeartAxisAltitude()) != saNone);
        // Only the power profile has the four limit editors; their values line up with the order
        // they were created in.
        if (p && items.Limits.size() == 4) {
            const int values[4] = {c->PowerAxisLeftMin(), c->PowerAxisLeftMax(), c->PowerAxisRightMin(),
                                   c->PowerAxisRightMax()};
            for (int i = 0; i < 4; ++i) {
                auto *spin = static_cast<QSpinBox *>(items.Limits[i]);
                // Stops valueChanged, so displaying a stored limit does not send it back to every
                // chart.
                const QSignalBlocker block(spin);
                spin->setValue(values[i]);
            }
        }
    }
    Check(actHeartZones, c->HeartShowZones());
    Check(actAltitudeStartAtZero, c->HeartAltitudeStartAtZero());
    Check(actAltitudeLowestPointZero, c->HeartAltitudeLowestPointZero());
    Check(actAltitudeAutoScale, c->HeartAltitudeAutoScale());
    Check(actAltitudeIgnoreFirstLap, c->HeartZeroFirstLapAltitude());
    Check(actAltitudeAsLine, c->HeartAltitudeAsLine());
}

// ---- chart commands -----------------------------------------------------------------------------

void THeartPage::ShowLapInformation() {
    // Opens the lap window on every visible chart of the three, unlike the statistics, which open
    // on the first visible one only.
    for (int i : kGpsThree)
        if (THeartChart *c = FCharts[size_t(i)]; c && c->isVisible())
            c->ShowLapInformation();
}

void THeartPage::ShowStatsInformation() {
    for (int i : kGpsThree)
        if (THeartChart *c = FCharts[size_t(i)]; c && c->isVisible()) {
            c->ShowStatsInformation();
            return;
        }
}

void THeartPage::NoteCommand(int ACommand) {
    for (int i : {hcGarmin, hcPolar, hcSuunto, hcMoxy})
        if (THeartChart *c = FCharts[size_t(i)]; c && c->isVisible()) {
            // Acts only on the first visible chart in the order Garmin, Polar, Suunto, Moxy.
            ACommand == 0 ? c->AddComment() : ACommand == 1 ? c->EditComment() : c->RemoveComment();
            return;
        }
}

void THeartPage::SetAltitudeOption(QAction *AAction) {
    // Read after triggered, so it is the check state the click has just set.
    const bool on = AAction->isChecked();
    auto each = [this](const std::function<void(THeartChart &)> &AStep) {
        for (int i : kGpsThree)
            if (THeartChart *c = FCharts[size_t(i)])
                AStep(*c);
    };
    if (AAction == actAltitudeStartAtZero) {
        each([on](THeartChart &c) { c.SetAltitudeStartAtZero(on); });
        // Only the other command's check mark is cleared; nothing is sent to the charts for the
        // other setting.
        if (actAltitudeLowestPointZero->isChecked())
            Check(actAltitudeLowestPointZero, false);
    } else if (AAction == actAltitudeLowestPointZero) {
        each([on](THeartChart &c) { c.SetAltitudeLowestPointZero(on); });
        if (actAltitudeStartAtZero->isChecked())
            Check(actAltitudeStartAtZero, false);
    } else if (AAction == actAltitudeAutoScale) {
        // The click's own check state is ignored: the reference chart's value is flipped and sent
        // to all three charts. For example, true becomes false, and the command is unchecked.
        // Without a Polar or Garmin chart, nothing changes.
        THeartChart *polar = FCharts[hcPolar] ? FCharts[hcPolar] : FCharts[hcGarmin];
        if (!polar)
            return;
        const bool value = !polar->AltitudeAutoScale();
        each([value](THeartChart &c) { c.SetAltitudeAutoScale(value); });
        Check(actAltitudeAutoScale, value);
    } else if (AAction == actAltitudeIgnoreFirstLap) {
        each([on](THeartChart &c) { c.SetZeroFirstLapAltitude(on); });
    } else if (AAction == actAltitudeAsLine) {
        each([on](THeartChart &c) { c.SetAltitudeAsLine(on); });
    }
}

void THeartPage::SetLineWidth(int AWidth) {
    // The line-width index 0 to 2 is cast to TLineWidth and sent to all thirteen charts.
    for (int i : kAllThirteen)
        if (THeartChart *c = FCharts[size_t(i)])
            c->SetLineWidth(TLineWidth(AWidth));
}

void THeartPage::ExportPicture(int AKind) {
    // Only the visible chart is exported; nothing happens when no chart is shown.
    THeartChart *chart = FVisible;
    if (!chart)
        return;
    switch (AKind) {
    case 0: chart->ExportToBitmap(); break;
    case 1: chart->ExportToMetaFile(); break;
    default: chart->ExportToJPEG(); break;
    }
    const TMainPageHooks &h = TfrmMain::Hooks();
    // Mails the export only when both hooks are set and ExportInEmail answers true; an empty name
    // is passed.
    if (h.ExportInEmail && h.ExportInEmail() && h.EmailLastExport)
        h.EmailLastExport(QString());
}
