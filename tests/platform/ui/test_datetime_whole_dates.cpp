// A whole date typed over the selected text of a date edit gives that date, in every date
// format the program shows (with or without the weekday's name, in each order of day, month
// and year, with two- or four-digit years), whatever day the edit showed before.
#include "platform/ui/DateTimeSections.h"
#include "platform/core/HVCompat.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {

// The edit shown with the keyboard, its whole text selected with Ctrl+A, then AKeys typed.
QDate TypeOverAll(const QString &AFormat, const QDate &ABefore, const QString &AKeys, QString *AShown = nullptr) {
    QDateEdit edit;
    edit.setDisplayFormat(AFormat);
    edit.setDate(ABefore);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    auto *line = edit.findChild<QLineEdit *>();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(line->selectedText(), line->text()) << AFormat.toStdString();
    QTest::keyClicks(&edit, AKeys);
    QApplication::processEvents();
    if (AShown)
        *AShown = edit.text();
    return edit.date();
}

// The date as typed: the format without the weekday's name.
QString Typed(const QDate &ADate, const QString &AFormat) {
    QString format = AFormat;
    format.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("ddd "));
    return ADate.toString(format);
}

} // namespace

TEST(DateTimeWholeDates, EveryFormatTakesEveryWholeDate) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    const char *const formats[] = {"ddd dd/MM/yyyy", "dddd, dd/MM/yyyy", "dd/MM/yyyy", "d/M/yyyy",  "ddd MM/dd/yyyy",
                                   "MM/dd/yyyy",     "M/d/yy",           "yyyy-MM-dd", "ddd yyyy-MM-dd", "dd.MM.yy"};
    struct Case { QDate before, typed; };
    const Case cases[] = {
        {QDate(2026, 12, 15), QDate(2026, 12, 10)},   // another day of the month shown
        {QDate(2026, 6, 15), QDate(1999, 12, 31)},    // a 31st over a month of 30 days
        {QDate(2026, 2, 14), QDate(2026, 1, 31)},     // a 31st over February
        {QDate(2026, 6, 15), QDate(2024, 2, 29)},     // a leap day over a year without one
        {QDate(2024, 2, 29), QDate(2025, 11, 30)},
        {QDate(2026, 6, 15), QDate(2003, 4, 5)},      // one-digit day and month
    };
    for (const char *format : formats)
        for (const Case &c : cases) {
            const QString f = QString::fromLatin1(format);
            QDate expected = c.typed;
            if (!f.contains(QLatin1String("yyyy")) && (expected.year() < YearOf(Now()) - 50 || expected.year() >= YearOf(Now()) + 50))
                continue;   // not a date a two-digit year can name
            QString shown;
            const QString keys = Typed(c.typed, f);
            EXPECT_EQ(TypeOverAll(f, c.before, keys, &shown), expected)
                << format << " typed " << keys.toStdString() << " over " << c.before.toString(Qt::ISODate).toStdString()
                << " shows " << shown.toStdString();
        }
}

// A date whose last part may still grow ("1" of "12") is taken when the typing ends with Enter;
// a day typed with one digit where the format shows two is read as that day.
TEST(DateTimeWholeDates, AShortLastPartIsTakenWhenTheTypingEnds) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    EXPECT_EQ(TypeOverAll("yyyy-MM-dd", QDate(2026, 6, 15), "2026-12-1\r"), QDate(2026, 12, 1));
    EXPECT_EQ(TypeOverAll("ddd dd/MM/yyyy", QDate(2026, 6, 15), "5/6/2001"), QDate(2001, 6, 5));
    // The day being typed is not taken at its first digit.
    EXPECT_EQ(TypeOverAll("yyyy-MM-dd", QDate(2026, 6, 15), "2026-12-19"), QDate(2026, 12, 19));
    // A two-digit year typed into a four-digit field falls in the program's century window.
    EXPECT_EQ(TypeOverAll("dd/MM/yyyy", QDate(2026, 6, 15), "31/12/99\r"), QDate(1999, 12, 31));
}

// Tabbing into the field selects one of its parts; a whole date typed then is that date, and
// a year typed into the selected year stays a year.
TEST(DateTimeWholeDates, AWholeDateTypedAfterTabbingInIsTaken) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    struct Case { Qt::Key key; const char *typed; QDate expected; };
    const Case cases[] = {
        {Qt::Key_Tab, "31/12/1999", QDate(1999, 12, 31)},
        {Qt::Key_Backtab, "31/12/1999", QDate(1999, 12, 31)},
        {Qt::Key_Backtab, "2027", QDate(2027, 6, 15)},   // the year part, selected by the way back
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *edit = new QDateEdit(&window);
        auto *after = new QLineEdit(&window);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDate(QDate(2026, 6, 15));
        window.show();
        QApplication::setActiveWindow(&window);
        QLineEdit *from = c.key == Qt::Key_Tab ? before : after;
        from->setFocus();
        QApplication::processEvents();
        QTest::keyClick(from, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, c.typed);
        QApplication::processEvents();
        EXPECT_EQ(edit->date(), c.expected) << c.typed << " shows " << edit->text().toStdString();
    }
}
