#include "engine/solver/CfrSolver.h"

#include "model/cards/HandTables.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/EngineSpotSupport.h"
#include "support/engines/SolverChecks.h"
#include "support/situations/GameTreeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

class CfrSolverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// Player1 bets the pot or checks with nuts (three sets of sevens) and air (sixteen 65
// combos at weight 0.25); Player2's only hand, AcQs, catches bluffs and has no bet; Player3
// has folded. Closed form: Player1 bets his nuts and bluffs with weight 1.5 of his 4 air
// (a third of his bets), Player2 calls half the time; nuts earn 15, air 0, Player2 25/7.
struct PolarisedRiver {
    TreeContext context;
    std::unique_ptr<GameNode> stub;
    SolverInput input;
    GameNode* bet = nullptr;

    PolarisedRiver()
    {
        const std::vector<int> board = bruteforce::ParseCards(QStringLiteral("AhKd7c4s2h"));
        std::copy(board.begin(), board.end(), context.boardCards);
        for (int p = 0; p < kPlayerCount; ++p) {
            context.playerStacks[p] = 100.0f;
            context.betSizings[p] = StreetPlan({kRiver}, {}, 1);
        }
        context.betSizings[0] = StreetPlan({kRiver}, {1.0f}, 1);
        context.startPot = 10.0f;
        stub = GrowStreet(context, kRiver, {false, false, true});
        GameNode* root = stub->children.front();
        bet = Follow(root, {"Player1 Bet 10.00"});
        input.root = root;
        input.board = board;
        input.ranges[0] = RangeOf("7h7d, 7h7s, 7d7s, [25]65[/25]");
        input.ranges[1] = RangeOf("AcQs");
        input.startPot = 10.0f;
        input.targetNashDistance = 0.002;
        input.maxIterations = 20000;
    }
};

TEST_F(CfrSolverTest, PolarisedRiverMatchesTheClosedForm)
{
    PolarisedRiver spot;
    ASSERT_NE(spot.bet, nullptr) << DumpTree(spot.input.root).toStdString();
    const SolverResult result = CfrSolver(spot.input).Solve();
    ExpectSolverInvariants(result, spot.input);
    const BoardMask board = MaskOf(spot.input.board);
    const SolverEntry* root = result.Find(spot.input.root, board);
    const SolverEntry* bet = result.Find(spot.bet, board);
    const SolverEntry* call = result.Find(Follow(spot.bet, {"Player2 Call 10.00"}), board);
    ASSERT_TRUE(root && bet && call);

    std::vector<float> betFrequency(kComboCount);
    std::vector<float> callFrequency(kComboCount);
    std::vector<float> ev1(kComboCount);
    std::vector<float> ev2(kComboCount);
    result.StrategyByCombo(*bet, betFrequency.data());
    result.StrategyByCombo(*call, callFrequency.data());
    result.EvByCombo(*root, 0, ev1.data());
    result.EvByCombo(*root, 1, ev2.data());

    double airWeight = 0.0;
    double bluffWeight = 0.0;
    for (int combo = 0; combo < kComboCount; ++combo) {
        const float weight = spot.input.ranges[0][size_t(combo)];
        if (weight == 0.0f)
            continue;
        if (CardRank(ComboCards[combo][0]) == CardRank(ComboCards[combo][1])) {
            EXPECT_NEAR(betFrequency[size_t(combo)], 1.0, 1e-3);
            EXPECT_NEAR(ev1[size_t(combo)], 15.0, 0.01);
        } else {
            airWeight += weight;
            bluffWeight += weight * betFrequency[size_t(combo)];
            EXPECT_NEAR(ev1[size_t(combo)], 0.0, 0.01);
        }
    }
    const int catcher = ComboIndexOfCards[ParseCard(QStringLiteral("Ac"))][ParseCard(QStringLiteral("Qs"))];
    EXPECT_NEAR(bluffWeight / airWeight, 1.5 / 4.0, 1e-3);
    EXPECT_NEAR(callFrequency[size_t(catcher)], 0.5, 1e-3);
    EXPECT_NEAR(ev2[size_t(catcher)], 25.0 / 7.0, 0.01);
    EXPECT_NEAR(root->nodeValues[0], 45.0 / 7.0, 0.01);
    EXPECT_NEAR(root->nodeValues[1], 25.0 / 7.0, 0.01);
    EXPECT_LT(result.nashDistance, 0.1);
    EXPECT_LT(result.nashDistances[0], 0.1);
    EXPECT_LT(result.nashDistances[1], 0.1);
}

// The local engine's three algorithms each reach the closed form, each by its own road: the
// iterations they take to a tight target differ.
TEST_F(CfrSolverTest, EachFullPassAlgorithmReachesTheClosedForm)
{
    const SolverAlgorithm algorithms[] = {SolverAlgorithm::Discounted, SolverAlgorithm::CfrPlus,
                                          SolverAlgorithm::Linear};
    std::set<int> iterations;
    for (SolverAlgorithm algorithm : algorithms) {
        SCOPED_TRACE(int(algorithm));
        PolarisedRiver spot;
        spot.input.algorithm = algorithm;
        spot.input.targetNashDistance = 0.01;
        const SolverResult result = CfrSolver(spot.input).Solve();
        ExpectSolverInvariants(result, spot.input);
        EXPECT_LE(result.nashDistance, 0.01);
        const SolverEntry* root = result.Find(spot.input.root, MaskOf(spot.input.board));
        ASSERT_NE(root, nullptr);
        EXPECT_NEAR(root->nodeValues[0], 45.0 / 7.0, 0.01);
        EXPECT_NEAR(root->nodeValues[1], 25.0 / 7.0, 0.01);
        iterations.insert(result.iterations);
    }
    EXPECT_EQ(iterations.size(), std::size(algorithms));
}

