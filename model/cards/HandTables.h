#pragma once

#include "model/cards/Cards.h"

#include <QMap>
#include <QString>

constexpr int kCanonicalFlopCount = 1755;
constexpr int kSuitPermutationCount = 24;

// Process-wide hand tables: zero until InitHandTables fills them, constant afterwards.
extern int ComboCards[kComboCount][2];           // lower and higher card of each two-card hand
extern BoardMask ComboMasks[kComboCount];        // the two cards of each hand as a mask
extern int ComboIndexOfCards[kCardCount][kCardCount]; // hand index of two cards, both orders
extern QMap<BoardMask, int> FlopIndexMap;        // any flop's mask -> its canonical row

// One flop of every class of flops equal up to a renaming of suits, in a fixed order
// that other parts of the system rely on as the flop index.
extern const int (&CanonicalFlops)[kCanonicalFlopCount][3];
// The 24 suit permutations in lexicographic order; permutation p maps suit s to p[s].
extern const int SuitPermutations[kSuitPermutationCount][4];

void InitHandTables();

// The mask of a canonical flop: the key every flop of its class is counted under.
BoardMask CanonicalFlopMask(int flopIndex);

// Short class label of a canonical flop ("AK2", "AKs2", "AK2s").
QString FlopToText(int flopIndex);
