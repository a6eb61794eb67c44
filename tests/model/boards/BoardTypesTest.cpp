/*
 * Checks the flop classification against independent counts. Every three-card flop is grouped by a
 * brute-force suit-renaming key, and type, canonical form, display order, generation from rank
 * lists and the weighted flop pool are each compared with those groups or with hand-made cases.
 * InitHandTables runs once per suite, before any test. As the Generate cases show, type numbers
 * follow the block order trips, paired rainbow, paired two-suit, rainbow, two-tone, monotone.
 */
#include "model/boards/BoardTypes.h"
#include "model/cards/HandTables.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace {

// "Ah Kd Qs" as cards.
Board Cards(const char* text)
{
    // The text is split on single spaces with empty pieces dropped, so "" gives an empty board. A
    // piece that does not parse is still appended, as whatever ParseCard returns for it.
    Board board;
    for (const QString& card : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        board.push_back(ParseCard(card));
    return board;
}

// Space-joined card names, used both in failure messages and to compare boards as text.
std::string Text(const Board& board)
{
    QStringList cards;
    for (int card : board)
        cards << CardToString(card);
    return cards.join(QLatin1Char(' ')).toStdString();
}

std::vector<std::string> Texts(const std::vector<Board>& boards)
{
    std::vector<std::string> texts;
    for (const Board& board : boards)
        texts.push_back(Text(board));
    return texts;
}

// The class of a flop found the slow way: the smallest mask that any renaming of the four
// suits gives it.
BoardMask BruteForceClassKey(const std::array<int, 3>& flop)
{
    // The rank bits stay as card/4*4 and only the suit is renamed. Starting from the sorted order
    // lets next_permutation visit all 24 renamings. Example: Ah Kd 2s (48, 45, 2) under {2, 1, 0,
    // 3} sets bits 50, 45 and 0.
    std::array<int, 4> renaming = {0, 1, 2, 3};
    // -1 means no mask yet, and the smallest < 0 test makes the first renaming replace it.
    BoardMask smallest = -1;
    do {
        BoardMask mask = 0;
        for (int card : flop)
            mask |= BoardMask(1) << (card / 4 * 4 + renaming[card % 4]);
        if (smallest < 0 || mask < smallest)
            smallest = mask;
    } while (std::next_permutation(renaming.begin(), renaming.end()));
    return smallest;
}

// Uses C(n,k) = C(n-1,k-1)*n/k, multiplying before dividing so each step stays an exact integer.
// Example: Choose(13,3) gives 11, then 11*12/2 = 66, then 66*13/3 = 286.
int Choose(int n, int k) { return k == 0 ? 1 : Choose(n - 1, k - 1) * n / k; }

} // namespace

class BoardTypesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

TEST_F(BoardTypesTest, ClassesOfEveryFlopAgreeWithBruteForce)
{
    // Ascending triples a < b < c visit each set of three distinct cards once, all C(52,3) of
    // them.
    std::map<BoardMask, std::vector<std::array<int, 3>>> classes;
    for (int a = 0; a < kCardCount; ++a)
        for (int b = a + 1; b < kCardCount; ++b)
            for (int c = b + 1; c < kCardCount; ++c)
                classes[BruteForceClassKey({a, b, c})].push_back({a, b, c});
    ASSERT_EQ(classes.size(), size_t(kCanonicalFlopCount));

    // Classes and flops per class of each pattern, counted by hand: ranks chosen from 13,
    // suits from 4 (for two-tone flops: which rank is off-suit, then the suits).
    const int expectedClasses[kBoardTypeCount] = {13, 13 * 12, 13 * 12, Choose(13, 3),
                                                  Choose(13, 2) * 11, Choose(13, 3)};
    // Weighting each pattern's classes by its flops per class gives 13*4 + 156*12 + 156*12 +
    // 286*24 + 858*12 + 286*4 = 22100, the number of three-card sets, which flopsSeen must reach.
    const int expectedFlops[kBoardTypeCount] = {Choose(4, 3), 4 * 3, 4 * 3, 4 * 3 * 2, 4 * 3,
                                                4};
    int classesOfType[kBoardTypeCount] = {};
    int flopsSeen = 0;
    // The first member of each group fixes the type and the representative. The representative
    // must fall on the same brute-force key and already be in display order, and every other
    // member must share both the type and the representative.
    for (const auto& [key, members] : classes) {
        const Board first = {members[0][0], members[0][1], members[0][2]};
        const int type = GetType(first);
        ASSERT_NE(type, NoBoardType) << Text(first);
        const Board representative = CanonicalBoard(first);
        ASSERT_EQ(BruteForceClassKey({representative[0], representative[1], representative[2]}),
                  key) << Text(first);
        EXPECT_EQ(SortBoard(representative), representative) << Text(representative);
        for (const auto& member : members) {
            const Board board = {member[0], member[1], member[2]};
            ASSERT_EQ(GetType(board), type) << Text(board);
            ASSERT_EQ(CanonicalBoard(board), representative) << Text(board);
        }
        EXPECT_EQ(int(members.size()), expectedFlops[type]) << Text(first);
        EXPECT_EQ(FlopsPerClass(type), expectedFlops[type]);
        ++classesOfType[type];
        flopsSeen += int(members.size());
    }
    EXPECT_EQ(flopsSeen, kFlopCount);
    for (int type = 0; type < kBoardTypeCount; ++type)
        EXPECT_EQ(classesOfType[type], expectedClasses[type]) << BoardTypeText(type).toStdString();
}

