// A whole date typed over the selected text of a date edit gives that date, in every date
// format the program shows (with or without the weekday's name, in each order of day, month
// and year, with two- or four-digit years), whatever day the edit showed before.
#include "platform/ui/DateTimeSections.h"
#include "platform/core/HVCompat.h"
#include "platform/core/FormatSettingsLocale.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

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

namespace {

// The edit shown with the keyboard and its whole text selected; the shown text after each
// key of AKeys ("\r" is Enter).
QStringList ShownWhileTyping(QDateEdit &AEdit, const QString &AKeys) {
    AEdit.show();
    QApplication::setActiveWindow(&AEdit);
    AEdit.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&AEdit, Qt::Key_A, Qt::ControlModifier);
    QStringList shown;
    for (const QChar key : AKeys) {
        if (key == QLatin1Char('\r'))
            QTest::keyClick(&AEdit, Qt::Key_Return);
        else
            QTest::keyClicks(&AEdit, QString(key));
        shown << AEdit.text();
    }
    QApplication::processEvents();
    return shown;
}

} // namespace

// A year typed with four digits is that year, also where the field shows two; typed with two
// it falls in the program's window. Until the year is whole the field shows it as typed (as
// far as it has room), without taking a date of its own; a date is taken at the fourth digit
// or when the typing ends.
TEST(DateTimeWholeDates, AYearIsTakenAsTypedWithoutJumpingOnTheWay) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDate(2026, 6, 15); });
    struct Case { const char *format, *keys; QDate expected; QStringList years; };
    const Case cases[] = {
        {"M/d/yy", "12/31/1999", QDate(1999, 12, 31), {"1", "19", "19", "99"}},
        {"M/d/yy", "3/5/2024", QDate(2024, 3, 5), {"2", "20", "20", "24"}},
        {"M/d/yy", "12/31/99", QDate(1999, 12, 31), {"9", "99"}},
        {"M/d/yy", "12/31/75\r", QDate(2075, 12, 31), {"7", "75", "75"}},
        {"dd.MM.yy", "31.12.1999", QDate(1999, 12, 31), {"1", "19", "19", "99"}},
        {"dd.MM.yy", "31.12.76", QDate(1976, 12, 31), {"7", "76"}},
        {"dd/MM/yyyy", "31/12/1999", QDate(1999, 12, 31), {"1", "19", "199", "1999"}},
        {"dd/MM/yyyy", "31/12/99\r", QDate(1999, 12, 31), {"9", "99", "1999"}},
        {"yy-MM-dd", "1999-12-31", QDate(1999, 12, 31), {"1", "19", "19", "99"}},   // the year first: its digits stay out of the month
    };
    for (const Case &c : cases) {
        QDateEdit edit;
        edit.setDisplayFormat(QString::fromLatin1(c.format));
        edit.setDate(QDate(2026, 6, 15));
        const QString keys = QString::fromLatin1(c.keys);
        const QStringList shown = ShownWhileTyping(edit, keys);
        EXPECT_EQ(edit.date().toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString()) << c.format << " typed " << c.keys << " shows " << edit.text().toStdString();
        // The shown year while its digits are typed (and after Enter).
        const int year = int(QString::fromLatin1(c.format).indexOf(QLatin1Char('y')));
        const int typedFrom = c.format[0] == 'y' ? 0 : int(keys.lastIndexOf(QRegularExpression(QStringLiteral("\\D\\d"))) + 1);
        QStringList years;
        for (int i = typedFrom; i < typedFrom + int(c.years.size()); ++i) {
            const QString text = shown.at(i);
            const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\D")));
            years << (year == 0 ? parts.first() : parts.last());
        }
        EXPECT_EQ(years.join(QLatin1Char(' ')).toStdString(), c.years.join(QLatin1Char(' ')).toStdString()) << c.format << " typed " << c.keys;
    }
}

