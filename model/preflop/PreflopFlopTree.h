#pragma once

#include "model/preflop/PreflopTreeBuffer.h"
#include "model/tree/GameNode.h"

#include <QByteArray>
#include <QtGlobal>

// The flop tree of a preflop line, as a flop-tree file and the hand-over to the main window
// carry it. It is written as it stands in the preflop tree: the start pot and every player's
// commitment since the first preflop action unchanged, the stacks behind at the flop. So the
// pot is the start pot plus the commitments, what a player has to call is the highest
// commitment less his own, and a player all in for less than the others keeps his side pot.

// What a flop tree may inflate to when it is read back.
constexpr qsizetype kMaxPreflopFlopTreeSize = 2000000;

// The flop root below a line that closes the preflop street; null for any other node and for
// a line that has lost its flop tree.
GameNode* FlopTreeOf(const GameNode* closing);

// Whether a line has something left to play on the flop: at least two of the players still in
// the hand have chips behind (stacks and bets as the situation started). The preflop engine
// saves solved flops only for such lines, and "Merge Flops" looks for files only there.
bool HasFlopPlay(const GameNode* closing, const float (&stacks)[kPlayerCount], const float (&bets)[kPlayerCount]);

// The tree buffer of the flop tree below `closing` (FlopTreeOf must give one), with the plans
// the branch was grown with.
QByteArray FlopTreeBuffer(const PreflopSituationContext& context, const GameNode* closing);

enum class FlopTreeFit { Fits, OtherStacksOrPot, OtherRake };

// Whether a read flop tree can take the place of the one below `closing`: the same stacks
// behind, start pot, commitments and folds as the buffer of this branch would carry, and the
// same rake.
FlopTreeFit CheckFlopTreeFits(const PreflopSituationContext& context, const GameNode* closing,
                              const PreflopBufferContents& read);

// Puts `flopTree` below `closing` in place of its flop tree, which is freed.
void ReplaceFlopTree(GameNode* closing, GameNode* flopTree);
