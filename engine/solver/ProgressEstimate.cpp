/*
 * Turns the Nash distances a solve measures into a percent for the progress bar. Report keeps the
 * last two measurements. ExpectedIterations fits a power law through them with IterationAtTarget,
 * or projects from the last one alone with the usual fall, or uses the usual count before any
 * telling measurement. PercentAt places the iterations done against that count on a log scale.
 */
#include "engine/solver/ProgressEstimate.h"

#include <algorithm>
#include <cmath>

double IterationAtTarget(int first, double firstDistance, int second, double secondDistance, double target)
{
    if (first <= 0 || second <= first || !(secondDistance < firstDistance) || !(target > 0.0)
        || !(secondDistance > target))
        return 0.0;
    // The exponent of the power law through both points: distance 4 at iteration 10 and 1 at 40
    // give ln(0.25)/ln(4) = -1, so a target of 0.5 is reached at 40 x 0.5^(-1) = 80.
    const double slope = std::log(secondDistance / firstDistance) / std::log(double(second) / double(first));
    return double(second) * std::pow(target / secondDistance, 1.0 / slope);
}

double ProgressEstimate::UsualIterations(double target)
{
    // Inverts distance = 1 % x (80 / iterations)^1.5: a target of 0.25 gives 80 x 0.25^(-2/3),
    // about 201. A target of 0 or less gives the plain 80.
    return target > 0.0 ? kUsualIterationsToOnePercent * std::pow(target, -1.0 / kUsualFall)
                        : kUsualIterationsToOnePercent;
}

ProgressEstimate::ProgressEstimate(double target, double usualIterations)
    : target_(target), usualIterations_(std::max(1.0, usualIterations))
{
}

void ProgressEstimate::Report(const SolverProgress& progress)
{
    if (!progress.measured)
        return;
    previous_ = last_;
    last_ = {progress.iteration, progress.nashDistance};
}

int ProgressEstimate::PercentAt(double iterations) const
{
    if (Measured() && target_ > 0.0 && last_.distance <= target_)
        return kMostPercent;
    // With 100 iterations expected and 9 done, ln 10 / ln 101 is about 0.50, which shows as 49 %.
    const double share = std::log1p(std::max(0.0, iterations)) / std::log1p(ExpectedIterations());
    return std::clamp(int(share * 100.0), 0, kMostPercent);
}

double ProgressEstimate::ExpectedIterations() const
{
    // The strategies of the first iteration are nearly where they started: their distance
    // tells nothing of how fast the solve falls.
    const auto tells = [](const Measurement& measurement) { return measurement.iteration >= 2; };
    if (!tells(last_) || !(target_ > 0.0))
        return usualIterations_;
    const double fitted = tells(previous_) ? IterationAtTarget(previous_.iteration, previous_.distance,
                                                               last_.iteration, last_.distance, target_)
                                           : 0.0;
    if (fitted > 0.0)
        return fitted;
    // With one telling measurement, or a fit that projects nothing, the usual 1.5 power is assumed
    // from the last point: distance 2 at iteration 20 with target 0.5 gives 20 x 4^(2/3), about
    // 50.
    return last_.iteration * std::pow(last_.distance / target_, 1.0 / kUsualFall);
}
