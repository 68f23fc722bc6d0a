#include "platform/ui/NumberEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <type_traits>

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
    if (*number < 0 && AMinimum >= 0)
        return refuse(QStringLiteral("Cannot be negative"));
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

template <class TSpin>
TypedSpinBox<TSpin>::TypedSpinBox(QWidget *AParent)
    : TSpin(AParent), m_mark(new RefusalMark(this)), m_clicks(new TypingClicks(this, *this)) {
    this->lineEdit()->installEventFilter(this);
    // The keys change the text only: the value, and what the form hears, change once when the
    // typing ends, with the text read whole.
    this->setKeyboardTracking(false);
    // The user's first change of the text starts the typing.
    QObject::connect(this->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_typing)
            StartTyping();
    });
    // A value the program sets while keys wait drops them: the field shows what it holds.
    QObject::connect(this, &TSpin::valueChanged, this, [this] {
        if (m_typing)
            StopTyping();
    });
}

template <class TSpin> TypedSpinBox<TSpin>::~TypedSpinBox() = default;

template <class TSpin> int TypedSpinBox<TSpin>::Decimals() const {
    if constexpr (std::is_same_v<TSpin, QDoubleSpinBox>)
        return this->decimals();
    else
        return 0;
}

template <class TSpin> void TypedSpinBox<TSpin>::TakeValue(double AValue) {
    if constexpr (std::is_same_v<TSpin, QDoubleSpinBox>)
        this->setValue(AValue);
    else
        this->setValue(int(std::lround(AValue)));
}

template <class TSpin> void TypedSpinBox<TSpin>::StartTyping() {
    m_mark->Clear();
    m_typing = true;
    m_kept = this->value();
    m_clicks->Watch();
}

template <class TSpin> void TypedSpinBox<TSpin>::StopTyping() {
    m_typing = false;
    m_clicks->Unwatch();
}

template <class TSpin> void TypedSpinBox<TSpin>::DropTyping() {
    StopTyping();
    TakeValue(m_kept);   // shows the value's own text again
}

template <class TSpin> QString TypedSpinBox<TSpin>::Digits(const QString &AText) const {
    QString text = AText;
    if (text.startsWith(this->prefix()))
        text.remove(0, this->prefix().size());
    if (text.endsWith(this->suffix()))
        text.chop(this->suffix().size());
    return text;
}

template <class TSpin> bool TypedSpinBox<TSpin>::EndTyping() {
    if (!m_typing)
        return true;
    StopTyping();
    const QString typed = this->lineEdit()->text();
    // Typed as the field shows its value: nothing changes.
    if (typed == this->prefix() + this->textFromValue(this->value()) + this->suffix())
        return true;
    QString why;
    const std::optional<double> number =
        ReadTypedNumber(Digits(typed), this->locale(), Decimals(), this->minimum(), this->maximum(), &why);
    TakeValue(number ? *number : m_kept);   // shows the value's own text again
    if (number)
        return true;
    // Selected, so that what is typed next replaces it.
    this->selectAll();
    m_mark->Show(typed.trimmed().isEmpty() ? why : QStringLiteral("%1: %2").arg(why, typed.trimmed()));
    return false;
}

template <class TSpin> QValidator::State TypedSpinBox<TSpin>::validate(QString &AText, int &APosition) const {
    // Refusing a key would drop the letters and keep the digits around them ("a1b9" would read
    // 19), and a minus where the field holds nothing below 0; held as unfinished, the text is
    // taken only when it is a number as a whole.
    const QValidator::State state = TSpin::validate(AText, APosition);
    if (state == QValidator::Invalid)
        return QValidator::Intermediate;
    // Digits, the decimal point, group separators and a sign make a number; an exponent not.
    if (state == QValidator::Acceptable) {
        const QLocale l = this->locale();
        for (const QChar c : AText.mid(this->prefix().size(), AText.size() - this->prefix().size() - this->suffix().size()))
            if (!c.isDigit() && !c.isSpace() && c != QLatin1Char('-') && QString(c) != l.decimalPoint() &&
                QString(c) != l.groupSeparator())
                return QValidator::Intermediate;
    }
    return state;
}

template <class TSpin> void TypedSpinBox<TSpin>::fixup(QString &AText) const {
    TSpin::fixup(AText);
    // A plain number with more decimals than the field shows is taken rounded to them.
    const std::optional<double> number = PlainNumber(Digits(AText), this->locale());
    if (!number || *number < this->minimum() || *number > this->maximum())
        return;
    if constexpr (std::is_same_v<TSpin, QDoubleSpinBox>)
        AText = this->prefix() + this->textFromValue(*number) + this->suffix();
    else
        AText = this->prefix() + this->textFromValue(int(std::lround(RoundedTo(*number, 0)))) + this->suffix();
}

template <class TSpin> bool TypedSpinBox<TSpin>::event(QEvent *AEvent) {
    if (AEvent->type() == QEvent::ShortcutOverride && m_typing) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        // Escape drops what was typed: the field's own key, no form's or shortcut's.
        if (key->key() == Qt::Key_Escape) {
            AEvent->accept();
            return true;
        }
        const bool done = TSpin::event(AEvent);
        if (AEvent->isAccepted())
            return done;   // the text's own key, not a shortcut's
        // A shortcut (a save, a command) reads what was typed before it does its work; a text
        // that was refused stops it.
        if (!IsEnterKey(key->key()) && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
            !IsModifierKey(key->key()) && !EndTyping()) {
            m_swallowKey = key->key();
            AEvent->accept();
            return true;
        }
        return done;
    }
    return TSpin::event(AEvent);
}

