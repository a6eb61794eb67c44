/*
 * Checks the default state and the copy and move rules of GameNode and NodeInfo. A new node is all
 * zero, null or empty, and its scratch NodeInfo is created on the first TempStrategy() call and
 * reused after that. A new NodeInfo is zero except for hand weights of one. Copying carries every
 * field, while moving takes only the hand mask and leaves the float arrays readable in the source;
 * FilledInfo builds the source record for both checks.
 */
#include "model/tree/GameNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// True when every one of the kComboCount floats starting at values equals value exactly; used on
// NodeInfo's per-hand arrays.
bool AllEqual(const float* values, float value)
{
    return std::all_of(values, values + kComboCount, [value](float v) { return v == value; });
}

// Sets non-default values at scattered places (index 3, index 1325, index 0 of different arrays,
// one board bit), so copies are checked beyond the first fields; with withMask the hand mask is
// all true except hand 10.
NodeInfo FilledInfo(bool withMask)
{
    NodeInfo info;
    info.id = 7;
    info.hasStrategy = 1;
    info.strategy[3] = 0.25f;
    info.baseEV[1325] = -4.0f;
    info.handWeights[0] = 0.5f;
    info.boardMask = CardBit(51);
    if (withMask) {
        info.handMask.assign(kComboCount, true);
        info.handMask[10] = false;
    }
    return info;
}

} // namespace

TEST(GameNodeTest, NewNodeIsEmptyAndZero)
{
    const GameNode node;
    EXPECT_EQ(node.type, 0);
    // Summing several fields that should each be zero checks them in one assertion.
    EXPECT_EQ(node.curPlayer + node.actor + node.street + node.numBets, 0);
    for (int p = 0; p < kPlayerCount; ++p) {
        EXPECT_EQ(node.folded[p], 0);
        EXPECT_EQ(node.Bets[p], 0.0f);
        EXPECT_EQ(node.reserved[p], 0.0f);
    }
    EXPECT_EQ(node.Bet + node.pot + node.streetBet, 0.0f);
    EXPECT_EQ(node.boardMask, 0);
    EXPECT_TRUE(node.name.isEmpty());
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_TRUE(node.children.empty());
    EXPECT_EQ(node.treeItem, nullptr);
    EXPECT_EQ(node.rangeButton, nullptr);
    EXPECT_TRUE(node.strategies.empty());
    EXPECT_TRUE(node.restores.empty());
    EXPECT_EQ(node.branchBetSizings, nullptr);
    EXPECT_EQ(node.flopFiles, nullptr);
    EXPECT_EQ(node.restoreFlag + node.downloadFlag, 0);
    EXPECT_EQ(node.restoreValues[0] + node.restoreValues[1] + node.downloadSituationId + node.downloadNodeId, 0);
}

TEST(GameNodeTest, NodeWithoutResultsStaysSmallUntilItsScratchRecordIsUsed)
{
    // The size bound is checked at compile time; the large per-hand record sits behind
    // tempStrategy, which stays null until TempStrategy() is first called.
    static_assert(sizeof(GameNode) < 512, "a node without results must stay small");
    GameNode node;
    EXPECT_EQ(node.tempStrategy, nullptr);
    // The first call creates the record and the second must return that same object, not a fresh
    // one.
    NodeInfo& scratch = node.TempStrategy();
    EXPECT_EQ(&scratch, node.tempStrategy.get());
    EXPECT_EQ(&node.TempStrategy(), &scratch);
    EXPECT_TRUE(AllEqual(scratch.handWeights, 1.0f));
}

TEST(GameNodeTest, NewNodeInfoHasUnitHandWeightsAndNothingElse)
{
    const NodeInfo info;
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.hasStrategy + info.hasEV + info.hasNashBlock + info.hasNashValue + info.locked
                  + info.hasOpponentEV + info.spareFlag,
              0);
    for (const float* values : {info.strategy, info.EV, info.absoluteWeights, info.baseEV, info.baseStrategy,
                                info.opponentEV, info.equity})
        EXPECT_TRUE(AllEqual(values, 0.0f));
    EXPECT_TRUE(AllEqual(info.handWeights, 1.0f));
    EXPECT_EQ(info.nodeValues[0] + info.nashDistances[2] + info.shownNashDistance, 0.0f);
    EXPECT_TRUE(info.handMask.empty());
    EXPECT_EQ(info.recordType, kStrategyRecord);
    EXPECT_EQ(info.boardMask, 0);
}

TEST(GameNodeTest, NodeInfoCopiesEverythingAndMoveTakesOnlyTheHandMask)
{
    for (bool withMask : {false, true}) {
        SCOPED_TRACE(withMask);
        const NodeInfo source = FilledInfo(withMask);

        NodeInfo copy(source);
        NodeInfo assigned;
        assigned = source;
        for (const NodeInfo* info : {&copy, &assigned}) {
            EXPECT_EQ(info->id, 7);
            EXPECT_EQ(info->strategy[3], 0.25f);
            EXPECT_EQ(info->baseEV[1325], -4.0f);
            EXPECT_EQ(info->handWeights[0], 0.5f);
            EXPECT_EQ(info->boardMask, CardBit(51));
            EXPECT_EQ(info->handMask, source.handMask);
        }

        // Moving gives handMask to the new record and leaves the source's mask empty, while the
        // float arrays stay in the source and are still read below.
        NodeInfo moved(std::move(copy));
        EXPECT_EQ(moved.handMask, source.handMask);
        EXPECT_TRUE(copy.handMask.empty());
        EXPECT_EQ(copy.strategy[3], 0.25f);
        EXPECT_EQ(copy.baseEV[1325], -4.0f);
    }
}
