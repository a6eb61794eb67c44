/*
 * Classifies flops by rank and suit pattern, builds flops of chosen patterns from rank lists, and
 * maps flops to their canonical class. Generate hands each type to GeneratePaired or
 * GenerateUnpaired through a BoardCollector, which drops any board whose card mask was already
 * added, so output keeps first-built order with no repeats. GenerationRanks runs the other way,
 * giving rank lists that rebuild a flop's class. CanonicalBoard, GenerateAll and ShuffledFlopPool
 * read the hand tables' canonical flops, and SortBoard puts returned boards in display order.
 */
#include "model/boards/BoardTypes.h"

#include "model/cards/HandTables.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <tuple>

namespace {

// Suit numbers as in Cards.h (h d s c); generated boards use only these three suits.
enum Suit { kHearts = 0, kDiamonds = 1, kSpades = 2 };

constexpr const char* kBoardTypeTexts[kBoardTypeCount] = {
    "XXX", "XXY (3-suits)", "XXY (2-suits)", "XYZ (3-suits)", "XYZ (2-suits)", "XYZ (1-suit)",
};
// Indexed by BoardType; e.g. trips of one rank come in 4 suit choices, one per missing suit.
// ShuffledFlopPool repeats each class this many times.
constexpr int kFlopsPerClass[kBoardTypeCount] = {4, 12, 12, 24, 12, 4};

bool IsRank(int rank) { return rank >= 0 && rank < kRankCount; }

std::vector<int> ValidRanks(const std::vector<int>& ranks)
{
    std::vector<int> valid;
    // Drops ranks outside 0..12 so MakeCard never builds a card outside the deck.
    std::copy_if(ranks.begin(), ranks.end(), std::back_inserter(valid), IsRank);
    return valid;
}

// Collects the boards of one Generate call: a board is kept only when no earlier one has
// its mask.
class BoardCollector {
public:
    void add(const Board& board) { AddBoard(boards_, board, masks_); }
    std::vector<Board> take() { return std::move(boards_); }

private:
    std::vector<Board> boards_;
    std::set<BoardMask> masks_;
};

// A pair and a single card; `singleSuit` is the single card's suit.
void GeneratePaired(BoardCollector& out, const std::vector<int>& pairs,
                    const std::vector<int>& singles, int singleSuit)
{
    // The b != a check keeps the single from matching the pair, which would make trips; e.g. pairs
    // {12} and singles {12, 0} give only Ah Ad and a 2 of singleSuit.
    for (int a : pairs)
        for (int b : singles)
            if (b != a)
                out.add({MakeCard(a, kHearts), MakeCard(a, kDiamonds), MakeCard(b, singleSuit)});
}

// Three different ranks with the given suits. A rainbow flop's board depends on which rank
// list gave which rank, so a set of ranks is built only once per pass (the first order
// met); for the other patterns the mask check already drops the repeats.
void GenerateUnpaired(BoardCollector& out, const std::vector<int> (&ranks)[3],
                      const std::array<int, 3>& suits, bool oncePerRankSet)
{
    // Sorted rank triples already built in this call; consulted only when oncePerRankSet is set.
    std::set<std::array<int, 3>> rankSets;
    for (int a : ranks[0]) {
        for (int b : ranks[1]) {
            for (int c : ranks[2]) {
                // A repeated rank would pair the board, so these combinations belong to other
                // types.
                if (a == b || b == c || a == c)
                    continue;
                if (oncePerRankSet) {
                    std::array<int, 3> rankSet = {a, b, c};
                    std::sort(rankSet.begin(), rankSet.end());
                    // E.g. all three lists {0,1,2}: six orders reach here, but only (0,1,2) builds
                    // 2h 3d 4s; (1,0,2) would give 3h 2d 4s, another mask of the same class.
                    if (!rankSets.insert(rankSet).second)
                        continue;
                }
                out.add({MakeCard(a, suits[0]), MakeCard(b, suits[1]), MakeCard(c, suits[2])});
            }
        }
    }
}

} // namespace

QString BoardTypeText(int type)
{
    // Out-of-range types give an empty name instead of reading past the table.
    if (type < 0 || type >= kBoardTypeCount)
        return QString();
    return QLatin1String(kBoardTypeTexts[type]);
}

int FlopsPerClass(int type)
{
    if (type < 0 || type >= kBoardTypeCount)
        return 0;
    return kFlopsPerClass[type];
}

int RankListsNeeded(int type)
{
    switch (type) {
    case TripsBoard:
        return 1;
    case PairedRainbowBoard:
    case PairedTwoSuitBoard:
        return 2;
    case RainbowBoard:
    case TwoSuitBoard:
    case MonotoneBoard:
        return 3;
    default:
        return 0;
    }
}

int GetType(const Board& board)
{
    std::set<int> ranks;
    std::set<int> suits;
    for (int card : board) {
        ranks.insert(CardRank(card));
        suits.insert(CardSuit(card));
    }
    const size_t suitCount = suits.size();
    // E.g. Ah Ad Kh has 2 ranks and 2 suits, so PairedTwoSuitBoard; Ah Ad Ks with 3 suits is
    // PairedRainbowBoard.
    switch (ranks.size()) {
    case 1:
        return TripsBoard;
    case 2:
        if (suitCount == 3)
            return PairedRainbowBoard;
        return suitCount == 2 ? PairedTwoSuitBoard : NoBoardType;
    case 3:
        if (suitCount == 3)
            return RainbowBoard;
        if (suitCount == 2)
            return TwoSuitBoard;
        return suitCount == 1 ? MonotoneBoard : NoBoardType;
    default:
        return NoBoardType;
    }
}

