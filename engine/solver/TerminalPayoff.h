#pragma once

#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

#include <array>
#include <vector>

// One layer of a pot: chips that the eligible players (bit i = player i) compete for.
// A layer with a single eligible player is paid to him whatever the cards.
struct PotLayer {
    double amount = 0.0;
    int eligible = 0;
};

// Splits the pot of a terminal into layers by commitment: the main pot first, then the
// side pots, then the uncalled chips of the largest commitment, which go back to their
// owner. Folded players' chips are dead money in the layers up to their commitment. The
// rake, min(cap, contested pot x percent / 100), is taken from the main pot first.
std::vector<PotLayer> SplitPot(const float committed[kPlayerCount], int activeMask, float startPot,
                               float rakePercent, float rakeCap);

// What a terminal pays one player in the hand, as weights on masses that the terminal
// evaluator computes per hand h of that player. Opponent slot o is the o-th other player in
// the hand by player number. With M(X, Y) the reach of opponent holdings that share no
// card with h or each other, the first opponent's hands restricted to X and the second's to
// Y, the value of h is
//   alpha M(all, all)
//   + below[0] M(weaker, all) + notAbove[0] M(weaker or equal, all)   (slot 0 against h)
//   + below[1] M(all, weaker) + notAbove[1] M(all, weaker or equal)   (slot 1 against h)
//   + threeWay * (share of h in a pot contested by all three players).
struct TerminalPayoff {
    double alpha = 0.0;
    double below[2] = {};
    double notAbove[2] = {};
    double threeWay = 0.0;
};
using TerminalPayoffs = std::array<TerminalPayoff, kPlayerCount>;

// The other players in the hand, by player number.
std::vector<int> OpponentsInHand(int player, int inHandMask);

// Chips: what the pot pays back minus what the player committed.
TerminalPayoffs ChipPayoffs(const std::vector<PotLayer>& layers, const float committed[kPlayerCount],
                            int inHandMask);

// ICM with Player1 and Player2 in the hand: each player's equity at his seat once both
// seats' stacks have changed by the chips won or lost.
TerminalPayoffs IcmPayoffs(const std::vector<PotLayer>& layers, const float committed[kPlayerCount],
                           int inHandMask, const ICMConfig& config);
