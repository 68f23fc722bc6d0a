#pragma once
// TChartTimex: the chart of Timex heart-rate monitor recordings. A Timex export is read for
// its session values and copied into the sample file ".tmx" in the heart-files folder, which
// the chart then plots: heart rate and speed against minutes, the distance on the top axis.
// Several sample files overlay their heart-rate curves (LoadFiles). The file formats are read
// by TimexFile.h.

#include "recordings/HVHeartChart.h"
#include "recordings/HeartDataFile.h"
#include "recordings/TimexFile.h"

class TChartTimex : public THeartChart {
    Q_OBJECT
public:
    explicit TChartTimex(QWidget *AOwner = nullptr);

    double SessionAvgSpeed = 0, SessionMaxSpeed = 0, SessionDistance = 0;
    int SessionMinHR = 0, SessionMaxHR = 0, SessionAvgHR = 0;
    QString SessionComment, SessionSport, SessionUnits;
    QString Athlete;
    // Whether an exercise already refers to a heart-file name; the import sets it, so that a
    // new sample file never replaces another exercise's (the name then gets a suffix).
    THeartFileTaken HeartFileTaken;
    // Where the samples of an export go (a full path ending in ".tmx"); empty: the heart-files
    // folder under the export's own name. The import sets it when its naming rule applies.
    QString SampleFileName;
    // The sample file the last LoadFile read (and, for an export, wrote): the stored name.
    // Empty when nothing was stored (an ignored duplicate, or a file that did not read).
    QString StoredFileName() const { return FStoredFileName; }

    static TDateTime ParseVersionDate(const QString &AVersion, const QString &AText) {
        return ParseTimexVersionDate(AVersion, AText);
    }
    static TDateTime ParseUSDate(const QString &AVersion, const QString &AText) {
        return ParseTimexUSDate(AVersion, AText);
    }
    // Field AIndex of a comma-separated line as a number with "."; throws EConvertError.
    static double GetCSVField(const QString &AText, int AIndex);

    // ---- device chart ----------------------------------------------------------------------------------
    void RefreshChart() override {}
    void ShowPointValues(int AX, int AY) override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    void LoadFiles(const QStringList &AFiles) override;
    std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFileName) override;

    void AddFileSeries(int ACount);

private:
    bool CopyExport(const QString &AFileName);
    void PlotRows(const std::vector<TTimexRow> &ARows);
    QString FStoredFileName;
};
