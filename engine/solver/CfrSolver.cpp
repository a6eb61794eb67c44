/*
 * Runs counterfactual regret minimisation over a SolverTree. The constructor checks the board and
 * ranges, then builds hand lists, the tree, resolved locks, suit-symmetric deals grouped into card
 * buckets and the strategy row layout; sampling algorithms also get hand buckets and training-work
 * figures. Solve alternates one training pass per player in hand with best-response measurements.
 * Each measurement rebuilds the result entries, fills them during the walk, then finishes
 * strategies, values and mirrored cards. The subgame entry points let a caller drive iterations
 * itself, and State and Restore round-trip the full-pass figures behind a layout hash.
 */
#include "engine/solver/CfrSolver.h"

#include "engine/solver/ProgressEstimate.h"
#include "engine/solver/StallWatch.h"
#include "model/cards/HandTables.h"
#include "model/cards/RiverRanking.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>

namespace {

// Iterations between two best-response passes: a pass costs about as much as an iteration,
// so measuring takes a twentieth of a solve, and the extra measurement where the distances
// put the target keeps the solve from running on to the end of a block.
constexpr int kMeasureEvery = 20;
// Where the time budget brought a measurement inside the first block, the next ones come at
// this many times its iterations until the block ends: on a large flop the distances then
// follow the solve every few minutes instead of standing at the first one for twenty passes.
constexpr int kEarlyMeasureGrowth = 4;
// Grain is the root's work over threads * 8, so 4 threads give tasks of about a thirty-second of
// the tree.
constexpr double kTasksPerThread = 8.0;  // subtrees at least this small share of a thread run whole
// Every use clamps the thread count to 1..256.
constexpr int kMostThreads = 256;
// Both constants are used only by the default branch of DiscountsAt.
constexpr double kAlpha = 1.5;           // discounting of positive regrets
constexpr double kGamma = 2.0;           // weighting of later strategies in the average
// A sampling solve measures once its training since the last measurement took this many
// times as long as that measurement: a fifth of the time goes to measuring.
constexpr double kTrainingPerMeasure = 4.0;
constexpr quint32 kRestoreRounding = 0x5EED5EEDu;   // seed of the rounding of a restored state

// Elapsed seconds on the monotonic clock, so changes to the wall clock do not affect timing.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A river board has exactly five cards set.
bool IsRiverBoard(BoardMask board) { return std::bitset<kCardCount>(board).count() == 5; }

double WeightedSum(const std::vector<float>& weights, const std::vector<float>& values)
{
    double sum = 0.0;
    // Sums over the shorter of the two vectors.
    for (size_t h = 0; h < weights.size() && h < values.size(); ++h)
        sum += double(weights[h]) * double(values[h]);
    return sum;
}

} // namespace

// On any failure the constructor sets error_ and returns early, leaving later members unbuilt;
// Solve and the estimates check error_ first.
CfrSolver::CfrSolver(const SolverInput& input) : input_(input), training_(input.algorithm)
{
    BoardMask board = 0;
    for (int card : input.board) {
        // Rejects cards out of range and a card given twice.
        if (card < 0 || card >= kCardCount || (board & CardBit(card))) {
            error_ = QStringLiteral("Bad board");
            return;
        }
        board |= CardBit(card);
    }
    std::array<int, kPlayerCount> counts{};
    for (int p = 0; p < kPlayerCount; ++p) {
        // A folded player needs no range unless his bit is set in deadMask; with no root, every
        // player is skipped.
        if (!input.root || (input.root->folded[p] != 0 && !(input.deadMask & (1 << p))))
            continue;
        // A player who needs a range must give exactly one weight per combo.
        if (input.ranges[size_t(p)].size() != size_t(kComboCount)) {
            error_ = QStringLiteral("Player%1 has no range").arg(p + 1);
            return;
        }
        hands_[size_t(p)] = PlayerHands(input.ranges[size_t(p)], board);
        counts[size_t(p)] = hands_[size_t(p)].Count();
    }
    tree_ = std::make_unique<SolverTree>(input.root, board, input.startPot, input.payConfig, counts, input.deadMask);
    if (!tree_->Error().isEmpty()) {
        error_ = tree_->Error();
        return;
    }
    // Only players the tree reports as dealt get a pointer; the others stay null, and every loop
    // over handsInHand_ skips them.
    for (int p = 0; p < kPlayerCount; ++p)
        if (tree_->DealtMask() & (1 << p))
            handsInHand_[size_t(p)] = &hands_[size_t(p)];
    ResolveLocks(input.locks);
    if (!error_.isEmpty())
        return;
    // A sampling algorithm is swapped for discounted full passes when those fit in fullPassMemory.
    // The trial layout that FullPassesFit builds is rebuilt by the calls below.
    if (Sampling() && FullPassesFit())
        training_ = SolverAlgorithm::Discounted;
    static std::atomic<quint64> solves{0};
    // A process-wide counter gives each solver a distinct id, starting at 1.
    id_ = ++solves;
    if (Sampling()) {
        // The weights add up the range weights of every dealt player per combo and feed both
        // abstractions.
        std::vector<float> weights(kComboCount, 0.0f);
        for (const PlayerHands* hands : handsInHand_)
            for (int h = 0; hands && h < hands->Count(); ++h)
                weights[size_t(hands->Combo(h))] += hands->Weight(h);
        // At Perfect, the abstraction keeps its default of every card on its own.
        if (input.abstractionLevel < CardAbstraction::Perfect)
            abstraction_ = CardAbstraction(input.abstractionLevel, weights);
        if (input.handBuckets > 0)
            handBuckets_ = HandBuckets(input.handBuckets, weights);
    }
    // The order matters: deals use abstraction_, the layout uses the deals' buckets, hand buckets
    // use slots_, and training work uses the deals.
    BuildDeals();
    LayOutStrategies();
    BuildHandBuckets();
    SumTrainingWork();
}

CfrSolver::~CfrSolver() = default;

