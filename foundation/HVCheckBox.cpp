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

void LoadChecked(const QString &AKey, const std::function<void(bool)> &ASet) {
    try {
        hv::Registry reg;
        if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists("Checked"))
            ASet(reg.ReadBool("Checked"));
    } catch (const std::exception &) {
    }
}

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
    if (AChecked || !autoExclusive()) {
        setChecked(AChecked);
        return;
    }
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void THVRadioButton::Loaded() {
    if (Persists())
        LoadChecked(FRegistryPath, [this](bool on) { SetChecked(on); });
}

// ---- THVDefaultCheckBox -------------------------------------------------------------------

TItemToDefault *TItemsToDefault::Add() {
    FItems.push_back(std::make_unique<TItemToDefault>());
    return FItems.back().get();
}

THVDefaultCheckBox::THVDefaultCheckBox(QWidget *AParent)
    : QCheckBox(QStringLiteral("Set as Default"), AParent), FItemsToDefault(std::make_unique<TItemsToDefault>(this)) {
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

THVDefaultCheckBox::~THVDefaultCheckBox() = default;

void THVDefaultCheckBox::Click() {
    if (isChecked() && FStoreInRegistry && !Trim(FRegistryPath).isEmpty())
        SaveDefaults(FRegistryPath);
}

void THVDefaultCheckBox::SaveValues() {
    setChecked(true);
    Click();
}

namespace {

// One listed control's value, read into it (ALoad) or written from it, by the first kind
// it is, in this order; other kinds are skipped. Text boxes of several lines (rich or
// plain) keep their plain text.
void TransferDefault(QObject *AControl, const QString &AKey, bool ALoad) {
    const QString name = AControl->objectName();
    // A floating-point value; a text value.
    auto number = [&](double ADefault, double ANow, const std::function<void(double)> &ASet) {
        if (ALoad)
            ASet(hv::ReadStateFloat(AKey, name, ADefault));
        else
            RegWriteFloat(AKey, name, ANow);
    };
    auto text = [&](const QString &ANow, const std::function<void(const QString &)> &ASet) {
        if (ALoad)
            ASet(hv::ReadStateString(AKey, name, QString()));
        else
            RegWriteString(AKey, name, ANow);
    };
    if (auto *spin = dynamic_cast<THVSpinEdit *>(AControl)) {
        number(0, spin->value(), [spin](double v) { spin->setValue(v); });
    } else if (auto *date = dynamic_cast<THVDateTime *>(AControl)) {
        number(Now(), date->DateTime(), [date](double v) { date->SetDateTime(v); });
    } else if (auto *rich = qobject_cast<QTextEdit *>(AControl)) {
        text(rich->toPlainText(), [rich](const QString &v) { rich->setPlainText(v); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(AControl)) {
        text(memo->toPlainText(), [memo](const QString &v) { memo->setPlainText(v); });
    } else if (auto *combo = dynamic_cast<THVComboBox *>(AControl)) {
        text(combo->currentText(), [combo](const QString &v) {
            if (combo->Lookup)
                combo->setCurrentIndex(combo->findText(v, Qt::MatchFixedString));
            else
                combo->SetText(v);
        });
    } else if (auto *time = qobject_cast<hv::DateTimeEdit *>(AControl)) {
        number(0, time->time().msecsSinceStartOfDay() / MSecsPerDay, [time](double v) {
            const int ms = int(RoundHalfUp(Frac(v) * MSecsPerDay)) % int(MSecsPerDay);
            time->setTime(QTime::fromMSecsSinceStartOfDay(ms));
        });
    } else if (auto *edit = qobject_cast<QLineEdit *>(AControl)) {
        text(edit->text(), [edit](const QString &v) { edit->setText(v); });
    } else if (auto *image = dynamic_cast<THVImageComboBox *>(AControl)) {
        if (ALoad)
            image->setCurrentIndex(hv::ReadStateInteger(AKey, name, 0));
        else
            RegWriteInteger(AKey, name, image->currentIndex());
    }
}

} // namespace

void THVDefaultCheckBox::LoadDefaults(const QString &ARegistryPath) {
    if (!FStoreInRegistry || FRegistryPath.isEmpty())
        return;
    for (int i = 0; i < FItemsToDefault->Count(); ++i)
        if (QObject *c = FItemsToDefault->Items(i)->Component())
            TransferDefault(c, ARegistryPath, true);
}

void THVDefaultCheckBox::SaveDefaults(const QString &ARegistryPath) {
    for (int i = 0; i < FItemsToDefault->Count(); ++i)
        if (QObject *c = FItemsToDefault->Items(i)->Component())
            TransferDefault(c, ARegistryPath, false);
}
