#include "dialogs/Form_Event.h"

#include "foundation/HVDataModule.h"

TfrmEvent::TfrmEvent(hv::DataSet *ATable)
    : TfrmHVItemDialog(ATable, QStringLiteral("frmEvent"), QStringLiteral("Event"), QStringLiteral("Event"),
                       QStringLiteral("Event")) {
    edtEvent = edtName;
}

QString AddEvent() {
    return RunRowEditor(dmHalvoran ? dmHalvoran->cdsEvents : nullptr, true,
                        [](hv::DataSet *ATable) { return new TfrmEvent(ATable); });
}

void EditEvent() {
    RunRowEditor(dmHalvoran ? dmHalvoran->cdsEvents : nullptr, false,
                 [](hv::DataSet *ATable) { return new TfrmEvent(ATable); });
}

void DeleteEvent() { DeleteCurrentRow(dmHalvoran ? dmHalvoran->cdsEvents : nullptr); }
