// Persisted controls: what each remembers, when it writes, which registry errors it
// swallows; and the file dialogs that refuse files they cannot open.
#include "foundation/HVCheckBox.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/registry/Registry.h"
#include "platform/ui/WritableFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include "platform/ui/DateTimeEdit.h"
#include <QWidget>
#include <gtest/gtest.h>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// This is the registry key every combo-box test shares. The combos keep their remembered texts as
// value names under its Items subkey, and their selection as ValueIndex under its Default subkey,
// which is where the tests read them back.
const QString Path = "\\Software\\Halvoran\\RV3\\Settings\\Weather";

// Returns an empty list when the key cannot be opened, so a missing key and a key with no values
// compare the same.
QStringList ValueNames(const QString &AKey) {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) ? reg.GetValueNames() : QStringList();
}

// False both when the key is missing and when the key exists without that value.
bool ValueExists(const QString &AKey, const QString &AName) {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) && reg.ValueExists(AName);
}

QStringList Items(const QComboBox &ACombo) {
    QStringList items;
    for (int i = 0; i < ACombo.count(); ++i)
        items << ACombo.itemText(i);
    return items;
}

// Returned as a unique_ptr so the box is destroyed at the end of the caller's scope. Several tests
// rely on that destruction to trigger the registry write they then check.
std::unique_ptr<THVComboBox> NewCombo(QWidget *AParent = nullptr) {
    auto combo = std::make_unique<THVComboBox>(AParent);
    combo->SetRegistryPath(Path);
    combo->SetStoreInRegistry(true);
    return combo;
}

// Sends a single key press that has key code 0 and only text, with no release, so the widget
// receives the character purely as text.
void Type(QWidget *AWidget, const QString &AText) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, AText);
    QApplication::sendEvent(AWidget, &press);
}

} // namespace

// ---- combo boxes ------------------------------------------------------------------------

TEST(PersistedComboBox, RemembersTypedTextsButNotAllOrEmpty) {
    {
        // Each setEditText followed by Exit acts as one visit that leaves the box with that text.
        // The expected result drops "(All)" even with spaces around it and drops the empty text,
        // keeps " x " untrimmed, and stores "x" once although it was typed twice.
        auto combo = NewCombo();
        combo->Loaded();
        for (const char *typed : {"(All)", "  (All) ", "", " x ", "x", "x"}) {
            combo->setEditText(typed);
            combo->Exit();
        }
    }
    // The combo's block has already ended, so the box is destroyed before its stored item names
    // are read.
    EXPECT_EQ(ValueNames(Path + "\\Items"), QStringList({" x ", "x"}));

    // A fresh box on the same key loads the remembered texts as its list items, in the stored
    // order.
    auto again = NewCombo();
    again->Loaded();
    EXPECT_EQ(Items(*again), QStringList({" x ", "x"}));
}

TEST(PersistedComboBox, AddOnAndAllEntriesLeadTheRememberedItems) {
    // A remembered item is a value name with empty data under the Items key; only the name
    // matters.
    RegWriteString(Path + "\\Items", "Sunny", "");
    auto combo = NewCombo();
    combo->InsertAll = true;
    combo->AddOn = true;
    combo->Loaded();
    // Here the add-on entry comes before "(All)", and "(All)" is selected. Compare the lookup load
    // below, where "(All)" comes first.
    EXPECT_EQ(Items(*combo), QStringList({"(Add a new item...)", "(All)", "Sunny"}));
    EXPECT_EQ(combo->currentText(), "(All)");
    combo->DropDown();  // rebuilt on every drop-down, without doubling the entries
    EXPECT_EQ(Items(*combo), QStringList({"(Add a new item...)", "(All)", "Sunny"}));
}

TEST(PersistedComboBox, SelectionIsKeptWhenTheDefaultBoxWasCheckedEvenIfItWentFirst) {
    RegWriteString(Path + "\\Items", "Rain", "");
    RegWriteString(Path + "\\Items", "Snow", "");
    {
        QWidget form;
        // Qt deletes a widget's children in the order they were created, so the check box is gone
        // before the combo box's own destruction. The combo must still store index 1 (Snow, the
        // second of the two items).
        auto *check = new QCheckBox(&form);  // created first, so destroyed first
        auto *combo = new THVComboBox(&form);
        combo->SetRegistryPath(Path);
        combo->SetStoreInRegistry(true);
        combo->SetDefaultCheck(check);
        combo->Loaded();
        combo->setCurrentIndex(1);
        check->setChecked(true);
    }
    // -9 is only a fallback that can't be a real index; it is returned when ValueIndex is absent.
    EXPECT_EQ(RegReadInteger(Path + "\\Default", "ValueIndex", -9), 1);

    auto combo = NewCombo();
    combo->Loaded();
    EXPECT_EQ(combo->currentText(), "Snow");
}