// The separators a date is written with ("/", ".", "-") may stand for one another: a part
// ends where one is typed, and the whole date is read as typed. A date with no such day is
// not read: the field keeps a day it can show and shows the day it holds.
TEST(DateTimeWholeDates, OtherSeparatorsAndImpossibleDays) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDate(2026, 6, 15); });
    struct Case { const char *format, *keys; QDate expected; const char *shown; };
    const Case cases[] = {
        {"dd/MM/yyyy", "1.2.2024", QDate(2024, 2, 1), "01/02/2024"},
        {"dd/MM/yyyy", "31-12-99\r", QDate(1999, 12, 31), "31/12/1999"},
        {"dd.MM.yy", "5/6/24\r", QDate(2024, 6, 5), "05.06.24"},
        {"dd.MM.yy", "1/2/2024", QDate(2024, 2, 1), "01.02.24"},
        {"M/d/yy", "1.2.2024", QDate(2024, 1, 2), "1/2/24"},
        {"dd.MM.yy", "31.02.2025\r", QDate(2025, 2, 28), "28.02.25"},
        {"dd/MM/yyyy", "31/02/2025\r", QDate(2025, 2, 28), "28/02/2025"},
        {"M/d/yy", "2/30/1999\r", QDate(1999, 2, 28), "2/28/99"},
    };
    for (const Case &c : cases) {
        QDateEdit edit;
        edit.setDisplayFormat(QString::fromLatin1(c.format));
        edit.setDate(QDate(2026, 6, 15));
        ShownWhileTyping(edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.date().toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString()) << c.format << " typed " << c.keys;
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.format << " typed " << c.keys;
    }
}

// Under a locale whose day names end in a dot ("Mo."), Ctrl+A over the weekday's name starts
// no date of its own: the date typed after it is the date taken.
TEST(DateTimeWholeDates, ADayNameWithADotIsOnePart) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDate(2026, 6, 15); });
    for (const char *keys : {"31/12/25\r", "31/12/2025", "31.12.1999"}) {
        QDateEdit edit;
        edit.setLocale(QLocale(QLocale::German, QLocale::Germany));
        edit.setDisplayFormat(QStringLiteral("ddd dd/MM/yyyy"));
        edit.setDate(QDate(2026, 6, 15));
        ShownWhileTyping(edit, QString::fromLatin1(keys));
        const QDate expected = QString::fromLatin1(keys).contains(QLatin1String("1999")) ? QDate(1999, 12, 31) : QDate(2025, 12, 31);
        EXPECT_EQ(edit.date().toString(Qt::ISODate).toStdString(), expected.toString(Qt::ISODate).toStdString()) << keys << " shows " << edit.text().toStdString();
    }
}

// A date edit given no format of its own shows the locale's short date (the main window's
// go-to date is one): under each locale, a whole date typed in that format with a four- or
// two-digit year is that date once the typing ends with Enter or Tab.
TEST(DateTimeWholeDates, AnEditInTheLocalesOwnFormatTakesWholeDates) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDate(2026, 6, 15); });
    const QLocale before;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        // The edit takes its format from the locale the program runs under.
        QLocale::setDefault(locale);
        QWidget window;
        auto *edit = new QDateEdit(&window);
        new QLineEdit(&window);
        QLocale::setDefault(before);
        const QString format = edit->displayFormat();
        for (const QDate &date : {QDate(1999, 12, 31), QDate(2024, 3, 5)})
            for (const QString &year : {QStringLiteral("yyyy"), QStringLiteral("yy")})
                for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
                    QString keysFormat = format;
                    keysFormat.replace(QRegularExpression(QStringLiteral("y+")), year);
                    const QString keys = locale.toString(date, keysFormat);
                    edit->setDate(QDate(2026, 6, 15));
                    window.show();
                    QApplication::setActiveWindow(&window);
                    edit->setFocus();
                    QApplication::processEvents();
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(edit, keys);
                    QTest::keyClick(edit, end);
                    EXPECT_EQ(edit->date().toString(Qt::ISODate).toStdString(), date.toString(Qt::ISODate).toStdString()) << locale.name().toStdString() << " " << format.toStdString() << " typed "
                                                  << keys.toStdString() << " shows " << edit->text().toStdString();
                }
    }
}

