// The tips window: the counter, its registry value and the start-up switch.
#include "foundation/HVCheckBox.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities.h"
#include "support/TestEnv.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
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