TEST_F(CfrSolverTest, LockedStrategiesAreKeptAndExploited)
{
    PolarisedRiver spot;
    spot.input.targetNashDistance = 0.01;
    // Player2 always calls: bluffing loses, so Player1 stops bluffing and his nuts earn 20.
    SolverLock alwaysCall;
    alwaysCall.node = spot.bet;
    alwaysCall.board = MaskOf(spot.input.board);
    alwaysCall.strategy.assign(2 * kComboCount, 0.0f);
    std::fill(alwaysCall.strategy.begin(), alwaysCall.strategy.begin() + kComboCount, 1.0f);
    // Four of Player1's air hands always bet; his other hands stay free.
    SolverLock someBluffs;
    someBluffs.node = spot.input.root;
    someBluffs.board = 0;   // a key that every board holds
    someBluffs.strategy.assign(2 * kComboCount, 0.0f);
    someBluffs.handMask.assign(kComboCount, false);
    const std::vector<float> bluffs = RangeOf("6h5d, 6d5h, 6s5c, 6c5s");
    for (int combo = 0; combo < kComboCount; ++combo) {
        if (bluffs[size_t(combo)] > 0.0f) {
            someBluffs.handMask[size_t(combo)] = true;
            someBluffs.strategy[kComboCount + size_t(combo)] = 1.0f;
        }
    }
    spot.input.locks = {alwaysCall, someBluffs};

    const SolverResult result = CfrSolver(spot.input).Solve();
    ExpectSolverInvariants(result, spot.input);
    const BoardMask board = MaskOf(spot.input.board);
    std::vector<float> betFrequency(kComboCount);
    std::vector<float> ev(kComboCount);
    result.StrategyByCombo(*result.Find(spot.bet, board), betFrequency.data());
    result.EvByCombo(*result.Find(spot.input.root, board), 0, ev.data());
    for (int combo = 0; combo < kComboCount; ++combo) {
        const float weight = spot.input.ranges[0][size_t(combo)];
        const bool nuts = CardRank(ComboCards[combo][0]) == CardRank(ComboCards[combo][1]);
        if (weight == 0.0f || bluffs[size_t(combo)] > 0.0f)
            continue;
        EXPECT_NEAR(betFrequency[size_t(combo)], nuts ? 1.0 : 0.0, 0.01);
        EXPECT_NEAR(ev[size_t(combo)], nuts ? 20.0 : 0.0, 0.01);
    }
    EXPECT_LT(result.nashDistance, 0.05);
}

TEST_F(CfrSolverTest, StopFlagEndsAfterTheCurrentIterationWithAMeasuredResult)
{
    PolarisedRiver spot;
    std::atomic<bool> stop{false};
    std::vector<int> reported;
    spot.input.stop = &stop;
    spot.input.targetNashDistance = 0.0;
    spot.input.progress = [&](const SolverProgress& progress) {
        reported.push_back(progress.iteration);
        if (progress.iteration == 3)
            stop = true;
    };
    const SolverResult result = CfrSolver(spot.input).Solve();
    ExpectSolverInvariants(result, spot.input);
    EXPECT_EQ(result.iterations, 3);
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 3}));
    EXPECT_GT(result.nashDistance, 0.0);
}

// The spot's tree and ranges on `board`, with its start pot of 10.
SolverInput SpotInput(const EngineSpot& spot, const QString& board)
{
    SolverInput input;
    input.root = spot.root;
    input.board = bruteforce::ParseCards(board);
    input.ranges = spot.ranges;
    input.startPot = 10.0f;
    return input;
}

// The flop of HeadsUpFlopSpot("Kd8d3h"), measured after iterations 1, 4, 16, 20, ...
SolverInput HeadsUpFlopInput(const EngineSpot& spot)
{
    SolverInput input = SpotInput(spot, QStringLiteral("Kd8d3h"));
    input.firstMeasureSeconds = 0.0;
    return input;
}

// That flop on one thread, every measurement taken as slow: a stop cuts every pass.
SolverInput SlowMeasuringFlop(const EngineSpot& spot)
{
    SolverInput input = HeadsUpFlopInput(spot);
    input.targetNashDistance = 0.0;
    input.maxIterations = 100;
    input.quickMeasureSeconds = 0.0;
    return input;
}

// A solve stopped by a watcher once its work passes `stopAt`: what it delivered, the work
// counted once the flag was up, and the work done when it returned.
struct WatchedStop {
    SolverResult result;
    double raisedAt = 0.0;
    double endedAt = 0.0;
};

WatchedStop SolveStoppedAt(SolverInput input, double stopAt)
{
    std::atomic<bool> stop{false};
    input.stop = &stop;
    input.progress = nullptr;
    CfrSolver solver(input);
    std::atomic<bool> solving{true};
    WatchedStop watched;
    // Sleeps between looks rather than spinning: a thread that wakes from a sleep is given a
    // processor sooner than one that has used up its share.
    std::thread watcher([&] {
        while (solving && solver.IterationsUnderWay() < stopAt)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        stop = true;
        watched.raisedAt = solver.IterationsUnderWay();
    });
    watched.result = solver.Solve();
    solving = false;
    watcher.join();
    watched.endedAt = solver.IterationsUnderWay();
    return watched;
}

