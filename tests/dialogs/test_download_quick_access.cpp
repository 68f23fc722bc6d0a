// The download window's quick-access Previous and Next step through the weeks, as its Go To
// buttons do.
#include "OnlineFixture.h"

#include "dialogs/Form_Importer.h"

#include <QAction>
#include <QComboBox>

namespace {

using DownloadQuickAccess = hvtest::OnlineTest;

} // namespace

// Choosing the athlete makes the first download, then Previous steps back one week and the two
// Nexts step forward two weeks, ending one week after the current Monday; the start date is sent
// as that Monday at midnight with a UTC suffix.
TEST_F(DownloadQuickAccess, PreviousAndNextStepAWeekAndDownloadIt) {
    const TDateTime monday = StartOfTheWeek(Date());
    // Every download is answered with an empty data set, so each step completes without a server.
    service.setResult("DownloadExercises", "<DataSet></DataSet>");
    Next<TfrmImporter>([&](TfrmImporter &f) {
        f.cbxAthlete->setCurrentIndex(f.cbxAthlete->findText("Ann"));
        ASSERT_TRUE(f.dxmPrevious->isEnabled());
        ASSERT_TRUE(f.dxmNext->isEnabled());
        f.dxmPrevious->trigger();
        EXPECT_EQ(f.windowTitle(), "Download Exercises for week commencing " + DateToStr(IncDay(monday, -7)));
        f.dxmNext->trigger();
        f.dxmNext->trigger();
        EXPECT_EQ(f.windowTitle(), "Download Exercises for week commencing " + DateToStr(IncDay(monday, 7)));
        f.CloseDownloadClick();
    });
    // The window was left through CloseDownloadClick, and the download call is expected to report
    // false after that.
    EXPECT_FALSE(DownloadOnlineExercises(ptWeekly));
    // The athlete's week, then one for each step.
    const QList<hvtest::SoapCall> calls = service.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls.at(1).parameters.value("StartDate"), FormatDateTime("yyyy-mm-dd", IncDay(monday, -7)) + "T00:00:00.000Z");
    EXPECT_EQ(calls.at(3).parameters.value("StartDate"), FormatDateTime("yyyy-mm-dd", IncDay(monday, 7)) + "T00:00:00.000Z");
}
