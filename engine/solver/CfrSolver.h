#pragma once

#include "engine/solver/CardAbstraction.h"
#include "engine/solver/HandBuckets.h"
#include "engine/solver/PlayerHands.h"
#include "engine/solver/RiverOrder.h"
#include "engine/solver/ScratchStack.h"
#include "engine/solver/SolverInput.h"
#include "engine/solver/SolverResult.h"
#include "engine/solver/SolverState.h"
#include "engine/solver/SolverTree.h"
#include "engine/solver/StrategyStorage.h"
#include "engine/solver/SuitSymmetry.h"
#include "engine/solver/TaskPool.h"
#include "engine/solver/TerminalEvaluator.h"

#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// Vector-form counterfactual regret minimisation over the public tree of one street and
// the streets after it, for two or three players: discounted CFR (alpha 1.5, beta 0,
// gamma 2), CFR+ or linear CFR with alternating updates, terminals valued with exact card removal, dealt cards
// enumerated (one card per orbit of the suit permutations that keep the spot), subtrees
// spread over a thread pool. The sampling algorithms (SolverAlgorithm) walk a sample of the
// dealt cards instead, may keep one strategy per bucket of cards (CardAbstraction), and
// discount each strategy as discounted CFR does, by its own count of updates, since a sample
// leaves most of them alone in any one pass. An abstraction speeds the start but leaves a
// floor, so where memory allows full passes over every card, a sampling solve runs those
// from the start. In their compact form (SolverInput::handBuckets) they also keep one strategy
// row per bucket of hands of like strength on each board (HandBuckets), learnt from every hand
// of the bucket and played by each of them, and rank a river's hands as a pass walks it rather
// than keep every river's ranking. The Nash distance is always measured by full
// best-response passes against the average strategies, on every card and every hand. Needs the
// hand tables (InitHandTables).
class CfrSolver {
public:
    explicit CfrSolver(const SolverInput& input);
    ~CfrSolver();
    CfrSolver(const CfrSolver&) = delete;
    CfrSolver& operator=(const CfrSolver&) = delete;

    // Why the input cannot be solved; empty when it can.
    const QString& Error() const { return error_; }
    // Bytes the solve will hold at its peak (strategies, rankings, the result it keeps and the
    // one it measures, threads): the one figure that both a sampling solve's choice of full
    // passes (input.fullPassMemory) and a caller's need are made of.
    qint64 MemoryEstimate() const;

    // A check of the layout of the regrets and strategy sums: the tree with its pots, the
    // board, the hands in play with their weights and the number of figures. A state of
    // another spot does not carry it.
    quint32 Layout() const;
    // Figures per array of a state of this solve.
    qint64 StateSize() const { return strategies_.FigureCount(); }
    // The next Solve continues from `state` instead of starting afresh: after its iterations,
    // with its regrets and strategy sums. False, and nothing changes, when the state does
    // not fit: another layout or size, figures that are not finite or negative sums, or a
    // sampling algorithm, which keeps no state.
    bool Restore(SolverState state);
    // After a discounted-CFR Solve: the state to continue from; empty otherwise.
    SolverState State() const;

    // Iterates until the mean Nash distance reaches the target, the iteration cap is hit,
    // the stop flag is raised or, for the sampling algorithms, the distance has stopped
    // falling (StallWatch). A restored solve counts the cap from where its state stopped.
    // Every measurement collects a whole result, and the result is the last one: the average
    // strategies as they were then, with their values and distances. A stop cuts the pass
    // under way, training or measuring, within one dealt card's subtree, and the last
    // measured result is delivered as it stands: on a large tree a pass takes minutes. A
    // stop before the first measurement ends leaves a result without entries.
    SolverResult Solve();
    // Whether the training passes walk every card: a sampling solve does where its full
    // passes fit in input.fullPassMemory.
    bool FullPasses() const { return !Sampling(); }
    // The share of a full pass's work that one training iteration does.
    double IterationShare() const;
    // While Solve runs, from any thread: the work done, in iterations of training as the solve
    // spends them on average (measurements included), so that the count moves through every
    // long step: the storage's set-up, the training passes and the measurements, of which a
    // sampling solve's take as long as many of its iterations. Never falls.
    double IterationsUnderWay() const;
    // After Solve: the mean Nash distance (% of the root pot) of the average strategies as
    // the tree display shows them rounded, every hand's actions in whole multiples of
    // 1 / shares (largest remainders first, ties to the earlier action). 0 before a solve;
    // none when the stop flag cut its pass.
    std::optional<double> RoundedNashDistance(int shares);
    // What one measured result holds. Solve keeps the last one while it measures the next:
    // MemoryEstimate counts both.
    qint64 ResultBytes() const;

