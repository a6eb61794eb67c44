#pragma once

#include "model/cards/Cards.h"
#include "model/tree/GameNode.h"

#include <QString>

#include <map>
#include <vector>

// A node's entry for a board is the first entry, in ascending key order, whose key is a
// subset of the board: a flop key serves every turn and river board that contains it.
// Both return the map's end when no key fits.
std::map<BoardMask, NodeInfo>::iterator FindStrategy(GameNode* cNode, BoardMask cBoardMask);
std::map<BoardMask, std::vector<RestoreInfo>>::iterator FindRestore(GameNode* cNode, BoardMask cBoardMask);

// Fills strategy[1326] with the share of each of player's hands that reaches cNode: the
// product of player's strategies on the path above cNode (cNode's own is not included).
// Hands blocked by such an ancestor's board get 0.
void GetParentStrategy(GameNode* cNode, int player, float* strategy);

// The first five cards of a mask, lowest first, as "2h Kd Ah".
QString BoardToString(BoardMask board);
