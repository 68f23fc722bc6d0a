#pragma once
// Suggested power zones from the average watts of a 20-minute ride.

#include "foundation/HVDialogForm.h"

#include <array>

class QSpinBox;

// The ceiling 2500, then the upper limits of zones 1 to 6: 125, 120, 105, 90, 75 and 55 per
// cent of the watts, each cut down to a whole watt.
std::array<int, 7> SuggestedPowerZones(int AWatts);

class TfrmPowerZoneSuggestion : public TfrmHVDialog {
    Q_OBJECT
public:
    TfrmPowerZoneSuggestion();
    QSpinBox *edtWatts = nullptr;  // "Average watts from 20 minute ride:"
    int ShowModal() override;
};

// The suggestion dialog; on OK the ceiling and the six upper limits (zone 1 first), else zeros.
bool SuggestPowerZones(int &AMax, int &AZone1, int &AZone2, int &AZone3, int &AZone4, int &AZone5, int &AZone6);