// Generate over types 0 to 5 with every rank in each list must reproduce the CanonicalFlops table
// row by row. GenerateAll must give the same rows in display order.
TEST_F(BoardTypesTest, GeneratingEveryPatternFromAscendingRanksGivesTheCanonicalFlops)
{
    std::vector<int> allRanks(kRankCount);
    for (int rank = 0; rank < kRankCount; ++rank)
        allRanks[rank] = rank;
    const std::vector<Board> generated =
        Generate({0, 1, 2, 3, 4, 5}, {allRanks, allRanks, allRanks});
    const std::vector<Board> all = GenerateAll();
    ASSERT_EQ(generated.size(), size_t(kCanonicalFlopCount));
    ASSERT_EQ(all.size(), size_t(kCanonicalFlopCount));
    for (int row = 0; row < kCanonicalFlopCount; ++row) {
        const Board canonical(std::begin(CanonicalFlops[row]), std::end(CanonicalFlops[row]));
        ASSERT_EQ(generated[row], canonical) << row;
        ASSERT_EQ(all[row], SortBoard(canonical)) << row;
    }
    EXPECT_EQ(Text(all.front()), "2s 2d 2h");
    EXPECT_EQ(Text(all.back()), "Ah Kh Qh");

    // The types come in blocks, in type order.
    const int blockSizes[kBoardTypeCount] = {13, 156, 156, 286, 858, 286};
    int blockStart = 0;
    for (int type = 0; type < kBoardTypeCount; ++type) {
        // The first board of another type ends the block, and its distance from blockStart is the
        // block's length.
        const auto end = std::find_if(all.begin() + blockStart, all.end(),
                                      [type](const Board& board) { return GetType(board) != type; });
        EXPECT_EQ(int(end - all.begin()) - blockStart, blockSizes[type]) << type;
        blockStart = int(end - all.begin());
    }
    EXPECT_EQ(blockStart, kCanonicalFlopCount);
}

TEST_F(BoardTypesTest, TypeCountsRanksAndSuitsOnly)
{
    // As these cases show, the type follows the numbers of distinct ranks and suits rather than
    // the card count. Ah Kd has two ranks and two suits like a paired two-suit flop, while Ah Kh
    // matches no pattern.
    const std::pair<const char*, int> cases[] = {
        {"As Ad Ah", TripsBoard},        {"Ah Ad Ks", PairedRainbowBoard},
        {"Ah Ad Kh", PairedTwoSuitBoard}, {"Ah Kd Qs", RainbowBoard},
        {"Ah Kh Qd", TwoSuitBoard},       {"Ah Kh Qh", MonotoneBoard},
        {"", NoBoardType},                {"Ah Ad Ks Qc", NoBoardType},
        {"Ah Kd", PairedTwoSuitBoard},    {"Ah Kh", NoBoardType},
        {"Ah Kd Qs Jc", NoBoardType},
    };
    for (const auto& [board, type] : cases)
        EXPECT_EQ(GetType(Cards(board)), type) << board;
    EXPECT_EQ(BoardTypeText(TwoSuitBoard), "XYZ (2-suits)");
    EXPECT_EQ(BoardTypeText(NoBoardType), "");
}

