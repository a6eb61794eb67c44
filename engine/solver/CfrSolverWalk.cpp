// The passes over the tree: a training pass updates one player's regrets and average
// strategy, a measuring pass values one player's hands under the average strategies and
// against them with a best response, and may store per-node figures for the result.

#include "engine/solver/CfrSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {

void Zero(float* values, int count)
{
    if (values)
        std::fill(values, values + count, 0.0f);
}

bool AnyPositive(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] > 0.0f)
            return true;
    return false;
}

// sum[h] = rows[0][h] + ... + rows[count - 1][h]
void SumRows(const float* rows, int count, int width, float* sum)
{
    std::copy(rows, rows + width, sum);
    for (int row = 1; row < count; ++row) {
        const float* values = rows + size_t(row) * size_t(width);
        for (int h = 0; h < width; ++h)
            sum[h] += values[h];
    }
}

// Divides each row of an actions x count matrix by the hands' sums; a hand whose sum is
// not positive gets every action evenly. The division is taken for every hand and the
// result selected after, so the loop runs in vector registers.
void Normalise(const float* sums, int actions, int count, float* matrix)
{
    const float even = 1.0f / float(actions);
    for (int a = 0; a < actions; ++a) {
        float* row = matrix + size_t(a) * size_t(count);
        for (int h = 0; h < count; ++h) {
            const float share = row[h] / sums[h];
            row[h] = sums[h] > 0.0f ? share : even;
        }
    }
}

// Rounds each hand's column of an actions x count strategy to whole multiples of
// 1 / shares: every action gets the integer part of its share, and the units left over go
// to the largest fractional parts, the earlier action first among equals.
void RoundToShares(float* strategy, int actions, int count, int shares)
{
    std::vector<double> exact(static_cast<size_t>(actions));
    std::vector<int> order(static_cast<size_t>(actions));
    for (int h = 0; h < count; ++h) {
        double sum = 0.0;
        for (int a = 0; a < actions; ++a)
            sum += strategy[size_t(a) * size_t(count) + size_t(h)];
        int given = 0;
        for (int a = 0; a < actions; ++a) {
            const double value = strategy[size_t(a) * size_t(count) + size_t(h)];
            exact[size_t(a)] = sum > 0.0 ? shares * value / sum : double(shares) / actions;
            given += int(exact[size_t(a)]);
        }
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&exact](int x, int y) {
            return exact[size_t(x)] - std::floor(exact[size_t(x)]) > exact[size_t(y)] - std::floor(exact[size_t(y)]);
        });
        for (int a = 0; a < actions; ++a) {
            const int units = int(exact[size_t(a)]);
            strategy[size_t(a) * size_t(count) + size_t(h)] = float(units) / float(shares);
        }
        for (int k = 0; k < shares - given && k < actions; ++k)
            strategy[size_t(order[size_t(k)]) * size_t(count) + size_t(h)] += 1.0f / float(shares);
    }
}

} // namespace

CfrSolver::Workspace& CfrSolver::ThisThread() const
{
    if (input_.sharedWorkspace) {
        static thread_local Workspace shared;
        return shared;
    }
    return *workspaces_[size_t(pool_->CurrentThread())];
}

std::mt19937_64& CfrSolver::ThisRandom() { return randoms_[size_t(pool_->CurrentThread())]; }

const CfrSolver::WalkedRiver& CfrSolver::RiverOn(int instance) const
{
    // A river instance is its turn's times the rivers dealt there, plus the river's place.
    WalkedRiver& river = ThisThread().rivers[size_t(instance % kWalkedRivers)];
    if (river.solver != id_ || river.instance != instance) {
        const BoardMask board = tree_->InstanceBoard(tree_->MaxDepth(), instance);
        river.solver = id_;
        river.instance = instance;
        river.order.emplace(handsInHand_, board);
        if (Bucketed())
            handBuckets_.OfRiver(*river.order, river.buckets);
    }
    return river;
}

const RiverOrder* CfrSolver::RiverOrderAt(int instance) const
{
    if (riverOrders_)
        return &(*riverOrders_)[size_t((*riverOrderOfInstance_)[size_t(instance)])];
    return &*RiverOn(instance).order;
}

const quint8* CfrSolver::BucketsAt(int depth, int instance) const
{
    if (depth < int(comboBuckets_.size()) && !comboBuckets_[size_t(depth)].empty())
        return comboBuckets_[size_t(depth)][size_t(instance)].data();
    return RiverOn(instance).buckets.data();
}

