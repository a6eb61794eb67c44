// The passes over the preflop tree: a training pass updates one player's regrets and average
// strategy at the preflop decisions and, through the subgames, below every line; a measuring
// pass values one player's hands under the average strategies and with a best response.

#include "engine/preflop/PreflopSolver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

bool PreflopSolver::Walk(Pass pass, int player, float* values, float* best)
{
    SpreadReaches(pass == Pass::Measure);
    // What a cut pass leaves below the lines is unfinished: nothing above them learns from it.
    if (!SolveSubgames(pass, player))
        return false;
    // Breadth first: every child lies after its parent.
    for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
        ValueNode(pass, player, i);
        if (collecting_)
            Remember(i, player, walk_[size_t(i)].reach, walk_[size_t(i)].values.data());
    }
    const NodeFigures& root = walk_.front();
    std::copy(root.values.begin(), root.values.end(), values);
    if (best)
        std::copy(root.best.begin(), root.best.end(), best);
    return true;
}

void PreflopSolver::SpreadReaches(bool average)
{
    walk_.resize(nodes_.size());
    for (int q = 0; q < kPlayerCount; ++q)
        walk_.front().reach[size_t(q)] = hands_[size_t(q)].Weights();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (node.kind != Kind::Decision)
            continue;
        NodeFigures& figures = walk_[i];
        const int actorCount = hands_[size_t(node.player)].Count();
        figures.strategy.resize(size_t(node.childCount) * size_t(actorCount));
        Strategy(node, average, figures.strategy.data());
        const std::vector<float>& actorReach = figures.reach[size_t(node.player)];
        for (int a = 0; a < node.childCount; ++a) {
            Reaches& childReach = walk_[size_t(node.firstChild + a)].reach;
            childReach = figures.reach;
            const float* share = figures.strategy.data() + size_t(a) * size_t(actorCount);
            for (int h = 0; h < actorCount; ++h)
                childReach[size_t(node.player)][size_t(h)] = actorReach[size_t(h)] * share[h];
        }
    }
}

// Every subgame of every line the player is in runs as one task, so that a short flop list
// still keeps every thread busy. The tasks start longest first, as the last pass timed them,
// so that no long one is left to run alone at the end; each writes its own rows, so the
// order changes no figure. A stop cuts the subgames' passes under way and skips those not
// begun: false then.
bool PreflopSolver::SolveSubgames(Pass pass, int player)
{
    struct Task {
        Line* line;
        size_t flop;
        const Reaches* comboReach;
    };
    std::vector<Reaches> comboReaches(lines_.size());
    std::vector<Task> tasks;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (node.kind != Kind::Flop)
            continue;
        Line& line = lines_[size_t(node.line)];
        if (!(line.inHandMask & (1 << player)))
            continue;
        comboReaches[size_t(node.line)] = LineReach(walk_[i].reach);
        line.flopValues.assign(line.subgames.size() * kComboCount, 0.0f);
        line.flopBest.assign(pass == Pass::Measure ? line.subgames.size() * kComboCount : 0, 0.0f);
        for (size_t f = 0; f < line.subgames.size(); ++f)
            if (line.subgames[f])
                tasks.push_back({&line, f, &comboReaches[size_t(node.line)]});
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
        return a.line->flopSeconds[a.flop] > b.line->flopSeconds[b.flop];
    });
    std::atomic<bool> cut{false};
    pool_->ParallelFor(int(tasks.size()), [&](int k) {
        if (Stopping()) {
            cut = true;
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const Task& task = tasks[size_t(k)];
        CfrSolver& subgame = *task.line->subgames[task.flop];
        Reaches subReach;
        const CfrSolver::Reaches pointers = SubgameReach(subgame, *task.comboReach, subReach);
        const PlayerHands& hands = subgame.Hands(player);
        std::vector<float> subValues(size_t(hands.Count()));
        std::vector<float> subBest(size_t(hands.Count()));
        const bool whole = pass == Pass::Train ? subgame.TrainPass(player, pointers, subValues.data())
                                               : subgame.MeasurePass(player, pointers, subValues.data(), subBest.data());
        if (!whole) {
            cut = true;
            return;
        }
        // A hand's value over the class: the listed flop's values of its suit renamings.
        std::vector<float> combos(kComboCount, 0.0f);
        hands.ToCombos(subValues.data(), combos.data(), 0.0f);
        FlopDeal::SuitAverage(combos.data(), task.line->flopValues.data() + task.flop * kComboCount);
        if (pass == Pass::Measure) {
            hands.ToCombos(subBest.data(), combos.data(), 0.0f);
            FlopDeal::SuitAverage(combos.data(), task.line->flopBest.data() + task.flop * kComboCount);
        }
        task.line->flopSeconds[task.flop] = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    });
    return !cut;
}

