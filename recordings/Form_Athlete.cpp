#include "recordings/Form_Athlete.h"

#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAthlete::TfrmAthlete(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmAthlete")) {
    setWindowTitle(QStringLiteral("Athlete"));
    btnApply->hide();
    btnApply->setEnabled(false);
    auto *layout = new QVBoxLayout(ClientArea());
    lblPerson = new QLabel(QStringLiteral("Who are the heart rate monitor files for?"), ClientArea());
    cbxPerson = new THVComboBox(ClientArea());
    cbxPerson->setObjectName(QStringLiteral("cbxPerson"));
    cbxPerson->setEditable(false);
    cbxPerson->DontLoadItems = true;
    cbxPerson->Lookup = true;
    cbxPerson->LookupDataSet = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
    cbxPerson->LookupField = QStringLiteral("Name");
    chkDefault = new QCheckBox(QStringLiteral("Default"), ClientArea());
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    connect(chkDefault, &QCheckBox::clicked, this, [this] { chkDefaultClick(); });
    layout->addWidget(lblPerson);
    layout->addWidget(cbxPerson);
    layout->addWidget(chkDefault);
    layout->addStretch(1);
}

void TfrmAthlete::chkDefaultClick() {
    if (chkDefault->isChecked())
        Options.HRAthlete = cbxPerson->currentText();
}

QString SelectAthlete() {
    auto *form = new TfrmAthlete;
    form->cbxPerson->LoadLookupItems();
    const bool chosen = form->ShowModal() == mrOk;
    const QString name = chosen ? form->cbxPerson->currentText() : QString();
    delete form;
    return name;
}
