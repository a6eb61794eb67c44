#include "engine/preflop/PreflopSolver.h"

#include "model/cards/HandTables.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "support/engines/BruteForcePoker.h"
#include "support/engines/PreflopEngineSupport.h"
#include "support/engines/SolverChecks.h"
#include "support/situations/GameTreeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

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

// What the pot pays `hero` minus his commitment, given the players still in (bit p =
// player p) and each one's best five-card value (a folded player's is never read): the
// uncalled chips of the largest commitment go back to its owner; the rest is paid in layers of
// the active players' commitments, each to the best hands of those in it, the start pot and
// the folded players' chips in the layers they reach; the rake comes out of the first layers.
double PotPayoff(int hero, const double committed[3], int active, const long long best[3], double startPot,
                 double rakePercent, double rakeCap)
{
    double chips[3] = {committed[0], committed[1], committed[2]};
    int top = -1;
    for (int k = 0; k < 3; ++k)
        if ((active & (1 << k)) && (top < 0 || chips[k] > chips[top]))
            top = k;
    double matched = 0.0;
    for (int k = 0; k < 3; ++k)
        if (k != top)
            matched = std::max(matched, chips[k]);
    const double uncalled = std::max(0.0, chips[top] - matched);
    chips[top] -= uncalled;
    double paid = hero == top ? uncalled : 0.0;
    double rake = rakePercent > 0.0 ? std::min(rakeCap, (startPot + chips[0] + chips[1] + chips[2]) * rakePercent / 100.0)
                                    : 0.0;
    std::vector<double> levels;
    for (int k = 0; k < 3; ++k)
        if (active & (1 << k))
            levels.push_back(chips[k]);
    std::sort(levels.begin(), levels.end());
    double floor = 0.0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const double level = i + 1 == levels.size() ? 1e30 : levels[i];
        if (level <= floor)
            continue;
        double layer = i == 0 ? startPot : 0.0;
        for (int k = 0; k < 3; ++k)
            layer += std::min(chips[k], level) - std::min(chips[k], floor);
        const double taken = std::min(rake, layer);
        layer -= taken;
        rake -= taken;
        long long strongest = -1;
        for (int k = 0; k < 3; ++k)
            if ((active & (1 << k)) && chips[k] >= levels[i])
                strongest = std::max(strongest, best[k]);
        int winners = 0;
        for (int k = 0; k < 3; ++k)
            winners += (active & (1 << k)) && chips[k] >= levels[i] && best[k] == strongest;
        if ((active & (1 << hero)) && chips[hero] >= levels[i] && best[hero] == strongest)
            paid += layer / winners;
        floor = level;
    }
    return paid - committed[hero];
}

// The rake's percent and cap of a pay configuration; 0 without a rake.
std::pair<double, double> RakeOf(const ICMConfig& pay)
{
    if (pay.mode != ICMConfig::Rake)
        return {0.0, 0.0};
    return {pay.rakePercent, pay.rakeCap};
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
                  const std::array<double, kPlayerCount>& commitments, double* mass, const ICMConfig& pay = {})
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
                        const auto [percent, cap] = RakeOf(pay);
                        sum += PotPayoff(0, committed, 7, best, 0.0, percent, cap);
                        ++boards;
                    }
                value += weight * perFlop * sum / boards;
            }
        }
    }
    return value;
}

// The whole game by enumeration, as at a real table: every holding of the three players,
// drawn without shared cards (a player who folded keeps his cards out of the deck), each
// listed flop of a class that misses them at the class's chance / class size / D (D the chance
// that the root ranges' holdings miss a flop so dealt), every turn and river after it. Every
// line that sees the flop checks down to a showdown; a player's values at the preflop nodes
// follow the solver's average strategies, or his best response to them.
class RealGame {
public:
    RealGame(const PreflopGame& game, const GameNode* root, const PreflopResult& result)
        : game_(game), root_(root), result_(result)
    {
        for (int p = 0; p < kPlayerCount; ++p)
            for (int combo = 0; combo < kComboCount; ++combo)
                if (game.input.ranges[size_t(p)][size_t(combo)] > 0.0f)
                    held_[p].push_back(combo);
        const FlopDeal deal(game.input.flops);
        double missing = 0.0;
        for (const DealtFlop& flop : deal.Flops()) {
            for (BoardMask member : flop.members)
                members_.push_back({member, flop.share / double(flop.members.size())});
            missing += flop.share * MissingShare(game.input.ranges.data(), ClassMembers(flop.cards));
        }
        for (Member& member : members_)
            member.chance /= missing;
    }

