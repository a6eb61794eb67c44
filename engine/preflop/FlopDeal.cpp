/*
 * Turns a weighted list of flop suit classes into normalised chance shares, and averages per-combo
 * figures over all suit renamings. The constructor drops unusable entries, expands each class to
 * its distinct flops and scales shares to sum to 1. SuitAverage reads a renaming table built once,
 * on first use.
 */
#include "engine/preflop/FlopDeal.h"

#include "model/cards/HandTables.h"

#include <array>
#include <cmath>
#include <set>

namespace {

// Per suit renaming, the combo each combo becomes.
const std::array<std::array<int, kComboCount>, kSuitPermutationCount>& RenamedCombos()
{
    // A function-local static, so the table is built on the first call only.
    static const auto table = [] {
        std::array<std::array<int, kComboCount>, kSuitPermutationCount> renamed{};
        for (int k = 0; k < kSuitPermutationCount; ++k)
            for (int combo = 0; combo < kComboCount; ++combo) {
                const int* suits = SuitPermutations[k];
                const int low = ComboCards[combo][0];
                const int high = ComboCards[combo][1];
                // Each card keeps its rank and takes its renamed suit; the renamed pair is then
                // looked up as a combo.
                renamed[size_t(k)][size_t(combo)] = ComboIndexOfCards[MakeCard(CardRank(low), suits[CardSuit(low)])]
                                                                     [MakeCard(CardRank(high), suits[CardSuit(high)])];
            }
        return renamed;
    }();
    return table;
}

} // namespace

FlopDeal::FlopDeal(const FlopWeightList& list)
{
    double total = 0.0;
    for (const FlopWeight& entry : list) {
        const std::vector<int> cards = MaskToCards(entry.mask & ((BoardMask(1) << kCardCount) - 1));
        // The negated comparison also rejects a NaN weight.
        if (!(entry.weight > 0.0f) || !std::isfinite(entry.weight) || cards.size() != size_t(kFlopCardCount)
            || (entry.mask >> kCardCount) != 0)
            continue;
        DealtFlop flop;
        flop.mask = entry.mask;
        flop.cards = cards;
        flop.members = ClassMembers(entry.mask);
        // A weight of 2 on a class of 4 flops gives 8, before dividing by the total.
        flop.share = double(entry.weight) * double(flop.members.size());
        total += flop.share;
        flops_.push_back(std::move(flop));
    }
    for (DealtFlop& flop : flops_)
        flop.share /= total;
}

void FlopDeal::SuitAverage(const float* in, float* out)
{
    const auto& renamed = RenamedCombos();
    for (int combo = 0; combo < kComboCount; ++combo) {
        double sum = 0.0;
        for (int k = 0; k < kSuitPermutationCount; ++k)
            sum += double(in[renamed[size_t(k)][size_t(combo)]]);
        out[combo] = float(sum / kSuitPermutationCount);
    }
}

std::vector<BoardMask> FlopDeal::ClassMembers(BoardMask mask)
{
    // The set drops repeated images: for a monotone flop, the 24 renamings give only 4 distinct
    // flops.
    std::set<BoardMask> images;
    for (const auto& suits : SuitPermutations)
        images.insert(PermuteSuits(mask, suits));
    return std::vector<BoardMask>(images.begin(), images.end());
}
