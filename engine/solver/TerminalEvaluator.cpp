#include "engine/solver/TerminalEvaluator.h"

#include "model/cards/RiverRanking.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename Reach>
void Reset(Reach& reach)
{
    std::fill(std::begin(reach.perCard), std::end(reach.perCard), 0.0f);
    reach.total = 0.0;
}

// The total reach behind per-card sums: every hand was added to two cards.
double CardTotal(const float (&perCard)[TerminalEvaluator::kCardStride])
{
    double sum = 0.0;
    for (float value : perCard)
        sum += double(value);
    return 0.5 * sum;
}

// The three-way passes are built twice, for AVX2 and for any processor, and the loader
// picks the one the processor runs.
#define TRELVIK_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
// What those passes call per hand must inline into them to run in AVX2 too.
#define TRELVIK_ALWAYS_INLINE inline __attribute__((always_inline))

constexpr int kLanes = 8;   // independent sums, so the loop runs in vector registers
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
using HalfLanes = double __attribute__((vector_size(kLanes / 2 * sizeof(double))));

// The lanes' sum in double, added as a tree: eight additions one after the other would
// each wait for the last, after a loop of only seven steps.
inline double LaneSum(const float (&lanes)[kLanes])
{
    Lanes all;
    std::memcpy(&all, lanes, sizeof all);
    const HalfLanes low = __builtin_convertvector(__builtin_shufflevector(all, all, 0, 1, 2, 3), HalfLanes);
    const HalfLanes high = __builtin_convertvector(__builtin_shufflevector(all, all, 4, 5, 6, 7), HalfLanes);
    const HalfLanes sum = low + high;
    return (sum[0] + sum[2]) + (sum[1] + sum[3]);
}

// The sum over cards x outside {a, b} of Q_x R_x, where Q_x is q's reach on hands that
// hold x but neither a nor b (likewise R_x for r). Three-way showdowns spend most of their
// time here: the three-way passes that call it are built for AVX2 too, where processors
// have it, so that it inlines into them and runs eight lanes wide.
inline double SharedCardMass(const TerminalEvaluator::CardReach& q, const TerminalEvaluator::CardReach& r, int a, int b)
{
    const float* qa = q.pair[a];
    const float* qb = q.pair[b];
    const float* ra = r.pair[a];
    const float* rb = r.pair[b];
    float lanes[kLanes] = {};
    for (int x = 0; x < TerminalEvaluator::kCardStride; x += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            const float qx = q.perCard[x + k] - qa[x + k] - qb[x + k];
            const float rx = r.perCard[x + k] - ra[x + k] - rb[x + k];
            lanes[k] += qx * rx;
        }
    }
    double sum = LaneSum(lanes);
    // The loop ran over a and b too (their own pair entries are 0): take them out.
    sum -= double(q.perCard[a] - qb[a]) * double(r.perCard[a] - rb[a]);
    sum -= double(q.perCard[b] - qa[b]) * double(r.perCard[b] - ra[b]);
    return sum;
}

// The sum over cards x outside {a, b} of
//   W0_x W1_x + 1/2 (W0_x T1_x + T0_x W1_x) + 1/3 T0_x T1_x,
// the shared-card terms of the three-way share (Sweep) taken in one pass over the cards: X_x
// is a reach's mass on hands that hold x but neither a nor b, W the weaker hands, T the tied.
TRELVIK_ALWAYS_INLINE double SharedCardShare(const TerminalEvaluator::CardReach& w0,
                                             const TerminalEvaluator::CardReach& w1,
                                             const TerminalEvaluator::CardReach& t0,
                                             const TerminalEvaluator::CardReach& t1, int a, int b)
{
    const auto share = [](float wq, float wr, float tq, float tr) {
        return wq * (wr + 0.5f * tr) + tq * (0.5f * wr + (1.0f / 3.0f) * tr);
    };
    const auto at = [a, b](const TerminalEvaluator::CardReach& reach, int x) {
        return reach.perCard[x] - reach.pair[a][x] - reach.pair[b][x];
    };
    float lanes[kLanes] = {};
    for (int x = 0; x < TerminalEvaluator::kCardStride; x += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] += share(at(w0, x + k), at(w1, x + k), at(t0, x + k), at(t1, x + k));
    double sum = LaneSum(lanes);
    // The loop ran over a and b too (their own pair entries are 0): take them out.
    for (int x : {a, b})
        sum -= double(share(at(w0, x), at(w1, x), at(t0, x), at(t1, x)));
    return sum;
}

} // namespace

