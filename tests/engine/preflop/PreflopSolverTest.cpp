#include "engine/preflop/PreflopSolver.h"

#include "model/cards/HandTables.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/PreflopEngineSupport.h"
#include "support/engines/SolverChecks.h"
#include "support/situations/GameTreeSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

namespace {

class PreflopSolverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

const SubgameForm kFullPasses{SolverAlgorithm::Discounted, CardAbstraction::Perfect};
const SubgameForm kSampledPerCard{SolverAlgorithm::ChanceSampling, CardAbstraction::Perfect};
const SubgameForm kSampledBuckets{SolverAlgorithm::ChanceSampling, CardAbstraction::Small};
const SubgameForm kSampledNarrow{SolverAlgorithm::ChanceSampling, CardAbstraction::Small,
                                 StrategyStorage::kMostCompressionLevel};
const SubgameForm kCompact{SolverAlgorithm::ChanceSampling, CardAbstraction::Small,
                           StrategyStorage::kMostCompressionLevel, 16};

const PreflopEntry* EntryOf(const PreflopResult& result, const GameNode* node)
{
    for (const PreflopEntry& entry : result.entries)
        if (entry.node == node)
            return &entry;
    return nullptr;
}

// Every flop of the class of `flop`, by brute force over the suit renamings.
std::vector<std::vector<int>> ClassMembers(const std::vector<int>& flop)
{
    std::set<BoardMask> seen;
    std::vector<std::vector<int>> members;
    for (const auto& suits : SuitPermutations) {
        const BoardMask mask = PermuteSuits(MaskOf(flop), suits);
        if (seen.insert(mask).second)
            members.push_back(MaskToCards(mask));
    }
    return members;
}

// What the pot of the three commitments pays the hero (slot 0) minus his commitment, given
// each player's best five-card value: each layer of the smallest remaining commitment goes
// to the best hands of those who put it in; the rake comes out of the first layer.
double ShowdownPayoff(const double committed[3], const long long best[3], double rake)
{
    double paid = 0.0;
    double floor = 0.0;
    std::vector<double> levels(committed, committed + 3);
    std::sort(levels.begin(), levels.end());
    for (double level : levels) {
        if (level <= floor)
            continue;
        long long top = -1;
        int contributors = 0;
        for (int k = 0; k < 3; ++k)
            if (committed[k] >= level) {
                top = std::max(top, best[k]);
                ++contributors;
            }
        int winners = 0;
        for (int k = 0; k < 3; ++k)
            winners += committed[k] >= level && best[k] == top;
        const double layer = (level - floor) * contributors - (floor == 0.0 ? rake : 0.0);
        if (committed[0] >= level && best[0] == top)
            paid += layer / winners;
        floor = level;
    }
    return paid - committed[0];
}

// The chance that three holdings from the ranges, drawn without shared cards, miss a flop of
// the class.
double MissingShare(const std::vector<float> ranges[kPlayerCount], const std::vector<std::vector<int>>& members)
{
    std::vector<int> held[kPlayerCount];
    for (int p = 0; p < kPlayerCount; ++p)
        for (int combo = 0; combo < kComboCount; ++combo)
            if (ranges[p][size_t(combo)] > 0.0f)
                held[p].push_back(combo);
    double all = 0.0;
    double missing = 0.0;
    for (int a : held[0])
        for (int b : held[1])
            for (int c : held[2]) {
                if ((ComboMasks[a] & ComboMasks[b]) || ((ComboMasks[a] | ComboMasks[b]) & ComboMasks[c]))
                    continue;
                const double weight = double(ranges[0][size_t(a)]) * ranges[1][size_t(b)] * ranges[2][size_t(c)];
                const BoardMask holes = ComboMasks[a] | ComboMasks[b] | ComboMasks[c];
                all += weight;
                for (const auto& member : members)
                    missing += (MaskOf(member) & holes) ? 0.0 : weight / double(members.size());
            }
    return missing / all;
}

// The three-way all-in for `hero`'s hand against every pair of the others' hands, by
// enumeration of every flop of the listed class and every turn and river; a flop that misses
// all six hole cards comes with chance 1 / class size / MissingShare.
double AllInValue(int hero, const std::vector<float> ranges[kPlayerCount], const std::vector<int>& flop, int combo,
                  const std::array<double, kPlayerCount>& commitments, double* mass, double rake = 0.0)
{
    const auto members = ClassMembers(flop);
    const double perFlop = 1.0 / double(members.size()) / MissingShare(ranges, members);
    const int others[2] = {(hero + 1) % 3, (hero + 2) % 3};
    const double committed[3] = {commitments[size_t(hero)], commitments[size_t(others[0])],
                                 commitments[size_t(others[1])]};
    double value = 0.0;
    *mass = 0.0;
    for (int a = 0; a < kComboCount; ++a) {
        for (int b = 0; b < kComboCount; ++b) {
            const float weight = ranges[others[0]][size_t(a)] * ranges[others[1]][size_t(b)];
            if (weight <= 0.0f || (ComboMasks[a] & ComboMasks[b]) || (ComboMasks[a] & ComboMasks[combo])
                || (ComboMasks[b] & ComboMasks[combo]))
                continue;
            *mass += weight;
            const BoardMask holes = ComboMasks[a] | ComboMasks[b] | ComboMasks[combo];
            for (const auto& member : members) {
                if (MaskOf(member) & holes)
                    continue;
                double sum = 0.0;
                int boards = 0;
                for (int turn = 0; turn < kCardCount; ++turn)
                    for (int river = turn + 1; river < kCardCount; ++river) {
                        const BoardMask used = holes | MaskOf(member);
                        if ((used & CardBit(turn)) || (used & CardBit(river)))
                            continue;
                        std::vector<int> board = member;
                        board.push_back(turn);
                        board.push_back(river);
                        long long best[3];
                        const int hands[3] = {combo, a, b};
                        for (int k = 0; k < 3; ++k) {
                            std::vector<int> cards = board;
                            cards.push_back(ComboCards[hands[k]][0]);
                            cards.push_back(ComboCards[hands[k]][1]);
                            best[k] = bruteforce::BestValue(cards);
                        }
                        sum += ShowdownPayoff(committed, best, rake);
                        ++boards;
                    }
                value += weight * perFlop * sum / boards;
            }
        }
    }
    return value;
}

} // namespace

