/*
 * Builds the dialog that asks how a training programme is applied: how many repetitions, how many
 * weeks between their starts, and whether existing exercises are replaced. The caller reads
 * edtWeeks, edtGap and chkClear after ShowModal. The dialog itself only lays them out and warns
 * when replacement is switched on.
 */
#include "planner/Form_MaintainProgramme.h"

#include "foundation/HVModalRunner.h"
#include "platform/ui/NumberEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

TfrmMaintainProgramme::TfrmMaintainProgramme(QWidget *AOwner)
    : TfrmHVDialog(AOwner, QStringLiteral("frmMaintainProgramme")) {
    setWindowTitle(QStringLiteral("Training Programme"));
    btnApply->hide();
    btnApply->setEnabled(false);
    // Both edits are built the same way, with a range of 1 to 52 and a starting value of 1, so a
    // fresh dialog means one application with a one-week gap.
    auto spin = [this](const char *AName) {
        auto *edit = new hv::WholeNumberEdit(ClientArea());
        edit->setObjectName(QString::fromLatin1(AName));
        edit->setRange(1, 52);
        edit->setValue(1);
        return edit;
    };
    edtWeeks = spin("edtWeeks");
    edtGap = spin("edtGap");
    chkClear = new QCheckBox(QStringLiteral("Replace existing exercises "), ClientArea());
    chkClear->setObjectName(QStringLiteral("chkClear"));
    chkClear->setToolTip(QStringLiteral("Replace existing exercises"));
    chkClear->setStatusTip(QStringLiteral("Replace existing exercises for selected athletes "));
    // clicked fires only on a user click, not on a setChecked call from code. Setting the box in
    // code therefore gives no warning.
    connect(chkClear, &QCheckBox::clicked, this, &TfrmMaintainProgramme::chkClearClick);
    auto *layout = new QFormLayout(ClientArea());
    layout->addRow(QStringLiteral("Number of times to apply Training Programme"), edtWeeks);
    layout->addRow(QStringLiteral("Weeks between start of each repetition"), edtGap);
    // An empty label puts the check box in the field column, under the two edits.
    layout->addRow(QString(), chkClear);
    resize(400, 150);
}

void TfrmMaintainProgramme::chkClearClick(bool AChecked) {
    // The warning appears only when the box is ticked. Unticking is silent.
    if (AChecked)
        MessageDlg(QStringLiteral("Switching this option on will delete existing exercises for the\r\nselected athletes "
                                  "and the weeks covered by this programme."),
                   mtWarning, mbOK);
}

int TfrmMaintainProgramme::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}
