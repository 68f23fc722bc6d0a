#include "platform/ui/TypedDateTime.h"
#include "platform/core/HVCompat.h"

#include <QStringList>

#include <functional>
#include <iterator>
#include <vector>

namespace hv {

namespace {

struct Token {
    bool number = false;
    QString text;   // digits, or a word in lower case without its dots
};

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Runs of digits and runs of letters; anything else only stands between them.
std::vector<Token> Tokens(const QString &AText) {
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < AText.size();) {
        const QChar c = AText.at(i);
        if (IsAsciiDigit(c)) {
            qsizetype end = i;
            while (end < AText.size() && IsAsciiDigit(AText.at(end)))
                ++end;
            tokens.push_back({true, AText.mid(i, end - i)});
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < AText.size() && (AText.at(end).isLetter() || AText.at(end).isMark()))
                ++end;
            tokens.push_back({false, AText.mid(i, end - i).toLower()});
            i = end;
        } else {
            ++i;
        }
    }
    return tokens;
}

QString NameKey(QString AName) { return AName.remove(QLatin1Char('.')).trimmed().toLower(); }

bool InNames(const QString &AWord, const QStringList &ANames) {
    for (const QString &name : ANames)
        if (!name.isEmpty() && NameKey(name) == AWord)
            return true;
    return false;
}

bool IsWeekdayName(const QString &AWord, const FormatSettings &AFormats, const QLocale &ANames) {
    if (InNames(AWord, AFormats.shortDayNames) || InNames(AWord, AFormats.longDayNames))
        return true;
    for (int day = 1; day <= 7; ++day)
        for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
            if (NameKey(ANames.dayName(day, type)) == AWord || NameKey(ANames.standaloneDayName(day, type)) == AWord)
                return true;
    return false;
}

// The month a word names (1 to 12): a month's name, short or long, or the start of a long one
// of at least three letters that no other month's starts with; 0 when it names none.
int MonthOfName(const QString &AWord, const FormatSettings &AFormats, const QLocale &ANames) {
    std::vector<QStringList> names(13);
    for (int m = 1; m <= 12; ++m) {
        names[size_t(m)] << AFormats.shortMonthNames.value(m - 1) << AFormats.longMonthNames.value(m - 1);
        for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
            names[size_t(m)] << ANames.monthName(m, type) << ANames.standaloneMonthName(m, type);
    }
    for (int m = 1; m <= 12; ++m)
        if (InNames(AWord, names[size_t(m)]))
            return m;
    if (AWord.size() < 3)
        return 0;
    int found = 0;
    for (int m = 1; m <= 12; ++m) {
        bool starts = false;
        for (const QString &name : {AFormats.longMonthNames.value(m - 1), ANames.monthName(m, QLocale::LongFormat),
                                    ANames.standaloneMonthName(m, QLocale::LongFormat)})
            starts = starts || NameKey(name).startsWith(AWord);
        if (starts) {
            if (found != 0 && found != m)
                return 0;
            found = m;
        }
    }
    return found;
}

// A year as typed: four digits as they stand, two still to be put in a century.
struct Year {
    int value = 0;
    bool twoDigits = false;
};

std::optional<Year> YearOf(const QString &ADigits) {
    if (ADigits.size() == 4) {
        const int year = ADigits.toInt();
        return year >= 1 ? std::optional<Year>(Year{year, false}) : std::nullopt;
    }
    if (ADigits.size() != 2)
        return std::nullopt;
    return Year{ADigits.toInt(), true};
}

// A year of two digits in the program's window of a hundred years.
int WindowYear(int ATwoDigits) {
    const int window = formatSettings().twoDigitYearCenturyWindow;
    const int start = ::YearOf(Now()) - window;
    int year = start / 100 * 100 + ATwoDigits;
    if (window > 0 && year < start)
        year += 100;
    return year;
}

// A day or month of one or two digits within 1 and AMost.
std::optional<int> PartOf(const QString &ADigits, int AMost) {
    if (ADigits.isEmpty() || ADigits.size() > 2)
        return std::nullopt;
    const int value = ADigits.toInt();
    return value >= 1 && value <= AMost ? std::optional<int>(value) : std::nullopt;
}

