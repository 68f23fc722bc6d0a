/*
 * Provides a base dialog that edits a table's current row, an editor with name, colour and comment
 * built on it, and the procedures that open such editors. RunRowEditor puts the row into insert or
 * edit state, has the editor load it, and runs the dialog once. A guard then cancels any row still
 * being edited. btnOKClick posts or cancels the row itself, so after a successful OK the guard
 * finds nothing left to cancel. The editor's name is returned only when it was closed with OK.
 */
#include "dialogs/HVRowDialog.h"

#include "dialogs/HVColourCombo.h"
#include "dialogs/HVDialogRun.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/HVButtons.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPageControl.h"
#include "platform/dataset/DataSet.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
bool Editing(const hv::DataSet *ATable) {
    // Only these two states hold a row that can be posted or cancelled.
    return ATable->State() == hv::DataSetState::Edit || ATable->State() == hv::DataSetState::Insert;
}
} // namespace

TfrmHVRowDialog::TfrmHVRowDialog(hv::DataSet *ATable, const QString &AName, const QString &ACaption)
    : TfrmHVDialog(nullptr, AName), FTable(ATable) {
    setWindowTitle(ACaption);
    btnApply->hide();
    pgcMain = AddMaintenancePages(tabGeneral);
    FGeneral = new QFormLayout(tabGeneral);
    resize(380, 330);
}

int TfrmHVRowDialog::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TfrmHVRowDialog::btnOKClick() {
    // Outside edit or insert state there is no row to write, so OK does nothing to the table.
    if (!Editing(FTable))
        return;
    try {
        // A blank name cancels the new or edited row instead of posting it, unless FPostBlankName
        // is set.
        if (FPostBlankName || !ItemName().isEmpty()) {
            SaveRow();
            FTable->Post();
        } else {
            FTable->Cancel();
        }
    } catch (const std::exception &E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        // Only std::exception is caught here; the row stays in edit state, so the user can correct
        // the fields and press OK to run SaveRow and Post again.
        SetModalResult(mrNone);
    }
}

TfrmHVItemDialog::TfrmHVItemDialog(hv::DataSet *ATable, const QString &AName, const QString &ACaption,
                                   const QString &ANameField, const QString &ANameLabel)
    : TfrmHVRowDialog(ATable, AName, ACaption), FNameField(ANameField) {
    edtName = new QLineEdit(tabGeneral);
    edtName->setObjectName(QStringLiteral("edt") + ANameField);
    // Names longer than 32 characters cannot be typed in.
    edtName->setMaxLength(32);
    cbxColour = new THVColourComboBox(tabGeneral);
    cbxColour->setObjectName(QStringLiteral("cbxColour"));
    memComment = new THVLinkMemo(tabGeneral);
    memComment->setObjectName(QStringLiteral("memComment"));
    lblTip = NewLinkTip(tabGeneral);
    GeneralLayout()->addRow(ANameLabel, edtName);
    GeneralLayout()->addRow(QStringLiteral("Colour"), cbxColour);
    GeneralLayout()->addRow(QStringLiteral("Comment"), memComment);
    GeneralLayout()->addRow(QString(), lblTip);
}

void TfrmHVItemDialog::LoadRow() {
    edtName->setText(Table()->FieldByName(FNameField)->AsString());
    cbxColour->LoadFromField(*Table()->FieldByName(QStringLiteral("Colour")));
    memComment->SetText(Table()->FieldByName(QStringLiteral("Description"))->AsString());
}

void TfrmHVItemDialog::SaveRow() {
    Table()->FieldByName(FNameField)->SetAsString(edtName->text());
    cbxColour->SaveToField(*Table()->FieldByName(QStringLiteral("Colour")));
    Table()->FieldByName(QStringLiteral("Description"))->SetAsString(memComment->Text());
}

QString TfrmHVItemDialog::ItemName() const { return edtName->text(); }

void TfrmHVItemDialog::FormShow() {
    TfrmHVRowDialog::FormShow();
    edtName->setFocus();
}

// Reads the given member of the data module through a pointer to member; null while dmHalvoran is
// null.
THVDataSet *DataModuleTable(THVDataSet *TdmHalvoran::*ATable) { return dmHalvoran ? dmHalvoran->*ATable : nullptr; }

QString RunRowEditor(hv::DataSet *ATable, bool AAppend,
                     const std::function<TfrmHVRowDialog *(hv::DataSet *)> &ACreate) {
    // A missing or inactive table gives "" without creating an editor.
    if (!ATable || !ATable->Active())
        return {};
    if (AAppend) {
        ATable->Append();
    } else {
        if (ATable->IsEmpty())
            return {};
        ATable->Edit();
    }
    // Whatever happens, the row leaves edit state.
    struct TCancel {
        hv::DataSet *table;
        ~TCancel() {
            if (Editing(table))
                table->Cancel();
        }
    } cancel{ATable};
    TfrmHVRowDialog *form = ACreate(ATable);
    form->LoadRow();
    QString name;
    // name is set only in the OK callback, so any other way of closing leaves it empty.
    RunDialogOnce<TfrmHVRowDialog>(form, [&name](TfrmHVRowDialog &AForm) { name = AForm.ItemName(); });
    return name;
}

void DeleteCurrentRow(hv::DataSet *ATable) {
    // An inactive or empty table is left alone.
    if (ATable && ATable->Active() && !ATable->IsEmpty())
        ATable->Delete();
}
