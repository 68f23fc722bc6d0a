// The training chart's builder over tables of its own: series per group and value, the
// aggregation and averaging of points, labels, gaps, zones, colours and weekly targets;
// and the texts, filter and periods that go with it.
#include "mainwindow/Form_Main_ChartBuild.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVGraph.h"
#include "foundation/HVUtilities_Units.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QVariant>
#include <cmath>
#include <map>

namespace {

// Every row in these tests falls in 2014; the default hour of 10 keeps a row well inside its day,
// and tests that need two workouts on one day pass their own hours.
TDateTime Day(int AMonth, int ADay, int AHour = 10) { return EncodeDateTime(2014, AMonth, ADay, AHour, 0, 0, 0); }

// One exercise: when, who, which sport, and its values by field name.
struct TRow {
    TDateTime when;
    // Person and Sport are written as strings into the fields of the same names, so they also
    // become the group names when the chart groups by Athlete or Sport.
    const char *person;
    const char *sport;
    // Maps a field name to the float stored in it; fields a row doesn't name are never set for
    // that record.
    std::map<QString, double> values;
};

// Builds four in-memory tables and one chart; each test fills the exercise table, then hands all
// four tables to TSummaryChartBuilder through Tables().
struct ChartBuilder : ::testing::Test {
    hv::DataSet exercises, sports, athletes, weeks;
    THVGraph chart;

    void SetUp() override {
        // The exercise fields come from TExerciseTables, so Add can address HeartAverage, HZone1
        // and the rest by name; CreateDataSet has to follow the field declarations before any
        // record is appended.
        TExerciseTables::DeclareMasterFields(exercises);
        exercises.CreateDataSet();
        sports.AddField("Sport", hv::FieldType::String, 32);
        sports.AddField("Unit", hv::FieldType::String, 10);
        sports.AddField("Colour", hv::FieldType::Integer);
        sports.CreateDataSet();
        // Run is measured in km and Swim in metres, which the distance case relies on when it
        // converts to metres.
        sports.AppendRecord({"Run", "km", 0x0000FF});
        sports.AppendRecord({"Swim", "metres", 0xFF0000});
        athletes.AddField("Name", hv::FieldType::String, 64);
        athletes.AddField("Colour", hv::FieldType::Integer);
        athletes.CreateDataSet();
        athletes.AppendRecord({"Ann", 0});          // stored black: drawn white
        athletes.AppendRecord({"Bob", 0x00FF00});
        // One target per athlete and date string; the targets test stores six-character dates such
        // as "201402".
        weeks.AddField("athlete", hv::FieldType::String, 32);
        weeks.AddField("date", hv::FieldType::String, 8);
        weeks.AddField("target", hv::FieldType::Float);
        weeks.CreateDataSet();
        // Both axis styles start at 0 and group colours are off, so tests that don't set them all
        // see the same defaults.
        chart.StyleLeftIndex = chart.StyleRightIndex = 0;
        chart.ChartColour = false;
    }
    void Add(const TRow &ARow) {
        exercises.Append();
        exercises.FieldByName("DateTime")->SetAsDateTime(ARow.when);
        exercises.FieldByName("Person")->SetAsString(ARow.person);
        exercises.FieldByName("Sport")->SetAsString(ARow.sport);
        // Each key must name a field declared by DeclareMasterFields, since the result of
        // FieldByName is used directly.
        for (const auto &[field, value] : ARow.values)
            exercises.FieldByName(field)->SetAsFloat(value);
        exercises.Post();
    }
    // The builder receives pointers only, so these tables must outlive it; here they live as long
    // as the fixture.
    TChartTables Tables() {
        TChartTables t;
        t.Exercises = &exercises;
        t.Sports = &sports;
        t.Athletes = &athletes;
        t.Weeks = &weeks;
        return t;
    }
    // Returns the first series with the given title in chart order, or nullptr when none matches.
    hv::Series *Find(const QString &ATitle) {
        for (int i = 0; i < chart.SeriesCount(); ++i)
            if (chart.SeriesAt(i).Title == ATitle)
                return &chart.SeriesAt(i);
        return nullptr;
    }
    // Titles in chart order, used both to check series order and in failure messages.
    QStringList Titles() {
        QStringList titles;
        for (int i = 0; i < chart.SeriesCount(); ++i)
            titles << chart.SeriesAt(i).Title;
        return titles;
    }
};

// A point expected after a run: the series, its place, value and (when given) label.
struct TPoint {
    const char *title;
    int index;
    double y;
    // Left null when the point's label isn't checked.
    const char *label = nullptr;
};

// One Build call: period, group, left and right value names, the ZeroValues setting, the left
// style, the rows to insert, the points expected and the number of series expected.
struct TCase {
    const char *name;
    const char *period, *group, *left, *right;
    bool zeroValues;
    int styleLeft;
    std::vector<TRow> rows;
    std::vector<TPoint> points;
    int series;   // series of the run
};

} // namespace

