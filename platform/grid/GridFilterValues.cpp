/*
 * Turns what a user types into a filter value of the kind a column shows, and turns such a value
 * back into text that reads back as the same value. ValueKindOfPattern finds the kind a display
 * pattern shows. GridViewData::ValueKind settles a column's kind from its own setting, its
 * pattern, its editor and its field type. ReadFilterValue first looks the text up among the
 * column's code words. Failing that, it reads the text by kind, and for a number it tries again
 * with the units the cells show. FilterValueText and ValueOfKindText go the other way.
 */
#include "platform/grid/GridFilterValues.h"

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridViewData.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/TypedDateTime.h"

#include <QLocale>
#include <QSet>
#include <cmath>
#include <cstring>

namespace hv {

namespace {

// Only '0'..'9' count; QChar::isDigit would also take digits of other scripts.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A number and the word after it ("40 km" gives "40" and "km"); the word is empty when the
// text ends in a digit.
std::pair<QString, QString> NumberAndUnit(const QString &AText) {
    // Walks back from the end over everything that is not a digit. In "40 km" it stops after the
    // '0', giving "40" and "km"; in "N/A" it reaches 0, giving an empty number and the whole text
    // as the word.
    qsizetype last = AText.size();
    while (last > 0 && !IsAsciiDigit(AText.at(last - 1)))
        --last;
    return {AText.left(last).trimmed(), AText.mid(last).trimmed()};
}

QString DateOrder() { return DateOrderOf(DateEditFormat(formatSettings(), false)); }

// "day/month/year" in the system's order.
QString DateInWords() {
    QStringList parts;
    // Only 'd' and 'M' are told apart; any other letter of the order is named "year", so "dMy"
    // gives "day/month/year".
    for (const QChar c : DateOrder())
        parts << (c == QLatin1Char('d') ? QStringLiteral("day") : c == QLatin1Char('M') ? QStringLiteral("month") : QStringLiteral("year"));
    return parts.join(QLatin1Char('/'));
}

const QString kTimeInWords = QStringLiteral("hours:minutes:seconds");

// A refused date's reason, where the reader found more than that it is no date: the dates
// digits alone could be, the days of a month.
std::optional<double> ReadDate(const QString &AText, QString *AWhy = nullptr) {
    const QDate today = DateTimeToQDateTime(Date()).date();
    TypedDateRefusal refusal;
    const std::optional<QDate> day = ReadTypedDate(AText, DateOrder(), today, formatSettings(), QLocale(), {}, &refusal);
    TDateTime value = 0;
    // A text the reader took but that does not encode as a date sets no reason, so the caller
    // falls back to its general "Not a date" wording.
    if (!day || !TryEncodeDate(day->year(), day->month(), day->day(), value)) {
        if (!day && AWhy)
            *AWhy = TypedDateRefusalWords(refusal, DateOrder(), DateEditFormat(formatSettings(), false), QLocale());
        return std::nullopt;
    }
    return value;
}

std::optional<double> ReadTime(const QString &AText) {
    const std::optional<QTime> time = ReadTypedTime(AText, formatSettings(), QLocale());
    if (!time)
        return std::nullopt;
    return time->msecsSinceStartOfDay() / MSecsPerDay;
}

// A date with a time or without one: the time is the text from the number before its first
// ':' on.
std::optional<double> ReadDateTime(const QString &AText, QString *AWhy = nullptr) {
    // Without a ':' the whole text is a date. Otherwise the time begins at the digits, and any
    // spaces, just before the first ':'. So "5.1.2024 9:15" splits into "5.1.2024 " and "9:15".
    const qsizetype colon = AText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return ReadDate(AText, AWhy);
    qsizetype start = colon;
    while (start > 0 && AText.at(start - 1).isSpace())
        --start;
    while (start > 0 && IsAsciiDigit(AText.at(start - 1)))
        --start;
    const std::optional<double> day = ReadDate(AText.left(start), AWhy);
    const std::optional<double> time = ReadTime(AText.mid(start));
    // Both halves must read. A time that fails leaves AWhy as the date reader set it, which is
    // empty when the date read.
    if (!day || !time)
        return std::nullopt;
    return *day + *time;
}

// A plain number is tried first so the unit list is never consulted for it. Otherwise the last
// word must match a listed unit in any case: "40 KM" with {"km"} gives 40 and AUnit "km". A
// matching unit over a number that fails ends the search.
std::optional<double> ReadNumber(const QString &AText, const QStringList &AUnits, QString *AUnit) {
    double value = 0;
    if (TryStrToFloat(AText, value, formatSettings()))
        return value;
    const auto [number, unit] = NumberAndUnit(AText);
    for (const QString &listed : AUnits)
        if (!unit.isEmpty() && listed.compare(unit, Qt::CaseInsensitive) == 0) {
            if (!TryStrToFloat(number, value, formatSettings()))
                return std::nullopt;
            if (AUnit)
                *AUnit = listed;
            return value;
        }
    return std::nullopt;
}

// A day as the date fields show it: in the system's order, the year with four digits.
QString DateText(double AValue) {
    return QLocale().toString(DateTimeToQDateTime(AValue).date(), DateEditFormat(formatSettings(), false));
}

} // namespace

// Quoted text is skipped up to its closing quote; an unclosed quote skips the rest. Each run of
// one letter in any case, such as "yyyy", is read as a single token. "dd/mm/yyyy" gives Date,
// "hh:nn" TimeOfDay, "c" or "yyyy-mm-dd hh:nn" DateTime, and "0.00" Auto.
GridValueKind ValueKindOfPattern(const QString &APattern) {
    bool date = false, time = false, afterHour = false;
    QChar quote;
    for (qsizetype i = 0; i < APattern.size();) {
        const QChar c = APattern.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            ++i;
            continue;
        }
        bool marked = false;
        // The AM/PM marks are matched before single letters, so that their 'm' is not read as a
        // month.
        for (const char *mark : {"am/pm", "ampm", "a/p"})
            if (APattern.mid(i, qsizetype(strlen(mark))).compare(QLatin1String(mark), Qt::CaseInsensitive) == 0) {
                time = marked = true;
                i += qsizetype(strlen(mark));
                break;
            }
        if (marked)
            continue;
        const QChar letter = c.toLower();
        // Taking the whole run lets "hh:mm" read "mm" once as minutes. Letter by letter, the first
        // 'm' would clear afterHour and the second would count as a month.
        qsizetype end = i + 1;
        while (end < APattern.size() && APattern.at(end).toLower() == letter)
            ++end;
        switch (letter.unicode()) {
        case 'c': date = time = true; break;
        case 'd':
        case 'y': date = true; afterHour = false; break;
        // Minutes right after the hour, else the month.
        case 'm': (afterHour ? time : date) = true; afterHour = false; break;
        // Characters that are no letter here, such as ':' or ' ', leave afterHour as it is; only
        // 'd', 'y' and 'm' clear it.
        case 'h': time = afterHour = true; break;
        case 'n':
        case 's':
        case 'z':
        case 't': time = true; break;
        default: break;
        }
        i = end;
    }
    if (date && time)
        return GridValueKind::DateTime;
    if (date)
        return GridValueKind::Date;
    if (time)
        return GridValueKind::TimeOfDay;
    return GridValueKind::Auto;
}

