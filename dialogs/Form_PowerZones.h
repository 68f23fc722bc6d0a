#pragma once
// The power zone set dialog: zones 0 ("Maximal", up to the fixed ceiling of 2500 watts, its
// lower limit shown as a number followed by "+") to 6, with a sport and an effective date.

#include "dialogs/Form_HeartZones.h"

class QLineEdit;

// The fixed ceiling of zone 0, stored as a power zone set's One.
constexpr int PowerZoneCeiling = 2500;

class TfrmPowerZones : public TfrmZoneLimits {
    Q_OBJECT
public:
    TfrmPowerZones();
    QLabel *lblZone0 = nullptr;        // "Maximal"
    QLineEdit *edtZone0Low = nullptr;  // read-only: zone 1's upper limit + 1, then "+"
    // The values a suggestion gave.
    int FZone0 = 0, FZone1 = 0, FZone2 = 0, FZone3 = 0, FZone4 = 0, FZone5 = 0, FZone6 = 0;

    void SetUpperLimits(const std::vector<int> &AUpper) override;
    void FormShow() override;

protected:
    void UpperLimitChanged(int AIndex) override;
    bool Suggest(std::vector<int> &AUpper) override;

private:
    void ShowZone0();
};

// A new power zone set: today, "(Unspecified)" and the design limits to start with. On OK
// the effective date, the sport, AMax = 2500 and the six upper limits (zone 1 first).
bool AddPowerZones(TDateTime &ADate, QString &ASport, int &AMax, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                   int &AZone5, int &AZone6);
// The dialog filled from the arguments (AMax is not shown); on OK they take the dialog's
// values with AMax = 2500, on Cancel they are left as they were.
bool EditPowerZones(TDateTime &ADate, QString &ASport, int &AMax, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                    int &AZone5, int &AZone6);
