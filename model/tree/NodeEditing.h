#pragma once

#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"

#include <QString>

#include <vector>

// Reshaping a generated tree by hand: new actions at a decision, grown with the three-player
// generator from the context's plans and stacks exactly as generation grows them, and a
// branch grown again below a node. Nothing here links a new action into the tree: the
// caller inserts it where it belongs (and gives it its view).

// The players still in at n, in acting order from `first` on.
std::vector<int> PlayersFrom(const GameNode* n, int first);
// The queue an action of n's player leaves: the other players still in, in acting order,
// then the player himself.
std::vector<int> PlayerQueue(const GameNode* n);
// The first of the players before n's player (counting back) still in; 0 when none is.
int PreviousActivePlayer(const GameNode* n);

// Whether n's player has the chips for a raise: more than twice what he has to call to match
// the last player before him still in.
bool CanRaise(const GameNode* n, const float (&playerStacks)[kPlayerCount]);

// Whether n is a bet or raise whose amount the bet dialog can change: a decision reached by
// chips that are no call.
bool IsAmountAction(const GameNode* n);

// The checks made on n's street on the way to n; calls of chips owed from before the street
// do not end the count.
int ChecksOnStreet(const GameNode* n);

// What the bet-amount dialog offers at decision n: raise-to amounts counted from the street's
// commitment level, from the smallest sensible raise up to the stack that can still be
// called (the player's own stack at most).
struct BetBounds {
    float minBet = 0.0f;
    float maxBet = 0.0f;
};
BetBounds BetDialogBounds(const TreeContext& context, const GameNode* n);
// "Player2 Bet " before any bet on the street, "Player2 Raise to " after one.
QString BetDialogTitle(const GameNode* n);

// The bet or raise of n's player to `raiseTo` (counted from the street's commitment level)
// with its subtree; null for 0, for an amount that adds no chips and for one that an
// action of n already bets.
GameNode* NewBetNode(const TreeContext& context, GameNode* n, double raiseTo);
// The check, call and fold of n's player with their subtrees.
GameNode* NewCheckNode(const TreeContext& context, GameNode* n);
GameNode* NewCallNode(const TreeContext& context, GameNode* n);
GameNode* NewFoldNode(const TreeContext& context, GameNode* n);
// Where a new bet goes among n's actions: before the first of the same kind that bets more.
int BetPosition(const GameNode* n, const GameNode* bet);
// Where a new fold goes: right behind the call, where generation puts it; first without a call.
int FoldPosition(const GameNode* n);

// Grows n's children again, as generation grew them there; n must have none. A fold
// terminal gets none.
void RegrowBranch(const TreeContext& context, GameNode* n);

// Locks or unlocks the entry for its board of x and of each sibling of x, each by its own
// state; siblings without an entry stay as they are.
void ToggleSiblingLocks(GameNode* x);
