#pragma once

#include "model/settings/BetSizing.h"

#include <array>
#include <cstdio>
#include <cstring>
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

// Whether a command-line argument asks for the usage.
inline bool AsksForHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// "usage: <synopsis>", then the names of the spots the program has: on the standard output
// when asked for, on the standard error after a wrong command line.
template <typename Spot, size_t N>
void PrintUsage(std::FILE* out, const char* synopsis, const Spot (&spots)[N])
{
    std::fprintf(out, "usage: %s\n  spots:", synopsis);
    for (const Spot& spot : spots)
        std::fprintf(out, " %s", spot.name);
    std::fprintf(out, "\n");
}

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
