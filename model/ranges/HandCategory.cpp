#include "model/ranges/HandCategory.h"

#include "model/cards/HandTables.h"

#include <QtAlgorithms>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kNoClass = -1;
constexpr int kAce = 12;
constexpr int kKing = 11;
constexpr int kRiverCards = 5;
constexpr int kWindowCount = 10;
constexpr int kFullWindow = 0x1F;

// The check boxes' own texts, misspellings included.
const char* const kCaptions[kHandCategoryCount] = {
    "str. flash", "quads",      "flush",     "full house", "staight",   "set",
    "trips",      "two pair",   "overpair",  "top pair",   "under pair", "2-th pair",
    "3-th pair",  "weak pair",  "A-hight",   "K-hight",    "nothing",    "combo draw",
    "flush draw", "OESD",       "gutshot",   "no draw",
};

int PopCount(int bits) { return int(qPopulationCount(quint32(bits))); }

// Rank slots of a rank mask: slot 0 is the ace played low, slot rank + 1 every rank, so an
// ace fills slot 0 and slot 13. A window is five consecutive slots starting at 0..9.
int SlotsOfRanks(int ranks) { return ranks << 1 | ranks >> kAce; }

bool HasFullWindow(int slots)
{
    for (int start = 0; start < kWindowCount; ++start)
        if ((slots >> start & kFullWindow) == kFullWindow)
            return true;
    return false;
}

enum class StraightDraw { None, Gutshot, OpenEnded };

// Windows with four of five slots held: one empty slot shared by all is a gutshot, two
// different empty slots (a double gutshot too) are open-ended.
StraightDraw FindStraightDraw(int slots)
{
    int emptySlot = -1;
    for (int start = 0; start < kWindowCount; ++start) {
        const int held = slots >> start & kFullWindow;
        if (PopCount(held) != 4)
            continue;
        const int slot = start + int(qCountTrailingZeroBits(quint32(~held & kFullWindow)));
        if (emptySlot >= 0 && slot != emptySlot)
            return StraightDraw::OpenEnded;
        emptySlot = slot;
    }
    return emptySlot < 0 ? StraightDraw::None : StraightDraw::Gutshot;
}

int DrawClassOf(StraightDraw straightDraw, bool fourToFlush)
{
    if (straightDraw == StraightDraw::None)
        return fourToFlush ? DrawClass(HandCategory::FlushDraw) : kNoClass;
    if (fourToFlush)
        return DrawClass(HandCategory::ComboDraw);
    return DrawClass(straightDraw == StraightDraw::Gutshot ? HandCategory::Gutshot
                                                             : HandCategory::OpenEnded);
}

// Straight flushes, flushes, straights and the draws of board plus hand, given the ranks
// held in each suit. Leaves a class at kNoClass when these cards do not decide it.
void ClassifyRuns(const int suitRanks[kSuitCount], bool river, int& made, int& draw)
{
    int flushRanks = 0;
    bool fourInOneSuit = false;
    int allRanks = 0;
    for (int suit = 0; suit < kSuitCount; ++suit) {
        const int held = PopCount(suitRanks[suit]);
        if (held >= 5)
            flushRanks = suitRanks[suit];
        fourInOneSuit = fourInOneSuit || held == 4;
        allRanks |= suitRanks[suit];
    }
    const bool straight = HasFullWindow(SlotsOfRanks(allRanks));
    if (flushRanks && HasFullWindow(SlotsOfRanks(flushRanks)))
        made = MadeClass(HandCategory::StraightFlush);
    else if (flushRanks)
        made = MadeClass(HandCategory::Flush);
    else if (straight)
        made = MadeClass(HandCategory::Straight);

    if (river || flushRanks)
        return;
    draw = DrawClassOf(straight ? StraightDraw::None : FindStraightDraw(SlotsOfRanks(allRanks)),
                       fourInOneSuit);
}

// The board's ranks grouped by how often they appear; each list ascending.
struct BoardRanks {
    int counts[kRankCount] = {};
    std::vector<int> trips;
    std::vector<int> pairs;
    std::vector<int> singles;
    int highestFirst[kRiverCards] = {-1, -1, -1, -1, -1}; // pair and single ranks together

    bool isPairRank(int rank) const { return counts[rank] == 2; }
    bool isSingleRank(int rank) const { return counts[rank] == 1; }
};

BoardRanks GroupBoardRanks(const int* board, int count)
{
    BoardRanks ranks;
    for (int i = 0; i < count; ++i)
        ++ranks.counts[CardRank(board[i])];
    int ordered = 0;
    for (int rank = kAce; rank >= 0; --rank) {
        if (ranks.counts[rank] == 1 || ranks.counts[rank] == 2)
            ranks.highestFirst[ordered++] = rank;
    }
    for (int rank = 0; rank < kRankCount; ++rank) {
        if (ranks.counts[rank] == 3)
            ranks.trips.push_back(rank);
        else if (ranks.counts[rank] == 2)
            ranks.pairs.push_back(rank);
        else if (ranks.counts[rank] == 1)
            ranks.singles.push_back(rank);
    }
    return ranks;
}

