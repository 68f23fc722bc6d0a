// The heart page's route map (our own page with Leaflet in the embedded browser) and the
// Google Earth export of the recording shown.
#include "mainwindow/Form_Main_Heart.h"

#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HVGarminChart.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>

namespace {

// A small globe with its meridian and parallels.
QIcon GlobeIcon() {
    // Draws on a 16x16 transparent pixmap. The outer circle is filled, then the brush is cleared
    // so that the inner ellipse (the meridian) and the three horizontal lines are drawn as
    // outlines only.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF globe(1.5, 1.5, 13, 13);
    p.setPen(QPen(QColor(0x1E, 0x5A, 0x9C), 1));
    p.setBrush(QColor(0x9C, 0xCC, 0xF0));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
    return QIcon(pixmap);
}

} // namespace

namespace {

// Registry path from which MapTileAddress reads its setting. kDefaultTiles is passed as the
// fallback value.
const QString kMakerKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Maker");
const QString kDefaultTiles = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
// Attribution text sent with the tiles. It is sent only when a tile address is actually in use.
const QString kTileAttribution = QStringLiteral("&copy; OpenStreetMap contributors");

// JavaScript string literal of a text (JSON quoting).
QString ScriptString(const QString &AText) {
    // Wrapping the text in a one-element JSON array lets QJsonDocument do the quoting and
    // escaping. The compact output is ["..."], so for the text a"b you get ["a\"b"], and mid(1,
    // size-2) strips the brackets to leave the quoted literal "a\"b".
    const QByteArray json = QJsonDocument(QJsonArray{AText}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

// Path of the route page shipped with the program. BuildRouteMap navigates the embedded browser to
// it only once.
QString THeartPage::RouteMapPage() { return hv::shippedFile(QStringLiteral("resources/map/route.html")); }

QString THeartPage::MapTileAddress() {
    // Trimming lets a value with stray spaces still parse as a URL.
    const QString address = RegReadString(kMakerKey, QStringLiteral("MapTileAddress"), kDefaultTiles).trimmed();
    // Only web addresses: anything else would let the setting make the page read local files.
    const QUrl url(address);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty())
        return address;
    // An empty result means no tile address. MapPageLoadFinished then sends an empty address and
    // an empty attribution to the page.
    return QString();
}

QList<QPointF> THeartPage::RoutePoints(const QStringList &ALines) {
    // Two plain decimals with "." (as the heart-data file writes them), within range.
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QList<QPointF> points;
    for (const QString &line : ALines) {
        // The line is split at the first comma only. "1,2,3" gives a longitude of "2,3", which the
        // pattern rejects, so that line is dropped.
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString lat = line.left(comma).trimmed(), lng = line.mid(comma + 1).trimmed();
        if (!number.match(lat).hasMatch() || !number.match(lng).hasMatch())
            continue;
        // Latitude goes into y and longitude into x. DrawRoute swaps them back into [lat, lng]
        // pairs for the page.
        const double y = lat.toDouble(), x = lng.toDouble();
        // An out-of-range line such as "95,10" is skipped on its own rather than failing the whole
        // list.
        if (y < -90 || y > 90 || x < -180 || x > 180)
            continue;
        points << QPointF(x, y);
    }
    return points;
}

void THeartPage::BuildMap() {
    // The browser starts hidden inside the stacked layout. btnGarminMapViewClick brings it
    // forward, and HideMapBrowser restores the previous widget.
    webGarmin = new THVWebBrowser(pnlHeart);
    webGarmin->setObjectName(QStringLiteral("webGarmin"));
    webGarmin->setVisible(false);
    FStack->addWidget(webGarmin);
    // Every load of the page ends in MapPageLoadFinished, which decides whether the map has become
    // ready.
    connect(webGarmin, &QWebEngineView::loadFinished, this, &THeartPage::MapPageLoadFinished);

    // Google Earth: the export, the route options and the options page.
    auto action = [this](const char *AName, const QString &ACaption, bool ACheckable = false) {
        return NewCommand(AName, ACaption, ACheckable);
    };
    dxmHeartGPSView = action("dxmHeartGPSView", QStringLiteral("Google Earth"));
    connect(dxmHeartGPSView, &QAction::triggered, this, &THeartPage::dxmHeartViewGPSClick);
    dxmGoogleEarthExport = action("dxmGoogleEarthExport", QStringLiteral("&Export to Google Earth"));
    connect(dxmGoogleEarthExport, &QAction::triggered, this, &THeartPage::dxmHeartViewGPSClick);
    dxmGoogleEarthOptions = action("dxmGoogleEarthOptions", QStringLiteral("&Google Earth Export Options"));
    connect(dxmGoogleEarthOptions, &QAction::triggered, this, &THeartPage::dxmGoogleEarthOptionsClick);
    popGoogleEarth = new QMenu(FForm);
    popGoogleEarth->setObjectName(QStringLiteral("popGoogleEarth"));
    popGoogleEarth->addAction(dxmGoogleEarthExport);
    // Each array index is the stored option value: colours 0..2 and heights 0..5. These are the
    // same ranges SetRouteOptions clamps to and the values dxmHeartViewGPSClick casts to the route
    // enums.
    const char *const colours[3] = {"&Default", "&Heart Rate Training Zones", "&Power Training Zones"};
    const char *const heights[6] = {"&Default", "&Speed", "&Altitude", "&Cadence", "&Heart", "&Power"};
    QMenu *colourMenu = popGoogleEarth->addMenu(QStringLiteral("&Route Colour"));
    QMenu *heightMenu = popGoogleEarth->addMenu(QStringLiteral("Route &Height"));
    // The action groups make each submenu exclusive, so checking one entry unchecks the others in
    // that group.
    auto *colourGroup = new QActionGroup(this), *heightGroup = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        QAction *a = action("dxmRouteColourOption", QString::fromLatin1(colours[i]), true);
        // The index suffix gives each entry a distinct object name, such as dxmRouteColourOption0
        // to dxmRouteColourOption2.
        a->setObjectName(a->objectName() + QString::number(i));
        a->setData(i);
        colourGroup->addAction(a);
        colourMenu->addAction(a);
        // A colour choice keeps the window's current height, and a height choice below keeps its
        // current colour.
        connect(a, &QAction::triggered, this, [this, i] { SetRouteOptions(i, FForm->GERouteHeight()); });
        // List order equals the option index, so SetRouteOptions can check an entry with
        // at(index).
        dxmRouteColourOptions << a;
    }
    for (int i = 0; i < 6; ++i) {
        QAction *a = action("dxmRouteHeightOption", QString::fromLatin1(heights[i]), true);
        a->setObjectName(a->objectName() + QString::number(i));
        a->setData(i);
        heightGroup->addAction(a);
        heightMenu->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SetRouteOptions(FForm->GERouteColour(), i); });
        dxmRouteHeightOptions << a;
    }
    popGoogleEarth->addSeparator();
    popGoogleEarth->addAction(dxmGoogleEarthOptions);
    dxmHeartGPSView->setMenu(popGoogleEarth);
    // The first entries are shown checked until SetRouteOptions checks others.
    dxmRouteColourOptions.first()->setChecked(true);
    dxmRouteHeightOptions.first()->setChecked(true);
    if (hv::RibbonTab *tab = FForm->tabContextHeart) {
        // In MenuButtonPopup mode, a click runs the export and the arrow opens popGoogleEarth.
        QToolButton *button = tab->addGroup(QStringLiteral("Google Earth"))->addLargeButton(dxmHeartGPSView);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The small button on the Garmin chart.
    if (THeartChart *garmin = FCharts[hcGarmin]) {
        // The button is created only when the chart exists, so btnGoogleEarth may remain unset. As
        // a child of the chart, move(4, 4) places it at the chart's top-left corner.
        btnGoogleEarth = new QToolButton(garmin);
        btnGoogleEarth->setObjectName(QStringLiteral("btnGoogleEarth"));
        // A globe, not letters: the button sits on the chart, where a caption reads as a label.
        btnGoogleEarth->setText(QStringLiteral("Google Earth"));
        btnGoogleEarth->setIcon(GlobeIcon());
        btnGoogleEarth->setToolButtonStyle(Qt::ToolButtonIconOnly);
        btnGoogleEarth->setToolTip(QStringLiteral("Export to Google Earth"));
        btnGoogleEarth->setStatusTip(QStringLiteral("Export to Google Earth"));
        btnGoogleEarth->setAutoRaise(true);
        btnGoogleEarth->move(4, 4);
        connect(btnGoogleEarth, &QToolButton::clicked, this, &THeartPage::btnGoogleEarthClick);
    }
}

