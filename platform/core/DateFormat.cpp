// Date-time patterns and the reading of dates and times through the format settings.
#include "platform/core/HVCompat.h"
#include <cmath>

namespace {

// Filled by partsOf; month and dow are 1-based and become name-list indices after subtracting one.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0, dow = 1; // dow 1 = Sunday
};

// Pads with leading zeros but never cuts: pad(7,2) gives "07", while pad(2024,2) stays "2024".
QString pad(int v, int width) { return QString::number(v).rightJustified(width, '0'); }

// An out-of-range index, such as month 0 or a short list, yields the fallback.
QString nameAt(const QStringList &names, int index, const QString &fallback) {
    return index >= 0 && index < names.size() ? names.at(index) : fallback;
}

// Only as many characters as `what` are compared; near the end of s the shorter slice cannot
// match.
bool startsWithCI(const QString &s, int at, const char *what) {
    const QString w = QString::fromLatin1(what);
    return s.mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// Whether the hour starting after position `from` is on the 12-hour clock: an
// am/pm marker comes before the next hour letter.
bool twelveHourAhead(const QString &p, int from) {
    bool quoted = false;
    QChar quote;
    for (int i = from; i < p.size(); ++i) {
        const QChar c = p[i];
        if (quoted) {
            if (c == quote) quoted = false;
            continue;
        }
        // Quoted text is skipped so its letters do not count; an unclosed quote skips the rest of
        // the pattern.
        if (c == '\'' || c == '"') { quoted = true; quote = c; continue; }
        // The first unquoted 'a' decides: it returns true only if it starts one of the three
        // marker forms.
        if (c == 'a' || c == 'A')
            return startsWithCI(p, i, "am/pm") || startsWithCI(p, i, "a/p") || startsWithCI(p, i, "ampm");
        if (c == 'h' || c == 'H')
            return false;
    }
    return false;
}

// Runs of the same letter, ignoring case, become fields. The depth check stops nested expansion of
// ddddd, t and c after three levels, so a settings pattern that refers back to itself cannot
// recurse forever.
void appendPattern(QString &out, const QString &p, const Parts &t, bool hasTime,
                   const hv::FormatSettings &fs, int depth) {
    if (depth > 3)
        return;
    QChar lastToken;
    int i = 0;
    while (i < p.size()) {
        const QChar c = p[i];
        QChar token = c.toUpper();
        if (token >= 'A' && token <= 'Z') {
            // An M after an hour letter means minutes: in "hh:mm", lastToken is still 'H' at the m
            // because ':' is not a letter.
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        int count = 1;
        // Counts the run of c, ignoring case, and moves i past it, so "yyyy" gives count 4.
        auto takeRun = [&]() {
            count = 1;
            while (i + count < p.size() && p[i + count].toUpper() == c.toUpper()) ++count;
            i += count;
        };
        switch (token.unicode()) {
        case 'Y':
            takeRun();
            // One or two letters give two digits (year 2024 with "yy" gives "24"); three or more
            // give four.
            out += count <= 2 ? pad(t.year % 100, 2) : pad(t.year, 4);
            break;
        case 'M':
            takeRun();
            if (count == 1) out += QString::number(t.month);
            else if (count == 2) out += pad(t.month, 2);
            else if (count == 3) out += nameAt(fs.shortMonthNames, t.month - 1, pad(t.month, 2));
            else out += nameAt(fs.longMonthNames, t.month - 1, pad(t.month, 2));
            break;
        case 'D':
            takeRun();
            if (count == 1) out += QString::number(t.day);
            else if (count == 2) out += pad(t.day, 2);
            else if (count == 3) out += nameAt(fs.shortDayNames, t.dow - 1, QString());
            else if (count == 4) out += nameAt(fs.longDayNames, t.dow - 1, QString());
            else if (count == 5) appendPattern(out, fs.shortDatePattern, t, hasTime, fs, depth + 1);
            else appendPattern(out, QStringLiteral("dddd d mmmm yyyy"), t, hasTime, fs, depth + 1);
            break;
        case 'H': {
            takeRun();
            int h = t.hour;
            // twelveHourAhead scans from i, which is already past the hour run, so the marker must
            // come after the hour: "h:nn am/pm" at 13:05 writes "1".
            if (twelveHourAhead(p, i)) {
                h %= 12;
                // Both midnight and noon show as 12.
                if (h == 0) h = 12;
            }
            out += count == 1 ? QString::number(h) : pad(h, 2);
            break;
        }
        case 'N':
            takeRun();
            out += count == 1 ? QString::number(t.min) : pad(t.min, 2);
            break;
        case 'S':
            takeRun();
            out += count == 1 ? QString::number(t.sec) : pad(t.sec, 2);
            break;
        case 'Z':
            takeRun();
            // "zz" also pads to three digits: 5 ms gives "005".
            out += count == 1 ? QString::number(t.msec) : pad(t.msec, 3);
            break;
        case 'T':
            takeRun();
            appendPattern(out, count == 1 ? fs.shortTimePattern : fs.longTimePattern, t, hasTime, fs, depth + 1);
            break;
        case 'C':
            // Only one character is consumed, so "cc" expands the date and time twice.
            ++i;
            appendPattern(out, fs.shortDatePattern, t, hasTime, fs, depth + 1);
            // The time is appended only when partsOf found a nonzero time, so a value at exactly
            // midnight shows just the date.
            if (hasTime) {
                out += ' ';
                appendPattern(out, fs.longTimePattern, t, hasTime, fs, depth + 1);
            }
            break;
        case 'A':
            // The marker's own letters give the case of what is written.
            if (startsWithCI(p, i, "am/pm")) {
                // i+3 points at the "pm" letters as written: "AM/PM" at 14:00 writes "PM", while
                // "am/pm" writes "pm".
                out += p.mid(t.hour >= 12 ? i + 3 : i, 2);
                i += 5;
            } else if (startsWithCI(p, i, "a/p")) {
                out += p.mid(t.hour >= 12 ? i + 2 : i, 1);
                i += 3;
            } else if (startsWithCI(p, i, "ampm")) {
                // Unlike the other markers, ampm writes the strings from the settings.
                out += t.hour >= 12 ? fs.timePMString : fs.timeAMString;
                i += 4;
            } else {
                // An 'a' that starts no marker is copied as a literal.
                out += c;
                ++i;
            }
            break;
        case '/':
            // '/' and ':' in a pattern stand for the separators in the settings, not for
            // themselves.
            out += fs.dateSeparator;
            ++i;
            break;
        case ':':
            out += fs.timeSeparator;
            ++i;
            break;
        case '\'':
        case '"': {
            // Quoted text is copied without its quotes; an unclosed quote copies to the end, and i
            // then passes p.size(), which ends the loop.
            int j = p.indexOf(c, i + 1);
            if (j < 0) j = p.size();
            out += p.mid(i + 1, j - i - 1);
            i = j + 1;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
}

Parts partsOf(TDateTime dt, bool &hasTime) {
    Parts t;
    DecodeDateTime(dt, t.year, t.month, t.day, t.hour, t.min, t.sec, t.msec);
    t.dow = DayOfWeek(dt);
    // hasTime decides whether 'c' appends the time.
    hasTime = t.hour || t.min || t.sec || t.msec;
    return t;
}

// ---- reading ---------------------------------------------------------------

struct Scanner {
    // A reference only, so a Scanner must not outlive the string it reads; every reader skips
    // blanks first and moves pos only on success.
    const QString &s;
    int pos = 0;
    explicit Scanner(const QString &text) : s(text) {}
    void blanks() { while (pos < s.size() && s[pos].isSpace()) ++pos; }
    bool atEnd() { blanks(); return pos >= s.size(); }
    // Up to `maxDigits` digits; `digits` tells how many were read.
    bool number(int &value, int &digits, int maxDigits = 9) {
        blanks();
        value = 0;
        digits = 0;
        // With the default limit of nine digits, value stays at most 999,999,999 and cannot
        // overflow an int; digits past the limit are left for the next read.
        while (pos < s.size() && s[pos].isDigit() && digits < maxDigits) {
            value = value * 10 + s[pos].digitValue();
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    bool ch(QChar c) {
        blanks();
        if (pos < s.size() && s[pos] == c) { ++pos; return true; }
        return false;
    }
    bool anyOf(const QString &set) {
        blanks();
        if (pos < s.size() && set.contains(s[pos])) { ++pos; return true; }
        return false;
    }
    bool word(const QString &w) {
        blanks();
        // An empty word never matches, so empty AM or PM strings in the settings do not match
        // every input.
        if (!w.isEmpty() && s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            pos += w.size();
            return true;
        }
        return false;
    }
};

enum class Order { DMY, MDY, YMD };

// The first of D, M or Y decides the order: "yyyy-mm-dd" gives YMD, and a pattern with none of
// them gives DMY.
Order orderOf(const QString &pattern) {
    for (QChar c : pattern) {
        const QChar u = c.toUpper();
        if (u == 'D') return Order::DMY;
        if (u == 'M') return Order::MDY;
        if (u == 'Y') return Order::YMD;
    }
    return Order::DMY;
}

// The date separator and any other separator the short date pattern itself shows.
QString separatorsOf(const hv::FormatSettings &fs) {
    // If the separator is '/' and the pattern is "dd.mm.yyyy", both '/' and '.' are accepted.
    QString seps(fs.dateSeparator);
    for (QChar c : fs.shortDatePattern)
        if (!c.isLetterOrNumber() && !c.isSpace() && c != '\'' && c != '"' && !seps.contains(c))
            seps += c;
    return seps;
}

int expandYear(int year, int digits, const hv::FormatSettings &fs) {
    // Years written with three or more digits, or already 100 or more, stay as they are.
    if (digits > 2 || year >= 100)
        return year;
    const int current = YearOf(Now());
    const int start = current - fs.twoDigitYearCenturyWindow;
    year += start / 100 * 100;
    // With a window of 50 in 2030, start is 1980: 75 becomes 1975 and then 2075, while 85 stays
    // 1985. A window of zero or less keeps the start's century.
    if (fs.twoDigitYearCenturyWindow > 0 && year < start)
        year += 100;
    return year;
}

bool scanDate(Scanner &sc, const hv::FormatSettings &fs, TDateTime &out) {
    const QString seps = separatorsOf(fs);
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    // A date needs at least two numbers joined by a separator.
    if (!sc.number(n1, l1) || !sc.anyOf(seps) || !sc.number(n2, l2))
        return false;
    const int save = sc.pos;
    bool three = false;
    if (sc.anyOf(seps)) {
        if (sc.number(n3, l3)) {
            three = true;
            const int afterYear = sc.pos;
            if (!sc.anyOf(seps)) sc.pos = afterYear; // "yyyy. MM. dd." ends in its separator
        } else {
            // A separator with no number after it is given back, so the caller's atEnd check sees
            // it and fails.
            sc.pos = save;
        }
    }
    Order order = orderOf(fs.shortDatePattern);
    int y, m, d, yDigits;
    if (three) {
        // A first number of three or more digits forces year-month-day, whatever the pattern says.
        if (l1 >= 3) order = Order::YMD; // 2014-04-03 whatever the pattern says
        switch (order) {
        case Order::DMY: d = n1; m = n2; y = n3; yDigits = l3; break;
        case Order::MDY: m = n1; d = n2; y = n3; yDigits = l3; break;
        default: y = n1; yDigits = l1; m = n2; d = n3; break;
        }
        y = expandYear(y, yDigits, fs);
    } else {
        // With two numbers the current year is used; a YMD pattern reads them as month then day.
        y = YearOf(Now());
        if (order == Order::DMY) { d = n1; m = n2; }
        else { m = n1; d = n2; }
    }
    return TryEncodeDate(y, m, d, out);
}

bool scanTime(Scanner &sc, const hv::FormatSettings &fs, TDateTime &out) {
    // The settings strings are tried before the English forms, and "AM" before "A", so the longest
    // form is consumed. Kind 1 is am and kind 2 is pm.
    auto ampm = [&](int &kind) {
        kind = 0;
        if (sc.word(fs.timeAMString) || sc.word(QStringLiteral("AM")) || sc.word(QStringLiteral("A"))) kind = 1;
        else if (sc.word(fs.timePMString) || sc.word(QStringLiteral("PM")) || sc.word(QStringLiteral("P"))) kind = 2;
    };
    int kind;
    // The marker may come before the time or, through the second try below, after it.
    ampm(kind);
    int h, n = 0, s = 0, z = 0, digits;
    if (!sc.number(h, digits))
        return false;
    bool separated = false;
    if (sc.ch(fs.timeSeparator)) {
        separated = true;
        if (!sc.number(n, digits)) return false;
        if (sc.ch(fs.timeSeparator)) {
            if (!sc.number(s, digits)) return false;
            if (sc.ch(fs.decimalSeparator) || sc.ch('.')) {
                if (!sc.number(z, digits, 3)) return false;
                // The fraction is scaled by its length: ".5" gives 500 ms and ".25" gives 250 ms.
                if (digits == 1) z *= 100;
                else if (digits == 2) z *= 10;
                while (sc.pos < sc.s.size() && sc.s[sc.pos].isDigit()) ++sc.pos; // finer than a millisecond
            }
        }
    }
    if (kind == 0)
        ampm(kind);
    // A bare number is not a time: "12" fails, while "12:30" and "12 pm" pass.
    if (!separated && kind == 0)
        return false;
    if (kind != 0) {
        // With a marker the hour must be 1 to 12: 12 am becomes 0 and 3 pm becomes 15.
        if (h < 1 || h > 12) return false;
        if (kind == 1 && h == 12) h = 0;
        else if (kind == 2 && h != 12) h += 12;
    }
    return TryEncodeTime(h, n, s, z, out);
}

} // namespace

QString FormatDateTime(const QString &pattern, TDateTime dt, const hv::FormatSettings &fs) {
    bool hasTime = false;
    const Parts t = partsOf(dt, hasTime);
    QString out;
    out.reserve(pattern.size() + 8);
    // An empty pattern behaves like "c": the short date, plus the long time when the time is not
    // zero.
    if (pattern.isEmpty())
        appendPattern(out, QStringLiteral("c"), t, hasTime, fs, 0);
    else
        appendPattern(out, pattern, t, hasTime, fs, 0);
    return out;
}

QString FormatDateTime(const QString &pattern, TDateTime dt) {
    return FormatDateTime(pattern, dt, hv::formatSettings());
}

QString DateToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("ddddd"), dt); }
QString TimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("tt"), dt); }
QString DateTimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("c"), dt); }

