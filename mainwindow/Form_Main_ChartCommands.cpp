// The training chart's commands: the ribbon's "Chart Options", the position and zoom
// commands with the status bar's zoom bar, the heart page's axis editors, the picture
// exports and the chart's context menu. Commands that reach the device charts act on the
// charts the heart page's chart table holds.
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Chart.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVGraph.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HVHeartChart.h"
#include "platform/ui/NumberEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Bounds of the status bar's zoom bar in percent (100 to 500), the percent moved by one click of
// its buttons, and the pixels (20) that one move or zoom step shifts each edge of a device chart's
// plot rectangle.
constexpr int kZoomMin = 100, kZoomMax = 500, kZoomTick = 10, kStep = 20;

// The device charts' view steps, in the pixels and percentages of the training chart's.
void ZoomToRect(hv::ChartModel &AChart, int ALeft, int ATop, int ARight, int ABottom) {
    // Each offset is added to one edge of the current plot rectangle. For example, a move left
    // (ALeft = ARight = -20) shifts the zoomed view 20 pixels left, and a zoom in (20, 20, -20,
    // -20) shrinks it by 20 pixels on every side.
    const QRect r = AChart.ChartRect();
    AChart.ZoomRect(QRect(QPoint(r.left() + ALeft, r.top() + ATop), QPoint(r.right() + ARight, r.bottom() + ABottom)));
}

// The zoom is undone first, so the percentage is measured from the full view and does not build on
// an earlier zoom.
void ZoomDevicePercent(THeartChart &AChart, int APercent) {
    AChart.UndoZoom();
    // At 100 %, or at a zero or negative percentage, the chart keeps its full view.
    if (APercent == 100 || APercent <= 0)
        return;
    // q is the share of the plot that stays visible. For 200 %, q = 0.5: with a 600 × 400
    // rectangle, the right edge becomes left + 300 and the top becomes bottom − 200. The
    // bottom-left corner stays put, a horizontal-only zoom keeps the full height and a
    // vertical-only zoom keeps the full width.
    const double q = 100.0 / APercent;
    const QRect r = AChart.ChartRect();
    const int top = AChart.ZoomType() == ztHorizontal ? r.top() : r.bottom() - int(Round(q * r.height()));
    const int right = AChart.ZoomType() == ztVertical ? r.right() : r.left() + int(Round(q * r.width()));
    AChart.ZoomRect(QRect(QPoint(r.left(), top), QPoint(right, r.bottom())));
}

// Any zoom type other than horizontal or vertical zooms both ways.
hv::ZoomDirection DirectionOf(TZoomType AType) {
    return AType == ztHorizontal ? hv::ZoomDirection::Horizontal
           : AType == ztVertical ? hv::ZoomDirection::Vertical
                                 : hv::ZoomDirection::Both;
}

// Blocks the action's signals, so setting the check state does not run its toggled handlers, such
// as the bar-style buttons' mirror below.
void Check(QAction *AAction, bool AChecked) {
    const QSignalBlocker block(AAction);
    AAction->setChecked(AChecked);
}

// Runs AStep on every device chart that exists; null entries in the chart table are skipped.
void ForCharts(const std::function<void(THeartChart &)> &AStep) {
    for (THeartChart *chart : TChartPage::DeviceCharts())
        if (chart)
            AStep(*chart);
}

} // namespace

