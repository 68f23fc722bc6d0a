#pragma once
// The exercise type editor and its entry procedures. The heart-rate and power limits are
// kept in the table for later use: their pages are hidden and disabled.

#include "dialogs/HVRowDialog.h"

class QSpinBox;

class TfrmType : public TfrmHVItemDialog {
    Q_OBJECT
public:
    explicit TfrmType(hv::DataSet *ATable);
    QLineEdit *edtType = nullptr;  // "Exercise Type", focused when shown
    QWidget *tabHeart = nullptr, *tabPower = nullptr;
    QSpinBox *spnHRLower = nullptr, *spnHRUpper = nullptr, *spnPowerLower = nullptr, *spnPowerUpper = nullptr;

    void LoadRow() override;
};

// Entry procedures on the data module's exercise types table. AddType returns the type's
// name when the editor was closed with OK and a name; an unnamed type is not stored.
QString AddType();
void EditType();
void DeleteType();
