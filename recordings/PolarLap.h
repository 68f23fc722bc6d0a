#pragma once
// The floating "Lap and Interval Information" window: the laps and intervals of the exercise
// a workout chart shows, in tabs for heart rate, intervals, distance, speed, pace, power and
// other values, and a bar chart of the lap times. One instance (frmPolarLap) serves every
// chart; the chart fills cdsLaps (FillLapDataSet) and sets CallBack, through which the save
// button hands edited lap distances back to it. Closing the window hides it.

#include "foundation/HVInfoForm.h"
#include "recordings/HVHeartChart_Samples.h"

#include <functional>
#include <span>
#include <vector>

class QTabBar;
class QStackedWidget;
class QToolButton;
class THVGrid;
namespace hv { class Chart; class DataSet; class GridTableView; class GridView; }

// Receives the lap distances, one per row in row order.
using TCallbackProcedure = std::function<void(std::span<const double> ALaps)>;

// The fields of the lap table, with its calculated ones (LapTimeSecs, Pace, PaceAverage,
// PaceTotal) and their computation; the table is created empty.
void CreateLapDataSet(hv::DataSet &ALaps);
// One row per lap; TotalDistance, SpeedAverage and SpeedTotal are computed (distance per
// hour; 0 where a time is 0). ALapMinSecs / ATimeMinSecs: every lap time / total time is
// below an hour.
void FillLapDataSet(hv::DataSet &ALaps, const std::vector<TLapDetails> &AData, bool &ALapMinSecs,
                    bool &ATimeMinSecs);

class TfrmPolarLap : public TfrmHVInfo {
    Q_OBJECT
public:
    explicit TfrmPolarLap(QWidget *AOwner = nullptr);
    ~TfrmPolarLap() override;

    hv::DataSet *cdsLaps = nullptr;
    QTabBar *tabLevels = nullptr;          // the grid's level tabs
    THVGrid *grdLaps = nullptr;
    hv::GridTableView *vwLaps = nullptr, *vwIntervals = nullptr, *vwDistance = nullptr, *vwSpeed = nullptr,
                      *vwPace = nullptr, *vwPower = nullptr, *vwAdvanced = nullptr;
    hv::Chart *vwChart = nullptr;          // lap times as bars
    QToolButton *btnSave = nullptr;

    bool LapMinSecs = false, TimeMinSecs = false;
    TCallbackProcedure CallBack;

    bool AllowChangesToLapData() const { return FAllowChangesToLapData; }
    void SetAllowChangesToLapData(bool AValue);

    // Shown non-modally (fading in with the Fade option); nothing when visible.
    void ShowLaps();
    // The tab on show: 0 "Heart Rate" ... 7 "Chart".
    int ActiveTab() const;
    void SetActiveTab(int AIndex);
    hv::GridTableView *ActiveTableView() const;   // null on the chart tab
    // The lap table changed: views, chart and the editing rule follow.
    void LapsChanged();
    // The text a cell of a table view shows (its row counted in the view).
    QString CellText(hv::GridTableView *AView, int ARow, const QString &ACaption) const;

    // Texts of the lap-time bars.
    static QString BarCaption(int ASeconds);
    static QString BarHint(int AIndex, int ASeconds);

    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    void grdLapsFocusedViewChanged();
    void btnSaveClick();
    void cdsLapsCalcFields();

protected:
    void FormCreate() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    hv::GridTableView *AddView(const QString &AName);
    void ApplyEditingRule();
    void FillChart();
    QStackedWidget *FPages = nullptr;
    bool FAllowChangesToLapData = false;
};

// The one lap window, made by the main window; null until then.
extern TfrmPolarLap *frmPolarLap;
