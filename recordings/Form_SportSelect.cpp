/*
 * A modal prompt that asks which sport an imported exercise belongs to, and SelectSport, which
 * returns the stored default sport when the sports table still holds it and otherwise shows the
 * prompt. The constructor builds the label, list and "Default" box, binds the list to the sports
 * table and keeps OK disabled until a sport is picked. FormCloseQuery refuses an OK close without
 * one. SelectSport fills and sorts the list before showing the form, and reads the choice before
 * deleting it.
 */
#include "recordings/Form_SportSelect.h"
#include "recordings/Form_Athlete.h"

#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "platform/dataset/DataSet.h"

#include <QCheckBox>
#include <QPushButton>

TfrmSportSelect::TfrmSportSelect(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmSportSelect")) {
    setWindowTitle(QStringLiteral("Sport"));
    BuildImportPrompt(this, QStringLiteral("Please select a sport for this exercise."), QStringLiteral("cbxSport"),
                      lblSport, cbxSport, chkDefault, [this] { chkDefaultClick(); });
    cbxSport->setMaxVisibleItems(20);
    // Sorted: filled once when shown, not reloaded in the table's order when the list opens.
    cbxSport->LookupDataSet = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
    cbxSport->LookupField = QStringLiteral("Sport");
    // Nothing is chosen yet; cbxSportChange enables OK once the index points at an item with text.
    btnOK->setEnabled(false);
    connect(cbxSport, &QComboBox::currentIndexChanged, this, [this] { cbxSportChange(); });
}

// Unticking leaves HRSport as it is stored; only a tick writes it.
void TfrmSportSelect::chkDefaultClick() {
    if (chkDefault->isChecked())
        Options.HRSport = cbxSport->currentText();
}

bool TfrmSportSelect::SportChosen() const {
    // An item whose text is blank after trimming counts as no choice, just like index -1.
    return cbxSport->currentIndex() >= 0 && !cbxSport->currentText().trimmed().isEmpty();
}

void TfrmSportSelect::cbxSportChange() { btnOK->setEnabled(SportChosen()); }

void TfrmSportSelect::FormCloseQuery(bool &ACanClose) {
    TfrmHVDialog::FormCloseQuery(ACanClose);
    // Only an OK close is checked; a cancel always closes.
    if (ModalResult() == mrOk && !SportChosen())
        ACanClose = false;
}

QString SelectSport(const QString &ACaption) {
    // A default whose sport the sports table no longer holds counts as none: its distance
    // would have no unit.
    if (!Options.HRSport.trimmed().isEmpty()) {
        hv::DataSet *table = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
        // With no active table there is nothing to check the default against, so it is returned
        // unchecked.
        if (!table || !table->Active())
            return Options.HRSport;
        hv::DataSet sports;
        // The search runs on a cloned cursor rather than on the shared table itself.
        sports.CloneCursor(*table, true);
        if (sports.Locate(QStringLiteral("Sport"), Options.HRSport))
            return Options.HRSport;
    }
    auto *form = new TfrmSportSelect;
    form->setWindowTitle(ACaption);
    // The items are loaded and sorted here, once, before the form is shown.
    form->cbxSport->LoadLookupItems();
    form->cbxSport->model()->sort(0);
    const bool chosen = form->ShowModal() == mrOk;
    const QString sport = chosen ? form->cbxSport->currentText() : QString();
    delete form;
    return sport;
}
