#include "recordings/SRMFile.h"

#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"

#include <algorithm>
#include <numeric>

bool ReadSRMLines(const QStringList &ALines, TSRMData &AData) {
    AData = TSRMData();
    // The header alone is an export without samples; less than it, none.
    if (ALines.size() < 3)
        return false;
    for (qsizetype i = 3; i < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        const QStringList fields = SplitDelimitedRow(ALines[i], u'\t');
        double values[4];
        TDateTime time = 0;
        if (fields.size() < 5 || !ReadElapsedTime(fields[4], time))
            return false;
        for (int f = 0; f < 4; ++f)
            if (!ReadDeviceNumber(fields[f], values[f], true))
                return false;
        AData.Time.push_back(time);
        AData.Power.push_back(values[0]);
        AData.HeartRate.push_back(values[1]);
        AData.Cadence.push_back(values[2]);
        AData.Speed.push_back(values[3]);
        AData.Duration = time;
        AData.SessionDistance += values[3] / 1800;
    }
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
