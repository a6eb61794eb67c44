#pragma once

#include "engine/solver/PlayerHands.h"
#include "engine/solver/RiverOrder.h"
#include "engine/solver/TerminalPayoff.h"

#include <array>
#include <vector>

// Per-hand values of one player at a terminal, with exact card removal between all three
// hands, in time linear in the ranges times the card count. An opponent's reach is held as
// a card matrix (pair[a][x] = reach of the hand {a, x}) with per-card sums, so the reach of
// opponent holdings that share no card with a hand h = {a, b} or with each other is
//   D_q(h) D_r(h) - sum over cards x not in h of Q_x R_x + D_qr(h),
// where D is the inclusion-exclusion mass disjoint from h, Q_x (R_x) the first (second)
// opponent's reach on hands that hold x but neither a nor b, and qr the two reaches
// multiplied hand by hand. Showdowns sweep the hands from the weakest up, growing the
// opponents' "weaker" matrices one tie group at a time. Heads-up the card matrices are not
// needed: per-card sums and the opponent's reach on the hand's own combo suffice.
//
// One evaluator per thread: it owns scratch matrices and is not shared.
class TerminalEvaluator {
public:
    struct Opponent {
        int player = -1;                      // -1: no second opponent in the hand
        const PlayerHands* hands = nullptr;
        const float* reach = nullptr;         // per hand of `hands`
    };

    TerminalEvaluator();

    // values[h] for every hand h of `own` (player `player`). The payoff's showdown terms
    // need `order`, the ranking of the river board; a terminal after folds passes null.
    void Evaluate(const TerminalPayoff& payoff, int player, const PlayerHands& own,
                  const std::array<Opponent, 2>& opponents, const RiverOrder* order, float* values);

    // mass[h]: the joint reach of the opponents' holdings that fit with h.
    void OpponentMass(const PlayerHands& own, const std::array<Opponent, 2>& opponents, float* mass);

    static constexpr int kCardStride = 56;  // a card row padded for vector loads

    // One opponent's reach seen through cards.
    struct CardReach {
        alignas(64) float pair[kCardCount][kCardStride];
        alignas(64) float perCard[kCardStride];
        double total;

        // Defined here so that the sweeps' loops inline them: they run once per hand.
        void Add(int low, int high, float value)
        {
            pair[low][high] += value;
            pair[high][low] += value;
            perCard[low] += value;
            perCard[high] += value;
            total += value;
        }
        void Clear(int low, int high)         // forget one hand's entry
        {
            pair[low][high] = 0.0f;
            pair[high][low] = 0.0f;
        }
        double Disjoint(int a, int b) const   // reach on hands without a and b
        {
            return total - double(perCard[a]) - double(perCard[b]) + double(pair[a][b]);
        }
    };
    // A reach by card without the card matrix: the hand-by-hand product of the two
    // opponents' reaches, or heads-up the one opponent's reach.
    struct ProductReach {
        float perCard[kCardStride];
        double total;

        void Add(int low, int high, float value)
        {
            perCard[low] += value;
            perCard[high] += value;
            total += value;
        }
        double Disjoint(int a, int b) const { return total - perCard[a] - perCard[b]; }
    };

private:

    void Fill(const std::array<Opponent, 2>& opponents);
    void ClearFull(const std::array<Opponent, 2>& opponents);
    void Sweep(const TerminalPayoff& payoff, int player, const PlayerHands& own,
               const std::array<Opponent, 2>& opponents, const RiverOrder& order, float* values);
    void SweepAgainstOne(const TerminalPayoff& payoff, int player, const PlayerHands& own,
                         const std::array<Opponent, 2>& opponents, int against, const RiverOrder& order,
                         float* values);
    static void HeadsUpMass(const PlayerHands& own, const Opponent& opponent, double scale, float* out);
    static void SweepHeadsUp(const TerminalPayoff& payoff, int player, const PlayerHands& own,
                             const Opponent& opponent, const RiverOrder& order, float* values);
    static double Mass(const CardReach& q, const CardReach& r, const ProductReach& product, int a, int b);
    double ThreeWayShare(int a, int b) const;

    std::array<CardReach, 2> full_;
    std::array<CardReach, 2> weaker_;
    std::array<CardReach, 2> tied_;
    ProductReach fullProduct_;
    ProductReach weakerProduct_;
    ProductReach tiedProduct_;
    std::vector<std::array<float, 2>> groupReach_;   // per entry of a tie group: the opponents' reaches
};