// The first block has a default check box left unchecked and no RestoreLastUsed, so nothing is
// stored. The second block sets RestoreLastUsed alone, and that is enough for index 0 to be
// written.
TEST(PersistedComboBox, SelectionIsNotKeptWithoutDefaultOrRestoreLastUsed) {
    RegWriteString(Path + "\\Items", "Rain", "");
    {
        QCheckBox check;
        auto combo = NewCombo();
        combo->SetDefaultCheck(&check);
        combo->Loaded();
        combo->setCurrentIndex(0);
    }
    EXPECT_FALSE(ValueExists(Path + "\\Default", "ValueIndex"));
    {
        auto combo = NewCombo();
        combo->RestoreLastUsed = true;
        combo->Loaded();
        combo->setCurrentIndex(0);
    }
    EXPECT_EQ(RegReadInteger(Path + "\\Default", "ValueIndex", -9), 0);
}

// The stored ValueIndex of 1 is written up front. With DontLoadItems the designed list a, b, c
// stays and "typed" is not remembered (Items still holds only Rain), but the stored index is still
// applied on load and the new index 2 is still written.
TEST(PersistedComboBox, DontLoadItemsKeepsTheListButStillTheSelection) {
    RegWriteString(Path + "\\Items", "Rain", "");
    RegWriteInteger(Path + "\\Default", "ValueIndex", 1);
    {
        auto combo = NewCombo();
        combo->DontLoadItems = true;
        combo->RestoreLastUsed = true;
        combo->addItems({"a", "b", "c"});
        combo->Loaded();
        EXPECT_EQ(Items(*combo), QStringList({"a", "b", "c"}));
        EXPECT_EQ(combo->currentIndex(), 1);
        combo->setEditText("typed");
        combo->Exit();
        combo->setCurrentIndex(2);
    }
    EXPECT_EQ(ValueNames(Path + "\\Items"), QStringList({"Rain"}));
    EXPECT_EQ(RegReadInteger(Path + "\\Default", "ValueIndex", -9), 2);
}

// A string where the integer ValueIndex is expected must not throw, and the combo keeps the index
// it had before loading.
TEST(PersistedComboBox, ValuesOfAnotherKindNeverStopTheLoad) {
    RegWriteString(Path + "\\Default", "ValueIndex", "one");
    auto combo = NewCombo();
    combo->addItems({"a", "b"});
    combo->setCurrentIndex(1);
    EXPECT_NO_THROW(combo->Loaded());
    EXPECT_EQ(combo->currentIndex(), 1);

    // The image combo and the check combo take their defaults: the first item, nothing checked.
    RegWriteString(Path, "ItemIndex", "one");
    THVImageComboBox image;
    image.addItems({"a", "b"});
    image.setCurrentIndex(1);
    image.SetRegistryPath(Path);
    image.SetStoreInRegistry(true);
    EXPECT_NO_THROW(image.Loaded());
    EXPECT_EQ(image.currentIndex(), 0);

    // An integer where the check combo expects its caption string must leave nothing checked, so
    // EditValue is empty.
    RegWriteInteger(Path + "\\Checks", "States", 5);
    THVCheckCombo checks;
    checks.SetRegistryPath(Path + "\\Checks");
    checks.SetStoreInRegistry(true);
    checks.Lookup = false;
    EXPECT_NO_THROW(checks.LoadLookupItems());
    EXPECT_EQ(checks.EditValue(), "");
}

TEST(PersistedComboBox, AddOnEntryChosenCallsOnAdd) {
    auto combo = NewCombo();
    combo->AddOn = true;
    int added = 0;
    // The bool comparison adds 1 only when the sender is this very combo, so a call from any other
    // sender would not count.
    combo->OnAdd = [&](QObject *sender) { added += sender == combo.get(); };
    combo->Loaded();
    // With AddOn set, index 0 is the add-on entry (as the list order in the earlier test shows),
    // so choosing it and closing the list must call OnAdd once.
    combo->setCurrentIndex(0);
    combo->CloseUp();
    EXPECT_EQ(added, 1);

    auto plain = NewCombo();
    plain->addItems({"a", "b"});
    // No item is chosen when the list closes, and the test expects the first item to be taken.
    plain->setCurrentIndex(-1);
    plain->CloseUp();
    EXPECT_EQ(plain->currentIndex(), 0) << "a closed list without a choice takes the first item";
}

