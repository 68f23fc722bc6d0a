// The two display profiles in the settings, and the histogram options.
#include "recordings/HVHeartChart.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities.h"

namespace {

// A value of the wrong kind reads as missing: one bad value never costs the rest.
bool ReadBool(const QString &AKey, const QString &AName, bool ADefault) {
    // RegReadBool already returns ADefault for a missing value, so the catch only covers a value
    // that is stored but cannot be read as a boolean.
    try {
        return RegReadBool(AKey, AName, ADefault);
    } catch (const hv::ERegistryException &) {
        return ADefault;
    }
}

// This is the integer counterpart of ReadBool, with the same fallback: a missing value or a value
// of the wrong kind both give ADefault.
int ReadInt(const QString &AKey, const QString &AName, int ADefault) {
    try {
        return RegReadInteger(AKey, AName, ADefault);
    } catch (const hv::ERegistryException &) {
        return ADefault;
    }
}

// An ordinal outside the enumeration gives the default.
template <class E>
E ReadEnum(const QString &AKey, const QString &AName, E ADefault, E ALast) {
    // Enumerations are stored as their ordinals. A stored -1, or any value past ALast, fails the
    // range test and gives ADefault rather than an out-of-range enumerator.
    const int value = ReadInt(AKey, AName, int(ADefault));
    return value >= 0 && value <= int(ALast) ? E(value) : ADefault;
}

} // namespace

// The pedal profile's names carry a "P" prefix ("PShowAxisGrid" against "ShowAxisGrid"), so both
// profiles share one key. The default-constructed d supplies the fallback for each missing or
// unreadable value.
TDisplayProfile ReadDisplayProfile(const QString &AKey, bool APedal) {
    const QString p = APedal ? QStringLiteral("P") : QString();
    const TDisplayProfile d;
    TDisplayProfile r;
    // All eight series-axis entries share the same upper bound, saRight, for the ordinal check.
    const auto axis = [&](const char *AName, TSeriesAxis ADefault) {
        return ReadEnum(AKey, p + QLatin1String(AName), ADefault, saRight);
    };
    r.ShowAxisGrid = ReadBool(AKey, p + "ShowAxisGrid", d.ShowAxisGrid);
    r.AverageLines = ReadEnum(AKey, p + "AverageLines", d.AverageLines, alMoving);
    r.AxisLeftMin = ReadInt(AKey, p + "AxisLeftMin", d.AxisLeftMin);
    r.AxisLeftMax = ReadInt(AKey, p + "AxisLeftMax", d.AxisLeftMax);
    r.AxisRightMin = ReadInt(AKey, p + "AxisRightMin", d.AxisRightMin);
    r.AxisRightMax = ReadInt(AKey, p + "AxisRightMax", d.AxisRightMax);
    r.AxisAltitude = axis("AxisAltitude", d.AxisAltitude);
    r.AxisSpeed = axis("AxisSpeed", d.AxisSpeed);
    r.AxisPower = axis("AxisPower", d.AxisPower);
    r.AxisCadence = axis("AxisCadence", d.AxisCadence);
    r.AxisHeart = axis("AxisHeart", d.AxisHeart);
    r.AxisPedalIndex = axis("AxisPedalIndex", d.AxisPedalIndex);
    r.AxisPedalBalance = axis("AxisPedalBalance", d.AxisPedalBalance);
    r.AxisTemperature = axis("AxisTemperature", d.AxisTemperature);
    // Some registry names differ from the field names (this one, and the autoscale pair). Any
    // rename here must also be made in WriteDisplayProfile, or the value reverts to its default on
    // the next load.
    r.ZeroFirstLapAltitude = ReadBool(AKey, p + "AltitudeIgnoreFirstLap", d.ZeroFirstLapAltitude);
    r.AltitudeStartAtZero = ReadBool(AKey, p + "AltitudeStartAtZero", d.AltitudeStartAtZero);
    r.AltitudeLowestPointZero = ReadBool(AKey, p + "AltitudeLowestPointZero", d.AltitudeLowestPointZero);
    r.AltitudeAutoScale = ReadBool(AKey, p + "AltitudeAutoScale", d.AltitudeAutoScale);
    // These names must stay paired with the writer's spellings below. Only case-insensitive
    // matching makes the pedal entries line up.
    r.AutoscaleLeftAxis = ReadBool(AKey, p + "AutoscaleLeft", d.AutoscaleLeftAxis);
    r.AutoscaleRightAxis = ReadBool(AKey, p + "AutoscaleRight", d.AutoscaleRightAxis);
    r.ShowZones = ReadBool(AKey, p + "ShowZones", d.ShowZones);
    // These two are not read back. Whatever was written under "ShowTitle" and "LineWidth", a
    // loaded profile always has no title and a line width of 1.
    r.TitleVisible = false;
    r.LineWidth = 1;
    r.ShowExerciseZones = ReadBool(AKey, p + "ExerciseZoneChart", d.ShowExerciseZones);
    r.ShowTrainingZones = ReadBool(AKey, p + "TrainingZoneChart", d.ShowTrainingZones);
    r.AltitudeAsLine = ReadBool(AKey, p + "AltitudeAsLine", d.AltitudeAsLine);
    r.ZoomType = ReadEnum(AKey, p + "ZoomType", d.ZoomType, ztVertical);
    // Smoothing has no range check, so any stored integer passes through unchanged.
    r.Smoothing = ReadInt(AKey, p + "Smoothing", d.Smoothing);
    r.ShowRealTime = ReadBool(AKey, p + "ShowRealTime", d.ShowRealTime);
    r.ShowLaps = ReadBool(AKey, p + "ShowLaps", d.ShowLaps);
    return r;
}