// A stop raised while a training or measuring pass is under way is honoured within a dealt
// card's subtree, and the solve delivers its last measured result as it was: the strategies
// of iteration 1 with their own distance, whatever the later iterations did to the sums. A
// watcher raises the stop a tenth of a training pass into the pass, counted in the work under
// way as a solve without a stop reports it, and counts the work again once the flag is up: the
// solve, which may have seen the flag only then, ends within a quarter of a pass of that count.
// A busy machine can keep the watcher off the processors while the solve runs on: an attempt
// whose stop came too late to leave half the pass unwalked shows nothing, and runs again.
TEST_F(CfrSolverTest, StopCutsThePassUnderWayAndDeliversTheLastMeasurement)
{
    std::unique_ptr<EngineSpot> spot = HeadsUpFlopSpot("Kd8d3h");
    SolverInput input = SlowMeasuringFlop(*spot);
    std::vector<double> workAt{0.0};   // IterationsUnderWay at each report
    std::unique_ptr<CfrSolver> counted;
    input.maxIterations = 3;
    input.progress = [&](const SolverProgress&) { workAt.push_back(counted->IterationsUnderWay()); };
    counted = std::make_unique<CfrSolver>(input);
    counted->Solve();
    ASSERT_EQ(workAt.size(), 4u);
    // Iteration 3 trains without measuring: its work is one training pass.
    const double pass = workAt[3] - workAt[2];
    ASSERT_GT(pass, 0.0);

    std::atomic<bool> stopFirst{false};
    input.maxIterations = 100;
    input.stop = &stopFirst;
    input.progress = [&](const SolverProgress&) { stopFirst = true; };
    const SolverResult first = CfrSolver(input).Solve();
    ASSERT_EQ(first.iterations, 1);
    ASSERT_FALSE(first.entries.empty());

    constexpr int kAttempts = 20;
    const struct {
        const char* name;
        double stopAt;
    } cases[] = {{"training of iteration 3", workAt[2] + 0.1 * pass},
                 {"measurement of iteration 4", workAt[3] + 1.1 * pass}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        for (int attempt = 0; !shown && attempt < kAttempts; ++attempt) {
            const WatchedStop run = SolveStoppedAt(input, c.stopAt);
            shown = run.raisedAt < c.stopAt + 0.4 * pass;
            if (!shown)
                continue;
            EXPECT_LT(run.endedAt, run.raisedAt + 0.25 * pass);
            const SolverResult& result = run.result;
            ExpectSolverInvariants(result, input);
            EXPECT_EQ(result.iterations, 1);
            EXPECT_EQ(result.nashDistance, first.nashDistance);
            ASSERT_EQ(result.entries.size(), first.entries.size());
            for (size_t e = 0; e < first.entries.size(); ++e) {
                const std::string node = first.entries[e].node->name.toStdString();
                EXPECT_TRUE(result.entries[e].strategy == first.entries[e].strategy) << node;
                EXPECT_TRUE(result.entries[e].ev == first.entries[e].ev) << node;
            }
        }
        EXPECT_TRUE(shown) << "every stop came too late to cut the pass";
    }
}

// Stopped before its first measurement, a solve whose measurement is slow delivers nothing
// rather than wait for one; the rounded distances are not measured after the stop either.
TEST_F(CfrSolverTest, AStopBeforeTheFirstSlowMeasurementDeliversNoEntries)
{
    std::unique_ptr<EngineSpot> spot = HeadsUpFlopSpot("Kd8d3h");
    std::atomic<bool> stop{false};
    SolverInput input = SlowMeasuringFlop(*spot);
    input.firstMeasureSeconds = 1e9;
    input.stop = &stop;
    input.progress = [&](const SolverProgress& progress) {
        EXPECT_FALSE(progress.measured);
        stop = true;
    };
    CfrSolver solver(input);
    const SolverResult result = solver.Solve();
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_TRUE(result.entries.empty());
    EXPECT_EQ(result.iterations, 0);
    EXPECT_FALSE(solver.RoundedNashDistance(4).has_value());
}

TEST_F(CfrSolverTest, TargetAndCapEndTheSolve)
{
    PolarisedRiver spot;
    spot.input.targetNashDistance = 5.0;
    std::vector<SolverProgress> measured;
    spot.input.progress = [&](const SolverProgress& progress) {
        if (progress.measured)
            measured.push_back(progress);
    };
    const SolverResult reached = CfrSolver(spot.input).Solve();
    ASSERT_FALSE(measured.empty());
    EXPECT_EQ(reached.iterations, measured.back().iteration);
    EXPECT_LE(measured.back().nashDistance, 5.0);
    EXPECT_GE(measured.back().seconds, 0.0);

    spot.input.targetNashDistance = 0.0;
    spot.input.maxIterations = 7;
    spot.input.progress = nullptr;
    EXPECT_EQ(CfrSolver(spot.input).Solve().iterations, 7);
}

// A sampling solve of this turn on small buckets of river cards, to 1 % of the pot.
SolverInput SmallBucketsTurn(const EngineSpot& spot)
{
    SolverInput input = SpotInput(spot, QStringLiteral("9s7h4dKc"));
    input.algorithm = SolverAlgorithm::ExternalSampling;
    input.abstractionLevel = CardAbstraction::Small;
    input.targetNashDistance = 1.0;
    input.maxIterations = 1000000;
    return input;
}

