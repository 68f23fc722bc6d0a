#include "recordings/Unit_GarminFit.h"

#include "foundation/HVConstants.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVUtilities_Converters.h"

#include "foundation/Form_Info.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Seconds from the Unix epoch to the FIT epoch, 1989-12-31 00:00:00 UTC.
constexpr qint64 FitEpochUnixSeconds = 631065600;

constexpr uint16_t MsgSession = 18, MsgLap = 19, MsgRecord = 20;

// The fields kept, by message.
enum TFitTarget : uint8_t {
    ftNone,
    ftSessionStart, ftSessionSport, ftSessionElapsed, ftSessionDuration, ftSessionDistance, ftSessionCalories,
    ftLapTime, ftLapDistance, ftLapCalories, ftLapSpeed, ftLapHeartRate, ftLapMaxHeartRate, ftLapCadence,
    ftLapMaxCadence,
    ftRecordHeartRate, ftRecordAltitude, ftRecordEnhancedAltitude, ftRecordSpeed, ftRecordEnhancedSpeed,
    ftRecordCadence, ftRecordLatitude, ftRecordLongitude, ftRecordPower,
};

TFitTarget TargetOf(uint16_t AGlobal, int AField) {
    switch (AGlobal) {
    case MsgSession:
        switch (AField) {
        case 2: return ftSessionStart;
        case 5: return ftSessionSport;
        case 7: return ftSessionElapsed;
        case 8: return ftSessionDuration;
        case 9: return ftSessionDistance;
        case 11: return ftSessionCalories;
        }
        break;
    case MsgLap:
        switch (AField) {
        case 8: return ftLapTime;
        case 9: return ftLapDistance;
        case 11: return ftLapCalories;
        case 14: return ftLapSpeed;
        case 15: return ftLapHeartRate;
        case 16: return ftLapMaxHeartRate;
        case 17: return ftLapCadence;
        case 18: return ftLapMaxCadence;
        }
        break;
    case MsgRecord:
        switch (AField) {
        case 0: return ftRecordLatitude;
        case 1: return ftRecordLongitude;
        case 2: return ftRecordAltitude;
        case 3: return ftRecordHeartRate;
        case 4: return ftRecordCadence;
        case 6: return ftRecordSpeed;
        case 7: return ftRecordPower;
        case 73: return ftRecordEnhancedSpeed;
        case 78: return ftRecordEnhancedAltitude;
        }
        break;
    }
    return ftNone;
}

// A field the decoder keeps: its definition, where it lies in the message and what it fills.
struct TFieldSlot {
    TFieldDefinition Field;
    uint32_t Offset;
    TFitTarget Target;
};

// What a local message type is defined as in the current FIT file.
struct TLocalMessage {
    bool Defined = false;
    bool BigEndian = false;
    uint16_t Global = 0;
    uint32_t Size = 0;
    int TimestampOffset = -1;   // field 253, which every message may carry
    TFieldDefinition Timestamp;
    std::vector<TFieldSlot> Slots;
};

uint16_t Load16(const uint8_t *p, bool ABig) {
    return ABig ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}
