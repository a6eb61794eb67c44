/*
 * Works out each player's payout at a showdown by building side pots one by one, as a reference to
 * check other payout code against. A player in the `active` bit mask first gets back whatever they
 * put in beyond everyone else. The chips are then cut into pots at each all-in level. Each pot is
 * open to the active players who still had chips at that level. Rake comes off the pots in order,
 * and each pot is split evenly among its eligible players with the highest `strength`.
 */
#pragma once

#include "model/tree/GameNode.h"

#include <algorithm>
#include <array>
#include <vector>

// The classic pot-by-pot resolution: uncalled chips back, then one pot per all-in level,
// rake from the first pots, each pot split among its best eligible hands.
inline std::array<double, kPlayerCount> NaivePayout(const float committed[kPlayerCount], int active,
                                                    double startPot, double rakePercent, double rakeCap,
                                                    const std::array<long long, kPlayerCount>& strength)
{
    std::array<double, kPlayerCount> remaining{};
    std::array<double, kPlayerCount> paid{};
    int top = -1;
    for (int i = 0; i < kPlayerCount; ++i) {
        remaining[size_t(i)] = committed[i];
        if ((active >> i & 1) && (top < 0 || remaining[size_t(i)] > remaining[size_t(top)]))
            top = i;
    }
    // Folded players count toward `second` as well. With commitments of 100 (active), 60 (folded)
    // and 40 (active), the top player gets 40 back and keeps 60 in play.
    double second = 0.0;
    for (int i = 0; i < kPlayerCount; ++i)
        if (i != top)
            second = std::max(second, remaining[size_t(i)]);
    if (remaining[size_t(top)] > second) {
        paid[size_t(top)] += remaining[size_t(top)] - second;
        remaining[size_t(top)] = second;
    }
    struct Pot {
        double amount;
        int eligible;
    };
    std::vector<Pot> pots;
    for (;;) {
        double level = 0.0;
        for (int i = 0; i < kPlayerCount; ++i)
            if ((active >> i & 1) && remaining[size_t(i)] > 0.0 && (level == 0.0 || remaining[size_t(i)] < level))
                level = remaining[size_t(i)];
        if (level == 0.0)
            break;
        Pot pot{0.0, 0};
        for (int i = 0; i < kPlayerCount; ++i) {
            if ((active >> i & 1) && remaining[size_t(i)] > 0.0)
                pot.eligible |= 1 << i;
            // Every player, folded or not, pays into the pot up to the level. In the example above
            // the first pot is 40+40+40=120 and the second is 20+20=40.
            const double put = std::min(remaining[size_t(i)], level);
            pot.amount += put;
            remaining[size_t(i)] -= put;
        }
        pots.push_back(pot);
    }
    // When no active player has any chips in, one empty pot open to all of them still receives the
    // start pot.
    if (pots.empty())
        pots.push_back({0.0, active});
    pots.front().amount += startPot;
    for (int i = 0; i < kPlayerCount; ++i)
        pots.back().amount += remaining[size_t(i)];   // dead money above every active level
    double contested = 0.0;
    for (const Pot& pot : pots)
        contested += pot.amount;
    // For example, 5% of 160 is 8, which a cap of 3 cuts to 3.
    double rake = std::min(rakeCap, contested * rakePercent / 100.0);
    for (Pot& pot : pots) {
        // Rake comes from the first pots, and any remainder carries over to the next ones.
        const double taken = std::min(rake, pot.amount);
        pot.amount -= taken;
        rake -= taken;
        long long best = -2;
        for (int i = 0; i < kPlayerCount; ++i)
            if (pot.eligible >> i & 1)
                best = std::max(best, strength[size_t(i)]);
        int winners = 0;
        for (int i = 0; i < kPlayerCount; ++i)
            winners += (pot.eligible >> i & 1) && strength[size_t(i)] == best;
        for (int i = 0; i < kPlayerCount; ++i)
            if ((pot.eligible >> i & 1) && strength[size_t(i)] == best)
                paid[size_t(i)] += pot.amount / winners;
    }
    return paid;
}
