#pragma once
// One row of a Garmin Connect export into the exercise editor.

class TfrmMaintenance;
class TGarminConnectHeartDataObject;

// The row's values; its event and type join their lists when they are new; the average speed
// and pace follow from the sport, duration and distance where they can be worked out.
void LoadGarminConnectSummary(TfrmMaintenance &AEditor, const TGarminConnectHeartDataObject &AHeartData);
