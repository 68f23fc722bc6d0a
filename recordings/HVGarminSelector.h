#pragma once
// TfrmHVGarminSelector ("Garmin Exercises"): the sessions of a Garmin history, new ones
// marked and ticked, so the user chooses which to import and may change their sport.

#include "foundation/HVDialogForm.h"
#include "recordings/HVGarminHistory.h"

#include <QStringList>
#include <vector>

class QCheckBox;
class QLabel;
class QTableWidget;

class TfrmHVGarminSelector : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVGarminSelector(QWidget *AOwner = nullptr);

    QLabel *lblSelect = nullptr;        // "Select one or more exercises"
    QTableWidget *grdGarmin = nullptr;  // one row per session
    QCheckBox *chkSelect = nullptr;     // "Select/Deselect All"

    // The column order of the grid.
    enum TColumn { colNew, colSelected, colDateTime, colSport, colDuration, colDistance };

    // The sessions shown; the user's choices (ticks and sports) are read back by Choices.
    void SetSessions(const std::vector<TGarminSession> &ASessions);
    void Choices(std::vector<TGarminSession> &ASessions) const;
    // The sports the Sport column offers: the sports table's, in table order.
    QStringList Sports() const { return FSports; }

    void FormCreate();
    void FormShow() override;
    void chkSelectClick();
    void FormCloseQuery(bool &ACanClose) override;

private:
    void SyncSelectAll();   // ticked exactly while every row is
    QStringList FSports;
};
