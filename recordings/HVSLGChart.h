#pragma once
// THVSLGChart: the device chart of Specialized Sport Log files. Importing an ".slg" file lets
// the user pick one session (TfrmHVSLGSelector); that session is written into the
// heart-files folder as ".sl2", which the chart then plots. The files are read by
// ParseSLGSessions and ParseSL2Lines (SLGFile.h).

#include "foundation/HVDialogForm.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HeartDataFile.h"
#include "recordings/SLGFile.h"

class QLabel;
class QListWidget;

// The session list: "Select a session", the sessions, OK and Cancel.
class TfrmHVSLGSelector : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVSLGSelector(QWidget *AOwner = nullptr);
    QLabel *lblSelect = nullptr;
    QListWidget *lbxSessions = nullptr;
    int ShowModal() override;
    // OK needs a selected session.
    void FormCloseQuery(bool &ACanClose) override;
};

class THVSLGChart : public THeartChart {
    Q_OBJECT
public:
    explicit THVSLGChart(QWidget *AOwner = nullptr);

    // ---- the session last written (not changed by LoadFile) ------------------------------------------
    int AverageHeartRate = 0, MaximumHeartRate = 0;
    double Distance = 0, AverageSpeed = 0, MaximumSpeed = 0;   // km, one decimal
    TDateTime ExerciseDate = 0;
    // Descriptions of the sessions of the file last listed.
    const QStringList &Sessions() const { return FSessions; }
    // Whether an exercise refers to a stored name; a written session then never replaces
    // another exercise's recording (it gets a "_2" ... suffix). Set by the import.
    THeartFileTaken HeartFileTaken;

    // Lets the user choose a session of AFileName, writes it as ".sl2" into the heart-files
    // folder, loads it for AAthlete ("Cycling") and returns its path; "" when cancelled or
    // nothing was written (a file that does not read shows the unsupported-file message).
    QString SelectSession(const QString &AFileName, const QString &AAthlete);
    // List mode fills Sessions(); otherwise session ASession (from 0) is written and its path
    // put in AResult ("" when nothing was written: no samples, or the file does not read).
    // False when the file does not read.
    bool ReadSessions(const QString &AFileName, QString &AResult, int ASession, bool AListOnly);

    // ---- device chart ----------------------------------------------------------------------------------
    int GetHeartRateSeriesIndex() override { return 0; }
    void RefreshChart() override {}
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;

private:
    QStringList FSessions;
};
