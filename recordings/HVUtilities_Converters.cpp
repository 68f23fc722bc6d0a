/*
 * Turns the text of XML recordings into the bytes of a heart-data file. Each Convert…Text function
 * scans UTF-8 text with the xmlscan helpers and writes session lines, lap lines and one line per
 * sample through THeartDataWriter. It returns false with a reason when a value that is present
 * does not read. The …toGF3 wrappers ask for a sport where needed and pass the converter to
 * ConvertFile, which reads the file, saves the result and shows the failure messages. GPX and FBE
 * gather samples in a writer of their own because the session totals come from them, then join
 * head and samples; PWX offsets pass through the shared time rule before they are written.
 */
#include "recordings/HVUtilities_Converters.h"

#include "foundation/HVConstants.h"
#include "foundation/HVMainForm_Options.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WritableFile.h"
#include "recordings/HeartDataFile.h"
#include "recordings/SampleTimes.h"
#include "recordings/XmlTextScan.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

using namespace xmlscan;

namespace {

// The xmlscan scanners work on bytes, so Qt text is turned into UTF-8 first; callers keep the
// array in a named local so the views taken of it stay valid.
QByteArray Utf8(const QString &AText) { return AText.toUtf8(); }

// Stores the reason only when the caller asked for one, and returns false so each failure path
// ends in a single return.
bool Fail(QString *AError, const QString &AReason) {
    if (AError)
        *AError = AReason;
    return false;
}

// A GPX time (UTC unless it names its zone) as UTC seconds; false when it does not read.
// Read for every point, so without asking the local zone.
bool UtcSeconds(sv AText, int64_t &ASeconds) {
    bool hasZone = false;
    int zone = 0;
    if (!ParseDateTimeSeconds(AText, ASeconds, &hasZone, &zone))
        return false;
    // The zone offset in minutes that the parser reports is taken off to reach UTC; with zone left
    // at 0 the reading stands as UTC unchanged.
    ASeconds -= int64_t(zone) * 60;
    return true;
}

// Adds the local offset in force at that very instant, not the offset of the moment of the import.
int64_t LocalOf(int64_t AUtc) { return AUtc + int64_t(LocalOffsetMinutes(AUtc)) * 60; }

// The six session lines; a duration with a fraction keeps it.
void WriteSession(THeartDataWriter &AWriter, int64_t ALocalStart, const QString &ASport, double ADuration,
                  int64_t ADistance, int64_t ACalories) {
    // Order is fixed: date (the local start), sport, duration, distance, calories, then an empty
    // comment.
    AWriter.Date("date", SecondsToDateTime(ALocalStart));
    AWriter.EndLine();
    AWriter.Text("sport", ASport);
    AWriter.EndLine();
    // Whole durations are written as integers, e.g. 3600.0 as 3600; a fraction such as 3600.5, or
    // a magnitude of 1e15 or more, goes through WriteShortest, so the int64_t cast only sees
    // values it holds.
    if (ADuration == std::trunc(ADuration) && std::fabs(ADuration) < 1e15)
        AWriter.Integer("duration", int64_t(ADuration));
    else
        WriteShortest(AWriter, "duration", ADuration);
    AWriter.EndLine();
    AWriter.Integer("distance", ADistance);
    AWriter.EndLine();
    AWriter.Integer("calories", ACalories);
    AWriter.EndLine();
    AWriter.Text("comment", QString());
    AWriter.EndLine();
}

// A number that may be missing: missing or blank gives ADefault; anything else must read.
bool Optional(sv AText, int64_t ADefault, bool ATruncate, int64_t &AValue) {
    // Every byte at or below a space counts as blank, so empty text and text of only spaces, tabs
    // or line breaks both take ADefault; ATruncate picks ParseTruncated over ParseRounded for the
    // rest.
    bool blank = true;
    for (char c : AText)
        blank = blank && static_cast<unsigned char>(c) <= ' ';
    if (blank) {
        AValue = ADefault;
        return true;
    }
    return ATruncate ? ParseTruncated(AText, AValue) : ParseRounded(AText, AValue);
}

// Same blank rule as Optional, for a value kept as a double.
bool OptionalDecimal(sv AText, double ADefault, double &AValue) {
    bool blank = true;
    for (char c : AText)
        blank = blank && static_cast<unsigned char>(c) <= ' ';
    if (blank) {
        AValue = ADefault;
        return true;
    }
    return ParseDecimal(AText, AValue);
}

// The one lap of a recording that has no laps of its own.
void WriteSingleLap(THeartDataWriter &AWriter, int64_t ASeconds, int64_t AMetres) {
    // Time and distance of the whole recording; the other four lap values are written as 0.
    AWriter.Integer("lapt", ASeconds);
    AWriter.Integer("lapd", AMetres);
    for (const char *tag : {"lapc", "laps", "laph", "lapm"})
        AWriter.Integer(tag, 0);
    AWriter.EndLine();
}

// Head first, samples after, as one byte string.
std::string Joined(const THeartDataWriter &AHead, const THeartDataWriter &ASamples) {
    std::string out;
    out.reserve(AHead.Bytes().size() + ASamples.Bytes().size());
    out.append(AHead.Bytes());
    out.append(ASamples.Bytes());
    return out;
}

// A PWX sample's speed in tenths of a metre per second; 0 when the sample has no speed.
bool PWXSpeed(sv ASample, double &ASpeed) {
    // A missing or blank spd gives 0; the factor 10 turns metres per second into tenths, e.g. 3.25
    // becomes 32.5.
    if (!OptionalDecimal(TagValue(ASample, "spd"), 0, ASpeed))
        return false;
    ASpeed *= 10;
    return true;
}

// The PWX workout's start (written without a zone, so in the device's local time), its sport.
void PWXSession(sv AText, int64_t &ALocalStart, QString &ASport) {
    int64_t local = 0;
    // A time that does not read falls back to the import moment in local time; Bike and Run map to
    // the program's sport names, and any other sportType passes through SafeText.
    ALocalStart = LocalSecondsOf(TagValue(AText, "time"), false, local) ? local : LocalOf(NowUtcSeconds());
    const sv sport = TagValue(AText, "sportType");
    ASport = sport == "Bike" ? QStringLiteral("Cycling") : sport == "Run" ? QStringLiteral("Running") : SafeText(sport);
}

// PWX offsets count from the workout's start, offset 0: placed by the time rule, none before
// it. ASecond: the offsets' units in a second.
void PlacePWXTimes(std::vector<qint64> &ATimes, qint64 ASecond) {
    // Second lets the same rule work on whole seconds (1) or on milliseconds (1000).
    TSampleTimeRule rule;
    rule.Second = ASecond;
    rule.OwnStart = true;
    rule.First = 0;
    rule.Floor = 0;
    TSampleTimes(rule).Place(ATimes);
}

bool ConvertFile(const QString &AFileName, const QString &AGF3FileName,
                 const std::function<bool(sv, std::string &, QString *)> &AConvert) {
    QByteArray bytes;
    std::string out;
    QString written = AGF3FileName, why;
    // The converter gets no error pointer, so its reason is dropped: an unreadable file and any
    // conversion failure show the same generic message.
    if (!ReadUtf8File(AFileName, bytes) || !AConvert(View(bytes), out, nullptr)) {
        ShowConversionFailure(AFileName);
        return false;
    }
    // A save failure that comes with a reason is reported as a recording that could not be
    // written; one without a reason falls back to the generic message.
    if (!SaveHeartDataFile(written, out, {}, &why)) {
        if (why.isEmpty())
            ShowConversionFailure(AFileName);
        else
            ShowRecordingNotWritten(AFileName, written, why);
        return false;
    }
    return true;
}

} // namespace

