/*
 * Specialises the shared zone-limits dialog for power: six editable upper limits plus a read-only
 * "Maximal" row whose lower bound follows zone 1's upper limit. Editing that first limit refreshes
 * the row, and a suggestion from the average watts of a 20-minute ride replaces all six limits.
 * AddPowerZones and EditPowerZones build the form and run it once. On OK they copy back its date,
 * sport and limits, and report the fixed ceiling as AMax.
 */
#include "dialogs/Form_PowerZones.h"

#include "dialogs/Form_PowerZoneSuggestion.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVMainForm_Options.h"

#include <QPushButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The six defaults are what SuggestedPowerZones gives for 250 watts, each cut to a whole watt:
// 125% of 250 is 312.5, which gives 312, and 55% is 137.5, which gives 137. The last two ranges
// start at 1, not 0.
TfrmPowerZones::TfrmPowerZones()
    : TfrmZoneLimits(QStringLiteral("frmPowerZones"), QStringLiteral("Power Training Zones"), 1,
                     {"Power", "VO2 Max", "Threshold", "Tempo", "Endurance", "Recovery"},
                     {{0, 2500}, {0, 2500}, {0, 2500}, {0, 2500}, {1, 2500}, {1, 2500}},
                     {312, 300, 262, 225, 187, 137}) {
    lblZone0 = new QLabel(QStringLiteral("Maximal"), ClientArea());
    lblZone0->setObjectName(QStringLiteral("lblZone0"));
    // "313+" is the default zone 1 limit of 312 plus one. ShowZone0 keeps this text in step after
    // that.
    edtZone0Low = new QLineEdit(QStringLiteral("313+"), ClientArea());
    edtZone0Low->setObjectName(QStringLiteral("edtZone0Low"));
    edtZone0Low->setReadOnly(true);
    edtZone0Low->setFocusPolicy(Qt::NoFocus);
    ZoneGrid()->addWidget(lblZone0, 0, 0);
    ZoneGrid()->addWidget(edtZone0Low, 0, 1);
}

// edtHigh[0] holds zone 1's upper limit, so a limit of 300 shows "301+".
void TfrmPowerZones::ShowZone0() { edtZone0Low->setText(QString::number(edtHigh[0]->value() + 1) + QLatin1Char('+')); }

// The base class stores the limits first. The null check skips the refresh while the Maximal row
// has not been built yet.
void TfrmPowerZones::SetUpperLimits(const std::vector<int> &AUpper) {
    TfrmZoneLimits::SetUpperLimits(AUpper);
    if (edtZone0Low)
        ShowZone0();
}

// While the limits are being loaded, the base handling is skipped as well, not just the Maximal
// row.
void TfrmPowerZones::UpperLimitChanged(int AIndex) {
    if (FLoading)
        return;
    if (AIndex == 0)
        ShowZone0();
    TfrmZoneLimits::UpperLimitChanged(AIndex);
}

// The base show runs first so that the names from Options replace the built-in ones. The bounds
// are then applied last.
void TfrmPowerZones::FormShow() {
    TfrmZoneLimits::FormShow();
    lblZone0->setText(Options.PZone0Name);
    SetZoneNames({Options.PZone1Name, Options.PZone2Name, Options.PZone3Name, Options.PZone4Name, Options.PZone5Name,
                  Options.PZone6Name});
    ApplyBounds();
}

// On Cancel, AUpper is left unchanged. FZone0 receives the ceiling but is not among the six limits
// passed on.
bool TfrmPowerZones::Suggest(std::vector<int> &AUpper) {
    if (!SuggestPowerZones(FZone0, FZone1, FZone2, FZone3, FZone4, FZone5, FZone6))
        return false;
    AUpper = {FZone1, FZone2, FZone3, FZone4, FZone5, FZone6};
    return true;
}

namespace {

// The callback copies the form's limits by position into the pointers, so UpperLimits must hold at
// least as many values as AZones, which is six here.
bool RunPowerZones(TfrmPowerZones *AForm, TDateTime &ADate, QString &ASport, int &AMax, const QList<int *> &AZones) {
    return RunDialogOnce<TfrmPowerZones>(AForm, [&](TfrmPowerZones &AShown) {
        ADate = AShown.EffectiveDate();
        ASport = AShown.Sport();
        AMax = PowerZoneCeiling;
        const std::vector<int> upper = AShown.UpperLimits();
        for (int i = 0; i < AZones.size(); ++i)
            *AZones[i] = upper[size_t(i)];
    });
}

} // namespace

bool AddPowerZones(TDateTime &ADate, QString &ASport, int &AMax, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                   int &AZone5, int &AZone6) {
    // The outputs are reset before the dialog opens, so a cancelled Add leaves today's date, an
    // empty sport and zeros.
    ADate = Date();
    ASport.clear();
    AMax = AZone1 = AZone2 = AZone3 = AZone4 = AZone5 = AZone6 = 0;
    return RunPowerZones(new TfrmPowerZones, ADate, ASport, AMax, {&AZone1, &AZone2, &AZone3, &AZone4, &AZone5, &AZone6});
}

bool EditPowerZones(TDateTime &ADate, QString &ASport, int &AMax, int &AZone1, int &AZone2, int &AZone3, int &AZone4,
                    int &AZone5, int &AZone6) {
    // The form is filled from the arguments before it is shown. On Cancel the arguments keep their
    // values.
    auto *form = new TfrmPowerZones;
    form->SetSport(ASport);
    form->SetEffectiveDate(ADate);
    form->SetUpperLimits({AZone1, AZone2, AZone3, AZone4, AZone5, AZone6});
    return RunPowerZones(form, ADate, ASport, AMax, {&AZone1, &AZone2, &AZone3, &AZone4, &AZone5, &AZone6});
}
