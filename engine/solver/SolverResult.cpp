/*
 * Stores the solved entries, indexes them by node and board, and spreads their per-hand figures
 * over all combos. AddEntry appends an entry and records its position, and Find looks that
 * position up. The ...ByCombo readers go through the player's PlayerHands and then zero every
 * combo that shares a card with the entry's board.
 */
#include "engine/solver/SolverResult.h"

#include "model/cards/HandTables.h"

namespace {

void ZeroBlocked(BoardMask board, float* combos)
{
    for (int combo = 0; combo < kComboCount; ++combo)
        if (ComboMasks[combo] & board)
            combos[combo] = 0.0f;
}

} // namespace

const SolverEntry* SolverResult::Find(const GameNode* node, BoardMask board) const
{
    const auto found = index_.find({node, board});
    return found == index_.end() ? nullptr : &entries[found->second];
}

void SolverResult::AddEntry(SolverEntry entry)
{
    // A second entry for the same node and board takes over the index. The earlier entry stays in
    // entries but can no longer be found.
    index_[{entry.node, entry.board}] = entries.size();
    entries.push_back(std::move(entry));
}

void SolverResult::StrategyByCombo(const SolverEntry& entry, float* combos) const
{
    // A hand outside the range gets an even share, for example 1/3 at a decision with three
    // actions. With no siblings the share is 0.
    const float even = entry.siblingCount > 0 ? 1.0f / float(entry.siblingCount) : 0.0f;
    if (entry.actor < 0 || entry.strategy.empty()) {
        std::fill(combos, combos + kComboCount, even);
    } else {
        hands[size_t(entry.actor)].ToCombos(entry.strategy.data(), combos, even);
    }
    ZeroBlocked(entry.board, combos);
}

void SolverResult::EvByCombo(const SolverEntry& entry, int player, float* combos) const
{
    SpreadByCombo(entry.ev[size_t(player)], player, entry.board, combos);
}

void SolverResult::ReachByCombo(const SolverEntry& entry, int player, float* combos) const
{
    SpreadByCombo(entry.reach[size_t(player)], player, entry.board, combos);
}

void SolverResult::OpponentReachByCombo(const SolverEntry& entry, int player, float* combos) const
{
    SpreadByCombo(entry.opponentReach[size_t(player)], player, entry.board, combos);
}

void SolverResult::SpreadByCombo(const std::vector<float>& values, int player, BoardMask board, float* combos) const
{
    if (values.empty())
        std::fill(combos, combos + kComboCount, 0.0f);
    else
        hands[size_t(player)].ToCombos(values.data(), combos, 0.0f);
    ZeroBlocked(board, combos);
}