    // A subgame of a larger game (the preflop engine deals a flop above it): the caller runs
    // the iterations and hands in each pass's reaches, per hand of Hands(q) for every player
    // Dealt(q), dead hands included, null for the others; values and best responses come back
    // per hand of the pass's player, as counterfactual values (weighted by the others' reach,
    // not his own).
    // BeginSubgame prepares the passes once (false when the input cannot be solved),
    // BeginIteration sets the discounts of an iteration (1, 2, ...) of discounted CFR. A
    // subgame of a sampling algorithm deals a sample in each training pass, as its own solves
    // do, and discounts each strategy by its own count of updates (the iteration's discounts
    // would shrink the strategies a sample leaves alone); its measuring passes walk every card.
    bool BeginSubgame();
    void BeginIteration(int iteration);
    // The passes give way to the input's stop flag as Solve's do: false when it cut them, and
    // the values are then of no use.
    using Reaches = std::array<const float*, kPlayerCount>;
    bool TrainPass(int player, const Reaches& reach, float* values);
    bool MeasurePass(int player, const Reaches& reach, float* values, float* best);
    // After the caller's iterations: the subgame's result, measured with the reaches it is
    // handed at its root in place of its input ranges (Nash distances over those reaches).
    // The stop flag no longer cuts it: the caller's solve is over, and asks for it whole.
    SolverResult CollectSubgameResult(const Reaches& reach);
    const PlayerHands& Hands(int player) const { return hands_[size_t(player)]; }
    // Before BeginSubgame: takes the river rankings of `other`, whose passes are prepared,
    // instead of building its own, where they fit (the same board and depth, the same hands in
    // the hand); false where they do not. Subgames of one flop share them, read only.
    bool ShareRiverOrders(const CfrSolver& other);
    // What the river rankings take of MemoryEstimate, shared or not.
    qint64 RiverOrderBytes() const;
    // What each thread that runs passes takes besides what the solve keeps (in MemoryEstimate
    // but for a shared workspace).
    qint64 ThreadBytes() const;
    // Whether the player's hands are dealt: he is in the hand, or his hand is dead.
    bool Dealt(int player) const { return handsInHand_[size_t(player)] != nullptr; }

private:
    enum class Pass { Train, Measure };
    struct Reach {
        const float* of[kPlayerCount] = {};   // per hand; null for a player out of the hand
    };
    struct Walk {
        Pass pass;
        int player;          // whose values the pass computes
        bool collect;        // store per-node figures into the result entries
    };
    struct ResolvedLock {
        std::vector<float> strategy;   // children x hands of the actor
        std::vector<quint8> locked;    // per hand
    };
    struct NodeLocks {
        std::vector<BoardMask> keys;
        std::vector<ResolvedLock> locks;
        std::vector<int> byInstance;   // index into locks, -1 = none
    };
    // What a measuring pass leaves per entry and player besides the entry's own vectors.
    struct CollectedFigures {
        std::array<std::vector<float>, kPlayerCount> best;   // best-response values
        std::array<std::vector<float>, kPlayerCount> mass;   // opponents' joint reach per hand
    };
    // An instance on the next street that is the mirror image of another: its figures are
    // the source's with the hands renamed.
    struct Mirror {
        int source = -1;   // -1 = solved itself
        int pull = 0;
    };
    // What a chance node deals on one instance: the cards it solves, and where each dealt
    // card's values come from. Values are added up in the order of the dealt cards, so the
    // sums do not depend on which cards were solved.
    struct Deal {
        struct Source {
            int solved;    // index into `solved`
            int pull;      // SuitSymmetry::HandMap that renames the hands; -1 = as solved
        };
        std::vector<int> solved;
        std::vector<Source> sources;   // per dealt card j
        std::vector<int> orbitSize;    // per solved card: the dealt cards it stands for
        // Per solved card its bucket, which is its strategies' slot among this deal's; per
        // bucket its solved cards and the dealt cards they stand for.
        std::vector<int> bucketOf;
        std::vector<std::vector<int>> buckets;
        std::vector<int> dealtInBucket;
    };
    // A solved card that a sampling pass deals, and the weight of its values in the estimate
    // of the chance node's value.
    struct DealtSample {
        int solved;
        float weight;
    };
    // Factors that scale the regrets and strategy sums before an update adds to them, and
    // the weight of what the update adds.
    struct Discounts {
        float positive = 0.0f;
        float negative = 0.0f;
        float strategy = 0.0f;
        float gain = 1.0f;
        bool floorAtZero = false;   // regrets are kept at 0 or above (CFR+)
    };
    // A river board a thread walks: its ranking where the solve keeps none, and per combo the
    // hand buckets on it. A thread keeps the rivers of the turn it walks, one per river card:
    // every line of the turn's betting that goes on to the river deals them all again.
    static constexpr int kWalkedRivers = kCardCount - 4;
    struct WalkedRiver {
        quint64 solver = 0;   // id_ of the solve that made it
        int instance = -1;
        std::optional<RiverOrder> order;
        std::vector<quint8> buckets;
    };
    struct Workspace {
        ScratchStack scratch;
        TerminalEvaluator evaluator;
        std::array<WalkedRiver, kWalkedRivers> rivers;
    };

