#pragma once

#include "model/formats/NodeInfo.h"
#include "model/tree/GameNode.h"

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <vector>

// The preflop results as situation files, the preflop engine and downloads carry them. The
// typed form: i32 -2, i32 count, then records that start with an i32 type. A type -1 record
// is 20 bytes of Nash level that preflop readers skip; any other is a node's result: type,
// id, board mask, seven flags, the three Nash EVs and the three Nash distances when it has a
// Nash block, then the strategy, EV and opponent EV its flags name (no hand weights). The
// typed form of earlier files opens with -1 and its Nash blocks hold the first two players'
// figures only: Player3's read as not a number. The old form is the main window's
// fixed-record form. Every result belongs to the node's own board (key 0); EVs are stored as
// solved, nothing is shifted.

// Appends the typed block of collected results: each entry's base strategy (hands outside a
// locked entry's range marked with 2.0 added) and its absolute EV.
void AppendPreflopStrategies(const std::vector<NodeInfo>& collected, QByteArray& block);

// The Nash distance the preflop window shows for a result: the mean of the players' distances
// that it knows (an earlier block knows the first two players' only).
double MeanNashDistance(const NodeInfo& result);
// What the cloud's preflop list keeps of a result, which it shows halved as every situation
// list does: twice the mean, so that the list and the window show one figure.
float PreflopNashEpsilon(const NodeInfo& result);

// Reads a block of either form into the nodes that nodeById names (records of other ids are
// skipped). A damaged block (a count that cannot fit, a record cut short, bytes left over)
// is refused with false and changes nothing.
bool ReadPreflopStrategies(const std::map<qint32, GameNode*>& nodeById, const char* buff, qsizetype len);
