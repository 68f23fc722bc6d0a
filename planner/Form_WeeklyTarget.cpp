#include "planner/Form_WeeklyTarget.h"

#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVSpinEdit.h"

#include <QFormLayout>
#include <QPushButton>

TfrmWeeklyTarget::TfrmWeeklyTarget(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmWeeklyTarget")) {
    setWindowTitle(QStringLiteral("Weekly Target"));
    btnApply->hide();
    btnApply->setEnabled(false);
    edtTarget = new THVSpinEdit(ClientArea());
    edtTarget->setObjectName(QStringLiteral("edtTarget"));
    edtTarget->setDecimals(2);
    edtTarget->setRange(0, 168);
    // Page Up and Page Down move by ten steps: a whole hour.
    edtTarget->setSingleStep(0.1);
    auto *layout = new QFormLayout(ClientArea());
    layout->addRow(QStringLiteral("Weekly Target Hours"), edtTarget);
    resize(260, 110);
}

int TfrmWeeklyTarget::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

double GetWeeklyTarget(double AValue) {
    double hours = -1;
    auto *form = new TfrmWeeklyTarget;
    form->edtTarget->setValue(AValue);
    // A target shown rounded and left as it was is answered as it was given.
    const double shown = form->edtTarget->value();
    RunDialogOnce<TfrmWeeklyTarget>(form, [&](TfrmWeeklyTarget &AForm) {
        hours = AForm.edtTarget->value() == shown ? AValue : AForm.edtTarget->value();
    });
    return hours;
}
