#include "engine/solver/HandBuckets.h"

#include <algorithm>
#include <cmath>

HandBuckets::HandBuckets(int count, const std::vector<float>& comboWeights)
    : count_(std::clamp(count, 0, kMostBuckets)), strength_(CardAbstraction::Perfect, comboWeights)
{
}

std::vector<quint8> HandBuckets::Of(BoardMask board) const
{
    const CardAbstraction::Percentiles percentiles = strength_.Strength(board);
    std::vector<quint8> buckets(size_t(kComboCount), 0);
    for (int combo = 0; combo < kComboCount; ++combo) {
        const float percentile = percentiles[size_t(combo)];
        if (percentile >= 0.0f)
            buckets[size_t(combo)] = quint8(std::min(count_ - 1, int(std::floor(percentile * float(count_)))));
    }
    return buckets;
}

void HandBuckets::Spread(const float* rows, int actions, const PlayerHands& hands, const quint8* bucketOfCombo,
                         float* out) const
{
    const int count = hands.Count();
    for (int a = 0; a < actions; ++a) {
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
    std::fill(rows, rows + size_t(actions) * size_t(count_), 0.0f);
    for (int a = 0; a < actions; ++a) {
        const float* figures = in + size_t(a) * size_t(count);
        float* row = rows + size_t(a) * size_t(count_);
        for (int h = 0; h < count; ++h)
            row[bucketOfCombo[hands.Combo(h)]] += figures[h];
    }
}
