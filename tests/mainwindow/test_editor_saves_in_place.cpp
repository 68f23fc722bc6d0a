// A new exercise typed once is one exercise, however often it is saved: the editor as the
// program installs it, opened by the window's New (on the log and on the calendar) or from a
// favourite, saved with Save, Save and Close, Next or Previous. Its rows, its sets and the
// log's totals count it once; a series written by a recurrence is written once.
#include "LogFixture.h"

#include "app/Modules.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVSpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <numeric>

namespace test_editor_saves_in_place {

const QString kFavourite = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Tempo");

struct EditorSavesInPlace : logtest::InstalledLogWindow {
    void SetUp() override {
        InstalledLogWindow::SetUp();
        AddAthlete("Ann");
        AddAthlete("Bob");
    }

    // Ann's exercises in the diary: their distances in date order, and their sets.
    QList<double> AnnsDistances() {
        QList<std::pair<TDateTime, double>> rows;
        hv::DataSet all;
        all.CloneCursor(*Tables().cdsMaster, true);
        for (all.First(); !all.Eof(); all.Next())
            if (all.FieldByName("Person")->AsString() == "Ann")
                rows << std::pair{all.FieldByName("DateTime")->AsDateTime(), all.FieldByName("Distance")->AsFloat()};
        std::sort(rows.begin(), rows.end());
        QList<double> distances;
        for (const auto &r : rows)
            distances << r.second;
        return distances;
    }
    // The sets rows of every exercise of the diary, and those whose exercise is gone.
    int SetsOfExercises(int *AOrphans) {
        int of = 0;
        *AOrphans = 0;
        hv::DataSet sets, master;
        sets.CloneCursor(*Tables().cdsDetail, true);
        master.CloneCursor(*Tables().cdsMaster, true);
        for (sets.First(); !sets.Eof(); sets.Next()) {
            if (master.Locate("Key", qlonglong(sets.FieldByName("detailkey")->AsLargeInt())))
                ++of;
            else
                ++*AOrphans;
        }
        return of;
    }
    QString Footer(const char *AColumn) {
        hv::GridViewData &d = Page().vwMaster->Data();
        return d.SummaryText(d.ColumnIndex(AColumn), true, nullptr);
    }
};

// What the user does in the editor, one letter a step: S Save, Y Apply, C Save and Close, N Next,
// P Previous, D the distance typed anew (its value grows by one each time), R a recurrence of
// three days chosen, A the athlete taken away, a Ann chosen again.
void Play(TfrmMaintenance &AEditor, const QString &ASteps, QStringList &ASeen) {
    double distance = AEditor.edtDistance->value();
    for (const QChar step : ASteps) {
        switch (step.unicode()) {
        case 'S': AEditor.dxmSave->trigger(); break;
        case 'Y':
            AEditor.btnApply->click();
            if (!AEditor.isVisible()) {
                ASeen << QStringLiteral("Y:closed");
                return;
            }
            break;
        case 'C': AEditor.dxmSaveAndClose->trigger(); return;
        case 'N': AEditor.dxmNext->trigger(); break;
        case 'P': AEditor.dxmPrevious->trigger(); break;
        case 'D': AEditor.edtDistance->setValue(++distance); break;
        case 'R': AEditor.edtEndAfter->setValue(3); break;
        case 'A': AEditor.cbxPerson->setCurrentIndex(-1); break;
        case 'a': AEditor.cbxPerson->setCurrentIndex(AEditor.cbxPerson->findText("Ann")); break;
        }
        // What the editor offers after each step: whether the recurrence page is still there.
        ASeen << QStringLiteral("%1:%2").arg(step).arg(AEditor.tabMaintenance->isTabVisible(5) ? "new" : "edit");
    }
    AEditor.dxmClose->trigger();
}

} // namespace test_editor_saves_in_place

using test_editor_saves_in_place::EditorSavesInPlace;

