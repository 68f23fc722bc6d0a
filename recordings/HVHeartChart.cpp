#include "recordings/HVHeartChart.h"

bool ChartRefreshLocked = false;
bool HeartRateCorrection = false;
