#pragma once
// Combo boxes that remember their typed items, their selection or their checked
// items in the current user's settings under RegistryPath.

#include "foundation/HVPersistent.h"
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "platform/dataset/DataSet.h"

// Editable combo box: typed texts are remembered under RegistryPath\Items, the selected
// index under RegistryPath\Default (value ValueIndex). Registry errors are ignored.
class THVComboBox : public QComboBox, public THVPersistent {
    Q_OBJECT
public:
    explicit THVComboBox(QWidget *AParent = nullptr);
    ~THVComboBox() override;

    void Loaded() override;
    void Store() override { WMDestroy(); }   // what its end writes, now
    // Refills the items from the lookup data set.
    void LoadLookupItems();
    // Refills the items from RegistryPath\Items.
    void LoadRegistryItems();

    // When this check box is checked as the control goes away, the selection is remembered.
    QAbstractButton *DefaultCheck() const { return FDefaultCheck.Get(); }
    void SetDefaultCheck(QAbstractButton *ACheck) { FDefaultCheck.Set(ACheck); }
    bool RestoreLastUsed = false;
    bool InsertAll = false;
    QString AllText = QStringLiteral("(All)");
    bool DontLoadItems = false;   // the item list is neither read from nor written to the registry
    bool Lookup = false;          // the items come from LookupDataSet
    QPointer<hv::DataSet> LookupDataSet;
    QString LookupField;          // name of the field of LookupDataSet that gives the items
    bool AddOn = false;
    QString AddOnText = QStringLiteral("(Add a new item...)");
    std::function<void(QObject *Sender)> OnAdd;
    bool TextCompletion = false;  // kept for the forms; changes nothing

    // The edit text (or, in a list-only box, the selected item's text).
    QString Text() const { return currentText(); }
    void SetText(const QString &AText);

    // Handlers of the list opening, the list closing and the focus leaving.
    void DropDown();
    void CloseUp();
    void Exit();

    void showPopup() override;
    void hidePopup() override;

protected:
    void focusOutEvent(QFocusEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;
    void WMDestroy();

private:
    TDefaultCheck FDefaultCheck;
    bool FListShown = false;  // the user's drop-down is open
    bool FHiding = false;     // the box itself is being hidden (its page, its window)
};

// Combo box whose selection is remembered under RegistryPath\Default when
// RestoreLastUsed is set. Registry errors are ignored.
class THVComboBox2 : public QComboBox, public THVPersistent {
    Q_OBJECT
public:
    explicit THVComboBox2(QWidget *AParent = nullptr);
    ~THVComboBox2() override;

    void Loaded() override;
    void Store() override { WMDestroy(); }   // what its end writes, now
    void LoadLookupItems();  // called by the owner only

    QString AllText = QStringLiteral("(All)");
    bool InsertAll = false;
    QPointer<hv::DataSet> LookupDataSet;
    QString LookupField;
    bool RestoreLastUsed = false;

protected:
    void WMDestroy();
};

// List-only combo box with pictures whose index is remembered under RegistryPath
// (value ItemIndex). Registry errors reach the caller of Loaded.
class THVImageComboBox : public QComboBox, public THVPersistent {
    Q_OBJECT
public:
    explicit THVImageComboBox(QWidget *AParent = nullptr);
    ~THVImageComboBox() override;

    void Loaded() override;
    void Store() override { WMDestroy(); }
    // Writes the index now; registry errors reach the caller. Also done on destruction,
    // where an error can only be dropped.
    void WMDestroy();
};

// Combo box of check items whose checked captions are remembered under RegistryPath
// (value States). The items are filled by the owner through LoadLookupItems.
// Registry errors reach the caller.
class THVCheckCombo : public QComboBox, public THVPersistent {
    Q_OBJECT
public:
    explicit THVCheckCombo(QWidget *AParent = nullptr);
    ~THVCheckCombo() override;

    void Loaded() override {}
    // The checked states, as its end writes them.
    void Store() override;
    // Fills the check items (from the data set, or from RegistryPath\Items\) and then
    // restores the remembered checked states.
    void LoadLookupItems();
    void LoadStates();
    void SaveStates();

    bool Lookup = false;
    QPointer<hv::DataSet> LookupDataSet;
    QString LookupFieldName;

    int ItemCount() const { return count(); }
    QString ItemCaption(int AIndex) const { return itemText(AIndex); }
    void AddItem(const QString &ACaption);
    void ClearItems();
    bool Checked(int AIndex) const;
    void SetChecked(int AIndex, bool AChecked);
    QStringList CheckedCaptions() const;
    // The checked captions joined by ",", in item order.
    QString EditValue() const;
    void SetEditValue(const QString &AValue);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ShowValue();
    bool FItemsLoaded = false;  // the owner filled the items (and so restored the states)
};
