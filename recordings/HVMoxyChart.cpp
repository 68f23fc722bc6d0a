/*
 * Builds the chart of a two-quantity monitor file read by ReadMoxyFile. The constructor adds the
 * SmO2 and THb lines and axes, and ApplyMoxyLook switches off every chart feature except comments
 * and smoothing. LoadFile reads the file into FData, sets the axis ranges and plots the
 * (optionally smoothed) samples. Loaded runs ApplyMoxyLook again after THeartChart::Loaded, and
 * RefreshChart replays LoadFile with the name, file and sport it remembered.
 */
#include "recordings/HVMoxyChart.h"

#include "foundation/HVUtilities_Skins.h"
#include "recordings/HVDeviceChartParts.h"

#include <algorithm>

TChartMoxy::TChartMoxy(QWidget *AOwner) : THeartChart(AOwner) {
    SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\Moxy"));
    AddDeviceLine(*this, QStringLiteral("SmO2"), 0x00409C6D);
    AddDeviceLine(*this, QStringLiteral("THb"), 0x004579A7, hv::VertAxisKind::Right);
    BottomAxis().Title = QStringLiteral("Time");
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("hh:mm:ss");
    LeftAxis().Title = QStringLiteral("SmO2");
    RightAxis().Title = QStringLiteral("THb");
    ApplyMoxyLook();
}

void TChartMoxy::ApplyMoxyLook() {
    MarginTop = 5;
    AllowComments = AllowSmoothing = true;
    AllowAverageLines = AllowZones = AllowLaps = AllowRealTime = AllowHeart = AllowSpeed = AllowCadence =
        AllowAltitude = AllowPower = AllowPedalIndex = AllowPedalBalance = AllowAdjust = AllowExerciseZones =
            AllowTrainingZones = AllowTemperature = false;
    LeftAxis().Automatic = RightAxis().Automatic = true;
}

void TChartMoxy::Loaded() {
    THeartChart::Loaded();
    // Run after the base so the flags set here override whatever THeartChart::Loaded left in
    // place.
    ApplyMoxyLook();
}

QString TChartMoxy::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("hh:mm:ss"), AValue); }

void TChartMoxy::RefreshChart() {
    if (ChartRefreshLocked || !isVisible() || FFileName.isEmpty())
        return;
    LoadFile(FName, FFileName, FSport);
}

void TChartMoxy::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    // The base load runs first; the three fields stored after it are what RefreshChart passes back
    // in.
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FSport = ASport;
    FFileName = AFileName;
    SessionDateTime = Now();
    ExerciseDuration = 0;

    hv::UpdatesLock lock(this);
    // The same colours as the constructor's lines, so every reload resets the first two series to
    // them.
    const quint32 colours[2] = {0x00409C6D, 0x004579A7};
    for (int i = 0; i < SeriesCount() && i < 2; ++i) {
        SeriesAt(i).Clear();
        SeriesAt(i).Color = ColorFromBGR(colours[i]);
    }
    // On a failed read the series stay empty, ExerciseDuration stays 0 and SessionDateTime stays
    // at Now().
    if (!ReadMoxyFile(AFileName, FData)) {
        ShowUnsupportedFile();
        return;
    }
    SessionDateTime = FData.SessionDateTime;

    if (FAutoscaleRightAxis)
        RightAxis().Automatic = true;
    else
        RightAxis().SetMinMax(12, 13.8);
    if (FAutoscaleLeftAxis) {
        LeftAxis().Automatic = true;
    } else {
        // The fixed left range tops at the highest SmO2 sample; no samples or a highest value of 0
        // or less fall back to 100.
        const double top = FData.SmO2.empty() ? 0 : *std::max_element(FData.SmO2.begin(), FData.SmO2.end());
        LeftAxis().SetMinMax(0, top > 0 ? top : 100);
    }
    // Copies, so smoothing never changes FData, which Data() exposes.
    std::vector<double> thb = FData.THb, smo2 = FData.SmO2;
    if (FSmoothing > 1) {
        SmoothTriples(thb, MoxyNoValue);
        SmoothTriples(smo2, MoxyNoValue);
    }
    // Indexes SmO2 and THb by the position in Time, so both must be at least as long as Time; a
    // negative value leaves a gap in its own line while the other line still gets its point.
    if (SeriesCount() >= 2)
        for (size_t k = 0; k < FData.Time.size(); ++k) {
            if (smo2[k] >= 0)
                SeriesAt(0).AddXY(FData.Time[k], smo2[k]);
            if (thb[k] >= 0)
                SeriesAt(1).AddXY(FData.Time[k], thb[k]);
        }
    // The duration comes from FData's Last and Start, whether or not any point was plotted.
    ExerciseDuration = FData.Last - FData.Start;
    LoadComments();
    Invalidate();
}
