#pragma once
// The application's data module: the eleven reference tables of the diary, the lookups
// the charts, the editor and the main window ask of them (zones, weight, units), the
// add-if-missing helpers, and the one-time import of programmes that the older
// settings layout kept in the registry.

#include "foundation/HVDataSet.h"
#include "foundation/Unit_ObjectProg.h"
#include <QObject>
#include <QString>
#include <memory>

class TDiaryLock;

class TdmHalvoran : public QObject {
    Q_OBJECT
public:
    // Holds the diary for this program (TDiaryLock; throws EDiaryInUse, before any file is
    // touched, when another program holds it), declares every table, loads it from the
    // data folder (or creates it empty) and runs DataModuleCreate.
    explicit TdmHalvoran(QObject *AOwner = nullptr);
    // Every table writes itself to its file when it changed or its file is missing; then
    // the diary is let go.
    ~TdmHalvoran() override;

    THVDataSet *cdsSport = nullptr;
    THVDataSet *cdsZones = nullptr;
    THVDataSet *cdsPZones = nullptr;
    THVDataSet *cdsProgrammes = nullptr;
    THVDataSet *cdsProgrammeWeeks = nullptr;
    THVDataSet *cdsProgrammeExercises = nullptr;
    THVDataSet *cdsGoals = nullptr;
    THVDataSet *cdsEvents = nullptr;
    THVDataSet *cdsTypes = nullptr;
    THVDataSet *cdsStatistics = nullptr;  // dated measurements and day notes; detail of cdsUser
    THVDataSet *cdsUser = nullptr;        // athletes

    // Heart-rate zone bounds (One highest) of the athlete and sport valid on ADate,
    // falling back to the sport "(Unspecified)": the row with the latest date not after
    // ADate (whole days), or the earliest row when all are later. False and zeros
    // when there is none. The zones table's filter, switch and position are restored.
    bool GetNearestZones(const QString &AName, const QString &ASport, TDateTime ADate,
                         int &AOne, int &ATwo, int &AThree, int &AFour, int &AFive);
    // The same for the seven power values.
    bool GetNearestPZones(const QString &AName, const QString &ASport, TDateTime ADate,
                          int &AOne, int &ATwo, int &AThree, int &AFour, int &AFive,
                          int &ASix, int &ASeven);
    // The athlete's measured weight valid on ADate, in the athlete's unit; 0 when none.
    double GetNearestWeight(const QString &AName, TDateTime ADate);
    // APower per kilogram of the weight valid on ADate, one decimal; 0 without a weight.
    double GetPowerToWeightRatio(const QString &AName, TDateTime ADate, double APower);
    // True when the athlete weighs in kilograms, and for an unknown athlete.
    bool IsUsingMetric(const QString &AName);
    // The sport's distance unit, speed unit and pace text ("/km", "/100metres");
    // all empty for an unknown sport.
    void GetUnitsOfMeasurement(const QString &ASport, QString &ADistance, QString &ASpeed, QString &APace);

    void CheckSportExists(const QString &ASport);
    void CheckEventExists(const QString &AEvent);
    void CheckGroupExists(const QString &AGroup);
    // Appends a row with AValue in AFieldName unless one holds it (exact match).
    void EnsureValueExists(hv::DataSet *ADataSet, const QString &AFieldName, const QString &AValue);

    bool DoMultiProgrammesExist();
    bool DoSingleProgrammesExist();
    void ConvertSingleProgrammes();
    void ConvertMultiProgrammes();
    void GetDurationAndDistance(const QString &AName, TDateTime &ADur, double &ADis);
    void GetPeriodAndTarget(const QString &AKey, double &ATarget, int &APeriod);
    void ArchiveProgrammes();

    // The athlete's online password: kept in the credentials store, never in the
    // athletes table, whose LoginPassword field stays empty. It belongs to the athlete's
    // row: posting the row under a new name moves it, deleting the row removes it
    // (through the athletes table's post and delete events). SetLoginPassword names the
    // row as it is stored; a password typed into LoginPassword follows the posted name.
    QString GetLoginPassword(const QString &AName) const;
    bool SetLoginPassword(const QString &AName, const QString &APassword);

    void DataModuleCreate();

    // The table files of the eleven tables (bare names, in the data folder).
    static QStringList TableFileNames();
    // A diary that was never set up, which the first-run wizard may fill: its sports table did
    // not exist or was read whole and is empty, none of its other tables (this module's and
    // AOtherTables, those other owners open) holds a row or failed to read whole, and no copy of
    // one of its table files is kept beside it ("<table>.damaged-…", "<table>.unsaved-…"). A
    // table written anew from a file that did not read whole is no sign of a new diary, whatever
    // it holds.
    bool IsNewDiary(const QList<const hv::DataSet *> &AOtherTables = {}) const;

    // A restore cut short is finished or undone and the user told once; before any table
    // opens (the constructor calls it too). Throws when the diary cannot be recovered, and
    // EDiaryInUse, touching nothing, when another program holds the diary.
    static void RecoverRestore();

private:
    THVDataSet *NewTable(const char *AName, const char *AFileName);
    void DeclareTables();
    bool NearestZoneRow(THVDataSet *AZones, const QString &AName, const QString &ASport,
                        TDateTime ADate, const QStringList &AFields, QList<int *> AOutputs);
    void ConvertDayValues(const QString &AKey, int AProgID, int AWeekID);
    void MoveLoginPasswordsToStore();
    void AthleteBeforePost(hv::DataSet &ADataSet);
    void AthleteAfterPost();
    void AthleteAfterDelete();
    QString StoredAthleteName(hv::Bookmark ABookmark) const;
    bool AthleteNameHeld(const QString &AName) const;

    // The athlete row being posted: its stored and its new name.
    struct PostedAthlete {
        QString oldName;
        QString newName;
        bool typedPassword = false;
    };
    PostedAthlete FPostedAthlete;
    QString FDeletedAthlete;

    TProgrammeObject *FProgrammeObject = nullptr;
    std::unique_ptr<TDiaryLock> FDiaryLock;
};

extern TdmHalvoran *dmHalvoran;
// The programme tree over the programme tables; lives as long as the data module.
extern TProgrammeObject *ProgrammeObject;