    struct Root {
        std::vector<double> ev;   // per combo in range: its expected value, per unit of the others' reach
        double distance = 0.0;    // % of the root pot
    };
    // A player's figures at the root, as the solver reports them.
    Root Measure(int player)
    {
        std::vector<double> value;
        std::vector<double> best;
        Walk(root_, player, RootReach(), value, best);
        Root root;
        root.ev.assign(kComboCount, 0.0);
        double gain = 0.0;
        double mass = 0.0;
        for (int combo : held_[player]) {
            const double weight = game_.input.ranges[size_t(player)][size_t(combo)];
            const double others = OthersMass(player, combo, RootReach());
            root.ev[size_t(combo)] = value[size_t(combo)] / others;
            gain += weight * (best[size_t(combo)] - value[size_t(combo)]);
            mass += weight * others;
        }
        root.distance = 100.0 * gain / mass / root_->pot;
        return root;
    }

private:
    using Reach = std::array<std::vector<double>, kPlayerCount>;   // per combo
    struct Member {
        BoardMask flop;
        double chance;
    };
    // Chance-weighted showdown orders of one holding per player: per outcome, each player's
    // count of hands he beats (ties count for neither), and the chance of it.
    using Outcomes = std::map<std::array<int, 3>, double>;

    Reach RootReach() const
    {
        Reach reach;
        for (int p = 0; p < kPlayerCount; ++p)
            reach[size_t(p)].assign(game_.input.ranges[size_t(p)].begin(), game_.input.ranges[size_t(p)].end());
        return reach;
    }

    std::array<int, 2> Others(int player) const { return {(player + 1) % 3, (player + 2) % 3}; }

    double OthersMass(int player, int combo, const Reach& reach) const
    {
        double mass = 0.0;
        ForEachHolding(player, combo, reach, [&mass](int, int, double weight) { mass += weight; });
        return mass;
    }

    // Every holding of the others that fits with the player's combo, with the others' reach.
    template <typename Visit>
    void ForEachHolding(int player, int combo, const Reach& reach, const Visit& visit) const
    {
        const auto [first, second] = Others(player);
        for (int a : held_[first])
            for (int b : held_[second]) {
                const double weight = reach[size_t(first)][size_t(a)] * reach[size_t(second)][size_t(b)];
                if (weight != 0.0 && !(ComboMasks[a] & ComboMasks[b]) && !((ComboMasks[a] | ComboMasks[b]) & ComboMasks[combo]))
                    visit(a, b, weight);
            }
    }

