// The program's date, time and duration field: what was typed is read whole when the typing
// ends, by one date reader and one time reader, whatever way the field got the keyboard and
// wherever its cursor stood; text that is no date or time is refused visibly and the value
// kept; the wheel, the arrows, the spin buttons and the calendar end the typing first.
#include "platform/core/FormatSettingsLocale.h"
#include "platform/core/HVCompat.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/TypedDateTime.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QLocale kGB(QLocale::English, QLocale::UnitedKingdom);
const QLocale kDE(QLocale::German, QLocale::Germany);

struct TClock {
    TClock() { hv::setClock([] { return EncodeDateTime(2026, 6, 15, 12, 0, 0, 0); }); }
    ~TClock() { hv::setClock({}); }
};

// A field in a window with a button beside it, as a dialog holds one.
struct TWindow {
    QWidget window;
    hv::DateTimeEdit *field;
    QPushButton *button;
    QLineEdit *other;
    int clicks = 0;
    explicit TWindow(hv::DateTimeEdit::TKind AKind, const QString &AFormat) {
        auto *layout = new QHBoxLayout(&window);
        field = new hv::DateTimeEdit(AKind, &window);
        field->setDisplayFormat(AFormat);
        other = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("Save"), &window);
        button->setFocusPolicy(Qt::NoFocus);   // as a ribbon command
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit *Line() const { return field->findChild<QLineEdit *>(); }
    // The x of the middle of the text's part APart (0 the first).
    QPoint PartAt(int APart) const {
        const QString text = Line()->text();
        int part = -1, start = 0, end = 0;
        for (int i = 0; i <= text.size(); ++i) {
            const bool inPart = i < text.size() && text.at(i).isLetterOrNumber();
            const bool before = i > 0 && text.at(i - 1).isLetterOrNumber();
            if (inPart && !before && ++part == APart)
                start = i;
            if (!inPart && before && part == APart) {
                end = i;
                break;
            }
        }
        QLineEdit *line = Line();
        const int keep = line->cursorPosition();
        line->setCursorPosition(start);
        const int left = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        line->setCursorPosition(end);
        const int right = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        line->setCursorPosition(keep);
        return QPoint((left + right) / 2, line->height() / 2);
    }
};

} // namespace

// ---- the readers ----------------------------------------------------------------------------------

TEST(TypedDates, AreReadWholeInTheFieldsOrder) {
    TClock clock;
    const QDate shown(2026, 6, 15);
    struct Case { const char *text; QDate dayFirst, monthFirst; };
    const Case cases[] = {
        {"31/12/1999", {1999, 12, 31}, {}},
        {"12/31/1999", {}, {1999, 12, 31}},
        {"31.12.99", {1999, 12, 31}, {}},
        {"5/3/2024", {2024, 3, 5}, {2024, 5, 3}},
        {"05-03-24", {2024, 3, 5}, {2024, 5, 3}},
        {"1/2/76", {1976, 2, 1}, {1976, 1, 2}},      // the first year of the window
        {"31/12/75", {2075, 12, 31}, {}},            // and its last
        {"31/12", {2026, 12, 31}, {}},               // a day and month: the year shown
        {"5/3", {2026, 3, 5}, {2026, 5, 3}},
        {"2/30/2026", {}, {2026, 2, 28}},            // an impossible day: the month's last
        {"31/02/2025", {2025, 2, 28}, {}},
        {"2026-12-31", {2026, 12, 31}, {2026, 12, 31}},   // a year first, whatever the order
        {"Thu 05/03/2026", {2026, 3, 5}, {2026, 5, 3}},   // a weekday's name is passed over
        {"31122026", {2026, 12, 31}, {}},            // digits alone, in the field's order
        {"12312026", {}, {2026, 12, 31}},
        {"5426", {}, {}},                             // four digits: a day and month of two each
        {"15", {2026, 6, 15}, {}},
        {"Dec 31 2026", {2026, 12, 31}, {2026, 12, 31}},   // the month by its name
        {"31 December 2026", {2026, 12, 31}, {2026, 12, 31}},
        {"24 dec 85", {1985, 12, 24}, {1985, 12, 24}},
        {"Sept 3", {2026, 9, 3}, {2026, 9, 3}},
        {"13/13/2020", {}, {}},
        {"12/31/20266", {}, {}},                      // a year of five digits
        {"31/12/202", {}, {}},
        {"0/5/2026", {}, {}},
        {"1/2/3/4", {}, {}},
        {"tomorrow", {}, {}},
        {"Dec Jan 5", {}, {}},
        {"", {}, {}},
    };
    for (const Case &c : cases)
        for (const char *order : {"dMy", "Mdy"}) {
            const QDate expected = QByteArray(order) == "dMy" ? c.dayFirst : c.monthFirst;
            const std::optional<QDate> read = hv::ReadTypedDate(QString::fromUtf8(c.text), QString::fromLatin1(order), shown, hv::FormatSettings::english());
            EXPECT_EQ(read.value_or(QDate()).toString(Qt::ISODate).toStdString(), expected.toString(Qt::ISODate).toStdString())
                << '"' << c.text << "\" in " << order;
        }
}

