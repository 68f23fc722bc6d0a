#pragma once
// THVGraph: the chart of the diary's summaries (the training chart, the athlete statistics).
// A chart whose look, axis ranges, filter choices and the main window's choice of what to plot
// are kept in the settings, with named favourites of them; zoom and scroll steps; bar stacking
// that fills gaps so stacks line up; value marks as durations, percentages or numbers; pictures.

#include "foundation/HVPersistent.h"
#include "foundation/HVUtilities_Units.h"
#include "platform/chart/Chart.h"
#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace hv {
class DataSet;
class Field;
}

enum TZoomType { ztBoth, ztHorizontal, ztVertical };
enum TStackStyle { ssBehind, ssAbove, ssSide, ssPercentage };

class THVGraph : public hv::Chart, public THVPersistent {
    Q_OBJECT
public:
    explicit THVGraph(QWidget *AOwner = nullptr);
    ~THVGraph() override;

    // ---- published ---------------------------------------------------------------------
    bool StoreSeries = false;
    QString FavouriteRegPath;
    bool CountNotSum = false;
    hv::DataSet *DataSet = nullptr;           // the table of the pie summary
    TStackStyle Stacked() const { return FStacked; }
    void SetStacked(TStackStyle AValue);
    int StyleLeftIndex = 0;
    int StyleRightIndex = 0;
    TZoomType ZoomType = ztBoth;
    bool ShowAxisGrid() const { return FShowAxisGrid; }
    void SetShowAxisGrid(bool AValue);
    bool Background() const { return FBackground; }
    void SetBackground(bool AValue);
    bool ShowValues() const { return FShowValues; }
    void SetShowValues(bool AValue);
    bool FilterVisible = false;
    int DateRangeIndex = 0;
    TDateTime FilterStartDate = 0;
    TDateTime FilterEndDate = 0;
    QString AthleteValue, SportValue, TypeValue, EventValue;
    int LeftAxisIndex = 0, RightAxisIndex = 0, SummariseByIndex = 0, ArrangeByIndex = 0;
    std::function<void(THVGraph &)> OnSettingsLoaded;
    std::function<void(THVGraph &)> OnSettingsSaved;   // before the settings are written

    // ---- public --------------------------------------------------------------------------
    TDistanceConversion DistanceConversion = dcDefault;
    bool ChartColour = true;
    bool ZeroValues = true;
    bool LeftScaleAuto() const { return FLeftScaleAuto; }
    void SetLeftScaleAuto(bool AValue);
    bool RightScaleAuto() const { return FRightScaleAuto; }
    void SetRightScaleAuto(bool AValue);
    int LeftScaleMin() const { return FLeftScaleMin; }
    void SetLeftScaleMin(int AValue);
    int LeftScaleMax() const { return FLeftScaleMax; }
    void SetLeftScaleMax(int AValue);
    int RightScaleMin() const { return FRightScaleMin; }
    void SetRightScaleMin(int AValue);
    int RightScaleMax() const { return FRightScaleMax; }
    void SetRightScaleMax(int AValue);
    bool LeftScaleDateTime = false;   // the axis shows durations: its range is in hours
    bool RightScaleDateTime = false;
    bool UseTodayAsEndDate = false;
    QString LastExportFileName() const { return FLastExportFileName; }

    // ---- operations -------------------------------------------------------------------------
    void Loaded() override;
    // Writes the chart's settings, as the chart's end does.
    void Store() override;
    void SaveSettings(const QString &AKey);
    void LoadSettings(const QString &AKey, bool ADoSettingsLoaded);
    void LoadChartSettings(bool ADoSettingsLoaded);
    void SaveChartSettings();
    void AddFavourite(const QString &AName, bool ACheck = true);
    void LoadFavourite(const QString &AName);
    void AddDefault(const QString &AName, int ALeft, int ARight, int ASummarise, int AArrange, int AStyleLeft,
                    int AStyleRight, bool AColour, bool AValues, bool AZeroValues);
    void LoadSeriesSettings();
    void SaveSeriesSettings();

    void RestoreZoom();
    void Restore();
    void ZoomIn();
    void ZoomOut();
    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    void Zoom(int APercent);
    void StackIt();
    void ReDrawBackground();
    void UpdateLeftAxisScale();
    void UpdateRightAxisScale();
    void UpdateBothAxisScales();

    // Pictures through a save dialog; Cancel writes nothing. The metafile is an SVG picture.
    void ExportToBitmap();
    void ExportToMetaFile();
    void ExportToJPEG();
    void SaveToJPEG(const QString &AFileName);

    void DrawPie(hv::Field *AGroupField, hv::Field *AValueField);
    // "group=value" lines over every record of DataSet, values of one group summed.
    QStringList GetPieValues();

    // The mark formatters, chosen by a series' Tag (1 duration, 2 percent, other value).
    void FormatDurationMark(hv::Series &ASeries, int AIndex, QString &AText);
    void FormatPercentMark(hv::Series &ASeries, int AIndex, QString &AText);
    void FormatValueMark(hv::Series &ASeries, int AIndex, QString &AText);

    QString ChartKey() const;                       // RegistryPath + "\Chart"
    QString FavouriteKey(const QString &AName) const;

protected:
    bool FDoingDefault = false;
    hv::Field *FGroupField = nullptr;
    hv::Field *FValueField = nullptr;
    QString FLastExportFileName;

private:
    void SetMarkFormatter(hv::Series &ASeries);
    void ZoomToChartRect(int ALeft, int ATop, int ARight, int ABottom);
    std::vector<std::pair<QString, double>> PieSums();
    bool Export(const QString &ADefaultExt, const QString &AFilter, int AKind);

    TStackStyle FStacked = ssSide;
    bool FShowAxisGrid = true;
    bool FBackground = true;
    bool FShowValues = false;
    bool FLeftScaleAuto = true, FRightScaleAuto = true;
    int FLeftScaleMin = 0, FLeftScaleMax = 100, FRightScaleMin = 0, FRightScaleMax = 100;
    bool FDestroying = false;
};
