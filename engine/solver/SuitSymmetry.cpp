/*
 * Finds the suit permutations under which the root board, every given range and every lock stay
 * unchanged, and for each one maps every hand of each player to its renamed hand. Orbits then
 * groups the cards off a later board by those of the permutations that also fix that board. Each
 * card after the first in an orbit carries the inverse permutation, whose hand map pulls its hands
 * back to the first card's.
 */
#include "engine/solver/SuitSymmetry.h"

// Keeps permutation index 0 only, and the hand maps stay empty.
SuitSymmetry::SuitSymmetry() : permutations_{0} {}

SuitSymmetry::SuitSymmetry(BoardMask board, const std::array<const PlayerHands*, kPlayerCount>& hands,
                           const std::vector<SolverLock>& locks)
{
    for (int k = 0; k < kSuitPermutationCount; ++k) {
        const int* permutation = SuitPermutations[k];
        // A permutation must fix the board, every present range and every lock; a null hand set is
        // not checked.
        bool keeps = PermuteBoard(permutation, board) == board;
        for (const PlayerHands* own : hands)
            keeps = keeps && (!own || KeepsRange(permutation, *own));
        for (const SolverLock& lock : locks)
            keeps = keeps && KeepsLock(permutation, lock);
        if (!keeps)
            continue;
        permutations_.push_back(k);
        for (int p = 0; p < kPlayerCount; ++p) {
            if (!hands[size_t(p)])
                continue;
            const PlayerHands& own = *hands[size_t(p)];
            std::vector<int>& map = handMaps_[size_t(k)][size_t(p)];
            map.resize(size_t(own.Count()));
            // The renamed hand is found through its combo; KeepsRange has already checked that it
            // exists.
            for (int h = 0; h < own.Count(); ++h)
                map[size_t(h)] = own.HandOfCombo(ComboIndexOfCards[PermuteCard(permutation, own.LowCard(h))]
                                                                  [PermuteCard(permutation, own.HighCard(h))]);
        }
    }
}

std::vector<SuitSymmetry::Orbit> SuitSymmetry::Orbits(BoardMask board) const
{
    std::vector<int> keeping;
    // A permutation kept at the root may move cards dealt since then, so only those fixing this
    // board group its cards.
    for (int k : permutations_)
        if (PermuteBoard(SuitPermutations[k], board) == board)
            keeping.push_back(k);
    std::vector<Orbit> orbits;
    BoardMask placed = board;
    // Scanning cards upward and marking each one placed gives each orbit its lowest card first,
    // with the orbits in ascending order.
    for (int card = 0; card < kCardCount; ++card) {
        if (placed & CardBit(card))
            continue;
        Orbit orbit{card, {}};
        placed |= CardBit(card);
        for (int k : keeping) {
            const int image = PermuteCard(SuitPermutations[k], card);
            // The identity maps a card to itself, and several permutations can give the same
            // image, so each card joins an orbit once.
            if (placed & CardBit(image))
                continue;
            placed |= CardBit(image);
            // k takes the solved card to this image; its inverse maps the image's hands back to
            // the hands in the same spot.
            orbit.images.push_back({image, Inverse(k)});
        }
        orbits.push_back(std::move(orbit));
    }
    return orbits;
}

// Every hand keeps its weight when its suits are renamed (the hands of a range avoid the
// board, which the permutation keeps, so a renamed hand never touches it).
bool SuitSymmetry::KeepsRange(const int* permutation, const PlayerHands& hands)
{
    for (int h = 0; h < hands.Count(); ++h) {
        const int combo = ComboIndexOfCards[PermuteCard(permutation, hands.LowCard(h))]
                                           [PermuteCard(permutation, hands.HighCard(h))];
        const int image = hands.HandOfCombo(combo);
        // A renamed hand outside the range (image < 0) or one with a different weight breaks the
        // symmetry.
        if (image < 0 || hands.Weight(image) != hands.Weight(h))
            return false;
    }
    return true;
}

bool SuitSymmetry::KeepsLock(const int* permutation, const SolverLock& lock)
{
    if (PermuteBoard(permutation, lock.board) != lock.board)
        return false;
    // The strategy is laid out action by action, kComboCount entries each.
    const size_t actions = lock.strategy.size() / size_t(kComboCount);
    for (int combo = 0; combo < kComboCount; ++combo) {
        const int image = ComboIndexOfCards[PermuteCard(permutation, ComboCards[combo][0])]
                                           [PermuteCard(permutation, ComboCards[combo][1])];
        // An empty hand mask is not compared.
        if (!lock.handMask.empty() && lock.handMask[size_t(combo)] != lock.handMask[size_t(image)])
            return false;
        for (size_t a = 0; a < actions; ++a)
            if (lock.strategy[a * kComboCount + size_t(combo)] != lock.strategy[a * kComboCount + size_t(image)])
                return false;
    }
    return true;
}

int SuitSymmetry::PermuteCard(const int* permutation, int card)
{
    // Keeps the rank and renames the suit.
    return MakeCard(CardRank(card), permutation[CardSuit(card)]);
}

BoardMask SuitSymmetry::PermuteBoard(const int* permutation, BoardMask board)
{
    BoardMask image = 0;
    for (int card = 0; card < kCardCount; ++card)
        if (board & CardBit(card))
            image |= CardBit(PermuteCard(permutation, card));
    return image;
}

int SuitSymmetry::Inverse(int permutation)
{
    for (int k = 0; k < kSuitPermutationCount; ++k) {
        bool inverse = true;
        for (int s = 0; s < kSuitCount; ++s)
            inverse = inverse && SuitPermutations[k][SuitPermutations[permutation][s]] == s;
        if (inverse)
            return k;
    }
    // Gives 0 when no permutation passes.
    return 0;
}
