/*
 * Pushes the options record into the device charts and installs the main window's hooks for them.
 * InstallDeviceCharts fills TfrmMain::Hooks() with lambdas. The floating lap and statistics
 * windows are made on request and deleted on close, and theme changes repaint them. Zone colour
 * lists go to the shared tables and then to every live chart. The distribution and Google Earth
 * hooks reach only the heart page's charts through WindowCharts, while conversions and zone
 * colours reach every THeartChart instance. The close and theme hooks keep the hook that was there
 * before and run it first.
 */
#include "mainwindow/Form_Main_DeviceCharts.h"

#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities_Skins.h"
#include "mainwindow/Form_Main.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HeartStats.h"
#include "recordings/PolarLap.h"

void ApplyDeviceChartConversions() {
    for (THeartChart *chart : THeartChart::Instances()) {
        // The last non-empty part of the settings key names the device: a key ending in
        // \Heart\Polar gives "Polar", and a trailing backslash is skipped. A key matching none of
        // the names below leaves Convert as it was.
        const QString device = chart->RegistryPath().section(QLatin1Char('\\'), -1, -1, QString::SectionSkipEmpty);
        // A TPolarChart takes the Polar option whatever its key; the names are compared without
        // case.
        if (device.compare(QLatin1String("Polar"), Qt::CaseInsensitive) == 0 || chart->inherits("TPolarChart"))
            chart->Convert = Options.ConvertPolarToMiles;
        else if (device.compare(QLatin1String("Suunto"), Qt::CaseInsensitive) == 0)
            chart->Convert = Options.ConvertSuuntoToMiles;
        else if (device.compare(QLatin1String("PowerTap"), Qt::CaseInsensitive) == 0 ||
                 device.compare(QLatin1String("iBike"), Qt::CaseInsensitive) == 0)
            chart->Convert = Options.ConvertPowertapToMiles;
    }
}

void ApplyDistributionOptions(THeartChart &AChart) {
    // Fields and values are paired by position, so the two arrays must list the same settings in
    // the same order.
    int *const fields[6] = {&AChart.DistributionCadenceRange, &AChart.DistributionCadenceMax,
                            &AChart.DistributionSpeedRange,   &AChart.DistributionSpeedMax,
                            &AChart.DistributionPowerRange,   &AChart.DistributionPowerMax};
    const int values[6] = {Options.DistributionCadenceRange, Options.DistributionCadenceMax,
                           Options.DistributionSpeedRange,   Options.DistributionSpeedMax,
                           Options.DistributionPowerRange,   Options.DistributionPowerMax};
    // Only a real difference is written and counted, so applying an unchanged options record
    // causes no redraw.
    bool changed = false;
    for (int i = 0; i < 6; ++i)
        if (*fields[i] != values[i]) {
            *fields[i] = values[i];
            changed = true;
        }
    const THeartZoneView view = AChart.HeartZoneView();
    // Only the distribution, speed and power views draw these bins; a chart in another view takes
    // the new values without a redraw.
    if (changed && (view == hzvDistribution || view == hzvSpeed || view == hzvPower))
        AChart.RefreshChart();
}

void ApplyGoogleEarthOptions(THVGarminChart &AChart) {
    // Copied field by field with no redraw here; each field takes the options record's value even
    // when it is already equal.
    AChart.GEForceRewrite = Options.GEForceRewrite;
    AChart.GELookAtStart = Options.GELookAtStart;
    AChart.GELineColor = Options.GELineColor;
    AChart.GELineWidth = Options.GELineWidth;
    AChart.GELineOpacity = Options.GELineOpacity;
    AChart.GEBearing = Options.GEBearing;
    AChart.GETilt = Options.GETilt;
    AChart.GERange = Options.GERange;
    AChart.GELocation = Options.GELocation;
}

namespace {

// The main window's device charts (the heart page's), without the editor's.
QList<THeartChart *> WindowCharts() {
    const TMainPageHooks &h = TfrmMain::Hooks();
    // With no DeviceCharts hook installed the list is empty; null entries are dropped so the loops
    // below can dereference every chart.
    QList<THeartChart *> charts = h.DeviceCharts ? h.DeviceCharts() : QList<THeartChart *>();
    charts.removeAll(nullptr);
    return charts;
}

} // namespace

void InstallDeviceCharts() {
    TMainPageHooks &h = TfrmMain::Hooks();
    h.CreateFloatingWindows = [] {
        // Each window is made only while its global is null, so running the hook again creates
        // nothing new.
        if (!frmPolarLap)
            frmPolarLap = new TfrmPolarLap(frmMain);
        if (!frmHeartStats)
            frmHeartStats = new TfrmHeartStats(frmMain);
    };
    // The close hook already installed is captured by value and run first, so the earlier steps on
    // close are kept.
    auto previousClose = TfrmMain::CloseHook();
    TfrmMain::CloseHook() = [previousClose](TfrmMain *AForm) {
        if (previousClose)
            previousClose(AForm);
        // The two globals have different types, so both are cast to their common base to share one
        // initializer list; a null one is skipped.
        for (TfrmHVInfo *window : {static_cast<TfrmHVInfo *>(frmPolarLap), static_cast<TfrmHVInfo *>(frmHeartStats)})
            if (window) {
                window->hide();
                delete window;   // the destructor clears the global
            }
    };
    h.ApplyDeviceChartOptions = [] { ApplyDeviceChartConversions(); };
    // The options record, not the settings store: the store is written only when the window
    // closes, so a change would otherwise wait for a restart, and a new diary would show the
    // charts' own bins beside other ones in Preferences.
    h.ApplyDistributionOptions << [] {
        // Charts that do not allow a distribution keep their own bins.
        for (THeartChart *chart : WindowCharts())
            if (chart->AllowDistribution)
                ApplyDistributionOptions(*chart);
    };
    h.ApplyGoogleEarthOptions << [] {
        for (THeartChart *chart : WindowCharts())
            if (auto *garmin = qobject_cast<THVGarminChart *>(chart))
                ApplyGoogleEarthOptions(*garmin);
    };
    // The lap window's bar chart takes the theme's background; both windows repaint.
    h.ThemeChanged = [previous = h.ThemeChanged] {
        // The theme step installed before this one runs first.
        RunHook(previous);
        if (frmPolarLap) {
            frmPolarLap->vwChart->BackColor = clThemeChartBackground;
            frmPolarLap->vwChart->update();
            frmPolarLap->update();
        }
        if (frmHeartStats)
            frmHeartStats->update();
    };
    // The colour tables are shared: set once, then every chart redraws in them.
    h.SetHeartZoneColours = [](const QList<QColor> &AColours) {
        // A list shorter than six leaves both the table and the charts unchanged; colours past the
        // sixth are ignored.
        if (AColours.size() < 6)
            return;
        for (int i = 0; i < 6; ++i)
            HeartZoneColours[size_t(i)] = AColours[i];
        for (THeartChart *chart : THeartChart::Instances())
            chart->SetHeartZoneColours(AColours[0], AColours[1], AColours[2], AColours[3], AColours[4], AColours[5]);
    };
    h.SetPowerZoneColours = [](const QList<QColor> &AColours) {
        // Same rule for the seven power zones: fewer than seven colours changes nothing.
        if (AColours.size() < 7)
            return;
        for (int i = 0; i < 7; ++i)
            PowerZoneColours[size_t(i)] = AColours[i];
        for (THeartChart *chart : THeartChart::Instances())
            chart->SetPowerZoneColours(AColours[0], AColours[1], AColours[2], AColours[3], AColours[4], AColours[5],
                                       AColours[6]);
    };
}
