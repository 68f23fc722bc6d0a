#include "recordings/Form_SportSelect.h"

#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSportSelect::TfrmSportSelect(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmSportSelect")) {
    setWindowTitle(QStringLiteral("Sport"));
    btnApply->hide();
    btnApply->setEnabled(false);
    auto *layout = new QVBoxLayout(ClientArea());
    lblSport = new QLabel(QStringLiteral("Please select a sport for this exercise."), ClientArea());
    cbxSport = new THVComboBox(ClientArea());
    cbxSport->setObjectName(QStringLiteral("cbxSport"));
    cbxSport->setEditable(false);
    cbxSport->setMaxVisibleItems(20);
    // Sorted: filled here once, not reloaded in the table's order when the list opens.
    cbxSport->DontLoadItems = true;
    cbxSport->LookupDataSet = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
    cbxSport->LookupField = QStringLiteral("Sport");
    chkDefault = new QCheckBox(QStringLiteral("Default"), ClientArea());
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    connect(chkDefault, &QCheckBox::clicked, this, [this] { chkDefaultClick(); });
    layout->addWidget(lblSport);
    layout->addWidget(cbxSport);
    layout->addWidget(chkDefault);
    layout->addStretch(1);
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
