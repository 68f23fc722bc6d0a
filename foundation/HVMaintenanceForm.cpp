/*
 * Registers the factory for entry editors and implements the base editor's entry operations, its
 * OK and Apply handling and its remembered detail records. When a new entry's dialog is shown, it
 * loads defaults from either the plain default path or a favourite's subkey: first through the
 * default check box, then into the detail data set. Detail records are saved as numbered subkeys
 * of AKey\Sets, one registry value per non-calculated field, and are loaded back in numeric order.
 * Both the load and the save disable the data set's controls and end in RestoreCursor, which
 * re-enables them and returns to the saved bookmark.
 */
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/registry/Registry.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TfrmHVMaintenanceClass &MaintenanceFormClass() {
    // A function-local static, so assigning through the returned reference replaces the factory
    // for every later CreateMaintenanceForm call.
    static TfrmHVMaintenanceClass cls = MaintenanceClassOf<TfrmHVMaintenance>();
    return cls;
}

TfrmHVMaintenance *CreateMaintenanceForm(QWidget *AOwner) {
    TfrmHVMaintenanceClass &cls = MaintenanceFormClass();
    // An empty function falls back to the base class.
    return cls ? cls(AOwner) : new TfrmHVMaintenance(AOwner);
}

TfrmHVMaintenance::TfrmHVMaintenance(QWidget *AOwner, const QString &AName) : TfrmHVDialog(AOwner, AName) {
    resize(338, 282);
    tabMaintenance = AddMaintenancePages(tabGeneral);

    chkSetAsDefault = new THVDefaultCheckBox(this);
    chkSetAsDefault->setObjectName("chkSetAsDefault");
    chkSetAsDefault->setToolTip(QStringLiteral("Set these values as the default"));
    chkSetAsDefault->setStatusTip(QStringLiteral("Click to make the current values the default values"));
    // Index 0 places the check box before the dialog's buttons in the row.
    ButtonRow()->insertWidget(0, chkSetAsDefault);
}

TfrmHVMaintenance::~TfrmHVMaintenance() = default;

// ---- entry operations -------------------------------------------------------------------

void TfrmHVMaintenance::NewHeartEntry() {
    // Only this operation sets FHeartEntry; the others leave it as it was.
    FHeartEntry = true;
    FEditMode = false;
    setWindowTitle(QStringLiteral("New Entry"));
    ClearEntry();
}

void TfrmHVMaintenance::NewEntry(const QString &AFavourite) {
    FEditMode = false;
    // FormShow uses the favourite's name to pick the key that the defaults come from.
    FFavourite = AFavourite;
    ClearEntry();
    ShowModal();
}

void TfrmHVMaintenance::NewDraggedEntry(const QString &, TDateTime, TDateTime, double) {}

void TfrmHVMaintenance::OpenEntry() {
    // Edit mode makes FormShow skip the defaults and makes SaveEntry receive true.
    FEditMode = true;
    LoadEntry();
    ShowModal();
}

void TfrmHVMaintenance::ImportHeartFiles(const QStringList &, int, bool, bool, const QString &, bool) {}

// ---- handlers ------------------------------------------------------------------------------

void TfrmHVMaintenance::btnOKClick() {
    // The base handler runs first; the entry is saved afterwards, and only while Apply is still
    // enabled.
    TfrmHVDialog::btnOKClick();
    if (btnApply->isEnabled())
        SaveEntry(FEditMode);
}

void TfrmHVMaintenance::btnApplyClick() {
    TfrmHVDialog::btnApplyClick();
    // An opened entry is done once applied; a new one stays open, also when its save made
    // it an edit of the row written.
    const bool opened = FEditMode;
    SaveEntry(FEditMode);
    if (opened)
        ClickButton(btnOK);
}

void TfrmHVMaintenance::FormShow() {
    TfrmHVDialog::FormShow();
    // An opened entry keeps the values LoadEntry gave it; defaults apply only to new entries.
    if (FEditMode)
        return;
    const QString key = Trim(FFavourite).isEmpty()
                            ? chkSetAsDefault->RegistryPath()
                            : chkSetAsDefault->FavouriteRegPath + "\\" + FFavourite;
    try {
        chkSetAsDefault->LoadDefaults(key);
    } catch (const std::exception &) {
        // A remembered value of the wrong kind: the dialog opens with what was restored.
    }
    // Runs even when LoadDefaults threw, so the sets are still restored.
    LoadDetailDefaults(FDetailDataSet, key);
}

// ---- remembered detail records -----------------------------------------------------------

