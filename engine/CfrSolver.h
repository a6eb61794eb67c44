#pragma once

#include "engine/PlayerHands.h"
#include "engine/RiverOrder.h"
#include "engine/ScratchStack.h"
#include "engine/SolverInput.h"
#include "engine/SolverResult.h"
#include "engine/SolverTree.h"
#include "engine/TaskPool.h"
#include "engine/TerminalEvaluator.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

// Vector-form counterfactual regret minimisation over the public tree of one street and
// the streets after it, for two or three players: discounted CFR (alpha 1.5, beta 0,
// gamma 2) with alternating updates, terminals valued with exact card removal, dealt cards
// enumerated, subtrees spread over a thread pool. The Nash distance is measured by full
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
    struct Workspace {
        ScratchStack scratch;
        TerminalEvaluator evaluator;
    };

    // Set-up, iterations and results (CfrSolver.cpp)
    void ResolveLocks(const std::vector<SolverLock>& locks);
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

    // Passes over the tree (CfrSolverWalk.cpp)
    void Visit(const Walk& walk, int node, int instance, const Reach& reach, float* values, float* best);
    void VisitTerminal(const Walk& walk, const SolverNode& node, int instance, const Reach& reach, float* values,
                       float* best);
    void VisitChance(const Walk& walk, const SolverNode& node, int instance, const Reach& reach, float* values,
                     float* best);
    void VisitOwnDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                          float* values, float* best);
    void VisitOtherDecision(const Walk& walk, const SolverNode& node, int instance, const Reach& reach,
                            float* values, float* best);
    void ForChildren(const SolverNode& node, int count, const std::function<void(int)>& body);
    void CurrentStrategy(const SolverNode& node, int instance, float* strategy) const;
    void AverageStrategy(const SolverNode& node, int instance, float* strategy) const;
    void ApplyLock(const SolverNode& node, int nodeIndex, int instance, float* strategy) const;
    void UpdateRegrets(const SolverNode& node, int instance, const float* strategy,
                       const float* childValues, const float* values, const float* ownReach);
    void Collect(const Walk& walk, int node, int instance, const Reach& reach, const float* values,
                 const float* best);
    bool OpponentsReach(int player, const Reach& reach) const;
    std::array<TerminalEvaluator::Opponent, 2> OpponentsOf(int player, const Reach& reach) const;
    Workspace& ThisThread();
    int NodeIndex(const SolverNode& node) const;

    SolverInput input_;
    QString error_;
    std::array<PlayerHands, kPlayerCount> hands_;
    std::array<const PlayerHands*, kPlayerCount> handsInHand_{};
    std::unique_ptr<SolverTree> tree_;
    std::vector<NodeLocks> locks_;            // per node; empty for nodes without a lock
    std::vector<RiverOrder> riverOrders_;
    std::vector<int> riverOrderOfInstance_;   // per instance at the river's depth
    std::vector<float> regrets_;
    std::vector<float> cumulative_;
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
};

// What CfrSolver(input).MemoryEstimate() says, in bytes.
qint64 EstimateSolverMemory(const SolverInput& input);
