#pragma once
// Fields of the text lines that device exports write (split by SplitDelimitedRow of
// HVUtilities_Rows.h): numbers and clock times in the files' fixed formats (never the
// user's locale), and the rounded statistics the exports' charts show.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <numeric>
#include <type_traits>
#include <vector>

// A decimal number with "." as the decimal separator, or also "," with AAcceptComma, within
// DeviceValueLimit (HVUtilities_Rows.h). Blanks around it are allowed; no thousands
// separators, no exponent.
bool ReadDeviceNumber(QStringView AText, double &AValue, bool AAcceptComma = false);
// A whole number (blanks around it allowed).
bool ReadDeviceInteger(QStringView AText, int &AValue);
// A clock reading "h:mm" or "h:mm:ss" (also "h:mm:ss.z") as a fraction of a day. Hours may
// pass 23 (elapsed times); minutes and seconds stay below 60.
bool ReadElapsedTime(QStringView AText, TDateTime &AValue);
// The same for a time of day (hours below 24).
bool ReadClockTime(QStringView AText, TDateTime &AValue);

// A whole number held in an int stays at the int's ends: a damaged file's huge reading must
// not wrap round into a negative statistic.
inline int ClampToInt(int64_t AValue) { return int(std::clamp<int64_t>(AValue, INT_MIN, INT_MAX)); }

// AValue rounded (halves to even) into T.
template <class T>
T RoundedAs(double AValue) {
    if constexpr (std::is_integral_v<T>)
        return ClampToInt(Round(AValue));
    else
        return T(Round(AValue));
}

// Largest, smallest and mean of AValues, each rounded (halves to even); left as they are
// without values.
template <class T>
void RoundedStats(const std::vector<double> &AValues, T &AMax, T &AMin, T &AMean) {
    if (AValues.empty())
        return;
    const auto [low, high] = std::minmax_element(AValues.begin(), AValues.end());
    AMax = RoundedAs<T>(*high);
    AMin = RoundedAs<T>(*low);
    AMean = RoundedAs<T>(std::accumulate(AValues.begin(), AValues.end(), 0.0) / double(AValues.size()));
}
