/*
 * Keeps the checked state of check boxes and radio buttons in the registry, and saves or restores
 * the values of a list of other controls for the "Set as Default" box. The persistent buttons read
 * their state in Loaded and write it in Store, which each destructor also calls, through two
 * helpers that swallow any std::exception. THVDefaultCheckBox owns a TItemsToDefault list of
 * guarded control pointers. LoadDefaults and SaveDefaults walk that list and hand each live
 * control to TransferDefault, which picks the read or write by the control's type and names each
 * value after the control's object name.
 */
#include "foundation/HVCheckBox.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include "platform/ui/DateTimeEdit.h"

namespace {

// The value is set only when the key opens and holds Checked, so a first run or a missing value
// leaves the control as built.
void LoadChecked(const QString &AKey, const std::function<void(bool)> &ASet) {
    try {
        hv::Registry reg;
        if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists("Checked"))
            ASet(reg.ReadBool("Checked"));
    } catch (const std::exception &) {
    }
}

// Writes only when OpenKey succeeds; any std::exception from the registry is dropped, so a failing
// store cannot escape a destructor.
void SaveChecked(const QAbstractButton *AButton, const QString &AKey) {
    try {
        hv::Registry reg;
        if (reg.OpenKey(AKey, true))
            reg.WriteBool("Checked", AButton->isChecked());
    } catch (const std::exception &) {
    }
}

} // namespace

// ---- THVCheckBox ----------------------------------------------------------------------

THVCheckBox::THVCheckBox(QWidget *AParent) : QCheckBox(AParent) {}
THVCheckBox::THVCheckBox(const QString &ACaption, QWidget *AParent) : QCheckBox(ACaption, AParent) {}

// Destruction writes the state, so the last checked state is kept without the owner calling Store.
THVCheckBox::~THVCheckBox() { THVCheckBox::Store(); }

void THVCheckBox::Store() {
    if (Persists())
        SaveChecked(this, FRegistryPath);
}

void THVCheckBox::Loaded() {
    if (Persists())
        LoadChecked(FRegistryPath, [this](bool on) { setChecked(on); });
}

// ---- THVRadioButton -------------------------------------------------------------------

THVRadioButton::THVRadioButton(QWidget *AParent) : QRadioButton(AParent) {}
THVRadioButton::THVRadioButton(const QString &ACaption, QWidget *AParent) : QRadioButton(ACaption, AParent) {}

THVRadioButton::~THVRadioButton() { THVRadioButton::Store(); }

void THVRadioButton::Store() {
    if (Persists())
        SaveChecked(this, FRegistryPath);
}