void CfrSolver::ResolveLocks(const std::vector<SolverLock>& locks)
{
    if (locks.empty())
        return;
    // Maps each source GameNode to its solver node index.
    std::map<const GameNode*, int> nodeOf;
    for (const SolverNode& node : tree_->Nodes())
        nodeOf[node.source] = NodeIndex(node);
    std::vector<const SolverLock*> ordered;
    for (const SolverLock& lock : locks)
        ordered.push_back(&lock);
    // Sorted by board mask, keeping input order among equal boards. Each instance later takes the
    // first key contained in its board, so this order decides which lock applies.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SolverLock* a, const SolverLock* b) { return a->board < b->board; });

    locks_.resize(tree_->Nodes().size());
    for (const SolverLock* lock : ordered) {
        const auto found = nodeOf.find(lock->node);
        const SolverNode* node = found == nodeOf.end() ? nullptr : &tree_->Node(found->second);
        // A single lock naming a missing or non-decision node, or having a strategy or mask of the
        // wrong size, fails the whole solve.
        if (!node || node->kind != SolverNodeKind::Decision
            || lock->strategy.size() != size_t(node->childCount) * size_t(kComboCount)
            || (!lock->handMask.empty() && lock->handMask.size() != size_t(kComboCount))) {
            error_ = QStringLiteral("A locked strategy does not fit the tree");
            return;
        }
        const PlayerHands& hands = hands_[size_t(node->player)];
        ResolvedLock resolved;
        resolved.strategy.assign(size_t(node->childCount) * size_t(hands.Count()), 0.0f);
        resolved.locked.assign(size_t(hands.Count()), 0);
        // Locks are action-major over kComboCount, and resolved strategies are action-major over
        // the player's hands.
        for (int h = 0; h < hands.Count(); ++h) {
            const int combo = hands.Combo(h);
            if (!lock->handMask.empty() && !lock->handMask[size_t(combo)])
                continue;
            double sum = 0.0;
            for (int a = 0; a < node->childCount; ++a)
                sum += std::max(0.0f, lock->strategy[size_t(a) * kComboCount + size_t(combo)]);
            // Hands outside the mask, or whose weights sum to zero, NaN or infinity, stay unlocked
            // and keep training.
            if (!(sum > 0.0) || !std::isfinite(sum))
                continue;
            resolved.locked[size_t(h)] = 1;
            // Negative weights count as 0 before normalising, so 2, 0, -1, 2 becomes 0.5, 0, 0,
            // 0.5.
            for (int a = 0; a < node->childCount; ++a)
                resolved.strategy[size_t(a) * size_t(hands.Count()) + size_t(h)]
                    = float(std::max(0.0f, lock->strategy[size_t(a) * kComboCount + size_t(combo)]) / sum);
        }
        NodeLocks& nodeLocks = locks_[size_t(found->second)];
        nodeLocks.keys.push_back(lock->board);
        nodeLocks.locks.push_back(std::move(resolved));
    }
    for (size_t i = 0; i < locks_.size(); ++i) {
        NodeLocks& nodeLocks = locks_[i];
        if (nodeLocks.locks.empty())
            continue;
        const int depth = tree_->Node(int(i)).depth;
        // byInstance gives, per board instance at the node's depth, the first key whose cards are
        // all on that board, or -1.
        nodeLocks.byInstance.assign(size_t(tree_->InstanceCount(depth)), -1);
        for (int instance = 0; instance < tree_->InstanceCount(depth); ++instance) {
            const BoardMask board = tree_->InstanceBoard(depth, instance);
            for (size_t k = 0; k < nodeLocks.keys.size(); ++k) {
                if ((board & nodeLocks.keys[k]) == nodeLocks.keys[k]) {
                    nodeLocks.byInstance[size_t(instance)] = int(k);
                    break;
                }
            }
        }
    }
}

void CfrSolver::BuildDeals()
{
    // Without suitIsomorphism, symmetry_ keeps its default.
    if (input_.suitIsomorphism)
        symmetry_ = SuitSymmetry(tree_->InstanceBoard(0, 0), handsInHand_, input_.locks);
    // One list of deals per chance depth, and one deal per instance of that depth.
    deals_.assign(size_t(tree_->MaxDepth()), {});
    for (int depth = 0; depth < tree_->MaxDepth(); ++depth) {
        for (int instance = 0; instance < tree_->InstanceCount(depth); ++instance) {
            Deal deal;
            deal.sources.resize(size_t(tree_->CardsToDeal(depth)));
            const BoardMask board = tree_->InstanceBoard(depth, instance);
            // Each orbit's card is solved, and its images refer back to it with their pull. The
            // solved card itself has pull -1, and orbitSize counts the solved card plus its
            // images.
            for (const SuitSymmetry::Orbit& orbit : symmetry_.Orbits(board)) {
                const int solved = int(deal.solved.size());
                deal.solved.push_back(orbit.card);
                deal.orbitSize.push_back(1 + int(orbit.images.size()));
                deal.sources[size_t(tree_->DealtIndex(depth, instance, orbit.card))] = {solved, -1};
                for (const SuitSymmetry::Image& image : orbit.images)
                    deal.sources[size_t(tree_->DealtIndex(depth, instance, image.card))] = {solved, image.pull};
            }
            // Buckets are formed over the solved cards only.
            GroupIntoBuckets(deal, abstraction_.Buckets(board, deal.solved));
            deals_[size_t(depth)].push_back(std::move(deal));
        }
    }
    if (deals_.empty())
        return;
    // The root is the only instance at depth 0, so these are all mirrors that results keep.
    const Deal& root = deals_[0][0];
    // mirrors_ is indexed by the root's dealt index; source is the dealt index of the card solved
    // for the mirror.
    mirrors_.assign(root.sources.size(), {});
    for (size_t j = 0; j < root.sources.size(); ++j) {
        const Deal::Source& source = root.sources[j];
        if (source.pull >= 0)
            mirrors_[j] = {tree_->DealtIndex(0, 0, root.solved[size_t(source.solved)]), source.pull};
    }
}

void CfrSolver::GroupIntoBuckets(Deal& deal, std::vector<int> bucketOf)
{
    // buckets grows to the highest bucket id seen. dealtInBucket adds orbit sizes, so a bucket
    // holding orbits of sizes 1 and 3 stands for 4 cards.
    deal.bucketOf = std::move(bucketOf);
    deal.buckets.clear();
    deal.dealtInBucket.clear();
    for (size_t o = 0; o < deal.solved.size(); ++o) {
        const size_t bucket = size_t(deal.bucketOf[o]);
        deal.buckets.resize(std::max(deal.buckets.size(), bucket + 1));
        deal.dealtInBucket.resize(deal.buckets.size(), 0);
        deal.buckets[bucket].push_back(int(o));
        deal.dealtInBucket[bucket] += deal.orbitSize[o];
    }
}

void CfrSolver::LayOutStrategies()
{
    // slots_[depth][instance] is the strategy slot of an instance, or -1; the root alone holds
    // slot 0 of depth 0.
    slots_.assign(size_t(tree_->MaxDepth() + 1), {});
    slots_[0] = {0};
    slotCounts_ = {1};
    for (int depth = 0; depth < tree_->MaxDepth(); ++depth) {
        const std::vector<int>& above = slots_[size_t(depth)];
        std::vector<int>& below = slots_[size_t(depth + 1)];
        below.assign(size_t(tree_->InstanceCount(depth + 1)), -1);
        const int cards = tree_->CardsToDeal(depth);
        int slots = 0;
        for (int instance = 0; instance < tree_->InstanceCount(depth); ++instance) {
            // Instances without a slot deal nothing into slots below them.
            if (above[size_t(instance)] < 0)
                continue;
            const Deal& deal = deals_[size_t(depth)][size_t(instance)];
            // Child instance index is instance * cards + dealt index. Cards of one bucket share a
            // slot and mirrored cards stay -1. A first instance with 10 buckets takes slots 0..9,
            // and the next starts at 10.
            for (size_t o = 0; o < deal.solved.size(); ++o)
                below[size_t(instance * cards + tree_->DealtIndex(depth, instance, deal.solved[o]))]
                    = slots + deal.bucketOf[o];
            slots += int(deal.buckets.size());
        }
        slotCounts_.push_back(slots);
    }
    // Sampling without narrowSampling uses default storage; other runs take their figure forms
    // from the compression level.
    if (Sampling() && !input_.narrowSampling) {
        strategies_ = StrategyStorage();
    } else {
        const std::array<FigureForm, 2> forms = StrategyStorage::FormsOfLevel(input_.compressionLevel);
        strategies_ = StrategyStorage(forms[StrategyStorage::Regrets], forms[StrategyStorage::Sums]);
    }
    firstRow_.assign(tree_->Nodes().size(), -1);
    visitBase_.assign(tree_->Nodes().size(), -1);
    qint64 visitCount = 0;
    // Only decisions with two or more actions get rows, slots times actions of them; visitBase_
    // starts each node's run of one visit counter per slot.
    for (const SolverNode& node : tree_->Nodes()) {
        if (node.kind != SolverNodeKind::Decision || node.childCount < 2)
            continue;
        const int slots = slotCounts_[size_t(node.depth)];
        firstRow_[size_t(NodeIndex(node))]
            = strategies_.AddRows(qint64(slots) * node.childCount, RowWidth(node.player));
        visitBase_[size_t(NodeIndex(node))] = visitCount;
        visitCount += slots;
    }
    // Visit counters exist only for sampling runs.
    if (Sampling())
        visits_.assign(size_t(visitCount), 0);
}