TEST_F(ChartBuilder, SeriesAggregateAverageAndLabelTheirPoints) {
    // One hour as a fraction of a day, the unit the Duration values use here.
    const double h = 1.0 / 24;
    // Traces: heart 140 and 150 average to 145; a dropped zero leaves 150; a counted zero gives
    // (0+150)/2=75; the week of 6 Jan keeps max(18,21)=21 and mean(10,12)=11, while 13 Jan starts
    // a second point; Ann has two January rows; with bar style 3 the empty weeks of 13 and 20 Jan
    // hold zeros, so 27 Jan sits at index 3, but lines put it at index 1; 300+200 energy gives 500
    // with a minimum of min(60,55)=55; 5 km of Run reads as 5000 metres.
    const TCase cases[] = {
        {"heart averages of one week are their mean", "Week", "Sport", "HeartAverage", "Nothing", false, 0,
         {{Day(1, 6), "Ann", "Run", {{"HeartAverage", 140}}}, {Day(1, 9), "Ann", "Run", {{"HeartAverage", 150}}}},
         {{"Run Heart Average", 0, 145, "06 Jan 14-\r-12 Jan 14"}}, 1},
        {"a zero is left out", "Week", "Sport", "HeartAverage", "Nothing", false, 0,
         {{Day(1, 6), "Ann", "Run", {{"HeartAverage", 0}}}, {Day(1, 9), "Ann", "Run", {{"HeartAverage", 150}}}},
         {{"Run Heart Average", 0, 150}}, 1},
        {"with Zero Values the zero counts", "Week", "Sport", "HeartAverage", "Nothing", true, 0,
         {{Day(1, 6), "Ann", "Run", {{"HeartAverage", 0}}}, {Day(1, 9), "Ann", "Run", {{"HeartAverage", 150}}}},
         {{"Run Heart Average", 0, 75}}, 1},
        {"speed gives the week's largest maximum and mean average", "Week", "Sport", "Speed", "Nothing", false, 0,
         {{Day(1, 7), "Ann", "Run", {{"Maximum", 18}, {"Average", 10}}},
          {Day(1, 8), "Ann", "Run", {{"Maximum", 21}, {"Average", 12}}},
          {Day(1, 13), "Ann", "Run", {{"Maximum", 15}, {"Average", 11}}}},
         {{"Run Speed Maximum", 0, 21}, {"Run Speed Average", 0, 11}, {"Run Speed Maximum", 1, 15,
                                                                          "13 Jan 14-\r-19 Jan 14"}},
         2},
        {"count by month per group", "Month", "Athlete", "Count", "Nothing", false, 0,
         {{Day(1, 2), "Ann", "Run", {}}, {Day(1, 20), "Ann", "Swim", {}}, {Day(1, 21), "Bob", "Run", {}},
          {Day(2, 3), "Ann", "Run", {}}},
         {{"Ann", 0, 2, "Jan 14"}, {"Bob", 0, 1}, {"Ann", 1, 1, "Feb 14"}}, 2},
        {"a group named like a value is still counted whole", "Week", "Athlete", "Count", "Nothing", false, 0,
         {{Day(1, 6), "Zone Runner", "Run", {}}, {Day(1, 7), "Zone Runner", "Run", {}}},
         {{"Zone Runner", 0, 2}}, 1},
        {"bars of empty weeks get zero points", "Week", "Sport", "Duration", "Nothing", false, 3,
         {{Day(1, 7), "Ann", "Run", {{"Duration", h}}}, {Day(1, 29), "Ann", "Run", {{"Duration", 2 * h}}}},
         {{"Run Duration", 0, h}, {"Run Duration", 1, 0, "13 Jan 14-\r-19 Jan 14"}, {"Run Duration", 2, 0},
          {"Run Duration", 3, 2 * h, "27 Jan 14-\r-02 Feb 14"}},
         1},
        {"lines leave empty weeks out", "Week", "Sport", "Duration", "Nothing", false, 0,
         {{Day(1, 7), "Ann", "Run", {{"Duration", h}}}, {Day(1, 29), "Ann", "Run", {{"Duration", 2 * h}}}},
         {{"Run Duration", 1, 2 * h}}, 1},
        {"days and workouts", "Day", "Sport", "Energy", "HeartMinimum", false, 0,
         {{Day(1, 7, 8), "Ann", "Run", {{"Energy", 300}, {"HeartMinimum", 60}}},
          {Day(1, 7, 18), "Ann", "Run", {{"Energy", 200}, {"HeartMinimum", 55}}}},
         {{"Run Energy", 0, 500, "07 Jan 14"}, {"Run Heart Minimum", 0, 55}}, 2},
        {"distances in the chart's unit", "Year", "Sport", "Distance", "AltitudeAll", false, 0,
         {{Day(3, 1), "Ann", "Run", {{"Distance", 5}, {"AltitudeMinimum", 10}}},
          {Day(4, 1), "Ann", "Swim", {{"Distance", 1500}}}},
         // Series are made for every value of a group, also when all its values are left out.
         {{"Run Distance", 0, 5000, "2014"}, {"Swim Distance", 0, 1500}, {"Run Altitude Minimum", 0, 10}}, 8},
    };
    // Every case empties the table but reuses the chart, so each one sets ZeroValues, the left
    // style and the distance conversion itself instead of inheriting the previous case's.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        exercises.EmptyDataSet();
        for (const TRow &r : c.rows)
            Add(r);
        chart.ZeroValues = c.zeroValues;
        chart.StyleLeftIndex = c.styleLeft;
        // Metres are forced only for the Distance cases, which turns Run's 5 km into 5000 while
        // Swim's 1500 metres stays as it is.
        chart.DistanceConversion = QString(c.left) == "Distance" ? dcMetre : dcDefault;
        TSummaryChartBuilder builder(chart, Tables());
        // The last argument is false, so no weekly target series are added.
        ASSERT_TRUE(builder.Build(c.period, c.group, c.left, c.right, false));
        EXPECT_EQ(chart.SeriesCount(), c.series) << Titles().join('|').toStdString();
        for (const TPoint &p : c.points) {
            hv::Series *s = Find(p.title);
            ASSERT_TRUE(s) << p.title << " in " << Titles().join('|').toStdString();
            // Stops this case before Y or Label reads past the end of the series.
            ASSERT_LT(p.index, s->Count()) << p.title;
            // A tolerance is used because means and fractions of a day are floating point.
            EXPECT_NEAR(s->Y(p.index), p.y, 1e-9) << p.title << " " << p.index;
            if (p.label) {
                EXPECT_EQ(s->Label(p.index), p.label) << p.title;
            }
        }
    }
}