// Hiding the box with its page or window is no close-up: the text the form gave it stays.
// Only a list the user opened and closed without a choice takes the first item.
TEST(PersistedComboBox, OnlyAListTheUserClosedTakesTheFirstItem) {
    QWidget window;
    auto *page = new QWidget(&window);
    // Parented to page but declared after window, so the unique_ptr deletes the box before the
    // window's destructor would reach it.
    auto combo = std::make_unique<THVComboBox>(page);
    combo->addItems({"Sunny", "Rain"});
    combo->setCurrentIndex(-1);
    combo->setEditText("Drizzle");
    window.show();
    ASSERT_TRUE(hvtest::waitUntil([&] { return combo->isVisible(); }, "the box shows"));

    // Hiding and showing the page, then the whole window, must not count as a close-up, so index
    // -1 and the free text "Drizzle" survive.
    page->hide();
    page->show();
    window.hide();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "Drizzle") << "hiding its page or window keeps the text";

    combo->showPopup();
    ASSERT_TRUE(hvtest::waitUntil([&] { return combo->view()->isVisible(); }, "the list opens"));
    combo->setCurrentIndex(-1);
    combo->hidePopup();
    // The change to index 0 is awaited rather than checked at once, so it may arrive through the
    // event loop after hidePopup returns.
    ASSERT_TRUE(hvtest::waitUntil([&] { return combo->currentIndex() == 0; }, "the closed list takes its first item"));
    EXPECT_EQ(combo->currentText(), "Sunny");
}

TEST(PersistedComboBox, LookupItemsComeFromTheTableWhoseCursorStays) {
    hv::DataSet table;
    table.AddField("Name", hv::FieldType::String, 32);
    table.CreateDataSet();
    // The table holds a blank ("  ") and a repeated "Anna". The expected list skips the blank but
    // keeps both Annas, and puts "(All)" before the add-on entry.
    for (const char *name : {"Anna", "  ", "Ben", "Anna"})
        table.AppendRecord({QString::fromLatin1(name)});
    table.First();
    // The cursor is moved off the first record before loading, so the bookmark check proves the
    // load puts the cursor back where it was rather than on the first record.
    table.Next();
    const hv::Bookmark mark = table.GetBookmark();

    auto combo = NewCombo();
    combo->Lookup = true;
    combo->LookupDataSet = &table;
    combo->LookupField = "Name";
    combo->InsertAll = true;
    combo->AddOn = true;
    combo->LoadLookupItems();
    EXPECT_EQ(Items(*combo), QStringList({"(All)", "(Add a new item...)", "Anna", "Ben", "Anna"}));
    EXPECT_EQ(table.GetBookmark(), mark);
    // The load must also leave the table's controls enabled again once it has walked the records.
    EXPECT_FALSE(table.ControlsDisabled());
}

// ---- check combo ---------------------------------------------------------------------------

TEST(PersistedCheckCombo, RestoresCheckedCaptionsAfterItsItemsAreLoaded) {
    const QString key = "\\Software\\Halvoran\\RV3\\Settings\\Person";
    for (const char *name : {"Anna", "Ben, Jr.", "Cleo"})
        RegWriteString(key + "\\Items\\", QString::fromLatin1(name), "");
    // States is one comma-joined string, and one caption ("Ben, Jr.") itself contains a comma. The
    // restore must still yield the two captions "Ben, Jr." and "Cleo", not three pieces.
    RegWriteString(key, "States", "Ben, Jr.,Cleo");
    {
        THVCheckCombo combo;
        combo.SetRegistryPath(key);
        combo.SetStoreInRegistry(true);
        combo.Loaded();
        // Loaded alone fills nothing. The stored checks are applied only once LoadLookupItems has
        // supplied the items.
        EXPECT_EQ(combo.ItemCount(), 0) << "nothing until the owner loads the items";
        combo.LoadLookupItems();
        EXPECT_EQ(combo.CheckedCaptions(), QStringList({"Ben, Jr.", "Cleo"}));
        combo.SetChecked(0, true);
        // After the load the checks are Ben, Jr. and Cleo; this edit checks Anna and clears Cleo,
        // so the destroyed combo must write "Anna,Ben, Jr.".
        combo.SetChecked(2, false);
    }
    EXPECT_EQ(RegReadString(key, "States", ""), "Anna,Ben, Jr.");

    {
        // Never loaded and then destroyed, this combo must not overwrite States, which is still
        // the value written by the block above.
        THVCheckCombo never;  // its owner closed before filling it
        never.SetRegistryPath(key);
        never.SetStoreInRegistry(true);
    }
    EXPECT_EQ(RegReadString(key, "States", ""), "Anna,Ben, Jr.");
}