// The flop's and turns' buckets are kept: a few boards, each ranked over every river to come,
// the flop's as the mean of its turns'. A river's are made as a pass walks it, with its ranking.
void CfrSolver::BuildHandBuckets()
{
    comboBuckets_.clear();
    // Without bucketing, or on a river root, no kept hand buckets are built.
    if (!Bucketed() || IsRiverBoard(tree_->InstanceBoard(0, 0)))
        return;
    comboBuckets_.resize(size_t(tree_->MaxDepth()));
    const BoardMask root = tree_->InstanceBoard(0, 0);
    // Turn buckets are built only when there are two chance depths below the root.
    const bool turnsBelow = tree_->MaxDepth() == 2;
    std::vector<bool> solvedTurns(size_t(kCardCount), false);
    // Only turn cards that own a slot are bucketed, so mirrored turns are skipped.
    for (int j = 0; turnsBelow && j < tree_->InstanceCount(1); ++j)
        solvedTurns[size_t(MaskToCards(tree_->InstanceBoard(1, j) & ~root).front())] = slots_[1][size_t(j)] >= 0;
    HandBuckets::WithNext buckets = handBuckets_.OfBoardAndNext(root, solvedTurns);
    comboBuckets_[0] = {std::move(buckets.board)};
    if (!turnsBelow)
        return;
    comboBuckets_[1].resize(size_t(tree_->InstanceCount(1)));
    // Turn instances without a slot keep an empty bucket list.
    for (int j = 0; j < tree_->InstanceCount(1); ++j)
        if (slots_[1][size_t(j)] >= 0)
            comboBuckets_[1][size_t(j)] = std::move(buckets.next[size_t(MaskToCards(tree_->InstanceBoard(1, j) & ~root).front())]);
}

qint64 CfrSolver::HandsInHandCount() const
{
    qint64 total = 0;
    for (const PlayerHands* hands : handsInHand_)
        if (hands)
            total += hands->Count();
    return total;
}

// Per entry and player the EV, reach, best-response and mass vectors.
qint64 CfrSolver::ResultBytes() const
{
    const qint64 handTotal = HandsInHandCount();
    qint64 entries = 0;
    for (const SolverNode& node : tree_->Nodes())
        if (node.depth <= KeptDepth())
            entries += tree_->InstanceCount(node.depth);
    // Entries are capped at maxEntries. Each one holds four float vectors per hand in hand, its
    // entry and collected figures, and 256 bytes more.
    entries = std::min<qint64>(entries, input_.maxEntries);
    return entries
           * (4 * handTotal * qint64(sizeof(float)) + qint64(sizeof(SolverEntry) + sizeof(CollectedFigures)) + 256);
}

// Whether full passes of discounted CFR over every card, laid out in place of the sampling,
// fit in the memory the input allows.
bool CfrSolver::FullPassesFit()
{
    if (input_.fullPassMemory <= 0)
        return false;
    // training_ is switched for the trial so Sampling() is false while laying out, then restored.
    const SolverAlgorithm sampling = training_;
    training_ = SolverAlgorithm::Discounted;
    BuildDeals();
    LayOutStrategies();
    const bool fits = MemoryEstimate() <= input_.fullPassMemory;
    training_ = sampling;
    return fits;
}

double CfrSolver::IterationsUnderWay() const
{
    constexpr double kMostOfAStep = 0.99;
    double work = 0.0;
    for (;;) {
        const quint32 generation = workGeneration_.load(std::memory_order_acquire);
        // An odd generation means EndWorkStep is mid-update, so the read retries; the second check
        // rejects a read that overlapped an update.
        if (generation % 2 != 0)
            continue;
        const double planned = double(planned_.load(std::memory_order_relaxed));
        // Walked work is capped at 99% of the plan, so progress never shows a step as done before
        // EndWorkStep folds it in.
        const double walked = std::min(kMostOfAStep * planned, double(walked_.load(std::memory_order_relaxed)));
        work = workDone_.load(std::memory_order_relaxed) + walked / double(PassUnits(Pass::Train));
        std::atomic_thread_fence(std::memory_order_acquire);
        if (workGeneration_.load(std::memory_order_relaxed) == generation)
            break;
    }
    return work / WorkPerIteration();
}

void CfrSolver::EndWorkStep(qint64 planned)
{
    // The generation is odd for the whole update, which is what IterationsUnderWay waits out.
    workGeneration_.fetch_add(1, std::memory_order_acq_rel);
    workDone_ = workDone_.load(std::memory_order_relaxed) + double(walked_.load()) / double(PassUnits(Pass::Train));
    walked_ = 0;
    // The next step's plan is at least one unit.
    planned_ = std::max<qint64>(1, planned);
    workGeneration_.fetch_add(1, std::memory_order_release);
}

double CfrSolver::WorkPerIteration() const
{
    // Sampling spends a quarter of training time on measuring, giving 1.25. Full passes measure
    // every 20 iterations, so a measurement worth 3 training passes gives 1 + 3 / 20 = 1.15.
    const double measuring = Sampling() ? 1.0 / kTrainingPerMeasure
                                        : double(PassUnits(Pass::Measure)) / PassUnits(Pass::Train) / kMeasureEvery;
    return 1.0 + measuring;
}

qint64 CfrSolver::PassUnits(Pass pass) const
{
    int players = 0;
    for (int p = 0; p < kPlayerCount; ++p)
        players += tree_->InHand(p) ? 1 : 0;
    const double units = pass == Pass::Measure ? kMeasureWeight * FullPassUnits() : kWalkUnits;
    // Scaled by the players in hand and kept at one unit or more.
    return std::max<qint64>(1, qint64(std::llround(double(players) * units)));
}

