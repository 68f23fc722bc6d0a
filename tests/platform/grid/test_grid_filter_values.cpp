// Filter values without a window: a column's values compare as its cells show them (a column
// of dates by the day, of times by the time of day), and a value typed for a column is read by
// the kind of value the column shows, under the system's formats, or refused with the reason.
#include "DiaryTable.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/grid/GridFilterValues.h"
#include "platform/grid/GridViewData.h"
#include "support/TestEnv.h"
#include <QLocale>
#include <gtest/gtest.h>

using namespace hv;

namespace gridfiltervalues {

const char *const kLocales[] = {"en_GB", "en_US", "de_DE"};

struct FilterValues : ::testing::Test {
    void TearDown() override { setFormatSettings(FormatSettings::english()); }
    static void Use(const char *ALocale) { setFormatSettings(FormatSettingsOf(QLocale(QString::fromLatin1(ALocale)))); }
};

// Four exercises over three days, two of them on the first, as a coach's small diary holds them;
// the columns of a log: the date shown without its time, the time without its date, the
// duration and the distance with the sport's unit after it.
struct SmallDiary : FilterValues {
    std::unique_ptr<DataSet> ds;
    GridViewData v;
    void SetUp() override {
        ds = std::make_unique<DataSet>();
        ds->AddField("DateTime", FieldType::DateTime);
        ds->AddField("Duration", FieldType::DateTime);
        ds->AddField("Distance", FieldType::Float);
        ds->CreateDataSet();
        ds->AppendRecord({EncodeDateTime(2026, 12, 3, 7, 30, 0, 0), EncodeTime(0, 45, 0, 0), 8.0});
        ds->AppendRecord({EncodeDateTime(2026, 12, 3, 18, 0, 0, 0), EncodeTime(1, 30, 0, 0), 40.0});
        ds->AppendRecord({EncodeDateTime(2026, 12, 4, 6, 45, 0, 0), EncodeTime(2, 0, 0, 0), 60.5});
        ds->AppendRecord({EncodeDateTime(2026, 12, 5, 12, 0, 0, 0), EncodeTime(1, 29, 59, 0), 12.0});
        GridColumn &date = v.AddColumn("vwDate", "Date", "DateTime");
        date.editor = GridEditor::Date;
        date.displayFormat = "ddddd";
        v.AddColumn("vwTime", "Time", "DateTime").displayFormat = "tt";
        v.AddColumn("vwDuration", "Duration", "Duration").editor = GridEditor::Time;
        v.AddColumn("vwDistance", "Distance", "Distance").OnGetDisplayText = [](const GridColumn &, int, QString &AText) {
            AText += " km";
        };
        v.SetDataSet(ds.get());
    }
    int Rows(const FilterCondition &ACondition) {
        GridFilter f;
        f.conditions = {ACondition};
        v.SetFilter(f, false);
        v.Rebuild();
        return v.RowCount();
    }
};

} // namespace gridfiltervalues

using namespace gridfiltervalues;

