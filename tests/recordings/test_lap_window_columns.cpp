// The lap window's tables show every column caption whole.
#include "recordings/PolarLap.h"
#include "foundation/HVConstants.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

// Builds a lap window over three laps, then switches through seven tabs. On each tab, every
// visible header section must be at least as wide as its caption plus 8 pixels, which covers the
// margins on both sides.
TEST(LapWindow, EveryTabShowsItsColumnCaptionsWhole) {
    InitializeHVConstants();
    frmPolarLap = new TfrmPolarLap;
    TfrmPolarLap &w = *frmPolarLap;
    std::vector<TLapDetails> laps(3);
    for (int i = 0; i < 3; ++i) {
        laps[size_t(i)].ID = i + 1;
        laps[size_t(i)].SplitTime = (i + 1) * 600 / SecsPerDay;
        laps[size_t(i)].SplitDuration = 600 / SecsPerDay;
        laps[size_t(i)].Distance = 2.5 + i;
        laps[size_t(i)].Speed = 15;
    }
    // The steps run in order: fill the dataset, then call LapsChanged, then ShowLaps. This way the
    // tables are built from the filled records before any tab is shown.
    FillLapDataSet(*w.cdsLaps, laps, w.LapMinSecs, w.TimeMinSecs);
    w.LapsChanged();
    w.ShowLaps();
    for (int tab = 0; tab < 7; ++tab) {
        w.SetActiveTab(tab);
        // Lets the tab switch finish its layout, so the section sizes are read after the columns
        // have been resized.
        QApplication::processEvents();
        hv::GridTableView *view = w.ActiveTableView();
        ASSERT_TRUE(view) << tab;
        QHeaderView *header = view->findChild<QHeaderView *>();
        ASSERT_TRUE(header) << tab;
        ASSERT_GT(header->count(), 0) << tab;
        for (int i = 0; i < header->count(); ++i) {
            // Hidden columns have no width to check.
            if (header->isSectionHidden(i))
                continue;
            const QString caption = header->model()->headerData(i, Qt::Horizontal).toString();
            // The caption and the header's margins on either side.
            EXPECT_GE(header->sectionSize(i), header->fontMetrics().horizontalAdvance(caption) + 8)
                << "tab " << tab << ": " << caption.toStdString();
        }
        // Saves a picture of tab 2, the distance tab, to the test output folder.
        if (tab == 2)
            w.grab().save(hvtest::outputDir() + "/lap_window_distance.png");
    }
    // frmPolarLap is a global that this test created, so the test deletes it.
    delete frmPolarLap;
}
