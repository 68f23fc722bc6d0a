// The filter language over small fake tables: every kind of filter text the program
// builds, quoting of outside text, errors with positions, options, dates.
#include "platform/dataset/FilterExpression.h"
#include "platform/core/HVCompat.h"
#include <gtest/gtest.h>

using hv::FieldType;

// Readable failures: gtest finds this by argument lookup.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// FakeTable is the resolver handed to the parser, and it also holds the rows that matching()
// walks. fields[i] describes column i of every row, so rows[r][i] is the value of field i in row
// r.
struct FakeTable : hv::FilterFieldResolver {
    // Pairs of field name and type. A field's index here is the index the parser stores and that
    // fieldsUsed() reports.
    std::vector<std::pair<QString, FieldType>> fields;
    std::vector<std::vector<QVariant>> rows;

    // A linear search in which case does not matter, so "person", "PERSON" and "[Person]" all
    // resolve to index 2 of the exercise table. The first match wins.
    int fieldIndex(const QString &name) const override {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        // -1 marks an unknown name; the parse of "Nmae = 'Anna'" then fails with "unknown field
        // 'Nmae'".
        return -1;
    }
    // The index is used unchecked, so it must be one that fieldIndex returned as non-negative.
    FieldType fieldType(int index) const override { return fields[size_t(index)].second; }
};

// FakeRow is a view onto one row of a FakeTable. values starts null and must be pointed at a row
// before value() is called.
struct FakeRow : hv::FilterRow {
    const std::vector<QVariant> *values = nullptr;
    // Returns the stored QVariant as it is, including an invalid one for a value never set.
    QVariant value(int fieldIndex) const override { return (*values)[size_t(fieldIndex)]; }
};

// An invalid QVariant, put in the row tables wherever a value was never set.
const QVariant null;

// Milliseconds are always 0, and the hour, minute and second default to 0, so dt(2026, 12, 2) is
// midnight at the start of that day.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return EncodeDateTime(y, m, d, h, n, s, 0); }

// The exercise table: one row per exercise.
const FakeTable &exercises() {
    // Built once, on the first call, by an immediately invoked lambda, so every test reads the
    // same rows with the same numbers.
    static const FakeTable t = [] {
        FakeTable t;
        // The order fixes the indices: Person 2, Sport 3 and Comment 10 are the indices the
        // FieldsUsed test expects.
        t.fields = {{"key", FieldType::LargeInt},     {"DateTime", FieldType::DateTime}, {"Person", FieldType::String},
                    {"Sport", FieldType::String},     {"Group", FieldType::String},      {"Event", FieldType::String},
                    {"heartfile", FieldType::String}, {"detailkey", FieldType::Integer}, {"Distance", FieldType::Float},
                    {"IntervalType", FieldType::Boolean}, {"Comment", FieldType::Memo}, {"Status", FieldType::Integer},
                    {"Day", FieldType::Integer}};
        // Row 3 spells "anna" in lower case, so a case-sensitive Person = 'Anna' gives only rows 0
        // and 2. Row 4 leaves most fields unset, row 2 leaves heartfile and Comment unset, and row
        // 1 has an empty heartfile. Key 9876543210 is past the 32-bit range.
        t.rows = {
            {qlonglong(9876543210), dt(2026, 12, 1, 7, 30), "Anna", "Run", "Easy", "Training", "a.hrm", 100, 10.5, true,
             "Morning run", 1, 1},
            {qlonglong(2), dt(2026, 12, 1, 18, 0), "O'Brien", "Bike", "Hard", "Race", "", 101, 40.0, false, "Race day", 0, 1},
            {qlonglong(3), dt(2026, 12, 2), "Anna", "Swim", "Easy", "Training", null, 102, 2.0, null, null, 2, 2},
            {qlonglong(4), dt(2026, 12, 13, 10, 30, 0), "anna", "Running", "Long", "Training", "b.fit", 100, 21.1, true,
             "Long run at 50% effort", 1, 6},
            {qlonglong(5), null, "Ben", "Run", null, null, "c.hrm", null, null, false, "", null, null},
        };
        return t;
    }();
    // Every call returns the same static table.
    return t;
}

