#pragma once
// The athlete prompt of the heart-file imports: whose files are these? Its "Default" box
// makes the choice the default athlete of later imports (option HRAthlete).

#include "foundation/HVDialogForm.h"

#include <functional>

class QCheckBox;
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