// A command run by its shortcut or by a button that takes no focus (a ribbon's) while a date
// is being typed sees the date typed, as it would after Enter.
TEST(DateTimeWholeDates, ACommandRunWhileTypingSeesTheDateTyped) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDate(2026, 6, 15); });
    for (const bool shortcut : {true, false}) {
        QWidget window;
        auto *edit = new QDateEdit(&window);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDate(QDate(2026, 6, 15));
        auto *save = new QAction(QStringLiteral("Save"), &window);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window.addAction(save);
        auto *button = new QToolButton(&window);
        button->setFocusPolicy(Qt::NoFocus);
        button->setDefaultAction(save);
        button->move(0, 40);
        QDate seen;
        QObject::connect(save, &QAction::triggered, &window, [&] { seen = edit->date(); });
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QApplication::processEvents();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "31/12/99");
        if (shortcut)
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(seen.toString(Qt::ISODate).toStdString(), "1999-12-31") << (shortcut ? "Ctrl+S" : "a click on the button");
        EXPECT_TRUE(edit->hasFocus());
    }
}

namespace {

// How the keys come to the field: after tabbing into it (ended by Tab), over all of its text
// (ended by Enter), or after a click on its first part (ended by a click elsewhere).
enum TStart { TabbedIn, OverAll, ClickedFirstPart };

struct TTypedInOrder {
    QDate date;
    bool marked = false;   // the field showed that the keys were not taken
    QString shown, tip;
};

TTypedInOrder TypeInOrder(const QString &AFormat, const QString &AKeys, TStart AStart) {
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *edit = new QDateEdit(&window);
    auto *after = new QLineEdit(&window);
    edit->setLocale(QLocale::c());
    edit->setDisplayFormat(AFormat);
    edit->setDate(QDate(2026, 6, 15));
    window.show();
    QApplication::setActiveWindow(&window);
    QToolTip::hideText();
    if (AStart == TabbedIn) {
        before->setFocus();
        QApplication::processEvents();
        QTest::keyClick(before, Qt::Key_Tab);
    } else {
        edit->setFocus();
        QApplication::processEvents();
        if (AStart == OverAll) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        } else {
            auto *line = edit->findChild<QLineEdit *>();
            line->setCursorPosition(0);
            QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
        }
    }
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, AKeys);
    if (AStart == TabbedIn)
        QTest::keyClick(edit, Qt::Key_Tab);
    else if (AStart == OverAll)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::mouseClick(after, Qt::LeftButton);
    QApplication::processEvents();
    TTypedInOrder result;
    result.date = edit->date();
    result.shown = edit->text();
    result.marked = edit->styleSheet().contains(QLatin1String("border"));
    result.tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return result;
}

} // namespace

