#include "engine/solver/ProgressEstimate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SolverProgress Measured(int iteration, double distance)
{
    SolverProgress progress;
    progress.iteration = iteration;
    progress.measured = true;
    progress.nashDistance = distance;
    return progress;
}

// The percent a solve to 1 % of the pot shows, when that usually takes 10 iterations, after
// the measurements and at the iterations given: ln(1 + done) / ln(1 + needed).
TEST(ProgressEstimateTest, PercentMovesWithTheIterationsAndFollowsTheMeasuredDistances)
{
    const struct {
        const char* name;
        std::vector<SolverProgress> measurements;
        double iterations;
        int percent;
    } cases[] = {
        {"nothing done yet", {}, 0.0, 0},
        // ln 1.5 / ln 11
        {"the first iteration half walked", {}, 0.5, 16},
        {"iterations of the usual count", {}, 2.5, 52},
        // 4 % at 20 iterations, falling as the usual power 1.5: 1 % at 20 * 4^(2/3) = 50.4.
        {"one measurement, the usual fall", {Measured(20, 4.0)}, 20.0, 77},
        // 4 % at 10, 2 % at 20: halving per doubling, 1 % at 40.
        {"two measurements, their own fall", {Measured(10, 4.0), Measured(20, 2.0)}, 20.0, 81},
        {"a rise falls back on the usual fall", {Measured(10, 2.0), Measured(20, 4.0)}, 20.0, 77},
        // The near-uniform strategies of the first iteration say nothing of the fall.
        {"measured after the first iteration", {Measured(1, 150.0)}, 1.0, 28},
        {"a fall from the first iteration on", {Measured(1, 150.0), Measured(20, 4.0)}, 20.0, 77},
        {"at the target", {Measured(30, 1.0)}, 30.0, ProgressEstimate::kMostPercent},
        {"past the usual count, no distance yet", {}, 50.0, ProgressEstimate::kMostPercent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressEstimate estimate(1.0, 10.0);
        for (const SolverProgress& measurement : c.measurements)
            estimate.Report(measurement);
        EXPECT_EQ(estimate.PercentAt(c.iterations), c.percent);
    }
}

// On the full-range three-way flop one iteration takes minutes and the default accuracy
// usually a couple of hundred: the percent moves within the first sixteenth of the first
// iteration, then with every one of the first ten, and reaches the top at the usual count.
TEST(ProgressEstimateTest, OnALongSolveThePercentMovesWithinTheFirstIteration)
{
    const double usual = ProgressEstimate::UsualIterations(0.25);
    const ProgressEstimate estimate(0.25, usual);
    int previous = estimate.PercentAt(1.0 / 16.0);
    EXPECT_GE(previous, 1);
    for (int iteration = 1; iteration <= 10; ++iteration) {
        const int percent = estimate.PercentAt(iteration);
        EXPECT_GT(percent, previous) << "at iteration " << iteration;
        previous = percent;
    }
    EXPECT_LT(estimate.PercentAt(0.9 * usual), ProgressEstimate::kMostPercent);
    EXPECT_EQ(estimate.PercentAt(usual), ProgressEstimate::kMostPercent);
}

TEST(ProgressEstimateTest, KeepsTheLastMeasuredDistance)
{
    ProgressEstimate estimate(0.5, 100.0);
    EXPECT_FALSE(estimate.Measured());
    estimate.Report(Measured(20, 3.0));
    SolverProgress unmeasured;
    unmeasured.iteration = 21;
    estimate.Report(unmeasured);
    EXPECT_TRUE(estimate.Measured());
    EXPECT_DOUBLE_EQ(estimate.Distance(), 3.0);
}

// The usual counts fall on the measured ones of the benchmark spots: 60 to 100 iterations to
// 1 % of the pot, 100 to 120 to 0.5 %.
TEST(ProgressEstimateTest, UsualIterationsGrowAsTheTargetNarrows)
{
    EXPECT_DOUBLE_EQ(ProgressEstimate::UsualIterations(1.0), 80.0);
    EXPECT_NEAR(ProgressEstimate::UsualIterations(0.5), 127.0, 1.0);
    EXPECT_GT(ProgressEstimate::UsualIterations(0.1), ProgressEstimate::UsualIterations(0.25));
}

} // namespace