double CfrSolver::IterationShare() const
{
    if (!Sampling())
        return 1.0;
    const int root = tree_->RootIndex();
    const double full = tree_->Node(root).work;
    // The share of the full tree's work that one sampling pass walks at the root; it is 1 for full
    // passes or a tree with no work.
    return full > 0.0 ? trainingWork_[size_t(root)] / full : 1.0;
}

// What one training pass costs below each node when it deals a sample: as many subtrees
// per chance node as SampleDeal walks.
void CfrSolver::SumTrainingWork()
{
    if (!Sampling())
        return;
    trainingWork_.assign(tree_->Nodes().size(), 0.0);
    // Walks the nodes backwards, building each node's figure from its children's.
    for (size_t i = tree_->Nodes().size(); i-- > 0;) {
        const SolverNode& node = tree_->Nodes()[i];
        if (node.kind == SolverNodeKind::Terminal) {
            trainingWork_[i] = node.work;
            continue;
        }
        double children = 0.0;
        double fullChildren = 0.0;
        for (int c = 0; c < node.childCount; ++c) {
            children += trainingWork_[size_t(node.firstChild + c)];
            fullChildren += tree_->Node(node.firstChild + c).work;
        }
        if (node.kind != SolverNodeKind::Chance) {
            // A decision keeps its own work net of its children's full work and adds their sampled
            // work.
            trainingWork_[i] = children + node.work - fullChildren;
            continue;
        }
        // Every instance of a depth deals the same number of buckets, give or take a few.
        const int buckets = int(deals_[size_t(node.depth)].front().buckets.size());
        // A chance node's sampled children are scaled by SampleCount for its depth and bucket
        // count.
        trainingWork_[i] = children * SampleCount(node.depth, buckets);
    }
}

qint64 CfrSolver::MemoryEstimate() const
{
    if (!error_.isEmpty())
        return 0;
    qint64 bytes = strategies_.Bytes() + qint64(visits_.size() * sizeof(qint32));
    bytes += RiverOrderBytes();
    bytes += qint64(tree_->Nodes().size()) * qint64(sizeof(SolverNode) + sizeof(NodeLocks) + 2 * sizeof(int));
    bytes += qint64(tree_->Payoffs().size()) * qint64(sizeof(TerminalPayoffs));
    for (const auto& depth : comboBuckets_)
        for (const std::vector<quint8>& buckets : depth)
            bytes += qint64(buckets.capacity());
    bytes += qint64(randoms_.capacity() * sizeof(std::mt19937_64));
    // With a shared workspace, result copies and per-thread memory are left out.
    if (input_.sharedWorkspace)
        return bytes;
    // Two results are counted because Solve holds the last measured result while a fresh one is
    // built.
    return bytes + 2 * ResultBytes() + std::clamp(input_.threadCount, 1, kMostThreads) * ThreadBytes();
}

// The evaluator, a scratch stack deep enough for the deepest path, and the walked rivers.
qint64 CfrSolver::ThreadBytes() const
{
    if (!error_.isEmpty())
        return 0;
    const qint64 handTotal = HandsInHandCount();
    qint64 deepest = 0;
    std::vector<qint64> below(tree_->Nodes().size(), 0);
    // Depth of scratch per node: a chance node needs 3 floats per dealt card per hand, a decision
    // 4 per action per hand, and below[i] adds the deepest child.
    for (size_t i = tree_->Nodes().size(); i-- > 0;) {
        const SolverNode& node = tree_->Nodes()[i];
        qint64 child = 0;
        for (int c = 0; c < node.childCount; ++c)
            child = std::max(child, below[size_t(node.firstChild + c)]);
        qint64 frame = 0;
        if (node.kind == SolverNodeKind::Chance)
            frame = tree_->CardsToDeal(node.depth) * 3 * handTotal;
        else if (node.kind == SolverNodeKind::Decision)
            frame = 4 * qint64(node.childCount) * handTotal;
        below[i] = child + frame;
        deepest = std::max(deepest, below[i]);
    }
    // Bucketed runs walk kWalkedRivers rivers, each with a RiverHand per live hand and a byte per
    // combo.
    const qint64 river = Bucketed() ? kWalkedRivers * (kRiverLiveHandCount * qint64(sizeof(RiverHand)) + kComboCount) : 0;
    // The shift adds a fixed 4 MiB per thread.
    return qint64(sizeof(Workspace)) + deepest * qint64(sizeof(float)) + (qint64(1) << 22) + river;
}

qint64 CfrSolver::RiverOrderBytes() const
{
    // Bucketed solves and failed solvers build no river orders.
    if (!error_.isEmpty() || Bucketed())
        return 0;
    const qint64 handTotal = HandsInHandCount();
    const int riverDepth = tree_->MaxDepth();
    const qint64 riverBoards = riverDepth == 2 ? tree_->InstanceCount(2) / 2 : tree_->InstanceCount(riverDepth);
    return riverBoards * std::min<qint64>(handTotal, kRiverLiveHandCount) * qint64(sizeof(RiverHand));
}

// Builds a whole solver only to read its estimate; nothing is run.
qint64 EstimateSolverMemory(const SolverInput& input) { return CfrSolver(input).MemoryEstimate(); }

void CfrSolver::BuildRiverOrders()
{
    // Skipped when the orders came from another solver or the run is bucketed.
    if (riverOrdersShared_ || Bucketed())
        return;
    const int depth = tree_->MaxDepth();
    std::map<BoardMask, int> orderOf;
    auto orders = std::make_shared<std::vector<RiverOrder>>();
    auto orderOfInstance = std::make_shared<std::vector<int>>(size_t(tree_->InstanceCount(depth)), -1);
    for (int instance = 0; instance < tree_->InstanceCount(depth); ++instance) {
        const BoardMask board = tree_->InstanceBoard(depth, instance);
        const auto found = orderOf.find(board);
        // Instances on the same river board share one order.
        if (found != orderOf.end()) {
            (*orderOfInstance)[size_t(instance)] = found->second;
            continue;
        }
        orderOf[board] = int(orders->size());
        (*orderOfInstance)[size_t(instance)] = int(orders->size());
        orders->emplace_back(handsInHand_, board);
    }
    // Held through shared_ptr so ShareRiverOrders can hand the same tables to another solver.
    riverOrders_ = std::move(orders);
    riverOrderOfInstance_ = std::move(orderOfInstance);
}

bool CfrSolver::ShareRiverOrders(const CfrSolver& other)
{
    // Orders are shared only with a built solver on the same board and depth whose hand lists
    // match player by player and combo by combo.
    if (!error_.isEmpty() || !other.error_.isEmpty() || !other.riverOrders_ || input_.board != other.input_.board
        || tree_->MaxDepth() != other.tree_->MaxDepth())
        return false;
    for (int p = 0; p < kPlayerCount; ++p) {
        const PlayerHands* own = handsInHand_[size_t(p)];
        const PlayerHands* theirs = other.handsInHand_[size_t(p)];
        if (!own != !theirs)
            return false;
        if (!own)
            continue;
        if (own->Count() != theirs->Count())
            return false;
        for (int h = 0; h < own->Count(); ++h)
            if (own->Combo(h) != theirs->Combo(h))
                return false;
    }
    riverOrders_ = other.riverOrders_;
    riverOrderOfInstance_ = other.riverOrderOfInstance_;
    // Marks the orders as shared, so BuildRiverOrders does not replace them.
    riverOrdersShared_ = true;
    return true;
}

