#include "foundation/HVPersistent.h"
#include <QObject>

void LoadedControls(QObject *ARoot) {
    if (!ARoot)
        return;
    if (auto *control = dynamic_cast<THVPersistent *>(ARoot))
        control->Loaded();
    const QObjectList children = ARoot->children();
    for (QObject *child : children)
        LoadedControls(child);
}

void TDefaultCheck::Set(QAbstractButton *ACheck) {
    QObject::disconnect(FConnection);
    FCheck = ACheck;
    FAssigned = ACheck != nullptr;
    FLastChecked = ACheck && ACheck->isChecked();
    if (ACheck)
        FConnection = QObject::connect(ACheck, &QAbstractButton::toggled, [this](bool on) { FLastChecked = on; });
}

bool TDefaultCheck::Checked() const {
    if (FCheck)
        return FCheck->isChecked();
    return FAssigned && FLastChecked;
}
