#pragma once

#include "engine/preflop/FlopDeal.h"
#include "engine/solver/CardAbstraction.h"
#include "engine/solver/CfrSolver.h"
#include "engine/solver/PlayerHands.h"
#include "engine/solver/StrategyStorage.h"
#include "engine/solver/TaskPool.h"
#include "engine/solver/TerminalEvaluator.h"
#include "engine/solver/TerminalPayoff.h"
#include "model/boards/FlopSubset.h"
#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The whole preflop game as one solve: the three ranges at the preflop root, the preflop
// action tree, and below every preflop line that reaches the flop a chance node over the
// weighted flop list (FlopDeal) whose every flop leads into the postflop tree of that line.
//
// Locked strategies: a preflop decision plays the user's fixed strategy with the hands it
// fixes (training and measuring alike); the locks of a flop tree go to its subgames.
//
// Composition. The preflop tree is walked here, in vector form over the 1326 combos as
// PlayerHands numbers them (the hands in each player's root range). Its decision nodes keep
// regrets and strategy sums in a StrategyStorage of their own, one row per action, and learn
// by discounted CFR (alpha 1.5, beta 0, gamma 2) with alternating updates, like the postflop
// engine. A fold terminal is valued by the postflop engine's TerminalEvaluator with exact card
// removal between all three hands (side pots and rake by SplitPot). Each line that reaches
// the flop is a chance node: for every listed flop the line's flop tree is a subgame solved by
// a CfrSolver of its own (the postflop engine's solver, with its turn and river chance nodes
// over the rest of the deck, its showdown and fold evaluators and its suit symmetry). The
// preflop walk hands each subgame the reaches at the line of every player dealt in,
// suit-averaged, and gets back counterfactual values per hand, which FlopDeal's shares, the
// deal's scale for flops that miss the holdings and the suit average turn into the line's
// values. A preflop all-in is a line like any other: its flop tree has no decisions, so the
// subgame deals flop, turn and river to a showdown. Every subgame takes part in every
// iteration, with the iteration's discounts, so the whole game is one discounted-CFR solve.
//
// Folded hands stay dealt, as at a real table. A player who folded before the flop is a dead
// hand in the subgames below: his reach at the fold, per combo, is a third range there that
// never acts and never wins (a showdown he is out of, a fold after which he is already out),
// and its cards block the flop, the turns, the rivers and the other players' hands exactly:
// the postflop engine's three-way card removal, the chance of each turn and river taken given
// all three hands, and D of FlopDeal over all three holdings. His own value below the line is
// minus what he committed, at the chance the deal gives the line's flops with his hand among
// the holdings. A player folded before the root is dealt his root range as a dead hand where
// the input gives one. A two-way subgame then values its terminals with three-way card
// removal, one pass over the cards per hand where heads-up takes a few figures.
//
// Compact subgames (SubgameForm, ChooseForm). Where the game's full passes do not fit the
// memory budget, the subgames take a form sized for the preflop window's RAM message, which
// counts about 24.6 MiB a listed flop: they train by chance sampling with card abstraction on
// both sides. Boards: the turns of each flop, and the rivers of each turn, are grouped into
// buckets of cards that move the hands' strengths alike (CardAbstraction, coarsest level), and
// the cards of a bucket share one slot of strategies. Hands: within a slot a strategy row holds
// a figure per bucket of hands of like strength on the board dealt (HandBuckets: on the river
// the showdown percentile, before it the mean over the cards to come), not one per hand, so a
// row per (node, board bucket) over 16 to 128 hand buckets instead of over up to 1326 hands.
// The buckets have imperfect recall: a hand's bucket on the turn does not remember its flop
// bucket. Each training pass deals one turn and below it one river of each bucket, its values
// weighted to stand for every card (an unbiased estimate of the full pass's); a bucket's regret
// takes the counterfactual regrets of all its hands, its strategy sum their reach, and each
// strategy is discounted by its own count of updates. The preflop decisions and every listed
// flop still take part in every iteration. Two more things of the full passes are left out:
// the river rankings (a flop's take about 20 MB per set of players in the hand) are made as a
// pass walks each river, and the subgames' passes share the workspace (scratch stack,
// evaluator, walked river) of the thread that runs them, where every subgame kept its own.
// The figures are floats at compression "None", else the narrowest level's codes (their
// stochastic rounding takes in the few thousand updates a row gets here); the accuracy sets the
// hand buckets (HandBucketsFor); where a form does not fit, the next narrower one is taken:
// floats, narrow codes, then half the hand buckets (FormsToTry). The form's memory is what
// MemoryEstimate answers, and the window's RAM message shows it.
//
// Full passes run wherever they fit, however long one of their iterations takes: sampled
// subgames come down sooner but settle on a floor of their buckets and samples, and full
// passes overtake them and keep falling (three-way-preflop-10bb, idle machine, 8 threads, with
// a strategy per hand and buckets of cards: sampled 5.6 % of the pot after 92 s, 1.8 % after
// 252 s, 1.26 % after 462 s, 1.15 % after 609 s; full passes 10.9 % after 106 s, 1.87 % after
// 335 s, 0.96 % after 462 s, 0.36 % after 710 s, 0.25 % after 831 s and 0.094 % after 1254 s,
// 110 iterations). Full passes that took over from sampled subgames once their fall slowed
// came down to 0.82 % after 516 s but then slowly: the abstraction's errors stay in the regrets.
//
// Values are chips: what the pot pays back minus what the player committed since the
// situation's start (the postflop trees below a line carry the whole commitments, so their
// values are the whole game's).
//
// Nash distance. A measuring pass values each player's hands under everyone's average
// strategies and, on the same walk, with a best response against the others' average
// strategies: the maximum over his actions at his preflop decisions and, below each line,
// the subgame's own best-response pass on every listed flop, every turn and every river.
// Distance = best-response value minus value, over the reach-weighted root, in % of the pot
// at the preflop root (start pot plus forced bets). Nothing is sampled or estimated, over the
// game described here, the flop deal's class rule (FlopDeal) included. Compact training changes
// none of this: a measuring pass walks every listed flop, turn and river, and a bucket's
// strategy is played by every hand of the bucket on every card of its board bucket, so what is
// measured is what the average strategies give up in the whole game, floor of the abstraction
// included. As a measurement then costs as much as many sampled iterations, sampled games
// measure by time share (a fifth of the time) rather than every few iterations.
//
// What it costs: a subgame per line and listed flop. In full passes it holds the postflop
// strategies of that flop and every turn and river (one card per suit orbit), so memory and
// time grow with lines x flops x the postflop tree, and the subgames of one flop share their
// river rankings, every player's hand dealt in each of them. The window's default situation
// (stacks 100, blinds 5 and 10, a pot-size bet or raise everywhere; 15 lines reach the flop;
// 8 threads) on the benchmark's nine flops needs 59 GiB in full passes, 4.7 GiB sampled with a
// figure per hand in narrow codes, and in the compact form with 16 hand buckets 395 MiB in
// floats and 288 MiB in narrow codes (124 MiB of it the hand-rank table, about 83 MiB the
// threads' workspaces, about 9 MiB a flop the subgames); on all 1755 flops full passes need
// 3.8 TiB, the compact form 7.6 GiB in narrow codes with 16 hand buckets.
//
// Threads. The preflop tree is small and the subgames are where the time goes, so a pass
// runs in three steps: the reaches into every node go down the preflop tree; then every
// subgame of every line the pass's player is in runs as one task of a single parallel loop
// on a TaskPool (longest first, as the last pass timed them), each subgame on one thread;
// then the values come up the preflop tree, where the regrets learn. That is the same walk as
// a depth-first one, figure for figure: a decision's strategy is read before any regret of the
// pass is written, and the subgames' values are added up in the list's order.
// Needs the hand tables (InitHandTables).

