// The tips window: the counter, its registry value and the start-up switch.
#include "foundation/HVCheckBox.h"
#include "foundation/HVButtons.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities.h"
#include "support/TestEnv.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TipsTest : ::testing::Test {
    QList<int> asked;
    void SetUp() override {
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        SetFadeOptionReader([] { return false; });
        SetTipSource([this](int ATip) {
            asked << ATip;
            return QString("Tip %1").arg(ATip);
        });
    }
    void TearDown() override {
        SetModalRunner({});
        SetTipSource({});
        SetFadeOptionReader({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmHVBase::SetScreenSizeOverride(QSize());
    }
    static int StoredCount() { return RegReadInteger("\\Software\\Halvoran\\RV3", "TipCount", -1); }
    // Opens the window as the program does and closes it from within; returns the tip shown.
    QString Open(bool AStartup, bool AUncheck = false) {
        QString shown;
        SetModalRunner([&](QDialog *AForm) {
            auto *tips = qobject_cast<TfrmHVTips *>(AForm);
            tips->show();
            shown = tips->lblTip->text();
            EXPECT_EQ(tips->chkShowAtStartup->isVisible(), AStartup);
            EXPECT_EQ(tips->AlphaBlendValue(), 255);
            if (AUncheck)
                tips->chkShowAtStartup->setChecked(false);
            tips->btnCloseClick();
            return 0;
        });
        (new TfrmHVTips)->ShowNow(AStartup);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    }
};

} // namespace

TEST_F(TipsTest, LastTipWrapsToTheGeneralTip) {
    RegWriteInteger("\\Software\\Halvoran\\RV3", "TipCount", 27);
    EXPECT_EQ(Open(false), "Tip 27");
    EXPECT_EQ(StoredCount(), 0);
    EXPECT_EQ(Open(false), "Tip 0");
    EXPECT_EQ(StoredCount(), 1);
}

TEST_F(TipsTest, NextTipAdvancesTheCounter) {
    QPointer<TfrmHVTips> tips = new TfrmHVTips;
    EXPECT_EQ(tips->lblTip->text(), "Tip 0");
    tips->lblNextTipClick();
    tips->lblNextTipClick();
    EXPECT_EQ(tips->lblTip->text(), "Tip 2");
    tips->close();
    EXPECT_EQ(StoredCount(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tips.isNull());
}

TEST_F(TipsTest, OnlyTheStartupWindowSetsTheTipsOption) {
    Options.Tips = true;
    Open(false, true);
    EXPECT_TRUE(Options.Tips);  // from the command: never changed
    Open(true, true);
    EXPECT_FALSE(Options.Tips);
    Open(true, false);
    EXPECT_TRUE(Options.Tips);
}

TEST_F(TipsTest, WithoutATipSourceTheBaseTextShows) {
    SetTipSource({});
    TfrmHVTips tips;
    EXPECT_EQ(tips.lblTip->text(), "[Not Set]");
}

// The window lies wholly on the screen and inside the window it is shown over where it fits
// there; a long tip makes it taller, so "Next Tip" and the close button stay inside it.
TEST_F(TipsTest, PlacedOnTheScreenAndInsideItsOwner) {
    const QRect screen(0, 0, 1024, 700);
    TfrmHVBase::SetScreenSizeOverride(screen.size());
    QWidget owner;
    owner.setGeometry(100, 80, 800, 500);
    owner.show();
    const QString key = "\\Software\\Halvoran\\RV3\\Forms\\frmHVTips";
    struct Case { int left, top; bool stored; };
    const Case cases[] = {
        {0, 0, false},       // never placed: centred on the screen, which is inside the owner here
        {0, 0, true},        // left and above the owner
        {950, 650, true},    // partly off the screen
        {300, 200, true},    // inside the owner already: kept
    };
    for (const Case &c : cases) {
        RegDeleteKeyTree(key);
        if (c.stored) {
            RegWriteInteger(key, "Left", c.left);
            RegWriteInteger(key, "Top", c.top);
        }
        SetTipSource([](int) { return QString("A tip long enough to need more than the designed lines: ").repeated(6); });
        QPointer<TfrmHVTips> tips = new TfrmHVTips(&owner);
        tips->Loaded();
        const QRect r = tips->frameGeometry();
        EXPECT_TRUE(tips->isWindow());
        EXPECT_TRUE(screen.contains(r)) << c.left << "," << c.top;
        EXPECT_TRUE(owner.frameGeometry().contains(r)) << c.left << "," << c.top;
        if (c.stored && c.left == 300) {
            EXPECT_EQ(r.topLeft(), QPoint(300, 200));
        }
        tips->show();
        for (QWidget *part : {static_cast<QWidget *>(tips->lblNextTip), static_cast<QWidget *>(tips->btnClose)})
            EXPECT_TRUE(tips->rect().contains(QRect(part->mapTo(tips, QPoint(0, 0)), part->size())))
                << part->objectName().toStdString();
        tips->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An owner too small for the window: it stays where it was placed, on the screen.
    owner.setGeometry(100, 80, 200, 100);
    RegDeleteKeyTree(key);
    QPointer<TfrmHVTips> tips = new TfrmHVTips(&owner);
    tips->Loaded();
    EXPECT_TRUE(screen.contains(tips->frameGeometry()));
    delete tips;
}

TEST_F(TipsTest, EscapeClosesTheWindowAsItsCloseButtonDoes) {
    QWidget owner;
    owner.show();
    bool closedByEscape = false;
    SetModalRunner([&](QDialog *AForm) {
        auto *tips = qobject_cast<TfrmHVTips *>(AForm);
        tips->show();
        QPointer<TfrmHVTips> alive(tips);
        QTest::keyClick(tips, Qt::Key_Escape);
        closedByEscape = !alive || !alive->isVisible();
        return 0;
    });
    (new TfrmHVTips(&owner))->ShowNow(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(StoredCount(), 1) << "the counter is kept, as on every close";
}