uint32_t Load32(const uint8_t *p, bool ABig) {
    return ABig ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint64_t Load64(const uint8_t *p, bool ABig) {
    const uint64_t first = Load32(p, ABig), second = Load32(p + 4, ABig);
    return ABig ? first << 32 | second : second << 32 | first;
}

constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// A whole value the diary can hold (32 bits), rounded half to even (rint in the default
// rounding mode, cheaper than the general Round on every sample); anything larger counts as
// not carried.
qint64 Whole(double AValue) {
    const double value = std::rint(AValue);
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()
               ? qint64(value)
               : FitAbsent;
}
void StoreWhole(qint64 &AField, double AValue) {
    if (const qint64 value = Whole(AValue); value != FitAbsent)
        AField = value;
}
// FIT times are 32-bit seconds.
bool IsFitTime(double AValue) { return AValue >= 0 && AValue < 4294967295.0; }

// A session may end a little after its last record is written; a record later than this
// after the latest session's end is far outside it.
constexpr qint64 AfterSessionSeconds = 3600;

// The check sum's tables for eight bytes at a time: [0] for one byte, [k] for a byte followed
// by k more.
constexpr std::array<std::array<uint16_t, 256>, 8> CrcTables = [] {
    std::array<std::array<uint16_t, 256>, 8> tables{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i)
            tables[k][i] = uint16_t(tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}();

// The records decoded so far, handed over in chunks when the decoder is to keep none.
// Chunks and pieces stay small: the heap keeps them, where larger blocks would be mapped
// and unmapped for every file, each unmapping costing more than a small file's decoding.
using TRecordChunk = std::function<void(std::vector<TRecordData> &ARecords)>;
constexpr size_t RecordChunkSize = 1024;

class TFitDecoder {
public:
    // AKeepRecords false: only the first record's time is noted (a pass for the session,
    // laps and times). AChunk: called with every RecordChunkSize records and the last ones,
    // which are then cleared.
    // AChunk also means a second pass over bytes whose check sums the first one tested.
    TFitDecoder(QByteArrayView ABytes, TFitActivity &AActivity, QStringList *ALog, bool AKeepRecords = true,
                const TRecordChunk *AChunk = nullptr)
        : FData(reinterpret_cast<const uint8_t *>(ABytes.data())), FSize(size_t(ABytes.size())),
          FActivity(AActivity), FLog(ALog), FKeepRecords(AKeepRecords), FChunk(AChunk) {}

    bool Decode() {
        FActivity = TFitActivity{};
        if (FKeepRecords)
            FActivity.Records.reserve(FChunk ? RecordChunkSize : FSize / 40);
        if (!FChunk)
            FActivity.RecordTimes.reserve(FSize / 40);
        size_t pos = 0;
        for (bool first = true;; first = false) {
            if (!first && !NextFileFollows(pos))
                break;
            if (!File(pos, pos))
                return false;
        }
        if (FChunk && !FActivity.Records.empty()) {
            (*FChunk)(FActivity.Records);
            FActivity.Records.clear();
        }
        if (FActivity.StartTime() == FitAbsent)
            return Fail(QStringLiteral("The file holds no session and no record with a time."));
        return true;
    }

    QString Error;
    size_t RecordsSeen = 0;

private:
    bool Fail(const QString &AReason) {
        Error = AReason;
        if (FLog)
            *FLog << QStringLiteral("Error: ") + AReason;
        return false;
    }
    void Warn(const QString &AText) {
        FActivity.Warnings << AText;
        if (FLog)
            *FLog << QStringLiteral("Warning: ") + AText;
    }

    // Another FIT file follows the data and its check sum when its header says so; other
    // bytes after the data are no file and are left alone.
    bool NextFileFollows(size_t APos) const {
        return FSize - std::min(APos, FSize) >= 12 && FData[APos] >= 12 && std::memcmp(FData + APos + 8, ".FIT", 4) == 0;
    }

    // One FIT file from APos: its header, its data records, its check sum. ANext is where
    // the next one may start.
    bool File(size_t APos, size_t &ANext) {
        if (FSize - APos < 12 || FData[APos] < 12 || FData[APos] > FSize - APos)
            return Fail(QStringLiteral("The FIT header at byte %1 is cut short or damaged.").arg(APos));
        if (std::memcmp(FData + APos + 8, ".FIT", 4) != 0)
            return Fail(QStringLiteral("The file is no FIT file: its header at byte %1 lacks the \".FIT\" mark.").arg(APos));
        const size_t start = APos + FData[APos];
        const uint64_t end = uint64_t(start) + Load32(FData + APos + 4, false);
        if (end > FSize)
            return Fail(QStringLiteral("The file ends before its data does (%1 of %2 bytes).").arg(FSize).arg(end));
        if (!FChunk)
            CheckSums(APos, size_t(end));
        FLocal = {};
        size_t pos = start;
        while (pos < end)
            if (!Message(pos, size_t(end)))
                return false;
        ANext = size_t(end) + 2;
        return true;
    }

    // A damaged check sum is noted, and the file read all the same: a real file's recording
    // is worth more than its check sum.
    void CheckSums(size_t AStart, size_t AEnd) {
        if (FData[AStart] >= 14) {
            const uint16_t stored = Load16(FData + AStart + 12, false);
            if (stored != 0 && stored != FitCrc({FData + AStart, 12}))
                Warn(QStringLiteral("The check sum of the FIT header at byte %1 is wrong.").arg(AStart));
        }
        if (FSize - AEnd < 2)
            Warn(QStringLiteral("The file check sum after byte %1 is missing.").arg(AEnd));
        else if (Load16(FData + AEnd, false) != FitCrc({FData + AStart, qsizetype(AEnd - AStart)}))
            Warn(QStringLiteral("The file check sum after byte %1 is wrong.").arg(AEnd));
    }

    bool Message(size_t &APos, size_t AEnd) {
        const uint8_t header = FData[APos++];
        if (header & 0x80) {
            // Compressed timestamp: local type in bits 5-6, seconds past the last timestamp
            // in bits 0-4.
            if (FLog)
                *FLog << QStringLiteral("*** Unexpected Compressed Message ***");
            const int offset = header & 0x1F;
            qint64 time = FitAbsent;
            if (FLastTimestamp != FitAbsent) {
                time = (FLastTimestamp & ~qint64(0x1F)) + offset;
                if (offset < (FLastTimestamp & 0x1F))
                    time += 0x20;
                FLastTimestamp = time;
            }
            return Data((header >> 5) & 0x03, time, APos, AEnd);
        }
        if (header & 0x40)
            return Definition(header, APos, AEnd);
        return Data(header & 0x0F, FitAbsent, APos, AEnd);
    }

    bool Definition(uint8_t AHeader, size_t &APos, size_t AEnd) {
        const int local = AHeader & 0x0F;
        const bool developer = AHeader & 0x20;
        if (AEnd - APos < 5)
            return Fail(QStringLiteral("A definition at byte %1 is cut short.").arg(APos - 1));
        const uint8_t *d = FData + APos;
        const uint8_t reserved = d[0], architecture = d[1], count = d[4];
        TLocalMessage &m = FLocal[local];
        m = TLocalMessage{};
        m.BigEndian = architecture == 1;
        m.Global = Load16(d + 2, m.BigEndian);
        APos += 5;
        if (AEnd - APos < size_t(count) * 3)
            return Fail(QStringLiteral("A definition at byte %1 is cut short.").arg(APos - 6));
        uint32_t offset = 0;
        for (int i = 0; i < count; ++i, APos += 3) {
            const uint8_t field = FData[APos], size = FData[APos + 1], type = FData[APos + 2];
            const TFieldDefinition definition{field, size, type};
            if (field == 253 && m.TimestampOffset < 0) {
                m.TimestampOffset = int(offset);
                m.Timestamp = definition;
            } else if (const TFitTarget target = TargetOf(m.Global, field); target != ftNone) {
                m.Slots.push_back({definition, offset, target});
            }
            offset += size;
        }
        // Developer fields: stepped over by their declared sizes.
        if (developer) {
            if (AEnd - APos < 1)
                return Fail(QStringLiteral("A definition at byte %1 is cut short.").arg(APos));
            const int developerCount = FData[APos++];
            if (AEnd - APos < size_t(developerCount) * 3)
                return Fail(QStringLiteral("A definition at byte %1 is cut short.").arg(APos));
            for (int i = 0; i < developerCount; ++i, APos += 3)
                offset += FData[APos + 1];
        }
        m.Size = offset;
        m.Defined = true;
        if (FLog)
            *FLog << QStringLiteral("Definition: %1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(local)
                         .arg(int(AHeader))
                         .arg(int(reserved))
                         .arg(int(architecture))
                         .arg(int(d[2]))
                         .arg(int(d[3]))
                         .arg(int(count))
                         .arg(m.Size);
        return true;
    }

    bool Data(int ALocal, qint64 AHeaderTime, size_t &APos, size_t AEnd) {
        const TLocalMessage &m = FLocal[ALocal];
        if (!m.Defined)
            return Fail(QStringLiteral("A message at byte %1 uses local type %2, which is not defined.")
                            .arg(APos - 1)
                            .arg(ALocal));
        if (FLog)
            *FLog << QStringLiteral("Data: %1 %2").arg(ALocal).arg(m.Size);
        if (AEnd - APos < m.Size)
            return Fail(QStringLiteral("The data end in the middle of a message at byte %1.").arg(APos - 1));
        const uint8_t *d = FData + APos;
        APos += m.Size;
        qint64 time = AHeaderTime;
        double value = 0;
        if (m.TimestampOffset >= 0 &&
            DecodeFitField(d + m.TimestampOffset, m.Timestamp.FieldLength, m.Timestamp.FieldType, m.BigEndian, value) &&
            IsFitTime(value))
            time = FLastTimestamp = qint64(value);
        switch (m.Global) {
        case MsgSession:
            Session(m, d, time);
            break;
        case MsgLap:
            Lap(m, d);
            break;
        case MsgRecord:
            if (time == FitAbsent)
                time = FLastTimestamp;
            if (FActivity.FirstRecordTime == FitAbsent)
                FActivity.FirstRecordTime = time;
            // The first pass gathers every record's time for the time rule; the second reads
            // them back by the record's number.
            if (!FChunk)
                FActivity.RecordTimes.push_back(time);
            ++RecordsSeen;
            if (FKeepRecords) {
                Record(m, d, time);
                if (FChunk && FActivity.Records.size() >= RecordChunkSize) {
                    (*FChunk)(FActivity.Records);
                    FActivity.Records.clear();
                }
            }
            break;
        }
        return true;
    }

    // Every session's end counts; the values are the first session's.
    void Session(const TLocalMessage &AMessage, const uint8_t *AData, qint64 ATime) {
        const bool first = !FActivity.HasSession;
        TSessionData &s = FActivity.Session;
        if (first) {
            FActivity.HasSession = true;
            s.Timestamp = ATime;
        }
        qint64 start = FitAbsent, length = 0;
        for (const TFieldSlot &f : AMessage.Slots) {
            double v = 0;
            if (!DecodeFitField(AData + f.Offset, f.Field.FieldLength, f.Field.FieldType, AMessage.BigEndian, v))
                continue;
            switch (f.Target) {
            case ftSessionStart:
                if (IsFitTime(v))
                    start = qint64(v);
                break;
            case ftSessionElapsed:
            case ftSessionDuration:
                if (v / 1000 < 4294967295.0)
                    length = std::max(length, qint64(std::ceil(v / 1000)));
                if (first && f.Target == ftSessionDuration)
                    StoreWhole(s.Duration, v / 1000);
                break;
            default:
                if (first)
                    switch (f.Target) {
                    case ftSessionSport: s.Sport = FitSportName(QString::number(Whole(v))); break;
                    case ftSessionDistance: StoreWhole(s.Distance, v / 100); break;
                    case ftSessionCalories: StoreWhole(s.Calories, v); break;
                    default: break;
                    }
                break;
            }
        }
        if (first)
            s.StartTime = start;
        FActivity.SessionsLength += length;
        qint64 end = ATime;
        if (start != FitAbsent)
            end = std::max(end, start + length);
        if (end != FitAbsent)
            FActivity.SessionsEnd = std::max(FActivity.SessionsEnd, end);
    }

    void Lap(const TLocalMessage &AMessage, const uint8_t *AData) {
        TLapData &lap = FActivity.Laps.emplace_back();
        for (const TFieldSlot &f : AMessage.Slots) {
            double v = 0;
            if (!DecodeFitField(AData + f.Offset, f.Field.FieldLength, f.Field.FieldType, AMessage.BigEndian, v))
                continue;
            switch (f.Target) {
            case ftLapTime: StoreWhole(lap.Time, v / 1000); break;
            case ftLapDistance: lap.Distance = v / 100; break;
            case ftLapCalories: StoreWhole(lap.Calories, v); break;
            case ftLapSpeed: lap.Speed = v / 1000; break;
            case ftLapHeartRate: StoreWhole(lap.HeartRate, v); break;
            case ftLapMaxHeartRate: StoreWhole(lap.MaxHeartRate, v); break;
            case ftLapCadence: StoreWhole(lap.Cadence, v); break;
            case ftLapMaxCadence: StoreWhole(lap.MaxCadence, v); break;
            default: break;
            }
        }
    }

    void Record(const TLocalMessage &AMessage, const uint8_t *AData, qint64 ATime) {
        TRecordData &r = FActivity.Records.emplace_back();
        r.Time = ATime;
        double altitude = NAN, enhancedAltitude = NAN, speed = NAN, enhancedSpeed = NAN;
        for (const TFieldSlot &f : AMessage.Slots) {
            double v = 0;
            if (!DecodeFitField(AData + f.Offset, f.Field.FieldLength, f.Field.FieldType, AMessage.BigEndian, v))
                continue;
            switch (f.Target) {
            case ftRecordHeartRate: r.HeartRate = Whole(v); break;
            case ftRecordCadence: r.Cadence = Whole(v); break;
            case ftRecordPower: r.Power = Whole(v); break;
            case ftRecordLatitude: r.Latitude = v; break;
            case ftRecordLongitude: r.Longitude = v; break;
            case ftRecordAltitude: altitude = v; break;
            case ftRecordEnhancedAltitude: enhancedAltitude = v; break;
            case ftRecordSpeed: speed = v; break;
            case ftRecordEnhancedSpeed: enhancedSpeed = v; break;
            default: break;
            }
        }
        // The enhanced fields carry the same scale in more bits; they win where present.
        if (!std::isnan(enhancedAltitude))
            altitude = enhancedAltitude;
        if (!std::isnan(altitude))
            r.Altitude = Whole(altitude / 5 - 500);
        if (!std::isnan(enhancedSpeed))
            speed = enhancedSpeed;
        if (!std::isnan(speed))
            r.Speed = Whole(speed / 100);
    }

    const uint8_t *FData;
    size_t FSize;
    TFitActivity &FActivity;
    QStringList *FLog;
    bool FKeepRecords;
    const TRecordChunk *FChunk;
    std::array<TLocalMessage, 16> FLocal;
    qint64 FLastTimestamp = FitAbsent;
};

// The local time at a FIT instant, as the diary places exercises.
TDateTime FitTimeToLocalDateTime(qint64 ASeconds) {
    return QDateTimeToDateTime(
        QDateTime::fromSecsSinceEpoch(ASeconds + FitEpochUnixSeconds, Qt::UTC).toLocalTime());
}

// The local zone's offset at a FIT instant, minutes east of UTC.
int FitLocalOffsetMinutes(qint64 ASeconds) {
    return QDateTime::fromSecsSinceEpoch(ASeconds + FitEpochUnixSeconds, Qt::UTC).toLocalTime().offsetFromUtc() / 60;
}

} // namespace

// ---- decoding ---------------------------------------------------------------------------------------

bool DecodeFitField(const uint8_t *AData, int ASize, int ABaseType, bool ABigEndian, double &AValue) {
    static constexpr std::array<int, 17> sizes{1, 1, 1, 2, 2, 4, 4, 1, 4, 8, 1, 2, 4, 1, 8, 8, 8};
    const int type = ABaseType & 0x1F;
    if (type >= int(sizes.size()) || ASize < sizes[size_t(type)])
        return false;
    switch (type) {
    case 0:   // enum
    case 2:   // uint8
    case 13:  // byte
        AValue = AData[0];
        return AData[0] != 0xFF;
    case 1:   // sint8
        AValue = int8_t(AData[0]);
        return AData[0] != 0x7F;
    case 10:  // uint8z
        AValue = AData[0];
        return AData[0] != 0;
    case 3: { // sint16
        const uint16_t raw = Load16(AData, ABigEndian);
        AValue = int16_t(raw);
        return raw != 0x7FFF;
    }
    case 4:   // uint16
    case 11: {// uint16z
        const uint16_t raw = Load16(AData, ABigEndian);
        AValue = raw;
        return raw != (type == 4 ? 0xFFFF : 0);
    }
    case 5: { // sint32
        const uint32_t raw = Load32(AData, ABigEndian);
        AValue = int32_t(raw);
        return raw != 0x7FFFFFFF;
    }
    case 6:   // uint32
    case 12: {// uint32z
        const uint32_t raw = Load32(AData, ABigEndian);
        AValue = raw;
        return raw != (type == 6 ? 0xFFFFFFFFu : 0u);
    }
    case 8: { // float32
        const uint32_t raw = Load32(AData, ABigEndian);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        AValue = f;
        return raw != 0xFFFFFFFFu && std::isfinite(f);
    }
    case 9: { // float64
        const uint64_t raw = Load64(AData, ABigEndian);
        std::memcpy(&AValue, &raw, sizeof AValue);
        return raw != ~uint64_t(0) && std::isfinite(AValue);
    }
    case 14: {// sint64
        const uint64_t raw = Load64(AData, ABigEndian);
        AValue = double(int64_t(raw));
        return raw != 0x7FFFFFFFFFFFFFFFull;
    }
    case 15:  // uint64
    case 16: {// uint64z
        const uint64_t raw = Load64(AData, ABigEndian);
        AValue = double(raw);
        return raw != (type == 15 ? ~uint64_t(0) : 0);
    }
    default:  // strings
        return false;
    }
}

qint64 TFitActivity::StartTime() const {
    // The exercise is the session's: records before its start (a warm-up recorded ahead of
    // a multisport race) move neither the date nor the time axis.
    if (Session.StartTime != FitAbsent)
        return Session.StartTime;
    if (PlacedStart != FitAbsent)
        return PlacedStart;
    return FirstRecordTime != FitAbsent ? FirstRecordTime : Session.Timestamp;
}

static_assert(FitAbsent == TSampleTimes::Unknown, "a record without a time is one the rule places");

bool PlaceFitRecordTimes(TFitActivity &AActivity, qint64 *ADropped) {
    TSampleTimeRule rule;
    const qint64 first = AActivity.StartTime();
    if (first != FitAbsent && AActivity.SessionsEnd != FitAbsent) {
        rule.Bounded = true;
        rule.First = first;
        rule.Last = std::max(AActivity.SessionsEnd, first) + AfterSessionSeconds;
        rule.Length = AActivity.SessionsLength;
    }
    TSampleTimes times(rule);
    times.Place(AActivity.RecordTimes);
    if (ADropped)
        *ADropped = times.Dropped();
    if (times.Start() != TSampleTimes::Unknown && times.Start() != TSampleTimes::LeftOut)
        AActivity.PlacedStart = times.Start();
    return times.Kept() > 0;
}

uint16_t FitCrc(QByteArrayView ABytes, uint16_t ACrc) {
    const auto *p = reinterpret_cast<const uint8_t *>(ABytes.data());
    size_t n = size_t(ABytes.size());
    const auto &t = CrcTables;
    for (; n >= 8; n -= 8, p += 8) {
        const uint64_t v = Load64(p, false) ^ ACrc;
        ACrc = t[7][v & 0xFF] ^ t[6][(v >> 8) & 0xFF] ^ t[5][(v >> 16) & 0xFF] ^ t[4][(v >> 24) & 0xFF] ^
               t[3][(v >> 32) & 0xFF] ^ t[2][(v >> 40) & 0xFF] ^ t[1][(v >> 48) & 0xFF] ^ t[0][v >> 56];
    }
    for (; n > 0; --n, ++p)
        ACrc = uint16_t(ACrc >> 8) ^ t[0][(ACrc ^ *p) & 0xFF];
    return ACrc;
}

bool DecodeFitData(QByteArrayView ABytes, TFitActivity &AActivity, QString *AError, QStringList *ALog) {
    TFitDecoder decoder(ABytes, AActivity, ALog);
    const bool ok = decoder.Decode();
    if (!ok) {
        if (AError)
            *AError = decoder.Error;
        return false;
    }
    qint64 dropped = 0;
    const bool any = PlaceFitRecordTimes(AActivity, &dropped);
    std::vector<TRecordData> &records = AActivity.Records;
    const std::vector<qint64> &times = AActivity.RecordTimes;
    size_t kept = 0;
    for (size_t i = 0; i < records.size() && i < times.size(); ++i)
        if (times[i] != TSampleTimes::LeftOut) {
            records[kept] = records[i];
            records[kept++].Time = times[i];
        }
    records.resize(kept);
    if (ALog && dropped > 0)
        *ALog << QStringLiteral("Records outside the session left out: %1").arg(dropped);
    if (!any) {
        const QString reason = QStringLiteral("The file holds no sample.");
        if (AError)
            *AError = reason;
        if (ALog)
            *ALog << QStringLiteral("Error: ") + reason;
        return false;
    }
    return true;
}

// ---- writing -----------------------------------------------------------------------------------------

std::string_view FitDegreesText(double ASemicircles, char (&ABuffer)[48]) {
    // Semicircles are whole numbers, so degrees = s * 45 / 2^29 exactly: the decimals come
    // from integer arithmetic, a half rounded away from zero as the C library's printf does.
    if (ASemicircles == std::trunc(ASemicircles) && std::fabs(ASemicircles) <= 4294967296.0) {
        constexpr uint64_t scale = 1000000000000000ull;   // 10^15
        const auto magnitude = uint64_t(std::fabs(ASemicircles));
        const unsigned __int128 scaled = static_cast<unsigned __int128>(magnitude * 45u) * scale;
        // Below 2^33 * 45 * 10^15 / 2^29: the quotient fits 64 bits.
        uint64_t q = uint64_t(scaled >> 29);
        if ((uint64_t(scaled) & ((uint64_t(1) << 29) - 1)) >= uint64_t(1) << 28)
            ++q;
        char *p = ABuffer;
        if (ASemicircles < 0)
            *p++ = '-';
        p = std::to_chars(p, ABuffer + 24, q / scale).ptr;
        *p++ = '.';
        // Fifteen decimals as seven and eight digits, two at a time.
        const uint64_t fraction = q % scale;
        uint32_t high = uint32_t(fraction / 100000000), low = uint32_t(fraction % 100000000);
        *p = char('0' + high / 1000000);
        high %= 1000000;
        for (int i = 6; i >= 2; i -= 2, high /= 100)
            std::memcpy(p + i - 1, DigitPairs + 2 * (high % 100), 2);
        for (int i = 13; i >= 7; i -= 2, low /= 100)
            std::memcpy(p + i, DigitPairs + 2 * (low % 100), 2);
        return {ABuffer, size_t(p + 15 - ABuffer)};
    }
    const auto r = std::to_chars(ABuffer, ABuffer + sizeof ABuffer, ASemicircles * 180.0 / 2147483648.0,
                                 std::chars_format::fixed, 15);
    return {ABuffer, r.ec == std::errc() ? size_t(r.ptr - ABuffer) : 0};
}

namespace {

// The session and lap lines.
void WriteFitHead(const TFitActivity &AActivity, THeartDataWriter &AWriter) {
    const TSessionData &s = AActivity.Session;
    // The date names its zone: a ride handed over again after the computer's zone changed is
    // still known by its instant.
    AWriter.Session(FitTimeToLocalDateTime(AActivity.StartTime()), s.Sport, s.Duration, s.Distance, s.Calories,
                    s.Comment, FitLocalOffsetMinutes(AActivity.StartTime()));
    for (const TLapData &lap : AActivity.Laps) {
        AWriter.Integer("lapt", lap.Time);
        AWriter.Decimal("lapd", lap.Distance, 2);
        AWriter.Integer("lapc", lap.Calories);
        AWriter.Decimal("laps", lap.Speed, 2);
        AWriter.Integer("laph", lap.HeartRate);
        AWriter.Integer("lapm", lap.MaxHeartRate);
        AWriter.Integer("lapr", lap.Cadence);
        AWriter.Integer("lapx", lap.MaxCadence);
        AWriter.EndLine();
    }
}

// One sample line; its time in seconds from AStart.
void WriteFitSample(const TRecordData &ARecord, qint64 AStart, THeartDataWriter &AWriter) {
    const auto whole = [&](std::string_view ATag, qint64 AValue) {
        if (AValue == FitAbsent)
            AWriter.Empty(ATag);
        else
            AWriter.Integer(ATag, AValue);
    };
    const auto position = [&](std::string_view ATag, double AValue) {
        char buffer[48];
        if (std::isnan(AValue))
            AWriter.Empty(ATag);
        else
            AWriter.Raw(ATag, FitDegreesText(AValue, buffer));
    };
    // Differences of UTC times: a change of daylight saving time moves no sample.
    AWriter.Integer("time", ARecord.Time == FitAbsent ? 0 : std::llabs(ARecord.Time - AStart));
    whole("hr", ARecord.HeartRate);
    whole("alt", ARecord.Altitude);
    whole("spd", ARecord.Speed);
    whole("cad", ARecord.Cadence);
    position("lat", ARecord.Latitude);
    position("lon", ARecord.Longitude);
    whole("pow", ARecord.Power);
    AWriter.EndLine();
}

// The progress of a conversion that runs for more than a second, by the bytes decoded.
class TFitProgress {
public:
    explicit TFitProgress(const QString &AFileName, qint64 ABytes) : FName(AFileName), FBytes(ABytes) {
        FClock.start();
    }
    ~TFitProgress() {
        if (FShown)
            EndInfoProgress();
    }
    // AFraction of the work done, from 0 to 1000.
    void Step(int AFraction) {
        // Only where windows can be shown (not in a tool without them).
        if (!FShown && FClock.elapsed() > 1000 && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            FShown = true;
            StartInfoProgress(QStringLiteral("Garmin FIT"),
                              QStringLiteral("Converting %1 (%2 MB)...")
                                  .arg(ExtractFileName(FName))
                                  .arg(FBytes / 1048576.0, 0, 'f', 1),
                              1000);
        }
        if (FShown && AFraction != FLast) {
            SetInfoProgress(FLast = AFraction);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

private:
    QString FName;
    qint64 FBytes;
    QElapsedTimer FClock;
    bool FShown = false;
    int FLast = -1;
};

// Decodes ABytes twice: once for the session, laps and times, then for the samples, whose
// lines go out to AOut in pieces as they are decoded.
bool StreamFitHeartData(QByteArrayView ABytes, const TFitActivity &AActivity, size_t ARecords, QIODevice &AOut,
                        TFitProgress &AProgress) {
    constexpr size_t pieceSize = 64 * 1024;
    THeartDataWriter writer(pieceSize + 4096);
    WriteFitHead(AActivity, writer);
    const std::vector<qint64> &times = AActivity.RecordTimes;
    const qint64 start = AActivity.StartTime();
    const qint64 total = qint64(std::max<size_t>(1, ARecords));
    qint64 done = 0;
    size_t record = 0;
    bool written = true;
    const TRecordChunk chunk = [&](std::vector<TRecordData> &ARecords) {
        for (TRecordData &r : ARecords) {
            // The same bytes give the same records in the same order as in the first pass.
            const qint64 time = record < times.size() ? times[record] : TSampleTimes::LeftOut;
            ++record;
            if (time == TSampleTimes::LeftOut)
                continue;
            r.Time = time;
            WriteFitSample(r, start, writer);
        }
        if (writer.Bytes().size() >= pieceSize) {
            written = written && AOut.write(writer.Bytes().data(), qint64(writer.Bytes().size())) ==
                                     qint64(writer.Bytes().size());
            writer.Clear();
        }
        done += qint64(ARecords.size());
        AProgress.Step(int(std::min<qint64>(1000, done * 1000 / total)));
    };
    TFitActivity samples;
    TFitDecoder decoder(ABytes, samples, nullptr, true, &chunk);
    if (!decoder.Decode())
        return false;
    return written && AOut.write(writer.Bytes().data(), qint64(writer.Bytes().size())) == qint64(writer.Bytes().size());
}

// Writes the log of a file that failed as APath ("<name>.gf3.err"), or, when a file of that
// name is there (the log of another exercise's recording), under the first free name with
// ".2.err", ".3.err"... in place of ".err". Never over a file that is there. The path
// written, or empty when none could be.
QString WriteNewFitLog(const QString &APath, const QStringList &ALines) {
    QByteArray text;
    for (const QString &line : ALines)
        text += line.toUtf8() + "\r\n";
    const QString stem = APath.endsWith(QLatin1String(".err")) ? APath.chopped(4) : APath;
    for (int n = 1; n < 1000; ++n) {
        const QString path = n == 1 ? APath : stem + QStringLiteral(".%1.err").arg(n);
        QFile file(path);
        // Opened only when no file of the name is there, at the moment of opening.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return QString();
        }
        if (file.write(text) != text.size() || !file.flush()) {
            file.close();
            file.remove();
            return QString();
        }
        return path;
    }
    return QString();
}

} // namespace

void WriteFitHeartData(const TFitActivity &AActivity, THeartDataWriter &AWriter) {
    WriteFitHead(AActivity, AWriter);
    const qint64 start = AActivity.StartTime();
    for (const TRecordData &r : AActivity.Records)
        WriteFitSample(r, start, AWriter);
}

QString FitConvertedName(const QString &AFileName, const QString &ADestFolder) {
    return IncludeTrailingPathDelimiter(ADestFolder) + ChangeFileExt(ExtractFileName(AFileName), QStringLiteral(".gf3"));
}

bool ConvertFitFile(const QString &AFileName, const QString &ADestFolder, QString &AGF3FileName,
                    const THeartFileTaken &ATaken, QString *ALogFileName) {
    if (ALogFileName)
        ALogFileName->clear();
    const QString target = FitConvertedName(AFileName, ADestFolder);
    QStringList log;
    QFile file(AFileName);
    // A large file is mapped rather than read: its pages are the file's own and cost no copy.
    // A small one is read, since unmapping costs more than reading it.
    constexpr qint64 mapFrom = 16 * 1024 * 1024;
    QByteArray bytes;
    QByteArrayView view;
    const bool readable = file.open(QIODevice::ReadOnly);
    if (readable && file.size() > 0) {
        if (const uchar *mapped = file.size() >= mapFrom ? file.map(0, file.size()) : nullptr) {
            view = QByteArrayView(mapped, file.size());
        } else {
            bytes = file.readAll();
            view = bytes;
        }
    }
    if (!readable || file.error() != QFileDevice::NoError) {
        log << QStringLiteral("Error: The file %1 cannot be read.").arg(AFileName);
    } else {
        TFitActivity activity;
        TFitProgress progress(AFileName, view.size());
        // The first pass keeps no samples; it gathers their times for the time rule and
        // counts them for the progress.
        TFitDecoder summary(view, activity, nullptr, false);
        if (summary.Decode() && PlaceFitRecordTimes(activity)) {
            const size_t count = summary.RecordsSeen;
            QString written = target, why;
            bool decoded = true;
            const bool saved = SaveHeartDataFile(
                written,
                [&](QIODevice &AOut) { return decoded = StreamFitHeartData(view, activity, count, AOut, progress); },
                ATaken, &why);
            if (saved) {
                AGF3FileName = written;
                if (!activity.Warnings.isEmpty()) {
                    QStringList warnings;
                    for (const QString &warning : std::as_const(activity.Warnings))
                        warnings << QStringLiteral("Warning: ") + warning;
                    // The log of the recording just written, beside it.
                    if (WriteTextLines(written + QStringLiteral(".err"), warnings) && ALogFileName)
                        *ALogFileName = written + QStringLiteral(".err");
                }
                return true;
            }
            // A file that cannot be written (a full disk) is no fault of the file.
            if (!why.isEmpty()) {
                ShowRecordingNotWritten(AFileName, written, why);
                return false;
            }
            if (decoded)
                log << QStringLiteral("Error: The converted file %1 cannot be written.").arg(written);
        }
        // The log is kept only for a file that fails, so it is made by decoding once more.
        QStringList decodeLog;
        DecodeFitData(view, activity, nullptr, &decodeLog);
        log = decodeLog + log;
    }
    const QString written = WriteNewFitLog(target + QStringLiteral(".err"), log);
    if (ALogFileName)
        *ALogFileName = written;
    MessageDlg(UnsupportedFileMessage, mtError, mbOK);
    return false;
}

// ---- names and times ----------------------------------------------------------------------------------

TDateTime FitTimeToDateTime(qint64 ASeconds) { return EncodeDate(1989, 12, 31) + double(ASeconds) / SecsPerDay; }

TDateTime FitTimeToDateTime(const QString &AText) { return FitTimeToDateTime(AText.toLongLong()); }

QString FitSportName(const QString &AText) {
    // The FIT profile's sport numbers; the gaps are numbers it does not name.
    static const char *const names[] = {
        "Generic", "Running", "Cycling", "Transition", "FitnessEquipment", "Swimming", "Basketball", "Soccer",
        "Tennis", "AmericanFootball", "Training", "Walking", "CrossCountrySkiing", "AlpineSkiing", "Snowboarding",
        "Rowing", "Mountaineering", "Hiking", "Multisport", "Paddling", "Flying", "EBiking", "Motorcycling",
        "Boating", "Driving", "Golf", "HangGliding", "HorsebackRiding", "Hunting", "Fishing", "InlineSkating",
        "RockClimbing", "Sailing", "IceSkating", "SkyDiving", "Snowshoeing", "Snowmobiling",
        "StandUpPaddleboarding", "Surfing", "Wakeboarding", "WaterSkiing", "Kayaking", "Rafting", "Windsurfing",
        "Kitesurfing", "Tactical", "Jumpmaster", "Boxing", "FloorClimbing", "Baseball", nullptr, nullptr, nullptr,
        "Diving", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "HIIT", nullptr, "Racket",
        "WheelchairPushWalk", "WheelchairPushRun", "Meditation", nullptr, "DiscGolf", nullptr, "Cricket", "Rugby",
        "Hockey", "Lacrosse", "Volleyball", "WaterTubing", "Wakesurfing", nullptr, nullptr, "MixedMartialArts",
        nullptr, "Snorkeling", "Dance", "JumpRope"};
    bool ok = false;
    const int value = AText.toInt(&ok);
    return ok && value >= 0 && value < int(std::size(names)) && names[value] ? QString::fromLatin1(names[value])
                                                                            : QStringLiteral("Unknown");
}