void THeartPage::SetRouteOptions(int AColour, int AHeight) {
    // Clamping keeps at() within both lists: a stored height of 9 becomes 5, and -1 becomes 0.
    AColour = std::clamp(AColour, 0, 2);
    AHeight = std::clamp(AHeight, 0, 5);
    // Written back to the window, which stores them when it closes.
    FForm->SetGERouteOptions(AColour, AHeight);
    dxmRouteColourOptions.at(AColour)->setChecked(true);
    dxmRouteHeightOptions.at(AHeight)->setChecked(true);
}

// Opens the same menu as the ribbon arrow, placed at the mouse position.
void THeartPage::btnGoogleEarthClick() { popGoogleEarth->popup(QCursor::pos()); }

void THeartPage::dxmGoogleEarthOptionsClick() { FForm->ShowOptionsPage(16); }

void THeartPage::dxmHeartViewGPSClick() {
    THVGarminChart *garmin = chtGarmin();
    TExerciseTables *t = FForm->Tables();
    const int row = CurrentRow();
    // Without a chart or a current row, nothing is exported.
    if (!garmin || row < 0)
        return;
    hv::DataSet *heart = t->cdsHeart;
    TDateTime when = 0;
    const QVariant value = heart->ValueAt(row, t->dsPomvexDateTime->Index());
    bool ok = false;
    // A date that does not read as a number is exported as 0 rather than a partial value.
    when = value.toDouble(&ok);
    if (!ok)
        when = 0;
    // The program is looked for by the chart itself: the user's program when it exists,
    // else the desktop's handler of KML files.
    garmin->ExportToGoogleEarth(heart->ValueAt(row, t->cdsMasterheartfile->Index()).toString(),
                                heart->ValueAt(row, t->dsPomvexSport->Index()).toString(),
                                heart->ValueAt(row, t->dsPomvexPerson->Index()).toString(), when,
                                TRouteType(FForm->GERouteColour()), TRouteExtrudeType(FForm->GERouteHeight()), true);
}