// What the subgames of a game are built as: the training algorithm (full passes of discounted
// CFR, or chance sampling) and the card abstraction level of a sampling one
// (CardAbstraction::Perfect = a strategy per card). Whatever trains, measuring passes walk
// every card.
struct SubgameForm {
    SolverAlgorithm algorithm = SolverAlgorithm::Discounted;
    int abstractionLevel = CardAbstraction::Perfect;
    // Of sampled passes: 0 keeps floats, a level above it the forms of
    // StrategyStorage::FormsOfLevel (at 1 half sums, which round to nearest and so stop taking
    // in small updates). Full passes keep the forms of the input's level.
    int compressionLevel = 0;
    // Of sampled passes: where above 0 the compact form, a strategy row per bucket of hands
    // (HandBuckets) with each river ranked as it is walked; 0 = a figure per hand.
    int handBuckets = 0;
    bool Sampled() const { return algorithm != SolverAlgorithm::Discounted; }
    // How the subgames train, for logs and benchmarks.
    QString Text() const;
};

struct PreflopInput {
    const GameNode* root = nullptr;   // the preflop root; its subtree holds the flop trees
    std::array<std::vector<float>, kPlayerCount> ranges;   // per combo, at the root
    float startPot = 0.0f;            // the pot at the situation's start without the Bets
    ICMConfig payConfig;              // chips, or chips with rake
    FlopWeightList flops;
    double targetNashDistance = 0.5;  // % of the root pot; 0 = never stop early
    // In iterations of full passes: a sampled solve runs as many as do the same work, and ends
    // sooner where its distance has stopped falling (StallWatch).
    int maxIterations = 1000;
    int compressionLevel = 0;         // StrategyStorage::FormsOfLevel of every table
    int threadCount = 1;
    // Cuts the pass under way, training or measuring, within one dealt card's subtree.
    const std::atomic<bool>* stop = nullptr;
    std::function<void(const SolverProgress&)> progress;   // after every iteration
    // Iterations between two measurements of full passes; sampled passes measure by time
    // share instead, for there a measurement costs as much as many iterations.
    int measureEvery = 10;
    // Bytes the game may take; 0 = no limit. A game past it in every form is only
    // measured (MemoryEstimate), never built whole, and does not solve.
    qint64 memoryBudget = 0;
    // The subgames' form where the caller fixes it (checks, benchmarks); otherwise the solver
    // chooses it per game (ChooseForm).
    std::optional<SubgameForm> form;
};

