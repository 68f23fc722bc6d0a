// Dialog bases: the close protocol, the record dialog's commands, placement rules and
// the information popups. Forms are driven through their handlers; nothing runs modally.
#include "foundation/Form_Info.h"
#include "foundation/HVButtons.h"
#include "foundation/HVAboutForm.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVCommentsForm.h"
#include "foundation/HVDialogForm.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVRibbonDialogForm.h"
#include "foundation/HVSettingsForm.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities.h"
#include "support/TestEnv.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Objects passed to deleteLater are only freed when DeferredDelete events are processed. No event
// loop runs in these tests, so this flushes them and lets the QPointer checks see the deletion.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Fixed screen and fade switched off for every test here; both restored afterwards.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        // With fading off, popups close at once instead of running a fade timer.
        SetFadeOptionReader([] { return false; });
    }
    void TearDown() override {
        // Any info popup still open is closed and freed before the globals are reset, so the next
        // test starts with no popup.
        CloseInfoPopup();
        FlushDeletes();
        TfrmHVBase::SetScreenSizeOverride(QSize());
        SetFadeOptionReader({});
        // NewAsksTheMainWindow points this at a stack object that dies with that test, so the
        // pointer must not outlive it.
        ApplicationMainForm = nullptr;
        // RibbonTakesTheSkinWhenShown changes the skin index; it is put back to 0 here.
        SkinIndex = 0;
    }
};

// A record dialog that logs the record operations it is asked for.
class TfrmTestRecord : public TfrmHVRibbonDialog {
public:
    // ALog is not owned and must outlive the dialog. FSizeWidget is set in the constructor so it
    // is in effect before show or Loaded reads it.
    explicit TfrmTestRecord(QString *ALog, bool ASizeable = false)
        : TfrmHVRibbonDialog(nullptr, "frmTestRecord"), FLog(ALog) {
        FSizeWidget = ASizeable;
    }
    // The value ValidateRecord returns, so a test can make the record fail validation.
    bool Valid = true;
    // Sets FNewItem, the index that dxmNewClick passes to the main window (3 in
    // NewAsksTheMainWindow).
    void SetNewItem(int AIndex) { FNewItem = AIndex; }

protected:
    // Each override appends a tag, so a test can compare the exact order of calls, such as
    // "validate;save;next;load;buttons;".
    void LoadRecord() override { *FLog += "load;"; }
    void SaveRecord() override { *FLog += "save;"; }
    void DeleteRecord() override { *FLog += "delete;"; }
    bool ValidateRecord() override {
        *FLog += "validate;";
        return Valid;
    }
    void UpdateButtons() override { *FLog += "buttons;"; }
    void PrintRecord(bool APreview) override { *FLog += APreview ? "preview;" : "print;"; }
    void MoveNext() override { *FLog += "next;"; }
    void MovePrevious() override { *FLog += "previous;"; }

private:
    QString *FLog;
};

// Records, in order, every index the dialogs pass to InvokeNewItem.
class TestMainForm : public IHVMainForm {
public:
    QList<int> asked;
    void InvokeNewItem(int AIndex) override { asked << AIndex; }
};

} // namespace

// ---- the plain dialog --------------------------------------------------------------------------

TEST_F(DialogTest, OkClosesAndFreesTheDialogApplyDoesNot) {
    // A QPointer becomes null when its object is deleted, which lets the test watch the dialog
    // free itself.
    QPointer<TfrmHVDialog> dlg = new TfrmHVDialog(nullptr, "frmPlain");
    dlg->show();
    EXPECT_EQ(dlg->btnOK->size(), QSize(75, 25));
    EXPECT_FALSE(dlg->isSizeGripEnabled());
    EXPECT_EQ(dlg->BorderStyle(), bsDialog);
    dlg->btnApply->click();
    EXPECT_TRUE(dlg->isVisible());
    dlg->btnOK->click();
    // After OK the dialog is hidden but still alive until the deferred deletions run.
    ASSERT_FALSE(dlg.isNull());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    FlushDeletes();
    EXPECT_TRUE(dlg.isNull()) << "a dialog frees itself when closed";
}