// ---- text helpers -------------------------------------------------------------------------------------

QStringList GetElementList(const QString &AText, const QString &ATag) {
    // The UTF-8 copies stay alive until the views into them are turned back into QStrings.
    const QByteArray text = Utf8(AText), tag = Utf8(ATag);
    QStringList list;
    for (sv value : ElementList(View(text), View(tag)))
        list << QString::fromUtf8(value.data(), qsizetype(value.size()));
    return list;
}

// As in GetElementList, the byte arrays outlive the view returned by the scanner.
QString GetAttributeValue(const QString &AText, const QString &AName) {
    const QByteArray text = Utf8(AText), name = Utf8(AName);
    const sv value = AttributeValue(View(text), View(name));
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QString GetEmptyElementAttribute(const QString &AText, const QString &AElement, const QString &AAttribute) {
    const QByteArray text = Utf8(AText), element = Utf8(AElement), attribute = Utf8(AAttribute);
    const sv value = EmptyElementAttribute(View(text), View(element), View(attribute));
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

TDateTime ParseXMLDateTime(const QString &AText) {
    const QByteArray text = Utf8(AText);
    int64_t seconds = 0;
    return ParseDateTimeSeconds(View(text), seconds) ? SecondsToDateTime(seconds) : Now();
}

long double GreatCircleDistance(long double ALon1, long double ALat1, long double ALon2, long double ALat2) {
    // Spherical law of cosines on a 6371000 m radius: the central angle times the radius is the
    // arc, so one degree of latitude along a meridian is about 111195 m.
    const long double rad = 3.14159265358979323846264338327950288L / 180;
    const long double lat1 = ALat1 * rad, lat2 = ALat2 * rad;
    long double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos((ALon2 - ALon1) * rad);
    // Rounding puts equal positions just outside the arc cosine's range.
    if (std::isnan(c))
        return 0;
    // After clamping, c of exactly 1 gives acos 0, so identical positions measure 0 m.
    c = std::clamp<long double>(c, -1, 1);
    return 6371000 * std::acos(c);
}

// ---- sport prompt ---------------------------------------------------------------------------------

TSportPrompt &ConverterSportPrompt() {
    // A function-local static, made on the first call and shared by every converter; an empty
    // function means no prompt is installed.
    static TSportPrompt prompt;
    return prompt;
}

QString AskConverterSport(const QString &ACaption) {
    // An installed prompt decides the sport, even when it returns empty text; without one the
    // trimmed HRSport option is used.
    if (ConverterSportPrompt())
        return ConverterSportPrompt()(ACaption);
    return Options.HRSport.trimmed();
}

void ShowConversionFailure(const QString &AFileName) {
    MessageDlg(ExtractFileName(AFileName) + QStringLiteral("\r\n\r\n") + UnsupportedFileMessage, mtError, mbOK);
}

void ShowRecordingNotWritten(const QString &AFileName, const QString &AWritten, const QString &AWhy) {
    MessageDlg(ExtractFileName(AFileName) + QStringLiteral("\r\n\r\n") + hv::CannotBeWrittenText(AWritten, AWhy),
               mtError, mbOK);
}

// ---- GPX ----------------------------------------------------------------------------------------------

bool ConvertGPXText(sv AText, const QString &ASport, std::string &AOut, QString *AError) {
    // The first time found must be the first track point's.
    const size_t first = Find(AText, "<trkpt");
    if (first == npos)
        return Fail(AError, QStringLiteral("The file holds no track point."));
    // Cutting the text at the first track point keeps any time written before it out of the scans
    // below.
    AText = AText.substr(first);
    const TTag time("time"), ele("ele");
    const std::vector<sv> points = ElementList(AText, "trkpt");
    if (points.empty())
        return Fail(AError, QStringLiteral("The file holds no track point."));
    // Every point's time first: whether one is wrong shows only in the times after it.
    std::vector<qint64> times(points.size(), TSampleTimes::Unknown);
    for (size_t i = 0; i < points.size(); ++i) {
        int64_t t = 0;
        // A time that does not read stays Unknown and is left to the time rule.
        if (UtcSeconds(TagValue(points[i], time), t))
            times[i] = t;
    }
    TSampleTimes rule;
    rule.Place(times);
    // A track without any time starts at the moment of the import, every point at its start.
    const int64_t start = rule.Start() == TSampleTimes::Unknown ? NowUtcSeconds() : rule.Start();

    // Samples go to a writer of their own because the head's duration and distance are known only
    // after the last point.
    THeartDataWriter samples(AText.size() / 3 + 256);
    int64_t elapsed = 0, previous = start;
    double total = 0, prevLat = 0, prevLon = 0;
    bool havePosition = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const sv point = points[i];
        // A point whose time stayed Unknown is put at the start: its elapsed time is 0 and the
        // next gap is measured from there.
        const int64_t t = times[i] == TSampleTimes::Unknown ? start : times[i];
        elapsed = t - start;
        // Seconds since the previous point, used for speed; previous starts at start, so the first
        // point's gap equals its elapsed time.
        const int64_t gap = t - previous;
        int64_t altitude = 0;
        if (!Optional(TagValue(point, ele), 0, true, altitude))
            return Fail(AError, QStringLiteral("An elevation is not a number."));
        const sv latText = AttributeValue(point, "lat"), lonText = AttributeValue(point, "lon");
        double lat = 0, lon = 0;
        // A point counts as positioned when either attribute is there; then both must read, so a
        // lat without a lon fails the whole conversion.
        const bool positioned = !latText.empty() || !lonText.empty();
        if (positioned && (!ParseDecimal(latText, lat) || !ParseDecimal(lonText, lon)))
            return Fail(AError, QStringLiteral("A position is not a number."));
        samples.Integer("time", elapsed);
        samples.Integer("hr", 0);
        samples.Integer("alt", altitude);
        if (!positioned) {
            // A point without position has no distance from the last one, and so no speed.
            samples.Empty("spd");
            samples.Empty("lat");
            samples.Empty("lon");
        } else {
            double speed = 0;
            // The first positioned point has nothing to measure from, so its speed is 0 and it
            // adds no distance.
            if (havePosition) {
                // The step is measured from the last positioned point, which may lie several
                // points back when points without position come between.
                const double step = double(GreatCircleDistance(lon, lat, prevLon, prevLat));
                // Tenths of a metre per second: 25 m over a gap of 5 s gives 25 / 5 * 10 = 50; a
                // zero or negative gap gives 0.
                speed = gap <= 0 ? 0 : step / double(gap) * 10;
                total += step;
            }
            havePosition = true;
            prevLat = lat, prevLon = lon;
            WriteSampleInteger(samples, "spd", speed);
            WriteShortest(samples, "lat", lat);
            WriteShortest(samples, "lon", lon);
        }
        samples.EndLine();
        previous = t;
    }
    // Elapsed time is the last point's; it and the rounded total must both fit an integer before
    // they are written.
    if (!FitsInteger(double(elapsed)) || !FitsInteger(std::round(total)))
        return Fail(AError, QStringLiteral("The track is longer than a recording can be."));
    const int64_t distance = Round(total);
    THeartDataWriter head(512);
    // Only the start is shifted to local time; sample and lap times stay relative, and calories
    // are written as 0.
    WriteSession(head, LocalOf(start), ASport, double(elapsed), distance, 0);
    WriteSingleLap(head, elapsed, distance);
    AOut = Joined(head, samples);
    return true;
}

bool ConvertGPXtoGF3(const QString &AFileName, const QString &AGF3FileName) {
    // The sport is asked before the file is read and is captured by reference in the converter
    // call.
    const QString sport = AskConverterSport(ExtractFileName(AFileName));
    return ConvertFile(AFileName, AGF3FileName, [&](sv AText, std::string &AOut, QString *AError) {
        return ConvertGPXText(AText, sport, AOut, AError);
    });
}

// ---- Polar XML ----------------------------------------------------------------------------------------

bool ConvertPolarXMLText(sv AText, const QString &ASport, std::string &AOut, QString *AError) {
    // "yyyy-mm-dd hh:nn:ss.0", in the local time of the software that wrote it.
    int64_t start = 0;
    // A time that does not read falls back to the import moment in local time.
    if (!LocalSecondsOf(TagValue(AText, "time"), false, start))
        start = LocalOf(NowUtcSeconds());

    // "hh:nn" or "hh:nn:ss".
    const sv duration = TagValue(AText, "duration");
    int64_t hours = 0, minutes = 0, seconds = 0;
    // Five characters mean hours and minutes; longer text takes hours at 0-1, minutes at 3-4 and
    // seconds from its last two characters, so "01:02:03" gives 3723 seconds. Shorter text fails.
    const bool read = duration.size() == 5
                          ? ParseTruncated(duration.substr(0, 2), hours) && ParseTruncated(duration.substr(3, 2), minutes)
                          : duration.size() >= 5 && ParseTruncated(duration.substr(0, 2), hours) &&
                                ParseTruncated(duration.substr(3, 2), minutes) &&
                                ParseTruncated(duration.substr(duration.size() - 2), seconds);
    if (!read)
        return Fail(AError, QStringLiteral("The duration does not read."));
    const int64_t durationSeconds = hours * 3600 + minutes * 60 + seconds;
    int64_t distance = 0, calories = 0;
    // An export without a distance (a lap or session that lacks it) has none: 0, as for the
    // other values; only a distance that is there and no number is refused.
    if (!Optional(TagValue(AText, "distance"), 0, true, distance))
        return Fail(AError, QStringLiteral("The distance is not a number."));
    // Calories are rounded, while the distance above is truncated.
    if (!Optional(TagValue(AText, "calories"), 0, false, calories))
        return Fail(AError, QStringLiteral("The calories are not a number."));

    THeartDataWriter writer(4096);
    // Session and lap come first in the one writer, since their values are all read before the
    // heart rates.
    WriteSession(writer, start, ASport, double(durationSeconds), distance, calories);
    WriteSingleLap(writer, durationSeconds, distance);

    // Heart rates 5 seconds apart, a list separated by commas or blanks.
    const size_t p = Find(AText, "HEARTRATE");
    // Heart rates are read only when a HEARTRATE marker is followed by a closing values tag;
    // without one the recording has no samples.
    const size_t e = p == npos ? npos : Find(AText, "</values>", p);
    if (e != npos) {
        // The slice runs from the marker to just past that closing tag, capped at the text's end,
        // so TagValue finds this values element and not an earlier one.
        const sv values = TagValue(AText.substr(p, std::min(e - p + 10, AText.size() - p)), "values");
        int64_t i = 0;
        for (size_t pos = 0; pos < values.size();) {
            const char c = values[pos];
            // Commas and any byte at or below a space separate items, so "70, 72  75" gives three
            // items.
            if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
                ++pos;
                continue;
            }
            size_t end = pos;
            // A quoted item runs to its closing quote and may hold separators; an unclosed quote
            // takes the rest of the list.
            if (c == '"') {
                end = values.find('"', pos + 1);
                end = end == npos ? values.size() : end + 1;
            } else {
                while (end < values.size() && values[end] != ',' && static_cast<unsigned char>(values[end]) > ' ')
                    ++end;
            }
            sv item = values.substr(pos, end - pos);
            // The quotes are dropped; an empty quoted item leaves item empty, which Optional
            // accepts and which is written as an empty hr.
            if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
                item = item.substr(1, item.size() - 2);
            int64_t heart = 0;
            if (!Optional(item, 0, false, heart))
                return Fail(AError, QStringLiteral("A heart rate is not a number."));
            // Every item, read or empty, takes the next 5-second slot, so the fourth item is at
            // time 15.
            writer.Integer("time", i * 5);
            if (item.empty())
                writer.Empty("hr");
            else
                writer.Integer("hr", heart);
            // This export gives no altitude, speed or position, so they are written as 0.
            writer.Integer("alt", 0);
            writer.Integer("spd", 0);
            writer.Integer("lat", 0);
            writer.Integer("lon", 0);
            writer.EndLine();
            ++i;
            pos = end;
        }
    }
    AOut.assign(writer.Bytes());
    return true;
}

