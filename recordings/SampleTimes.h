#pragma once
// Where the samples of a recording lie in time, one rule for every reader and converter of
// device files with times of their own (FIT, GPX, PWX). A device clock that jumps writes
// samples far from the exercise (days or years away); a damaged time reads as another one.
//
// - A sample before the recording's start, or after the latest time it may run to, belongs
//   to no exercise time: it is left out.
// - A sample without a time takes the time before it; one whose time steps back is clamped
//   to the time before it, so sample times never run backwards.
// - A step forward further than the recording's own length (its elapsed or timer time) and
//   far beyond its interval cannot be a pause: the clock jumped. The step closes up to one
//   interval and the samples after it follow on by their own steps (their values are kept);
//   a step back of the same kind undoes such a jump as far as it went.

#include <QtGlobal>
#include <type_traits>

class TSampleTimes {
public:
    // Without a session a recording runs at most this long from its first good time: long
    // enough for a multi-day event, far short of a clock years off.
    static constexpr qint64 WithoutSessionSeconds = 7 * 86400;

    // AFirst and ALast bound the times a sample may carry (seconds on the device's clock).
    // ALength: the recording's own length in seconds, 0 when it is not known (no jump is
    // then closed).
    TSampleTimes(qint64 AFirst, qint64 ALast, qint64 ALength = 0);
    // A recording without a session: from AFirst for a week.
    static TSampleTimes FromFirst(qint64 AFirst) { return TSampleTimes(AFirst, AFirst + WithoutSessionSeconds); }

    // False for a sample to leave out; otherwise ATime becomes the time to write. AKnown
    // false: the sample has no time of its own.
    bool Take(qint64 &ATime, bool AKnown = true);
    // The same for another 64-bit integer type (int64_t is not qint64 everywhere).
    template <class T, class = std::enable_if_t<!std::is_same_v<T, qint64> && sizeof(T) == 8>>
    bool Take(T &ATime, bool AKnown = true) {
        qint64 time = ATime;
        const bool kept = Take(time, AKnown);
        ATime = T(time);
        return kept;
    }
    qint64 Dropped() const { return FDropped; }
    // Seconds taken out of the time axis by closed jumps (0 without one).
    qint64 Closed() const { return FShift; }

private:
    // A step further than this many intervals is far beyond the recording's interval.
    static constexpr qint64 FarIntervals = 60;

    qint64 FFirst, FLast, FLength;
    qint64 FPrevious;          // the last time written
    qint64 FInterval = 1;      // the last ordinary step forward
    qint64 FShift = 0;         // taken out of the times after a closed jump
    qint64 FDropped = 0;
};