TEST_F(ChartBuilder, AltitudeMinimumKeepsItsLeftAxisSpellingAndSidesGetTheirStyles) {
    // AltitudeAll on both axes gives three series per side, in the order maximum, average,
    // minimum.
    Add({Day(1, 6), "Ann", "Run", {{"AltitudeMinimum", 5}, {"AltitudeMaximum", 50}}});
    // The left side is expected to draw as Area with style 2 and the right side as Bar with style
    // 3 at 80% width.
    chart.StyleLeftIndex = 2;
    chart.StyleRightIndex = 3;
    TSummaryChartBuilder builder(chart, Tables());
    ASSERT_TRUE(builder.Build("Day", "Sport", "AltitudeAll", "AltitudeAll", false));
    EXPECT_EQ(Titles(), (QStringList{"Run Altitude Maximum", "Run Altitude Average", "Run Altitide Minimum",
                                     "Run Altitude Maximum", "Run Altitude Average", "Run Altitude Minimum"}));
    // The two minimum series have different titles, so Find can tell the left one from the right
    // one.
    hv::Series *left = Find("Run Altitide Minimum");
    hv::Series *right = Find("Run Altitude Minimum");
    EXPECT_EQ(left->VertAxis, hv::VertAxisKind::Left);
    EXPECT_EQ(left->Type, hv::SeriesType::Area);
    EXPECT_EQ(right->VertAxis, hv::VertAxisKind::Right);
    EXPECT_EQ(right->Type, hv::SeriesType::Bar);
    EXPECT_EQ(right->BarWidthPercent, 80);
    // Pens follow the series colour.
    EXPECT_EQ(right->OutlineColor.rgb(), QColor::fromRgb(right->Color.rgb() & 0xC0C0C0).rgb());
    EXPECT_EQ(right->Marks.ArrowColor.rgb(), QColor::fromRgb(right->Color.rgb() & 0xA0A0A0).rgb());
    EXPECT_EQ(right->ValueFormat, "0.000000000000000");
}

