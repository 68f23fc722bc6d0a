/*
 * Reads the HAC4 export: ReadHAC4File loads the text lines and hands them to ReadHAC4Lines, which
 * resets the data, appends one value per quantity for each data line and then fills the session
 * values through Summarise.
 */
#include "recordings/HAC4File.h"

#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"

#include <algorithm>
#include <numeric>

namespace {

void Summarise(THAC4Data &AData) {
    THAC4Data &d = AData;
    RoundedStats(d.HeartRate, d.SessionMaxHR, d.SessionMinHR, d.SessionAvgHR);
    RoundedStats(d.Altitude, d.SessionMaxAltitude, d.SessionMinAltitude, d.SessionAvgAltitude);
    RoundedStats(d.Speed, d.SessionMaxSpeed, d.SessionMinSpeed, d.SessionAvgSpeed);
    RoundedStats(d.Temperature, d.SessionMaxTemp, d.SessionMinTemp, d.SessionAvgTemp);
    double min = 0, mean = 0;
    // Only the distance's maximum is kept, as SessionDistance; its minimum and mean are thrown
    // away.
    RoundedStats(d.Distance, d.SessionDistance, min, mean);
}

} // namespace

bool ReadHAC4Lines(const QStringList &ALines, THAC4Data &AData) {
    AData = THAC4Data();
    for (qsizetype i = 1; i < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        const QStringList fields = SplitDelimitedRow(ALines[i], u'\t');
        // fields[0] is the time text and fields 1 to 5 the five numbers; fields past the sixth are
        // ignored.
        double values[5];
        if (fields.size() < 6)
            return false;
        for (int f = 0; f < 5; ++f)
            if (!ReadDeviceNumber(fields[f + 1], values[f], true))
                return false;
        AData.LastTime = fields[0];
        AData.Minute.push_back(double(i - 1) / 3);
        AData.Distance.push_back(values[0]);
        AData.Altitude.push_back(values[1]);
        AData.Speed.push_back(values[2]);
        AData.HeartRate.push_back(values[3]);
        AData.Temperature.push_back(values[4]);
    }
    // A failing line returns above, before any session value is computed.
    Summarise(AData);
    // The duration is parsed from the last sample's time text; even then fewer than two samples
    // fail.
    return ReadElapsedTime(AData.LastTime, AData.Duration) && AData.HeartRate.size() >= 2;
}

bool ReadHAC4File(const QString &AFileName, THAC4Data &AData) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        // A file that cannot be read leaves empty data behind, not the previous file's.
        AData = THAC4Data();
        return false;
    }
    return ReadHAC4Lines(lines, AData);
}