TEST(PersistedCheckCombo, LookupItemsKeepBlanksAndDuplicates) {
    hv::DataSet table;
    table.AddField("Sport", hv::FieldType::String, 32);
    table.CreateDataSet();
    for (const char *name : {"Run", "", "Run"})
        table.AppendRecord({QString::fromLatin1(name)});
    THVCheckCombo combo;
    combo.Lookup = true;
    combo.LookupDataSet = &table;
    combo.LookupFieldName = "Sport";
    combo.LoadLookupItems();
    // All three rows become items, so the empty and repeated "Run" both count, unlike the combo
    // box lookup above that skips a blank.
    EXPECT_EQ(combo.ItemCount(), 3);
}

// ---- spin edit, date-time ----------------------------------------------------------------------

// A plus typed changes nothing; a minus goes with the number where the field's range goes
// below 0 (a spin edit's own range does).
TEST(PersistedSpinEdit, APlusIsDroppedAMinusKeptAndTheValueIsKept) {
    const QString key = "\\Software\\Halvoran\\RV3\\Settings\\Reps";
    {
        THVSpinEdit spin;
        spin.SetRegistryPath(key);
        spin.SetStoreInRegistry(true);
        spin.RestoreLastUsed = true;
        // RestoreLastUsed is set, so the value left in the field is written when the block ends
        // and the spin edit is destroyed.
        spin.Loaded();
        QLineEdit *edit = spin.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->clear();
        for (const char *key : {"-", "1", "+", "2"})
            Type(&spin, QString::fromLatin1(key));
        spin.interpretText();
        EXPECT_EQ(edit->text(), "-12");
        EXPECT_EQ(spin.Value(), -12);
    }
    // The value is stored as a float named Value under the key's Default subkey. The -1 fallback
    // differs from the expected -12.
    EXPECT_EQ(RegReadFloat(key + "\\Default", "Value", -1), -12);
    THVSpinEdit again;
    again.SetRegistryPath(key);
    again.SetStoreInRegistry(true);
    again.Loaded();
    // This second spin edit does not set RestoreLastUsed, yet it is still expected to load -12.
    EXPECT_EQ(again.Value(), -12);
}

TEST(PersistedSpinEdit, TypedTextIsTakenOnlyWhenItIsANumber) {
    struct Case { const char *typed; double expected; };
    // The expected values show that text which is not a whole number keeps the old 42.5. Digits
    // beyond the two shown decimals are rounded (3.14159 to 3.14), and the US English group
    // separator is accepted (1,234.5 to 1234.5).
    const Case cases[] = {
        {"abc-1e9x", 42.5},   // letters around digits make no number
        {"1a2", 42.5},
        {"1e9", 42.5},
        {"12.5.3", 42.5},
        {"", 42.5},
        {"7", 7},
        {"12.75", 12.75},
        {"3.14159", 3.14},    // more decimals than shown: rounded
        {"1,234.5", 1234.5},
    };
    for (const Case &c : cases) {
        // Each case gets its own window, spin edit and field, so no text or value carries from one
        // case to the next.
        QWidget window;
        auto *spin = new THVSpinEdit(&window);
        auto *next = new QLineEdit(&window);
        spin->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        spin->setDecimals(2);
        spin->SetValue(42.5);
        window.show();
        // The window must be active and the spin edit focused, so that moving focus to the next
        // field delivers the focus-out that commits the text.
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QApplication::processEvents();
        spin->selectAll();
        // An empty case is typed as Delete over the selected whole text, leaving the field empty.
        if (*c.typed)
            QTest::keyClicks(spin, c.typed);
        else
            QTest::keyClick(spin, Qt::Key_Delete);
        next->setFocus();   // the user leaves the field
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(spin->Value(), c.expected) << c.typed;
        // The shown text must be the formatted form of the expected value, so a refused entry is
        // also put back on screen.
        EXPECT_EQ(spin->text(), spin->textFromValue(c.expected)) << c.typed;
    }
}