// A reference table with a date field called "Date" and a field name with a blank.
const FakeTable &measurements() {
    static const FakeTable t = [] {
        FakeTable t;
        // "Body Fat" holds a blank, so a filter must bracket it. Picture is the Blob that may not
        // be compared, and Time is a time-only field.
        t.fields = {{"Name", FieldType::String}, {"Sport", FieldType::String}, {"Date", FieldType::Date},
                    {"Body Fat", FieldType::Float}, {"Picture", FieldType::Blob}, {"Time", FieldType::Time}};
        // Row 1's Sport "(Unspecified)" checks that brackets inside a quoted text are data. Row
        // 2's 1980 date checks the reading of two-digit years.
        t.rows = {
            {"Anna", "Run", dt(2026, 12, 13), 18.5, QByteArray("x"), EncodeTime(10, 30, 0, 0)},
            {"Anna", "(Unspecified)", dt(2026, 12, 14), 18.0, null, EncodeTime(18, 0, 0, 0)},
            {"O'Brien", "Bike", dt(1980, 5, 1), 12.0, null, null},
        };
        return t;
    }();
    return t;
}

// The calendar's week table: "Date" is the week code there.
const FakeTable &weeks() {
    static const FakeTable t = [] {
        FakeTable t;
        // Here Date is an Integer holding a year-and-week code such as 202650, so "Date = 202650"
        // compares numbers and reads no date.
        t.fields = {{"Athlete", FieldType::String}, {"Date", FieldType::Integer}, {"target", FieldType::Float},
                    {"ProgID", FieldType::Integer}, {"WeekID", FieldType::Integer}};
        // Rows 0 and 2 share week 202650 but differ in athlete and ProgID, so only the two
        // conditions together pick a single row.
        t.rows = {{"Anna", 202650, 8.0, 1, 2}, {"Anna", 202651, 9.0, 1, 3}, {"Ben", 202650, 5.0, 2, 2}};
        return t;
    }();
    return t;
}

// Row numbers that pass, as "0,3".
QString matching(const FakeTable &table, const QString &text, int options = 0,
                 const hv::FormatSettings &fs = hv::FormatSettings::english()) {
    // The text is parsed once with the given format settings and then applied to every row with
    // the same options. A parse error leaves as an exception and fails the calling test.
    const auto expr = hv::FilterExpression::parse(text, table, fs);
    QStringList out;
    // One FakeRow serves every row; only its pointer moves.
    FakeRow row;
    for (size_t i = 0; i < table.rows.size(); ++i) {
        row.values = &table.rows[i];
        if (expr->matches(row, options))
            out << QString::number(i);
    }
    // Row indices that pass, in ascending order, joined with commas; the result is the empty text
    // when no row passes.
    return out.join(',');
}

// Returns the message of the EDatabaseError thrown by the parse, or "no error" when the text
// parses. Other exception types are not caught here.
QString errorOf(const FakeTable &table, const QString &text) {
    try {
        hv::FilterExpression::parse(text, table, hv::FormatSettings::english());
    } catch (const hv::EDatabaseError &e) {
        return e.message();
    }
    return "no error";
}

// One row of a table-driven test.
struct Case {
    // A function rather than a reference, so the static table is built only when the case runs.
    const FakeTable &(*table)();
    const char *text;
    // A bit set of hv::fo flags, such as foCaseInsensitive; 0 means none.
    int options;
    // Passing row indices in matching()'s "0,3" form.
    const char *expected;
};