// What was summed up to the previous step t - 1 is scaled before step t adds to it; linear
// weights (t - 1) / t leave each step's share proportional to t. The full-pass algorithms count
// steps as iterations; the sampling algorithms count them per strategy, its own updates, and
// are discounted as discounted CFR is.
CfrSolver::Discounts CfrSolver::DiscountsAt(int step) const
{
    const double previous = step - 1;
    Discounts discounts;
    // At step 1, previous is 0, so all factors are 0 and the first step's figures stand alone.
    const float linear = float(previous / step);
    switch (training_) {
    case SolverAlgorithm::CfrPlus:
        // CFR+ keeps regrets whole and floors them at zero.
        discounts.positive = discounts.negative = 1.0f;
        discounts.floorAtZero = true;
        discounts.strategy = linear;
        break;
    case SolverAlgorithm::Linear:
        discounts.positive = discounts.negative = discounts.strategy = linear;
        break;
    default: {
        const double grown = std::pow(previous, kAlpha);
        // At step 4, previous is 3: 3^1.5 ≈ 5.196 gives about 0.839 for positive regrets, and the
        // strategy factor is (3/4)^2 = 0.5625.
        discounts.positive = float(grown / (grown + 1.0));
        discounts.negative = 0.5f;   // beta 0: t^0 / (t^0 + 1)
        discounts.strategy = float(std::pow(previous / step, kGamma));
        break;
    }
    }
    return discounts;
}

double CfrSolver::RootMass(int player, const Reach& reach) const
{
    const PlayerHands& own = hands_[size_t(player)];
    std::vector<float> mass(size_t(own.Count()));
    // The evaluator gives each own hand the opponents' reach mass against it; the reach-weighted
    // sum normalises measured distances.
    ThisThread().evaluator.OpponentMass(own, OpponentsOf(player, reach), mass.data());
    return WeightedSum(std::vector<float>(reach.of[player], reach.of[player] + own.Count()), mass);
}

CfrSolver::Reach CfrSolver::InputReach() const
{
    Reach reach;
    for (int q = 0; q < kPlayerCount; ++q)
        if (handsInHand_[size_t(q)])
            reach.of[q] = hands_[size_t(q)].Weights().data();
    return reach;
}

// Converts a value difference into % of the root pot; ICM equity counts as chips at the
// table's average rate of chips per unit of prize money.
double CfrSolver::DistancePercent(double difference) const
{
    double chipsPerUnit = 1.0;
    const ICMConfig& pay = input_.payConfig;
    if (pay.mode == ICMConfig::Icm) {
        // Chips are the start pot plus all stacks. With 10000 chips and 100 in prizes, 0.01 of
        // equity counts as 1 chip, which is 2% of a 50-chip pot.
        const double chips = std::accumulate(pay.stacks.begin(), pay.stacks.end(), double(input_.startPot));
        const double prizes = std::accumulate(pay.prizes.begin(), pay.prizes.end(), 0.0);
        chipsPerUnit = prizes > 0.0 ? chips / prizes : 1.0;
    }
    const double pot = tree_->RootPot();
    // A root pot of zero gives 0.
    return pot > 0.0 ? difference * chipsPerUnit / pot * 100.0 : 0.0;
}

bool CfrSolver::Measure(bool collect, const Reach& reach, std::array<double, kPlayerCount>& distances)
{
    distances.fill(0.0);
    // Each pass may set cut_; the result is whole only if none did.
    cut_ = false;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!tree_->InHand(p))
            continue;
        const PlayerHands& own = hands_[size_t(p)];
        std::vector<float> values(size_t(own.Count()));
        std::vector<float> best(size_t(own.Count()));
        Visit({Pass::Measure, p, collect}, tree_->RootIndex(), 0, reach, values.data(), best.data());
        const std::vector<float> weights(reach.of[p], reach.of[p] + own.Count());
        const double mass = RootMass(p, reach);
        if (mass > 0.0)
            distances[size_t(p)] = DistancePercent((WeightedSum(weights, best) - WeightedSum(weights, values)) / mass);
    }
    return !cut_;
}

// Whole next cards only, each with every node of its street, and whole orbits of mirrored
// cards, whose results are copied from the card solved for them: a card the window shows
// is never missing part of its subtree.
void CfrSolver::ChooseKeptCards(int budget)
{
    keptPlace_.clear();
    // Without collectNextStreet, or with no next street, keptPlace_ stays empty.
    if (!input_.collectNextStreet || tree_->MaxDepth() < 1)
        return;
    const int instances = tree_->InstanceCount(1);
    const auto nodes = std::count_if(tree_->Nodes().begin(), tree_->Nodes().end(),
                                     [](const SolverNode& node) { return node.depth == 1; });
    // With a budget of 400 and 50 nodes on the next street, 8 whole cards fit.
    int cardsLeft = nodes > 0 ? int(std::min<qint64>(budget / nodes, instances)) : instances;
    std::vector<bool> kept(size_t(instances), false);
    for (int card = 0; card < instances && cardsLeft > 0; ++card) {
        // Only solved cards start an orbit; the images are gathered with them.
        if (mirrors_[size_t(card)].source >= 0)
            continue;
        std::vector<int> orbit{card};
        for (int other = 0; other < instances; ++other)
            if (mirrors_[size_t(other)].source == card)
                orbit.push_back(other);
        // An orbit too large is skipped whole, and a smaller later one may still fit.
        if (int(orbit.size()) > cardsLeft)
            continue;
        for (int member : orbit)
            kept[size_t(member)] = true;
        cardsLeft -= int(orbit.size());
    }
    keptPlace_.assign(size_t(instances), -1);
    // Places follow card order among the kept cards.
    for (int card = 0, place = 0; card < instances; ++card)
        if (kept[size_t(card)])
            keptPlace_[size_t(card)] = place++;
}

void CfrSolver::PrepareEntries(SolverResult& result)
{
    entryBase_.assign(tree_->Nodes().size(), -1);
    const auto streetNodes = std::count_if(tree_->Nodes().begin(), tree_->Nodes().end(),
                                           [](const SolverNode& node) { return node.depth == 0; });
    // The budget is what maxEntries leaves after the root street's nodes.
    ChooseKeptCards(int(std::max<qint64>(0, input_.maxEntries - streetNodes)));
    int count = 0;
    for (int depth = 0; depth <= KeptDepth(); ++depth) {
        const int instances = tree_->InstanceCount(depth);
        for (const SolverNode& node : tree_->Nodes()) {
            if (node.depth != depth)
                continue;
            // Entries are laid out depth by depth, node by node, instance by instance, and
            // entryBase_ marks where a node's run starts.
            entryBase_[size_t(NodeIndex(node))] = count;
            const SolverNode* parent = node.parent >= 0 ? &tree_->Node(node.parent) : nullptr;
            const bool afterAction = parent && parent->kind == SolverNodeKind::Decision;
            for (int instance = 0; instance < instances; ++instance) {
                if (EntryIndex(NodeIndex(node), instance) < 0)
                    continue;
                SolverEntry entry;
                entry.node = node.source;
                entry.board = tree_->InstanceBoard(depth, instance);
                // Actor and sibling count are set only for nodes reached by an action.
                entry.actor = afterAction ? parent->player : -1;
                entry.siblingCount = afterAction ? parent->childCount : 0;
                result.AddEntry(std::move(entry));
                ++count;
            }
        }
    }
    // One slot of collected figures per entry, filled during the measuring walk.
    collected_.assign(size_t(count), {});
}