// Every action made here is owned by the window and added to it, so its shortcut works anywhere in
// the window. Its object name is what the window's lookups, such as findChild, see.
void TChartPage::BuildCommands() {
    auto action = [this](const char *AName, const QString &ACaption, bool ACheckable = false,
                         const QKeySequence &AKeys = {}) {
        auto *a = new QAction(ACaption, FForm);
        a->setObjectName(QString::fromLatin1(AName));
        a->setCheckable(ACheckable);
        if (!AKeys.isEmpty()) {
            a->setShortcut(AKeys);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        FForm->addAction(a);
        return a;
    };
    // Makes the actions mutually exclusive: checking one unchecks the others. The group itself is
    // owned by the window.
    auto group = [this](const QList<QAction *> &AActions) {
        auto *g = new QActionGroup(FForm);
        g->setExclusive(true);
        for (QAction *a : AActions)
            g->addAction(a);
    };
    // A small ribbon button that drops down a menu of commands.
    auto menuButton = [this](hv::RibbonGroup *AGroup, const char *AName, const QString &ACaption,
                             const QList<QAction *> &AActions) {
        auto *menu = new QMenu(FForm);
        menu->addActions(AActions);
        auto *a = new QAction(ACaption, FForm);
        a->setObjectName(QString::fromLatin1(AName));
        a->setMenu(menu);
        AGroup->addSmallButton(a)->setPopupMode(QToolButton::InstantPopup);
    };
    // All chart commands go on the window's contextual chart tab, except those placed on the View
    // bar, the View tab and the heart tab below.
    hv::RibbonTab *tab = FForm->tabContextChart;
    tab->setCaption(QStringLiteral("Chart Options"));

    // Position and zoom.
    actViewRestoreChart = action("actViewRestoreChart", QStringLiteral("&Restore Size and Position"), false,
                                 QKeySequence(QStringLiteral("Ctrl+Home")));
    connect(actViewRestoreChart, &QAction::triggered, this, &TChartPage::RestoreCharts);
    // The signs of dx and dy give the direction MoveCharts receives: −1 or +1 along one axis, 0
    // along the other.
    struct TMove { QAction **action; const char *name, *caption, *keys; int dx, dy; };
    const TMove moves[4] = {{&actViewMoveLeft, "actViewMoveLeft", "&Left", "Ctrl+Left", -1, 0},
                            {&actViewMoveRight, "actViewMoveRight", "&Right", "Ctrl+Right", 1, 0},
                            {&actViewMoveUp, "actViewMoveUp", "&Up", "Ctrl+Up", 0, -1},
                            {&actViewMoveDown, "actViewMoveDown", "&Down", "Ctrl+Down", 0, 1}};
    for (const TMove &m : moves) {
        *m.action = action(m.name, QString::fromLatin1(m.caption), false, QKeySequence(QString::fromLatin1(m.keys)));
        connect(*m.action, &QAction::triggered, this, [this, dx = m.dx, dy = m.dy] { MoveCharts(dx, dy); });
    }
    // Zoom in and out by a step: hidden, as their shortcuts belong to the zoom bar.
    for (QAction *a : {FForm->actViewZoomIn, FForm->actViewZoomOut}) {
        // Removes every handler already connected to the window's zoom in and zoom out actions, so
        // triggering them runs only the ZoomCharts calls connected below.
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        a->setVisible(false);
    }
    // The View bar's buttons for those two actions are hidden as well, so only their shortcuts
    // reach them.
    for (QToolButton *b : FForm->barView->buttons())
        if (b->defaultAction() == FForm->actViewZoomIn || b->defaultAction() == FForm->actViewZoomOut)
            b->hide();
    connect(FForm->actViewZoomIn, &QAction::triggered, this, [this] { ZoomCharts(true); });
    connect(FForm->actViewZoomOut, &QAction::triggered, this, [this] { ZoomCharts(false); });
    const char *const zoomCaptions[3] = {"Zoom Horizontal and Vertical", "Zoom Horizontal Only", "Zoom Vertical Only"};
    // Only as many zoom-type actions as the window has, and at most three, get captions. Index i
    // reaches SetZoomType: 0 both ways, 1 horizontal, 2 vertical.
    for (int i = 0; i < FForm->actZoomType.size() && i < 3; ++i) {
        QAction *a = FForm->actZoomType.at(i);
        a->setText(QString::fromLatin1(zoomCaptions[i]));
        connect(a, &QAction::triggered, this, [this, i] { SetZoomType(i); });
    }

    // Series styles of each axis.
    const char *const styles[5] = {"&Line Chart", "P&oint Chart", "&Area Chart", "&Bar Chart", "&Pie Chart"};
    // The drop-down list has no pie entry, so its indexes 0–3 match the tags of the first four
    // style actions.
    const QStringList styleItems{"Line chart", "Point chart", "Area chart", "Bar chart"};
    hv::RibbonGroup *view = tab->addGroup(QStringLiteral("Chart View"));
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        QList<QAction *> &list = left ? actChartLeftStyle : actChartRightStyle;
        // Each axis gets five actions, named with the tag appended (actChartLeftStyle0 …
        // actChartLeftStyle4) and carrying the tag as data.
        for (int tag = 0; tag < 5; ++tag) {
            QAction *a = action(left ? "actChartLeftStyle" : "actChartRightStyle", QString::fromLatin1(styles[tag]), true);
            a->setObjectName(a->objectName() + QString::number(tag));
            a->setToolTip((left ? QStringLiteral("Left axis: ") : QStringLiteral("Right axis: ")) +
                          QString(QString::fromLatin1(styles[tag])).remove(QLatin1Char('&')));
            a->setData(tag);
            connect(a, &QAction::triggered, this, [this, left, tag] { SetSeriesStyle(left, tag); });
            list << a;
        }
        // No pie is drawn on this page.
        list.at(4)->setVisible(false);
        list.at(4)->setEnabled(false);
        group(list);
        // A reference to the member pointer, so the new combo box is stored in dxmChartLeftStyle
        // or dxmChartRightStyle.
        QComboBox *&styleList = left ? dxmChartLeftStyle : dxmChartRightStyle;
        styleList = new QComboBox(FForm->Ribbon());
        styleList->setObjectName(left ? QStringLiteral("dxmChartLeftStyle") : QStringLiteral("dxmChartRightStyle"));
        styleList->addItems(styleItems);
        styleList->setFixedWidth(96);
        // activated fires only on a user's choice and changes the style. currentIndexChanged also
        // fires when code sets the index, and stores the index in summary slot 3 for the left axis
        // or 4 for the right.
        connect(styleList, &QComboBox::activated, this, [this, left](int AIndex) { SetSeriesStyle(left, AIndex); });
        connect(styleList, &QComboBox::currentIndexChanged, this,
                [this, left](int AIndex) { FForm->SetSummaryChartValue(left ? 3 : 4, AIndex); });
        menuButton(view, left ? "dxmChartLeftStyles" : "dxmChartRightStyles",
                   left ? QStringLiteral("Left Axis") : QStringLiteral("Right Axis"), list);
    }
    // Bar style.
    actStackSide = action("actStackSide", QStringLiteral("Stack &Side"), true);
    actStackAbove = action("actStackAbove", QStringLiteral("Stack &Above"), true);
    actStackBehind = action("actStackBehind", QStringLiteral("Stack &Behind"), true);
    // An exclusive group, with "side by side" checked to start.
    group({actStackSide, actStackAbove, actStackBehind});
    actStackSide->setChecked(true);
    const QPair<QAction *, TStackStyle> stacks[3] = {{actStackSide, ssSide}, {actStackAbove, ssAbove},
                                                      {actStackBehind, ssBehind}};
    // The group's buttons carry captions of their own and follow the commands.
    const char *const stackButtons[3] = {"&Side by Side", "S&tacked", "&Behind"};
    hv::RibbonGroup *bars = tab->addGroup(QStringLiteral("Bar Style"));
    QList<QAction *> barButtons;
    // Each ribbon button triggers its command. The command's toggled signal copies the check state
    // back to the button with the button's signals blocked. The buttons form a second exclusive
    // group, so the two sets stay in step.
    for (int i = 0; i < 3; ++i) {
        QAction *command = stacks[i].first;
        // s is converted to the int parameter of SetStackStyle, which converts it back to
        // TStackStyle.
        connect(command, &QAction::triggered, this, [this, s = stacks[i].second] { SetStackStyle(s); });
        QAction *button = action("dxmBarStyle", QString::fromLatin1(stackButtons[i]), true);
        button->setObjectName(button->objectName() + QString::number(i));
        // Copies the command's starting state, so the "side by side" button starts checked.
        button->setChecked(command->isChecked());
        connect(button, &QAction::triggered, command, &QAction::trigger);
        connect(command, &QAction::toggled, button, [button](bool AOn) {
            const QSignalBlocker block(button);
            button->setChecked(AOn);
        });
        bars->addSmallButton(button);
        barButtons << button;
    }
    group(barButtons);
    // The two style lists are added to the Chart View group after its menu buttons.
    view->addWidget(dxmChartLeftStyle, QStringLiteral("Left Axis Style"));
    view->addWidget(dxmChartRightStyle, QStringLiteral("Right Axis Style"));

    // 3D view.
    actChart3D = action("actChart3D", QStringLiteral("&3D"), true);
    // The 3D switch only repaints; no series are rebuilt.
    connect(actChart3D, &QAction::triggered, this, [this](bool AOn) {
        chtSummary->Aspect.View3D = AOn;
        chtSummary->Invalidate();
    });
    const char *const rotations[8] = {"Rotate &Left", "Rotate &Right", "Rotate &Up",    "Rotate &Down",
                                      "Rotate R&eset", "Tilt L&eft",   "T&ilt Right", "Reset &Tilt"};
    const char *const rotationNames[8] = {"actRotateLeft",  "actRotateRight", "actRotateUp",    "actRotateDown",
                                          "actRotateReset", "actTiltLeft",    "actTiltRight",   "actTiltReset"};
    hv::RibbonGroup *threeD = tab->addGroup(QStringLiteral("3D View"));
    threeD->addSmallButton(actChart3D);
    // Action i sends i to Rotate: 0–3 rotate and elevate, 4 resets rotation, 5 and 6 tilt, 7
    // resets tilt.
    for (int i = 0; i < 8; ++i) {
        QAction *a = action(rotationNames[i], QString::fromLatin1(rotations[i]));
        connect(a, &QAction::triggered, this, [this, i] { Rotate(i); });
        actRotate << a;
    }
    actAllowRotate = action("actAllowRotate", QStringLiteral("&Allow Rotate"), true);
    connect(actAllowRotate, &QAction::triggered, this, &TChartPage::AllowRotateClick);
    threeD->addSmallButton(actAllowRotate);
    menuButton(threeD, "dxmChartRotate", QStringLiteral("Rotate and Tilt"), actRotate);

    // Display options.
    dxmChartColour = action("dxmChartColour", QStringLiteral("&Colour by Group"), true);
    // Colouring by group and zero values change the series themselves, so the summary is
    // refreshed. Title, legend and 3D settings need only a repaint.
    connect(dxmChartColour, &QAction::triggered, this, [this](bool AOn) {
        chtSummary->ChartColour = AOn;
        RefreshSummaryChart();
    });
    dxmChartZeroValues = action("dxmChartZeroValues", QStringLiteral("&Zero Values"), true);
    connect(dxmChartZeroValues, &QAction::triggered, this, [this](bool AOn) {
        chtSummary->ZeroValues = AOn;
        RefreshSummaryChart();
    });
    dxmChartTitleShow = action("dxmChartTitleShow", QStringLiteral("&Show Title"), true);
    connect(dxmChartTitleShow, &QAction::triggered, this, [this](bool AOn) {
        chtSummary->Title.Visible = AOn;
        chtSummary->Invalidate();
    });
    dxmChartLegend = action("dxmChartLegend", QStringLiteral("&Legend"), true);
    // The ribbon legend switch applies to the summary chart and every device chart. The View tab's
    // switch applies only to the chart of the active page.
    connect(dxmChartLegend, &QAction::triggered, this, [this](bool AOn) { SetShowLegend(AOn, true, true); });
    actShowLegend = action("actShowLegend", QStringLiteral("L&egend"), true);
    connect(actShowLegend, &QAction::triggered, this, [this](bool AOn) {
        SetShowLegend(AOn, FForm->ActivePage() == apChart, FForm->ActivePage() == apHeart);
    });
    dxmChartValues = action("dxmChartValues", QStringLiteral("&Values"), true);
    actShowValues = action("actShowValues", QStringLiteral("&Values"), true);
    // Both value switches share one handler. SyncCommands then sets the check state of both from
    // the chart.
    for (QAction *a : {dxmChartValues, actShowValues})
        connect(a, &QAction::triggered, this, [this](bool AOn) {
            chtSummary->SetShowValues(AOn);
            SyncCommands();
        });
    dxmChartAxes = action("dxmChartAxes", QStringLiteral("Axis &Grid"), true);
    // The ribbon grid switch redraws the device charts' grids. The View tab's switch only sets
    // their flag, and starts checked.
    connect(dxmChartAxes, &QAction::triggered, this, [this](bool AOn) { SetShowAxisGrid(AOn, true); });
    actShowAxisGrid = action("actShowAxisGrid", QStringLiteral("Axis &Grid"), true);
    actShowAxisGrid->setChecked(true);
    connect(actShowAxisGrid, &QAction::triggered, this, [this](bool AOn) { SetShowAxisGrid(AOn, false); });
    FForm->actViewGraphBackground->setText(QStringLiteral("&Gradient Background"));
    hv::RibbonGroup *display = tab->addGroup(QStringLiteral("Chart Display Options"));
    for (QAction *a : {dxmChartColour, dxmChartZeroValues, dxmChartTitleShow, dxmChartLegend, dxmChartValues,
                       dxmChartAxes})
        display->addSmallButton(a);
    // The View tab's switches are added only when that tab and its "Show" group exist.
    if (hv::RibbonTab *viewTab = FForm->Ribbon()->tab(QStringLiteral("View")))
        if (hv::RibbonGroup *show = viewTab->group(QStringLiteral("Show")))
            for (QAction *a : {actShowLegend, actShowValues, actShowAxisGrid})
                show->addSmallButton(a);

    hv::RibbonGroup *other = tab->addGroup(QStringLiteral("Other Chart Display Options"));
    dxmChartTitle = new QLineEdit(other);
    dxmChartTitle->setObjectName(QStringLiteral("dxmChartTitle"));
    dxmChartTitle->setFixedWidth(110);
    // The title is applied when editing finishes, not on each keystroke. SetChartTitle also turns
    // the title on.
    connect(dxmChartTitle, &QLineEdit::editingFinished, this, [this] { SetChartTitle(dxmChartTitle->text()); });
    other->addWidget(dxmChartTitle, QStringLiteral("Title"));
    const QStringList distances{"Default", "Kilometres", "Metres", "Miles", "Yards"};
    // The list index is passed unchanged to SetDistanceConversion, which accepts only dcDefault to
    // dcYard.
    dxmChartDistance = new QComboBox(other);
    dxmChartDistance->setObjectName(QStringLiteral("dxmChartDistance"));
    dxmChartDistance->addItems(distances);
    dxmChartDistance->setFixedWidth(96);
    connect(dxmChartDistance, &QComboBox::activated, this, &TChartPage::SetDistanceConversion);
    other->addWidget(dxmChartDistance, QStringLiteral("Display Distance as"));
    const char *const distanceItems[5] = {"&Default", "&Km", "&Metres", "M&iles", "&Yards"};
    // Five exclusive menu actions, dxmDistance0 to dxmDistance4, that set the same conversion as
    // the list.
    for (int i = 0; i < 5; ++i) {
        QAction *a = action("dxmDistance", QString::fromLatin1(distanceItems[i]), true);
        a->setObjectName(a->objectName() + QString::number(i));
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { SetDistanceConversion(i); });
        dxmDistance << a;
    }
    group(dxmDistance);

    // Axis scale.
    hv::RibbonGroup *axes = tab->addGroup(QStringLiteral("Chart Axis Options"));
    // For each axis, an autoscale switch and a maximum from 1 to 100000. A value change is ignored
    // while FSyncing is set, so SyncCommands copying the chart's maximum into the editor does not
    // write it back.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        QAction *autoscale = action(left ? "dxmLeftAutoscale" : "dxmRightAutoscale",
                                    left ? QStringLiteral("Left Axis Autoscale") : QStringLiteral("Right Axis Autoscale"),
                                    true);
        auto *range = new hv::WholeNumberEdit(axes);
        range->setObjectName(left ? QStringLiteral("spnLeftRange") : QStringLiteral("spnRightRange"));
        range->setRange(1, 100000);
        range->setFixedWidth(64);
        range->setToolTip(left ? QStringLiteral("Maximum value or hours to show on the left axis")
                               : QStringLiteral("Maximum value or hours to show on the right axis"));
        connect(autoscale, &QAction::triggered, this, [this, left](bool AOn) { SetAutoscale(left, AOn); });
        connect(range, &QSpinBox::valueChanged, this, [this, left](int AValue) {
            if (FSyncing)
                return;
            left ? chtSummary->SetLeftScaleMax(AValue) : chtSummary->SetRightScaleMax(AValue);
        });
        (left ? dxmLeftAutoscale : dxmRightAutoscale) = autoscale;
        (left ? spnLeftRange : spnRightRange) = range;
    }
    // Each side's switch above its range.
    axes->addSmallButton(dxmLeftAutoscale);
    axes->addWidget(spnLeftRange, QStringLiteral("Range 0 to"));
    axes->addSeparator();
    axes->addSmallButton(dxmRightAutoscale);
    axes->addWidget(spnRightRange, QStringLiteral("Range 0 to"));

    // Pictures of the chart.
    hv::RibbonGroup *pictures = tab->addGroup(QStringLiteral("Export as Image"));
    // Each ribbon button triggers the window's own export action and copies its enabled state,
    // both at once and whenever it changes.
    const QPair<QAction *, const char *> images[3] = {
        {FForm->actExportBitmap, "&Bitmap"}, {FForm->actExportMetafile, "&Metafile"}, {FForm->actExportJPEG, "&JPEG"}};
    for (const auto &image : images) {
        QAction *button = action("dxmImage", QString::fromLatin1(image.second));
        // The name gets the caption without "&", giving dxmImageBitmap, dxmImageMetafile and
        // dxmImageJPEG.
        button->setObjectName(button->objectName() + QString::fromLatin1(image.second).remove(QLatin1Char('&')));
        connect(button, &QAction::triggered, image.first, &QAction::trigger);
        connect(image.first, &QAction::enabledChanged, button, &QAction::setEnabled);
        button->setEnabled(image.first->isEnabled());
        pictures->addSmallButton(button);
    }

    // Position and zoom type beside the zoom commands of the chart and heart pages' view group.
    hv::RibbonGroup *zoom = FForm->barView;
    zoom->addSmallButton(actViewRestoreChart);
    menuButton(zoom, "dxmChartMove", QStringLiteral("&Move"),
               {actViewMoveLeft, actViewMoveRight, actViewMoveUp, actViewMoveDown});
    menuButton(zoom, "dxmChartZoomType", QStringLiteral("Zoom Type"), FForm->actZoomType);

    // The heart page's axis limits and the Moxy chart's autoscale.
    hv::RibbonGroup *heartAxes = FForm->tabContextHeart->addGroup(QStringLiteral("Axis"));
    // One editor per axis limit of the heart page, each allowing −10000 to 100000. Changes made
    // while FSyncing is set are ignored, so SyncHeartAxisCommands can fill them without calling
    // SetHeartAxis.
    struct TSpin { QSpinBox **spin; const char *name, *caption, *hint; bool left, max; };
    const TSpin spins[4] = {{&spnHeartLeftMax, "spnHeartLeftMax", "Max", "Left Axis Maximum", true, true},
                            {&spnHeartLeftMin, "spnHeartLeftMin", "Min", "Left Axis Minimum", true, false},
                            {&spnHeartRightMax, "spnHeartRightMax", "Max", "Right Axis Maximum", false, true},
                            {&spnHeartRightMin, "spnHeartRightMin", "Min", "Right Axis Minimum", false, false}};
    for (const TSpin &s : spins) {
        auto *spin = new hv::WholeNumberEdit(heartAxes);
        spin->setObjectName(QString::fromLatin1(s.name));
        spin->setRange(-10000, 100000);
        spin->setToolTip(QString::fromLatin1(s.hint));
        connect(spin, &QSpinBox::valueChanged, this, [this, left = s.left, max = s.max](int AValue) {
            if (!FSyncing)
                SetHeartAxis(left, max, AValue);
        });
        heartAxes->addWidget(spin, QString::fromLatin1(s.caption));
        *s.spin = spin;
    }
    // Four hidden switches. Their order, heart left, heart right, power left, power right, matches
    // the indexes SyncHeartAxisCommands checks.
    const char *const autoscaleNames[4] = {"dxmMoxyHeartLeftAutoscale", "dxmMoxyHeartRightAutoscale",
                                           "dxmMoxyPowerLeftAutoscale", "dxmMoxyPowerRightAutoscale"};
    for (int i = 0; i < 4; ++i) {
        QAction *a = action(autoscaleNames[i], QStringLiteral("Autoscale"), true);
        a->setVisible(false);
        // The Moxy chart is looked up each time the switch fires; if the table has none, nothing
        // happens.
        connect(a, &QAction::triggered, this, [i](bool AOn) {
            THeartChart *moxy = DeviceCharts().at(hcMoxy);
            if (!moxy)
                return;
            switch (i) {
            case 0: moxy->SetHeartAutoscaleLeftAxis(AOn); break;
            case 1: moxy->SetHeartAutoscaleRightAxis(AOn); break;
            case 2: moxy->SetPowerAutoscaleLeftAxis(AOn); break;
            default: moxy->SetPowerAutoscaleRightAxis(AOn); break;
            }
        });
        actMoxyAutoscale << a;
    }

    // The period buttons: the start date becomes today, or a custom range is asked for.
    for (int i = 0; i < FForm->actChartPeriod.size(); ++i) {
        QAction *a = FForm->actChartPeriod.at(i);
        // Only the period actions' connections to the window are removed, so PeriodButtonClick
        // replaces the window's handler for button i.
        disconnect(a, &QAction::triggered, FForm, nullptr);
        connect(a, &QAction::triggered, this, [this, i] { PeriodButtonClick(i); });
    }
}