void THVRadioButton::SetChecked(bool AChecked) {
    // An auto-exclusive radio button cannot be unchecked by setChecked(false) while exclusive, so
    // exclusivity is dropped for the change and then restored; checking, or a non-exclusive
    // button, goes straight through.
    if (AChecked || !autoExclusive()) {
        setChecked(AChecked);
        return;
    }
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void THVRadioButton::Loaded() {
    // Loading uses SetChecked so that a stored false really clears an exclusive button.
    if (Persists())
        LoadChecked(FRegistryPath, [this](bool on) { SetChecked(on); });
}

// ---- THVDefaultCheckBox -------------------------------------------------------------------

TItemToDefault *TItemsToDefault::Add() {
    // Items are held by unique_ptr, so the returned pointer stays valid as the vector grows, until
    // Clear or the list's destruction.
    FItems.push_back(std::make_unique<TItemToDefault>());
    return FItems.back().get();
}

THVDefaultCheckBox::THVDefaultCheckBox(QWidget *AParent)
    : QCheckBox(QStringLiteral("Set as Default"), AParent), FItemsToDefault(std::make_unique<TItemsToDefault>(this)) {
    // QAbstractButton::clicked fires for a user click but not for setChecked, which is why
    // SaveValues calls Click itself.
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

THVDefaultCheckBox::~THVDefaultCheckBox() = default;

void THVDefaultCheckBox::Click() {
    // Unchecking saves nothing; saving also needs StoreInRegistry and a path that is not blank
    // once trimmed.
    if (isChecked() && FStoreInRegistry && !Trim(FRegistryPath).isEmpty())
        SaveDefaults(FRegistryPath);
}

void THVDefaultCheckBox::SaveValues() {
    setChecked(true);
    Click();
}

namespace {

// A value a load put into a control, as stored and as the control shows it: written back as
// stored while the control still shows it (a number with more decimals than the control shows,
// a time with parts of a millisecond, a text with other line breaks).
const char *const kStoredDefault = "hvStoredDefault";
const char *const kShownDefault = "hvShownDefault";

// One listed control's value, read into it (ALoad) or written from it, by the first kind
// it is, in this order; other kinds are skipped. Text boxes of several lines (rich or
// plain) keep their plain text.
void TransferDefault(QObject *AControl, const QString &AKey, bool ALoad) {
    const QString name = AControl->objectName();
    // Example: a spin box showing two decimals loads 1.23456 and shows 1.23; if it still shows
    // 1.23 at save, 1.23456 is written back, while any edit writes the new value.
    auto kept = [AControl](const QVariant &ANow) {
        const QVariant shown = AControl->property(kShownDefault);
        return shown.isValid() && shown == ANow ? AControl->property(kStoredDefault) : ANow;
    };
    // What the control shows is read after the set, so it includes the control's own rounding.
    auto remember = [AControl](const QVariant &AStored, const QVariant &AShown) {
        AControl->setProperty(kStoredDefault, AStored);
        AControl->setProperty(kShownDefault, AShown);
    };
    // A floating-point value; a text value.
    auto number = [&](double ADefault, const std::function<double()> &ANow, const std::function<void(double)> &ASet) {
        if (ALoad) {
            // A missing value loads the given default: 0 for a spin box and the time picker, Now()
            // for a date.
            const double value = hv::ReadStateFloat(AKey, name, ADefault);
            ASet(value);
            remember(value, ANow());
        } else {
            RegWriteFloat(AKey, name, kept(ANow()).toDouble());
        }
    };
    auto text = [&](const std::function<QString()> &ANow, const std::function<void(const QString &)> &ASet) {
        if (ALoad) {
            const QString value = hv::ReadStateString(AKey, name, QString());
            ASet(value);
            remember(value, ANow());
        } else {
            RegWriteString(AKey, name, kept(ANow()).toString());
        }
    };
    if (auto *spin = dynamic_cast<THVSpinEdit *>(AControl)) {
        number(0, [spin] { return spin->value(); }, [spin](double v) { spin->setValue(v); });
    } else if (auto *date = dynamic_cast<THVDateTime *>(AControl)) {
        number(Now(), [date] { return double(date->DateTime()); }, [date](double v) { date->SetDateTime(v); });
    } else if (auto *rich = qobject_cast<QTextEdit *>(AControl)) {
        text([rich] { return rich->toPlainText(); }, [rich](const QString &v) { rich->setPlainText(v); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(AControl)) {
        text([memo] { return memo->toPlainText(); }, [memo](const QString &v) { memo->setPlainText(v); });
    } else if (auto *combo = dynamic_cast<THVComboBox *>(AControl)) {
        text([combo] { return combo->currentText(); },
             [combo](const QString &v) {
                 // A lookup combo only selects an existing item, matched without regard to case; a
                 // text not in the list gives index -1, no selection. Other combos take the text
                 // as it is.
                 if (combo->Lookup)
                     combo->setCurrentIndex(combo->findText(v, Qt::MatchFixedString));
                 else
                     combo->SetText(v);
             });
    } else if (auto *time = qobject_cast<hv::DateTimeEdit *>(AControl)) {
        number(0, [time] { return time->time().msecsSinceStartOfDay() / MSecsPerDay; },
               [time](double v) {
                   // The fraction of the day is rounded to whole milliseconds and wrapped: 0.5
                   // gives 43200000 ms, 12:00, and a value that rounds up to a full day becomes
                   // midnight.
                   const int ms = int(RoundHalfUp(Frac(v) * MSecsPerDay)) % int(MSecsPerDay);
                   time->setTime(QTime::fromMSecsSinceStartOfDay(ms));
               });
    } else if (auto *edit = qobject_cast<QLineEdit *>(AControl)) {
        text([edit] { return edit->text(); }, [edit](const QString &v) { edit->setText(v); });
    } else if (auto *image = dynamic_cast<THVImageComboBox *>(AControl)) {
        // Image combo boxes store their index as an integer, 0 when missing.
        if (ALoad)
            image->setCurrentIndex(hv::ReadStateInteger(AKey, name, 0));
        else
            RegWriteInteger(AKey, name, image->currentIndex());
    }
}

} // namespace

void THVDefaultCheckBox::LoadDefaults(const QString &ARegistryPath) {
    // Nothing loads unless the box stores to the registry and has its own path set, though the
    // values are read from ARegistryPath.
    if (!FStoreInRegistry || FRegistryPath.isEmpty())
        return;
    for (int i = 0; i < FItemsToDefault->Count(); ++i)
        if (QObject *c = FItemsToDefault->Items(i)->Component())
            TransferDefault(c, ARegistryPath, true);
}

void THVDefaultCheckBox::SaveDefaults(const QString &ARegistryPath) {
    // Saving makes no StoreInRegistry check of its own; Click makes it.
    for (int i = 0; i < FItemsToDefault->Count(); ++i)
        if (QObject *c = FItemsToDefault->Items(i)->Component())
            TransferDefault(c, ARegistryPath, false);
}