TEST_F(BoardTypesTest, DisplayOrderPutsTheLargestAndHighestSuitFirst)
{
    // Suits holding more cards come first, ties go to the higher suit code (s before d before h),
    // and cards of one suit descend by rank. So "2c 7h 9c" puts the two clubs, 9c 2c, ahead of 7h.
    const std::pair<const char*, const char*> cases[] = {
        {"Ah Ad Ks", "Ks Ad Ah"},
        {"Ad Kh Ah", "Ah Kh Ad"},
        {"Ah Kd Qs", "Qs Kd Ah"},
        {"2c 7h 9c", "9c 2c 7h"},
        {"Ac Kc 2c 3d", "Ac Kc 2c 3d"},
        {"", ""},
    };
    for (const auto& [board, sorted] : cases)
        EXPECT_EQ(Text(SortBoard(Cards(board))), sorted) << board;
}

TEST_F(BoardTypesTest, GenerateFollowsTheRankListsAndDropsRepeatedMasks)
{
    // Ranks 12, 11 and 10 are A, K and Q, since code 48 prints as Ah.
    const std::vector<int> A = {12}, K = {11}, Q = {10}, AK = {12, 11}, AKQ = {12, 11, 10};
    const std::vector<int> none;
    struct Case {
        const char* name;
        std::vector<int> types;
        std::vector<int> ranks[3];
        std::vector<std::string> boards;
    };
    // The paired types take the pair rank from the first list and the single from the second; the
    // three-rank types need all three lists. Nothing comes out for a repeated rank where distinct
    // ranks are needed or for an empty list the pattern needs. Rank orders that land on the same
    // cards are kept once, so {AKQ, AKQ, AKQ} gives one rainbow. Out-of-range types and ranks are
    // passed over, leaving only trip deuces in the last case.
    const Case cases[] = {
        {"rainbow as ordered", {3}, {A, K, Q}, {"Ah Kd Qs"}},
        {"pair and a third suit", {1}, {AK, AK, none}, {"Ah Ad Ks", "Kh Kd As"}},
        {"pair and a pair suit", {2}, {AK, AK, none}, {"Ah Ad Kh", "Kh Kd Ah"}},
        {"one rainbow per rank set", {3}, {AKQ, AKQ, AKQ}, {"Ah Kd Qs"}},
        {"a type twice", {0, 0}, {A, none, none}, {"Ah Ad As"}},
        {"missing rank list", {3, 4, 5}, {A, K, none}, {}},
        {"pair without a second rank", {1}, {A, A, none}, {}},
        {"two-tone", {4}, {AK, AK, {10}}, {"Ah Kh Qd"}},
        {"monotone", {5}, {AKQ, AKQ, AKQ}, {"Ah Kh Qh"}},
        {"unknown types and ranks", {6, -1, 0}, {{13, -1, 0}, none, none}, {"2h 2d 2s"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Texts(Generate(test.types, test.ranks)), test.boards) << test.name;
}

TEST_F(BoardTypesTest, CanonicalBoardAnswersOnlyForFlops)
{
    // Both rainbow AKQ flops map to the representative As Kd Qh, whatever their suits or card
    // order.
    EXPECT_EQ(Text(CanonicalBoard(Cards("Ah Kd Qs"))), "As Kd Qh");
    EXPECT_EQ(Text(CanonicalBoard(Cards("Kh Ad Qc"))), "As Kd Qh");
    // Two cards, a repeated card, four cards, no cards, and codes 52 or -1 all give an empty
    // answer.
    for (const Board& board : {Cards("Ah Kd"), Cards("Ah Ah Kd"), Cards("Ah Kd Qs Jc"), Board{},
                               Board{48, 44, 52}, Board{48, 44, -1}})
        EXPECT_TRUE(CanonicalBoard(board).empty()) << Text(board);
}

// Every flop, with its cards in any order, is offered to the board dialog so that the
// dialog's Ok gives back its class.
TEST_F(BoardTypesTest, GenerationRanksRebuildTheClassOfEveryFlop)
{
    // For every flop in three card orders, each generation rank goes into its own one-element
    // list. Generate with the flop's type must then build exactly one board, in the same class.
    for (int a = 0; a < kCardCount; ++a) {
        for (int b = a + 1; b < kCardCount; ++b) {
            for (int c = b + 1; c < kCardCount; ++c) {
                const Board flop = {a, b, c};
                const Board representative = CanonicalBoard(flop);
                for (const Board& order : {flop, SortBoard(flop), Board{c, a, b}}) {
                    const std::vector<int> ranks = GenerationRanks(order);
                    std::vector<int> lists[3];
                    for (size_t row = 0; row < ranks.size(); ++row)
                        lists[row] = {ranks[row]};
                    const std::vector<Board> built = Generate({GetType(order)}, lists);
                    ASSERT_EQ(built.size(), size_t(1)) << Text(order);
                    ASSERT_EQ(CanonicalBoard(built[0]), representative) << Text(order);
                }
            }
        }
    }
}

TEST_F(BoardTypesTest, GenerationRanksPutTheOddCardLast)
{
    // A paired board gives the pair rank and then the single, a two-tone board gives the suited
    // ranks and then the odd one, a rainbow board keeps its display order, and trips give one
    // rank. Other card counts give nothing.
    const struct {
        const char* board;
        std::vector<int> ranks;
    } cases[] = {
        {"Ks Ad Ah", {12, 11}},       // the single card first in display order
        {"Ah Kh Ad", {12, 11}},
        {"Qd Ah Kh", {12, 11, 10}},   // the suited cards after the odd one
        {"Qs Kd Ah", {10, 11, 12}},
        {"Ah Ad As", {12}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(GenerationRanks(Cards(test.board)), test.ranks) << test.board;
    for (const Board& board : {Cards("Ah Kd"), Cards("Ah Kd Qs Jc"), Cards("Ah Ad Ac Kc")})
        EXPECT_TRUE(GenerationRanks(board).empty()) << Text(board);
}

TEST_F(BoardTypesTest, AddBoardKeepsOneBoardPerMask)
{
    // A board is appended only while its mask is absent from listed. "Qs Ah Kd" holds the same
    // cards as the first board and is dropped, while "Ah Kd Qh" differs in one suit and is kept,
    // leaving two masks.
    std::vector<Board> boards;
    std::set<BoardMask> listed;
    AddBoard(boards, Cards("Ah Kd Qs"), listed);
    AddBoard(boards, Cards("Qs Ah Kd"), listed);
    AddBoard(boards, Cards("Ah Kd Qh"), listed);
    EXPECT_EQ(Texts(boards), (std::vector<std::string>{"Ah Kd Qs", "Ah Kd Qh"}));
    EXPECT_EQ(listed.size(), size_t(2));
}

TEST_F(BoardTypesTest, ShuffledPoolHoldsEveryFlopOnceAndDependsOnTheGenerator)
{
    // Equal seeds must give equal pools, and a different seed a different pool.
    QRandomGenerator first(7), again(7), other(8);
    const std::vector<int> pool = ShuffledFlopPool(first);
    ASSERT_EQ(pool.size(), size_t(kFlopCount));
    // Each canonical index must appear FlopsPerClass times. Drawing uniformly from the pool
    // therefore picks a class in proportion to its flops, for example 24 entries for a rainbow
    // class and 4 for a monotone one.
    std::vector<int> copies(kCanonicalFlopCount);
    for (int flop : pool)
        ++copies[flop];
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop) {
        const Board cards(std::begin(CanonicalFlops[flop]), std::end(CanonicalFlops[flop]));
        ASSERT_EQ(copies[flop], FlopsPerClass(GetType(cards))) << flop;
    }
    EXPECT_EQ(ShuffledFlopPool(again), pool);
    EXPECT_NE(ShuffledFlopPool(other), pool);
    EXPECT_FALSE(std::is_sorted(pool.begin(), pool.end()));
}