// One preflop node's figures in combos: the action into it (strategy of the actor), and
// everyone's expected values once here where they were measured.
struct PreflopEntry {
    const GameNode* node = nullptr;
    int actor = -1;                              // -1 for the root
    std::vector<float> strategy;                 // kComboCount; empty for the root
    // Per combo the expected value once here, 0 where a hand cannot be here; per player.
    // Empty where the result was not measured.
    std::array<std::vector<float>, kPlayerCount> ev;
    float nodeValues[kPlayerCount] = {};
};

struct PreflopResult {
    QString error;
    // Whether the distances, values and EVs were measured for the strategies delivered. A stop
    // before the first measurement delivers the strategies trained so far without them.
    bool measured = false;
    int iterations = 0;
    double seconds = 0.0;
    double nashDistance = 0.0;                          // mean over the players in the hand
    std::array<double, kPlayerCount> nashDistances{};   // % of the root pot
    std::vector<PreflopEntry> entries;                  // the root, then every decision's children
};

class PreflopSolver {
public:
    explicit PreflopSolver(const PreflopInput& input);
    ~PreflopSolver();
    PreflopSolver(const PreflopSolver&) = delete;
    PreflopSolver& operator=(const PreflopSolver&) = delete;

    const QString& Error() const { return error_; }
    qint64 MemoryEstimate() const;
    int SubgameCount() const;
    double RootPot() const { return rootPot_; }
    const SubgameForm& Form() const { return form_; }
    // The share of a full iteration's work that one iteration does: 1 but for sampled passes,
    // the mean over the subgames.
    double IterationShare() const;

    // Iterates until the mean distance reaches the target, the iteration cap is hit, the stop
    // flag is raised or a sampled solve's distance has stopped falling. Every measurement
    // collects a whole result, and the result is the last one: the average strategies as they
    // were then, with their values and distances. A stop cuts the pass under way, and the last
    // measurement is delivered as it stands (on a large game a pass takes minutes); a stop
    // before the first one delivers the strategies trained so far, unmeasured.
    PreflopResult Solve();

