#include "platform/ui/NumberEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace hv {

namespace {

// A number as typed: digits with the decimal point and group separators, a sign before them;
// no exponent, nothing else.
std::optional<double> PlainNumber(const QString &AText, const QLocale &ALocale) {
    QString body = AText.trimmed();
    const bool negative = body.startsWith(QLatin1Char('-')) || body.startsWith(ALocale.negativeSign());
    if (negative)
        body.remove(0, body.startsWith(QLatin1Char('-')) ? 1 : ALocale.negativeSign().size());
    bool digits = false;
    for (const QChar c : std::as_const(body)) {
        if (c.isDigit())
            digits = true;
        else if (QString(c) != ALocale.decimalPoint() && QString(c) != ALocale.groupSeparator())
            return std::nullopt;
    }
    bool ok = false;
    const double value = ALocale.toDouble(body, &ok);
    if (!digits || !ok)
        return std::nullopt;
    return negative ? -value : value;
}

double RoundedTo(double AValue, int ADecimals) { return QString::number(AValue, 'f', ADecimals).toDouble(); }

} // namespace

std::optional<double> ReadTypedNumber(const QString &AText, const QLocale &ALocale, int ADecimals, double AMinimum,
                                      double AMaximum, QString *AWhy) {
    auto refuse = [AWhy](const QString &AReason) -> std::optional<double> {
        if (AWhy)
            *AWhy = AReason;
        return std::nullopt;
    };
    const std::optional<double> number = PlainNumber(AText, ALocale);
    if (!number)
        return refuse(QStringLiteral("Not a number"));
    const double rounded = RoundedTo(*number, ADecimals);
    if (rounded < AMinimum || rounded > AMaximum)
        return refuse(QStringLiteral("Not between %1 and %2")
                          .arg(ALocale.toString(AMinimum, 'f', ADecimals), ALocale.toString(AMaximum, 'f', ADecimals)));
    if (rounded == 0 && *number != 0)
        return refuse(ADecimals > 1    ? QStringLiteral("Rounds to 0 with %1 decimals").arg(ADecimals)
                      : ADecimals == 1 ? QStringLiteral("Rounds to 0 with 1 decimal")
                                       : QStringLiteral("Rounds to 0 as a whole number"));
    return rounded == 0 ? 0.0 : rounded;   // no "-0"
}

NumberEdit::NumberEdit(QWidget *AParent)
    : QDoubleSpinBox(AParent), m_mark(new RefusalMark(this)), m_clicks(new TypingClicks(this, *this)) {
    lineEdit()->installEventFilter(this);
    // The user's first change of the text starts the typing, before the field reads it as it
    // goes (the text is read whole when the typing ends).
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_typing)
            StartTyping();
        m_editing = true;
    });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { m_editing = false; });
    // A value the program sets while keys wait drops them: the field shows what it holds.
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (m_typing && !m_editing)
            StopTyping();
    });
}

NumberEdit::~NumberEdit() = default;

void NumberEdit::StartTyping() {
    m_mark->Clear();
    m_typing = true;
    m_kept = value();
    m_clicks->Watch();
}

void NumberEdit::StopTyping() {
    m_typing = false;
    m_clicks->Unwatch();
}

