/*
 * Sorts the cards a chance node can deal into buckets whose effect on hand strength is close.
 * Strength works down from a shorter board through each undealt card to the river. There,
 * RiverPercentiles ranks the weighted combos through the hand-rank table, and each earlier board
 * takes the mean of the boards one card longer. Distance compares two such arrays by their
 * weight-averaged absolute gap. Buckets merges the closest clusters until BucketCount's target is
 * reached, then renumbers them by first appearance. The combo weights given at construction drive
 * both the ranking and the distance.
 */
#include "engine/solver/CardAbstraction.h"

#include "model/cards/HandRankTable.h"
#include "model/cards/HandTables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// A board with at least this many cards is ranked directly; a shorter one recurses through the
// cards to come.
constexpr int kRiverCards = 5;
// Share of the dealt cards that keep a bucket of their own, per level below Perfect.
constexpr double kBucketShare[] = {0.2, 0.35, 0.55};

} // namespace

// Levels outside Small..Perfect are clamped, so any level of 3 or more means no bucketing.
CardAbstraction::CardAbstraction(int level, const std::vector<float>& comboWeights)
    : level_(std::clamp(level, int(Small), int(Perfect))), weights_(comboWeights)
{
    // One weight per combo, so indexing by combo stays in range; combos added here weigh 0 and
    // drop out of ranking and distance.
    weights_.resize(size_t(kComboCount), 0.0f);
}

int CardAbstraction::BucketCount(int level, int cards)
{
    // Perfect, and any level outside 0..2, keep every card in a bucket of its own.
    if (level < Small || level >= Perfect)
        return cards;
    // For 48 cards, Small gives ceil(9.6) = 10 buckets and Large gives ceil(26.4) = 27. The lower
    // bound keeps at least one bucket, and 0 cards give 0.
    return std::clamp(int(std::ceil(cards * kBucketShare[level])), std::min(cards, 1), cards);
}

CardAbstraction::Percentiles CardAbstraction::RiverPercentiles(BoardMask board) const
{
    const HandRankTable& table = HandRankTable::Instance();
    const std::vector<int> cards = MaskToCards(board);
    // The board is walked once from the start state; each combo then extends that state with its
    // own two cards.
    const int state = table.Walk(HandRankTable::kStartState, cards.data(), int(cards.size()));
    std::vector<std::pair<int, int>> ranked;   // strength, combo
    double total = 0.0;
    for (int combo = 0; combo < kComboCount; ++combo) {
        // The negated test also drops NaN weights; combos sharing a card with the board are not in
        // play.
        if (!(weights_[size_t(combo)] > 0.0f) || (ComboMasks[combo] & board))
            continue;
        ranked.emplace_back(table.Next(table.Next(state, ComboCards[combo][0]), ComboCards[combo][1]), combo);
        total += weights_[size_t(combo)];
    }
    // Sorting by strength brings equal strengths next to each other for the tie groups below.
    std::sort(ranked.begin(), ranked.end());
    Percentiles percentiles;
    // -1 marks combos not in play; when no combo carries weight, every entry stays -1 and total is
    // never divided by.
    percentiles.fill(-1.0f);
    double below = 0.0;
    for (size_t first = 0; first < ranked.size();) {
        size_t last = first;
        double tied = 0.0;
        for (; last < ranked.size() && ranked[last].first == ranked[first].first; ++last)
            tied += weights_[size_t(ranked[last].second)];
        for (size_t i = first; i < last; ++i)
            percentiles[size_t(ranked[i].second)] = float((below + tied / 2.0) / total);
        below += tied;
        first = last;
    }
    return percentiles;
}

