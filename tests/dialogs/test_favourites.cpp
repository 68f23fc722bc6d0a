// The favourites dialog: adding and deleting through the favourites tree, the Enter key,
// the refused names and the placement over the main window.
#include "DialogsFixture.h"

#include "dialogs/Form_Favourites.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVUtilities.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using hvtest::DialogsTest;

namespace {

// Each section's favourites are subkeys under this key, one per name, for example "\\Entry\\Hills"
// or "\\Log\\Weekly".
const QString kFavourites = "\\Software\\Halvoran\\RV3\\Favourites";

class Favourites : public DialogsTest {
protected:
    // Counts FavouritesChanged calls. Two handlers are attached and each adds one, so a single
    // notification raises the count by 2, and 2 is what the tests expect.
    int refreshed = 0;
    void SetUp() override {
        DialogsTest::SetUp();
        TfrmMain::Hooks().FavouritesChanged << [this] { ++refreshed; } << [this] { ++refreshed; };
    }
    // sendEvent delivers the key press straight to the widget and returns once it is handled, so
    // the test can check the dialog on the very next line.
    static void PressEnter(QWidget *AWidget) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(AWidget, &press);
    }
};

} // namespace

// With kind 0, the chosen name is only handed back through the reference argument; nothing is
// written to the registry. Cancelling clears the name to empty and sends no further change
// notification.
TEST_F(Favourites, AnExerciseNameIsReturnedAndStoredByTheCaller) {
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        EXPECT_EQ(f.windowTitle(), "Add to Favourites");
        EXPECT_EQ(f.lblText->text(), "Exercise will be added to your Favourites");
        EXPECT_FALSE(f.cbxSection->isVisible());
        EXPECT_EQ(f.btnOK->text(), "&Add");
        EXPECT_FALSE(f.btnOK->isEnabled());
        f.cbxName->setEditText("Long Run");
        EXPECT_TRUE(f.btnOK->isEnabled());
        f.btnOK->click();
    });
    QString name = "old";
    AddToFavourites(0, name);
    EXPECT_EQ(name, "Long Run");
    EXPECT_TRUE(RegGetKeyNames(kFavourites).isEmpty()) << "the caller stores an exercise";
    EXPECT_EQ(refreshed, 2) << "every favourites view refreshes";

    Next<TfrmFavourites>([](TfrmFavourites &f) {
        f.cbxName->setEditText("Tempo");
        f.btnCancel->click();
    });
    AddToFavourites(0, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(refreshed, 2);
}

TEST_F(Favourites, ALogViewIsProposedUnderItsLastNameAndStored) {
    // The tree is placed under the main window with the object name "tvwLogFavourites" and a
    // LastUsed of "Weekly". The dialog is expected to propose "Weekly" with OK already enabled.
    auto *tree = new THVTreeView(&Main());
    tree->setObjectName("tvwLogFavourites");
    tree->SetRegistryPath(kFavourites);
    tree->SetStoreInRegistry(true);
    tree->LastUsed = "Weekly";
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        EXPECT_EQ(f.windowTitle(), "Custom Views");
        EXPECT_EQ(f.lblText->text(), "Add Log view to Custom Views");
        EXPECT_FALSE(f.imgFavourite->isVisible());
        EXPECT_EQ(f.NameText(), "Weekly");
        EXPECT_TRUE(f.btnOK->isEnabled());
        f.btnOK->click();
    });
    QString name;
    AddToFavourites(1, name);
    EXPECT_EQ(name, "Weekly");
    // A stored log favourite is a key named after the view, whose "GridLayout" value holds that
    // same name.
    EXPECT_EQ(RegReadString(kFavourites + "\\Log\\Weekly", "GridLayout", ""), "Weekly");
}

// Names become part of a registry key path. The first name would therefore reach past "Log" into
// other keys; it must be refused while the dialog stays open for a second try.
TEST_F(Favourites, ABackslashInANameIsRefusedAndTheDialogStaysOpen) {
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        f.cbxName->setEditText("Runs\\..\\Entry");
        f.btnOK->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(hvtest::dialogs().lastText(), "A favourite name cannot contain a backslash (\\).");
        f.cbxName->setEditText("Runs");
        f.btnOK->click();
    });
    QString name;
    AddToFavourites(1, name);
    EXPECT_EQ(name, "Runs");
    EXPECT_EQ(RegGetKeyNames(kFavourites + "\\Log"), QStringList{"Runs"});
}