// The status bar's zoom control reads "−", slider, "+", level menu. The buttons and their
// shortcuts move the slider by 10 %, clamped to 100–500. The menu jumps to a fixed level.
void TChartPage::BuildZoomBar() {
    QStatusBar *bar = FForm->stbMain;
    auto *out = new QToolButton(bar);
    auto *in = new QToolButton(bar);
    actZoomBarOut = new QAction(QStringLiteral("Zoom Out"), FForm);
    actZoomBarOut->setObjectName(QStringLiteral("actZoomBarOut"));
    actZoomBarOut->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    actZoomBarIn = new QAction(QStringLiteral("Zoom In"), FForm);
    actZoomBarIn->setObjectName(QStringLiteral("actZoomBarIn"));
    actZoomBarIn->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    for (QAction *a : {actZoomBarOut, actZoomBarIn}) {
        a->setShortcutContext(Qt::WindowShortcut);
        FForm->addAction(a);
    }
    connect(actZoomBarIn, &QAction::triggered, this, [this] { ZoomBarStep(kZoomTick); });
    connect(actZoomBarOut, &QAction::triggered, this, [this] { ZoomBarStep(-kZoomTick); });
    out->setDefaultAction(actZoomBarOut);
    out->setText(QStringLiteral("-"));
    in->setDefaultAction(actZoomBarIn);
    in->setText(QStringLiteral("+"));
    out->setAutoRaise(true);
    in->setAutoRaise(true);

    dxmZoomBar = new QSlider(Qt::Horizontal, bar);
    dxmZoomBar->setObjectName(QStringLiteral("dxmZoomBar"));
    dxmZoomBar->setRange(kZoomMin, kZoomMax);
    dxmZoomBar->setPageStep(10);
    dxmZoomBar->setSingleStep(kZoomTick);
    dxmZoomBar->setTickInterval(kZoomTick);
    dxmZoomBar->setTickPosition(QSlider::NoTicks);
    dxmZoomBar->setValue(kZoomMin);
    dxmZoomBar->setFixedWidth(120);
    dxmZoomBar->setToolTip(QStringLiteral("Zoom"));
    // Every change to the slider's value zooms all charts. Code that sets the value itself blocks
    // this signal first and calls ZoomAllCharts directly, so the zoom is applied once.
    connect(dxmZoomBar, &QSlider::valueChanged, this, &TChartPage::ZoomAllCharts);

    dxmZoomBarLevel = new QToolButton(bar);
    dxmZoomBarLevel->setObjectName(QStringLiteral("dxmZoomBarLevel"));
    dxmZoomBarLevel->setToolTip(QStringLiteral("Zoom Level"));
    dxmZoomBarLevel->setText(QStringLiteral("100%"));
    dxmZoomBarLevel->setPopupMode(QToolButton::InstantPopup);
    dxmZoomBarLevel->setAutoRaise(true);
    auto *levels = new QMenu(dxmZoomBarLevel);
    for (int level : {100, 125, 150, 200, 250, 300, 400, 500}) {
        QAction *a = levels->addAction(QString::number(level) + QLatin1Char('%'));
        a->setData(level);
        // The slider is moved silently, then every chart is zoomed to the chosen level once.
        connect(a, &QAction::triggered, this, [this, level] {
            {
                const QSignalBlocker block(dxmZoomBar);
                dxmZoomBar->setValue(level);
            }
            ZoomAllCharts(level);
        });
        dxmZoomLevels << a;
    }
    dxmZoomBarLevel->setMenu(levels);
    for (QWidget *w : std::initializer_list<QWidget *>{out, dxmZoomBar, in, dxmZoomBarLevel})
        bar->addPermanentWidget(w);
}