TerminalEvaluator::TerminalEvaluator() : groupReach_(kRiverLiveHandCount)
{
    for (auto* sides : {&full_, &weaker_, &tied_})
        for (CardReach& side : *sides) {
            std::memset(side.pair, 0, sizeof side.pair);
            Reset(side);
        }
    for (ProductReach* product : {&fullProduct_, &weakerProduct_, &tiedProduct_})
        Reset(*product);
}

inline double TerminalEvaluator::Mass(const CardReach& q, const CardReach& r, const ProductReach& product, int a, int b)
{
    return q.Disjoint(a, b) * r.Disjoint(a, b) - SharedCardMass(q, r, a, b) + product.Disjoint(a, b)
        + double(q.pair[a][b]) * double(r.pair[a][b]);
}

// 1/2 M(W) + 1/2 M(W + T) - 1/6 M(T, T) of h = {a, b}, with the weaker hands W in weaker_ and
// h's tie group T in tied_. Each mass is bilinear in the two opponents' reaches, so this is
//   M(W, W) + 1/2 (M(W, T) + M(T, W)) + 1/3 M(T, T),
// where the mixed masses have no hand-by-hand product term: no hand is in both W and T.
TRELVIK_ALWAYS_INLINE double TerminalEvaluator::ThreeWayShare(int a, int b) const
{
    const auto disjoint = [a, b](const CardReach& reach) { return reach.Disjoint(a, b); };
    const auto own = [a, b](const CardReach& reach) { return double(reach.pair[a][b]); };
    const auto joint = [&](const CardReach& q, const CardReach& r) {
        return disjoint(q) * disjoint(r) + own(q) * own(r);
    };
    const CardReach& w0 = weaker_[0];
    const CardReach& w1 = weaker_[1];
    const CardReach& t0 = tied_[0];
    const CardReach& t1 = tied_[1];
    return joint(w0, w1) + 0.5 * (joint(w0, t1) + joint(t0, w1)) + joint(t0, t1) / 3.0
        - SharedCardShare(w0, w1, t0, t1, a, b) + weakerProduct_.Disjoint(a, b) + tiedProduct_.Disjoint(a, b) / 3.0;
}

// Hands of no reach are added too: a branch on them would be mispredicted, adding 0 costs
// less.
void TerminalEvaluator::Fill(const std::array<Opponent, 2>& opponents)
{
    for (size_t slot = 0; slot < opponents.size(); ++slot) {
        const Opponent& opponent = opponents[slot];
        for (int h = 0; h < opponent.hands->Count(); ++h)
            full_[slot].Add(opponent.hands->LowCard(h), opponent.hands->HighCard(h), opponent.reach[h]);
    }
    const Opponent& first = opponents[0];
    const Opponent& second = opponents[1];
    for (int h = 0; h < first.hands->Count(); ++h) {
        const int other = second.hands->HandOfCombo(first.hands->Combo(h));
        if (other >= 0 && first.reach[h] != 0.0f && second.reach[other] != 0.0f)
            fullProduct_.Add(first.hands->LowCard(h), first.hands->HighCard(h), first.reach[h] * second.reach[other]);
    }
}

void TerminalEvaluator::ClearFull(const std::array<Opponent, 2>& opponents)
{
    for (size_t slot = 0; slot < opponents.size(); ++slot) {
        const Opponent& opponent = opponents[slot];
        for (int h = 0; h < opponent.hands->Count(); ++h)
            full_[slot].Clear(opponent.hands->LowCard(h), opponent.hands->HighCard(h));
        Reset(full_[slot]);
    }
    Reset(fullProduct_);
}

