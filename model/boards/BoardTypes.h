#pragma once

#include "model/cards/Cards.h"

#include <QString>

#include <set>
#include <vector>

class QRandomGenerator;

// A board as its cards (CardIndex values), in the order they are shown.
using Board = std::vector<int>;

// The pattern of a flop's ranks and suits; -1 for anything that is none of them.
enum BoardType {
    NoBoardType = -1,
    TripsBoard = 0,         // "XXX"
    PairedRainbowBoard,     // "XXY (3-suits)"
    PairedTwoSuitBoard,     // "XXY (2-suits)": the single card shares a suit with the pair
    RainbowBoard,           // "XYZ (3-suits)"
    TwoSuitBoard,           // "XYZ (2-suits)"
    MonotoneBoard,          // "XYZ (1-suit)"
};
constexpr int kBoardTypeCount = 6;
// The 22,100 flops of a deck, which the classes of all types divide between them.
constexpr int kFlopCount = 22100;

// The name the windows show for a board type ("XXX", "XXY (3-suits)", ...).
QString BoardTypeText(int type);
// How many concrete flops one class of the type stands for (4, 12, 12, 24, 12, 4).
int FlopsPerClass(int type);

// How many rank lists Generate reads for the type: 1 for trips, 2 for a pair and a card,
// 3 for three ranks, 0 for anything else.
int RankListsNeeded(int type);

// Counts the distinct ranks and suits only, so it also answers for boards of other sizes.
int GetType(const Board& board);
// Display order: the most frequent suit first, the higher suit number first among suits of
// equal count, the higher rank first within a suit.
Board SortBoard(Board board);
// The flops of the listed types built from three rank lists (ranks 0..12, others ignored),
// in the order built and with no two sharing a mask. For types 1 and 2 ranks[0] gives the
// pair and ranks[1] the single card; for type 4 ranks[0] and ranks[1] give the suited cards.
std::vector<Board> Generate(const std::vector<int>& types, const std::vector<int> (&ranks)[3]);
// The representative of every class (the canonical flops in their order), in display order.
std::vector<Board> GenerateAll();
// One rank per rank list from which Generate builds the flop's class again, so a dialog can
// offer the flop for editing: a paired flop gives its pair's rank, then its single rank; a
// two-suited flop its two suited ranks, then the other; any other flop its distinct ranks in
// card order. Empty for a board that is no flop of a known type.
std::vector<int> GenerationRanks(const Board& board);
// Appends `board` unless its mask is listed already.
void AddBoard(std::vector<Board>& boards, const Board& board, std::set<BoardMask>& listed);
// The representative of the board's class in display order; empty when the board is no flop
// (not three distinct cards of the deck). Needs the hand tables.
Board CanonicalBoard(const Board& board);
// The canonical-flop index of every concrete flop, each class as often as it has flops, in a
// uniformly shuffled order.
std::vector<int> ShuffledFlopPool(QRandomGenerator& random);
