/*
 * Checks that ClassifyHands gives every two-card combo on a 3- to 5-card board one made-hand class
 * and one draw class, with -1 for combos that share a card with the board. Classify wraps the call
 * in two combo-indexed arrays, and each test reads entries through ComboOf, ComboMasks or
 * ComboCards. The tests cover the caption and class numbering, a table of hand-picked boards, a
 * board where every live hand draws, the shape of the output on random boards, and the five real
 * poker categories against a brute-force evaluator. All of them need the hand tables, which the
 * fixture fills once before the suite runs.
 */
#include "model/ranges/HandCategory.h"

#include "model/cards/HandTables.h"
#include "support/engines/BruteForcePoker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using bruteforce::ParseCards;

namespace {

// Output of one ClassifyHands call, both arrays indexed by combo number.
struct Classes {
    int made[kComboCount];
    int draw[kComboCount];
};

// The arrays are not initialised here, so the test relies on ClassifyHands writing every entry,
// blocked combos included.
Classes Classify(const std::vector<int>& board)
{
    Classes classes;
    ClassifyHands(board.data(), int(board.size()), classes.made, classes.draw);
    return classes;
}

// Turns a four-character hand such as "QhJh" into two cards and looks up its combo index.
int ComboOf(const QString& hand)
{
    const std::vector<int> cards = ParseCards(hand);
    return ComboIndexOfCards[cards[0]][cards[1]];
}

// ORs the card bits together, so that ComboMasks[n] & MaskOf(board) is nonzero exactly when combo
// n shares a card with the board.
BoardMask MaskOf(const std::vector<int>& cards)
{
    BoardMask mask = 0;
    for (int card : cards)
        mask |= CardBit(card);
    return mask;
}

// Whether the cards hold quads or a full house by themselves.
bool FillsUpAlone(const std::vector<int>& cards)
{
    // Counts cards per rank. On 7c7d7hKsKh the most is 3 and two ranks reach 2, so the result is
    // true. On 7c7d7hKs only one rank reaches 2, so the result is false.
    int counts[kRankCount] = {};
    for (int card : cards)
        ++counts[CardRank(card)];
    const int most = *std::max_element(counts, counts + kRankCount);
    const int pairsOrMore = int(std::count_if(counts, counts + kRankCount, [](int n) { return n >= 2; }));
    return most == 4 || (most == 3 && pairsOrMore >= 2);
}

} // namespace

class HandCategoryTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because every lookup table used below is
    // filled by this call.
    static void SetUpTestSuite() { InitHandTables(); }
};

TEST_F(HandCategoryTest, CaptionsAreTheCheckBoxTexts)
{
    // Indexed by the enum value and compared character for character, so any caption change in the
    // code must be copied here. The first 17 entries are made classes and the last five are draw
    // classes.
    const char* const captions[kHandCategoryCount] = {
        "str. flash", "quads", "flush", "full house", "staight", "set", "trips", "two pair",
        "overpair", "top pair", "under pair", "2-th pair", "3-th pair", "weak pair", "A-hight",
        "K-hight", "nothing", "combo draw", "flush draw", "OESD", "gutshot", "no draw",
    };
    for (int c = 0; c < kHandCategoryCount; ++c)
        EXPECT_EQ(HandCategoryCaption(HandCategory(c)), QString::fromLatin1(captions[c])) << c;
    // Made classes run from 0 to 16 and draw classes from 0 to 4: the draw numbering restarts at
    // zero rather than following the enum position of 17.
    EXPECT_EQ(MadeClass(HandCategory::Nothing), 16);
    EXPECT_EQ(DrawClass(HandCategory::ComboDraw), 0);
    EXPECT_EQ(DrawClass(HandCategory::NoDraw), 4);
}

