// The rebuild of every cell text and weekly total of the calendar.
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "foundation/HVUtilities.h"

#include <QMap>
#include <cmath>

namespace {

// One sport's totals of a week row (wsSport).
struct TSportTotal {
    // Number of exercises of this sport in the week.
    int Count = 0;
    // Summed in the sport's own unit, with no conversion.
    double Distance = 0;
    QString Unit;
    // Time summed as a TDateTime, in fractions of a day.
    TDateTime Duration = 0;
    // Colour as a BGR integer; white until the first exercise of the sport sets it.
    int Colour = 0xFFFFFF;
};

int FieldIndex(const hv::DataSet *ADataSet, const char *AName) {
    const hv::Field *f = ADataSet->FindField(QString::fromLatin1(AName));
    // -1 when the data set has no such field.
    return f ? f->Index() : -1;
}

// Undoes the grid's suspended drawing however the rebuild ends.
struct TGridUpdates {
    QWidget *Grid;
    // The update state found before the rebuild, which is restored rather than simply turned back
    // on.
    bool Enabled;
    ~TGridUpdates() {
        Grid->setUpdatesEnabled(Enabled);
        // One repaint after the cells have been rebuilt.
        Grid->update();
    }
};

struct TControlsOff {
    hv::DataSet *DataSet;
    // Paired with the DisableControls call in ReloadData, so controls come back on however the
    // exercise loop exits.
    ~TControlsOff() { DataSet->EnableControls(); }
};

} // namespace

QHash<QString, TframePlanner::TDayRow> TframePlanner::DayRows(const QString &AAthlete) const {
    QHash<QString, TDayRow> rows;
    // Day styles and marks belong to one athlete; "All Athletes" shows none.
    if (AAthlete.isEmpty() || !cdsDays->Active())
        return rows;
    // Field positions are looked up once by name, not for each record.
    const int athlete = FieldIndex(cdsDays, "athlete"), date = FieldIndex(cdsDays, "date"),
              notes = FieldIndex(cdsDays, "notes"), style = FieldIndex(cdsDays, "style"),
              description = FieldIndex(cdsDays, "description");
    const int count = cdsDays->RecordCount();
    for (int i = 0; i < count; ++i) {
        // Records of other athletes are skipped; the whole table is scanned each time.
        if (cdsDays->ValueAt(i, athlete).toString() != AAthlete)
            continue;
        TDayRow row;
        row.Style = cdsDays->ValueAt(i, style).toInt();
        row.Description = cdsDays->ValueAt(i, description).toString();
        // A day is marked only when its notes hold something other than blanks.
        row.Mark = !Trim(cdsDays->ValueAt(i, notes).toString()).isEmpty();
        // Keyed by the stored date text, which ReloadData looks up with PlannerDayCode; with two
        // rows for one date, the one read later replaces the earlier one.
        rows.insert(cdsDays->ValueAt(i, date).toString(), row);
    }
    return rows;
}

QHash<QString, TframePlanner::TWeekRow> TframePlanner::WeekRows(const QString &AAthlete) const {
    QHash<QString, TWeekRow> rows;
    // No athlete or an inactive table gives no week rows, so every week falls back to a default
    // TWeekRow and a target of zero.
    if (AAthlete.isEmpty() || !cdsWeeks->Active())
        return rows;
    const int athlete = FieldIndex(cdsWeeks, "athlete"), date = FieldIndex(cdsWeeks, "date"),
              notes = FieldIndex(cdsWeeks, "notes"), style = FieldIndex(cdsWeeks, "style"),
              weekno = FieldIndex(cdsWeeks, "weekno"), target = FieldIndex(cdsWeeks, "target");
    const int count = cdsWeeks->RecordCount();
    for (int i = 0; i < count; ++i) {
        if (cdsWeeks->ValueAt(i, athlete).toString() != AAthlete)
            continue;
        TWeekRow row;
        row.Period = cdsWeeks->ValueAt(i, style).toInt();
        row.WeekNo = cdsWeeks->ValueAt(i, weekno).toInt();
        // The stored target; ReloadData divides it by 24 before using it.
        row.Target = cdsWeeks->ValueAt(i, target).toDouble();
        row.Notes = !Trim(cdsWeeks->ValueAt(i, notes).toString()).isEmpty();
        // Keyed by the date text, which ReloadData looks up with the week's Sunday through
        // PlannerWeekCode.
        rows.insert(cdsWeeks->ValueAt(i, date).toString(), row);
    }
    return rows;
}