int CfrSolver::NodeIndex(const SolverNode& node) const { return int(&node - tree_->Nodes().data()); }

bool CfrSolver::OpponentsReach(int player, const Reach& reach) const
{
    for (int q = 0; q < kPlayerCount; ++q)
        if (q != player && reach.of[q] && !AnyPositive(reach.of[q], hands_[size_t(q)].Count()))
            return false;
    return true;
}

std::array<TerminalEvaluator::Opponent, 2> CfrSolver::OpponentsOf(int player, const Reach& reach) const
{
    std::array<TerminalEvaluator::Opponent, 2> opponents;
    size_t slot = 0;
    for (int q : OpponentsInHand(player, tree_->DealtMask()))
        opponents[slot++] = {q, &hands_[size_t(q)], reach.of[q]};
    return opponents;
}

// The work of each of the `walks` subtrees below `node`, in the units of workDone_.
qint64 CfrSolver::WalkedUnits(const Walk& walk, const SolverNode& node, int walks) const
{
    const bool sampled = walk.pass == Pass::Train && Sampling();
    const int root = tree_->RootIndex();
    const double whole = sampled ? trainingWork_[size_t(root)] : tree_->Node(root).work;
    const double work = sampled ? trainingWork_[size_t(NodeIndex(node))] : node.work;
    if (walks <= 0 || !(whole > 0.0))
        return 0;
    double share = work / whole / walks;
    // Below the first deal a node is walked once per card walked there, and its work counts in
    // the whole once per card dealt there: a full pass walks one card of each orbit.
    if (node.depth > 0 && !sampled)
        share *= double(tree_->CardsToDeal(0)) / double(deals_[0][0].solved.size());
    const double units = sampled ? kWalkUnits : FullPassUnits();
    return qint64(std::llround(units * share * (walk.pass == Pass::Measure ? kMeasureWeight : 1.0)));
}

void CfrSolver::ForChildren(const Walk& walk, const SolverNode& node, int count, const std::function<void(int)>& body)
{
    const bool sampled = walk.pass == Pass::Train && Sampling();
    const double work = sampled ? trainingWork_[size_t(NodeIndex(node))] : node.work;
    if (pool_->ThreadCount() > 1 && work >= (sampled ? trainingGrain_ : grain_)) {
        pool_->ParallelFor(count, body);
        return;
    }
    for (int i = 0; i < count; ++i)
        body(i);
}

void CfrSolver::Visit(const Walk& walk, int nodeIndex, int instance, const Reach& reach, float* values, float* best)
{
    const SolverNode& node = tree_->Node(nodeIndex);
    const int count = hands_[size_t(walk.player)].Count();
    // Where nobody else gets, every value below is 0. A training pass of discounted CFR still
    // walks down to the terminals: the player's own average strategy grows with his own reach
    // there, and discounted CFR scales every sum each iteration, reached or not. The sampling
    // algorithms discount a strategy by its own updates, so they leave such subtrees alone.
    const bool prunable = walk.pass == Pass::Measure || node.kind == SolverNodeKind::Terminal || Sampling();
    // Below the kept nodes a collecting pass prunes as any measuring pass does.
    const bool collects = walk.collect && node.depth <= KeptDepth();
    if (!collects && prunable && !OpponentsReach(walk.player, reach)) {
        Zero(values, count);
        Zero(best, count);
    } else if (node.kind == SolverNodeKind::Terminal) {
        VisitTerminal(walk, node, instance, reach, values, best);
    } else if (node.kind == SolverNodeKind::Chance) {
        VisitChance(walk, node, instance, reach, values, best);
    } else if (node.childCount == 1) {
        Visit(walk, node.firstChild, instance, reach, values, best);
    } else if (node.player == walk.player) {
        VisitOwnDecision(walk, node, instance, reach, values, best);
    } else {
        VisitOtherDecision(walk, node, instance, reach, values, best);
    }
    if (walk.collect)
        Collect(walk, nodeIndex, instance, reach, values, best);
}

void CfrSolver::VisitTerminal(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                              float* values, float* best)
{
    const RiverOrder* order = node.showdown ? RiverOrderAt(instance) : nullptr;
    const PlayerHands& own = hands_[size_t(walk.player)];
    ThisThread().evaluator.Evaluate(tree_->Payoffs()[size_t(node.payoff)][size_t(walk.player)], walk.player, own,
                                    OpponentsOf(walk.player, reach), order, values);
    if (best)
        std::copy(values, values + own.Count(), best);
}

