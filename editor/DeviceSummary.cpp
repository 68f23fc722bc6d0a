/*
 * Copies a device chart's summary into the exercise editor's controls and skips every optional
 * value that is empty. It also supplies the small conversions that loaders use before they fill
 * the summary: rounding for the editor, metres into a sport's unit, zone times from shares, and
 * taking the chart's zone shares. ApplyDeviceSummary needs the editor's sport list to be loaded
 * already, because the sport is picked by its text. Its pace step reads the chosen sport together
 * with the duration and distance set earlier in the same call.
 */
#include "editor/DeviceSummary.h"

#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities_Units.h"
#include "editor/ExerciseCalculations.h"
#include "recordings/HVHeartChart.h"

#include <QAction>
#include "platform/ui/DateTimeEdit.h"
#include <cmath>

TDateTime ZoneTimeOfShare(TDateTime ADuration, double APercent) { return ZoneTime(APercent, ADuration); }

double RoundForEditor(double AValue, int ADecimals) {
    // The value is scaled, rounded and scaled back: 3.14159 with 2 decimals becomes 314.159,
    // rounds to 314 and gives 3.14.
    const double scale = std::pow(10.0, ADecimals);
    return double(RoundHalfUp(AValue * scale)) / scale;
}

double MetresInSportUnit(const QString &ASport, double AMetres) {
    QString unit;
    int points = 0;
    GetSportUnitAndPoints(ASport, unit, points, false);
    if (unit == QLatin1String("miles"))
        return RoundForEditor(AMetres / 1000 * 0.621371192, 2);
    if (unit == QLatin1String("km"))
        return RoundForEditor(AMetres / 1000, 2);
    if (unit == QLatin1String("yards"))
        return RoundForEditor(AMetres * 1.0936133, 2);
    return AMetres;
}

namespace {

// A missing control or an empty value leaves the field as it was.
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
    // The device comment goes only into a blank editor comment, and a comment of spaces alone
    // counts as blank, so text the user typed survives.
    if (!ASummary.Comment.isEmpty() && e.edtComments->toPlainText().trimmed().isEmpty())
        e.edtComments->setPlainText(ASummary.Comment);

    // The recording's own duration: the editor's time edit stops at the end of a day.
    const std::optional<TDateTime> duration = ASummary.Duration;
    // With Zones false, no zone edit or zone time is touched.
    if (ASummary.Zones) {
        // The five heart-zone shares go into their edits before SetZoneTimes turns them into
        // times.
        for (int i = 0; i < 5; ++i)
            e.edtZone[i]->setValue(ASummary.HeartZones[size_t(i)]);
        if (ASummary.ExerciseZones) {
            const auto &z = *ASummary.ExerciseZones;
            e.edtBelowZone->setValue(z[0]);
            e.edtInZone->setValue(z[1]);
            e.edtAboveZone->setValue(z[2]);
            e.SetZoneTimes(ASummary.HeartZones, z[0], z[1], z[2], duration);
        } else {
            // Without exercise-zone shares, the three times are set from 0 while the share edits
            // keep their values.
            e.SetZoneTimes(ASummary.HeartZones, 0, 0, 0, duration);
        }
        if (ASummary.PowerZones) {
            for (int i = 0; i < 7; ++i)
                e.edtPZone[i]->setValue((*ASummary.PowerZones)[size_t(i)]);
            e.SetPowerZoneTimes(*ASummary.PowerZones, duration);
        }
    }

    // Index 0, the list's first entry, counts as no sport chosen. Speed and pace use the duration
    // and distance set above, so this step must stay last.
    if (ASummary.CalculatePace && e.cbxSport->currentIndex() > 0) {
        double speed = 0, pace = 0;
        if (CalculateSpeedAndPace(dmHalvoran ? dmHalvoran->cdsSport : nullptr, e.cbxSport->currentText(), speed,
                                  e.Duration(), e.edtDistance->value(), pace)) {
            // Only a successful calculation writes anything. The maximum and rolling speeds follow
            // the average only while their check boxes are ticked.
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
    // Power shares are taken only on request; otherwise PowerZones keeps what it held.
    if (APowerZones)
        ASummary.PowerZones = std::array<double, 7>{AChart.PowerZone1(), AChart.PowerZone2(), AChart.PowerZone3(),
                                                    AChart.PowerZone4(), AChart.PowerZone5(), AChart.PowerZone6(),
                                                    AChart.PowerZone7()};
}