// The filter texts the program builds, filled in as the windows fill them.
const Case kProgramFilters[] = {
    // nearest zones, weight, units of a sport
    {measurements, "(Name = 'Anna') and (Sport = 'Run')", 0, "0"},
    {measurements, "(Name = 'Anna') and (Sport = '(Unspecified)')", 0, "1"},
    {measurements, "(Name = 'Anna')", 0, "0,1"},
    {exercises, "Sport = 'Run'", 0, "0,4"},
    // programme cursors, detail rows
    {weeks, "(ProgID = 1) and (WeekID = 2)", 0, "0"},
    {weeks, "ProgID = 1", 0, "0,1"},
    {exercises, "detailkey = 100", 0, "0,3"},
    {exercises, "key = 9876543210", 0, "0"},
    // planner day and duplicate-day lookups: the collapsed pattern d/M/y
    {exercises, "(DateTime >= '1/12/26') AND (DateTime < '2/12/26') AND (Person = 'Anna')", 0, "0"},
    {exercises, "((DateTime >= '1/12/26') AND (DateTime < '3/12/26')) AND (Sport='Swim') AND (Person='Anna')", 0, "2"},
    {measurements, "(Name = 'Anna') AND ((Date >= '13/12/26') AND (Date < '14/12/26'))", 0, "0"},
    // exchange files and uploads: the full short date pattern
    {exercises, "((DateTime >= '01/12/2026') AND (DateTime < '02/12/2026')) AND (Person = 'O''Brien')", 0, "1"},
    // hide future, and the training chart's filter with every list
    {exercises, "DateTime < '02/12/2026'", 0, "0,1"},
    {exercises,
     "((DateTime >= '1/12/26') AND (DateTime < '14/12/26')) AND (DateTime < '14/12/2026') AND (Group in ('Easy', 'Long')) "
     "AND (Person in ('Anna', 'O''Brien')) AND (Event  in ('Training')) AND (Sport in ('Run', 'Running'))",
     0, "0"},
    {exercises, "((DateTime >= '1/12/26') AND (DateTime < '14/12/26')) AND (Person in ('Anna', 'O''Brien'))", 0, "0,1,2"},
    // weekly target, heart page, goals, intervals, weekly report
    {weeks, "(Athlete = 'Anna') and (Date = 202650)", 0, "0"},
    {exercises, "heartfile <> ''", 0, "0,3,4"},
    {exercises, "Status = 1", 0, "0,3"},
    {exercises, "IntervalType = True", 0, "0,3"},
    {exercises, "Day=6", 0, "3"},
    // planner athlete, find and replace, import flag
    {exercises, "person = 'Anna'", 0, "0,2"},
    {exercises, "person='Ben'", 0, "4"},
    {exercises, "Group = 'Easy'", 0, "0,2"},
    {exercises, "DateTime = '13/12/2026 10:30:00'", 0, "3"},
    {exercises, "DateTime = '01/12/2026 6:00:00 PM'", 0, "1"},
    // the log's comment search
    {exercises, "Comment LIKE '%run%'", hv::foCaseInsensitive, "0,3"},
};

TEST(FilterExpression, ReadsEveryFilterTheProgramBuilds) {
    // The filter text is streamed with a failure, so the report names the case that failed.
    for (const Case &c : kProgramFilters)
        EXPECT_EQ(matching(c.table(), c.text, c.options), QString(c.expected)) << c.text;
}

TEST(FilterExpression, LanguageCases) {
    // AND binds tighter than OR. "person = 'Anna' aNd sport = 'Run' oR Person = 'Ben'" reads as
    // (Anna and Run) or Ben, which gives rows 0 and 4. An unset value fails any comparison, so
    // "Distance < 2.5 OR Distance <> -1" leaves out row 4. "Sport < 'Run'" passes only "Bike",
    // because "Run" itself is not less than "Run".
    const Case cases[] = {
        // keywords in any case, precedence of AND over OR, NOT
        {exercises, "person = 'Anna' aNd sport = 'Run' oR Person = 'Ben'", 0, "0,4"},
        {exercises, "person = 'Anna' and (sport = 'Run' or sport = 'Swim')", 0, "0,2"},
        {exercises, "not (Sport = 'Run')", 0, "1,2,3"},
        {exercises, "NOT Sport = 'Run' AND NOT Sport = 'Bike'", 0, "2,3"},
        // comparisons of numbers, with decimals and signs
        {exercises, "Distance > 10.5", 0, "1,3"},
        {exercises, "Distance >= 10.5", 0, "0,1,3"},
        {exercises, "Distance <= 2", 0, "2"},
        {exercises, "Distance < 2.5 OR Distance <> -1", 0, "0,1,2,3"},
        {exercises, "Distance = '21.1'", 0, "3"},
        {exercises, "10.5 = Distance", 0, "0"},
        {exercises, "2 < Distance", 0, "0,1,3"},
        // texts order
        {exercises, "Sport < 'Run'", 0, "1"},
        {exercises, "Sport >= 'Run'", 0, "0,2,3,4"},
        // brackets around names
        {exercises, "[Person] = 'Ben'", 0, "4"},
        {measurements, "[Body Fat] > 15", 0, "0,1"},
        // IN, NOT IN
        {exercises, "Sport IN ('Swim','Bike')", 0, "1,2"},
        {exercises, "Sport NOT IN ('Swim','Bike')", 0, "0,3,4"},
        {exercises, "Day in (1, 6)", 0, "0,1,3"},
        {exercises, "Person in ('ANNA')", hv::foCaseInsensitive, "0,2,3"},
        // LIKE with % and _
        {exercises, "Sport LIKE 'R_n'", 0, "0,4"},
        {exercises, "Sport LIKE 'R%'", 0, "0,3,4"},
        {exercises, "Comment LIKE '%50!%%'", 0, ""},
        {exercises, "Comment LIKE '%50%%'", 0, "3"},
        {exercises, "Comment LIKE '%run%'", 0, "0,3"},
        {exercises, "Comment LIKE '%Run%'", 0, ""},
        {exercises, "Comment NOT LIKE '%run%'", 0, "1,2,4"},
        {exercises, "Comment LIKE ''", 0, "2,4"},
        // null values: only IS NULL tells them apart; a text never set compares as the empty text
        {exercises, "Comment IS NULL", 0, "2"},
        {exercises, "Comment is not null", 0, "0,1,3,4"},
        {exercises, "NOT (Comment = 'Race day')", 0, "0,2,3,4"},
        {exercises, "Group = ''", 0, "4"},
        {exercises, "Distance <> 40", 0, "0,2,3"},
        {exercises, "Group <> 'Easy'", 0, "1,3,4"},
        {exercises, "DateTime < '1/1/27' OR Person = 'Ben'", 0, "0,1,2,3,4"},
        {exercises, "Person = 'Ben' AND Group <> 'Easy'", 0, "4"},
        {exercises, "NOT (Person = 'Anna' OR Group = 'Easy')", 0, "1,3,4"},
        // Booleans
        {exercises, "IntervalType", 0, "0,3"},
        {exercises, "NOT IntervalType", 0, "1,4"},
        {exercises, "IntervalType = 0", 0, "1,4"},
        {exercises, "IntervalType = 'false'", 0, "1,4"},
        {exercises, "IntervalType <> FALSE", 0, "0,3"},
        // functions
        {exercises, "UPPER(Person) = 'ANNA'", 0, "0,2,3"},
        {exercises, "lower(Sport) like 'r%'", 0, "0,3,4"},
        // an empty text passes every row
        {exercises, "  ", 0, "0,1,2,3,4"},
    };
    // Same loop and report as the program filters.
    for (const Case &c : cases)
        EXPECT_EQ(matching(c.table(), c.text, c.options), QString(c.expected)) << c.text;
}

TEST(FilterExpression, CaseInsensitiveAndPartialCompare) {
    // Case-sensitive: only row 3 holds "anna". With foCaseInsensitive, rows 0 and 2 ("Anna") match
    // as well.
    EXPECT_EQ(matching(exercises(), "Person = 'anna'"), "3");
    EXPECT_EQ(matching(exercises(), "Person = 'anna'", hv::foCaseInsensitive), "0,2,3");
    EXPECT_EQ(matching(exercises(), "Sport < 'run'", hv::foCaseInsensitive), "1");
    // a trailing '*' compares a prefix unless partial compare is off
    EXPECT_EQ(matching(exercises(), "Sport = 'Run*'"), "0,3,4");
    EXPECT_EQ(matching(exercises(), "Sport <> 'Run*'"), "1,2");
    EXPECT_EQ(matching(exercises(), "Sport = 'run*'", hv::foCaseInsensitive), "0,3,4");
    // With the flag on, the star is an ordinary character, and no sport equals "Run*".
    EXPECT_EQ(matching(exercises(), "Sport = 'Run*'", hv::foNoPartialCompare), "");
    // LIKE knows only % and _, so the star is literal there whatever the options.
    EXPECT_EQ(matching(exercises(), "Sport LIKE 'Run*'"), "");
}

// QuotedStr must turn outside text into one string literal: O'Brien reads back as that single
// name.
TEST(FilterExpression, OutsideTextQuotedByQuotedStrMatchesOnlyItself) {
    EXPECT_EQ(matching(exercises(), "Person = " + QuotedStr("O'Brien")), "1");
    EXPECT_EQ(matching(exercises(), "(Person in (" + QuotedStr("O'Brien") + ", " + QuotedStr("Ben") + "))"), "1,4");
    // The text "x') OR ('1'='1" stays a value no Person equals, so no row passes instead of every
    // row.
    EXPECT_EQ(matching(exercises(), "Person = " + QuotedStr("x') OR ('1'='1")), "");
    EXPECT_EQ(matching(exercises(), "(Person = " + QuotedStr("x') OR ('1'='1") + ") AND (Sport = 'Run')"), "");
    // The same holds when the quoted text contains a condition built around Person.
    EXPECT_EQ(matching(exercises(), "Person = " + QuotedStr("Anna' OR Person <> '")), "");
}

TEST(FilterExpression, ExactFilterMatchesTheWholeNameOnly) {
    // Names holding the characters that mean something in the language.
    FakeTable names;
    // Name is a String and Notes is a Memo, so ExactFilter is checked on both kinds.
    names.fields = {{"Name", FieldType::String}, {"Notes", FieldType::Memo}};
    // Rows 0 to 11 in this order. The empty name is row 11, and the unset row pushed next is row
    // 12.
    for (const char *n : {"Ann", "Ann*", "ann*", "Anne", "50%", "50% off", "A_n", "Axn", "O'Brien", "O'Brien*",
                          "x') OR ('1'='1", ""})
        names.rows.push_back({QString::fromUtf8(n), QString::fromUtf8(n)});
    names.rows.push_back({null, null});
    // Each case gives the name, the rows found case-sensitively, and the rows found with
    // foCaseInsensitive. "Ann*" must find only row 1, not "Ann" or "Anne" as a prefix match would;
    // without case it also finds "ann*" in row 2.
    const struct { const char *name; const char *sensitive; const char *insensitive; } cases[] = {
        {"Ann*", "1", "1,2"},
        {"An*", "", ""},
        {"*", "", ""},
        {"Ann", "0", "0"},
        {"50%", "4", "4"},
        {"5%", "", ""},
        {"A_n", "6", "6"},
        {"O'Brien", "8", "8"},
        {"o'brien*", "", "9"},
        {"x') OR ('1'='1", "10", "10"},
        {"", "11,12", "11,12"},   // a text never set compares as the empty text
    };
    // Each case is checked on both fields and under three option sets. foNoPartialCompare must
    // give the case-sensitive result, so ExactFilter's text may not depend on whether partial
    // compare is on.
    for (const auto &c : cases)
        for (const char *field : {"Name", "Notes"}) {
            // The filter text is built fresh for each field, from the name as it stands.
            const QString text = ExactFilter(field, QString::fromUtf8(c.name));
            EXPECT_EQ(matching(names, text), c.sensitive) << text.toStdString();
            EXPECT_EQ(matching(names, text, hv::foCaseInsensitive), c.insensitive) << text.toStdString();
            EXPECT_EQ(matching(names, text, hv::foNoPartialCompare), c.sensitive) << text.toStdString();
        }
    // Two ExactFilter texts joined by "and" must still form one valid expression. Only row 0 holds
    // "Ann" in both fields.
    EXPECT_EQ(matching(names, ExactFilter("Name", "Ann") + " and " + ExactFilter("Notes", "Ann")), "0");
}

// Positions count characters from 1. In "Person = 'Anna" the opening quote at 10 is blamed.
// "(Person = 'Anna'" is 16 characters long, so its end is reported as position 17.
TEST(FilterExpression, MalformedTextsNameTheFaultAndPosition) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"Nmae = 'Anna'", "Filter expression error at position 1: unknown field 'Nmae'"},
        {"Person = 'Anna", "position 10: unterminated string"},
        {"(Person = 'Anna'", "position 17: expected ')' but found end of expression"},
        {"Person = ", "position 10: unexpected end of expression"},
        {"Person 'Anna'", "position 8: unexpected string 'Anna'"},
        {"Person = 'Anna' AND", "position 20: unexpected end of expression"},
        {"Person = 'Anna' Sport = 'Run'", "position 17: unexpected 'Sport'"},
        {"Person", "position 1: expected a condition"},
        {"Person = 'A' AND Distance", "position 18: expected a condition"},
        {"Person = 'A' # 1", "position 14: unexpected character '#'"},
        {"Person == 'A'", "position 9: expected a field or value but found '='"},
        {"Person IN 'A'", "position 11: expected '(' after IN"},
        {"Person IN ('A' 'B')", "position 16: expected ',' or ')' in the IN list"},
        {"Person IS 'A'", "position 11: expected NULL"},
        {"FOO(Person) = 'A'", "position 1: unknown function 'FOO'"},
        {"[Person = 'A'", "position 1: missing ']'"},
        {"Distance > 1x", "position 12: invalid number"},
        {"Distance > 'ten'", "position 12: 'ten' is not a valid number"},
        {"DateTime > '31/02/2026'", "position 12: '31/02/2026' is not a valid date"},
        {"DateTime > 'tomorrow'", "position 12: 'tomorrow' is not a valid date"},
        {"IntervalType = 'maybe'", "position 16: 'maybe' is not a valid Boolean"},
        {"Person = 'A' AND AND", "position 18: expected a field or value but found 'AND'"},
        {"x') OR ('1'='1", "position 1: unknown field 'x'"},
    };
    // The check is only "contains", so the "Filter expression error at" prefix seen in the first
    // case may come before the part given. On failure the text is parsed again to print what came
    // out.
    for (const auto &c : cases)
        EXPECT_TRUE(errorOf(exercises(), c.text).contains(c.message)) << c.text << " gave " << errorOf(exercises(), c.text).toStdString();
    // The error points at the field at position 1, not at the value.
    EXPECT_TRUE(errorOf(measurements(), "Picture = 'x'").contains("position 1: a blob field cannot be compared"));
}

// A hundred thousand nested brackets, or NOTs, must end in an EDatabaseError saying "nested too
// deeply".
TEST(FilterExpression, HugeTextsGiveAnErrorOrAResultNotACrash) {
    const QString deep = QString("(").repeated(100000) + "Sport = 'Run'" + QString(")").repeated(100000);
    EXPECT_TRUE(errorOf(exercises(), deep).contains("nested too deeply"));
    EXPECT_TRUE(errorOf(exercises(), QString("NOT ").repeated(100000) + "IntervalType").contains("nested too deeply"));
    // A flat chain of 50000 conditions is not nesting and must still parse and evaluate.
    QStringList chain;
    for (int i = 0; i < 50000; ++i)
        chain << "(Sport <> 'Bike')";
    // Each term drops only row 1, the Bike row, so every other row passes.
    EXPECT_EQ(matching(exercises(), chain.join(" AND ")), "0,2,3,4");
    // Only the last term is ANDed with Person = 'Ben', because AND binds tighter. Rows 0, 2, 3 and
    // 4 still pass through the first term, and row 1 fails every part.
    EXPECT_EQ(matching(exercises(), chain.join(" OR ") + " AND Person = 'Ben'"), "0,2,3,4");
}

TEST(FilterExpression, DatesInShortAndCollapsedPatterns) {
    // The clock is fixed at noon on 13 Dec 2026 for reading two-digit years. "80" reads as 1980
    // and "76" as 1976; the empty result below shows this, because 2076 would let all three rows
    // pass.
    hv::setClock([] { return dt(2026, 12, 13, 12, 0); });
    hv::FormatSettings fs = hv::FormatSettings::english();
    // the locale's pattern and the collapsed one read as the same day
    EXPECT_EQ(matching(measurements(), "Date = '13/12/2026'", 0, fs), "0");
    EXPECT_EQ(matching(measurements(), "Date = '13/12/26'", 0, fs), "0");
    EXPECT_EQ(matching(measurements(), "Date = '1/5/80'", 0, fs), "2");   // two-digit years in the window
    EXPECT_EQ(matching(measurements(), "Date < '1/1/76'", 0, fs), "");
    // An ISO text is read even though the locale's pattern puts the day first.
    EXPECT_EQ(matching(measurements(), "Date = '2026-12-14'", 0, fs), "1");
    // a month-first locale: the same texts in its own order
    fs.shortDatePattern = "M/d/yyyy";
    // M/d/yyyy reads "12/13/2026" as 13 December, the same day the day-first pattern gave.
    EXPECT_EQ(matching(measurements(), "Date = '12/13/2026'", 0, fs), "0");
    EXPECT_EQ(matching(measurements(), "Date = '12/13/26'", 0, fs), "0");
    // "12/1/26" to "12/2/26" spans 1 December, so both of that day's rows pass.
    EXPECT_EQ(matching(exercises(), "(DateTime >= '12/1/26') AND (DateTime < '12/2/26')", 0, fs), "0,1");
    // a year-first locale with another separator, and a pattern with month names
    fs.shortDatePattern = "yyyy-MM-dd";
    fs.dateSeparator = '-';
    // The collapsed pattern y-M-d reads "26-12-13" as 13 Dec 2026.
    EXPECT_EQ(matching(measurements(), "Date = '26-12-13'", 0, fs), "0");
    fs.shortDatePattern = "dd-MMM-yy";
    // With a month-name pattern, "Dec" is read; the dates on and after 13 December are rows 0 and
    // 1.
    EXPECT_EQ(matching(measurements(), "Date >= '13-Dec-26'", 0, fs), "0,1");
    // times alone, also where the time separator is the date separator
    fs = hv::FormatSettings::english();
    // Seconds may be left out: "10:30" equals 10:30:00. The unset time in row 2 never matches.
    EXPECT_EQ(matching(measurements(), "Time = '10:30'", 0, fs), "0");
    // After 10:30 AM only the 18:00 time of row 1 remains.
    EXPECT_EQ(matching(measurements(), "Time > '10:30:00 AM'", 0, fs), "1");
    EXPECT_EQ(matching(measurements(), "Time = '6:00 PM'", 0, fs), "1");
    fs.shortDatePattern = "d.M.yyyy";
    fs.dateSeparator = '.';
    fs.timeSeparator = '.';
    // With '.' used for both dates and times, "10.30" still reads as a time and "13.12.26" as a
    // date.
    EXPECT_EQ(matching(measurements(), "Time = '10.30'", 0, fs), "0");
    EXPECT_EQ(matching(measurements(), "Date = '13.12.26'", 0, fs), "0");
    EXPECT_EQ(matching(exercises(), "DateTime = '13.12.2026 10.30.00'", 0, fs), "3");
    // a text that is no date in the locale's order is refused
    fs.shortDatePattern = "M/d/yyyy";
    // In month-first order, "13/12/2026" would have month 13, so the parse throws.
    EXPECT_THROW(hv::FilterExpression::parse("DateTime > '13/12/2026'", exercises(), fs), hv::EDatabaseError);
}

