/*
 * Tests IcmEquity, which adds each player's ICM prize equity into an output array. It also tests
 * SeatEquities, which gives two seats' equities from an ICMConfig and a pair of per-seat amounts.
 * Results are checked against hand-worked numbers and against a brute-force walk over every
 * finishing order. Calls with too many stacks or an out-of-range count are shown to write nothing.
 */
#include "model/settings/IcmEquity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

constexpr float kTolerance = 1e-3f;

// The array starts at zero because IcmEquity adds to the values already there rather than
// overwriting them.
std::vector<float> equitiesOf(const std::vector<float>& prizes, const std::vector<float>& stacks)
{
    std::vector<float> equity(stacks.size(), 0.0f);
    IcmEquity(prizes, stacks, int(stacks.size()), equity.data());
    return equity;
}

// Malmuth-Harville by walking every finishing order: the next place goes to a remaining
// player with probability proportional to his stack.
void addOrderings(const std::vector<double>& prizes, const std::vector<double>& stacks, std::vector<bool>& placed,
                  size_t place, double probability, std::vector<double>& equity)
{
    // Stops once every prize is handed out or every player is placed.
    if (place >= prizes.size() || place >= stacks.size())
        return;
    double remaining = 0.0;
    for (size_t k = 0; k < stacks.size(); ++k)
        remaining += placed[k] ? 0.0 : stacks[k];
    for (size_t k = 0; k < stacks.size(); ++k) {
        if (placed[k])
            continue;
        // The probability of this order so far, times this player's share of the chips still in
        // play. For example, stacks 75 and 25 take first place with 0.75 and 0.25.
        const double p = probability * stacks[k] / remaining;
        equity[k] += p * prizes[place];
        placed[k] = true;
        addOrderings(prizes, stacks, placed, place + 1, p, equity);
        // Unmarks the player so the next branch can place him elsewhere.
        placed[k] = false;
    }
}

std::vector<double> bruteForceEquities(const std::vector<float>& prizes, const std::vector<float>& stacks)
{
    std::vector<double> equity(stacks.size(), 0.0);
    std::vector<bool> placed(stacks.size(), false);
    addOrderings({prizes.begin(), prizes.end()}, {stacks.begin(), stacks.end()}, placed, 0, 1.0, equity);
    return equity;
}

TEST(IcmEquityTest, SeatEquitiesPlaceABustedSeatLast)
{
    ICMConfig config;
    config.mode = ICMConfig::Icm;
    config.stacks = {100.0f, 50.0f};
    config.prizes = {70.0f, 30.0f};
    config.seatPlayer1 = 0;
    config.seatPlayer2 = 1;
    const double even[2] = {0.0, 0.0};
    const auto start = SeatEquities(config, even);
    // Stacks 100 and 50 take first place two times in three and one time in three, respectively.
    EXPECT_NEAR(start[0], 70.0 * 2.0 / 3.0 + 30.0 / 3.0, 1e-4);
    EXPECT_NEAR(start[1], 70.0 / 3.0 + 30.0 * 2.0 / 3.0, 1e-4);
    const double bust[2] = {50.0, -50.0};
    const auto after = SeatEquities(config, bust);
    // The second seat's 50 chips drop by 50 to none, so it finishes last and the first seat takes
    // 70.
    EXPECT_NEAR(after[0], 70.0, 1e-4);
    EXPECT_NEAR(after[1], 30.0, 1e-4);
}

} // namespace

TEST(IcmEquityTest, HandComputedCases)
{
    struct Case {
        const char* label;
        std::vector<float> prizes;
        std::vector<float> stacks;
        std::vector<float> expected;
    };
    // In the three-way case, player 0 takes first with 0.5 and second with 0.3·5/7 + 0.2·5/8 ≈
    // 0.339. Third takes the remaining 0.161, giving 25 + 10.18 + 3.21 ≈ 38.39. With a single
    // prize, equity is the chip share of it; here the chips total 90, the same as the prize, so
    // equities equal the stacks.
    const Case cases[] = {
        {"equal heads-up", {100, 0}, {50, 50}, {50, 50}},
        {"75/25", {100, 0}, {75, 25}, {75, 25}},
        {"three-way", {50, 30, 20}, {50, 30, 20}, {38.3929f, 32.75f, 28.8571f}},
        {"equal four-way", {60, 30, 10}, {20, 20, 20, 20}, {25, 25, 25, 25}},
        {"one prize pays the chip share", {90}, {10, 20, 60}, {10, 20, 60}},
    };
    for (const Case& c : cases) {
        const std::vector<float> equity = equitiesOf(c.prizes, c.stacks);
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_NEAR(equity[k], c.expected[k], kTolerance) << c.label << " player " << k;
    }
}

TEST(IcmEquityTest, MatchesEveryFinishingOrderOnElevenStacks)
{
    // Eleven stacks and six prizes give 11·10·9·8·7·6 = 332640 complete orders for the brute force
    // to walk.
    const std::vector<float> stacks = {1200, 300, 4500, 800, 2500, 150, 3300, 990, 60, 1750, 640};
    const std::vector<float> prizes = {500, 300, 180, 120, 90, 60};
    const std::vector<float> equity = equitiesOf(prizes, stacks);
    const std::vector<double> expected = bruteForceEquities(prizes, stacks);
    for (size_t k = 0; k < stacks.size(); ++k)
        EXPECT_NEAR(equity[k], expected[k], kTolerance * 10) << "player " << k;
    // All six prizes go to someone, so the equities sum to 500 + 300 + 180 + 120 + 90 + 60 = 1250.
    EXPECT_NEAR(std::accumulate(equity.begin(), equity.end(), 0.0), 1250.0, 0.05);
}

TEST(IcmEquityTest, AddsForTheFirstCountPlayersOnly)
{
    // The sentinels past `count` must stay as they are; the third stack still plays.
    std::vector<float> equity = {1.0f, 2.0f, -7.0f};
    IcmEquity({50, 30, 20}, {50, 30, 20}, 2, equity.data());
    EXPECT_NEAR(equity[0], 1.0f + 38.3929f, kTolerance);
    EXPECT_NEAR(equity[1], 2.0f + 32.75f, kTolerance);
    EXPECT_EQ(equity[2], -7.0f);
}

TEST(IcmEquityTest, RefusesCallsBeyondItsTable)
{
    // One stack more than kIcmMaxStacks, a count above the number of stacks, and a negative count
    // must all leave the zeroed output unchanged.
    const std::vector<float> tooMany(kIcmMaxStacks + 1, 10.0f);
    std::vector<float> equity(tooMany.size(), 0.0f);
    IcmEquity({100}, tooMany, int(tooMany.size()), equity.data());
    IcmEquity({100}, {10, 20}, 3, equity.data());
    IcmEquity({100}, {10, 20}, -1, equity.data());
    EXPECT_TRUE(std::all_of(equity.begin(), equity.end(), [](float v) { return v == 0.0f; }));
}
