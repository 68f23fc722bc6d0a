#pragma once
// Run-time routines the rest of the program is written against: date-times as
// day numbers, the pattern formatter, the printf-style formatter, roundings and
// the format settings. Everything here is free of widgets and global locale state.

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <QList>
#include <cstdint>
#include <functional>
#include <stdexcept>

// Days since 1899-12-30; the time of day is the fraction. Durations are fractions of a day.
using TDateTime = double;

constexpr double HoursPerDay = 24.0;
constexpr double MinsPerDay = 24.0 * 60.0;
constexpr double SecsPerDay = 24.0 * 60.0 * 60.0;
constexpr double MSecsPerDay = SecsPerDay * 1000.0;

// Raised where the run-time library would raise a conversion error (bad date, bad number).
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &msg) : std::runtime_error(msg.toStdString()), m_message(msg) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

namespace hv {

// Short date, long time and the separators, taken from the system locale at start.
// Tests replace the current settings; nothing else changes them.
struct FormatSettings {
    QChar decimalSeparator = '.';
    QChar thousandSeparator = ',';
    QChar dateSeparator = '/';
    QChar timeSeparator = ':';
    QString shortDatePattern = "dd/MM/yyyy"; // pattern letters of FormatDateTime
    QString longTimePattern = "hh:nn:ss";
    QString shortTimePattern = "hh:nn";
    QString timeAMString = "AM"; // what "ampm" writes
    QString timePMString = "PM";
    QStringList shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList longMonthNames{"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
    QStringList shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}; // Sunday first
    QStringList longDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // A two-digit year falls in the hundred years starting this many years before the current one.
    int twoDigitYearCenturyWindow = 50;

    static FormatSettings english();          // fixed English settings, dd/MM/yyyy
    static FormatSettings fromSystemLocale(); // what the program uses at start
};

const FormatSettings &formatSettings();
void setFormatSettings(const FormatSettings &fs); // tests and start-up only

// The clock behind Now/Date/Time; tests inject a fixed time.
using ClockFunction = std::function<TDateTime()>;
void setClock(ClockFunction fn); // empty function restores the system clock
TDateTime clockNow();             // what Now() answers

} // namespace hv

// ---- date and time -------------------------------------------------------
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime EncodeDate(int year, int month, int day);                    // throws EConvertError on a bad date
TDateTime EncodeTime(int hour, int min, int sec, int msec);             // throws EConvertError
bool TryEncodeDate(int year, int month, int day, TDateTime &out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &out);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime dt, int &year, int &month, int &day);
void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec);
// The day and time DecodeDateTime shows: times are whole milliseconds, so a value within
// half a millisecond of midnight belongs to the next day.
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncWeek(TDateTime dt, int weeks = 1);
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncHour(TDateTime dt, int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, int64_t ms = 1);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int DayOfWeek(TDateTime dt);        // 1 = Sunday .. 7 = Saturday
int DayOfTheWeek(TDateTime dt);     // ISO: 1 = Monday .. 7 = Sunday
int WeekOfTheYear(TDateTime dt);    // ISO 8601 week number
int WeekOfTheYear(TDateTime dt, int &year);
int DayOfTheYear(TDateTime dt);
int DaysInMonth(TDateTime dt);
int DaysInAMonth(int year, int month);
bool IsLeapYear(int year);
TDateTime StartOfTheWeek(TDateTime dt); // Monday 00:00
TDateTime EndOfTheDay(TDateTime dt);    // 23:59:59.999
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt);
TDateTime StartOfTheYear(TDateTime dt);
int64_t DaysBetween(TDateTime a, TDateTime b);
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t MinutesBetween(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);

QDateTime DateTimeToQDateTime(TDateTime dt);   // local, no time zone shift
TDateTime QDateTimeToDateTime(const QDateTime &q);
TDateTime UnixToDateTime(int64_t secs);         // UTC seconds -> TDateTime (no zone shift)
int64_t DateTimeToUnix(TDateTime dt);

// Pattern letters as the program writes them, in either case:
// d dd ddd dddd, m mm mmm mmmm (minutes right after h/hh, literals between ignored), yy yyyy,
// h hh, n nn, s ss, z zzz, am/pm, a/p, ampm (12-hour clock for the hour before them),
// "/" date separator, ":" time separator, ddddd short date, t short time, tt long time,
// c (short date + long time, the time left out at midnight), 'quoted' and "quoted"
// literals copied as they stand; any other character is copied too.
QString FormatDateTime(const QString &pattern, TDateTime dt);
QString FormatDateTime(const QString &pattern, TDateTime dt, const hv::FormatSettings &fs);
QString DateToStr(TDateTime dt);      // short date pattern
QString TimeToStr(TDateTime dt);      // long time pattern
QString DateTimeToStr(TDateTime dt);  // short date + " " + long time (time left out at midnight)
// Dates are read in the field order of the short date pattern, separated by the date
// separator (or a separator the pattern shows); a year of one or two digits goes through
// the century window, a missing year is this year, a first field of 3+ digits is the year.
TDateTime StrToDate(const QString &s);                 // throws EConvertError
TDateTime StrToDateTime(const QString &s);             // date, optionally followed by a time; throws
TDateTime StrToTime(const QString &s);                 // throws
bool TryStrToDate(const QString &s, TDateTime &out);
bool TryStrToDate(const QString &s, TDateTime &out, const hv::FormatSettings &fs);
bool TryStrToDateTime(const QString &s, TDateTime &out);
bool TryStrToDateTime(const QString &s, TDateTime &out, const hv::FormatSettings &fs);
bool TryStrToTime(const QString &s, TDateTime &out);

