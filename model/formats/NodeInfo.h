#pragma once

#include "model/cards/Cards.h"

#include <QtGlobal>

#include <cstring>
#include <vector>

// The record types of the typed strategies block; a record waiting in the
// collected-strategies list carries the same values.
enum StrategyRecordType : qint32 {
    kNashLevelRecord = -1,
    kStrategyRecord = 0,
    kRestoreRowRecord = 1,
    kRestoreFlagRecord = 2,
    kDownloadReferenceRecord = 3,
};

// Transport records keep i32 words in some f32 fields (the Nash level and card count of a
// Nash-level record, the node id of an opponent-EV record, the restore values of a
// collected restore row): the bits travel, not a value.
inline qint32 WordOfFloat(float value)
{
    qint32 word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}
inline float FloatOfWord(qint32 word)
{
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The result of one node for one board, seen from the player who acted into the node.
// Arrays whose flag is 0 hold no meaning. The default copy and move do what the tree
// relies on: every array is copied, and a move takes the hand mask and leaves the
// source's mask empty.
struct NodeInfo {
    NodeInfo();

    qint32 id = 0;                      // pre-order id in the tree buffer; -1 / -2 in transport
    quint8 hasStrategy = 0;
    float strategy[kComboCount] = {};   // frequency of the action into the node, per hand
    quint8 hasEV = 0;
    float EV[kComboCount] = {};
    quint8 hasNashBlock = 0;
    float nodeValues[3] = {};
    float nashDistances[3] = {};
    quint8 hasNashValue = 0;
    quint8 locked = 0;                  // only locked entries travel in the tree buffer
    float absoluteWeights[kComboCount] = {};
    float shownNashDistance = 0.0f;
    float baseEV[kComboCount] = {};     // as received, before display rounding
    float baseStrategy[kComboCount] = {};
    float opponentEV[kComboCount] = {};
    float equity[kComboCount] = {};
    float handWeights[kComboCount];     // 1.0 for every hand until the solver supplies weights
    std::vector<bool> handMask;         // empty, or 1326 bits: set = hand in the actor's range
    quint8 hasOpponentEV = 0;
    quint8 spareFlag = 0;
    qint32 recordType = kStrategyRecord;
    BoardMask boardMask = 0;
};

// The one Nash distance every view shows for a result: the mean of Player1's and Player2's
// distances. The situation files carry it as their sum, the epsilon of the description and
// of the fixed-form records, so a file's table row can show it without its results.
inline float NashEpsilon(const NodeInfo& result) { return result.nashDistances[0] + result.nashDistances[1]; }
inline float NashDistanceOfEpsilon(float epsilon) { return epsilon * 0.5f; }
inline float ShownNashDistance(const NodeInfo& result) { return NashDistanceOfEpsilon(NashEpsilon(result)); }
