// The widget-free routines of the workout chart unit: sample routines, zones, histogram bins
// and the summary texts. None of these needs a window.
#include "recordings/HVHeartChart_Samples.h"
#include "recordings/HVHeartDataObject.h"
#include "foundation/HVUtilities_Skins.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Samples = std::vector<double>;

// The correction switch for one test, off again afterwards.
struct CorrectionOn {
    // The destructor sets the switch off whatever the constructor was given, so no later test
    // starts with correction on.
    explicit CorrectionOn(bool AOn = true) { HeartRateCorrection = AOn; }
    ~CorrectionOn() { HeartRateCorrection = false; }
};

} // namespace

TEST(HeartRateDropouts, CorrectionTable) {
    const Samples ramp{120, 0, 0, 124};
    const Samples longRun = [] {
        Samples s{130};
        // The run is followed by 131, 0 and 133, so this case also shows that a single zero after
        // a long run is not filled.
        s.insert(s.end(), 24, 0.0);   // 120 div 5 zeros: two minutes at 5 s
        s.push_back(131);
        s.push_back(0);
        s.push_back(133);
        return s;
    }();
    const struct {
        const char *name;
        bool on;
        int interval;
        Samples in, out;
    } cases[] = {
        {"switch off", false, 5, ramp, ramp},
        {"interval 0", true, 0, ramp, ramp},
        {"two zeros between good values", true, 5, ramp, {120, 121, 123, 124}},
        {"a fall of more than 5 bpm per second", true, 1, {150, 140, 150}, {150, 150, 150}},
        {"a fall within the limit stays", true, 1, {150, 146, 150}, {150, 146, 150}},
        {"a dropout first interpolates from 0", true, 5, {0, 90, 92}, {45, 90, 92}},
        {"a two-minute run ends the correction", true, 5, longRun, longRun},
    };
    for (const auto &c : cases) {
        CorrectionOn correction(c.on);
        Samples values = c.in;
        CorrectHeartRateDropouts(values, c.interval);
        EXPECT_EQ(values, c.out) << c.name;
    }
    // A run one short of two minutes is filled.
    CorrectionOn correction;
    Samples values{100};
    values.insert(values.end(), 23, 0.0);
    values.push_back(124);
    CorrectHeartRateDropouts(values, 5);
    EXPECT_EQ(values[1], 101);
    EXPECT_EQ(values[23], 123);
}

TEST(SampleRoutines, MeansClimbDurationsAndColours) {
    // Zeros are left out of the mean, so {0, 10, 0, 20} gives 15. All zeros, or no samples, gives
    // 0 rather than a division by zero.
    EXPECT_EQ(NonZeroMean(Samples{0, 0, 0}), 0);
    EXPECT_EQ(NonZeroMean(Samples{}), 0);
    EXPECT_DOUBLE_EQ(NonZeroMean(Samples{0, 10, 0, 20}), 15);

    EXPECT_EQ(GetClimbedAltitude(Samples{100, 103, 101, 108}, 5), 7);
    EXPECT_EQ(GetClimbedAltitude(Samples{100, 112, 111, 113}, 5), 12);   // the fall cuts 12 to 10, +2
    EXPECT_EQ(GetClimbedAltitude(Samples{100, 110, 109}, 0), 10);        // no step: nothing cut
    EXPECT_EQ(GetClimbedAltitude(Samples{}, 5), 0);

    // The mean is taken over column 1 of each row. The row {4} has no column 1 and is skipped. The
    // nonzero values are 30 and 10, so the result is 20. A column that no row reaches gives 0.
    const T2DArray rows{{1, 0}, {2, 30}, {3, 0}, {4}, {5, 10}};
    EXPECT_DOUBLE_EQ(GetRollingAverageMultiple(1, rows), 20);
    EXPECT_EQ(GetRollingAverageMultiple(7, rows), 0);

    // Twenty-five hours shows as 1:00:00: whole days are dropped and only the time of day is
    // formatted.
    EXPECT_EQ(FormatDuration(25.0 / 24), "1:00:00");
    EXPECT_EQ(FormatDuration(EncodeTime(1, 5, 9, 0)), "1:05:09");

    // A negative index gives the same red as index 0, and indices 4 and 6 share a colour.
    EXPECT_EQ(GetOverlayColour(-1), QColor(255, 0, 0));
    EXPECT_EQ(GetOverlayColour(0), QColor(255, 0, 0));
    EXPECT_EQ(GetOverlayColour(13), QColor(0, 128, 128));   // teal
    EXPECT_EQ(GetOverlayColour(4), GetOverlayColour(6));
    EXPECT_EQ(GetOverlayColour(19), QColor(128, 128, 0));   // olive
}