// Builds the summary chart's right-click menu. It shares the move, distance and export actions
// made elsewhere, so their check and enabled states are the same everywhere.
void TChartPage::BuildContextMenu() {
    popCharts = new QMenu(this);
    popCharts->setObjectName(QStringLiteral("popCharts"));
    dxmAddNote = popCharts->addAction(QStringLiteral("&Add Note"));
    dxmEditNote = popCharts->addAction(QStringLiteral("&Edit Note"));
    dxmRemoveNote = popCharts->addAction(QStringLiteral("&Remove Note"));
    popCharts->addSeparator();
    // The custom views' commands are the window's, when it has them.
    dxmAddToViews = popCharts->addAction(QStringLiteral("A&dd to Custom Views"), this, [this] {
        if (QAction *a = FForm->findChild<QAction *>(QStringLiteral("actFavouritesAdd")))
            a->trigger();
    });
    dxmDeleteFromViews = popCharts->addAction(QStringLiteral("De&lete from Custom Views"), this, [this] {
        if (QAction *a = FForm->findChild<QAction *>(QStringLiteral("actFavouritesDelete")))
            a->trigger();
    });
    popCharts->addSeparator();
    QMenu *move = popCharts->addMenu(QStringLiteral("&Move"));
    for (QAction *a : {actViewMoveLeft, actViewMoveRight, actViewMoveUp, actViewMoveDown})
        move->addAction(a);
    popCharts->addAction(QStringLiteral("Re&store Size and Position"), this, &TChartPage::RestoreCharts);
    QMenu *distance = popCharts->addMenu(QStringLiteral("Display Dis&tance as"));
    for (QAction *a : dxmDistance)
        distance->addAction(a);
    QMenu *exportMenu = popCharts->addMenu(QStringLiteral("E&xport"));
    for (QAction *a : {FForm->actExportBitmap, FForm->actExportMetafile, FForm->actExportJPEG})
        exportMenu->addAction(a);
    // The enabled and visible states are worked out just before the menu shows.
    connect(popCharts, &QMenu::aboutToShow, this, &TChartPage::popChartsPopup);
    // Only the summary chart opens this menu here, at the clicked point in screen coordinates.
    chtSummary->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chtSummary, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { popCharts->popup(chtSummary->mapToGlobal(APos)); });
}