int CfrSolver::EntryIndex(int node, int instance) const
{
    if (entryBase_.empty() || entryBase_[size_t(node)] < 0)
        return -1;
    // On the root street the instance is the offset; on the next street it is the kept place, and
    // -1 when the card is not kept.
    if (tree_->Node(node).depth == 0)
        return entryBase_[size_t(node)] + instance;
    const int place = keptPlace_.empty() ? instance : keptPlace_[size_t(instance)];
    return place < 0 ? -1 : entryBase_[size_t(node)] + place;
}

void CfrSolver::FinishEntries(SolverResult& result)
{
    const auto mirrorOf = [this](const SolverNode& node, int instance) {
        // Only next-street instances can be mirrors.
        return node.depth == 1 ? mirrors_[size_t(instance)] : Mirror();
    };
    for (const SolverNode& node : tree_->Nodes()) {
        const int index = NodeIndex(node);
        if (entryBase_[size_t(index)] < 0)
            continue;
        for (int instance = 0; instance < tree_->InstanceCount(node.depth); ++instance) {
            // The first sweep finishes solved entries; the second copies mirrors from them, so
            // sources must be finished first.
            if (mirrorOf(node, instance).source >= 0 || EntryIndex(index, instance) < 0)
                continue;
            const size_t e = size_t(EntryIndex(index, instance));
            SolverEntry& entry = result.entries[e];
            FinishStrategy(node, instance, entry);
            FinishValues(collected_[e], entry);
        }
    }
    collected_.clear();
    for (const SolverNode& node : tree_->Nodes()) {
        const int index = NodeIndex(node);
        if (entryBase_[size_t(index)] < 0)
            continue;
        for (int instance = 0; instance < tree_->InstanceCount(node.depth); ++instance) {
            const Mirror mirror = mirrorOf(node, instance);
            if (mirror.source >= 0 && EntryIndex(index, instance) >= 0)
                FinishMirror(result.entries[size_t(EntryIndex(index, mirror.source))], mirror.pull,
                             result.entries[size_t(EntryIndex(index, instance))]);
        }
    }
}

void CfrSolver::FinishMirror(const SolverEntry& source, int pull, SolverEntry& entry) const
{
    const auto renamed = [&](const std::vector<float>& values, int player) {
        const std::vector<int>& map = symmetry_.HandMap(pull, player);
        std::vector<float> image(values.size());
        // Each hand's figure is read from the hand the pull maps it to.
        for (size_t h = 0; h < values.size(); ++h)
            image[h] = values[size_t(map[h])];
        return image;
    };
    if (entry.actor >= 0)
        entry.strategy = renamed(source.strategy, entry.actor);
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!tree_->InHand(p))
            continue;
        entry.ev[size_t(p)] = renamed(source.ev[size_t(p)], p);
        entry.reach[size_t(p)] = renamed(source.reach[size_t(p)], p);
        entry.opponentReach[size_t(p)] = renamed(source.opponentReach[size_t(p)], p);
    }
    // Node values and distances need no renaming and are copied.
    std::copy(std::begin(source.nodeValues), std::end(source.nodeValues), entry.nodeValues);
    std::copy(std::begin(source.nashDistances), std::end(source.nashDistances), entry.nashDistances);
}

void CfrSolver::FinishStrategy(const SolverNode& node, int instance, SolverEntry& entry) const
{
    if (entry.actor < 0)
        return;
    const SolverNode& parent = tree_->Node(node.parent);
    const int count = hands_[size_t(parent.player)].Count();
    // A single-action parent plays that action with every hand.
    if (parent.childCount == 1) {
        entry.strategy.assign(size_t(count), 1.0f);
        return;
    }
    std::vector<float> strategy(size_t(parent.childCount) * size_t(count));
    AverageStrategy(parent, instance, strategy.data());
    // The average strategy is computed first and the lock then applies over it; the child's row is
    // its offset among its siblings times the hand count.
    ApplyLock(parent, node.parent, instance, strategy.data());
    const auto row = strategy.begin() + std::ptrdiff_t(NodeIndex(node) - parent.firstChild) * count;
    entry.strategy.assign(row, row + count);
}

void CfrSolver::FinishValues(CollectedFigures& figures, SolverEntry& entry) const
{
    const bool icm = input_.payConfig.mode == ICMConfig::Icm;
    bool reachable = false;
    for (int p = 0; p < kPlayerCount; ++p) {
        const size_t player = size_t(p);
        if (!tree_->InHand(p))
            continue;
        const size_t count = size_t(hands_[player].Count());
        std::vector<float>& values = entry.ev[player];
        std::vector<float>& reach = entry.reach[player];
        std::vector<float>& best = figures.best[player];
        std::vector<float>& mass = figures.mass[player];
        for (std::vector<float>* vector : {&values, &reach, &best, &mass})
            vector->resize(count, 0.0f);
        // The weight is reach times opponent mass.
        const double joint = WeightedSum(reach, mass);
        reachable = joint > 0.0;
        // The node value is the mass-weighted mean EV over the player's reach.
        const double value = reachable ? WeightedSum(reach, values) / joint : 0.0;
        const double bestValue = reachable ? WeightedSum(reach, best) / joint : 0.0;
        entry.nodeValues[p] = float(value);
        entry.nashDistances[p] = float(DistancePercent(bestValue - value));
        for (size_t h = 0; h < count; ++h)
            values[h] = mass[h] > 0.0f ? values[h] / mass[h] : 0.0f;
        entry.opponentReach[player] = std::move(mass);
    }
    // A player out of the hand gets nothing back of what he put in.
    for (int p = 0; p < kPlayerCount; ++p)
        if (!tree_->InHand(p) && reachable && !icm)
            entry.nodeValues[p] = -tree_->RootBets()[p];
}