namespace {

bool IsDateTimeField(hv::FieldType AType) {
    // These three types are kept in the registry as floats.
    return AType == hv::FieldType::DateTime || AType == hv::FieldType::Date || AType == hv::FieldType::Time;
}

// Subkey names in the order of their numbers (names that are no numbers last).
QStringList SortedSetNames(QStringList ANames) {
    // Names that parse as numbers come first, in numeric order; the rest follow in string order.
    // For example, {"10","x","9","2"} becomes "2","9","10","x". Stable sorting keeps ties in their
    // incoming order.
    std::stable_sort(ANames.begin(), ANames.end(), [](const QString &a, const QString &b) {
        bool okA = false, okB = false;
        const qlonglong na = a.toLongLong(&okA), nb = b.toLongLong(&okB);
        if (okA != okB)
            return okA;
        return okA ? na < nb : a < b;
    });
    return ANames;
}

void ReadFieldValue(hv::Registry &AReg, hv::Field *AField, const QString &AName) {
    // The field's own type picks the reader, so a value stored as a different type reaches the
    // field through that reader.
    const hv::FieldType t = AField->DataType();
    if (t == hv::FieldType::Integer)
        AField->SetAsInteger(AReg.ReadInteger(AName));
    else if (t == hv::FieldType::Float)
        AField->SetAsFloat(AReg.ReadFloat(AName));
    else if (t == hv::FieldType::Boolean)
        AField->SetAsBoolean(AReg.ReadBool(AName));
    else if (IsDateTimeField(t))
        AField->SetAsDateTime(AReg.ReadFloat(AName));
    else
        AField->SetAsString(AReg.ReadString(AName));
}

void WriteFieldValue(hv::Registry &AReg, const hv::Field *AField) {
    // The field name becomes the registry value name; LoadDetailDefaults later maps each value
    // name back through FieldByName.
    const QString name = AField->FieldName();
    const hv::FieldType t = AField->DataType();
    if (t == hv::FieldType::Integer)
        AReg.WriteInteger(name, AField->AsInteger());
    else if (t == hv::FieldType::Float)
        AReg.WriteFloat(name, AField->AsFloat());
    else if (t == hv::FieldType::Boolean)
        AReg.WriteBool(name, AField->AsBoolean());
    else if (IsDateTimeField(t))
        AReg.WriteFloat(name, AField->AsDateTime());
    else
        AReg.WriteString(name, AField->AsString());
}

// Drops a record left half-filled by a failed load (ADropPending), goes back to the
// bookmark and enables the controls again.
void RestoreCursor(hv::DataSet *ADataSet, hv::Bookmark AMark, bool ADropPending) {
    // Exceptions from Cancel or GotoBookmark are swallowed, so EnableControls always runs and
    // balances the earlier DisableControls.
    try {
        if (ADropPending && (ADataSet->State() == hv::DataSetState::Insert || ADataSet->State() == hv::DataSetState::Edit))
            ADataSet->Cancel();
        // -1 means no bookmark was taken.
        if (AMark >= 0 && ADataSet->BookmarkValid(AMark))
            ADataSet->GotoBookmark(AMark);
    } catch (const std::exception &) {
    }
    ADataSet->EnableControls();
}

} // namespace

void TfrmHVMaintenance::LoadDetailDefaults(hv::DataSet *ADataSet, const QString &AKey) {
    if (!ADataSet || !ADataSet->Active())
        return;
    hv::Bookmark mark = -1;
    bool disabled = false;
    try {
        // The current records are removed before the controls are disabled. If this throws,
        // disabled stays false and EnableControls is never called unbalanced.
        ADataSet->EmptyDataSet();
        ADataSet->DisableControls();
        disabled = true;
        mark = ADataSet->GetBookmark();
        hv::Registry reg;
        const QString setsKey = AKey + "\\Sets";
        // Opened with create set, so a missing Sets key is made empty rather than treated as
        // absent.
        if (!reg.OpenKey(setsKey, true)) {
            RestoreCursor(ADataSet, mark, true);
            return;
        }
        // By number, so that set 10 follows set 9.
        const QStringList names = SortedSetNames(reg.GetKeyNames());
        for (const QString &name : names) {
            hv::Registry set;
            // A subkey that cannot be opened yields no record.
            if (!set.OpenKey(setsKey + "\\" + name, true))
                continue;
            const QStringList values = set.GetValueNames();
            // Each opened subkey yields one appended record, even when it holds no values.
            ADataSet->Append();
            for (const QString &value : values) {
                hv::Field *field = ADataSet->FieldByName(value);
                if (field->IsCalculated())
                    continue;
                ReadFieldValue(set, field, value);
            }
            // Posting each record as it completes means a later exception leaves only the unposted
            // record pending, and RestoreCursor cancels it.
            ADataSet->Post();
        }
    } catch (const std::exception &) {
        // Ends the load; the records posted so far stay.
    }
    if (disabled)
        RestoreCursor(ADataSet, mark, true);
}

void TfrmHVMaintenance::SaveDetailDefaults(hv::DataSet *ADataSet, const QString &AKey) {
    if (!ADataSet || !ADataSet->Active())
        return;
    // Controls stay disabled while the cursor walks every record.
    ADataSet->DisableControls();
    const hv::Bookmark mark = ADataSet->GetBookmark();
    try {
        const QString setsKey = AKey + "\\Sets";
        int count = 0;
        ADataSet->First();
        while (!ADataSet->Eof()) {
            const QString key = setsKey + "\\" + QString::number(count);
            // A set written afresh keeps no value of an earlier save.
            RegDeleteKeyTree(key);
            hv::Registry reg;
            // If the key cannot be opened, count still advances, so set numbers always match
            // record positions.
            if (reg.OpenKey(key, true)) {
                for (int i = 0; i < ADataSet->FieldCount(); ++i) {
                    const hv::Field *field = ADataSet->Fields(i);
                    if (!field->IsCalculated())
                        WriteFieldValue(reg, field);
                }
                reg.CloseKey();
            }
            ++count;
            ADataSet->Next();
        }
        // Sets an earlier, longer save left behind are forgotten.
        for (const QString &name : RegGetKeyNames(setsKey)) {
            bool ok = false;
            const int n = name.toInt(&ok);
            if (!ok || n < 0 || n >= count || name != QString::number(n))
                RegDeleteKeyTree(setsKey + "\\" + name);
        }
    } catch (const std::exception &) {
    }
    // Saving never edits a record, so there is no pending record to drop.
    RestoreCursor(ADataSet, mark, false);
}
