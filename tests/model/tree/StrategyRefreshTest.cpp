#include "model/tree/StrategyRefresh.h"

#include "model/cards/HandTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StrategyRefreshTest, LevelsAndTheirTexts)
{
    const int levels[] = {0, 10, 4, 3, 2, 1, 0};
    const char* texts[] = {"", "10%", "25%", "33%", "50%", "100%", ""};
    for (int rounding = 0; rounding <= 6; ++rounding) {
        EXPECT_EQ(NashLevel(rounding), levels[rounding]) << rounding;
        EXPECT_EQ(NashLevelText(rounding), texts[rounding]) << rounding;
    }
}

TEST(StrategyRefreshTest, MixesRoundByLargestRemainder)
{
    struct Case {
        int level;
        std::vector<float> base;
        std::vector<float> rounded;
    };
    const Case cases[] = {
        // Whole units first, then the largest fractional parts.
        {3, {0.5f, 0.3f, 0.2f}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
        {10, {0.33f, 0.33f, 0.34f}, {0.3f, 0.3f, 0.4f}},
        {4, {0.3f, 0.3f, 0.4f}, {0.25f, 0.25f, 0.5f}},
        {2, {0.6f, 0.25f, 0.15f}, {0.5f, 0.5f, 0.0f}},
        // Pure actions: the largest frequency wins, a tie goes to the earlier action.
        {1, {0.2f, 0.5f, 0.3f}, {0.0f, 1.0f, 0.0f}},
        {1, {0.4f, 0.4f, 0.2f}, {1.0f, 0.0f, 0.0f}},
        // Equal fractional parts: the earlier action gets the unit.
        {10, {0.25f, 0.25f, 0.5f}, {0.3f, 0.2f, 0.5f}},
        // A share that is already whole keeps its units.
        {2, {0.5f, 0.5f}, {0.5f, 0.5f}},
        // Mixes are taken relative to their sum; a mix of nothing splits evenly.
        {4, {2.0f, 1.0f, 1.0f}, {0.5f, 0.25f, 0.25f}},
        {4, {0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.25f}},
    };
    MixRounder rounder;
    for (const Case& c : cases) {
        std::vector<float> mix = c.base;
        rounder.Round(c.level, mix);
        ASSERT_EQ(mix.size(), c.rounded.size());
        for (size_t i = 0; i < mix.size(); ++i)
            EXPECT_FLOAT_EQ(mix[i], c.rounded[i]) << "level " << c.level << " case " << &c - cases << " action " << i;
    }
}

TEST(StrategyRefreshTest, LabelTexts)
{
    EXPECT_EQ(NashDistanceLabel("Flop 2h 3c 5s", 0.6f, 0), "Flop 2h 3c 5s - Nash Dist. 0.600");
    EXPECT_EQ(NashDistanceLabel("Flop 2h 3c 5s", 1.25f, 3), "Flop 2h 3c 5s - Nash Dist. 1.250 (33%)");
    // The frequency replaces whatever follows the first " - ".
    EXPECT_EQ(FrequencyLabel("Player1 Check", 12.5f), "Player1 Check - 12.50% ");
    EXPECT_EQ(FrequencyLabel("Player1 Check - 99.00% ", 50.0f), "Player1 Check - 50.00% ");
    EXPECT_EQ(FrequencyLabel("Flop 2h 3c 5s - Nash Dist. 0.600", 100.0f), "Flop 2h 3c 5s - 100.00% ");
    EXPECT_EQ(RangeFrequencyText(33.333f), "33.33%");
}

TEST(StrategyRefreshTest, LockIconShowsWhetherTheWholeReachingRangeIsLocked)
{
    InitHandTables();
    NodeInfo entry;
    EXPECT_EQ(LockIconOf(entry), LockIcon::None);
    entry.locked = 1;
    EXPECT_EQ(LockIconOf(entry), LockIcon::Full);
    entry.handMask.assign(kComboCount, true);
    entry.absoluteWeights[7] = 0.5f;
    EXPECT_EQ(LockIconOf(entry), LockIcon::Full);
    entry.handMask[7] = false;
    EXPECT_EQ(LockIconOf(entry), LockIcon::Half);
    // A hand that hardly reaches the node does not count.
    entry.absoluteWeights[7] = 0.0005f;
    EXPECT_EQ(LockIconOf(entry), LockIcon::Full);
    // A mask that is not one bit per hand locks everything.
    entry.absoluteWeights[7] = 0.5f;
    entry.handMask.resize(100);
    EXPECT_EQ(LockIconOf(entry), LockIcon::Full);
}

TEST(StrategyRefreshTest, StreetBoardNamesOnlyTheFirstNodeOfAStreet)
{
    const int board[kBoardCardCount] = {0, 7, 14, 21, -1};   // 2h 3c 5s 7d
    GameNode first;
    first.street = kTurn;
    first.name = QStringLiteral("Turn 2h 3c 5s Kd");
    AssignStreetBoard(board, &first);
    EXPECT_EQ(first.name, "Turn 2h 3c 5s 7d");
    EXPECT_EQ(first.boardMask, CardBit(0) | CardBit(7) | CardBit(14) | CardBit(21));

    GameNode ending;
    ending.type = kEndOfStreet;
    ending.street = kFlop;
    GameNode afterEnd;
    afterEnd.parent = &ending;
    afterEnd.street = kRiver;   // the river card is not dealt: the turn's cards only
    afterEnd.name = QStringLiteral("River");
    AssignStreetBoard(board, &afterEnd);
    EXPECT_EQ(afterEnd.name, "River 2h 3c 5s 7d");

    GameNode decision;
    decision.type = kDecision;
    decision.street = kFlop;
    GameNode action;
    action.parent = &decision;
    action.name = QStringLiteral("Player2 Bet 5.00");
    AssignStreetBoard(board, &action);
    EXPECT_EQ(action.name, "Player2 Bet 5.00");
    EXPECT_EQ(action.boardMask, CardBit(0) | CardBit(7) | CardBit(14));

    GameNode preflop;
    preflop.street = kPreflop;
    preflop.boardMask = 5;
    preflop.name = QStringLiteral("Preflop");
    AssignStreetBoard(board, &preflop);
    EXPECT_EQ(preflop.boardMask, 0);
    EXPECT_EQ(preflop.name, "Preflop");
}

} // namespace
