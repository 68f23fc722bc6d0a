/*
 * Reads the raw heart-rate file into a TCardioFile and provides its four-term smoothing.
 * ParseCardioLines resets the record and takes the interval, the layout and the start time from
 * the header lines. It then sends each sample line through one lambda, either to the heart-only
 * path or to MultiSample. MultiSample appends to every vector and carries the running distance, so
 * samples must come in file order. The heart-only layout ends with zero-filled companion vectors
 * as long as Heart.
 */
#include "recordings/CardioFile.h"

#include "recordings/HVUtilities_Rows.h"

#include <QFile>
#include <cmath>

namespace {

// Also fails on values that IsDeviceValue rejects; AValue is written even then.
bool Number(const QString &AText, double &AValue) {
    bool ok = false;
    AValue = AText.trimmed().toDouble(&ok);
    return ok && IsDeviceValue(AValue);
}

// Three two-digit numbers at characters 1-2, 4-5 and 7-8 as a time of day.
bool ClockOf(const QString &AText, TDateTime &ATime) {
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const QString part = AText.mid(i * 3, 2);
        bool ok = part.size() == 2;
        v[i] = part.toInt(&ok);
        if (!ok)
            return false;
    }
    return TryEncodeTime(v[0], v[1], v[2], 0, ATime);
}

// A negative start, or a stretch cut short by the end of the text, fails, so no partial number is
// read.
bool DigitsAt(const QString &AText, qsizetype AAt, int ALength, int &AValue) {
    if (AAt < 0)
        return false;
    const QString part = AText.mid(AAt, ALength);
    if (part.size() != ALength)
        return false;
    for (QChar c : part)
        if (!c.isDigit())
            return false;
    AValue = part.toInt();
    return true;
}

// One multi-value sample line; ALast swaps power and speed as the last line holds them.
bool MultiSample(const QString &ALine, bool ALast, TCardioFile &AFile) {
    const QStringList f = ALine.split(QLatin1Char(' '));
    if (f.size() < 7)
        return false;
    double heart = 0, speed = 0, power = 0, cadence = 0, altitude = 0;
    // The altitude is the rest of the line from the seventh field on, joined again with blanks, so
    // it converts only when nothing follows it.
    const QString altitudeText = f.mid(6).join(QLatin1Char(' '));
    if (!Number(f[0], heart) || !Number(f[ALast ? 3 : 2], speed) || !Number(f[ALast ? 2 : 3], power) ||
        !Number(f[4], cadence) || !Number(altitudeText, altitude))
        return false;
    AFile.HeartRead.push_back(heart);
    AFile.Speed.push_back(speed / 10);
    AFile.Power.push_back(power);
    AFile.Cadence.push_back(cadence);
    AFile.Altitude.push_back(altitude);
    // Summed in the file's own units and divided once, so whole tenths add up exactly.
    AFile.SpeedSum += AFile.Interval * speed;
    // With interval 5 and speed text 250, SpeedSum grows by 1250 and the distance by 1250 / 36000,
    // about 0.035.
    AFile.SessionDistance = AFile.SpeedSum / 36000;
    AFile.Distance.push_back(AFile.SessionDistance);
    return true;
}

} // namespace

TDateTime CardioDateFromName(const QString &AFileName) {
    const QString name = ExtractFileName(AFileName);
    int y = 0, m = 0, d = 0;
    TDateTime date = 0;
    if (DigitsAt(name, 1, 2, y) && DigitsAt(name, 3, 2, m) && DigitsAt(name, 5, 2, d) &&
        TryEncodeDate(y < 80 ? 2000 + y : 1900 + y, m, d, date))
        return date;
    // Otherwise year, month and day start at 0-based p-11, p-6 and p-3. With yyyy-mm-dd and a
    // blank at index 10, p is 11, giving 0, 5 and 8; without a blank every position clamps to 0.
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    const qsizetype p = blank < 0 ? 0 : blank + 1;   // counted from 1
    const auto from = [](qsizetype APosition) { return std::max<qsizetype>(APosition, 1) - 1; };
    if (DigitsAt(name, from(p - 10), 4, y) && DigitsAt(name, from(p - 5), 2, m) && DigitsAt(name, from(p - 2), 2, d) &&
        TryEncodeDate(y, m, d, date))
        return date;
    return Date();
}

bool ParseCardioLines(const QStringList &ALines, const QString &AFileName, TCardioFile &AFile) {
    AFile = TCardioFile();
    if (ALines.size() < 11)
        return false;
    bool ok = false;
    AFile.Interval = ALines[1].trimmed().toInt(&ok);
    if (!ok)
        return false;
    AFile.MultiValue = ALines[2].trimmed() != QLatin1String("0");
    TDateTime time = 0;
    AFile.Start = CardioDateFromName(AFileName) + (ClockOf(ALines[8], time) ? time : TimeOf(Now()));

    const auto sample = [&](const QString &ALine, bool ALast) {
        if (AFile.MultiValue)
            return MultiSample(ALine, ALast, AFile);
        double v = 0;
        if (!Number(ALine, v))
            return false;
        AFile.HeartRead.push_back(v);
        return true;
    };
    if (!AFile.MultiValue && !sample(ALines[7], false))
        return false;
    qsizetype i = 10;
    for (; i < ALines.size() && ALines[i].trimmed() != QLatin1String("254"); ++i)
        if (!sample(ALines[i], false))
            return false;
    // The list must end with "254" and the last sample; the duration may be missing.
    if (i + 1 >= ALines.size() || !sample(ALines[i + 1], true))
        return false;
    if (i + 2 < ALines.size() && !ClockOf(ALines[i + 2], AFile.Duration))
        AFile.Duration = 0;

    AFile.Heart = AFile.HeartRead;
    // A reading of 220 or more with a neighbour on each side becomes their mean. The left
    // neighbour may already have been replaced, and the first and last values are never changed.
    for (size_t k = 2; k < AFile.Heart.size(); ++k)
        if (AFile.Heart[k - 1] >= 220)
            AFile.Heart[k - 1] = (AFile.Heart[k - 2] + AFile.Heart[k]) / 2;
    if (!AFile.MultiValue) {
        const size_t n = AFile.Heart.size();
        AFile.Speed.assign(n, 0);
        AFile.Power.assign(n, 0);
        AFile.Cadence.assign(n, 0);
        AFile.Altitude.assign(n, 0);
        AFile.Distance.assign(n, 0);
    }
    return true;
}

bool ReadCardioFile(const QString &AFileName, TCardioFile &AFile) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AFile = TCardioFile();
        return false;
    }
    return ParseCardioLines(DecodeLines(file.readAll()), AFileName, AFile);
}

void SmoothCardioValues(std::vector<double> &AValues) {
    if (AValues.empty())
        return;
    const qsizetype h = qsizetype(AValues.size()) - 1;
    for (qsizetype i = 0; i <= h; ++i) {
        double sum = 0;
        // Each position adds up to four values, taken forwards from i while below the last index,
        // else backwards from i while above 0. It divides by four even when fewer were added.
        for (qsizetype j = 0; j <= 3; ++j) {
            if (i + j < h)
                sum += AValues[size_t(i + j)];
            else if (i - j > 0)
                sum += AValues[size_t(i - j)];
        }
        AValues[size_t(i)] = sum / 4;
    }
}