TEST_F(HandCategoryTest, ListedHandsGetTheirClasses)
{
    // Neither a class nor the blocked value -1, so a case holding this value skips the draw check.
    constexpr int kAny = -2;
    struct Case {
        const char* board;
        const char* hand;
        HandCategory made;
        int draw;
    };
    const Case cases[] = {
        // A flush gets no draw class; the board's ace makes no ace-high.
        {"AhKh2h", "QhJh", HandCategory::Flush, DrawClass(HandCategory::NoDraw)},
        {"AhKh2h", "Qh5c", HandCategory::Nothing, DrawClass(HandCategory::FlushDraw)},
        {"5h6h7h8h2c", "4d9h", HandCategory::StraightFlush, DrawClass(HandCategory::NoDraw)},
        {"7c7d7hKs", "QcQd", HandCategory::FullHouse, kAny},
        {"7c7d7hKs", "7s2c", HandCategory::Quads, kAny},
        // With trips on the board a card pairing another board rank fills up.
        {"7c7d7hKs", "Kc3d", HandCategory::FullHouse, kAny},
        {"7c7d7hKs2h", "Ad2c", HandCategory::FullHouse, kAny},
        {"7c7d7hKsKh", "Kc3d", HandCategory::FullHouse, kAny},
        {"7c7d7hKsKh", "KcKd", HandCategory::Quads, kAny},
        {"7c7d7hKs", "Ac3d", HandCategory::AceHigh, kAny},
        {"7c7d7hKs", "2c2d", HandCategory::FullHouse, kAny},
        {"KsKd7c", "Kh7d", HandCategory::FullHouse, kAny},
        {"KsKd7c", "Kh2d", HandCategory::Trips, kAny},
        {"KsKd7c", "AcAd", HandCategory::OverPair, kAny},
        {"KsKd7c", "QcQd", HandCategory::UnderPair, kAny},
        {"KsKd7c", "7h2d", HandCategory::SecondPair, kAny},
        {"KsKd7c", "5c5d", HandCategory::ThirdPair, kAny},
        {"Ks9d4c", "9h9c", HandCategory::Set, kAny},
        {"Ks9d4c", "Kh4d", HandCategory::TwoPair, kAny},
        {"Ks9d4c", "Ah9h", HandCategory::SecondPair, kAny},
        {"Ks9d4c", "6h6c", HandCategory::ThirdPair, kAny},
        {"Ks9d4c", "3h3c", HandCategory::WeakPair, kAny},
        {"Ks9d4c7h", "7c2d", HandCategory::ThirdPair, kAny},
        {"Ks9d4c7h", "4h2d", HandCategory::WeakPair, kAny},
        {"Ks9d4c", "KhQc", HandCategory::TopPair, kAny},
        {"8s9d4c", "KhQc", HandCategory::KingHigh, kAny},
        // Flushes and straights are decided before any pairing: a flush beats trips.
        {"KhKd7h2h9h", "Kc7c", HandCategory::FullHouse, DrawClass(HandCategory::NoDraw)},
        {"KhKd7h2h9h", "KsAh", HandCategory::Flush, DrawClass(HandCategory::NoDraw)},
        {"9s9d7h8c", "TcJc", HandCategory::Straight, DrawClass(HandCategory::NoDraw)},
        // Draws: the ace plays low too; two different missing slots (a double gutshot too) are
        // open-ended.
        {"Ah2d3c", "4s9s", HandCategory::Nothing, DrawClass(HandCategory::Gutshot)},
        {"9h8d2c", "7s6s", HandCategory::Nothing, DrawClass(HandCategory::OpenEnded)},
        {"9h7d2c", "Ts6s", HandCategory::Nothing, DrawClass(HandCategory::Gutshot)},
        {"9h8d5c", "Jd7s", HandCategory::Nothing, DrawClass(HandCategory::OpenEnded)},
        {"9h8h2c", "7h6h", HandCategory::Nothing, DrawClass(HandCategory::ComboDraw)},
        {"9h8h2c", "Ah3h", HandCategory::AceHigh, DrawClass(HandCategory::FlushDraw)},
        {"9h8h2h5h", "AcJd", HandCategory::AceHigh, DrawClass(HandCategory::FlushDraw)},
        {"9h8h6c", "Th7h", HandCategory::Straight, DrawClass(HandCategory::FlushDraw)},
        {"9h8d7c6s", "Tc2d", HandCategory::Straight, DrawClass(HandCategory::NoDraw)},
    };
    // The expected made category goes through MadeClass, while the expected draw is stored already
    // as a class number.
    for (const Case& c : cases) {
        const Classes classes = Classify(ParseCards(QString::fromLatin1(c.board)));
        const int combo = ComboOf(QString::fromLatin1(c.hand));
        EXPECT_EQ(classes.made[combo], MadeClass(c.made)) << c.board << " " << c.hand;
        if (c.draw != kAny) {
            EXPECT_EQ(classes.draw[combo], c.draw) << c.board << " " << c.hand;
        }
    }
}

TEST_F(HandCategoryTest, EveryHandOnAnOpenEndedTurnDrawsUnlessItMadeTheStraight)
{
    // The board holds four consecutive ranks in four suits, so two hole cards cannot make a flush
    // draw. Any hand holding a 4 or a 9 makes the straight, and every other hand keeps both ends
    // open.
    const std::vector<int> board = ParseCards(QStringLiteral("5c6d7h8s"));
    const Classes classes = Classify(board);
    for (int n = 0; n < kComboCount; ++n) {
        // Combos that share a card with the board are blocked and have no class to check.
        if (ComboMasks[n] & MaskOf(board))
            continue;
        const bool straight = classes.made[n] == MadeClass(HandCategory::Straight);
        EXPECT_EQ(classes.draw[n], straight ? DrawClass(HandCategory::NoDraw) : DrawClass(HandCategory::OpenEnded)) << n;
    }
}