SolverResult CfrSolver::Solve()
{
    if (!error_.isEmpty()) {
        // A refused result still carries the hands along with the error.
        SolverResult refused;
        refused.hands = hands_;
        refused.error = error_;
        return refused;
    }
    const auto start = std::chrono::steady_clock::now();
    // A restored state resumes its iteration count and the work it stands for.
    int iteration = restored_ ? restored_->iterations : 0;
    walked_ = 0;
    workDone_ = iteration * WorkPerIteration();
    // The first iteration plans a measurement: on a tree that takes long, one ends it.
    planned_ = qint64(std::llround(SetUpUnits())) + PassUnits(Pass::Train) + PassUnits(Pass::Measure);
    PrepareRun();

    const Reach reach = InputReach();
    std::vector<float> values(size_t(kComboCount), 0.0f);
    // Restored figures are narrowed into storage only after PrepareRun has allocated it.
    if (restored_)
        TakeRestoredState();
    // The last iteration is capped at INT32_MAX.
    const int lastIteration = int(std::min<qint64>(qint64(iteration) + input_.maxIterations, INT32_MAX));
    double trainingSeconds = 0.0;   // since the last measurement
    double measureSeconds = 0.0;    // of the last measurement
    StallWatch stall;
    // The full passes measure every kMeasureEvery iterations, and once in between where the
    // last two distances put the target: the solve then ends close to where it gets there
    // rather than up to a block later. The first measurement comes after the first block or
    // once the solve has run for input.firstMeasureSeconds, whichever is first: on a large
    // tree a block takes minutes, and the user waits for a first distance. Until the block
    // ends, the next measurements come at kEarlyMeasureGrowth times the iterations of the last.
    int nextMeasure = (iteration / kMeasureEvery + 1) * kMeasureEvery;
    // From iteration 0 the first block measurement is at 20; a run restored at 45 measures at 60.
    int lastMeasured = 0;
    double lastDistance = 0.0;
    bool stalled = false;
    // Whether an iteration ends with a measurement once its training has brought the solve
    // to `seconds`, and the training since the last measurement to `training`.
    const auto measures = [&](int at, double seconds, double training) {
        // measureSeconds starts at 0, so a sampling run measures after its first iteration.
        return Sampling() ? training >= kTrainingPerMeasure * measureSeconds
                          : at >= nextMeasure || (lastMeasured == 0 && seconds >= input_.firstMeasureSeconds);
    };
    // The last whole measurement's result, and the iteration it measured.
    std::optional<SolverResult> measured;
    int measuredIteration = -1;
    // Infinite until an iteration's training gives an estimate.
    measureEstimate_ = std::numeric_limits<double>::infinity();
    while (iteration < lastIteration && !Stopping()) {
        ++iteration;
        discounts_ = DiscountsAt(iteration);
        roundingSeed_ = quint32(iteration) * 0x9E3779B9u ^ quint32(input_.seed);
        const auto training = std::chrono::steady_clock::now();
        const qint64 walkedBefore = walked_;
        cut_ = false;
        for (int p = 0; p < kPlayerCount; ++p)
            if (tree_->InHand(p))
                Visit({Pass::Train, p, false}, tree_->RootIndex(), 0, reach, values.data(), nullptr);
        const double iterationTraining = Seconds(training);
        // Until a measurement is timed, one is taken to cost kMeasureWeight passes of training
        // over every card, timed by the share of this iteration's training walked.
        const double trained = cut_ ? double(walked_ - walkedBefore) / double(PassUnits(Pass::Train)) : 1.0;
        if (measuredIteration < 0 && trained > 0.0)
            measureEstimate_ = kMeasureWeight * iterationTraining / trained / IterationShare();
        if (cut_) {
            // A cut iteration left some rows as they were before it: it does not count.
            --iteration;
            break;
        }
        trainingSeconds += iterationTraining;

        SolverProgress progress;
        progress.iteration = iteration;
        progress.measured = measures(iteration, Seconds(start), trainingSeconds);
        if (progress.measured) {
            const auto measuring = std::chrono::steady_clock::now();
            SolverResult fresh;
            // A measurement cut by a stop ends the loop without replacing the last whole one.
            if (!MeasureResult(reach, fresh))
                break;
            measured = std::move(fresh);
            measuredIteration = iteration;
            progress.nashDistance = measured->nashDistance;
            measureSeconds = Seconds(measuring);
            measureEstimate_ = measureSeconds;
            trainingSeconds = 0.0;
            nextMeasure = (iteration / kMeasureEvery + 1) * kMeasureEvery;
            // A first measurement at iteration 3 moves the next to min(20, 12) = 12; at 12 it
            // becomes min(20, 48) = 20.
            if (iteration < kMeasureEvery)
                nextMeasure = std::min(nextMeasure, kEarlyMeasureGrowth * iteration);
            // The target iteration is extrapolated only on block boundaries; if it comes out at 47
            // at iteration 40, the next measurement moves from 60 to 47.
            const double atTarget = iteration % kMeasureEvery == 0
                ? IterationAtTarget(lastMeasured, lastDistance, iteration, progress.nashDistance,
                                    input_.targetNashDistance)
                : 0.0;
            if (atTarget > iteration && atTarget < nextMeasure)
                nextMeasure = int(std::ceil(atTarget));
            lastMeasured = iteration;
            lastDistance = progress.nashDistance;
            // Only sampling runs feed the stall watch.
            if (Sampling())
                stall.Add(iteration, progress.nashDistance);
        }
        progress.seconds = Seconds(start);
        // The next iteration's training is taken to last as long as this one's.
        EndWorkStep(PassUnits(Pass::Train)
                    + (measures(iteration + 1, progress.seconds + iterationTraining, trainingSeconds + iterationTraining)
                           ? PassUnits(Pass::Measure)
                           : 0));
        if (input_.progress)
            input_.progress(progress);
        // The run ends on the first measurement at or under a positive target.
        if (progress.measured && input_.targetNashDistance > 0.0 && progress.nashDistance <= input_.targetNashDistance)
            break;
        // A target under the floor of the card abstraction, or of the samples' noise, is
        // never reached: the solve ends there and reports the distance it measured.
        if (stall.Stalled()) {
            stalled = true;
            break;
        }
    }

    // The iterations since the last measurement are measured too, unless a stop cuts the pass.
    if (measuredIteration != iteration) {
        // If this final measurement is cut, the last whole one is kept.
        EndWorkStep(PassUnits(Pass::Measure));
        SolverResult fresh;
        if (MeasureResult(reach, fresh)) {
            measured = std::move(fresh);
            measuredIteration = iteration;
        }
    }
    SolverResult result = measured ? std::move(*measured) : SolverResult();
    result.hands = hands_;
    result.stalled = stalled;
    // Reports the iterations behind the returned figures, and 0 when nothing was measured.
    result.iterations = std::max(0, measuredIteration);
    // iterations_ counts every completed iteration; State saves this count.
    iterations_ = iteration;
    result.seconds = Seconds(start);
    return result;
}

// Measures the average strategies once more and keeps every node's figures.
void CfrSolver::PrepareRun()
{
    const int threads = std::clamp(input_.threadCount, 1, kMostThreads);
    // Storage is allocated before FaultInStrategies touches it.
    strategies_.Allocate();
    pool_ = std::make_unique<TaskPool>(threads);
    workspaces_.clear();
    randoms_.clear();
    for (int i = 0; i < threads; ++i) {
        if (!input_.sharedWorkspace)
            workspaces_.push_back(std::make_unique<Workspace>());
        // One random engine per thread, seeded with seed + i; one workspace per thread unless it
        // is shared.
        randoms_.emplace_back(input_.seed + quint64(i));
    }
    FaultInStrategies();
    BuildRiverOrders();
    grain_ = tree_->Node(tree_->RootIndex()).work / (threads * kTasksPerThread);
    if (Sampling())
        trainingGrain_ = trainingWork_[size_t(tree_->RootIndex())] / (threads * kTasksPerThread);
}

