/*
 * Tests the per-hand strategy edits. SetPlayedHand sets one action's frequency for a hand and
 * rebalances the siblings so they still sum to one, and SetLockHand marks or clears a hand in
 * every sibling's mask. RoundedAbsoluteWeights and RangeShare turn frequencies and a range into
 * rounded or summed weights. Decision builds a parent whose children keep their mix in the scratch
 * record from TempStrategy(), which the functions under test read and write. The hand tables are
 * built once for the suite, since board masks and combo cards come from them.
 */
#include "model/tree/StrategyEditing.h"

#include "model/cards/HandTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class StrategyEditingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// Two hand indices used throughout; where a board is involved, it is asserted that kOtherHand
// shares no card with kHand's first card.
constexpr int kHand = 77;
constexpr int kOtherHand = 900;

// A decision whose children take these chips, each holding `frequencies` for kHand and an
// even split for every other hand.
struct Decision {
    std::unique_ptr<GameNode> parent = std::make_unique<GameNode>();

    // Each child gets 1/n for every hand, then frequencies[k] for kHand, the Bet that tells
    // zero-chip actions from bets, and an all-false mask so no hand starts locked; frequencies
    // needs at least bets.size() entries.
    Decision(const std::vector<float>& bets, const std::vector<float>& frequencies)
    {
        for (size_t k = 0; k < bets.size(); ++k) {
            auto* child = new GameNode;
            child->Bet = bets[k];
            child->parent = parent.get();
            child->name = QStringLiteral("action %1").arg(k);
            NodeInfo& temp = child->TempStrategy();
            std::fill(std::begin(temp.strategy), std::end(temp.strategy), 1.0f / float(bets.size()));
            temp.strategy[kHand] = frequencies[k];
            temp.handMask.assign(kComboCount, false);
            parent->children.push_back(child);
        }
    }

    GameNode* action(size_t k) const { return parent->children[k]; }
    // Reads one hand's frequency from every child, in child order.
    std::vector<float> frequencies(int hand) const
    {
        std::vector<float> values;
        for (GameNode* child : parent->children)
            values.push_back(child->TempStrategy().strategy[hand]);
        return values;
    }
};

// Compares element by element within 1e-5 and also checks the sum is one, the invariant
// SetPlayedHand has to keep.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& label)
{
    ASSERT_EQ(actual.size(), expected.size()) << label;
    float sum = 0;
    for (size_t k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << label << " action " << k;
        sum += actual[k];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5) << label;
}

} // namespace

TEST_F(StrategyEditingTest, SiblingsKeepSummingToOne)
{
    struct Case {
        std::string label;
        std::vector<float> bets;
        std::vector<float> before;
        size_t edited;
        float played;
        std::vector<float> after;
    };
    // Each row gives the chips of each action, kHand's frequencies before, the edited action, its
    // new value and every frequency after. Sixth row: raising the bet from 0.2 to 0.9 needs 0.7;
    // the check gives all its 0.5 and the other bet the remaining 0.2, so 0.0, 0.9, 0.1. In the
    // first five-action row the raise needs 0.5: the fold gives 0.1 and the three bets give 0.4/3
    // each.
    const Case cases[] = {
        {"two: check lowered", {0, 2}, {0.5f, 0.5f}, 0, 0.3f, {0.3f, 0.7f}},
        {"two: bet lowered gives to the check", {0, 2}, {0.4f, 0.6f}, 1, 0.2f, {0.8f, 0.2f}},
        {"two: bet raised to everything", {0, 2}, {0.4f, 0.6f}, 1, 1.0f, {0.0f, 1.0f}},
        {"three: check splits the rest evenly", {0, 2, 5}, {0.2f, 0.5f, 0.3f}, 0, 0.7f, {0.7f, 0.15f, 0.15f}},
        {"three: bet within the check's share", {0, 2, 5}, {0.5f, 0.2f, 0.3f}, 1, 0.6f, {0.1f, 0.6f, 0.3f}},
        {"three: bet beyond the check's share shrinks the other bet",
         {0, 2, 5}, {0.5f, 0.2f, 0.3f}, 1, 0.9f, {0.0f, 0.9f, 0.1f}},
        {"three: fold and call, call lowered", {0, 0, 4}, {0.2f, 0.5f, 0.3f}, 1, 0.1f, {0.45f, 0.1f, 0.45f}},
        {"five: a raise takes the fold's share, then from the other bets in proportion",
         {0, 1, 3, 6, 9}, {0.1f, 0.2f, 0.2f, 0.3f, 0.2f}, 3, 0.8f, {0.0f, 0.2f / 3, 0.2f / 3, 0.8f, 0.2f / 3}},
        {"five: fold set, every other action gets a quarter", {0, 1, 3, 6, 9},
         {0.1f, 0.2f, 0.2f, 0.3f, 0.2f}, 0, 0.6f, {0.6f, 0.1f, 0.1f, 0.1f, 0.1f}},
        {"bets only: the first other action pays", {3, 6}, {0.5f, 0.5f}, 1, 0.75f, {0.25f, 0.75f}},
        {"above one counts as one", {0, 2, 5}, {0.5f, 0.2f, 0.3f}, 0, 1.5f, {1.0f, 0.0f, 0.0f}},
        {"not a number counts as zero", {0, 2}, {0.5f, 0.5f}, 0, std::numeric_limits<float>::quiet_NaN(),
         {0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        Decision decision(c.bets, c.before);
        // Only the edited child is passed; its siblings are reached through the parent pointer
        // Decision sets.
        SetPlayedHand(decision.action(c.edited), kHand, c.played);
        ExpectNear(decision.frequencies(kHand), c.after, c.label);
        // The same value again changes nothing, and no other hand moved.
        SetPlayedHand(decision.action(c.edited), kHand, c.played);
        ExpectNear(decision.frequencies(kHand), c.after, c.label + " (again)");
        EXPECT_FLOAT_EQ(decision.frequencies(kOtherHand)[0], 1.0f / float(c.bets.size())) << c.label;
    }
}

// Locking a hand on one action marks it in every sibling's mask and unlocking clears it in all of
// them. A locked hand is still rebalanced by SetPlayedHand: 0.9 for the third action takes the
// check's 0.5 and 0.1 from the bet, and every mask keeps just that one hand set.
TEST_F(StrategyEditingTest, WeightRuleLeavesLocksAsTheyWere)
{
    Decision decision({0, 2, 5}, {0.5f, 0.2f, 0.3f});
    SetLockHand(decision.action(0), kHand, true);
    SetLockHand(decision.action(0), kOtherHand, true);
    SetLockHand(decision.action(0), kOtherHand, false);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(decision.action(k)->TempStrategy().handMask[kHand]) << k;
        EXPECT_FALSE(decision.action(k)->TempStrategy().handMask[kOtherHand]) << k;
    }

    SetPlayedHand(decision.action(2), kHand, 0.9f);
    ExpectNear(decision.frequencies(kHand), {0.0f, 0.1f, 0.9f}, "locked hand edited");
    for (size_t k = 0; k < 3; ++k) {
        const std::vector<bool>& mask = decision.action(k)->TempStrategy().handMask;
        EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 1) << k;
        EXPECT_TRUE(mask[kHand]) << k;
    }
}