// The date of the parts; a day past the end of its month is the month's last, or with
// AExactDay no date at all (AShortMonth then gets the month's first day). A year of two digits
// is in the program's window, or for a date of the past the latest that does not put the date
// after today.
std::optional<QDate> MakeDate(const std::optional<int> &ADay, const std::optional<int> &AMonth, const std::optional<Year> &AYear,
                              const TypedDateRules &ARules, bool AExactDay = false, QDate *AShortMonth = nullptr) {
    if (!ADay || !AMonth || !AYear)
        return std::nullopt;
    auto in = [&](int AYearValue) -> std::optional<QDate> {
        const QDate first(AYearValue, *AMonth, 1);
        if (first.isValid() && AExactDay && *ADay > first.daysInMonth() && AShortMonth)
            *AShortMonth = first;
        if (!first.isValid() || (AExactDay && *ADay > first.daysInMonth()))
            return std::nullopt;
        return QDate(AYearValue, *AMonth, qMin(*ADay, first.daysInMonth()));
    };
    if (!AYear->twoDigits)
        return in(AYear->value);
    if (!ARules.pastTwoDigitYears)
        return in(WindowYear(AYear->value));
    const QDate today = DateTimeToQDateTime(Now()).date();
    const std::optional<QDate> date = in(today.year() - (today.year() - AYear->value) % 100);
    return date && *date > today ? in(date->year() - 100) : date;
}

bool InRange(const QDate &ADate, const TypedDateRules &ARules) {
    return (!ARules.earliest.isValid() || ADate >= ARules.earliest) && (!ARules.latest.isValid() || ADate <= ARules.latest);
}

// A year of four digits among six or seven digits lies in these years, so that a day, a month
// and a year of two digits each ("123126") are not also read as a year far off (2 January
// 3126). Eight digits have no other reading.
constexpr int kFirstDigitsYear = 1900, kLastDigitsYear = 2099;

// Digits alone, in the field's order, cut into a day or month of one or two digits and a year
// of two or four (one or two digits are the first part alone, four never three parts); the
// parts after them are those shown. Written with two digits for each day and month given, and
// no year or one of four, they are that date or none; otherwise they are the one cut that
// makes a real date within the field's range, or none where no cut or more than one does: a
// day, month and year of two digits each ("112026") may as well be a day and month of one
// digit and a year of four. AWhy gets what the cuts were where they give no date.
std::optional<QDate> ReadDigits(const QString &ADigits, const QString &AOrder, const QDate &AShown, const TypedDateRules &ARules,
                                TypedDateRefusal &AWhy) {
    struct Cut {
        std::optional<QDate> date;
        bool written;
        int parts;
        QDate shortMonth;   // where the date is none: the month its day is past the end of
    };
    std::vector<Cut> cuts;
    QStringList taken;
    std::function<void(qsizetype)> cutFrom = [&](qsizetype AAt) {
        // One or two digits are the first part alone ("15" the 15th, not 1 May); four are never
        // three parts ("3112" is no 3 January 2012).
        if (AAt == ADigits.size() && !taken.isEmpty() && (ADigits.size() > 2 || taken.size() == 1) &&
            (ADigits.size() != 4 || taken.size() < 3)) {
            std::optional<int> day = AShown.day(), month = AShown.month();
            std::optional<Year> year = Year{AShown.year(), false};
            bool written = true;
            for (int i = 0; i < taken.size(); ++i) {
                const QChar part = AOrder.at(i);
                if (part == QLatin1Char('y')) {
                    year = YearOf(taken.at(i));
                    if (year && !year->twoDigits && ADigits.size() < 8 &&
                        (year->value < kFirstDigitsYear || year->value > kLastDigitsYear))
                        year.reset();
                    // A whole date with a year of two digits is one reading among the others.
                    written = written && !(year && year->twoDigits && taken.size() == AOrder.size());
                    continue;
                }
                (part == QLatin1Char('d') ? day : month) = PartOf(taken.at(i), part == QLatin1Char('d') ? 31 : 12);
                written = written && taken.at(i).size() == 2;
            }
            // Digits that are no day, month or year make no cut at all.
            if (day && month && year) {
                QDate shortMonth;
                const std::optional<QDate> date = MakeDate(day, month, year, ARules, true, &shortMonth);
                cuts.push_back({date, written, int(taken.size()), shortMonth});
            }
            return;
        }
        if (AAt == ADigits.size() || taken.size() == AOrder.size())
            return;
        // The longer part first: the readings a refusal names start with the parts of two digits.
        const bool year = AOrder.at(taken.size()) == QLatin1Char('y');
        for (const qsizetype length : {year ? 4 : 2, year ? 2 : 1}) {
            if (AAt + length > ADigits.size())
                continue;
            taken << ADigits.mid(AAt, length);
            cutFrom(AAt + length);
            taken.removeLast();
        }
    };
    cutFrom(0);
    AWhy = TypedDateRefusal{};
    AWhy.digits = int(ADigits.size());
    const Cut *written = nullptr;
    for (const Cut &c : cuts)
        if (c.written && (!written || c.parts > written->parts))
            written = &c;
    std::vector<const Cut *> considered;
    if (written)
        considered.push_back(written);
    else
        for (const Cut &c : cuts)
            considered.push_back(&c);
    std::vector<QDate> held, beyond;
    const Cut *pastMonthEnd = nullptr;
    for (const Cut *c : considered) {
        if (!c->date)
            pastMonthEnd = pastMonthEnd ? pastMonthEnd : c;
        else
            (InRange(*c->date, ARules) ? held : beyond).push_back(*c->date);
    }
    if (held.size() == 1)
        return held.front();
    if (held.size() > 1) {
        AWhy.kind = TypedDateRefusal::SeveralDates;
        AWhy.dates = held;
    } else if (!beyond.empty()) {
        AWhy.kind = TypedDateRefusal::OutOfRange;
        AWhy.dates = beyond;
    } else if (pastMonthEnd) {
        AWhy.kind = TypedDateRefusal::PastMonthEnd;
        AWhy.month = pastMonthEnd->shortMonth;
    } else {
        AWhy.kind = TypedDateRefusal::NoCut;
    }
    return std::nullopt;
}