// The click that gives the field the keyboard selects its whole text once it is over, as Tab
// does, so that a number typed replaces it; a drag that selects a part keeps that part, and a
// later click inside the field places the cursor.
TEST(PersistedSpinEdit, AClickIntoTheFieldSelectsItsWholeTextOnceTheClickIsOver) {
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *spin = new THVSpinEdit(&window);
    spin->move(0, 40);
    spin->resize(160, spin->sizeHint().height());
    spin->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    spin->setDecimals(2);
    spin->SetValue(1234.5);
    window.show();
    QApplication::setActiveWindow(&window);
    QLineEdit *line = spin->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    // Finds the pixel x of a cursor position by moving the cursor there, reading the centre of the
    // input-method cursor rectangle, and moving the cursor back so the lookup does not disturb the
    // field.
    auto xAt = [line](int APosition) {
        const int keep = line->cursorPosition();
        line->setCursorPosition(APosition);
        const int x = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        line->setCursorPosition(keep);
        return x;
    };
    const int middle = line->height() / 2;
    auto leave = [&] {
        before->setFocus();
        QApplication::processEvents();
    };

    // Focus is moved away first, so the next click is the one that gives the field the keyboard.
    leave();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 4, middle));
    // In the UK English locale with 2 decimals, 1234.5 shows as "1234.50", and a click past its
    // end selects all of it.
    EXPECT_EQ(line->selectedText(), "1234.50") << "a click past the text";
    QTest::keyClicks(spin, "10");
    leave();
    EXPECT_EQ(spin->Value(), 10);

    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(xAt(1), middle));
    // After leaving and coming back with a click between "1" and "0", the whole "10.00" is
    // selected, not just a cursor placed.
    EXPECT_EQ(line->selectedText(), "10.00") << "a click between the digits";
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(xAt(1), middle));
    EXPECT_FALSE(line->hasSelectedText()) << "a later click places the cursor";
    EXPECT_EQ(line->cursorPosition(), 1);

    leave();
    // In "10.00", positions 3 to 5 cover the characters at indexes 3 and 4, so the drag should
    // select "00".
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(xAt(3), middle));
    const QPoint to(xAt(5), middle);
    // The move is sent by hand so that it carries the held left button in its buttons argument
    // while the press is still down.
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), QPointF(line->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &drag);
    QTest::mouseRelease(line, Qt::LeftButton, {}, to);
    EXPECT_EQ(line->selectedText(), "00") << "a drag over part of the text";
}

TEST(PersistedDateTime, DurationStartsAtZeroAndWritesOnlyWithACheckedDefault) {
    const QString key = "\\Software\\Halvoran\\RV3\\Settings\\Duration";
    // One run of a form with a duration picker set to 1:30 before it closes.
    auto run = [&](QCheckBox *ADefault) {
        THVDateTime duration;
        duration.SetRegistryPath(key);
        duration.SetStoreInRegistry(true);
        duration.Duration = true;
        if (ADefault)
            duration.SetDefaultCheck(ADefault);
        duration.Loaded();
        // EncodeTime gives a fraction of a day, so 1:30 is 1.5 / 24 = 0.0625, and a fresh duration
        // is expected to start at 0.0.
        const TDateTime start = duration.DateTime();
        duration.SetDateTime(EncodeTime(1, 30, 0, 0));
        return start;
    };
    EXPECT_DOUBLE_EQ(run(nullptr), 0.0);
    EXPECT_FALSE(RegKeyExists(key)) << "no default box: never written";
    QCheckBox check;
    // This run has an unchecked default box, so the key may exist but the DateTime value must not.
    run(&check);
    EXPECT_FALSE(ValueExists(key, "DateTime")) << "default box not checked";
    check.setChecked(true);
    run(&check);
    // The last run has no default box and still loads the 1:30 that the checked run stored, so
    // loading does not depend on the box.
    EXPECT_NEAR(run(nullptr), EncodeTime(1, 30, 0, 0), 1e-9) << "the stored duration comes back";
}

TEST(PersistedDateTime, WithoutDurationStartsNow) {
    const TDateTime now = EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
    // The clock is replaced by one that always returns the fixed time, so the loaded date can be
    // compared. The tolerance of 1.0 / MinsPerDay is one minute expressed in days.
    hv::setClock([now] { return now; });
    THVDateTime date;
    date.Loaded();
    EXPECT_NEAR(date.DateTime(), now, 1.0 / MinsPerDay);
}

// ---- check box, radio button, page and tab controls -------------------------------------------------

