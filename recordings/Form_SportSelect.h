#pragma once
// The sport prompt of the converters whose files name no sport. Its "Default" box makes the
// choice the default sport of later imports (option HRSport), which then skips the prompt.

#include "foundation/HVDialogForm.h"

class QCheckBox;
class QLabel;
class THVComboBox;

class TfrmSportSelect : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmSportSelect(QWidget *AOwner = nullptr);

    QLabel *lblSport = nullptr;
    THVComboBox *cbxSport = nullptr;    // the sports table, sorted
    QCheckBox *chkDefault = nullptr;

    // Ticking the box stores the sport shown at that moment as HRSport.
    void chkDefaultClick();
    // Whether a sport of the list is chosen: OK takes nothing else, since the distance of
    // the recording is kept in the unit of its sport.
    bool SportChosen() const;
    void FormCloseQuery(bool &ACanClose) override;

private:
    void cbxSportChange();
};

// HRSport when it names a sport of the sports table (or when there is no table to ask);
// else the sport chosen in the prompt titled ACaption, or "" when the user cancels.
QString SelectSport(const QString &ACaption);
