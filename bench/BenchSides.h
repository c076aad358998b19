// Measuring two or more sides of a comparison in turn, so that each sees the same load of a shared
// machine: every repetition runs every side once, and each side's median counts.
#pragma once

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// Processor time of the calling thread, in seconds: waiting for a shared core does not count.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Median seconds of each side over the repetitions; prepare (when given) runs untimed before each run.
struct TSide {
    std::function<void()> run;
    std::function<void()> prepare;
};

inline std::vector<double> InterleavedMedians(const std::vector<TSide>& sides, int repetitions) {
    std::vector<std::vector<double>> times(sides.size());
    for (int r = 0; r < repetitions; ++r) {
        for (size_t i = 0; i < sides.size(); ++i) {
            if (sides[i].prepare) sides[i].prepare();
            const double t0 = ThreadSeconds();
            sides[i].run();
            times[i].push_back(ThreadSeconds() - t0);
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

} // namespace bench
