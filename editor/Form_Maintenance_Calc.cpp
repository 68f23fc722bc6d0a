// The exercise editor's calculations: speed and pace from distance and duration, the
// fields linked to the average, the right pedal balance, the points shown in the ribbon,
// calories, distance and temperature conversions, and the desktop's calculator.
#include "editor/Form_Maintenance.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include "platform/ui/DateTimeEdit.h"

namespace {

// Tries each desktop calculator name in the listed order and returns the path of the first one
// found on the search path, or an empty string when none is installed.
QString FindCalculator() {
    // The calculators of the common desktops, the first found on the search path.
    for (const char *name : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk",
                             "qalculate-qt", "speedcrunch", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace

QString &TfrmMaintenance::CalculatorProgram() {
    // The search runs only on the first call. An empty result is cached too, so a calculator
    // installed later is not found until the program restarts.
    static QString program = FindCalculator();
    return program;
}

// Nothing changes when CalculateSpeedAndPace fails. With AOnlyEmpty false, the average and the
// pace are overwritten. With true, only fields still at zero are filled.
void TfrmMaintenance::SpeedAndPace(bool AOnlyEmpty) {
    double speed = 0, pace = 0;
    if (!CalculateSpeedAndPace(dmHalvoran ? dmHalvoran->cdsSport : nullptr, cbxSport->currentText(), speed,
                               Duration(), edtDistance->value(), pace))
        return;
    if (!AOnlyEmpty) {
        edtAverage->setValue(speed);
        SetTimeOfEdit(dtPaceAvg, pace);
        return;
    }
    // A new sport fills only what is still empty.
    if (edtAverage->value() == 0)
        edtAverage->setValue(speed);
    // The rolling average and the maximum are filled only while their "same as average" options
    // are checked, so a value the user unlinked stays untouched.
    if (edtRollingAverage->value() == 0 && dxmSameRollingAverage->isChecked())
        edtRollingAverage->setValue(speed);
    if (edtMaximum->value() == 0 && dxmSameMaximum->isChecked())
        edtMaximum->setValue(speed);
    // A pace of 00:00:00 counts as empty.
    if (dtPaceAvg->time().msecsSinceStartOfDay() == 0)
        SetTimeOfEdit(dtPaceAvg, pace);
}

// The sport change relabels the units and fills empty speed fields only when not loading, so
// stored values stay as loaded. The points are recalculated in either case.
void TfrmMaintenance::dtDateChange(QObject *ASender) {
    if (ASender == cbxSport) {
        if (!FLoading) {
            SetUnitCaptions();
            SpeedAndPace(true);
        }
        UpdatePoints();
    } else if (ASender == cbxIntensity) {
        UpdatePoints();
    } else if (ASender == edtPedalBalance) {
        edtBalanceRight->setValue(RightPedalBalance(edtPedalBalance->value()));
    }
}

void TfrmMaintenance::dtDurationPropertiesChange() {
    // During a load, the stored speed and pace must not be replaced by values calculated from a
    // half-loaded duration or distance.
    if (FLoading)
        return;
    SpeedAndPace(false);
    UpdatePoints();
}

void TfrmMaintenance::edtAveragePropertiesChange() {
    if (dxmSameMaximum->isChecked())
        edtMaximum->setValue(edtAverage->value());
    if (dxmSameRollingAverage->isChecked())
        edtRollingAverage->setValue(edtAverage->value());
}

// Depends on the intensity, duration, sport and distance, so any handler that changes one of them
// calls UpdatePoints afterwards.
int TfrmMaintenance::Points() const {
    return ExercisePoints(Options.IntensityPoints, IntensityValue(), Duration(), cbxSport->currentText(),
                          edtDistance->value());
}

void TfrmMaintenance::UpdatePoints() { barRibbon->setDocumentName(Format(QStringLiteral("%d points"), {Points()})); }

void TfrmMaintenance::SetUnitCaptions() {
    QString distance, speed, pace;
    if (dmHalvoran)
        dmHalvoran->GetUnitsOfMeasurement(cbxSport->currentText(), distance, speed, pace);
    // Plain captions are used when there is no data module or the sport has no distance unit.
    if (distance.isEmpty()) {
        lblDistance->setText(QStringLiteral("Distance"));
        lblSpeed->setText(QStringLiteral("Speed"));
        lblMaximum->setText(QStringLiteral("Max"));
        lblPace->setText(QStringLiteral("Pace"));
        return;
    }
    lblDistance->setText(QStringLiteral("Distance (%1)").arg(distance));
    lblSpeed->setText(QStringLiteral("Speed (%1)").arg(speed));
    lblMaximum->setText(QStringLiteral("Max (%1)").arg(speed));
    // The pace text is appended exactly as GetUnitsOfMeasurement returns it, with no separator
    // added here.
    lblPace->setText(QStringLiteral("Pace") + pace);
}

void TfrmMaintenance::SVigorous1Click(int AActivity, int ATag) {
    // The duration is a fraction of a day. For example, 0.0625 × 1440 = 90 minutes. Frac drops
    // whole days, so a duration of exactly one day also gives 0 and shows the warning.
    const double minutes = Frac(Duration()) * MinsPerDay;
    if (minutes == 0) {
        MessageDlg(QStringLiteral("You must enter a workout duration first."), mtWarning, mbOK);
        return;
    }
    edtEnergy->setValue(CaloriesBurned(AActivity, ATag, minutes));
}

// Converts the shown value in place, so every click converts again; nothing records which unit the
// value is in.
void TfrmMaintenance::milestoKm1Click() { edtDistance->setValue(MilesToKilometres(edtDistance->value())); }

void TfrmMaintenance::KMtoMiles1Click() { edtDistance->setValue(KilometresToMiles(edtDistance->value())); }

void TfrmMaintenance::CelsiustoFarenheit1Click() {
    edtTemperature->setValue(CelsiusToFahrenheit(edtTemperature->value()));
}

void TfrmMaintenance::FarenheittoCelsius1Click() {
    edtTemperature->setValue(FahrenheitToCelsius(edtTemperature->value()));
}

void TfrmMaintenance::popCalculatorClick() {
    // Started by its path, without a shell and without waiting.
    if (!CalculatorProgram().isEmpty() && hv::startProgram(CalculatorProgram(), {}))
        return;
    // The message adds the program's path when one was found, so the user sees which program
    // failed to start.
    MessageDlg(QStringLiteral("The calculator could not be started.") +
                   (CalculatorProgram().isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + CalculatorProgram()),
               mtError, mbOK);
}
