#pragma once
// The Garmin chart's summary (every recording converted into the program's own file) into
// the exercise editor, in the unit of the recording's sport.

class TfrmMaintenance;
class THVGarminChart;
struct TDeviceSummary;

// The summary of what AChart read (metres and metres per second), converted for the distance
// unit of the recording's sport: "miles", "km", "yards", any other unit unchanged. A
// recording whose sport is not in the diary's sports (or that names none) gives no distance
// and no speeds (0): they have no unit.
TDeviceSummary GarminSummary(const THVGarminChart &AChart);
void LoadGarminSummary(TfrmMaintenance &AEditor, THVGarminChart &AChart);