// Digits alone are the one date they can be: written with two digits for the day and month,
// and no year or one of four, they are that date or none; otherwise the one cut into the
// field's parts that is a real date within the field's range, none where no cut or more than
// one is.
TEST(TypedDates, DigitsAloneAreTheOneDateTheyCanBe) {
    TClock clock;
    const QDate june(2026, 6, 15);
    struct Case { const char *digits; const char *order; QDate shown, earliest, latest, expected; };
    const Case cases[] = {
        {"3122026", "dMy", june, {}, {}, {2026, 12, 3}},     // not 31 February moved to its end
        {"3122026", "Mdy", june, {}, {}, {2026, 3, 12}},
        {"31122026", "dMy", june, {}, {}, {2026, 12, 31}},
        {"311226", "dMy", june, {}, {}, {2026, 12, 31}},
        {"3112", "dMy", june, {}, {}, {2026, 12, 31}},       // not 3 January 2012
        {"0503", "dMy", june, {}, {}, {2026, 3, 5}},
        {"050326", "dMy", june, {}, {}, {2026, 3, 5}},
        {"1231", "Mdy", june, {}, {}, {2026, 12, 31}},       // not 2 January 2031
        {"3112", "Mdy", june, {}, {}, {}},                   // no 31st month, nor 1 March 2012
        {"123126", "Mdy", june, {}, {}, {2026, 12, 31}},
        {"12312026", "Mdy", june, {}, {}, {2026, 12, 31}},
        {"15", "dMy", june, {}, {}, {2026, 6, 15}},          // not 1 May
        {"15", "Mdy", june, {}, {}, {}},                     // one or two digits: the month alone
        {"5426", "dMy", june, {}, {}, {}},                   // four digits are never a day, month and year
        {"312", "dMy", june, {}, {}, {2026, 12, 3}},
        {"111", "dMy", june, {}, {}, {}},                    // 1 November or 11 January
        {"11226", "dMy", june, {}, {}, {}},                  // 1 December or 11 February
        {"31", "dMy", june, {}, {}, {}},                     // June has no 31st
        {"2902", "dMy", june, {}, {}, {}},                   // 2026 has no 29 February
        {"2902", "dMy", {2024, 6, 15}, {}, {}, {2024, 2, 29}},
        {"290226", "dMy", june, {}, {}, {}},                 // not 2 September 226
        {"3112", "dMy", june, {}, {2026, 11, 30}, {}},       // written, past the field's last date
        {"3122026", "dMy", june, {2026, 12, 10}, {}, {}},    // its one cut before the field's first
        {"1012026", "dMy", june, {}, {}, {}},                // 1 or 10 January
        {"1012026", "dMy", june, {2026, 1, 5}, {}, {2026, 1, 10}},
        // Six digits are a day, month and year of two digits each or a day and month of one
        // and a year of four: refused where both are dates the field can hold.
        {"112026", "Mdy", june, {}, {}, {}},                 // 11/20/2026 or 1/1/2026
        {"112026", "dMy", june, {}, {}, {2026, 1, 1}},       // no 20th month
        {"132026", "Mdy", june, {}, {}, {2026, 1, 3}},
        {"111926", "Mdy", june, {}, {}, {}},                 // 11/19/2026 or 1/1/1926
        {"112026", "Mdy", june, {2026, 6, 1}, {}, {2026, 11, 20}},
        {"112026", "Mdy", june, {}, {2026, 5, 31}, {2026, 1, 1}},
        {"123126", "Mdy", june, {}, {}, {2026, 12, 31}},     // not 1/2/3126: a year of four from 1900 to 2099
        {"01011850", "dMy", june, {}, {}, {1850, 1, 1}},   // eight digits: no other reading
        {"01012099", "dMy", june, {}, {}, {2099, 1, 1}},
        {"261231", "yMd", june, {}, {}, {2026, 12, 31}},
        {"20261231", "yMd", june, {}, {}, {2026, 12, 31}},
        {"0", "dMy", june, {}, {}, {}},
        {"123456789", "dMy", june, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const hv::TypedDateRules rules{c.earliest, c.latest};
        const std::optional<QDate> read =
            hv::ReadTypedDate(QString::fromLatin1(c.digits), QString::fromLatin1(c.order), c.shown, hv::FormatSettings::english(), QLocale::c(), rules);
        EXPECT_EQ(read.value_or(QDate()).toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString())
            << '"' << c.digits << "\" in " << c.order << " showing " << c.shown.toString(Qt::ISODate).toStdString();
    }
}

// A year of two digits is in the program's window of a hundred years, or, in a date of birth,
// the year that puts the date in the hundred years up to today.
TEST(TypedDates, ATwoDigitYearOfABirthIsInTheHundredYearsUpToToday) {
    TClock clock;   // 15 June 2026
    struct Case { const char *text; const char *order; QDate window, past; };
    const Case cases[] = {
        {"24.12.65", "dMy", {2065, 12, 24}, {1965, 12, 24}},
        {"12/24/65", "Mdy", {2065, 12, 24}, {1965, 12, 24}},
        {"3.12.45", "dMy", {2045, 12, 3}, {1945, 12, 3}},
        {"241265", "dMy", {2065, 12, 24}, {1965, 12, 24}},
        {"24 Dec 65", "dMy", {2065, 12, 24}, {1965, 12, 24}},
        {"15.6.26", "dMy", {2026, 6, 15}, {2026, 6, 15}},      // today
        {"16.6.26", "dMy", {2026, 6, 16}, {1926, 6, 16}},      // tomorrow a hundred years ago
        {"1.1.76", "dMy", {1976, 1, 1}, {1976, 1, 1}},
        {"30.2.25", "dMy", {2025, 2, 28}, {2025, 2, 28}},
        {"29.2.00", "dMy", {2000, 2, 29}, {2000, 2, 29}},
        {"24.12.2065", "dMy", {2065, 12, 24}, {2065, 12, 24}},   // four digits stand
    };
    for (const Case &c : cases)
        for (const bool past : {false, true}) {
            hv::TypedDateRules rules;
            rules.pastTwoDigitYears = past;
            const std::optional<QDate> read = hv::ReadTypedDate(QString::fromLatin1(c.text), QString::fromLatin1(c.order), QDate(2026, 6, 15),
                                                                hv::FormatSettings::english(), QLocale::c(), rules);
            EXPECT_EQ(read.value_or(QDate()), past ? c.past : c.window) << '"' << c.text << '"' << (past ? " of a birth" : "");
        }
}

TEST(TypedDates, TakeTheLocalesMonthNames) {
    TClock clock;
    struct Case { QLocale locale; const char *text; QDate expected; };
    const Case cases[] = {
        {kUS, "Dec 31 2026", {2026, 12, 31}},
        {kGB, "31 Dec 2026", {2026, 12, 31}},
        {kDE, "31. Dez 2026", {2026, 12, 31}},
        {kDE, "24. Dez. 1985", {1985, 12, 24}},
        {kDE, "3. März 2026", {2026, 3, 3}},
        {kDE, "1. Mai", {2026, 5, 1}},
        {kDE, "Do., 31.12.2026", {2026, 12, 31}},
        {kDE, "31. Dezz 2026", {}},   // a word that names no month
    };
    for (const Case &c : cases) {
        const hv::FormatSettings formats = hv::FormatSettingsOf(c.locale);
        const QString order = hv::DateOrderOf(hv::DateEditFormat(formats, true));
        const std::optional<QDate> read = hv::ReadTypedDate(QString::fromUtf8(c.text), order, QDate(2026, 6, 15), formats);
        EXPECT_EQ(read.value_or(QDate()), c.expected) << c.locale.name().toStdString() << " \"" << c.text << '"';
    }
}

TEST(TypedTimes, AreReadHoursFirst) {
    struct Case { const char *text; QTime expected; };
    const Case cases[] = {
        {"7:30", {7, 30, 0}},   {"07:30:00", {7, 30, 0}}, {"7:30:15", {7, 30, 15}}, {"7", {7, 0, 0}},
        {"730", {7, 30, 0}},    {"0730", {7, 30, 0}},     {"73015", {7, 30, 15}},   {"23.59.59", {23, 59, 59}},
        {"7:30 pm", {19, 30, 0}}, {"12:05 AM", {0, 5, 0}}, {"0:00:00", {0, 0, 0}},
        {"24:00", {}}, {"7:60", {}}, {"7:30:60", {}}, {"1:2:3:4", {}}, {"1234567", {}}, {"13 pm", {}}, {"half past", {}}, {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hv::ReadTypedTime(QString::fromLatin1(c.text), hv::FormatSettings::english()).value_or(QTime()), c.expected) << '"' << c.text << '"';
}

// A pace is minutes and seconds: two numbers are minutes and seconds, three hours, minutes and
// seconds; digits alone are read from their end. Every other time is read hours first.
TEST(TypedTimes, APaceIsReadMinutesFirst) {
    struct Case { const char *text; QTime hoursFirst, minutesFirst; };
    const Case cases[] = {
        {"5:30", {5, 30, 0}, {0, 5, 30}},       {"05:30", {5, 30, 0}, {0, 5, 30}},   {"5.30", {5, 30, 0}, {0, 5, 30}},
        {"1:05:30", {1, 5, 30}, {1, 5, 30}},    {"00:05:30", {0, 5, 30}, {0, 5, 30}},
        {"530", {5, 30, 0}, {0, 5, 30}},        {"0530", {5, 30, 0}, {0, 5, 30}},    {"5", {5, 0, 0}, {0, 5, 0}},
        {"10530", {1, 5, 30}, {1, 5, 30}},      {"45:10", {}, {0, 45, 10}},          {"5:60", {}, {}},
        {"60:00", {}, {}},                      {"5:30 pm", {17, 30, 0}, {}},        {"1234567", {}, {}},
    };
    for (const Case &c : cases)
        for (const hv::TimeReading reading : {hv::TimeReading::HoursFirst, hv::TimeReading::MinutesFirst}) {
            const bool minutesFirst = reading == hv::TimeReading::MinutesFirst;
            EXPECT_EQ(hv::ReadTypedTime(QString::fromLatin1(c.text), hv::FormatSettings::english(), QLocale::c(), reading).value_or(QTime()),
                      minutesFirst ? c.minutesFirst : c.hoursFirst)
                << '"' << c.text << '"' << (minutesFirst ? " minutes first" : " hours first");
        }
}

TEST(TypedDates, TheFieldsFormatFollowsTheSystemsShortDate) {
    const std::pair<QLocale, const char *> cases[] = {
        {kUS, "ddd M/d/yyyy"}, {kGB, "ddd dd/MM/yyyy"}, {kDE, "ddd dd.MM.yyyy"}, {QLocale::c(), "ddd dd/MM/yyyy"}};
    for (const auto &[locale, expected] : cases)
        EXPECT_EQ(hv::DateEditFormat(hv::FormatSettingsOf(locale), true).toStdString(), expected) << locale.name().toStdString();
    hv::FormatSettings formats;
    formats.shortDatePattern = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(hv::DateEditFormat(formats, false).toStdString(), "yyyy-MM-dd");
    formats.shortDatePattern = QStringLiteral("D/M/YY");
    EXPECT_EQ(hv::DateEditFormat(formats, false, false).toStdString(), "d/M/yy");
    formats.shortDatePattern = QStringLiteral("mm/yy");   // no whole date
    EXPECT_EQ(hv::DateEditFormat(formats, false, false).toStdString(), "dd/MM/yyyy");
}

// ---- the field ------------------------------------------------------------------------------------

namespace {

enum class In { Tab, ClickPart0, ClickPart1, ClickPart2, SelectAll, WindowBack };
enum class Out { Tab, Enter, ClickElsewhere, ClickButton };

const char *Name(In AIn) {
    switch (AIn) {
    case In::Tab: return "Tab";
    case In::ClickPart0: return "click on part 1";
    case In::ClickPart1: return "click on part 2";
    case In::ClickPart2: return "click on part 3";
    case In::SelectAll: return "Ctrl+A";
    case In::WindowBack: return "focus given back to the window";
    }
    return "";
}
const char *Name(Out AOut) {
    switch (AOut) {
    case Out::Tab: return "Tab";
    case Out::Enter: return "Enter";
    case Out::ClickElsewhere: return "a click into another field";
    case Out::ClickButton: return "a click on a command";
    }
    return "";
}

void GetIn(TWindow &AWin, In AIn) {
    switch (AIn) {
    case In::Tab:
        AWin.button->setFocus();
        AWin.other->setFocus();
        QTest::keyClick(AWin.other, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case In::ClickPart0:
    case In::ClickPart1:
    case In::ClickPart2:
        AWin.other->setFocus();
        QTest::mouseClick(AWin.Line(), Qt::LeftButton, {}, AWin.PartAt(int(AIn) - int(In::ClickPart0)));
        break;
    case In::SelectAll:
        AWin.field->setFocus();
        QTest::keyClick(AWin.field, Qt::Key_A, Qt::ControlModifier);
        break;
    case In::WindowBack: {
        // Another window takes the keyboard and gives it back: the field has it again.
        AWin.field->setFocus();
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        other.hide();
        QApplication::setActiveWindow(&AWin.window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&AWin.window));
        break;
    }
    }
    QApplication::processEvents();
    EXPECT_TRUE(AWin.field->hasFocus()) << Name(AIn);
}

void GetOut(TWindow &AWin, Out AOut) {
    switch (AOut) {
    case Out::Tab: QTest::keyClick(AWin.field, Qt::Key_Tab); break;
    case Out::Enter: QTest::keyClick(AWin.field, Qt::Key_Return); break;
    case Out::ClickElsewhere: QTest::mouseClick(AWin.other, Qt::LeftButton); break;
    case Out::ClickButton: QTest::mouseClick(AWin.button, Qt::LeftButton); break;
    }
    QApplication::processEvents();
}

} // namespace

TEST(DateTimeEditField, TypingIsReadWholeHoweverItBeganAndEnded) {
    TClock clock;
    struct Case { hv::DateTimeEdit::TKind kind; const char *format; QDateTime before; const char *keys; QDateTime expected; };
    const QDateTime june(QDate(2026, 6, 15), QTime(20, 25, 23));
    const Case cases[] = {
        {hv::DateTimeEdit::DateOnly, "ddd dd/MM/yyyy", june, "31/12", {{2026, 12, 31}, {20, 25, 23}}},
        {hv::DateTimeEdit::DateOnly, "ddd dd/MM/yyyy", june, "5/3/", {{2026, 3, 5}, {20, 25, 23}}},
        {hv::DateTimeEdit::DateOnly, "ddd dd/MM/yyyy", june, "31 Dec 2026", {{2026, 12, 31}, {20, 25, 23}}},
        {hv::DateTimeEdit::DateOnly, "ddd M/d/yyyy", june, "12/31/1999", {{1999, 12, 31}, {20, 25, 23}}},
        {hv::DateTimeEdit::DateOnly, "ddd M/d/yyyy", june, "2/30/2026", {{2026, 2, 28}, {20, 25, 23}}},
        {hv::DateTimeEdit::DateOnly, "dd.MM.yyyy", june, "24.12.85", {{1985, 12, 24}, {20, 25, 23}}},
        {hv::DateTimeEdit::TimeOnly, "HH:mm:ss", june, "07:30:00", {{2026, 6, 15}, {7, 30, 0}}},
        {hv::DateTimeEdit::TimeOnly, "HH:mm:ss", june, "7:30", {{2026, 6, 15}, {7, 30, 0}}},
        {hv::DateTimeEdit::TimeOnly, "H:mm:ss", june, "1:05:09", {{2026, 6, 15}, {1, 5, 9}}},
        // Refused: the field keeps its value.
        {hv::DateTimeEdit::DateOnly, "ddd dd/MM/yyyy", june, "12/31/1999", june},
        {hv::DateTimeEdit::TimeOnly, "HH:mm:ss", june, "25:00", june},
    };
    QStringList wrong;
    for (const Case &c : cases) {
        const bool dates = c.kind == hv::DateTimeEdit::DateOnly;
        for (In in : {In::Tab, In::ClickPart0, In::ClickPart1, In::ClickPart2, In::SelectAll, In::WindowBack})
            for (Out out : {Out::Tab, Out::Enter, Out::ClickElsewhere, Out::ClickButton}) {
                TWindow win(c.kind, QString::fromLatin1(c.format));
                win.field->setDateTime(c.before);
                GetIn(win, in);
                QTest::keyClicks(win.field, QString::fromUtf8(c.keys));
                QApplication::processEvents();
                const bool typingShown = win.Line()->text() == QString::fromUtf8(c.keys);
                GetOut(win, out);
                const QDateTime held = win.field->dateTime();
                const QDateTime expected = dates ? QDateTime(c.expected.date(), held.time()) : QDateTime(held.date(), c.expected.time());
                const bool refused = c.expected == c.before;
                const QString shown = win.field->text();
                // A command clicked right after a refused text does not act on it.
                const int clicks = out == Out::ClickButton && !refused ? 1 : 0;
                if (!typingShown || held != expected || shown != win.field->locale().toString(expected, QString::fromLatin1(c.format)) ||
                    win.field->ShowsRefusal() != refused || win.clicks != clicks)
                    wrong << QStringLiteral("%1 \"%2\" in by %3, out by %4: holds %5, shows %6%7, %8 clicks")
                                 .arg(QString::fromLatin1(c.format), QString::fromUtf8(c.keys), QString::fromLatin1(Name(in)), QString::fromLatin1(Name(out)),
                                      held.toString(Qt::ISODate), shown, win.field->ShowsRefusal() ? QStringLiteral(" marked") : QString())
                                 .arg(win.clicks);
            }
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// The wheel, the arrow keys, the spin buttons and the calendar end the typing, then change the
// value at once; what they show is kept once the field is left.
TEST(DateTimeEditField, SteppingAfterTypingStepsTheTypedValue) {
    TClock clock;
    enum class Step { Wheel, ArrowUp, SpinButton, Calendar };
    for (Step step : {Step::Wheel, Step::ArrowUp, Step::SpinButton, Step::Calendar}) {
        TWindow win(hv::DateTimeEdit::DateOnly, QStringLiteral("ddd dd/MM/yyyy"));
        win.field->setCalendarPopup(step == Step::Calendar);
        win.field->setDate(QDate(2026, 6, 15));
        // A click on the day, then a day and month typed.
        GetIn(win, In::ClickPart1);
        QTest::keyClicks(win.field, QStringLiteral("5/3/"));
        QDate after(2026, 3, 6);
        switch (step) {
        case Step::Wheel: {
            QWheelEvent wheel(win.PartAt(1), win.Line()->mapToGlobal(win.PartAt(1)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(win.field, &wheel);
            break;
        }
        case Step::ArrowUp:
            QTest::keyClick(win.field, Qt::Key_Up);
            break;
        case Step::SpinButton: {
            QStyleOptionSpinBox option;
            option.initFrom(win.field);
            option.subControls = QStyle::SC_SpinBoxUp;
            const QRect up = win.field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, win.field);
            QTest::mouseClick(win.field, Qt::LeftButton, {}, up.center());
            break;
        }
        case Step::Calendar: {
            // A click on the calendar's arrow.
            QTest::mouseClick(win.field, Qt::LeftButton, {}, QPoint(win.field->width() - 6, win.field->height() / 2));
            QCalendarWidget *calendar = win.field->calendarWidget();
            EXPECT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
            // The calendar opens on the date typed; a day picked in it is the date.
            EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));
            // The day after, picked with the keys in the calendar.
            QWidget *days = QApplication::focusWidget();
            ASSERT_TRUE(days && calendar->isAncestorOf(days));
            QTest::keyClick(days, Qt::Key_Right);
            QTest::keyClick(days, Qt::Key_Return);
            break;
        }
        }
        QApplication::processEvents();
        EXPECT_EQ(win.field->date(), after) << int(step);
        QTest::mouseClick(win.other, Qt::LeftButton);
        EXPECT_EQ(win.field->date(), after) << int(step) << " after leaving";
        EXPECT_FALSE(win.field->ShowsRefusal());
    }
}

// Every fourth date of 1950 to 2080 (each day of each month, many times over) typed as digits
// alone in the field's order (en_US month first, en_GB and de_DE day first): the day and month
// with the digits they have and a year of four, all with two digits and a year of four, and,
// in the window of two-digit years, of two. Each is that date or refused, never another date;
// eight digits are always that date.
TEST(DateTimeEditField, DigitsTypedForADateAreThatDateOrRefused) {
    TClock clock;
    enum Way { Unpadded, Padded, TwoDigitYear };
    const QDate shown(2026, 6, 15);
    QStringList wrong;
    for (const QLocale &locale : {kUS, kGB, kDE}) {
        TWindow win(hv::DateTimeEdit::DateOnly, hv::DateEditFormat(hv::FormatSettingsOf(locale), true));
        win.field->setLocale(locale);
        win.field->setFocus();
        const QString order = hv::DateOrderOf(win.field->displayFormat());
        for (QDate date(1950, 1, 1); date.year() <= 2080; date = date.addDays(4))
            for (const Way way : {Unpadded, Padded, TwoDigitYear}) {
                if (way == TwoDigitYear && (date.year() < 1976 || date.year() > 2075))
                    continue;
                QString keys;
                for (const QChar part : order)
                    keys += part == QLatin1Char('y') ? QString::number(way == TwoDigitYear ? date.year() % 100 : date.year()).rightJustified(2, QLatin1Char('0'))
                                                     : QString::number(part == QLatin1Char('d') ? date.day() : date.month())
                                                           .rightJustified(way == Unpadded ? 1 : 2, QLatin1Char('0'));
                win.field->setDate(shown);
                QTest::keyClicks(win.field, keys);
                QTest::keyClick(win.field, Qt::Key_Return);
                const bool refused = win.field->ShowsRefusal();
                if ((refused && (win.field->date() != shown || way == Padded)) || (!refused && win.field->date() != date))
                    wrong << QStringLiteral("%1 %2 typed \"%3\": %4").arg(locale.name(), date.toString(Qt::ISODate), keys,
                                                                          refused ? QStringLiteral("refused") : win.field->date().toString(Qt::ISODate));
            }
    }
    EXPECT_EQ(wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString(), "") << wrong.size() << " typings in all";
}

// A refused date says why: the dates digits alone are where they are more than one (to be typed
// with separators), the days of the month a day typed as digits is past, how digits alone are
// read where they make no date, and the bounds of a date the field cannot hold; in a date of
// birth, the dates of the past it can be. A text that is no date in any of these ways says how
// the field reads a date, and every date read keeps being taken. The tip shows whole on the
// screen, also beside a field at the screen's right edge.
TEST(DateTimeEditField, ARefusedDateSaysWhy) {
    TClock clock;   // 15 June 2026
    struct Case { const char *locale; bool birth; const char *keys; QDate taken; const char *why; };
    const Case cases[] = {
        {"en_US", false, "122026", {}, "Two dates: 12/20/2026 or 1/2/2026; type it with separators"},
        {"en_US", false, "111926", {}, "Two dates: 11/19/2026 or 1/1/1926; type it with separators"},
        {"en_US", false, "111", {}, "Two dates: 11/1/2026 or 1/11/2026; type it with separators"},
        {"en_US", false, "7426", {}, "Four digits are the month and day, two digits each"},
        {"en_US", false, "0231", {}, "February 2026 has 28 days"},
        {"en_US", false, "13", {}, "One or two digits are the month alone"},
        {"en_US", false, "99999", {}, "No month/day/year in these digits"},
        {"en_US", false, "13/13/2020", {}, "Not a date (month/day/year)"},
        {"en_US", false, "123126", {2026, 12, 31}, ""},
        {"en_US", false, "12/20/26", {2026, 12, 20}, ""},
        {"en_US", true, "122026", {}, "Two dates: 12/20/1926 or 1/2/2026; type it with separators"},
        {"en_US", true, "12312030", {}, "A date of birth cannot be after today"},
        {"en_US", true, "12/31/2030", {}, "A date of birth cannot be after today"},
        {"en_US", true, "1/1/1700", {}, "The earliest date is 1/2/1800"},
        // The date that stands for none is no date to type: it would empty the field.
        {"en_US", true, "1/1/1800", {}, "The earliest date is 1/2/1800"},
        {"en_US", true, "1/2/1800", {1800, 1, 2}, ""},
        {"en_US", true, "112030", {1930, 11, 20}, ""},
        {"en_GB", false, "111", {}, "Two dates: 11/01/2026 or 01/11/2026; type it with separators"},
        {"en_GB", false, "11226", {}, "Two dates: 11/02/2026 or 01/12/2026; type it with separators"},
        {"en_GB", false, "1231", {}, "Four digits are the day and month, two digits each"},
        {"en_GB", false, "3102", {}, "February 2026 has 28 days"},
        {"en_GB", false, "31", {}, "June 2026 has 30 days"},
        {"en_GB", false, "32", {}, "One or two digits are the day alone"},
        {"en_GB", false, "20261231", {}, "Eight digits are the day with two digits, the month with two and the year with four"},
        {"en_GB", false, "122026", {2026, 2, 1}, ""},
        {"en_GB", true, "31122030", {}, "A date of birth cannot be after today"},
        {"de_DE", false, "1012026", {}, "Two dates: 10.01.2026 or 01.01.2026; type it with separators"},
        {"de_DE", false, "290226", {}, "February 2026 has 28 days"},
        {"de_DE", false, "5426", {}, "Four digits are the day and month, two digits each"},
        {"de_DE", false, "31. Dezz 2026", {}, "Not a date (day/month/year)"},
        {"de_DE", false, "2902", {}, "February 2026 has 28 days"},
        {"de_DE", false, "311226", {2026, 12, 31}, ""},
    };
    QStringList wrong;
    for (const Case &c : cases) {
        const QLocale locale{QString::fromLatin1(c.locale)};
        TWindow win(hv::DateTimeEdit::DateOnly, hv::DateEditFormat(hv::FormatSettingsOf(locale), true));
        win.field->setLocale(locale);
        if (c.birth) {
            // As the athlete's date of birth: the lowest date stands for none.
            win.field->setMinimumDate(QDate(1800, 1, 1));
            win.field->setSpecialValueText(QStringLiteral(" "));
            win.field->SetPastTwoDigitYears(true);
            win.field->SetNoDateAfterToday(QStringLiteral("A date of birth cannot be after today"));
        }
        // At the screen's right edge: the tip cannot lie to the right of the field.
        const QRect screen = win.window.screen()->availableGeometry();
        win.window.move(screen.right() - win.window.frameGeometry().width(), screen.top() + 40);
        QApplication::processEvents();
        const QDate before(2026, 6, 15);
        win.field->setDate(before);
        GetIn(win, In::SelectAll);
        QTest::keyClicks(win.field, QString::fromUtf8(c.keys));
        QTest::keyClick(win.field, Qt::Key_Return);
        QApplication::processEvents();
        const QString keys = QString::fromUtf8(c.keys);
        const QString expected = c.taken.isValid() ? QString() : QString::fromUtf8(c.why) + QStringLiteral(": ") + keys;
        const QString tip = win.field->ShowsRefusal() && QToolTip::isVisible() ? QToolTip::text() : QString();
        const QString how = QStringLiteral("%1%2 \"%3\"").arg(QLatin1String(c.locale), c.birth ? QStringLiteral(" birth") : QString(), keys);
        if (win.field->date() != (c.taken.isValid() ? c.taken : before) || tip != expected)
            wrong << how + QStringLiteral(": holds %1, tip \"%2\"").arg(win.field->date().toString(Qt::ISODate), tip);
        if (tip.isEmpty())
            continue;
        QWidget *label = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
                label = w;
        if (!label || !win.window.screen()->geometry().contains(label->geometry()) || label->width() < label->sizeHint().width())
            wrong << how + QStringLiteral(": the tip shows %1, of %2 px").arg(label ? QStringLiteral("%1,%2 %3x%4").arg(label->x()).arg(label->y()).arg(label->width()).arg(label->height())
                                                                                : QStringLiteral("nothing"))
                                                                       .arg(label ? label->sizeHint().width() : 0);
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// A date field that can be empty (a date of birth not known): no text is no date, a date typed
// over the empty field is that date, stepping from it starts at today.
TEST(DateTimeEditField, AFieldThatCanBeEmpty) {
    TClock clock;
    TWindow win(hv::DateTimeEdit::DateOnly, QStringLiteral("dd/MM/yyyy"));
    win.field->setMinimumDate(QDate(1899, 12, 30));
    win.field->setSpecialValueText(QStringLiteral(" "));
    win.field->setDate(QDate(1980, 4, 2));
    GetIn(win, In::SelectAll);
    QTest::keyClick(win.field, Qt::Key_Backspace);
    GetOut(win, Out::Tab);
    EXPECT_TRUE(win.field->ShowsNoValue());
    GetIn(win, In::ClickPart0);
    QTest::keyClicks(win.field, QStringLiteral("3/7"));
    GetOut(win, Out::ClickElsewhere);
    EXPECT_EQ(win.field->date(), QDate(2026, 7, 3));   // today's year
    win.field->setDate(win.field->minimumDate());
    GetIn(win, In::Tab);
    QTest::keyClick(win.field, Qt::Key_Down);
    EXPECT_EQ(win.field->date(), QDate(2026, 6, 15));
}

// Escape drops the keys; a value the program sets while keys wait drops them too; a shortcut
// reads them before it acts, and does not act on a text that was refused.
TEST(DateTimeEditField, EscapeProgramValuesAndShortcuts) {
    TClock clock;
    TWindow win(hv::DateTimeEdit::TimeOnly, QStringLiteral("HH:mm:ss"));
    win.field->setTime(QTime(20, 25, 23));
    GetIn(win, In::ClickPart1);
    QTest::keyClicks(win.field, QStringLiteral("7:30"));
    QTest::keyClick(win.field, Qt::Key_Escape);
    EXPECT_EQ(win.field->time(), QTime(20, 25, 23));
    EXPECT_EQ(win.field->text(), QStringLiteral("20:25:23"));
    EXPECT_TRUE(win.field->hasFocus());

    QTest::keyClicks(win.field, QStringLiteral("7:30"));
    win.field->setTime(QTime(1, 0, 0));
    EXPECT_FALSE(win.field->Typing());
    QTest::mouseClick(win.other, Qt::LeftButton);
    EXPECT_EQ(win.field->time(), QTime(1, 0, 0));

    int saves = 0;
    QAction save(&win.window);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    win.window.addAction(&save);
    QTime seen;
    QObject::connect(&save, &QAction::triggered, [&] {
        ++saves;
        seen = win.field->time();
    });
    GetIn(win, In::SelectAll);
    QTest::keyClicks(win.field, QStringLiteral("6:05"));
    QTest::keyClick(win.field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(seen, QTime(6, 5, 0));
    QTest::keyClicks(win.field, QStringLiteral("99:99"));
    QTest::keyClick(win.field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(win.field->ShowsRefusal());
    EXPECT_EQ(win.field->time(), QTime(6, 5, 0));
    // The mark goes by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !win.field->ShowsRefusal(); }, 10000));
}

// Several fields of a window are read at once by the window's save.
TEST(DateTimeEditField, AWindowsSaveReadsEveryField) {
    TClock clock;
    TWindow win(hv::DateTimeEdit::DateOnly, QStringLiteral("dd/MM/yyyy"));
    win.field->setDate(QDate(2026, 6, 15));
    GetIn(win, In::SelectAll);
    QTest::keyClicks(win.field, QStringLiteral("1/1/2001"));
    EXPECT_EQ(win.field->date(), QDate(2026, 6, 15));   // not yet read
    EXPECT_TRUE(hv::DateTimeEdit::EndTypingIn(&win.window));
    EXPECT_EQ(win.field->date(), QDate(2001, 1, 1));
    QTest::keyClicks(win.field, QStringLiteral("1/13/2001"));
    EXPECT_FALSE(hv::DateTimeEdit::EndTypingIn(&win.window));
    EXPECT_EQ(win.field->date(), QDate(2001, 1, 1));
}

// The keyboard going to another window (another program, a box over the field's window,
// answered with a click or a key) does not end the typing: it goes on when the field has the
// keyboard back. A click into another window of the program ends it, and so does the field
// hidden: the half date is read, and what is typed after it is a text of its own.
TEST(DateTimeEditField, TypingGoesOnAcrossAWindowChange) {
    TClock clock;
    enum class Away { OtherWindow, BoxAnsweredByClick, BoxAnsweredByKey, ClickInOtherWindow, FieldHidden };
    const std::pair<Away, QDate> cases[] = {
        {Away::OtherWindow, {2026, 12, 24}},        {Away::BoxAnsweredByClick, {2026, 12, 24}}, {Away::BoxAnsweredByKey, {2026, 12, 24}},
        {Away::ClickInOtherWindow, {2026, 1, 24}}, {Away::FieldHidden, {2026, 1, 24}},
    };
    for (const auto &[away, expected] : cases) {
        TWindow win(hv::DateTimeEdit::DateOnly, QStringLiteral("dd.MM.yyyy"));
        win.field->setDate(QDate(2026, 6, 15));
        GetIn(win, In::SelectAll);
        QTest::keyClicks(win.field, QStringLiteral("24.1"));
        auto activate = [](QWidget *AWindow) {
            QApplication::setActiveWindow(AWindow);
            AWindow->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(AWindow));
        };
        switch (away) {
        case Away::OtherWindow:
        case Away::ClickInOtherWindow: {
            QWidget other;
            auto *line = new QLineEdit(&other);
            other.show();
            activate(&other);
            if (away == Away::ClickInOtherWindow)
                QTest::mouseClick(line, Qt::LeftButton);
            other.hide();
            break;
        }
        case Away::BoxAnsweredByClick:
        case Away::BoxAnsweredByKey: {
            QDialog box(&win.window);
            box.setModal(true);
            auto *ok = new QPushButton(QStringLiteral("OK"), &box);
            QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
            box.show();
            activate(&box);
            if (away == Away::BoxAnsweredByClick)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                QTest::keyClick(&box, Qt::Key_Escape);
            EXPECT_TRUE(box.isHidden());
            break;
        }
        case Away::FieldHidden:
            win.field->hide();
            win.field->show();
            win.field->setFocus();
            break;
        }
        activate(&win.window);
        EXPECT_TRUE(win.field->hasFocus()) << int(away);
        QTest::keyClicks(win.field, QStringLiteral("2.2026"));
        QTest::keyClick(win.field, Qt::Key_Tab);
        EXPECT_EQ(win.field->date(), expected) << int(away);
    }
}

// The context menu's Paste and the middle button's paste are typed text, as Ctrl+V is, over
// the date shown or into a text being typed; the menu's Cut edits the text as the keys do.
TEST(DateTimeEditField, PastedTextIsTyped) {
    TClock clock;
    enum class Way { CtrlV, MenuPaste, MiddleButton, MenuCut };
    struct Case { Way way; const char *typedBefore; const char *clipboard; const char *lineAfter; QDate expected; };
    const Case cases[] = {
        {Way::CtrlV, "", "24.12.1965", "24.12.1965", {1965, 12, 24}},
        {Way::MenuPaste, "", "24.12.1965", "24.12.1965", {1965, 12, 24}},
        {Way::MenuPaste, "24.", "12.1965", "24.12.1965", {1965, 12, 24}},
        {Way::MiddleButton, "", "24.12.1965", "24.12.1965", {1965, 12, 24}},
        {Way::MiddleButton, "24.", "12.1965", "24.12.1965", {1965, 12, 24}},
        // Shift+Tab in selects the year: Cut leaves the day and month of the year shown.
        {Way::MenuCut, "", "", "15.06.", {2026, 6, 15}},
    };
    QClipboard *clipboard = QApplication::clipboard();
    // Chooses the action named AName, or captioned ACaption, in the context menu once it is open.
    QTimer chooser;
    chooser.setInterval(0);
    auto chooseInMenu = [&chooser](const QString &AName, const QString &ACaption) {
        QObject::disconnect(&chooser, nullptr, nullptr, nullptr);
        QObject::connect(&chooser, &QTimer::timeout, [&chooser, AName, ACaption] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            chooser.stop();
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions())
                if (action->objectName() == AName || action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == ACaption)
                    chosen = action;
            if (!chosen) {
                ADD_FAILURE() << "no " << AName.toStdString() << " in the menu";
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        chooser.start();
    };
    for (const Case &c : cases) {
        // The selection's clipboard, which the middle button pastes, is the X11 desktop's.
        if (c.way == Way::MiddleButton && !clipboard->supportsSelection())
            continue;
        TWindow win(hv::DateTimeEdit::DateOnly, QStringLiteral("dd.MM.yyyy"));
        win.field->setDate(QDate(2026, 6, 15));
        GetIn(win, In::Tab);
        QTest::keyClicks(win.field, QString::fromLatin1(c.typedBefore));
        clipboard->setText(QString::fromLatin1(c.clipboard), c.way == Way::MiddleButton ? QClipboard::Selection : QClipboard::Clipboard);
        const QPoint end(win.Line()->width() - 4, win.Line()->height() / 2);
        QContextMenuEvent menuAt(QContextMenuEvent::Mouse, end, win.Line()->mapToGlobal(end));
        switch (c.way) {
        case Way::CtrlV:
            QTest::keyClick(win.field, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::MenuPaste:
        case Way::MenuCut:
            if (c.way == Way::MenuCut)
                chooseInMenu(QStringLiteral("edit-cut"), QStringLiteral("Cut"));
            else
                chooseInMenu(QStringLiteral("edit-paste"), QStringLiteral("Paste"));
            QApplication::sendEvent(win.Line(), &menuAt);
            break;
        case Way::MiddleButton:
            QTest::mouseClick(win.Line(), Qt::MiddleButton, {}, end);
            break;
        }
        QApplication::processEvents();
        const QString line = win.Line()->text();
        if (c.way == Way::MenuCut)
            EXPECT_EQ(clipboard->text(), QStringLiteral("2026"));
        QTest::keyClick(win.field, Qt::Key_Return);
        EXPECT_EQ(line, QString::fromLatin1(c.lineAfter)) << int(c.way) << " after \"" << c.typedBefore << '"';
        EXPECT_EQ(win.field->date(), c.expected) << int(c.way) << " after \"" << c.typedBefore << '"';
    }
}

// No press on a field with a calendar changes its date: a press anywhere on its drop-down
// button, to the field's edge, opens the calendar; a press on the frame around the text does
// nothing. The presses land where the mouse does: on the text or on the field.
TEST(DateTimeEditField, APressOnTheDropDownButtonOnlyOpensTheCalendar) {
    TClock clock;
    QStringList wrong;
    for (const QSize size : {QSize(96, 22), QSize(110, 24), QSize(150, 30)}) {
        TWindow win(hv::DateTimeEdit::DateOnly, QStringLiteral("dd.MM.yyyy"));
        win.field->setCalendarPopup(true);
        win.field->setFixedSize(size);
        QApplication::processEvents();
        QStyleOptionComboBox option;
        option.initFrom(win.field);
        option.editable = true;
        const int arrowLeft = win.field->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, win.field).left();
        QCalendarWidget *calendar = win.field->calendarWidget();
        for (const int y : {0, 1, size.height() / 2, size.height() - 2, size.height() - 1})
            for (int x = 0; x < size.width(); x = x == 3 ? arrowLeft - 3 : x + 1) {
                win.field->setDate(QDate(2026, 6, 15));
                QWidget *target = win.field->childAt(x, y);
                if (!target)
                    target = win.field;
                QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(win.field, QPoint(x, y)));
                QApplication::processEvents();
                const bool opened = calendar->isVisible();
                if (opened)
                    calendar->window()->hide();
                const bool onButton = target == win.field && x >= arrowLeft;
                if (win.field->date() != QDate(2026, 6, 15) || opened != onButton)
                    wrong << QStringLiteral("%1x%2 at %3,%4: %5%6").arg(size.width()).arg(size.height()).arg(x).arg(y)
                                 .arg(win.field->date().toString(Qt::ISODate), opened ? QStringLiteral(", calendar") : QString());
            }
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}