TEST(SampleRoutines, SmoothingWindows) {
    // Each window sums 15 samples from its own forward; near the end it looks back instead,
    // and in a short array the missing terms count as 0.
    Samples flat(40, 15.0);
    SmoothValues(flat);
    EXPECT_DOUBLE_EQ(flat[5], 15);
    EXPECT_DOUBLE_EQ(flat[39], 15);
    Samples shortRun(10, 15.0);
    SmoothValues(shortRun);
    // A step of 15 at index 1 gives windows at indices 0 and 1 that both contain it once, so each
    // is 15 / 15 = 1.
    EXPECT_DOUBLE_EQ(shortRun[0], 9);
    Samples step(20, 0.0);
    step[1] = 15;
    SmoothValues(step);
    EXPECT_DOUBLE_EQ(step[0], 1);
    EXPECT_DOUBLE_EQ(step[1], 1);

    // A gap marker counts as 0 in the gap-aware smoothing.
    Samples gaps(20, 30.0), plain(20, 30.0);
    // -100000 is the gap marker. Gap-aware smoothing must give exactly what plain smoothing gives
    // with a 0 in its place.
    gaps[3] = -100000;
    plain[3] = 0;
    SmoothValuesSkippingGaps(gaps);
    SmoothValues(plain);
    EXPECT_EQ(gaps, plain);

    T2DArray rows;
    Samples column;
    for (int i = 0; i < 20; ++i) {
        rows.push_back({double(i), double(i * i)});
        column.push_back(i * i);
    }
    // Smoothing one column of rows must match smoothing that column on its own, and column 0 must
    // be left as it was.
    SmoothColumn(1, rows);
    SmoothValues(column);
    for (int i = 0; i < 20; ++i) {
        EXPECT_DOUBLE_EQ(rows[size_t(i)][1], column[size_t(i)]);
        EXPECT_EQ(rows[size_t(i)][0], i);
    }

    // The highest and lowest values are left alone; the last seven samples are never touched.
    const Samples before{5, 1, 9, 2, 8, 3, 7, 4, 6, 5, 5, 5};
    Samples triples = before;
    SmoothTriples(triples);
    // The lowest value (1) and the highest (9) are kept, while 2 is changed.
    EXPECT_EQ(triples[1], 1);
    EXPECT_EQ(triples[2], 9);
    EXPECT_NE(triples[3], 2);
    EXPECT_EQ(Samples(triples.begin() + 6, triples.end()), Samples(before.begin() + 6, before.end()));
    // Both routines must accept an empty array.
    Samples empty;
    SmoothTriples(empty);
    SmoothValues(empty);
}

TEST(Zones, HeartAndPowerCountingRules) {
    // The limits descend and end in 0. Above 180 is zone 0, 161 to 180 is zone 1, and so on down
    // to 1 to 100 as zone 5. A sample of 0 or below is in no zone (-1), and 160.5 counts in zone
    // 1.
    const THeartRanges heart{180, 160, 140, 120, 100, 0};
    const struct {
        double sample;
        int zone;
    } heartCases[] = {{181, 0}, {180, 1}, {161, 1}, {160, 2}, {141, 2}, {101, 4}, {100, 5}, {1, 5}, {0, -1}, {-5, -1}};
    for (const auto &c : heartCases)
        EXPECT_EQ(HeartZoneOf(c.sample, heart), c.zone) << c.sample;
    EXPECT_EQ(HeartZoneOf(160.5, heart), 1) << "between two whole limits";
    // 181, 180, 150 and 100 fall in zones 0, 1, 2 and 5, while the 0 is not counted at all.
    EXPECT_EQ(HeartZoneCounts(Samples{181, 180, 100, 0, 150}, heart), (std::array<int, 6>{1, 1, 1, 0, 0, 1}));

    const TPowerRanges power{2500, 400, 320, 260, 200, 150, 100};
    const struct {
        double value;
        int zone;
    } powerCases[] = {{401, 0}, {400, 1}, {321, 1}, {320, 2}, {151, 4}, {101, 5}, {100, 6}, {0, 6}, {-1, -1}};
    for (const auto &c : powerCases)
        EXPECT_EQ(PowerZoneOf(c.value, power), c.zone) << c.value;

    // A single sample gives all zeros, though 250 would lie in zone 3. With four samples, each
    // counts 25%: 401 in zone 0, 400 in zone 1, 250 in zone 3 and 50 in zone 6.
    EXPECT_EQ(PowerZonePercentages(Samples{250}, power), (std::array<double, 7>{}));
    const std::array<double, 7> shares = PowerZonePercentages(Samples{401, 400, 250, 50}, power);
    EXPECT_EQ(shares, (std::array<double, 7>{25, 25, 0, 25, 0, 0, 25}));

    // The top zone shows as "limit+1+", the other zones as "lower+1 - upper". The bottom heart
    // zone starts at 1, while the bottom power zone starts at 0.
    EXPECT_EQ(HeartZoneRangeText(0, heart), "181+");
    EXPECT_EQ(HeartZoneRangeText(1, heart), "161 - 180");
    EXPECT_EQ(HeartZoneRangeText(5, heart), "1 - 100");
    EXPECT_EQ(PowerZoneRangeText(0, power), "401+");
    EXPECT_EQ(PowerZoneRangeText(1, power), "321 - 400");
    EXPECT_EQ(PowerZoneRangeText(6, power), "0 - 100");
}

