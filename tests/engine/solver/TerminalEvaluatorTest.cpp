/*
 * Compares TerminalEvaluator with brute-force enumeration, once for each spot in kSpots. For every
 * player in the hand, it sums per hand the reach-weighted net chips over all opponent hands, or
 * pairs of hands, that share no card. Payouts come from NaivePayout on seven-card values from the
 * slow evaluator, and the test also sums the opponents' reach. Evaluate and OpponentMass must
 * match these sums within tolerance. The spots cover folds, showdowns, side pots, rake, boards
 * that play and wide ranges, and each spot becomes one named test instance.
 */
#include "engine/solver/TerminalEvaluator.h"

#include "model/cards/HandTables.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/NaivePot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Strengths = std::array<long long, kComboCount>;

// Seven-card values by combo from the slow evaluator; -1 for combos touching the board.
Strengths SlowStrengths(const std::vector<int>& board)
{
    // Left uninitialised on purpose: the loop below writes every entry.
    Strengths strengths;
    BoardMask mask = 0;
    for (int card : board)
        mask |= CardBit(card);
    for (int combo = 0; combo < kComboCount; ++combo) {
        strengths[size_t(combo)] = -1;
        if (ComboMasks[combo] & mask)
            continue;
        std::vector<int> cards = board;
        cards.push_back(ComboCards[combo][0]);
        cards.push_back(ComboCards[combo][1]);
        strengths[size_t(combo)] = bruteforce::BestValue(cards);
    }
    return strengths;
}

struct Spot {
    const char* name;
    const char* board;
    // Both inHand and active are bitmasks with bit p for player p: 7 means all three players, 3
    // means the first two.
    int inHand;             // players with a range
    int active;             // players not folded at the terminal
    // Chips each player has put in, including players who have since folded.
    float committed[kPlayerCount];
    float rakePercent;
    float rakeCap;
    // Only the last three spots override this, with 0.25.
    float density = 0.12f;  // share of the combos in each range
};

const Spot kSpots[] = {
    {"fold to player 2", "Ah8d5cTd3s", 7, 2, {30, 50, 30}, 0, 0},
    {"fold heads-up with rake", "Ah8d5cTd3s", 3, 1, {40, 20, 0}, 5, 3},
    {"two-way showdown, third folded", "Kc9h4s4d2c", 7, 5, {25, 10, 25}, 0, 0},
    {"three-way showdown, equal bets", "Kc9h4s4d2c", 7, 7, {25, 25, 25}, 0, 0},
    {"three-way side pots", "7s7c2dJhQd", 7, 7, {100, 40, 70}, 0, 0},
    {"three-way side pots with rake", "7s7c2dJhQd", 7, 7, {15, 40, 40}, 4, 2},
    {"board plays for everyone", "AhKdQcJsTh", 7, 7, {30, 30, 10}, 0, 0},
    {"four of a kind on board", "2c2d2h2s3c", 7, 3, {20, 20, 5}, 3, 1},
    {"heads-up showdown", "Jc8c3h2dAs", 3, 3, {30, 30, 0}, 0, 0},
    {"heads-up, player 3 out with dead chips", "Jc8c3h2dAs", 3, 3, {30, 12, 6}, 0, 0},
    // Wide ranges: the three-way sums grow over hundreds of hands, in tie groups of many
    // hands over many ranks.
    {"three-way showdown, wide ranges", "Kd7c2s5h9d", 7, 7, {25, 25, 25}, 0, 0, 0.25f},
    {"three-way side pots, wide ranges, paired board", "Kc9h4s4d2c", 7, 7, {100, 40, 70}, 0, 0, 0.25f},
    {"board plays for everyone, wide ranges", "AhKdQcJsTh", 7, 7, {30, 30, 30}, 0, 0, 0.25f},
};

// Lets gtest print a Spot by its name in failure messages.
void PrintTo(const Spot& spot, std::ostream* out) { *out << spot.name; }