// Keys are read as a date in the field's order: a day and month without a year are that day of
// the year shown, a whole date is the date typed. Keys that can make no date in that order (a
// month-first date where the day comes first, a thirteenth month) never give a date of their
// own: the field keeps the date it had and shows that the keys were not taken (a red frame and
// a tip naming the keys), however the typing began and ended.
TEST(DateTimeWholeDates, KeysAreReadInTheFieldsOrderOrNotTaken) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::setClock([] { return EncodeDate(2026, 6, 15); });
    const QDate unchanged(2026, 6, 15);
    struct Case { const char *format, *keys; QDate expected; };
    const Case cases[] = {
        {"ddd dd/MM/yyyy", "31/12", QDate(2026, 12, 31)},
        {"ddd dd/MM/yyyy", "31/1", QDate(2026, 1, 31)},
        {"ddd dd/MM/yyyy", "5/3", QDate(2026, 3, 5)},
        {"ddd dd/MM/yyyy", "31/12/1999", QDate(1999, 12, 31)},
        {"ddd dd/MM/yyyy", "5.3.24", QDate(2024, 3, 5)},
        {"ddd dd/MM/yyyy", "31/02/2025", QDate(2025, 2, 28)},   // an impossible day: the month's last
        {"ddd dd/MM/yyyy", "12/31/1999", unchanged},
        {"ddd dd/MM/yyyy", "07/31/2022", unchanged},
        {"ddd dd/MM/yyyy", "13/13/2020", unchanged},
        {"ddd dd/MM/yyyy", "5/14/2021", unchanged},
        {"ddd dd/MM/yyyy", "0/3", unchanged},
        {"ddd dd/MM/yyyy", "5/3/202", unchanged},   // a year of three digits
        {"ddd M/d/yyyy", "12/31/1999", QDate(1999, 12, 31)},
        {"ddd M/d/yyyy", "12/31", QDate(2026, 12, 31)},
        {"ddd M/d/yyyy", "5/3", QDate(2026, 5, 3)},
        {"ddd M/d/yyyy", "31/12", unchanged},
        {"ddd M/d/yyyy", "31/12/1999", unchanged},
        {"ddd M/d/yyyy", "13/13/2020", unchanged},
        {"ddd dd.MM.yyyy", "31.12", QDate(2026, 12, 31)},
        {"ddd dd.MM.yyyy", "5/3/2024", QDate(2024, 3, 5)},
        {"ddd dd.MM.yyyy", "12.31.1999", unchanged},
        {"d MMM yyyy", "5/3/2024", QDate(2024, 3, 5)},   // a month shown by name, typed by number
        {"d MMM yyyy", "5 3 2024", QDate(2024, 3, 5)},
        {"d MMM yyyy", "31/12", QDate(2026, 12, 31)},
        {"d MMM yyyy", "12/31/1999", unchanged},
        {"dd/MM/yyyy", "31/12", QDate(2026, 12, 31)},
        {"dd.MM.yy", "31.12", QDate(2026, 12, 31)},
        {"dd.MM.yy", "5.14.21", unchanged},
    };
    QStringList wrong;
    for (const Case &c : cases)
        for (const TStart start : {TabbedIn, OverAll, ClickedFirstPart}) {
            const QString keys = QString::fromLatin1(c.keys);
            const TTypedInOrder typed = TypeInOrder(QString::fromLatin1(c.format), keys, start);
            const bool refused = c.expected == unchanged;
            // The tip names the keys typed; a click elsewhere closes it, the red frame stays a while.
            const bool tipRight = refused ? start == ClickedFirstPart || (typed.tip.startsWith(QLatin1String("Not a date")) && typed.tip.endsWith(keys))
                                          : typed.tip.isEmpty();
            if (typed.date != c.expected || typed.marked != refused || !tipRight || typed.shown != QLocale::c().toString(c.expected, QString::fromLatin1(c.format)))
                wrong << QStringLiteral("%1 typed %2 (start %3): %4 shown %5%6 tip \"%7\"")
                             .arg(QString::fromLatin1(c.format), keys)
                             .arg(int(start))
                             .arg(typed.date.toString(Qt::ISODate), typed.shown, typed.marked ? QStringLiteral(" marked") : QString(), typed.tip);
        }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// The editor's date shows the system's short date in its order and separators, with the year in
// four digits and the weekday before it.
TEST(DateTimeWholeDates, AnEditShowsTheSystemsShortDateWithAFourDigitYear) {
    const std::pair<QLocale, const char *> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "ddd M/d/yyyy"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "ddd dd/MM/yyyy"},
        {QLocale(QLocale::German, QLocale::Germany), "ddd dd.MM.yyyy"},
        {QLocale::c(), "ddd dd/MM/yyyy"},
    };
    for (const auto &[locale, expected] : cases)
        EXPECT_EQ(hv::DateEditFormat(hv::FormatSettingsOf(locale), true).toStdString(), expected) << locale.name().toStdString();
    hv::FormatSettings iso;
    iso.shortDatePattern = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(hv::DateEditFormat(iso, false).toStdString(), "yyyy-MM-dd");
    // The other date fields keep the pattern's own year; a pattern of no whole date still gives one.
    hv::FormatSettings shortYear;
    shortYear.shortDatePattern = QStringLiteral("D/M/YY");
    EXPECT_EQ(hv::DateEditFormat(shortYear, false, false).toStdString(), "d/M/yy");
    shortYear.shortDatePattern = QStringLiteral("mm/yy");
    EXPECT_EQ(hv::DateEditFormat(shortYear, false, false).toStdString(), "dd/MM/yyyy");
}
