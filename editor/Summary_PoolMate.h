#pragma once
// One PoolMate row (a swim) into the exercise editor.

class TfrmMaintenance;
class THeartDataObject;

// Date, time, duration, the sport, and the distance (metres) in the sport's unit.
void LoadPoolMateSummary(TfrmMaintenance &AEditor, const THeartDataObject &AHeartData);
