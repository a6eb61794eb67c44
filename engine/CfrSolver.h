#pragma once

#include "engine/HalfRows.h"
#include "engine/PlayerHands.h"
#include "engine/RiverOrder.h"
#include "engine/ScratchStack.h"
#include "engine/SolverInput.h"
#include "engine/SolverResult.h"
#include "engine/SolverTree.h"
#include "engine/SuitSymmetry.h"
#include "engine/TaskPool.h"
#include "engine/TerminalEvaluator.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

// Vector-form counterfactual regret minimisation over the public tree of one street and
// the streets after it, for two or three players: discounted CFR (alpha 1.5, beta 0,
// gamma 2) with alternating updates, terminals valued with exact card removal, dealt cards
// enumerated (one card per orbit of the suit permutations that keep the spot), subtrees
// spread over a thread pool. The Nash distance is measured by full
// best-response passes against the average strategies. Needs the hand tables
// (InitHandTables).
class CfrSolver {
public:
    explicit CfrSolver(const SolverInput& input);
    ~CfrSolver();
    CfrSolver(const CfrSolver&) = delete;
    CfrSolver& operator=(const CfrSolver&) = delete;

    // Why the input cannot be solved; empty when it can.
    const QString& Error() const { return error_; }
    // Bytes the solve will hold at its peak (strategies, rankings, results, threads).
    qint64 MemoryEstimate() const;

    // Iterates until the mean Nash distance reaches the target, the iteration cap is hit or
    // the stop flag is raised (the current iteration is finished and measured first).
    SolverResult Solve();
    // After Solve: the mean Nash distance (% of the root pot) of the average strategies as
    // the tree display shows them rounded, every hand's actions in whole multiples of
    // 1 / shares (largest remainders first, ties to the earlier action). 0 before a solve.
    double RoundedNashDistance(int shares);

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
    };
    struct Workspace {
        ScratchStack scratch;
        TerminalEvaluator evaluator;
    };

    // Set-up, iterations and results (CfrSolver.cpp)
    void ResolveLocks(const std::vector<SolverLock>& locks);
    void BuildDeals();
    void LayOutStrategies();
    void BuildRiverOrders();
    double RootMass(int player);
    void SetDiscounts(int iteration);
    void Measure(bool collect, std::array<double, kPlayerCount>& distances);
    double MeanDistance(const std::array<double, kPlayerCount>& distances) const;
    double DistancePercent(double difference) const;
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
    void SumDealt(const Deal& deal, int player, const float* rows, int count, float* sum) const;
    void VisitOwnDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                          float* values, float* best);
    void VisitOtherDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                            float* values, float* best);
    void ForChildren(const SolverNode& node, int count, const std::function<void(int)>& body);
    void PlayedStrategy(const Walk& walk, const SolverNode& node, int instance, float* strategy) const;
    qint64 StrategyOffset(const SolverNode& node, int instance) const;
    void CurrentStrategy(const SolverNode& node, int instance, float* strategy) const;
    void AverageStrategy(const SolverNode& node, int instance, float* strategy) const;
    void ApplyLock(const SolverNode& node, int nodeIndex, int instance, float* strategy) const;
    void UpdateRegrets(const SolverNode& node, int instance, const float* strategy,
                       const float* childValues, const float* values, const float* ownReach);
    void Collect(const Walk& walk, int node, int instance, const Reach& reach, const float* values,
                 const float* best);
    bool OpponentsReach(int player, const Reach& reach) const;
    std::array<TerminalEvaluator::Opponent, 2> OpponentsOf(int player, const Reach& reach) const;
    Workspace& ThisThread() const;
    int NodeIndex(const SolverNode& node) const;

    SolverInput input_;
    QString error_;
    std::array<PlayerHands, kPlayerCount> hands_;
    std::array<const PlayerHands*, kPlayerCount> handsInHand_{};
    std::unique_ptr<SolverTree> tree_;
    std::vector<NodeLocks> locks_;            // per node; empty for nodes without a lock
    SuitSymmetry symmetry_;
    std::vector<std::vector<Deal>> deals_;    // per depth of a chance node and instance
    std::vector<Mirror> mirrors_;             // per instance one level below the root
    // Regrets and sums are kept for the solved instances only: per depth and instance its
    // place among the solved ones (-1 = a mirror), per node the offset of its first one.
    std::vector<std::vector<int>> slots_;
    std::vector<qint64> storage_;
    qint64 strategySize_ = 0;
    std::vector<RiverOrder> riverOrders_;
    std::vector<int> riverOrderOfInstance_;   // per instance at the river's depth
    std::vector<float> regrets_;
    std::vector<quint16> cumulative_;         // strategy sums in half precision
    const HalfRows& halfRows_ = FastestHalfRows();
    std::unique_ptr<TaskPool> pool_;
    std::vector<std::unique_ptr<Workspace>> workspaces_;
    std::vector<int> entryBase_;              // per node: index of its instance 0 entry, -1 = not kept
    SolverResult* collecting_ = nullptr;
    std::vector<CollectedFigures> collected_;  // per entry, during the final pass
    std::array<double, kPlayerCount> rootMass_{};  // joint reach of all holdings at the root
    double grain_ = 0.0;
    float positiveDiscount_ = 0.0f;
    float negativeDiscount_ = 0.0f;
    float strategyDiscount_ = 0.0f;
    int roundingShares_ = 0;                  // measuring passes round the average strategies when above 0
};

// What CfrSolver(input).MemoryEstimate() says, in bytes.
qint64 EstimateSolverMemory(const SolverInput& input);
