#pragma once

#include "model/cards/Cards.h"

#include <map>
#include <utility>

class GameNode;

// What the runout table reads of one node's result on one board: the values of Player1 and
// Player2 and the node's shown figure (for an action, its overall frequency in percent).
struct RunoutFigures {
    float nodeValues[2] = {};
    float shownNashDistance = 0.0f;
};

// Figures gathered over the stored flops, by (flop, node). The nodes serve as keys only and
// are never followed; whoever frees the tree empties the map, so that a node allocated later
// at a freed one's address cannot meet its old figures.
using FlopRunoutFigures = std::map<std::pair<BoardMask, const GameNode*>, RunoutFigures>;
