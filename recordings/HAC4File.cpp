#include "recordings/HAC4File.h"

#include "recordings/DeviceTextFields.h"

#include <algorithm>
#include <numeric>

namespace {

struct TStat {
    double Max = 0, Min = 0, Mean = 0;
};

TStat StatOf(const std::vector<double> &AValues) {
    if (AValues.empty())
        return {};
    const auto [low, high] = std::minmax_element(AValues.begin(), AValues.end());
    return {*high, *low, std::accumulate(AValues.begin(), AValues.end(), 0.0) / double(AValues.size())};
}

void Summarise(THAC4Data &AData) {
    const TStat hr = StatOf(AData.HeartRate), alt = StatOf(AData.Altitude), speed = StatOf(AData.Speed),
                temp = StatOf(AData.Temperature), distance = StatOf(AData.Distance);
    AData.SessionMaxHR = int(Round(hr.Max));
    AData.SessionMinHR = int(Round(hr.Min));
    AData.SessionAvgHR = int(Round(hr.Mean));
    AData.SessionMaxAltitude = int(Round(alt.Max));
    AData.SessionMinAltitude = int(Round(alt.Min));
    AData.SessionAvgAltitude = int(Round(alt.Mean));
    AData.SessionMaxSpeed = double(Round(speed.Max));
    AData.SessionMinSpeed = double(Round(speed.Min));
    AData.SessionAvgSpeed = double(Round(speed.Mean));
    AData.SessionMaxTemp = double(Round(temp.Max));
    AData.SessionMinTemp = double(Round(temp.Min));
    AData.SessionAvgTemp = double(Round(temp.Mean));
    AData.SessionDistance = double(Round(distance.Max));
}

} // namespace

bool ReadHAC4Lines(const QStringList &ALines, THAC4Data &AData) {
    AData = THAC4Data();
    for (qsizetype i = 1; i < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        const QStringList fields = SplitDelimitedText(ALines[i], u'\t');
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
    Summarise(AData);
    return ReadElapsedTime(AData.LastTime, AData.Duration) && AData.HeartRate.size() >= 2;
}

bool ReadHAC4File(const QString &AFileName, THAC4Data &AData) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        AData = THAC4Data();
        return false;
    }
    return ReadHAC4Lines(lines, AData);
}