bool ConvertPolarXMLtoGF3(const QString &AFileName, const QString &AGF3FileName) {
    const QString sport = AskConverterSport(ExtractFileName(AFileName));
    return ConvertFile(AFileName, AGF3FileName, [&](sv AText, std::string &AOut, QString *AError) {
        return ConvertPolarXMLText(AText, sport, AOut, AError);
    });
}

// ---- PWX ----------------------------------------------------------------------------------------------

bool ConvertTimexPWXText(sv AText, std::string &AOut, QString *AError) {
    int64_t start = 0;
    QString sport;
    PWXSession(AText, start, sport);
    int64_t duration = 0, distance = 0;
    // Duration and distance are truncated; either may be missing and is then 0.
    if (!Optional(TagValue(AText, "duration"), 0, true, duration))
        return Fail(AError, QStringLiteral("The duration is not a number."));
    if (!Optional(TagValue(AText, "dist"), 0, true, distance))
        return Fail(AError, QStringLiteral("The distance is not a number."));

    THeartDataWriter writer(AText.size() / 2 + 512);
    // Calories are written as 0; one lap line follows for each segment.
    WriteSession(writer, start, sport, double(duration), distance, 0);
    const TTag durationTag("duration"), distTag("dist");
    for (sv segment : ElementList(AText, "segment")) {
        int64_t time = 0, heart = 0, maxHeart = 0;
        double lapDistance = 0, maxSpeed = 0;
        // A missing segment value becomes 0, but one that is there and does not read fails the
        // whole file.
        if (!Optional(TagValue(segment, durationTag), 0, true, time) ||
            !OptionalDecimal(TagValue(segment, distTag), 0, lapDistance) ||
            !OptionalDecimal(EmptyElementAttribute(segment, "spd", "max"), 0, maxSpeed) ||
            !Optional(EmptyElementAttribute(segment, "hr", "avg"), 0, false, heart) ||
            !Optional(EmptyElementAttribute(segment, "hr", "max"), 0, false, maxHeart))
            return Fail(AError, QStringLiteral("A value of a segment is not a number."));
        writer.Integer("lapt", time);
        // Lap distance and maximum speed keep two decimals; the other lap values are whole.
        writer.Decimal("lapd", lapDistance, 2);
        writer.Integer("lapc", 0);
        writer.Decimal("laps", maxSpeed, 2);
        writer.Integer("laph", heart);
        writer.Integer("lapm", maxHeart);
        writer.EndLine();
    }
    const TTag offset("timeoffset"), hr("hr"), alt("alt"), lat("lat"), lon("lon");
    // The samples with a time (one without cannot be placed), and their times first: whether
    // one is wrong shows only in the times after it.
    std::vector<sv> list;
    std::vector<qint64> times;
    for (sv sample : ElementList(AText, "sample")) {
        const sv timeText = TagValue(sample, offset);
        // A sample without timeoffset is left out entirely; one whose time does not read fails the
        // file.
        if (timeText.empty())
            continue;
        int64_t time = 0;
        if (!ParseTruncated(timeText, time))
            return Fail(AError, QStringLiteral("A value of a sample is not a number."));
        list.push_back(sample);
        // Offsets are clamped to plus or minus TSampleTimes::Limit rather than refused; list and
        // times stay index-aligned for the loop below.
        times.push_back(std::clamp<int64_t>(time, -TSampleTimes::Limit, TSampleTimes::Limit));
    }
    if (list.empty())
        return Fail(AError, QStringLiteral("The file holds no sample."));
    PlacePWXTimes(times, 1);
    for (size_t i = 0; i < list.size(); ++i) {
        const sv sample = list[i];
        int64_t heart = 0, altitude = 0;
        double latitude = 0, longitude = 0, speed = 0;
        const sv heartText = TagValue(sample, hr), altText = TagValue(sample, alt), latText = TagValue(sample, lat),
                 lonText = TagValue(sample, lon);
        if (!Optional(heartText, 0, false, heart) || !Optional(altText, 0, true, altitude) ||
            !PWXSpeed(sample, speed) || !OptionalDecimal(latText, 0, latitude) ||
            !OptionalDecimal(lonText, 0, longitude))
            return Fail(AError, QStringLiteral("A value of a sample is not a number."));
        writer.Integer("time", times[i]);
        // A missing or empty tag is written as an empty value rather than as 0; the same holds for
        // alt, lat and lon.
        heartText.empty() ? writer.Empty("hr") : writer.Integer("hr", heart);
        altText.empty() ? writer.Empty("alt") : writer.Integer("alt", altitude);
        WriteSampleInteger(writer, "spd", speed);
        latText.empty() ? writer.Empty("lat") : WriteShortest(writer, "lat", latitude);
        lonText.empty() ? writer.Empty("lon") : WriteShortest(writer, "lon", longitude);
        writer.EndLine();
    }
    AOut.assign(writer.Bytes());
    return true;
}

