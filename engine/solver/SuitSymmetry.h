#pragma once

#include "engine/solver/PlayerHands.h"
#include "engine/solver/SolverInput.h"
#include "model/cards/Cards.h"
#include "model/cards/HandTables.h"

#include <array>
#include <vector>

// The suit permutations that leave the root's board, every range in the hand and every
// locked strategy unchanged. Cards one of them maps onto each other lead to mirror-image
// subtrees, so a chance node solves one card per orbit and reads the others' values off it
// with the hands renamed. Needs the hand tables (InitHandTables).
class SuitSymmetry {
public:
    // A card of an orbit other than its first, and the permutation that takes a hand
    // holding this card to the hand in the same spot when the first card falls.
    struct Image {
        int card;
        int pull;
    };
    struct Orbit {
        int card;                  // the card that is dealt and solved
        std::vector<Image> images; // the cards whose values are copied from it
    };

    // Only the identity: every card is solved on its own.
    SuitSymmetry();
    SuitSymmetry(BoardMask board, const std::array<const PlayerHands*, kPlayerCount>& hands,
                 const std::vector<SolverLock>& locks);

    bool Trivial() const { return permutations_.size() <= 1; }
    // The cards not on `board` grouped by the permutations that also keep `board`, in
    // ascending order of their first card.
    std::vector<Orbit> Orbits(BoardMask board) const;
    // Per hand of `player`: the hand whose cards permutation `pull` gives.
    const std::vector<int>& HandMap(int pull, int player) const { return handMaps_[size_t(pull)][size_t(player)]; }

private:
    static bool KeepsRange(const int* permutation, const PlayerHands& hands);
    static bool KeepsLock(const int* permutation, const SolverLock& lock);
    static int PermuteCard(const int* permutation, int card);
    static BoardMask PermuteBoard(const int* permutation, BoardMask board);
    static int Inverse(int permutation);

    std::vector<int> permutations_;   // indices into SuitPermutations, identity first
    std::array<std::array<std::vector<int>, kPlayerCount>, kSuitPermutationCount> handMaps_;
};
