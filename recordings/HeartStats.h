#pragma once
// The "Zoom Info" popup: minimum, average and maximum of heart rate, speed, cadence,
// altitude and power over the part of a recording the workout chart shows, the altitude
// climbed in it, and its start, end and duration. The chart computes the figures; the popup
// only shows them. One instance (frmHeartStats) serves every chart; closing it hides it.

#include "foundation/HVInfoForm.h"

class QLabel;

class TfrmHeartStats : public TfrmHVInfo {
    Q_OBJECT
public:
    explicit TfrmHeartStats(QWidget *AOwner = nullptr);
    ~TfrmHeartStats() override;

    QLabel *HVLabel1 = nullptr, *HVLabel2 = nullptr, *HVLabel3 = nullptr, *HVLabel4 = nullptr, *HVLabel5 = nullptr;
    QLabel *HVLabel22 = nullptr, *HVLabel23 = nullptr, *HVLabel24 = nullptr, *HVLabel25 = nullptr;
    QLabel *lblHeartMin = nullptr, *lblHeartAvg = nullptr, *lblHeartMax = nullptr;
    QLabel *lblSpeedMin = nullptr, *lblSpeedAvg = nullptr, *lblSpeedMax = nullptr;
    QLabel *lblCadenceMin = nullptr, *lblCadenceAvg = nullptr, *lblCadenceMax = nullptr;
    QLabel *lblAltitudeMin = nullptr, *lblAltitudeAvg = nullptr, *lblAltitudeMax = nullptr, *lblAltitudeClimbed = nullptr;
    QLabel *lblPowerMin = nullptr, *lblPowerAvg = nullptr, *lblPowerMax = nullptr;

    // Shown without making it modal (fading in with the Fade option); nothing when visible.
    void ShowStats();
    void FormClose(TCloseAction &AAction) override;

protected:
    void FormCreate() override;
};

// Shows a floating window (the popup, the lap window) without making it modal, fading it in
// with the Fade option; nothing when it is visible already.
void ShowFloating(TfrmHVInfo &AWindow);

// The one popup, made by the main window; null until then.
extern TfrmHeartStats *frmHeartStats;
