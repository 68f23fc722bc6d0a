// The date-range picker: returned day bounds, dragging dates and the "today" check.
#include "foundation/DateRangePicker.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVModalRunner.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The fixed moment every clock read returns in these tests: 20 May 2026 at 14:30. That is why
// ticking "use today" is expected to put the end on 20 May.
TDateTime Today() { return EncodeDateTime(2026, 5, 20, 14, 30, 0, 0); }

// Every test gets a fixed 1600x1000 screen and the fixed clock. TearDown removes the modal runner
// and the screen override, so the next test starts without them.
struct DateRangeTest : ::testing::Test {
    void SetUp() override {
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        // The picker and GetDateRange read the current date through hv::setClock's function, so
        // "today" is Today() in every test here.
        hv::setClock([] { return Today(); });
    }
    void TearDown() override {
        // Clears the runner that Drive installed, so a later test cannot replay this test's
        // script.
        SetModalRunner({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
    }
    // Replaces modal execution for the next GetDateRange call. The runner shows the picker, runs
    // the script on it, and hands back whatever ModalResult the script left as the dialog's
    // answer. Call it before GetDateRange.
    static void Drive(std::function<void(TfrmDateRangePicker &)> AScript) {
        SetModalRunner([AScript](QDialog *AForm) {
            auto *picker = qobject_cast<TfrmDateRangePicker *>(AForm);
            picker->show();
            AScript(*picker);
            return picker->ModalResult();
        });
    }
};

} // namespace

// A start at 08:15 on 3 Jan and an end at 06:00 on 4 Feb come back widened to the first and the
// last millisecond of their days.
TEST_F(DateRangeTest, OkReturnsWholeDays) {
    TDateTime start = EncodeDateTime(2026, 1, 3, 8, 15, 0, 0), end = EncodeDateTime(2026, 2, 4, 6, 0, 0, 0);
    bool useToday = false;
    Drive([](TfrmDateRangePicker &p) { p.btnOK->click(); });
    ASSERT_TRUE(GetDateRange(start, end, useToday));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", start), "2026-01-03 00:00:00.000");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", end), "2026-02-04 23:59:59.999");
    EXPECT_FALSE(useToday);
}

// Cancel makes GetDateRange return false and leaves all three reference arguments as they were,
// including the 06:00 quarter-day fraction on the start.
TEST_F(DateRangeTest, CancelLeavesTheArguments) {
    TDateTime start = EncodeDate(2026, 1, 3) + 0.25, end = EncodeDate(2026, 2, 4);
    bool useToday = true;
    Drive([](TfrmDateRangePicker &p) { p.btnCancel->click(); });
    EXPECT_FALSE(GetDateRange(start, end, useToday));
    EXPECT_EQ(start, EncodeDate(2026, 1, 3) + 0.25);
    EXPECT_EQ(end, EncodeDate(2026, 2, 4));
    EXPECT_TRUE(useToday);
}

TEST_F(DateRangeTest, UseTodayWithStartTodayRefusesOk) {
    // 20 May + 0.1 (02:24) falls on today's date. With "use today" the end is pinned to today, so
    // the start is not before the end date.
    TDateTime start = EncodeDate(2026, 5, 20) + 0.1, end = EncodeDate(2026, 4, 1);
    // The given end is before the start: the start is not dragged by the program's own setting.
    bool useToday = true;
    Drive([](TfrmDateRangePicker &p) {
        // With useToday passed in as true, the end editor is disabled from the moment the dialog
        // shows.
        EXPECT_FALSE(p.dtEnd->isEnabled());
        p.btnOK->click();
        // The refused OK leaves ModalResult at mrNone, which keeps the dialog open. The end date
        // still reads today, and an error box has been raised.
        EXPECT_EQ(p.ModalResult(), mrNone);
        EXPECT_EQ(DateOf(p.dtEnd->DateTime()), EncodeDate(2026, 5, 20));
        EXPECT_EQ(hvtest::dialogs().lastText(), "Start date must be less than current date");
        EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
        // An earlier start is accepted.
        p.dtStart->SetDateTime(EncodeDate(2026, 5, 10));
        p.btnOK->click();
    });
    ASSERT_TRUE(GetDateRange(start, end, useToday));
    EXPECT_EQ(start, EncodeDate(2026, 5, 10));
    // Only the date part of the end is checked, because the end pinned to today is not compared
    // with its time of day.
    EXPECT_EQ(DateOf(end), EncodeDate(2026, 5, 20));
    EXPECT_TRUE(useToday);
}

// The picker is built directly, without the modal runner, so its date editors can be driven alone.
TEST_F(DateRangeTest, DatesDragEachOther) {
    TfrmDateRangePicker p;
    p.dtStart->SetDateTime(EncodeDate(2026, 3, 1));
    p.dtEnd->SetDateTime(EncodeDate(2026, 3, 10));
    // A start of 15 Mar passes the end of 10 Mar, so the end is carried forward to 15 Mar.
    p.dtStart->SetDateTime(EncodeDate(2026, 3, 15));
    EXPECT_EQ(p.dtEnd->DateTime(), EncodeDate(2026, 3, 15));
    // An end of 1 Feb falls before the start of 15 Mar, so the start is carried back to 1 Feb.
    p.dtEnd->SetDateTime(EncodeDate(2026, 2, 1));
    EXPECT_EQ(p.dtStart->DateTime(), EncodeDate(2026, 2, 1));

    // Ticking "use today" disables the end editor and sets it to the clock's date, 20 May.
    p.chkUseToday->click();
    EXPECT_FALSE(p.dtEnd->isEnabled());
    EXPECT_EQ(DateOf(p.dtEnd->DateTime()), EncodeDate(2026, 5, 20));
    p.chkUseToday->click();
    EXPECT_TRUE(p.dtEnd->isEnabled());
}

TEST_F(DateRangeTest, TheReturnedRangeIsNeverInverted) {
    // Today is 20 May; a range in June, or one given inverted.
    const struct {
        const char *name;
        TDateTime start, end;
        std::function<void(TfrmDateRangePicker &)> steps;
    } cases[] = {
        {"ticking and unticking today", EncodeDate(2026, 6, 10), EncodeDate(2026, 6, 12),
         [](TfrmDateRangePicker &p) {
             // Ticking puts the end on 20 May, which is before the June start. Unticking then
             // re-enables the end without moving it back.
             p.chkUseToday->click();
             p.chkUseToday->click();
         }},
        {"given inverted", EncodeDate(2026, 6, 10), EncodeDate(2026, 5, 1), [](TfrmDateRangePicker &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime start = c.start, end = c.end;
        bool useToday = false;
        // Copied so that the runner stored by Drive keeps its own function and holds no reference
        // into cases.
        auto steps = c.steps;
        Drive([steps](TfrmDateRangePicker &p) {
            steps(p);
            p.btnOK->click();
        });
        ASSERT_TRUE(GetDateRange(start, end, useToday));
        // The dates are printed with the failure so that an inverted range can be read directly.
        EXPECT_LE(start, end) << FormatDateTime("yyyy-mm-dd", start).toStdString() << " to "
                              << FormatDateTime("yyyy-mm-dd", end).toStdString();
        // The end stands where it was put; the start follows it back.
        EXPECT_EQ(start, DateOf(end));
        EXPECT_FALSE(useToday);
    }
}