double FilterCompareKey(GridValueKind AKind, double AValue) {
    switch (AKind) {
    case GridValueKind::Date: return DateOf(AValue);
    // Rounding to whole milliseconds lets two values that differ only by floating-point noise
    // compare as equal.
    case GridValueKind::TimeOfDay: return std::round(TimeOf(AValue) * MSecsPerDay);
    case GridValueKind::Duration:
    case GridValueKind::DateTime: return std::round(AValue * MSecsPerDay);
    default: return AValue;
    }
}

std::optional<double> ReadValueOfKind(GridValueKind AKind, const QString &AText, const QStringList &AUnits,
                                      QString *ARefusal, QString *AUnit) {
    // The text is trimmed first, so the refusal and the empty-text check below both see the
    // trimmed text.
    const QString text = AText.trimmed();
    std::optional<double> value;
    QString refusal;
    switch (AKind) {
    case GridValueKind::Date: {
        QString why;
        value = ReadDate(text, &why);
        // The reader's own reason is used when it gave one. Otherwise the wording names the
        // expected order, e.g. "Not a date (day/month/year): 31/31/2024".
        refusal = why.isEmpty() ? QStringLiteral("Not a date (%1): %2").arg(DateInWords(), text) : QStringLiteral("%1: %2").arg(why, text);
        break;
    }
    case GridValueKind::DateTime: {
        QString why;
        value = ReadDateTime(text, &why);
        refusal = why.isEmpty() ? QStringLiteral("Not a date and time (%1 %2): %3").arg(DateInWords(), kTimeInWords, text)
                                : QStringLiteral("%1: %2").arg(why, text);
        break;
    }
    case GridValueKind::TimeOfDay:
        value = ReadTime(text);
        refusal = QStringLiteral("Not a time (%1): %2").arg(kTimeInWords, text);
        break;
    // A duration is read by the time-of-day reader, so a typed duration is what the time fields
    // accept.
    case GridValueKind::Duration:
        value = ReadTime(text);
        refusal = QStringLiteral("Not a duration (%1): %2").arg(kTimeInWords, text);
        break;
    case GridValueKind::Number:
        value = ReadNumber(text, AUnits, AUnit);
        refusal = AUnits.isEmpty() ? QStringLiteral("Not a number: %1").arg(text)
                                   : QStringLiteral("Not a number (alone or with %1): %2").arg(AUnits.join(QStringLiteral(", ")), text);
        break;
    // Text, Auto and any other kind never give a value.
    default:
        refusal = QStringLiteral("Not a value: %1").arg(text);
        break;
    }
    if (!value && ARefusal)
        *ARefusal = text.isEmpty() ? refusal.left(refusal.lastIndexOf(QLatin1Char(':'))) : refusal;
    return value;
}

