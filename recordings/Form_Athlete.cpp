/*
 * Builds the athlete prompt of the heart-file imports and picks which athlete an import uses.
 * TfrmAthlete fills its list from the athletes table as a lookup. SelectAthlete loads that list,
 * preselects DefaultAthlete's choice through SelectDefaultAthlete and shows the dialog modally.
 * ImportAthlete uses a given default only when the table still holds it, and otherwise falls back
 * to that prompt.
 */
#include "recordings/Form_Athlete.h"

#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "platform/dataset/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void BuildImportPrompt(TfrmHVDialog *ADialog, const QString &AQuestion, const QString &AListName, QLabel *&ALabel,
                       THVComboBox *&AList, QCheckBox *&ADefault, const std::function<void()> &AOnDefault) {
    // Apply is both hidden and disabled, so it can be neither seen nor triggered.
    ADialog->btnApply->hide();
    ADialog->btnApply->setEnabled(false);
    QWidget *client = ADialog->ClientArea();
    auto *layout = new QVBoxLayout(client);
    ALabel = new QLabel(AQuestion, client);
    AList = new THVComboBox(client);
    AList->setObjectName(AListName);
    AList->setEditable(false);
    AList->DontLoadItems = true;
    ADefault = new QCheckBox(QStringLiteral("Default"), client);
    ADefault->setObjectName(QStringLiteral("chkDefault"));
    QObject::connect(ADefault, &QCheckBox::clicked, ADialog, [AOnDefault] { AOnDefault(); });
    layout->addWidget(ALabel);
    layout->addWidget(AList);
    layout->addWidget(ADefault);
    layout->addStretch(1);
    // One list and a box: the dialog is no taller than they and its buttons need.
    ADialog->resize(ADialog->width(), ADialog->minimumSizeHint().height());
}

TfrmAthlete::TfrmAthlete(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmAthlete")) {
    setWindowTitle(QStringLiteral("Athlete"));
    BuildImportPrompt(this, QStringLiteral("Who are the heart rate monitor files for?"), QStringLiteral("cbxPerson"),
                      lblPerson, cbxPerson, chkDefault, [this] { chkDefaultClick(); });
    cbxPerson->Lookup = true;
    // Without the data module the list has no lookup table.
    cbxPerson->LookupDataSet = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
    cbxPerson->LookupField = QStringLiteral("Name");
}

void TfrmAthlete::chkDefaultClick() {
    if (chkDefault->isChecked())
        Options.HRAthlete = cbxPerson->currentText();
}

QString DefaultAthlete(const QStringList &ANames) {
    // The stored default must match an entry exactly; blank names never count as the only athlete.
    if (!Options.HRAthlete.trimmed().isEmpty() && ANames.contains(Options.HRAthlete))
        return Options.HRAthlete;
    QStringList athletes;
    for (const QString &name : ANames)
        if (!name.trimmed().isEmpty())
            athletes << name;
    return athletes.size() == 1 ? athletes.first() : QString();
}

void SelectDefaultAthlete(QComboBox *AList, int AFirst) {
    if (!AList)
        return;
    QStringList names;
    for (int i = qMax(AFirst, 0); i < AList->count(); ++i)
        names << AList->itemText(i);
    const QString athlete = DefaultAthlete(names);
    if (athlete.isEmpty())
        return;
    // The match's index among the names is shifted back by the skipped leading entries: with
    // AFirst 1 and the match at 0, index 1 is selected.
    AList->setCurrentIndex(qMax(AFirst, 0) + int(names.indexOf(athlete)));
}

QString SelectAthlete() {
    auto *form = new TfrmAthlete;
    form->cbxPerson->LoadLookupItems();
    SelectDefaultAthlete(form->cbxPerson);
    const bool chosen = form->ShowModal() == mrOk;
    const QString name = chosen ? form->cbxPerson->currentText() : QString();
    // The name is read before the form is deleted.
    delete form;
    return name;
}

QString ImportAthlete(const QString &ADefault) {
    hv::DataSet *table = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
    if (!ADefault.trimmed().isEmpty() && table && table->Active()) {
        hv::DataSet athletes;
        // The search runs on a cloned cursor rather than on the table itself, and only while the
        // table is active.
        athletes.CloneCursor(*table, true);
        if (athletes.Locate(QStringLiteral("Name"), ADefault))
            return ADefault;
    }
    return SelectAthlete();
}
