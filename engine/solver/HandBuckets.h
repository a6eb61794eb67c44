#pragma once

#include "engine/solver/CardAbstraction.h"
#include "engine/solver/PlayerHands.h"
#include "engine/solver/RiverOrder.h"
#include "model/cards/Cards.h"

#include <QtGlobal>

#include <vector>

// Groups the hands in play on a board into buckets of like strength, so that a compact
// subgame keeps one strategy row per bucket of hands instead of one figure per hand. A hand's
// bucket on a board is its strength percentile among the weighted combos in play
// (CardAbstraction::Strength: on the river its showdown rank, on the flop and turn the mean
// over the cards to come, so strength and potential at once), cut into equal slices. The
// buckets have imperfect recall: a hand's bucket on the turn does not remember its bucket
// on the flop, and every hand of a bucket plays the bucket's strategy. Needs the hand tables
// and the hand-rank table.
class HandBuckets {
public:
    static constexpr int kMostBuckets = 255;

    // None: a strategy per hand.
    HandBuckets() = default;
    // `comboWeights`: per combo, the added range weights of the players in the hand.
    HandBuckets(int count, const std::vector<float>& comboWeights);

    bool Trivial() const { return count_ == 0; }
    int Count() const { return count_; }
    // Per combo its bucket on `board` (three to five cards); combos not in play get 0.
    std::vector<quint8> Of(BoardMask board) const;
    // The buckets on a board before the river and, per card that may come next, on the board
    // with that card (empty where `wanted` leaves the card out): the board's strengths are the
    // mean of the next cards', so they are ranked once.
    struct WithNext {
        std::vector<quint8> board;
        std::vector<std::vector<quint8>> next;   // per card
    };
    WithNext OfBoardAndNext(BoardMask board, const std::vector<bool>& wanted) const;
    // The same on a river board, from the ranking of its hands (RiverOrder, whose hands are
    // the combos in play), without ranking them again.
    void OfRiver(const RiverOrder& order, std::vector<quint8>& buckets) const;

    // Per hand of `hands` the figure of its bucket: out[a][h] = rows[a][bucket of h], for
    // `actions` rows of Count() figures.
    void Spread(const float* rows, int actions, const PlayerHands& hands, const quint8* bucketOfCombo,
                float* out) const;
    // The per-hand figures added up per bucket: rows[a][b] = the sum of in[a][h] over the
    // hands h of bucket b.
    void Gather(const float* in, int actions, const PlayerHands& hands, const quint8* bucketOfCombo,
                float* rows) const;

private:
    quint8 BucketOf(double percentile) const;
    std::vector<quint8> BucketsOf(const CardAbstraction::Percentiles& percentiles) const;

    int count_ = 0;
    std::vector<float> weights_;
    CardAbstraction strength_;
};
