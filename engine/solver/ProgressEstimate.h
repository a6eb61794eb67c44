#pragma once

#include "engine/solver/SolverInput.h"

// Where distances that fall as a power of the iteration count, through the two measured,
// reach `target`; 0 when they do not fall or are there already.
double IterationAtTarget(int first, double firstDistance, int second, double secondDistance, double target);

// How far a solve has come towards its target distance, for the progress bar. The distance
// falls as a power of the iterations, so each halving of it multiplies the iterations done by
// about the same factor: the share shown is that of the way on a log scale, from
// where the first iteration leaves the distance down to the target, ln(1 + done) /
// ln(1 + needed). A plain share of the iterations would stand at 0 for the first minutes of a
// large flop, where one iteration alone takes minutes and the target a few hundred of them;
// on the log scale the bar moves within the first twentieth of that first iteration, and
// later as the distance falls. The iterations needed are those the target usually takes
// until a distance is measured, then the ones the measured distances project.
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

    // A measurement of the solver's; other reports change nothing.
    void Report(const SolverProgress& progress);
    // The percent done once `iterations` are (the one under way counted by its share walked,
    // CfrSolver::IterationsUnderWay); kMostPercent once the target is measured.
    int PercentAt(double iterations) const;
    bool Measured() const { return last_.iteration > 0; }
    // The last distance measured.
    double Distance() const { return last_.distance; }

private:
    struct Measurement {
        int iteration = 0;
        double distance = 0.0;
    };

    double ExpectedIterations() const;

    double target_;
    double usualIterations_;
    Measurement previous_;
    Measurement last_;
};