// Heads-up the opponent's reach disjoint from h = {a, b} needs per-card sums only: the
// pair term of the inclusion-exclusion is the opponent's reach on h's own combo. Each
// card's sum is taken over the hands that hold it, in a register: adding each hand to two
// cards' sums in memory would chain the additions through the stores.
void TerminalEvaluator::HeadsUpMass(const PlayerHands& own, const Opponent& opponent, double scale, float* out)
{
    float perCard[kCardStride] = {};
    for (int card = 0; card < kCardCount; ++card) {
        float sum = 0.0f;
        for (int h : opponent.hands->HandsWithCard(card))
            sum += opponent.reach[h];
        perCard[card] = sum;
    }
    const float total = float(CardTotal(perCard));
    const float factor = float(scale);
    for (int h = 0; h < own.Count(); ++h) {
        const int same = opponent.hands->HandOfCombo(own.Combo(h));
        const float pair = same >= 0 ? opponent.reach[same] : 0.0f;
        out[h] = factor * (total - perCard[own.LowCard(h)] - perCard[own.HighCard(h)] + pair);
    }
}

TRELVIK_AVX2_CLONES void TerminalEvaluator::OpponentMass(const PlayerHands& own, const std::array<Opponent, 2>& opponents, float* mass)
{
    if (!opponents[1].hands) {
        HeadsUpMass(own, opponents[0], 1.0, mass);
        return;
    }
    Fill(opponents);
    for (int h = 0; h < own.Count(); ++h)
        mass[h] = float(Mass(full_[0], full_[1], fullProduct_, own.LowCard(h), own.HighCard(h)));
    ClearFull(opponents);
}

TRELVIK_AVX2_CLONES void TerminalEvaluator::Evaluate(const TerminalPayoff& payoff, int player, const PlayerHands& own,
                                 const std::array<Opponent, 2>& opponents, const RiverOrder* order, float* values)
{
    const bool againstFirst = payoff.below[0] != 0.0 || payoff.notAbove[0] != 0.0;
    const bool againstSecond = payoff.below[1] != 0.0 || payoff.notAbove[1] != 0.0;
    const bool showdown = againstFirst || againstSecond || payoff.threeWay != 0.0;
    if (!opponents[1].hands) {
        if (showdown && order)
            SweepHeadsUp(payoff, player, own, opponents[0], *order, values);
        else if (payoff.alpha == 0.0)
            std::fill(values, values + own.Count(), 0.0f);
        else
            HeadsUpMass(own, opponents[0], payoff.alpha, values);
        return;
    }
    if (showdown && order && payoff.threeWay == 0.0 && againstFirst != againstSecond) {
        SweepAgainstOne(payoff, player, own, opponents, againstFirst ? 0 : 1, *order, values);
        return;
    }
    if (showdown && order) {
        // The whole sums are read only where the player faces one opponent alone.
        const bool againstOne = againstFirst || againstSecond;
        if (againstOne)
            Fill(opponents);
        Sweep(payoff, player, own, opponents, *order, values);
        if (againstOne)
            ClearFull(opponents);
        return;
    }
    Fill(opponents);
    for (int h = 0; h < own.Count(); ++h)
        values[h] = payoff.alpha == 0.0
            ? 0.0f
            : float(payoff.alpha * Mass(full_[0], full_[1], fullProduct_, own.LowCard(h), own.HighCard(h)));
    ClearFull(opponents);
}