void TframePlanner::ReloadData() {
    // 1. Lines per exercise.
    FDayMultiplier = PlannerLinesPerExercise(FShow);
    // 2. Bands afresh; no drawing until the cells are whole again.
    cdsSportColours->EmptyDataSet();
    cdsWeeklySummary->EmptyDataSet();
    // The previous update state is saved before drawing is switched off; the destructor restores
    // it on any exit.
    TGridUpdates updates{grdPlanner, grdPlanner->updatesEnabled()};
    grdPlanner->setUpdatesEnabled(false);

    // 3. The span.
    FEndDate = IncMilliSecond(FStartDate + 7.0 * FWeeks, -1);
    grdPlanner->SetRowCount(FWeeks);
    // Row-major, ColumnCount cells per week; each cell is found at r * ColumnCount + c, and the
    // week column is the last in each row.
    FCells.assign(size_t(FWeeks) * TPlannerGrid::ColumnCount, TCell());
    const QHash<QString, TDayRow> days = DayRows(FAthlete);
    const QHash<QString, TWeekRow> weeks = WeekRows(FAthlete);

    // 4 and 5. Day captions with their styles; week captions and targets.
    const size_t rowCount = static_cast<size_t>(FWeeks);
    std::vector<TPlannerWeekTotals> totals(rowCount);
    std::vector<TDateTime> targets(rowCount, 0.0);
    for (int r = 0; r < FWeeks; ++r) {
        // Weeks are looked up by their last day, the Sunday six days after the row's Monday.
        const TDateTime sunday = FStartDate + 7.0 * r + 6;
        const auto week = weeks.constFind(PlannerWeekCode(sunday));
        const TWeekRow weekRow = week == weeks.constEnd() ? TWeekRow() : *week;
        for (int c = 0; c < 7; ++c) {
            const TDateTime day = FStartDate + 7.0 * r + c;
            const auto found = days.constFind(PlannerDayCode(day));
            const TDayRow dayRow = found == days.constEnd() ? TDayRow() : *found;
            TCell &cell = FCells[size_t(r) * TPlannerGrid::ColumnCount + size_t(c)];
            // Only the top-left cell passes true, so PlannerDayCaption can caption the first day
            // of the span differently.
            cell.Text = PlannerDayCaption(day, r == 0 && c == 0, dayRow.Style, dayRow.Description, FStyleDescription);
            cell.DayStyle = dayRow.Style;
            cell.Period = weekRow.Period;
            cell.NoteMark = dayRow.Mark;
        }
        TCell &weekCell = FCells[size_t(r) * TPlannerGrid::ColumnCount + TPlannerGrid::WeekColumn];
        weekCell.Text = PlannerWeekCaption(weekRow.Period, weekRow.WeekNo, sunday, FStylePeriods);
        weekCell.Period = weekRow.Period;
        weekCell.NoteMark = weekRow.Notes;
        // The target becomes a fraction of a day to match the summed durations, e.g. 6 becomes
        // 0.25; weeks with no stored row get zero.
        targets[size_t(r)] = week == weeks.constEnd() ? 0.0 : weekRow.Target / 24.0;
    }

    // 6 to 8. The exercises of the span, in date order.
    std::vector<QMap<QString, TSportTotal>> sports(rowCount);
    // Without an active exercise table, cells keep only their captions and all totals stay at
    // zero.
    if (FDataSet && FDataSet->Active()) {
        hv::DataSet *ds = FDataSet;
        ds->DisableControls();
        TControlsOff controls{ds};
        // Only exercises inside the span are read, ordered by DateTime so each cell lists its
        // exercises in time order.
        ds->SetFilter(ExerciseFilter(FStartDate, FStartDate + 7.0 * FWeeks));
        ds->SetFiltered(true);
        ds->SetIndexFieldNames(QStringLiteral("DateTime"));
        ds->First();
        const int iDateTime = FieldIndex(ds, "DateTime"), iPerson = FieldIndex(ds, "Person"),
                  iSport = FieldIndex(ds, "Sport"), iEvent = FieldIndex(ds, "Event"), iGroup = FieldIndex(ds, "Group"),
                  iDuration = FieldIndex(ds, "Duration"), iDistance = FieldIndex(ds, "Distance"),
                  iPoints = FieldIndex(ds, "Points"), iEnergy = FieldIndex(ds, "Energy"),
                  iClimbed = FieldIndex(ds, "AltitudeClimbed");
        // The sports table is read through a cursor of our own, so its grids keep their row.
        hv::DataSet sportTable;
        hv::DataSet *sportsSource = SportsTable();
        const bool haveSports = sportsSource && sportsSource->Active();
        if (haveSports)
            sportTable.CloneCursor(*sportsSource, true);
        hv::DataSet *sportsCursor = haveSports ? &sportTable : nullptr;
        if (FConversionFromSports && sportsCursor) {
            // Until a unit is chosen, the total is in the unit the sports mostly use, so a
            // diary kept in miles does not read its weeks in km.
            const TDistanceConversion conversion = PlannerConversionOfSports(*sportsCursor);
            // Only while FConversionFromSports is set does the unit follow the sports table;
            // otherwise the chosen conversion stays.
            FDistanceConversion = conversion;
            FDistanceUnit = PlannerDistanceUnit(conversion);
        }
        // Each sport's colour is read once and kept in FSportColours until UpdateDetails clears
        // it; white if the lookup leaves it unchanged.
        auto sportColour = [&](const QString &ASport) {
            auto it = FSportColours.constFind(ASport);
            if (it != FSportColours.constEnd())
                return *it;
            int colour = 0xFFFFFF;
            GetSportColour(sportsCursor, ASport, colour);
            FSportColours.insert(ASport, colour);
            return colour;
        };
        // Same caching for units in FSportUnits; the points returned alongside the unit are not
        // used here.
        auto sportUnit = [&](const QString &ASport) {
            auto it = FSportUnits.constFind(ASport);
            if (it != FSportUnits.constEnd())
                return *it;
            QString unit;
            int points = 0;
            GetSportUnitAndPoints(sportsCursor, ASport, unit, points, true);
            FSportUnits.insert(ASport, unit);
            return unit;
        };
        // Per-day and per-week counters numbering the band records 1, 2, 3 in the order they are
        // appended.
        QHash<QString, int> dayBands, weekBands;
        const int count = ds->RecordCount();
        const int lastDay = 7 * FWeeks - 1;
        for (int i = 0; i < count; ++i) {
            TPlannerExercise ex;
            ex.DateTime = ds->ValueAt(i, iDateTime).toDouble();
            ex.Person = ds->ValueAt(i, iPerson).toString();
            ex.Sport = ds->ValueAt(i, iSport).toString();
            ex.Event = ds->ValueAt(i, iEvent).toString();
            ex.Group = ds->ValueAt(i, iGroup).toString();
            ex.Duration = ds->ValueAt(i, iDuration).toDouble();
            ex.Distance = ds->ValueAt(i, iDistance).toDouble();
            // Day offset from the start, clamped into the span, e.g. Wednesday 14:00 of the second
            // week gives 9.58, then 9, so row 1, column 2.
            const int k = std::clamp(int(std::floor(ex.DateTime - FStartDate)), 0, lastDay);
            const int r = k / 7, c = k % 7;
            TCell &cell = FCells[size_t(r) * TPlannerGrid::ColumnCount + size_t(c)];
            // Each exercise adds one line, or several at the higher detail levels, under the
            // cell's caption.
            cell.Text += QStringLiteral("\r\n") + PlannerExerciseText(ex, FShow, FDetailLevel);

            const int colour = sportColour(ex.Sport);
            cell.Bands << ColorFromBGR(quint32(colour));
            const QString dayCode = PlannerDayCode(FStartDate + k);
            // One band record per exercise, flagged false for a day cell and keyed by the day's
            // code.
            cdsSportColours->AppendRecord({dayCode, false, ++dayBands[dayCode], colour, ex.Sport});

            TPlannerWeekTotals &total = totals[size_t(r)];
            // Only the time-of-day part of Duration is added to the week's time.
            total.Duration += Frac(ex.Duration);
            if (FShow.WeeklySummary == wsTotal) {
                total.Points += ds->ValueAt(i, iPoints).toInt();
                // In the totals mode distances are converted into FDistanceConversion so that
                // sports kept in different units can be added.
                total.Distance += ConvertSportDistance(sportsCursor, ex.Sport, FDistanceConversion, ex.Distance);
                total.Calories += int(Round(ds->ValueAt(i, iEnergy).toDouble()));
                total.Climbed += ds->ValueAt(i, iClimbed).toInt();
                ++total.Count;
            } else {
                auto found = sports[size_t(r)].find(ex.Sport);
                if (found != sports[size_t(r)].end()) {
                    ++found->Count;
                    found->Distance += ex.Distance;
                    found->Unit = sportUnit(ex.Sport);
                    found->Colour = colour;
                    found->Duration += Frac(ex.Duration);
                } else {
                    TSportTotal first;
                    first.Count = 1;
                    first.Distance = ex.Distance;
                    first.Unit = sportUnit(ex.Sport);
                    first.Duration = ex.Duration;
                    first.Colour = colour;
                    sports[size_t(r)].insert(ex.Sport, first);
                    const QString mondayCode = PlannerDayCode(FStartDate + 7.0 * r);
                    // A week band record is added only for a sport's first exercise in the week,
                    // keyed by the week's Monday and numbered in the order sports first appear.
                    cdsSportColours->AppendRecord({mondayCode, true, ++weekBands[mondayCode], colour, ex.Sport});
                }
            }
        }
        // Leaves the exercise cursor on its first record after the walk.
        ds->First();
    }

    // 9. The Week cells' totals.
    for (int r = 0; r < FWeeks; ++r) {
        TCell &weekCell = FCells[size_t(r) * TPlannerGrid::ColumnCount + TPlannerGrid::WeekColumn];
        QStringList lines;
        if (FShow.WeeklySummary == wsTotal) {
            lines = PlannerTotalLines(totals[size_t(r)], targets[size_t(r)], FSummary, FDistanceUnit);
        } else {
            // QMap walks sports in name order, so the week's lines and bands are alphabetical,
            // while the band records from 451 follow the order of first appearance.
            for (auto it = sports[size_t(r)].cbegin(); it != sports[size_t(r)].cend(); ++it) {
                lines << PlannerSportLine(it.key(), it->Distance, it->Unit, it->Duration);
                weekCell.Bands << ColorFromBGR(quint32(it->Colour));
                // One summary record per sport and week; weeks are numbered from 1.
                cdsWeeklySummary->AppendRecord(
                    QVariantList{FAthlete, r + 1, it.key(), it->Count, it->Distance, it->Unit, it->Duration, it->Colour});
            }
            // The time line comes after all the sport lines.
            lines << PlannerDurationLine(totals[size_t(r)].Duration, targets[size_t(r)]);
        }
        // Total lines are added under the week caption in the same way as exercise lines in day
        // cells.
        for (const QString &line : std::as_const(lines))
            weekCell.Text += QStringLiteral("\r\n") + line;
    }

    // 10. Done: the events and the title.
    if (OnDateChange)
        OnDateChange(this);
    if (OnReloadData)
        OnReloadData(this);
    // The title shows the span's first and last day; FEndDate falls on the last Sunday, one
    // millisecond before the next week.
    FTitle = FormatDateTime(QStringLiteral("d mmmm yyyy"), FStartDate) + QStringLiteral(" - ") +
             FormatDateTime(QStringLiteral("d mmmm yyyy"), FEndDate);
    pnlCalendarTitle->SetCaption(FTitle);
}
