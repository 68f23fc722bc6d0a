/*
 * Edits one row of the exercise types table through the shared item dialog, whose name edit also
 * serves as edtType. Two extra pages hold the heart-rate and power limits; LimitsPage builds them
 * hidden and disabled, and LoadRow fills them after the base dialog's own fields.
 */
#include "dialogs/Form_Type.h"

#include "foundation/HVDataModule.h"

#include "foundation/HVPageControl.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/NumberEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// Builds a page with lower and upper edits, both limited to 0..AMaximum, and hands them out
// through ALower and AUpper. The page is added as a tab that is hidden and disabled, and the page
// itself is disabled too.
QWidget *LimitsPage(THVPageControl *APages, const QString &ACaption, int AMaximum, QSpinBox *&ALower,
                    QSpinBox *&AUpper) {
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    ALower = new hv::WholeNumberEdit(page);
    AUpper = new hv::WholeNumberEdit(page);
    for (QSpinBox *s : {ALower, AUpper})
        s->setRange(0, AMaximum);
    layout->addRow(QStringLiteral("Lower Limit"), ALower);
    layout->addRow(QStringLiteral("Upper Limit"), AUpper);
    layout->addRow(new QLabel(QStringLiteral("Reserved for future use"), page));
    const int index = APages->addTab(page, ACaption);
    APages->setTabVisible(index, false);
    APages->setTabEnabled(index, false);
    page->setEnabled(false);
    return page;
}

} // namespace

TfrmType::TfrmType(hv::DataSet *ATable)
    : TfrmHVItemDialog(ATable, QStringLiteral("frmType"), QStringLiteral("Exercise Type"), QStringLiteral("Type"),
                       QStringLiteral("Exercise Type")) {
    edtType = edtName;
    // Heart rates run from 0 to 255 and power from 0 to 2000; a stored value outside that range is
    // clamped by the spin box when shown.
    tabHeart = LimitsPage(pgcMain, QStringLiteral("Heart"), 255, spnHRLower, spnHRUpper);
    tabPower = LimitsPage(pgcMain, QStringLiteral("Power"), 2000, spnPowerLower, spnPowerUpper);
}

void TfrmType::LoadRow() {
    // The base dialog loads its own fields first.
    TfrmHVItemDialog::LoadRow();
    // Shown only; the pages cannot change them, so they are never written back.
    spnHRLower->setValue(Table()->FieldByName(QStringLiteral("HRLower"))->AsInteger());
    spnHRUpper->setValue(Table()->FieldByName(QStringLiteral("HRUpper"))->AsInteger());
    spnPowerLower->setValue(Table()->FieldByName(QStringLiteral("PowerLower"))->AsInteger());
    spnPowerUpper->setValue(Table()->FieldByName(QStringLiteral("PowerUpper"))->AsInteger());
}

QString AddType() { return RunRowEditorOf<TfrmType>(DataModuleTable(&TdmHalvoran::cdsTypes), true); }

void EditType() { RunRowEditorOf<TfrmType>(DataModuleTable(&TdmHalvoran::cdsTypes), false); }

void DeleteType() { DeleteCurrentRow(DataModuleTable(&TdmHalvoran::cdsTypes)); }
