#pragma once
// The heart page of the main window: the grid of every exercise with a recording, grouped by
// week (or by athlete, sport, type or event), beside the fourteen device charts stacked in one
// panel, one visible at a time, and the route map's browser over them. Selecting rows loads
// the recording (or several, overlaid) into the chart of its extension; the ribbon's heart
// tools and the view buttons set every chart's display the same way.

#include "mainwindow/Form_Main_Chart.h"   // THeartChartIndex
#include "platform/core/HVCompat.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>

class QAction;
class QMenu;
class QMouseEvent;
class QStackedLayout;
class QToolButton;
class TfrmMain;
class THeartChart;
class THVGarminChart;
class THVGrid;
class THVWebBrowser;
namespace hv { class GridTableView; }

// Adds the heart page's builder to the main window and fills the window's heart steps.
void InstallHeartPage();

// The key by which the heart grid groups dates: ISO week-numbering year * 100 + ISO week.
int HeartWeekKey(TDateTime ADate);
// The text of a week group: "This Week", "Last Week", else "Week <n>: <Monday's short date>".
QString HeartWeekText(TDateTime ADate);
// The chart index that shows a file of this name (by its extension, any case); -1 for none.
int HeartChartOfFile(const QString &AFileName);

class THeartPage : public QWidget {
    Q_OBJECT
public:
    explicit THeartPage(TfrmMain *AForm);
    ~THeartPage() override;

    TfrmMain *Form() const { return FForm; }
    THVGrid *grdHeart = nullptr;
    hv::GridTableView *vwHeart = nullptr;
    QWidget *pnlHeart = nullptr;
    THVWebBrowser *webGarmin = nullptr;
    QToolButton *btnGoogleEarth = nullptr;
    QMenu *popGoogleEarth = nullptr;

    // The device charts in THeartChartIndex order (null where a kind has no chart yet).
    THeartChart *Chart(int AIndex) const { return FCharts[size_t(AIndex)]; }
    QList<THeartChart *> Charts() const { return QList<THeartChart *>(FCharts.begin(), FCharts.end()); }
    THVGarminChart *chtGarmin() const;
    // The one chart shown, or null before any was.
    THeartChart *VisibleChart() const { return FVisible; }

    // ---- the grid and the charts (Form_Main_Heart.cpp) ----
    void vwHeartSelectionChanged();
    void HeartFileChanged(int AIndex, const QString &AFilePath, const QString &APerson, const QString &AFile,
                          const QString &ASport);
    void ShowHeartChart(THeartChart *AChart);
    // Regroups the grid by the arrangement option and captions the band.
    void ArrangeHeartFiles();
    void CollapseHeartGroups();
    void SelectFocusedHeartRow();
    void vwHeartDblClick();
    // A stored file of the grid's table shown in its chart; false when the table lacks it.
    bool ShowHeartFile(const QString &AAthlete, const QString &AFileName, const QString &ASport);
    void HeartChartMouseUp(THeartChart *AChart, QMouseEvent *AEvent);

    // ---- commands (Form_Main_HeartCommands.cpp) ----
    QList<QAction *> ViewCommands;      // Heart View, Power View, the three distributions, Map View
    QAction *dxmHeartDataView = nullptr, *dxmPowerDataView = nullptr, *dxmHeartViewDistribution = nullptr,
            *dxmHeartViewSpeed = nullptr, *dxmHeartViewPower = nullptr, *dxmMapDataView = nullptr;
    QAction *dxmHeartGPSView = nullptr, *dxmGoogleEarthExport = nullptr, *dxmGoogleEarthOptions = nullptr;
    QList<QAction *> dxmRouteColourOptions, dxmRouteHeightOptions;
    QAction *actHeartLaps = nullptr, *dxmHeartStats = nullptr;
    QAction *dxmHeartCommentsAdd = nullptr, *dxmHeartCommentsEdit = nullptr, *dxmHeartCommentsRemove = nullptr;
    QAction *actAltitudeStartAtZero = nullptr, *actAltitudeLowestPointZero = nullptr, *actAltitudeAutoScale = nullptr,
            *actAltitudeIgnoreFirstLap = nullptr, *actAltitudeAsLine = nullptr;
    QAction *actLineSingle = nullptr, *actLineDouble = nullptr, *actLineTriple = nullptr;
    QAction *actShowAverageLines = nullptr;
    QMenu *dxmAltitude = nullptr, *dxmPZAltitude = nullptr;
    // The display options of both profiles: [0] heart, [1] power (null where a profile has none).
    struct TProfileItems {
        QAction *Zones = nullptr, *Exercise = nullptr, *Training = nullptr, *ActualTime = nullptr,
                *Smooth = nullptr, *LapMarkers = nullptr, *AverageLines = nullptr, *Axes = nullptr,
                *Title = nullptr;
        QList<QAction *> LeftAxis;   // heart, speed, cadence, temperature, pedal index, pedal balance
        QAction *RightPower = nullptr, *RightAltitude = nullptr;
        QList<QWidget *> Limits;     // the axis minimum and maximum editors
    };
    std::array<TProfileItems, 2> Profiles;
    QAction *actHeartZones = nullptr, *dxmHeartLapView = nullptr;
    QList<QAction *> ArrangeCommands;   // actHeartNothing, Athlete, Sport, Type, Event, Date (Week), Day: Tag in data

