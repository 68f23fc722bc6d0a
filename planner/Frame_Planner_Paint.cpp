// Painting of the calendar's cells and headers, the detail levels, and the day styles
// and training periods with their names and font.
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerSettings.h"
#include "planner/PlannerModule.h"
#include "foundation/HVUtilities.h"

#include <QPainter>

namespace {

// Root key for the planner's settings; the detail, style and period keys below are built on the
// same path.
const QString kPlannerKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner");
// Ordered Low, High, Medium so that each entry lines up with the flag set at the same index of the
// levels array in LoadDetailSettings; reordering one without the other would load a level from
// another level's key.
const QString kDetailKeys[3] = {QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Details\\Low"),
                                QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Details\\High"),
                                QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Details\\Medium")};
const QString kStylesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Styles");
const QString kPeriodsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Periods");
// Header captions indexed by grid column, the last being the week column; the header painter
// clamps the index before reading it.
const char *const kColumnCaptions[TPlannerGrid::ColumnCount] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                "Friday", "Saturday", "Sunday",    "Week"};

// A theme colour, or the fallback before any theme was applied.
QColor Theme(const QColor &AColour, const QColor &AFallback) { return AColour.isValid() ? AColour : AFallback; }


// A 9 x 11 note with binder ticks on its top edge; the week's is ruled, the day's checked.
void DrawNoteSymbol(QPainter &ACanvas, int ALeft, int ATop, bool AWeek) {
    // Fixed grey until a theme has set the border colour.
    const QColor border = Theme(clThemeBorder, QColor(0x80, 0x80, 0x80));
    const int right = ALeft + 9;
    // The white fill and the 8 x 10 outline cover the same 9 x 11 pixels, because a one-pixel pen
    // draws a QRect one pixel wider and taller than its size.
    ACanvas.fillRect(QRect(ALeft, ATop, 9, 11), Qt::white);
    ACanvas.setPen(border);
    ACanvas.drawRect(QRect(ALeft, ATop, 8, 10));
    // Four ticks from one pixel above the top edge down to it, drawn after the outline so they sit
    // on top of it.
    for (int x : {1, 3, 5, 7})
        ACanvas.drawLine(ALeft + x, ATop - 1, ALeft + x, ATop);
    if (AWeek) {
        // Four ruled lines, each from two pixels in to three pixels short of the right edge.
        for (int y : {2, 4, 6, 8})
            ACanvas.drawLine(ALeft + 2, ATop + y, right - 3, ATop + y);
    } else {
        // The two rows and the two columns from 42 cross to form the checked grid.
        for (int y : {4, 7})
            ACanvas.drawLine(ALeft + 2, ATop + y, right - 3, ATop + y);
        for (int x : {3, 5})
            ACanvas.drawLine(ALeft + x, ATop + 3, ALeft + x, ATop + 9);
    }
}

} // namespace

// ---- detail levels -------------------------------------------------------------------------------

void TframePlanner::LoadDetailSettings() {
    // Each level has its own registry key and its own flag set, with defaults taken from that
    // level.
    TPlannerDetailFlags *levels[3] = {&FLow, &FHigh, &FMedium};
    for (int level = dlLow; level <= dlMedium; ++level) {
        const TPlannerDetailFlags defaults = PlannerDetailDefaults(TDetailLevel(level));
        const QString &key = kDetailKeys[level];
        // Every flag reads its own value name and gets the level's default both as the registry
        // fallback and as the fallback for ReadSettingOr.
        auto flag = [&key](const char *AName, bool ADefault) {
            return ReadSettingOr([&] { return RegReadBool(key, QString::fromLatin1(AName), ADefault); }, ADefault);
        };
        TPlannerDetailFlags &f = *levels[level];
        f.ShowTime = flag("DailyTime", defaults.ShowTime);
        f.ShowSport = flag("DailySport", defaults.ShowSport);
        f.ShowEvent = flag("DailyEvent", defaults.ShowEvent);
        f.ShowPerson = flag("DailyAthlete", defaults.ShowPerson);
        f.ShowGroup = flag("DailyType", defaults.ShowGroup);
        f.ShowDistance = flag("DailyDistance", defaults.ShowDistance);
        f.ShowDuration = flag("DailyDuration", defaults.ShowDuration);
        f.ShowSingleLine = flag("DailySingleLine", defaults.ShowSingleLine);
        const int summary =
            ReadSettingOr([&] { return RegReadInteger(key, QStringLiteral("WeeklySummary"), int(wsTotal)); }, int(wsTotal));
        // Any stored number other than wsSport falls back to wsTotal, so only the two known
        // summary modes can come out.
        f.WeeklySummary = summary == wsSport ? wsSport : wsTotal;
    }
}

