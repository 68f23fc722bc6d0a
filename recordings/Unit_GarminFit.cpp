#include "recordings/Unit_GarminFit.h"

#include "foundation/HVConstants.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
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
    ftSessionStart, ftSessionSport, ftSessionDuration, ftSessionDistance, ftSessionCalories,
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

class TFitDecoder {
public:
    TFitDecoder(QByteArrayView ABytes, TFitActivity &AActivity, QStringList *ALog)
        : FData(reinterpret_cast<const uint8_t *>(ABytes.data())), FSize(size_t(ABytes.size())),
          FActivity(AActivity), FLog(ALog) {}

    bool Decode() {
        FActivity = TFitActivity{};
        FActivity.Records.reserve(FSize / 40);
        size_t pos = 0;
        for (bool first = true;; first = false) {
            if (!first && !NextFileFollows(pos))
                break;
            if (!File(pos, pos))
                return false;
        }
        if (FActivity.StartTime() == FitAbsent)
            return Fail(QStringLiteral("The file holds no session and no record with a time."));
        return true;
    }

    QString Error;

private:
    bool Fail(const QString &AReason) {
        Error = AReason;
        if (FLog)
            *FLog << QStringLiteral("Error: ") + AReason;
        return false;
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
        const size_t start = APos + FData[APos];
        const uint64_t end = uint64_t(start) + Load32(FData + APos + 4, false);
        if (end > FSize)
            return Fail(QStringLiteral("The file ends before its data does (%1 of %2 bytes).").arg(FSize).arg(end));
        FLocal = {};
        size_t pos = start;
        while (pos < end)
            if (!Message(pos, size_t(end)))
                return false;
        ANext = size_t(end) + 2;
        return true;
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
            if (!FActivity.HasSession) {
                FActivity.HasSession = true;
                FActivity.Session.Timestamp = time;
                Session(m, d);
            }
            break;
        case MsgLap:
            Lap(m, d);
            break;
        case MsgRecord:
            Record(m, d, time == FitAbsent ? FLastTimestamp : time);
            break;
        }
        return true;
    }

    void Session(const TLocalMessage &AMessage, const uint8_t *AData) {
        TSessionData &s = FActivity.Session;
        for (const TFieldSlot &f : AMessage.Slots) {
            double v = 0;
            if (!DecodeFitField(AData + f.Offset, f.Field.FieldLength, f.Field.FieldType, AMessage.BigEndian, v))
                continue;
            switch (f.Target) {
            case ftSessionStart:
                if (IsFitTime(v))
                    s.StartTime = qint64(v);
                break;
            case ftSessionSport: s.Sport = FitSportName(QString::number(Whole(v))); break;
            case ftSessionDuration: StoreWhole(s.Duration, v / 1000); break;
            case ftSessionDistance: StoreWhole(s.Distance, v / 100); break;
            case ftSessionCalories: StoreWhole(s.Calories, v); break;
            default: break;
            }
        }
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
    std::array<TLocalMessage, 16> FLocal;
    qint64 FLastTimestamp = FitAbsent;
};

// The local time at a FIT instant, as the diary places exercises.
TDateTime FitTimeToLocalDateTime(qint64 ASeconds) {
    return QDateTimeToDateTime(
        QDateTime::fromSecsSinceEpoch(ASeconds + FitEpochUnixSeconds, Qt::UTC).toLocalTime());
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
    qint64 firstRecord = FitAbsent;
    for (const TRecordData &r : Records)
        if (r.Time != FitAbsent) {
            firstRecord = r.Time;
            break;
        }
    // A recording that began before its session (a warm-up ahead of a multisport race)
    // starts with its first record, so that no sample is counted back from the start.
    if (Session.StartTime != FitAbsent)
        return firstRecord == FitAbsent ? Session.StartTime : std::min(Session.StartTime, firstRecord);
    return firstRecord != FitAbsent ? firstRecord : Session.Timestamp;
}

bool DecodeFitData(QByteArrayView ABytes, TFitActivity &AActivity, QString *AError, QStringList *ALog) {
    TFitDecoder decoder(ABytes, AActivity, ALog);
    const bool ok = decoder.Decode();
    if (!ok && AError)
        *AError = decoder.Error;
    return ok;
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

void WriteFitHeartData(const TFitActivity &AActivity, THeartDataWriter &AWriter) {
    const qint64 start = AActivity.StartTime();
    const TSessionData &s = AActivity.Session;
    AWriter.Session(FitTimeToLocalDateTime(start), s.Sport, s.Duration, s.Distance, s.Calories, s.Comment);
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
    for (const TRecordData &r : AActivity.Records) {
        // Differences of UTC times: a change of daylight saving time moves no sample.
        AWriter.Integer("time", r.Time == FitAbsent ? 0 : std::llabs(r.Time - start));
        whole("hr", r.HeartRate);
        whole("alt", r.Altitude);
        whole("spd", r.Speed);
        whole("cad", r.Cadence);
        position("lat", r.Latitude);
        position("lon", r.Longitude);
        whole("pow", r.Power);
        AWriter.EndLine();
    }
}

bool ConvertFitFile(const QString &AFileName, const QString &ADestFolder, QString &AGF3FileName,
                    const THeartFileTaken &ATaken) {
    const QString target = IncludeTrailingPathDelimiter(ADestFolder) +
                           ChangeFileExt(ExtractFileName(AFileName), QStringLiteral(".gf3"));
    QStringList log;
    QFile file(AFileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        log << QStringLiteral("Error: The file %1 cannot be read.").arg(AFileName);
    } else {
        TFitActivity activity;
        if (DecodeFitData(bytes, activity)) {
            THeartDataWriter writer(activity.Records.size() * 150 + activity.Laps.size() * 160 + 512);
            WriteFitHeartData(activity, writer);
            QString written = target;
            if (SaveHeartDataFile(written, writer.Bytes(), ATaken)) {
                AGF3FileName = written;
                return true;
            }
            log << QStringLiteral("Error: The converted file %1 cannot be written.").arg(written);
        }
        // The log is kept only for a file that fails, so it is made by decoding once more.
        QStringList decodeLog;
        DecodeFitData(bytes, activity, nullptr, &decodeLog);
        log = decodeLog + log;
    }
    WriteTextLines(target + QStringLiteral(".err"), log);
    MessageDlg(UnsupportedFileMessage, mtError, mbOK);
    return false;
}

// ---- names and times ----------------------------------------------------------------------------------

TDateTime FitTimeToDateTime(qint64 ASeconds) { return EncodeDate(1989, 12, 31) + double(ASeconds) / SecsPerDay; }

TDateTime FitTimeToDateTime(const QString &AText) { return FitTimeToDateTime(AText.toLongLong()); }

QString FitSportName(const QString &AText) {
    static const char *const names[] = {"Generic", "Running", "Cycling", "Transition", "FitnessEquipment",
                                        "Swimming", "Basketball", "Soccer", "Tennis", "AmericanFootball",
                                        "Training", "CrossCountrySkiing", "AlpineSkiing", "Snowboarding",
                                        "Rowing"};
    bool ok = false;
    const int value = AText.toInt(&ok);
    return ok && value >= 0 && value < int(std::size(names)) ? QString::fromLatin1(names[value])
                                                             : QStringLiteral("Unknown");
}