    // Set-up, iterations and results (CfrSolver.cpp)
    void PrepareRun();   // what every pass needs: storage, threads, river rankings, root masses
    void FaultInStrategies();
    void ResolveLocks(const std::vector<SolverLock>& locks);
    void BuildDeals();
    static void GroupIntoBuckets(Deal& deal, std::vector<int> bucketOf);
    void LayOutStrategies();
    void BuildRiverOrders();
    // Compact form: hand buckets on every board before the river, for the solved instances.
    void BuildHandBuckets();
    bool Bucketed() const { return !handBuckets_.Trivial(); }
    // Figures per row of the player's strategies: his hands, or the hand buckets.
    int RowWidth(int player) const { return Bucketed() ? handBuckets_.Count() : hands_[size_t(player)].Count(); }
    // Per combo its hand bucket on the instance's board.
    const quint8* BucketsAt(int depth, int instance) const;
    const RiverOrder* RiverOrderAt(int instance) const;
    const WalkedRiver& RiverOn(int instance) const;
    void TakeRestoredState();
    double RootMass(int player, const Reach& reach) const;
    Reach InputReach() const;
    static bool IsSampling(SolverAlgorithm algorithm)
    {
        return algorithm == SolverAlgorithm::ExternalSampling || algorithm == SolverAlgorithm::ChanceSampling;
    }
    // Whether the passes sample: a sampling solve runs full passes where they fit.
    bool Sampling() const { return IsSampling(training_); }
    // Buckets a sampling pass deals a card of at a chance node at `depth` that has `buckets`:
    // the first deal a sample that spreads over the threads, the deeper ones every bucket,
    // so that a sampled next card is valued over all the cards that may follow it.
    int SampleCount(int depth, int buckets) const
    {
        return depth == 0 ? std::clamp(input_.threadCount, 1, std::max(1, buckets)) : buckets;
    }
    // Whether full passes of discounted CFR over every card fit in input.fullPassMemory; lays
    // the strategies out for them on the way.
    bool FullPassesFit();
    // The hands of every player dealt in, together.
    qint64 HandsInHandCount() const;
    bool Stopping() const { return input_.stop && input_.stop->load(std::memory_order_relaxed); }
    // Whether a pass of this kind gives way to the stop flag: training always, measuring
    // unless it is quick (input.quickMeasureSeconds).
    bool Cuts(Pass pass) const
    {
        return Stopping() && (pass == Pass::Train || measureEstimate_ > input_.quickMeasureSeconds);
    }
    // Measures the average strategies and keeps every kept node's figures in `result`; false,
    // and `result` is of no use, when the stop flag cut the pass.
    bool MeasureResult(const Reach& reach, SolverResult& result);
    Discounts DiscountsAt(int step) const;
    void SumTrainingWork();
    // False when the stop flag cut a pass: the distances are then of no use.
    bool Measure(bool collect, const Reach& reach, std::array<double, kPlayerCount>& distances);
    double MeanDistance(const std::array<double, kPlayerCount>& distances) const;
    double DistancePercent(double difference) const;
    // The deepest level of chance whose nodes the results keep: 0, or 1 with the next street.
    int KeptDepth() const { return std::min(input_.collectNextStreet ? 1 : 0, tree_->MaxDepth()); }
    void ChooseKeptCards(int budget);
    void PrepareEntries(SolverResult& result);
    int EntryIndex(int node, int instance) const;
    void FinishEntries(SolverResult& result);
    void FinishStrategy(const SolverNode& node, int instance, SolverEntry& entry) const;
    void FinishValues(CollectedFigures& figures, SolverEntry& entry) const;
    void FinishMirror(const SolverEntry& source, int pull, SolverEntry& entry) const;

