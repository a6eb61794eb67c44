#pragma once

#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"
#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"

// A street is solved with the ranges as they stand when it starts, so its tree hangs
// below a chain of stubs for the previous street: each player "plays" into the street
// with his range or folds with the complement.

// Builds the chain for `street` (0 flop, 1 turn, 2 river) from the ranges p[0..2] and
// makes its three "Play" nodes the street's range stubs in `context`. *start receives the
// chain's top node, which owns the rest; *end the node the street's tree hangs below.
void GenStreet(TreeContext& context, int street, const float p[][kComboCount], GameNode** start, GameNode** end);

// The two-player preflop chain; returns "Player2 Preflop Play". Its top node owns it.
GameNode* GenPreflop();

// A locked strategy record with one value for every hand not blocked by the board.
NodeInfo GenStrategy(float prob, BoardMask nBoardMask);
// A locked strategy record with a value per hand; hands blocked by the board get 0.
NodeInfo GenStrategy(const float* prob, BoardMask nBoardMask);
