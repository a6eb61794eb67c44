/*
 * Supports measuring solves. MakePlan turns a Plan into a BetSizing, and ParseWeightedRange reads
 * a range whose items may carry weights. PeakMemoryMiB and ProcessorSeconds read the process's
 * peak memory and processor time. TargetTracker records when a falling distance first reaches each
 * of a list of targets.
 */
#include "engine/bench/BenchCommon.h"

#include "model/cards/Cards.h"
#include "model/ranges/RangeText.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

BetSizing MakePlan(const Plan& plan)
{
    BetSizing sizing;
    for (auto& street : sizing.sizes)
        for (auto& level : street)
            std::fill(std::begin(level), std::end(level), 0.0f);
    // Every size starts at 0, and a street with no bet sizes keeps all its levels at 0, raises
    // included. Otherwise level 0 gets the bet sizes and levels 1 to raiseLevels get the raise
    // sizes. The copy is unchecked, so both lists and raiseLevels must fit the size arrays.
    for (int street = 0; street < kStreetCount; ++street) {
        const std::vector<float>& bets = plan.betSizes[size_t(street)];
        if (bets.empty())
            continue;
        std::copy(bets.begin(), bets.end(), sizing.sizes[street][0]);
        for (int level = 1; level <= plan.raiseLevels; ++level)
            std::copy(plan.raiseSizes.begin(), plan.raiseSizes.end(), sizing.sizes[street][level]);
    }
    sizing.maxBets = plan.maxBets;
    sizing.firstActionAllIn = plan.firstActionAllIn;
    sizing.lastActionAllIn = plan.lastActionAllIn;
    sizing.allInThreshold = plan.threshold;
    return sizing;
}

// "99:0.75" becomes the bracket form "[75]99[/75]".
std::vector<float> ParseWeightedRange(const char* text)
{
    QStringList items;
    for (const QString& item : QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(QLatin1Char(':'));
        // An item without a colon passes through unchanged.
        if (colon < 0) {
            items << item;
            continue;
        }
        // The weight becomes a percent, so 0.75 gives 75.
        const QString percent = QString::number(item.mid(colon + 1).toDouble() * 100.0);
        items << QStringLiteral("[%1]%2[/%1]").arg(percent, item.left(colon));
    }
    std::vector<float> weights(kComboCount, 0.0f);
    // Empty text skips parsing and yields all zeros. A failed parse is only reported, and the
    // weights are returned anyway.
    if (!items.isEmpty() && !ParseRangeText(items.join(QLatin1Char(',')), weights.data()))
        std::fprintf(stderr, "range not understood: %s\n", text);
    return weights;
}

double PeakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    // VmHWM is the peak resident size in kB, so "VmHWM: 204800 kB" gives 200. The result is 0 when
    // the file or the line is missing.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0.0;
}

double ProcessorSeconds()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0.0;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // Adds user and system processor time of the whole process; 0 when getrusage fails.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TargetTracker::TargetTracker(std::vector<double> targets)
{
    for (double target : targets)
        reached_.push_back({target, 0, 0.0, 0.0});
}

void TargetTracker::Measured(int iteration, double seconds, double distance)
{
    // Only the first measurement at or below a target is kept, and a recorded iteration is never
    // overwritten. An iteration of 0 counts as not yet recorded.
    for (Reached& reached : reached_)
        if (!reached.iteration && distance <= reached.target)
            reached = {reached.target, iteration, seconds, PeakMemoryMiB()};
}

void TargetTracker::Print() const
{
    // All targets print on one line, with no trailing newline.
    for (const Reached& reached : reached_) {
        if (reached.iteration)
            std::printf("  %.1f%%: %d it %.2f s %.0f MiB", reached.target, reached.iteration, reached.seconds,
                        reached.memoryMiB);
        else
            std::printf("  %.1f%%: not reached", reached.target);
    }
}