template <class TSpin> bool TypedSpinBox<TSpin>::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // The click that gave the field the keyboard is over: its text is selected unless the
    // click selected a part of it.
    if (AWatched == this->lineEdit() && AEvent->type() == QEvent::MouseButtonRelease && m_selectAfterClick) {
        static_cast<QObject *>(this->lineEdit())->event(AEvent);
        SelectAllAfterClick();
        return true;
    }
    return TSpin::eventFilter(AWatched, AEvent);
}

template <class TSpin> void TypedSpinBox<TSpin>::SelectAllAfterClick() {
    m_selectAfterClick = false;
    if (!this->lineEdit()->hasSelectedText())
        this->selectAll();
}

template <class TSpin> void TypedSpinBox<TSpin>::keyPressEvent(QKeyEvent *AEvent) {
    if (m_swallowKey != 0 && AEvent->key() == m_swallowKey) {
        m_swallowKey = 0;
        AEvent->accept();
        return;
    }
    m_swallowKey = 0;
    // Escape drops what was typed; with nothing typed it is the form's (its Cancel).
    if (AEvent->key() == Qt::Key_Escape && m_typing) {
        DropTyping();
        AEvent->accept();
        return;
    }
    // Enter reads what was typed; a refused text makes nothing more happen (no default button).
    if (IsEnterKey(AEvent->key()) && !EndTyping()) {
        AEvent->accept();
        return;
    }
    // As in the date fields, the first character typed starts a text of its own, wherever the
    // cursor stood (a second click into the field, after Tab, left it in the text shown):
    // Backspace and Delete edit the text shown.
    if (!m_typing && !this->isReadOnly() && (TypesCharacter(AEvent) || AEvent->matches(QKeySequence::Paste)))
        this->lineEdit()->selectAll();
    TSpin::keyPressEvent(AEvent);
}

template <class TSpin> void TypedSpinBox<TSpin>::focusInEvent(QFocusEvent *AEvent) {
    TSpin::focusInEvent(AEvent);
    if (AEvent->reason() == Qt::MouseFocusReason)
        m_selectAfterClick = true;
}

template <class TSpin> void TypedSpinBox<TSpin>::focusOutEvent(QFocusEvent *AEvent) {
    m_selectAfterClick = false;
    // The keyboard gone to another window, or to the field's own menu: the typing goes on when
    // it comes back, the text as it stands.
    if (m_typing && (AEvent->reason() == Qt::ActiveWindowFocusReason || AEvent->reason() == Qt::PopupFocusReason)) {
        static_cast<QObject *>(this->lineEdit())->event(AEvent);
        QWidget::focusOutEvent(AEvent);
        return;
    }
    // A click that takes the keyboard away comes here before the click itself: a button it
    // falls on must not act on a text that was refused.
    m_clicks->Left(EndTyping(), AEvent->reason());
    TSpin::focusOutEvent(AEvent);
}

template <class TSpin> void TypedSpinBox<TSpin>::hideEvent(QHideEvent *AEvent) {
    EndTyping();
    TSpin::hideEvent(AEvent);
}

template <class TSpin> void TypedSpinBox<TSpin>::mousePressEvent(QMouseEvent *AEvent) {
    // The spin buttons: the typing ends first.
    if (AEvent->button() != Qt::RightButton && !EndTyping()) {
        AEvent->accept();
        return;
    }
    TSpin::mousePressEvent(AEvent);
}

template <class TSpin> void TypedSpinBox<TSpin>::mouseReleaseEvent(QMouseEvent *AEvent) {
    TSpin::mouseReleaseEvent(AEvent);
    if (m_selectAfterClick)
        SelectAllAfterClick();
}

#if QT_CONFIG(wheelevent)
template <class TSpin> void TypedSpinBox<TSpin>::wheelEvent(QWheelEvent *AEvent) {
    if (!EndTyping()) {
        AEvent->accept();
        return;
    }
    TSpin::wheelEvent(AEvent);
}
#endif

template <class TSpin> void TypedSpinBox<TSpin>::stepBy(int ASteps) {
    if (EndTyping())
        TSpin::stepBy(ASteps);
}

template <class TSpin> bool TypedSpinBox<TSpin>::focusNextPrevChild(bool ANext) {
    // Tab reads what was typed itself, as a date field does, also where no other widget takes
    // the keyboard (the only field of a ribbon group's drop-down): the field then keeps it, its
    // text selected as Tab into a field leaves it.
    EndTyping();
    const bool moved = TSpin::focusNextPrevChild(ANext);
    if (this->hasFocus())
        this->selectAll();
    return moved;
}

template class TypedSpinBox<QSpinBox>;
template class TypedSpinBox<QDoubleSpinBox>;

NumberEdit::NumberEdit(QWidget *AParent) : TypedSpinBox<QDoubleSpinBox>(AParent) {}

NumberEdit::~NumberEdit() = default;

WholeNumberEdit::WholeNumberEdit(QWidget *AParent) : TypedSpinBox<QSpinBox>(AParent) {}

WholeNumberEdit::~WholeNumberEdit() = default;

} // namespace hv
