#include "engine/solver/StallWatch.h"

#include <cmath>

void StallWatch::Add(int iteration, double distance)
{
    measurements_.push_back({iteration, distance});
    if (nextCheck_ == 0)
        nextCheck_ = 4LL * iteration;   // two whole doublings after the first measurement
    if (iteration < nextCheck_ || stalled_)
        return;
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
    return count > 0 ? sum / count : 0.0;
}

bool StallWatch::Slowing() const
{
    if (measurements_.size() < 3)
        return false;
    const Measurement& last = measurements_.back();
    const double half = last.iteration / 2.0;
    for (size_t i = 2; i + 1 < measurements_.size(); ++i) {
        const Measurement& before = measurements_[i - 1];
        const Measurement& after = measurements_[i];
        if (before.iteration > half || after.iteration < half)
            continue;
        if (!(before.distance > 0.0) || !(after.distance > 0.0))
            return false;
        // Distances fall about as a power of the iterations: read between them on that line.
        const double slope = std::log(after.distance / before.distance) / std::log(double(after.iteration) / before.iteration);
        const double atHalf = before.distance * std::pow(half / before.iteration, slope);
        return last.distance > (1.0 - kSlowingGain) * atHalf;
    }
    return false;
}