Board SortBoard(Board board)
{
    std::array<int, kSuitCount> suitCounts = {};
    for (int card : board)
        ++suitCounts[CardSuit(card)];
    // Keys compare descending; e.g. Kd 7h 2h sorts to 7h 2h Kd, hearts first as the suit held
    // twice, then by rank.
    auto key = [&suitCounts](int card) {
        return std::make_tuple(suitCounts[CardSuit(card)], CardSuit(card), CardRank(card), card);
    };
    std::sort(board.begin(), board.end(), [&key](int x, int y) { return key(x) > key(y); });
    return board;
}

std::vector<Board> Generate(const std::vector<int>& types, const std::vector<int> (&ranks)[3])
{
    // Ranks outside 0..12 are filtered once here, before any type reads them.
    const std::vector<int> valid[3] = {ValidRanks(ranks[0]), ValidRanks(ranks[1]),
                                       ValidRanks(ranks[2])};
    BoardCollector out;
    // Types run in list order and share one collector, so a type listed twice adds nothing new.
    for (int type : types) {
        switch (type) {
        case TripsBoard:
            for (int a : valid[0])
                out.add({MakeCard(a, kHearts), MakeCard(a, kDiamonds), MakeCard(a, kSpades)});
            break;
        case PairedRainbowBoard:
            GeneratePaired(out, valid[0], valid[1], kSpades);
            break;
        case PairedTwoSuitBoard:
            GeneratePaired(out, valid[0], valid[1], kHearts);
            break;
        case RainbowBoard:
            GenerateUnpaired(out, valid, {kHearts, kDiamonds, kSpades}, true);
            break;
        case TwoSuitBoard:
            // The first two slots share hearts, so the card from ranks[2] is the lone diamond.
            GenerateUnpaired(out, valid, {kHearts, kHearts, kDiamonds}, false);
            break;
        case MonotoneBoard:
            GenerateUnpaired(out, valid, {kHearts, kHearts, kHearts}, false);
            break;
        default:
            break;
        }
    }
    return out.take();
}

std::vector<Board> GenerateAll()
{
    std::vector<Board> boards;
    // One board per canonical flop, in the table's order.
    boards.reserve(kCanonicalFlopCount);
    for (const auto& row : CanonicalFlops)
        boards.push_back(SortBoard({row[0], row[1], row[2]}));
    return boards;
}

std::vector<int> GenerationRanks(const Board& board)
{
    const int type = GetType(board);
    // The size is checked here because GetType accepts boards of any size.
    if (board.size() != size_t(kFlopCardCount) || type == NoBoardType)
        return {};
    std::vector<int> ranks;
    auto take = [&ranks](int rank) {
        if (std::find(ranks.begin(), ranks.end(), rank) == ranks.end())
            ranks.push_back(rank);
    };
    // The card that stands apart: the single rank of a paired flop, the odd suit of a
    // two-suited one. Its rank goes last, after the ranks of the other two.
    auto oddOneOut = [&board](auto feature) {
        for (size_t k = 0; k < board.size(); ++k) {
            const int others = int(std::count_if(board.begin(), board.end(),
                                                 [&](int card) { return feature(card) == feature(board[k]); }));
            // The count includes board[k] itself, so 1 means no other card shares the feature;
            // e.g. Kh Kd 7h by rank picks 7h, and the result is {11, 5}.
            if (others == 1)
                return int(k);
        }
        return -1;
    };
    int odd = -1;
    if (type == PairedRainbowBoard || type == PairedTwoSuitBoard)
        odd = oddOneOut(CardRank);
    else if (type == TwoSuitBoard)
        odd = oddOneOut(CardSuit);
    // take skips repeats, so a pair's rank enters the list once.
    for (size_t k = 0; k < board.size(); ++k)
        if (int(k) != odd)
            take(CardRank(board[k]));
    if (odd >= 0)
        take(CardRank(board[size_t(odd)]));
    return ranks;
}

void AddBoard(std::vector<Board>& boards, const Board& board, std::set<BoardMask>& listed)
{
    // set::insert reports whether the mask is new; only then is the board appended.
    if (listed.insert(CardsToMask(board)).second)
        boards.push_back(board);
}

Board CanonicalBoard(const Board& board)
{
    // Cards outside 0..51 are rejected before CardsToMask, which needs them in range.
    if (!std::all_of(board.begin(), board.end(), IsCard))
        return {};
    const auto row = FlopIndexMap.constFind(CardsToMask(board));
    // A mask with no canonical row gives an empty board.
    if (row == FlopIndexMap.constEnd())
        return {};
    const int* cards = CanonicalFlops[row.value()];
    return SortBoard({cards[0], cards[1], cards[2]});
}

std::vector<int> ShuffledFlopPool(QRandomGenerator& random)
{
    std::vector<int> pool;
    // Room for all 22,100 flops, the total the per-class copies add up to.
    pool.reserve(kFlopCount);
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop) {
        const int* cards = CanonicalFlops[flop];
        // Each class repeats once per concrete flop it stands for, so the shuffle below, drawing
        // each swap index from 0..i-1, makes every concrete flop equally likely at any position.
        const int copies = FlopsPerClass(GetType({cards[0], cards[1], cards[2]}));
        pool.insert(pool.end(), copies, flop);
    }
    // Fisher-Yates: every order of the pool is equally likely.
    for (size_t i = pool.size(); i > 1; --i)
        std::swap(pool[i - 1], pool[random.bounded(quint32(i))]);
    return pool;
}
