/*
 * Tests SuitSymmetry, which takes a board, the hand lists of the players in the hand and any
 * locks, and groups the cards off the board into orbits under the suit permutations that leave the
 * whole spot unchanged. Spot builds the hand lists from range strings, and LockOn builds a lock
 * from a board and a locked range. The first test checks the orbit counts for several boards,
 * ranges and locks. It also checks that the orbits cover every card exactly once, and that each
 * image's pull maps hands onto hands of equal weight holding the orbit's card. The second test
 * adds a river that breaks the symmetry.
 */
#include "engine/solver/SuitSymmetry.h"

#include "model/cards/HandTables.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/SolverChecks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class SuitSymmetryTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests, so the hand tables that Spot and the checks read are
    // filled.
    static void SetUpTestSuite() { InitHandTables(); }
};

struct Spot {
    BoardMask board = 0;
    std::array<PlayerHands, kPlayerCount> hands;
    std::vector<SolverLock> locks;

    // A null range leaves that player's PlayerHands default-constructed, and Symmetry then treats
    // the player as out of the hand.
    Spot(const char* board, std::array<const char*, kPlayerCount> ranges)
    {
        this->board = MaskOf(bruteforce::ParseCards(QString::fromLatin1(board)));
        for (int p = 0; p < kPlayerCount; ++p)
            if (ranges[size_t(p)])
                hands[size_t(p)] = PlayerHands(RangeOf(ranges[size_t(p)]), this->board);
    }

    SuitSymmetry Symmetry() const
    {
        // Players with no hands stay null here, so SuitSymmetry considers only the players with
        // ranges.
        std::array<const PlayerHands*, kPlayerCount> inHand{};
        for (int p = 0; p < kPlayerCount; ++p)
            if (hands[size_t(p)].Count() > 0)
                inHand[size_t(p)] = &hands[size_t(p)];
        return SuitSymmetry(board, inHand, locks);
    }
};

SolverLock LockOn(const char* board, const char* lockedHands)
{
    SolverLock lock;
    lock.board = MaskOf(bruteforce::ParseCards(QString::fromLatin1(board)));
    // The strategy starts at zeros over 2 * kComboCount entries, and the locked range is copied
    // into its front.
    lock.strategy.assign(2 * kComboCount, 0.0f);
    const std::vector<float> locked = RangeOf(lockedHands);
    std::copy(locked.begin(), locked.end(), lock.strategy.begin());
    return lock;
}

TEST_F(SuitSymmetryTest, OrbitsFollowThePermutationsThatKeepTheSpot)
{
    struct Case {
        const char* name;
        const char* board;
        std::array<const char*, kPlayerCount> ranges;
        std::function<void(Spot&)> change;
        int orbits;   // of the cards not on the board
    };
    const char* even = "AA, KQ, JTs, 65s";
    // Worked count for Kh7h7s3s: 48 cards are off the board. Clubs and diamonds swap into 13
    // pairs, and the 22 remaining hearts and spades stay alone, giving 35 orbits. For Kd7h7c3s,
    // swapping hearts with clubs keeps the board, giving 12 pairs plus 24 single diamonds and
    // spades, 36 in all.
    const Case cases[] = {
        {"two-tone turn: clubs and diamonds swap", "Kh7h7s3s", {even, "QQ, AJ", nullptr}, nullptr, 35},
        {"monotone flop: the other three suits permute", "Ks7s2s", {even, even, even}, nullptr, 10 + 13},
        {"rainbow turn", "Kd8h7c3s", {even, even, nullptr}, nullptr, 48},
        {"paired rainbow turn: the pair's suits swap", "Kd7h7c3s", {even, even, nullptr}, nullptr, 36},
        {"a range that favours one suit", "Kh7h7s3s", {even, "QQ, AJ, AcKc", nullptr}, nullptr, 48},
        {"a range weighted unevenly", "Kh7h7s3s", {"[50]AhAc[/50], AhAd, AsAc, AsAd", even, nullptr},
         nullptr, 48},
        {"a lock on a board with a club", "Kh7h7s3s", {even, even, nullptr},
         [](Spot& spot) { spot.locks = {LockOn("Kh7h7s3s2c", "AA")}; }, 48},
        {"a lock that favours one suit", "Kh7h7s3s", {even, even, nullptr},
         [](Spot& spot) { spot.locks = {LockOn("", "AhAc, AsAd")}; }, 48},
        {"a lock that keeps the symmetry", "Kh7h7s3s", {even, even, nullptr},
         [](Spot& spot) { spot.locks = {LockOn("Kh7h", "AA, KQs")}; }, 35},
    };
    for (const Case& test : cases) {
        Spot spot(test.board, test.ranges);
        if (test.change)
            test.change(spot);
        const SuitSymmetry symmetry = spot.Symmetry();
        const std::vector<SuitSymmetry::Orbit> orbits = symmetry.Orbits(spot.board);
        EXPECT_EQ(int(orbits.size()), test.orbits) << test.name;
        // On these four-card boards, 48 orbits means every card stands alone, which is exactly
        // when the symmetry must report itself trivial.
        EXPECT_EQ(symmetry.Trivial(), test.orbits == 48) << test.name;

        // Every card off the board appears once, and a hand holding an image is pulled onto
        // a hand of the same weight that holds the orbit's card.
        BoardMask seen = spot.board;
        for (const SuitSymmetry::Orbit& orbit : orbits) {
            EXPECT_FALSE(seen & CardBit(orbit.card)) << test.name;
            seen |= CardBit(orbit.card);
            for (const SuitSymmetry::Image& image : orbit.images) {
                EXPECT_FALSE(seen & CardBit(image.card)) << test.name;
                seen |= CardBit(image.card);
                for (int p = 0; p < kPlayerCount; ++p) {
                    const PlayerHands& hands = spot.hands[size_t(p)];
                    if (hands.Count() == 0)
                        continue;
                    // Maps each of player p's hand indices to the index the pull sends it to;
                    // every hand holding the image card must map to a real hand (index at least
                    // 0).
                    const std::vector<int>& map = symmetry.HandMap(image.pull, p);
                    for (int h : hands.HandsWithCard(image.card)) {
                        const int pulled = map[size_t(h)];
                        ASSERT_GE(pulled, 0) << test.name;
                        EXPECT_TRUE(ComboMasks[hands.Combo(pulled)] & CardBit(orbit.card)) << test.name;
                        EXPECT_EQ(hands.Weight(pulled), hands.Weight(h)) << test.name;
                    }
                }
            }
        }
        // Every card is either on the board or appears once in some orbit.
        EXPECT_EQ(seen, (BoardMask(1) << kCardCount) - 1) << test.name;
    }
}

TEST_F(SuitSymmetryTest, ACardThatBreaksTheSymmetryLeavesEveryRiverOnItsOwn)
{
    // On a heart river, clubs and diamonds still swap: 10 hearts and 11 spades alone plus 13 pairs
    // gives 34. A club river leaves no diamond to match it, so all 47 cards stand alone.
    Spot spot("Kh7h7s3s", {"AA, KQ", "QQ, AJ", nullptr});
    const SuitSymmetry symmetry = spot.Symmetry();
    const BoardMask clubRiver = spot.board | CardBit(ParseCard(QStringLiteral("2c")));
    const BoardMask heartRiver = spot.board | CardBit(ParseCard(QStringLiteral("2h")));
    EXPECT_EQ(symmetry.Orbits(clubRiver).size(), 47u);
    EXPECT_EQ(symmetry.Orbits(heartRiver).size(), 10u + 11u + 13u);
}

} // namespace
