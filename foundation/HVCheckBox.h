#pragma once
// Check box and radio button that remember Checked under RegistryPath, and the
// "Set as Default" check box that saves and restores the values of a list of controls.

#include "foundation/HVPersistent.h"
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <memory>
#include <vector>

// Registry errors are ignored.
class THVCheckBox : public QCheckBox, public THVPersistent {
    Q_OBJECT
public:
    explicit THVCheckBox(QWidget *AParent = nullptr);
    explicit THVCheckBox(const QString &ACaption, QWidget *AParent = nullptr);
    ~THVCheckBox() override;
    void Loaded() override;
    void Store() override;   // what its end writes, now
};

// Registry errors are ignored.
class THVRadioButton : public QRadioButton, public THVPersistent {
    Q_OBJECT
public:
    explicit THVRadioButton(QWidget *AParent = nullptr);
    explicit THVRadioButton(const QString &ACaption, QWidget *AParent = nullptr);
    ~THVRadioButton() override;
    void Loaded() override;
    void Store() override;   // what its end writes, now
    // Unlike a click, this can also clear a button of an exclusive group.
    void SetChecked(bool AChecked);
};

class THVDefaultCheckBox;

// One control whose value the "Set as Default" box keeps; the control is not owned.
class TItemToDefault {
public:
    QObject *Component() const { return FComponent; }
    void SetComponent(QObject *AComponent) { FComponent = AComponent; }
    void Assign(const TItemToDefault &ASource) { FComponent = ASource.FComponent; }
    QString DisplayName() const { return FComponent ? FComponent->objectName() : QString(); }

private:
    QPointer<QObject> FComponent;
};

class TItemsToDefault {
public:
    explicit TItemsToDefault(THVDefaultCheckBox *AOwner) : FOwner(AOwner) {}
    THVDefaultCheckBox *Owner() const { return FOwner; }
    TItemToDefault *Add();
    int Count() const { return int(FItems.size()); }
    TItemToDefault *Items(int AIndex) const { return FItems.at(AIndex).get(); }
    void Clear() { FItems.clear(); }

private:
    THVDefaultCheckBox *FOwner;
    std::vector<std::unique_ptr<TItemToDefault>> FItems;
};

// "Set as Default": checking it saves the listed controls' values under RegistryPath;
// LoadDefaults and SaveDefaults take the key as an argument so the owner can keep several
// sets. Each value is named after its control's object name. Registry errors reach the caller.
class THVDefaultCheckBox : public QCheckBox, public THVPersistent {
    Q_OBJECT
public:
    explicit THVDefaultCheckBox(QWidget *AParent = nullptr);
    ~THVDefaultCheckBox() override;

    void Loaded() override {}
    TItemsToDefault *ItemsToDefault() const { return FItemsToDefault.get(); }
    QString FavouriteRegPath;  // base key of the favourites' defaults, used by the owner

    void LoadDefaults(const QString &ARegistryPath);
    void SaveDefaults(const QString &ARegistryPath);
    // Checks the box and runs the click handling, which saves.
    void SaveValues();
    // The click handling: checked, stored and with a key, the defaults are saved.
    void Click();

private:
    std::unique_ptr<TItemsToDefault> FItemsToDefault;
};
