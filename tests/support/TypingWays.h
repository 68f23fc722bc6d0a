#pragma once
// The ways a user gets into a date, time or number field before typing (Tab, a click on one of its
// parts, Ctrl+A, its window getting the keyboard back) and the keys a user of a date order
// types for a date, with real key and mouse events.
#include "platform/core/HVCompat.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/TypedDateTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace hvtest {

enum class In { Tab, ClickPart, ClickAgain, SelectAll, WindowBack };

inline QString Describe(In AIn, int APart) {
    switch (AIn) {
    case In::Tab: return QStringLiteral("Tab");
    case In::ClickPart: return QStringLiteral("a click on part %1").arg(APart + 1);
    case In::ClickAgain: return QStringLiteral("a second click, on part %1").arg(APart + 1);
    case In::SelectAll: return QStringLiteral("Ctrl+A");
    case In::WindowBack: return QStringLiteral("its window back");
    }
    return {};
}

inline QLineEdit *LineOf(QWidget *AField) { return AField->findChild<QLineEdit *>(); }

// The parts of a shown text (runs of letters and digits) as start and end positions.
inline QList<std::pair<int, int>> TextParts(const QString &AText) {
    QList<std::pair<int, int>> parts;
    for (int i = 0; i < AText.size(); ++i)
        if (AText.at(i).isLetterOrNumber() && (i == 0 || !AText.at(i - 1).isLetterOrNumber())) {
            int end = i;
            while (end < AText.size() && AText.at(end).isLetterOrNumber())
                ++end;
            parts.append({i, end});
        }
    return parts;
}

// The widget that has the keyboard after AField with Tab (ANext) or before it.
inline QWidget *FocusNeighbour(QWidget *AField, bool ANext) {
    QWidget *w = AField;
    do
        w = ANext ? w->nextInFocusChain() : w->previousInFocusChain();
    while (w != AField && (AField->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->focusProxy()));
    return w;
}

// Another field to click into, after AField in the focus chain: no button, which would do
// something of its own.
inline QWidget *AnotherField(QWidget *AField) {
    QWidget *w = AField;
    do
        w = FocusNeighbour(w, true);
    while (w != AField && qobject_cast<QAbstractButton *>(w));
    QWidget *line = LineOf(w);
    return line ? line : w;
}

// The ways into a field: Tab, Ctrl+A, the window back, and a click on each part it shows.
struct TWayIn {
    In in;
    int part;
};
inline QList<TWayIn> WaysInto(hv::DateTimeEdit *AField) {
    QList<TWayIn> ways = {{In::Tab, 0}, {In::SelectAll, 0}, {In::WindowBack, 0}};
    for (int p = 0; p < int(TextParts(AField->text()).size()); ++p)
        ways.append({In::ClickPart, p});
    return ways;
}

inline void GetInto(QWidget *AField, In AIn, int APart) {
    QWidget *window = AField->window();
    QApplication::setActiveWindow(window);
    switch (AIn) {
    case In::Tab: {
        // Tab from the field before it, or Shift+Tab from the one after where Tab from the one
        // before goes elsewhere (the field is the first of its page).
        QWidget *before = FocusNeighbour(AField, false);
        before->setFocus();
        QApplication::processEvents();
        QTest::keyClick(before, Qt::Key_Tab);
        QApplication::processEvents();
        if (!AField->hasFocus()) {
            QWidget *after = FocusNeighbour(AField, true);
            after->setFocus();
            QApplication::processEvents();
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        break;
    }
    case In::ClickPart:
    case In::ClickAgain: {
        QLineEdit *line = LineOf(AField);
        const auto part = TextParts(line->text()).value(APart);
        const int keep = line->cursorPosition();
        line->setCursorPosition(part.first);
        const int left = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        line->setCursorPosition(part.second);
        const int right = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        line->setCursorPosition(keep);
        // A second click: the field has the keyboard already (Tab brought it there).
        if (AIn == In::ClickAgain)
            AField->setFocus(Qt::TabFocusReason);
        else
            FocusNeighbour(AField, true)->setFocus();
        QApplication::processEvents();
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint((left + right) / 2, line->height() / 2));
        break;
    }
    case In::SelectAll:
        AField->setFocus();
        QApplication::processEvents();
        QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
        break;
    case In::WindowBack: {
        // Another window takes the keyboard and gives it back: the field has it again.
        AField->setFocus();
        QApplication::processEvents();
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
        other.hide();
        QApplication::setActiveWindow(window);
        break;
    }
    }
    QApplication::processEvents();
    EXPECT_TRUE(AField->hasFocus()) << AField->objectName().toStdString() << " by " << Describe(AIn, APart).toStdString();
}

// The ways out of a field once typed into: Tab, Enter, a click into another field, a click on
// the window's save (a button, or a ribbon command's button, which takes no focus).
enum class Out { Tab, Enter, ClickElsewhere, Save };

inline QString Describe(Out AOut) {
    switch (AOut) {
    case Out::Tab: return QStringLiteral("Tab");
    case Out::Enter: return QStringLiteral("Enter");
    case Out::ClickElsewhere: return QStringLiteral("a click elsewhere");
    case Out::Save: return QStringLiteral("the window's save");
    }
    return {};
}

inline void GetOutOf(QWidget *AField, Out AOut, QWidget *ASave) {
    switch (AOut) {
    case Out::Tab: QTest::keyClick(AField, Qt::Key_Tab); break;
    case Out::Enter: QTest::keyClick(AField, Qt::Key_Return); break;
    case Out::ClickElsewhere: QTest::mouseClick(AnotherField(AField), Qt::LeftButton); break;
    case Out::Save:
        EXPECT_NE(ASave, nullptr);
        if (ASave)
            QTest::mouseClick(ASave, Qt::LeftButton);
        break;
    }
    QApplication::processEvents();
}

// The system locales the typing is tried under.
struct TTypingLocale {
    const char *name;
    QLocale locale;
};
inline const TTypingLocale kTypingLocales[] = {
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
    {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom)},
    {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
    {"C", QLocale::c()},
};

// A date as a user of the field's order (its parts 'd', 'M', 'y') types it.
enum class DateKeys { Whole, TwoDigitYear, DayAndMonth, MonthName, Digits, OtherSeparator };

inline QString KeysForDate(const QString &AOrder, const QDate &ADate, DateKeys AWay) {
    const hv::FormatSettings &fs = hv::formatSettings();
    QStringList parts;
    for (const QChar c : AOrder) {
        if (c == QLatin1Char('d'))
            parts << QString::number(ADate.day()).rightJustified(AWay == DateKeys::Digits ? 2 : 1, QLatin1Char('0'));
        else if (c == QLatin1Char('M'))
            parts << (AWay == DateKeys::MonthName ? fs.shortMonthNames.at(ADate.month() - 1)
                                                  : QString::number(ADate.month()).rightJustified(AWay == DateKeys::Digits ? 2 : 1, QLatin1Char('0')));
        else if (AWay != DateKeys::DayAndMonth)
            parts << (AWay == DateKeys::TwoDigitYear ? QString::number(ADate.year() % 100).rightJustified(2, QLatin1Char('0'))
                                                     : QString::number(ADate.year()));
    }
    if (AWay == DateKeys::Digits)
        return parts.join(QString());
    if (AWay == DateKeys::MonthName)
        return parts.join(QLatin1Char(' '));
    return parts.join(AWay == DateKeys::OtherSeparator ? QLatin1Char('-') : fs.dateSeparator);
}

} // namespace hvtest
