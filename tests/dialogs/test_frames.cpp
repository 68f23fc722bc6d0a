// The list frame and the three name frames of the options pages.
#include "DialogsFixture.h"

#include "dialogs/Frame_ExerciseCategories.h"
#include "dialogs/Frame_PlannerPeriods.h"
#include "dialogs/Frame_PlannerStyles.h"
#include "dialogs/HVItemsFrame.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest/QTest>

using hvtest::DialogsTest;

namespace {

// Each list item is stored as a value name under this key, with an empty string as its data.
const QString kWeather = "Software\\Halvoran\\RV3\\Settings\\Weather\\Items";

// Returns an empty list when the key cannot be opened, so a missing key reads the same as an empty
// one.
QStringList ValueNames(const QString &AKey) {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) ? reg.GetValueNames() : QStringList();
}

void WriteItems(const QString &AKey, const QStringList &AItems) {
    hv::Registry reg;
    // The second argument creates the key when it is missing, so the tests can seed items into a
    // registry that starts bare.
    reg.OpenKey(AKey, true);
    for (const QString &item : AItems)
        reg.WriteString(item, QString());
}

// A page holding the frame and one other control to move the focus to.
struct Page {
    // The window is shown and active because focus moves, and the frame's reading and writing that
    // follow them, only happen inside an active window. The "other" edit is there to take the
    // focus away from the frame.
    QWidget window;
    TframeItems *frame = new TframeItems(&window);
    QLineEdit *other = new QLineEdit(&window);
    Page() {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(frame);
        layout->addWidget(other);
        frame->edtRegistryPath->setText(kWeather);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, hvtest::kWaitMs));
    }
};

} // namespace

TEST_F(DialogsTest, ListIsReadOnFocusAndWrittenBackWhenTheFocusLeaves) {
    WriteItems(kWeather, {"Rain", "Sun", "Wind"});
    Page page;
    page.frame->lbxItems->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page.frame->Items(), (QStringList{"Rain", "Sun", "Wind"}));

    page.frame->lbxItems->findItems("Sun", Qt::MatchExactly).first()->setSelected(true);
    hvtest::dialogs().answer(mrYes);
    page.frame->btnRemove->click();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Remove item(s) now?");
    hvtest::dialogs().answerText("  Hail  ");
    page.frame->btnAdd->click();
    EXPECT_EQ(hvtest::dialogs().shown.last().caption, "Add");
    EXPECT_EQ(hvtest::dialogs().shown.last().text, "Type in new item");
    // Remove and Add only change the list on screen. The registry still holds the three seeded
    // items until the focus leaves the frame.
    EXPECT_EQ(ValueNames(kWeather), (QStringList{"Rain", "Sun", "Wind"})) << "nothing written while editing";

    page.other->setFocus();
    QApplication::processEvents();
    QStringList stored = ValueNames(kWeather);
    // Sorted before comparing, because the test does not rely on the order in which value names
    // come back. "Hail" arrives with its spaces trimmed.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"Hail", "Rain", "Wind"}));
}

TEST_F(DialogsTest, AMissingKeyOrABlankPathLeavesTheList) {
    TframeItems frame;
    frame.lbxItems->addItems({"Mud"});
    // Neither a blank path nor a key that does not exist yet may clear the list that is already
    // showing.
    frame.LoadItems();  // blank path
    frame.edtRegistryPath->setText(kWeather);
    frame.LoadItems();  // no key yet
    EXPECT_EQ(frame.Items(), QStringList{"Mud"});
    frame.edtRegistryPath->clear();
    // Saving with a blank path writes nothing, so the weather key is still absent afterwards.
    frame.SaveItems();
    EXPECT_TRUE(ValueNames(kWeather).isEmpty());
}

TEST_F(DialogsTest, EditAndRemoveFollowTheSelection) {
    TframeItems frame;
    frame.lbxItems->addItems({"A", "B", "C"});
    struct Case { int selected; bool edit, remove; };
    // Worked cases: no selection disables both buttons; one selected enables Edit and Remove; two
    // selected enable Remove only.
    for (Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
        frame.lbxItems->clearSelection();
        for (int i = 0; i < c.selected; ++i)
            frame.lbxItems->item(i)->setSelected(true);
        EXPECT_EQ(frame.btnEdit->isEnabled(), c.edit) << c.selected;
        EXPECT_EQ(frame.btnRemove->isEnabled(), c.remove) << c.selected;
    }
}

TEST_F(DialogsTest, AddAndEditTakeTrimmedTextsAndIgnoreBlanks) {
    TframeItems frame;
    frame.lbxItems->addItems({"Dry"});
    // A text of only spaces trims to empty and is ignored. " Arid " is trimmed before it replaces
    // the selected item.
    hvtest::dialogs().answerText("   ");
    frame.btnAdd->click();
    EXPECT_EQ(frame.Items(), QStringList{"Dry"});
    frame.lbxItems->item(0)->setSelected(true);
    hvtest::dialogs().answerText(" Arid ");
    frame.btnEdit->click();
    // The edit prompt is opened with the current item, "Dry", as its default value.
    EXPECT_EQ(hvtest::dialogs().shown.last().caption, "Edit");
    EXPECT_EQ(hvtest::dialogs().shown.last().text, "Change item");
    EXPECT_EQ(hvtest::dialogs().shown.last().defaultValue, "Dry");
    EXPECT_EQ(frame.Items(), QStringList{"Arid"});
    // Answering No to the removal question leaves the selected item in place.
    hvtest::dialogs().answer(mrNo);
    frame.btnRemove->click();
    EXPECT_EQ(frame.Items(), QStringList{"Arid"});
}

TEST_F(DialogsTest, NameFramesHandBackWhatTheyShowInOrder) {
    TframePlannerPeriods periods;
    // Three periods are given and a seventh edit is filled in. The result is always seven entries,
    // in edit order, with blanks kept where nothing was typed.
    periods.SetStylePeriods({"Base", "", "Build"});
    periods.Edits().at(6)->setText("Rest");
    EXPECT_EQ(periods.GetStylePeriods(), (QStringList{"Base", "", "Build", "", "", "", "Rest"}));

    TframePlannerStyles styles;
    // Eight labels go in and seven come out, so the eighth is dropped.
    styles.SetStyleLabels({"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_EQ(styles.GetStyleLabels(), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    QFont font(QApplication::font().family(), 9);
    font.setItalic(true);
    styles.SetFontStyle(font);
    EXPECT_EQ(styles.spnFontSize->value(), 9);
    EXPECT_TRUE(styles.chkItalic->isChecked());
    EXPECT_FALSE(styles.chkBold->isVisible());
    styles.spnFontSize->setValue(11);
    styles.chkBold->setChecked(true);
    // The font that comes back keeps the family that was set and combines the spin box size with
    // both check boxes.
    const QFont back = styles.GetFontStyle();
    EXPECT_EQ(back.pointSize(), 11);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic());
    EXPECT_EQ(back.family(), font.family());

    TframeExerciseCategories categories;
    categories.SetExerciseCategories("R", "O", "Y", "G", "B", "P");
    categories.edtGreen->setText("Grass");
    QString r, o, y, g, b, p;
    // The six categories come back in the same order they were set, with only the edited green one
    // changed.
    categories.GetExerciseCategories(r, o, y, g, b, p);
    EXPECT_EQ((QStringList{r, o, y, g, b, p}), (QStringList{"R", "O", "Y", "Grass", "B", "P"}));
}
