/*
 * Splits Garmin history (.hst) and TCX files into sessions and turns a chosen session into the
 * text of a heart-data file. LoadText keeps a lower-cased copy of the file with namespace prefixes
 * cut from tag names, and every later search and stored position refers to that copy. The split
 * functions fill Sessions, sorted by local start, with each session's offset and either a text
 * range or the markers -1/-1 or -1/-2. SessionText finds the session again in the same copy and
 * writes header, lap and sample lines, which ConvertTCXActivityToGF3 saves under a name made from
 * the local start. A conversion therefore needs the split of the same file before it.
 */
#include "recordings/HVGarminHistory.h"

#include "foundation/HVUtilities.h"
#include "recordings/HeartDataFile.h"
#include "recordings/SampleTimes.h"
#include "recordings/XmlTextScan.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

using namespace xmlscan;

namespace {

// Stores the reason only when the caller passed a place for it; it always gives false, so callers
// can return its result directly.
bool Fail(QString *AError, const QString &AReason) {
    if (AError)
        *AError = AReason;
    return false;
}

// The UTC time of the 20 characters at APosition; the current time when they do not read.
int64_t UtcAt(sv AText, size_t APosition) {
    // A position past the text, npos included, also gives the current time. At most 20 characters
    // are read, the length of "yyyy-mm-ddThh:nn:ssZ".
    int64_t seconds = 0;
    return APosition < AText.size() && ParseDateTimeSeconds(AText.substr(APosition, 20), seconds) ? seconds
                                                                                                  : NowUtcSeconds();
}

// The characters of a tag name as LoadText scans it; ':' is left out so the scan stops at a
// namespace prefix.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// "yyyy-mm-ddthh:nn:ss" of a time in seconds, as the lower-cased text writes it.
std::string SearchText(int64_t ASeconds) {
    // The "t" is lower case because LoadText lowered the text. No zone letter or fraction is
    // added, so the text matches the start of a time written with either.
    int y, m, d, h, n, s, ms;
    DecodeDateTime(SecondsToDateTime(ASeconds), y, m, d, h, n, s, ms);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dt%02d:%02d:%02d", y, m, d, h, n, s);
    return buffer;
}

// Writes "<tag>value</tag>" with no escaping; every value given here is a number written by the
// two functions below.
void Append(std::string &ALine, sv ATag, sv AValue) {
    ALine += '<';
    ALine += ATag;
    ALine += '>';
    ALine += AValue;
    ALine += "</";
    ALine += ATag;
    ALine += '>';
}

void AppendInteger(std::string &ALine, sv ATag, int64_t AValue) {
    char buffer[24];
    // 24 characters hold any int64_t, the sign included.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    Append(ALine, ATag, sv(buffer, size_t(r.ptr - buffer)));
}

void AppendDecimal(std::string &ALine, sv ATag, double AValue) {
    char buffer[400];
    // A value that is not finite is written as 0, and every value gets two decimals, so 1234.567
    // becomes "1234.57". The buffer is large because fixed notation of a big double can run to
    // hundreds of digits; if it still fails, the tag is written empty.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(AValue) ? AValue : 0.0,
                                 std::chars_format::fixed, 2);
    Append(ALine, ATag, sv(buffer, r.ec == std::errc() ? size_t(r.ptr - buffer) : 0));
}

} // namespace

TGarminHistory::TGarminHistory() = default;

// Lowers only ASCII letters. For a tag, "<" and an optional "/" are copied, and the name is
// scanned. If a prefix ending in ':' follows, the loop resumes after the colon, so "</ns3:Watts>"
// is kept as "</watts>". Otherwise it resumes at the name's first character, which is then copied
// and lowered like any other text.
void TGarminHistory::LoadText(const QByteArray &ABytes) {
    const QByteArray bytes = Utf8Bytes(ABytes);
    const sv text = View(bytes);
    FHistoryFile.clear();
    FHistoryFile.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            FHistoryFile += '<';
            size_t j = i + 1;
            if (j < text.size() && text[j] == '/') {
                FHistoryFile += '/';
                ++j;
            }
            size_t k = j;
            while (k < text.size() && IsNameChar(text[k]))
                ++k;
            // "<ns3:Watts>" is found as "<watts>".
            i = k < text.size() && text[k] == ':' && k > j ? k : j - 1;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        FHistoryFile += c;
    }
    // Earlier sessions are dropped because their positions belong to the text that was replaced.
    Sessions.clear();
}

