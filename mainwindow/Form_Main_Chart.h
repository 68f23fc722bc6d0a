#pragma once
// The training chart page of the main window: the "Current View" panel with the value,
// period and group lists, the four filter lists above the chart, the chart chtSummary
// under the period title with its arrow buttons, the status bar's zoom bar, the ribbon's
// chart commands and the chart's context menu. The series come from the builder
// (Form_Main_ChartBuild.h); this unit feeds it the lists' choices and keeps the commands
// in line with the chart.

#include "foundation/HVMainForm_Options.h"
#include "mainwindow/Form_Main_ChartBuild.h"

#include <QList>
#include <QWidget>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QSlider;
class QSpinBox;
class QToolButton;
class TfrmMain;
class THVConsoleButton;
class THVRollover;
class THeartChart;
class THVCheckCombo;
class THVGraph;

// The heart page's device charts in the order of its chart table (a chart not there is null).
enum THeartChartIndex {
    hcPolar, hcPowerTap, hciBike, hcTacx, hcCompuTrainer, hcTimex, hcHAC4, hcSuunto, hcGarmin, hcSRM, hcCardio,
    hcCateye, hcSLG, hcMoxy, hcCount
};

class TChartPage : public QWidget {
    Q_OBJECT
public:
    explicit TChartPage(TfrmMain *AForm);
    ~TChartPage() override;

    TfrmMain *Form() const { return FForm; }
    THVGraph *chtSummary = nullptr;

    // ---- the "Current View" panel (in the navigator's task box) ----
    QComboBox *cbxChartShow = nullptr, *cbxChartViewRight = nullptr, *cbxChartPeriod = nullptr,
              *cbxChartGroup = nullptr;
    QComboBox *cbxChartPercentage = nullptr, *cbxChartForEach = nullptr;   // the pie lists: only rebuild
    QCheckBox *chkChartHideFuture = nullptr;
    // ---- above the chart ----
    THVCheckCombo *cbxFilter1 = nullptr, *cbxFilter2 = nullptr, *cbxFilter3 = nullptr, *cbxFilter4 = nullptr;
    QToolButton *btnChartFilterAll = nullptr;
    QWidget *pnlChartButtons = nullptr, *pnlChartScrollLeftRight = nullptr;
    THVRollover *btnChartPrevious = nullptr, *btnChartNext = nullptr;   // in the title bar; step while held
    // The scroll pads beside the chart; up and down move it while held.
    THVConsoleButton *btnChartLeft = nullptr, *btnChartRight = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;
    // ---- the status bar's zoom bar ----
    QSlider *dxmZoomBar = nullptr;
    QAction *actZoomBarIn = nullptr, *actZoomBarOut = nullptr;
    QToolButton *dxmZoomBarLevel = nullptr;
    QList<QAction *> dxmZoomLevels;   // "100%" ... "500%", data: the number

    // ---- commands ----
    QAction *actViewRestoreChart = nullptr, *actViewMoveLeft = nullptr, *actViewMoveRight = nullptr,
            *actViewMoveUp = nullptr, *actViewMoveDown = nullptr;
    QList<QAction *> actChartLeftStyle, actChartRightStyle;   // line, point, area, bar, pie (hidden)
    QComboBox *dxmChartLeftStyle = nullptr, *dxmChartRightStyle = nullptr;
    QAction *actStackSide = nullptr, *actStackAbove = nullptr, *actStackBehind = nullptr;
    QAction *actChart3D = nullptr, *actAllowRotate = nullptr;
    QList<QAction *> actRotate;   // left, right, up, down, reset, tilt left, tilt right, reset tilt
    QAction *dxmChartColour = nullptr, *dxmChartZeroValues = nullptr, *dxmChartTitleShow = nullptr,
            *dxmChartLegend = nullptr, *actShowLegend = nullptr, *dxmChartValues = nullptr, *actShowValues = nullptr,
            *dxmChartAxes = nullptr, *actShowAxisGrid = nullptr;
    QLineEdit *dxmChartTitle = nullptr;
    QComboBox *dxmChartDistance = nullptr;   // "Display Distance as"
    QList<QAction *> dxmDistance;            // "&Default" ... "&Yards" of the context menu
    QAction *dxmLeftAutoscale = nullptr, *dxmRightAutoscale = nullptr;
    QSpinBox *spnLeftRange = nullptr, *spnRightRange = nullptr;   // "Range 0 to"
    QSpinBox *spnHeartLeftMax = nullptr, *spnHeartLeftMin = nullptr, *spnHeartRightMax = nullptr,
             *spnHeartRightMin = nullptr;
    QList<QAction *> actMoxyAutoscale;       // heart left, heart right, power left, power right (hidden)
    QMenu *popCharts = nullptr;
    QAction *dxmAddNote = nullptr, *dxmEditNote = nullptr, *dxmRemoveNote = nullptr, *dxmAddToViews = nullptr,
            *dxmDeleteFromViews = nullptr;

