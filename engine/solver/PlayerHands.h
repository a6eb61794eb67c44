#pragma once

#include "model/cards/Cards.h"

#include <array>
#include <vector>

// The hands one player can hold on the root's board with a positive weight, numbered
// 0..Count()-1. Every per-hand vector of the solver uses this numbering, so its loops run
// over the range only. Needs the hand tables (InitHandTables).
class PlayerHands {
public:
    PlayerHands() = default;
    PlayerHands(const std::vector<float>& weights, BoardMask board);

    int Count() const { return int(combos_.size()); }
    int Combo(int hand) const { return combos_[size_t(hand)]; }
    int LowCard(int hand) const { return cards_[size_t(hand)][0]; }
    int HighCard(int hand) const { return cards_[size_t(hand)][1]; }
    float Weight(int hand) const { return weights_[size_t(hand)]; }
    const std::vector<float>& Weights() const { return weights_; }
    // -1 for a combo outside the list.
    int HandOfCombo(int combo) const { return handOfCombo_[size_t(combo)]; }
    const std::vector<int>& HandsWithCard(int card) const { return withCard_[size_t(card)]; }

    // Spreads per-hand values over all combos; combos outside the list get `fill`.
    void ToCombos(const float* values, float* combos, float fill) const;

private:
    std::vector<int> combos_;
    std::vector<std::array<int, 2>> cards_;
    std::vector<float> weights_;
    std::array<int, kComboCount> handOfCombo_{};
    std::array<std::vector<int>, kCardCount> withCard_;
};
