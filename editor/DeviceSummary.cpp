#include "editor/DeviceSummary.h"

#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities_Units.h"
#include "recordings/HVHeartChart.h"

#include <QAction>
#include <QTimeEdit>
#include <cmath>

TDateTime ZoneTimeOfShare(TDateTime ADuration, double APercent) {
    return (ADuration - std::floor(ADuration)) * APercent / 100.0;
}

namespace {

void setValue(THVSpinEdit *AEdit, const std::optional<double> &AValue) {
    if (AEdit && AValue)
        AEdit->setValue(*AValue);
}

void setValue(THVSpinEdit *AEdit, const std::optional<int> &AValue) {
    if (AEdit && AValue)
        AEdit->setValue(*AValue);
}

} // namespace

void ApplyDeviceSummary(TfrmMaintenance &AEditor, const TDeviceSummary &ASummary) {
    TfrmMaintenance &e = AEditor;
    if (ASummary.Date)
        e.dtDate->SetDateTime(std::floor(*ASummary.Date));
    if (ASummary.Time)
        e.dtTime->SetDateTime(*ASummary.Time - std::floor(*ASummary.Time));

    if (ASummary.Sport) {
        // Selected by its position in the list; a sport the list lacks leaves no selection.
        e.cbxSport->setCurrentIndex(e.cbxSport->findText(*ASummary.Sport));
    }
    if (ASummary.Duration)
        e.SetDuration(*ASummary.Duration);
    setValue(e.edtDistance, ASummary.Distance);
    setValue(e.edtAverage, ASummary.AverageSpeed);
    setValue(e.edtRollingAverage, ASummary.RollingSpeed);
    setValue(e.edtMaximum, ASummary.MaximumSpeed);
    setValue(e.edtMinHeart, ASummary.MinHeart);
    setValue(e.edtAverageHeart, ASummary.AverageHeart);
    setValue(e.edtMaxHeart, ASummary.MaxHeart);
    setValue(e.edtCadenceAvg, ASummary.AverageCadence);
    setValue(e.edtCadenceMax, ASummary.MaxCadence);
    setValue(e.edtAveragePower, ASummary.AveragePower);
    setValue(e.edtMaximumPower, ASummary.MaxPower);
    setValue(e.edtAltitudeAvg, ASummary.AverageAltitude);
    setValue(e.edtAltitudeMin, ASummary.MinAltitude);
    setValue(e.edtAltitudeMax, ASummary.MaxAltitude);
    setValue(e.edtAltitudeClimbed, ASummary.ClimbedAltitude);
    setValue(e.edtEnergy, ASummary.Energy);
    setValue(e.edtTemperature, ASummary.Temperature);
    setValue(e.edtPedalBalance, ASummary.PedalBalance);
    setValue(e.edtBalanceRight, ASummary.BalanceRight);
    if (!ASummary.Comment.isEmpty() && e.edtComments->toPlainText().trimmed().isEmpty())
        e.edtComments->setPlainText(ASummary.Comment);

    const TDateTime duration = e.Duration();
    for (int i = 0; i < 5; ++i) {
        e.edtZone[i]->setValue(ASummary.HeartZones[i]);
        SetTimeOfEdit(e.dtZone[i], ZoneTimeOfShare(duration, ASummary.HeartZones[i]));
    }
    if (ASummary.ExerciseZones) {
        const auto &z = *ASummary.ExerciseZones;
        e.edtBelowZone->setValue(z[0]);
        e.edtInZone->setValue(z[1]);
        e.edtAboveZone->setValue(z[2]);
        SetTimeOfEdit(e.dtZoneBelow, ZoneTimeOfShare(duration, z[0]));
        SetTimeOfEdit(e.dtZoneIn, ZoneTimeOfShare(duration, z[1]));
        SetTimeOfEdit(e.dtZoneAbove, ZoneTimeOfShare(duration, z[2]));
    } else {
        for (QTimeEdit *t : {e.dtZoneBelow, e.dtZoneIn, e.dtZoneAbove})
            SetTimeOfEdit(t, 0);
    }
    if (ASummary.PowerZones) {
        for (int i = 0; i < 7; ++i) {
            e.edtPZone[i]->setValue((*ASummary.PowerZones)[i]);
            SetTimeOfEdit(e.dtPZone[i], ZoneTimeOfShare(duration, (*ASummary.PowerZones)[i]));
        }
    }

    if (ASummary.CalculatePace && e.cbxSport->currentIndex() > 0) {
        double speed = 0, pace = 0;
        if (CalculateSpeedAndPace(dmHalvoran ? dmHalvoran->cdsSport : nullptr, e.cbxSport->currentText(), speed,
                                  duration, e.edtDistance->value(), pace)) {
            SetTimeOfEdit(e.dtPaceAvg, pace);
            if (ASummary.SetSpeedFromPace) {
                e.edtAverage->setValue(speed);
                if (e.dxmSameMaximum->isChecked())
                    e.edtMaximum->setValue(speed);
                if (e.dxmSameRollingAverage->isChecked())
                    e.edtRollingAverage->setValue(speed);
            }
        }
    }
}

void TakeChartZones(TDeviceSummary &ASummary, const THeartChart &AChart, bool APowerZones) {
    ASummary.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                           AChart.HeartZone5()};
    if (APowerZones)
        ASummary.PowerZones = std::array<double, 7>{AChart.PowerZone1(), AChart.PowerZone2(), AChart.PowerZone3(),
                                                    AChart.PowerZone4(), AChart.PowerZone5(), AChart.PowerZone6(),
                                                    AChart.PowerZone7()};
}