// ---- the map ------------------------------------------------------------------------------------

void THeartPage::HideMapBrowser() {
    if (!webGarmin)
        return;
    webGarmin->setVisible(false);
    // Lowering the browser and making FVisible current brings the previously shown widget back. If
    // FVisible is unset, the stack stays as it is.
    webGarmin->lower();
    if (FVisible)
        FStack->setCurrentWidget(FVisible);
}

bool THeartPage::MapOnScreen() const {
    // True only while the browser is shown and the heart page is the window's active page.
    return webGarmin && webGarmin->isVisible() && FForm->ActivePage() == apHeart;
}

void THeartPage::btnGarminMapViewClick() {
    // The browser is shown before the connection check, so it stays on screen even when the
    // message appears and no map is built.
    webGarmin->setVisible(true);
    FStack->setCurrentWidget(webGarmin);
    webGarmin->raise();
    EnableZoomControls(false);
    if (!IsInternetConnected()) {
        MessageDlg(QStringLiteral("Map view requires an internet connection.  Please connect to the internet and try "
                                  "again."),
                   mtInformation, mbOK);
        return;
    }
    // The map is rebuilt only when the recording changed or the page has not finished loading.
    // Otherwise the route already drawn is kept.
    if (FMapHasChanged || !FMapLoaded) {
        BuildRouteMap();
        FMapHasChanged = false;
    }
}

