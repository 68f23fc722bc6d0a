#pragma once
// The program's own recording text file (.gf3): one session of session lines, lap lines and
// sample lines, every value an element <tag>value</tag>, "." decimals, CR LF line ends.
// Converted recordings (FIT, TCX and history sessions, GPX, PWX, Polar XML, FBE) are written
// through THeartDataWriter and SaveHeartDataFile; the Garmin chart, the summaries and the
// route export read it through ReadHeartDataFile. Nothing here needs a window.

#include "recordings/HVHeartChart_Samples.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// What a sample array holds for a value the sample does not have (IsGapSample is true).
constexpr double HeartDataAbsent = -100000;

// ---- reading --------------------------------------------------------------------------------------

struct THeartDataReadOptions {
    QString Athlete;                  // whose zones apply
    QString Sport;                    // the exercise's sport: its distance unit scales lap distances
    bool ZeroFirstLapAltitude = false;   // blank the altitudes of the first lap
};

// A file as read: its session values, laps, zones, statistics and sample arrays.
struct THeartData {
    // Session block. Distance in metres; duration as a time of day (0 from 24 hours on).
    TDateTime SessionDateTime = 0;
    TDateTime ExerciseDuration = 0;
    double SessionDistance = 0;
    int SessionCalories = 0;
    QString SessionSport;
    QString SessionComment;

    // One entry per lapt element. StartTime marks the end of each lap on the time axis;
    // Distance is in the unit of the exercise's sport.
    std::vector<TLapDetails> Laps;
    int LapAvgCadence = 0, LapMaxCadence = 0;   // the cadence when samples carry none

    // The athlete's limits for the file's own sport at its date; power zone percentages.
    THeartRanges Ranges{};
    TPowerRanges PRanges{};
    std::array<double, 7> PZones{};

    // Statistics over every value in the file. Speeds in metres per second.
    int SessionMinHR = 0, SessionAvgHR = 0, SessionMaxHR = 0;
    int SessionMinAltitude = 0, SessionAvgAltitude = 0, SessionMaxAltitude = 0, SessionClimbedAltitude = 0;
    int SessionMinCadence = 0, SessionAvgCadence = 0, SessionMaxCadence = 0;
    double SessionAvgSpeed = 0, SessionMaxSpeed = 0, SessionRollingSpeed = 0;
    int SessionMinPower = 0, SessionAvgPower = 0, SessionMaxPower = 0;
    bool ContainsGPSData = false;

    // One entry per sample line, in file order; HeartDataAbsent where a value is missing.
    // Time in seconds from the start, speed in metres per second, positions in degrees.
    std::vector<double> Time, HeartRate, Altitude, Cadence, Speed, Longitude, Latitude, Power;
};

// Reads a heart-data file. On failure (unreadable file, a missing distance or calories, a
// number that does not read, a sample line without time) returns false with the reason in
// AError; AData keeps what was read before the failure, as a chart shows it.
bool ReadHeartDataFile(const QString &AFileName, const THeartDataReadOptions &AOptions, THeartData &AData,
                       QString *AError = nullptr);
// The same on the file's bytes.
bool ParseHeartData(const QByteArray &ABytes, const THeartDataReadOptions &AOptions, THeartData &AData,
                    QString *AError = nullptr);

// The text between the first <ATag> and the first </ATag> of ALine; empty when missing.
QString GetLineTagValue(const QString &ALine, const QString &ATag);
// Every value of the element in AText, in order, leaving out values that are only blanks.
QStringList GetTagBlocks(const QString &AText, const QString &ATag, bool AWithAttributes);
// The date form "YYYY-MM-DDTHH:MM:SSZ" (only the digits are read, no zone is applied); the
// current date and time when it does not read.
TDateTime ParseDateTime(const QString &AText);
// Seconds ("." decimals) to a time of day; 0 for a text that is no number or 24 hours or more.
TDateTime ParseDuration(const QString &AText);
// The instant a recording starts at, in UTC: the local date and time of its date element less
// the zone offset written after them ("+hh:mm" or "-hh:mm"). False when the date names no
// offset ("Z", as a date taken in an unknown zone is written), or the file does not read.
bool HeartDataStartUtc(const QString &AFileName, TDateTime &AUtc);

// ---- writing ------------------------------------------------------------------------------------------

// Builds the file's text line by line: add a line's elements, then EndLine. Numbers are
// written with "." whatever the locale. Session lines come first (date, sport, duration,
// distance, calories, comment), then lap lines (lapt, lapd, lapc, laps, laph, lapm, lapr,
// lapx, lapst), then sample lines (time, hr, alt first).
class THeartDataWriter {
public:
    explicit THeartDataWriter(size_t AReserve = 4096);