void CfrSolver::VisitChance(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                            float* values, float* best)
{
    const PlayerHands& own = hands_[size_t(walk.player)];
    const int count = own.Count();
    const int cards = tree_->CardsToDeal(node.depth);
    const Deal& deal = deals_[size_t(node.depth)][size_t(instance)];
    const int solved = int(deal.solved.size());
    const std::vector<int> opponents = OpponentsInHand(walk.player, tree_->DealtMask());
    // Each card is equally likely given the hands dealt, dead ones included; the first
    // opponent's reach carries that probability, so opponent masses below are already
    // weighted by it.
    const float chance = 1.0f / float(cards - 2 * (int(opponents.size()) + 1));
    size_t reachSize = 0;
    for (int q = 0; q < kPlayerCount; ++q)
        if (reach.of[q])
            reachSize += size_t(hands_[size_t(q)].Count());

    // A sampling training pass walks the sampled cards only, and weighs each so that the sum
    // estimates the whole deal's.
    const bool sampled = walk.pass == Pass::Train && Sampling();
    const std::vector<DealtSample> samples = sampled ? SampleDeal(deal, node.depth) : std::vector<DealtSample>();
    std::vector<float> weights;
    for (const DealtSample& sample : samples) {
        weights.resize(size_t(solved), 0.0f);
        weights[size_t(sample.solved)] = sample.weight;
    }

    const int walks = sampled ? int(samples.size()) : solved;
    const qint64 walkedUnits = node.depth == tree_->MaxDepth() - 1 ? WalkedUnits(walk, node, walks) : 0;

    ScratchFrame frame(ThisThread().scratch);
    float* childValues = frame.Take(size_t(solved) * size_t(count));
    float* childBest = best ? frame.Take(size_t(solved) * size_t(count)) : nullptr;
    float* reachBuffers = frame.Take(size_t(solved) * reachSize);

    ForChildren(walk, node, walks, [&](int k) {
        // What a cut pass leaves here is never used: no row is updated from it.
        if (Cuts(walk.pass)) {
            cut_ = true;
            return;
        }
        const int o = sampled ? samples[size_t(k)].solved : k;
        const int card = deal.solved[size_t(o)];
        Reach child;
        float* buffer = reachBuffers + size_t(o) * reachSize;
        for (int q = 0; q < kPlayerCount; ++q) {
            if (!reach.of[q])
                continue;
            const int size = hands_[size_t(q)].Count();
            const float scale = q == opponents.front() ? chance : 1.0f;
            for (int h = 0; h < size; ++h)
                buffer[h] = reach.of[q][h] * scale;
            for (int h : hands_[size_t(q)].HandsWithCard(card))
                buffer[h] = 0.0f;
            child.of[q] = buffer;
            buffer += size;
        }
        float* cardValues = childValues + size_t(o) * size_t(count);
        float* cardBest = childBest ? childBest + size_t(o) * size_t(count) : nullptr;
        const int j = tree_->DealtIndex(node.depth, instance, card);
        Visit(walk, node.firstChild, instance * cards + j, child, cardValues, cardBest);
        for (int h : own.HandsWithCard(card)) {
            cardValues[h] = 0.0f;
            if (cardBest)
                cardBest[h] = 0.0f;
        }
        walked_.fetch_add(walkedUnits, std::memory_order_relaxed);
    });
    const float* weighing = sampled ? weights.data() : nullptr;
    SumDealt(deal, walk.player, childValues, weighing, count, values);
    if (best)
        SumDealt(deal, walk.player, childBest, weighing, count, best);
}

// Distinct buckets drawn evenly, and in each a card drawn evenly among the bucket's dealt
// cards (a solved card stands for its whole orbit): every card's values enter the estimate
// with the inverse of the chance that they are drawn.
std::vector<CfrSolver::DealtSample> CfrSolver::SampleDeal(const Deal& deal, int depth)
{
    std::mt19937_64& random = ThisRandom();
    const int buckets = int(deal.buckets.size());
    const int count = SampleCount(depth, buckets);
    std::vector<int> order(static_cast<size_t>(buckets));
    std::iota(order.begin(), order.end(), 0);
    std::vector<DealtSample> samples;
    for (int i = 0; i < count; ++i) {
        std::swap(order[size_t(i)], order[size_t(std::uniform_int_distribution<int>(i, buckets - 1)(random))]);
        const size_t bucket = size_t(order[size_t(i)]);
        int pick = std::uniform_int_distribution<int>(0, deal.dealtInBucket[bucket] - 1)(random);
        for (int o : deal.buckets[bucket]) {
            pick -= deal.orbitSize[size_t(o)];
            if (pick < 0) {
                samples.push_back({o, float(double(buckets) / count * deal.dealtInBucket[bucket]
                                            / deal.orbitSize[size_t(o)])});
                break;
            }
        }
    }
    return samples;
}