// This mirrors ReadDisplayProfile with the same "P" prefix. Enumerations are written as plain
// ordinals so ReadEnum can range-check them when they are read back.
void WriteDisplayProfile(const QString &AKey, bool APedal, const TDisplayProfile &AProfile) {
    const QString p = APedal ? QStringLiteral("P") : QString();
    RegWriteBool(AKey, p + "ShowAxisGrid", AProfile.ShowAxisGrid);
    RegWriteInteger(AKey, p + "AverageLines", int(AProfile.AverageLines));
    RegWriteInteger(AKey, p + "AxisLeftMin", AProfile.AxisLeftMin);
    RegWriteInteger(AKey, p + "AxisLeftMax", AProfile.AxisLeftMax);
    RegWriteInteger(AKey, p + "AxisRightMin", AProfile.AxisRightMin);
    RegWriteInteger(AKey, p + "AxisRightMax", AProfile.AxisRightMax);
    RegWriteInteger(AKey, p + "AxisAltitude", int(AProfile.AxisAltitude));
    RegWriteInteger(AKey, p + "AxisSpeed", int(AProfile.AxisSpeed));
    RegWriteInteger(AKey, p + "AxisPower", int(AProfile.AxisPower));
    RegWriteInteger(AKey, p + "AxisCadence", int(AProfile.AxisCadence));
    RegWriteInteger(AKey, p + "AxisHeart", int(AProfile.AxisHeart));
    RegWriteInteger(AKey, p + "AxisPedalIndex", int(AProfile.AxisPedalIndex));
    RegWriteInteger(AKey, p + "AxisPedalBalance", int(AProfile.AxisPedalBalance));
    RegWriteInteger(AKey, p + "AxisTemperature", int(AProfile.AxisTemperature));
    RegWriteBool(AKey, p + "AltitudeIgnoreFirstLap", AProfile.ZeroFirstLapAltitude);
    RegWriteBool(AKey, p + "AltitudeStartAtZero", AProfile.AltitudeStartAtZero);
    RegWriteBool(AKey, p + "AltitudeLowestPointZero", AProfile.AltitudeLowestPointZero);
    RegWriteBool(AKey, p + "AltitudeAutoScale", AProfile.AltitudeAutoScale);
    // The pedal profile's autoscale values have always been written with a capital S; names
    // match without regard to case, so they are the values read as "PAutoscaleLeft".
    RegWriteBool(AKey, APedal ? QStringLiteral("PAutoScaleLeft") : QStringLiteral("AutoscaleLeft"),
                 AProfile.AutoscaleLeftAxis);
    RegWriteBool(AKey, APedal ? QStringLiteral("PAutoScaleRight") : QStringLiteral("AutoscaleRight"),
                 AProfile.AutoscaleRightAxis);
    RegWriteBool(AKey, p + "ShowZones", AProfile.ShowZones);
    // ReadDisplayProfile does not read these two entries; it sets false and 1 instead.
    RegWriteBool(AKey, p + "ShowTitle", AProfile.TitleVisible);
    RegWriteInteger(AKey, p + "LineWidth", AProfile.LineWidth);
    RegWriteBool(AKey, p + "ExerciseZoneChart", AProfile.ShowExerciseZones);
    RegWriteBool(AKey, p + "TrainingZoneChart", AProfile.ShowTrainingZones);
    RegWriteBool(AKey, p + "AltitudeAsLine", AProfile.AltitudeAsLine);
    RegWriteInteger(AKey, p + "ZoomType", int(AProfile.ZoomType));
    RegWriteInteger(AKey, p + "Smoothing", AProfile.Smoothing);
    RegWriteBool(AKey, p + "ShowRealTime", AProfile.ShowRealTime);
    RegWriteBool(AKey, p + "ShowLaps", AProfile.ShowLaps);
}

