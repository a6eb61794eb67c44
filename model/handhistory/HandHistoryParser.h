#pragma once

#include <QString>

#include <vector>

// Reads a tournament hand history, as a poker client writes it, up to the flop: the chips of
// every seated player when the flop is dealt, the two players still in the hand and the pot.
//
// stacks receives one entry per seat line (folded players included), ordered from the first
// player to act preflop down to the big blind. seats[0] and seats[1] receive the positions in
// stacks of the two players who see the flop, the earlier one to act preflop first: that one
// becomes Player1. pot receives every chip put in before the flop.
//
// Amounts follow the hand history: "calls X", "bets X" and the blinds add X; "raises X to Y"
// brings the player's preflop bet to Y, the blinds he posted counted once; antes are dead
// money outside the bet; "Uncalled bet (X) returned to N" gives X back.
//
// Returns false, leaving stacks, seats and pot as they were, when there is no flop marker,
// fewer than two seat lines, two seat lines with one name, an action by a name that has no
// seat line, amounts that cannot be (a raise below the bet already made, a player paying more
// than his chips), or when the flop is not seen by exactly two players of whom at most one
// is all-in.
bool parse_flop_information(const QString& text, std::vector<float>& stacks, int* seats, float& pot);