TEST(PersistedButtons, CheckedStateRoundTripsAndWrongKindsAreIgnored) {
    const QString key = "\\Software\\Halvoran\\RV3\\Settings\\Flag";
    {
        THVCheckBox box;
        box.SetRegistryPath(key);
        box.SetStoreInRegistry(true);
        // Destroyed at the end of the block while checked, the check box writes its state, which
        // the next box on the same key then reads back.
        box.Loaded();
        box.setChecked(true);
    }
    THVCheckBox box;
    box.SetRegistryPath(key);
    box.SetStoreInRegistry(true);
    box.Loaded();
    EXPECT_TRUE(box.isChecked());

    // A radio button of a group is cleared by a stored False.
    RegWriteBool(key + "2", "Checked", false);
    QWidget group;
    auto *a = new THVRadioButton(&group);
    // A second radio button under the same parent puts a sibling in the group. A Qt auto-exclusive
    // radio normally ignores setChecked(false) on its checked button, and the stored False must
    // still clear it.
    new THVRadioButton(&group);
    a->setChecked(true);
    a->SetRegistryPath(key + "2");
    a->SetStoreInRegistry(true);
    a->Loaded();
    EXPECT_FALSE(a->isChecked());

    RegWriteString(key + "3", "Checked", "yes");
    THVCheckBox wrong;
    wrong.setChecked(true);
    wrong.SetRegistryPath(key + "3");
    wrong.SetStoreInRegistry(true);
    // A string "yes" in the Checked value must be ignored without throwing, leaving the state set
    // before loading.
    EXPECT_NO_THROW(wrong.Loaded());
    EXPECT_TRUE(wrong.isChecked());
}

TEST(PersistedTabs, TabControlOpensOnTabZeroPageControlOnItsDesignedPage) {
    const QString key = "\\Software\\Halvoran\\Stride\\Settings\\Tab";
    {
        THVTabControl tabs;
        for (const char *t : {"Weather", "Terrain", "Sport"})
            tabs.addTab(QString::fromLatin1(t));
        tabs.setCurrentIndex(2);
        tabs.SetRegistryPath(key);
        tabs.SetStoreInRegistry(true);
        tabs.Loaded();
        // The tab control is designed on tab 2 but is expected on tab 0 after loading; its change
        // to tab 1 is then written as Tab when the block ends.
        EXPECT_EQ(tabs.currentIndex(), 0);
        tabs.setCurrentIndex(1);
    }
    EXPECT_EQ(RegReadInteger(key, "Tab", -1), 1);

    THVPageControl pages;
    for (const char *t : {"A", "B", "C"})
        pages.addTab(new QWidget, QString::fromLatin1(t));
    pages.setCurrentIndex(2);
    pages.SetRegistryPath(key + "Pages");
    pages.SetStoreInRegistry(true);
    pages.Loaded();
    // The page control has nothing stored under its own key, and it keeps its designed page 2
    // instead of going to 0.
    EXPECT_EQ(pages.currentIndex(), 2);

    THVTabControl2 again;
    for (const char *t : {"Weather", "Terrain", "Sport"})
        again.addTab(QString::fromLatin1(t));
    again.SetRegistryPath(key);
    again.SetStoreInRegistry(true);
    again.Loaded();
    // A different tab-control class on the same key reads the 1 written above, so the stored Tab
    // value is shared between the two.
    EXPECT_EQ(again.currentIndex(), 1);
}

// ---- "Set as Default" ---------------------------------------------------------------------------------