void PreflopSolver::ValueNode(Pass pass, int player, int index)
{
    const Node& node = nodes_[size_t(index)];
    NodeFigures& figures = walk_[size_t(index)];
    const PlayerHands& own = hands_[size_t(player)];
    figures.values.resize(size_t(own.Count()));
    figures.best.resize(pass == Pass::Measure ? size_t(own.Count()) : 0);
    float* best = pass == Pass::Measure ? figures.best.data() : nullptr;
    switch (node.kind) {
    case Kind::Fold:
        evaluator_->Evaluate(payoffs_[size_t(node.payoff)][size_t(player)], player, own,
                             OpponentsOf(player, figures.reach), nullptr, figures.values.data());
        if (best)
            std::copy(figures.values.begin(), figures.values.end(), best);
        break;
    case Kind::Flop:
        LineValues(player, node, figures.reach, figures.values.data(), best);
        break;
    case Kind::Decision:
        DecisionValues(pass, player, node, figures);
        break;
    }
}

void PreflopSolver::DecisionValues(Pass pass, int player, const Node& node, NodeFigures& figures)
{
    const int count = hands_[size_t(player)].Count();
    const size_t actions = size_t(node.childCount);
    const bool own = node.player == player;
    float* values = figures.values.data();
    float* best = pass == Pass::Measure ? figures.best.data() : nullptr;
    std::fill(values, values + count, 0.0f);
    if (best)
        std::fill(best, best + count, own ? -std::numeric_limits<float>::max() : 0.0f);
    for (size_t a = 0; a < actions; ++a) {
        const NodeFigures& child = walk_[size_t(node.firstChild) + a];
        for (int h = 0; h < count; ++h) {
            // The player's own choice weighs his action values; the others' reach is in them already.
            values[h] += own ? figures.strategy[a * size_t(count) + size_t(h)] * child.values[size_t(h)]
                             : child.values[size_t(h)];
            if (best)
                best[h] = own ? std::max(best[h], child.best[size_t(h)]) : best[h] + child.best[size_t(h)];
        }
    }
    if (pass != Pass::Train || !own)
        return;
    std::vector<float> childValues(actions * size_t(count));
    for (size_t a = 0; a < actions; ++a) {
        const std::vector<float>& child = walk_[size_t(node.firstChild) + a].values;
        std::copy(child.begin(), child.end(), childValues.begin() + std::ptrdiff_t(a * size_t(count)));
    }
    UpdateRegrets(node, figures.strategy.data(), childValues.data(), values, figures.reach[size_t(player)].data());
}

void PreflopSolver::LineValues(int player, const Node& node, const Reaches& reach, float* values, float* best)
{
    const Line& line = lines_[size_t(node.line)];
    if (!(line.inHandMask & (1 << player))) {
        FoldedPlayerValues(player, node, reach, values);
        if (best)
            std::copy(values, values + hands_[size_t(player)].Count(), best);
        return;
    }
    // Summed in the list's order, so the values do not depend on the threads.
    const size_t flops = line.subgames.size();
    std::vector<double> total(kComboCount, 0.0);
    std::vector<double> totalBest(best ? kComboCount : 0, 0.0);
    for (size_t f = 0; f < flops; ++f) {
        const double share = deal_.Flops()[f].share * flopScale_;
        for (int c = 0; c < kComboCount; ++c) {
            total[size_t(c)] += share * line.flopValues[f * kComboCount + size_t(c)];
            if (best)
                totalBest[size_t(c)] += share * line.flopBest[f * kComboCount + size_t(c)];
        }
    }
    const PlayerHands& own = hands_[size_t(player)];
    for (int h = 0; h < own.Count(); ++h) {
        values[h] = float(total[size_t(own.Combo(h))]);
        if (best)
            best[h] = float(totalBest[size_t(own.Combo(h))]);
    }
}

// A player who folded before the flop loses what he committed, whatever the cards, on every
// flop the deal gives the hands dealt, his own among them: per listed flop, the others' joint
// reach that fits with his hand and the flop, at the flop's chance.
void PreflopSolver::FoldedPlayerValues(int player, const Node& node, const Reaches& reach, float* values)
{
    const Line& line = lines_[size_t(node.line)];
    const Reaches comboReach = LineReach(reach);
    std::vector<double> total(kComboCount, 0.0);
    std::vector<float> combos(kComboCount);
    std::vector<float> averaged(kComboCount);
    for (size_t f = 0; f < line.subgames.size(); ++f) {
        const CfrSolver* subgame = line.subgames[f].get();
        if (!subgame)
            continue;
        Reaches subReach;
        const CfrSolver::Reaches pointers = SubgameReach(*subgame, comboReach, subReach);
        std::array<TerminalEvaluator::Opponent, 2> opponents;
        size_t slot = 0;
        for (int q : OpponentsInHand(player, dealtMask_))
            opponents[slot++] = {q, &subgame->Hands(q), pointers[size_t(q)]};
        const PlayerHands& own = subgame->Hands(player);
        std::vector<float> mass(size_t(own.Count()));
        evaluator_->OpponentMass(own, opponents, mass.data());
        own.ToCombos(mass.data(), combos.data(), 0.0f);
        FlopDeal::SuitAverage(combos.data(), averaged.data());
        const double share = deal_.Flops()[f].share * flopScale_;
        for (int c = 0; c < kComboCount; ++c)
            total[size_t(c)] += share * averaged[size_t(c)];
    }
    const PlayerHands& own = hands_[size_t(player)];
    const double committed = node.source->Bets[player];
    for (int h = 0; h < own.Count(); ++h)
        values[h] = float(-committed * total[size_t(own.Combo(h))]);
}