// A range stub "plays" into the street with the range and folds the complement, the board's
// hands included: the range is the player's whole range, and a range file saved from the stub
// keeps it for another board. The actions of a decision leave the board's hands at 0.
TEST_F(StrategyEditingTest, RangeStubKeepsTheBoardsHandsWhereADecisionLeavesThemAtZero)
{
    // The board holds kHand's first card, so kHand is blocked while kOtherHand is not.
    const BoardMask board = CardBit(ComboCards[kHand][0]);
    ASSERT_EQ(ComboMasks[kOtherHand] & board, 0);
    // Weights run from 0.1 to 0.9 in steps of 0.1 as hand % 9 goes from 0 to 8, so hands that get
    // each other's values would show.
    const auto weight = [](int hand) { return 0.1f + 0.8f * float(hand % 9) / 8.0f; };
    const struct {
        const char* what;
        std::vector<float> bets;
        bool stub;
        size_t edited;
    } cases[] = {
        {"range stub, Play edited", {0, 0}, true, 0},
        {"range stub, Fold edited", {0, 0}, true, 1},
        {"decision, check edited", {0, 2}, false, 0},
        {"decision, bet edited", {0, 2}, false, 1},
    };
    for (const auto& c : cases) {
        Decision decision(c.bets, {0.5f, 0.5f});
        for (GameNode* action : decision.parent->children)
            action->boardMask = board;
        // A non-null rangeButton on the first action makes the parent a range stub; the Decision's
        // address serves as that pointer.
        if (c.stub)
            decision.action(0)->rangeButton = reinterpret_cast<QAbstractButton*>(&decision);
        for (int hand = 0; hand < kComboCount; ++hand)
            SetPlayedHand(decision.action(c.edited), hand, weight(hand));
        for (int hand : {kHand, kOtherHand, 0, 1325}) {
            const std::string label = std::string(c.what) + ", hand " + std::to_string(hand);
            // In a decision a blocked hand stays at 0 on both actions; in a stub it gets the
            // weight and its complement like any other hand.
            if (!c.stub && (ComboMasks[hand] & board)) {
                EXPECT_EQ(decision.frequencies(hand), std::vector<float>({0.0f, 0.0f})) << label;
                continue;
            }
            // With two actions, the edited one holds the weight and the other the rest.
            std::vector<float> expected(2, 1.0f - weight(hand));
            expected[c.edited] = weight(hand);
            ExpectNear(decision.frequencies(hand), expected, label);
        }
    }
}

// Values outside 0..1 are clamped, but both infinities and NaN become 0 rather than a bound.
TEST_F(StrategyEditingTest, SanitizedWeights)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        float out;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {inf, 0.0f}, {-inf, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(SanitizedWeight(c.in), c.out) << c.in;
}