// Player2 and Player3 are all-in with their blinds, Player1 folds or calls all-in: every line
// is a run-out, valued here by enumerating the class's flops, turns and rivers, with and
// without a rake (10 % capped at 1, taken from the main pot).
TEST_F(PreflopSolverTest, AllInLinesAreValuedByEnumeration)
{
    for (const double rake : {0.0, 1.0}) {
        SCOPED_TRACE(rake);
        auto game = MakePreflopGame({10, 5, 10}, {"AA", "KK", "QQ"}, "KhKd2h");
        game->input.maxIterations = 20;
        if (rake > 0.0) {
            game->input.payConfig.mode = ICMConfig::Rake;
            game->input.payConfig.rakePercent = 10.0f;
            game->input.payConfig.rakeCap = float(rake);
        }
        PreflopSolver solver(game->input);
        ASSERT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
        const PreflopResult result = solver.Solve();
        ASSERT_TRUE(result.error.isEmpty());

        GameNode* call = Follow(game->root, {"Player1 Call 10.00"});
        ASSERT_NE(call, nullptr) << DumpTree(game->root).toStdString();
        const PreflopEntry* entry = EntryOf(result, call);
        ASSERT_NE(entry, nullptr);
        const int combo = ComboIndexOfCards[ParseCard("Ah")][ParseCard("Ad")];
        double mass = 0.0;
        const double value = AllInValue(0, game->input.ranges.data(),
                                        {ParseCard("Kh"), ParseCard("Kd"), ParseCard("2h")}, combo,
                                        {10.0, 5.0, 10.0}, &mass, rake);
        ASSERT_GT(mass, 0.0);
        EXPECT_NEAR(entry->ev[0][size_t(combo)], value / mass, 1e-3);
    }
}