bool ConvertTimexPWXtoGF3(const QString &AFileName, const QString &AGF3FileName) {
    return ConvertFile(AFileName, AGF3FileName, ConvertTimexPWXText);
}

bool ConvertCompuTrainerPWXText(sv AText, std::string &AOut, QString *AError) {
    int64_t start = 0;
    QString sport;
    PWXSession(AText, start, sport);
    double duration = 0;
    // A duration may have a fraction, so it is kept as a double and WriteSession writes it
    // shortest.
    if (!OptionalDecimal(TagValue(AText, "duration"), 0, duration))
        return Fail(AError, QStringLiteral("The duration is not a number."));
    const std::vector<sv> list = ElementList(AText, "sample");
    int64_t distance = 0;
    // The session distance is the last sample's dist, truncated; a file without samples gets 0
    // here and fails below for having none.
    if (!list.empty() && !Optional(TagValue(list.back(), "dist"), 0, true, distance))
        return Fail(AError, QStringLiteral("The distance is not a number."));

    THeartDataWriter writer(AText.size() / 2 + 512);
    WriteSession(writer, start, sport, duration, distance, 0);
    const TTag offset("timeoffset"), hr("hr"), alt("alt"), pwr("pwr");
    // Offsets with fractions of a second: the time rule works in milliseconds here.
    std::vector<sv> timed;
    std::vector<qint64> times;
    for (sv sample : list) {
        const sv timeText = TagValue(sample, offset);
        if (timeText.empty())
            continue;
        double time = 0;
        // Offsets above 9e12 seconds are refused so that times 1000 fits in llround; 12.3456 s
        // becomes 12346 ms.
        if (!ParseDecimal(timeText, time) || std::fabs(time) > 9e12)
            return Fail(AError, QStringLiteral("A value of a sample is not a number."));
        timed.push_back(sample);
        times.push_back(std::llround(time * 1000));
    }
    if (timed.empty())
        return Fail(AError, QStringLiteral("The file holds no sample."));
    // The placed copy is compared with the originals below, so an offset the rule left alone keeps
    // its written decimals.
    std::vector<qint64> placed = times;
    PlacePWXTimes(placed, 1000);
    int64_t lastHeart = 0;
    for (size_t i = 0; i < timed.size(); ++i) {
        const sv sample = timed[i];
        double time = 0, speed = 0;
        int64_t heart = 0, altitude = 0, power = 0;
        const sv heartText = TagValue(sample, hr), altText = TagValue(sample, alt), powText = TagValue(sample, pwr);
        // The offset is read again here to keep its full written precision rather than the
        // millisecond value.
        if (!ParseDecimal(TagValue(sample, offset), time) || !Optional(heartText, 0, false, heart) ||
            !Optional(altText, 0, true, altitude) || !PWXSpeed(sample, speed) || !Optional(powText, 0, false, power))
            return Fail(AError, QStringLiteral("A value of a sample is not a number."));
        // The offset as written, unless the rule placed it elsewhere.
        if (placed[i] != times[i])
            time = double(placed[i]) / 1000;
        // A heart rate of 0 is a dropped signal: the last one read stands for it.
        if (!heartText.empty()) {
            // Only the exact text "0" counts as a drop: "72, 0, 0, 75" gives 72, 72, 72, 75; a 0
            // before any other rate stays 0.
            if (heartText == "0")
                heart = lastHeart;
            else
                lastHeart = heart;
        }
        WriteShortest(writer, "time", time);
        heartText.empty() ? writer.Empty("hr") : writer.Integer("hr", heart);
        altText.empty() ? writer.Empty("alt") : writer.Integer("alt", altitude);
        WriteSampleInteger(writer, "spd", speed);
        // These samples carry power and no position.
        powText.empty() ? writer.Empty("pow") : writer.Integer("pow", power);
        writer.EndLine();
    }
    AOut.assign(writer.Bytes());
    return true;
}