void PreflopSolver::Strategy(const Node& node, bool average, float* strategy) const
{
    const int count = hands_[size_t(node.player)].Count();
    const int actions = node.childCount;
    strategies_.Load(average ? StrategyStorage::Sums : StrategyStorage::Regrets, node.firstRow, actions, count,
                     strategy);
    for (int h = 0; h < count; ++h) {
        double sum = 0.0;
        for (int a = 0; a < actions; ++a) {
            float& share = strategy[size_t(a) * size_t(count) + size_t(h)];
            share = std::max(share, 0.0f);
            sum += share;
        }
        for (int a = 0; a < actions; ++a) {
            float& share = strategy[size_t(a) * size_t(count) + size_t(h)];
            share = sum > 0.0 ? float(share / sum) : 1.0f / float(actions);
        }
    }
    if (node.lock < 0)
        return;
    const Lock& lock = locks_[size_t(node.lock)];
    for (int h = 0; h < count; ++h)
        if (lock.locked[size_t(h)])
            for (int a = 0; a < actions; ++a)
                strategy[size_t(a) * size_t(count) + size_t(h)] = lock.strategy[size_t(a) * size_t(count) + size_t(h)];
}

// Discounted CFR: positive regrets kept at t^1.5 / (t^1.5 + 1), negative ones at 1/2, the
// strategy sums at ((t - 1) / t)^2, before this iteration's figures are added.
void PreflopSolver::UpdateRegrets(const Node& node, const float* strategy, const float* childValues,
                                  const float* values, const float* ownReach)
{
    const int count = hands_[size_t(node.player)].Count();
    const int actions = node.childCount;
    std::vector<float> figures(size_t(actions) * size_t(count));
    strategies_.Load(StrategyStorage::Regrets, node.firstRow, actions, count, figures.data());
    for (size_t i = 0; i < figures.size(); ++i) {
        const float regret = figures[i];
        figures[i] = regret * (regret > 0.0f ? positiveDiscount_ : 0.5f) + childValues[i] - values[i % size_t(count)];
    }
    strategies_.Store(StrategyStorage::Regrets, node.firstRow, actions, count, figures.data(), roundingSeed_);
    strategies_.Load(StrategyStorage::Sums, node.firstRow, actions, count, figures.data());
    for (size_t i = 0; i < figures.size(); ++i)
        figures[i] = figures[i] * strategyDiscount_ + ownReach[i % size_t(count)] * strategy[i];
    strategies_.Store(StrategyStorage::Sums, node.firstRow, actions, count, figures.data(), roundingSeed_);
}

PreflopSolver::Reaches PreflopSolver::LineReach(const Reaches& reach) const
{
    // By combo, suit-averaged as every listed flop stands for its class.
    Reaches comboReach;
    for (int q = 0; q < kPlayerCount; ++q) {
        if (!(dealtMask_ & (1 << q)))
            continue;
        std::vector<float> combos(kComboCount, 0.0f);
        hands_[size_t(q)].ToCombos(reach[size_t(q)].data(), combos.data(), 0.0f);
        comboReach[size_t(q)].resize(kComboCount);
        FlopDeal::SuitAverage(combos.data(), comboReach[size_t(q)].data());
    }
    return comboReach;
}

CfrSolver::Reaches PreflopSolver::SubgameReach(const CfrSolver& subgame, const Reaches& comboReach, Reaches& subReach)
{
    CfrSolver::Reaches pointers{};
    for (int q = 0; q < kPlayerCount; ++q) {
        if (!subgame.Dealt(q))
            continue;
        const PlayerHands& hands = subgame.Hands(q);
        subReach[size_t(q)].resize(size_t(hands.Count()));
        for (int g = 0; g < hands.Count(); ++g)
            subReach[size_t(q)][size_t(g)] = comboReach[size_t(q)][size_t(hands.Combo(g))];
        pointers[size_t(q)] = subReach[size_t(q)].data();
    }
    return pointers;
}

void PreflopSolver::Remember(int index, int player, const Reaches& reach, const float* values)
{
    const PlayerHands& own = hands_[size_t(player)];
    auto& stored = collectedValues_[size_t(index)][size_t(player)];
    stored.assign(values, values + own.Count());
    auto& mass = collectedMass_[size_t(index)][size_t(player)];
    mass.resize(size_t(own.Count()));
    evaluator_->OpponentMass(own, OpponentsOf(player, reach), mass.data());
    collectedReach_[size_t(index)][size_t(player)] = reach[size_t(player)];
}
