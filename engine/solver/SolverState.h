#pragma once

#include <QtGlobal>

#include <vector>

// What a discounted-CFR solve leaves behind so that it can be continued: the iterations
// done, a check of the layout its figures belong to, and the regrets and strategy sums of
// every decision in the solver's own order.
struct SolverState {
    qint32 iterations = 0;
    quint32 layout = 0;
    std::vector<float> regrets;
    std::vector<float> strategySums;

    bool Empty() const { return regrets.empty(); }
};
