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
    const QString text = AEvent->text();
    if (text == "+" || text == "-") {
        AEvent->accept();  // swallowed: a sign cannot be typed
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