TEST(DefaultCheckBox, SavesAndRestoresEveryKindOfListedControl) {
    const QString own = "\\Software\\Halvoran\\RV3\\Defaults";
    const QString favourite = "\\Software\\Halvoran\\RV3\\Favourites\\Long run";
    QWidget form;
    auto *spin = new THVSpinEdit(&form);
    spin->setObjectName("spnReps");
    auto *date = new THVDateTime(&form);
    date->setObjectName("dtpDate");
    auto *memo = new QPlainTextEdit(&form);
    memo->setObjectName("memComments");
    auto *weather = new THVComboBox(&form);
    weather->setObjectName("cbxWeather");
    auto *sport = new THVComboBox(&form);
    sport->setObjectName("cbxSport");
    sport->Lookup = true;
    sport->addItems({"Bike", "Run"});
    auto *time = new hv::DateTimeEdit(hv::DateTimeEdit::TimeOnly, &form);
    time->setObjectName("tmeStart");
    auto *edit = new QLineEdit(&form);
    edit->setObjectName("edtName");
    auto *image = new THVImageComboBox(&form);
    image->setObjectName("icbIntensity");
    image->addItems({"low", "mid", "high"});
    auto *other = new QCheckBox(&form);
    other->setObjectName("chkOther");
    auto *box = new THVDefaultCheckBox(&form);
    box->SetRegistryPath(own);
    box->SetStoreInRegistry(true);
    // Each control is listed by its QObject. Values are stored under the control's object name,
    // and the index 3 entry is cbxWeather (spin 0, date 1, memo 2, weather 3).
    for (QObject *c : std::initializer_list<QObject *>{spin, date, memo, weather, sport, time, edit, image, other})
        box->ItemsToDefault()->Add()->SetComponent(c);
    EXPECT_EQ(box->ItemsToDefault()->Items(3)->DisplayName(), "cbxWeather");

    spin->setValue(7);
    date->SetDateTime(EncodeDateTime(2026, 5, 1, 6, 0, 0, 0));
    memo->setPlainText("easy\npace");
    weather->setEditText("Windy");
    sport->setCurrentIndex(1);
    time->setTime(QTime(7, 15));
    edit->setText("Tempo");
    image->setCurrentIndex(2);
    box->SaveDefaults(favourite);
    // The plain QCheckBox is listed but is not stored under its name, so only the kinds of
    // controls the box handles are saved.
    EXPECT_FALSE(ValueExists(favourite, "chkOther"));

    // Every control except the date is cleared before loading, so each check below proves that the
    // favourite key restored it.
    spin->setValue(0);
    memo->clear();
    weather->setEditText("");
    sport->setCurrentIndex(0);
    time->setTime(QTime(0, 0));
    edit->clear();
    image->setCurrentIndex(0);
    box->LoadDefaults(favourite);
    EXPECT_EQ(spin->Value(), 7);
    EXPECT_NEAR(date->DateTime(), EncodeDateTime(2026, 5, 1, 6, 0, 0, 0), 1e-6);
    EXPECT_EQ(memo->toPlainText(), "easy\npace");
    EXPECT_EQ(weather->currentText(), "Windy");
    // The lookup combo is restored to "Run", the item it had at index 1 when saved.
    EXPECT_EQ(sport->currentText(), "Run");
    EXPECT_EQ(time->time(), QTime(7, 15));
    EXPECT_EQ(edit->text(), "Tempo");
    EXPECT_EQ(image->currentIndex(), 2);
}

TEST(DefaultCheckBox, ClickingCheckedSavesAndLoadNeedsItsOwnKey) {
    const QString own = "\\Software\\Halvoran\\RV3\\Defaults";
    QWidget form;
    auto *edit = new QLineEdit(&form);
    edit->setObjectName("edtName");
    auto *box = new THVDefaultCheckBox(&form);
    box->ItemsToDefault()->Add()->SetComponent(edit);
    box->SetStoreInRegistry(true);
    box->SetRegistryPath(own);
    edit->setText("Hills");
    // Clicking the box so it becomes checked saves the listed controls at once, under the box's
    // own registry path.
    box->click();  // checks it
    EXPECT_EQ(RegReadString(own, "edtName", ""), "Hills");
    box->click();  // unchecks: nothing saved
    edit->setText("Flat");
    // The stored text is still "Hills" after Click() is called with the box unchecked.
    box->Click();
    EXPECT_EQ(RegReadString(own, "edtName", ""), "Hills");
    // SaveValues writes the current text "Flat", and afterwards the box reads as checked.
    box->SaveValues();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(RegReadString(own, "edtName", ""), "Flat");

    // With an empty registry path, LoadDefaults does nothing even though a key is given, while
    // SaveDefaults still writes to the key it is given.
    box->SetRegistryPath("");
    edit->clear();
    box->LoadDefaults(own);
    EXPECT_EQ(edit->text(), "") << "without its own key nothing is loaded";
    box->SaveDefaults(own + "2");
    EXPECT_TRUE(ValueExists(own + "2", "edtName")) << "saving has no condition of its own";
}

// ---- file dialogs ---------------------------------------------------------------------------------------