TEST_F(Favourites, DeletingAnExerciseRemovesItsWholeKey) {
    // "Hills" has a nested "Sets" subkey, so deleting it must remove the whole subtree and leave
    // its sibling "Easy".
    RegWriteFloat(kFavourites + "\\Entry\\Hills", "edtDistance", 8.5);
    RegWriteString(kFavourites + "\\Entry\\Hills\\Sets\\0", "exercise", "squat");
    RegWriteFloat(kFavourites + "\\Entry\\Easy", "edtDistance", 5);
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        EXPECT_EQ(f.windowTitle(), "Delete from Favourites");
        EXPECT_EQ(f.lblText->text(), "This will be deleted from your Favourites.");
        EXPECT_EQ(f.SectionText(), "Entry");
        QStringList names;
        for (int i = 0; i < f.cbxName->count(); ++i)
            names << f.cbxName->itemText(i);
        names.sort();
        EXPECT_EQ(names, (QStringList{"Easy", "Hills"}));
        // The name list comes from the section's subkeys, but OK stays disabled until one of them
        // is chosen.
        EXPECT_FALSE(f.btnOK->isEnabled()) << "until a name is picked";
        f.cbxName->setCurrentText("Hills");
        EXPECT_EQ(f.btnOK->text(), "&Delete");
        f.btnOK->click();
    });
    DeleteFromFavourites(0);
    EXPECT_EQ(RegGetKeyNames(kFavourites + "\\Entry"), QStringList{"Easy"});
    EXPECT_FALSE(RegKeyExists(kFavourites + "\\Entry\\Hills\\Sets"));
    EXPECT_EQ(refreshed, 2);
}

TEST_F(Favourites, EnterClicksOkOnlyWhenANameIsGiven) {
    Next<TfrmFavourites>([](TfrmFavourites &f) {
        // Enter on an empty name neither closes the dialog nor sets a modal result. Once a name is
        // typed, Enter closes it just as OK does.
        PressEnter(f.cbxName->lineEdit());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.cbxName->setEditText("Intervals");
        PressEnter(f.cbxName->lineEdit());
        EXPECT_FALSE(f.isVisible());
    });
    QString name;
    AddToFavourites(3, name);
    EXPECT_EQ(name, "Intervals");
    // Kind 3 only hands the name back; nothing is written under the favourites key.
    EXPECT_TRUE(RegGetKeyNames(kFavourites).isEmpty()) << "web pages are not stored here";
}

TEST_F(Favourites, DialogIsCentredOverTheMainWindow) {
    Main().setGeometry(100, 50, 1000, 700);
    ASSERT_EQ(main->frameGeometry(), QRect(100, 50, 1000, 700));
    TfrmFavourites form(ftAdd);
    form.resize(301, 200);
    form.RestorePlacement();
    // Worked: x = 100 + (1000 - 301) / 2 = 100 + 349 = 449, with 349.5 cut to 349, and y = 50 +
    // (700 - 200) / 2 = 300. In the second call, (100 - 103) / 2 = -1.5 becomes -1.
    EXPECT_EQ(form.pos(), QPoint(449, 300));
    EXPECT_EQ(TfrmFavourites::CentredPosition(QRect(0, 0, 100, 100), QSize(103, 103)), QPoint(-1, -1))
        << "halves are cut toward zero";
}

TEST_F(Favourites, CustomViewsHideTheSectionAndShortenTheDialog) {
    int height = 0;
    Next<TfrmFavourites>([&height](TfrmFavourites &f) {
        height = f.height();
        EXPECT_FALSE(f.lblSection->isVisible());
        EXPECT_EQ(f.lblText->text(), "Chart view will be deleted");
        f.btnCancel->click();
    });
    DeleteFromFavourites(2);
    TfrmFavourites full(ftDelete);
    // With kind 2, the section row is hidden and the dialog is shorter by the section combo's size
    // hint plus 10 pixels, measured against a full delete dialog.
    EXPECT_EQ(height, full.height() - full.cbxSection->sizeHint().height() - 10);
}