    void Walk(const GameNode* n, int player, const Reach& reach, std::vector<double>& value, std::vector<double>& best)
    {
        value.assign(kComboCount, 0.0);
        best.assign(kComboCount, 0.0);
        if (n->type == kDecision) {
            const int actor = n->curPlayer;
            if (actor == player)
                std::fill(best.begin(), best.end(), -1e30);
            for (const GameNode* child : n->children) {
                const std::vector<float>& strategy = EntryOf(result_, child)->strategy;
                Reach childReach = reach;
                if (actor != player)
                    for (int combo = 0; combo < kComboCount; ++combo)
                        childReach[size_t(actor)][size_t(combo)] *= strategy[size_t(combo)];
                std::vector<double> childValue;
                std::vector<double> childBest;
                Walk(child, player, childReach, childValue, childBest);
                for (int combo = 0; combo < kComboCount; ++combo) {
                    value[size_t(combo)] += (actor == player ? strategy[size_t(combo)] : 1.0f) * childValue[size_t(combo)];
                    best[size_t(combo)] = actor == player ? std::max(best[size_t(combo)], childBest[size_t(combo)])
                                                          : best[size_t(combo)] + childBest[size_t(combo)];
                }
            }
            return;
        }
        double committed[3];
        int active = 0;
        for (int p = 0; p < kPlayerCount; ++p) {
            committed[p] = n->Bets[p];
            active |= n->folded[p] == 0 ? 1 << p : 0;
        }
        const auto [percent, cap] = RakeOf(game_.input.payConfig);
        const double startPot = game_.input.startPot;
        for (int combo : held_[player]) {
            double sum = 0.0;
            ForEachHolding(player, combo, reach, [&](int a, int b, double weight) {
                const auto [first, second] = Others(player);
                std::array<int, 3> hands{};
                hands[size_t(player)] = combo;
                hands[size_t(first)] = a;
                hands[size_t(second)] = b;
                if (n->type == kFoldTerminal) {
                    const long long none[3] = {0, 0, 0};
                    sum += weight * PotPayoff(player, committed, active, none, startPot, percent, cap);
                    return;
                }
                for (const auto& [order, chance] : Showdowns(hands)) {
                    const long long strength[3] = {order[0], order[1], order[2]};
                    sum += weight * chance * PotPayoff(player, committed, active, strength, startPot, percent, cap);
                }
            });
            value[size_t(combo)] = best[size_t(combo)] = sum;
        }
    }

    const Outcomes& Showdowns(const std::array<int, 3>& hands)
    {
        const auto known = outcomes_.find(hands);
        if (known != outcomes_.end())
            return known->second;
        Outcomes& outcomes = outcomes_[hands];
        const BoardMask holes = ComboMasks[hands[0]] | ComboMasks[hands[1]] | ComboMasks[hands[2]];
        for (const Member& member : members_) {
            if (member.flop & holes)
                continue;
            std::vector<int> rest;
            for (int card = 0; card < kCardCount; ++card)
                if (!((holes | member.flop) & CardBit(card)))
                    rest.push_back(card);
            const double chance = member.chance / (double(rest.size()) * double(rest.size() - 1) / 2.0);
            for (size_t t = 0; t < rest.size(); ++t)
                for (size_t r = t + 1; r < rest.size(); ++r) {
                    const BoardMask board = member.flop | CardBit(rest[t]) | CardBit(rest[r]);
                    long long strength[3];
                    for (int k = 0; k < 3; ++k)
                        strength[k] = Strength(board, hands[size_t(k)]);
                    std::array<int, 3> order{};
                    for (int k = 0; k < 3; ++k)
                        for (int j = 0; j < 3; ++j)
                            order[size_t(k)] += strength[j] < strength[k];
                    outcomes[order] += chance;
                }
        }
        return outcomes;
    }

    long long Strength(BoardMask board, int combo)
    {
        const quint64 key = quint64(board) | (quint64(combo) << kCardCount);
        const auto known = strengths_.find(key);
        if (known != strengths_.end())
            return known->second;
        std::vector<int> cards = MaskToCards(board);
        cards.push_back(ComboCards[combo][0]);
        cards.push_back(ComboCards[combo][1]);
        return strengths_[key] = bruteforce::BestValue(cards);
    }

    const PreflopGame& game_;
    const GameNode* root_;
    const PreflopResult& result_;
    std::vector<int> held_[kPlayerCount];
    std::vector<Member> members_;
    std::map<std::array<int, 3>, Outcomes> outcomes_;
    std::unordered_map<quint64, long long> strengths_;
};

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
                                        {10.0, 5.0, 10.0}, &mass, game->input.payConfig);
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

