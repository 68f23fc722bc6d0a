#include "mainwindow/Form_Main_DeviceCharts.h"

#include "foundation/HVMainForm_Options.h"
#include "mainwindow/Form_Main.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HeartStats.h"
#include "recordings/PolarLap.h"

void ApplyDeviceChartConversions() {
    for (THeartChart *chart : THeartChart::Instances()) {
        const QString device = chart->RegistryPath().section(QLatin1Char('\\'), -1, -1, QString::SectionSkipEmpty);
        if (device.compare(QLatin1String("Polar"), Qt::CaseInsensitive) == 0 || chart->inherits("TPolarChart"))
            chart->Convert = Options.ConvertPolarToMiles;
        else if (device.compare(QLatin1String("Suunto"), Qt::CaseInsensitive) == 0)
            chart->Convert = Options.ConvertSuuntoToMiles;
        else if (device.compare(QLatin1String("PowerTap"), Qt::CaseInsensitive) == 0 ||
                 device.compare(QLatin1String("iBike"), Qt::CaseInsensitive) == 0)
            chart->Convert = Options.ConvertPowertapToMiles;
    }
}

void InstallDeviceCharts() {
    TMainPageHooks &h = TfrmMain::Hooks();
    h.CreateFloatingWindows = [] {
        if (!frmPolarLap)
            frmPolarLap = new TfrmPolarLap(frmMain);
        if (!frmHeartStats)
            frmHeartStats = new TfrmHeartStats(frmMain);
    };
    auto previousClose = TfrmMain::CloseHook();
    TfrmMain::CloseHook() = [previousClose](TfrmMain *AForm) {
        if (previousClose)
            previousClose(AForm);
        for (TfrmHVInfo *window : {static_cast<TfrmHVInfo *>(frmPolarLap), static_cast<TfrmHVInfo *>(frmHeartStats)})
            if (window) {
                window->hide();
                delete window;   // the destructor clears the global
            }
    };
    h.ApplyDeviceChartOptions = [] { ApplyDeviceChartConversions(); };
    // The colour tables are shared: set once, then every chart redraws in them.
    h.SetHeartZoneColours = [](const QList<QColor> &AColours) {
        if (AColours.size() < 6)
            return;
        for (int i = 0; i < 6; ++i)
            HeartZoneColours[size_t(i)] = AColours[i];
        for (THeartChart *chart : THeartChart::Instances())
            chart->SetHeartZoneColours(AColours[0], AColours[1], AColours[2], AColours[3], AColours[4], AColours[5]);
    };
    h.SetPowerZoneColours = [](const QList<QColor> &AColours) {
        if (AColours.size() < 7)
            return;
        for (int i = 0; i < 7; ++i)
            PowerZoneColours[size_t(i)] = AColours[i];
        for (THeartChart *chart : THeartChart::Instances())
            chart->SetPowerZoneColours(AColours[0], AColours[1], AColours[2], AColours[3], AColours[4], AColours[5],
                                       AColours[6]);
    };
}