// Heads-up the weaker mass disjoint from h = {a, b} needs per-card sums only: the one pair
// entry it would read is h's own combo, which is among the weaker once h's tie group is in.
// Once every group is in, the sums hold the opponent's whole reach, for the terms paid
// whatever the cards. The sweep values every entry as if it were the player's, in the
// order's own arrays, and hands the player's values over at the end: the loops then run
// without branches on whose hand an entry is.
void TerminalEvaluator::SweepHeadsUp(const TerminalPayoff& payoff, int player, const PlayerHands& own,
                                     const Opponent& opponent, const RiverOrder& order, float* values)
{
    const std::vector<RiverHand>& hands = order.Hands();
    const int count = int(hands.size());
    float reach[kRiverLiveHandCount];   // the opponent's, per entry
    float value[kRiverLiveHandCount];
    float perCard[kCardStride] = {};
    float total = 0.0f;
    const auto disjoint = [&](int k) {
        return total - perCard[hands[size_t(k)].low] - perCard[hands[size_t(k)].high];
    };
    const float below = float(payoff.below[0]);
    const float notAbove = float(payoff.notAbove[0]);
    for (int begin = 0; begin < count;) {
        // The group's values against the weaker, until the strength changes.
        const qint32 strength = hands[size_t(begin)].strength;
        int end = begin;
        for (; end < count && hands[size_t(end)].strength == strength; ++end)
            value[end] = below * disjoint(end);
        for (int k = begin; k < end; ++k) {
            const RiverHand& entry = hands[size_t(k)];
            const int other = entry.hand[opponent.player];
            reach[k] = other >= 0 ? opponent.reach[other] : 0.0f;
            perCard[entry.low] += reach[k];
            perCard[entry.high] += reach[k];
            total += reach[k];
        }
        for (int k = begin; k < end; ++k)
            value[k] += notAbove * (disjoint(k) + reach[k]);
        begin = end;
    }
    std::fill(values, values + own.Count(), 0.0f);   // hands the river board blocks stay 0
    const float alpha = float(payoff.alpha);
    for (int k = 0; k < count; ++k) {
        const int mine = hands[size_t(k)].hand[player];
        if (mine >= 0)
            values[mine] = value[k] + alpha * (disjoint(k) + reach[k]);
    }
}

// A showdown against one opponent (slot `against`) with the other's hand out of it, folded or
// dead but still dealt: a hand h is paid
//   alpha M(all) + below M(weaker) + notAbove M(weaker or equal),
// and each mass is linear in the first opponent's reach, so it is one mass of a reach
// weighted by how h fares against each hand: alpha + below + notAbove on the weaker, alpha +
// notAbove on h's tie group, alpha on the stronger. The sweep keeps that weighted reach in
// weaker_[against] (with its product with the other's in weakerProduct_), moving each tie
// group from alpha to alpha + notAbove while its own hands are valued and then to the weaker's
// weight: one mass per hand, where the three masses would take three passes over the cards.
TRELVIK_AVX2_CLONES void TerminalEvaluator::SweepAgainstOne(const TerminalPayoff& payoff, int player,
                                                           const PlayerHands& own,
                                                           const std::array<Opponent, 2>& opponents, int against,
                                                           const RiverOrder& order, float* values)
{
    std::fill(values, values + own.Count(), 0.0f);   // hands the river board blocks stay 0
    const int out = 1 - against;
    const int facing = opponents[size_t(against)].player;
    const int beside = opponents[size_t(out)].player;
    const std::vector<RiverHand>& hands = order.Hands();
    CardReach& weighted = weaker_[size_t(against)];
    // Adds `weight` times the opponent's reach on entry k, and its product with the other's.
    const auto add = [&](const RiverHand& entry, double weight) {
        const int first = entry.hand[facing];
        if (first < 0 || weight == 0.0)
            return;
        const float reach = opponents[size_t(against)].reach[first];
        if (reach == 0.0f)
            return;
        weighted.Add(entry.low, entry.high, float(weight) * reach);
        const int second = entry.hand[beside];
        if (second >= 0 && opponents[size_t(out)].reach[second] != 0.0f)
            weakerProduct_.Add(entry.low, entry.high, float(weight) * reach * opponents[size_t(out)].reach[second]);
    };
    const double below = payoff.below[against];
    const double notAbove = payoff.notAbove[against];
    const Opponent& other = opponents[size_t(out)];
    for (int h = 0; h < other.hands->Count(); ++h)
        full_[size_t(out)].Add(other.hands->LowCard(h), other.hands->HighCard(h), other.reach[h]);
    for (const RiverHand& entry : hands)
        add(entry, payoff.alpha);
    const CardReach& first = against == 0 ? weighted : full_[0];
    const CardReach& second = against == 0 ? full_[1] : weighted;
    for (size_t begin = 0; begin < hands.size();) {
        size_t end = begin + 1;
        while (end < hands.size() && hands[end].strength == hands[begin].strength)
            ++end;
        for (size_t k = begin; k < end; ++k)
            add(hands[k], notAbove);
        for (size_t k = begin; k < end; ++k)
            if (hands[k].hand[player] >= 0)
                values[hands[k].hand[player]]
                    = float(Mass(first, second, weakerProduct_, hands[k].low, hands[k].high));
        for (size_t k = begin; k < end; ++k)
            add(hands[k], below);
        begin = end;
    }
    for (const RiverHand& entry : hands)
        weighted.Clear(entry.low, entry.high);
    Reset(weighted);
    Reset(weakerProduct_);
    for (int h = 0; h < other.hands->Count(); ++h)
        full_[size_t(out)].Clear(other.hands->LowCard(h), other.hands->HighCard(h));
    Reset(full_[size_t(out)]);
}