class TerminalEvaluatorTest : public ::testing::TestWithParam<Spot> {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// A range over a random share of the combos, with some combos of weight zero.
std::vector<float> RandomRange(std::mt19937& random, float density)
{
    // Each combo enters the range with probability density, and about one in ten that enter gets
    // weight 0. The draws use one shared generator, so reordering them changes the ranges of later
    // players.
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<float> range(kComboCount, 0.0f);
    for (float& w : range)
        if (weight(random) < density)
            w = weight(random) < 0.1f ? 0.0f : weight(random);
    return range;
}

TEST_P(TerminalEvaluatorTest, MatchesNaiveEnumeration)
{
    const Spot& spot = GetParam();
    const std::vector<int> board = bruteforce::ParseCards(QString::fromLatin1(spot.board));
    BoardMask boardMask = 0;
    for (int card : board)
        boardMask |= CardBit(card);
    const Strengths strengths = SlowStrengths(board);
    // The fixed seed makes the ranges and reaches the same on every run.
    std::mt19937 random(12345);

    std::array<PlayerHands, kPlayerCount> hands;
    std::array<std::vector<float>, kPlayerCount> reach;
    std::array<const PlayerHands*, kPlayerCount> inHand{};
    for (int p = 0; p < kPlayerCount; ++p) {
        // Players without their bit in inHand keep default hands and a null inHand entry.
        if (!(spot.inHand >> p & 1))
            continue;
        hands[size_t(p)] = PlayerHands(RandomRange(random, spot.density), boardMask);
        inHand[size_t(p)] = &hands[size_t(p)];
        // The reach at the terminal differs from the range weights.
        std::uniform_real_distribution<float> scale(0.0f, 1.0f);
        // About one hand in five gets reach 0; the rest get their weight times a fresh uniform
        // factor.
        for (float w : hands[size_t(p)].Weights())
            reach[size_t(p)].push_back(scale(random) < 0.2f ? 0.0f : w * scale(random));
    }
    // Built once for the board and all the hands, and passed to Evaluate only for showdowns.
    const RiverOrder order(inHand, boardMask);
    const std::vector<PotLayer> layers
        = SplitPot(spot.committed, spot.active, 10.0f, spot.rakePercent, spot.rakeCap);
    const TerminalPayoffs payoffs = ChipPayoffs(layers, spot.committed, spot.inHand);
    TerminalEvaluator evaluator;

    for (int p = 0; p < kPlayerCount; ++p) {
        if (!inHand[size_t(p)])
            continue;
        // Returns one or two other players; opponent slots past that count stay default.
        const std::vector<int> others = OpponentsInHand(p, spot.inHand);
        std::array<TerminalEvaluator::Opponent, 2> opponents;
        for (size_t slot = 0; slot < others.size(); ++slot)
            opponents[slot] = {others[slot], &hands[size_t(others[slot])], reach[size_t(others[slot])].data()};
        const PlayerHands& own = hands[size_t(p)];
        std::vector<float> fast(size_t(own.Count()));
        std::vector<float> mass(size_t(own.Count()));
        // Two or more bits set in active means a showdown. For example, 5 & 4 = 4 is a showdown,
        // while 2 & 1 = 0 means everyone else folded, so no river order is passed.
        const bool showdown = (spot.active & (spot.active - 1)) != 0;   // two or more players left
        evaluator.Evaluate(payoffs[size_t(p)], p, own, opponents, showdown ? &order : nullptr, fast.data());
        evaluator.OpponentMass(own, opponents, mass.data());

        const int firstCount = hands[size_t(others[0])].Count();
        const bool three = others.size() == 2;
        // Heads-up, the inner loop runs once and j is never used as a hand.
        const int secondCount = three ? hands[size_t(others[1])].Count() : 1;
        // Starting at 1 keeps the tolerance from falling below 2e-5 chips.
        double largest = 1.0;
        std::vector<double> naive(size_t(own.Count()), 0.0);
        std::vector<double> naiveMass(size_t(own.Count()), 0.0);
        for (int h = 0; h < own.Count(); ++h) {
            const BoardMask mine = ComboMasks[own.Combo(h)];
            for (int i = 0; i < firstCount; ++i) {
                const PlayerHands& first = hands[size_t(others[0])];
                const BoardMask firstCards = ComboMasks[first.Combo(i)];
                // Opponent hands that share a card with ours cannot occur and are skipped; the
                // second opponent is checked against both hands.
                if (firstCards & mine)
                    continue;
                for (int j = 0; j < secondCount; ++j) {
                    double weight = reach[size_t(others[0])][size_t(i)];
                    std::array<long long, kPlayerCount> strength{};
                    strength[size_t(p)] = strengths[size_t(own.Combo(h))];
                    strength[size_t(others[0])] = strengths[size_t(first.Combo(i))];
                    if (three) {
                        const PlayerHands& second = hands[size_t(others[1])];
                        if (ComboMasks[second.Combo(j)] & (mine | firstCards))
                            continue;
                        weight *= reach[size_t(others[1])][size_t(j)];
                        strength[size_t(others[1])] = strengths[size_t(second.Combo(j))];
                    }
                    // NaivePayout gives each player's share of the pot, and subtracting the
                    // player's own commitment turns that into net chips.
                    const auto paid = NaivePayout(spot.committed, spot.active, 10.0, spot.rakePercent, spot.rakeCap, strength);
                    naive[size_t(h)] += weight * (paid[size_t(p)] - spot.committed[p]);
                    naiveMass[size_t(h)] += weight;
                }
            }
            largest = std::max(largest, std::fabs(naive[size_t(h)]));
        }
        for (int h = 0; h < own.Count(); ++h) {
            // The tolerance is relative to the largest net value among this player's hands, so
            // small hands are judged on the same scale.
            ASSERT_NEAR(fast[size_t(h)], naive[size_t(h)], 2e-5 * largest) << "player " << p + 1 << " hand " << h;
            // The mass tolerance is relative, with a floor of 1 for small sums.
            ASSERT_NEAR(mass[size_t(h)], naiveMass[size_t(h)], 1e-4 * std::max(1.0, naiveMass[size_t(h)]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, TerminalEvaluatorTest, ::testing::ValuesIn(kSpots),
                         [](const ::testing::TestParamInfo<Spot>& info) {
                             // gtest parameter names must be alphanumeric or underscores, so "fold
                             // to player 2" becomes "fold_to_player_2".
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace
