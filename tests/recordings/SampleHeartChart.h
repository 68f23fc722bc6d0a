#pragma once
// A small device chart on the workout chart base, as a device family's chart is built: a
// widget-free reader of its own sample file, LoadFile after the base's contract, RefreshChart
// for every view. The sample file is text:
//   line 1  SAMPLE,<yyyy-mm-dd>,<hh:nn:ss>,<pedal index>,<pedal balance>,<power to weight>
//   then    <seconds>,<heart>,<speed>,<cadence>,<altitude>,<power>,<longitude>,<latitude>
// The device records a target zone of 140 to 160 bpm and a lap every ten minutes.

#include "recordings/HVHeartChart.h"

#include <vector>

struct TSampleRecording {
    TDateTime Start = 0;
    int PedalIndex = 0, PedalBalance = 0;
    double PowerToWeight = 0;
    std::vector<double> Seconds, Heart, Speed, Cadence, Altitude, Power, Longitude, Latitude;
};

// False for a file that is not a sample file or holds a damaged row.
bool ReadSampleFile(const QString &AFileName, TSampleRecording &ARecording);
// An hour's ride sampled every 5 seconds, written to AFileName.
bool WriteSampleRide(const QString &AFileName);

class TSampleHeartChart : public THeartChart {
public:
    explicit TSampleHeartChart(QWidget *AOwner = nullptr);

    int GetHeartRateSeriesIndex() override { return 0; }
    int GetSpeedSeriesIndex() override { return 1; }
    int GetCadenceSeriesIndex() override { return 2; }
    int GetAltitudeSeriesIndex() override { return 3; }
    int GetPowerSeriesIndex() override { return 4; }
    int GetLapSeriesIndex() override { return 5; }

    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    void RefreshChart() override;

    int Refreshes = 0;   // how often the series were rebuilt
    const TSampleRecording &Recording() const { return FRecording; }

private:
    TSampleRecording FRecording;
};