    // Passes over the tree (CfrSolverWalk.cpp)
    void Visit(const Walk& walk, int node, int instance, const Reach& reach, float* values, float* best);
    void VisitTerminal(const Walk& walk, const SolverNode& node, int instance, const Reach& reach, float* values,
                       float* best);
    void VisitChance(const Walk& walk, const SolverNode& node, int instance, const Reach& reach, float* values,
                     float* best);
    std::vector<DealtSample> SampleDeal(const Deal& deal, int depth);
    void SumDealt(const Deal& deal, int player, const float* rows, const float* weights, int count,
                  float* sum) const;
    void VisitOwnDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                          float* values, float* best);
    void VisitOtherDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                            float* values, float* best);
    qint64 WalkedUnits(const Walk& walk, const SolverNode& node, int walks) const;
    void ForChildren(const Walk& walk, const SolverNode& node, int count, const std::function<void(int)>& body);
    void SampleActions(const SolverNode& node, const float* reach, float* strategy);
    void PlayedStrategy(const Walk& walk, const SolverNode& node, int instance, float* strategy) const;
    // The first of the rows (one per action) of the node's regrets and sums at the instance.
    qint64 FirstRow(const SolverNode& node, int instance) const;
    void CurrentStrategy(const SolverNode& node, int instance, float* strategy) const;
    void AverageStrategy(const SolverNode& node, int instance, float* strategy) const;
    // The node's strategy from one array: its rows (negative figures as 0 where `positive`)
    // normalised per hand or bucket, spread to the hands.
    void NormalisedRows(StrategyStorage::Array array, bool positive, const SolverNode& node, int instance,
                        float* strategy) const;
    void ApplyLock(const SolverNode& node, int nodeIndex, int instance, float* strategy) const;
    void UpdateRegrets(const SolverNode& node, int instance, const float* strategy,
                       const float* childValues, const float* values, const float* ownReach);
    void Collect(const Walk& walk, int node, int instance, const Reach& reach, const float* values,
                 const float* best);
    bool OpponentsReach(int player, const Reach& reach) const;
    std::array<TerminalEvaluator::Opponent, 2> OpponentsOf(int player, const Reach& reach) const;
    Workspace& ThisThread() const;
    std::mt19937_64& ThisRandom();
    int NodeIndex(const SolverNode& node) const;

    SolverInput input_;
    SolverAlgorithm training_;                // how the training passes walk the tree
    QString error_;
    std::array<PlayerHands, kPlayerCount> hands_;
    // Per player his hands where they are dealt (Dealt), null otherwise; the players who act
    // and win are those in the tree's hand.
    std::array<const PlayerHands*, kPlayerCount> handsInHand_{};
    std::unique_ptr<SolverTree> tree_;
    std::vector<NodeLocks> locks_;            // per node; empty for nodes without a lock
    SuitSymmetry symmetry_;
    CardAbstraction abstraction_;
    HandBuckets handBuckets_;                 // compact form; trivial otherwise
    // Compact form: per depth and instance, per combo its hand bucket; empty for mirrors and
    // river boards, whose buckets are made as a pass walks them.
    std::vector<std::vector<std::vector<quint8>>> comboBuckets_;
    quint64 id_ = 0;                          // tells this solve's walked rivers from others'
    std::vector<std::vector<Deal>> deals_;    // per depth of a chance node and instance
    std::vector<Mirror> mirrors_;             // per instance one level below the root
    // Regrets and sums are kept for the solved instances only: per depth and instance its
    // place among the solved ones (-1 = a mirror), per node the row of its first one.
    // Instances whose cards share a bucket share their place.
    std::vector<std::vector<int>> slots_;
    std::vector<int> slotCounts_;             // per depth
    std::vector<qint64> firstRow_;
    std::vector<qint64> visitBase_;           // per node: where its slots' update counts start
    std::vector<qint32> visits_;              // sampling: updates per node and slot (discounts)
    std::shared_ptr<const std::vector<RiverOrder>> riverOrders_;
    std::shared_ptr<const std::vector<int>> riverOrderOfInstance_;   // per instance at the river's depth
    bool riverOrdersShared_ = false;
    // Regrets and strategy sums. The sampling algorithms keep floats (their sums are means):
    // a strategy is updated millions of times, and half precision would stop taking in
    // updates long before; with narrowSampling, and always for the full-pass algorithms,
    // the forms of the compression level.
    StrategyStorage strategies_;
    quint32 roundingSeed_ = 0;                // of the current iteration's narrow rows
    std::unique_ptr<TaskPool> pool_;
    std::vector<std::unique_ptr<Workspace>> workspaces_;   // per thread, unless shared
    std::vector<std::mt19937_64> randoms_;    // per thread
    std::vector<int> entryBase_;              // per node: index of its first kept entry, -1 = not kept
    // Per next card (instance one level below the root): its place among the kept cards,
    // -1 = left out; empty = every card kept.
    std::vector<int> keptPlace_;
    SolverResult* collecting_ = nullptr;
    std::vector<CollectedFigures> collected_;  // per entry, during the final pass
    std::vector<double> trainingWork_;        // per node: the cost of a training pass, sampling
    double grain_ = 0.0;
    double trainingGrain_ = 0.0;
    Discounts discounts_;                     // of the current iteration, discounted CFR
    int roundingShares_ = 0;                  // measuring passes round the average strategies when above 0
    std::optional<SolverState> restored_;     // for the next Solve to start from
    int iterations_ = 0;                      // done by the last Solve, restored ones included
    // Seconds a measuring pass takes: the last one's, before the first an estimate from the
    // training; unknown (infinite) before Solve has trained.
    double measureEstimate_ = std::numeric_limits<double>::infinity();
    // Set when the passes under way left a subtree out for a stop; reset before each set of passes.
    std::atomic<bool> cut_{false};
    // What Solve has done, for IterationsUnderWay, in units of work: a training pass counts
    // kWalkUnits, per subtree below the last chance nodes, one per river card walked; a pass over
    // every card FullPassUnits (as many, or of a sampling solve as many as the sampled passes it
    // costs), and a measuring pass kMeasureWeight times that, for it values the average
    // strategies and a best response at once (1.7 times a training pass on three-way-flop).
    // The storage's set-up, counted per piece made resident, counts a third of a full pass,
    // about what it takes there. The work of the iterations done is kept in training
    // iterations; of the one under way, the work walked and the work it is planned to take.
    static constexpr double kWalkUnits = 1e9;
    static constexpr double kMeasureWeight = 1.7;
    double FullPassUnits() const { return kWalkUnits / IterationShare(); }
    double SetUpUnits() const { return FullPassUnits() / 3.0; }
    // What the passes of one kind over every player in the hand count.
    qint64 PassUnits(Pass pass) const;
    // What the solve spends on average per iteration of training, in training iterations: a
    // sampling solve measures a fifth of its time, full passes every kMeasureEvery iterations.
    double WorkPerIteration() const;
    // Ends the iteration under way (its work walked joins the work done) and plans the next.
    void EndWorkStep(qint64 planned);
    std::atomic<double> workDone_{0.0};
    std::atomic<qint64> walked_{0};
    std::atomic<qint64> planned_{1};
    // Odd while EndWorkStep writes, so that a reader never takes half of it.
    std::atomic<quint32> workGeneration_{0};
};

// What CfrSolver(input).MemoryEstimate() says, in bytes.
qint64 EstimateSolverMemory(const SolverInput& input);
