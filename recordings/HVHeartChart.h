#pragma once
// State shared by every workout chart of the program.

// While set, no workout chart rebuilds its series (a display profile is being copied
// into controls, or a view is being switched).
extern bool ChartRefreshLocked;
// The one switch of the heart-rate dropout correction; mirrors the option HRCorrection.
extern bool HeartRateCorrection;

// The main window's names for the same two switches.
inline bool &ChartSettingsLoading = ChartRefreshLocked;
inline bool &HeartRateCorrectionOn = HeartRateCorrection;