// Records where the running, biking, other and multisport sections begin, searching from AFrom
// within the first ATo characters. The needle is "<" plus the name, or the bare word when AWords
// is set. GetMultiSportName relies on these four lying in that order.
void TGarminHistory::SectionPositions(sv AOpening, size_t AFrom, size_t ATo, bool AWords) {
    // A section the text lacks lies at the end, so it holds no session.
    const sv text = sv(FHistoryFile).substr(0, ATo);
    const auto at = [&](const char *AName) {
        const std::string needle = (AWords ? std::string() : std::string(AOpening)) + AName;
        const size_t p = Find(text, needle, AFrom);
        return p == npos ? ATo : p;
    };
    FRunning = at("running");
    FBiking = at("biking");
    FOther = at("other");
    FMultiSport = at("multisport");
}

QString TGarminHistory::GetMultiSportName(size_t APosition) const {
    QString sport;
    // The tests run in order and a later match overrides an earlier one; a position before
    // FRunning gives "". For example, with FRunning 100, FBiking 500 and the other two missing
    // (both ATo), position 600 is "Cycling".
    if (FRunning <= APosition && APosition < FBiking)
        sport = QStringLiteral("Running");
    if (FBiking <= APosition && APosition < FOther)
        sport = QStringLiteral("Cycling");
    if (FOther <= APosition && APosition < FMultiSport)
        sport = OtherSport.isEmpty() ? QStringLiteral("Other") : OtherSport;
    if (APosition >= FMultiSport)
        sport = QStringLiteral("MultiSport");
    return sport;
}

QString TGarminHistory::SessionFileName(TDateTime ALocalStart) const {
    // The name has only second precision, so two sessions starting in the same local second would
    // share one file; AddSession refuses such a pair.
    return IncludeTrailingPathDelimiter(FilesFolder.isEmpty() ? GetFilesFolder() : FilesFolder) + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), ALocalStart) +
           QStringLiteral(".gf3");
}

bool TGarminHistory::AddSession(int64_t AUtcStart, TDateTime ADuration, int ADistance, const QString &ASport,
                                qint64 AStart, qint64 AEnd, QString *AError) {
    TGarminSession session;
    // The local start is the UTC start plus the offset in minutes; an offset of 120 adds 7200
    // seconds.
    session.Offset = LocalOffsetMinutes(AUtcStart);
    session.ExerciseDateTime = SecondsToDateTime(AUtcStart + int64_t(session.Offset) * 60);
    session.ExerciseDuration = ADuration;
    session.ExerciseDistance = ADistance;
    session.ExerciseSport = ASport.left(30);
    session.ExerciseStartIndex = AStart;
    session.ExerciseEndIndex = AEnd;
    // A session whose file already exists is marked not new and starts unselected, so only new
    // sessions are preselected in the selector.
    session.ExerciseNew = !FileExists(SessionFileName(session.ExerciseDateTime));
    session.ExerciseSelected = session.ExerciseNew;
    // Inserting at lower_bound keeps Sessions ascending by local start. A duplicate start fails
    // the split, but the sessions added before it stay.
    const auto at = std::lower_bound(Sessions.begin(), Sessions.end(), session.ExerciseDateTime,
                                     [](const TGarminSession &s, TDateTime t) { return s.ExerciseDateTime < t; });
    if (at != Sessions.end() && at->ExerciseDateTime == session.ExerciseDateTime)
        return Fail(AError, QStringLiteral("Two sessions start at the same time."));
    Sessions.insert(at, session);
    return true;
}

bool TGarminHistory::SplitHistoryFile(const QString &AFileName, QString *AError) {
    const QString extension = ExtractFileExt(AFileName).toLower();
    // Any other extension gives an empty session list and true, not an error.
    if (extension != QLatin1String(".hst") && extension != QLatin1String(".tcx")) {
        Sessions.clear();
        return true;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Sessions.clear();
        return Fail(AError, QStringLiteral("The file cannot be read."));
    }
    const QByteArray bytes = file.readAll();
    return extension == QLatin1String(".hst") ? SplitHSTHistory(bytes, AError) : SplitTCXHistory(bytes, AError);
}