CardAbstraction::Percentiles CardAbstraction::Strength(BoardMask board, const NextStrength& next) const
{
    if (int(MaskToCards(board).size()) >= kRiverCards)
        return RiverPercentiles(board);
    std::array<double, kComboCount> sums{};
    std::array<int, kComboCount> counts{};
    for (int card = 0; card < kCardCount; ++card) {
        if (board & CardBit(card))
            continue;
        // The recursion goes down to the river, but `next` only sees the percentiles of the board
        // one card longer.
        const Percentiles percentiles = Strength(board | CardBit(card));
        if (next)
            next(card, percentiles);
        for (int combo = 0; combo < kComboCount; ++combo) {
            // A combo blocked by a card is left out of that card's mean rather than counted as 0.
            if (percentiles[size_t(combo)] >= 0.0f) {
                sums[size_t(combo)] += percentiles[size_t(combo)];
                ++counts[size_t(combo)];
            }
        }
    }
    Percentiles mean;
    for (int combo = 0; combo < kComboCount; ++combo)
        mean[size_t(combo)] = counts[size_t(combo)] > 0 ? float(sums[size_t(combo)] / counts[size_t(combo)]) : -1.0f;
    return mean;
}

double CardAbstraction::Distance(const Percentiles& first, const Percentiles& second) const
{
    double distance = 0.0;
    double weight = 0.0;
    for (int combo = 0; combo < kComboCount; ++combo) {
        // Only combos in play on both sides count.
        if (first[size_t(combo)] < 0.0f || second[size_t(combo)] < 0.0f)
            continue;
        distance += weights_[size_t(combo)] * std::abs(double(first[size_t(combo)]) - second[size_t(combo)]);
        weight += weights_[size_t(combo)];
    }
    // With no shared weighted combo the distance is 0, so such cards are the first to merge.
    return weight > 0.0 ? distance / weight : 0.0;
}

std::vector<int> CardAbstraction::Buckets(BoardMask board, const std::vector<int>& cards) const
{
    const int count = int(cards.size());
    const int wanted = BucketCount(level_, count);
    std::vector<int> buckets(cards.size());
    std::iota(buckets.begin(), buckets.end(), 0);
    // When the target is at least the number of cards, each card keeps its own index as its
    // bucket.
    if (wanted >= count)
        return buckets;

    std::vector<Percentiles> effects;
    for (int card : cards)
        effects.push_back(Strength(board | CardBit(card)));
    // Average linkage: the distance of two clusters is the mean over their pairs of cards.
    std::vector<std::vector<double>> distance(size_t(count), std::vector<double>(size_t(count), 0.0));
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            distance[size_t(i)][size_t(j)] = distance[size_t(j)][size_t(i)] = Distance(effects[size_t(i)], effects[size_t(j)]);
    std::vector<int> size(size_t(count), 1);
    std::vector<bool> alive(size_t(count), true);
    // Each round merges one pair, so the loop runs count - wanted times.
    for (int clusters = count; clusters > wanted; --clusters) {
        int bestI = -1;
        int bestJ = -1;
        double best = std::numeric_limits<double>::max();
        // On equal distances, the first pair found wins because the comparison is strict.
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; alive[size_t(i)] && j < count; ++j)
                if (alive[size_t(j)] && distance[size_t(i)][size_t(j)] < best) {
                    best = distance[size_t(i)][size_t(j)];
                    bestI = i;
                    bestJ = j;
                }
        for (int k = 0; k < count; ++k) {
            if (!alive[size_t(k)] || k == bestI || k == bestJ)
                continue;
            // Average linkage with sizes as weights: clusters of sizes 2 and 1 at 0.3 and 0.6 from
            // k are merged at (0.6 + 0.6) / 3 = 0.4 from k.
            const double merged = (size[size_t(bestI)] * distance[size_t(bestI)][size_t(k)]
                                   + size[size_t(bestJ)] * distance[size_t(bestJ)][size_t(k)])
                / (size[size_t(bestI)] + size[size_t(bestJ)]);
            distance[size_t(bestI)][size_t(k)] = distance[size_t(k)][size_t(bestI)] = merged;
        }
        size[size_t(bestI)] += size[size_t(bestJ)];
        alive[size_t(bestJ)] = false;
        // Bucket ids stay the index of a surviving card until they are renumbered below.
        for (int& bucket : buckets)
            if (bucket == bestJ)
                bucket = bestI;
    }
    // Renumber in the order of first cards.
    std::vector<int> number(size_t(count), -1);
    int next = 0;
    // For example, [3, 3, 0, 3] becomes [0, 0, 1, 0].
    for (int& bucket : buckets) {
        if (number[size_t(bucket)] < 0)
            number[size_t(bucket)] = next++;
        bucket = number[size_t(bucket)];
    }
    return buckets;
}