TEST_F(DialogTest, ADialogDeletedWhileShownAnswersCancel) {
    QPointer<TfrmHVDialog> dlg = new TfrmHVDialog(nullptr, "frmPlain");
    // Something run inside the dialog's loop closes it with OK and lets its deletion run.
    QTimer::singleShot(0, [&dlg] {
        dlg->btnOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dlg.data();
    });
    // ShowModal must report mrCancel, not the OK set just before the deletion.
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(DialogTest, PersistedControlsAreRestoredOnceBeforeTheDialogShows) {
    const QString key = "\\Software\\Halvoran\\RV3\\Settings\\Remember";
    // The stored value is true before the dialog exists, so a checked box proves it was read.
    RegWriteBool(key, "Checked", true);
    auto *dlg = new TfrmHVDialog(nullptr, "frmRemember");
    auto *box = new THVCheckBox(dlg->ClientArea());
    box->SetRegistryPath(key);
    box->SetStoreInRegistry(true);
    dlg->show();
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    dlg->hide();
    // The second show, after a hide, must not reread the stored value, so the unchecked state
    // remains.
    dlg->show();  // restored once per creation only
    EXPECT_FALSE(box->isChecked());
    dlg->Close();
    FlushDeletes();
    // Reading with a default of true means a false result proves the value was written when the
    // dialog closed.
    EXPECT_FALSE(RegReadBool(key, "Checked", true)) << "written when the dialog went";
}

TEST_F(DialogTest, SizeWidgetGivesASizingBorderAndAGrip) {
    class TfrmSizeable : public TfrmHVDialog {
    public:
        TfrmSizeable() : TfrmHVDialog(nullptr, "frmSizeable") { FSizeWidget = true; }
    };
    auto *dlg = new TfrmSizeable;
    dlg->show();
    EXPECT_TRUE(dlg->isSizeGripEnabled());
    EXPECT_EQ(dlg->BorderStyle(), bsSizeable);
    dlg->Close();
}

// ---- the record dialog ---------------------------------------------------------------------------

TEST_F(DialogTest, CloseBoxEscapeAndCloseNeverValidate) {
    QString log;
    // The three ways are: close() for the close box, reject() for Escape, and the Close command.
    // The record is invalid, so any validation would show in the log; the empty log proves none
    // ran.
    for (int way = 0; way < 3; ++way) {
        auto *dlg = new TfrmTestRecord(&log);
        dlg->Valid = false;
        dlg->show();
        if (way == 0)
            dlg->close();
        else if (way == 1)
            dlg->reject();
        else
            dlg->dxmCloseClick();
        EXPECT_FALSE(dlg->isVisible()) << way;
        EXPECT_EQ(dlg->ModalResult(), mrCancel) << way;
        FlushDeletes();
    }
    EXPECT_EQ(log, "");
}

TEST_F(DialogTest, SaveAndCloseValidatesAndStaysOpenOnAnInvalidRecord) {
    QString log;
    auto *dlg = new TfrmTestRecord(&log);
    dlg->show();
    dlg->Valid = false;
    // On an invalid record, save-and-close only validates. The dialog stays open and Cancelled
    // becomes true, so the following close() validates nothing more.
    dlg->dxmSaveAndCloseClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->Cancelled()) << "a failed validation leaves the next close unvalidated";
    EXPECT_EQ(log, "validate;");
    dlg->close();
    EXPECT_EQ(log, "validate;");

    log.clear();
    dlg = new TfrmTestRecord(&log);
    dlg->show();
    dlg->dxmSaveAndCloseClick();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    // A valid record closes with mrOk. The log holds only the validation; SaveRecord is not called
    // on this path.
    EXPECT_EQ(log, "validate;");
}

TEST_F(DialogTest, DeleteClosesWithoutValidating) {
    QString log;
    auto *dlg = new TfrmTestRecord(&log);
    dlg->Valid = false;
    dlg->show();
    // Delete calls only DeleteRecord and closes, even though the record is invalid.
    dlg->dxmDeleteClick();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(log, "delete;");
}

TEST_F(DialogTest, SaveNextAndPreviousRunOnlyOnAValidRecord) {
    QString log;
    auto *dlg = new TfrmTestRecord(&log);
    dlg->show();
    dlg->Valid = false;
    dlg->dxmNextClick();
    dlg->dxmPreviousClick();
    dlg->dxmSaveClick();
    // On an invalid record, Next, Previous and Save each validate and then stop.
    EXPECT_EQ(log, "validate;validate;validate;");
    log.clear();
    dlg->Valid = true;
    dlg->dxmNextClick();
    // On a valid record, Next saves, moves, reloads and refreshes the buttons, in that order.
    EXPECT_EQ(log, "validate;save;next;load;buttons;");
    log.clear();
    dlg->dxmPreviousClick();
    EXPECT_EQ(log, "validate;save;previous;load;buttons;");
    log.clear();
    dlg->dxmSaveClick();
    dlg->dxmPrintSetsClick();
    dlg->dxmPrintPreviewClick();
    // Print and print preview run without validating, and none of these commands closes the
    // dialog.
    EXPECT_EQ(log, "validate;save;buttons;print;preview;");
    EXPECT_TRUE(dlg->isVisible());
    dlg->close();
}

