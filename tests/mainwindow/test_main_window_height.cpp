// The main window fits a small screen whichever page is shown: a tall task box scrolls in
// the navigator instead of stretching the window.
#include "LogFixture.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_SidePages.h"

#include <QApplication>
#include <QScrollArea>
#include <QStackedWidget>

using namespace logtest;

TEST_F(LogWindow, TheWindowFitsASmallScreenOnEveryPage) {
    InstallChartPage();
    InstallHeartPage();
    InstallSidePages();
    TfrmMain &f = Show();
    auto *boxes = f.findChild<QStackedWidget *>("pnlTaskBoxes");
    auto *scroll = f.findChild<QScrollArea *>("scrTaskBoxes");
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(scroll, nullptr);
    // No page may make the window taller than the size it starts with, which fits a
    // 768-pixel screen.
    int tallest = 0;
    for (THVActivePage page : {apLog, apChart, apPlanner, apHeart, apUser, apGoal, apProgramme, apHelp, apLog}) {
        f.SetActivePage(page);
        QApplication::processEvents();
        const int box = boxes->currentWidget()->minimumSizeHint().height();
        tallest = qMax(tallest, box);
        EXPECT_LE(f.minimumSizeHint().height(), 700) << "page " << int(page);
        // The shown box can be scrolled through whole.
        EXPECT_GE(boxes->minimumSizeHint().height(), box) << "page " << int(page);
    }
    EXPECT_GT(tallest, 300);
    EXPECT_EQ(f.height(), 700);
}
