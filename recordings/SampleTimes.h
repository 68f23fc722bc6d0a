#pragma once
// Where the samples of a recording lie in time: one rule for every reader and converter of
// device files whose samples carry times of their own (FIT, GPX, PWX, TCX). A device clock
// that jumps, or damaged time stamps, must neither pile the samples after it onto one time
// nor decide where the rest of the recording lies. The rule sees all of a recording's times
// at once, since whether a time is wrong shows only in the times after it:
//
// - The recording's steps are a spread, not one number: its usual step is their lower
//   median, a step forward follows on within twice the step that nine in ten of them stay
//   within (a 2 s step among 1 s ones, smart recording's 1 to 8 s), and a step back of no
//   more than the usual step is the clock's jitter (clamped to the time before). The times
//   fall into runs that follow on.
// - A run agrees with the run before it when it lies forward within a pause, which stays.
//   It agrees with an earlier run across runs that are wrong: those disagree with one side
//   or both (runs that agree with both sides are no wrong run), and the time between leaves
//   them room at their own steps (their spans and pauses, an interval before and after);
//   runs that agree with one side must fill that room, give or take a few steps, else the
//   clock stepped there and stayed. From the recording's start, the chain of agreeing runs
//   that holds the most samples keeps its times.
// - The wrong runs between two runs of that chain keep their own steps from an interval after
//   the chain, up to its next time (falling a step or two short, their last samples stand at
//   that time).
// - Where nothing later agrees with the chain, the rest of the recording moved (forward by
//   more than it can pause, or back): it closes up to one interval, and the same rule places
//   it from there. So a clock step back closes up however the steps vary.
// - The recording starts with its first samples at their own times, unless they are wrong:
//   fewer than the samples from the heaviest chain of all on, and away from the start. A file
//   that names its start apart from its samples (a FIT session, a TCX activity, a PWX
//   workout's offset 0) says where that is: first times before it, beyond a pause after it,
//   or further after it than the heaviest chain begins are wrong (one late first time moves
//   only itself). A file without one (GPX) starts at its first time unless that time is a
//   lone one the rest disagrees with, or lies further from the heaviest chain than any pause
//   can (a clock not yet set). So a step back of minutes or hours after the first samples
//   closes up as it would in the middle, and does not move the start.
// - Wrong first samples keep their own steps, ending an interval ahead of the heaviest chain,
//   which then starts the recording; none before the file's own start or the floor: the chain
//   moves on by what is missing rather than the samples piling up there, unless no more than
//   an interval is missing (the first of them then stands at that start).
// - Times written mostly backwards (newest first) have no jitter: each sample takes its
//   step's size after the one before.
// - A sample without a time of its own stands at the time before it.
// - Only a recording that names its own bounds (a FIT session) leaves samples out: those
//   later than its latest end, and those ahead of its start before the first sample inside.
//
// The placed times never run backwards, and every sample that is not left out is kept. The
// work grows as n log n in the samples (a day at one sample a second is 86,400 of them).

#include <QtGlobal>
#include <limits>
#include <vector>

struct TSampleTimeRule {
    qint64 Second = 1;          // units of the times in one second (1000 for milliseconds)
    // The recording's own length in those units, 0 when it is not known. No pause inside a
    // recording is longer; without a length no pause is longer than a day.
    qint64 Length = 0;
    // A recording with bounds: samples after Last are left out, and so are samples before
    // First that come ahead of the first sample inside. First is then its start.
    bool Bounded = false;
    qint64 First = 0, Last = 0;
    // The file names its start apart from its samples' times: First (a bounded recording's
    // First always is).
    bool OwnStart = false;
    // No sample is placed before this time (a bounded recording: not before First; wrong
    // first samples are not placed before a recording's own start either).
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

private:
    TSampleTimeRule FRule;
    qint64 FStart = Unknown, FKept = 0, FDropped = 0, FInterval = 1;
};
