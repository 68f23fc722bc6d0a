/*
 * Builds the program's format settings from a QLocale, rewriting Qt's date and time formats into
 * the program's own pattern letters, and keeps one shared settings object and an injectable clock
 * behind a single mutex. The shared settings are created from the system locale on first read,
 * unless setFormatSettings installs them first. Once created, the object is overwritten in place
 * and never replaced, so references from formatSettings keep naming the same object. clockNow
 * copies the clock under the lock and calls it outside the lock, falling back to the system time
 * when no clock is set.
 */
#include "platform/core/HVCompat.h"
#include "platform/core/FormatSettingsLocale.h"
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace hv {

namespace {
QMutex g_mutex;
FormatSettings *g_settings = nullptr;
ClockFunction g_clock;

// Qt locale date format -> our pattern letters (minutes are "nn").
QString qtToPattern(const QString &qt) {
    QString out;
    for (int i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == '\'') { // quoted literal, copied with its quotes
            int j = qt.indexOf('\'', i + 1);
            // An unterminated quote takes the rest of the string as the literal.
            if (j < 0) j = qt.size() - 1;
            out += qt.mid(i, j - i + 1);
            i = j;
        } else if (c == 'M') {
            out += 'm';
        } else if (c == 'm') {
            // Qt's minute letter becomes "n", so "HH:mm" turns into "hh:nn" and cannot be confused
            // with the month "m".
            out += 'n';
        } else if (c == 'H') {
            out += 'h';
        } else if (c == 'A' || c == 'a') {
            out += "ampm";
            // "AP" or "ap" is one marker, so its second letter is consumed; a lone "A" also
            // becomes "ampm".
            if (i + 1 < qt.size() && (qt[i + 1] == 'P' || qt[i + 1] == 'p')) ++i;
        } else if (c == 't') {
            // time zone: not part of our patterns
        } else {
            out += c;
        }
    }
    // Trimming drops the blank left by a removed time zone, e.g. "HH:mm:ss t" gives "hh:nn:ss".
    return out.trimmed();
}
} // namespace

FormatSettings FormatSettings::english() { return FormatSettings(); }

FormatSettings FormatSettings::fromSystemLocale() { return FormatSettingsOf(QLocale::system()); }

FormatSettings FormatSettingsOf(const QLocale &loc) {
    FormatSettings fs = FormatSettings::english();
    // The C locale keeps the English defaults unchanged.
    if (loc.language() == QLocale::C)
        return fs;
    fs.decimalSeparator = loc.decimalPoint().isEmpty() ? QChar('.') : loc.decimalPoint().at(0);
    fs.thousandSeparator = loc.groupSeparator().isEmpty() ? QChar(',') : loc.groupSeparator().at(0);
    fs.shortDatePattern = qtToPattern(loc.dateFormat(QLocale::ShortFormat));
    // The first non-letter of the short date pattern is the separator: "dd.MM.yy" gives '.'; a
    // pattern of only letters keeps '/'.
    for (QChar c : fs.shortDatePattern) {
        if (!c.isLetter()) { fs.dateSeparator = c; break; }
    }
    fs.longTimePattern = qtToPattern(loc.timeFormat(QLocale::LongFormat));
    fs.shortTimePattern = qtToPattern(loc.timeFormat(QLocale::ShortFormat));
    if (!loc.amText().isEmpty()) fs.timeAMString = loc.amText();
    if (!loc.pmText().isEmpty()) fs.timePMString = loc.pmText();
    fs.shortMonthNames.clear(); fs.longMonthNames.clear();
    for (int m = 1; m <= 12; ++m) {
        fs.shortMonthNames << loc.monthName(m, QLocale::ShortFormat);
        fs.longMonthNames << loc.monthName(m, QLocale::LongFormat);
    }
    fs.shortDayNames.clear(); fs.longDayNames.clear();
    for (int d = 0; d < 7; ++d) { // Sunday first
        // Qt numbers Monday 1 to Sunday 7, so d == 0 asks for 7 to put Sunday first.
        const int qd = d == 0 ? 7 : d;
        fs.shortDayNames << loc.dayName(qd, QLocale::ShortFormat);
        fs.longDayNames << loc.dayName(qd, QLocale::LongFormat);
    }
    return fs;
}

const FormatSettings &formatSettings() {
    QMutexLocker lock(&g_mutex);
    if (!g_settings)
        g_settings = new FormatSettings(FormatSettings::fromSystemLocale());
    return *g_settings;
}

void setFormatSettings(const FormatSettings &fs) {
    QMutexLocker lock(&g_mutex);
    if (!g_settings)
        g_settings = new FormatSettings(fs);
    else
        *g_settings = fs;
}

void setClock(ClockFunction fn) {
    QMutexLocker lock(&g_mutex);
    g_clock = std::move(fn);
}

// Used by Now(); a system clock when no clock is injected.
TDateTime clockNow() {
    ClockFunction fn;
    {
        QMutexLocker lock(&g_mutex);
        // The function is copied under the lock and called after it is released, so the clock runs
        // without holding the mutex.
        fn = g_clock;
    }
    if (fn)
        return fn();
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

} // namespace hv