// A column that shows the date only compares days, whatever the times of the rows, with every
// operator; one that shows the time only compares times of day; the filter's text names the day,
// the time and the duration the user meant, in the system's formats.
TEST_F(SmallDiary, ColumnsCompareWhatTheirCellsShow) {
    const TDateTime third = EncodeDate(2026, 12, 3), fourth = EncodeDate(2026, 12, 4);
    const TDateTime evening = EncodeTime(18, 0, 0, 0), noon = EncodeTime(12, 0, 0, 0), ninety = EncodeTime(1, 30, 0, 0);
    const struct {
        FilterCondition condition;
        int rows;
        const char *text;   // under en_GB
    } cases[] = {
        {{"vwDate", FilterOp::Equal, third, {}, {}}, 2, "[Date] = '03/12/2026'"},
        {{"vwDate", FilterOp::NotEqual, third, {}, {}}, 2, "[Date] <> '03/12/2026'"},
        {{"vwDate", FilterOp::Less, fourth, {}, {}}, 2, "[Date] < '04/12/2026'"},
        {{"vwDate", FilterOp::LessEqual, fourth, {}, {}}, 3, "[Date] <= '04/12/2026'"},
        {{"vwDate", FilterOp::Greater, third, {}, {}}, 2, "[Date] > '03/12/2026'"},
        {{"vwDate", FilterOp::GreaterEqual, fourth, {}, {}}, 2, "[Date] >= '04/12/2026'"},
        {{"vwDate", FilterOp::Between, third, fourth, {}}, 3, "[Date] between '03/12/2026' and '04/12/2026'"},
        {{"vwDate", FilterOp::InDisplayList, {}, {}, {"03/12/2026"}}, 2, "[Date] = '03/12/2026'"},
        // A day with a time of its own (from a layout of an older run) is that day.
        {{"vwDate", FilterOp::Equal, third + evening, {}, {}}, 2, "[Date] = '03/12/2026'"},
        {{"vwTime", FilterOp::GreaterEqual, noon, {}, {}}, 2, "[Time] >= '12:00:00'"},
        {{"vwTime", FilterOp::Equal, evening, {}, {}}, 1, "[Time] = '18:00:00'"},
        {{"vwDuration", FilterOp::Greater, ninety, {}, {}}, 1, "[Duration] > '01:30:00'"},
        {{"vwDuration", FilterOp::GreaterEqual, ninety, {}, {}}, 2, "[Duration] >= '01:30:00'"},
        {{"vwDistance", FilterOp::Greater, 40.0, {}, {}}, 1, "[Distance] > 40"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rows(c.condition), c.rows);
        // The footer's count is the rows'.
        EXPECT_EQ(v.ComputeSummary(v.ColumnIndex("vwDate"), SummaryKind::Count, 0, v.RowCount()).toInt(), c.rows);
    }
    GridFilter f;
    for (const auto &c : cases) {
        f.conditions = {c.condition};
        EXPECT_EQ(v.FilterText(f), c.text);
    }

    // The texts in the system's formats, as the date fields show them (the year's four digits).
    const struct {
        const char *locale;
        FilterCondition condition;
        const char *text;
    } texts[] = {
        {"en_US", {"vwDate", FilterOp::Equal, third, {}, {}}, "[Date] = '12/3/2026'"},
        {"de_DE", {"vwDate", FilterOp::Equal, third, {}, {}}, "[Date] = '03.12.2026'"},
        {"en_US", {"vwTime", FilterOp::Less, evening, {}, {}}, "[Time] < '6:00:00 PM'"},
        {"de_DE", {"vwDistance", FilterOp::Less, 60.5, {}, {}}, "[Distance] < 60,5"},
        {"de_DE", {"vwDuration", FilterOp::Less, ninety, {}, {}}, "[Duration] < '01:30:00'"},
    };
    for (const auto &t : texts) {
        Use(t.locale);
        f.conditions = {t.condition};
        EXPECT_EQ(v.FilterText(f), t.text) << t.locale;
    }
}

