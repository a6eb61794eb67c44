/*
 * Assigns every poker combo a strength bucket on a board by cutting its weighted strength
 * percentile into count_ equal slices. Percentiles come from the CardAbstraction built over the
 * combo weights, or on the river from a RiverOrder ranking. Spread and Gather then move figures
 * between per-bucket rows and per-hand rows through the resulting combo-to-bucket table.
 */
#include "engine/solver/HandBuckets.h"

#include "model/cards/HandTables.h"

#include <algorithm>
#include <cmath>

// A count of 300 becomes 255 and a negative one 0; weights are padded with zeros or cut to one per
// combo.
HandBuckets::HandBuckets(int count, const std::vector<float>& comboWeights)
    : count_(std::clamp(count, 0, kMostBuckets)), weights_(comboWeights),
      strength_(CardAbstraction::Perfect, comboWeights)
{
    weights_.resize(size_t(kComboCount), 0.0f);
}

quint8 HandBuckets::BucketOf(double percentile) const
{
    // With count_ 10, percentile 0.37 gives floor(3.7) = 3; percentile 1.0 gives 10, clamped to
    // bucket 9.
    return quint8(std::clamp(int(std::floor(percentile * count_)), 0, count_ - 1));
}

std::vector<quint8> HandBuckets::BucketsOf(const CardAbstraction::Percentiles& percentiles) const
{
    std::vector<quint8> buckets(size_t(kComboCount), 0);
    for (int combo = 0; combo < kComboCount; ++combo)
        if (percentiles[size_t(combo)] >= 0.0f)
            buckets[size_t(combo)] = BucketOf(percentiles[size_t(combo)]);
    return buckets;
}

std::vector<quint8> HandBuckets::Of(BoardMask board) const { return BucketsOf(strength_.Strength(board)); }

HandBuckets::WithNext HandBuckets::OfBoardAndNext(BoardMask board, const std::vector<bool>& wanted) const
{
    WithNext buckets;
    buckets.next.resize(size_t(kCardCount));
    // Strength calls back once per next card, so unwanted cards skip the bucketing and keep an
    // empty vector.
    buckets.board = BucketsOf(strength_.Strength(board, [&](int card, const CardAbstraction::Percentiles& next) {
        if (size_t(card) < wanted.size() && wanted[size_t(card)])
            buckets.next[size_t(card)] = BucketsOf(next);
    }));
    return buckets;
}

// A tie group's hands take the percentile of its middle, as CardAbstraction ranks them.
void HandBuckets::OfRiver(const RiverOrder& order, std::vector<quint8>& buckets) const
{
    buckets.assign(size_t(kComboCount), 0);
    const std::vector<RiverHand>& hands = order.Hands();
    const auto weight = [this](const RiverHand& hand) { return double(weights_[size_t(ComboIndexOfCards[hand.low][hand.high])]); };
    double total = 0.0;
    for (const RiverHand& hand : hands)
        total += weight(hand);
    // The negated test also catches NaN; with no weight every combo stays in bucket 0.
    if (!(total > 0.0))
        return;
    double below = 0.0;
    for (size_t first = 0; first < hands.size();) {
        size_t last = first;
        double tied = 0.0;
        // Groups consecutive hands of equal strength, so a tie group must be adjacent in the
        // order.
        for (; last < hands.size() && hands[last].strength == hands[first].strength; ++last)
            tied += weight(hands[last]);
        // With total 10, below 4 and a tied weight of 2, the group sits at (4 + 1) / 10 = 0.5,
        // bucket 2 of 4.
        const quint8 bucket = BucketOf((below + tied / 2.0) / total);
        for (size_t i = first; i < last; ++i)
            buckets[size_t(ComboIndexOfCards[hands[i].low][hands[i].high])] = bucket;
        below += tied;
        first = last;
    }
}

void HandBuckets::Spread(const float* rows, int actions, const PlayerHands& hands, const quint8* bucketOfCombo,
                         float* out) const
{
    const int count = hands.Count();
    for (int a = 0; a < actions; ++a) {
        // Bucket rows hold count_ figures per action, while hand rows hold one figure per hand.
        const float* row = rows + size_t(a) * size_t(count_);
        float* spread = out + size_t(a) * size_t(count);
        for (int h = 0; h < count; ++h)
            spread[h] = row[bucketOfCombo[hands.Combo(h)]];
    }
}

void HandBuckets::Gather(const float* in, int actions, const PlayerHands& hands, const quint8* bucketOfCombo,
                         float* rows) const
{
    const int count = hands.Count();
    // The rows are cleared first because several hands of a bucket add into the same figure.
    std::fill(rows, rows + size_t(actions) * size_t(count_), 0.0f);
    for (int a = 0; a < actions; ++a) {
        const float* figures = in + size_t(a) * size_t(count);
        float* row = rows + size_t(a) * size_t(count_);
        for (int h = 0; h < count; ++h)
            row[bucketOfCombo[hands.Combo(h)]] += figures[h];
    }
}