TEST_F(ChartBuilder, ZoneSeriesTakeTheOptionNamesAndStackToAHundredPercent) {
    // Options is global state, so the five zone names are saved here and written back at the end.
    const QString saved[5] = {Options.HRZone1Name, Options.HRZone2Name, Options.HRZone3Name, Options.HRZone4Name,
                              Options.HRZone5Name};
    Options.HRZone1Name = "Red";
    Options.HRZone2Name = "Hard";
    Options.HRZone3Name = "Steady";
    Options.HRZone4Name = "Easy";
    Options.HRZone5Name = "Lower";
    // Both workouts' zones sum to 100, and the second leaves zones 2 and 4 unset.
    Add({Day(1, 6), "Ann", "Run", {{"HZone1", 10}, {"HZone2", 20}, {"HZone3", 30}, {"HZone4", 20}, {"HZone5", 20}}});
    Add({Day(1, 8), "Ann", "Run", {{"HZone1", 10}, {"HZone3", 50}, {"HZone5", 40}}});
    TSummaryChartBuilder builder(chart, Tables());
    // Building zones is expected to set the left style to 3 and to add the series from zone 5 up
    // to zone 1, with titles taken from the option names.
    ASSERT_TRUE(builder.Build("Week", "Sport", "Heart Training Zones", "Nothing", false));
    // StackIt runs after Build; with percentage stacking the top of Red, the last series, reaches
    // 100 in week 0.
    chart.StackIt();
    EXPECT_EQ(Titles(), (QStringList{"Run Lower", "Run Easy", "Run Steady", "Run Hard", "Run Red"}));
    EXPECT_EQ(chart.StyleLeftIndex, 3);
    EXPECT_EQ(chart.Stacked(), ssPercentage);
    EXPECT_EQ(Find("Run Lower")->Color, QColor(0xCD, 0xFF, 0xFF));
    EXPECT_EQ(Find("Run Lower")->Tag, 2);
    double from = 0, to = 0;
    // BarExtent writes the bottom and top of the bar at index 0 into from and to.
    ASSERT_TRUE(chart.BarExtent(*Find("Run Red"), 0, from, to));
    EXPECT_NEAR(to, 100.0, 1e-9);
    for (int i = 0; i < 5; ++i)
        (&Options.HRZone1Name)[i] = saved[i];
}

