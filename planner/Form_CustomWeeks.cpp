/*
 * Asks for the number of weeks the calendar shows, from 1 to 53. GetCustomWeeks builds the dialog
 * and fills its spin edit with the current count. It returns the edited value only if
 * RunDialogOnce calls its callback, and otherwise returns the count it was given. The spin edit
 * adds Page Up and Page Down steps, and the dialog centres itself over the main window when shown.
 */
#include "planner/Form_CustomWeeks.h"

#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "mainwindow/Form_Main.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Page Up adds LargeStep and Page Down takes it away. The event is accepted so the base edit does
// not also handle it.
void TWeeksSpinEdit::keyPressEvent(QKeyEvent *AEvent) {
    if (AEvent->key() == Qt::Key_PageUp || AEvent->key() == Qt::Key_PageDown) {
        stepBy(AEvent->key() == Qt::Key_PageUp ? LargeStep : -LargeStep);
        AEvent->accept();
        return;
    }
    // Every other key keeps the base edit's behaviour.
    hv::WholeNumberEdit::keyPressEvent(AEvent);
}

TfrmCustomWeeks::TfrmCustomWeeks(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmCustomWeeks")) {
    setWindowTitle(QStringLiteral("Weeks"));
    btnApply->hide();
    btnApply->setEnabled(false);
    lblWeeks = new QLabel(QStringLiteral("Enter number of weeks to display in Calendar (1 to 53)"), ClientArea());
    lblWeeks->setObjectName(QStringLiteral("lblWeeks"));
    edtWeeks = new TWeeksSpinEdit(ClientArea());
    edtWeeks->setObjectName(QStringLiteral("edtWeeks"));
    // The range is set before GetCustomWeeks calls setValue, so a count outside 1 to 53 is pulled
    // into range.
    edtWeeks->setRange(1, 53);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(lblWeeks);
    layout->addWidget(edtWeeks);
    layout->addStretch(1);
    resize(340, 120);
}

int TfrmCustomWeeks::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TfrmCustomWeeks::FormShow() {
    TfrmHVDialog::FormShow();
    // Moves by the main frame's centre minus this dialog's own centre, so both centres meet. This
    // is skipped when the main window is hidden.
    if (frmMain && frmMain->isVisible())
        move(frmMain->frameGeometry().center() - rect().center());
}

int GetCustomWeeks(int AWeeks) {
    int weeks = AWeeks;
    auto *form = new TfrmCustomWeeks;
    form->edtWeeks->setValue(AWeeks);
    // weeks keeps AWeeks unless the callback runs and copies the spin edit's value out of the
    // form.
    RunDialogOnce<TfrmCustomWeeks>(form, [&weeks](TfrmCustomWeeks &AForm) { weeks = AForm.edtWeeks->value(); });
    return weeks;
}