    void SetHeartView(int AIndex);
    void SwitchViews(int AView);        // THeartZoneView on the charts of that view
    void SetProfileOption(bool APower, const QString &AOption, bool AOn);
    void SetAxisLimit(bool APower, bool ALeft, bool AMax, int AValue);
    void SyncHeartChartCommands();
    void ShowLapInformation();
    void ShowStatsInformation();
    void NoteCommand(int ACommand);     // 0 add, 1 edit, 2 remove
    void SetAltitudeOption(QAction *AAction);
    void SetLineWidth(int AWidth);      // TLineWidth
    void ExportPicture(int AKind);
    void EnableZoomControls(bool AOn);

    // ---- route map and Google Earth (Form_Main_HeartMap.cpp) ----
    bool MapLoaded() const { return FMapLoaded; }
    bool MapHasChanged() const { return FMapHasChanged; }
    void SetMapHasChanged(bool AValue) { FMapHasChanged = AValue; }
    void btnGarminMapViewClick();
    // The route of the current row; AQuiet: a row without positions empties the map unsaid
    // (the map was not asked for, it is only brought up to date).
    void BuildRouteMap(bool AQuiet = false);
    void HideMapBrowser();
    // The map is up on the heart page while that page is on screen.
    bool MapOnScreen() const;
    // The map is hidden and the chart's own view is chosen again.
    void LeaveMap();
    void dxmHeartViewGPSClick();
    void btnGoogleEarthClick();
    void dxmGoogleEarthOptionsClick();
    void SetRouteOptions(int AColour, int AHeight);
    // The page's address: our route page shipped beside the program.
    static QString RouteMapPage();
    // The tile address the page uses: the setting when it is http or https, else "".
    static QString MapTileAddress();
    // The points of GetLatLng lines that are two decimals within range (others are skipped).
    static QList<QPointF> RoutePoints(const QStringList &ALines);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

signals:
    // The route page reported loaded (true) or failed to load (false).
    void mapPageLoaded(bool AOk);

private:
    void BuildGrid();
    void BuildCharts();
    void BuildCommands();
    void BuildMap();
    // A command of the window (its shortcuts work on every page).
    QAction *NewCommand(const char *AName, const QString &ACaption, bool ACheckable = false);
    void MapPageLoadFinished(bool AOk);
    void DrawRoute();
    void ShowChartSize(bool AOn);   // the status bar's size of the chart, on this page only
    int CurrentRow() const;   // the grid's focused data row, or -1

    TfrmMain *FForm;
    QStackedLayout *FStack = nullptr;
    std::array<THeartChart *, hcCount> FCharts{};
    THeartChart *FVisible = nullptr;
    bool FMapLoaded = false, FMapHasChanged = false;
    bool FMapFailed = false;          // the page did not load: said once
    bool FMapRequested = false;       // a route waits for the page to load
    bool FClosing = false;            // the page goes: a script's late answer is no news
    QList<QPointF> FPendingRoute;
    bool FLoading = false;            // selection changes from the program's own steps are ignored
    bool FSelectionQueued = false;    // a selection change waits to be handled
    int FArrangement = -1;
};

// The heart page of the main window; null before it is built and after it is gone.
THeartPage *HeartPage();