    // After Solve: for every line that reaches the flop and every listed flop it has a
    // subgame for, its flop root, the flop and the subgame's result, measured with the
    // players' reaches into the line under the average strategies.
    using SolvedFlopVisitor = std::function<void(const GameNode* flopRoot, const DealtFlop& flop,
                                                 const SolverResult& result)>;
    void ForEachSolvedFlop(const SolvedFlopVisitor& visit);

private:
    enum class Kind { Decision, Fold, Flop };
    enum class Pass { Train, Measure };
    struct Node {
        Kind kind = Kind::Fold;
        int player = -1;        // decision: to act
        int firstChild = 0;
        int childCount = 0;
        qint64 firstRow = 0;    // decision: its first row in the storage
        int payoff = -1;        // fold: index into payoffs_
        int line = -1;          // flop: index into lines_
        int lock = -1;          // decision: index into locks_, -1 = nobody's hands are fixed
        const GameNode* source = nullptr;
    };
    // A line that reaches the flop: per listed flop its subgame (null where a player dealt in
    // has no hand left on that flop: every holding touches it, and its value is 0).
    struct Line {
        const GameNode* end = nullptr;   // the end of the preflop line
        const GameNode* flopRoot = nullptr;
        int inHandMask = 0;
        std::vector<std::unique_ptr<CfrSolver>> subgames;   // per flop of deal_
        // Per player the reach into the line, by hand of hands_, from the last measuring walk.
        std::array<std::vector<float>, kPlayerCount> reachAtFlop;
        // The last pass's values and best responses of its player, per flop by combo,
        // suit-averaged; the subgames' tasks write them, the line's value adds them up.
        std::vector<float> flopValues;
        std::vector<float> flopBest;
        std::vector<float> flopSeconds;   // per flop, the last pass's time of its subgame
    };
    using Reaches = std::array<std::vector<float>, kPlayerCount>;   // per hand of hands_[p]
    // What a pass keeps per node: everyone's reach into it, the actor's strategy at a
    // decision, and the values (and best responses) of the pass's player per hand.
    struct NodeFigures {
        Reaches reach;
        std::vector<float> strategy;   // actions x hands of the actor
        std::vector<float> values;
        std::vector<float> best;       // measuring passes only
    };
    // A decision's fixed strategy: per action and hand of the actor, and which hands it fixes.
    struct Lock {
        std::vector<float> strategy;
        std::vector<quint8> locked;
    };

    // Set-up (PreflopSolver.cpp)
    void LayOut(const GameNode* root);
    void ResolveLock(Node& node, const std::vector<SolverLock>& locks);
    void AddLine(Node& node, const GameNode* n);
    // Builds every line's subgames in the first form that fits the budget: full passes, then
    // sampled passes with buckets of cards. A game that fits none is measured in the form that
    // needs the least.
    void ChooseForm();
    std::vector<SubgameForm> FormsToTry() const;
    static constexpr int kFewestHandBuckets = 16;
    static constexpr int kMostHandBuckets = 128;
    // Hand buckets of the compact form for an accuracy (% of the pot; 0 = as fine as any).
    static int HandBucketsFor(double targetNashDistance);
    // Builds the subgames of every line in form_, stopping once the game is past the budget.
    void BuildSubgames();
    void BuildLineSubgames(Line& line);
    std::unique_ptr<CfrSolver> MakeSubgame(const Line& line, const std::array<std::vector<float>, kPlayerCount>& ranges,
                                           const DealtFlop& flop) const;
    // What a built subgame adds to MemoryEstimate.
    qint64 SubgameBytes(const CfrSolver& subgame, size_t flop);
    bool PastBudget(qint64 builtBytes, qint64 projectedBytes) const;
    // What MemoryEstimate holds besides the subgames.
    qint64 FixedBytes() const;
    // D of FlopDeal: the chance that the root ranges' holdings of every player dealt in miss
    // a flop dealt from the list, with card removal between the holdings.
    double MissingShare() const;
    double JointMass(BoardMask board, TerminalEvaluator& evaluator) const;
    bool Stopping() const { return input_.stop && input_.stop->load(std::memory_order_relaxed); }
    // One training pass per player in the hand; false when the stop cut it.
    bool Train();
    // False when the stop cut a pass: the distances are then of no use.
    bool Measure(std::array<double, kPlayerCount>& distances);
    int IterationCap() const;
    // A measuring walk that keeps every node's values, and the result made of them; false, and
    // the result is of no use, when the stop cut it.
    bool MeasureResult(PreflopResult& result);
    // The entries of every node: the average strategies, and where `values` the values the
    // last measuring walk kept.
    void AddEntries(PreflopResult& result, bool values) const;
    // What a result's entries and the collecting walk's figures take, kept and measured.
    qint64 ResultBytes() const;
    double RootMass(int player);
    std::array<TerminalEvaluator::Opponent, 2> OpponentsOf(int player, const Reaches& reach) const;

