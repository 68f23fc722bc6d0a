/*
 * Cuts values out of XML text by plain substring search, and turns the number and date texts of
 * device files into the integers, seconds and date-times the heart-data writer takes. Find is the
 * only search step. The tag and attribute helpers build their markers as strings and return views
 * into the caller's buffer, so that buffer must outlive every view they hand back. Dates are
 * counted in seconds from 1899-12-30, the zero of TDateTime, as fixed by DaysFromCivil and
 * DelphiEpochDays. LocalOffsetMinutes moves them to the Unix epoch only to ask Qt for the local
 * zone.
 */
#include "recordings/XmlTextScan.h"

#include "recordings/HeartDataFile.h"

#include <QDateTime>
#include <QFile>
#include <charconv>
#include <cmath>
#include <cstring>

namespace xmlscan {

size_t Find(sv AText, sv ANeedle, size_t AFrom) {
    // AFrom past the end gives npos, so a caller may pass the position just after its last match
    // without checking it.
    if (AFrom > AText.size() || ANeedle.size() > AText.size() - AFrom)
        return npos;
    if (ANeedle.empty())
        return AFrom;
    const void *hit = memmem(AText.data() + AFrom, AText.size() - AFrom, ANeedle.data(), ANeedle.size());
    return hit ? size_t(static_cast<const char *>(hit) - AText.data()) : npos;
}

TTag::TTag(sv AName, bool AWithAttributes)
    : Open("<" + std::string(AName) + (AWithAttributes ? "" : ">")), Close("</" + std::string(AName) + ">") {}

sv TagValue(sv AText, const TTag &ATag) {
    const size_t open = Find(AText, ATag.Open);
    if (open == npos)
        return {};
    // The closing tag is sought from the start of the text, not from the opening tag, so an
    // earlier stray closing tag makes the value empty.
    const size_t close = Find(AText, ATag.Close);
    const size_t start = open + ATag.Open.size();
    return close == npos || close < start ? sv{} : AText.substr(start, close - start);
}

sv TagValue(sv AText, sv AName) { return TagValue(AText, TTag(AName)); }

std::vector<sv> TagValues(sv AText, const TTag &ATag) {
    std::vector<sv> values;
    for (size_t pos = 0;;) {
        const size_t open = Find(AText, ATag.Open, pos);
        if (open == npos)
            break;
        // The closing tag is sought from pos, not from open: for "</a><a>x</a>" the first value is
        // empty (close before start), the loop resumes after that first "</a>", and the next value
        // is "x".
        const size_t close = Find(AText, ATag.Close, pos);
        if (close == npos)
            break;
        const size_t start = open + ATag.Open.size();
        values.push_back(close >= start ? AText.substr(start, close - start) : sv{});
        pos = close + ATag.Close.size();
    }
    return values;
}

std::vector<sv> ElementList(sv AText, sv AName) { return TagValues(AText, TTag(AName, true)); }

sv AttributeValue(sv AText, sv AName) {
    const std::string opening = std::string(AName) + "=\"";
    const size_t at = Find(AText, opening);
    if (at == npos)
        return {};
    const size_t start = at + opening.size();
    // An unclosed quote gives the rest of the text here, whereas AttributeValues stops at it.
    const size_t end = AText.find('"', start);
    return end == npos ? AText.substr(start) : AText.substr(start, end - start);
}

std::vector<sv> AttributeValues(sv AText, sv AName) {
    const std::string opening = std::string(AName) + "=\"";
    std::vector<sv> values;
    for (size_t pos = 0;;) {
        const size_t at = Find(AText, opening, pos);
        if (at == npos)
            break;
        const size_t start = at + opening.size();
        const size_t end = AText.find('"', start);
        if (end == npos)
            break;
        values.push_back(AText.substr(start, end - start));
        pos = end + 1;
    }
    return values;
}

sv EmptyElementAttribute(sv AText, sv AElement, sv AAttribute) {
    // The attribute is looked for only between "<element" and its "/>", so one of the same name on
    // a later element is not picked up.
    const size_t open = Find(AText, "<" + std::string(AElement));
    if (open == npos)
        return {};
    const size_t end = Find(AText, "/>", open);
    const sv element = end == npos ? AText.substr(open) : AText.substr(open, end - open);
    return AttributeValue(element, AAttribute);
}

std::vector<sv> NestedTagValues(sv AText, sv AOuter, sv AInner) {
    const TTag inner(AInner);
    std::vector<sv> values;
    // One entry per outer element, empty when it has no inner tag, so the list stays aligned with
    // ElementList's.
    for (sv outer : ElementList(AText, AOuter))
        values.push_back(TagValue(outer, inner));
    return values;
}

namespace {

sv Trimmed(sv AText) {
    // The cast keeps UTF-8 bytes of 0x80 and above, which as signed chars would compare below ' '
    // and be cut; every control byte counts as blank.
    while (!AText.empty() && static_cast<unsigned char>(AText.front()) <= ' ')
        AText.remove_prefix(1);
    while (!AText.empty() && static_cast<unsigned char>(AText.back()) <= ' ')
        AText.remove_suffix(1);
    return AText;
}

bool Digits(sv AText, size_t AFrom, size_t ACount, int &AValue) {
    // Exactly ACount ASCII digits are required; a sign or a blank fails.
    if (AFrom + ACount > AText.size())
        return false;
    AValue = 0;
    for (size_t i = AFrom; i < AFrom + ACount; ++i) {
        if (AText[i] < '0' || AText[i] > '9')
            return false;
        AValue = AValue * 10 + (AText[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting the year from March puts the leap day at its end. Traced for 1970-01-01: y 1969,
    // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Evaluates to -25569, so counting from here agrees with UnixEpochSeconds below.
const int64_t DelphiEpochDays = DaysFromCivil(1899, 12, 30);
constexpr int64_t UnixEpochSeconds = 25569LL * 86400;   // 1970-01-01 in seconds from 1899-12-30

} // namespace

bool ParseDecimal(sv AText, double &AValue) {
    AText = Trimmed(AText);
    // One leading '+' is dropped because from_chars takes only '-'; a second one, as in "++5", is
    // refused.
    if (!AText.empty() && AText.front() == '+')
        AText.remove_prefix(1);
    if (AText.empty() || AText.front() == '+')
        return false;
    const auto r = std::from_chars(AText.data(), AText.data() + AText.size(), AValue, std::chars_format::general);
    // The whole text must be consumed and finite: "12abc", "inf" and "nan" fail.
    return r.ec == std::errc() && r.ptr == AText.data() + AText.size() && std::isfinite(AValue);
}

bool FitsInteger(double AValue) { return std::isfinite(AValue) && std::fabs(AValue) <= 2147483647.0; }

bool ParseRounded(sv AText, int64_t &AValue) {
    double value = 0;
    // The range is checked on the rounded value before Round is called, so out-of-range text fails
    // instead of being converted.
    if (!ParseDecimal(AText, value) || !FitsInteger(std::round(value)))
        return false;
    AValue = Round(value);
    return true;
}

bool ParseTruncated(sv AText, int64_t &AValue) {
    double value = 0;
    if (!ParseDecimal(AText, value) || !FitsInteger(std::trunc(value)))
        return false;
    // Truncation goes toward zero: "-3.9" gives -3.
    AValue = int64_t(std::trunc(value));
    return true;
}

void WriteSampleInteger(THeartDataWriter &AWriter, sv ATag, double AValue) {
    if (FitsInteger(std::round(AValue)))
        AWriter.Integer(ATag, Round(AValue));
    else
        AWriter.Empty(ATag);
}

bool ParseDateTimeSeconds(sv AText, int64_t &ASeconds, bool *AHasZone, int *AZoneMinutes) {
    int year, month, day, hour, minute, second;
    // The separator positions 4, 7, 10, 13 and 16 are not looked at, so any character there is
    // accepted.
    if (!Digits(AText, 0, 4, year) || !Digits(AText, 5, 2, month) || !Digits(AText, 8, 2, day) ||
        !Digits(AText, 11, 2, hour) || !Digits(AText, 14, 2, minute) || !Digits(AText, 17, 2, second))
        return false;
    // Second 60 is refused, and the day is checked against DaysInAMonth for that year and month.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    ASeconds = (DaysFromCivil(year, unsigned(month), unsigned(day)) - DelphiEpochDays) * 86400 + hour * 3600 +
               minute * 60 + second;
    // When AHasZone is given, AZoneMinutes must be given too, because it is written whenever a
    // zone is found.
    if (AHasZone) {
        *AHasZone = false;
        size_t p = 19;
        if (p < AText.size() && AText[p] == '.')
            for (++p; p < AText.size() && AText[p] >= '0' && AText[p] <= '9'; ++p) {
            }
        int zh = 0, zm = 0;
        // Only "Z", or a sign followed by "hh:mm" with its colon, counts: "+0200" leaves AHasZone
        // false. East is positive: "-05:00" gives -300.
        if (p < AText.size() && (AText[p] == 'Z' || AText[p] == 'z')) {
            *AHasZone = true;
            *AZoneMinutes = 0;
        } else if (p < AText.size() && (AText[p] == '+' || AText[p] == '-') && Digits(AText, p + 1, 2, zh) &&
                   p + 3 < AText.size() && AText[p + 3] == ':' && Digits(AText, p + 4, 2, zm) && zh <= 23 && zm <= 59) {
            *AHasZone = true;
            *AZoneMinutes = (AText[p] == '-' ? -1 : 1) * (zh * 60 + zm);
        }
    }
    return true;
}

TDateTime SecondsToDateTime(int64_t ASeconds) {
    // Days are floored for negative seconds: -1 gives day -1 plus 86399/86400.
    const int64_t days = ASeconds >= 0 ? ASeconds / 86400 : -((-ASeconds + 86399) / 86400);
    return double(days) + double(ASeconds - days * 86400) / 86400.0;
}

int64_t DateTimeToSeconds(TDateTime ADateTime) {
    const double days = std::floor(ADateTime);
    // Inverts SecondsToDateTime; rounding the fraction keeps floating-point error in a date-time
    // from dropping a second.
    return int64_t(days) * 86400 + Round((ADateTime - days) * 86400.0);
}

int LocalOffsetMinutes(int64_t AUtcSeconds) {
    // Seconds from 1899-12-30 are moved to the Unix epoch for Qt, which gives the offset in
    // seconds, hence the division by 60.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(AUtcSeconds - UnixEpochSeconds, Qt::UTC);
    return utc.toLocalTime().offsetFromUtc() / 60;
}

bool LocalSecondsOf(sv AText, bool ANoZoneIsUtc, int64_t &ALocal, int64_t *AUtc) {
    int64_t seconds = 0;
    bool hasZone = false;
    int zone = 0;
    if (!ParseDateTimeSeconds(AText, seconds, &hasZone, &zone))
        return false;
    // A zoneless text taken as local is kept as it is; its UTC uses the offset looked up at that
    // same reading.
    if (!hasZone && !ANoZoneIsUtc) {
        ALocal = seconds;
        if (AUtc)
            *AUtc = seconds - int64_t(LocalOffsetMinutes(seconds)) * 60;
        return true;
    }
    // The zone is in minutes east, so "12:00+02:00" gives 10:00 UTC; a zoneless text taken as UTC
    // arrives here with zone 0.
    const int64_t utc = seconds - int64_t(zone) * 60;
    ALocal = utc + int64_t(LocalOffsetMinutes(utc)) * 60;
    if (AUtc)
        *AUtc = utc;
    return true;
}

QString SafeText(sv AText) {
    QString text = QString::fromUtf8(Trimmed(AText).data(), qsizetype(Trimmed(AText).size()));
    text.replace(QLatin1Char('<'), QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char(' '));
    return text;
}

void WriteShortest(THeartDataWriter &AWriter, sv ATag, double AValue) {
    char buffer[400];
    // to_chars with a format and no precision writes the shortest fixed form that reads back
    // exactly; the longest such form of a double has about 330 characters. Non-finite values are
    // written as 0, and a failed conversion as an empty value.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(AValue) ? AValue : 0.0,
                                 std::chars_format::fixed);
    AWriter.Raw(ATag, sv(buffer, r.ec == std::errc() ? size_t(r.ptr - buffer) : 0));
}

QByteArray Utf8Bytes(const QByteArray &ABytes) {
    QByteArrayView bytes(ABytes);
    // The byte-order mark is skipped only for the check; without one, the original array is
    // returned uncopied.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (bytes.isValidUtf8())
        return bytes.size() == ABytes.size() ? ABytes : bytes.toByteArray();
    // Text that is not valid UTF-8 goes to DecodeText whole, byte-order mark included.
    return DecodeText(ABytes).toUtf8();
}

bool ReadUtf8File(const QString &AFileName, QByteArray &ABytes) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ABytes = file.readAll();
    // A read error after a successful open still fails, so partial bytes are never returned.
    if (file.error() != QFileDevice::NoError)
        return false;
    ABytes = Utf8Bytes(ABytes);
    return true;
}

} // namespace xmlscan
