/*
 * Keeps the picker's value across runs: Loaded starts it at now, or at 0 for a duration, then
 * takes the registry's DateTime value when one exists; Store writes it back.
 */
#include "foundation/HVDateTime.h"
#include "platform/registry/Registry.h"

THVDateTime::THVDateTime(QWidget *AParent) : hv::DateTimeEdit(AParent) {}

THVDateTime::~THVDateTime() { THVDateTime::Store(); }

void THVDateTime::Store() {
    if (!Persists() || !FDefaultCheck.Assigned())
        return;
    try {
        hv::Registry reg;
        // An unchecked box leaves the earlier stored value in place rather than clearing it.
        if (reg.OpenKey(FRegistryPath, true) && FDefaultCheck.Checked())
            reg.WriteFloat("DateTime", DateTime());
    } catch (const std::exception &) {
    }
}

TDateTime THVDateTime::DateTime() const { return QDateTimeToDateTime(dateTime()); }

void THVDateTime::SetDateTime(TDateTime AValue) { setDateTime(DateTimeToQDateTime(AValue)); }

void THVDateTime::Loaded() {
    SetDateTime(Duration ? 0.0 : Now());
    if (!Persists())
        return;
    try {
        hv::Registry reg;
        if (reg.OpenKeyReadOnly(FRegistryPath) && reg.ValueExists("DateTime"))
            SetDateTime(reg.ReadFloat("DateTime"));
    } catch (const std::exception &) {
    }
}
