#pragma once

#include "engine/SolverInput.h"

// Where distances that fall as a power of the iteration count, through the two measured,
// reach `target`; 0 when they do not fall or are there already.
double IterationAtTarget(int first, double firstDistance, int second, double secondDistance, double target);

// How far a solve has come towards its target distance, for the progress bar: the share of
// the iterations it will take that are done. Until a distance is measured those are the
// iterations the target usually takes; then the ones the measured distances project, as
// they fall as a power of the iterations. Between two reports the iteration under way is
// counted by the time it has taken against the mean time of one, so the share moves while
// a long iteration runs.
class ProgressEstimate {
public:
    // The share while solving never reaches 100, the client's mark for the download.
    static constexpr int kMostPercent = 99;
    // Discounted CFR on the benchmark spots: the distance falls about as the iterations to
    // the power -1.5 and reaches 1 % of the pot after about 80 iterations (60 on
    // three-way-turn, 100 on hu-flop-qsjh2h).
    static constexpr double kUsualFall = 1.5;
    static constexpr double kUsualIterationsToOnePercent = 80.0;
    // The full passes `target` (% of the pot) usually takes.
    static double UsualIterations(double target);

    // `usualIterations`: what the target usually takes in iterations of this solve.
    ProgressEstimate(double target, double usualIterations);

    void Report(const SolverProgress& progress);
    // The percent done `seconds` after the solve started.
    int PercentAt(double seconds) const;
    bool Measured() const { return last_.iteration > 0; }
    // The last distance measured.
    double Distance() const { return last_.distance; }

private:
    struct Measurement {
        int iteration = 0;
        double distance = 0.0;
    };

    double IterationsAt(double seconds) const;
    double ExpectedIterations() const;

    double target_;
    double usualIterations_;
    int iteration_ = 0;
    double iterationSeconds_ = 0.0;   // when the last iteration was reported
    Measurement previous_;
    Measurement last_;
};