// Note commands show only on the heart page. Their enabled state comes from the first visible
// device chart, in the order Garmin, Polar, Suunto, Moxy. With none visible, they are all
// disabled.
void TChartPage::popChartsPopup() {
    const THVActivePage page = FForm->ActivePage();
    const bool heart = page == apHeart;
    THeartChart *notes = nullptr;
    if (heart) {
        const QList<THeartChart *> charts = DeviceCharts();
        for (int i : {hcGarmin, hcPolar, hcSuunto, hcMoxy})
            if (charts.at(i) && charts.at(i)->isVisible()) {
                notes = charts.at(i);
                break;
            }
    }
    for (QAction *a : {dxmAddNote, dxmEditNote, dxmRemoveNote})
        a->setVisible(heart);
    dxmAddNote->setEnabled(notes && notes->AllowCommentAddition());
    dxmEditNote->setEnabled(notes && notes->AllowCommentEditing());
    dxmRemoveNote->setEnabled(notes && notes->AllowCommentRemoval());
    // Custom-view commands work only on the log and chart pages, and only if the window has the
    // matching action.
    const bool views = page == apLog || page == apChart;
    dxmAddToViews->setEnabled(views && FForm->findChild<QAction *>(QStringLiteral("actFavouritesAdd")));
    dxmDeleteFromViews->setEnabled(views && FForm->findChild<QAction *>(QStringLiteral("actFavouritesDelete")));
}