// RangeShare weighs each played hand by its range value and divides by the range's total, dropping
// hands the board blocks. Here 51 hands at 0.5 give 25.5 out of 663, which is 51/1326. With the
// card on the board those hands leave both sums, giving 0, and an all-zero range gives 0 instead
// of dividing by zero.
TEST_F(StrategyEditingTest, RangeShareCountsOnlyHandsTheBoardLeaves)
{
    float range[kComboCount];
    float weights[kComboCount];
    std::fill(std::begin(range), std::end(range), 0.5f);
    std::fill(std::begin(weights), std::end(weights), 0.0f);
    // Any single card works here; 51 of the 1326 hands contain it.
    const int aceOfHearts = MakeCard(12, 0);
    // Every hand holding the ace of hearts is played, but the board holds that ace.
    for (int hand = 0; hand < kComboCount; ++hand)
        if (ComboMasks[hand] & CardBit(aceOfHearts))
            weights[hand] = 1.0f;
    EXPECT_NEAR(RangeShare(range, weights, 0), 51.0 / 1326.0, 1e-9);
    EXPECT_EQ(RangeShare(range, weights, CardBit(aceOfHearts)), 0.0);
    std::fill(std::begin(range), std::end(range), 0.0f);
    EXPECT_EQ(RangeShare(range, weights, 0), 0.0);
}

// RoundedAbsoluteWeights rounds the current action's share to whole fifths across its siblings by
// largest remainder and scales it by the hand's range, writing to out and leaving the stored
// frequencies unrounded. First row: 0.625 and 0.375 are 3.125 and 1.875 fifths; the floors 3 and 1
// leave one fifth for the larger remainder 0.875, giving 0.6 and 0.4. An all-zero mix splits
// evenly first: three actions at 1.667 fifths give 2, 2, 1.
TEST_F(StrategyEditingTest, RoundedAbsoluteWeightsUseWholeFifths)
{
    struct Case {
        std::vector<float> before;
        size_t current;
        float expected;
    };
    // In fifths: 1.875, three at 0.625 and six at 0.3125. After the floors, four units are left;
    // they go to action 0 and the three 0.625 remainders, giving 0.4, then 0.2 each, and 0 for the
    // rest.
    const std::vector<float> kTen{0.375f, 0.125f, 0.125f, 0.125f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.0625f};
    const Case cases[] = {
        {{0.625f, 0.375f}, 0, 0.6f},
        {{0.625f, 0.375f}, 1, 0.4f},
        {{0.5f, 0.25f, 0.25f}, 0, 0.6f},
        {{0.5f, 0.25f, 0.25f}, 2, 0.2f},
        {{0.5f, 0.5f}, 0, 0.6f},   // equal remainders: the earlier action gets the unit
        {{0.5f, 0.5f}, 1, 0.4f},
        {{0.0f, 0.0f, 0.0f}, 0, 0.4f},
        {{0.0f, 0.0f, 0.0f}, 2, 0.2f},
        {{0.0f, 0.0f}, 0, 0.6f},
        {{0, 0, 0, 0, 0}, 4, 0.2f},
        // Ten actions, more than there are fifths: the largest remainders take the units.
        {kTen, 0, 0.4f},
        {kTen, 1, 0.2f},
        {kTen, 9, 0.0f},
    };
    float range[kComboCount];
    std::fill(std::begin(range), std::end(range), 0.5f);
    for (const Case& c : cases) {
        // Every action bets 0, so the actions differ only by frequency; out is the rounded share
        // times the range of 0.5.
        Decision decision(std::vector<float>(c.before.size(), 0.0f), c.before);
        float out[kComboCount];
        RoundedAbsoluteWeights(decision.action(c.current), range, out);
        EXPECT_NEAR(out[kHand], 0.5f * c.expected, 1e-6) << c.before.size() << " actions, action " << c.current;
        EXPECT_FLOAT_EQ(decision.frequencies(kHand)[c.current], c.before[c.current]);
    }
}

// A hand the board blocks gets 0 in out even with a full range. The other hand gets 0.6, the first
// action's share of an even two-way split: 2.5 fifths each, with the extra unit going to the
// earlier action.
TEST_F(StrategyEditingTest, RoundedAbsoluteWeightsAreZeroOnTheBoard)
{
    Decision decision({0, 2}, {0.5f, 0.5f});
    const int card = ComboCards[kHand][0];
    for (GameNode* action : decision.parent->children)
        action->boardMask = CardBit(card);
    float range[kComboCount];
    std::fill(std::begin(range), std::end(range), 1.0f);
    float out[kComboCount];
    RoundedAbsoluteWeights(decision.action(0), range, out);
    EXPECT_EQ(out[kHand], 0.0f);
    EXPECT_FLOAT_EQ(out[kOtherHand], ComboMasks[kOtherHand] & CardBit(card) ? 0.0f : 0.6f);
}
