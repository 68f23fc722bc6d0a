#include "recordings/SRMFile.h"

#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"

#include <algorithm>
#include <numeric>

namespace {

// A sample line: power, heart rate, cadence and speed (none below 0) and the elapsed time.
bool ReadSRMSample(const QString &ALine, double (&AValues)[4], TDateTime &ATime) {
    const QStringList fields = SplitDelimitedRow(ALine, u'\t');
    if (fields.size() < 5 || !ReadElapsedTime(fields[4], ATime))
        return false;
    for (int f = 0; f < 4; ++f)
        if (!ReadDeviceNumber(fields[f], AValues[f], true) || AValues[f] < 0)
            return false;
    return true;
}

// The header's third line names the five columns of the samples; it is no sample itself.
bool IsSRMColumnLine(const QString &ALine) {
    double values[4];
    TDateTime time = 0;
    return SplitDelimitedRow(ALine, u'\t').size() >= 5 && !ReadSRMSample(ALine, values, time);
}

} // namespace

bool ReadSRMLines(const QStringList &ALines, TSRMData &AData) {
    AData = TSRMData();
    // The header, with the titles of the columns on its third line, and a sample after it:
    // less is nothing of an export.
    if (ALines.size() < 4 || !IsSRMColumnLine(ALines[2]))
        return false;
    for (qsizetype i = 3; i < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        double values[4];
        TDateTime time = 0;
        if (!ReadSRMSample(ALines[i], values, time))
            return false;
        AData.Time.push_back(time);
        AData.Power.push_back(values[0]);
        AData.HeartRate.push_back(values[1]);
        AData.Cadence.push_back(values[2]);
        AData.Speed.push_back(values[3]);
        AData.Duration = time;
        AData.SessionDistance += values[3] / 1800;
    }
    if (AData.Time.empty())
        return false;
    TSRMData &d = AData;
    RoundedStats(d.HeartRate, d.SessionMaxHR, d.SessionMinHR, d.SessionAvgHR);
    RoundedStats(d.Power, d.SessionMaxPower, d.SessionMinPower, d.SessionAvgPower);
    RoundedStats(d.Cadence, d.SessionMaxCadence, d.SessionMinCadence, d.SessionAvgCadence);
    RoundedStats(d.Speed, d.SessionMaxSpeed, d.SessionMinSpeed, d.SessionAvgSpeed);
    return true;
}

bool ReadSRMFile(const QString &AFileName, TSRMData &AData) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        AData = TSRMData();
        return false;
    }
    return ReadSRMLines(lines, AData);
}
