#pragma once

#include "model/boards/FlopSubset.h"
#include "model/cards/Cards.h"

#include <vector>

// The chance node between the preflop and the flop. The weighted flop list names suit
// classes of flops; a class's weight scales its natural frequency (its number of flops), so
// the default list of all 1755 classes at weight 1 deals every flop as often as a deck does.
// A class is played on its listed flop only: the value of a hand on any flop of the class is
// the listed flop's value of the suit-renamed hand, so a hand's value over the class is the
// listed flop's values averaged over all 24 suit renamings of the hand (and the reach that
// enters the listed flop's subgame is averaged the same way). This is exact when ranges and
// strategies do not tell suits apart, as preflop ranges by hand class do; otherwise the
// postflop play of a class is the suit-averaged one.
//
// Blocked flops: every hand dealt stays dealt, a folded one included, and the subgames value
// a holding that touches the flop at 0, so each flop of a class comes with chance share /
// class size / D to the holdings of all players dealt in that miss it, where D is the chance
// that their holdings miss a flop so dealt, over the root ranges (with card removal between
// the holdings). With the full list, D is C(52 - 2n, 3) / C(52, 3) for n players whatever the
// ranges, which is the exact deal; with a subset the deal is restricted to the listed classes
// and scaled to add up to 1 over the root ranges, without conditioning the class on each
// holding: the flop chances of one set of holdings need not add up to 1. Needs the hand tables.
struct DealtFlop {
    BoardMask mask = 0;
    std::vector<int> cards;   // ascending
    std::vector<BoardMask> members;   // the flops of the class
    // Chance of the class, weight x class size over the sum of those of the list.
    double share = 0.0;
};

class FlopDeal {
public:
    // Classes with a weight that is not positive, or a mask that is no flop, are left out.
    explicit FlopDeal(const FlopWeightList& list);

    const std::vector<DealtFlop>& Flops() const { return flops_; }
    // out[c] = the mean of in[σ(c)] over the 24 suit renamings σ of combo c. `in` and `out`
    // hold kComboCount figures and may not overlap.
    static void SuitAverage(const float* in, float* out);
    // The distinct flops the suit renamings make of `mask`.
    static std::vector<BoardMask> ClassMembers(BoardMask mask);

private:
    std::vector<DealtFlop> flops_;
};