// Player1's only decision is to fold or call all-in; the others have none. His best response
// takes the better of the two per hand, valued by enumeration; the solver's measured distance
// after a few iterations (strategies still mixed), or with his strategy locked to folding
// aces and calling with 72o, must be that, and the others' must be 0. Subgames that train on
// sampled turns and rivers must still be measured on every one.
TEST_F(PreflopSolverTest, MeasuredDistanceIsTheBruteForceBestResponse)
{
    const struct {
        SubgameForm form;
        bool locked;
    } cases[] = {{kFullPasses, false}, {kFullPasses, true}, {kSampledPerCard, false}, {kSampledBuckets, true},
                 {kCompact, false}};
    for (const auto& [form, locked] : cases) {
        SCOPED_TRACE(testing::Message() << "sampled " << form.Sampled() << ", abstraction " << form.abstractionLevel
                                        << ", locked " << locked);
        auto game = MakePreflopGame({10, 5, 10}, {"AA,72o", "KK", "QQ"}, "KhKd2h");
        game->input.maxIterations = 3;
        game->input.form = form;
        GameNode* call = Follow(game->root, {"Player1 Call 10.00"});
        GameNode* fold = Follow(game->root, {"Player1 Fold"});
        ASSERT_NE(call, nullptr);
        ASSERT_NE(fold, nullptr);
        if (locked) {
            for (GameNode* action : {call, fold}) {
                NodeInfo lock;
                lock.locked = 1;
                lock.hasStrategy = 1;
                for (int combo = 0; combo < kComboCount; ++combo) {
                    const bool aces = CardRank(ComboCards[combo][1]) == 12;
                    lock.strategy[combo] = (action == call) != aces ? 1.0f : 0.0f;
                }
                action->strategies[0] = lock;
            }
        }
        PreflopSolver solver(game->input);
        ASSERT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
        const PreflopResult result = solver.Solve();
        ASSERT_TRUE(result.error.isEmpty());
        const PreflopEntry* calling = EntryOf(result, call);
        ASSERT_NE(calling, nullptr);

        const std::vector<int> flop = {ParseCard("Kh"), ParseCard("Kd"), ParseCard("2h")};
        // Every combo of a class has its class's values: ranges, flop deal and strategies do
        // not tell suits apart.
        struct ClassValue {
            const char* representative;
            double value = 0.0;
            double mass = 0.0;
        };
        ClassValue classes[] = {{"AhAd"}, {"7h2d"}};
        for (ClassValue& c : classes) {
            const QString cards = QString::fromLatin1(c.representative);
            const int combo = ComboIndexOfCards[ParseCard(cards.left(2))][ParseCard(cards.mid(2))];
            c.value = AllInValue(0, game->input.ranges.data(), flop, combo, {10.0, 5.0, 10.0}, &c.mass);
        }
        double regret = 0.0;
        double mass = 0.0;
        for (int combo = 0; combo < kComboCount; ++combo) {
            if (game->input.ranges[0][size_t(combo)] <= 0.0f)
                continue;
            const bool aces = CardRank(ComboCards[combo][1]) == 12;
            const ClassValue& c = aces ? classes[0] : classes[1];
            const double callShare = calling->strategy[size_t(combo)];
            if (locked) {
                ASSERT_EQ(callShare, aces ? 0.0 : 1.0);
            }
            // Folding costs Player1 nothing: he has no chips in.
            regret += std::max(c.value, 0.0) - callShare * c.value;
            mass += c.mass;
        }
        ASSERT_GT(regret, 0.0) << "the spot must leave something to gain";
        EXPECT_NEAR(result.nashDistances[0], 100.0 * regret / mass / 15.0, 1e-4);
        EXPECT_NEAR(result.nashDistances[1], 0.0, 1e-6);
        EXPECT_NEAR(result.nashDistances[2], 0.0, 1e-6);
    }
}

// A preflop whose only line goes to one flop is that flop's game: the same subgame solved the
// same way, so the postflop engine's own solve gives the same distances and values.
TEST_F(PreflopSolverTest, ATrivialPreflopIsThePostflopEnginesSolve)
{
    auto game = MakePreflopGame({40, 40, 40}, {"AA,KK,QQ,AKs", "JJ,TT,AQs,KQs", "99,88,AJs,KJs"}, "AhKd7c", true);
    const GameNode* branch = nullptr;
    for (const GameNode* line : FlopBranches(game->root)) {
        const GameNode* flopRoot = line->children.front();
        const bool threeWay = flopRoot->folded[0] + flopRoot->folded[1] + flopRoot->folded[2] == 0;
        if (threeWay && (!branch || line->Bets[0] < branch->Bets[0]))
            branch = line;
    }
    ASSERT_NE(branch, nullptr);
    game->input.root = branch;
    game->input.maxIterations = 10;
    PreflopSolver preflop(game->input);
    ASSERT_TRUE(preflop.Error().isEmpty()) << preflop.Error().toStdString();
    const PreflopResult whole = preflop.Solve();

    SolverInput input;
    input.root = branch->children.front();
    input.board = {ParseCard("Ah"), ParseCard("Kd"), ParseCard("7c")};
    input.ranges = game->input.ranges;
    input.maxIterations = 10;
    input.targetNashDistance = 0.0;
    CfrSolver postflop(input);
    ASSERT_TRUE(postflop.Error().isEmpty()) << postflop.Error().toStdString();
    const SolverResult flop = postflop.Solve();

    // Equal up to float rounding: the class average and the deal's scale add their own.
    ASSERT_EQ(whole.iterations, flop.iterations);
    for (int p = 0; p < kPlayerCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(whole.nashDistances[size_t(p)], flop.nashDistances[size_t(p)],
                    5e-3 * std::max(1.0, flop.nashDistances[size_t(p)]));
        EXPECT_NEAR(whole.entries.front().nodeValues[p], flop.entries.front().nodeValues[p], 1e-2);
    }
    EXPECT_GT(flop.nashDistance, 0.0);
}

