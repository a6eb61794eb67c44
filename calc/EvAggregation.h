#pragma once

#include "model/cards/Cards.h"
#include "model/formats/SituationContext.h"
#include "model/tree/GameNode.h"

#include <atomic>
#include <functional>
#include <map>

// What one solved flop gives the EV aggregation: per player, the EV and the weight of each
// hand at the root, and the player's EV over the range.
struct EvAggregationRecord {
    float EV[kPlayerCount][kComboCount] = {};
    float handWeights[kPlayerCount][kComboCount] = {};
    float playerEV[kPlayerCount] = {};
};

// Stored flop's mask -> its record, in mask order.
using FlopEvMap = std::map<BoardMask, EvAggregationRecord>;

// The players' ranges as they enter the street, per hand.
using PlayerRanges = float[kPlayerCount][kComboCount];

// The key under which a solved root keeps `player`'s EV and hand weights: no card, only the
// player's bit above the cards.
constexpr BoardMask PlayerEvKey(int player) { return BoardMask(1) << (60 + player); }

// sum(w * e * r) / sum(w * r) over the hands: each product in single precision, the sums in
// double. A player without weight or range gets 0 / 0, which is not a number.
float WeightedPlayerEv(const float* weights, const float* ev, const float* range);

// The record of the results the root holds now. False, with the record untouched, when the
// root has no EV entry for any player; a player without one keeps zeros (and so an EV that is
// not a number).
bool CollectEvRecord(GameNode* root, const PlayerRanges& ranges, EvAggregationRecord& record);

// Walks the stored flops of `context` (its pathFlops, in mask order): for each, the root's
// results are cleared, the flop's file is read into the tree (numbered from root) and its
// record enters `records`. A flop whose file gives no root entry enters nothing. `progress`
// hears 100 * k / (N - 1) after the k-th of N > 1 flops (from 0). The walk ends after the
// current flop once `stop` is raised; what was gathered stays. The walk works on a tree
// emptied of its results and gives them back at the end, so the tree (its results, restore
// data, download references and the root's board mask) is left as it was.
void AggregateFlopEvs(SituationContext& context, GameNode* root, const PlayerRanges& ranges,
                      const std::atomic<bool>& stop, const std::function<void(int)>& progress, FlopEvMap& records);