// What is typed for a column is read by the kind of value it shows, in the system's formats,
// as the program's date and time fields read it; what is none of these is refused with words
// that say what was wanted. Every value a column shows, typed back, reads as itself.
TEST_F(SmallDiary, TypedValuesAreReadByTheColumnsKindOrRefused) {
    const TDateTime day = EncodeDate(2024, 12, 30);
    const struct {
        const char *locale, *column, *typed;
        std::optional<double> value;
        const char *refusal;
    } cases[] = {
        {"en_GB", "vwDate", "30 Dec 2024", day, ""},
        {"en_GB", "vwDate", "2024-12-30", day, ""},
        {"en_GB", "vwDate", "30/12/2024", day, ""},
        {"en_GB", "vwDate", "12/30/2024", {}, "Not a date (day/month/year): 12/30/2024"},
        {"en_GB", "vwDate", "30 Dex 2024", {}, "Not a date (day/month/year): 30 Dex 2024"},
        {"en_US", "vwDate", "12/30/2024", day, ""},
        {"en_US", "vwDate", "Dec 30, 2024", day, ""},
        {"en_US", "vwDate", "30/12/2024", {}, "Not a date (month/day/year): 30/12/2024"},
        // Digits alone that give no one date say what they give, as the date fields do.
        {"en_US", "vwDate", "122026", {}, "Two dates: 12/20/2026 or 1/2/2026; type it with separators: 122026"},
        {"en_US", "vwDate", "7426", {}, "Four digits are the month and day, two digits each: 7426"},
        {"de_DE", "vwDate", "30022024", {}, "February 2024 has 29 days: 30022024"},
        {"de_DE", "vwDate", "30. Dez 2024", day, ""},
        {"de_DE", "vwDate", "30.12.2024", day, ""},
        {"en_GB", "vwDuration", "1:30", EncodeTime(1, 30, 0, 0), ""},
        {"en_GB", "vwDuration", "01:30:00", EncodeTime(1, 30, 0, 0), ""},
        {"de_DE", "vwDuration", "1:30", EncodeTime(1, 30, 0, 0), ""},
        {"en_GB", "vwDuration", "90", {}, "Not a duration (hours:minutes:seconds): 90"},
        {"en_GB", "vwDuration", "1h30", {}, "Not a duration (hours:minutes:seconds): 1h30"},
        {"en_US", "vwTime", "6:00 pm", EncodeTime(18, 0, 0, 0), ""},
        {"de_DE", "vwTime", "18:00", EncodeTime(18, 0, 0, 0), ""},
        {"en_GB", "vwTime", "25:00", {}, "Not a time (hours:minutes:seconds): 25:00"},
        {"en_GB", "vwDistance", "40 km", 40.0, ""},
        {"en_GB", "vwDistance", "40", 40.0, ""},
        {"en_GB", "vwDistance", "60.5 KM", 60.5, ""},
        {"de_DE", "vwDistance", "60,5 km", 60.5, ""},
        {"de_DE", "vwDistance", "60.5", {}, "Not a number (alone or with km): 60.5"},
        {"en_US", "vwDistance", "40 miles", {}, "Not a number (alone or with km): 40 miles"},
        {"en_GB", "vwDistance", "forty", {}, "Not a number (alone or with km): forty"},
        {"en_GB", "vwDistance", " ", {}, "Not a number (alone or with km)"},
        {"de_DE", "vwDate", "", {}, "Not a date (day/month/year)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.column + " '" + c.typed + "'");
        Use(c.locale);
        QVariant value;
        QString refusal;
        const bool read = v.ReadFilterValue(v.ColumnIndex(c.column), c.typed, value, &refusal);
        ASSERT_EQ(read, c.value.has_value()) << refusal.toStdString();
        if (read)
            EXPECT_DOUBLE_EQ(value.toDouble(), *c.value);
        else
            EXPECT_EQ(refusal, c.refusal);
    }

    // Typed back, what a condition's text shows is the same value, as the column compares it.
    for (const char *locale : kLocales) {
        Use(locale);
        for (const char *column : {"vwDate", "vwTime", "vwDuration", "vwDistance"}) {
            const int ci = v.ColumnIndex(column);
            for (int row = 0; row < ds->RecordCount(); ++row) {
                const QVariant held = ds->ValueAt(row, v.Column(ci).fieldIndex);
                const QString text = v.FilterValueText(ci, held);
                QVariant again;
                ASSERT_TRUE(v.ReadFilterValue(ci, text, again)) << locale << " " << column << " " << text.toStdString();
                EXPECT_EQ(FilterCompareKey(v.ValueKind(ci), again.toDouble()), FilterCompareKey(v.ValueKind(ci), held.toDouble()))
                    << locale << " " << column << " " << text.toStdString();
            }
        }
    }
}

// What a column shows decides how it compares, whatever it is called: the display format's
// letters, else a date or time editor over the field's own text, else the field's type.
TEST_F(FilterValues, ThePatternsLettersSayWhatAColumnShows) {
    const struct {
        const char *pattern;
        GridValueKind kind;
    } cases[] = {
        {"ddddd", GridValueKind::Date},           {"dd/mm/yyyy", GridValueKind::Date},
        {"ddd d mmm", GridValueKind::Date},       {"tt", GridValueKind::TimeOfDay},
        {"hh:mm", GridValueKind::TimeOfDay},      {"h:nn am/pm", GridValueKind::TimeOfDay},
        {"c", GridValueKind::DateTime},           {"dd/mm/yyyy hh:mm", GridValueKind::DateTime},
        {"'Day' d", GridValueKind::Date},         {"", GridValueKind::Auto},
        {"'hh:mm'", GridValueKind::Auto},         {"0.0%", GridValueKind::Auto},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValueKindOfPattern(c.pattern), c.kind) << c.pattern;
}