// Blocked hands are -1 in both arrays; every live hand has one class of each kind, and no
// draw class on the river.
TEST_F(HandCategoryTest, EveryLiveHandGetsOneMadeAndOneDrawClass)
{
    // A fixed seed keeps the random boards, and so any failure, reproducible.
    std::mt19937 random(7);
    for (int count = 3; count <= 5; ++count) {
        for (int round = 0; round < 100; ++round) {
            const std::vector<int> board = bruteforce::RandomCards(random, count);
            const Classes classes = Classify(board);
            int live = 0;
            for (int n = 0; n < kComboCount; ++n) {
                // A combo that touches the board must be -1 in both arrays, never a real class.
                if (ComboMasks[n] & MaskOf(board)) {
                    ASSERT_EQ(classes.made[n], -1);
                    ASSERT_EQ(classes.draw[n], -1);
                    continue;
                }
                ++live;
                ASSERT_GE(classes.made[n], 0);
                ASSERT_LE(classes.made[n], MadeClass(HandCategory::Nothing));
                ASSERT_GE(classes.draw[n], 0);
                ASSERT_LE(classes.draw[n], DrawClass(HandCategory::NoDraw));
                if (count == 5) {
                    ASSERT_EQ(classes.draw[n], DrawClass(HandCategory::NoDraw));
                }
            }
            // With 52 cards a flop leaves 49 unseen, and 49 * 48 / 2 = 1176 combos must be live.
            const int unseen = kCardCount - count;
            ASSERT_EQ(live, unseen * (unseen - 1) / 2);
        }
    }
}

// Straight flush, quads, full house, flush and straight are real poker categories: a hand
// classed as one of them holds exactly that as its best five cards, and a hand whose best
// five are a straight flush, a flush or a straight is classed so. Quads and full houses are
// credited only when the hand takes part, so for those the converse is checked on boards
// that do not hold them alone.
TEST_F(HandCategoryTest, StrongMadeClassesAgreeWithBruteForce)
{
    // Links each strong made class to the brute-force category it must match.
    struct Pair {
        HandCategory made;
        bruteforce::Category poker;
    };
    const Pair pairs[] = {
        {HandCategory::StraightFlush, bruteforce::kStraightFlush},
        {HandCategory::Quads, bruteforce::kFourOfAKind},
        {HandCategory::FullHouse, bruteforce::kFullHouse},
        {HandCategory::Flush, bruteforce::kFlush},
        {HandCategory::Straight, bruteforce::kStraight},
    };
    std::mt19937 random(11);
    // Counts how often each made class occurs, so the final loop can show that every checked class
    // was exercised.
    int seen[kHandCategoryCount] = {};
    for (int count = 3; count <= 5; ++count) {
        for (int round = 0; round < 150; ++round) {
            std::vector<int> cards = bruteforce::RandomCards(random, count);
            const Classes classes = Classify(cards);
            // Computed before the resize, because the two slots the resize adds would be counted
            // as extra cards.
            const bool boardFillsUpAlone = FillsUpAlone(cards);
            // Adds two slots that take each combo's hole cards in turn, giving the board plus the
            // hand for BestValue.
            cards.resize(size_t(count + 2));
            for (int n = 0; n < kComboCount; ++n) {
                // A negative class marks a blocked combo, whose cards would duplicate board cards.
                if (classes.made[n] < 0)
                    continue;
                cards[size_t(count)] = ComboCards[n][0];
                cards[size_t(count + 1)] = ComboCards[n][1];
                const bruteforce::Category poker = bruteforce::CategoryOf(bruteforce::BestValue(cards));
                ++seen[classes.made[n]];
                for (const Pair& pair : pairs) {
                    if (classes.made[n] == MadeClass(pair.made)) {
                        // Forward direction: a hand given one of these classes must have exactly
                        // that poker category as its best five cards.
                        ASSERT_EQ(poker, pair.poker) << "class " << classes.made[n] << " hand " << n;
                    }
                    // Converse direction. On 7c7d7hKsKh any live hand, such as 2c3d, has a full
                    // house as its best five, but it is not credited with one, so quads and full
                    // houses are checked this way only on boards that do not fill up alone.
                    const bool creditedAlways = pair.poker != bruteforce::kFourOfAKind
                        && pair.poker != bruteforce::kFullHouse;
                    if (poker == pair.poker && (creditedAlways || !boardFillsUpAlone)) {
                        ASSERT_EQ(classes.made[n], MadeClass(pair.made)) << "hand " << n;
                    }
                }
            }
        }
    }
    // Fails if the random boards never produced one of the five classes, which would leave its
    // checks unexercised.
    for (const Pair& pair : pairs)
        EXPECT_GT(seen[MadeClass(pair.made)], 0) << MadeClass(pair.made);
}
