// A Polar heart-rate file imported into the exercise editor takes its length as the file's
// header gives it: an interval that is no time step refuses the file, every other interval is
// seconds, and the header's length stands unless it is missing, no time, 0, or over a day
// longer than the samples.
#include "HeartImportFixture.h"
#include "editor/HeartImport.h"
#include "../recordings/PolarTestFiles.h"

namespace heart_import_times_test {

struct HeartImportTimes : HeartImportTest {};

TEST_F(HeartImportTimes, APolarFilesLengthIsTheHeadersUnlessItCannotBeRight) {
    Options.HRIgnoreDuplicates = false;
    int n = 0;
    for (const polartest::THrmLengthCase &c : polartest::HrmLengthCases()) {
        SCOPED_TRACE(polartest::HrmLengthName(c));
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        const QString file = WriteFile(QString("in/length%1.hrm").arg(++n), polartest::HrmLengthFile(c));
        auto editor = Editor();
        editor->ClearEntry();
        Choose(*editor, "Ann", "Running");
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({file}, hiPolar);
        editor->btnImportHRMClick();
        if (c.Seconds == polartest::HrmRefused) {
            EXPECT_TRUE(hvtest::dialogs().texts().contains(Refused(file)))
                << hvtest::dialogs().texts().join('|').toStdString();
            EXPECT_TRUE(editor->HeartFileName().isEmpty()) << editor->HeartFileName().toStdString();
            continue;
        }
        EXPECT_TRUE(hvtest::dialogs().texts().filter(UnsupportedFileMessage).isEmpty())
            << hvtest::dialogs().texts().join('|').toStdString();
        EXPECT_FALSE(editor->HeartFileName().isEmpty());
        // The editor's duration holds one day at most.
        EXPECT_NEAR(editor->Duration() * SecsPerDay, std::min(c.Seconds, 86399.0), 0.5);
    }
}

} // namespace heart_import_times_test
