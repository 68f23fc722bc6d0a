#pragma once
// Suggested heart-rate zones: from the resting and maximum heart rates (the zones split the
// reserve above the resting rate at 90, 80, 70 and 60 per cent), from the maximum alone, or
// from the age (maximum 220 - age).

#include "foundation/HVDialogForm.h"

#include <array>

class QLabel;
class QRadioButton;
class QSpinBox;

enum THeartZoneMethod { hzmRestingAndMaximum, hzmMaximum, hzmAge };

// The upper limits of zones 1 to 5: the maximum, then the maximum less one, two, three and
// four tenths (whole beats, the tenth cut down) of the reserve or of the maximum.
std::array<int, 5> SuggestedHeartZones(THeartZoneMethod AMethod, int ARest, int AMax, int AAge);

// Keeps the resting rate at least 30 below the maximum: a changed resting rate raises the
// maximum, a changed maximum lowers the resting rate.
void KeepHeartRateGap(int &ARest, int &AMax, bool ARestChanged);

class TfrmHeartZoneSuggestion : public TfrmHVDialog {
    Q_OBJECT
public:
    TfrmHeartZoneSuggestion();

    QRadioButton *rbRestingAndMaximum = nullptr;
    QRadioButton *rbMaximum = nullptr;
    QRadioButton *rbAge = nullptr;
    QSpinBox *edtRest = nullptr;
    QSpinBox *edtMax = nullptr;
    QSpinBox *edtMaxOnly = nullptr;
    QSpinBox *edtAgeOnly = nullptr;

    THeartZoneMethod Method() const;
    std::array<int, 5> Suggestion() const;
    int ShowModal() override;

    // A radio button enables only its own labels and spins.
    void MethodClick();
    void edtRestChange();
    void edtMaxChange();

private:
    void KeepGap(bool ARestChanged);
    QList<QWidget *> FRestAndMax, FMaxOnly, FAgeOnly;
    bool FKeeping = false;
};

// The suggestion dialog; on OK the five upper limits (zone 1 first), else zeros.
bool SuggestHeartZones(int &AMax, int &AZone2, int &AZone3, int &AZone4, int &AZone5);