// Adds up the values of every card a chance node deals: a solved card's row as it stands,
// a mirrored card's as its solved card's row with the hands renamed. With `weights` (per
// solved card), each row counts that many times, and rows of weight 0 were not walked.
void CfrSolver::SumDealt(const Deal& deal, int player, const float* rows, const float* weights, int count,
                         float* sum) const
{
    std::fill(sum, sum + count, 0.0f);
    for (const Deal::Source& source : deal.sources) {
        const float weight = weights ? weights[source.solved] : 1.0f;
        if (weight == 0.0f)
            continue;
        const float* row = rows + size_t(source.solved) * size_t(count);
        if (source.pull < 0) {
            for (int h = 0; h < count; ++h)
                sum[h] += weight * row[h];
            continue;
        }
        const std::vector<int>& map = symmetry_.HandMap(source.pull, player);
        for (int h = 0; h < count; ++h)
            sum[h] += weight * row[map[size_t(h)]];
    }
}

void CfrSolver::VisitOwnDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                                 float* values, float* best)
{
    const int player = walk.player;
    const int count = hands_[size_t(player)].Count();
    const int actions = node.childCount;
    const size_t size = size_t(actions) * size_t(count);
    const int nodeIndex = NodeIndex(node);

    ScratchFrame frame(ThisThread().scratch);
    float* strategy = frame.Take(size);
    float* childReach = frame.Take(size);
    float* childValues = frame.Take(size);
    float* childBest = best ? frame.Take(size) : nullptr;
    PlayedStrategy(walk, node, instance, strategy);
    for (int a = 0; a < actions; ++a) {
        const size_t row = size_t(a) * size_t(count);
        for (int h = 0; h < count; ++h)
            childReach[row + size_t(h)] = reach.of[player][h] * strategy[row + size_t(h)];
    }

    ForChildren(walk, node, actions, [&](int a) {
        Reach child = reach;
        child.of[player] = childReach + size_t(a) * size_t(count);
        Visit(walk, node.firstChild + a, instance, child, childValues + size_t(a) * size_t(count),
              childBest ? childBest + size_t(a) * size_t(count) : nullptr);
    });

    for (size_t i = 0; i < size; ++i)
        childReach[i] = strategy[i] * childValues[i];   // reused: weighted child values
    SumRows(childReach, actions, count, values);
    if (walk.pass == Pass::Train) {
        // A cut below leaves the child values unfinished: the rows stay as they were.
        if (!cut_)
            UpdateRegrets(node, instance, strategy, childValues, values, reach.of[player]);
        return;
    }
    if (!best)
        return;
    // A best response deviates with free hands only; locked hands keep their lock.
    const NodeLocks* locks = locks_.empty() ? nullptr : &locks_[size_t(nodeIndex)];
    const int lock = locks && !locks->byInstance.empty() ? locks->byInstance[size_t(instance)] : -1;
    for (int h = 0; h < count; ++h) {
        float value = childBest[h];
        if (lock >= 0 && locks->locks[size_t(lock)].locked[size_t(h)]) {
            value = 0.0f;
            for (int a = 0; a < actions; ++a)
                value += strategy[size_t(a) * size_t(count) + size_t(h)] * childBest[size_t(a) * size_t(count) + size_t(h)];
        } else {
            for (int a = 1; a < actions; ++a)
                value = std::max(value, childBest[size_t(a) * size_t(count) + size_t(h)]);
        }
        best[h] = value;
    }
}

