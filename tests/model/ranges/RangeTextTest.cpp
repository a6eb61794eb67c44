/*
 * Tests the text form of a weighted range. ParseRangeText fills a caller's combo-indexed float
 * array from text, and RangeToText writes such an array back as text. Expected ranges are built by
 * filtering the combo table through ComboIsHand, so the parser's expansion of items is checked
 * against separate logic. The tests cover each item shape and refusal, show that a refused text
 * leaves the array as it was, pin the exact printed form, and round-trip random ranges within the
 * precision of two-decimal percentages.
 */
#include "model/ranges/RangeText.h"

#include "model/cards/HandTables.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

namespace {

using Range = std::array<float, kComboCount>;

// Looks up the combo index for two card strings such as "Ad" and "Ah".
int Combo(const char* first, const char* second)
{
    return ComboIndexOfCards[ParseCard(QLatin1String(first))][ParseCard(QLatin1String(second))];
}

// Whether combo n belongs to a hand written as "AA" (6 combos), "AKs" (4), "AKo" (12),
// "AK" (16) or "AhKd" (1). Filters the combo table instead of generating hands, so it
// shares no logic with the parser.
bool ComboIsHand(int n, const QString& hand)
{
    // Both cards of combo n, taken in the order the combo table stores them.
    const int low = ComboCards[n][0];
    const int high = ComboCards[n][1];
    // A four-character hand names one exact combo. Comparing minmax pairs makes the card order
    // irrelevant, so "AhKd" and "KdAh" both match.
    if (hand.size() == 4) {
        const int a = ParseCard(hand.left(2));
        const int b = ParseCard(hand.mid(2));
        return std::minmax(a, b) == std::minmax(low, high);
    }
    const int r1 = RankOfLetter(hand[0]);
    const int r2 = RankOfLetter(hand[1]);
    // Ranks are compared as unordered pairs, so "AK" and "KA" match the same combos, and a pair
    // such as "AA" needs both cards of that rank.
    if (std::minmax(r1, r2) != std::minmax(CardRank(low), CardRank(high)))
        return false;
    const bool suited = CardSuit(low) == CardSuit(high);
    // Without an "s" or "o" suffix both suited and offsuit combos match, for example 16 combos for
    // "AK".
    if (hand.endsWith(QLatin1Char('s')))
        return suited;
    if (hand.endsWith(QLatin1Char('o')))
        return !suited;
    return true;
}

struct Group {
    float weight;
    const char* hands; // space-separated
};

// Combos that no group names stay 0. A later group overwrites an earlier one on shared combos.
Range RangeOf(const std::vector<Group>& groups)
{
    Range range{};
    for (const Group& group : groups)
        for (const QString& hand : QString(QLatin1String(group.hands)).split(QLatin1Char(' ')))
            for (int n = 0; n < kComboCount; ++n)
                if (ComboIsHand(n, hand))
                    range[n] = group.weight;
    return range;
}

// Used to check each case's combosSet against the expected range, which catches a miswritten group
// list in the test data.
int NonZeroCount(const Range& range)
{
    return int(std::count_if(range.begin(), range.end(), [](float w) { return w != 0.0f; }));
}

} // namespace

class RangeTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

