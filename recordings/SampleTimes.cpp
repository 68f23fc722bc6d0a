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

    std::vector<qint64> p(m);
    p[0] = r[0];
    // The base: the last sample placed by its own time, raw and placed. A later sample agreeing
    // with it keeps its step from it.
    qint64 br = r[0], bp = r[0];
    // Samples 0..k-1 disagree with the rest: placed an interval apart ahead of sample k, which
    // keeps its own time.
    const auto leading = [&](size_t k) {
        p[k] = r[k];
        for (size_t x = 0; x < k; ++x)
            p[x] = r[k] - iv * qint64(k - x);
        br = bp = r[k];
    };
    // A run of first samples short enough to be wrong times rather than the recording: fewer
    // than the rest, two or a tenth of all at most, and not at the start its bounds give.
    const auto few = [&](size_t k) {
        return k <= size_t(Window) && k < m - k && (k <= 2 || k * 10 <= m) &&
               !(FRule.Bounded && agrees(r[0], FRule.First));
    };

    for (size_t k = 1; k < m; ++k) {
        const qint64 d = r[k] - br;
        if (d >= 0 && d <= pause) {
            p[k] = bp + d;
            br = r[k];
            bp = p[k];
            continue;
        }
        if (d < 0 && d >= -back) {
            p[k] = bp;
            continue;
        }
        if (d > pause) {
            // Longer than any pause: the run from here comes back later (placed when it does),
            // the few samples before were wrong, or the rest of the recording moved forward.
            bool returns = false;
            for (size_t x = k + 1; x < m && x - k <= size_t(Window) && !returns; ++x)
                returns = agrees(r[x], br) && r[x] - r[x - 1] < -back;
            if (!returns && few(k)) {
                leading(k);
                continue;
            }
            p[k] = bp + iv;
            br = r[k];
            bp = p[k];
            continue;
        }
        // A step back. Either the run before it went up and comes back down here...
        bool up = false, upLeading = false;
        size_t upFrom = 0;
        for (size_t e = k; e-- > 0 && k - e <= size_t(Window);) {
            if (r[e] <= r[k] + back)
                break;
            if (e == 0) {
                up = upLeading = few(k);
                break;
            }
            if (r[e] - r[e - 1] > back && agrees(r[k], r[e - 1])) {
                up = true;
                upFrom = e;
                break;
            }
        }
        // ...or the run from here went down and comes back up to the base...
        bool down = false;
        size_t downTo = 0;
        for (size_t x = k + 1; x < m && x - k <= size_t(Window); ++x) {
            if (r[x] < br - back)
                continue;
            if (r[x] - r[x - 1] > back && r[x] - br <= pause) {
                down = true;
                downTo = x;
            }
            break;
        }
        // ...the fault lying with the shorter run; or the rest of the recording moved back.
        if (down && (!up || downTo - k <= k - upFrom)) {
            const qint64 cap = bp + std::max<qint64>(0, r[downTo] - br);
            for (size_t y = k; y < downTo; ++y)
                p[y] = std::min(bp + iv * qint64(y - k + 1), cap);
            k = downTo - 1;
            continue;
        }
        if (up && upLeading) {
            leading(k);
            continue;
        }
        if (up) {
            const size_t pivot = upFrom - 1;
            br = r[pivot];
            bp = p[pivot];
            const qint64 step = r[k] - br;
            p[k] = bp + std::max<qint64>(0, step);
            if (step >= 0) {
                br = r[k];
                bp = p[k];
            }
            for (size_t y = upFrom; y < k; ++y)
                p[y] = std::min(p[pivot] + iv * qint64(y - pivot), p[k]);
            continue;
        }
        p[k] = bp + iv;
        br = r[k];
        bp = p[k];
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
