#pragma once
// Where the samples of a recording lie in time: one rule for every reader and converter of
// device files whose samples carry times of their own (FIT, GPX, PWX, TCX). A device clock
// that jumps, or one damaged time stamp, must neither pile the samples after it onto one
// time nor decide where the rest of the recording lies. The rule sees all of a recording's
// times at once (8 bytes a sample), since whether a time is wrong shows only in the times
// after it:
//
// - One time, or a short run of times, that disagrees with the samples on both sides of it
//   is those samples' fault: each takes an interval after the one before, and the samples
//   after it keep their own times.
// - A step that the following samples keep (the rest of the recording moved forward by more
//   than it can pause, or moved back) closes up to one interval; the samples after it follow
//   on by their own steps.
// - A step back of about an interval is clamped to the time before it.
// - The recording starts at the first time that the samples after it agree with: a short
//   run of first samples that disagrees with all the rest is placed an interval apart ahead
//   of them.
// - A sample without a time of its own stands at the time before it.
// - Only a recording that names its own bounds (a FIT session) leaves samples out: those
//   later than its latest end, and those ahead of its start before the first sample inside.
//
// The placed times never run backwards, and every sample that is not left out is kept.

#include <QtGlobal>
#include <limits>
#include <vector>

struct TSampleTimeRule {
    qint64 Second = 1;          // units of the times in one second (1000 for milliseconds)
    // The recording's own length in those units, 0 when it is not known. No pause inside a
    // recording is longer; without a length no pause is longer than a day.
    qint64 Length = 0;
    // A recording with bounds: samples after Last are left out, and so are samples before
    // First that come ahead of the first sample inside.
    bool Bounded = false;
    qint64 First = 0, Last = 0;
    // No sample is placed before this time (a bounded recording: not before First).
    qint64 Floor = std::numeric_limits<qint64>::min();
};

class TSampleTimes {
public:
    static constexpr qint64 Unknown = std::numeric_limits<qint64>::min();       // no time of its own
    static constexpr qint64 LeftOut = std::numeric_limits<qint64>::min() + 1;   // a sample left out
    // Times beyond this many units either side are taken as this far: no sum of the rule's
    // overflows, and no recording reaches it (2^52 seconds are 140 million years). A caller
    // whose times may be any number keeps them within it, clear of the two marks above.
    static constexpr qint64 Limit = qint64(1) << 52;

    explicit TSampleTimes(const TSampleTimeRule &ARule = {}) : FRule(ARule) {}

    // ATimes, one per sample in recording order (Unknown where a sample has none), become the
    // times to write, or LeftOut. Samples stay Unknown only when none of them has a time and
    // the recording has no bounds.
    void Place(std::vector<qint64> &ATimes);

    qint64 Start() const { return FStart; }       // the first placed time; Unknown without one
    qint64 Kept() const { return FKept; }         // samples not left out
    qint64 Dropped() const { return FDropped; }   // samples left out
    qint64 Interval() const { return FInterval; } // the recording's usual step

    // A step forward longer than this many usual steps is far beyond the recording's interval.
    static constexpr qint64 FarIntervals = 60;
    // How many samples a run that disagrees with both sides may hold.
    static constexpr qint64 Window = 256;

private:
    TSampleTimeRule FRule;
    qint64 FStart = Unknown, FKept = 0, FDropped = 0, FInterval = 1;
};
