#pragma once

#include "model/cards/Cards.h"
#include "model/cards/HandTables.h"

#include <vector>

// The combos of a grid cell (column * 13 + row, aces first; suited above the diagonal) not
// blocked by `board`, each once. Needs the hand tables.
inline std::vector<int> CellCombos(int cell, BoardMask board = 0)
{
    const int firstRank = 12 - cell / 13;
    const int secondRank = 12 - cell % 13;
    std::vector<int> combos;
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v) {
            const bool wanted = firstRank == secondRank ? u < v : (firstRank < secondRank ? u == v : u != v);
            const int first = MakeCard(firstRank, u);
            const int second = MakeCard(secondRank, v);
            if (wanted && !(board & (CardBit(first) | CardBit(second))))
                combos.push_back(ComboIndexOfCards[first][second]);
        }
    return combos;
}

// Cells of the grid by hand class.
constexpr int kAA = 0;
constexpr int kAKs = 13;
constexpr int kAKo = 1;
constexpr int kKK = 14;
constexpr int k72o = 7 * 13 + 12;   // column of the seven, row of the deuce