QString PartName(QChar APart) {
    return APart == QLatin1Char('d') ? QStringLiteral("day") : APart == QLatin1Char('M') ? QStringLiteral("month") : QStringLiteral("year");
}

} // namespace

QString DateOrderOf(const QString &ADisplayFormat) {
    QString order;
    bool quoted = false;
    for (qsizetype i = 0; i < ADisplayFormat.size();) {
        const QChar c = ADisplayFormat.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (!quoted && end < ADisplayFormat.size() && ADisplayFormat.at(end) == c)
            ++end;
        // A weekday's name ("ddd") is not a part of the date.
        const bool weekday = c == QLatin1Char('d') && end - i >= 3;
        if (!quoted && !weekday && QStringLiteral("dMy").contains(c) && !order.contains(c))
            order += c;
        i = end;
    }
    return order.size() == 3 ? order : QString();
}

bool ShowsTwoDigitYear(const QString &ADisplayFormat) {
    return ADisplayFormat.contains(QLatin1String("yy")) && !ADisplayFormat.contains(QLatin1String("yyyy"));
}

std::optional<QDate> ReadTypedDate(const QString &AText, const QString &AOrder, const QDate &AShown,
                                   const FormatSettings &AFormats, const QLocale &ANames, const TypedDateRules &ARules,
                                   TypedDateRefusal *AWhy) {
    TypedDateRefusal why;
    if (!AWhy)
        AWhy = &why;
    *AWhy = TypedDateRefusal{};
    if (AOrder.size() != 3 || !AShown.isValid())
        return std::nullopt;
    QStringList numbers;
    int month = 0;
    for (const Token &t : Tokens(AText)) {
        if (t.number) {
            numbers << t.text;
            continue;
        }
        const QString word = NameKey(t.text);
        if (IsWeekdayName(word, AFormats, ANames))
            continue;
        const int named = MonthOfName(word, AFormats, ANames);
        if (named == 0 || month != 0)
            return std::nullopt;   // a word that is no month's name, or a second month
        month = named;
    }
    const bool dayBeforeYear = AOrder.indexOf(QLatin1Char('d')) < AOrder.indexOf(QLatin1Char('y'));
    if (month != 0) {
        // The month by its name, with a day, and a year or not.
        if (numbers.size() == 1)
            return MakeDate(PartOf(numbers.at(0), 31), month, Year{AShown.year(), false}, ARules);
        if (numbers.size() != 2)
            return std::nullopt;
        const bool firstIsYear = numbers.at(0).size() > 2 || (numbers.at(1).size() <= 2 && !dayBeforeYear);
        const QString &day = firstIsYear ? numbers.at(1) : numbers.at(0);
        const QString &year = firstIsYear ? numbers.at(0) : numbers.at(1);
        return MakeDate(PartOf(day, 31), month, YearOf(year), ARules);
    }
    if (numbers.size() == 1)
        return ReadDigits(numbers.at(0), AOrder, AShown, ARules, *AWhy);
    if (numbers.size() == 2) {
        // A day and month alone, in the field's order, of the year shown.
        const QString order = QString(AOrder).remove(QLatin1Char('y'));
        const QString &day = numbers.at(int(order.indexOf(QLatin1Char('d'))));
        const QString &monthDigits = numbers.at(int(order.indexOf(QLatin1Char('M'))));
        return MakeDate(PartOf(day, 31), PartOf(monthDigits, 12), Year{AShown.year(), false}, ARules);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    // A year of four digits first is the year first, whatever the field's order.
    const QString order = numbers.at(0).size() == 4 && !AOrder.startsWith(QLatin1Char('y')) ? QStringLiteral("yMd") : AOrder;
    auto part = [&](QChar APart) { return numbers.at(int(order.indexOf(APart))); };
    return MakeDate(PartOf(part(QLatin1Char('d')), 31), PartOf(part(QLatin1Char('M')), 12), YearOf(part(QLatin1Char('y'))), ARules);
}

QString TypedDateRefusalWords(const TypedDateRefusal &AWhy, const QString &AOrder, const QString &ADateFormat,
                              const QLocale &ALocale) {
    switch (AWhy.kind) {
    case TypedDateRefusal::SeveralDates: {
        QStringList dates;
        for (const QDate &date : AWhy.dates)
            dates << ALocale.toString(date, ADateFormat);
        static const char *const counts[] = {"Two", "Three", "Four"};
        const size_t n = AWhy.dates.size();
        const QString count = n >= 2 && n - 2 < std::size(counts) ? QString::fromLatin1(counts[n - 2]) : QString::number(n);
        const QString last = dates.takeLast();
        return QStringLiteral("%1 dates: %2 or %3; type it with separators").arg(count, dates.join(QStringLiteral(", ")), last);
    }
    case TypedDateRefusal::PastMonthEnd:
        return QStringLiteral("%1 %2 has %3 days")
            .arg(QLocale::c().monthName(AWhy.month.month(), QLocale::LongFormat))
            .arg(AWhy.month.year())
            .arg(AWhy.month.daysInMonth());
    case TypedDateRefusal::NoCut:
        if (AOrder.size() != 3)
            return QString();
        if (AWhy.digits <= 2)
            return QStringLiteral("One or two digits are the %1 alone").arg(PartName(AOrder.at(0)));
        if (AWhy.digits == 4)
            return QStringLiteral("Four digits are the %1 and %2, two digits each").arg(PartName(AOrder.at(0)), PartName(AOrder.at(1)));
        if (AWhy.digits == 8) {
            auto with = [&](int AAt) { return AOrder.at(AAt) == QLatin1Char('y') ? QStringLiteral("four") : QStringLiteral("two"); };
            return QStringLiteral("Eight digits are the %1 with %2 digits, the %3 with %4 and the %5 with %6")
                .arg(PartName(AOrder.at(0)), with(0), PartName(AOrder.at(1)), with(1), PartName(AOrder.at(2)), with(2));
        }
        return QStringLiteral("No %1/%2/%3 in these digits").arg(PartName(AOrder.at(0)), PartName(AOrder.at(1)), PartName(AOrder.at(2)));
    case TypedDateRefusal::NoDate:
    case TypedDateRefusal::OutOfRange:
        break;
    }
    return QString();
}

QString DateFormatWithoutWeekday(const QString &ADisplayFormat) {
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < ADisplayFormat.size();) {
        const QChar c = ADisplayFormat.at(i);
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted) {
            while (end < ADisplayFormat.size() && ADisplayFormat.at(end) == c)
                ++end;
            if (c == QLatin1Char('d') && end - i >= 3) {
                i = end;
                continue;
            }
        }
        format += ADisplayFormat.mid(i, end - i);
        i = end;
    }
    // The blanks and marks that stood between the weekday and the date.
    auto loose = [](QChar c) { return !c.isLetterOrNumber() && c != QLatin1Char('\''); };
    while (!format.isEmpty() && loose(format.front()))
        format.remove(0, 1);
    while (!format.isEmpty() && loose(format.back()))
        format.chop(1);
    return format;
}

