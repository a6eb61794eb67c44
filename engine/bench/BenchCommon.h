#pragma once

#include "model/settings/BetSizing.h"

#include <array>
#include <vector>

// What the benchmark programs share: the spots' bet-size plans and weighted ranges as the
// benchmark notes write them, the process's memory, and the first measurement under each
// distance target.

struct Plan {
    // Per street (flop, turn, river) the bet sizes of level 0; no sizes: no betting there.
    std::array<std::vector<float>, kStreetCount> betSizes;
    std::vector<float> raiseSizes;   // levels 1 to raiseLevels
    int raiseLevels;
    int maxBets;
    bool firstActionAllIn;
    bool lastActionAllIn;
    float threshold;
};

BetSizing MakePlan(const Plan& plan);

// A range as the notes write it, "99:0.75" being weight 0.75 on every combo of 99; per combo.
std::vector<float> ParseWeightedRange(const char* text);

// The resident peak of this process so far, in MiB (0 where the system does not tell).
double PeakMemoryMiB();
// The processor time this process has used so far, all threads, user and system.
double ProcessorSeconds();

// Per distance target (% of the pot) the first measurement at or under it: iterations,
// seconds and the process's peak memory then.
class TargetTracker {
public:
    explicit TargetTracker(std::vector<double> targets);
    void Measured(int iteration, double seconds, double distance);
    // "  1.0%: 40 it 12.30 s 512 MiB  0.5%: not reached ..."
    void Print() const;

private:
    struct Reached {
        double target = 0.0;
        int iteration = 0;   // 0 = not yet
        double seconds = 0.0;
        double memoryMiB = 0.0;
    };
    std::vector<Reached> reached_;
};
