/*
 * Checks SplitPot, which cuts the players' committed chips plus the 10.0f passed in into layers by
 * commitment level, each with the bitmask of active players who reached it, and ChipPayoffs, which
 * turns those layers into sums for each player.
 */
#include "engine/solver/TerminalPayoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct LayerCase {
    const char* name;
    float committed[kPlayerCount];
    int active;
    float rakePercent;
    float rakeCap;
    std::vector<PotLayer> expected;
};

TEST(TerminalPayoffTest, PotSplitsIntoLayersByCommitment)
{
    // Traced for {100,40,70} with all three active: 3×40+10=130 for mask 7, 2×30=60 for players 0
    // and 2 (mask 5), then 30 for player 0 alone. A 5% rake of 130 is 6.5, capped at 3 and taken
    // only from the lowest layer. Chips of a folded player fill layers he cannot win, as mask 6
    // shows.
    const LayerCase cases[] = {
        {"fold: uncalled chips go back", {30, 50, 30}, 2, 0, 0, {{100, 2}, {20, 2}}},
        {"side pot of the two deeper stacks", {100, 40, 70}, 7, 0, 0, {{130, 7}, {60, 5}, {30, 1}}},
        {"rake from the main pot, capped", {100, 40, 70}, 7, 5, 3, {{127, 7}, {60, 5}, {30, 1}}},
        {"rake below the cap", {10, 10, 0}, 3, 5, 3, {{28.5, 3}}},
        {"folded chips above a short all-in", {50, 20, 100}, 6, 0, 0, {{70, 6}, {60, 4}, {50, 4}}},
        {"checked through", {0, 0, 0}, 7, 0, 0, {{10, 7}}},
    };
    for (const LayerCase& test : cases) {
        const std::vector<PotLayer> layers = SplitPot(test.committed, test.active, 10.0f, test.rakePercent, test.rakeCap);
        ASSERT_EQ(layers.size(), test.expected.size()) << test.name;
        for (size_t i = 0; i < layers.size(); ++i) {
            EXPECT_NEAR(layers[i].amount, test.expected[i].amount, 1e-9) << test.name << " layer " << i;
            EXPECT_EQ(layers[i].eligible, test.expected[i].eligible) << test.name << " layer " << i;
        }
    }
}

TEST(TerminalPayoffTest, ChipPayoffsWeighTheLayersEachPlayerCanWin)
{
    const float committed[kPlayerCount] = {100, 40, 70};
    const TerminalPayoffs payoffs = ChipPayoffs(SplitPot(committed, 7, 10.0f, 0.0f, 0.0f), committed, 7);
    // Player1: his 30 uncalled back, the side pot against Player3 (slot 1), the main pot.
    EXPECT_DOUBLE_EQ(payoffs[0].alpha, 30.0 - 100.0);
    // The 60 side layer shared with the third player shows up as 30 in below[1] and 30 in
    // notAbove[1].
    EXPECT_DOUBLE_EQ(payoffs[0].below[1], 30.0);
    EXPECT_DOUBLE_EQ(payoffs[0].notAbove[1], 30.0);
    EXPECT_DOUBLE_EQ(payoffs[0].below[0], 0.0);
    EXPECT_DOUBLE_EQ(payoffs[0].threeWay, 130.0);
    // Player2 can win the main pot only.
    EXPECT_DOUBLE_EQ(payoffs[1].alpha, -40.0);
    EXPECT_DOUBLE_EQ(payoffs[1].threeWay, 130.0);
    EXPECT_DOUBLE_EQ(payoffs[1].below[0] + payoffs[1].below[1], 0.0);
}

} // namespace