// For each pattern, repeated letters are collapsed (dd/MM/yyyy becomes d/M/y), 1 and 2 December
// are written with the collapsed pattern, and the range is parsed under the full pattern. The
// range must pick both 1 December rows.
TEST(FilterExpression, DatesWrittenWithTheCollapsedPatternReadBackAsTheSameDay) {
    hv::setClock([] { return dt(2026, 6, 1); });
    for (const char *pattern : {"dd/MM/yyyy", "MM/dd/yyyy", "dd.MM.yyyy", "yyyy-MM-dd"}) {
        hv::FormatSettings fs = hv::FormatSettings::english();
        fs.shortDatePattern = pattern;
        hv::FormatSettings collapsed = fs;
        collapsed.shortDatePattern.clear();
        // Keeps the first letter of each run: "yyyy-MM-dd" becomes "y-M-d".
        for (int i = 0; i < fs.shortDatePattern.size(); ++i)
            if (i == 0 || fs.shortDatePattern[i] != fs.shortDatePattern[i - 1])
                collapsed.shortDatePattern += fs.shortDatePattern[i];
        const QString from = FormatDateTime(collapsed.shortDatePattern, dt(2026, 12, 1), collapsed);
        const QString to = FormatDateTime(collapsed.shortDatePattern, dt(2026, 12, 2), collapsed);
        const QString text = QString("(DateTime >= '%1') AND (DateTime < '%2')").arg(from, to);
        EXPECT_EQ(matching(exercises(), text, 0, fs), "0,1") << pattern << ": " << text.toStdString();
    }
}

TEST(FilterExpression, FieldsUsed) {
    const auto expr = hv::FilterExpression::parse("(Sport = 'Run' OR Person IN ('A', 'B')) AND Sport <> 'x' AND Comment IS NULL",
                                                  exercises(), hv::FormatSettings::english());
    // Each field appears once and in ascending order, although Sport is used twice. The order of
    // appearance would be 3, 2, 10.
    EXPECT_EQ(expr->fieldsUsed(), (std::vector<int>{2, 3, 10}));
    // An empty text uses no fields.
    EXPECT_TRUE(hv::FilterExpression::parse("", exercises(), hv::FormatSettings::english())->fieldsUsed().empty());
}

TEST(ParseAggregate, FunctionsAndFieldsInAnyCase) {
    const FakeTable &t = weeks();
    const struct {
        const char *text;
        hv::ParsedAggregate::Func func;
        int field;
    } cases[] = {
        {"max(ProgID)", hv::ParsedAggregate::Max, 3}, {"Max(progid)", hv::ParsedAggregate::Max, 3},
        {"sum(target)", hv::ParsedAggregate::Sum, 2}, {"count(*)", hv::ParsedAggregate::Count, -1},
        {" COUNT ( * ) ", hv::ParsedAggregate::Count, -1}, {"avg(target)", hv::ParsedAggregate::Avg, 2},
        {"MIN([WeekID])", hv::ParsedAggregate::Min, 4}, {"count(Athlete)", hv::ParsedAggregate::Count, 0},
    };
    for (const auto &c : cases) {
        // Case, blanks around the parts and brackets around the field are all accepted.
        const hv::ParsedAggregate a = hv::ParseAggregate(c.text, t);
        EXPECT_EQ(a.func, c.func) << c.text;
        EXPECT_EQ(a.fieldIndex, c.field) << c.text;
    }
}

TEST(ParseAggregate, ErrorsNameTheFault) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"median(target)", "position 1: unknown function 'median'"},
        {"max(Nope)", "position 5: unknown field 'Nope'"},
        {"max(*)", "position 5: '*' is allowed only in count(*)"},
        {"max(target", "position 11: expected ')'"},
        {"max(target) x", "position 13: expected the end"},
        {"sum(Athlete)", "cannot take sum of the text field 'Athlete'"},
        {"", "position 1: expected an aggregate function"},
        {"max", "position 4: expected '('"},
    };
    for (const auto &c : cases) {
        // If the text parses, "no error" fails the prefix check, so any accepted text fails the
        // test.
        QString message = "no error";
        try {
            hv::ParseAggregate(c.text, weeks());
        } catch (const hv::EDatabaseError &e) {
            message = e.message();
        }
        EXPECT_TRUE(message.startsWith("Aggregate expression error") && message.contains(c.message))
            << c.text << " gave " << message.toStdString();
    }
}

} // namespace