void TframePlanner::UpdateDetails() {
    // FShow is what cell texts and bands are built from, so changing FDetailLevel has no effect
    // until this runs and the data is reloaded.
    FShow = LevelDetails(FDetailLevel);
    // All weekly total lines are switched on again on each call.
    FSummary.Climbed = FSummary.Count = FSummary.Calories = FSummary.Duration = FSummary.Points = true;
    // Emptying the unit and colour caches makes the next ReloadData look every sport up again in
    // the sports table.
    FSportUnits.clear();
    FSportColours.clear();
}

// ---- styles and periods ------------------------------------------------------------------------------

void TframePlanner::ReadStyles() {
    // Starts from the current font, so each attribute missing from the registry keeps its present
    // value.
    QFont font = FStyleFont;
    font.setFamily(ReadSettingOr([&] { return RegReadString(kStylesKey, QStringLiteral("FontName"), font.family()); },
                          font.family()));
    const int size =
        ReadSettingOr([&] { return RegReadInteger(kStylesKey, QStringLiteral("FontSize"), font.pointSize()); }, font.pointSize());
    // A size of zero or less is ignored and the current point size stays.
    if (size > 0)
        font.setPointSize(size);
    auto flag = [](const char *AName, bool ADefault) {
        return ReadSettingOr([&] { return RegReadBool(kStylesKey, QString::fromLatin1(AName), ADefault); }, ADefault);
    };
    font.setBold(flag("FontStyleBold", font.bold()));
    font.setItalic(flag("FontStyleItalic", font.italic()));
    font.setUnderline(flag("FontStyleUnderline", font.underline()));
    FStyleFont = font;
    // Each style and period index has its own numbered subkey, e.g. index 3 reads the Description
    // value under the Styles and Periods keys with "\3" appended, falling back to the label it
    // already has.
    for (int i = 0; i < PlannerStyleCount; ++i) {
        const QString label = FStyleDescription.value(i);
        FStyleDescription[i] = ReadSettingOr(
            [&] { return RegReadString(kStylesKey + QStringLiteral("\\%1").arg(i), QStringLiteral("Description"), label); },
            label);
        const QString period = FStylePeriods.value(i);
        FStylePeriods[i] = ReadSettingOr(
            [&] { return RegReadString(kPeriodsKey + QStringLiteral("\\%1").arg(i), QStringLiteral("Description"), period); },
            period);
    }
}

void TframePlanner::WriteStyles() {
    // Writes the same value names and numbered subkeys that ReadStyles reads, so a write followed
    // by a read restores the font, labels and period names.
    WriteSettingsQuietly([this] {
        RegWriteInteger(kStylesKey, QStringLiteral("FontSize"), FStyleFont.pointSize());
        RegWriteString(kStylesKey, QStringLiteral("FontName"), FStyleFont.family());
        RegWriteBool(kStylesKey, QStringLiteral("FontStyleBold"), FStyleFont.bold());
        RegWriteBool(kStylesKey, QStringLiteral("FontStyleItalic"), FStyleFont.italic());
        RegWriteBool(kStylesKey, QStringLiteral("FontStyleUnderline"), FStyleFont.underline());
        for (int i = 0; i < PlannerStyleCount; ++i) {
            RegWriteString(kStylesKey + QStringLiteral("\\%1").arg(i), QStringLiteral("Description"),
                           FStyleDescription.value(i));
            RegWriteString(kPeriodsKey + QStringLiteral("\\%1").arg(i), QStringLiteral("Description"),
                           FStylePeriods.value(i));
        }
    });
}