// A stop cuts the pass under way and delivers what the last measurement measured: the
// strategies, values and distances of a solve that ended at that iteration, figure for figure,
// not a later iteration's strategies measured after the stop. Before any measurement it
// delivers the average strategies trained so far without values or distances; a stop raised
// before the solve starts delivers every hand's actions even. (Full passes, which measure every
// few iterations; sampled ones measure by time.)
TEST_F(PreflopSolverTest, AStopDeliversTheLastMeasurementOrTheUnmeasuredStrategies)
{
    auto game = MakePreflopGame({20, 20, 20}, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "KhKd2h\n7c8c9c", true);
    game->input.form = kFullPasses;
    game->input.targetNashDistance = 0.0;
    game->input.measureEvery = 3;
    std::atomic<bool> stop{false};
    game->input.stop = &stop;
    // Solves with the stop raised once `stopAt` iterations have reported (0: before the start).
    const auto solve = [&game, &stop](int maxIterations, std::optional<int> stopAt) {
        stop = stopAt == 0;
        game->input.maxIterations = maxIterations;
        game->input.progress = [&stop, stopAt](const SolverProgress& progress) {
            if (stopAt && progress.iteration == *stopAt)
                stop = true;
        };
        PreflopSolver solver(game->input);
        EXPECT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
        return solver.Solve();
    };
    const auto expectSameStrategies = [](const PreflopResult& a, const PreflopResult& b) {
        ASSERT_EQ(a.entries.size(), b.entries.size());
        for (size_t i = 0; i < a.entries.size(); ++i)
            EXPECT_EQ(a.entries[i].strategy, b.entries[i].strategy) << a.entries[i].node->name.toStdString();
    };

    const PreflopResult third = solve(3, std::nullopt);
    ASSERT_TRUE(third.measured);
    const PreflopResult stoppedAfterThird = solve(100, 3);
    ASSERT_TRUE(stoppedAfterThird.error.isEmpty());
    EXPECT_TRUE(stoppedAfterThird.measured);
    EXPECT_EQ(stoppedAfterThird.iterations, 3);
    EXPECT_EQ(stoppedAfterThird.nashDistances, third.nashDistances);
    expectSameStrategies(stoppedAfterThird, third);
    for (size_t i = 0; i < third.entries.size(); ++i)
        for (int p = 0; p < kPlayerCount; ++p)
            EXPECT_EQ(stoppedAfterThird.entries[i].ev[size_t(p)], third.entries[i].ev[size_t(p)]);

    const PreflopResult second = solve(2, std::nullopt);
    const PreflopResult stoppedAfterSecond = solve(100, 2);
    EXPECT_FALSE(stoppedAfterSecond.measured);
    EXPECT_EQ(stoppedAfterSecond.iterations, 2);
    expectSameStrategies(stoppedAfterSecond, second);
    for (const PreflopEntry& entry : stoppedAfterSecond.entries)
        for (int p = 0; p < kPlayerCount; ++p)
            EXPECT_TRUE(entry.ev[size_t(p)].empty());

    const PreflopResult stoppedAtOnce = solve(100, 0);
    EXPECT_FALSE(stoppedAtOnce.measured);
    EXPECT_EQ(stoppedAtOnce.iterations, 0);
    ASSERT_FALSE(stoppedAtOnce.entries.empty());
    for (const PreflopEntry& entry : stoppedAtOnce.entries)
        for (float share : entry.strategy)
            ASSERT_FLOAT_EQ(share, 1.0f / float(entry.node->parent->children.size()));
}

// A stop raised from another thread while a pass runs, as the engine's answer to the window
// does: whenever it comes, the result is one that was measured and reported, with the
// distance reported for its iteration. Full passes and the compact form alike: the stop is
// seen in each subgame's pass as in the preflop walk.
TEST_F(PreflopSolverTest, AStopFromAnotherThreadDeliversAReportedMeasurement)
{
    for (const SubgameForm& form : {kFullPasses, kCompact}) {
        SCOPED_TRACE(qPrintable(form.Text()));
        auto game = MakePreflopGame({20, 20, 20}, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "KhKd2h\n7c8c9c", true);
        game->input.form = form;
        game->input.targetNashDistance = 0.0;
        game->input.maxIterations = 100000;
        game->input.measureEvery = 2;
        game->input.threadCount = 2;
        std::atomic<bool> stop{false};
        game->input.stop = &stop;
        std::mutex mutex;
        std::condition_variable reported;
        std::map<int, double> distances;
        game->input.progress = [&](const SolverProgress& progress) {
            if (!progress.measured)
                return;
            const std::lock_guard<std::mutex> lock(mutex);
            distances[progress.iteration] = progress.nashDistance;
            reported.notify_all();
        };
        PreflopSolver solver(game->input);
        ASSERT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
        bool over = false;
        std::thread stopper([&] {
            std::unique_lock<std::mutex> lock(mutex);
            reported.wait(lock, [&] { return over || distances.size() >= 2; });
            stop = true;
        });
        const PreflopResult result = solver.Solve();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        reported.notify_all();
        stopper.join();
        ASSERT_TRUE(result.measured);
        const auto measured = distances.find(result.iterations);
        ASSERT_NE(measured, distances.end()) << result.iterations;
        EXPECT_EQ(result.nashDistance, measured->second);
    }
}