// With trips of rank `trips` on the board, a hand that holds the fourth card, a pocket pair
// or a card of any other board rank fills up.
int ClassOnBoardTrips(const BoardRanks& board, int trips, int a, int b)
{
    if (a == trips || b == trips)
        return MadeClass(HandCategory::Quads);
    if (a == b)
        return MadeClass(board.isPairRank(a) ? HandCategory::Quads : HandCategory::FullHouse);
    if (board.counts[a] > 0 || board.counts[b] > 0)
        return MadeClass(HandCategory::FullHouse);
    return kNoClass;
}

int ClassOnBoardPair(const BoardRanks& board, int pair, int a, int b)
{
    const int matching = (a == pair) + (b == pair);
    if (matching == 2)
        return MadeClass(HandCategory::Quads);
    if (matching == 0)
        return kNoClass;
    const int other = a == pair ? b : a;
    const bool fillsUp = board.pairs.size() >= 2 || board.isSingleRank(other);
    return MadeClass(fillsUp ? HandCategory::FullHouse : HandCategory::Trips);
}

int ClassOnBoardSingle(const BoardRanks& board, int single, int a, int b)
{
    if (a == single && b == single)
        return MadeClass(board.pairs.empty() ? HandCategory::Set : HandCategory::FullHouse);
    const int other = a == single ? b : (b == single ? a : -1);
    if (other > single && board.isSingleRank(other))
        return MadeClass(HandCategory::TwoPair);
    return kNoClass;
}

// One pass over ranks `from` down to `to`: a pocket pair of a rank in that span, or a card
// of one of `cardRanks` met in it, sets the class.
int PairPass(int from, int to, int a, int b, HandCategory pocketPair,
             std::initializer_list<int> cardRanks, HandCategory pairedCard)
{
    for (int rank = from; rank >= std::max(to, 0); --rank) {
        if (a == rank && b == rank)
            return MadeClass(pocketPair);
        for (int cardRank : cardRanks)
            if (cardRank == rank && (a == rank || b == rank))
                return MadeClass(pairedCard);
    }
    return kNoClass;
}

// One pair, placed against the board's pair and single ranks R1 > R2 > ... (-1 where none).
int ClassOfOnePair(const BoardRanks& board, int a, int b)
{
    const int* r = board.highestFirst;
    int made = PairPass(kAce, r[0], a, b, HandCategory::OverPair, {r[0]}, HandCategory::TopPair);
    if (made == kNoClass)
        made = PairPass(r[0] - 1, r[1], a, b, HandCategory::UnderPair, {r[1]}, HandCategory::SecondPair);
    if (made == kNoClass)
        made = PairPass(r[1] - 1, r[2], a, b, HandCategory::ThirdPair, {r[2]}, HandCategory::ThirdPair);
    if (made == kNoClass && r[2] >= 0)
        made = PairPass(r[2] - 1, 0, a, b, HandCategory::WeakPair, {r[3], r[4]}, HandCategory::WeakPair);
    return made;
}

// The made class of a hand with cards of ranks a and b that holds no flush or straight:
// paired with the board from the most board cards down, then one pair, then high cards.
int ClassByRanks(const BoardRanks& board, int a, int b)
{
    for (int trips : board.trips)
        if (const int made = ClassOnBoardTrips(board, trips, a, b); made != kNoClass)
            return made;
    for (int pair : board.pairs)
        if (const int made = ClassOnBoardPair(board, pair, a, b); made != kNoClass)
            return made;
    for (int single : board.singles)
        if (const int made = ClassOnBoardSingle(board, single, a, b); made != kNoClass)
            return made;
    if (const int made = ClassOfOnePair(board, a, b); made != kNoClass)
        return made;
    if (a == kAce || b == kAce)
        return MadeClass(HandCategory::AceHigh);
    if (a == kKing || b == kKing)
        return MadeClass(HandCategory::KingHigh);
    return MadeClass(HandCategory::Nothing);
}

} // namespace

QString HandCategoryCaption(HandCategory category)
{
    return QString::fromLatin1(kCaptions[int(category)]);
}

// Flushes and straights are decided first, which never hides a full house or quads: five
// cards of one suit have five different ranks, and filling them up takes eight cards.
void ClassifyHands(const int* board, int count, int made[kComboCount], int draw[kComboCount])
{
    std::fill_n(made, kComboCount, kNoClass);
    std::fill_n(draw, kComboCount, kNoClass);

    BoardMask boardMask = 0;
    int boardSuitRanks[kSuitCount] = {};
    for (int i = 0; i < count; ++i) {
        boardMask |= CardBit(board[i]);
        boardSuitRanks[CardSuit(board[i])] |= 1 << CardRank(board[i]);
    }
    const BoardRanks boardRanks = GroupBoardRanks(board, count);

    for (int n = 0; n < kComboCount; ++n) {
        if (ComboMasks[n] & boardMask)
            continue;
        int suitRanks[kSuitCount];
        std::copy_n(boardSuitRanks, kSuitCount, suitRanks);
        for (int card : ComboCards[n])
            suitRanks[CardSuit(card)] |= 1 << CardRank(card);
        ClassifyRuns(suitRanks, count >= kRiverCards, made[n], draw[n]);
        if (made[n] == kNoClass)
            made[n] = ClassByRanks(boardRanks, CardRank(ComboCards[n][0]), CardRank(ComboCards[n][1]));
        if (draw[n] == kNoClass)
            draw[n] = DrawClass(HandCategory::NoDraw);
    }
}
