/*
 * Turns a rider's average watts from a 20-minute ride into a power ceiling and six zone limits.
 * TfrmPowerZoneSuggestion is a dialog whose only input is that figure, held between 0 and 2500 and
 * starting at 250, with its Apply button hidden. SuggestPowerZones zeroes its seven outputs, then
 * runs the dialog through RunDialogOnce with a callback that fills them, in order, from
 * SuggestedPowerZones.
 */
#include "dialogs/Form_PowerZoneSuggestion.h"

#include "dialogs/Form_PowerZones.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "platform/ui/NumberEdit.h"

#include <QPushButton>
#include <QFormLayout>
#include <QSpinBox>

// Returns the ceiling followed by 125, 120, 105, 90, 75 and 55 per cent of AWatts, truncated; 250
// W gives 312, 300, 262, 225, 187 and 137. The qint64 product keeps large inputs from overflowing
// int.
std::array<int, 7> SuggestedPowerZones(int AWatts) {
    // Whole per cents in integers: the cut never depends on how a factor rounds in binary.
    auto part = [AWatts](int APercent) { return int(qint64(AWatts) * APercent / 100); };
    return {PowerZoneCeiling, part(125), part(120), part(105), part(90), part(75), part(55)};
}

TfrmPowerZoneSuggestion::TfrmPowerZoneSuggestion() : TfrmHVDialog(nullptr, QStringLiteral("frmPowerZoneSuggestion")) {
    setWindowTitle(QStringLiteral("Suggest Power Training Zones"));
    btnApply->hide();
    edtWatts = new hv::WholeNumberEdit(ClientArea());
    edtWatts->setObjectName(QStringLiteral("edtWatts"));
    edtWatts->setRange(0, 2500);
    edtWatts->setValue(250);
    auto *layout = new QFormLayout(ClientArea());
    layout->addRow(QStringLiteral("Average watts from 20 minute ride:"), edtWatts);
    resize(340, 140);
}

int TfrmPowerZoneSuggestion::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

bool SuggestPowerZones(int &AMax, int &AZone1, int &AZone2, int &AZone3, int &AZone4, int &AZone5, int &AZone6) {
    // All seven outputs are zeroed first, so they read 0 whenever the callback does not run; the
    // result is whatever RunDialogOnce returns.
    AMax = AZone1 = AZone2 = AZone3 = AZone4 = AZone5 = AZone6 = 0;
    return RunDialogOnce<TfrmPowerZoneSuggestion>(new TfrmPowerZoneSuggestion, [&](TfrmPowerZoneSuggestion &AForm) {
        const std::array<int, 7> zones = SuggestedPowerZones(AForm.edtWatts->value());
        int *outputs[] = {&AMax, &AZone1, &AZone2, &AZone3, &AZone4, &AZone5, &AZone6};
        for (size_t i = 0; i < zones.size(); ++i)
            *outputs[i] = zones[i];
    });
}
