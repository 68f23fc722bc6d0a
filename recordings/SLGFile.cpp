/*
 * Reads session records from binary bytes and converts session samples to and from comma-separated
 * text. ParseSLGSessions moves TByteReader, a little-endian cursor that checks the bytes left,
 * through a fixed header and then one record per session. SLGSessionDescription and SL2Text format
 * a session once it is parsed. ParseSL2Lines reads the "Minutes, Pulse, Altitude" text that
 * SL2Text writes, or any comma table, back into titles and rows.
 */
#include "recordings/SLGFile.h"

#include "recordings/HVUtilities_Rows.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// A cursor over the bytes that never reads past them.
class TByteReader {
public:
    explicit TByteReader(const QByteArray &ABytes) : FBytes(ABytes) {}
    // Each read compares the count with the bytes left before moving, so a read that fails for
    // lack of bytes leaves the cursor where it was.
    bool Skip(qsizetype ACount) {
        if (ACount < 0 || FBytes.size() - FAt < ACount)
            return false;
        FAt += ACount;
        return true;
    }
    bool U8(int &AValue) {
        if (FBytes.size() - FAt < 1)
            return false;
        AValue = quint8(FBytes[FAt++]);
        return true;
    }
    bool U16(int &AValue) {
        if (FBytes.size() - FAt < 2)
            return false;
        AValue = qFromLittleEndian<quint16>(FBytes.constData() + FAt);
        FAt += 2;
        return true;
    }
    bool S16(int &AValue) {
        if (FBytes.size() - FAt < 2)
            return false;
        AValue = qFromLittleEndian<qint16>(FBytes.constData() + FAt);
        FAt += 2;
        return true;
    }
    // The cursor moves on even when the value is infinite or NaN, so a false here is not at the
    // same place as before the call.
    bool F64(double &AValue) {
        if (FBytes.size() - FAt < 8)
            return false;
        const quint64 bits = qFromLittleEndian<quint64>(FBytes.constData() + FAt);
        std::memcpy(&AValue, &bits, sizeof AValue);
        FAt += 8;
        return std::isfinite(AValue);
    }
    // Reads AUnits UTF-16 code units of two little-endian bytes each; an AUnits of 0 gives an
    // empty string.
    bool Text(int AUnits, QString &AText) {
        if (FBytes.size() - FAt < qsizetype(AUnits) * 2)
            return false;
        AText.resize(AUnits);
        for (int i = 0; i < AUnits; ++i)
            AText[i] = QChar(qFromLittleEndian<quint16>(FBytes.constData() + FAt + 2 * i));
        FAt += qsizetype(AUnits) * 2;
        return true;
    }

private:
    // A reference, so the byte array must outlive the reader.
    const QByteArray &FBytes;
    qsizetype FAt = 0;
};

// 1 January 1900 and 31 December 9999 as day numbers.
constexpr double FirstDay = 2.0, LastDay = 2958465.0;

} // namespace

bool ParseSLGSessions(const QByteArray &ABytes, std::vector<TSLGSession> &ASessions, int AStopAt) {
    ASessions.clear();
    TByteReader r(ABytes);
    int count = 0;
    if (!r.Skip(6) || !r.U16(count) || !r.Skip(4))
        return false;
    // AStopAt is the 0-based index of the last session read, so 0 reads only the first; a negative
    // value reads all count sessions.
    for (int s = 0; s < count && (AStopAt < 0 || s <= AStopAt); ++s) {
        TSLGSession session;
        int nameLength = 0, samples = 0;
        // The fields are read in this fixed order. A short record or a non-finite double ends the
        // whole parse with false, and sessions already pushed stay in ASessions.
        if (!r.Skip(11) || !r.F64(session.Start) || !r.F64(session.Duration) || !r.F64(session.Distance) ||
            !r.Skip(4) || !r.F64(session.AverageSpeed) || !r.F64(session.MaximumSpeed) || !r.Skip(2) ||
            !r.U8(session.AverageHeartRate) || !r.U8(session.MaximumHeartRate) || !r.Skip(16) ||
            !r.U16(nameLength) || !r.Text(nameLength, session.Name) || !r.Skip(8) || !r.U8(session.Interval) ||
            !r.Skip(8) || !r.U16(samples))
            return false;
        if (session.Start < FirstDay || session.Start >= LastDay + 1 || session.Duration < 0 ||
            session.Duration >= LastDay || !IsDeviceValue(session.Distance) || !IsDeviceValue(session.AverageSpeed) ||
            !IsDeviceValue(session.MaximumSpeed))
            return false;
        // Each sample takes 6 bytes: a signed altitude, 2 skipped bytes, the heart rate and 1
        // skipped byte. samples is at most 65535.
        session.Samples.resize(size_t(samples));
        for (TSLGSample &sample : session.Samples)
            if (!r.S16(sample.Altitude) || !r.Skip(2) || !r.U8(sample.HeartRate) || !r.Skip(1))
                return false;
        ASessions.push_back(std::move(session));
    }
    return true;
}

QString SLGSessionDescription(const TSLGSession &ASession) {
    // RoundTo with -1 keeps one decimal of the distance.
    return QStringLiteral("On ") + DateToStr(ASession.Start) + QStringLiteral(" at ") + TimeToStr(ASession.Start) +
           QStringLiteral("  ") + FloatToStr(RoundTo(ASession.Distance, -1)) + QStringLiteral(" km took ") +
           FormatDateTime(QStringLiteral("hh:nn:ss"), ASession.Duration) + QStringLiteral("  ") + ASession.Name;
}

QByteArray SL2Text(const TSLGSession &ASession) {
    QByteArray text = "Minutes, Pulse, Altitude\r\n";
    for (size_t k = 0; k < ASession.Samples.size(); ++k) {
        const TSLGSample &s = ASession.Samples[k];
        // The minutes value is the end of sample k. With an Interval of 5 seconds, sample 0 gives
        // 5/60 = 0.0833, printed 0.08, and sample 11 gives 1.00.
        text += FormatDot(QStringLiteral("%3.2f, %d, %d"),
                          {double(k + 1) * ASession.Interval / 60.0, s.HeartRate, s.Altitude})
                    .toLatin1();
        text += "\r\n";
    }
    return text;
}

bool ParseSL2Lines(const QStringList &ALines, QStringList &ATitles, T2DArray &ARows) {
    ATitles.clear();
    ARows.clear();
    if (ALines.isEmpty())
        return false;
    for (const QString &title : ALines[0].split(QLatin1Char(',')))
        ATitles << title.trimmed();
    for (qsizetype i = 1; i < ALines.size(); ++i) {
        if (ALines[i].trimmed().isEmpty())
            continue;
        const QStringList values = ALines[i].split(QLatin1Char(','));
        // A short line or any value that does not convert fails the whole parse rather than
        // counting as 0. Values beyond the titles are ignored, and rows read before the failure
        // stay in ARows.
        if (values.size() < ATitles.size())
            return false;
        std::vector<double> row;
        row.reserve(size_t(ATitles.size()));
        for (qsizetype k = 0; k < ATitles.size(); ++k) {
            bool ok = false;
            const double v = values[k].trimmed().toDouble(&ok);
            if (!ok || !IsDeviceValue(v))
                return false;
            row.push_back(v);
        }
        ARows.push_back(std::move(row));
    }
    return true;
}