TEST(ZoneColours, DefaultsEqualTheOptionsZoneColours) {
    // The values are given in blue-green-red order and read through ColorFromBGR.
    const quint32 heart[6] = {0xFFBEDF, 0x9DADFF, 0x9DCEFF, 0x9DFFFF, 0x9DF7CE, 0xFFFFCD};
    const quint32 power[7] = {0xFFB59D, 0xFFBEDF, 0x9DADFF, 0x9DCEFF, 0x9DFFFF, 0x9DF7CE, 0xFFFFCD};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(HeartZoneColours[size_t(k)], ColorFromBGR(heart[k])) << k;
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(PowerZoneColours[size_t(k)], ColorFromBGR(power[k])) << k;
}

TEST(Distribution, BinsPercentagesAndMarks) {
    // The count is max / width + 1: 120 / 10 + 1 = 13 and 500 / 50 + 1 = 11. A width of 0 gives 1.
    EXPECT_EQ(DistributionBinCount(120, 10), 13);
    EXPECT_EQ(DistributionBinCount(500, 50), 11);
    EXPECT_EQ(DistributionBinCount(120, 0), 1);

    // 130 lies past the last bin (120..129) and -100000 is a gap: neither is counted, both divide.
    std::vector<double> bins(13, 0.0);
    // Each of the eight samples is worth 12.5%. 0 and 9.9 fall in bin 0 (25%), 10 in bin 1, 85 in
    // bin 8 and 129 in bin 12. The values 130, the gap and -3 are not counted, so the bins total 5
    // / 8 = 62.5%.
    BuildDistribution(Samples{0, 9.9, 10, 129, 130, -100000, -3, 85}, bins, 10);
    EXPECT_DOUBLE_EQ(bins[0], 25);
    EXPECT_DOUBLE_EQ(bins[1], 12.5);
    EXPECT_DOUBLE_EQ(bins[8], 12.5);
    EXPECT_DOUBLE_EQ(bins[12], 12.5);
    double total = 0;
    for (const double b : bins)
        total += b;
    EXPECT_DOUBLE_EQ(total, 62.5);

    std::vector<double> zero(3, 0.0);
    // A width of 0, or no samples, leaves the bins untouched at zero.
    BuildDistribution(Samples{5, 15, 25}, zero, 0);
    EXPECT_EQ(zero, (std::vector<double>{0, 0, 0}));
    BuildDistribution(Samples{}, zero, 10);
    EXPECT_EQ(zero, (std::vector<double>{0, 0, 0}));

    std::vector<double> columnBins(3, 0.0);
    // The row {0} has no column 1 but still counts in the divisor of four. So 5 gives 25% in bin 0
    // and the two 15s give 50% in bin 1.
    BuildColumnDistribution(1, T2DArray{{0, 5}, {0, 15}, {0}, {0, 15}}, columnBins, 10);
    EXPECT_EQ(columnBins, (std::vector<double>{25, 50, 0}));

    // The text keeps one decimal (12.25 gives 12.2) and drops ".0" from whole numbers. "0" gives
    // no mark, and text that is not a number simply gets "%" appended.
    EXPECT_EQ(PercentMarkText("12.25"), "12.2%");
    EXPECT_EQ(PercentMarkText("7"), "7%");
    EXPECT_EQ(PercentMarkText("0"), "");
    EXPECT_EQ(PercentMarkText("n/a"), "n/a%");
}

TEST(SummaryTexts, HeartDataAndTelemetry) {
    // Values are cut toward zero, not rounded: 95.6 gives 95, -3.7 gives -3 and -0.4 gives 0. 1e12
    // is written in full, without an exponent.
    EXPECT_EQ(FormatSampleList(Samples{92, 95.6, 97}), "92,95,97");
    EXPECT_EQ(FormatSampleList(Samples{-3.7}), "-3");
    EXPECT_EQ(FormatSampleList(Samples{97.9}), "97");
    EXPECT_EQ(FormatSampleList(Samples{-0.4, 1e12}), "0,1000000000000");
    EXPECT_EQ(FormatSampleList(Samples{}), "");
    // The four lists always appear in the order p, s, c, a, even when empty.
    EXPECT_EQ(FormatTelemetryText({}, {}, {}, {}), "<p></p><s></s><c></c><a></a>");
    EXPECT_EQ(FormatTelemetryText(Samples{250.5, 260}, Samples{30.2}, {}, Samples{-4}),
              "<p>250,260</p><s>30</s><c></c><a>-4</a>");

    THeartDataObject summary;
    EXPECT_EQ(summary.ExerciseHeartData, "");
    EXPECT_EQ(summary.ExerciseDuration, 0);
    EXPECT_FALSE(summary.ExerciseRace);
    TGarminConnectHeartDataObject row;
    EXPECT_EQ(row.ExerciseCadenceAverage, 0);
}
