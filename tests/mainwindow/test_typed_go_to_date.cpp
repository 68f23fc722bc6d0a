// The main window's go-to date as the program builds it under the C locale (it has no format
// of its own, so it shows the locale's "d MMM yyyy"), with the modules and the typing support
// the program installs: keys typed into it by number are read in its order, and the calendar
// goes to the date typed; keys that can make no date in that order leave its date as it was.
#include "LogFixture.h"

#include "app/Modules.h"
#include "platform/ui/DateTimeSections.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

namespace {

struct GoToDateTyping : logtest::LogWindow {
    const QLocale savedLocale;
    void SetUp() override {
        // As under LANG=C: the field takes its format from the locale when it is built.
        QLocale::setDefault(QLocale::c());
        LogWindow::SetUp();
        MaintenanceFormClass() = savedEditor;
        InstallModules();
        hv::SelectDateTimeSectionsOnClick(qApp);   // what the program's application object installs
    }
    void TearDown() override {
        LogWindow::TearDown();
        QLocale::setDefault(savedLocale);
    }
};

} // namespace

TEST_F(GoToDateTyping, TheCalendarGoesToTheDateTypedInTheFieldsOrderOrStays) {
    Create(apPlanner);
    Show();
    QDateEdit *field = form->dtpGoToDate;
    ASSERT_TRUE(field->isEnabled());
    EXPECT_EQ(field->displayFormat().toStdString(), "d MMM yyyy");
    QToolButton *go = nullptr;
    for (QToolButton *b : form->findChildren<QToolButton *>())
        if (b->defaultAction() == form->actGoToDate && b->isVisible())
            go = b;
    ASSERT_NE(go, nullptr);
    const QDate shown(2015, 4, 15);
    struct Case { const char *keys; QDate expected; };
    const Case cases[] = {
        {"5/3/2024", QDate(2024, 3, 5)},
        {"5 3 2024", QDate(2024, 3, 5)},
        {"5.3.24", QDate(2024, 3, 5)},
        {"31/12", QDate(2015, 12, 31)},
        {"31/12/1999", QDate(1999, 12, 31)},
        {"12/31/1999", shown},
        {"13/13/2020", shown},
        {"5/14/2021", shown},
    };
    enum TStart { OverAll, ClickedDay };
    QStringList wrong;
    for (const Case &c : cases)
        for (const TStart start : {OverAll, ClickedDay}) {
            field->setDate(shown);
            QApplication::setActiveWindow(form.get());
            field->setFocus();
            QApplication::processEvents();
            if (start == OverAll) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            } else {
                auto *line = field->findChild<QLineEdit *>();
                line->setCursorPosition(0);
                QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
                QApplication::processEvents();
            }
            QTest::keyClicks(field, QString::fromLatin1(c.keys));
            // The ribbon's Go takes no focus: the typing ends with the click.
            QTest::mouseClick(go, Qt::LeftButton);
            QApplication::processEvents();
            const QDate went = DateTimeToQDateTime(TfrmMain::Hooks().PlannerSelectedDate()).date();
            const bool marked = field->styleSheet().contains(QLatin1String("border"));
            if (went != c.expected || field->date() != c.expected || marked != (c.expected == shown))
                wrong << QStringLiteral("%1%2: went to %3, shows %4%5")
                             .arg(QString::fromLatin1(c.keys), start == OverAll ? QStringLiteral(" over all") : QStringLiteral(" after a click"),
                                  went.toString(Qt::ISODate), field->text(), marked ? QStringLiteral(" marked") : QString());
        }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}