TEST_F(EditorSavesInPlace, ANewExerciseSavedAgainIsChangedNotCopied) {
    struct Case {
        const char *how;
        THVActivePage page;
        bool favourite;
        QString steps;
        QList<double> annsDistances;  // Ann's exercises afterwards, by date
        QString items;                // the log's count
    };
    // Bob's exercise of the day before stays whatever happens; Ann's new one starts at 10 km.
    const Case cases[] = {
        {"Save, then Save and Close", apLog, false, "SC", {10}, "2 Items"},
        {"Save three times", apLog, false, "SSC", {10}, "2 Items"},
        {"Apply keeps a new exercise open", apLog, false, "YDC", {11}, "2 Items"},
        {"Save, a change, Save and Close", apLog, false, "SDC", {11}, "2 Items"},
        {"Save, a change, Save, Close", apLog, false, "SDS", {11}, "2 Items"},
        {"a refused save stays new", apLog, false, "ASaSC", {10}, "2 Items"},
        {"Save, then Previous to Bob's and back", apLog, false, "SPNC", {10}, "2 Items"},
        {"Previous saves the new one once", apLog, false, "PC", {10}, "2 Items"},
        {"on the calendar", apPlanner, false, "SDSC", {11}, "2 Items"},
        {"from a favourite", apLog, true, "SSC", {10}, "2 Items"},
        {"a recurrence is written once, its last day changed", apLog, false, "RSDC", {10, 10, 11}, "4 Items"},
    };
    Create();
    Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Favourites");
        if (c.favourite) {
            RegWriteString(test_editor_saves_in_place::kFavourite, "cbxSport", "Run");
            RegWriteString(test_editor_saves_in_place::kFavourite, "cbxPerson", "Ann");
            RegWriteFloat(test_editor_saves_in_place::kFavourite, "edtDistance", 10);
        }
        Tables().cdsDetail->EmptyDataSet();
        Tables().cdsMaster->EmptyDataSet();
        AddExercise(logtest::At(2015, 4, 14), "Run", 1, 5, "Bob");
        form->SetActivePage(c.page);
        QStringList seen;
        hvtest::whenShown<TfrmMaintenance>([&c, &seen](TfrmMaintenance &AEditor) {
            AEditor.cbxPerson->setCurrentIndex(AEditor.cbxPerson->findText("Ann"));
            AEditor.cbxSport->setCurrentIndex(AEditor.cbxSport->findText("Run"));
            AEditor.dtDate->SetDateTime(logtest::At(2015, 4, 15, 7));
            AEditor.dtTime->SetDateTime(logtest::At(2015, 4, 15, 7));
            AEditor.SetDuration(0.5 / 24);
            AEditor.edtDistance->setValue(10);
            AEditor.DetailDataSet()->AppendRecord({0, "Lunges", 0.0, 3, 12, 0.0});
            test_editor_saves_in_place::Play(AEditor, c.steps, seen);
        });
        // Both show the editor modally and return once it closed.
        if (c.favourite)
            Page().NewFromFavourite("Tempo");
        else
            form->InvokeNewItem(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(AnnsDistances(), c.annsDistances);
        EXPECT_EQ(CountOf("Person", "Bob"), 1);
        int orphans = 0;
        EXPECT_EQ(SetsOfExercises(&orphans), int(c.annsDistances.size())) << "one set of rows a written exercise";
        EXPECT_EQ(orphans, 0);
        form->SetActivePage(apLog);
        hvtest::flushEvents();
        EXPECT_EQ(Footer("vwMasterDate"), c.items);
        EXPECT_EQ(Footer("vwMasterDistance"),
                  QString::number(std::accumulate(c.annsDistances.begin(), c.annsDistances.end(), 5.0)));
        // Once the exercise is in the diary the editor no longer offers a recurrence.
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_TRUE(seen.last().endsWith(":edit")) << seen.join(' ').toStdString();
    }
}