    // The six session lines at once; the date as "yyyy-mm-ddThh:nn:ssZ", or with the offset of
    // its zone when AOffsetMinutes is given.
    void Session(TDateTime ADate, const QString &ASport, qint64 ADuration, qint64 ADistance, qint64 ACalories,
                 const QString &AComment, std::optional<int> AOffsetMinutes = std::nullopt);

    // Elements of the current line. Text keeps the value as it stands, but a line break in it
    // becomes a blank, since a line is one session value, lap or sample.
    void Text(std::string_view ATag, const QString &AValue);
    void Decimal(std::string_view ATag, double AValue, int ADecimals);   // not finite: 0
    void Date(std::string_view ATag, TDateTime AValue);                  // yyyy-mm-ddThh:nn:ssZ
    // A local date and time with the offset of the zone it was taken in, minutes east of UTC
    // ("yyyy-mm-ddThh:nn:ss+hh:mm"), for a converter that knows the instant: the recording
    // then names it, whatever zone the computer is in when it is read again.
    void Date(std::string_view ATag, TDateTime AValue, int AOffsetMinutes);
    // Written for every sample of a recording, so kept inline.
    void Integer(std::string_view ATag, qint64 AValue) {
        char *p = OpenTag(ATag, 20);
        CloseTag(std::to_chars(p, p + 20, AValue).ptr, ATag);
    }
    void Empty(std::string_view ATag) { CloseTag(OpenTag(ATag, 0), ATag); }   // a sample without the value
    void Raw(std::string_view ATag, std::string_view AValue) {                // ASCII already formatted
        char *p = OpenTag(ATag, AValue.size());
        std::memcpy(p, AValue.data(), AValue.size());
        CloseTag(p + AValue.size(), ATag);
    }
    void EndLine() {
        char *p = Grow(2);
        p[0] = '\r';
        p[1] = '\n';
        FLength += 2;
    }

    std::string_view Bytes() const { return {FBuffer.get(), FLength}; }
    // Forgets the text written so far (once it is out), keeping the room.
    void Clear() { FLength = 0; }

private:
    // Room for AExtra more characters at the end; the caller writes there and moves FLength.
    char *Grow(size_t AExtra) {
        if (FLength + AExtra > FCapacity)
            Reallocate(FLength + AExtra);
        return FBuffer.get() + FLength;
    }
    void Reallocate(size_t ANeeded);
    char *OpenTag(std::string_view ATag, size_t AValueRoom) {
        char *p = Grow(2 * ATag.size() + 5 + AValueRoom);
        *p++ = '<';
        std::memcpy(p, ATag.data(), ATag.size());
        p += ATag.size();
        *p++ = '>';
        return p;
    }
    void CloseTag(char *AAt, std::string_view ATag) {
        *AAt++ = '<';
        *AAt++ = '/';
        std::memcpy(AAt, ATag.data(), ATag.size());
        AAt += ATag.size();
        *AAt++ = '>';
        FLength = size_t(AAt - FBuffer.get());
    }
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacity = 0, FLength = 0;
};

// Whether a file name (without folder, as an exercise stores it) is taken: an exercise's
// heartfile or heartfile2, or for an import any file that is there. Without one no name
// counts as taken.
using THeartFileTaken = std::function<bool(const QString &AName)>;

// Saves ABytes as AFileName, written beside it and renamed over it, so no half-written file
// is ever seen. A file already there that holds the same bytes is left as it is and used.
// When ATaken claims the name of a file there that holds something else, the recording goes
// to the first free "<name>_2.gf3", "<name>_3.gf3"... instead, since a conversion never
// replaces another exercise's recording; a name ATaken does not claim is replaced. AFileName
// becomes the path used. AWhy: why it was not saved, in the system's words.
bool SaveHeartDataFile(QString &AFileName, std::string_view ABytes, const THeartFileTaken &ATaken = {},
                       QString *AWhy = nullptr);
// The same for a text too large to hold at once: AWrite writes it to the device in pieces
// and says whether all of it went out.
bool SaveHeartDataFile(QString &AFileName, const std::function<bool(QIODevice &AOut)> &AWrite,
                       const THeartFileTaken &ATaken = {}, QString *AWhy = nullptr);
// Moves the finished file AFrom to AFileName by the same rules; AFrom is gone after a
// success and stays after a failure, with AWhy as above.
bool MoveHeartFile(const QString &AFrom, QString &AFileName, const THeartFileTaken &ATaken = {}, QString *AWhy = nullptr);
// Removes the "<name>.<pid>.tmp" files of AFolder whose writing process no longer runs (a
// write cut short by a kill); a running process's file is left. SaveHeartDataFile does it
// once per folder and run before its first write there.
void RemoveStaleHeartTemporaries(const QString &AFolder);
