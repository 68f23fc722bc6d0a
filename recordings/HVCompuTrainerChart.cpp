#include "recordings/HVCompuTrainerChart.h"

#include <algorithm>

TDateTime THVCompuTrainerChart::GetSessionDateTime(const QString &AFileName) {
    TDateTime start = 0;
    return TryCompuTrainerSessionTime(AFileName, start) ? start : Now();
}

bool THVCompuTrainerChart::ReadRecording(const QString &AFileName, TTrainerRecording &ARecording) {
    // The trainer's own heart-rate limits are no exercise zone to draw.
    LowerLimit1 = UpperLimit1 = 0;
    return ReadCompuTrainerFile(AFileName, ARecording);
}

double THVCompuTrainerChart::SessionDistanceOf(const std::vector<double> &ADistances) const {
    // The distance counter may not start at 0.
    return *std::max_element(ADistances.begin(), ADistances.end()) - ADistances.front();
}