    // Passes (PreflopSolverWalk.cpp): the reaches down the preflop tree, every subgame of
    // every line at once, then the values up the tree; `best` only for measuring. False, and
    // no preflop row learns, when the stop cut the subgames' passes.
    bool Walk(Pass pass, int player, float* values, float* best);
    void SpreadReaches(bool average);
    bool SolveSubgames(Pass pass, int player);
    void ValueNode(Pass pass, int player, int index);
    void DecisionValues(Pass pass, int player, const Node& node, NodeFigures& figures);
    void LineValues(int player, const Node& node, const Reaches& reach, float* values, float* best);
    // The reaches into a line by combo, suit-averaged, of every player dealt in.
    Reaches LineReach(const Reaches& reach) const;
    // A subgame's reaches by its hands, kept in subReach; null for players not dealt in.
    static CfrSolver::Reaches SubgameReach(const CfrSolver& subgame, const Reaches& comboReach, Reaches& subReach);
    void FoldedPlayerValues(int player, const Node& node, const Reaches& reach, float* values);
    void Strategy(const Node& node, bool average, float* strategy) const;
    void UpdateRegrets(const Node& node, const float* strategy, const float* childValues, const float* values,
                       const float* ownReach);
    // What the collecting walk leaves per node for the player it values.
    void Remember(int index, int player, const Reaches& reach, const float* values);

    PreflopInput input_;
    QString error_;
    FlopDeal deal_;
    std::array<PlayerHands, kPlayerCount> hands_;
    int inHandMask_ = 0;   // the players who act at the root
    // The players whose hands are dealt: those in the hand and those folded before the root
    // with a range, whose hands are dead.
    int dealtMask_ = 0;
    float rootPot_ = 0.0f;
    double flopScale_ = 0.0;                   // 1 / D of FlopDeal
    std::vector<Node> nodes_;
    std::vector<TerminalPayoffs> payoffs_;
    std::vector<Line> lines_;
    std::vector<Lock> locks_;
    std::vector<NodeFigures> walk_;            // per node of nodes_, the current pass's
    std::set<size_t> riverRanked_;             // flops with river rankings
    qint64 projectedBytes_ = 0;                // the subgames' share of MemoryEstimate
    // What the subgames' passes take per thread, and one subgame's result, at the most.
    qint64 threadBytes_ = 0;
    qint64 resultBytes_ = 0;
    bool overBudget_ = false;
    SubgameForm form_;
    StrategyStorage strategies_;
    std::unique_ptr<TaskPool> pool_;
    std::unique_ptr<TerminalEvaluator> evaluator_;
    std::array<double, kPlayerCount> rootMass_{};
    // The current iteration's discounts of discounted CFR.
    float positiveDiscount_ = 0.0f;
    float strategyDiscount_ = 0.0f;
    quint32 roundingSeed_ = 0;
    // Collecting: per node and player the values per hand and the others' reach per hand.
    std::vector<std::array<std::vector<float>, kPlayerCount>> collectedValues_;
    std::vector<std::array<std::vector<float>, kPlayerCount>> collectedMass_;
    std::vector<std::array<std::vector<float>, kPlayerCount>> collectedReach_;
    bool collecting_ = false;
};