TEST_F(DialogTest, NewAsksTheMainWindow) {
    QString log;
    auto *dlg = new TfrmTestRecord(&log);
    dlg->show();
    dlg->dxmNewClick();  // no main window yet: nothing happens
    EXPECT_FALSE(dlg->dxmNew->isEnabled());
    // With no main window, New does nothing, and both its ribbon item and extra-pane item 4 are
    // disabled.
    EXPECT_FALSE(dlg->barApplicationMenu->isExtraPaneItemEnabled(4)) << "nothing could make it";
    TestMainForm main;
    ApplicationMainForm = &main;
    dlg->SetNewItem(3);
    dlg->dxmNewClick();
    dlg->barApplicationMenu->popupAt(QPoint(0, 0));  // opening the menu asks the main window again
    EXPECT_TRUE(dlg->barApplicationMenu->isExtraPaneItemEnabled(4));
    dlg->barApplicationMenu->clickExtraPaneItem(4);
    // The 3 comes from New with SetNewItem(3); the 4 comes from the extra-pane item clicked after
    // the menu was reopened.
    EXPECT_EQ(main.asked, QList<int>({3, 4}));
    dlg->close();
}

TEST_F(DialogTest, StoredSizeIsIgnoredPositionIsRestored) {
    const QString key = "\\Software\\Halvoran\\RV3\\Forms\\frmTestRecord";
    // A stored size of 1200x900 and position (70,40). Loaded applies the position but keeps the
    // designed size, even on a sizeable dialog.
    RegWriteInteger(key, "Width", 1200);
    RegWriteInteger(key, "Height", 900);
    RegWriteInteger(key, "Top", 40);
    RegWriteInteger(key, "Left", 70);
    QString log;
    auto *dlg = new TfrmTestRecord(&log, true);
    // The designed size is at least 600x450, or the minimum size hint if that is larger.
    dlg->resize(dlg->minimumSizeHint().expandedTo(QSize(600, 450)));
    const QSize designed = dlg->size();
    dlg->Loaded();
    EXPECT_EQ(dlg->BorderStyle(), bsSizeable);
    EXPECT_EQ(dlg->size(), designed);
    EXPECT_EQ(dlg->pos(), QPoint(70, 40));
    dlg->close();
}

TEST_F(DialogTest, RibbonTakesTheSkinWhenShown) {
    struct Case { int index; const char *scheme; };
    // Each skin index maps to a ribbon colour scheme that is applied when the dialog shows.
    for (const Case c : {Case{3, "Office2007Green"}, Case{5, "Whiteprint"}, Case{7, "Office2010Black"}}) {
        SkinIndex = c.index;
        QString log;
        auto *dlg = new TfrmTestRecord(&log);
        dlg->show();
        EXPECT_EQ(dlg->barRibbon->colorSchemeName(), c.scheme) << c.index;
        dlg->close();
        FlushDeletes();
    }
}

TEST_F(DialogTest, RibbonStateIsKeptFromOneDialogToTheNext) {
    QString log;
    auto *dlg = new TfrmTestRecord(&log);
    dlg->show();
    EXPECT_FALSE(dlg->barQuick->linkVisible(0)) << "New starts hidden";
    // The quick-access link and the tab-group setting are saved on close and applied to the next
    // record dialog that is created.
    dlg->barQuick->setLinkVisible(0, true);
    dlg->barRibbon->setShowTabGroups(false);
    dlg->close();
    FlushDeletes();
    dlg = new TfrmTestRecord(&log);
    dlg->show();
    EXPECT_TRUE(dlg->barQuick->linkVisible(0));
    EXPECT_FALSE(dlg->barRibbon->showTabGroups());
    dlg->close();
}

// ---- information popups ----------------------------------------------------------------------------

TEST_F(DialogTest, NonModalPopupIsOneCentredWindow) {
    // A stored position of (5,5) for the popup. The popup ignores it, centres itself, and never
    // overwrites it.
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Forms\\frmInfo", "Top", 5);
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Forms\\frmInfo", "Left", 5);
    ShowInfoPopupNonModal("Backup", "Copying tables");
    QPointer<TfrmInfo> first = frmInfo;
    ASSERT_FALSE(first.isNull());
    // A second call reuses the open popup and only replaces its text.
    ShowInfoPopupNonModal("Backup", "Copying settings");
    EXPECT_EQ(frmInfo, first.data());
    int popups = 0;
    // Counts the info popups among all live forms of the family.
    for (TfrmHVBase *f : TfrmHVBase::Forms())
        popups += qobject_cast<TfrmInfo *>(f) != nullptr;
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(frmInfo->lblInfo->text(), "Copying settings");
    EXPECT_FALSE(frmInfo->barProgress->isVisible());
    EXPECT_EQ(frmInfo->AlphaBlendValue(), 255);
    // Centred on the 1600x1000 screen override: a popup 300 wide would sit at x = 650.
    EXPECT_EQ(frmInfo->pos(), QPoint((1600 - frmInfo->width()) / 2, (1000 - frmInfo->height()) / 2));

    CloseInfoPopup();
    // frmInfo is cleared at once; the window itself is freed only when deferred deletions run.
    EXPECT_EQ(frmInfo, nullptr);
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\Forms\\frmInfo", "Top", -1), 5) << "a popup stores nothing";
}

