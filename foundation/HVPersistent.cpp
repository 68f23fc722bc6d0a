/*
 * Walks a QObject tree to load or store every persisted control and settings writer, catching
 * registry exceptions one control at a time so one failure stops neither the walk nor the form,
 * and follows a default check box's state so it can still be read after the box is destroyed.
 */
#include "foundation/HVPersistent.h"
#include "platform/registry/Registry.h"
#include <QObject>

void LoadPersisted(THVPersistent *AControl) {
    if (!AControl)
        return;
    try {
        AControl->Loaded();
    } catch (const hv::ERegistryException &) {
    }
}

void LoadedControls(QObject *ARoot) {
    if (!ARoot)
        return;
    // A dynamic_cast is needed because THVPersistent is not a QObject; the node is loaded before
    // its children are visited, so parents come first.
    if (auto *control = dynamic_cast<THVPersistent *>(ARoot))
        LoadPersisted(control);
    const QObjectList children = ARoot->children();
    for (QObject *child : children)
        LoadedControls(child);
}

void StoreControls(QObject *ARoot) {
    if (!ARoot)
        return;
    if (auto *writer = dynamic_cast<THVSettingsWriter *>(ARoot)) {
        try {
            writer->Store();
        } catch (const hv::ERegistryException &) {
        }
    }
    const QObjectList children = ARoot->children();
    for (QObject *child : children)
        StoreControls(child);
}

void TDefaultCheck::Set(QAbstractButton *ACheck) {
    // Drops the link to any earlier check box, so its toggles no longer change FLastChecked.
    QObject::disconnect(FConnection);
    FCheck = ACheck;
    FAssigned = ACheck != nullptr;
    FLastChecked = ACheck && ACheck->isChecked();
    if (ACheck)
        FConnection = QObject::connect(ACheck, &QAbstractButton::toggled, [this](bool on) { FLastChecked = on; });
}

bool TDefaultCheck::Checked() const {
    // The QPointer goes null once the check box is destroyed; from then on the last state seen
    // while it lived is returned.
    if (FCheck)
        return FCheck->isChecked();
    return FAssigned && FLastChecked;
}