bool TryStrToDate(const QString &s, TDateTime &out, const hv::FormatSettings &fs) {
    Scanner sc(s);
    TDateTime d;
    // The whole string must be read, so any trailing text fails; out is left unchanged on failure.
    if (!scanDate(sc, fs, d) || !sc.atEnd())
        return false;
    out = d;
    return true;
}

bool TryStrToDate(const QString &s, TDateTime &out) { return TryStrToDate(s, out, hv::formatSettings()); }

bool TryStrToTime(const QString &s, TDateTime &out) {
    Scanner sc(s);
    TDateTime t;
    if (!scanTime(sc, hv::formatSettings(), t) || !sc.atEnd())
        return false;
    out = t;
    return true;
}

bool TryStrToDateTime(const QString &s, TDateTime &out, const hv::FormatSettings &fs) {
    Scanner sc(s);
    TDateTime d = 0, t = 0;
    if (scanDate(sc, fs, d)) {
        if (sc.atEnd()) { out = d; return true; }
        if (!scanTime(sc, fs, t) || !sc.atEnd())
            return false;
        // For a negative date the time is subtracted rather than added.
        out = d >= 0 ? d + t : d - t;
        return true;
    }
    // A fresh scanner starts from the beginning, because a failed scanDate may have moved pos.
    Scanner timeOnly(s);
    if (!scanTime(timeOnly, fs, t) || !timeOnly.atEnd())
        return false;
    out = t;
    return true;
}

bool TryStrToDateTime(const QString &s, TDateTime &out) { return TryStrToDateTime(s, out, hv::formatSettings()); }

TDateTime StrToDate(const QString &s) {
    TDateTime d;
    if (!TryStrToDate(s, d))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return d;
}

TDateTime StrToDateTime(const QString &s) {
    TDateTime d;
    if (!TryStrToDateTime(s, d))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return d;
}

TDateTime StrToTime(const QString &s) {
    TDateTime t;
    if (!TryStrToTime(s, t))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return t;
}
