/*
 * Fills a device summary from a PoolMate row and applies it to the editor. The row's date and
 * time, duration and sport go across, and zones are switched off.
 */
#include "editor/Summary_PoolMate.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVHeartDataObject.h"

void LoadPoolMateSummary(TfrmMaintenance &AEditor, const THeartDataObject &AHeartData) {
    TDeviceSummary s;
    s.Date = AHeartData.ExerciseDateTime;
    s.Time = AHeartData.ExerciseDateTime;
    s.Duration = AHeartData.ExerciseDuration;
    s.Sport = AHeartData.ExerciseSport;
    // The row holds metres, and MetresInSportUnit gives the distance in the unit of the row's own
    // sport.
    s.Distance = MetresInSportUnit(AHeartData.ExerciseSport, AHeartData.ExerciseDistance);
    s.Zones = false;
    ApplyDeviceSummary(AEditor, s);
}
