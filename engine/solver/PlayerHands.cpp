/*
 * Lists the combos a player can hold on a board, namely those with a positive, finite weight and
 * no card on the board, numbered in combo order. It keeps maps both ways between hand and combo,
 * each hand's cards and weight, and per card the hands holding it.
 */
#include "engine/solver/PlayerHands.h"

#include "model/cards/HandTables.h"

#include <algorithm>
#include <cmath>

PlayerHands::PlayerHands(const std::vector<float>& weights, BoardMask board)
{
    handOfCombo_.fill(-1);
    // A weight vector shorter than the combo count leaves the remaining combos out.
    const int available = std::min(int(weights.size()), kComboCount);
    for (int combo = 0; combo < available; ++combo) {
        const float weight = weights[size_t(combo)];
        if (!(weight > 0.0f) || !std::isfinite(weight) || (ComboMasks[combo] & board))
            continue;
        const int hand = Count();
        handOfCombo_[size_t(combo)] = hand;
        combos_.push_back(combo);
        cards_.push_back({ComboCards[combo][0], ComboCards[combo][1]});
        weights_.push_back(weight);
        withCard_[size_t(ComboCards[combo][0])].push_back(hand);
        withCard_[size_t(ComboCards[combo][1])].push_back(hand);
    }
}

void PlayerHands::ToCombos(const float* values, float* combos, float fill) const
{
    // Combos not among the hands keep `fill`.
    std::fill(combos, combos + kComboCount, fill);
    for (int hand = 0; hand < Count(); ++hand)
        combos[combos_[size_t(hand)]] = values[hand];
}
