#include "foundation/HVCheckBox.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimeEdit>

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

THVCheckBox::~THVCheckBox() {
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

THVRadioButton::~THVRadioButton() {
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

// Each listed control by the first kind it is, in this order; other kinds are skipped.
// Text boxes of several lines (rich or plain) keep their plain text.
void THVDefaultCheckBox::LoadDefaults(const QString &ARegistryPath) {
    if (!FStoreInRegistry || FRegistryPath.isEmpty())
        return;
    const QString &key = ARegistryPath;
    for (int i = 0; i < FItemsToDefault->Count(); ++i) {
        QObject *c = FItemsToDefault->Items(i)->Component();
        if (!c)
            continue;
        const QString name = c->objectName();
        if (auto *spin = dynamic_cast<THVSpinEdit *>(c))
            spin->setValue(RegReadFloat(key, name, 0));
        else if (auto *date = dynamic_cast<THVDateTime *>(c))
            date->SetDateTime(RegReadFloat(key, name, Now()));
        else if (auto *rich = qobject_cast<QTextEdit *>(c))
            rich->setPlainText(RegReadString(key, name, QString()));
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(c))
            memo->setPlainText(RegReadString(key, name, QString()));
        else if (auto *combo = dynamic_cast<THVComboBox *>(c)) {
            const QString text = RegReadString(key, name, QString());
            if (combo->Lookup)
                combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
            else
                combo->SetText(text);
        } else if (auto *time = qobject_cast<QTimeEdit *>(c))
            time->setTime(QTime::fromMSecsSinceStartOfDay(
                int(RoundHalfUp(Frac(RegReadFloat(key, name, 0)) * MSecsPerDay)) % int(MSecsPerDay)));
        else if (auto *edit = qobject_cast<QLineEdit *>(c))
            edit->setText(RegReadString(key, name, QString()));
        else if (auto *image = dynamic_cast<THVImageComboBox *>(c))
            image->setCurrentIndex(RegReadInteger(key, name, 0));
    }
}

void THVDefaultCheckBox::SaveDefaults(const QString &ARegistryPath) {
    const QString &key = ARegistryPath;
    for (int i = 0; i < FItemsToDefault->Count(); ++i) {
        QObject *c = FItemsToDefault->Items(i)->Component();
        if (!c)
            continue;
        const QString name = c->objectName();
        if (auto *spin = dynamic_cast<THVSpinEdit *>(c))
            RegWriteFloat(key, name, spin->value());
        else if (auto *date = dynamic_cast<THVDateTime *>(c))
            RegWriteFloat(key, name, date->DateTime());
        else if (auto *rich = qobject_cast<QTextEdit *>(c))
            RegWriteString(key, name, rich->toPlainText());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(c))
            RegWriteString(key, name, memo->toPlainText());
        else if (auto *combo = dynamic_cast<THVComboBox *>(c))
            RegWriteString(key, name, combo->currentText());
        else if (auto *time = qobject_cast<QTimeEdit *>(c))
            RegWriteFloat(key, name, time->time().msecsSinceStartOfDay() / MSecsPerDay);
        else if (auto *edit = qobject_cast<QLineEdit *>(c))
            RegWriteString(key, name, edit->text());
        else if (auto *image = dynamic_cast<THVImageComboBox *>(c))
            RegWriteInteger(key, name, image->currentIndex());
    }
}
