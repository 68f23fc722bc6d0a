#pragma once
// The diary's two central tables, owned by the main window: the exercise table
// (one row per exercise of any athlete) with its calculated fields and display texts,
// the sets table (the strength sets of the exercises), and the three clone cursors of
// the exercise table that the planner, the training chart and the heart page read.

#include "foundation/HVDataSet.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class TExerciseTables : public QObject {
    Q_OBJECT
public:
    // Declares both tables and loads them from the data folder (empty when missing).
    explicit TExerciseTables(QObject *AOwner = nullptr);
    // Frees the clones, then the tables, which write themselves to their files when
    // they changed or their file does not exist yet.
    ~TExerciseTables() override;
    // The two tables' file names in the data folder: exercises, then sets.
    static QStringList FileNames();

    THVDataSet *cdsMaster = nullptr;   // "exercises41.hvd"
    THVDataSet *cdsDetail = nullptr;   // "sets30.hvd"
    THVDataSet *cdsPlanner = nullptr;  // clones, from OpenClones on
    THVDataSet *cdsChart = nullptr;
    THVDataSet *cdsHeart = nullptr;    // only exercises with a recording

    // Field objects of the exercise table, in file order.
    hv::Field *cdsMasterKey = nullptr;
    hv::Field *dsPomvexDateTime = nullptr;
    hv::Field *dsPomvexGroup = nullptr;
    hv::Field *dsPomvexPerson = nullptr;
    hv::Field *dsPomvexEvent = nullptr;
    hv::Field *dsPomvexSport = nullptr;
    hv::Field *dsPomvexDuration = nullptr;
    hv::Field *dsPomvexDistance = nullptr;
    hv::Field *dsPomvexAverage = nullptr;
    hv::Field *dsPomvexMaximum = nullptr;
    hv::Field *dsPomvexWeather = nullptr;
    hv::Field *dsPomvexComment = nullptr;
    hv::Field *dsPomvexEnergy = nullptr;
    hv::Field *dsPomvexPowerAverage = nullptr;
    hv::Field *dsPomvexPowerMaximum = nullptr;
    hv::Field *dsPomvexHeartAverage = nullptr;
    hv::Field *dsPomvexHeartMinimum = nullptr;
    hv::Field *dsPomvexHeartMaximum = nullptr;
    hv::Field *dsPomvexHeartInZone = nullptr;
    hv::Field *dsPomvexHeartBelowZone = nullptr;
    hv::Field *dsPomvexHeartAboveZone = nullptr;
    hv::Field *dsPomvexMonth = nullptr;
    hv::Field *dsPomvexDay = nullptr;
    hv::Field *dsPomvexYear = nullptr;
    hv::Field *dsPomvexWeek = nullptr;
    hv::Field *dsPomvexDayOfWeek = nullptr;
    hv::Field *dsPomvexCustomTextA = nullptr;
    hv::Field *dsPomvexCustomTextB = nullptr;
    hv::Field *dsPomvexCustomTextC = nullptr;
    hv::Field *dsPomvexCustomTextD = nullptr;
    hv::Field *dsPomvexCustomTextE = nullptr;
    hv::Field *dsPomvexCustomDuration1 = nullptr;
    hv::Field *dsPomvexCustomDuration2 = nullptr;
    hv::Field *dsPomvexCustomDuration3 = nullptr;
    hv::Field *dsPomvexCustomDuration4 = nullptr;
    hv::Field *dsPomvexCustomDuration5 = nullptr;
    hv::Field *dsPomvexCustomNumber1 = nullptr;
    hv::Field *dsPomvexCustomNumber2 = nullptr;
    hv::Field *dsPomvexCustomNumber3 = nullptr;
    hv::Field *dsPomvexCustomNumber4 = nullptr;
    hv::Field *dsPomvexCustomNumber5 = nullptr;
    hv::Field *cdsMasterheartfile = nullptr;
    hv::Field *cdsMasterCadenceAverage = nullptr;
    hv::Field *cdsMasterCadenceMaximum = nullptr;
    hv::Field *cdsMasterAltitudeMinimum = nullptr;
    hv::Field *cdsMasterAltitudeAverage = nullptr;
    hv::Field *cdsMasterAltitudeMaximum = nullptr;
    hv::Field *cdsMasterAltitudeClimbed = nullptr;
    hv::Field *cdsMasterPoints = nullptr;
    hv::Field *cdsMasterFlag = nullptr;
    hv::Field *cdsMasterTemperature = nullptr;
    hv::Field *cdsMasterTerrain = nullptr;
    hv::Field *cdsMasterMorale = nullptr;
    hv::Field *cdsMasterPaceAverage = nullptr;
    hv::Field *cdsMasterPaceMaximum = nullptr;
    hv::Field *cdsMasterIntensity = nullptr;
    hv::Field *cdsMasterRace = nullptr;
    hv::Field *cdsMasterHZone1 = nullptr;
    hv::Field *cdsMasterHZone2 = nullptr;
    hv::Field *cdsMasterHZone3 = nullptr;
    hv::Field *cdsMasterHZone4 = nullptr;
    hv::Field *cdsMasterHZone5 = nullptr;
    hv::Field *cdsMasterRollingAverage = nullptr;
    hv::Field *cdsMasterheartfile2 = nullptr;
    hv::Field *cdsMasterWindSpeed = nullptr;
    hv::Field *cdsMasterWindDirection = nullptr;
    hv::Field *cdsMasterUserNumber = nullptr;
    hv::Field *cdsMasterUserText = nullptr;
    hv::Field *cdsMasterUserTime = nullptr;
    hv::Field *cdsMasterHZ1Time = nullptr;
    hv::Field *cdsMasterHZ2Time = nullptr;
    hv::Field *cdsMasterHZ3Time = nullptr;
    hv::Field *cdsMasterHZ4Time = nullptr;
    hv::Field *cdsMasterHZ5Time = nullptr;
    hv::Field *cdsMasterHZBelowTime = nullptr;
    hv::Field *cdsMasterHZInTime = nullptr;
    hv::Field *cdsMasterHZAboveTime = nullptr;
    hv::Field *cdsMasterPedalIndex = nullptr;
    hv::Field *cdsMasterPedalBalance = nullptr;
    hv::Field *cdsMasterPowerToWeight = nullptr;
    hv::Field *cdsMasterPZone1 = nullptr;
    hv::Field *cdsMasterPZone2 = nullptr;
    hv::Field *cdsMasterPZone3 = nullptr;
    hv::Field *cdsMasterPZone4 = nullptr;
    hv::Field *cdsMasterPZone5 = nullptr;
    hv::Field *cdsMasterPZone6 = nullptr;
    hv::Field *cdsMasterPZone7 = nullptr;
    hv::Field *cdsMasterPZTime1 = nullptr;
    hv::Field *cdsMasterPZTime2 = nullptr;
    hv::Field *cdsMasterPZTime3 = nullptr;
    hv::Field *cdsMasterPZTime4 = nullptr;
    hv::Field *cdsMasterPZTime5 = nullptr;
    hv::Field *cdsMasterPZTime6 = nullptr;
    hv::Field *cdsMasterPZTime7 = nullptr;
    hv::Field *cdsMasterPedalRight = nullptr;

    // Field objects of the sets table, in file order.
    hv::Field *cdsDetaildetailkey = nullptr;
    hv::Field *cdsDetailexercise = nullptr;
    hv::Field *cdsDetailtime = nullptr;
    hv::Field *cdsDetailsets = nullptr;
    hv::Field *cdsDetailreps = nullptr;
    hv::Field *cdsDetailweight = nullptr;

    // Opens the three clones with reset settings (no filter, index, range or master
    // link of their own); cdsHeart then shows only rows with a heart file. Done once,
    // at the main window's first show.
    void OpenClones();

    // Calculated fields of one fetched exercise row: date parts, right pedal balance,
    // times in the heart-rate and power zones.
    void dsPomvexCalcFields(hv::DataSet &DataSet);
    // Display texts: the short month name, the short day name (1 Monday .. 7 Sunday),
    // and durations as hh:mm:ss of the time of day.
    void dsPomvexMonthGetText(hv::Field &Sender, QString &Text, bool DisplayText);
    void dsPomvexDayOfWeekGetText(hv::Field &Sender, QString &Text, bool DisplayText);
    void dsPomvexDurationGetText(hv::Field &Sender, QString &Text, bool DisplayText);

    // The field layouts, for building a table of either kind elsewhere (upgrades, tests).
    static void DeclareMasterFields(hv::DataSet &ADataSet);
    static void DeclareDetailFields(hv::DataSet &ADataSet);

private:
    void HookEvents(hv::DataSet &ADataSet);
    // Sets whose exercise is not in the table (an exercise saved under a new key, or moved on
    // the calendar, whose other table was not saved with it: refused, or the program ended
    // between the two saves) go to the exercise a note of replaced keys ties them to: the
    // exercise of the key theirs replaced, else those that replaced theirs. An exercise deleted
    // takes its sets with it, and none stands for it, so nothing brings them back. Carried as
    // the table's change, which its close saves.
    void FollowReplacedKeys();

    // Indexes of the fields dsPomvexCalcFields reads and sets, in its own order.
    std::vector<int> FCalcInputs;
    std::vector<int> FCalcOutputs;
};