// A game past the memory budget is measured from one subgame per line and not built: its
// estimate passes the budget and stays near the whole game's, it holds at most a subgame per
// line, and it does not solve. Within the budget nothing changes.
TEST_F(PreflopSolverTest, AGamePastTheMemoryBudgetIsMeasuredNotBuilt)
{
    const char* flops = "KhKd2h\n7c8c9c\nAs5d2c\nQhJhTs";
    auto game = MakePreflopGame({20, 20, 20}, {"AA,KK,QQ,JJ,AKs", "TT,99,AQs", "88,77,KQs"}, flops, true);
    game->input.form = kFullPasses;
    PreflopSolver whole(game->input);
    ASSERT_TRUE(whole.Error().isEmpty()) << whole.Error().toStdString();
    const qint64 exact = whole.MemoryEstimate();

    game->input.memoryBudget = exact;
    PreflopSolver fits(game->input);
    EXPECT_EQ(fits.MemoryEstimate(), exact);
    EXPECT_EQ(fits.SubgameCount(), whole.SubgameCount());

    game->input.memoryBudget = exact / 4;
    PreflopSolver measured(game->input);
    ASSERT_TRUE(measured.Error().isEmpty());
    EXPECT_GT(measured.MemoryEstimate(), game->input.memoryBudget);
    EXPECT_GT(measured.MemoryEstimate(), exact / 2);
    EXPECT_LT(measured.MemoryEstimate(), exact * 2);
    EXPECT_LT(measured.SubgameCount(), whole.SubgameCount());
    EXPECT_FALSE(measured.Solve().error.isEmpty());
}

// Full passes run where they fit, however long their iterations take on one thread. Where
// they do not fit the budget, the subgames take the compact form: as many hand buckets as the
// accuracy asks for, in floats where they fit and else in narrow figures, then fewer buckets;
// the estimate is what is built, and the game solves in it, its distance falling. A budget that
// no form fits is answered with the least the game needs, and the game does not solve.
TEST_F(PreflopSolverTest, AGameTooLargeForFullPassesIsSolvedCompact)
{
    const char* range = "22+,A2s+,K2s+,Q2s+,J7s+,T8s+,A2o+,K8o+,QTo+";
    auto game = MakePreflopGame({20, 20, 20}, {range, range, range}, "KhKd2h\n7c8c9c", true);
    game->input.targetNashDistance = 0.5;
    const auto estimate = [&game](std::optional<SubgameForm> form, qint64 budget) {
        game->input.form = form;
        game->input.memoryBudget = budget;
        const PreflopSolver solver(game->input);
        EXPECT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
        return std::make_pair(solver.MemoryEstimate(), solver.Form());
    };
    const SubgameForm floats{SolverAlgorithm::ChanceSampling, CardAbstraction::Small, 0, 32};
    const SubgameForm narrow{SolverAlgorithm::ChanceSampling, CardAbstraction::Small,
                             StrategyStorage::kMostCompressionLevel, 32};
    const SubgameForm fewest{SolverAlgorithm::ChanceSampling, CardAbstraction::Small,
                             StrategyStorage::kMostCompressionLevel, 16};
    const qint64 full = estimate(kFullPasses, 0).first;
    EXPECT_FALSE(estimate(std::nullopt, full).second.Sampled());
    qint64 larger = full;
    for (const SubgameForm& expected : {floats, narrow, fewest}) {
        SCOPED_TRACE(qPrintable(expected.Text()));
        const qint64 budget = estimate(expected, 0).first;
        ASSERT_LT(budget, larger);
        larger = budget;
        const auto [fitted, form] = estimate(std::nullopt, budget);
        EXPECT_EQ(form.Text(), expected.Text());
        EXPECT_EQ(fitted, budget);
    }

    std::vector<double> distances;
    game->input.progress = [&distances](const SolverProgress& progress) {
        if (progress.measured)
            distances.push_back(progress.nashDistance);
    };
    game->input.maxIterations = 2;
    game->input.form = std::nullopt;
    game->input.memoryBudget = larger;
    PreflopSolver compact(game->input);
    EXPECT_EQ(compact.Form().handBuckets, fewest.handBuckets);
    const PreflopResult result = compact.Solve();
    ASSERT_TRUE(result.error.isEmpty());
    ASSERT_GE(distances.size(), 2u);
    EXPECT_LT(result.nashDistance, 0.5 * distances.front());

    game->input.memoryBudget = larger / 2;
    PreflopSolver tooLarge(game->input);
    EXPECT_GT(tooLarge.MemoryEstimate(), game->input.memoryBudget);
    EXPECT_LT(tooLarge.MemoryEstimate(), 2 * larger);
    EXPECT_FALSE(tooLarge.Solve().error.isEmpty());
}

