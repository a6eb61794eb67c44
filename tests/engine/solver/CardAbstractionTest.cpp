/*
 * Checks how CardAbstraction groups cards: the bucket count each level gives for a number of
 * cards, and the buckets it assigns to the river cards of one turn board. The second test lists
 * the cards off the board and asks each level for their buckets with a three-hand range. It then
 * checks how many buckets there are, that they are numbered in the order they first appear, and
 * that cards which reorder the hands never share a bucket with low cards.
 */
#include "engine/solver/CardAbstraction.h"

#include "model/cards/HandTables.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/SolverChecks.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class CardAbstractionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

TEST_F(CardAbstractionTest, BucketCountsShrinkWithTheLevel)
{
    struct Case {
        int level;
        int cards;
        int buckets;
    };
    // With 48 cards the levels give 10, 17, 27 and 48 buckets. A single card gets one bucket, and
    // Perfect keeps one bucket per card at 49 cards as well.
    const Case cases[] = {{CardAbstraction::Small, 48, 10}, {CardAbstraction::Medium, 48, 17},
                          {CardAbstraction::Large, 48, 27}, {CardAbstraction::Perfect, 48, 48},
                          {CardAbstraction::Small, 1, 1},   {CardAbstraction::Perfect, 49, 49}};
    for (const Case& c : cases)
        EXPECT_EQ(CardAbstraction::BucketCount(c.level, c.cards), c.buckets) << c.level << " " << c.cards;
}

// AA, KK and QQ on Ks 7h 2d 3c: a river ace or queen reorders the hands (a set), every low
// card leaves them as they are. Such cards never share a bucket, at any level.
TEST_F(CardAbstractionTest, CardsThatReorderTheHandsStayApartFromThoseThatDoNot)
{
    const BoardMask board = MaskOf(bruteforce::ParseCards(QStringLiteral("Ks7h2d3c")));
    std::vector<int> rivers;
    // These are the cards not on the board, in card order; Buckets returns one bucket for each of
    // them, in the same order.
    for (int card = 0; card < kCardCount; ++card)
        if (!(board & CardBit(card)))
            rivers.push_back(card);
    for (int level : {CardAbstraction::Small, CardAbstraction::Medium, CardAbstraction::Large, CardAbstraction::Perfect}) {
        const std::vector<int> buckets = CardAbstraction(level, RangeOf("AA,KK,QQ")).Buckets(board, rivers);
        ASSERT_EQ(buckets.size(), rivers.size());
        EXPECT_EQ(std::set<int>(buckets.begin(), buckets.end()).size(),
                  size_t(CardAbstraction::BucketCount(level, int(rivers.size()))));
        // Numbered in the order of their first cards.
        int next = 0;
        // Each bucket may be at most one past the highest seen so far: 0,0,1,0,2 passes, while 0,2
        // fails at the 2.
        for (int bucket : buckets) {
            ASSERT_LE(bucket, next);
            next = std::max(next, bucket + 1);
        }
        std::set<int> low;
        std::set<int> reordering;
        for (size_t i = 0; i < rivers.size(); ++i) {
            const int rank = CardRank(rivers[i]);
            // Ranks are compared with those of Ac and Qc. Jacks and lower go to the low set; river
            // kings fall in neither set and are not checked.
            if (rank == CardRank(ParseCard(QStringLiteral("Ac"))) || rank == CardRank(ParseCard(QStringLiteral("Qc"))))
                reordering.insert(buckets[i]);
            else if (rank < CardRank(ParseCard(QStringLiteral("Qc"))))
                low.insert(buckets[i]);
        }
        for (int bucket : reordering)
            EXPECT_EQ(low.count(bucket), 0u) << "level " << level << " bucket " << bucket;
    }
}

} // namespace
