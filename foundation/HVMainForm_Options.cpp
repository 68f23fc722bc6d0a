/*
 * Loads and saves the shared options record to the registry from one table of rows, each pairing a
 * registry value name with a pointer to a TOptions member and a default. The row's kind (bool,
 * integer, text or display period) sits in a variant. LoadFromRegistry and SaveToRegistry both
 * walk that table and pick the read or write call for the kind with std::visit. Adding an option
 * therefore takes one row, and the load and save stay in step because they share the table.
 */
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include <variant>
#include <vector>

// Every option is read from and written to this single key; the value names come from the rows of
// optionDefs.
const QString OptionsRegistryKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// The one record that LoadFromRegistry fills and SaveToRegistry writes out.
TOptions Options;

namespace {

// One option value: where it lives in the record, its registry name and its default.
// NotBlank texts fall back to the default when the stored text is blank.
struct BoolOpt { bool TOptions::*field; bool def; };
struct IntOpt { int TOptions::*field; int def; };
// def stays a C string in the row and becomes a QString through fromUtf8 only when loading.
struct TextOpt { QString TOptions::*field; const char *def; bool notBlank; };
struct PeriodOpt { THVDisplayPeriod TOptions::*field; THVDisplayPeriod def; };
struct OptionDef {
    const char *name;
    std::variant<BoolOpt, IntOpt, TextOpt, PeriodOpt> value;
};

// Row builders: T and N differ only in notBlank. A text stored as "  " loads as "  " through T,
// but through N("HRZONE1NAME", ..., "Red Line") it loads as "Red Line". T's default is empty text.
OptionDef B(const char *n, bool TOptions::*f, bool d) { return {n, BoolOpt{f, d}}; }
OptionDef I(const char *n, int TOptions::*f, int d) { return {n, IntOpt{f, d}}; }
OptionDef T(const char *n, QString TOptions::*f, const char *d = "") { return {n, TextOpt{f, d, false}}; }
OptionDef N(const char *n, QString TOptions::*f, const char *d) { return {n, TextOpt{f, d, true}}; }

// In declaration order of the record.
const std::vector<OptionDef> &optionDefs() {
    using O = TOptions;
    // Built once on the first call, and the same vector serves every load and save. The
    // DisplayPeriod row is written as a brace literal because no builder exists for PeriodOpt.
    static const std::vector<OptionDef> defs = {
        B("ConfirmExit", &O::ConfirmExit, false),
        B("ConfirmDelete", &O::ConfirmDelete, true),
        B("ArchiveAll", &O::ArchiveAll, false),
        I("ArchiveDays", &O::ArchiveDays, 365),
        B("Tips", &O::Tips, true),
        B("ConvertSuunto", &O::ConvertSuuntoToMiles, true),
        B("ConvertPowerTap", &O::ConvertPowertapToMiles, true),
        B("ConvertPolar", &O::ConvertPolarToMiles, false),
        B("Fade", &O::Fade, true),
        B("UpdateReminder", &O::UpdateReminder, true),
        B("BackupReminder", &O::BackupReminder, true),
        T("HRAthlete", &O::HRAthlete),
        T("HRSport", &O::HRSport),
        B("HeartAutoDetect", &O::HRAutoDetect, false),
        T("HeartAutoPath", &O::HRAutoPath),
        I("HeartDevice", &O::HRDevice, 0),
        B("IgnoreDuplicates", &O::HRIgnoreDuplicates, false),
        I("PolarConnection", &O::PolarConnection, 0),
        I("PolarSonicLink", &O::PolarSonicLink, -1),
        B("PolarLogView", &O::PolarLogView, false),
        B("PolarOnlyNew", &O::PolarOnlyNew, true),
        B("Logging", &O::Logging, false),
        B("DragCopy", &O::DragCopy, false),
        B("IntensityPoints", &O::IntensityPoints, false),
        I("DistributionCadenceRange", &O::DistributionCadenceRange, 20),
        I("DistributionCadenceMax", &O::DistributionCadenceMax, 220),
        I("DistributionSpeedRange", &O::DistributionSpeedRange, 5),
        I("DistributionSpeedMax", &O::DistributionSpeedMax, 50),
        I("DistributionPowerRange", &O::DistributionPowerRange, 50),
        I("DistributionPowerMax", &O::DistributionPowerMax, 500),
        B("DefaultHeartImportIsPolar", &O::DefaultHeartImportIsPolar, false),
        {"DisplayPeriod", PeriodOpt{&O::DisplayPeriod, dpWeek}},
        I("HeartExerciseArrangement", &O::HeartExerciseArrangement, 5),
        B("HRCorrection", &O::HRCorrection, false),
        N("HRZONE1NAME", &O::HRZone1Name, "Red Line"),
        N("HRZONE2NAME", &O::HRZone2Name, "Anaerobic"),
        N("HRZONE3NAME", &O::HRZone3Name, "Aerobic"),
        N("HRZONE4NAME", &O::HRZone4Name, "Recovery"),
        N("HRZONE5NAME", &O::HRZone5Name, "Lower"),
        I("HRZONE0COLOUR", &O::HRZone0Colour, 0xFFBEDF),
        I("HRZONE1COLOUR", &O::HRZone1Colour, 0x9DADFF),
        I("HRZONE2COLOUR", &O::HRZone2Colour, 0x9DCEFF),
        I("HRZONE3COLOUR", &O::HRZone3Colour, 0x9DFFFF),
        I("HRZONE4COLOUR", &O::HRZone4Colour, 0x9DF7CE),
        I("HRZONE5COLOUR", &O::HRZone5Colour, 0xFFFFCD),
        B("GEForceRewrite", &O::GEForceRewrite, false),
        B("GELookAtStart", &O::GELookAtStart, true),
        I("GETilt", &O::GETilt, 45),
        I("GELineWidth", &O::GELineWidth, 2),
        I("GERange", &O::GERange, 2000),
        I("GEBearing", &O::GEBearing, 0),
        I("GELineOpacity", &O::GELineOpacity, 50),
        I("GELineColor", &O::GELineColor, 0x00FFFF),
        T("GELocation", &O::GELocation),
        I("PolarTimeout", &O::PolarTimeout, 30),
        B("LogHeartTrainingZoneTime", &O::LogHeartTrainingZoneTime, false),
        B("LogHeartExerciseZoneTime", &O::LogHeartExerciseZoneTime, false),
        T("CustomNumberLabel", &O::CustomNumberLabel, "Number"),
        T("CustomTimeLabel", &O::CustomTimeLabel, "Time"),
        T("CustomTextLabel", &O::CustomTextLabel, "Text"),
        N("ExerciseCategoryRed", &O::ExerciseCategoryRed, "Red Category"),
        N("ExerciseCategoryOrange", &O::ExerciseCategoryOrange, "Orange Category"),
        N("ExerciseCategoryYellow", &O::ExerciseCategoryYellow, "Yellow Category"),
        N("ExerciseCategoryGreen", &O::ExerciseCategoryGreen, "Green Category"),
        N("ExerciseCategoryBlue", &O::ExerciseCategoryBlue, "Blue Category"),
        N("ExerciseCategoryPurple", &O::ExerciseCategoryPurple, "Purple Category"),
        T("GarminOtherSport", &O::GarminOtherSport),
        N("PZONE0NAME", &O::PZone0Name, "Maximal"),
        N("PZONE1NAME", &O::PZone1Name, "Power"),
        N("PZONE2NAME", &O::PZone2Name, "VO2 Max"),
        N("PZONE3NAME", &O::PZone3Name, "Threshold"),
        N("PZONE4NAME", &O::PZone4Name, "Tempo"),
        N("PZONE5NAME", &O::PZone5Name, "Endurance"),
        N("PZONE6NAME", &O::PZone6Name, "Recovery"),
        I("PZONE0COLOUR", &O::PZone0Colour, 0xFFB59D),
        I("PZONE1COLOUR", &O::PZone1Colour, 0xFFBEDF),
        I("PZONE2COLOUR", &O::PZone2Colour, 0x9DADFF),
        I("PZONE3COLOUR", &O::PZone3Colour, 0x9DCEFF),
        I("PZONE4COLOUR", &O::PZone4Colour, 0x9DFFFF),
        I("PZONE5COLOUR", &O::PZone5Colour, 0x9DF7CE),
        I("PZONE6COLOUR", &O::PZone6Colour, 0xFFFFCD),
    };
    return defs;
}

// Merges the lambdas into one visitor whose overloaded call operators std::visit chooses among by
// the variant's held type.
template <class... F> struct Overload : F... { using F::operator()...; };
// Deduction guide, so Overload{lambda, ...} takes its base types from the lambdas without spelling
// them out.
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

void TOptions::LoadFromRegistry() {
    // A value of another kind (an edited settings file) takes its default like a missing
    // one, so it cannot stop the start; the next save writes a good value over it.
    const QString key = OptionsRegistryKey;
    // Each row assigns its field, so after a load every field in the table holds either the stored
    // value or its default, whatever it held before.
    for (const OptionDef &d : optionDefs()) {
        const QString name = QString::fromLatin1(d.name);
        std::visit(Overload{
            [&](const BoolOpt &o) { this->*o.field = hv::ReadStateBool(key, name, o.def); },
            [&](const IntOpt &o) { this->*o.field = hv::ReadStateInteger(key, name, o.def); },
            [&](const TextOpt &o) {
                const QString def = QString::fromUtf8(o.def);
                const QString value = hv::ReadStateString(key, name, def);
                // && binds tighter than ?:, so the blank test applies only to notBlank rows; other
                // texts keep whatever was stored, blank included.
                this->*o.field = o.notBlank && Trim(value).isEmpty() ? def : value;
            },
            // Stored as the ordinal; one that names no period takes the default.
            [&](const PeriodOpt &o) {
                // The period is read as an integer with the default's ordinal as fallback. The
                // range check then catches stored numbers outside dpDay..dpCustom, so 99, for
                // example, becomes o.def (dpWeek) rather than an invalid enum value.
                const int period = hv::ReadStateInteger(key, name, o.def);
                this->*o.field = period >= dpDay && period <= dpCustom ? static_cast<THVDisplayPeriod>(period) : o.def;
            },
        }, d.value);
    }
}

// Writes every row, including fields still at their defaults, so the registry ends up holding the
// whole record.
void TOptions::SaveToRegistry() const {
    const QString key = OptionsRegistryKey;
    const auto &defs = optionDefs();
    // Same order as the table, except that BackupReminder goes before UpdateReminder.
    std::vector<const OptionDef *> order;
    for (const OptionDef &d : defs)
        order.push_back(&d);
    // The bound keeps order[i + 1] in range. With UpdateReminder at index 9 and BackupReminder at
    // 10, the swap happens at i = 9. At i = 10 UpdateReminder is compared with HRAthlete, so the
    // pair is not swapped back.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        if (qstrcmp(order[i]->name, "UpdateReminder") == 0 && qstrcmp(order[i + 1]->name, "BackupReminder") == 0)
            std::swap(order[i], order[i + 1]);
    for (const OptionDef *d : order) {
        const QString name = QString::fromLatin1(d->name);
        std::visit(Overload{
            [&](const BoolOpt &o) { RegWriteBool(key, name, this->*o.field); },
            [&](const IntOpt &o) { RegWriteInteger(key, name, this->*o.field); },
            [&](const TextOpt &o) { RegWriteString(key, name, this->*o.field); },
            [&](const PeriodOpt &o) { RegWriteInteger(key, name, static_cast<int>(this->*o.field)); },
        }, d->value);
    }
}
