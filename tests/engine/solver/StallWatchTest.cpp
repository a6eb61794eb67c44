#include "engine/solver/StallWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Feeds a measurement every `step` iterations up to `last`; the iteration at which the
// watch first said it stalled, or 0.
int StallingIteration(const std::function<double(int)>& distance, int step, int last)
{
    StallWatch watch;
    for (int iteration = step; iteration <= last; iteration += step) {
        watch.Add(iteration, distance(iteration));
        if (watch.Stalled())
            return iteration;
    }
    return 0;
}

// Noise of a few percent, the same for every run.
double Jitter(int iteration) { return 1.0 + 0.04 * std::sin(iteration * 0.7); }

TEST(StallWatchTest, ConvergingRunsGoOnAndRunsOnAFloorStop)
{
    const struct {
        const char* name;
        std::function<double(int)> distance;
        int last;
        bool stalls;
    } cases[] = {
        {"a third less per doubling", [](int t) { return 100.0 / std::sqrt(double(t)) * Jitter(t); }, 400000, false},
        {"an eighth less per doubling", [](int t) { return 10.0 * std::pow(double(t), -0.19) * Jitter(t); }, 400000,
         false},
        {"a floor from the start", [](int t) { return 2.3 * Jitter(t); }, 400000, true},
        {"a floor under a converging start",
         [](int t) { return (2.2 + 100.0 / std::sqrt(double(t))) * Jitter(t); }, 400000, true},
        // Too early to tell a floor from noise.
        {"a short run on a floor", [](int t) { return 2.3 * Jitter(t); }, StallWatch::kLeastIterations - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StallingIteration(c.distance, 100, c.last) > 0, c.stalls);
    }
}

// The floor under a converging start is seen a doubling or two after the distance reaches it,
// not at once and not never.
TEST(StallWatchTest, AFloorIsSeenWithinAFewDoublings)
{
    const int stalled = StallingIteration([](int t) { return t < 20000 ? 40000.0 / t : 2.0 * Jitter(t); }, 100, 1000000);
    EXPECT_GT(stalled, 20000);
    EXPECT_LE(stalled, 160000);
}

// Two measurements per doubling say too little to stop on.
TEST(StallWatchTest, SparseMeasurementsNeverStop)
{
    StallWatch watch;
    for (int iteration = 1; iteration <= (1 << 20); iteration *= 2)
        watch.Add(iteration, 3.0);
    EXPECT_FALSE(watch.Stalled());
}

} // namespace