TEST_F(RangeTextTest, ParsesOrRefusesEachItemShape)
{
    // The expected expansion of "ZZ+", 13 pairs or 78 combos.
    const char* const kAllPairs = "AA KK QQ JJ TT 99 88 77 66 55 44 33 22";
    struct Case {
        const char* text;
        bool accepted;
        int combosSet;
        std::vector<Group> groups;
    };
    const Case cases[] = {
        // No items at all.
        {"", true, 0, {}},
        {",,,", true, 0, {}},
        {"[50]", true, 0, {}},
        // Classes, suit marks and explicit combos.
        {"AA", true, 6, {{1.0f, "AA"}}},
        {"AKs", true, 4, {{1.0f, "AKs"}}},
        {"AKo", true, 12, {{1.0f, "AKo"}}},
        {"AK", true, 16, {{1.0f, "AK"}}},
        {"T9s", true, 4, {{1.0f, "T9s"}}},
        {"AhKd", true, 1, {{1.0f, "AhKd"}}},
        {"AhK", true, 16, {{1.0f, "AK"}}}, // three characters: no explicit combo
        {"AAs", true, 0, {}},
        {"AsAs", true, 0, {}},
        // "+" ladders.
        {"QQ+", true, 18, {{1.0f, "AA KK QQ"}}},
        {"ZZ+", true, 78, {{1.0f, kAllPairs}}},
        {"ATs+", true, 16, {{1.0f, "AKs AQs AJs ATs"}}},
        {"A9o+", true, 60, {{1.0f, "AKo AQo AJo ATo A9o"}}},
        {"A9+", true, 80, {{1.0f, "AK AQ AJ AT A9"}}},
        {"KA+", true, 176, {{1.0f, "KQ KJ KT K9 K8 K7 K6 K5 K4 K3 K2"}}},
        {"Z9+", true, 0, {}},
        // An explicit combo's suits carry into the ladder: kicker first suit, top card second.
        {"Ah9d+", true, 5, {{1.0f, "KhAd QhAd JhAd ThAd 9hAd"}}},
        // "-" spans, either end first.
        {"QQ-88", true, 30, {{1.0f, "QQ JJ TT 99 88"}}},
        {"88-QQ", true, 30, {{1.0f, "QQ JJ TT 99 88"}}},
        {"KQs-K9s", true, 16, {{1.0f, "KQs KJs KTs K9s"}}},
        {"K9o-KQo", true, 48, {{1.0f, "KQo KJo KTo K9o"}}},
        {"ZQ-J9", true, 0, {}},
        // Weight groups.
        {"[50]AA[/50]", true, 6, {{0.5f, "AA"}}},
        {"[50]AA", true, 6, {{0.5f, "AA"}}},
        {"[50]AA[/25]", true, 6, {{0.5f, "AA"}}},
        {"[25]AA, KK[/25][12.5]AKs[/12.5]", true, 16, {{0.25f, "AA KK"}, {0.125f, "AKs"}}},
        {"[50]QQ[25]AA", true, 6, {{0.5f, "AA"}}},
        {"KK,[50]AA[/50]", true, 12, {{1.0f, "KK"}, {0.5f, "AA"}}},
        {"AA,[50]AA[/50]", true, 6, {{1.0f, "AA"}}},
        {"[50]AA[/50],AA", true, 6, {{1.0f, "AA"}}},
        {"[30]KK[/30]KK[/30][60]KK", true, 6, {{1.0f, "KK"}}}, // ungrouped items win
        {"[150]AA", true, 6, {{1.0f, "AA"}}},
        {"[]AA", true, 6, {{1.0f, "AA"}}},
        {"[-20]AA", true, 0, {}},
        {"[x]AA", true, 0, {}},
        {"[nan]AA", true, 0, {}},
        // Refused.
        {"AKx", false, 0, {}},
        {"QQ-8", false, 0, {}},
        {"1A", false, 0, {}},
        {"ak", false, 0, {}},
        {"A", false, 0, {}},
        {"A+", false, 0, {}},
        {"AA-K9", false, 0, {}},
        {"AK-99", false, 0, {}},
        {"ZZ-22", false, 0, {}},
        {"KQ-KZ", false, 0, {}},
        {"[50", false, 0, {}},
        {"AA,\tKK", false, 0, {}},
        {"AA,\nKK", false, 0, {}},
        {"AA,KK,ak", false, 0, {}},
        {"[50]AA[/50]Q", false, 0, {}},
    };
    // A weight that no case ever sets. Accepted cases expect 0 on every combo they do not name, so
    // a parse that leaves any entry at this value fails, while a refused parse must leave all
    // entries at this value.
    constexpr float kUntouched = 0.75f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Range weights;
        weights.fill(kUntouched);
        // A wrong accept or refuse stops the test here, because the later comparisons would be
        // meaningless.
        ASSERT_EQ(ParseRangeText(QString::fromUtf8(c.text), weights.data()), c.accepted);
        if (!c.accepted) {
            Range untouched;
            untouched.fill(kUntouched);
            EXPECT_EQ(weights, untouched);
            continue;
        }
        const Range expected = RangeOf(c.groups);
        // Checks the test data first, so that a mismatch below points at the parser rather than at
        // the case.
        ASSERT_EQ(NonZeroCount(expected), c.combosSet);
        EXPECT_EQ(weights, expected);
    }
}

