#pragma once

#include "model/cards/Cards.h"
#include "model/formats/ByteStream.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/SituationContext.h"

#include <QtGlobal>

// The solved results of a tree as engines, servers, downloads and situation files carry
// them. A block starts with an i32: a positive count of fixed records (the leading part of
// a NodeInfo each), or -1 for the typed form: a count, then records that each start with
// their StrategyRecordType. Ids are the pre-order ids of the tree buffer the results belong
// to, resolved through the context's nodeIdMap.

constexpr qint32 kTypedBlockTag = -1;
constexpr qsizetype kHandArrayBytes = qsizetype(kComboCount) * 4;
// A locked strategy marks each hand outside the actor's range by adding 2.0 to its value;
// values lie in 0..1, so anything above 1.5 is such a mark.
constexpr float kOutsideRangeMark = 2.0f;
constexpr float kOutsideRangeThreshold = 1.5f;
// The Nash levels in the order of the nashTable's columns.
constexpr qint32 kNashLevels[kNashLevelCount] = {10, 4, 3, 2, 1};

// Both readers file a block's records into the nodes that nodeIdMap names and set the
// nashTable. They take the whole block and its length; a block that is damaged anywhere
// (a count that does not fit, a record cut short, bytes left over after the last record)
// is refused with false and changes nothing. Records naming an id outside nodeIdMap are
// skipped. `suitmaps` null reads the block as stored; otherwise it must be a permutation
// of the four suits, and every board and per-hand array is moved from suit s to
// suitmaps[s]. In pay modes 0 and 2 the EVs that engines report relative to the start pot
// get half the start pot added back.

// Engines report EVs relative to the start pot; when the pot pays chips (pay modes 0 and 2)
// the readers add this, half of it, back. Zero under ICM, where the values are absolute equities.
double StartPotShift(const SituationContext& context);

// A player's value at a node (one of its node values) as every display and export shows it,
// the one place that turns stored node values into shown ones. Chips (pay modes 0 and 2):
// what the pot pays the player back less what he put in on the street, so that the three
// players' values add up to the start pot less the rake; node values are stored as engines
// send them, less half the start pot, and get it back here. ICM: the change of the seat's
// equity against its equity before the hand (icmSeatEquity); Player3 has no seat and so no
// value: not a number.
float PlayerNodeValue(const SituationContext& context, const float (&icmSeatEquity)[2], int player,
                      float nodeValue);

// Reads a block of either form.
bool ReadStrategiesFromBuffer(SituationContext& context, const char* buff, qsizetype len, const int* suitmaps);
// Reads the typed form from its count on, that is without the leading -1.
bool ReadNewStrategiesFromBuffer(SituationContext& context, const char* buff, qsizetype len, const int* suitmaps);

// ---- The typed form's records, shared by the main window's and the preflop module's blocks ----

// Where the dialects of the typed form differ. The main one has records of their own for
// restore rows, restore flags and download references and writes every node's record as a
// strategy record; the preflop ones take every type but the Nash level's as a node's record
// and write the entry's own record type. Their Nash blocks carry that many node values and
// as many Nash distances (what a block does not carry reads as not a number); the main one
// follows the EV with the hand weights. A block opens with its dialect's tag.
struct TypedRecordForm {
    qint32 tag;
    bool restoreRecords;
    int nashValues;
    bool handWeights;
};
constexpr TypedRecordForm kMainRecordForm = {kTypedBlockTag, true, 3, true};
// The preflop block as it is written: every player's Nash EV and distance.
constexpr TypedRecordForm kPreflopRecordForm = {-2, false, 3, false};
// The preflop block as earlier files and downloads hold it, tagged as the main form: its
// Nash blocks carry Player1's and Player2's figures only.
constexpr TypedRecordForm kTwoPlayerNashPreflopForm = {kTypedBlockTag, false, 2, false};
constexpr qsizetype kSmallestTypedRecordBytes = 20;   // the Nash-level record

// One record as parsed: numbers copied, per-hand arrays as views of the block's bytes (null
// when the record has none).
struct TypedRecord {
    qint32 type = kStrategyRecord;
    qint32 id = 0;
    BoardMask boardMask = 0;
    // Restore row and flag: the two restore values; download reference: the situation id
    // and the server's node id; Nash level: the level and the board card count.
    qint32 words[2] = {};
    float nashHalves[2] = {};           // Nash level: the distance is their mean
    const char* row = nullptr;          // restore row
    // A node's record: flags in block order, the Nash block and the arrays present.
    quint8 hasStrategy = 0;
    quint8 hasEV = 0;
    quint8 hasOpponentEV = 0;
    quint8 spareFlag = 0;
    quint8 hasNashBlock = 0;
    quint8 hasNashValue = 0;
    quint8 locked = 0;
    float nodeValues[3] = {};
    float nashDistances[3] = {};
    const char* strategy = nullptr;
    const char* EV = nullptr;
    const char* handWeights = nullptr;
    const char* opponentEV = nullptr;
};

bool ParseTypedRecord(ByteReader& in, TypedRecord& record, const TypedRecordForm& form);

// Calls visit for each record of a typed block without its leading -1; false when the
// records do not fill the block exactly, in which case visit may have seen some of them.
template <typename Visit>
bool ForEachTypedRecord(const char* buff, qsizetype len, const TypedRecordForm& form, Visit&& visit)
{
    ByteReader in(buff, len);
    qint32 count = 0;
    if (!in.getI32(count) || count < 0 || count > in.remaining() / kSmallestTypedRecordBytes)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        TypedRecord record;
        if (!ParseTypedRecord(in, record, form))
            return false;
        visit(record);
    }
    return in.atEnd();
}

// A node's result from its record, hands as stored: flags and Nash block; the strategy
// (a locked one's marked hands unmarked, its range kept as the hand mask) as strategy and
// base strategy; the EV as EV and base EV; hand weights and opponent EV when carried. Base
// and opponent arrays the record does not carry are not-a-number. Id and board mask are the
// record's.
NodeInfo StrategyEntryOf(const TypedRecord& record);