TEST_F(ChartBuilder, GroupColoursWhiteForAStoredBlackInvertedForTargets) {
    // With ChartColour on, group colours come from the athletes table.
    chart.ChartColour = true;
    // The weekly target of 5 for Ann is expected as 5.0/24 on the chart, which is 5 hours in days.
    weeks.AppendRecord({"Ann", "201402", 5.0});
    weeks.AppendRecord({"Bob", "201402", 3.0});
    Add({Day(1, 6), "Ann", "Run", {{"Duration", 2.0 / 24}}});
    Add({Day(1, 8), "Ann", "Run", {{"Duration", 1.0 / 24}}});
    Add({Day(1, 9), "Bob", "Run", {{"Duration", 1.0 / 24}}});
    Add({Day(1, 14), "Ann", "Run", {{"Duration", 1.0 / 24}}});
    TSummaryChartBuilder builder(chart, Tables());
    // The last argument true adds a Target series after each group's Actual series.
    ASSERT_TRUE(builder.Build("Week", "Athlete", "Duration", "Nothing", true));
    EXPECT_EQ(Titles(), (QStringList{"Ann Actual Duration", "Ann Target Duration", "Bob Actual Duration",
                                     "Bob Target Duration"}));
    // Ann's stored black is drawn white, her target is drawn in the inverse of that, and Bob's
    // 0x00FF00 inverts to 0xFF00FF.
    EXPECT_EQ(Find("Ann Actual Duration")->Color, QColor(Qt::white));
    EXPECT_EQ(Find("Ann Target Duration")->Color, QColor(Qt::black));
    EXPECT_EQ(Find("Bob Target Duration")->Color, QColor(0xFF, 0x00, 0xFF));
    hv::Series *target = Find("Ann Target Duration");
    ASSERT_EQ(target->Count(), 2);
    EXPECT_NEAR(target->Y(0), 5.0 / 24, 1e-12);
    EXPECT_EQ(target->Y(1), 0.0);   // a week without a target
    EXPECT_EQ(target->Tag, 1);
    // Ann's first week sums 2+1 hours to 3/24; her 14 Jan workout falls in the second week.
    EXPECT_NEAR(Find("Ann Actual Duration")->Y(0), 3.0 / 24, 1e-12);
    // Counters gives the workouts per point: two in the first week, one in the second.
    EXPECT_EQ(builder.Counters(*Find("Ann Actual Duration")), (std::vector<int>{2, 1}));
    // The calendar's table is read, not moved or filtered.
    EXPECT_FALSE(weeks.Filtered());
    // The cursor is still on the second of the two appended targets, so building must leave it in
    // place.
    EXPECT_EQ(weeks.RecNo(), 2);
}

TEST_F(ChartBuilder, AClosedCursorGivesAnEmptyChart) {
    Add({Day(1, 6), "Ann", "Run", {{"Duration", 0.1}}});
    TSummaryChartBuilder builder(chart, Tables());
    ASSERT_TRUE(builder.Build("Week", "Sport", "Duration", "Nothing", false));
    EXPECT_EQ(chart.SeriesCount(), 1);
    exercises.Close();
    // With the cursor closed, Build fails and also clears the series left over from the previous
    // build.
    EXPECT_FALSE(builder.Build("Week", "Sport", "Duration", "Nothing", false));
    EXPECT_EQ(chart.SeriesCount(), 0);
}

TEST(ChartTexts, SeriesSuffixSplitsTheWords) {
    // Each capital after the first starts a new word, and every suffix begins with a space;
    // "Average" is expected with two leading spaces.
    const QPair<QString, QString> cases[] = {{"RollingAverage", " Rolling Average"},
                                             {"HeartMinimum", " Heart Minimum"},
                                             {"Average", "  Average"},
                                             {"PowerMaximum", " Power Maximum"},
                                             {"Duration", " Duration"}};
    for (const auto &c : cases)
        EXPECT_EQ(SeriesSuffix(c.first), c.second) << c.first.toStdString();
    // Chart views refer to values by position, so both the count and these indexes are pinned.
    EXPECT_EQ(ChartValueItems().size(), 43);
    // Positions the predefined chart views refer to.
    EXPECT_EQ(ChartValueItems().indexOf("Count"), 1);
    EXPECT_EQ(ChartValueItems().indexOf("Duration"), 2);
    EXPECT_EQ(ChartValueItems().indexOf("Distance"), 3);
    EXPECT_EQ(ChartValueItems().indexOf("HeartMaximum"), 23);
    EXPECT_EQ(ChartValueItems().indexOf("Points"), 37);
    EXPECT_EQ(ChartValueItems().indexOf("Target vs Actual"), 38);
}