// Each "<run>" up to the next "</run>" is one session. Its start is the first "lap starttime"
// attribute in it: 15 characters cover `lap starttime="`. A run without an end tag or a lap fails
// the split and keeps the sessions found before it. The stored range ends before "</run>".
bool TGarminHistory::SplitHSTHistory(const QByteArray &ABytes, QString *AError) {
    LoadText(ABytes);
    const sv text = FHistoryFile;
    SectionPositions("<", 0, text.size(), false);
    const TTag distance("distancemeters"), duration("totaltimeseconds");
    for (size_t run = Find(text, "<run>"); run != npos;) {
        const size_t end = Find(text, "</run>", run);
        const size_t lap = Find(text, "lap starttime", run);
        if (end == npos || lap == npos || lap > end)
            return Fail(AError, QStringLiteral("A run has no end or no lap."));
        QString sport = GetMultiSportName(lap);
        if (sport == QLatin1String("MultiSport")) {
            // The leg's sport is the last one named before it in the multisport section.
            const size_t named = run > FMultiSport ? text.substr(0, run).rfind("sport=") : npos;
            if (named != npos && named >= FMultiSport && named + 7 < text.size()) {
                const char first = text[named + 7];
                sport = first == 'b' ? QStringLiteral("Cycling") : first == 'r' ? QStringLiteral("Running") : sport;
            }
        }
        const sv runText = text.substr(run, end - run);
        double metres = 0;
        // Distances beyond 2e9 metres are refused so that int(Round(metres)) cannot overflow an
        // int.
        if (!ParseDecimal(TagValue(runText, distance), metres) || std::fabs(metres) > 2e9)
            return Fail(AError, QStringLiteral("A run's distance is not a number."));
        const sv seconds = TagValue(runText, duration);
        if (!AddSession(UtcAt(text, lap + 15),
                        ParseDuration(QString::fromUtf8(seconds.data(), qsizetype(seconds.size()))),
                        int(Round(metres)), sport, qint64(run), qint64(end), AError))
            return false;
        run = Find(text, "<run>", end);
    }
    return true;
}

bool TGarminHistory::SplitTCXHistory(const QByteArray &ABytes, QString *AError) {
    LoadText(ABytes);
    // Multisport references are renamed so that the history loop below counts them with the plain
    // ones. The text is lowered here, so only this lower-case spelling needs replacing.
    for (size_t p = FHistoryFile.find("multisportactivityref"); p != npos;
         p = FHistoryFile.find("multisportactivityref", p))
        FHistoryFile.replace(p, 21, "activityref");
    const sv text = FHistoryFile;

    // A history section with no end tag runs to the end of the text. Section positions and
    // references are searched only inside it.
    const size_t history = Find(text, "<history>");
    if (history != npos) {
        size_t historyEnd = Find(text, "</history>", history);
        if (historyEnd == npos)
            historyEnd = text.size();
        SectionPositions("<", history, historyEnd, false);
        const sv section = text.substr(0, historyEnd);
        for (size_t ref = Find(section, "<activityref>", history); ref != npos;) {
            const size_t id = Find(section, "<id>", ref);
            if (id == npos)
                break;
            // The range -1/-1 tells SessionText to skip the first place this start time occurs,
            // which is this reference, and use the next one.
            if (!AddSession(UtcAt(text, id + 4), 0, 0, GetMultiSportName(id), -1, -1, AError))
                return false;
            ref = Find(section, "<activityref>", id);
        }
        return true;
    }

    // Without a history section the bare words are searched from the text's start, so a lowered
    // sport="running" attribute marks its section.
    SectionPositions({}, 0, text.size(), true);
    if (Find(text, "<multisportsession>") != npos) {
        const size_t first = Find(text, "<firstsport>");
        for (size_t leg = first == npos ? npos : Find(text, "<activity sport", first); leg != npos;) {
            size_t end = Find(text, "</activity>", leg);
            if (end == npos)
                end = text.size();
            // `<activity sport="` is 17 characters, so the sport name starts there. Clamping to
            // the leg's end gives an empty name for a leg too short to hold one.
            const size_t from = std::min(leg + 17, end);
            const size_t quote = text.find('"', from);
            const sv name = text.substr(from, std::min(quote, end) - from);
            const QString sport = name == "biking"    ? QStringLiteral("Cycling")
                                  : name == "running" ? QStringLiteral("Running")
                                  : name == "other"   ? (OtherSport.isEmpty() ? QStringLiteral("Other") : OtherSport)
                                                      : SafeText(name);
            const size_t id = Find(text, "<id>", leg);
            // A leg without an id gets the current time through UtcAt. The range -1/-2 makes
            // SessionText use the first place its start time occurs.
            if (!AddSession(UtcAt(text, id == npos ? npos : id + 4), 0, 0, sport, -1, -2, AError))
                return false;
            leg = Find(text, "<activity sport", end);
        }
        return true;
    }
    for (size_t id = Find(text, "<id>"); id != npos;) {
        // An activity's id is its start time. Another id (a course's name in the folders of
        // a route file) names nothing that converts, so it is not offered.
        int64_t seconds = 0;
        // Only ids that read as a time become sessions; for each one the search continues after
        // its closing tag.
        if (id + 4 < text.size() && ParseDateTimeSeconds(text.substr(id + 4, 20), seconds) &&
            !AddSession(seconds, 0, 0, GetMultiSportName(id), -1, -2, AError))
            return false;
        const size_t end = Find(text, "</id>", id);
        id = end == npos ? npos : Find(text, "<id>", end);
    }
    return true;
}

