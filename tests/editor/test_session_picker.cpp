// The TCX session picker's "Select/Deselect All" is ticked exactly while every row is.
#include "recordings/HVGarminHistory.h"
#include "recordings/HVGarminSelector.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTableWidget>

namespace {

// Builds one session per flag, each on its own day of May 2024 at 06:00 and all of sport Running;
// the flag sets both the selected and the new mark, so {true, false} gives 1 May selected and new
// and 2 May neither.
std::vector<TGarminSession> Sessions(std::initializer_list<bool> ASelected) {
    std::vector<TGarminSession> sessions;
    int day = 1;
    for (bool selected : ASelected) {
        TGarminSession s;
        s.ExerciseDateTime = EncodeDateTime(2024, 5, day++, 6, 0, 0, 0);
        s.ExerciseSport = "Running";
        s.ExerciseSelected = selected;
        s.ExerciseNew = selected;
        sessions.push_back(s);
    }
    return sessions;
}

} // namespace

// Each case pairs the rows' ticks with the box's expected state: the box is ticked only when there
// is at least one row and every row is ticked, so both the empty list and {true, false} leave it
// clear.
TEST(SessionPicker, SelectAllFollowsTheRows) {
    struct Case { std::initializer_list<bool> rows; bool ticked; };
    for (const Case &c : {Case{{true}, true}, Case{{false}, false}, Case{{true, false}, false},
                          Case{{true, true}, true}, Case{{}, false}}) {
        TfrmHVGarminSelector picker;
        picker.SetSessions(Sessions(c.rows));
        EXPECT_EQ(picker.chkSelect->isChecked(), c.ticked) << c.rows.size() << " rows";
    }

    // The user's ticks keep the box in step; the box still ticks every row.
    TfrmHVGarminSelector picker;
    picker.SetSessions(Sessions({true, true}));
    // Unticking the second row's selected cell has to clear the box at once; ticking it again
    // makes both rows ticked, so the box follows.
    picker.grdGarmin->item(1, TfrmHVGarminSelector::colSelected)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(picker.chkSelect->isChecked());
    picker.grdGarmin->item(1, TfrmHVGarminSelector::colSelected)->setCheckState(Qt::Checked);
    EXPECT_TRUE(picker.chkSelect->isChecked());
    // Clicking the ticked box unticks every row; Choices then writes the rows' ticks into the
    // sessions passed in, so both come back unselected although they were built selected.
    picker.chkSelect->click();
    std::vector<TGarminSession> chosen = Sessions({true, true});
    picker.Choices(chosen);
    EXPECT_FALSE(chosen[0].ExerciseSelected);
    EXPECT_FALSE(chosen[1].ExerciseSelected);
    // A second click ticks every row again, and Choices reports both sessions selected.
    picker.chkSelect->click();
    picker.Choices(chosen);
    EXPECT_TRUE(chosen[0].ExerciseSelected && chosen[1].ExerciseSelected);
}