TEST(ChartTexts, DurationAxisLabelsRunPastADay) {
    // Text is read as days and rewritten as h:mm:ss with hours allowed past 24: 1.5 days gives 36
    // hours, 0.0625 gives 1.5 hours, and "1,000" is read as 1000 days, giving 24000 hours.
    const QPair<QString, QString> cases[] = {{"1.5", "36:00:00"}, {"0.0625", "1:30:00"}, {"0", "0:00:00"},
                                             {"2", "48:00:00"},   {"1,000", "24000:00:00"}};
    for (const auto &c : cases) {
        QString text = c.first;
        EXPECT_TRUE(DurationAxisLabel(text)) << c.first.toStdString();
        EXPECT_EQ(text, c.second) << c.first.toStdString();
    }
    QString word = "Mon";
    // Text that isn't a number is left unchanged and returns false.
    EXPECT_FALSE(DurationAxisLabel(word));
    EXPECT_EQ(word, "Mon");
    // Target vs Actual counts as a duration only when the flag is true; Transition 2 counts either
    // way, and Distance doesn't count even with the flag set.
    EXPECT_TRUE(IsDurationValue("Target vs Actual", true));
    EXPECT_FALSE(IsDurationValue("Target vs Actual", false));
    EXPECT_TRUE(IsDurationValue("Transition 2", false));
    EXPECT_FALSE(IsDurationValue("Distance", true));
}

TEST(ChartTexts, FilterTextQuotesNamesAndKeepsThePeriodsLastDay) {
    hv::FormatSettings fs = hv::FormatSettings::english();
    // The d/M/y pattern makes 6 Jan 2014 render as '6/1/14' in the filter text.
    fs.shortDatePattern = "d/M/y";
    // The four lists become clauses on Group, Person, Event and Sport in that order, and an empty
    // list adds no clause.
    const QStringList checked[4] = {{"Long"}, {"Ann", "O'Brien"}, {}, {}};
    const TDateTime start = EncodeDate(2014, 1, 6), end = EndOfTheDay(EncodeDate(2014, 1, 12));
    // The upper bound is the day after the period's end at 23:59:59, so 12 Jan stays in; true with
    // 8 Jan 15:00 adds a bound at the next day, 9 Jan; the quote in O'Brien is doubled.
    const QString text = ChartFilterText(checked, true, EncodeDateTime(2014, 1, 8, 15, 0, 0, 0), start, end, fs);
    EXPECT_EQ(text, "((DateTime >= '6/1/14') AND (DateTime < '13/1/14')) AND (DateTime < '9/1/14') AND "
                    "(Group in ('Long')) AND (Person in ('Ann', 'O''Brien')) ");
    const QStringList none[4];
    EXPECT_EQ(ChartFilterText(none, false, 0, start, end, fs),
              "((DateTime >= '6/1/14') AND (DateTime < '13/1/14')) ");
    const QStringList events[4] = {{}, {}, {"Race"}, {"Run"}};
    EXPECT_TRUE(ChartFilterText(events, false, 0, start, end, fs)
                    .endsWith("(Event  in ('Race')) AND (Sport in ('Run')) "));

    // The filter reads back in the table: the period's last day stays, O'Brien is one name.
    hv::setFormatSettings(fs);
    hv::DataSet table;
    TExerciseTables::DeclareMasterFields(table);
    table.CreateDataSet();
    // Only two rows pass: O'Brien at 23:00 on 8 Jan and Ann at midnight on 6 Jan; the others fail
    // on the Short group, on being after 8 Jan, on falling before 6 Jan, or on the name O'Brie.
    const struct { TDateTime when; const char *person, *type; } rows[] = {
        {EncodeDateTime(2014, 1, 8, 23, 0, 0, 0), "O'Brien", "Long"},
        {EncodeDateTime(2014, 1, 6, 0, 0, 0, 0), "Ann", "Long"},
        {EncodeDateTime(2014, 1, 7, 9, 0, 0, 0), "Ann", "Short"},
        {EncodeDateTime(2014, 1, 9, 9, 0, 0, 0), "Ann", "Long"},   // tomorrow: hidden
        {EncodeDateTime(2014, 1, 5, 23, 0, 0, 0), "Ann", "Long"},
        {EncodeDateTime(2014, 1, 8, 9, 0, 0, 0), "O'Brie", "Long"},
    };
    for (const auto &r : rows) {
        table.Append();
        table.FieldByName("DateTime")->SetAsDateTime(r.when);
        table.FieldByName("Person")->SetAsString(r.person);
        table.FieldByName("Group")->SetAsString(r.type);
        table.Post();
    }
    table.SetFilter(text);
    table.SetFiltered(true);
    EXPECT_EQ(table.RecordCount(), 2);
    const QStringList weekOnly[4];
    // With only the period bounds, the five rows from 6 to 9 Jan pass, and the row at 23:59 on 12
    // Jan makes six, while 5 Jan stays out.
    table.SetFilter(ChartFilterText(weekOnly, false, 0, start, end, fs));
    table.Append();
    table.FieldByName("DateTime")->SetAsDateTime(EncodeDateTime(2014, 1, 12, 23, 59, 0, 0));
    table.Post();
    EXPECT_EQ(table.RecordCount(), 6);
}