// The commands follow the chart's settings.
void TChartPage::SyncCommands() {
    // While FSyncing is set, the handlers that check it (series style and axis range) ignore the
    // changes made here. Check blocks the actions' own signals.
    FSyncing = true;
    THVGraph &c = *chtSummary;
    Check(actChart3D, c.Aspect.View3D);
    Check(actStackSide, c.Stacked() == ssSide);
    Check(actStackBehind, c.Stacked() == ssBehind);
    // Any stack style other than side or behind checks "Stack Above".
    Check(actStackAbove, c.Stacked() != ssSide && c.Stacked() != ssBehind);
    Check(dxmChartTitleShow, c.Title.Visible);
    {
        const QSignalBlocker block(dxmChartTitle);
        dxmChartTitle->setText(c.Title.Text.join(QLatin1Char(' ')).trimmed());
    }
    Check(actShowLegend, c.Legend.Visible);
    Check(dxmChartLegend, c.Legend.Visible);
    // Only indexes 0–3 have a check to set, so an out-of-range style leaves the previous check.
    if (c.StyleLeftIndex >= 0 && c.StyleLeftIndex < 4)
        Check(actChartLeftStyle.at(c.StyleLeftIndex), true);
    if (c.StyleRightIndex >= 0 && c.StyleRightIndex < 4)
        Check(actChartRightStyle.at(c.StyleRightIndex), true);
    Check(actShowValues, c.ShowValues());
    Check(dxmChartValues, c.ShowValues());
    Check(dxmChartAxes, c.ShowAxisGrid());
    Check(dxmChartColour, c.ChartColour);
    Check(dxmChartZeroValues, c.ZeroValues);
    Check(dxmLeftAutoscale, c.LeftScaleAuto());
    Check(dxmRightAutoscale, c.RightScaleAuto());
    spnLeftRange->setValue(c.LeftScaleMax());
    spnRightRange->setValue(c.RightScaleMax());
    spnLeftRange->setEnabled(!c.LeftScaleAuto());
    spnRightRange->setEnabled(!c.RightScaleAuto());
    {
        // Blocked so that setting the list does not re-enter SetDistanceConversion.
        const QSignalBlocker block(dxmChartDistance);
        dxmChartDistance->setCurrentIndex(int(c.DistanceConversion));
    }
    // Only the upper bound is tested before indexing the distance actions.
    if (int(c.DistanceConversion) < dxmDistance.size())
        Check(dxmDistance.at(int(c.DistanceConversion)), true);
    // Rotation commands are enabled only when the 3D view is not orthogonal.
    const bool free = !c.Aspect.Orthogonal;
    Check(actAllowRotate, free);
    for (QAction *a : actRotate)
        a->setEnabled(free);
    FSyncing = false;
}

