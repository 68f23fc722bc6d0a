/*
 * Implements the chart unit's routines that need no window: dropout correction, means, climbed
 * altitude, smoothing, zone classification and histogram bins. The three 15-sample smoothers share
 * SmoothWindow and differ only in their read and store lambdas, which handle gaps or short rows.
 * The two distribution builders share CountIntoBins in the same way. Zone counts and percentages
 * go through HeartZoneOf and PowerZoneOf one sample at a time. CorrectHeartRateDropouts reads the
 * global HeartRateCorrection switch on every call.
 */
#include "recordings/HVHeartChart_Samples.h"
#include "foundation/HVUtilities_Skins.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

bool ChartRefreshLocked = false;
bool HeartRateCorrection = false;

// The same values as the options' zone colour defaults, set once for the whole program.
std::array<QColor, 6> HeartZoneColours = {ColorFromBGR(0xFFBEDF), ColorFromBGR(0x9DADFF), ColorFromBGR(0x9DCEFF),
                                          ColorFromBGR(0x9DFFFF), ColorFromBGR(0x9DF7CE), ColorFromBGR(0xFFFFCD)};
std::array<QColor, 7> PowerZoneColours = {ColorFromBGR(0xFFB59D), ColorFromBGR(0xFFBEDF), ColorFromBGR(0x9DADFF),
                                          ColorFromBGR(0x9DCEFF), ColorFromBGR(0x9DFFFF), ColorFromBGR(0x9DF7CE),
                                          ColorFromBGR(0xFFFFCD)};

// ---- sample routines ----------------------------------------------------------------------------------

void CorrectHeartRateDropouts(std::span<double> AValues, int AInterval) {
    if (AInterval == 0 || !HeartRateCorrection)
        return;
    // Run limit of two minutes of samples: an AInterval of 5 gives 24. A negative AInterval makes
    // the limit 0, so the first dropout ends the pass.
    const int maxRun = 120 / AInterval;
    double lastGood = 0, nextGood = 0;
    const size_t n = AValues.size();
    for (size_t i = 0; i < n; ++i) {
        const double d = AValues[i];
        // A fall counts when it exceeds 5 per unit of AInterval; with AInterval 1, a drop from 140
        // to 130 is a dropout (140 - 5 > 130). The previous sample may already be an interpolated
        // one.
        const bool dropout = IsZero(d) || (i >= 1 && AValues[i - 1] - 5.0 * AInterval > d);
        if (!dropout) {
            lastGood = d;
            continue;
        }
        size_t run = 1;
        // The run is the dropout value plus the identical values after it.
        while (i + run < n && AValues[i + run] == d)
            ++run;
        // When the run reaches the end of the array, nextGood keeps its earlier value, 0 at first.
        if (i + run < n)
            nextGood = AValues[i + run];
        if (run >= size_t(std::max(maxRun, 0)))
            return;
        // lastGood 140, two dropped samples and nextGood 146 give a step of 2, so the run becomes
        // 142 and 144; the next pass then reads these as good values.
        const double step = (nextGood - lastGood) / double(run + 1);
        for (size_t k = 1; k <= run; ++k)
            AValues[i + k - 1] = double(Round(lastGood + double(k) * step));
    }
}

double NonZeroMean(std::span<const double> AValues) {
    double sum = 0;
    int count = 0;
    for (const double v : AValues)
        if (!IsZero(v)) {
            sum += v;
            ++count;
        }
    return count == 0 ? 0 : sum / count;
}

double MeanOf(std::span<const double> AValues) {
    double sum = 0;
    for (const double v : AValues)
        sum += v;
    return AValues.empty() ? 0 : sum / double(AValues.size());
}

QString FormatDuration(TDateTime AValue) {
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(AValue, h, m, s, ms);
    return Format("%d:%.2d:%.2d", {h, m, s});
}