bool TGarminHistory::ConvertSession(const TGarminSession &ASession, QString &AFileName, QString *AError,
                                    QString *ANotWritten) const {
    // Passes the session's own offset and local start, which SessionText uses to turn its UTC
    // times into local ones.
    return ConvertTCXActivityToGF3(ASession.ExerciseSport, ASession.ExerciseStartIndex, ASession.ExerciseEndIndex,
                                   AFileName, ASession.Offset, ASession.ExerciseDateTime, AError, ANotWritten);
}

// On failure AError always gets a message. AFileName and ANotWritten are set only when the save
// itself failed and gave a reason, and AFileName is left unchanged when the text could not be
// built.
bool TGarminHistory::ConvertTCXActivityToGF3(const QString &ASport, qint64 AStart, qint64 AEnd, QString &AFileName,
                                             int AOffset, TDateTime AStartTime, QString *AError,
                                             QString *ANotWritten) const {
    std::string out;
    if (!SessionText(ASport, AStart, AEnd, AOffset, AStartTime, out, AError))
        return false;
    QString name = SessionFileName(AStartTime), why;
    if (!SaveHeartDataFile(name, out, HeartFileTaken, &why)) {
        if (ANotWritten && !why.isEmpty()) {
            *ANotWritten = why;
            AFileName = name;
        }
        return Fail(AError, QStringLiteral("The file %1 cannot be written.").arg(name));
    }
    AFileName = name;
    return true;
}

