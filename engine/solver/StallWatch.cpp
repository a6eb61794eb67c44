/*
 * Records each measured distance and, once per doubling of the iterations, compares the mean over
 * the last doubling with the mean over the doubling before it. Once a stall is called it stays
 * set, and no later check runs.
 */
#include "engine/solver/StallWatch.h"

void StallWatch::Add(int iteration, double distance)
{
    measurements_.push_back({iteration, distance});
    if (nextCheck_ == 0)
        nextCheck_ = 4LL * iteration;   // two whole doublings after the first measurement
    if (iteration < nextCheck_ || stalled_)
        return;
    // The next check comes at twice this iteration. For example, a first measurement at 1000 sets
    // the check at 4000; that check compares (2000, 4000] with (1000, 2000] and sets the next at
    // 8000.
    nextCheck_ = 2LL * iteration;
    int recentCount = 0;
    int earlierCount = 0;
    const double recent = MeanBetween(iteration / 2, iteration, recentCount);
    const double earlier = MeanBetween(iteration / 4, iteration / 2, earlierCount);
    if (iteration >= kLeastIterations && recentCount >= kLeastMeasurements && earlierCount >= kLeastMeasurements)
        stalled_ = recent > (1.0 - kLeastGain) * earlier;
}

double StallWatch::MeanBetween(int from, int to, int& count) const
{
    double sum = 0.0;
    count = 0;
    for (const Measurement& measurement : measurements_) {
        if (measurement.iteration > from && measurement.iteration <= to) {
            sum += measurement.distance;
            ++count;
        }
    }
    // An empty range gives 0, but the count guard in Add keeps such a mean out of the comparison.
    return count > 0 ? sum / count : 0.0;
}
