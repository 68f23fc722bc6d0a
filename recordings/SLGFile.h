#pragma once
// Specialized Sport Log files (".slg", binary, little-endian): several sessions, each with a
// summary and samples; and the ".sl2" text file one chosen session is written as. Without
// widgets.
//
// ".slg": a 12-byte header with the session count (unsigned 16-bit at offset 6); then each
// session: start (date-time double at 11), duration (19), distance km (27), average (39) and
// maximum speed (47), average (57) and maximum heart rate (58, bytes), the name's length N in
// UTF-16 units (75) and the name (77), the interval in seconds (85 + 2N, byte), the sample
// count M (94 + 2N) and M samples of 6 bytes (altitude signed 16-bit, -, heart rate byte, -).
//
// ".sl2": "Minutes, Pulse, Altitude", then "%3.2f, %d, %d" a sample (the minute of sample k,
// from 1, is k * interval / 60); "." always, so the comma stays the field separator.

#include "platform/core/HVCompat.h"
#include "recordings/HVHeartChart_Samples.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

struct TSLGSample {
    int Altitude = 0;
    int HeartRate = 0;
};

struct TSLGSession {
    TDateTime Start = 0, Duration = 0;
    double Distance = 0, AverageSpeed = 0, MaximumSpeed = 0;
    int AverageHeartRate = 0, MaximumHeartRate = 0;
    QString Name;
    int Interval = 0;
    std::vector<TSLGSample> Samples;
};

// The sessions in file order, up to and including AStopAt (-1: all). False when the file
// ends inside a record or a session's values are no date and numbers (a start outside the
// years 1900 to 9999, an infinite or NaN value); the sessions read before stay in ASessions.
bool ParseSLGSessions(const QByteArray &ABytes, std::vector<TSLGSession> &ASessions, int AStopAt = -1);

// "On 23/05/2012 at 10:15:30  12.3 km took 01:02:03  Evening ride" in the user's formats.
QString SLGSessionDescription(const TSLGSession &ASession);

// The ".sl2" text of a session (CR LF line ends).
QByteArray SL2Text(const TSLGSession &ASession);

// A ".sl2" file's lines: the titles of line 0 and one row a later line (blank lines are
// skipped, values past the titles ignored). False for a row short of the titles or a value
// that is no "."-decimal number.
bool ParseSL2Lines(const QStringList &ALines, QStringList &ATitles, T2DArray &ARows);