void THeartPage::BuildRouteMap(bool AQuiet) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FForm->StatusText(QStringLiteral("Building Map Data.  Please wait..."));
    // The destructor resets the progress bar, clears the status text and restores the cursor on
    // every return, including the early one when there is no GPS data.
    struct TRestore {
        THeartPage *page;
        ~TRestore() {
            page->Form()->dxmStatusProgress->setValue(0);
            page->Form()->StatusText(QString());
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    // The page is loaded once; the route is drawn when it says it is ready.
    if (!FMapLoaded && !FMapRequested && !FMapFailed) {
        // FMapRequested prevents a second navigation while one is pending. FMapFailed prevents any
        // further navigation once a failure has been reported.
        FMapRequested = true;
        webGarmin->navigate(RouteMapPage());
    }
    // Drops any route still waiting from an earlier call, so only the current recording is drawn.
    FPendingRoute.clear();
    if (FMapLoaded)
        webGarmin->page()->runJavaScript(QStringLiteral("routeMap.clearRoute();"));
    const int row = CurrentRow();
    THVGarminChart *garmin = chtGarmin();
    QStringList lines;
    if (garmin && row >= 0)
        lines = garmin->GetLatLng(
            FForm->Tables()->cdsHeart->ValueAt(row, FForm->Tables()->cdsMasterheartfile->Index()).toString());
    // Joining the lines tests whether all of them are empty; for example, {"", ""} counts as no
    // data.
    if (lines.join(QString()).isEmpty()) {
        if (!AQuiet)
            MessageDlg(QStringLiteral("There is no GPS data to add to the map."), mtInformation, mbOK);
        return;
    }
    QProgressBar *progress = FForm->dxmStatusProgress;
    progress->setRange(0, int(lines.size()));
    progress->setValue(0);
    // Positions reach the page only as numbers; a line that is no position is left out.
    QList<QPointF> points;
    for (const QString &line : std::as_const(lines)) {
        // Each line is parsed on its own so the progress bar can advance one step per line.
        points << RoutePoints({line});
        progress->setValue(progress->value() + 1);
    }
    // If the page is not ready yet, the points wait in FPendingRoute until MapPageLoadFinished
    // calls DrawRoute.
    FPendingRoute = points;
    if (FMapLoaded)
        DrawRoute();
}

void THeartPage::DrawRoute() {
    // Happens when every line was rejected. The map stays cleared and no message is shown.
    if (FPendingRoute.isEmpty())
        return;
    QJsonArray points;
    for (const QPointF &p : std::as_const(FPendingRoute))
        points.append(QJsonArray{p.y(), p.x()});
    // Cleared before sending, so a second call does not draw the same route again.
    FPendingRoute.clear();
    webGarmin->page()->runJavaScript(QStringLiteral("routeMap.draw(%1);")
                                         .arg(QString::fromUtf8(QJsonDocument(points).toJson(QJsonDocument::Compact))));
}

void THeartPage::MapPageLoadFinished(bool AOk) {
    // Ignores loads that arrive after the map is ready, and loads not started by BuildRouteMap.
    if (FMapLoaded || !FMapRequested)
        return;
    if (!AOk) {
        // FMapFailed makes the warning appear once and also stops BuildRouteMap from navigating
        // again.
        FMapRequested = false;
        if (!FMapFailed) {
            FMapFailed = true;
            MessageDlg(QStringLiteral("The route map could not be loaded."), mtWarning, mbOK);
        }
        Q_EMIT mapPageLoaded(false);
        return;
    }
    // The page is ours, but Leaflet comes from the system: without it there is no map.
    const QString tiles = MapTileAddress();
    webGarmin->page()->runJavaScript(
        QStringLiteral("if (routeState.ready) routeMap.setTiles(%1, %2); routeState.ready;")
            .arg(ScriptString(tiles), ScriptString(tiles.isEmpty() ? QString() : kTileAttribution)),
        [this](const QVariant &AReady) {
            // The callback runs later, asynchronously. FClosing stops it from touching state or
            // showing dialogs while the page is closing.
            if (FClosing)
                return;
            FMapRequested = false;
            if (!AReady.toBool()) {
                if (!FMapFailed) {
                    FMapFailed = true;
                    MessageDlg(QStringLiteral("The route map could not be loaded: its map library (Leaflet) is not "
                                              "installed."),
                               mtWarning, mbOK);
                }
                Q_EMIT mapPageLoaded(false);
                return;
            }
            // FMapLoaded must be set before DrawRoute. Later BuildRouteMap calls then draw and
            // clear routes directly instead of waiting.
            FMapLoaded = true;
            DrawRoute();
            Q_EMIT mapPageLoaded(true);
        });
}