bool ConvertCompuTrainerPWXtoGF3(const QString &AFileName, const QString &AGF3FileName) {
    return ConvertFile(AFileName, AGF3FileName, ConvertCompuTrainerPWXText);
}

// ---- Suunto FBE -------------------------------------------------------------------------------------

bool ConvertFBEText(const QString &ADate, const QString &ATime, sv AExerciseXml, std::string &AOut, QString *AError) {
    const TTag altitudeTag("Altitude"), rrTag("RR");
    const std::vector<sv> altitudes = TagValues(AExerciseXml, altitudeTag), beats = TagValues(AExerciseXml, rrTag);
    // A missing rate means 2 seconds; one outside 0 to 86400 is refused.
    int64_t rate = 2;
    if (!Optional(TagValue(AExerciseXml, "DataSampleRate"), 2, false, rate) || rate < 0 || rate > 86400)
        return Fail(AError, QStringLiteral("The sample rate is not a number."));

    // Altitudes are written in the user's number format.
    std::vector<int64_t> heights;
    heights.reserve(altitudes.size());
    for (sv text : altitudes) {
        double value = 0;
        // Each altitude is trimmed, read and rounded to whole metres; one that does not fit an
        // integer fails.
        if (!TryStrToFloat(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed(), value) ||
            !FitsInteger(std::round(value)))
            return Fail(AError, QStringLiteral("An altitude is not a number."));
        heights.push_back(Round(value));
    }

    // Beat-to-beat intervals onto the sample grid: a beat gives at most one sample.
    THeartDataWriter samples(beats.size() * 24 + 256);
    int64_t sum = 0, i = 0;
    for (sv text : beats) {
        int64_t interval = 0;
        // Intervals are read as rounded milliseconds; one above 3600000 (an hour) is refused.
        if (!ParseRounded(text, interval) || interval > 3600000)
            return Fail(AError, QStringLiteral("An R-R interval is not a number."));
        // An interval of 0 (or less) is no beat: it has no heart rate.
        if (interval <= 0)
            continue;
        sum += interval;
        // sum is the time of this beat in ms, and a sample is written only when it reaches past
        // slot rate*i seconds: with rate 2 and 800 ms beats, sum 800 writes slot 0, sum 1600 is
        // skipped (2000 >= 1600), and sum 2400 writes slot 2.
        if (rate * i * 1000 >= sum)
            continue;
        samples.Integer("time", rate * i);
        // Beats per minute from the interval: 800 ms gives 60000 / 800 = 75.
        samples.Integer("hr", 60000 / interval);
        // The i-th altitude goes with the i-th sample; past the last one that altitude repeats,
        // and no altitudes give 0.
        samples.Integer("alt", heights.empty() ? 0 : size_t(i) < heights.size() ? heights[size_t(i)] : heights.back());
        samples.Empty("spd");
        samples.Empty("lat");
        samples.Empty("lon");
        samples.EndLine();
        ++i;
    }

    // "dd.mm.yyyy" and "hh:mm:ss" into the date form.
    const QString date = ADate.mid(6, 4) + QLatin1Char('-') + ADate.mid(3, 2) + QLatin1Char('-') + ADate.mid(0, 2) +
                         QLatin1Char('T') + ATime.left(8);
    const QByteArray dateText = date.toUtf8();
    int64_t start = 0;
    if (!ParseDateTimeSeconds(View(dateText), start))
        start = LocalOf(NowUtcSeconds());
    THeartDataWriter head(512);
    // No sport; the duration is the summed intervals in whole seconds, so 2400 ms gives 2, and
    // distance and calories are 0.
    WriteSession(head, start, QString(), double(sum / 1000), 0, 0);
    AOut = Joined(head, samples);
    return true;
}

QString ConvertFBEtoGF3(const QString &ADate, const QString &ATime, const QString &AExerciseXml) {
    const QByteArray xml = AExerciseXml.toUtf8();
    std::string out;
    // No reason is asked for; the message names the exercise by its date and time, since there is
    // no file name.
    if (!ConvertFBEText(ADate, ATime, View(xml), out)) {
        ShowConversionFailure(ADate + QLatin1Char(' ') + ATime);
        return QString();
    }
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}