void CfrSolver::VisitOtherDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                                   float* values, float* best)
{
    const int actor = node.player;
    const int actorCount = hands_[size_t(actor)].Count();
    const int count = hands_[size_t(walk.player)].Count();
    const int actions = node.childCount;
    const size_t actorSize = size_t(actions) * size_t(actorCount);
    const size_t size = size_t(actions) * size_t(count);

    ScratchFrame frame(ThisThread().scratch);
    float* strategy = frame.Take(actorSize);
    float* childValues = frame.Take(size);
    float* childBest = best ? frame.Take(size) : nullptr;
    PlayedStrategy(walk, node, instance, strategy);
    if (walk.pass == Pass::Train && training_ == SolverAlgorithm::ExternalSampling)
        SampleActions(node, reach.of[actor], strategy);
    // From here on the actor's reach per child.
    for (int a = 0; a < actions; ++a) {
        float* row = strategy + size_t(a) * size_t(actorCount);
        for (int h = 0; h < actorCount; ++h)
            row[h] *= reach.of[actor][h];
    }

    ForChildren(walk, node, actions, [&](int a) {
        Reach child = reach;
        child.of[actor] = strategy + size_t(a) * size_t(actorCount);
        Visit(walk, node.firstChild + a, instance, child, childValues + size_t(a) * size_t(count),
              childBest ? childBest + size_t(a) * size_t(count) : nullptr);
    });
    SumRows(childValues, actions, count, values);
    if (best)
        SumRows(childBest, actions, count, best);
}

// Each hand that gets here takes one action, drawn from its strategy.
void CfrSolver::SampleActions(const SolverNode& node, const float* reach, float* strategy)
{
    std::mt19937_64& random = ThisRandom();
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    const int count = hands_[size_t(node.player)].Count();
    for (int h = 0; h < count; ++h) {
        if (!(reach[h] > 0.0f))
            continue;
        float left = uniform(random);
        int taken = node.childCount - 1;
        for (int a = 0; a < node.childCount; ++a) {
            left -= strategy[size_t(a) * size_t(count) + size_t(h)];
            if (left < 0.0f) {
                taken = a;
                break;
            }
        }
        for (int a = 0; a < node.childCount; ++a)
            strategy[size_t(a) * size_t(count) + size_t(h)] = a == taken ? 1.0f : 0.0f;
    }
}

void CfrSolver::PlayedStrategy(const Walk& walk, const SolverNode& node, int instance, float* strategy) const
{
    if (walk.pass == Pass::Train)
        CurrentStrategy(node, instance, strategy);
    else
        AverageStrategy(node, instance, strategy);
    ApplyLock(node, NodeIndex(node), instance, strategy);
    if (walk.pass == Pass::Measure && roundingShares_ > 0)
        RoundToShares(strategy, node.childCount, hands_[size_t(node.player)].Count(), roundingShares_);
}

qint64 CfrSolver::FirstRow(const SolverNode& node, int instance) const
{
    return firstRow_[size_t(NodeIndex(node))] + qint64(slots_[size_t(node.depth)][size_t(instance)]) * node.childCount;
}

void CfrSolver::CurrentStrategy(const SolverNode& node, int instance, float* strategy) const
{
    NormalisedRows(StrategyStorage::Regrets, true, node, instance, strategy);
}

void CfrSolver::AverageStrategy(const SolverNode& node, int instance, float* strategy) const
{
    NormalisedRows(StrategyStorage::Sums, false, node, instance, strategy);
}

// The loops run row by row over contiguous hands, so they vectorise; every hand's sum is
// still taken over the actions in order.
void CfrSolver::NormalisedRows(StrategyStorage::Array array, bool positive, const SolverNode& node, int instance,
                               float* strategy) const
{
    const int width = RowWidth(node.player);
    const int actions = node.childCount;
    const size_t size = size_t(actions) * size_t(width);
    ScratchFrame frame(ThisThread().scratch);
    float* rows = Bucketed() ? frame.Take(size) : strategy;
    strategies_.Load(array, FirstRow(node, instance), actions, width, rows);
    if (positive)
        for (size_t i = 0; i < size; ++i)
            rows[i] = std::max(rows[i], 0.0f);
    float* sums = frame.Take(size_t(width));
    SumRows(rows, actions, width, sums);
    Normalise(sums, actions, width, rows);
    if (Bucketed())
        handBuckets_.Spread(rows, actions, hands_[size_t(node.player)], BucketsAt(node.depth, instance), strategy);
}