// Settings are only loaded or saved in large mode, with registry storage on and a non-blank path.
// Trimming means a path made only of spaces counts as none.
bool THeartChart::SettingsStored() const {
    return !RegistryPath().trimmed().isEmpty() && StoreInRegistry() && FLargeMode;
}

// The stored profile through the profile's setters; the altitude values and the zoom type
// are taken as they stand. A stored pair of limits is taken whole whatever pair it replaces:
// the maximum goes first and again after the minimum.
void THeartChart::LoadProfile(THeartZoneView AView, const TDisplayProfile &AStored) {
    // p refers to the live profile and is used for the plain assignments below. Everything else
    // goes through the setters.
    TDisplayProfile &p = Profile(AView);
    SetProfileShowAxisGrid(AView, AStored.ShowAxisGrid);
    SetProfileAverageLines(AView, AStored.AverageLines);
    // Each pass handles one axis, left then right. Take a stored range of 300..400 over an old
    // range of 100..200: the first maximum call raises the ceiling to 400, so the minimum of 300
    // is not above the old maximum. Now take a stored range of 20..80 over 100..200: the first
    // maximum is refused, the minimum of 20 passes, and the second maximum of 80 is then accepted.
    for (const bool left : {true, false}) {
        const int max = left ? AStored.AxisLeftMax : AStored.AxisRightMax;
        SetProfileLimit(AView, left, true, max);
        SetProfileLimit(AView, left, false, left ? AStored.AxisLeftMin : AStored.AxisRightMin);
        SetProfileLimit(AView, left, true, max);   // refused at first when below the old minimum
    }
    SetProfileAxis(AView, qAltitude, AStored.AxisAltitude);
    SetProfileAxis(AView, qSpeed, AStored.AxisSpeed);
    SetProfileAxis(AView, qPower, AStored.AxisPower);
    SetProfileAxis(AView, qCadence, AStored.AxisCadence);
    SetProfileAxis(AView, qHeart, AStored.AxisHeart);
    SetProfileAxis(AView, qPedalIndex, AStored.AxisPedalIndex);
    SetProfileAxis(AView, qPedalBalance, AStored.AxisPedalBalance);
    SetProfileAxis(AView, qTemperature, AStored.AxisTemperature);
    // The altitude options are assigned directly, without going through a setter.
    p.ZeroFirstLapAltitude = AStored.ZeroFirstLapAltitude;
    p.AltitudeStartAtZero = AStored.AltitudeStartAtZero;
    p.AltitudeLowestPointZero = AStored.AltitudeLowestPointZero;
    p.AltitudeAutoScale = AStored.AltitudeAutoScale;
    SetProfileRebuild(AView, &TDisplayProfile::AutoscaleLeftAxis, AStored.AutoscaleLeftAxis);
    SetProfileRebuild(AView, &TDisplayProfile::AutoscaleRightAxis, AStored.AutoscaleRightAxis);
    SetProfileShowZones(AView, AStored.ShowZones);
    // These are the same fixed values ReadDisplayProfile sets, so a stored title or line width
    // never takes effect.
    p.TitleVisible = false;
    p.LineWidth = 1;
    SetProfileZonePanel(AView, true, AStored.ShowExerciseZones);
    SetProfileZonePanel(AView, false, AStored.ShowTrainingZones);
    p.AltitudeAsLine = AStored.AltitudeAsLine;
    p.ZoomType = AStored.ZoomType;
    SetProfileRebuild(AView, &TDisplayProfile::Smoothing, AStored.Smoothing);
    SetProfileRebuild(AView, &TDisplayProfile::ShowRealTime, AStored.ShowRealTime);
    SetProfileShowLaps(AView, AStored.ShowLaps);
}

