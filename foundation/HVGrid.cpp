/*
 * Keeps named layouts of the grid's active view in the registry, colours rows by the value of one
 * column, and exports the active view to files. Loaded saves the designed layout as
 * "HV31_Default", applies "Last Used31" and hooks GetContentStyle into the banded views. Store,
 * which the destructor also calls, writes "Last Used31". The layout calls pass through Stores(),
 * which needs an active view, and then through SaveView or LoadView. These write or read the
 * platform layout, the banded options, the column alignments, WithDetails, the grid colour and the
 * preset under LayoutKey. LoadColours fills a value-to-colour table that GetContentStyle reads
 * while rows paint, and RefreshColour repeats it with the saved arguments.
 */
#include "foundation/HVGrid.h"

#include "foundation/HVBusy.h"
#include "foundation/HVExportFile.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridLayout.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"

const QString THVGrid::DefaultLayoutName = QStringLiteral("HV31_Default");
const QString THVGrid::LastUsedLayoutName = QStringLiteral("Last Used31");

namespace {

// The list GetLayouts fills and returns.
QStringList &UnitLayouts() {
    // One list is shared by every grid. GetLayouts overwrites it only while Stores() is true;
    // otherwise it returns what an earlier call left.
    static QStringList list;
    return list;
}

// A theme colour that is not set (invalid) keeps the style's own default.
QColor orDefault(const QColor &c, const QColor &fallback) { return c.isValid() ? c : fallback; }

// Only table views with at least one band count as banded. Only they get the extra layout options,
// the per-column alignments and the row colouring.
bool IsBanded(hv::GridView *AView) {
    auto *t = qobject_cast<hv::GridTableView *>(AView);
    return t && !t->Data().bands().empty();
}

// Right is tested first, so an alignment holding both the right and centre flags stores 1. Left
// and every other alignment store 0.
int AlignmentValue(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

// Reverses AlignmentValue. A stored number outside 0..2, for example 7, leaves the column's
// alignment as it is.
Qt::Alignment AlignmentOf(int v, Qt::Alignment current) {
    switch (v) {
    case 0: return Qt::AlignLeft;
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return current;
    }
}

// What a preset decides of a view: its bands and columns shown, their order, the bands the
// columns lie in, and the grouping. Widths, sorting and the filter are not part of it.
QString LayoutShape(const hv::GridViewData &AData) {
    // For example, a visible band 3 gives "b3:1;", and a visible column Date in band 3 with group
    // index 0 adds "Date:1:3:0;". Two views compare equal only when every band and column matches
    // in order.
    QString shape;
    for (const hv::GridBand &b : AData.bands())
        shape += QStringLiteral("b%1:%2;").arg(b.id).arg(b.visible ? 1 : 0);
    for (int i = 0; i < AData.ColumnCount(); ++i) {
        const hv::GridColumn &c = AData.Column(i);
        shape += QStringLiteral("%1:%2:%3:%4;").arg(c.name).arg(c.visible ? 1 : 0).arg(c.bandId).arg(c.groupIndex);
    }
    return shape;
}

} // namespace

// Each style colour takes the matching theme variable when it is valid.
hv::GridStyle GridStyleFromTheme() {
    hv::GridStyle s;
    s.background = orDefault(clThemeContentBackground, s.background);
    s.gridLine = orDefault(clThemeGridLine, s.gridLine);
    s.headerBackground = orDefault(clThemeHeaderLight, s.headerBackground);
    s.headerText = orDefault(clThemeHeaderText, s.headerText);
    s.bandBackground = orDefault(clThemeHeaderDark, s.bandBackground);
    s.groupRowBackground = orDefault(clThemeBackgroundLight, s.groupRowBackground);
    s.footerBackground = orDefault(clThemeBackgroundLight, s.footerBackground);
    s.selection = orDefault(clThemeSelection, s.selection);
    s.cardBorder = orDefault(clThemeBorder, s.cardBorder);
    return s;
}

THVGrid::THVGrid(QWidget *AOwner) : hv::Grid(AOwner) {
    ApplyTheme();
}

THVGrid::~THVGrid() {
    // Settings errors cannot be reported from here.
    try {
        THVGrid::Store();
    } catch (...) {
    }
}

void THVGrid::Store() {
    // Does nothing unless registry storage is on and the path holds more than blanks.
    if (FStoreInRegistry && !FRegistryPath.trimmed().isEmpty())
        SaveLayout(LastUsedLayoutName);
}

void THVGrid::ApplyTheme() { SetGridStyle(GridStyleFromTheme()); }

bool THVGrid::Stores() const { return m_active && Persists(); }

void THVGrid::Loaded() {
    // The default is saved before "Last Used31" is loaded, so it holds the view as designed and
    // not the one restored from the last run.
    if (Stores())
        SaveDefaultView(m_active);
    LoadLayout(LastUsedLayoutName);
    // The handler captures this grid and the view, so each banded view reports its own rows to
    // GetContentStyle.
    for (hv::GridView *v : m_views)
        if (IsBanded(v))
            v->Data().OnGetContentStyle = [this, v](int ADataRow, const hv::GridColumn &AColumn, QColor &ABackground,
                                                   QColor &AText) { GetContentStyle(v, ADataRow, AColumn, ABackground, AText); };
}

// ---- layouts ------------------------------------------------------------------------------------------

QString THVGrid::LayoutKey(hv::GridView *AView, const QString &AName) const {
    // FRegistryPath is joined to the view's name with no separator, so the path must end with its
    // own backslash.
    return FRegistryPath + AView->objectName() + QStringLiteral("\\") + AName;
}

QString THVGrid::ColumnKey(hv::GridView *AView, const QString &ALayoutKey, const hv::GridColumn &AColumn) const {
    // The owner part falls back to the top window's name when the grid has a parent, and to the
    // grid's own name otherwise. The key is layout key\owner.view\column.
    QString owner = OwnerName;
    if (owner.isEmpty())
        owner = parentWidget() ? window()->objectName() : objectName();
    return QStringLiteral("%1\\%2.%3\\%4").arg(ALayoutKey, owner, AView->objectName(), AColumn.name);
}

bool THVGrid::ValidLayoutName(const QString &AName) const {
    // A blank name is refused silently. Only a backslash brings up a message.
    if (AName.trimmed().isEmpty())
        return false;
    if (AName.contains('\\')) {
        MessageDlg(QStringLiteral("A layout name cannot contain a backslash (\\)."), mtWarning, mbOK);
        return false;
    }
    return true;
}

void THVGrid::LoadLayout(const QString &AName) {
    if (Stores())
        LoadView(m_active, AName, false);
}

void THVGrid::SaveLayout(const QString &AName) {
    if (Stores())
        SaveView(m_active, AName, false);
}

void THVGrid::DeleteLayout(const QString &AName) {
    if (Stores())
        DeleteView(m_active, AName);
}

void THVGrid::LoadDefaultView(hv::GridView *AView) { LoadView(AView, DefaultLayoutName, true); }
void THVGrid::SaveDefaultView(hv::GridView *AView) { SaveView(AView, DefaultLayoutName, true); }

void THVGrid::SaveView(hv::GridView *AView, const QString &AName, bool ADefault) {
    if (!AView || !ValidLayoutName(AName))
        return;
    const QString L = LayoutKey(AView, AName);
    // Default layouts are saved without the filter and summary options, so the designed layout
    // never carries a filter.
    hv::SaveGridLayoutToRegistry(AView->Data(), L, ADefault ? 0 : (hv::gloFilter | hv::gloSummaries));
    const hv::GridViewData &d = AView->Data();
    if (IsBanded(AView)) {
        RegWriteBool(L, QStringLiteral("AutoWidth"), d.autoWidth);
        RegWriteBool(L, QStringLiteral("Footers"), d.footerVisible);
        RegWriteBool(L, QStringLiteral("GroupFooters"), d.groupFooters == hv::GroupFootersMode::AlwaysVisible);
        RegWriteBool(L, QStringLiteral("GridLines"), d.gridLines == hv::GridLines::Both);
        RegWriteBool(L, QStringLiteral("Preview"), d.previewVisible);
        for (int i = 0; i < d.ColumnCount(); ++i)
            RegWriteInteger(ColumnKey(AView, L, d.Column(i)), QStringLiteral("Alignment"), AlignmentValue(d.Column(i).alignment));
    }
    RegWriteBool(L, QStringLiteral("WithDetails"), WithDetails);
    RegWriteInteger(L, QStringLiteral("GridColour"), int(FGridColour));
    // The preset is written only for named layouts. PresetOf gives 0 once the view has changed
    // since the preset was set.
    if (!ADefault)
        RegWriteInteger(L, QStringLiteral("Preset"), PresetOf(AView));
}

void THVGrid::LoadView(hv::GridView *AView, const QString &AName, bool ADefault) {
    if (!AView || !ValidLayoutName(AName))
        return;
    const QString L = LayoutKey(AView, AName);
    // A layout that was never saved changes nothing, not even FCurrentLayout.
    if (!RegKeyExists(L))
        return;
    hv::GridViewData &d = AView->Data();
    // Kept so the filter can be compared after the load, and filterChanged raised only on a real
    // change.
    const hv::GridFilter filterBefore = d.Filter();
    AView->BeginUpdate();
    try {
        hv::LoadGridLayoutFromRegistry(d, L, ADefault ? 0 : (hv::gloFilter | hv::gloSummaries));
        if (IsBanded(AView)) {
            d.autoWidth = hv::ReadStateBool(L, QStringLiteral("AutoWidth"), false);
            // The headers are always turned on, whatever the layout holds.
            d.bandHeaders = true;
            d.columnHeaders = true;
            d.footerVisible = hv::ReadStateBool(L, QStringLiteral("Footers"), true);
            d.groupFooters = hv::ReadStateBool(L, QStringLiteral("GroupFooters"), true) ? hv::GroupFootersMode::AlwaysVisible
                                                                                 : hv::GroupFootersMode::Invisible;
            d.gridLines = hv::ReadStateBool(L, QStringLiteral("GridLines"), false) ? hv::GridLines::Both : hv::GridLines::None;
            d.previewVisible = hv::ReadStateBool(L, QStringLiteral("Preview"), true);
            for (int i = 0; i < d.ColumnCount(); ++i) {
                hv::GridColumn &c = d.Column(i);
                c.alignment = AlignmentOf(hv::ReadStateInteger(ColumnKey(AView, L, c), QStringLiteral("Alignment"),
                                                         AlignmentValue(c.alignment)),
                                          c.alignment);
            }
        }
        WithUnits = true;
        WithDetails = hv::ReadStateBool(L, QStringLiteral("WithDetails"), true);
        const int colour = hv::ReadStateInteger(L, QStringLiteral("GridColour"), int(gcSport));
        // A stored number outside gcNone..gcType, for example 9, falls back to gcSport.
        FGridColour = (colour >= gcNone && colour <= gcType) ? TGridColour(colour) : gcSport;
        FCurrentLayout = AName;
        // The designed layout is no preset's; the owner names its preset after applying it.
        if (!ADefault)
            RememberPreset(AView, std::max(0, hv::ReadStateInteger(L, QStringLiteral("Preset"), 0)));
    } catch (...) {
        // EndUpdate is paired with BeginUpdate even when the load throws, and the exception is
        // then passed on.
        AView->EndUpdate();
        throw;
    }
    AView->EndUpdate();
    // The layout's filter is a change of the filter like any other.
    if (!(d.Filter() == filterBefore))
        emit AView->filterChanged();
}

void THVGrid::DeleteView(hv::GridView *AView, const QString &AName) {
    if (!AView || !ValidLayoutName(AName))
        return;
    // Removes the whole key tree, including the per-column alignment subkeys beneath it.
    RegDeleteKeyTree(LayoutKey(AView, AName));
}

void THVGrid::AddFavourite(const QString &AName, bool ACheck) {
    if (!Stores() || !ValidLayoutName(AName))
        return;
    // With ACheck set, an existing name asks before it is overwritten. Any answer but Yes leaves
    // the stored layout as it is.
    if (ACheck && RegKeyExists(LayoutKey(m_active, AName)) &&
        MessageDlg(QStringLiteral("Favourite already exists.  Do you want to overwrite?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    SaveLayout(AName);
}

QStringList &THVGrid::GetLayouts() {
    QStringList &list = UnitLayouts();
    if (Stores()) {
        hv::Registry r;
        // The subkeys are the saved layouts, so the list includes "HV31_Default" and "Last Used31"
        // beside the favourites.
        if (r.OpenKeyReadOnly(FRegistryPath + m_active->objectName()))
            list = r.GetKeyNames();
    }
    return list;
}

// ---- presets --------------------------------------------------------------------------------------------

void THVGrid::RememberPreset(hv::GridView *AView, int APreset) {
    FPreset = APreset;
    FPresetView = AView;
    // The shape is taken now, so later edits to the view can be detected. A null view stores an
    // empty shape.
    FPresetShape = AView ? LayoutShape(AView->Data()) : QString();
}

int THVGrid::PresetOf(hv::GridView *AView) const {
    // For example, preset 2 is set and the user then hides a column. The shape no longer matches,
    // so the result is 0.
    if (!AView || AView != FPresetView || FPreset == 0)
        return 0;
    return LayoutShape(AView->Data()) == FPresetShape ? FPreset : 0;
}

void THVGrid::SetLayoutPreset(int APreset) { RememberPreset(m_active, APreset); }

int THVGrid::LayoutPreset() const { return PresetOf(m_active); }

// ---- colours --------------------------------------------------------------------------------------------

void THVGrid::LoadColours(hv::DataSet *ADataSet, const QString &AColumnColour, const QString &AColumnValue,
                          hv::GridColumn *AColumn) {
    // The arguments are kept for RefreshColour. The table is cleared first, so an inactive or
    // empty data set removes all row colouring.
    FColourLastDataSet = ADataSet;
    FColourLastColour = AColumnColour;
    FColourLastValue = AColumnValue;
    FColourLastColumn = AColumn;
    FColourColumn = AColumn;
    FColours.clear();
    if (ADataSet && ADataSet->Active() && !ADataSet->IsEmpty()) {
        const QColor window = palette().color(QPalette::Base);
        // Controls are disabled while the records are walked. The bookmark is restored on both the
        // normal path and the exception path, so the current record is kept.
        ADataSet->DisableControls();
        const hv::Bookmark mark = ADataSet->GetBookmark();
        try {
            hv::Field *colour = ADataSet->FieldByName(AColumnColour);
            hv::Field *value = ADataSet->FieldByName(AColumnValue);
            for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
                const int bgr = colour->AsInteger();
                const QString key = value->AsString();
                // The first record for each value wins, and later duplicates are ignored. A colour
                // of 0 means the window's base colour.
                if (!FColours.contains(key))
                    FColours.insert(key, bgr == 0 ? window : ColorFromBGR(quint32(bgr)));
            }
        } catch (...) {
            if (ADataSet->BookmarkValid(mark))
                ADataSet->GotoBookmark(mark);
            ADataSet->EnableControls();
            throw;
        }
        if (ADataSet->BookmarkValid(mark))
            ADataSet->GotoBookmark(mark);
        ADataSet->EnableControls();
    }
    // The colours are read as the rows paint: a repaint shows them, the rows stay laid out.
    if (m_active)
        m_active->update();
}

void THVGrid::RefreshColour() { LoadColours(FColourLastDataSet, FColourLastColour, FColourLastValue, FColourLastColumn); }

void THVGrid::GetContentStyle(hv::GridView *AView, int ADataRow, const hv::GridColumn &, QColor &ABackground, QColor &) {
    if (!FColourColumn || FColours.isEmpty() || !AView)
        return;
    const hv::GridViewData &d = AView->Data();
    const int column = d.ColumnIndex(FColourColumn->name);
    // The column found by name must be the very object given to LoadColours, so a column with the
    // same name in another view is not coloured.
    if (column < 0 || &d.Column(column) != FColourColumn)
        return;
    auto it = FColours.constFind(d.CellTextOfDataRow(ADataRow, column));
    // Cells whose text has no entry keep the background they already had.
    if (it != FColours.constEnd())
        ABackground = it.value();
}

// ---- exports -------------------------------------------------------------------------------------------------

void THVGrid::Export(int AKind, bool AFlag) {
    // AKind indexes this table (0 spreadsheet, 1 HTML, 2 text, 3 XML) and comes only from the four
    // public wrappers.
    static const struct {
        const char *ext;
        const char *filter;
    } kinds[] = {{"xlsx", "Excel (*.xlsx)|*.xlsx"}, {"html", "HTML (*.html)|*.html"},
                 {"txt", "Text (*.txt)|*.txt"}, {"xml", "XML (*.xml)|*.xml"}};
    QString fileName;
    // Cancelling the dialog, or an empty name, writes nothing.
    if (!PromptForSaveFile(fileName, QString::fromLatin1(kinds[AKind].filter), {}, {}, nullptr,
                           QString::fromLatin1(kinds[AKind].ext)) ||
        fileName.isEmpty())
        return;
    // AFlag exports all rows; without it, only the visible rows are exported.
    const hv::ExportRows rows = AFlag ? hv::ExportRows::All : hv::ExportRows::Visible;
    // The busy indicator lives only while the lambda runs. If WriteExportFile reports failure, the
    // file name is not kept and no message appears.
    const bool written = WriteExportFile(fileName, [&] {
        THVBusy busy(hv::ExportingText(fileName));
        const hv::ExportProgress progress = busy.ExportProgress();
        switch (AKind) {
        case 0: ExportToXlsx(fileName, rows, false, progress); break;
        case 1: ExportToHtml(fileName, rows, false, progress); break;
        case 2: {
            hv::TextExportOptions o;
            // The text export is comma-separated.
            o.separator = QStringLiteral(",");
            hv::Grid::ExportToText(fileName, rows, false, o, progress);
            break;
        }
        default: ExportToXml(fileName, rows, false, progress); break;
        }
    });
    if (!written)
        return;
    // The name is remembered only after a successful write.
    FLastExportFileName = fileName;
    MessageDlg(hv::ExportFinishedText(fileName), mtInformation, mbOK);
}

void THVGrid::ExportToExcel(bool AFlag) { Export(0, AFlag); }
void THVGrid::ExportToHTML(bool AFlag) { Export(1, AFlag); }
void THVGrid::ExportToText(bool AFlag) { Export(2, AFlag); }
void THVGrid::ExportToXML(bool AFlag) { Export(3, AFlag); }
