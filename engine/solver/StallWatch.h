#pragma once

#include <vector>

// Tells when a sampling solve has stopped getting closer to an equilibrium. Its measured
// Nash distance falls by about a third per doubling of the iterations while it converges;
// a card abstraction too coarse for the target, or the noise of the samples, leaves it on a
// floor instead, and iterating on only burns the user's time. The watch compares the mean
// distance measured over the last doubling of the iterations with the mean over the
// doubling before it, once per doubling.
class StallWatch {
public:
    // A doubling that takes the mean down by less than this share counts as no progress.
    static constexpr double kLeastGain = 0.1;
    // Measurements each of the two doublings must hold before they are compared.
    static constexpr int kLeastMeasurements = 5;
    // Iterations before which no stall is called: over the first few thousand samples the
    // distance moves by noise as much as by progress.
    static constexpr int kLeastIterations = 10000;

    // A measured distance after `iteration` iterations; iterations only grow.
    void Add(int iteration, double distance);
    // Whether the last doubling brought no progress.
    bool Stalled() const { return stalled_; }

private:
    struct Measurement {
        int iteration;
        double distance;
    };

    // The mean distance of the measurements after `from` and up to `to` iterations, and
    // how many there were.
    double MeanBetween(int from, int to, int& count) const;

    std::vector<Measurement> measurements_;
    long long nextCheck_ = 0;   // the iterations at which the next comparison is due
    bool stalled_ = false;
};