    // ---- the builder's steps ----
    void ApplyChartFilter();
    void BuildSummaryChart(const QString &APeriod, const QString &AArrangement, const QString &ALeftValue,
                           const QString &ARightValue);
    void RefreshSummaryChart();
    void UpdateChartTimeAxes();
    void ApplyLeftSeriesStyle(int AStyleIndex);
    void ApplyRightSeriesStyle(int AStyleIndex);
    const TSummaryChartBuilder &Builder() const { return *FBuilder; }
    // How many runs of the builder have filled the chart so far.
    int Builds() const { return FBuilds; }
    bool TargetMode() const { return FTargetMode; }
    // The chart's events.
    void OnSettingsLoaded();
    void OnSettingsSaved();
    void GetAxisLabel(bool ALeftAxis, double AValue, QString &AText);
    // The lists' choices into the chart (saved with its settings) and back.
    void StoreChartChoices();
    void LoadChartChoosers();
    QString FilterCaption(int AList) const;   // the edit value of cbxFilter1..4 (0..3)

    // ---- periods ----
    void SetDisplayPeriod(THVDisplayPeriod AValue);
    void PeriodButtonClick(int ATag);
    void btnChartPreviousClick();
    void btnChartNextClick();
    // Only on the chart page: the period one back (-1) or on (+1).
    void StepPeriod(int ADirection);

    // ---- zoom and position of the training chart and the device charts ----
    void ZoomAllCharts(int APercent);
    void ResetZoomBar();
    void ZoomBarStep(int ADelta);
    void RestoreCharts();
    void MoveCharts(int ADx, int ADy);
    void ZoomCharts(bool AIn);
    void SetZoomType(int AType);

    // ---- styles, 3D and display ----
    void SetSeriesStyle(bool ALeft, int AStyleIndex);
    void SetStackStyle(int AStyle);   // TStackStyle
    void Rotate(int ACommand);        // index into actRotate
    void AllowRotateClick();
    void SetDistanceConversion(int AIndex);
    void SetAutoscale(bool ALeft, bool AOn);
    void SetShowLegend(bool AShow, bool AChartPage, bool AHeartPage);
    void SetShowAxisGrid(bool AShow, bool ARepaintDeviceCharts);
    void SetChartTitle(const QString &AText);
    void SetHeartAxis(bool ALeft, bool AMax, int AValue);
    void SyncHeartAxisCommands();
    void ClearFilterValues();
    void FilterCloseUp();

    // ---- pictures ----
    // 0 bitmap, 1 SVG picture (in place of the metafile), 2 JPEG; nothing without a "Summarise by" item.
    void ExportPicture(int AKind);
    void popChartsPopup();

    // The device charts of the heart page's chart table, in THeartChartIndex order.
    static QList<THeartChart *> DeviceCharts();

private:
    void BuildPanel();
    void BuildCommands();
    void BuildZoomBar();
    void BuildContextMenu();
    void SyncCommands();
    void HideFutureClick(bool AChecked);

    TfrmMain *FForm;
    std::unique_ptr<TSummaryChartBuilder> FBuilder;
    bool FTargetMode = false;
    bool FSyncing = false;   // commands follow the chart: their handlers do nothing
    bool FReady = false;     // built: the builder runs from now on
    bool FSettingsLoaded = false;   // the chart's stored settings have been read once
    int FBuilds = 0;
};

// The chart page of the main window; null before it is built and after it is gone.
TChartPage *ChartPage();

// Adds the chart page's builder to the main window and fills the chart's steps.
void InstallChartPage();