// The real game by enumeration (RealGame), on ranges of a few hand classes that share cards,
// so that a folded hand changes what the others can hold and what the flop, turn and river
// can be. The tree folds at the root and after raises with two players left to see the flop;
// unequal stacks make side pots with a folded player's chips in them; one game is raked and
// has antes; one starts heads-up below Player1's fold, his range dealt as a dead hand. After a
// few iterations
// (strategies still mixed) the solver's distances and root values must be the enumeration's.
TEST_F(PreflopSolverTest, DistancesAndValuesAreTheRealGamesWithFoldedHandsDealt)
{
    const struct {
        const char* name;
        std::array<float, kPlayerCount> stacks;
        float rakePercent;
        float ante;
        const char* below;   // the root's child to start from, or null for the root
    } cases[] = {
        {"equal stacks", {40, 40, 40}, 0.0f, 0.0f, nullptr},
        {"side pots, rake, antes", {40, 15, 25}, 5.0f, 2.0f, nullptr},
        {"heads-up below a fold", {40, 15, 25}, 0.0f, 0.0f, "Player1 Fold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = MakePreflopGame(c.stacks, {"AA,KQs", "KK,AKs", "QQ,AKs"}, "KhKd2h\n8h4h2h:2", false, c.ante);
        game->input.maxIterations = 3;
        if (c.rakePercent > 0.0f) {
            game->input.payConfig.mode = ICMConfig::Rake;
            game->input.payConfig.rakePercent = c.rakePercent;
            game->input.payConfig.rakeCap = 3.0f;
        }
        GameNode* root = c.below ? Follow(game->root, {c.below}) : game->root;
        ASSERT_NE(root, nullptr);
        game->input.root = root;
        // Lines to the flop below a fold at the root and below a fold after a raise.
        bool foldAtRoot = false;
        bool foldAfterRaise = false;
        for (const GameNode* line : FlopBranches(game->root))
            for (const GameNode* n = line; n->parent; n = n->parent) {
                if (!n->name.contains(QLatin1String("Fold")))
                    continue;
                foldAtRoot = foldAtRoot || n->parent == game->root;
                foldAfterRaise = foldAfterRaise || n->parent->name.contains(QLatin1String("Bet"))
                    || n->parent->name.contains(QLatin1String("Raise"));
            }
        ASSERT_TRUE(foldAtRoot && foldAfterRaise);
        PreflopSolver solver(game->input);
        ASSERT_TRUE(solver.Error().isEmpty()) << solver.Error().toStdString();
        const PreflopResult result = solver.Solve();
        ASSERT_TRUE(result.error.isEmpty());

        RealGame real(*game, root, result);
        for (int p = 0; p < kPlayerCount; ++p) {
            if (root->folded[p])
                continue;
            SCOPED_TRACE(p);
            const RealGame::Root root = real.Measure(p);
            EXPECT_GT(root.distance, 0.01);
            EXPECT_NEAR(result.nashDistances[size_t(p)], root.distance, 1e-3 * root.distance);
            for (int combo = 0; combo < kComboCount; ++combo) {
                if (game->input.ranges[size_t(p)][size_t(combo)] > 0.0f) {
                    EXPECT_NEAR(result.entries.front().ev[size_t(p)][size_t(combo)], root.ev[size_t(combo)], 1e-3)
                        << (CardToString(ComboCards[combo][0]) + CardToString(ComboCards[combo][1])).toStdString();
                }
            }
        }
    }
}