void TframePlanner::SetPlannerStyles(const QStringList &AStylePeriods, const QStringList &AStyleLabels,
                                     const QFont &AFont) {
    // Always seven of each, whatever the caller hands over.
    FStylePeriods = AStylePeriods.mid(0, PlannerStyleCount);
    // Surplus entries are dropped; short lists are padded below from the defaults by position,
    // e.g. two labels given means indices 2 onwards come from PlannerDefaultStyleLabels, so the
    // defaults must hold at least PlannerStyleCount names.
    FStyleDescription = AStyleLabels.mid(0, PlannerStyleCount);
    const QStringList periods = PlannerDefaultPeriodNames(), labels = PlannerDefaultStyleLabels();
    while (FStylePeriods.size() < PlannerStyleCount)
        FStylePeriods << periods.at(FStylePeriods.size());
    while (FStyleDescription.size() < PlannerStyleCount)
        FStyleDescription << labels.at(FStyleDescription.size());
    FStyleFont = AFont;
}

namespace {

void ShowCalendarOptions(TframePlanner *AFrame, int APage, const QString &ATitle) {
    // Without a registered options page nothing is shown, but the settings are still reloaded and
    // the cells rebuilt.
    if (PlannerEntryPoints().ShowOptionsPage)
        PlannerEntryPoints().ShowOptionsPage(APage, ATitle);
    // What the dialog stored takes effect as after the main window's own options command.
    AFrame->LoadDetailSettings();
    // Runs after the settings are read and before the rebuild, so the cells are made from the new
    // flags with empty sport caches.
    AFrame->UpdateDetails();
    AFrame->ReloadData();
}

} // namespace

// Opens the options page for the day styles and reloads the calendar afterwards.
void TframePlanner::ShowStyleManager() { ShowCalendarOptions(this, 12, QStringLiteral("Calendar Day Styles")); }

// Same as the style manager, but for the training periods page.
void TframePlanner::ShowPeriodManager() { ShowCalendarOptions(this, 10, QStringLiteral("Training Periods")); }

// ---- painting ---------------------------------------------------------------------------------------

int TframePlanner::vwPlannerGetCellHeight(int ARow) const {
    const int height = PlannerRowHeight(grdPlanner->height(), TPlannerGrid::HeaderHeight, FWeeks, ARow);
    // PlannerRowHeight can be negative when the grid is shorter than its header; such rows get a
    // height of zero.
    return std::max(0, height);
}

void TframePlanner::vwPlannerMondayCustomDrawHeader(QPainter &ACanvas, int AColumn, const QRect &AHeader) {
    const QColor line = Theme(clThemeGridLine, TPlannerGrid::GridLineColour());
    ACanvas.fillRect(AHeader, Qt::white);
    // The bottom rule stops one pixel short of the right edge, where the one-pixel vertical rule
    // from 167 takes over.
    ACanvas.fillRect(QRect(AHeader.left(), AHeader.bottom(), AHeader.width() - 1, 1), line);
    ACanvas.fillRect(QRect(AHeader.right(), AHeader.top(), 1, AHeader.height()), line);
    if (AColumn == TPlannerGrid::WeekColumn)
        ACanvas.fillRect(QRect(AHeader.left() + 2, AHeader.top(), 1, AHeader.height() - 1), line);
    ACanvas.setPen(line);
    ACanvas.drawText(AHeader.adjusted(0, 0, -1, -1), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromLatin1(kColumnCaptions[std::clamp(AColumn, 0, TPlannerGrid::ColumnCount - 1)]));
}

