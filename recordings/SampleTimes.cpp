#include "recordings/SampleTimes.h"

#include <algorithm>

namespace {

constexpr qint64 TimeLimit = TSampleTimes::Limit;
constexpr qint64 DaySeconds = 86400;

} // namespace

void TSampleTimes::Place(std::vector<qint64> &ATimes) {
    FStart = Unknown;
    FKept = FDropped = 0;
    const qint64 second = std::clamp<qint64>(FRule.Second, 1, 1000000);
    FInterval = second;

    if (FRule.Bounded) {
        bool inside = false;
        for (qint64 &t : ATimes) {
            if (t == Unknown || t == LeftOut)
                continue;
            if (t > FRule.Last || (!inside && t < FRule.First)) {
                t = LeftOut;
                ++FDropped;
                continue;
            }
            inside = true;
        }
    }
    FKept = qint64(ATimes.size()) - FDropped;
    const qint64 floor = FRule.Bounded ? std::max(FRule.Floor, FRule.First) : FRule.Floor;

    // The times of the samples that have one, in order.
    std::vector<qint64> r;
    r.reserve(ATimes.size());
    for (const qint64 t : ATimes)
        if (t != Unknown && t != LeftOut)
            r.push_back(std::clamp(t, -TimeLimit, TimeLimit));
    const size_t m = r.size();
    if (m == 0) {
        if (FRule.Bounded && FKept > 0) {
            FStart = floor;
            for (qint64 &t : ATimes)
                if (t == Unknown)
                    t = floor;
        }
        return;
    }

    // No pause inside the recording is longer than its own length, or a day without one.
    const qint64 longest = FRule.Length > 0 ? std::min(FRule.Length, TimeLimit) : DaySeconds * second;
    // The recording's steps are a spread, not one number. The usual step is the lower median
    // of the steps forward that can be steps of the recording, which a few wrong times do not
    // move; a step forward still follows on within twice the step that nine in ten of them
    // stay within (a 2 s step among 1 s ones, smart recording's 1 to 8 s). Times written
    // mostly backwards (newest first) give their steps' sizes, and none of those steps back is
    // the clock's jitter.
    qint64 usual = second;
    bool reversed = false;
    {
        std::vector<qint64> steps;
        steps.reserve(m);
        size_t backwards = 0;
        for (size_t k = 1; k < m; ++k) {
            const qint64 d = r[k] - r[k - 1];
            if (d > 0 && d <= longest)
                steps.push_back(d);
            else if (d < 0 && -d <= longest)
                ++backwards;
        }
        reversed = steps.size() < backwards;
        if (reversed)
            for (size_t k = 1; k < m; ++k)
                if (r[k] < r[k - 1] && r[k - 1] - r[k] <= longest)
                    steps.push_back(r[k - 1] - r[k]);
        if (!steps.empty()) {
            const auto middle = steps.begin() + std::ptrdiff_t((steps.size() - 1) / 2);
            std::nth_element(steps.begin(), middle, steps.end());
            FInterval = std::max<qint64>(1, *middle);
            const auto most = steps.begin() + std::ptrdiff_t((steps.size() - 1) * 9 / 10);
            std::nth_element(steps.begin(), most, steps.end());
            usual = *most;
        }
    }
    const qint64 iv = FInterval;
    // A step back this small is the clock's jitter; a step forward this long no pause.
    const qint64 back = reversed ? 0 : std::max(iv, second);
    const qint64 follow = std::max(back, 2 * usual);
    const qint64 pause = std::max(longest, FarIntervals * iv);
    // Room a wrong run fills, give or take; it may fall short by the jitter and two steps (its
    // last samples then stand at the time after it).
    const qint64 fits = 2 * follow, shortBy = back + 2 * iv;
    const auto agrees = [&](qint64 ALater, qint64 AEarlier) {
        const qint64 d = ALater - AEarlier;
        return d >= -back && d <= pause;
    };

    // The runs: each from its first sample, with its latest time.
    std::vector<size_t> from{0};
    std::vector<qint64> top{r[0]};
    for (size_t k = 1; k < m; ++k) {
        if (r[k] < top.back() - back || r[k] > top.back() + follow) {
            from.push_back(k);
            top.push_back(r[k]);
        } else if (r[k] > top.back()) {
            top.back() = r[k];
        }
    }
    const size_t runs = from.size();
    from.push_back(m);

    // Between two runs: forward within a pause, the later one agrees with the one before and
    // the pause stays; otherwise (back, or further than a pause) it does not.
    std::vector<char> pauses(runs + 1, 0);
    std::vector<qint64> step(runs + 1, iv);   // the step into each run when it is placed after the one before
    for (size_t g = 1; g < runs; ++g) {
        const qint64 d = r[from[g]] - top[g - 1];
        if (d > 0 && d <= pause) {
            pauses[g] = 1;
            step[g] = d;
        }
    }
    // A run also agrees with an earlier one across runs between them that are wrong: the
    // time between leaves room for those runs at their own steps (their spans, the pauses
    // among them, an interval before and after). Runs that agree with both sides are no wrong
    // run, whatever lies inside them. Runs that agree with one side are wrong only where they
    // fill the room, give or take a few steps (else the clock stepped there and stayed, and a
    // pause on the other side is the recording's own); runs that agree with neither may leave
    // up to a pause to spare. Spans run up as a sum, span[g] = span[g - 1] + the step into g
    // + its own span, so that run h agrees with run g across runs when
    //   first(h) - span[h - 1] - (top(g) - span[g] - step into g+1 + 2 intervals)
    // lies from minus the jitter up to the room to spare. The sums can pass any time by far:
    // wider integers.
    using TWide = __int128;
    std::vector<TWide> span(runs);
    for (size_t g = 0; g < runs; ++g)
        span[g] = (g > 0 ? span[g - 1] + step[g] : 0) + (top[g] - r[from[g]]);
    const auto key = [&](size_t h) { return TWide(r[from[h]]) - span[h - 1]; };

    // The heaviest chain of agreeing runs that begins with each run: its samples, and the run
    // after (runs: none). From the last run back, the runs after the next are kept by their
    // keys, all of them and those that disagree with the run before them, so that the best
    // one to follow a run across runs is a query over a range of keys.
    std::vector<qint64> best(runs);
    std::vector<size_t> after(runs, runs);
    best[runs - 1] = qint64(m - from[runs - 1]);
    if (runs > 1) {
        std::vector<TWide> keys;
        keys.reserve(runs);
        for (size_t h = 1; h < runs; ++h)
            keys.push_back(key(h));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        const size_t n = keys.size();
        // Trees of maxima over the keys: the samples of the heaviest chain from a run whose
        // key it is, and the earliest such run (negated).
        using TEntry = std::pair<qint64, qint64>;
        std::vector<TEntry> agreeing(2 * n, TEntry{0, 0}), moved(2 * n, TEntry{0, 0});
        const auto query = [&](const std::vector<TEntry> &ATree, TWide AFrom, TWide ATo) {
            TEntry most{0, 0};
            const auto lo = size_t(std::lower_bound(keys.begin(), keys.end(), AFrom) - keys.begin());
            const auto hi = size_t(std::upper_bound(keys.begin(), keys.end(), ATo) - keys.begin());
            for (size_t x = lo + n, y = hi + n; x < y; x >>= 1, y >>= 1) {
                if (x & 1)
                    most = std::max(most, ATree[x++]);
                if (y & 1)
                    most = std::max(most, ATree[--y]);
            }
            return most;
        };
        const auto insert = [&](std::vector<TEntry> &ATree, size_t h) {
            const TEntry entry{best[h], -qint64(h)};
            size_t at = size_t(std::lower_bound(keys.begin(), keys.end(), key(h)) - keys.begin()) + n;
            for (; at > 0 && ATree[at] < entry; at >>= 1)
                ATree[at] = entry;
        };
        for (size_t g = runs - 1; g-- > 0;) {
            TEntry most{0, 0};
            if (g + 2 < runs) {
                insert(pauses[g + 2] ? agreeing : moved, g + 2);
                const TWide base = TWide(top[g]) - span[g] - step[g + 1] + 2 * iv;
                most = query(moved, base - shortBy, base + (pauses[g + 1] ? fits : pause));
                if (!pauses[g + 1])
                    most = std::max(most, query(agreeing, base - shortBy, base + fits));
            }
            if (pauses[g + 1])
                most = std::max(most, TEntry{best[g + 1], -qint64(g + 1)});
            best[g] = qint64(from[g + 1] - from[g]) + most.first;
            if (most.first > 0)
                after[g] = size_t(-most.second);
        }
    }

    // The recording starts with its first run unless the samples ahead of the heaviest chain
    // are wrong ones: fewer than the rest, and away from the start. A file's own start tells
    // which: first times before it, beyond any pause after it, or further after it than the
    // heaviest chain begins are wrong. Without one, a lone first time is, and first times
    // further from that chain than any pause.
    size_t anchor = 0;
    for (size_t g = 1; g < runs; ++g)
        if (best[g] > best[anchor])
            anchor = g;
    if (anchor > 0) {
        const size_t ahead = from[anchor];
        const qint64 first = r[ahead];
        bool away;
        if (FRule.Bounded || FRule.OwnStart) {
            const qint64 own = std::clamp(FRule.First, -TimeLimit, TimeLimit);
            away = !agrees(r[0], own) || r[0] - own > (first > own ? first - own : own - first) + back;
        } else {
            away = ahead == 1 || r[0] - first > pause || first - r[0] > pause;
        }
        if (!(ahead < m - ahead && away))
            anchor = 0;
    }
    const size_t lead = from[anchor];   // the wrong first samples

    // Sums of placed times stay far inside the type, whatever the times were.
    constexpr qint64 Far = qint64(1) << 60;
    const auto plus = [](qint64 A, qint64 B) { return A > Far - B ? Far : A + B; };

    std::vector<qint64> p(m);
    // A wrong run keeps its own steps: from a time, each sample on by what its run's latest
    // time grew (a step back within the run stays at the time before). Returns its last time.
    const auto ownSteps = [&](size_t a, size_t b, qint64 from0, qint64 cap) {
        qint64 q = from0, latest = r[a];
        for (size_t y = a; y < b; ++y) {
            if (r[y] > latest) {
                q = plus(q, r[y] - latest);
                latest = r[y];
            }
            p[y] = std::min(q, cap);
        }
        return q;
    };
    qint64 start = r[from[anchor]];
    if (anchor > 0) {
        // The wrong first samples keep their own steps, an interval between their runs and one
        // before the heaviest chain; none before the file's own start or the floor. Where that
        // leaves them more than an interval short, the chain moves on by what is missing
        // rather than the samples piling up there; one interval short, the first of them
        // stands at the floor (one wrong time moves only itself).
        qint64 last = 0;
        for (size_t g = 0; g < anchor; ++g)
            last = ownSteps(from[g], from[g + 1], g > 0 ? plus(last, step[g]) : 0, Far);
        const qint64 needed = plus(last, iv);
        qint64 first = start - needed;
        const qint64 lowest = FRule.OwnStart ? std::max(floor, FRule.First) : floor;
        if (lowest != std::numeric_limits<qint64>::min() && first < lowest) {
            if (lowest - first > iv)
                start = plus(lowest, needed);
            first = lowest;
        }
        for (size_t x = 0; x < lead; ++x)
            p[x] = std::min(plus(first, p[x]), start);
    }
    // The base: the latest time of the chain being placed, raw and placed. A run of the chain
    // keeps its steps from it.
    qint64 br = 0, bp = 0, prior = 0;
    size_t ahead = anchor;  // the chain's next run
    bool fresh = true;      // that run starts a chain, at start
    bool wrong = false;     // the run before was placed as a wrong one
    for (size_t g = anchor; g < runs;) {
        const size_t a = from[g], b = from[g + 1];
        if (g == ahead) {
            if (fresh) {
                br = r[a];
                bp = start;
                fresh = false;
            }
            for (size_t y = a; y < b; ++y) {
                const qint64 d = r[y] - br;
                if (d > 0) {
                    br = r[y];
                    bp = plus(bp, d);
                }
                p[y] = bp;
            }
            ahead = after[g];
            wrong = false;
        } else if (ahead < runs) {
            // Wrong, with room: the first an interval after the chain, the rest after the one
            // before as they follow on, then their own steps, up to the chain's next time.
            ownSteps(a, b, plus(prior, wrong ? step[g] : iv), plus(bp, std::max<qint64>(0, r[from[ahead]] - br)));
            wrong = true;
        } else {
            // Nothing later agrees: the rest moved, and closes up to one interval.
            ahead = g;
            fresh = true;
            start = plus(prior, iv);
            continue;
        }
        prior = p[b - 1];
        ++g;
    }

    for (size_t k = 0; k < m; ++k) {
        p[k] = std::max(p[k], floor);
        if (k > 0)
            p[k] = std::max(p[k], p[k - 1]);
    }
    // Samples without a time stand at the time before them; those ahead of every time at the
    // recording's start (its bounds' first time, else the first placed time).
    qint64 previous = FRule.Bounded ? floor : p[0];
    size_t next = 0;
    for (qint64 &t : ATimes) {
        if (t == LeftOut)
            continue;
        if (t != Unknown)
            previous = t = p[next++];
        else
            t = previous;
        if (FStart == Unknown)
            FStart = t;
    }
}
