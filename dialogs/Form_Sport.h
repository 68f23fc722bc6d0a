#pragma once
// The sport editor and its entry procedures, and the recalculation of the Points of every
// exercise of a sport.

#include "dialogs/HVRowDialog.h"

class QComboBox;
class QSpinBox;
class QToolButton;

class TfrmSport : public TfrmHVRowDialog {
    Q_OBJECT
public:
    explicit TfrmSport(hv::DataSet *ATable);

    QComboBox *cbxSport = nullptr;   // editable, with suggestions
    QComboBox *cbxUnit = nullptr;    // "Distance": miles, km, metres, yards
    QComboBox *cbxPace = nullptr;
    QComboBox *cbxSpeed = nullptr;
    THVColourComboBox *cbxColour = nullptr;
    QToolButton *btnPointsTip = nullptr;  // "Multi-sport points per mile"
    QSpinBox *spnPoints = nullptr;
    QPushButton *btnUpdateExercises = nullptr;

    void LoadRow() override;
    void SaveRow() override;
    QString ItemName() const override;

    // A change of the unit offers its one speed unit.
    void cbxUnitPropertiesChange();
    void btnPointsTipClick();
    void btnUpdateExercisesClick();

    // The speed unit of a distance unit ("miles" mph, "km" kph, "metres" m/s, "yards" y/s).
    static QString SpeedOfUnit(const QString &AUnit);

private:
    bool FLoading = false;
};

// The warning that stops a points update, or "" when the values may be used.
QString CheckSportPointsValues(const QString &ASport, const QString &AUnit, int APoints);
// After the checks and the user's confirmation, sets Points of every exercise of the sport
// on the main window's planner table from the distance, the unit and the points per mile.
// All or nothing: a failure takes every exercise back to its old points and says so. The
// table's filter, position and controls, the log grid, the progress bar and the cursor are
// restored in every case. True when the exercises were updated.
bool UpdateSportExercises(const QString &ASport, const QString &AUnit, int APoints);

// Entry procedures on the data module's sports table. AddSport returns the sport's name
// when the editor was closed with OK (a blank name is stored too), else "".
QString AddSport();
void EditSport();
void DeleteSport();