int GetClimbedAltitude(std::span<const double> AValues, int AStep) {
    int64_t sum = 0;
    for (size_t i = 1; i < AValues.size(); ++i) {
        const double a = AValues[i - 1], b = AValues[i];
        if (b > a)
            sum += Round(b - a);
        else if (a > b && AStep != 0)
            sum -= sum % AStep;
    }
    // Clamped so that a very long climb cannot overflow the int result.
    return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double GetRollingAverageMultiple(int AIndex, const T2DArray &ASpeed) {
    double sum = 0;
    int count = 0;
    if (AIndex < 0)
        return 0;
    for (const auto &row : ASpeed)
        if (size_t(AIndex) < row.size() && !IsZero(row[size_t(AIndex)])) {
            sum += row[size_t(AIndex)];
            ++count;
        }
    return count == 0 ? 0 : sum / count;
}

namespace {

// The 15-term window shared by the smoothing routines: AAt reads a sample, AStore writes one.
template <class Read, class Store>
void SmoothWindow(size_t ACount, Read AAt, Store AStore) {
    // For three samples a, b and c, the first becomes (a + b) / 15: terms past both ends add
    // nothing, but the divisor stays 15, so short arrays shrink strongly.
    if (ACount == 0)
        return;
    const long h = long(ACount) - 1;
    for (long i = 0; i <= h; ++i) {
        double sum = 0;
        for (long j = 0; j < 15; ++j) {
            // The strict < means the last sample is never read forward, and the > 0 below means
            // index 0 is never read backward.
            if (i + j < h)
                sum += AAt(size_t(i + j));
            else if (i - j > 0)
                sum += AAt(size_t(i - j));
        }
        AStore(size_t(i), sum / 15);
    }
}

} // namespace

void SmoothValues(std::span<double> AValues) {
    SmoothWindow(
        AValues.size(), [&](size_t i) { return AValues[i]; }, [&](size_t i, double v) { AValues[i] = v; });
}

void SmoothValuesSkippingGaps(std::span<double> AValues) {
    SmoothWindow(
        AValues.size(), [&](size_t i) { return IsGapSample(AValues[i]) ? 0.0 : AValues[i]; },
        [&](size_t i, double v) { AValues[i] = v; });
}

void SmoothColumn(int ACol, T2DArray &ARows) {
    if (ACol < 0)
        return;
    const size_t col = size_t(ACol);
    SmoothWindow(
        ARows.size(), [&](size_t i) { return col < ARows[i].size() ? ARows[i][col] : 0.0; },
        [&](size_t i, double v) {
            if (col < ARows[i].size())
                ARows[i][col] = v;
        });
}

namespace {

// Three-point means; with AMarked, values for which it answers true are left out of the
// highest and lowest and no window holding one changes.
void SmoothTriplesExcept(std::span<double> AValues, const std::function<bool(double)> &AMarked) {
    if (AValues.empty())
        return;
    double low = 0, high = 0;
    bool any = false;
    // The highest and lowest are taken before any smoothing, and any change below is compared
    // against them by exact equality.
    for (const double v : AValues) {
        if (AMarked && AMarked(v))
            continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    const long h = long(AValues.size()) - 1;
    // k runs from 1 to h - 6, so index 0 and the last six values never change and arrays of fewer
    // than ten values stay as they are. Windows overlap, so most values are averaged up to three
    // times, each time with neighbours that may already have changed.
    for (long i = 1; i <= h - 8; ++i)
        for (long k = i; k <= i + 2; ++k) {
            double &v = AValues[size_t(k)];
            if (AMarked && (AMarked(v) || AMarked(AValues[size_t(k - 1)]) || AMarked(AValues[size_t(k + 1)])))
                continue;
            if (v != high && v != low)
                v = (v + AValues[size_t(k - 1)] + AValues[size_t(k + 1)]) / 3;
        }
}

} // namespace

void SmoothTriples(std::span<double> AValues) { SmoothTriplesExcept(AValues, {}); }

void SmoothTriples(std::span<double> AValues, double AMarker) {
    // Markers are matched by exact equality.
    SmoothTriplesExcept(AValues, [AMarker](double v) { return v == AMarker; });
}

QColor GetOverlayColour(int N) {
    static const quint32 colours[10] = {0x0000FF, 0xFF0000, 0x008000, 0x808000, 0x808080,
                                        0xFFFF00, 0x808080, 0xFF00FF, 0x00FF00, 0x008080};
    // Colours repeat every ten overlays: overlay 12 gets the same colour as overlay 2.
    return ColorFromBGR(N < 0 ? colours[0] : colours[N % 10]);
}

// ---- zones ------------------------------------------------------------------------------------------------
// Integer limits bound real-valued samples: "above the next limit" rather than "from the next
// limit + 1", so a sample of 160.5 between two whole-number limits still lands in a zone.

int HeartZoneOf(double ASample, const THeartRanges &ARanges) {
    // Written as a negated test so that NaN also counts nowhere.
    if (!(ASample > 0))
        return -1;
    if (ASample > ARanges[0])
        return 0;
    // With limits {160, 150, 140, 130, 120, 0}: 155 is zone 1, 160.5 is zone 0 and 0.5 is zone 5.
    for (int k = 1; k <= 5; ++k)
        if (ASample > ARanges[size_t(k)] && ASample <= ARanges[size_t(k - 1)])
            return k;
    // Reached for a sample at or below ARanges[5], or when the limits are not descending.
    return -1;
}

int PowerZoneOf(double AValue, const TPowerRanges &APRanges) {
    if (!(AValue >= 0))
        return -1;
    if (AValue > APRanges[1])
        return 0;
    for (int i = 1; i <= 5; ++i)
        if (AValue > APRanges[size_t(i + 1)] && AValue <= APRanges[size_t(i)])
            return i;
    // Zone 6 includes a power of exactly 0.
    return AValue <= APRanges[6] ? 6 : -1;
}

std::array<int, 6> HeartZoneCounts(std::span<const double> AValues, const THeartRanges &ARanges) {
    std::array<int, 6> counts{};
    for (const double v : AValues) {
        const int zone = HeartZoneOf(v, ARanges);
        if (zone >= 0)
            ++counts[size_t(zone)];
    }
    return counts;
}

std::array<double, 7> PowerZonePercentages(std::span<const double> AValues, const TPowerRanges &APRanges) {
    std::array<double, 7> zones{};
    if (AValues.size() < 2)
        return zones;
    for (const double v : AValues) {
        const int zone = PowerZoneOf(v, APRanges);
        if (zone >= 0)
            zones[size_t(zone)] += 1;
    }
    // The divisor counts every value, including those in no zone, so the percentages can total
    // less than 100.
    for (double &z : zones)
        z = z / double(AValues.size()) * 100;
    return zones;
}

QString HeartZoneRangeText(int AZone, const THeartRanges &ARanges) {
    if (AZone <= 0)
        return Format("%d+", {ARanges[0] + 1});
    // Zones above 5 are shown as zone 5.
    const size_t k = size_t(std::min(AZone, 5));
    return Format("%d - %d", {ARanges[k] + 1, ARanges[k - 1]});
}

QString PowerZoneRangeText(int AZone, const TPowerRanges &APRanges) {
    if (AZone <= 0)
        return Format("%d+", {APRanges[1] + 1});
    if (AZone >= 6)
        return Format("0 - %d", {APRanges[6]});
    return Format("%d - %d", {APRanges[size_t(AZone + 1)] + 1, APRanges[size_t(AZone)]});
}

// ---- histograms ---------------------------------------------------------------------------------------------

int DistributionBinCount(int AMax, int ARange) {
    if (ARange <= 0)
        return 1;
    // AMax 130 with a range of 10 gives 14 bins, so bin 13 (130 to 139) holds the maximum.
    return std::max(1, AMax / ARange + 1);
}

namespace {

template <class Value>
void CountIntoBins(size_t ACount, Value AValue, std::span<double> ABins, int ARange) {
    // Bins stay untouched for no values, which avoids dividing by 0.
    if (ACount == 0)
        return;
    // A range of 0 or less counts nothing; the division below then leaves the bins at 0.
    if (ARange > 0)
        for (size_t i = 0; i < ACount; ++i) {
            const double v = AValue(i);
            // Negative samples (gap markers among them) and values past the last bin are left out.
            if (!(v >= 0) || !std::isfinite(v))
                continue;
            // A value of 137 with a range of 10 goes to bin 13.
            const double bin = std::trunc(v / ARange);
            if (bin < double(ABins.size()))
                ABins[size_t(bin)] += 1;
        }
    // Divided by all values, counted or not.
    for (double &b : ABins)
        b = b / double(ACount) * 100;
}

} // namespace

void BuildDistribution(std::span<const double> AValues, std::span<double> ABins, int ARange) {
    CountIntoBins(AValues.size(), [&](size_t i) { return AValues[i]; }, ABins, ARange);
}

void BuildColumnDistribution(int ACol, const T2DArray &ARows, std::span<double> ABins, int ARange) {
    CountIntoBins(
        ARows.size(),
        [&](size_t i) {
            // A row without the column yields -1, which is skipped but still counts in the
            // divisor.
            return ACol >= 0 && size_t(ACol) < ARows[i].size() ? ARows[i][size_t(ACol)] : -1.0;
        },
        ABins, ARange);
}

QString PercentMarkText(const QString &AText) {
    double value = 0;
    if (!TryStrToFloat(AText, value))
        return AText + QLatin1Char('%');
    // An empty mark, so a zero-height bar shows no text.
    if (IsZero(value))
        return QString();
    // Rounded to one decimal, so "12.34" becomes "12.3%".
    return FloatToStr(RoundTo(value, -1)) + QLatin1Char('%');
}