// The editors show the Polar chart's limits only. SetHeartAxis writes to seven charts, so the
// other charts' limits are not read back. The Moxy switches follow the Moxy chart, when there is
// one.
void TChartPage::SyncHeartAxisCommands() {
    const QList<THeartChart *> charts = DeviceCharts();
    FSyncing = true;
    if (THeartChart *polar = charts.at(hcPolar)) {
        spnHeartLeftMax->setValue(polar->HeartAxisLeftMax());
        spnHeartLeftMin->setValue(polar->HeartAxisLeftMin());
        spnHeartRightMax->setValue(polar->HeartAxisRightMax());
        spnHeartRightMin->setValue(polar->HeartAxisRightMin());
    }
    if (THeartChart *moxy = charts.at(hcMoxy)) {
        Check(actMoxyAutoscale.at(0), moxy->HeartAutoscaleLeftAxis());
        Check(actMoxyAutoscale.at(1), moxy->HeartAutoscaleRightAxis());
        Check(actMoxyAutoscale.at(2), moxy->PowerAutoscaleLeftAxis());
        Check(actMoxyAutoscale.at(3), moxy->PowerAutoscaleRightAxis());
    }
    FSyncing = false;
}

// ---- zoom and position ----------------------------------------------------------------------------

void TChartPage::ZoomAllCharts(int APercent) {
    // The summary chart takes the percentage itself. Each device chart is zoomed from its full
    // view by ZoomDevicePercent, so all charts match the level label.
    chtSummary->Zoom(APercent);
    ForCharts([APercent](THeartChart &c) { ZoomDevicePercent(c, APercent); });
    dxmZoomBarLevel->setText(QString::number(APercent) + QLatin1Char('%'));
}

// Moves the slider back to 100 % without zooming, since RestoreCharts has already undone every
// chart's zoom.
void TChartPage::ResetZoomBar() {
    {
        const QSignalBlocker block(dxmZoomBar);
        dxmZoomBar->setValue(kZoomMin);
    }
    dxmZoomBarLevel->setText(QStringLiteral("100%"));
}

void TChartPage::ZoomBarStep(int ADelta) {
    // Clamped, so at 500 % another step in stays at 500 and re-applies that zoom; at 100 % a step
    // out stays at 100 and shows the full view.
    const int value = std::clamp(dxmZoomBar->value() + ADelta, kZoomMin, kZoomMax);
    {
        const QSignalBlocker block(dxmZoomBar);
        dxmZoomBar->setValue(value);
    }
    ZoomAllCharts(value);
}

void TChartPage::RestoreCharts() {
    chtSummary->Restore();
    ForCharts([](THeartChart &c) { c.UndoZoom(); });
    ResetZoomBar();
}

// The summary chart moves one way only, horizontal first. Each device chart's view shifts by kStep
// pixels times each of ADx and ADy.
void TChartPage::MoveCharts(int ADx, int ADy) {
    if (ADx < 0) chtSummary->MoveLeft();
    else if (ADx > 0) chtSummary->MoveRight();
    else if (ADy < 0) chtSummary->MoveUp();
    else if (ADy > 0) chtSummary->MoveDown();
    ForCharts([ADx, ADy](THeartChart &c) { ZoomToRect(c, ADx * kStep, ADy * kStep, ADx * kStep, ADy * kStep); });
}

void TChartPage::ZoomCharts(bool AIn) {
    AIn ? chtSummary->ZoomIn() : chtSummary->ZoomOut();
    ForCharts([AIn](THeartChart &c) {
        // A vertical-only zoom leaves the sides (h = 0) and a horizontal-only zoom the top and
        // bottom (v = 0). Zooming in pulls the zoomed edges in by 20 pixels and zooming out pushes
        // them out.
        const int h = c.ZoomType() == ztVertical ? 0 : kStep, v = c.ZoomType() == ztHorizontal ? 0 : kStep;
        AIn ? ZoomToRect(c, h, v, -h, -v) : ZoomToRect(c, -h, -v, h, v);
    });
}

// Index 1 is horizontal, 2 is vertical and anything else is both.
void TChartPage::SetZoomType(int AType) {
    const TZoomType type = AType == 1 ? ztHorizontal : AType == 2 ? ztVertical : ztBoth;
    chtSummary->ZoomType = type;
    // The cast reaches hv::ChartModel's Zoom settings, because on chtSummary the name Zoom is also
    // the percentage call used by ZoomAllCharts.
    static_cast<hv::ChartModel *>(chtSummary)->Zoom.Direction = DirectionOf(type);
    ForCharts([type](THeartChart &c) { c.SetZoomType(type); });
}

// ---- styles, 3D and display --------------------------------------------------------------------------

