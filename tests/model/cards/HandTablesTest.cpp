/*
 * Checks the shared card lookup tables against values worked out on their own. It covers the
 * two-card combo index against a closed formula, where each suit-class block of canonical flops
 * starts, the mapping from all 22100 flops to a canonical row, and the text labels of rows. Every
 * test reads the same global tables, so the fixture builds them once before any test runs.
 */
#include "model/cards/HandTables.h"

#include <gtest/gtest.h>

#include <set>

class HandTablesTest : public ::testing::Test {
protected:
    // SetUpTestSuite runs once for the whole suite, before any TEST_F body, so the tables exist
    // when the first test reads them.
    static void SetUpTestSuite() { InitHandTables(); }
};

TEST_F(HandTablesTest, ComboIndexMatchesTheClosedFormula)
{
    for (int i = 0; i < kCardCount; ++i) {
        for (int k = i + 1; k < kCardCount; ++k) {
            const int expected = i * (103 - i) / 2 + (k - i - 1);
            ASSERT_EQ(ComboIndexOfCards[i][k], expected);
            // The index is symmetric, so a combo's index does not depend on the order its two
            // cards are given in.
            ASSERT_EQ(ComboIndexOfCards[k][i], expected);
            ASSERT_EQ(ComboCards[expected][0], i);
            ASSERT_EQ(ComboCards[expected][1], k);
            ASSERT_EQ(ComboMasks[expected], CardBit(i) | CardBit(k));
        }
    }
    // Worked case: i=50 gives 50*53/2 = 1325, and k-i-1 = 0, so the last combo takes the last
    // index.
    EXPECT_EQ(ComboIndexOfCards[50][51], 1325);
    EXPECT_EQ(ComboCards[51][0], 1);
    EXPECT_EQ(ComboCards[51][1], 2);
}

TEST_F(HandTablesTest, CanonicalFlopBlocksStartWhereExpected)
{
    struct Row { int index; int a, b, c; };
    const Row rows[] = {
        {0, 0, 1, 2}, {1, 4, 5, 6}, {2, 8, 9, 10}, {12, 48, 49, 50},   // trips
        {13, 0, 1, 6},                                                 // paired rainbow
        {169, 0, 1, 4},                                                // paired two suits
        {325, 0, 5, 10},                                               // rainbow
        {611, 0, 4, 9},                                                // two suits
        {1469, 0, 4, 8}, {1754, 40, 44, 48},                           // monotone
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CanonicalFlops[row.index][0], row.a) << row.index;
        EXPECT_EQ(CanonicalFlops[row.index][1], row.b) << row.index;
        EXPECT_EQ(CanonicalFlops[row.index][2], row.c) << row.index;
    }
}

TEST_F(HandTablesTest, EveryFlopMapsToTheRowOfItsSuitClass)
{
    // 22100 is the number of three-card sets from 52 cards, so every flop has an entry.
    ASSERT_EQ(FlopIndexMap.size(), 22100);
    std::set<int> rowsReached;
    for (int a = 0; a < kCardCount; ++a) {
        for (int b = a + 1; b < kCardCount; ++b) {
            for (int c = b + 1; c < kCardCount; ++c) {
                const BoardMask flop = CardBit(a) | CardBit(b) | CardBit(c);
                ASSERT_TRUE(FlopIndexMap.contains(flop));
                const int row = FlopIndexMap.value(flop);
                const BoardMask canonical = CardBit(CanonicalFlops[row][0])
                    | CardBit(CanonicalFlops[row][1]) | CardBit(CanonicalFlops[row][2]);
                bool reachable = false;
                // A flop belongs to a row when some suit permutation turns the row's canonical
                // flop into it. The loop ORs the result over every permutation in
                // SuitPermutations.
                for (const auto& permutation : SuitPermutations)
                    reachable = reachable || PermuteSuits(canonical, permutation) == flop;
                ASSERT_TRUE(reachable) << a << " " << b << " " << c;
                rowsReached.insert(row);
            }
        }
    }
    // Every canonical row must be the target of at least one flop, so the table has no row that no
    // flop reaches.
    EXPECT_EQ(rowsReached.size(), size_t(kCanonicalFlopCount));
    // Cards 49, 50 and 51 are three suits of the top rank, so they land in row 12, the last trips
    // row. Cards 2, 3 and 4 land in row 13, the first paired rainbow row.
    EXPECT_EQ(FlopIndexMap.value(CardBit(49) | CardBit(50) | CardBit(51)), 12);
    EXPECT_EQ(FlopIndexMap.value(CardBit(2) | CardBit(3) | CardBit(4)), 13);
}

TEST_F(HandTablesTest, FlopLabelsNameTheSuitPattern)
{
    // The rows are the block starts checked in the test above, so each label names the suit
    // pattern of a whole block. An "s" marks cards that share a suit.
    const std::pair<int, const char*> cases[] = {
        {0, "222"}, {13, "322"}, {169, "32s2"}, {325, "432"}, {611, "32s4"},
        {1469, "432s"}, {1754, "AKQs"},
    };
    for (const auto& [row, label] : cases)
        EXPECT_EQ(FlopToText(row), label) << row;
}
