#pragma once
// The user options record of the main-window base: one global instance, filled from
// the registry when the main window is created and written back when it is destroyed.

#include <QString>

// Period of the training chart.
enum THVDisplayPeriod { dpDay, dpWeek, dpMonth, dpYear, dpCustom };

// Key under the current user's root that holds every option value.
extern const QString OptionsRegistryKey; // "\Software\Halvoran\RV3\Options\"

// Texts and numbers start at zero values; LoadFromRegistry gives each its stored value
// or its default.
struct TOptions {
    bool ConfirmExit = false;
    bool ConfirmDelete = false;
    bool ArchiveAll = false;
    int ArchiveDays = 0;
    bool Tips = false;
    bool ConvertSuuntoToMiles = false;
    bool ConvertPowertapToMiles = false;
    bool ConvertPolarToMiles = false;
    QString Email;     // kept, never loaded or saved with the record
    QString Password;  // kept, never loaded or saved with the record
    bool Fade = false;
    bool UpdateReminder = false;
    bool BackupReminder = false;
    QString HRAthlete;
    QString HRSport;
    bool HRAutoDetect = false;
    QString HRAutoPath;
    int HRDevice = 0;
    bool HRIgnoreDuplicates = false;
    int PolarConnection = 0;
    int PolarSonicLink = 0;
    bool PolarLogView = false;
    bool PolarOnlyNew = false;
    bool Logging = false;
    bool DragCopy = false;
    bool IntensityPoints = false;
    int DistributionCadenceRange = 0;
    int DistributionCadenceMax = 0;
    int DistributionSpeedRange = 0;
    int DistributionSpeedMax = 0;
    int DistributionPowerRange = 0;
    int DistributionPowerMax = 0;
    bool DefaultHeartImportIsPolar = false;
    THVDisplayPeriod DisplayPeriod = dpDay;
    int HeartExerciseArrangement = 0;
    bool HRCorrection = false;
    QString HRZone1Name, HRZone2Name, HRZone3Name, HRZone4Name, HRZone5Name;
    int HRZone0Colour = 0, HRZone1Colour = 0, HRZone2Colour = 0, HRZone3Colour = 0,
        HRZone4Colour = 0, HRZone5Colour = 0;
    bool GEForceRewrite = false;
    bool GELookAtStart = false;
    int GETilt = 0;
    int GELineWidth = 0;
    int GERange = 0;
    int GEBearing = 0;
    int GELineOpacity = 0;
    int GELineColor = 0;
    QString GELocation;  // the Google Earth program; empty: the desktop's handler for KML
    int PolarTimeout = 0;
    bool LogHeartTrainingZoneTime = false;
    bool LogHeartExerciseZoneTime = false;
    QString CustomNumberLabel;
    QString CustomTimeLabel;
    QString CustomTextLabel;
    QString ExerciseCategoryRed, ExerciseCategoryOrange, ExerciseCategoryYellow,
        ExerciseCategoryGreen, ExerciseCategoryBlue, ExerciseCategoryPurple;
    QString GarminOtherSport;
    QString PZone0Name, PZone1Name, PZone2Name, PZone3Name, PZone4Name, PZone5Name, PZone6Name;
    int PZone0Colour = 0, PZone1Colour = 0, PZone2Colour = 0, PZone3Colour = 0,
        PZone4Colour = 0, PZone5Colour = 0, PZone6Colour = 0;

    // Every value with its default when missing; Email and Password stay as they are.
    // A value stored under another kind raises hv::ERegistryException.
    void LoadFromRegistry();
    // Every value that has a registry name; Email and Password are not written.
    void SaveToRegistry() const;
};

// The one options record of the program.
extern TOptions Options;