// Once every group is in, the weaker sums hold the opponents' whole reach: the terms paid
// whatever the cards are taken from them before they are cleared.
//
// A mass whose opponent hands in a tie group have no reach is the same after the group as
// before it: it is taken once, with both weights. The tied mass needs both opponents in the
// group: where one has no reach there, it is 0. Narrow ranges, and the many hands a solve
// stops playing, make such groups common.
TRELVIK_AVX2_CLONES void TerminalEvaluator::Sweep(const TerminalPayoff& payoff, int player, const PlayerHands& own,
                              const std::array<Opponent, 2>& opponents, const RiverOrder& order, float* values)
{
    std::fill(values, values + own.Count(), 0.0f);   // hands the river board blocks stay 0
    const bool againstFirst = payoff.below[0] != 0.0 || payoff.notAbove[0] != 0.0;
    const bool againstSecond = payoff.below[1] != 0.0 || payoff.notAbove[1] != 0.0;
    const bool threeWay = payoff.threeWay != 0.0;
    const bool threeWayOnly = threeWay && !againstFirst && !againstSecond;
    const int firstPlayer = opponents[0].player;
    const int secondPlayer = opponents[1].player;

    // The weights of h's masses against the opponents' hands counted as weaker so far; a
    // mass of weight 0 is not taken. Three-way share = 1/2 (M(weaker) + M(weaker or equal))
    // - 1/6 M(tied, tied).
    struct Weights {
        double first;    // of M(weaker, all)
        double second;   // of M(all, weaker)
        double both;     // of M(weaker, weaker)
        double tied;     // of M(tied, tied)
    };
    auto accumulate = [&](const RiverHand& entry, const Weights& weights) {
        const int a = entry.low;
        const int b = entry.high;
        double value = 0.0;
        if (againstFirst && weights.first != 0.0)
            value += weights.first * Mass(weaker_[0], full_[1], weakerProduct_, a, b);
        if (againstSecond && weights.second != 0.0)
            value += weights.second * Mass(full_[0], weaker_[1], weakerProduct_, a, b);
        if (threeWay && weights.both != 0.0)
            value += weights.both * Mass(weaker_[0], weaker_[1], weakerProduct_, a, b);
        if (threeWay && weights.tied != 0.0)
            value += weights.tied * Mass(tied_[0], tied_[1], tiedProduct_, a, b);
        values[entry.hand[player]] += float(value);
    };

    const std::vector<RiverHand>& hands = order.Hands();
    for (size_t begin = 0; begin < hands.size();) {
        size_t end = begin + 1;
        while (end < hands.size() && hands[end].strength == hands[begin].strength)
            ++end;
        bool firstReaches = false;
        bool secondReaches = false;
        for (size_t k = begin; k < end; ++k) {
            const RiverHand& entry = hands[k];
            const int first = entry.hand[firstPlayer];
            const int second = entry.hand[secondPlayer];
            groupReach_[k - begin] = {first >= 0 ? opponents[0].reach[first] : 0.0f,
                                      second >= 0 ? opponents[1].reach[second] : 0.0f};
            firstReaches = firstReaches || groupReach_[k - begin][0] != 0.0f;
            secondReaches = secondReaches || groupReach_[k - begin][1] != 0.0f;
        }
        const bool eitherReaches = firstReaches || secondReaches;
        const auto addGroup = [&](std::array<CardReach, 2>& sides, ProductReach& product) {
            for (size_t k = begin; k < end; ++k) {
                const RiverHand& entry = hands[k];
                const float q = groupReach_[k - begin][0];
                const float r = groupReach_[k - begin][1];
                sides[0].Add(entry.low, entry.high, q);
                sides[1].Add(entry.low, entry.high, r);
                product.Add(entry.low, entry.high, q * r);
            }
        };
        if (threeWayOnly && eitherReaches) {
            // A hand's share before and after its group in one pass over the cards.
            addGroup(tied_, tiedProduct_);
            for (size_t k = begin; k < end; ++k)
                if (hands[k].hand[player] >= 0)
                    values[hands[k].hand[player]]
                        += float(payoff.threeWay * ThreeWayShare(hands[k].low, hands[k].high));
            addGroup(weaker_, weakerProduct_);
        } else {
            const double half = 0.5 * payoff.threeWay;
            const Weights before{firstReaches ? payoff.below[0] : payoff.below[0] + payoff.notAbove[0],
                                 secondReaches ? payoff.below[1] : payoff.below[1] + payoff.notAbove[1],
                                 eitherReaches ? half : payoff.threeWay, 0.0};
            const Weights after{firstReaches ? payoff.notAbove[0] : 0.0, secondReaches ? payoff.notAbove[1] : 0.0,
                                eitherReaches ? half : 0.0,
                                firstReaches && secondReaches ? -payoff.threeWay / 6.0 : 0.0};
            for (size_t k = begin; k < end; ++k)
                if (hands[k].hand[player] >= 0)
                    accumulate(hands[k], before);
            if (!eitherReaches) {   // the sums stay as they are
                begin = end;
                continue;
            }
            addGroup(weaker_, weakerProduct_);
            if (threeWay)
                addGroup(tied_, tiedProduct_);
            for (size_t k = begin; k < end; ++k)
                if (hands[k].hand[player] >= 0)
                    accumulate(hands[k], after);
        }
        if (threeWay) {
            // A group touches a few cards only: their entries are cleared, not whole rows.
            for (size_t k = begin; k < end; ++k) {
                const int low = hands[k].low;
                const int high = hands[k].high;
                for (CardReach& side : tied_) {
                    side.Clear(low, high);
                    side.perCard[low] = side.perCard[high] = 0.0f;
                }
                tiedProduct_.perCard[low] = tiedProduct_.perCard[high] = 0.0f;
            }
            tied_[0].total = tied_[1].total = tiedProduct_.total = 0.0;
        }
        begin = end;
    }
    if (payoff.alpha != 0.0)
        for (const RiverHand& entry : hands)
            if (entry.hand[player] >= 0)
                values[entry.hand[player]]
                    += float(payoff.alpha * Mass(weaker_[0], weaker_[1], weakerProduct_, entry.low, entry.high));
    for (const RiverHand& entry : hands)
        for (CardReach& side : weaker_)
            side.Clear(entry.low, entry.high);
    for (CardReach& side : weaker_)
        Reset(side);
    Reset(weakerProduct_);
}
