/*
 * Turns the chips each player committed into pot layers and then into per-player payoff
 * coefficients for terminal states. SplitPot hands the uncalled excess back to the biggest active
 * bettor and cuts the rest into one layer per distinct active commitment level, each with the set
 * of players eligible to win it. It then takes rake from the lowest layers first. ChipPayoffs
 * reads each layer by how many players contest it. IcmPayoffs instead prices win, tie and lose
 * outcomes for seats 0 and 1 through seat equities.
 */
#include "engine/solver/TerminalPayoff.h"

#include "model/settings/IcmEquity.h"

#include <algorithm>
#include <bitset>
#include <limits>

namespace {

int PlayerBit(int player) { return 1 << player; }

int CountPlayers(int mask) { return int(std::bitset<kPlayerCount>(unsigned(mask)).count()); }

// The chips the pot pays `player` when the players of `winners` (a subset of the active
// players, all holding the best hand among those eligible) split every contested layer.
double PaidTo(const std::vector<PotLayer>& layers, int player, int winners)
{
    double paid = 0.0;
    for (const PotLayer& layer : layers) {
        // A player not eligible for a layer gets nothing from it, whoever wins.
        if (!(layer.eligible & PlayerBit(player)))
            continue;
        const int sharing = layer.eligible & winners;
        // A layer with one eligible player pays that player outright; otherwise it splits evenly
        // among the eligible winners, so a 90-chip layer shared by two winners pays 45 each.
        if (CountPlayers(layer.eligible) == 1)
            paid += layer.amount;
        else if (sharing & PlayerBit(player))
            paid += layer.amount / CountPlayers(sharing);
    }
    return paid;
}

} // namespace

std::vector<PotLayer> SplitPot(const float committed[kPlayerCount], int activeMask, float startPot,
                               float rakePercent, float rakeCap)
{
    double chips[kPlayerCount];
    int top = -1;
    for (int i = 0; i < kPlayerCount; ++i) {
        chips[i] = committed[i];
        // Ties keep the lowest index as top.
        if ((activeMask & PlayerBit(i)) && (top < 0 || chips[i] > chips[top]))
            top = i;
    }
    std::vector<PotLayer> layers;
    if (top < 0)
        return layers;

    // Folded players count here too. With top at 100 and others at 60 and 40, uncalled is 40 and
    // top drops to 60.
    double matched = 0.0;
    for (int i = 0; i < kPlayerCount; ++i)
        if (i != top)
            matched = std::max(matched, chips[i]);
    const double uncalled = std::max(0.0, chips[top] - matched);
    chips[top] -= uncalled;

    // The distinct active commitments, ascending; each one closes a layer.
    std::vector<double> levels;
    for (int i = 0; i < kPlayerCount; ++i)
        if (activeMask & PlayerBit(i))
            levels.push_back(chips[i]);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

    double previous = 0.0;
    for (size_t k = 0; k < levels.size(); ++k) {
        // The last layer also takes dead money above every active commitment.
        const double level = k + 1 == levels.size() ? std::numeric_limits<double>::infinity() : levels[k];
        PotLayer layer;
        // The start pot joins the first layer, which every active player is eligible for because
        // levels[0] is their smallest commitment.
        layer.amount = k == 0 ? double(startPot) : 0.0;
        for (int i = 0; i < kPlayerCount; ++i) {
            // Each player adds the slice of its chips between the previous and current level. With
            // levels 30 and 60, a folded player's 45 gives 30 to the first layer and 15 to the
            // second.
            layer.amount += std::min(chips[i], level) - std::min(chips[i], previous);
            // Eligibility uses levels[k], not the infinite level, so the last layer still has
            // eligible players.
            if ((activeMask & PlayerBit(i)) && chips[i] >= levels[k])
                layer.eligible |= PlayerBit(i);
        }
        layers.push_back(layer);
        previous = level;
    }

    double contested = 0.0;
    for (const PotLayer& layer : layers)
        contested += layer.amount;
    // Rake is a percentage of the contested layers, capped at rakeCap. The uncalled layer is added
    // afterwards, so it is never raked.
    double rake = rakePercent > 0.0f ? std::min(double(rakeCap), contested * double(rakePercent) / 100.0) : 0.0;
    for (PotLayer& layer : layers) {
        const double taken = std::min(rake, layer.amount);
        layer.amount -= taken;
        rake -= taken;
    }
    if (uncalled > 0.0)
        layers.push_back({uncalled, PlayerBit(top)});
    return layers;
}

std::vector<int> OpponentsInHand(int player, int inHandMask)
{
    std::vector<int> opponents;
    for (int i = 0; i < kPlayerCount; ++i)
        if (i != player && (inHandMask & PlayerBit(i)))
            opponents.push_back(i);
    return opponents;
}

TerminalPayoffs ChipPayoffs(const std::vector<PotLayer>& layers, const float committed[kPlayerCount],
                            int inHandMask)
{
    TerminalPayoffs payoffs;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!(inHandMask & PlayerBit(p)))
            continue;
        TerminalPayoff& payoff = payoffs[size_t(p)];
        // Starting from minus the commitment makes every payoff a net chip change.
        payoff.alpha = -double(committed[p]);
        const std::vector<int> opponents = OpponentsInHand(p, inHandMask);
        for (const PotLayer& layer : layers) {
            if (!(layer.eligible & PlayerBit(p)))
                continue;
            const int count = CountPlayers(layer.eligible);
            if (count == 1) {
                payoff.alpha += layer.amount;
            } else if (count == 2) {
                const int other = layer.eligible & ~PlayerBit(p);
                // Slot 0 holds the first opponent in seat order, slot 1 the other.
                const size_t slot = other == PlayerBit(opponents.front()) ? 0 : 1;
                // A win counts both halves, giving the whole layer; a tie counts notAbove only,
                // giving half. This matches the split IcmPayoffs uses.
                payoff.below[slot] += layer.amount / 2.0;
                payoff.notAbove[slot] += layer.amount / 2.0;
            } else {
                // Layers with three or more eligible players go whole into threeWay, to be shared
                // by the evaluator.
                payoff.threeWay += layer.amount;
            }
        }
    }
    return payoffs;
}

TerminalPayoffs IcmPayoffs(const std::vector<PotLayer>& layers, const float committed[kPlayerCount],
                           int inHandMask, const ICMConfig& config)
{
    TerminalPayoffs payoffs;
    int activeMask = 0;
    for (const PotLayer& layer : layers)
        activeMask |= layer.eligible;
    // Equity of `player` (0 or 1) when the players of `winners` take the contested layers.
    auto equity = [&](int player, int winners) {
        double change[2];
        for (int seat = 0; seat < 2; ++seat)
            change[seat] = PaidTo(layers, seat, winners) - double(committed[seat]);
        return SeatEquities(config, change)[size_t(player)];
    };
    for (int p = 0; p < 2; ++p) {
        if (!(inHandMask & PlayerBit(p)))
            continue;
        TerminalPayoff& payoff = payoffs[size_t(p)];
        const int other = 1 - p;
        // With fewer than two contenders the result is fixed, so alpha alone carries the equity.
        if (CountPlayers(activeMask) < 2) {
            payoff.alpha = equity(p, activeMask);
            continue;
        }
        const double win = equity(p, PlayerBit(p));
        const double tie = equity(p, PlayerBit(p) | PlayerBit(other));
        const double lose = equity(p, PlayerBit(other));
        // lose + notAbove gives the tie equity, and adding below gives the win equity.
        payoff.alpha = lose;
        payoff.below[0] = win - tie;
        payoff.notAbove[0] = tie - lose;
    }
    return payoffs;
}
