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
    // The usual step: the lower median of the steps forward that can be steps of the
    // recording, which a few wrong times do not move.
    {
        std::vector<qint64> steps;
        steps.reserve(m);
        for (size_t k = 1; k < m; ++k)
            if (r[k] > r[k - 1] && r[k] - r[k - 1] <= longest)
                steps.push_back(r[k] - r[k - 1]);
        if (!steps.empty()) {
            const auto middle = steps.begin() + std::ptrdiff_t((steps.size() - 1) / 2);
            std::nth_element(steps.begin(), middle, steps.end());
            FInterval = std::max<qint64>(1, *middle);
        }
    }
    const qint64 iv = FInterval;
    // A step back this small is the clock's jitter; a step forward this long no pause.
    const qint64 back = std::max(iv, second);
    const qint64 pause = std::max(longest, FarIntervals * iv);
    const auto agrees = [&](qint64 ALater, qint64 AEarlier) {
        const qint64 d = ALater - AEarlier;
        return d >= -back && d <= pause;
    };

    // The runs: each from its first sample, with its latest time.
    std::vector<size_t> from{0};
    std::vector<qint64> top{r[0]};
    for (size_t k = 1; k < m; ++k) {
        if (r[k] < top.back() - back || r[k] > top.back() + back) {
            from.push_back(k);
            top.push_back(r[k]);
        } else if (r[k] > top.back()) {
            top.back() = r[k];
        }
    }
    const size_t runs = from.size();
    from.push_back(m);

    // The heaviest chain of agreeing runs that begins with each run: its samples, and the run
    // after (runs: none). From the last run back, the runs after are kept by their first
    // times, so that the best one to follow a run is a query over a range of times.
    std::vector<qint64> best(runs);
    std::vector<size_t> after(runs, runs);
    if (runs == 1) {
        best[0] = qint64(m);
    } else {
        std::vector<qint64> keys(runs);
        for (size_t g = 0; g < runs; ++g)
            keys[g] = r[from[g]];
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        const size_t n = keys.size();
        // A tree of maxima over the keys: the samples of the heaviest chain from a run whose
        // first time is the key, and the earliest such run (negated).
        using TEntry = std::pair<qint64, qint64>;
        std::vector<TEntry> tree(2 * n, TEntry{0, 0});
        for (size_t g = runs; g-- > 0;) {
            const auto lo = size_t(std::lower_bound(keys.begin(), keys.end(), top[g] - back) - keys.begin());
            const auto hi = size_t(std::upper_bound(keys.begin(), keys.end(), top[g] + pause) - keys.begin());
            TEntry most{0, 0};
            for (size_t a = lo + n, b = hi + n; a < b; a >>= 1, b >>= 1) {
                if (a & 1)
                    most = std::max(most, tree[a++]);
                if (b & 1)
                    most = std::max(most, tree[--b]);
            }
            best[g] = qint64(from[g + 1] - from[g]) + most.first;
            if (most.first > 0)
                after[g] = size_t(-most.second);
            size_t at = size_t(std::lower_bound(keys.begin(), keys.end(), r[from[g]]) - keys.begin()) + n;
            const TEntry entry{best[g], -qint64(g)};
            for (; at > 0 && tree[at] < entry; at >>= 1)
                tree[at] = entry;
        }
    }

    // The recording starts with its first run unless the samples ahead of the heaviest chain
    // are wrong ones: fewer than the rest, and away from the start (the file's own, or
    // without one further from that chain than any pause).
    size_t anchor = 0;
    for (size_t g = 1; g < runs; ++g)
        if (best[g] > best[anchor])
            anchor = g;
    if (anchor > 0) {
        const size_t ahead = from[anchor];
        const qint64 first = r[ahead];
        const bool away = FRule.Bounded || FRule.OwnStart ? !agrees(r[0], FRule.First)
                                                          : r[0] - first > pause || first - r[0] > pause;
        if (!(ahead < m - ahead && away))
            anchor = 0;
    }
    const size_t lead = from[anchor];   // the wrong first samples

    // Sums of placed times stay far inside the type, whatever the times were.
    constexpr qint64 Far = qint64(1) << 60;
    const auto plus = [](qint64 A, qint64 B) { return A > Far - B ? Far : A + B; };
    const auto times = [&](size_t ACount) { return qint64(ACount) > Far / iv ? Far : qint64(ACount) * iv; };

    std::vector<qint64> p(m);
    qint64 start = r[from[anchor]];
    if (anchor > 0) {
        const qint64 lowest = FRule.OwnStart ? std::max(floor, FRule.First) : floor;
        if (lowest != std::numeric_limits<qint64>::min() && start - times(lead) < lowest)
            start = plus(lowest, times(lead));
        for (size_t x = 0; x < lead; ++x)
            p[x] = start - times(lead - x);
    }
    // The base: the latest time of the chain being placed, raw and placed. A run of the chain
    // keeps its steps from it.
    qint64 br = 0, bp = 0, prior = 0;
    size_t ahead = anchor;  // the chain's next run
    bool fresh = true;      // that run starts a chain, at start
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
        } else if (ahead < runs) {
            // Wrong: an interval after the sample before, up to the chain's next time.
            const qint64 cap = plus(bp, std::max<qint64>(0, r[from[ahead]] - br));
            for (size_t y = a; y < b; ++y)
                prior = p[y] = std::min(plus(prior, iv), cap);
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
