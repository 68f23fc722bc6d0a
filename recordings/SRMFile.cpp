#include "recordings/SRMFile.h"

#include "recordings/DeviceTextFields.h"

#include <algorithm>
#include <numeric>

namespace {

// Mean, maximum and minimum of AValues, rounded to whole numbers; 0 without values.
void Rounded(const std::vector<double> &AValues, double &AMean, double &AMax, double &AMin) {
    if (AValues.empty())
        return;
    const auto [low, high] = std::minmax_element(AValues.begin(), AValues.end());
    AMean = double(Round(std::accumulate(AValues.begin(), AValues.end(), 0.0) / double(AValues.size())));
    AMax = double(Round(*high));
    AMin = double(Round(*low));
}

} // namespace

bool ReadSRMLines(const QStringList &ALines, TSRMData &AData) {
    AData = TSRMData();
    for (qsizetype i = 3; i < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        const QStringList fields = SplitDelimitedText(ALines[i], u'\t');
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
    double mean = 0, max = 0, min = 0;
    Rounded(AData.HeartRate, mean, max, min);
    AData.SessionAvgHR = int(mean);
    AData.SessionMaxHR = int(max);
    AData.SessionMinHR = int(min);
    Rounded(AData.Power, AData.SessionAvgPower, AData.SessionMaxPower, AData.SessionMinPower);
    Rounded(AData.Cadence, AData.SessionAvgCadence, AData.SessionMaxCadence, AData.SessionMinCadence);
    Rounded(AData.Speed, AData.SessionAvgSpeed, AData.SessionMaxSpeed, AData.SessionMinSpeed);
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
