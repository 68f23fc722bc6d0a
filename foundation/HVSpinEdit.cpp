#include "foundation/HVSpinEdit.h"
#include "platform/registry/Registry.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <limits>

namespace {

const char *const kEntryValue = "hvEntryValue";

// Text that is no number gives back the value the field had when the user began.
void KeepValueUnlessNumber(THVSpinEdit *AEdit) {
    QString typed = AEdit->text();
    int position = 0;
    AEdit->fixup(typed);
    if (AEdit->validate(typed, position) != QValidator::Acceptable)
        AEdit->setValue(AEdit->property(kEntryValue).toDouble());
}

// The value when the keyboard came, and the check when it leaves (before the field reads its text).
class TEntryWatch : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        auto *edit = static_cast<THVSpinEdit *>(AWatched);
        if (AEvent->type() == QEvent::FocusIn)
            edit->setProperty(kEntryValue, edit->value());
        else if (AEvent->type() == QEvent::FocusOut)
            KeepValueUnlessNumber(edit);
        return false;
    }
};

} // namespace

THVSpinEdit::THVSpinEdit(QWidget *AParent) : QDoubleSpinBox(AParent) {
    // No limits unless the form sets them; whole numbers unless it asks for decimals.
    setRange(-1e12, 1e12);
    setDecimals(0);
    setProperty(kEntryValue, value());
    installEventFilter(new TEntryWatch(this));
}

THVSpinEdit::~THVSpinEdit() { WMDestroy(); }

void THVSpinEdit::keyPressEvent(QKeyEvent *AEvent) {
    const QString text = AEvent->text();
    if (text == "+" || text == "-") {
        AEvent->accept();  // swallowed: a sign cannot be typed
        return;
    }
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    if (enter)
        KeepValueUnlessNumber(this);
    QDoubleSpinBox::keyPressEvent(AEvent);
    if (enter)
        setProperty(kEntryValue, value());
}

QValidator::State THVSpinEdit::validate(QString &AText, int &APosition) const {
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

void THVSpinEdit::fixup(QString &AText) const {
    QDoubleSpinBox::fixup(AText);
    // A plain number with more decimals than the field shows is taken rounded to them. Only
    // digits, the decimal point and group separators make one: no sign, no exponent.
    QString number = AText;
    if (number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (number.endsWith(suffix()))
        number.chop(suffix().size());
    number = number.trimmed();
    const QLocale l = locale();
    bool digits = false;
    for (const QChar c : std::as_const(number)) {
        if (c.isDigit())
            digits = true;
        else if (QString(c) != l.decimalPoint() && QString(c) != l.groupSeparator())
            return;
    }
    bool ok = false;
    const double value = l.toDouble(number, &ok);
    if (digits && ok && value >= minimum() && value <= maximum())
        AText = prefix() + textFromValue(value) + suffix();
}

void THVSpinEdit::Loaded() {
    if (!Persists())
        return;
    try {
        hv::Registry reg;
        if (reg.OpenKeyReadOnly(FRegistryPath + "\\Default") && reg.ValueExists("Value"))
            setValue(reg.ReadFloat("Value"));
    } catch (const std::exception &) {
    }
}

void THVSpinEdit::WMDestroy() {
    if (!Persists())
        return;
    try {
        hv::Registry reg;
        if (!reg.OpenKey(FRegistryPath + "\\Default", true))
            return;
        if (FDefaultCheck.Assigned() && FDefaultCheck.Checked())
            reg.WriteFloat("Value", value());
        if (RestoreLastUsed)
            reg.WriteFloat("Value", value());
    } catch (const std::exception &) {
    }
}
