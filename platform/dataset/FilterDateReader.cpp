/*
 * Turns the text of a filter date or time literal into a TDateTime. fieldOrder takes the order of
 * the date fields from the settings' short date pattern. A Scanner then walks the text with one
 * position that every read advances, and the fields are checked and encoded. readTime reads an
 * optional time from where the date ended. ReadFilterDateTime tries a date first and, if that
 * fails, a time alone from the start of the text. ExpandTwoDigitYear places short years relative
 * to the current year.
 */
#include "platform/dataset/FilterDateReader.h"

namespace hv {

namespace {

// The order of day, month and year in a short date pattern, as 'd', 'm', 'y'.
void fieldOrder(const QString &pattern, char order[3]) {
    // Each of d, m and y counts once and other letters are ignored, so "dd/MM/yyyy" gives d, m, y
    // and "yyyy-MM-dd" gives y, m, d.
    int n = 0;
    bool seen[3] = {false, false, false};
    for (int i = 0; i < pattern.size() && n < 3; ++i) {
        const QChar c = pattern[i];
        // Text between quotes is skipped so that letters inside it are not taken for fields; a
        // quote that is never closed ends the scan.
        if (c == '\'' || c == '"') { // quoted literal
            const int j = pattern.indexOf(c, i + 1);
            i = j < 0 ? int(pattern.size()) : j;
            continue;
        }
        const char l = char(c.toLower().toLatin1());
        const int slot = l == 'd' ? 0 : l == 'm' ? 1 : l == 'y' ? 2 : -1;
        if (slot < 0 || seen[slot])
            continue;
        seen[slot] = true;
        order[n++] = l;
    }
    // A pattern that names fewer fields: the missing ones in day, month, year order.
    for (int slot = 0; slot < 3 && n < 3; ++slot)
        if (!seen[slot])
            order[n++] = "dmy"[slot];
}

class Scanner {
public:
    // Holds a reference to the text, so the text must outlive the scanner; every read moves the
    // one position m_i forward.
    explicit Scanner(const QString &s) : m_s(s) {}
    bool atEnd() const { return m_i >= m_s.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_s[m_i]; }
    void skipBlanks() { while (!atEnd() && m_s[m_i].isSpace()) ++m_i; }
    // A run of digits; digits receives its length (0 when none).
    bool number(int &value, int &digits) {
        value = 0;
        digits = 0;
        // Only ASCII digits count, because isDigit also accepts digits of other scripts. Only the
        // first nine digits go into value, which keeps it within int, while digits counts them
        // all.
        while (!atEnd() && m_s[m_i].isDigit() && m_s[m_i].unicode() < 128) {
            if (digits < 9)
                value = value * 10 + (m_s[m_i].unicode() - '0');
            ++digits;
            ++m_i;
        }
        return digits > 0;
    }
    QString word() {
        const qsizetype start = m_i;
        while (!atEnd() && m_s[m_i].isLetter()) ++m_i;
        return m_s.mid(start, m_i - start);
    }
    bool accept(QChar c) {
        if (peek() != c) return false;
        ++m_i;
        return true;
    }
    // One separator between date fields, with blanks around it.
    bool dateSeparator() {
        const qsizetype start = m_i;
        skipBlanks();
        // ':' never counts as a date separator, so a time after the date cannot be read as a third
        // field. Blanks alone also separate, so "13 12 2030" reads.
        if (!atEnd() && !m_s[m_i].isLetterOrNumber() && !m_s[m_i].isSpace() && m_s[m_i] != ':')
            ++m_i;
        skipBlanks();
        return m_i > start;
    }
    qsizetype pos() const { return m_i; }
    void setPos(qsizetype p) { m_i = p; }

private:
    const QString &m_s;
    qsizetype m_i = 0;
};

// Long names are tried before short ones, ignoring case. The result is 1 to 12, or 0 when the word
// is empty or matches no name.
int monthFromName(const QString &w, const FormatSettings &fs) {
    for (const QStringList *names : {&fs.longMonthNames, &fs.shortMonthNames})
        for (int i = 0; i < names->size() && i < 12; ++i)
            if (!w.isEmpty() && names->at(i).compare(w, Qt::CaseInsensitive) == 0)
                return i + 1;
    return 0;
}

bool readTime(Scanner &sc, const FormatSettings &fs, TDateTime &out) {
    int h = 0, n = 0, s = 0, ms = 0, digits = 0;
    if (!sc.number(h, digits) || digits > 2)
        return false;
    // ':' always separates the time fields; the settings' time separator is accepted as well when
    // it differs.
    auto timeSep = [&] { return sc.accept(':') || (fs.timeSeparator != ':' && sc.accept(fs.timeSeparator)); };
    if (!timeSep() || !sc.number(n, digits) || digits > 2)
        return false;
    if (timeSep()) {
        if (!sc.number(s, digits) || digits > 2)
            return false;
        if (sc.accept('.') || (fs.decimalSeparator != '.' && sc.accept(fs.decimalSeparator))) {
            int frac = 0;
            if (!sc.number(frac, digits))
                return false;
            // The fraction is scaled to milliseconds by its digit count: ".5" gives 500 and
            // ".1234" gives 123.
            for (; digits > 3; --digits) frac /= 10;
            for (; digits < 3; ++digits) frac *= 10;
            ms = frac;
        }
    }
    sc.skipBlanks();
    const QString ampm = sc.word().toUpper();
    if (!ampm.isEmpty()) {
        const bool pm = ampm == "PM" || ampm == "P";
        if (!pm && ampm != "AM" && ampm != "A")
            return false;
        // A 12-hour time needs an hour from 1 to 12. Then 12 AM gives 0, 12 PM stays 12 and 3 PM
        // gives 15.
        if (h < 1 || h > 12)
            return false;
        h = pm ? (h % 12) + 12 : h % 12;
    }
    return TryEncodeTime(h, n, s, ms, out);
}

int yearOfNow() {
    int y = 0, m = 0, d = 0;
    DecodeDate(clockNow(), y, m, d);
    return y;
}

} // namespace

int ExpandTwoDigitYear(int year, const FormatSettings &fs) {
    if (year > 99)
        return year;
    // The year takes the century of base, then moves up one century if it falls below base. With a
    // base of 1976, 30 gives 1930, which is below base, so 2030, while 80 gives 1980. A window of
    // 0 only adds the current century.
    const int window = fs.twoDigitYearCenturyWindow;
    const int base = yearOfNow() - window;
    year += base / 100 * 100;
    if (window > 0 && year < base)
        year += 100;
    return year;
}

namespace {

// A date in the pattern's field order, optionally followed by a time.
bool readDateAndTime(const QString &text, const FormatSettings &fs, TDateTime &out) {
    Scanner sc(text);
    sc.skipBlanks();
    char order[3];
    fieldOrder(fs.shortDatePattern, order);
    int values[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && !sc.dateSeparator())
            return false;
        if (sc.peek().isLetter()) {
            values[k] = monthFromName(sc.word(), fs);
            lengths[k] = -1; // a month name
            if (values[k] == 0)
                return false;
        } else if (!sc.number(values[k], lengths[k])) {
            return false;
        }
    }
    // Year first with four digits: year-month-day whatever the pattern says.
    if (lengths[0] == 4 && order[0] != 'y') {
        order[0] = 'y';
        order[1] = 'm';
        order[2] = 'd';
    }
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        // A month name may stand only in the slot the order gives to the month.
        if (lengths[k] < 0 && order[k] != 'm')
            return false;
        if (order[k] == 'd') {
            if (lengths[k] > 2) return false;
            day = values[k];
        } else if (order[k] == 'm') {
            if (lengths[k] > 2) return false;
            month = values[k];
        } else {
            // One or two year digits go through the century window and four are taken as written;
            // three digits, or more than four, refuse the date.
            if (lengths[k] > 4 || lengths[k] == 3) return false;
            year = lengths[k] <= 2 ? ExpandTwoDigitYear(values[k], fs) : values[k];
        }
    }
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;

    // An optional time after blanks (or the ISO "T").
    const qsizetype afterDate = sc.pos();
    sc.skipBlanks();
    if (sc.atEnd()) {
        out = date;
        return true;
    }
    // Something must separate date and time, either blanks or a 'T'. Any other text right after
    // the date refuses the whole literal.
    if (sc.pos() == afterDate && !sc.accept('T') && !sc.accept('t'))
        return false;
    TDateTime time = 0;
    if (!readTime(sc, fs, time))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    out = date + time;
    return true;
}

} // namespace

// A date comes first, so where the time separator is also the date separator
// ("13.12.2026" against "10.30") the date wins; a time alone is tried after it.
bool ReadFilterDateTime(const QString &text, const FormatSettings &fs, TDateTime &out) {
    if (readDateAndTime(text, fs, out))
        return true;
    // The time-alone attempt reads again from the start of the text, not from where the date
    // attempt stopped.
    Scanner sc(text);
    sc.skipBlanks();
    if (!readTime(sc, fs, out))
        return false;
    sc.skipBlanks();
    return sc.atEnd();
}

} // namespace hv
