/*
 * Both controls read the stored tab index when Loaded is called and write the current index in
 * Store, which each destructor also calls. All registry access goes through two helpers that
 * swallow exceptions.
 */
#include "foundation/HVPageControl.h"
#include "platform/registry/Registry.h"

namespace {

void LoadTab(const QString &AKey, const std::function<void(int)> &ASelect) {
    try {
        hv::Registry reg;
        // When the value is missing, the select callback is never called and the current tab
        // stays.
        if (reg.OpenKeyReadOnly(AKey) && reg.ValueExists("Tab"))
            ASelect(reg.ReadInteger("Tab"));
    } catch (const std::exception &) {
    }
}

void SaveTab(const QString &AKey, int ATab) {
    try {
        hv::Registry reg;
        if (reg.OpenKey(AKey, true))
            reg.WriteInteger("Tab", ATab);
    } catch (const std::exception &) {
    }
}

} // namespace

THVPageControl::THVPageControl(QWidget *AParent) : QTabWidget(AParent) {}

// The qualified call runs this class's Store while the object is being destroyed.
THVPageControl::~THVPageControl() { THVPageControl::Store(); }

void THVPageControl::Store() {
    if (Persists())
        SaveTab(FRegistryPath, currentIndex());
}

void THVPageControl::Loaded() {
    if (Persists())
        LoadTab(FRegistryPath, [this](int tab) {
            // An out-of-range stored index is ignored; for example, 5 with three pages keeps the
            // form's page.
            if (tab >= 0 && tab < count())
                setCurrentIndex(tab);
        });
}

THVTabControl::THVTabControl(QWidget *AParent) : QTabBar(AParent) {}

THVTabControl::~THVTabControl() { THVTabControl::Store(); }

void THVTabControl::Store() {
    if (Persists())
        SaveTab(FRegistryPath, currentIndex());
}

void THVTabControl::Loaded() {
    // Reset to tab 0 first, so a missing or out-of-range value leaves tab 0 selected.
    if (count() > 0)
        setCurrentIndex(0);
    if (Persists())
        LoadTab(FRegistryPath, [this](int tab) {
            if (tab >= 0 && tab < count())
                setCurrentIndex(tab);
        });
}