TEST_F(RangeTextTest, RefusedTextLeavesCallersRangeAsItWas)
{
    // Starts from a known range with mixed weights, so that any partial write by a refused parse
    // would show.
    Range weights{};
    ASSERT_TRUE(ParseRangeText(QStringLiteral("[50]AA[/50],KK,[20]AKs[/20]"), weights.data()));
    const Range before = weights;
    // Each text would overwrite AA, KK or AKs before reaching the bad item.
    for (const char* text : {"AA,KK,AKs,ak", "[10]KK[/10]AKs,QQ-8", "KK,[5]AA[/5][70]Q"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseRangeText(QString::fromUtf8(text), weights.data()));
        // A refused parse must change nothing, even though earlier items in the same text were
        // valid.
        EXPECT_EQ(weights, before);
    }
}

TEST_F(RangeTextTest, WritesCombosGroupedByPrintedWeight)
{
    struct Case {
        // Pairs of combo and weight; any combo not listed keeps weight 0.
        std::vector<std::pair<int, float>> weights; // combo, weight; all others 0
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{{Combo("Ad", "Ah"), 0.5f}, {Combo("As", "Ah"), 0.5f}, {Combo("Ac", "Ah"), 0.5f},
          {Combo("As", "Ad"), 0.5f}, {Combo("Ac", "Ad"), 0.5f}, {Combo("Ac", "As"), 0.5f},
          {Combo("Kd", "Kh"), 1.0f}, {Combo("Ks", "Kh"), 1.0f}, {Combo("Kc", "Kh"), 1.0f},
          {Combo("Ks", "Kd"), 1.0f}, {Combo("Kc", "Kd"), 1.0f}, {Combo("Kc", "Ks"), 1.0f}},
         "[50.00]AdAh, AsAh, AcAh, AsAd, AcAd, AcAs[/50.00], KdKh, KsKh, KcKh, KsKd, KcKd, KcKs"},
        // 0.004 % prints as 0.00 and is left out; 0.006 % prints as 0.01; 99.9999 % prints
        // as 100.00 and joins the untagged full-weight group.
        {{{Combo("2d", "2h"), 0.00004f}, {Combo("2s", "2h"), 0.00006f},
          {Combo("Ad", "Ah"), 0.999999f}, {Combo("As", "Ah"), 1.0f}},
         "[0.01]2s2h[/0.01], AdAh, AsAh"},
        // Weights that print alike share one group, in combo order.
        {{{Combo("Kd", "Kh"), 0.12344f}, {Combo("7c", "2d"), 0.12341f}, {Combo("Th", "9h"), 0.3f}},
         "[12.34]7c2d, KdKh[/12.34], [30.00]Th9h[/30.00]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Range weights{};
        for (const auto& [combo, weight] : c.weights)
            weights[combo] = weight;
        // The whole printed text is compared exactly, so group order, separators and the
        // two-decimal format are all fixed by these cases.
        EXPECT_EQ(RangeToText(weights.data()), QString::fromUtf8(c.text));
    }
}

TEST_F(RangeTextTest, RandomRangesSurviveTheRoundTrip)
{
    // Two decimals of a percent, plus the float rounding of w * 100 and of the parsed weight.
    constexpr double kTolerance = 0.00005 + 1e-7;
    // A fixed seed makes the random ranges, and so any failure, reproducible.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> weightOf(0.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        Range weights;
        for (int n = 0; n < kComboCount; ++n)
            weights[n] = n % 7 == 0 ? 0.0f : n % 11 == 0 ? 1.0f : weightOf(random);
        Range parsed;
        // Filled with -1, a value no weight can have, so any combo the parse failed to write falls
        // outside the tolerance.
        parsed.fill(-1.0f);
        ASSERT_TRUE(ParseRangeText(RangeToText(weights.data()), parsed.data()));
        for (int n = 0; n < kComboCount; ++n)
            ASSERT_NEAR(parsed[n], weights[n], kTolerance) << "round " << round << " combo " << n;
    }
}
