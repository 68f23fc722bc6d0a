// The options record: defaults, the "not blank" names, registry names and order, round trip.
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include <gtest/gtest.h>

namespace options_settings_test {

namespace {

// Checks TOptions against the Options registry key: the defaults used when values are absent,
// which names fall back when stored blank, the exact names and order a save writes, and that a
// load followed by a save is stable. ExpectDefaults lists what a load must give from an empty key,
// and SavedNames is the full list a save writes in that order. Email and Password are never among
// the saved names, and a load leaves whatever they held. A value stored as the wrong kind is read
// as absent and rewritten with its default on the next save, so an edited store cannot stop a
// load.
const QString Key = "\\Software\\Halvoran\\RV3\\Options\\";

// The registry names in the order a save writes them.
const QStringList SavedNames = {
    "ConfirmExit", "ConfirmDelete", "ArchiveAll", "ArchiveDays", "Tips", "ConvertSuunto",
    "ConvertPowerTap", "ConvertPolar", "Fade", "BackupReminder", "UpdateReminder", "HRAthlete",
    "HRSport", "HeartAutoDetect", "HeartAutoPath", "HeartDevice", "IgnoreDuplicates",
    "PolarConnection", "PolarSonicLink", "PolarLogView", "PolarOnlyNew", "Logging", "DragCopy",
    "IntensityPoints", "DistributionCadenceRange", "DistributionCadenceMax",
    "DistributionSpeedRange", "DistributionSpeedMax", "DistributionPowerRange",
    "DistributionPowerMax", "DefaultHeartImportIsPolar", "DisplayPeriod",
    "HeartExerciseArrangement", "HRCorrection", "HRZONE1NAME", "HRZONE2NAME", "HRZONE3NAME",
    "HRZONE4NAME", "HRZONE5NAME", "HRZONE0COLOUR", "HRZONE1COLOUR", "HRZONE2COLOUR",
    "HRZONE3COLOUR", "HRZONE4COLOUR", "HRZONE5COLOUR", "GEForceRewrite", "GELookAtStart",
    "GETilt", "GELineWidth", "GERange", "GEBearing", "GELineOpacity", "GELineColor",
    "GELocation", "PolarTimeout", "LogHeartTrainingZoneTime", "LogHeartExerciseZoneTime",
    "CustomNumberLabel", "CustomTimeLabel", "CustomTextLabel", "ExerciseCategoryRed",
    "ExerciseCategoryOrange", "ExerciseCategoryYellow", "ExerciseCategoryGreen",
    "ExerciseCategoryBlue", "ExerciseCategoryPurple", "GarminOtherSport", "PZONE0NAME",
    "PZONE1NAME", "PZONE2NAME", "PZONE3NAME", "PZONE4NAME", "PZONE5NAME", "PZONE6NAME",
    "PZONE0COLOUR", "PZONE1COLOUR", "PZONE2COLOUR", "PZONE3COLOUR", "PZONE4COLOUR",
    "PZONE5COLOUR", "PZONE6COLOUR"};

// Covers every saved option; Email and Password are left out because a load does not touch them.
void ExpectDefaults(const TOptions &o) {
    EXPECT_FALSE(o.ConfirmExit);
    EXPECT_TRUE(o.ConfirmDelete);
    EXPECT_FALSE(o.ArchiveAll);
    EXPECT_EQ(o.ArchiveDays, 365);
    EXPECT_TRUE(o.Tips);
    EXPECT_TRUE(o.ConvertSuuntoToMiles);
    EXPECT_TRUE(o.ConvertPowertapToMiles);
    EXPECT_FALSE(o.ConvertPolarToMiles);
    EXPECT_TRUE(o.Fade);
    EXPECT_TRUE(o.UpdateReminder);
    EXPECT_TRUE(o.BackupReminder);
    EXPECT_EQ(o.HRAthlete, "");
    EXPECT_EQ(o.HRSport, "");
    EXPECT_FALSE(o.HRAutoDetect);
    EXPECT_EQ(o.HRAutoPath, "");
    EXPECT_EQ(o.HRDevice, 0);
    EXPECT_FALSE(o.HRIgnoreDuplicates);
    EXPECT_EQ(o.PolarConnection, 0);
    // -1 is the default even though it reads like a missing value; the save test checks it is
    // written back as -1.
    EXPECT_EQ(o.PolarSonicLink, -1);
    EXPECT_FALSE(o.PolarLogView);
    EXPECT_TRUE(o.PolarOnlyNew);
    EXPECT_FALSE(o.Logging);
    EXPECT_FALSE(o.DragCopy);
    EXPECT_FALSE(o.IntensityPoints);
    EXPECT_EQ(o.DistributionCadenceRange, 20);
    EXPECT_EQ(o.DistributionCadenceMax, 220);
    EXPECT_EQ(o.DistributionSpeedRange, 5);
    EXPECT_EQ(o.DistributionSpeedMax, 50);
    EXPECT_EQ(o.DistributionPowerRange, 50);
    EXPECT_EQ(o.DistributionPowerMax, 500);
    EXPECT_FALSE(o.DefaultHeartImportIsPolar);
    // The period is kept as its enum's integer, which the round-trip test compares with
    // int(dpWeek).
    EXPECT_EQ(o.DisplayPeriod, dpWeek);
    EXPECT_EQ(o.HeartExerciseArrangement, 5);
    EXPECT_FALSE(o.HRCorrection);
    EXPECT_EQ(o.HRZone1Name, "Red Line");
    EXPECT_EQ(o.HRZone2Name, "Anaerobic");
    EXPECT_EQ(o.HRZone3Name, "Aerobic");
    EXPECT_EQ(o.HRZone4Name, "Recovery");
    EXPECT_EQ(o.HRZone5Name, "Lower");
    EXPECT_EQ(o.HRZone0Colour, 0xFFBEDF);
    EXPECT_EQ(o.HRZone1Colour, 0x9DADFF);
    EXPECT_EQ(o.HRZone2Colour, 0x9DCEFF);
    EXPECT_EQ(o.HRZone3Colour, 0x9DFFFF);
    EXPECT_EQ(o.HRZone4Colour, 0x9DF7CE);
    EXPECT_EQ(o.HRZone5Colour, 0xFFFFCD);
    EXPECT_FALSE(o.GEForceRewrite);
    EXPECT_TRUE(o.GELookAtStart);
    EXPECT_EQ(o.GETilt, 45);
    EXPECT_EQ(o.GELineWidth, 2);
    EXPECT_EQ(o.GERange, 2000);
    EXPECT_EQ(o.GEBearing, 0);
    EXPECT_EQ(o.GELineOpacity, 50);
    EXPECT_EQ(o.GELineColor, 0x00FFFF);
    EXPECT_EQ(o.GELocation, "");  // the desktop's handler opens the KML file
    EXPECT_EQ(o.PolarTimeout, 30);
    EXPECT_FALSE(o.LogHeartTrainingZoneTime);
    EXPECT_FALSE(o.LogHeartExerciseZoneTime);
    EXPECT_EQ(o.CustomNumberLabel, "Number");
    EXPECT_EQ(o.CustomTimeLabel, "Time");
    EXPECT_EQ(o.CustomTextLabel, "Text");
    EXPECT_EQ(o.ExerciseCategoryRed, "Red Category");
    EXPECT_EQ(o.ExerciseCategoryOrange, "Orange Category");
    EXPECT_EQ(o.ExerciseCategoryYellow, "Yellow Category");
    EXPECT_EQ(o.ExerciseCategoryGreen, "Green Category");
    EXPECT_EQ(o.ExerciseCategoryBlue, "Blue Category");
    EXPECT_EQ(o.ExerciseCategoryPurple, "Purple Category");
    EXPECT_EQ(o.GarminOtherSport, "");
    EXPECT_EQ(o.PZone0Name, "Maximal");
    EXPECT_EQ(o.PZone1Name, "Power");
    EXPECT_EQ(o.PZone2Name, "VO2 Max");
    EXPECT_EQ(o.PZone3Name, "Threshold");
    EXPECT_EQ(o.PZone4Name, "Tempo");
    EXPECT_EQ(o.PZone5Name, "Endurance");
    EXPECT_EQ(o.PZone6Name, "Recovery");
    EXPECT_EQ(o.PZone0Colour, 0xFFB59D);
    EXPECT_EQ(o.PZone1Colour, 0xFFBEDF);
    EXPECT_EQ(o.PZone2Colour, 0x9DADFF);
    EXPECT_EQ(o.PZone3Colour, 0x9DCEFF);
    EXPECT_EQ(o.PZone4Colour, 0x9DFFFF);
    EXPECT_EQ(o.PZone5Colour, 0x9DF7CE);
    EXPECT_EQ(o.PZone6Colour, 0xFFFFCD);
}

// Lists value names in the store's own order, or gives an empty list when the key cannot be opened
// read-only.
QStringList ValueNames() {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(Key) ? reg.GetValueNames() : QStringList();
}

} // namespace

TEST(Options, EmptyRegistryGivesTheDefaultsAndKeepsEmailAndPassword) {
    TOptions o;
    // Set before the load so the later checks show a load neither reads nor clears these two
    // fields.
    o.Email = "me@example.org";
    o.Password = "secret";
    // With no key at all every field takes its default, and the key is still absent afterwards.
    o.LoadFromRegistry();
    ExpectDefaults(o);
    EXPECT_EQ(o.Email, "me@example.org");
    EXPECT_EQ(o.Password, "secret");
    EXPECT_FALSE(RegKeyExists(Key)) << "a load writes nothing";
}

TEST(Options, BlankNamesFallBackOnlyWhereTheRuleHolds) {
    // Zone names and exercise categories that are empty or whitespace only, a tab included, take
    // their defaults; the custom labels are kept exactly, blank or not.
    RegWriteString(Key, "HRZONE2NAME", "   ");
    RegWriteString(Key, "PZONE6NAME", "");
    RegWriteString(Key, "ExerciseCategoryBlue", " \t ");
    RegWriteString(Key, "CustomTimeLabel", "   ");
    RegWriteString(Key, "CustomTextLabel", "");
    RegWriteString(Key, "HRZONE1NAME", "  Max  ");
    // 3 loads as dpYear, while 9 in the round-trip case names no period and becomes dpWeek.
    RegWriteInteger(Key, "DisplayPeriod", 3);
    RegWriteInteger(Key, "ArchiveDays", 7);
    TOptions o;
    o.LoadFromRegistry();
    EXPECT_EQ(o.HRZone2Name, "Anaerobic");
    EXPECT_EQ(o.PZone6Name, "Recovery");
    EXPECT_EQ(o.ExerciseCategoryBlue, "Blue Category");
    EXPECT_EQ(o.CustomTimeLabel, "   ");
    EXPECT_EQ(o.CustomTextLabel, "");
    EXPECT_EQ(o.HRZone1Name, "  Max  ") << "a name with text is kept as stored";
    EXPECT_EQ(o.DisplayPeriod, dpYear);
    EXPECT_EQ(o.ArchiveDays, 7);
    EXPECT_EQ(o.PolarSonicLink, -1) << "missing under an existing key";
}

TEST(Options, SaveWritesEveryRegistryNameInOrder) {
    TOptions o;
    // Loading from an empty key and saving writes every name in SavedNames, even though none was
    // stored before.
    o.LoadFromRegistry();
    o.Email = "me@example.org";
    o.SaveToRegistry();
    // Compares list to list, so the check fails if a save adds, drops or reorders any name.
    EXPECT_EQ(ValueNames(), SavedNames);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key));
    // Flags, colours and the period are written as DWord, names as strings; Email, set above, is
    // still not written.
    EXPECT_EQ(reg.GetDataType("Fade"), hv::RegDataType::DWord);
    EXPECT_EQ(reg.GetDataType("GELineColor"), hv::RegDataType::DWord);
    EXPECT_EQ(reg.GetDataType("DisplayPeriod"), hv::RegDataType::DWord);
    EXPECT_EQ(reg.GetDataType("HRZONE1NAME"), hv::RegDataType::String);
    EXPECT_EQ(reg.ReadInteger("PolarSonicLink"), -1);
    EXPECT_FALSE(reg.ValueExists("Email"));
    EXPECT_FALSE(reg.ValueExists("Password"));
}

TEST(Options, LoadThenSaveWritesTheSameValues) {
    RegWriteBool(Key, "ConfirmExit", true);
    RegWriteInteger(Key, "Tips", 2);  // any non-zero reads true and is written back as 1
    RegWriteString(Key, "HRAthlete", "Anna");
    RegWriteInteger(Key, "PolarSonicLink", 4);
    RegWriteInteger(Key, "DisplayPeriod", 9);  // names no period: the default
    RegWriteString(Key, "HRZONE3NAME", "Steady");
    RegWriteInteger(Key, "PZONE2COLOUR", 0x123456);
    RegWriteString(Key, "GELocation", "/opt/google/earth/googleearth");
    RegWriteString(Key, "CustomTimeLabel", "  ");
    TOptions first;
    first.LoadFromRegistry();
    first.SaveToRegistry();

    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key));
    EXPECT_TRUE(reg.ReadBool("ConfirmExit"));
    EXPECT_EQ(reg.ReadInteger("Tips"), 1);
    EXPECT_EQ(reg.ReadString("HRAthlete"), "Anna");
    EXPECT_EQ(reg.ReadInteger("PolarSonicLink"), 4);
    EXPECT_EQ(reg.ReadInteger("DisplayPeriod"), int(dpWeek));
    EXPECT_EQ(reg.ReadString("HRZONE3NAME"), "Steady");
    EXPECT_EQ(reg.ReadInteger("PZONE2COLOUR"), 0x123456);
    EXPECT_EQ(reg.ReadString("GELocation"), "/opt/google/earth/googleearth");
    EXPECT_EQ(reg.ReadString("CustomTimeLabel"), "  ");

    // A second round trip changes nothing at all.
    QMap<QString, QString> before;
    // Snapshot of the first save as text, strings as read and numbers in decimal, so values of
    // either kind compare alike.
    for (const QString &name : reg.GetValueNames())
        before[name] = reg.GetDataType(name) == hv::RegDataType::String ? reg.ReadString(name)
                                                                          : QString::number(reg.ReadInteger(name));
    TOptions second;
    second.LoadFromRegistry();
    second.SaveToRegistry();
    hv::Registry again;
    ASSERT_TRUE(again.OpenKeyReadOnly(Key));
    // Every value after the second load and save must equal the snapshot; the count check after
    // the loop catches a name the second save adds.
    for (const QString &name : again.GetValueNames()) {
        const QString now = again.GetDataType(name) == hv::RegDataType::String ? again.ReadString(name)
                                                                                 : QString::number(again.ReadInteger(name));
        EXPECT_EQ(now, before.value(name)) << name.toStdString();
    }
    // SavedNames holds the full list, so the count shows nothing beyond it was written.
    EXPECT_EQ(again.GetValueNames().size(), SavedNames.size());
}

TEST(Options, ValueOfAnotherKindTakesItsDefaultAndIsSavedGood) {
    // An edited settings file must not stop the start: the value counts as absent.
    RegWriteString(Key, "Fade", "yes");
    // A string where a number is expected and, next line, a number where a string is expected each
    // read as absent.
    RegWriteString(Key, "ArchiveDays", "many");
    RegWriteInteger(Key, "HRZONE1NAME", 3);
    TOptions o;
    // Fade is set false first, so true after the load shows the default was applied rather than
    // the field left as it was.
    o.Fade = false;
    ASSERT_NO_THROW(o.LoadFromRegistry());
    EXPECT_TRUE(o.Fade);
    EXPECT_EQ(o.ArchiveDays, 365);
    EXPECT_EQ(o.HRZone1Name, "Red Line");
    // The save writes each value with its proper kind, so these reads, whose fallbacks are false,
    // 0 and empty, get the defaults back.
    o.SaveToRegistry();
    EXPECT_TRUE(RegReadBool(Key, "Fade", false));
    EXPECT_EQ(RegReadInteger(Key, "ArchiveDays", 0), 365);
    EXPECT_EQ(RegReadString(Key, "HRZONE1NAME", ""), "Red Line");
}

} // namespace options_settings_test
