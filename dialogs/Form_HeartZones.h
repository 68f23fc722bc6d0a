#pragma once
// The heart-rate zone set dialog, and what it shares with the power zone dialog: a sport,
// an effective date and one row per zone holding its lower limit (read-only), a "-" and its
// upper limit. A zone's lower limit is the next lower zone's upper limit + 1, the lowest
// zone starts at 0, and the upper limits are kept in order while they are typed.

#include "foundation/HVDialogForm.h"
#include "foundation/HVKeptValues.h"
#include "platform/core/HVCompat.h"

#include <QStringList>
#include <vector>

namespace hv {
class DateTimeEdit;
}
class QGridLayout;
class QLabel;
class QSpinBox;
class THVComboBox;

// The range an upper limit may take.
struct TZoneRange {
    int min = 0;
    int max = 0;
    bool operator==(const TZoneRange &AOther) const { return min == AOther.min && max == AOther.max; }
};

// The allowed range of each upper limit, zones from the top: at least its lower limit + 1
// (the next lower zone's upper limit + 2), at most the next higher zone's upper limit - 2,
// so every zone covers at least two values and none overlap. ADesign gives each zone's own
// range, which holds where no neighbour limits it (the top zone's maximum, the lowest
// zone's minimum).
std::vector<TZoneRange> ZoneUpperRanges(const std::vector<int> &AUpper, const std::vector<TZoneRange> &ADesign);

// The sport choices of the zone dialogs: "(Unspecified)", then the sports table's sports.
QStringList ZoneSportChoices();

// A date-only picker with a calendar, in the user's short date format.
hv::DateTimeEdit *NewDatePicker(QWidget *AParent, const QString &AName);
TDateTime PickedDate(const hv::DateTimeEdit *APicker);
// A date the picker cannot show becomes today.
void SetPickedDate(hv::DateTimeEdit *APicker, TDateTime ADate);

class TfrmZoneLimits : public TfrmHVDialog {
    Q_OBJECT
public:
    // AFirstZone: the number of the first zone with an upper limit (1); ADesign: the range
    // and ADesignUpper the design value of each upper limit, from the top.
    TfrmZoneLimits(const QString &AName, const QString &ACaption, int AFirstZone, const QStringList &ANames,
                   const std::vector<TZoneRange> &ADesign, const std::vector<int> &ADesignUpper);

    THVComboBox *cbxSport = nullptr;
    hv::DateTimeEdit *dtEffectiveDate = nullptr;  // the date only
    QPushButton *btnSuggest = nullptr;     // "Suggest..."
    QList<QLabel *> lblZones;              // the zone names, from the top
    QList<QSpinBox *> edtLow;              // read-only lower limits
    QList<QSpinBox *> edtHigh;             // upper limits

    // The sport and the date as given while the dialog shows them unchanged: a sport the
    // list lacks, a date's time of day.
    QString Sport() const;
    // Selects the sport entry of that text; none when there is no such entry.
    void SetSport(const QString &ASport);
    TDateTime EffectiveDate() const;
    void SetEffectiveDate(TDateTime ADate);
    std::vector<int> UpperLimits() const;
    // Sets every upper limit, each lower limit to the next upper limit + 1 (the lowest 0),
    // and re-applies the bounds.
    virtual void SetUpperLimits(const std::vector<int> &AUpper);
    // The ranges of ZoneUpperRanges onto the upper limits' spins.
    void ApplyBounds();
    // The zone labels from these names (from the top).
    void SetZoneNames(const QStringList &ANames);

    int ShowModal() override;
    void btnSuggestClick();

protected:
    // An upper limit was typed: the next higher zone's lower limit follows, then the bounds.
    virtual void UpperLimitChanged(int AIndex);
    // Asks for suggested limits, from the top; false when cancelled.
    virtual bool Suggest(std::vector<int> &AUpper) = 0;
    QGridLayout *ZoneGrid() const { return FZoneGrid; }
    bool FLoading = false;  // the controls are being filled: typed-value rules stay quiet

private:
    std::vector<TZoneRange> FDesign;
    QGridLayout *FZoneGrid = nullptr;
    THVKeptValues FGiven;
};

class TfrmHeartZones : public TfrmZoneLimits {
    Q_OBJECT
public:
    TfrmHeartZones();
    // The values a suggestion gave.
    int FZone1 = 0, FZone2 = 0, FZone3 = 0, FZone4 = 0, FZone5 = 0;
    void FormShow() override;

protected:
    bool Suggest(std::vector<int> &AUpper) override;
};

// A new heart-rate zone set: today, "(Unspecified)" and the design limits to start with.
// On OK the effective date, the sport and the five upper limits (zone 1 first).
bool AddHeartZones(TDateTime &ADate, QString &ASport, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                   int &AZone5);
// The dialog filled from the arguments; on OK they take the dialog's values, on Cancel
// they are left as they were.
bool EditHeartZones(TDateTime &ADate, QString &ASport, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                    int &AZone5);
