#pragma once
// The coach's diary as the real window opens it: the sports and athletes of the generated
// diary, its exercises or none, and the settings of a returning user of this version on
// the given page with the tips and the agent off. Writes into the home in use.

#include "DiaryGenerator.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"

namespace hvbench {

// A returning user of this version on page ATabIndex, the tips and the agent off.
inline void WriteReturningUser(int ATabIndex) {
    RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", ATabIndex);
    RegWriteBool("\\Software\\Halvoran", "Agent", false);
}

// The generated diary's sports, in metres for swimming and rowing, else in kilometres.
inline void AddDiarySports(TdmHalvoran &dm) {
    for (const QString &sport : DiarySports()) {
        const bool metres = sport == "Swim" || sport == "Row";
        dm.cdsSport->Append();
        dm.cdsSport->FieldByName("Sport")->SetAsString(sport);
        dm.cdsSport->FieldByName("Unit")->SetAsString(metres ? "m" : "km");
        dm.cdsSport->FieldByName("Speed")->SetAsString(metres ? "m/min" : "km/h");
        dm.cdsSport->FieldByName("Colour")->SetAsInteger(0x2050A0);
        dm.cdsSport->FieldByName("Points")->SetAsInteger(10);
        dm.cdsSport->Post();
    }
}

inline void MakeWindowDiary(bool AExercises, int ATabIndex) {
    {
        TdmHalvoran dm;
        AddDiarySports(dm);
        for (const QString &athlete : DiaryAthletes()) {
            dm.cdsUser->Append();
            dm.cdsUser->FieldByName("Name")->SetAsString(athlete);
            dm.cdsUser->Post();
        }
        TExerciseTables tables;
        if (AExercises)
            FillCoachDiary(tables);
        // The tables write themselves when they are freed.
    }
    WriteReturningUser(ATabIndex);
}

} // namespace hvbench