// ---- numbers ---------------------------------------------------------------
int64_t Round(double v);          // halves to the even neighbour
int64_t RoundHalfUp(double v);    // halves away from zero (the places that say so)
double RoundTo(double v, int digits); // digits < 0: decimals (RoundTo(x,-2)), halves to even like the run-time's
int64_t Trunc(double v);          // toward zero
double Frac(double v);
int64_t Ceil(double v);
int64_t Floor(double v);
int MulDiv(int a, int b, int c);  // a*b/c from the 64-bit product, halves away from zero; -1 for c == 0 or overflow
// epsilon 0: a fixed tolerance of 1e-12; SameValue scales it by the smaller magnitude when above 1.
bool IsZero(double v, double epsilon = 0.0);
bool SameValue(double a, double b, double epsilon = 0.0);

// printf-style formatting as the run-time's Format: %[index:][-][width][.prec]type with
// d u x (upper-case, precision pads with zeros: %5.5d), f n m (halves away from zero,
// the settings' decimal separator), e g s p and %%; args as QVariant. A missing or
// mismatched argument (a text for %d) throws EConvertError.
QString Format(const QString &pattern, const QList<QVariant> &args);
QString Format(const QString &pattern, const QList<QVariant> &args, const hv::FormatSettings &fs);
// Format with "." decimals whatever the locale: for the program's own text files.
QString FormatDot(const QString &pattern, const QList<QVariant> &args);
// "%.*f"-like convenience with the locale's decimal separator
QString FloatToStrF(double v, int decimals);
QString FloatToStr(double v);           // shortest text within 15 significant digits, locale separator
// "0.0", "#,##0.00", "0", "#.##", "0.0%" (literal), "0 Items", sections "pos;neg;zero",
// quoted literals, E+00; halves away from zero.
QString FormatFloat(const QString &pattern, double v);
QString FormatFloat(const QString &pattern, double v, const hv::FormatSettings &fs);
QString IntToStr(int64_t v);
int StrToInt(const QString &s);                   // throws EConvertError
int StrToIntDef(const QString &s, int def);
bool TryStrToInt(const QString &s, int &out);
double StrToFloat(const QString &s);              // locale separator; throws EConvertError
double StrToFloatDef(const QString &s, double def);
bool TryStrToFloat(const QString &s, double &out);
bool TryStrToFloat(const QString &s, double &out, const hv::FormatSettings &fs);
double StrToFloatDot(const QString &s, double def = 0.0); // "." always (own text files)
QString FloatToStrDot(double v, int decimals = -1);       // "." always

// ---- text -------------------------------------------------------------------
QString QuotedStr(const QString &s);     // 'it''s' : the one way outside text enters a filter
// A filter condition true only where the text field holds exactly AValue (under the data
// set's case option). `field = 'x*'` would be a prefix match, so names never go that way.
QString ExactFilter(const QString &AField, const QString &AValue);
QString AnsiDequotedStr(const QString &s, QChar quote = '\'');
QString Trim(const QString &s);          // blanks and control characters at both ends
QString IncludeTrailingPathDelimiter(const QString &p);
QString ExcludeTrailingPathDelimiter(const QString &p);
// "/" and "\\" both end a folder when taking a name apart (names stored on Windows).
QString ExtractFileName(const QString &p);
QString ExtractFilePath(const QString &p);   // with trailing "/"
QString ExtractFileExt(const QString &p);    // with the dot
QString ChangeFileExt(const QString &p, const QString &ext);
bool FileExists(const QString &p);
bool DirectoryExists(const QString &p);
bool ForceDirectories(const QString &p);
bool DeleteFile(const QString &p);

// Text files of devices and our own: UTF-8 when valid (a BOM is dropped), else Windows-1252;
// lines end at CR LF, LF or CR.
QString DecodeText(const QByteArray &bytes);
bool ReadTextFile(const QString &path, QString &text);
bool ReadTextLines(const QString &path, QStringList &lines);
// Our own text files: UTF-8 without BOM, CR LF line ends, written beside and renamed over.
// False where the file is not in place (the one before stays); why, where given, then says
// why in the system's words.
bool WriteTextLines(const QString &path, const QStringList &lines, QString *why = nullptr);
bool WriteTextFileAtomic(const QString &path, const QByteArray &bytes, QString *why = nullptr);

// The four logs: one line "short date" + " " + "long time" + " " + text, CR LF, appended
// (the file is created when missing; line breaks in the text become blanks; failures are
// silent). A log started afresh is emptied with WriteTextFileAtomic(path, {}).
void WriteLogLine(const QString &path, const QString &text);
