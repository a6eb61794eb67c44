#pragma once

#include "engine/solver/PlayerHands.h"
#include "model/tree/GameNode.h"

#include <QtGlobal>

#include <array>
#include <vector>

// One hand that some player in the hand can hold on a five-card board.
struct RiverHand {
    qint32 strength;               // larger is stronger; equal strengths tie
    qint16 hand[kPlayerCount];     // the hand's number in each player's list, -1 when not his
    quint8 low;                    // its two cards
    quint8 high;
};

// The hands of every player in the hand on one river board, weakest first, ranked with
// the shared hand-rank table. Runs of equal strength are the tie groups the showdown
// sweeps work through.
class RiverOrder {
public:
    // `players[i]` is null for a player out of the hand.
    RiverOrder(const std::array<const PlayerHands*, kPlayerCount>& players, BoardMask board);

    const std::vector<RiverHand>& Hands() const { return hands_; }

private:
    std::vector<RiverHand> hands_;
};
