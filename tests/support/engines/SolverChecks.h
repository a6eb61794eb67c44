/*
 * Test helpers that turn range text and card lists into solver inputs and check the general rules
 * every solver result must obey. The check reads the result's entries, groups strategies by
 * decision, and looks up locked children through `result.Find`. Failures are reported through
 * gtest assertions, so these helpers must run inside a test body.
 */
#pragma once

#include "engine/solver/SolverInput.h"
#include "engine/solver/SolverResult.h"
#include "model/cards/HandTables.h"
#include "model/ranges/RangeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

// Range weights from range text (hold'em shorthand, [w]...[/w] groups).
inline std::vector<float> RangeOf(const char* text)
{
    std::vector<float> weights(kComboCount, 0.0f);
    // A parse failure is reported together with the text, but the weights filled so far are still
    // returned.
    EXPECT_TRUE(ParseRangeText(QString::fromLatin1(text), weights.data())) << text;
    return weights;
}

inline BoardMask MaskOf(const std::vector<int>& cards)
{
    BoardMask mask = 0;
    for (int card : cards)
        mask |= CardBit(card);
    return mask;
}

// What every result must hold: no NaN, the actions of a decision add up to 1 for every hand
// that the board leaves possible, locked hands play exactly their lock, and without rake
// the players' values at a reachable node add up to the start pot.
inline void ExpectSolverInvariants(const SolverResult& result, const SolverInput& input)
{
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_FALSE(result.entries.empty());
    EXPECT_FALSE(std::isnan(result.nashDistance));
    // Entries are keyed by their parent node and board, so the sum for a combo adds up the
    // probabilities of every action at one decision on one board.
    std::map<std::pair<const GameNode*, BoardMask>, std::vector<double>> siblingSums;
    std::vector<float> combos(kComboCount);
    for (const SolverEntry& entry : result.entries) {
        for (int p = 0; p < kPlayerCount; ++p) {
            ASSERT_FALSE(std::isnan(entry.nodeValues[p]) || std::isnan(entry.nashDistances[p]));
            for (const std::vector<float>* values : {&entry.ev[size_t(p)], &entry.reach[size_t(p)]})
                for (float value : *values)
                    ASSERT_FALSE(std::isnan(value));
        }
        if (entry.actor >= 0) {
            result.StrategyByCombo(entry, combos.data());
            std::vector<double>& sums = siblingSums[{entry.node->parent, entry.board}];
            // Only the first sibling sizes the vector. Later siblings find it already holds
            // kComboCount zeros or partial sums.
            sums.resize(kComboCount, 0.0);
            for (int combo = 0; combo < kComboCount; ++combo) {
                ASSERT_FALSE(std::isnan(combos[size_t(combo)]));
                sums[size_t(combo)] += combos[size_t(combo)];
            }
        }
        // A node counts as reached when any of the first three players' values is nonzero.
        const bool reached = entry.nodeValues[0] != 0.0f || entry.nodeValues[1] != 0.0f || entry.nodeValues[2] != 0.0f;
        if (input.payConfig.mode == ICMConfig::NoIcm && reached) {
            const double total = double(entry.nodeValues[0]) + entry.nodeValues[1] + entry.nodeValues[2];
            // The tolerance is 1e-3 of the start pot, and never less than 1e-3. A start pot of 200
            // allows 0.2.
            EXPECT_NEAR(total, input.startPot, 1e-3 * std::max(1.0f, input.startPot)) << entry.node->name.toStdString();
        }
    }
    for (const auto& [key, sums] : siblingSums) {
        for (int combo = 0; combo < kComboCount; ++combo) {
            // Combos that share a card with the board cannot occur there, so they need not sum to
            // 1.
            if (ComboMasks[combo] & key.second)
                continue;
            ASSERT_NEAR(sums[size_t(combo)], 1.0, 1e-5) << key.first->name.toStdString() << " combo " << combo;
        }
    }

    for (const SolverLock& lock : input.locks) {
        for (size_t child = 0; child < lock.node->children.size(); ++child) {
            // A locked child that has no entry on the lock's board is skipped.
            const SolverEntry* entry = result.Find(lock.node->children[child], lock.board);
            if (!entry)
                continue;
            result.StrategyByCombo(*entry, combos.data());
            // Only hands of the player acting at the locked node are checked.
            const PlayerHands& hands = result.hands[size_t(lock.node->curPlayer)];
            for (int h = 0; h < hands.Count(); ++h) {
                const int combo = hands.Combo(h);
                // An empty handMask locks every hand. The lock strategy is stored child by child,
                // kComboCount values per child.
                if (lock.handMask.empty() || lock.handMask[size_t(combo)]) {
                    ASSERT_FLOAT_EQ(combos[size_t(combo)], lock.strategy[child * kComboCount + size_t(combo)]);
                }
            }
        }
    }
}