QString ValueOfKindText(GridValueKind AKind, double AValue) {
    switch (AKind) {
    case GridValueKind::Date: return DateText(AValue);
    case GridValueKind::DateTime:
        // A date and time at midnight shows only the date.
        return TimeOf(AValue) == 0 ? DateText(AValue) : DateText(AValue) + QLatin1Char(' ') + TimeToStr(AValue);
    case GridValueKind::TimeOfDay: return TimeToStr(AValue);
    case GridValueKind::Duration: {
        // Whole seconds; hours past a day go on counting.
        const qint64 seconds = std::llround(std::fabs(AValue) * SecsPerDay);
        return (AValue < 0 && seconds > 0 ? QStringLiteral("-") : QString()) +
               QString::asprintf("%2.2lld:%2.2lld:%2.2lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    }
    default: return FloatToStr(AValue);
    }
}

// ---- words for codes ----------------------------------------------------------------------------------

int GridCodeWords::PlaceOfCode(double ACode) const {
    // Codes compare as exact doubles, and the first entry with the code wins. A code no entry has
    // falls back to the place of the other word.
    for (size_t i = 0; i < entries.size(); ++i)
        if (double(entries[i].code) == ACode)
            return int(i);
    return PlaceOf(QVariant());
}

int GridCodeWords::PlaceOf(const QVariant &AValue) const {
    // A non-null value is looked up as a code; only a null value looks for the other word in the
    // list.
    if (!AValue.isNull())
        return PlaceOfCode(AValue.toDouble());
    // A value no word stands for shows the other word, which may be one of the list.
    if (otherWord.isEmpty())
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].word == otherWord)
            return int(i);
    return -1;
}

QString GridCodeWords::WordOf(const QVariant &AValue) const {
    const int place = PlaceOf(AValue);
    // A value with no place shows the other word, which may be empty.
    return place < 0 ? otherWord : entries[size_t(place)].word;
}

int GridCodeWords::PlaceOfWord(const QString &AText) const {
    // Matched trimmed and in any case, the first entry winning; an empty text never matches.
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].word.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList GridCodeWords::Words() const {
    // Each distinct non-empty word is listed once, in entry order; words that differ only in case
    // are both kept.
    QStringList words;
    for (const Entry &e : entries)
        if (!e.word.isEmpty() && !words.contains(e.word))
            words << e.word;
    return words;
}

// ---- a view's columns ------------------------------------------------------------------------------

GridValueKind GridViewData::ValueKind(int column) const {
    // A column out of range, or one that is not numeric, is read as text.
    if (column < 0 || column >= ColumnCount() || !IsNumericColumn(column))
        return GridValueKind::Text;
    const GridColumn &c = Column(column);
    if (c.valueKind != GridValueKind::Auto)
        return c.valueKind;
    if (!IsDateColumn(column))
        return GridValueKind::Number;
    const Field *field = m_ds->Fields(c.fieldIndex);
    // The column's own display format takes precedence over the field's. A pattern that shows a
    // date or a time decides the kind before the editor or the field type is looked at.
    const GridValueKind shown = ValueKindOfPattern(!c.displayFormat.isEmpty() ? c.displayFormat : field->DisplayFormat());
    if (shown != GridValueKind::Auto)
        return shown;
    // A date or time editor over the field's own text.
    if (c.editor == GridEditor::Date)
        return GridValueKind::Date;
    if (c.editor == GridEditor::Time)
        return GridValueKind::Duration;
    switch (field->DataType()) {
    case FieldType::Date: return GridValueKind::Date;
    case FieldType::Time: return GridValueKind::TimeOfDay;
    default: return GridValueKind::DateTime;
    }
}