TEST(ChartPeriods, DisplayPeriodsAndTheirSteps) {
    TDateTime start = EncodeDate(2014, 1, 8), end = 0;
    // A week runs from Monday to the last millisecond of Sunday, so 8 Jan snaps to 6–12 Jan.
    TfrmMain::PeriodDates(dpWeek, start, end);
    EXPECT_EQ(start, EncodeDate(2014, 1, 6));
    EXPECT_EQ(end, EncodeDateTime(2014, 1, 12, 23, 59, 59, 999));
    // Stepping back one week crosses the year, to 30 Dec 2013–5 Jan 2014.
    StepDisplayPeriod(dpWeek, -1, start, end);
    TfrmMain::PeriodDates(dpWeek, start, end);
    EXPECT_EQ(start, EncodeDate(2013, 12, 30));
    EXPECT_EQ(end, EndOfTheDay(EncodeDate(2014, 1, 5)));

    start = EncodeDate(2014, 3, 1);
    end = EndOfTheDay(EncodeDate(2014, 3, 10));
    // A custom period steps by its own length: the ten days of 1–10 Mar move to 11–20 Mar.
    StepDisplayPeriod(dpCustom, 1, start, end);
    TfrmMain::PeriodDates(dpCustom, start, end);
    EXPECT_EQ(start, EncodeDate(2014, 3, 11));
    EXPECT_EQ(end, EndOfTheDay(EncodeDate(2014, 3, 20)));

    start = EncodeDate(2014, 1, 31);
    // Stepping from 31 Jan lands on the whole of February, ending on the 28th, and doesn't run
    // into March.
    StepDisplayPeriod(dpMonth, 1, start, end);
    TfrmMain::PeriodDates(dpMonth, start, end);
    EXPECT_EQ(start, EncodeDate(2014, 2, 1));
    EXPECT_EQ(end, EndOfTheDay(EncodeDate(2014, 2, 28)));
    StepDisplayPeriod(dpYear, -1, start, end);
    TfrmMain::PeriodDates(dpYear, start, end);
    EXPECT_EQ(start, EncodeDate(2013, 1, 1));
    EXPECT_EQ(end, EndOfTheDay(EncodeDate(2013, 12, 31)));
    start = EncodeDate(2014, 2, 28);
    // 2014 isn't a leap year, so the day after 28 Feb is 1 Mar.
    StepDisplayPeriod(dpDay, 1, start, end);
    TfrmMain::PeriodDates(dpDay, start, end);
    EXPECT_EQ(start, EncodeDate(2014, 3, 1));
    EXPECT_EQ(end, EndOfTheDay(EncodeDate(2014, 3, 1)));
}
