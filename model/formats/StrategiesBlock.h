#pragma once

#include "model/cards/Cards.h"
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
