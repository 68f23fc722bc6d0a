#include "foundation/HVSpinEdit.h"
#include "platform/registry/Registry.h"
#include <QKeyEvent>

THVSpinEdit::THVSpinEdit(QWidget *AParent) : hv::NumberEdit(AParent) {
    // No limits unless the form sets them; whole numbers unless it asks for decimals.
    setRange(-1e12, 1e12);
    setDecimals(0);
}

THVSpinEdit::~THVSpinEdit() { WMDestroy(); }

void THVSpinEdit::keyPressEvent(QKeyEvent *AEvent) {
    // A plus changes no number; a minus is read with the number it stands before (refused
    // where the field holds nothing below 0).
    if (AEvent->text() == QLatin1String("+")) {
        AEvent->accept();
        return;
    }
    hv::NumberEdit::keyPressEvent(AEvent);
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