QString NumberEdit::Digits(const QString &AText) const {
    QString text = AText;
    if (text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (text.endsWith(suffix()))
        text.chop(suffix().size());
    return text;
}

bool NumberEdit::EndTyping() {
    if (!m_typing)
        return true;
    StopTyping();
    const QString typed = lineEdit()->text();
    // Typed as the field shows its value: the value read as the keys came.
    if (typed == prefix() + textFromValue(value()) + suffix())
        return true;
    QString why;
    const std::optional<double> number = ReadTypedNumber(Digits(typed), locale(), decimals(), minimum(), maximum(), &why);
    setValue(number ? *number : m_kept);   // shows the value's own text again
    if (number)
        return true;
    // Selected, so that what is typed next replaces it.
    selectAll();
    m_mark->Show(typed.trimmed().isEmpty() ? why : QStringLiteral("%1: %2").arg(why, typed.trimmed()));
    return false;
}

QValidator::State NumberEdit::validate(QString &AText, int &APosition) const {
    // Refusing a key would drop the letters and keep the digits around them ("a1b9" would read
    // 19); held as unfinished, the text is taken only when it is a number as a whole.
    const QValidator::State state = QDoubleSpinBox::validate(AText, APosition);
    if (state == QValidator::Invalid)
        return QValidator::Intermediate;
    // Digits, the decimal point, group separators and a sign make a number; an exponent not.
    if (state == QValidator::Acceptable) {
        const QLocale l = locale();
        for (const QChar c : AText.mid(prefix().size(), AText.size() - prefix().size() - suffix().size()))
            if (!c.isDigit() && !c.isSpace() && c != QLatin1Char('-') && QString(c) != l.decimalPoint() &&
                QString(c) != l.groupSeparator())
                return QValidator::Intermediate;
    }
    return state;
}

void NumberEdit::fixup(QString &AText) const {
    QDoubleSpinBox::fixup(AText);
    // A plain number with more decimals than the field shows is taken rounded to them.
    const std::optional<double> number = PlainNumber(Digits(AText), locale());
    if (number && *number >= minimum() && *number <= maximum())
        AText = prefix() + textFromValue(*number) + suffix();
}

bool NumberEdit::event(QEvent *AEvent) {
    if (AEvent->type() == QEvent::ShortcutOverride && m_typing) {
        const bool done = QDoubleSpinBox::event(AEvent);
        if (AEvent->isAccepted())
            return done;   // the text's own key, not a shortcut's
        // A shortcut (a save, a command) reads what was typed before it does its work; a text
        // that was refused stops it.
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (!IsEnterKey(key->key()) && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
            !IsModifierKey(key->key()) && !EndTyping()) {
            m_swallowKey = key->key();
            AEvent->accept();
            return true;
        }
        return done;
    }
    return QDoubleSpinBox::event(AEvent);
}

bool NumberEdit::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // The click that gave the field the keyboard is over: its text is selected unless the
    // click selected a part of it.
    if (AWatched == lineEdit() && AEvent->type() == QEvent::MouseButtonRelease && m_selectAfterClick) {
        static_cast<QObject *>(lineEdit())->event(AEvent);
        SelectAllAfterClick();
        return true;
    }
    return QDoubleSpinBox::eventFilter(AWatched, AEvent);
}

void NumberEdit::SelectAllAfterClick() {
    m_selectAfterClick = false;
    if (!lineEdit()->hasSelectedText())
        selectAll();
}

void NumberEdit::keyPressEvent(QKeyEvent *AEvent) {
    if (m_swallowKey != 0 && AEvent->key() == m_swallowKey) {
        m_swallowKey = 0;
        AEvent->accept();
        return;
    }
    m_swallowKey = 0;
    // Enter reads what was typed; a refused text makes nothing more happen (no default button).
    if (IsEnterKey(AEvent->key()) && !EndTyping()) {
        AEvent->accept();
        return;
    }
    // As in the date fields, the first character typed starts a text of its own, wherever the
    // cursor stood (a second click into the field, after Tab, left it in the text shown):
    // Backspace and Delete edit the text shown.
    if (!m_typing && !isReadOnly() && (TypesCharacter(AEvent) || AEvent->matches(QKeySequence::Paste)))
        lineEdit()->selectAll();
    QDoubleSpinBox::keyPressEvent(AEvent);
}

void NumberEdit::focusInEvent(QFocusEvent *AEvent) {
    QDoubleSpinBox::focusInEvent(AEvent);
    if (AEvent->reason() == Qt::MouseFocusReason)
        m_selectAfterClick = true;
}

void NumberEdit::focusOutEvent(QFocusEvent *AEvent) {
    m_selectAfterClick = false;
    // The keyboard gone to another window, or to the field's own menu: the typing goes on when
    // it comes back, the text as it stands.
    if (m_typing && (AEvent->reason() == Qt::ActiveWindowFocusReason || AEvent->reason() == Qt::PopupFocusReason)) {
        static_cast<QObject *>(lineEdit())->event(AEvent);
        QWidget::focusOutEvent(AEvent);
        return;
    }
    // A click that takes the keyboard away comes here before the click itself: a button it
    // falls on must not act on a text that was refused.
    m_clicks->Left(EndTyping(), AEvent->reason());
    QDoubleSpinBox::focusOutEvent(AEvent);
}

void NumberEdit::hideEvent(QHideEvent *AEvent) {
    EndTyping();
    QDoubleSpinBox::hideEvent(AEvent);
}

void NumberEdit::mousePressEvent(QMouseEvent *AEvent) {
    // The spin buttons: the typing ends first.
    if (AEvent->button() != Qt::RightButton && !EndTyping()) {
        AEvent->accept();
        return;
    }
    QDoubleSpinBox::mousePressEvent(AEvent);
}

void NumberEdit::mouseReleaseEvent(QMouseEvent *AEvent) {
    QDoubleSpinBox::mouseReleaseEvent(AEvent);
    if (m_selectAfterClick)
        SelectAllAfterClick();
}

#if QT_CONFIG(wheelevent)
void NumberEdit::wheelEvent(QWheelEvent *AEvent) {
    if (!EndTyping()) {
        AEvent->accept();
        return;
    }
    QDoubleSpinBox::wheelEvent(AEvent);
}
#endif

void NumberEdit::stepBy(int ASteps) {
    if (EndTyping())
        QDoubleSpinBox::stepBy(ASteps);
}

} // namespace hv
