#pragma once
// The athlete prompt of the heart-file imports: whose files are these? Its "Default" box
// makes the choice the default athlete of later imports (option HRAthlete).

#include "foundation/HVDialogForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class THVComboBox;

class TfrmAthlete : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmAthlete(QWidget *AOwner = nullptr);

    QLabel *lblPerson = nullptr;
    THVComboBox *cbxPerson = nullptr;   // every athlete of the athletes table
    QCheckBox *chkDefault = nullptr;

    // Ticking the box stores the athlete shown at that moment as HRAthlete; unticking
    // changes nothing.
    void chkDefaultClick();
};

// The controls both import prompts share: the question, a drop-down list and "Default" (the
// dialog's Apply button hidden). AOnDefault runs when the box is clicked.
void BuildImportPrompt(TfrmHVDialog *ADialog, const QString &AQuestion, const QString &AListName, QLabel *&ALabel,
                       THVComboBox *&AList, QCheckBox *&ADefault, const std::function<void()> &AOnDefault);

// The chosen athlete's name; "" when the user cancels. Does not consult HRAthlete.
QString SelectAthlete();

// The athlete of an import: ADefault (the stored default, or the one the caller has chosen)
// when it names an athlete of the athletes table, else SelectAthlete. A default whose athlete
// is gone counts as none, so no exercise is stored under a name the diary no longer has.
QString ImportAthlete(const QString &ADefault);

// The athlete every question for one athlete starts with: the default athlete of the imports
// (HRAthlete) when it is among ANames, else the only athlete; "" when neither holds.
QString DefaultAthlete(const QStringList &ANames);
// Selects DefaultAthlete of AList's entries from AFirst on (an "add" entry before them is no
// athlete); the list is left as it is when there is none.
void SelectDefaultAthlete(QComboBox *AList, int AFirst = 0);
