// The calendar's athlete is remembered as the tab the user left it on.
#include "LogFixture.h"
#include "planner/Frame_Planner.h"

using logtest::LogWindow;

TEST_F(LogWindow, TheCalendarsChosenAthleteIsStoredAtClose) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    RegWriteString("\\Software\\Halvoran\\RV3\\Planner", "Athlete", "Ann");
    Show();
    ASSERT_TRUE(framePlanner);
    ASSERT_EQ(framePlanner->SelectedAthlete(), "Ann");
    framePlanner->SetSelectedAthlete("Bob");
    form.reset();
    frmMain = nullptr;
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Planner", "Athlete", ""), "Bob");

    // "All Athletes" is stored by its caption.
    Show();
    ASSERT_EQ(framePlanner->SelectedAthlete(), "Bob");
    framePlanner->SetSelectedAthlete(QString());
    form.reset();
    frmMain = nullptr;
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Planner", "Athlete", ""), "All Athletes");
}
