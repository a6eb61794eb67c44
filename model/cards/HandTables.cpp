/*
 * Builds the process-wide card lookup tables: every two-card hand with its mask and index, and a
 * list of 1755 canonical flops, one per class of flops that are alike up to a renaming of suits.
 * The flop list is computed at compile time. InitHandTables fills the hand arrays and maps the
 * mask of each flop, under each of the 24 suit permutations, back to its canonical row, so it must
 * run before anything reads these globals. CanonicalFlopMask and FlopToText read a row by its
 * index, which must lie in 0..1754.
 */
#include "model/cards/HandTables.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

int ComboCards[kComboCount][2];
BoardMask ComboMasks[kComboCount];
int ComboIndexOfCards[kCardCount][kCardCount];
QMap<BoardMask, int> FlopIndexMap;

// The rows are in lexicographic order, so row 0 is the identity permutation.
const int SuitPermutations[kSuitPermutationCount][4] = {
    {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
    {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
    {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
    {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0},
};

namespace {

enum Suit { kHearts = 0, kDiamonds = 1, kSpades = 2, kClubs = 3 };

struct FlopTable {
    int rows[kCanonicalFlopCount][3];
};

// The rows in their fixed order: trips, paired rainbow, paired two-suited, rainbow,
// two-suited (the suited pair first), monotone.
constexpr FlopTable BuildCanonicalFlops()
{
    // The value-initialised table and local counter let the whole build run inside a constant
    // expression.
    FlopTable table{};
    int n = 0;
    auto add = [&table, &n](int a, int b, int c) {
        table.rows[n][0] = a;
        table.rows[n][1] = b;
        table.rows[n][2] = c;
        ++n;
    };
    // The rows come out as 13 trips, then 13×12 = 156 paired flops for each kicker suit, 286
    // rainbow, 78×11 = 858 two-suited and 286 monotone. That makes 1755 rows, so n ends at
    // kCanonicalFlopCount.
    for (int r = 0; r < kRankCount; ++r)
        add(MakeCard(r, kHearts), MakeCard(r, kDiamonds), MakeCard(r, kSpades));
    // Spades first gives the paired rainbow flops (rows 13..168). Hearts then puts the kicker in
    // the suit of the pair's heart (rows 169..324).
    for (int kickerSuit : {kSpades, kHearts})
        for (int r = 0; r < kRankCount; ++r)
            for (int k = 0; k < kRankCount; ++k)
                if (k != r)
                    add(MakeCard(r, kHearts), MakeCard(r, kDiamonds), MakeCard(k, kickerSuit));
    for (int a = 0; a < kRankCount; ++a)
        for (int b = a + 1; b < kRankCount; ++b)
            for (int c = b + 1; c < kRankCount; ++c)
                add(MakeCard(a, kHearts), MakeCard(b, kDiamonds), MakeCard(c, kSpades));
    for (int a = 0; a < kRankCount; ++a)
        for (int b = a + 1; b < kRankCount; ++b)
            for (int c = 0; c < kRankCount; ++c)
                if (c != a && c != b)
                    add(MakeCard(a, kHearts), MakeCard(b, kHearts), MakeCard(c, kDiamonds));
    for (int a = 0; a < kRankCount; ++a)
        for (int b = a + 1; b < kRankCount; ++b)
            for (int c = b + 1; c < kRankCount; ++c)
                add(MakeCard(a, kHearts), MakeCard(b, kHearts), MakeCard(c, kHearts));
    return table;
}

constexpr FlopTable kCanonicalFlopTable = BuildCanonicalFlops();
// Pins two rows to fixed card numbers: the first paired rainbow flop (pair of rank 0, spade kicker
// of rank 1) and the last monotone flop (ranks 10, 11, 12). A change to the loops or to MakeCard
// that moves either row fails at compile time.
static_assert(kCanonicalFlopTable.rows[13][2] == 6 && kCanonicalFlopTable.rows[1754][0] == 40);

} // namespace

const int (&CanonicalFlops)[kCanonicalFlopCount][3] = kCanonicalFlopTable.rows;

void InitHandTables()
{
    // n numbers the pairs i < k in order. With 52 cards, card 0 paired with cards 1..51 takes
    // 0..50, so cards 1 and 2 get 51 in both orders of ComboIndexOfCards.
    int n = 0;
    for (int i = 0; i < kCardCount; ++i) {
        for (int k = i + 1; k < kCardCount; ++k) {
            ComboCards[n][0] = i;
            ComboCards[n][1] = k;
            ComboMasks[n] = CardBit(i) | CardBit(k);
            ComboIndexOfCards[i][k] = n;
            ComboIndexOfCards[k][i] = n;
            ++n;
        }
    }
    for (int f = 0; f < kCanonicalFlopCount; ++f) {
        const BoardMask flop = CanonicalFlopMask(f);
        for (const auto& permutation : SuitPermutations) {
            const BoardMask key = PermuteSuits(flop, permutation);
            // A key that is already mapped keeps its row. Permutations that leave a flop's mask
            // unchanged, such as swapping hearts and diamonds on a trips flop, therefore insert it
            // only once.
            if (!FlopIndexMap.contains(key))
                FlopIndexMap.insert(key, f);
        }
    }
}

BoardMask CanonicalFlopMask(int flopIndex)
{
    // flopIndex must be within 0..kCanonicalFlopCount-1, since the row is read directly.
    const int* cards = CanonicalFlops[flopIndex];
    return CardBit(cards[0]) | CardBit(cards[1]) | CardBit(cards[2]);
}

QString FlopToText(int flopIndex)
{
    std::array<std::vector<int>, kSuitCount> ranksBySuit;
    for (int card : CanonicalFlops[flopIndex])
        ranksBySuit[CardSuit(card)].push_back(CardRank(card));
    for (auto& ranks : ranksBySuit)
        std::sort(ranks.begin(), ranks.end());

    auto appendDescending = [](QString& text, const std::vector<int>& ranks) {
        for (auto it = ranks.rbegin(); it != ranks.rend(); ++it)
            text += QLatin1Char(RankLetter(*it));
    };

    QString text;
    const auto used = std::count_if(ranksBySuit.begin(), ranksBySuit.end(),
                                    [](const auto& ranks) { return !ranks.empty(); });
    // Three suits in use means no two cards share a suit, so the ranks are written high to low
    // with no suit mark.
    if (used == 3) {
        std::vector<int> all;
        for (const auto& ranks : ranksBySuit)
            all.insert(all.end(), ranks.begin(), ranks.end());
        std::sort(all.begin(), all.end());
        appendDescending(text, all);
        return text;
    }
    // Suit groups ordered by size, then by ranks; written from the last (largest) down.
    std::vector<std::pair<size_t, std::vector<int>>> groups;
    for (const auto& ranks : ranksBySuit)
        if (!ranks.empty())
            groups.emplace_back(ranks.size(), ranks);
    std::sort(groups.begin(), groups.end());
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        appendDescending(text, it->second);
        // After the reversed walk, the largest group comes first, and a group of two or three gets
        // an 's'. Two hearts and a diamond give the heart ranks, then 's', then the diamond's
        // rank; a monotone flop ends in 's'.
        if (it->first >= 2)
            text += QLatin1Char('s');
    }
    return text;
}
