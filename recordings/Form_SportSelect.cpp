#include "recordings/Form_SportSelect.h"
#include "recordings/Form_Athlete.h"

#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"

#include <QCheckBox>

TfrmSportSelect::TfrmSportSelect(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmSportSelect")) {
    setWindowTitle(QStringLiteral("Sport"));
    BuildImportPrompt(this, QStringLiteral("Please select a sport for this exercise."), QStringLiteral("cbxSport"),
                      lblSport, cbxSport, chkDefault, [this] { chkDefaultClick(); });
    cbxSport->setMaxVisibleItems(20);
    // Sorted: filled once when shown, not reloaded in the table's order when the list opens.
    cbxSport->LookupDataSet = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
    cbxSport->LookupField = QStringLiteral("Sport");
}

void TfrmSportSelect::chkDefaultClick() {
    if (chkDefault->isChecked())
        Options.HRSport = cbxSport->currentText();
}

QString SelectSport(const QString &ACaption) {
    if (!Options.HRSport.trimmed().isEmpty())
        return Options.HRSport;
    auto *form = new TfrmSportSelect;
    form->setWindowTitle(ACaption);
    form->cbxSport->LoadLookupItems();
    form->cbxSport->model()->sort(0);
    const bool chosen = form->ShowModal() == mrOk;
    const QString sport = chosen ? form->cbxSport->currentText() : QString();
    delete form;
    return sport;
}
