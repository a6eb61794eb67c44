#pragma once

#include "model/cards/Cards.h"
#include "model/tree/GameNode.h"

// Editing one action of a decision by hand. Every edit works on the temporary records
// (GameNode::TempStrategy) of the action and its siblings, the other children of the same
// parent; whoever edits fills them beforehand and stores them back afterwards.

// Fills the temporary records of `node` and its siblings from their stored results, or, for
// an action without one, with an even share of every hand the board leaves; each is marked
// locked, since an edited strategy is kept by the next calculation. A node without a parent
// has no siblings and is left alone.
void FillTempStrategies(GameNode* node);

// Stores the temporary records of `node` and its siblings as their results.
void StoreTempStrategies(GameNode* node);

// Sets how often `node`'s action is taken with `hand` and moves the difference to the
// siblings so that, per hand, the siblings' frequencies keep summing to 1. A passive action
// (no chips) shares the rest evenly among the other actions. An aggressive action takes the
// difference from the first passive sibling, and once that is used up from the other
// aggressive siblings in proportion to their frequencies. `played` is clamped to 0..1 and a
// value that is not a number counts as 0. A hand blocked by the node's board stays 0 in every
// action, except on a range stub's decision, which keeps the whole range. Lock marks are left
// as they are.
void SetPlayedHand(GameNode* node, int hand, float played);

// SetPlayedHand for every hand in index order: how a range from outside (a file, the
// clipboard) becomes the frequencies of `node`'s action.
void SetPlayedHands(GameNode* node, const float weights[kComboCount]);

// A result's frequencies as range text; with `timesReach` each weighted by the share of the
// hand that reaches the node (its absolute weight).
QString StrategyText(const NodeInfo& entry, bool timesReach);

// Gives an entry without a hand mask the hands that reach its node (absolute weight above a
// hundredth of a percent); a mask it has stays.
void MarkReachedHands(NodeInfo& entry);

// Marks or clears `hand` as locked in the temporary record of `node` and of every sibling.
void SetLockHand(GameNode* node, int hand, bool lock);

// A weight from outside (a range file, the clipboard) as the editor takes it: within 0..1,
// and 0 when it is not a finite number.
float SanitizedWeight(float weight);

// The share of `range` that `weights` keep, over the hands the board `mask` leaves:
// sum(range * weights) / sum(range); 0 when nothing of the range is left.
double RangeShare(const float range[kComboCount], const float weights[kComboCount], BoardMask mask);

// The absolute weights (range times frequency) of `node`'s action after every hand's
// frequencies over `node` and its siblings are rounded to whole fifths that still sum to 1.
// Hands blocked by the board give 0. The temporary records stay as they are.
void RoundedAbsoluteWeights(GameNode* node, const float range[kComboCount], float out[kComboCount]);
