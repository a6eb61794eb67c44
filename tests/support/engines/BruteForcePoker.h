#pragma once

#include "model/cards/Cards.h"

#include <QString>
#include <QtAlgorithms>

#include <algorithm>
#include <random>
#include <vector>

// A slow, obviously correct poker evaluator for checking the fast ones: every five-card
// subset of the cards is valued on its own and the best one counts.
namespace bruteforce {

enum Category {
    kHighCard,
    kOnePair,
    kTwoPair,
    kThreeOfAKind,
    kStraight,
    kFlush,
    kFullHouse,
    kFourOfAKind,
    kStraightFlush,
};

// Category first, then the ranks that break ties, most significant first.
inline long long FiveCardValue(const int cards[5])
{
    int counts[kRankCount] = {};
    bool flush = true;
    for (int i = 0; i < 5; ++i) {
        ++counts[CardRank(cards[i])];
        flush = flush && CardSuit(cards[i]) == CardSuit(cards[0]);
    }
    // Ranks ordered by how often they appear, then by rank, highest first.
    int ranks[5] = {-1, -1, -1, -1, -1};
    int distinct = 0;
    for (int count = 4; count >= 1; --count)
        for (int r = kRankCount - 1; r >= 0; --r)
            if (counts[r] == count)
                ranks[distinct++] = r;

    const int most = counts[ranks[0]];
    bool straight = false;
    if (distinct == 5) {
        if (ranks[0] - ranks[4] == 4) {
            straight = true;
        } else if (ranks[0] == 12 && ranks[1] == 3) { // A-5-4-3-2: the five is the top
            straight = true;
            const int wheel[5] = {3, 2, 1, 0, -1};
            std::copy(wheel, wheel + 5, ranks);
        }
    }

    Category category = kHighCard;
    if (straight && flush)
        category = kStraightFlush;
    else if (most == 4)
        category = kFourOfAKind;
    else if (most == 3 && distinct == 2)
        category = kFullHouse;
    else if (flush)
        category = kFlush;
    else if (straight)
        category = kStraight;
    else if (most == 3)
        category = kThreeOfAKind;
    else if (most == 2 && distinct == 3)
        category = kTwoPair;
    else if (most == 2)
        category = kOnePair;

    long long value = category;
    for (int rank : ranks)
        value = value << 4 | (rank + 1);
    return value;
}

// Best value over every five of the cards (five to seven cards).
inline long long BestValue(const std::vector<int>& cards)
{
    const int n = int(cards.size());
    long long best = -1;
    int five[5];
    for (int skip = 0; skip < (1 << n); ++skip) {
        if (int(qPopulationCount(quint32(skip))) != n - 5)
            continue;
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (!(skip & (1 << i)))
                five[k++] = cards[i];
        best = std::max(best, FiveCardValue(five));
    }
    return best;
}

inline Category CategoryOf(long long value) { return Category(value >> 20); }

// `count` distinct random cards.
inline std::vector<int> RandomCards(std::mt19937& random, int count)
{
    std::vector<int> deck(kCardCount);
    for (int c = 0; c < kCardCount; ++c)
        deck[size_t(c)] = c;
    std::shuffle(deck.begin(), deck.end(), random);
    deck.resize(size_t(count));
    return deck;
}

// Cards written one after another, as in "AhKh2h".
inline std::vector<int> ParseCards(const QString& text)
{
    std::vector<int> cards;
    for (int i = 0; i + 1 < text.size(); i += 2)
        cards.push_back(ParseCard(text.mid(i, 2)));
    return cards;
}

} // namespace bruteforce