void TframePlanner::DrawBands(QPainter &ACanvas, const TCell &ACell, const QRect &AArea, int ALineHeight,
                              bool AWeekCell) const {
    // Week cells show bands only in the per-sport summary, one per sport; the totals summary
    // leaves them blank.
    if (AWeekCell && FShow.WeeklySummary != wsSport)
        return;
    const int count = PlannerBandCount(ACell.Text, FDayMultiplier, AWeekCell);
    // Each exercise takes FDayMultiplier text lines, so its band is that many lines tall, e.g. a
    // pitch of 14 and a multiplier of 2 give 28-pixel bands; a week cell's sports take one line
    // each.
    const int height = AWeekCell ? ALineHeight : ALineHeight * std::max(1, FDayMultiplier);
    int top = AArea.top();
    // Stops at whichever comes first: the band count, the colours the cell actually has, or the
    // bottom of the area.
    for (int i = 0; i < count && i < ACell.Bands.size() && top <= AArea.bottom(); ++i) {
        // The last band is cut to the area, e.g. 28-pixel bands in a 50-pixel area give 28 and 22.
        ACanvas.fillRect(QRect(AArea.left(), top, AArea.width(), std::min(height, AArea.bottom() - top + 1)),
                         ACell.Bands.at(i));
        top += height;
    }
}

void TframePlanner::vwPlannerCustomDrawCell(QPainter &ACanvas, int ARow, int AColumn, const QRect &ACell,
                                            bool ASelected) {
    const TCell *cell = Cell(ARow, AColumn);
    ACanvas.fillRect(ACell, Qt::white);
    // A position with no cell stays plain white.
    if (!cell)
        return;
    const bool week = AColumn == TPlannerGrid::WeekColumn;
    const QStringList lines = PlannerCellLines(cell->Text);
    // The layout fixes the caption strip, the rectangle of each line that fits, the line pitch and
    // where the overflow mark goes.
    const TPlannerCellLayout layout = PlannerCellLayout(ACell, lines, week, ACanvas.font());
    const QRect &strip = layout.Strip;
    const QColor selection = Theme(clThemeSelection, QColor(0xFF, 0xC8, 0x3C));
    ACanvas.fillRect(strip, ASelected ? selection : CellStripColour(ARow, AColumn));
    // The area under the strip down to the cell's bottom, where the bands line up with the
    // exercise lines drawn over them.
    const QRect below(ACell.left(), strip.bottom() + 1, ACell.width(), ACell.bottom() - strip.bottom());
    DrawBands(ACanvas, *cell, below, layout.Pitch, week);

    // The first line sits in the strip, the exercises (or totals) line by line below it,
    // level with their bands; only whole lines, closed up where they do not fit at the
    // font's height, and a mark where some had no room at all.
    ACanvas.setPen(Qt::black);
    const int align = (week ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine;
    for (int i = 0; i < layout.Lines.size(); ++i)
        ACanvas.drawText(layout.Lines.at(i).adjusted(3, 0, -3, 0), align, lines.at(i));
    if (!layout.More.isEmpty())
        ACanvas.drawText(layout.More, Qt::AlignCenter | Qt::TextSingleLine, PlannerMoreMark());

    if (ASelected) {
        ACanvas.setPen(selection);
        ACanvas.setBrush(Qt::NoBrush);
        // A selected cell is outlined twice: once around the whole cell and once around the area
        // under the strip.
        ACanvas.drawRect(ACell.adjusted(0, 0, -1, -1));
        ACanvas.drawRect(QRect(QPoint(ACell.left() + 1, strip.bottom()), QPoint(ACell.right() - 1, ACell.bottom() - 1)));
    } else {
        // Unselected cells only get a one-pixel rule along the strip's bottom edge.
        ACanvas.fillRect(QRect(ACell.left(), strip.bottom(), ACell.width(), 1), Theme(clThemeBorder, Qt::gray));
    }
    if (week) {
        // Draws the inner vertical line of the week column in every row.
        ACanvas.fillRect(QRect(ACell.left() + 1, ACell.top(), 1, ACell.height()),
                         Theme(clThemeGridLine, TPlannerGrid::GridLineColour()));
        if (cell->NoteMark)
            DrawNoteSymbol(ACanvas, ACell.left() + 4, ACell.top() + 2, true);
    } else if (cell->NoteMark) {
        // Day notes go to the top right corner: the nine-pixel symbol plus a two-pixel margin is
        // 11 pixels from the right edge.
        DrawNoteSymbol(ACanvas, ACell.left() + ACell.width() - 11, ACell.top() + 2, false);
    }
}
