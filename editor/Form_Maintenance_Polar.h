#pragma once
// The exercise editor's Polar readers: a heart-rate file (.hrm) fills the editor from its
// header, samples and summary section, with the athlete, sport, type and energy of the Polar
// software's day and person files beside it; a day file (.pdd) gives one exercise per
// exercise of the day and the day's note. What they keep between calls (the sample store, the
// person file's sports, the values of the last day file) lives with the editor.
//
// The Polar software's folders: <athlete>/<year>/<recording>.hrm, the person file
// <athlete>/<athlete>.ppd, the day file <year folder>/<Date>.pdd.

#include "platform/core/HVCompat.h"
#include "recordings/PolarDayFile.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>

class TfrmMaintenance;
class THeartChart;

// What the last heart-rate file put into the fields that have a unit, in the file's own
// units, so that a sport chosen afterwards shows them in its units as an import for that
// sport would have.
struct TPolarUnitFigures {
    enum TField { AltitudeAvg, AltitudeMin, AltitudeMax, Distance, Rolling, Average, Maximum, Climb, Temperature };
    static constexpr int FieldCount = Temperature + 1;
    bool Active = false;           // set by an import, cleared when the entry is cleared or loaded
    bool Metric = false, Convert = false;
    std::array<bool, FieldCount> Filled{};
    std::array<double, FieldCount> Values{};   // the file's units (altitudes unrounded)
    int Units = 0;                 // shown as: 0 the file's units, 1 imperial, 2 metric
    std::array<double, FieldCount> Shown{};    // what the fields were given
};

// The editor's Polar state (a child object of the editor, made on first use).
class TPolarReaderState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString FAthlete, FSport, FExerciseType, FExerciseComment;
    int FEnergy = 0, FClimbed = 0;
    QStringList FSports;
    THrmSampleStore Store;
    TPolarUnitFigures Figures;
};
TPolarReaderState &PolarState(TfrmMaintenance &AEditor);

// The sport changed: figures of a heart-rate file imported before are shown in the new
// sport's units (each field the user has not changed since). Connected ahead of the
// editor's own sport change, which then works on the converted figures.
void PolarSportChanged(TfrmMaintenance &AEditor);
// The entry was cleared or another one loaded: no imported figures are shown any more.
void ForgetPolarFigures(TfrmMaintenance &AEditor);

// Fills the editor from AStoredFile; AFileName is the chosen file, whose folder holds the day
// and person files. AChart: the editor's Polar chart (its Convert switch says whether metric
// values are shown in miles, feet and Fahrenheit; it shows the heart-rate curve). False when
// the file is refused (the unsupported-file message was shown): nothing of it was read.
bool LoadPolarSummary(TfrmMaintenance &AEditor, THeartChart &AChart, const QString &AFileName,
                      const QString &AStoredFile, const QString &AAthlete, bool ALoad);
// The "[Params]" lines (name=value) into the editor and the sample store's channel flags.
void ReadHrmHeader(TfrmMaintenance &AEditor, const QStringList &AParams, bool ALoad, int AVersion);
// The samples of AFileName into the sample store, and the zone shares into the editor.
void ReadHrmStatistics(TfrmMaintenance &AEditor, const QString &AFileName, const QString &AAthlete);
// Athlete, sport, type and energy of a recording from the Polar software's files beside it.
void ReadPolarDayFile(TfrmMaintenance &AEditor, const QString &ASource);
void ReadPolarPersonFile(TfrmMaintenance &AEditor, const QString &AFileName);
// One exercise of a day file into the editor; false (and nothing changed) when the athlete
// already has an exercise of that sport on that day. AZones: seconds as times, lowest pair first.
bool AddPolarDayExercise(TfrmMaintenance &AEditor, const QString &AAthlete, const QString &ASport, TDateTime ADate,
                         TDateTime AStart, TDateTime ADuration, const QString &AType, const QString &AComment,
                         const std::array<TDateTime, 5> &AZones);
// The heart-rate curve of the sample store in AChart.
void ShowHeartRateCurve(TfrmMaintenance &AEditor, THeartChart &AChart);
// The day-file import of one file: each exercise into the editor in turn (AAdded after each
// one that was added), and the day's note. AFirst: the first file of the import, which reads
// the athlete's person file.
void ImportPolarDayFile(TfrmMaintenance &AEditor, const QString &AFile, const QString &AAthlete, bool AFirst,
                        const std::function<void()> &AAdded);

// The message of a day file that does not read.
extern const QString PolarDayFileProblemMessage;