// A place that takes no file is refused in the box the exports' own check shows, naming the
// file and why, and the dialog is offered again; whoever runs the test.
TEST(FileDialogs, SaveRefusesAnUnwritablePlaceWithTheFileAndWhyAndStaysOpen) {
    // A plain file named like a folder makes any path beneath it fail with ENOTDIR. The held file
    // is locked with flock so it can be refused as in use.
    const QString blocker = hvtest::homeDir() + "/not-a-folder";
    const QString held = hvtest::homeDir() + "/held.hva";
    for (const QString &p : {blocker, held}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another program holds the file without sharing it.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString good = hvtest::homeDir() + "/archive.hva";
    const struct {
        const char *place;
        QString file, reason;
    } places[] = {
        {"under a file", blocker + "/archive.hva", qt_error_string(ENOTDIR)},
        {"in a folder that is not there", hvtest::homeDir() + "/missing/archive.hva", qt_error_string(ENOENT)},
        {"held by another program", held, "It is in use by another program"},
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.place);
        // The scripted answers are queued in the order the dialogs will appear: the refused file,
        // OK for the error box, then the good file. Clearing shown first keeps the indexes 1 and 2
        // below pointing at this round's requests.
        auto &script = hvtest::dialogs();
        script.shown.clear();
        script.answerFiles({p.file});
        script.answer(mrOk);  // the error box
        script.answerFiles({good});

        THVSaveDialog dlg;
        dlg.Title = "Archive";
        dlg.Filter = "Archive (*.hva)|*.hva";
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(dlg.FileName, good);
        // Three requests are expected: the first save dialog, the error message, and the save
        // dialog offered again.
        ASSERT_EQ(script.shown.size(), 3);
        EXPECT_EQ(script.shown[1].kind, hv::DialogRequest::Message);
        EXPECT_EQ(script.shown[1].dlgType, mtError);
        EXPECT_EQ(script.shown[1].buttons, mbOK);
        // The message text must come from CannotBeWrittenText with the refused file and the system
        // text for the errno, or the fixed in-use reason.
        EXPECT_EQ(script.shown[1].text.toStdString(), hv::CannotBeWrittenText(p.file, p.reason).toStdString());
        EXPECT_EQ(script.shown[2].kind, hv::DialogRequest::SaveFile);
        // The good file is chosen but never written, so its absence shows that the writability
        // check removed whatever it created.
        EXPECT_FALSE(QFile::exists(good)) << "the probe leaves nothing behind";
    }
    ::close(fd);
}

TEST(FileDialogs, SaveKeepsAnExistingFileAndCancelEnds) {
    const QString existing = hvtest::homeDir() + "/kept.hva";
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    hvtest::dialogs().answerFiles({existing});
    THVSaveDialog dlg;
    dlg.DefaultExt = "hva";
    // Choosing an existing file is accepted, and the check must leave its four bytes unchanged,
    // not truncate them.
    ASSERT_TRUE(dlg.Execute());
    QFile back(existing);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "data");

    // An empty answer list is a cancel, and Execute then returns false.
    hvtest::dialogs().answerFiles({});
    EXPECT_FALSE(dlg.Execute());
}

TEST(FileDialogs, OpenRefusesMissingOrHeldFiles) {
    const QString held = hvtest::homeDir() + "/held.hrm";
    const QString free = hvtest::homeDir() + "/free.hrm";
    for (const QString &p : {held, free}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another program holds the file without sharing it.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    auto &script = hvtest::dialogs();
    // The first pick has two files, one of them held, so the whole pick is refused. The missing
    // file in the second pick is refused too, and only the third pick, free alone, is accepted.
    script.answerFiles({free, held});
    script.answer(mrOk);
    script.answerFiles({hvtest::homeDir() + "/missing.hrm"});
    script.answer(mrOk);
    script.answerFiles({free});
    THVOpenDialog dlg;
    dlg.AllowMultiSelect = true;
    ASSERT_TRUE(dlg.Execute());
    ::close(fd);
    EXPECT_EQ(dlg.Files, QStringList({free}));
    const QString message = "Cannot read the file: Access is denied.\n\nMake sure the file has read permission\n"
                            "and that the file is not currently in use.";
    // The same message appears for the held file and the missing file, so it is counted twice.
    EXPECT_EQ(script.texts().count(message), 2);
}

TEST(FileDialogs, OwnersCheckKeepsTheDialogOpen) {
    const QString free = hvtest::homeDir() + "/free.hrm";
    QFile f(free);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    hvtest::dialogs().answerFiles({free});
    hvtest::dialogs().answerFiles({free});
    int asked = 0;
    THVOpenDialog dlg;
    // canClose turns true only on the second call, so the owner refuses the first pick and the
    // dialog opens again with no message box.
    dlg.OnCanClose = [&](bool &canClose) { canClose = ++asked > 1; };
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(asked, 2);
    // The count of 2 matches the two queued file answers, with nothing shown between them.
    EXPECT_EQ(hvtest::dialogs().shown.size(), 2);
}
