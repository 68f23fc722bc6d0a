/*
 * Reads the Cateye comma-separated export into a TCateyeData and fills in its session statistics.
 * ReadCateyeLines scans the header lines for a download date until it reaches the line naming
 * HeartRate. It then turns each remaining sample line, through ReadSample, into one entry in each
 * of five parallel vectors. Summarise computes the totals from those vectors whether reading stops
 * early or completes.
 */
#include "recordings/CateyeFile.h"

#include "recordings/DeviceTextFields.h"

#include <algorithm>
#include <numeric>

// Needs separators at characters 4 and 7 and ASCII digits in the other eight of the last ten
// characters; TryEncodeDate then rejects impossible days.
bool ReadCateyeDate(const QString &ALine, TDateTime &ADate) {
    const QString text = ALine.right(10);
    if (text.size() != 10)
        return false;
    const auto separator = [](QChar c) { return c == u'/' || c == u'-' || c == u'.'; };
    if (!separator(text[4]) || !separator(text[7]))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!text[i].isDigit() || text[i].unicode() >= 128)
            return false;
    return TryEncodeDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt(), ADate);
}

namespace {

// One sample line: four fields before the fourth comma, the distance after it.
bool ReadSample(const QString &ALine, double (&AValues)[5]) {
    qsizetype start = 0;
    for (int field = 0; field < 4; ++field) {
        // Each field ends at the next comma and the fifth is the rest of the line, so a sixth
        // field makes the distance fail.
        const qsizetype comma = ALine.indexOf(u',', start);
        if (comma < 0 || !ReadDeviceNumber(QStringView(ALine).mid(start, comma - start), AValues[field]))
            return false;
        start = comma + 1;
    }
    return ReadDeviceNumber(QStringView(ALine).mid(start), AValues[4]);
}

void Summarise(TCateyeData &AData) {
    const auto &hr = AData.HeartRate, &cad = AData.Cadence;
    // Every vector has one entry per sample, so the heart-rate count divides each mean, and the
    // empty check keeps every max_element below off empty ranges.
    const double n = double(hr.size());
    if (hr.empty())
        return;
    AData.Duration = *std::max_element(AData.Time.begin(), AData.Time.end());
    AData.SessionDistance = *std::max_element(AData.Distance.begin(), AData.Distance.end());
    AData.SessionMaxSpeed = *std::max_element(AData.Speed.begin(), AData.Speed.end());
    AData.SessionAvgSpeed = std::accumulate(AData.Speed.begin(), AData.Speed.end(), 0.0) / n;
    AData.SessionMaxHR = ClampToInt(Trunc(*std::max_element(hr.begin(), hr.end())));
    AData.SessionMinHR = ClampToInt(Trunc(*std::min_element(hr.begin(), hr.end())));
    AData.SessionAvgHR = ClampToInt(Trunc(std::accumulate(hr.begin(), hr.end(), 0.0) / n));
    AData.SessionMaxCadence = ClampToInt(Trunc(*std::max_element(cad.begin(), cad.end())));
    AData.SessionMinCadence = ClampToInt(Trunc(*std::min_element(cad.begin(), cad.end())));
    AData.SessionAvgCadence = ClampToInt(Trunc(std::accumulate(cad.begin(), cad.end(), 0.0) / n));
}

} // namespace

TCateyeRead ReadCateyeLines(const QStringList &ALines, TCateyeData &AData) {
    AData = TCateyeData();
    if (ALines.isEmpty())
        return TCateyeRead::Empty;
    bool header = true;
    for (const QString &line : ALines) {
        if (header) {
            TDateTime date = 0;
            if (line.toLower().contains(QLatin1String("download date"))) {
                // The last such line counts; one that holds no date means "now".
                AData.HasDate = ReadCateyeDate(line, date);
                AData.SessionDate = AData.HasDate ? date : 0;
            }
            // The line naming HeartRate is itself header; samples start on the line after it.
            header = !line.contains(QLatin1String("HeartRate"));
            continue;
        }
        if (line == QLatin1String("END") || Trim(line).isEmpty())
            continue;
        double values[5];
        // A line that does not convert ends the read; the samples before it still get their
        // statistics.
        if (!ReadSample(line, values)) {
            Summarise(AData);
            return TCateyeRead::Unsupported;
        }
        // Seconds become a fraction of a day to match TDateTime.
        AData.Time.push_back(values[0] / SecsPerDay);
        AData.HeartRate.push_back(values[1]);
        AData.Speed.push_back(values[2]);
        AData.Cadence.push_back(values[3]);
        AData.Distance.push_back(values[4]);
    }
    Summarise(AData);
    return AData.HeartRate.size() < 2 ? TCateyeRead::Unsupported : TCateyeRead::Ok;
}

TCateyeRead ReadCateyeFile(const QString &AFileName, TCateyeData &AData) {
    QStringList lines;
    // An unreadable file counts as Unsupported, not Empty, and the data is reset.
    if (!ReadTextLines(AFileName, lines)) {
        AData = TCateyeData();
        return TCateyeRead::Unsupported;
    }
    return ReadCateyeLines(lines, AData);
}