bool GridViewData::ReadFilterValue(int column, const QString &text, QVariant &value, QString *refusal,
                                   QString *unit) const {
    // Cleared first, so a refused text or one without a unit leaves no unit from an earlier call.
    if (unit)
        unit->clear();
    // A column with code words accepts only one of its words, and the value is that word's code as
    // a double. A text that reads as a number is refused too.
    if (column >= 0 && column < ColumnCount() && !Column(column).codeWords.empty()) {
        const GridCodeWords &words = Column(column).codeWords;
        const int place = words.PlaceOfWord(text);
        if (place < 0) {
            if (refusal) {
                const QString said = QStringLiteral("Not one of %1").arg(words.Words().join(QStringLiteral(", ")));
                *refusal = text.trimmed().isEmpty() ? said : QStringLiteral("%1: %2").arg(said, text.trimmed());
            }
            return false;
        }
        value = double(words.entries[size_t(place)].code);
        return true;
    }
    const GridValueKind kind = ValueKind(column);
    if (kind == GridValueKind::Text) {
        // A text column takes any text, the empty one included.
        value = text;
        return true;
    }
    // The units of the cells are looked at only for a text that is no plain number.
    std::optional<double> read = ReadValueOfKind(kind, text, {}, refusal);
    QString typed;
    // The second read overwrites the refusal of the first, so a refused number names the units it
    // would have taken.
    if (!read && kind == GridValueKind::Number)
        read = ReadValueOfKind(kind, text, TypedUnits(column), refusal, &typed);
    if (!read)
        return false;
    value = *read;
    // A column whose rows show units of their own compares them in the unit typed; on any
    // other, the unit is the one every cell shows.
    if (unit && Column(column).units)
        *unit = typed;
    return true;
}

QString GridViewData::FilterValueText(int column, const QVariant &value, const QString &unit) const {
    // A string, or anything that cannot become a double, is shown as it is.
    if (value.typeId() == QMetaType::QString || !value.canConvert<double>())
        return value.toString();
    if (column >= 0 && column < ColumnCount() && !Column(column).codeWords.empty()) {
        const int place = Column(column).codeWords.PlaceOfCode(value.toDouble());
        return place >= 0 ? Column(column).codeWords.entries[size_t(place)].word : value.toString();
    }
    const GridValueKind kind = ValueKind(column);
    if (kind == GridValueKind::Text)
        return value.toString();
    const QString text = ValueOfKindText(kind, value.toDouble());
    // The unit follows after a space, so NumberAndUnit splits "40 km" back into the number and its
    // unit when the text is read again.
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

FilterCondition GridViewData::ConditionByWords(const FilterCondition &c) const {
    const int column = ColumnIndex(c.column);
    // Only an equality or inequality on a code-word column with a numeric value is rewritten;
    // every other condition comes back unchanged.
    if ((c.op != FilterOp::Equal && c.op != FilterOp::NotEqual) || column < 0 || Column(column).codeWords.empty() ||
        c.value.isNull() || c.value.typeId() == QMetaType::QString || !c.value.canConvert<double>())
        return c;
    // The value is kept when it shows as some word. When it would show blank, the condition
    // becomes a test for a null cell and drops its value.
    if (!Column(column).codeWords.WordOf(c.value.toDouble()).isEmpty())
        return c;
    FilterCondition blank;
    blank.column = c.column;
    blank.op = c.op == FilterOp::Equal ? FilterOp::IsNull : FilterOp::IsNotNull;
    return blank;
}

QStringList GridViewData::TypedUnits(int column) const {
    // The cells' units come first, and a unit name of the column is added only when no unit
    // differs from it merely in case. ReadNumber takes the first match, so a spelling the cells
    // show wins.
    QStringList units = ShownUnits(column);
    if (column >= 0 && column < ColumnCount() && Column(column).units)
        for (const QString &name : Column(column).units.names)
            if (!units.contains(name, Qt::CaseInsensitive))
                units << name;
    return units;
}

QStringList GridViewData::ShownUnits(int column) const {
    QStringList units;
    // An inactive or absent dataset gives no units.
    if (column < 0 || column >= ColumnCount() || !m_ds || !m_ds->Active())
        return units;
    QSet<QString> seen;
    // Each distinct cached cell text is split once. Its word counts as a unit only when the part
    // before it is a number, so "12.5 kg" gives "kg" and "N/A" gives nothing.
    for (const QString &text : displayCacheOf(column)) {
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        const auto [number, unit] = NumberAndUnit(text);
        double x = 0;
        if (!unit.isEmpty() && !units.contains(unit) && TryStrToFloat(number, x, formatSettings()))
            units << unit;
    }
    return units;
}

} // namespace hv
