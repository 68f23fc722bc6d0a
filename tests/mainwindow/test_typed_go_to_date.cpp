// The main window's go-to date as the program builds it under several system locales (it has
// no format of its own: it shows the locale's short date), with the modules the program
// installs: what is typed into it is read whole in the order it shows, month names included,
// and Go goes to that date; a text that is no date leaves the field and the calendar where
// they were.
#include "LogFixture.h"

#include "app/Modules.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/TypedDateTime.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

namespace {

struct GoToDateTyping : logtest::LogWindow {
    const QLocale savedLocale;
    void SetUp() override {
        LogWindow::SetUp();
        MaintenanceFormClass() = savedEditor;
        InstallModules();
    }
    void TearDown() override {
        LogWindow::TearDown();
        QLocale::setDefault(savedLocale);
    }
};

} // namespace

TEST_F(GoToDateTyping, TheCalendarGoesToTheDateTypedOrStays) {
    struct Case { const char *keys; QDate dayFirst, monthFirst; };
    const QDate shown(2015, 4, 15);
    const Case cases[] = {
        {"5/3/2024", {2024, 3, 5}, {2024, 5, 3}},
        {"5 3 2024", {2024, 3, 5}, {2024, 5, 3}},
        {"5.3.24", {2024, 3, 5}, {2024, 5, 3}},
        {"31/12", {2015, 12, 31}, shown},
        {"31/12/1999", {1999, 12, 31}, shown},
        {"12/31/1999", shown, {1999, 12, 31}},
        {"13/13/2020", shown, shown},
        {"12/31/20266", shown, shown},
    };
    struct Locale { const char *name; QLocale locale; const char *month; };
    const Locale locales[] = {
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "Dec 31 2026"},
        {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom), "31 Dec 2026"},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "31. Dez 2026"},
        {"C", QLocale::c(), "31 Dec 2026"},
    };
    QStringList wrong;
    for (const Locale &l : locales) {
        // As under that system locale: the field takes its format from it when it is built.
        QLocale::setDefault(l.locale);
        hv::setFormatSettings(hv::FormatSettingsOf(l.locale));
        form.reset();
        Create(apPlanner);
        Show();
        hv::DateTimeEdit *field = form->dtpGoToDate;
        ASSERT_TRUE(field->isEnabled());
        const bool monthFirst = hv::DateOrderOf(field->displayFormat()).startsWith(QLatin1Char('M'));
        QToolButton *go = nullptr;
        for (QToolButton *b : form->findChildren<QToolButton *>())
            if (b->defaultAction() == form->actGoToDate && b->isVisible())
                go = b;
        ASSERT_NE(go, nullptr);
        QList<std::pair<QString, QDate>> typings;
        for (const Case &c : cases)
            typings.append({QString::fromLatin1(c.keys), monthFirst ? c.monthFirst : c.dayFirst});
        typings.append({QString::fromUtf8(l.month), QDate(2026, 12, 31)});
        // What the field shows of a date, typed back, is that date (the clock stands in 2015).
        for (const QDate date : {QDate(1945, 12, 3), QDate(2075, 12, 24)}) {
            field->setDate(date);
            typings.append({field->text(), date});
        }
        for (const auto &[keys, expected] : typings)
            for (const bool overAll : {true, false})
                for (const bool enter : {false, true}) {
                    TfrmMain::Hooks().GoToDate(EncodeDate(2001, 1, 1));
                    field->setDate(shown);
                    QApplication::setActiveWindow(form.get());
                    field->setFocus();
                    QApplication::processEvents();
                    if (overAll) {
                        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    } else {
                        // A click into the middle of the text.
                        auto *line = field->findChild<QLineEdit *>();
                        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 3, line->height() / 2));
                    }
                    QTest::keyClicks(field, keys);
                    // The ribbon's Go takes no focus: the typing ends with the click; or Enter ends
                    // it (and a text that is no date is not gone to, the second time the date shown).
                    for (int times = expected == shown ? 2 : 1; times > 0; --times)
                        if (enter)
                            QTest::keyClick(field, Qt::Key_Return);
                        else
                            QTest::mouseClick(go, Qt::LeftButton);
                    QApplication::processEvents();
                    const QDate went = DateTimeToQDateTime(TfrmMain::Hooks().PlannerSelectedDate()).date();
                    if (went != expected || field->date() != expected || field->ShowsRefusal() != (expected == shown))
                        wrong << QStringLiteral("%1 %2%3%4: went to %5, shows %6%7")
                                     .arg(QString::fromLatin1(l.name), keys, overAll ? QStringLiteral(" over all") : QStringLiteral(" after a click"),
                                          enter ? QStringLiteral(", Enter") : QStringLiteral(", Go"),
                                          went.toString(Qt::ISODate), field->text(), field->ShowsRefusal() ? QStringLiteral(" marked") : QString());
                }
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// A day picked in the go-to date's calendar is gone to, as a date typed is with Enter.
TEST_F(GoToDateTyping, ADayPickedInItsCalendarIsGoneTo) {
    Create(apPlanner);
    Show();
    hv::DateTimeEdit *field = form->dtpGoToDate;
    field->setDate(QDate(2015, 4, 15));
    TfrmMain::Hooks().GoToDate(EncodeDate(2001, 1, 1));
    QApplication::setActiveWindow(form.get());
    QTest::mouseClick(field, Qt::LeftButton, {}, field->DropDownButtonRect().center());
    QCalendarWidget *calendar = field->calendarWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
    QWidget *days = QApplication::focusWidget();
    ASSERT_TRUE(days && calendar->isAncestorOf(days));
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return DateTimeToQDateTime(TfrmMain::Hooks().PlannerSelectedDate()).date() == QDate(2015, 4, 16); }));
    EXPECT_EQ(field->date(), QDate(2015, 4, 16));
}
