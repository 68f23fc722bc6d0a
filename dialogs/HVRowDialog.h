#pragma once
// The record editors of the small reference tables (sports, events, exercise types): each
// edits the current row of its table, which its entry procedure has put into edit or
// insert state, on a page "General"; OK writes the controls into the row and posts it.

#include "foundation/HVDialogForm.h"

#include <functional>

class QFormLayout;
class QLineEdit;
class THVColourComboBox;
class THVHyperLink;
class THVDataSet;
class THVLinkMemo;
class TdmHalvoran;
namespace hv { class DataSet; }

class TfrmHVRowDialog : public TfrmHVDialog {
    Q_OBJECT
public:
    TfrmHVRowDialog(hv::DataSet *ATable, const QString &AName, const QString &ACaption);

    hv::DataSet *Table() const { return FTable; }
    THVPageControl *pgcMain = nullptr;
    QWidget *tabGeneral = nullptr;
    QFormLayout *GeneralLayout() const { return FGeneral; }

    // The current row into the controls, and back.
    virtual void LoadRow() = 0;
    virtual void SaveRow() = 0;
    // The name the entry procedure hands back.
    virtual QString ItemName() const = 0;

    // Writes the row and posts it; a row without a name is cancelled instead unless
    // FPostBlankName. A post the table refuses is shown and the dialog stays open.
    void btnOKClick() override;
    int ShowModal() override;

protected:
    bool FPostBlankName = false;

private:
    hv::DataSet *FTable;
    QFormLayout *FGeneral = nullptr;
};

// An editor with a name, a colour and a comment: events and exercise types.
class TfrmHVItemDialog : public TfrmHVRowDialog {
    Q_OBJECT
public:
    TfrmHVItemDialog(hv::DataSet *ATable, const QString &AName, const QString &ACaption, const QString &ANameField,
                     const QString &ANameLabel);

    QLineEdit *edtName = nullptr;
    THVColourComboBox *cbxColour = nullptr;
    THVLinkMemo *memComment = nullptr;  // the "Description" memo
    THVHyperLink *lblTip = nullptr;     // "[Tip...]"

    void LoadRow() override;
    void SaveRow() override;
    QString ItemName() const override;
    void FormShow() override;

private:
    QString FNameField;
};

// The body of the Add and Edit procedures: puts the table's current row into insert
// (AAppend) or edit state, shows the editor ACreate makes, and releases it; a row left
// in edit or insert state (Cancel, the close box, a failure) is cancelled. The editor's
// name when it was closed with OK, else "". Editing an empty table does nothing.
QString RunRowEditor(hv::DataSet *ATable, bool AAppend,
                     const std::function<TfrmHVRowDialog *(hv::DataSet *)> &ACreate);
// The same with a new editor of class TForm.
template <class TForm> QString RunRowEditorOf(hv::DataSet *ATable, bool AAppend) {
    return RunRowEditor(ATable, AAppend, [](hv::DataSet *ATable) { return new TForm(ATable); });
}
// Deletes the table's current row; nothing on an empty table.
void DeleteCurrentRow(hv::DataSet *ATable);
// A table of the data module; null while there is none.
THVDataSet *DataModuleTable(THVDataSet *TdmHalvoran::*ATable);
