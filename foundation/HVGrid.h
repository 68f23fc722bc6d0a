#pragma once
// The program's data grid: the platform grid with named layouts of the active view in
// the current user's settings ("HV31_Default" as designed, "Last Used31" from the last
// run, and favourites), a few view options stored beside each layout, row colouring by
// one column's value from a table of colours, and exports of the active view to a
// spreadsheet, HTML, XML or comma-separated text file chosen in a save dialog.
//
// A layout of the view V named N lies under RegistryPath + V's name + "\" + N. Layout
// names holding a backslash would reach other keys and are refused with a message.

#include "foundation/HVPersistent.h"
#include "platform/grid/GridView.h"
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>

namespace hv { class DataSet; }

enum TGridColour { gcNone = 0, gcSport, gcAthlete, gcEvent, gcType };

class THVGrid : public hv::Grid, public THVPersistent {
    Q_OBJECT
public:
    explicit THVGrid(QWidget *AOwner = nullptr);
    ~THVGrid() override;

    // Saves the designed layout as "HV31_Default", applies "Last Used31" and hooks the
    // row colouring into every banded view. The owner calls it once the views are set up.
    void Loaded() override;
    // Writes the active view as "Last Used31", as the grid's end does.
    void Store() override;

    QString CurrentLayout() const { return FCurrentLayout; }
    void SetCurrentLayout(const QString &AValue) { FCurrentLayout = AValue; }
    bool WithUnits = true;
    bool WithDetails = false;
    TGridColour GridColour() const { return FGridColour; }
    void SetGridColour(TGridColour AValue) { FGridColour = AValue; } // the owner then calls LoadColours
    QString LastExportFileName() const { return FLastExportFileName; }
    // The name of the form that owns the grid (for the column keys); empty: the window's name.
    QString OwnerName;

    void LoadLayout(const QString &AName);
    void SaveLayout(const QString &AName);
    void DeleteLayout(const QString &AName);
    void LoadView(hv::GridView *AView, const QString &AName, bool ADefault);
    void SaveView(hv::GridView *AView, const QString &AName, bool ADefault);
    void DeleteView(hv::GridView *AView, const QString &AName);
    void LoadDefaultView(hv::GridView *AView);
    void SaveDefaultView(hv::GridView *AView);

    void AddFavourite(const QString &AName) { AddFavourite(AName, true); }
    void AddFavourite(const QString &AName, bool ACheck);
    void LoadFavourite(const QString &AName) { LoadLayout(AName); }
    void DeleteFavourites(const QString &AName) { DeleteLayout(AName); }
    // The layouts of the active view. The list belongs to the unit: do not keep it.
    QStringList &GetLayouts();

    // The owner's preset (a number of its own, 0 none) the active view's layout was made
    // from. It is stored with every layout saved while the view still shows what the preset
    // made (the same bands and columns, in the same order and grouping), and read back with
    // the layout; a layout changed since gives 0.
    void SetLayoutPreset(int APreset);
    int LayoutPreset() const;

    // Colours rows by the value of AColumn: each record of ADataSet gives the colour
    // (integer field AColumnColour, $00BBGGRR; 0 the window colour) of the value in AColumnValue.
    void LoadColours(hv::DataSet *ADataSet, const QString &AColumnColour, const QString &AColumnValue,
                     hv::GridColumn *AColumn);
    void RefreshColour();
    // The content-style handler of the banded views.
    void GetContentStyle(hv::GridView *AView, int ADataRow, const hv::GridColumn &AColumn, QColor &ABackground,
                         QColor &AText);
    int ColourCount() const { return FColours.size(); }

    void ExportToExcel(bool AFlag);
    void ExportToHTML(bool AFlag);
    void ExportToText(bool AFlag);
    void ExportToXML(bool AFlag);

    // The theme's colours as the grid's style (called at creation; call again after a theme change).
    void ApplyTheme();

    static const QString DefaultLayoutName;   // "HV31_Default"
    static const QString LastUsedLayoutName;  // "Last Used31"

private:
    QString LayoutKey(hv::GridView *AView, const QString &AName) const;
    QString ColumnKey(hv::GridView *AView, const QString &ALayoutKey, const hv::GridColumn &AColumn) const;
    bool ValidLayoutName(const QString &AName) const;
    bool Stores() const;
    void Export(int AKind, bool AFlag);
    int PresetOf(hv::GridView *AView) const;
    void RememberPreset(hv::GridView *AView, int APreset);

    QString FCurrentLayout;
    TGridColour FGridColour = gcNone;
    QString FLastExportFileName;
    QPointer<hv::DataSet> FColourLastDataSet;
    QString FColourLastColour;
    QString FColourLastValue;
    hv::GridColumn *FColourLastColumn = nullptr;
    hv::GridColumn *FColourColumn = nullptr;
    QHash<QString, QColor> FColours;
    int FPreset = 0;
    QPointer<hv::GridView> FPresetView;
    QString FPresetShape;        // what the view showed when the preset was set or read
};

// The grid's colours from the current theme's colour variables.
hv::GridStyle GridStyleFromTheme();
