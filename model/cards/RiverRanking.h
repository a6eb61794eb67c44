#pragma once

#include "model/cards/Cards.h"

#include <QtGlobal>

#include <vector>

constexpr int kRiverLiveHandCount = 1081; // two-card hands that miss a five-card board

// The hands live on one five-card board ordered by seven-card strength, weakest first.
// Five consecutive arrays of 32-bit values, 6976 in all.
struct RiverRanking {
    qint32 strength[kRiverLiveHandCount];           // strength at each sorted position
    qint32 cards[kRiverLiveHandCount][2];           // lower and higher card at each position
    qint32 positionOfLiveHand[kRiverLiveHandCount]; // n-th live hand by ComboIndex -> position
    qint32 comboAtPosition[kComboCount];            // position -> ComboIndex; -1 past the live hands
    qint32 positionOfCombo[kComboCount];            // ComboIndex -> position; -1 for hands on the board
};
static_assert(sizeof(RiverRanking) == 6976 * sizeof(qint32), "five packed arrays");

// Ranks the hands live on `board`: equal strengths keep ascending ComboIndex order.
// Reads the hand tables, so InitHandTables must have run.
RiverRanking& RankRiverHands(RiverRanking& ranking, const int board[5]);

// One ranking per five-card completion of a board of 3, 4 or 5 cards: the board's cards
// from the lowest up, then turn and river in ascending card order (for three cards, every
// turn k below every river l, by k then l). Any other card count gives no ranking.
std::vector<RiverRanking> RankRunouts(BoardMask board);