bool TGarminHistory::SessionText(const QString &ASport, qint64 AStart, qint64 AEnd, int AOffset, TDateTime AStartTime,
                                 std::string &AOut, QString *AError) const {
    const sv text = FHistoryFile;
    // Every time of the file is UTC; one offset, the session's own, makes them local.
    const int64_t startUtc = DateTimeToSeconds(AStartTime) - int64_t(AOffset) * 60;
    sv session;
    if (AStart == -1 && AEnd < 0) {
        // The first occurrence of a history's start is its reference in the history section.
        const std::string search = SearchText(startUtc);
        // The session text begins at its start-time text and ends before the next "</activity>",
        // or at the text's end when none follows.
        size_t first = Find(text, search);
        if (AEnd == -1 && first != npos)
            first = Find(text, search, first + 1);
        if (first == npos)
            return Fail(AError, QStringLiteral("The session cannot be found in the file."));
        const size_t end = Find(text, "</activity>", first);
        session = text.substr(first, end == npos ? npos : end - first);
    } else {
        // A stored range is used only when it is ordered and lies inside the text.
        if (AStart < 0 || AEnd < AStart || size_t(AEnd) > text.size())
            return Fail(AError, QStringLiteral("The session cannot be found in the file."));
        session = text.substr(size_t(AStart), size_t(AEnd - AStart));
    }

    // Lap lines: values matched to laps by their order in the session text.
    std::vector<std::string> laps;
    int64_t duration = 0;
    // One lap line for each "totaltimeseconds" value, rounded. For example, 59.6 and 120.4 give
    // lapt 60 and 120 and a duration of 180.
    for (sv value : TagValues(session, TTag("totaltimeseconds"))) {
        double seconds = 0;
        if (!ParseDecimal(value, seconds) || !FitsInteger(std::round(seconds)))
            return Fail(AError, QStringLiteral("A lap's time is not a number."));
        laps.emplace_back();
        AppendInteger(laps.back(), "lapt", Round(seconds));
        duration += Round(seconds);
    }
    double total = 0;
    size_t lap = 0;
    // Each "<lap start" adds its distance to the total, 0 when none reads. It gets a lapd only if
    // a time made its line.
    for (size_t at = Find(session, "<lap start"); at != npos; at = Find(session, "<lap start", at + 1), ++lap) {
        double metres = 0;
        if (!ParseDecimal(TagValue(session.substr(at), "distancemeters"), metres))
            metres = 0;
        if (lap < laps.size())
            AppendDecimal(laps[lap], "lapd", metres);
        total += metres;
    }
    int64_t calories = 0;
    // Each value is rounded to an integer and may be added to ASum. Values past the last lap line
    // are counted but not written, and the first one that does not read fails the session.
    const auto integers = [&](const std::vector<sv> &AValues, sv ATag, int64_t *ASum) {
        for (size_t i = 0; i < AValues.size(); ++i) {
            int64_t value = 0;
            if (!ParseRounded(AValues[i], value))
                return false;
            if (ASum)
                *ASum += value;
            if (i < laps.size())
                AppendInteger(laps[i], ATag, value);
        }
        return true;
    };
    if (!integers(TagValues(session, TTag("calories")), "lapc", &calories))
        return Fail(AError, QStringLiteral("A lap's calories are not a number."));
    const std::vector<sv> speeds = TagValues(session, TTag("maximumspeed"));
    for (size_t i = 0; i < speeds.size(); ++i) {
        double speed = 0;
        if (!ParseDecimal(speeds[i], speed))
            return Fail(AError, QStringLiteral("A lap's maximum speed is not a number."));
        if (i < laps.size())
            AppendDecimal(laps[i], "laps", speed);
    }
    if (!integers(NestedTagValues(session, "averageheartratebpm", "value"), "laph", nullptr) ||
        !integers(NestedTagValues(session, "maximumheartratebpm", "value"), "lapm", nullptr) ||
        !integers(TagValues(session, TTag("avgruncadence")), "lapr", nullptr) ||
        !integers(TagValues(session, TTag("maxruncadence")), "lapx", nullptr))
        return Fail(AError, QStringLiteral("A lap's heart rate or cadence is not a number."));
    // Each lap ends where the next one starts; the last carries -1.
    const std::vector<sv> starts = AttributeValues(session, "starttime");
    for (size_t k = 1; k < starts.size() && k - 1 < laps.size(); ++k) {
        int64_t seconds = 0;
        if (!ParseDateTimeSeconds(starts[k], seconds))
            return Fail(AError, QStringLiteral("A lap's start time does not read."));
        if (!FitsInteger(double(seconds - startUtc)))
            return Fail(AError, QStringLiteral("A lap starts too far from the session."));
        AppendInteger(laps[k - 1], "lapst", seconds - startUtc);
    }
    if (!laps.empty())
        AppendInteger(laps.back(), "lapst", -1);

    // Both sums are checked before the header is written, so a session that is too large produces
    // no output.
    if (!FitsInteger(std::round(total)) || !FitsInteger(double(calories)))
        return Fail(AError, QStringLiteral("The distance or calories are beyond what a recording holds."));
    // The header holds date with offset, sport, duration, distance, calories and the notes as
    // comment, each on its own line. The lap lines follow, each ended by CRLF, and then the
    // samples.
    THeartDataWriter writer(session.size() / 3 + 1024);
    writer.Date("date", AStartTime, AOffset);
    writer.EndLine();
    writer.Text("sport", ASport);
    writer.EndLine();
    writer.Integer("duration", duration);
    writer.EndLine();
    writer.Integer("distance", Round(total));
    writer.EndLine();
    writer.Integer("calories", calories);
    writer.EndLine();
    writer.Text("comment", SafeText(TagValue(session, "notes")));
    writer.EndLine();
    AOut.assign(writer.Bytes());
    for (const std::string &line : laps) {
        AOut += line;
        AOut += "\r\n";
    }

    // Samples: every track point with a time.
    const bool tcx = AStart == -1 && AEnd < 0;
    const TTag time("time"), heart(tcx ? "value" : "heartratebpm"), altitude("altitudemeters"), cadence("cadence"),
        runCadence("runcadence"), distance("distancemeters"), latitude("latitudedegrees"),
        longitude("longitudedegrees"), watts("watts");
    // The points' times first: whether one is wrong shows only in the times after it. A
    // point without a time is no sample.
    std::vector<sv> points;
    std::vector<qint64> times;
    for (sv point : TagValues(session, TTag("trackpoint"))) {
        int64_t utc = 0;
        if (!ParseDateTimeSeconds(TagValue(point, time), utc))
            continue;
        points.push_back(point);
        times.push_back(utc);
    }
    // A TCX activity without a sample is no recording.
    if (tcx && points.empty())
        return Fail(AError, QStringLiteral("The session holds no sample."));
    // The activity names its start: the points' times are placed from it.
    TSampleTimeRule rule;
    // The times are handed to TSampleTimes, with the session's UTC start as the first time, before
    // offsets from the start are taken.
    rule.OwnStart = true;
    rule.First = startUtc;
    TSampleTimes(rule).Place(times);
    THeartDataWriter samples(session.size() / 3 + 256);
    double previousDistance = 0;
    int64_t previousTime = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const sv point = points[i];
        const int64_t seconds = times[i] - startUtc;
        samples.Integer("time", seconds);
        int64_t value = 0;
        if (ParseRounded(TagValue(point, heart), value))
            samples.Integer("hr", value);
        if (ParseRounded(TagValue(point, altitude), value))
            samples.Integer("alt", value);
        if (ParseRounded(TagValue(point, cadence), value) || ParseRounded(TagValue(point, runCadence), value))
            samples.Integer("cad", value);
        double metres = 0;
        if (ParseDecimal(TagValue(point, distance), metres)) {
            const int64_t step = seconds - previousTime;
            // Speed is the distance difference divided by the time step, times 10: 25 metres in 5
            // seconds gives 50. A zero step gives 0, and a falling distance is written as 0.
            const double speed = step == 0 ? 0 : (metres - previousDistance) / double(step) * 10;
            WriteSampleInteger(samples, "spd", speed < 0 ? 0 : speed);
            previousDistance = metres;
        }
        previousTime = seconds;
        double degrees = 0;
        // Positions are written in their shortest form, and only when they read as numbers.
        if (ParseDecimal(TagValue(point, latitude), degrees))
            WriteShortest(samples, "lat", degrees);
        if (ParseDecimal(TagValue(point, longitude), degrees))
            WriteShortest(samples, "lon", degrees);
        if (ParseRounded(TagValue(point, watts), value))
            samples.Integer("pow", value);
        samples.EndLine();
    }
    AOut.append(samples.Bytes());
    return true;
}

// Wraps NestedTagValues for QString callers, converting through UTF-8 in both directions.
QStringList GetNestedTagValues(const QString &AText, const QString &AOuter, const QString &AInner) {
    const QByteArray text = AText.toUtf8(), outer = AOuter.toUtf8(), inner = AInner.toUtf8();
    QStringList values;
    for (sv value : NestedTagValues(View(text), View(outer), View(inner)))
        values << QString::fromUtf8(value.data(), qsizetype(value.size()));
    return values;
}