// The pedal profile is loaded before the heart profile, and ApplyHeartSettings runs only after
// both are in place. The chart is repainted once, at the end.
void THeartChart::LoadSettings() {
    if (!SettingsStored())
        return;
    const QString key = RegistryPath();
    // The zone panels treat MarginLeft as a percentage of the widget's width, so 5 reserves 5% for
    // them.
    MarginLeft = MarginTop = MarginRight = MarginBottom = 5;
    LoadProfile(hzvPedal, ReadDisplayProfile(key, true));
    LoadProfile(hzvHeart, ReadDisplayProfile(key, false));
    ApplyHeartSettings();
    // A missing value keeps the legend's current visibility.
    Legend.Visible = ReadBool(key, QStringLiteral("ShowLegend"), Legend.Visible);
    LoadDistributionOptions();
    LoadDeviceSettings();
    Invalidate();
}

// FPower is stored as the pedal ("P") profile and FHeart as the heart profile. This uses the same
// gate as LoadSettings. Distribution options are only read here, never written.
void THeartChart::SaveSettings() {
    if (!SettingsStored())
        return;
    const QString key = RegistryPath();
    WriteDisplayProfile(key, true, FPower);
    WriteDisplayProfile(key, false, FHeart);
    RegWriteBool(key, QStringLiteral("ShowLegend"), Legend.Visible);
}

// These values come from the options key, not from the chart's own path. For example, with every
// value missing, power bins are 50 W wide and go up to 500.
void THeartChart::LoadDistributionOptions() {
    // The charts' own defaults for a missing value, which differ from the options record's.
    const QString key = OptionsRegistryKey;
    DistributionCadenceRange = ReadInt(key, QStringLiteral("DistributionCadenceRange"), 10);
    DistributionSpeedRange = ReadInt(key, QStringLiteral("DistributionSpeedRange"), 5);
    DistributionPowerRange = ReadInt(key, QStringLiteral("DistributionPowerRange"), 50);
    DistributionCadenceMax = ReadInt(key, QStringLiteral("DistributionCadenceMax"), 120);
    DistributionSpeedMax = ReadInt(key, QStringLiteral("DistributionSpeedMax"), 50);
    DistributionPowerMax = ReadInt(key, QStringLiteral("DistributionPowerMax"), 500);
}
