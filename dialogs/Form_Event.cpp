/*
 * Event editor built on the generic item dialog, plus the add, edit and delete procedures for the
 * data module's events table.
 */
#include "dialogs/Form_Event.h"

#include "foundation/HVDataModule.h"


TfrmEvent::TfrmEvent(hv::DataSet *ATable)
    : TfrmHVItemDialog(ATable, QStringLiteral("frmEvent"), QStringLiteral("Event"), QStringLiteral("Event"),
                       QStringLiteral("Event")) {
    // edtEvent is the base dialog's name field under this name.
    edtEvent = edtName;
}

QString AddEvent() { return RunRowEditorOf<TfrmEvent>(DataModuleTable(&TdmHalvoran::cdsEvents), true); }

void EditEvent() { RunRowEditorOf<TfrmEvent>(DataModuleTable(&TdmHalvoran::cdsEvents), false); }

void DeleteEvent() { DeleteCurrentRow(DataModuleTable(&TdmHalvoran::cdsEvents)); }
