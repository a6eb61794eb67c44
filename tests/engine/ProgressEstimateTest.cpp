#include "engine/ProgressEstimate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SolverProgress Iteration(int iteration, double seconds)
{
    SolverProgress progress;
    progress.iteration = iteration;
    progress.seconds = seconds;
    return progress;
}

SolverProgress Measured(int iteration, double seconds, double distance)
{
    SolverProgress progress = Iteration(iteration, seconds);
    progress.measured = true;
    progress.nashDistance = distance;
    return progress;
}

// The percent a solve to 1 % of the pot shows, when that usually takes 10 iterations,
// after the reports and at the seconds given.
TEST(ProgressEstimateTest, PercentMovesWithTheIterationsAndFollowsTheMeasuredDistances)
{
    const struct {
        const char* name;
        std::vector<SolverProgress> reports;
        double seconds;
        int percent;
    } cases[] = {
        {"nothing done yet", {}, 30.0, 0},
        {"iterations of the usual count", {Iteration(2, 20.0)}, 20.0, 20},
        {"half an iteration under way", {Iteration(2, 20.0)}, 25.0, 25},
        {"an iteration overdue counts once", {Iteration(2, 20.0)}, 90.0, 30},
        // 4 % at 20 iterations, falling as the usual power 1.5: 1 % at 20 * 4^(2/3) = 50.4.
        {"one measurement, the usual fall", {Measured(20, 20.0, 4.0)}, 20.0, 39},
        // 4 % at 10, 2 % at 20: halving per doubling, 1 % at 40.
        {"two measurements, their own fall", {Measured(10, 10.0, 4.0), Measured(20, 20.0, 2.0)}, 20.0, 50},
        {"a rise falls back on the usual fall", {Measured(10, 10.0, 2.0), Measured(20, 20.0, 4.0)}, 20.0, 39},
        // The near-uniform strategies of the first iteration say nothing of the fall.
        {"measured after the first iteration", {Measured(1, 5.0, 150.0)}, 5.0, 10},
        {"at the target", {Measured(30, 30.0, 1.0)}, 30.0, ProgressEstimate::kMostPercent},
        {"past the usual count, no distance yet", {Iteration(50, 50.0)}, 50.0, ProgressEstimate::kMostPercent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressEstimate estimate(1.0, 10.0);
        for (const SolverProgress& report : c.reports)
            estimate.Report(report);
        EXPECT_EQ(estimate.PercentAt(c.seconds), c.percent);
    }
}

TEST(ProgressEstimateTest, KeepsTheLastMeasuredDistance)
{
    ProgressEstimate estimate(0.5, 100.0);
    EXPECT_FALSE(estimate.Measured());
    estimate.Report(Measured(20, 2.0, 3.0));
    estimate.Report(Iteration(21, 2.1));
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