// Sampled subgames train on a sample of turns and rivers, with a strategy per card or per
// bucket of cards, but are measured on every card: after one iteration every form's average
// strategies are still even, so each must measure what full passes measure there. Further
// sampled iterations must bring the distance down.
TEST_F(PreflopSolverTest, SampledSubgamesAreMeasuredOnEveryCard)
{
    auto game = MakePreflopGame({20, 20, 20}, {"AA,KK,QQ,AKs", "JJ,TT,AQs", "99,88,KQs"}, "KhKd2h\n7c8c9c", true);
    game->input.maxIterations = 1;
    game->input.form = kFullPasses;
    PreflopSolver full(game->input);
    ASSERT_TRUE(full.Error().isEmpty()) << full.Error().toStdString();
    const PreflopResult even = full.Solve();
    ASSERT_GT(even.nashDistance, 0.0);

    game->input.maxIterations = 4;
    for (const SubgameForm& form : {kSampledPerCard, kSampledBuckets, kSampledNarrow, kCompact}) {
        SCOPED_TRACE(testing::Message() << "abstraction " << form.abstractionLevel << ", compression "
                                        << form.compressionLevel << ", hand buckets " << form.handBuckets);
        std::vector<SolverProgress> measured;
        game->input.progress = [&measured](const SolverProgress& progress) {
            if (progress.measured)
                measured.push_back(progress);
        };
        game->input.form = form;
        PreflopSolver sampled(game->input);
        ASSERT_TRUE(sampled.Error().isEmpty()) << sampled.Error().toStdString();
        const PreflopResult result = sampled.Solve();
        ASSERT_TRUE(result.error.isEmpty());
        ASSERT_FALSE(measured.empty());
        ASSERT_EQ(measured.front().iteration, 1);
        EXPECT_NEAR(measured.front().nashDistance, even.nashDistance, 1e-4 * even.nashDistance);
        EXPECT_LT(result.nashDistance, 0.5 * even.nashDistance);
    }
}

// All the lines' subgames of a pass run at once on the threads, and the subgames of one flop
// share their river rankings across lines: the solve must still be the one-thread solve,
// figure for figure, training and measuring alike, sampled subgames included (each draws its
// own samples).
TEST_F(PreflopSolverTest, ThreadsChangeNoFigure)
{
    for (const SubgameForm& form : {kFullPasses, kSampledPerCard, kCompact}) {
        SCOPED_TRACE(qPrintable(form.Text()));
        auto game = MakePreflopGame({20, 20, 20}, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "KhKd2h\n7c8c9c", true);
        game->input.maxIterations = 4;
        game->input.measureEvery = 2;
        game->input.form = form;
        std::vector<PreflopResult> results;
        for (const int threads : {1, 4}) {
            game->input.threadCount = threads;
            PreflopSolver solver(game->input);
            ASSERT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
            results.push_back(solver.Solve());
            ASSERT_TRUE(results.back().error.isEmpty());
        }
        const PreflopResult& one = results[0];
        const PreflopResult& four = results[1];
        EXPECT_GT(one.nashDistance, 0.0);
        for (int p = 0; p < kPlayerCount; ++p)
            EXPECT_EQ(one.nashDistances[size_t(p)], four.nashDistances[size_t(p)]) << p;
        ASSERT_EQ(one.entries.size(), four.entries.size());
        for (size_t i = 0; i < one.entries.size(); ++i) {
            SCOPED_TRACE(one.entries[i].node->name.toStdString());
            EXPECT_EQ(one.entries[i].strategy, four.entries[i].strategy);
            for (int p = 0; p < kPlayerCount; ++p)
                EXPECT_EQ(one.entries[i].ev[size_t(p)], four.entries[i].ev[size_t(p)]);
        }
    }
}