TEST_F(DialogTest, ProgressWithAndWithoutPopup) {
    // Without a popup, a progress update is ignored and creates nothing.
    SetInfoProgress(5);  // nothing shown: nothing happens
    EXPECT_EQ(frmInfo, nullptr);
    StartInfoProgress("Google Earth", "Exporting", 40);
    ASSERT_NE(frmInfo, nullptr);
    EXPECT_TRUE(frmInfo->barProgress->isVisible());
    EXPECT_EQ(frmInfo->barProgress->maximum(), 40);
    SetInfoProgress(12);
    EXPECT_EQ(frmInfo->barProgress->value(), 12);
    EndInfoProgress();
    EXPECT_EQ(frmInfo, nullptr);
    // After the popup has ended, a further update must do nothing.
    SetInfoProgress(13);
}

TEST_F(DialogTest, PopupClosedByItsOwnButtonIsNotReused) {
    ShowInfoPopupNonModal("Restore", "Reading");
    QPointer<TfrmInfo> first = frmInfo;
    QTest::mouseClick(first->btnClose, Qt::LeftButton);
    // The popup's own close button also clears frmInfo, so the next call makes a new, visible
    // popup instead of reusing the freed one.
    EXPECT_EQ(frmInfo, nullptr);
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    ShowInfoPopupNonModal("Restore", "Again");
    ASSERT_NE(frmInfo, nullptr);
    EXPECT_TRUE(frmInfo->isVisible());
}

TEST_F(DialogTest, PopupFadesOutWhenTheOptionIsOn) {
    SetFadeOptionReader([] { return true; });
    auto *popup = new TfrmHVInfo(nullptr, "frmFadeTest");
    popup->ShowInfoNonModal();
    QPointer<TfrmHVInfo> p = popup;
    popup->CloseInfo();
    // With fading on, CloseInfo only starts the fade. The test drives the timer ticks itself, up
    // to 60, until the popup hides or is freed.
    EXPECT_TRUE(popup->isVisible()) << "the fade closes it at its end";
    for (int i = 0; i < 60 && !p.isNull() && p->isVisible(); ++i)
        p->FadeTimerTick();
    ASSERT_FALSE(p.isNull());
    EXPECT_FALSE(p->isVisible());
    FlushDeletes();
    EXPECT_TRUE(p.isNull());
}

// Every form of the family made with an owner is a window of its own over that owner: the
// dialogs as dialogs, the popups and the tips as tool windows.
TEST_F(DialogTest, EveryFormWithAnOwnerIsAWindow) {
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QString log;
    struct Case { const char *name; std::function<TfrmHVBase *()> make; Qt::WindowType type; };
    const Case cases[] = {
        {"dialog", [&] { return new TfrmHVDialog(&owner); }, Qt::Dialog},
        {"record dialog", [&] { return new TfrmTestRecord(&log); }, Qt::Dialog},
        {"entry dialog", [&] { return new TfrmHVMaintenance(&owner); }, Qt::Dialog},
        {"about", [&] { return new TfrmHVAbout(&owner); }, Qt::Dialog},
        {"comment", [&] { return new TfrmHVComments(&owner); }, Qt::Dialog},
        {"settings", [&] { return new TfrmHVSettings(&owner); }, Qt::Dialog},
        {"popup", [&] { return new TfrmInfo(&owner); }, Qt::Tool},
        {"tips", [&] { return new TfrmHVTips(&owner); }, Qt::Tool},
    };
    for (const Case &c : cases) {
        TfrmHVBase *form = c.make();
        // The record dialog takes no owner, so it is re-parented here. Passing its own window
        // flags keeps it a window rather than making it a child widget.
        if (!form->parentWidget())
            form->setParent(&owner, form->windowFlags());
        form->show();
        EXPECT_TRUE(form->isWindow()) << c.name;
        EXPECT_EQ(form->windowType(), c.type) << c.name;
        EXPECT_EQ(form->parentWidget(), &owner) << c.name;
        // Deleted directly so the next case starts with the owner holding no other form.
        delete form;
    }
}
