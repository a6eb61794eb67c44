#include "model/cards/HandRankTable.h"

#include "support/engines/BruteForcePoker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

using bruteforce::ParseCards;

namespace {

int Strength(const std::vector<int>& cards)
{
    return HandRankTable::Instance().Walk(HandRankTable::kStartState, cards.data(), int(cards.size()));
}

} // namespace

// First use from several threads at once builds one table that all of them share.
TEST(HandRankTableTest, SharedTableWalksFromTheEmptySetAndZeroesHeldCards)
{
    const HandRankTable* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& table : seen)
        threads.emplace_back([&table] { table = &HandRankTable::Instance(); });
    for (auto& thread : threads)
        thread.join();
    const HandRankTable& table = HandRankTable::Instance();
    for (const HandRankTable* other : seen)
        EXPECT_EQ(other, &table);

    const std::vector<qint32>& entries = table.Entries();
    ASSERT_EQ(entries.size() % HandRankTable::kRowWidth, 0u);
    EXPECT_EQ(table.Next(0, -1), 0); // entry 0 of every row is unused

    const std::vector<int> hand = ParseCards(QStringLiteral("AhKhQhJhTh9h8h"));
    int value = HandRankTable::kStartState;
    for (size_t i = 0; i + 1 < hand.size(); ++i) {
        value = table.Next(value, hand[i]);
        ASSERT_GT(value, 0);
        ASSERT_EQ(value % HandRankTable::kRowWidth, 0);
        ASSERT_LT(size_t(value), entries.size());
        for (size_t held = 0; held <= i; ++held)
            EXPECT_EQ(table.Next(value, hand[held]), 0) << i << " " << held;
    }
}

// Hand-picked hands, each strictly stronger than the one before, and random hands in random
// card order, which must agree with the brute-force evaluator: same order, ties exactly
// where it finds them.
TEST(HandRankTableTest, HandsOrderAsBruteForceInAnyCardOrder)
{
    const char* const ascending[] = {
        "7h5d4s3c2h9dJs",  // jack high
        "AhKdQsJc9h3d2s",  // ace high
        "2h2d4s6c8hTdQs",  // pair of deuces
        "AhAd2s3c5h7d9s",  // aces, small kickers
        "AhAdKsQcJh2d4s",  // aces, best kickers
        "3h3d2s2cAhKdQs",  // threes and deuces, ace kicker
        "KhKd2s2c3h3dAs",  // three pairs: kings and threes with the ace
        "2h2d2s5c7h9dJs",  // trip deuces
        "AhAdAs2c3h4d7s",  // trip aces, no straight
        "Ah2d3s4c5h9dJs",  // five-high straight, the ace playing low
        "2h3d4s5c6h9dJs",  // six high straight
        "ThJdQsKcAh2d3s",  // ace-high straight
        "2h3h4h5h7h9dJs",  // seven-high flush
        "AhKhQhJh9h8d7s",  // ace-high flush
        "2h2d2s3c3hAdKs",  // deuces full of threes
        "2h2d2s3c3h3dAs",  // two trips: threes full of deuces
        "AhAdAsKcKh2d3s",  // aces full of kings
        "2h2d2s2cAhKdQs",  // quad deuces, ace kicker
        "AhAdAsAcKhQdJs",  // quad aces
        "Ah2h3h4h5h6d7s",  // steel wheel
        "2h3h4h5h6hAhKh",  // six-high straight flush over an ace-high flush
        "AhKhQhJhTh9h8h",  // royal flush
    };
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(Strength(ParseCards(QString::fromLatin1(ascending[i - 1]))),
                  Strength(ParseCards(QString::fromLatin1(ascending[i]))))
            << ascending[i - 1] << " < " << ascending[i];

    // The best five decide: unused cards and suits change nothing.
    EXPECT_EQ(Strength(ParseCards(QStringLiteral("AhAdKsKcQh3d2s"))),
              Strength(ParseCards(QStringLiteral("AsAcKhKdQd4h2c"))));
    EXPECT_EQ(Strength(ParseCards(QStringLiteral("9h7h5h4h3h2hKs"))),
              Strength(ParseCards(QStringLiteral("9c7c5c4c3cKdQs"))));

    std::mt19937 random(3);
    std::vector<std::pair<long long, int>> valued;
    for (int round = 0; round < 20000; ++round) {
        std::vector<int> hand = bruteforce::RandomCards(random, 7);
        const int strength = Strength(hand);
        std::shuffle(hand.begin(), hand.end(), random);
        ASSERT_EQ(Strength(hand), strength);
        valued.emplace_back(bruteforce::BestValue(hand), strength);
    }
    std::sort(valued.begin(), valued.end());
    for (size_t i = 1; i < valued.size(); ++i) {
        if (valued[i - 1].first == valued[i].first)
            ASSERT_EQ(valued[i - 1].second, valued[i].second);
        else
            ASSERT_LT(valued[i - 1].second, valued[i].second);
    }
}

// Direct evaluation gives the table's strengths exactly, hand-picked edge hands (wheels,
// straight flushes over flushes, two trips, three pairs, six of a suit) and random ones.
TEST(HandRankTableTest, SevenCardStrengthIsTheTablesWithoutTheTable)
{
    std::vector<std::vector<int>> hands;
    for (const char* text : {"Ah2d3s4c5h9dJs", "Ah2h3h4h5h6d7s", "2h3h4h5h6hAhKh", "2h2d2s3c3h3dAs",
                             "KhKd2s2c3h3dAs", "2h4h6h8hThQhKh", "AhAdAsAcKhQdJs", "9h7h5h4h3h2hKs"})
        hands.push_back(ParseCards(QString::fromLatin1(text)));
    std::mt19937 random(5);
    for (int round = 0; round < 100000; ++round)
        hands.push_back(bruteforce::RandomCards(random, 7));
    for (const std::vector<int>& hand : hands)
        ASSERT_EQ(SevenCardStrength(hand.data()), Strength(hand));
}
