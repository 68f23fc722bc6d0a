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
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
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
        {"5426", {2026, 4, 5}, {2026, 5, 4}},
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
