// The wizard's name field has the keyboard when its page shows, also when the window gets the
// keyboard only after the page changed (as a window manager may hand it over late).
#include "DialogsFixture.h"

#include "dialogs/Form_Setup.h"
#include "foundation/HVButtons.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace {

using SetupFocus = hvtest::DialogsTest;

} // namespace

TEST_F(SetupFocus, TheNameFieldTakesTheKeyboardWhenTheWindowGetsIt) {
    TfrmSetup f;
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, hvtest::kWaitMs));

    // Another window has the keyboard while the user clicks "Next >".
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isActiveWindow(); }, hvtest::kWaitMs));
    QTest::mouseClick(f.btnNext, Qt::LeftButton);
    ASSERT_EQ(f.pgcSetup->currentWidget(), f.tabName);
    // The click's own focus reaches the button after the page changed.
    f.btnNext->setFocus(Qt::MouseFocusReason);

    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isActiveWindow(); }, hvtest::kWaitMs));
    EXPECT_EQ(QApplication::focusWidget(), f.edtName);
    QTest::keyClicks(QApplication::focusWidget(), "Ann");
    EXPECT_EQ(f.edtName->text(), "Ann");

    // Return in a field goes on, as Next does.
    QTest::keyClick(f.edtName, Qt::Key_Return);
    ASSERT_EQ(f.pgcSetup->currentWidget(), f.tabOnline);
    // A control the user chose on the page keeps the keyboard when the window comes back.
    f.edtPassword->setFocus(Qt::MouseFocusReason);
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isActiveWindow(); }, hvtest::kWaitMs));
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isActiveWindow(); }, hvtest::kWaitMs));
    EXPECT_EQ(QApplication::focusWidget(), f.edtPassword);
    f.reject();
}