void TChartPage::SetSeriesStyle(bool ALeft, int AStyleIndex) {
    // Ignored while syncing and for the hidden pie style (4) or any index outside 0–3.
    if (FSyncing || AStyleIndex < 0 || AStyleIndex > 3)
        return;
    (ALeft ? chtSummary->StyleLeftIndex : chtSummary->StyleRightIndex) = AStyleIndex;
    {
        const QSignalBlocker block(ALeft ? dxmChartLeftStyle : dxmChartRightStyle);
        (ALeft ? dxmChartLeftStyle : dxmChartRightStyle)->setCurrentIndex(AStyleIndex);
    }
    // The list is set silently, then the index is stored in summary slot 3 or 4, as a user choice
    // in the list would store it.
    FForm->SetSummaryChartValue(ALeft ? 3 : 4, AStyleIndex);
    // The zoom is reset and the series are rebuilt from the four "Current View" lists' texts in
    // the new style. The stack style is then applied to the new series.
    chtSummary->Restore();
    BuildSummaryChart(cbxChartPeriod->currentText(), cbxChartGroup->currentText(), cbxChartShow->currentText(),
                      cbxChartViewRight->currentText());
    chtSummary->StackIt();
}

void TChartPage::SetStackStyle(int AStyle) { chtSummary->SetStacked(TStackStyle(AStyle)); }

// Commands 0–7 as built in BuildCommands. Reset sets rotation and elevation to 360, and every
// command above 6 resets the tilt.
void TChartPage::Rotate(int ACommand) {
    hv::ChartModel::AspectSettings &a = chtSummary->Aspect;
    switch (ACommand) {
    case 0: ++a.Rotation; break;
    case 1: --a.Rotation; break;
    case 2: --a.Elevation; break;
    case 3: ++a.Elevation; break;
    case 4: a.Rotation = 360; a.Elevation = 360; break;
    case 5: ++a.Tilt; break;
    case 6: --a.Tilt; break;
    default: a.Tilt = 0; break;
    }
    chtSummary->Invalidate();
}

void TChartPage::AllowRotateClick() {
    hv::ChartModel::AspectSettings &a = chtSummary->Aspect;
    a.Orthogonal = !a.Orthogonal;
    // Switching between orthogonal and free 3D also sets the perspective: 15 when orthogonal, 90
    // when free.
    a.Perspective = a.Orthogonal ? 15 : 90;
    for (QAction *r : actRotate)
        r->setEnabled(!a.Orthogonal);
    Check(actAllowRotate, !a.Orthogonal);
    chtSummary->Invalidate();
}

void TChartPage::SetDistanceConversion(int AIndex) {
    // Indexes outside the conversion range, such as −1 from a list with no selection, are ignored.
    if (AIndex < int(dcDefault) || AIndex > int(dcYard))
        return;
    chtSummary->DistanceConversion = TDistanceConversion(AIndex);
    // The commands are synced before the rebuild, so the list and menu show the new conversion.
    SyncCommands();
    RefreshSummaryChart();
}

void TChartPage::SetAutoscale(bool ALeft, bool AOn) {
    ALeft ? chtSummary->SetLeftScaleAuto(AOn) : chtSummary->SetRightScaleAuto(AOn);
    (ALeft ? spnLeftRange : spnRightRange)->setEnabled(!AOn);
}

void TChartPage::SetShowLegend(bool AShow, bool AChartPage, bool AHeartPage) {
    if (AChartPage) {
        chtSummary->Legend.Visible = AShow;
        chtSummary->Invalidate();
    }
    if (AHeartPage)
        ForCharts([AShow](THeartChart &c) {
            c.Legend.Visible = AShow;
            c.Invalidate();
        });
    // Both legend checks follow the summary chart, even when only the device charts changed.
    Check(dxmChartLegend, chtSummary->Legend.Visible);
    Check(actShowLegend, chtSummary->Legend.Visible);
}

void TChartPage::SetShowAxisGrid(bool AShow, bool ARepaintDeviceCharts) {
    chtSummary->SetShowAxisGrid(AShow);
    chtSummary->Invalidate();
    if (ARepaintDeviceCharts) {
        ForCharts([AShow](THeartChart &c) { c.SetHeartShowAxisGrid(AShow); });
    } else {
        // The devices' own flag only; they show it when they next draw.
        ForCharts([AShow](THeartChart &c) { c.SetAxisGridVisible(AShow); });
    }
    Check(dxmChartAxes, AShow);
    Check(actShowAxisGrid, AShow);
}

void TChartPage::SetChartTitle(const QString &AText) {
    // The text becomes a one-line title. A hidden title is shown, and its switch is checked
    // without running its handler.
    chtSummary->Title.Text = QStringList{AText};
    if (!chtSummary->Title.Visible) {
        chtSummary->Title.Visible = true;
        Check(dxmChartTitleShow, true);
    }
    chtSummary->Invalidate();
}

void TChartPage::SetHeartAxis(bool ALeft, bool AMax, int AValue) {
    const QList<THeartChart *> charts = DeviceCharts();
    // Seven device charts get the limit; the Moxy chart is not among them. Missing charts are
    // skipped.
    for (int i : {hcPolar, hcPowerTap, hciBike, hcTacx, hcCompuTrainer, hcGarmin, hcSuunto}) {
        THeartChart *c = charts.at(i);
        if (!c)
            continue;
        if (ALeft)
            AMax ? c->SetHeartAxisLeftMax(AValue) : c->SetHeartAxisLeftMin(AValue);
        else
            AMax ? c->SetHeartAxisRightMax(AValue) : c->SetHeartAxisRightMin(AValue);
    }
}

// ---- pictures ----------------------------------------------------------------------------------------------

void TChartPage::ExportPicture(int AKind) {
    // Nothing is exported while the period list has no selection.
    if (cbxChartPeriod->currentIndex() < 0)
        return;
    // Kind 0 is a bitmap, 1 a metafile, and any other kind a JPEG.
    switch (AKind) {
    case 0: chtSummary->ExportToBitmap(); break;
    case 1: chtSummary->ExportToMetaFile(); break;
    default: chtSummary->ExportToJPEG(); break;
    }
    const TMainPageHooks &h = TfrmMain::Hooks();
    // The last export is emailed only when both hooks are set and ExportInEmail returns true.
    if (h.ExportInEmail && h.ExportInEmail() && h.EmailLastExport)
        h.EmailLastExport(QString());
}
