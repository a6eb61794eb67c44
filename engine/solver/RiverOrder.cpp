/*
 * Lists the river hands that some player's PlayerHands holds, weakest first. It ranks every live
 * two-card hand on the board and keeps those with a number in at least one player's list.
 */
#include "engine/solver/RiverOrder.h"

#include "model/cards/RiverRanking.h"

#include <memory>

RiverOrder::RiverOrder(const std::array<const PlayerHands*, kPlayerCount>& players, BoardMask board)
{
    const std::vector<int> cards = MaskToCards(board);
    auto ranking = std::make_unique<RiverRanking>();
    RankRiverHands(*ranking, cards.data());
    for (int position = 0; position < kRiverLiveHandCount; ++position) {
        const int combo = ranking->comboAtPosition[position];
        RiverHand entry{ranking->strength[position], {-1, -1, -1}, quint8(ranking->cards[position][0]),
                        quint8(ranking->cards[position][1])};
        bool held = false;
        for (int p = 0; p < kPlayerCount; ++p) {
            if (players[size_t(p)]) {
                entry.hand[p] = qint16(players[size_t(p)]->HandOfCombo(combo));
                held = held || entry.hand[p] >= 0;
            }
        }
        // A hand that no player holds is dropped. A null player's slot stays -1.
        if (held)
            hands_.push_back(entry);
    }
}
