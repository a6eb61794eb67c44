#pragma once

#include "model/cards/Cards.h"
#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// A strategy the user fixed at one decision node. It applies on every board that holds
// the cards of `board` (the first lock of a node in ascending key order that fits wins,
// as the tree's own strategy lookup picks entries).
struct SolverLock {
    const GameNode* node = nullptr;  // the decision node whose actions are fixed
    BoardMask board = 0;
    // children x kComboCount: how often each hand takes each child, child-major. A locked
    // hand's row should add up to 1; a row with another positive sum is scaled to 1, and a
    // row that adds up to 0 leaves the hand free.
    std::vector<float> strategy;
    std::vector<bool> handMask;      // kComboCount bits, set = hand locked; empty = every hand
};

struct SolverProgress {
    int iteration = 0;               // iterations done
    double seconds = 0.0;            // since the solve started
    bool measured = false;           // a Nash distance was measured after this iteration
    // Mean over the players in the hand, in % of the root pot, of the average strategies:
    // what the solve would deliver if it ended now. Set when measured.
    double nashDistance = 0.0;
};

// How the training passes walk the tree. Whatever the algorithm, the Nash distance is
// measured by full best-response passes over every card and every action.
enum class SolverAlgorithm {
    // Every dealt card, every action, alternating updates; the three differ in how they weigh
    // earlier iterations. Discounted CFR (alpha 1.5, beta 0, gamma 2): the local engine's A1.
    Discounted,
    CfrPlus,            // CFR+: regrets never below 0, strategies averaged by iteration: A2
    Linear,             // linear CFR: regrets and strategies weighed by their iteration: A3
    // Monte Carlo CFR: every pass deals a sample of the next cards, and the other players'
    // hands each take one action drawn from their current strategy.
    ExternalSampling,
    ChanceSampling,     // Monte Carlo CFR: every pass deals a sample of the next cards
};

// Everything the solver needs, independent of how it travelled.
struct SolverInput {
    // The street's first node. Every end-of-street node below must have the next street's
    // first node as its single child, down to showdowns on the river. The tree must stay
    // alive and unchanged while the solver and its result are used.
    const GameNode* root = nullptr;
    std::vector<int> board;          // 3, 4 or 5 cards; their count fixes the root's street
    // Per player, a weight per ComboIndex. A player folded at the root is out of the hand
    // and, unless his hand is dead, his range is not read; hands that touch the board are ignored.
    std::array<std::vector<float>, kPlayerCount> ranges;
    // Players folded at the root whose hands stay dealt (bit p = player p), as a hand folded
    // before the flop at a real table: their ranges are read, and their hands block the cards
    // dealt and the other players' hands; they never act and never win.
    int deadMask = 0;
    float startPot = 0.0f;           // the pot at the situation's start without the Bets
    // Pay mode: NoIcm (chips), Rake (percent and cap of the pot) or Icm (exactly Player1
    // and Player2 in the hand; their seats' stacks are what they hold before anything of
    // this situation is committed).
    ICMConfig payConfig;
    std::vector<SolverLock> locks;
    double targetNashDistance = 0.5; // stop once the mean distance is at most this (% of pot); 0 = never
    int maxIterations = 1000;
    int threadCount = 1;
    // Looked at before each dealt card's subtree: a raised flag cuts the pass under way, and
    // the solve delivers its last measured result.
    const std::atomic<bool>* stop = nullptr;
    // A measuring pass that takes at most this long (the last one's time, before the first an
    // estimate from the training) is not cut by a stop, and the iterations since the last
    // measurement are measured after it: a small tree delivers all it did.
    double quickMeasureSeconds = 2.0;
    std::function<void(const SolverProgress&)> progress;  // called after every iteration
    // Also keep results for every node of the street after the root's, on every next card.
    bool collectNextStreet = false;
    // Results kept at most: the root street's always, then the next street's for as many
    // whole cards as fit.
    int maxEntries = 200000;
    // Solve one card per orbit of the suit permutations that keep board, ranges and locks,
    // and copy the others' values from it. The result is the same up to float rounding; off
    // only for checks that compare the two.
    bool suitIsomorphism = true;
    SolverAlgorithm algorithm = SolverAlgorithm::Discounted;
    // The sampling algorithms keep one strategy per bucket of dealt cards: a CardAbstraction
    // level, Perfect (3) = a strategy per card. Discounted CFR keeps one per card always.
    int abstractionLevel = 3;
    // Bytes a sampling solve may hold to run full passes of discounted CFR over every card
    // instead: where they fit, they reach a target sooner than the samples, which level off
    // on the abstraction's floor or in their own noise. 0 = it samples.
    qint64 fullPassMemory = 0;
    // The full passes measure the distance every few iterations; the first time also once the
    // solve has run this long, so that a large tree shows a first distance early.
    double firstMeasureSeconds = 10.0;
    quint64 seed = 1;                // of the sampling algorithms' draws and the rounding of narrow rows
    // The full-pass algorithms keep their regrets and strategy sums narrower at levels 1, 2
    // and 3 ("x2", "x3", "x4"): about a half, a third and a quarter of the memory of level 0
    // ("None"), for some accuracy (StrategyStorage::FormsOfLevel). The sampling
    // algorithms keep floats whatever the level unless narrowSampling is set.
    int compressionLevel = 0;
    // The sampling algorithms keep the level's forms too. A solve of its own updates a
    // strategy millions of times, too many for narrow figures to go on taking in; the preflop
    // engine's sampled subgames update theirs thousands of times, which the stochastic
    // rounding of the narrow codes takes in (not half figures, which round to nearest).
    bool narrowSampling = false;
    // Where above 0, the sampling algorithms' compact form: one strategy row per bucket of
    // hands of like strength on each board (HandBuckets, this many buckets) instead of a
    // figure per hand, and each river's hands ranked when a pass walks that river instead of
    // every river's ranking kept. 0 = a strategy per hand.
    int handBuckets = 0;
    // A subgame among many (the preflop engine's, each run on one thread): its passes take
    // the scratch memory and evaluator of the thread that runs them, shared with the other
    // subgames run there, and its MemoryEstimate leaves that memory and the result's to the
    // caller (CfrSolver::ThreadBytes, CfrSolver::ResultBytes).
    bool sharedWorkspace = false;
};
