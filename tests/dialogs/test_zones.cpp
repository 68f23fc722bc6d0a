// Heart-rate and power zone dialogs: suggestions, the ordered limits, and what the entry
// functions hand back.
#include "test_athlete_fixture.h"

#include "dialogs/Form_HeartZoneSuggestion.h"
#include "dialogs/Form_PowerZoneSuggestion.h"
#include "foundation/HVComboBox.h"

#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

using hvtest::AthleteTest;

namespace {

// Spin values in list order, so a row of zone limits compares as one vector.
std::vector<int> Values(const QList<QSpinBox *> &ASpins) {
    std::vector<int> v;
    for (const QSpinBox *s : ASpins)
        v.push_back(s->value());
    return v;
}

} // namespace

// Resting 50 and maximum 200 step down by (200 - 50) / 10 = 15, while resting 60 and maximum 185
// give 125 / 10 = 12.5, cut to 12. The maximum method steps by a tenth of 200, and an age of 30
// gives a top of 190 stepping by 19.
TEST(ZoneSuggestions, HeartZonesFromEachMethod) {
    const struct {
        THeartZoneMethod method;
        int rest, max, age;
        std::array<int, 5> expected;
    } cases[] = {
        {hzmRestingAndMaximum, 50, 200, 0, {200, 185, 170, 155, 140}},
        {hzmRestingAndMaximum, 60, 185, 0, {185, 173, 161, 149, 137}},  // step 12, not 12.5
        {hzmMaximum, 0, 200, 0, {200, 180, 160, 140, 120}},
        {hzmAge, 0, 0, 30, {190, 171, 152, 133, 114}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SuggestedHeartZones(c.method, c.rest, c.max, c.age), c.expected) << c.method << " " << c.max;
}

// Each zone is cut down to whole watts, not rounded: 250 x 1.25 = 312.5 gives 312, and 201 x 0.9 =
// 180.9 gives 180. The first value stays 2500 in every case here, even at a threshold of 0.
TEST(ZoneSuggestions, PowerZonesAreCutToWholeWatts) {
    EXPECT_EQ(SuggestedPowerZones(250), (std::array<int, 7>{2500, 312, 300, 262, 225, 187, 137}));
    EXPECT_EQ(SuggestedPowerZones(201), (std::array<int, 7>{2500, 251, 241, 211, 180, 150, 110}));
    EXPECT_EQ(SuggestedPowerZones(0), (std::array<int, 7>{2500, 0, 0, 0, 0, 0, 0}));
}

// The pair stays at least 30 apart. Typing resting 180 under 200 lifts the maximum to 210, and
// typing maximum 100 over 80 drops resting to 70. Gaps of 31, or of exactly 30, stand whichever
// side changed.
TEST(ZoneSuggestions, RestingAndMaximumKeepTheirGap) {
    const struct {
        int rest, max;
        bool restChanged;
        int wantRest, wantMax;
    } cases[] = {
        {180, 200, true, 180, 210},  // resting typed: the maximum rises
        {80, 100, false, 70, 100},   // maximum typed: resting falls
        {169, 200, true, 169, 200},  // a gap of 31 stands
        {170, 200, false, 170, 200}, // a gap of exactly 30 stands too
        {170, 200, true, 170, 200},
    };
    for (const auto &c : cases) {
        int rest = c.rest, max = c.max;
        KeepHeartRateGap(rest, max, c.restChanged);
        EXPECT_EQ(rest, c.wantRest) << c.rest << "/" << c.max;
        EXPECT_EQ(max, c.wantMax) << c.rest << "/" << c.max;
    }
}

// Each upper limit may go from 2 above the zone below it to 2 under the zone above it, within its
// design range. Zone 2 gets 160 + 2 = 162 to 200 - 2 = 198, the top zone keeps 255 and the bottom
// zone keeps its design minimum of 1.
TEST(ZoneSuggestions, UpperLimitsStayTwoApart) {
    const std::vector<TZoneRange> design{{0, 255}, {0, 255}, {0, 255}, {0, 255}, {1, 255}};
    const std::vector<TZoneRange> ranges = ZoneUpperRanges({200, 180, 160, 140, 120}, design);
    const std::vector<TZoneRange> expected{{182, 255}, {162, 198}, {142, 178}, {122, 158}, {1, 138}};
    EXPECT_EQ(ranges, expected);
}

// Resting 180 lifts the maximum to 210, then a maximum of 100 drops resting to 70. Once the age
// method is chosen the gap is no longer kept: a maximum of 40 leaves resting at 70.
TEST_F(AthleteTest, SuggestionDialogKeepsTheGapAsTheUserTypes) {
    TfrmHeartZoneSuggestion form;
    form.edtRest->setValue(180);
    EXPECT_EQ(form.edtMax->value(), 210);
    form.edtRest->setValue(80);
    form.edtMax->setValue(100);
    EXPECT_EQ(form.edtRest->value(), 70);
    // The other methods leave the pair alone and enable only their own spins.
    form.rbAge->setChecked(true);
    EXPECT_FALSE(form.edtRest->isEnabled());
    EXPECT_TRUE(form.edtAgeOnly->isEnabled());
    form.edtMax->setValue(40);
    EXPECT_EQ(form.edtRest->value(), 70);
}

// The second handler answers the suggestion dialog that btnSuggestClick opens, keeping its
// figures. Each lower limit is one above the upper limit of the zone below (185 + 1 = 186), and
// the last is 0. AddHeartZones replaces the date and sport passed in.
TEST_F(AthleteTest, HeartSuggestionFillsTheZoneDialog) {
    Next<TfrmHeartZones>([](TfrmHeartZones &AForm) {
        // Set before FormShow so that the third zone's label shows the name.
        Options.HRZone3Name = "Steady";
        AForm.FormShow();
        EXPECT_EQ(AForm.lblZones[2]->text(), "Steady");
        EXPECT_EQ(Values(AForm.edtLow), (std::vector<int>{181, 161, 141, 121, 0}));  // the design values
        AForm.btnSuggestClick();  // resting 50, maximum 200
        EXPECT_EQ(Values(AForm.edtHigh), (std::vector<int>{200, 185, 170, 155, 140}));
        EXPECT_EQ(Values(AForm.edtLow), (std::vector<int>{186, 171, 156, 141, 0}));
        AForm.ClickButton(AForm.btnOK);
    });
    Next<TfrmHeartZoneSuggestion>([](TfrmHeartZoneSuggestion &AForm) { AForm.ClickButton(AForm.btnOK); });
    TDateTime date = 0;
    QString sport = "x";
    int z1 = 1, z2 = 1, z3 = 1, z4 = 1, z5 = 1;
    ASSERT_TRUE(AddHeartZones(date, sport, z1, z2, z3, z4, z5));
    EXPECT_EQ(std::vector<int>({z1, z2, z3, z4, z5}), (std::vector<int>{200, 185, 170, 155, 140}));
    EXPECT_EQ(sport, "(Unspecified)");
    EXPECT_EQ(date, Date());
}

// Zone 3 may rise at most to zone 2's 180 - 2 = 178, and zone 2's lower limit follows at 179.
// Lowering zone 2 to 175 moves zone 1's lower limit to 176 and bounds the neighbouring upper
// limits to 177 and 173.
TEST_F(AthleteTest, UpperLimitsAreBoundedByTheirNeighbours) {
    TfrmHeartZones raised;
    raised.edtHigh[2]->setValue(179);  // zone 3 above zone 2 - 2
    EXPECT_EQ(raised.edtHigh[2]->value(), 178);
    EXPECT_EQ(raised.edtLow[1]->value(), 179);
    TfrmHeartZones lowered;
    lowered.edtHigh[1]->setValue(175);  // lowering zone 2 moves zone 1's lower limit
    EXPECT_EQ(lowered.edtLow[0]->value(), 176);
    EXPECT_EQ(lowered.edtHigh[0]->minimum(), 177);
    EXPECT_EQ(lowered.edtHigh[2]->maximum(), 173);
    EXPECT_EQ(lowered.edtHigh[4]->minimum(), 1);
}

// The form loads the zones passed in: zone 1 at 300 shows zone 0 from 301+, and each lower limit
// is one above the next zone's upper. The ceiling comes back as 2500 although 9999 was passed, and
// the date is kept.
TEST_F(AthleteTest, PowerEditKeepsTheCeilingAndShowsZoneZero) {
    dm->cdsSport->AppendRecord({"Cycling"});
    Next<TfrmPowerZones>([](TfrmPowerZones &AForm) {
        EXPECT_EQ(AForm.Sport(), "Cycling");
        EXPECT_EQ(AForm.edtZone0Low->text(), "301+");
        EXPECT_EQ(Values(AForm.edtLow), (std::vector<int>{281, 251, 221, 191, 151, 0}));
        AForm.btnSuggestClick();  // 250 watts
        EXPECT_EQ(AForm.edtZone0Low->text(), "313+");
        EXPECT_EQ(Values(AForm.edtHigh), (std::vector<int>{312, 300, 262, 225, 187, 137}));
        AForm.edtHigh[0]->setValue(320);
        EXPECT_EQ(AForm.edtZone0Low->text(), "321+");
        AForm.ClickButton(AForm.btnOK);
    });
    Next<TfrmPowerZoneSuggestion>([](TfrmPowerZoneSuggestion &AForm) { AForm.ClickButton(AForm.btnOK); });
    TDateTime date = EncodeDate(2024, 3, 1);
    QString sport = "Cycling";
    int max = 9999, z1 = 300, z2 = 280, z3 = 250, z4 = 220, z5 = 190, z6 = 150;
    ASSERT_TRUE(EditPowerZones(date, sport, max, z1, z2, z3, z4, z5, z6));
    EXPECT_EQ(max, 2500);
    EXPECT_EQ(std::vector<int>({z1, z2, z3, z4, z5, z6}), (std::vector<int>{320, 300, 262, 225, 187, 137}));
    EXPECT_EQ(date, EncodeDate(2024, 3, 1));
}

// A sport the list lacks shows no entry and comes back as it was until another is chosen.
TEST_F(AthleteTest, CancelledEditLeavesTheArgumentsAndAMissingSportIsKeptUntilAnotherIsChosen) {
    // Three handlers serve the three calls in turn: a cancel, an OK with the sport left unmatched,
    // and an OK after the first entry is chosen. "Rowing" is not in the list, so the combo shows
    // no entry, yet an OK hands the sport back as it was.
    Next<TfrmHeartZones>([](TfrmHeartZones &AForm) {
        EXPECT_EQ(AForm.cbxSport->currentIndex(), -1);
        AForm.ClickButton(AForm.btnCancel);
    });
    Next<TfrmHeartZones>([](TfrmHeartZones &AForm) { AForm.ClickButton(AForm.btnOK); });
    TDateTime date = EncodeDate(2023, 5, 6);
    QString sport = "Rowing";  // no longer in the sports table
    int z1 = 190, z2 = 170, z3 = 150, z4 = 130, z5 = 110;
    EXPECT_FALSE(EditHeartZones(date, sport, z1, z2, z3, z4, z5));
    EXPECT_EQ(sport, "Rowing");
    EXPECT_EQ(z1, 190);
    ASSERT_TRUE(EditHeartZones(date, sport, z1, z2, z3, z4, z5));
    EXPECT_EQ(sport, "Rowing");
    EXPECT_EQ(std::vector<int>({z1, z2, z3, z4, z5}), (std::vector<int>{190, 170, 150, 130, 110}));
    EXPECT_EQ(date, EncodeDate(2023, 5, 6));

    Next<TfrmHeartZones>([](TfrmHeartZones &AForm) {
        AForm.cbxSport->setCurrentIndex(0);
        AForm.ClickButton(AForm.btnOK);
    });
    ASSERT_TRUE(EditHeartZones(date, sport, z1, z2, z3, z4, z5));
    EXPECT_EQ(sport, "(Unspecified)");
}
