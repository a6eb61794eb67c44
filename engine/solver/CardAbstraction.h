#pragma once

#include "model/cards/Cards.h"

#include <array>
#include <functional>
#include <vector>

// Groups the cards that a chance node deals into buckets of cards whose effect on the hands
// in play is nearly the same, so that the sampling algorithms keep one strategy per bucket
// and learn it from every card of the bucket. A card's effect is, per hand, the hand's
// strength percentile among all hands in play once the card is out (on a turn card, the
// mean over the rivers that follow); two cards are as far apart as those percentiles are,
// on average over the hands weighted by their range weights. Cards are grouped by
// average-linkage clustering. Needs the hand tables and the hand-rank table.
class CardAbstraction {
public:
    enum Level { Small = 0, Medium = 1, Large = 2, Perfect = 3 };

    // No buckets: every card on its own.
    CardAbstraction() = default;
    // `comboWeights`: per combo, the added range weights of the players in the hand.
    CardAbstraction(int level, const std::vector<float>& comboWeights);

    bool Trivial() const { return level_ >= Perfect; }
    // How many buckets `cards` dealt cards fall into at `level`.
    static int BucketCount(int level, int cards);
    // Per card of `cards` (dealt on `board`), its bucket: 0 .. BucketCount - 1, numbered in
    // the order of their first cards.
    std::vector<int> Buckets(BoardMask board, const std::vector<int>& cards) const;

    using Percentiles = std::array<float, kComboCount>;   // negative: a hand not in play
    // Per combo its showdown strength percentile among the weighted combos on a river
    // board; on a shorter board its mean over the cards to come (strength and potential),
    // whose figures on the board with each next card go to `next` on the way.
    using NextStrength = std::function<void(int card, const Percentiles& strength)>;
    Percentiles Strength(BoardMask board, const NextStrength& next = {}) const;

private:
    Percentiles RiverPercentiles(BoardMask board) const;
    double Distance(const Percentiles& first, const Percentiles& second) const;

    int level_ = Perfect;
    std::vector<float> weights_;
};
