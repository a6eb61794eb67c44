/*
 * Checks RankRiverHands and RankRunouts against a brute-force seven-card evaluator. RankRiverHands
 * fills one RiverRanking: the live combos are sorted by strength, and lookup arrays link combo
 * index, position and live-hand order. The first test checks that those arrays agree with each
 * other and that the order matches brute force on random boards. The second checks that
 * RankRunouts yields one ranking per completion of a three- or four-card board, with the turn and
 * river in ascending card order. Boards of any other size yield none.
 */
#include "model/cards/RiverRanking.h"

#include "model/cards/HandTables.h"
#include "support/engines/BruteForcePoker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Builds a fresh ranking on the heap for the given board and hands ownership to the caller.
std::unique_ptr<RiverRanking> Rank(const std::vector<int>& board)
{
    auto ranking = std::make_unique<RiverRanking>();
    RankRiverHands(*ranking, board.data());
    return ranking;
}

BoardMask MaskOf(const std::vector<int>& cards)
{
    BoardMask mask = 0;
    for (int card : cards)
        mask |= CardBit(card);
    return mask;
}

bool SameRanking(const RiverRanking& a, const RiverRanking& b)
{
    // Compares the raw bytes of the whole struct, so any differing entry in any array fails the
    // comparison.
    return std::memcmp(&a, &b, sizeof(RiverRanking)) == 0;
}

} // namespace

class RiverRankingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// The five arrays describe one order, and that order is the brute-force evaluator's: each
// hand is no weaker than the one before, ties are equal strengths, and equal strengths
// keep ascending ComboIndex order.
TEST_F(RiverRankingTest, HandsAreOrderedAsBruteForceOnRandomBoards)
{
    // A fixed seed keeps the 300 boards the same on every run, so a failure can be reproduced.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const std::vector<int> board = bruteforce::RandomCards(random, 5);
        const auto ranking = Rank(board);
        const BoardMask boardMask = MaskOf(board);

        int live = 0;
        for (int n = 0; n < kComboCount; ++n) {
            // A combo that shares a card with the board is dead. It must have no position.
            if (ComboMasks[n] & boardMask) {
                ASSERT_EQ(ranking->positionOfCombo[n], -1);
                continue;
            }
            // positionOfLiveHand is indexed by live hands in ascending ComboIndex order. live
            // advances only past combos that are not dead.
            const int position = ranking->positionOfLiveHand[live++];
            ASSERT_EQ(ranking->positionOfCombo[n], position);
            ASSERT_EQ(ranking->comboAtPosition[position], n);
            ASSERT_EQ(ranking->cards[position][0], ComboCards[n][0]);
            ASSERT_EQ(ranking->cards[position][1], ComboCards[n][1]);
        }
        // Five board cards leave 47 cards, so there are 47*46/2 = 1081 live combos on every river.
        ASSERT_EQ(live, kRiverLiveHandCount);
        // Positions past the live hands stay unfilled and hold -1.
        for (int unused = kRiverLiveHandCount; unused < kComboCount; ++unused)
            ASSERT_EQ(ranking->comboAtPosition[unused], -1);

        std::vector<int> seven = board;
        seven.resize(7);
        // previous is read only from position 1 on, so its starting value of -1 is never compared.
        long long previous = -1;
        for (int position = 0; position < kRiverLiveHandCount; ++position) {
            seven[5] = ranking->cards[position][0];
            seven[6] = ranking->cards[position][1];
            const long long value = bruteforce::BestValue(seven);
            if (position > 0) {
                const int before = ranking->strength[position - 1];
                ASSERT_LE(previous, value) << "position " << position;
                // Two hands tie under brute force exactly when their stored strengths are equal.
                // Strength may not tie where brute force does not.
                ASSERT_EQ(previous == value, before == ranking->strength[position]) << "position " << position;
                if (before == ranking->strength[position])
                    ASSERT_LT(ranking->comboAtPosition[position - 1], ranking->comboAtPosition[position]);
                else
                    ASSERT_LT(before, ranking->strength[position]);
            }
            previous = value;
        }
    }
}

TEST_F(RiverRankingTest, RunoutsCompleteTheBoardInCardOrder)
{
    struct Case {
        const char* board;
        size_t count;
    };
    // A flop leaves 49 cards, so 49*48/2 = 1176 turn-river pairs. A turn leaves 48 rivers, and a
    // full board has one runout. Two cards, or none, make no board.
    const Case cases[] = {{"2h2d2s", 1176}, {"AhKh2h9c", 48}, {"AhKh2h9c9d", 1}, {"AhKh", 0}, {"", 0}};
    for (const Case& c : cases) {
        const std::vector<int> cards = bruteforce::ParseCards(QString::fromLatin1(c.board));
        EXPECT_EQ(RankRunouts(MaskOf(cards)).size(), c.count) << c.board;
    }

    // Six cards are no board either.
    EXPECT_TRUE(RankRunouts(MaskOf(bruteforce::ParseCards(QStringLiteral("AhKh2h9c9d3s")))).empty());

    // The flop 2h 2d 2s (cards 0, 1, 2): turn k below river l, by k then l.
    const std::vector<RiverRanking> flop = RankRunouts(MaskOf({0, 1, 2}));
    ASSERT_EQ(flop.size(), 1176u);
    // Turn card 3 pairs with rivers 4 through 51, which fill indices 0 to 47. So index 48 is the
    // first entry with turn 4, which is river 5.
    EXPECT_TRUE(SameRanking(flop.front(), *Rank({0, 1, 2, 3, 4})));
    EXPECT_TRUE(SameRanking(flop[1], *Rank({0, 1, 2, 3, 5})));
    EXPECT_TRUE(SameRanking(flop[48], *Rank({0, 1, 2, 4, 5})));
    EXPECT_TRUE(SameRanking(flop.back(), *Rank({0, 1, 2, 50, 51})));

    // A turn board from its lowest card up, the river in ascending order.
    const std::vector<RiverRanking> turn = RankRunouts(MaskOf({51, 20, 7, 33}));
    ASSERT_EQ(turn.size(), 48u);
    EXPECT_TRUE(SameRanking(turn.front(), *Rank({7, 20, 33, 51, 0})));
    // Cards 0 to 6 fill indices 0 to 6. Card 7 is on the board, so index 7 is river card 8.
    EXPECT_TRUE(SameRanking(turn[7], *Rank({7, 20, 33, 51, 8})));
    // Card 51 is on the board, so the last river is 50.
    EXPECT_TRUE(SameRanking(turn.back(), *Rank({7, 20, 33, 51, 50})));
}