std::optional<QTime> ReadTypedTime(const QString &AText, const FormatSettings &AFormats, const QLocale &ANames, TimeReading AReading) {
    const bool minutesFirst = AReading == TimeReading::MinutesFirst;
    QStringList numbers;
    int half = 0;   // 1 before noon, 2 after, 0 no mark
    auto marks = [&](const QString &AWord, int AHalf) {
        const QStringList names = AHalf == 1 ? QStringList{AFormats.timeAMString, ANames.amText(), QStringLiteral("am"), QStringLiteral("a")}
                                             : QStringList{AFormats.timePMString, ANames.pmText(), QStringLiteral("pm"), QStringLiteral("p")};
        return InNames(AWord, names);
    };
    const std::vector<Token> tokens = Tokens(AText);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.number) {
            if (half != 0)
                return std::nullopt;   // the mark stands after the time
            numbers << t.text;
            continue;
        }
        const QString word = NameKey(t.text);
        const int mark = marks(word, 1) ? 1 : marks(word, 2) ? 2 : 0;
        if (mark == 0 || half != 0 || numbers.isEmpty() || minutesFirst)
            return std::nullopt;
        half = mark;
    }
    QString hours = QStringLiteral("0"), minutes = QStringLiteral("0"), seconds = QStringLiteral("0");
    if (numbers.size() == 1 && minutesFirst) {
        // Digits alone from their end: two of seconds after the minutes, hours before them.
        const QString &digits = numbers.at(0);
        if (digits.size() > 6)
            return std::nullopt;
        const qsizetype secondDigits = digits.size() > 2 ? 2 : 0;
        const qsizetype minuteDigits = qMin<qsizetype>(2, digits.size() - secondDigits);
        const qsizetype hourDigits = digits.size() - secondDigits - minuteDigits;
        if (hourDigits > 0)
            hours = digits.left(hourDigits);
        minutes = digits.mid(hourDigits, minuteDigits);
        if (secondDigits > 0)
            seconds = digits.right(secondDigits);
    } else if (numbers.size() == 2 && minutesFirst) {
        minutes = numbers.at(0);
        seconds = numbers.at(1);
    } else if (numbers.size() == 1) {
        // Digits alone: hours, then two digits of minutes and of seconds.
        const QString &digits = numbers.at(0);
        const qsizetype hourDigits = digits.size() <= 2 ? digits.size() : 2 - digits.size() % 2;
        if (digits.size() > 6)
            return std::nullopt;
        hours = digits.left(hourDigits);
        if (digits.size() > hourDigits)
            minutes = digits.mid(hourDigits, 2);
        if (digits.size() > hourDigits + 2)
            seconds = digits.mid(hourDigits + 2, 2);
    } else if (numbers.size() == 2 || numbers.size() == 3) {
        hours = numbers.at(0);
        minutes = numbers.at(1);
        if (numbers.size() == 3)
            seconds = numbers.at(2);
    } else {
        return std::nullopt;
    }
    if (hours.size() > 2 || minutes.size() > 2 || seconds.size() > 2)
        return std::nullopt;
    int h = hours.toInt();
    const int m = minutes.toInt(), s = seconds.toInt();
    if (half != 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        h = h % 12 + (half == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return QTime(h, m, s);
}

} // namespace hv