void CfrSolver::ApplyLock(const SolverNode& node, int nodeIndex, int instance, float* strategy) const
{
    if (locks_.empty() || locks_[size_t(nodeIndex)].byInstance.empty())
        return;
    const NodeLocks& locks = locks_[size_t(nodeIndex)];
    const int lock = locks.byInstance[size_t(instance)];
    if (lock < 0)
        return;
    const ResolvedLock& resolved = locks.locks[size_t(lock)];
    const int count = hands_[size_t(node.player)].Count();
    for (int h = 0; h < count; ++h) {
        if (!resolved.locked[size_t(h)])
            continue;
        for (int a = 0; a < node.childCount; ++a) {
            const size_t i = size_t(a) * size_t(count) + size_t(h);
            strategy[i] = resolved.strategy[i];
        }
    }
}

// In the compact form a bucket's regret is the sum of its hands' and its strategy sum takes
// the reach of all of them.
void CfrSolver::UpdateRegrets(const SolverNode& node, int instance, const float* strategy,
                              const float* childValues, const float* values, const float* ownReach)
{
    const PlayerHands& hands = hands_[size_t(node.player)];
    const int count = hands.Count();
    const int actions = node.childCount;
    const size_t size = size_t(actions) * size_t(count);
    const qint64 firstRow = FirstRow(node, instance);
    // A slot of the sampling algorithms is only ever updated by one thread at a time: the
    // cards a pass deals at one chance node lie in distinct buckets.
    const Discounts discounts = Sampling()
        ? DiscountsAt(++visits_[size_t(visitBase_[size_t(NodeIndex(node))] + slots_[size_t(node.depth)][size_t(instance)])])
        : discounts_;
    const float positive = discounts.positive;
    const float negative = discounts.negative;
    const float gain = discounts.gain;
    const float least = discounts.floorAtZero ? 0.0f : -std::numeric_limits<float>::max();
    const float kept = discounts.strategy;
    ScratchFrame frame(ThisThread().scratch);
    float* regretGains = frame.Take(size);
    float* sumGains = frame.Take(size);
    for (int a = 0; a < actions; ++a) {
        const size_t row = size_t(a) * size_t(count);
        for (int h = 0; h < count; ++h) {
            regretGains[row + size_t(h)] = childValues[row + size_t(h)] - values[h];
            sumGains[row + size_t(h)] = ownReach[h] * strategy[row + size_t(h)];
        }
    }
    int width = count;
    if (Bucketed()) {
        width = handBuckets_.Count();
        const quint8* buckets = BucketsAt(node.depth, instance);
        float* bucketRegrets = frame.Take(size_t(actions) * size_t(width));
        float* bucketSums = frame.Take(size_t(actions) * size_t(width));
        handBuckets_.Gather(regretGains, actions, hands, buckets, bucketRegrets);
        handBuckets_.Gather(sumGains, actions, hands, buckets, bucketSums);
        regretGains = bucketRegrets;
        sumGains = bucketSums;
    }
    const size_t figureCount = size_t(actions) * size_t(width);
    float* figures = frame.Take(figureCount);
    strategies_.Load(StrategyStorage::Regrets, firstRow, actions, width, figures);
    for (size_t i = 0; i < figureCount; ++i) {
        const float regret = figures[i];
        figures[i] = std::max(least, regret * (regret > 0.0f ? positive : negative) + gain * regretGains[i]);
    }
    strategies_.Store(StrategyStorage::Regrets, firstRow, actions, width, figures, roundingSeed_);
    strategies_.Load(StrategyStorage::Sums, firstRow, actions, width, figures);
    for (size_t i = 0; i < figureCount; ++i)
        figures[i] = figures[i] * kept + gain * sumGains[i];
    strategies_.Store(StrategyStorage::Sums, firstRow, actions, width, figures, roundingSeed_);
}

void CfrSolver::Collect(const Walk& walk, int nodeIndex, int instance, const Reach& reach, const float* values,
                        const float* best)
{
    const int entry = EntryIndex(nodeIndex, instance);
    if (entry < 0)
        return;
    const size_t player = size_t(walk.player);
    const int count = hands_[player].Count();
    SolverEntry& target = collecting_->entries[size_t(entry)];
    target.ev[player].assign(values, values + count);
    target.reach[player].assign(reach.of[player], reach.of[player] + count);
    CollectedFigures& figures = collected_[size_t(entry)];
    if (best)
        figures.best[player].assign(best, best + count);
    figures.mass[player].resize(size_t(count));
    ThisThread().evaluator.OpponentMass(hands_[player], OpponentsOf(walk.player, reach), figures.mass[player].data());
}
