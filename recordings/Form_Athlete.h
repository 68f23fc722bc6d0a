#pragma once
// The athlete prompt of the heart-file imports: whose files are these? Its "Default" box
// makes the choice the default athlete of later imports (option HRAthlete).

#include "foundation/HVDialogForm.h"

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

// The chosen athlete's name; "" when the user cancels. Does not consult HRAthlete.
QString SelectAthlete();