void CfrSolver::FaultInStrategies()
{
    const int pieces = strategies_.FaultPieces();
    // Set-up units are spread evenly over the pieces, so progress moves while memory is touched.
    const qint64 units = pieces > 0 ? qint64(std::llround(SetUpUnits() / pieces)) : 0;
    pool_->ParallelFor(pieces, [&](int piece) {
        // On a flop this takes seconds; after a stop no pass needs the rest resident.
        if (Stopping())
            return;
        strategies_.FaultIn(piece);
        walked_.fetch_add(units, std::memory_order_relaxed);
    });
}

bool CfrSolver::BeginSubgame()
{
    if (!error_.isEmpty())
        return false;
    // The subgame entry points let a caller drive passes; BeginIteration must set discounts and
    // seed before each iteration's TrainPass calls.
    PrepareRun();
    return true;
}

void CfrSolver::BeginIteration(int iteration)
{
    discounts_ = DiscountsAt(iteration);
    // Uses the same seed formula as Solve.
    roundingSeed_ = quint32(iteration) * 0x9E3779B9u ^ quint32(input_.seed);
}

bool CfrSolver::TrainPass(int player, const Reaches& reach, float* values)
{
    Reach walkReach;
    // The caller's reaches are copied into a Reach for Visit; false means a stop cut the pass.
    std::copy(reach.begin(), reach.end(), walkReach.of);
    cut_ = false;
    Visit({Pass::Train, player, false}, tree_->RootIndex(), 0, walkReach, values, nullptr);
    return !cut_;
}

bool CfrSolver::MeasurePass(int player, const Reaches& reach, float* values, float* best)
{
    Reach walkReach;
    std::copy(reach.begin(), reach.end(), walkReach.of);
    cut_ = false;
    Visit({Pass::Measure, player, false}, tree_->RootIndex(), 0, walkReach, values, best);
    return !cut_;
}

SolverResult CfrSolver::CollectSubgameResult(const Reaches& reach)
{
    // Clears the stop callback before the collecting pass.
    input_.stop = nullptr;
    Reach walkReach;
    std::copy(reach.begin(), reach.end(), walkReach.of);
    SolverResult result;
    MeasureResult(walkReach, result);
    return result;
}

bool CfrSolver::MeasureResult(const Reach& reach, SolverResult& result)
{
    result = SolverResult();
    result.hands = hands_;
    std::array<double, kPlayerCount> distances{};
    // Entries are laid out before the walk, and collecting_ points at the result only while it
    // runs.
    PrepareEntries(result);
    collecting_ = &result;
    const bool whole = Measure(true, reach, distances);
    collecting_ = nullptr;
    if (!whole) {
        // A cut walk discards partial figures and leaves the entries unfinished.
        collected_.clear();
        return false;
    }
    FinishEntries(result);
    result.nashDistances = distances;
    result.nashDistance = MeanDistance(distances);
    return true;
}

quint32 CfrSolver::Layout() const
{
    // FNV-1a over the figures that fix where each regret and sum lies and what it means.
    quint32 hash = 2166136261u;
    const auto mix = [&hash](quint64 value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= quint32((value >> (8 * byte)) & 0xff);
            hash *= 16777619u;
        }
    };
    // Raw bits are hashed, so any change to a pot or weight changes the hash.
    const auto bitsOf = [](float value) {
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return quint64(bits);
    };
    mix(quint64(strategies_.FigureCount()));
    mix(quint64(input_.algorithm));
    for (int card : input_.board)
        mix(quint64(card));
    // Without a tree, only the figure count, algorithm and board are hashed.
    if (!tree_)
        return hash;
    for (const SolverNode& node : tree_->Nodes()) {
        mix(quint64(node.kind));
        // Adding 1 hashes a player of -1 as 0.
        mix(quint64(node.player + 1));
        mix(quint64(node.childCount));
        mix(node.source ? bitsOf(node.source->pot) : 0);
    }
    for (const PlayerHands* hands : handsInHand_) {
        for (int h = 0; hands && h < hands->Count(); ++h) {
            mix(quint64(hands->Combo(h)));
            mix(bitsOf(hands->Weight(h)));
        }
    }
    return hash;
}

bool CfrSolver::Restore(SolverState state)
{
    const auto finite = [](const std::vector<float>& figures, float least) {
        return std::all_of(figures.begin(), figures.end(),
                           [least](float value) { return std::isfinite(value) && value >= least; });
    };
    // Refuses sampling, a different layout, negative iterations, wrong sizes, or figures that are
    // not finite; sums must also be 0 or more. The state waits in restored_ until Solve.
    if (!error_.isEmpty() || IsSampling(input_.algorithm) || state.layout != Layout() || state.iterations < 0
        || state.regrets.size() != size_t(StateSize()) || state.strategySums.size() != size_t(StateSize())
        || !finite(state.regrets, -std::numeric_limits<float>::max()) || !finite(state.strategySums, 0.0f))
        return false;
    restored_ = std::move(state);
    return true;
}

// A state given by a solve of the same compression level narrows back to the same figures
// where they were floats or halves; narrow codes round again, to one of the codes around
// each figure.
void CfrSolver::TakeRestoredState()
{
    strategies_.Narrow(StrategyStorage::Regrets, restored_->regrets, kRestoreRounding);
    strategies_.Narrow(StrategyStorage::Sums, restored_->strategySums, kRestoreRounding);
    restored_.reset();
}

SolverState CfrSolver::State() const
{
    SolverState state;
    // Sampling runs, and solvers whose storage is not yet allocated, give an empty state.
    if (IsSampling(input_.algorithm) || !strategies_.Allocated())
        return state;
    state.iterations = iterations_;
    state.layout = Layout();
    state.regrets = strategies_.Widened(StrategyStorage::Regrets);
    state.strategySums = strategies_.Widened(StrategyStorage::Sums);
    return state;
}

std::optional<double> CfrSolver::RoundedNashDistance(int shares)
{
    // Without a pool, meaning before any run, or with shares under 1, this returns 0.
    if (!pool_ || shares < 1)
        return 0.0;
    std::array<double, kPlayerCount> distances{};
    // Rounding shares apply only during this measurement; a cut gives nullopt.
    roundingShares_ = shares;
    const bool whole = Measure(false, InputReach(), distances);
    roundingShares_ = 0;
    return whole ? std::optional<double>(MeanDistance(distances)) : std::nullopt;
}

double CfrSolver::MeanDistance(const std::array<double, kPlayerCount>& distances) const
{
    double sum = 0.0;
    int players = 0;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (tree_->InHand(p)) {
            sum += distances[size_t(p)];
            ++players;
        }
    }
    // The mean over players in hand, and 0 when none are.
    return players > 0 ? sum / players : 0.0;
}
