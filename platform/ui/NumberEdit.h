#pragma once
// The program's number fields, with decimals (NumberEdit) and whole numbers (WholeNumberEdit),
// which read typing by one rule. A click that gives a field the keyboard selects its whole text
// once the click is over, as Tab does, so that a number typed after it is that number (a drag
// that selects part of the text keeps that part). What is typed is read as one number when the
// typing ends (Enter, Tab, leaving the field, a click elsewhere, a shortcut, a save): digits,
// the decimal point and group separators, a minus before them; more decimals than the field
// shows are rounded to them. Text that is no number, a minus where the field holds nothing
// below 0, a number outside the field's range and one that its decimals would make 0 are
// refused where they were typed, as the date fields refuse, and the field keeps its last value:
// a typed value never turns into another unseen. Until the typing ends the field holds and
// gives its last value (value(), valueChanged): a form hears a typed number once, whole, never
// the numbers its keys pass through ("210" is no 21 first). Escape drops what was typed, and
// only that. The wheel, the arrow keys and the spin buttons end the typing, then step; a value
// the program sets is given at once.

#include "platform/ui/TypedField.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <optional>

namespace hv {

// The typing of a number field over the spin box TSpin (QSpinBox or QDoubleSpinBox).
template <class TSpin>
class TypedSpinBox : public TSpin, public TypedField {
public:
    explicit TypedSpinBox(QWidget *AParent = nullptr);
    ~TypedSpinBox() override;

    bool Typing() const override { return m_typing; }
    bool EndTyping() override;
    bool ShowsRefusal() const override { return m_mark->Shown(); }

    QValidator::State validate(QString &AText, int &APosition) const override;
    void fixup(QString &AText) const override;

protected:
    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *AEvent) override;
#endif
    void stepBy(int ASteps) override;
    bool focusNextPrevChild(bool ANext) override;

private:
    void StartTyping();
    void StopTyping();
    void DropTyping();
    void TakeValue(double AValue);
    void SelectAllAfterClick();
    int Decimals() const;
    QString Digits(const QString &AText) const;

    bool m_typing = false;
    double m_kept = 0;               // the value when the typing began
    bool m_selectAfterClick = false; // the keyboard came with a click still going on
    int m_swallowKey = 0;            // a shortcut that ended a refused typing, not to act after all
    RefusalMark *m_mark = nullptr;
    TypingClicks *m_clicks = nullptr;
};

extern template class TypedSpinBox<QSpinBox>;
extern template class TypedSpinBox<QDoubleSpinBox>;

// A field of numbers with decimals.
class NumberEdit : public TypedSpinBox<QDoubleSpinBox> {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *AParent = nullptr);
    ~NumberEdit() override;
};

// A field of whole numbers.
class WholeNumberEdit : public TypedSpinBox<QSpinBox> {
    Q_OBJECT
public:
    explicit WholeNumberEdit(QWidget *AParent = nullptr);
    ~WholeNumberEdit() override;
};

// The number a text typed into a field of ADecimals decimals between AMinimum and AMaximum
// gives, read in ALocale: digits with the decimal point and group separators, a sign before
// them, rounded to the decimals. Nothing when the text is no such number, has a minus where
// AMinimum is not below 0, lies outside the range, or is a number other than 0 that the
// decimals make 0; AWhy then says which.
std::optional<double> ReadTypedNumber(const QString &AText, const QLocale &ALocale, int ADecimals, double AMinimum,
                                      double AMaximum, QString *AWhy = nullptr);

} // namespace hv