// Small buckets of river cards leave this turn well above 1 % of the pot however long it
// runs, and the sampling solve went on to its cap of a million iterations. It ends where
// its distance stops falling, and says what it measured there.
TEST_F(CfrSolverTest, ASamplingSolveOnTheFloorOfItsAbstractionEndsThere)
{
    std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
    SolverInput input;
    input.root = spot->root;
    input.board = bruteforce::ParseCards(QStringLiteral("9s7h4dKc"));
    input.ranges = spot->ranges;
    input.startPot = 10.0f;
    input.algorithm = SolverAlgorithm::ExternalSampling;
    input.abstractionLevel = CardAbstraction::Small;
    input.targetNashDistance = 1.0;
    input.maxIterations = 1000000;
    input.threadCount = 2;
    double lastMeasured = 0.0;
    input.progress = [&lastMeasured](const SolverProgress& progress) {
        if (progress.measured)
            lastMeasured = progress.nashDistance;
    };
    const SolverResult result = CfrSolver(input).Solve();
    ExpectSolverInvariants(result, input);
    EXPECT_TRUE(result.stalled);
    EXPECT_LT(result.iterations, 400000);
    EXPECT_GT(result.nashDistance, input.targetNashDistance);
    EXPECT_NEAR(result.nashDistance, lastMeasured, 0.05 * lastMeasured);
}

