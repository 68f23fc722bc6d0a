#pragma once
// Reading what was typed into a date or time field, as one text. A text either reads whole
// as one date (or time) or is no date at all: nothing of it is half-taken.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace hv {

struct FormatSettings;

// The order of day ('d'), month ('M') and year ('y') in a display format ("ddd dd/MM/yyyy"
// gives "dMy"); empty when the format shows no whole date.
QString DateOrderOf(const QString &ADisplayFormat);

// Whether a display format shows its year with two digits.
bool ShowsTwoDigitYear(const QString &ADisplayFormat);

// What a date field asks of a typed date besides its order: the dates it can hold (an invalid
// end is no bound), and whether a year of two digits is that of a date in the hundred years up
// to today (a date of birth) rather than in the program's window.
struct TypedDateRules {
    QDate earliest, latest;
    bool pastTwoDigitYears = false;
};

// Why a typed text gave no date, as the reader found it: what a refusal can tell the user.
struct TypedDateRefusal {
    enum Kind {
        NoDate,         // no date of the forms read
        SeveralDates,   // digits alone that are more than one date the field can hold: dates
        PastMonthEnd,   // digits alone with a day past the end of its month: month (its first day)
        OutOfRange,     // dates the field cannot hold: dates
        NoCut,          // digits alone that cut into no day, month and year at all: digits
    };
    Kind kind = NoDate;
    std::vector<QDate> dates;
    QDate month;
    int digits = 0;
};

// The date a typed text gives, in a field whose parts stand in AOrder: the short date in that
// order with one or two digits for the day and month and two or four for the year (two fall in
// the program's window of a hundred years); a year first with four digits; the month by its
// name, short or long, in AFormats' language or in ANames'; a day and month alone, of AShown's
// year. A weekday's name is passed over. A day past the end of its month is the month's last.
// Digits alone are read in the field's order, one or two as its first part alone, four never
// as three parts: written with two digits for the day and month, and no year or one of four,
// they are that date or none; otherwise (a year of two digits among them) they are the one way
// of cutting them into the parts that makes a real date within ARules' range, or none where no
// way or more than one does. A year of four digits among digits alone is one from 1900 to
// 2099. Nothing when the text is no such date, and in AWhy what the reader found of it;
// digits alone are checked against ARules' range here, any other date by the caller.
std::optional<QDate> ReadTypedDate(const QString &AText, const QString &AOrder, const QDate &AShown,
                                   const FormatSettings &AFormats, const QLocale &ANames = QLocale::c(),
                                   const TypedDateRules &ARules = {}, TypedDateRefusal *AWhy = nullptr);

// What a refusal says, for a field that reads its dates in AOrder and shows them as ADateFormat
// in ALocale: the dates digits alone are ("Two dates: 12/20/2026 or 1/2/2026; type it with
// separators"), the days of a month a day is past, how digits alone are read where they make
// no date. Empty where no more is known than that the text is no date, and for a date the field
// cannot hold, whose words are the field's.
QString TypedDateRefusalWords(const TypedDateRefusal &AWhy, const QString &AOrder, const QString &ADateFormat,
                              const QLocale &ALocale);

// A display format without its weekday's name: what a date is written as in words about it.
QString DateFormatWithoutWeekday(const QString &ADisplayFormat);

// The order in which the numbers of a typed time are read.
enum class TimeReading {
    HoursFirst,     // a time of day or a duration: "7:30" is 07:30:00
    MinutesFirst,   // a pace: "5:30" is 00:05:30, three numbers still hours first
};

// The time of day a typed text gives, hours first: "7" is 07:00:00, "7:30" 07:30:00,
// "07:30:15" itself, "0730" 07:30:00; an AM or PM mark, in AFormats' or ANames' language or in
// English, counts. Minutes first, two numbers are minutes and seconds and digits alone are
// read from their end ("530" is 00:05:30, "5" five minutes); a mark of the day's half is no
// part of a pace. Nothing when the text is no such time.
std::optional<QTime> ReadTypedTime(const QString &AText, const FormatSettings &AFormats,
                                   const QLocale &ANames = QLocale::c(), TimeReading AReading = TimeReading::HoursFirst);

} // namespace hv
