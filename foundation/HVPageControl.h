#pragma once
// Page and tab controls that remember the active tab under RegistryPath (value Tab).
// Registry errors are ignored.

#include "foundation/HVPersistent.h"
#include <QTabBar>
#include <QTabWidget>

// Without a stored tab it keeps the page the form chose.
class THVPageControl : public QTabWidget, public THVPersistent {
    Q_OBJECT
public:
    explicit THVPageControl(QWidget *AParent = nullptr);
    ~THVPageControl() override;
    void Loaded() override;
    void Store() override;   // what its end writes, now
};

// Without a stored tab it opens on tab 0.
class THVTabControl : public QTabBar, public THVPersistent {
    Q_OBJECT
public:
    explicit THVTabControl(QWidget *AParent = nullptr);
    ~THVTabControl() override;
    void Loaded() override;
    void Store() override;   // what its end writes, now
};

class THVTabControl2 : public THVTabControl {
    Q_OBJECT
public:
    using THVTabControl::THVTabControl;
};