// Where the memory allows full passes over every card, a sampling solve runs them from the
// start (its first distance comes with the full passes' first block, not after its first
// sample) and gets to the target the abstraction never reaches; where it does not, the solve
// stays on the abstraction and ends on its floor.
TEST_F(CfrSolverTest, ASamplingSolveRunsFullPassesFromTheStartWhereTheyFit)
{
    std::unique_ptr<EngineSpot> spot = HeadsUpTurnSpot();
    const struct {
        const char* name;
        qint64 memory;
        bool fullPasses;
    } cases[] = {{"room enough", qint64(4) << 30, true}, {"less than the full passes need", 1 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolverInput input = SmallBucketsTurn(*spot);
        input.threadCount = 2;
        input.fullPassMemory = c.memory;
        input.firstMeasureSeconds = 1e9;
        int firstMeasured = 0;
        input.progress = [&firstMeasured](const SolverProgress& progress) {
            if (progress.measured && firstMeasured == 0)
                firstMeasured = progress.iteration;
        };
        CfrSolver solver(input);
        EXPECT_EQ(solver.FullPasses(), c.fullPasses);
        EXPECT_EQ(solver.IterationShare() == 1.0, c.fullPasses);
        const SolverResult result = solver.Solve();
        ExpectSolverInvariants(result, input);
        EXPECT_EQ(firstMeasured, c.fullPasses ? 20 : 1);
        EXPECT_EQ(result.stalled, !c.fullPasses);
        EXPECT_EQ(result.nashDistance <= input.targetNashDistance, c.fullPasses) << result.nashDistance;
    }
}

// While a solve runs, the iterations under way count the work done, measurements included:
// on a large tree the first iteration alone takes minutes, and the progress bar moves with it.
// On a flop the count moves with every river card walked, far finer than the turn cards (a
// two-tone flop: the turn cards of the two missing suits are walked once per pair), through
// the set-up, the training passes and the measurement that ends the first iteration where its
// time budget is spent; it never falls, and never runs far ahead of the work done.
TEST_F(CfrSolverTest, IterationsUnderWayMoveInsideAnIteration)
{
    std::unique_ptr<EngineSpot> turn = HeadsUpTurnSpot();
    std::unique_ptr<EngineSpot> flop = HeadsUpFlopSpot("Kd8d3h");
    const SolverInput flopInput = HeadsUpFlopInput(*flop);
    const struct {
        const char* name;
        SolverInput input;
        int iterations;
        bool flop;
    } cases[] = {{"turn", SmallBucketsTurn(*turn), 20, false}, {"flop", flopInput, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolverInput input = c.input;
        input.algorithm = SolverAlgorithm::Discounted;
        input.targetNashDistance = 0.0;
        input.maxIterations = c.iterations;
        input.threadCount = 2;
        std::atomic<int> reports{0};
        int measurements = 0;
        input.progress = [&](const SolverProgress& progress) {
            measurements += progress.measured ? 1 : 0;
            ++reports;
        };
        CfrSolver solver(input);
        std::atomic<bool> solving{true};
        std::vector<double> seen;
        std::vector<double> first;   // before the first iteration's report
        std::thread watcher([&] {
            while (solving) {
                const bool before = reports == 0;
                const double iterations = solver.IterationsUnderWay();
                seen.push_back(iterations);
                if (before)
                    first.push_back(iterations);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const SolverResult result = solver.Solve();
        solving = false;
        watcher.join();
        EXPECT_EQ(result.iterations, c.iterations);
        ASSERT_FALSE(seen.empty());
        // Caught inside some iteration (a busy machine may leave the watcher out of the first).
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                [](double iterations) { return iterations != std::floor(iterations); }));
        // Never falling, and never ahead of the work done: each measurement, the final one
        // included, counts about two iterations of training.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GE(seen.front(), 0.0);
        EXPECT_LT(seen.back(), c.iterations + 2.0 * (measurements + 1));
        if (!c.flop)
            continue;
        // Inside the first iteration: steps finer than one turn card's subtree (a 49th of a
        // pass, 0.02), more than a whole iteration counted by the end of its measurement, and
        // the top count only at that end.
        ASSERT_FALSE(first.empty());
        std::sort(first.begin(), first.end());
        double smallestStep = 1.0;
        for (size_t i = 1; i < first.size(); ++i)
            if (first[i] > first[i - 1])
                smallestStep = std::min(smallestStep, first[i] - first[i - 1]);
        EXPECT_LT(smallestStep, 5e-3);
        EXPECT_GE(first.back(), 1.0);
        EXPECT_LT(std::count(first.begin(), first.end(), first.back()), std::ptrdiff_t(first.size() / 10));
    }
}

TEST_F(CfrSolverTest, InputsThatCannotBeSolvedAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(PolarisedRiver&)> spoil;
    };
    const Case cases[] = {
        {"no tree", [](PolarisedRiver& spot) { spot.input.root = nullptr; }},
        {"board of another street", [](PolarisedRiver& spot) { spot.input.board.pop_back(); }},
        {"card twice on the board", [](PolarisedRiver& spot) { spot.input.board[1] = spot.input.board[0]; }},
        {"pot that is not start pot and bets", [](PolarisedRiver& spot) { spot.bet->children[0]->pot += 5.0f; }},
        {"player in the hand without range",
         [](PolarisedRiver& spot) { spot.input.ranges[1].assign(kComboCount, 0.0f); }},
        {"ICM seats outside the stacks",
         [](PolarisedRiver& spot) {
             spot.input.payConfig.mode = ICMConfig::Icm;
             spot.input.payConfig.stacks = {100.0f, 100.0f};
             spot.input.payConfig.prizes = {100.0f};
             spot.input.payConfig.seatPlayer2 = 5;
         }},
        {"lock of a node outside the tree",
         [](PolarisedRiver& spot) {
             static GameNode stranger;
             SolverLock lock;
             lock.node = &stranger;
             spot.input.locks = {lock};
         }},
        {"lock with the wrong number of actions",
         [](PolarisedRiver& spot) {
             SolverLock lock;
             lock.node = spot.bet;
             lock.strategy.assign(kComboCount, 1.0f);
             spot.input.locks = {lock};
         }},
    };
    for (const Case& test : cases) {
        PolarisedRiver spot;
        test.spoil(spot);
        CfrSolver solver(spot.input);
        EXPECT_FALSE(solver.Error().isEmpty()) << test.name;
        EXPECT_EQ(solver.MemoryEstimate(), 0) << test.name;
        const SolverResult result = solver.Solve();
        EXPECT_FALSE(result.error.isEmpty()) << test.name;
        EXPECT_TRUE(result.entries.empty()) << test.name;
    }
}

// A small three-way turn spot with a pot-size bet on turn and river.
struct ThreeWayTurn {
    TreeContext context;
    std::unique_ptr<GameNode> stub;
    SolverInput input;

    explicit ThreeWayTurn(const QString& boardText = QStringLiteral("Kd7h7c3s"))
    {
        const std::vector<int> board = bruteforce::ParseCards(boardText);
        std::copy(board.begin(), board.end(), context.boardCards);
        for (int p = 0; p < kPlayerCount; ++p) {
            context.playerStacks[p] = 60.0f;
            BetSizing plan = StreetPlan({kRiver}, {1.0f}, 1);
            plan.lastActionAllIn = true;
            for (auto& level : plan.sizes[kTurn])
                level[0] = 1.0f;
            context.betSizings[p] = plan;
        }
        context.startPot = 20.0f;
        stub = GrowStreet(context, kTurn, {false, false, false});
        input.root = stub->children.front();
        input.board = board;
        input.ranges[0] = RangeOf("AQ, KJs, 88, 65s");
        input.ranges[1] = RangeOf("AQs, KT, 99, 76s");
        input.ranges[2] = RangeOf("AJs, 88, 54s, JT");
        input.startPot = 20.0f;
        input.targetNashDistance = 0.0;
        input.maxIterations = 20;
        input.collectNextStreet = true;
    }
};

TEST_F(CfrSolverTest, ThreadCountDoesNotChangeTheResult)
{
    ThreeWayTurn spot;
    spot.input.threadCount = 1;
    const SolverResult alone = CfrSolver(spot.input).Solve();
    spot.input.threadCount = 4;
    const SolverResult shared = CfrSolver(spot.input).Solve();
    ExpectSolverInvariants(shared, spot.input);
    ASSERT_EQ(alone.entries.size(), shared.entries.size());
    for (size_t e = 0; e < alone.entries.size(); ++e) {
        const SolverEntry& a = alone.entries[e];
        const SolverEntry& b = shared.entries[e];
        ASSERT_EQ(a.strategy, b.strategy) << a.node->name.toStdString();
        ASSERT_EQ(a.ev, b.ev) << a.node->name.toStdString();
        for (int p = 0; p < kPlayerCount; ++p)
            ASSERT_EQ(a.nodeValues[p], b.nodeValues[p]);
    }
    EXPECT_EQ(alone.nashDistance, shared.nashDistance);
}

// Clubs and diamonds play the same part on this two-tone board with ranges that name no
// suit: solving one river of each mirrored pair must give what solving both gives, for the
// turn's nodes and for the kept river nodes on every card alike.
TEST_F(CfrSolverTest, SuitIsomorphismChangesNoResult)
{
    ThreeWayTurn spot(QStringLiteral("Kh7h7s3s"));
    spot.input.threadCount = 2;
    const SolverResult mirrored = CfrSolver(spot.input).Solve();
    spot.input.suitIsomorphism = false;
    const SolverResult full = CfrSolver(spot.input).Solve();
    ExpectSolverInvariants(mirrored, spot.input);
    ASSERT_EQ(mirrored.entries.size(), full.entries.size());
    const auto expectNear = [](const std::vector<float>& a, const std::vector<float>& b, double tolerance,
                               const SolverEntry& entry) {
        ASSERT_EQ(a.size(), b.size()) << entry.node->name.toStdString();
        for (size_t h = 0; h < a.size(); ++h)
            ASSERT_NEAR(a[h], b[h], tolerance) << entry.node->name.toStdString() << " board " << entry.board;
    };
    for (size_t e = 0; e < full.entries.size(); ++e) {
        const SolverEntry& a = mirrored.entries[e];
        const SolverEntry& b = full.entries[e];
        ASSERT_EQ(a.board, b.board);
        expectNear(a.strategy, b.strategy, 1e-4, b);
        for (int p = 0; p < kPlayerCount; ++p) {
            expectNear(a.ev[size_t(p)], b.ev[size_t(p)], 1e-3, b);
            expectNear(a.reach[size_t(p)], b.reach[size_t(p)], 1e-5, b);
            expectNear(a.opponentReach[size_t(p)], b.opponentReach[size_t(p)], 1e-5, b);
            ASSERT_NEAR(a.nodeValues[p], b.nodeValues[p], 1e-3);
            ASSERT_NEAR(a.nashDistances[p], b.nashDistances[p], 1e-3);
        }
    }
    for (int p = 0; p < kPlayerCount; ++p)
        EXPECT_NEAR(mirrored.nashDistances[size_t(p)], full.nashDistances[size_t(p)], 1e-4);
    EXPECT_GT(full.nashDistance, 0.0);
}

// Full passes measure every twenty iterations, the first time also once the solve has run
// for its time budget and then at four times the iterations of the last until the block
// ends, and where a target is set once more inside a block, where the distances measured so
// far put it: never twice in one block.
TEST_F(CfrSolverTest, FullPassesMeasureEveryTwentyIterationsAndOnceMoreNearTheTarget)
{
    ThreeWayTurn spot(QStringLiteral("Kd7h6c3s"));
    spot.input.threadCount = 2;
    std::vector<int> measured;
    spot.input.progress = [&](const SolverProgress& progress) {
        if (progress.measured)
            measured.push_back(progress.iteration);
    };
    spot.input.maxIterations = 60;
    const struct {
        const char* name;
        double firstMeasureSeconds;
        std::vector<int> measured;
    } budgets[] = {{"a budget longer than the block", 1e9, {20, 40, 60}},
                   {"a budget spent by the first iteration", 0.0, {1, 4, 16, 20, 40, 60}}};
    for (const auto& budget : budgets) {
        SCOPED_TRACE(budget.name);
        measured.clear();
        spot.input.firstMeasureSeconds = budget.firstMeasureSeconds;
        CfrSolver(spot.input).Solve();
        EXPECT_EQ(measured, budget.measured);
    }

    measured.clear();
    spot.input.firstMeasureSeconds = 1e9;
    spot.input.targetNashDistance = 0.8;
    spot.input.maxIterations = 200;
    const SolverResult result = CfrSolver(spot.input).Solve();
    ASSERT_FALSE(measured.empty());
    EXPECT_EQ(measured.back(), result.iterations);
    EXPECT_TRUE(std::any_of(measured.begin(), measured.end(), [](int iteration) { return iteration % 20 != 0; }));
    for (size_t i = 1; i < measured.size(); ++i) {
        EXPECT_LE(measured[i] - measured[i - 1], 20);
        if (measured[i] % 20 != 0) {
            EXPECT_EQ(measured[i - 1] % 20, 0) << "two measurements inside one block, at " << measured[i];
        }
    }
}

// The sampling algorithms keep one strategy per bucket of river cards, and send it back for
// every card of the bucket: a hand that holds none of the bucket's cards plays the same on
// each of them.
TEST_F(CfrSolverTest, RiverCardsOfOneBucketShareTheirStrategies)
{
    // No suit permutation keeps this board, so every river card is solved on its own.
    ThreeWayTurn spot(QStringLiteral("Kd7h6c3s"));
    spot.input.algorithm = SolverAlgorithm::ExternalSampling;
    spot.input.abstractionLevel = CardAbstraction::Small;
    spot.input.maxIterations = 300;
    spot.input.threadCount = 2;
    const SolverResult result = CfrSolver(spot.input).Solve();
    ExpectSolverInvariants(result, spot.input);

    const BoardMask turn = MaskOf(spot.input.board);
    std::vector<float> weights(kComboCount, 0.0f);
    for (const std::vector<float>& range : spot.input.ranges)
        for (int combo = 0; combo < kComboCount; ++combo)
            weights[size_t(combo)] += (ComboMasks[combo] & turn) ? 0.0f : range[size_t(combo)];
    std::vector<int> rivers;
    for (int card = 0; card < kCardCount; ++card)
        if (!(turn & CardBit(card)))
            rivers.push_back(card);
    const std::vector<int> buckets = CardAbstraction(CardAbstraction::Small, weights).Buckets(turn, rivers);

    GameNode* riverRoot = Follow(spot.stub->children.front(), {"Player1 Check", "Player2 Check", "Player3 Check"});
    ASSERT_NE(riverRoot, nullptr);
    const GameNode* bet = riverRoot->children.front()->children.back();
    std::vector<float> first(kComboCount);
    std::vector<float> other(kComboCount);
    int compared = 0;
    for (size_t i = 0; i < rivers.size(); ++i) {
        for (size_t j = i + 1; j < rivers.size(); ++j) {
            if (buckets[i] != buckets[j])
                continue;
            const SolverEntry* a = result.Find(bet, turn | CardBit(rivers[i]));
            const SolverEntry* b = result.Find(bet, turn | CardBit(rivers[j]));
            ASSERT_TRUE(a && b);
            result.StrategyByCombo(*a, first.data());
            result.StrategyByCombo(*b, other.data());
            for (int combo = 0; combo < kComboCount; ++combo) {
                if (spot.input.ranges[0][size_t(combo)] > 0.0f
                    && !(ComboMasks[combo] & (turn | CardBit(rivers[i]) | CardBit(rivers[j])))) {
                    ASSERT_EQ(first[size_t(combo)], other[size_t(combo)]) << rivers[i] << " " << rivers[j];
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_F(CfrSolverTest, NextStreetResultsAreKeptOnlyWhenAskedFor)
{
    ThreeWayTurn spot;
    GameNode* riverRoot = Follow(spot.stub->children.front(), {"Player1 Check", "Player2 Check", "Player3 Check"});
    ASSERT_NE(riverRoot, nullptr);
    riverRoot = riverRoot->children.front();
    const BoardMask turnBoard = MaskOf(spot.input.board);
    const BoardMask river = turnBoard | CardBit(ParseCard(QStringLiteral("2c")));

    const qint64 withNext = EstimateSolverMemory(spot.input);
    const SolverResult all = CfrSolver(spot.input).Solve();
    EXPECT_NE(all.Find(riverRoot, river), nullptr);
    EXPECT_NE(all.Find(spot.input.root, turnBoard), nullptr);

    spot.input.collectNextStreet = false;
    EXPECT_LT(EstimateSolverMemory(spot.input), withNext);
    const SolverResult turnOnly = CfrSolver(spot.input).Solve();
    EXPECT_EQ(turnOnly.Find(riverRoot, river), nullptr);
    EXPECT_NE(turnOnly.Find(spot.input.root, turnBoard), nullptr);
    EXPECT_EQ(turnOnly.entries.front().node, spot.input.root);
}

} // namespace

// Lines that the opponent has stopped reaching still carry the walking player's own reach:
// a training pass that skipped them starved his average strategy there and left the
// discounts unapplied, and the distance levelled off well above where the solver gets.
TEST_F(CfrSolverTest, HeadsUpTurnKeepsConvergingWhereTheOpponentStopsReaching)
{
    TreeContext context;
    const std::vector<int> board = bruteforce::ParseCards(QStringLiteral("QsJh2h7c"));
    std::copy(board.begin(), board.end(), context.boardCards);
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = 95.0f;
        BetSizing plan;
        for (int street : {kTurn, kRiver}) {
            for (int level = 0; level < kBetLevelCount; ++level) {
                std::fill(std::begin(plan.sizes[street][level]), std::end(plan.sizes[street][level]), 0.0f);
                plan.sizes[street][level][0] = level == 0 ? 1.0f : 0.5f;
            }
        }
        plan.firstActionAllIn = true;
        plan.allInThreshold = 100.0f;
        context.betSizings[p] = plan;
    }
    context.startPot = 10.0f;
    const std::unique_ptr<GameNode> stub = GrowStreet(context, kTurn, {false, false, true});
    SolverInput input;
    input.root = stub->children.front();
    input.board = board;
    input.ranges[0] = RangeOf("AA,KK,QQ,JJ,TT,99,88,77,66,55,AK,AQ,AJ,ATs,A5s,A4s,KQ,KJs,KTs,QJs,"
                              "QTs,JTs,J9s,T9s,98s,87s,76s,65s,54s");
    input.ranges[1] = RangeOf("TT,99,88,77,66,55,44,33,22,AQ,AJ,AT,A9s,A8s,A7s,A6s,A5s,KQ,KJ,KTs,"
                              "K9s,QJ,QTs,Q9s,JTs,J9s,T9s,98s,87s,76s,65s");
    input.startPot = 10.0f;
    input.targetNashDistance = 0.0;
    input.maxIterations = 400;
    input.threadCount = 4;
    const SolverResult result = CfrSolver(input).Solve();
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // Skipping those lines left it at 0.42 % of the pot after these iterations; walking them, 0.045 %.
    EXPECT_LT(result.nashDistance, 0.1);
}

// A solve continued from its state goes on as if it had never stopped: 100 iterations,
// then 100 more from the state, reach what 200 iterations in one go reach. A compressed
// solve gives its state widened and takes it back narrowed; its narrow rows round anew on
// the way back, so it gets near the same distance, not to the same figures.
TEST_F(CfrSolverTest, ARestoredSolveContinuesWhereItsStateStopped)
{
    const struct {
        int compressionLevel;
        double tolerance;   // of the distance, relative
    } levels[] = {{0, 0.02}, {2, 0.15}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.compressionLevel);
        ThreeWayTurn spot;
        spot.input.compressionLevel = level.compressionLevel;
        spot.input.threadCount = 2;
        spot.input.collectNextStreet = false;
        spot.input.maxIterations = 200;
        const SolverResult whole = CfrSolver(spot.input).Solve();

        spot.input.maxIterations = 100;
        CfrSolver first(spot.input);
        const SolverResult half = first.Solve();
        const SolverState state = first.State();
        ASSERT_FALSE(state.Empty());
        EXPECT_EQ(state.iterations, 100);
        EXPECT_EQ(state.layout, first.Layout());
        CfrSolver second(spot.input);
        ASSERT_TRUE(second.Restore(state));
        const SolverResult continued = second.Solve();
        EXPECT_EQ(continued.iterations, 200);
        EXPECT_NEAR(continued.nashDistance, whole.nashDistance, level.tolerance * whole.nashDistance);
        EXPECT_LT(continued.nashDistance, half.nashDistance);
        EXPECT_EQ(second.State().iterations, 200);
    }
}

// The compression levels keep regrets and sums narrower and still solve: after the same
// iterations each reaches nearly the distance of "None" ("x2" within a quarter more, "x3"
// twice, "x4", which trades most, six times), and the memory estimate shrinks by what its
// forms save on every figure, less the scales of its rows (these rows are short).
TEST_F(CfrSolverTest, CompressionLevelsSolveInLessMemoryNearlyAsWell)
{
    const struct {
        int level;
        double distanceFactor;   // at most, of the distance "None" reaches
        double bytesPerFigure;   // of regrets and sums together
    } levels[] = {{1, 1.25, 3.0}, {2, 2.0, 2.0}, {3, 6.0, 1.5}};
    ThreeWayTurn none;
    none.input.threadCount = 2;
    none.input.collectNextStreet = false;
    none.input.maxIterations = 200;
    CfrSolver noneSolver(none.input);
    const double figures = double(noneSolver.StateSize());
    const qint64 noneBytes = noneSolver.MemoryEstimate();
    const double noneDistance = noneSolver.Solve().nashDistance;
    for (const auto& level : levels) {
        SCOPED_TRACE(level.level);
        SolverInput input = none.input;
        input.compressionLevel = level.level;
        CfrSolver solver(input);
        const double savedPerFigure = double(noneBytes - solver.MemoryEstimate()) / figures;
        EXPECT_LE(savedPerFigure, 6.0 - level.bytesPerFigure);
        EXPECT_GE(savedPerFigure, 0.8 * (6.0 - level.bytesPerFigure));
        EXPECT_LE(solver.Solve().nashDistance, level.distanceFactor * noneDistance);
    }
}

// Every level reaches the closed form of the polarised river; "x4" only roughly, as its
// regrets have seven steps a side.
TEST_F(CfrSolverTest, EachCompressionLevelReachesTheClosedForm)
{
    const struct {
        int level;
        double target;
        double valueTolerance;
    } levels[] = {{0, 0.02, 0.01}, {1, 0.02, 0.01}, {2, 0.02, 0.01}, {3, 0.5, 0.05}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.level);
        PolarisedRiver spot;
        spot.input.compressionLevel = level.level;
        spot.input.targetNashDistance = level.target;
        const SolverResult result = CfrSolver(spot.input).Solve();
        ExpectSolverInvariants(result, spot.input);
        EXPECT_LE(result.nashDistance, level.target);
        const SolverEntry* root = result.Find(spot.input.root, MaskOf(spot.input.board));
        ASSERT_NE(root, nullptr);
        EXPECT_NEAR(root->nodeValues[0], 45.0 / 7.0, level.valueTolerance);
        EXPECT_NEAR(root->nodeValues[1], 25.0 / 7.0, level.valueTolerance);
    }
}

TEST_F(CfrSolverTest, AStateThatDoesNotFitIsRefused)
{
    ThreeWayTurn spot;
    spot.input.maxIterations = 10;
    CfrSolver solved(spot.input);
    solved.Solve();
    const SolverState state = solved.State();
    ASSERT_FALSE(state.Empty());

    struct Case {
        const char* name;
        std::function<void(ThreeWayTurn&)> changeSpot;
        std::function<void(SolverState&)> spoil;
    };
    const auto same = [](ThreeWayTurn&) {};
    const auto intact = [](SolverState&) {};
    const Case cases[] = {
        {"another board", [](ThreeWayTurn& other) { other.input.board[0] = bruteforce::ParseCards("Qd")[0]; }, intact},
        {"another range weight", [](ThreeWayTurn& other) { other.input.ranges[1][0] = 0.5f; }, intact},
        {"another layout check", same, [](SolverState& s) { ++s.layout; }},
        {"a figure short", same, [](SolverState& s) { s.regrets.pop_back(); }},
        {"a regret that is no number", same, [](SolverState& s) { s.regrets[3] = std::nanf(""); }},
        {"a negative strategy sum", same, [](SolverState& s) { s.strategySums[5] = -1.0f; }},
        {"negative iterations", same, [](SolverState& s) { s.iterations = -1; }},
        {"a sampling algorithm", [](ThreeWayTurn& other) { other.input.algorithm = SolverAlgorithm::ChanceSampling; },
         intact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeWayTurn other;
        c.changeSpot(other);
        SolverState spoiled = state;
        c.spoil(spoiled);
        EXPECT_FALSE(CfrSolver(other.input).Restore(spoiled));
    }
    spot.input.algorithm = SolverAlgorithm::ExternalSampling;
    spot.input.maxIterations = 2;
    CfrSolver sampling(spot.input);
    sampling.Solve();
    EXPECT_TRUE(sampling.State().Empty());
}

// With less room than the next street needs, whole next cards are left out: every card that
// is kept comes with every node of its street.
TEST_F(CfrSolverTest, NextStreetResultsAreCutByWholeCards)
{
    ThreeWayTurn spot;
    spot.input.maxIterations = 2;
    const auto countByBoard = [](const SolverResult& result, int& streetEntries) {
        std::map<BoardMask, int> rivers;
        streetEntries = 0;
        for (const SolverEntry& entry : result.entries) {
            if (entry.node->street == kRiver)
                ++rivers[entry.board];
            else
                ++streetEntries;
        }
        return rivers;
    };
    int turnEntries = 0;
    const std::map<BoardMask, int> all = countByBoard(CfrSolver(spot.input).Solve(), turnEntries);
    ASSERT_EQ(all.size(), 48u);
    const int riverNodes = all.begin()->second;

    spot.input.maxEntries = turnEntries + 5 * riverNodes + riverNodes / 2;
    int keptTurnEntries = 0;
    const std::map<BoardMask, int> cut = countByBoard(CfrSolver(spot.input).Solve(), keptTurnEntries);
    EXPECT_EQ(keptTurnEntries, turnEntries);
    EXPECT_GE(cut.size(), 1u);
    EXPECT_LE(cut.size(), 5u);
    for (const auto& [board, count] : cut)
        EXPECT_EQ(count, riverNodes) << board;

    spot.input.maxEntries = turnEntries;
    EXPECT_TRUE(countByBoard(CfrSolver(spot.input).Solve(), keptTurnEntries).empty());
    EXPECT_EQ(keptTurnEntries, turnEntries);
}
