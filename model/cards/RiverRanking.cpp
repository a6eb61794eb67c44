/*
 * Orders every two-card hand that misses a five-card board by seven-card strength and records that
 * order from several directions in a RiverRanking. RankRiverHands evaluates each live hand, sorts
 * the hands and fills the position, card and index arrays. RankRunouts enumerates each five-card
 * completion of a 3- to 5-card board and hands every completion to RankRiverHands.
 */
#include "model/cards/RiverRanking.h"

#include "model/cards/HandRankTable.h"
#include "model/cards/HandTables.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kBoardCards = 5;

struct LiveHand {
    int strength;
    int combo;
    int liveIndex; // running number among the live hands in ComboIndex order

    // Ties in strength fall back to the combo index, which is unique, so the order is total and
    // does not depend on how std::sort handles equal keys.
    bool operator<(const LiveHand& other) const
    {
        return strength != other.strength ? strength < other.strength : combo < other.combo;
    }
};

} // namespace

// Ranked without the hand-rank table: a flop's runouts are about a thousand boards, which
// direct evaluation ranks in a blink, and a solver that ranks them need not hold the
// table's memory.
RiverRanking& RankRiverHands(RiverRanking& ranking, const int board[5])
{
    int seven[kBoardCards + 2];
    std::copy(board, board + kBoardCards, seven);
    BoardMask boardMask = 0;
    for (int i = 0; i < kBoardCards; ++i)
        boardMask |= CardBit(board[i]);

    std::array<LiveHand, kRiverLiveHandCount> hands;
    int live = 0;
    // With five distinct board cards, 47 cards remain, so C(47,2) = 1081 hands pass the mask test
    // and exactly fill hands.
    for (int n = 0; n < kComboCount; ++n) {
        if (ComboMasks[n] & boardMask)
            continue;
        seven[kBoardCards] = ComboCards[n][0];
        seven[kBoardCards + 1] = ComboCards[n][1];
        hands[size_t(live)] = {SevenCardStrength(seven), n, live};
        ++live;
    }
    std::sort(hands.begin(), hands.end());

    // Entries at positions 1081..kComboCount-1, and entries of hands that touch the board, are
    // never written below, so they stay -1.
    std::fill(std::begin(ranking.comboAtPosition), std::end(ranking.comboAtPosition), -1);
    std::fill(std::begin(ranking.positionOfCombo), std::end(ranking.positionOfCombo), -1);
    for (int position = 0; position < kRiverLiveHandCount; ++position) {
        const LiveHand& hand = hands[size_t(position)];
        ranking.strength[position] = hand.strength;
        ranking.cards[position][0] = ComboCards[hand.combo][0];
        ranking.cards[position][1] = ComboCards[hand.combo][1];
        ranking.positionOfLiveHand[hand.liveIndex] = position;
        ranking.comboAtPosition[position] = hand.combo;
        ranking.positionOfCombo[hand.combo] = position;
    }
    return ranking;
}

std::vector<RiverRanking> RankRunouts(BoardMask board)
{
    const std::vector<int> known = MaskToCards(board);
    std::vector<RiverRanking> rankings;
    // A board of fewer than three or more than five cards gives an empty list.
    if (known.size() < 3 || known.size() > size_t(kBoardCards))
        return rankings;

    int cards[kBoardCards];
    std::copy(known.begin(), known.end(), cards);
    auto rank = [&rankings, &cards]() {
        rankings.emplace_back();
        RankRiverHands(rankings.back(), cards);
    };
    auto offBoard = [board](int card) { return !(board & CardBit(card)); };

    // Example: a three-card board leaves 49 unseen cards and 49×48/2 = 1176 runouts. Each ranking
    // is 6976 words (27,904 bytes), about 33 MB for one flop, and the reserve keeps them from
    // being moved as the list grows.
    const int unseen = kCardCount - int(known.size());
    if (known.size() == 5) {
        rankings.reserve(1);
        rank();
    } else if (known.size() == 4) {
        rankings.reserve(size_t(unseen));
        for (cards[4] = 0; cards[4] < kCardCount; ++cards[4])
            if (offBoard(cards[4]))
                rank();
    } else {
        rankings.reserve(size_t(unseen * (unseen - 1) / 2));
        for (cards[3] = 0; cards[3] < kCardCount; ++cards[3]) {
            if (!offBoard(cards[3]))
                continue;
            // Starting the river above the turn visits each unordered turn and river pair once.
            for (cards[4] = cards[3] + 1; cards[4] < kCardCount; ++cards[4])
                if (offBoard(cards[4]))
                    rank();
        }
    }
    return rankings;
}
