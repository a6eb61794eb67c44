#pragma once

#include "model/cards/Cards.h"

#include <QString>

#include <vector>

// One flop class of a subset list with its relative frequency. The mask is that of the
// class's canonical flop.
struct FlopWeight {
    BoardMask mask = 0;
    float weight = 1.0f;
};

// Flop classes in the order they first occur in their source, no class twice.
using FlopWeightList = std::vector<FlopWeight>;

// The classes named by flop-subset text: one flop per line as three cards ("AhKd7c"), then
// optionally ":" and a weight (1 without one; 0 when it is no number or negative), then
// optionally ":" and anything. Spaces and CR are dropped first; lines that name no flop or
// carry a weight that is not a finite number are skipped, and counted in `skippedLines`
// when it is given (blank lines are not counted). Needs the hand tables.
FlopWeightList ParseFlops(const QString& text, int* skippedLines = nullptr);
// The classes of a flop-subset file (UTF-8 up to the first NUL byte); a file that is
// missing, unreadable or too large to be a subset list gives an empty list.
FlopWeightList ReadFlops(const QString& fileName);
