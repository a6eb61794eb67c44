#include "engine/preflop/PreflopSolver.h"

#include "model/cards/HandTables.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "support/BruteForcePoker.h"
#include "support/GameTreeSupport.h"
#include "support/PreflopEngineSupport.h"
#include "support/SolverChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

class PreflopSolverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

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
// to the best hands of those who put it in.
double ShowdownPayoff(const double committed[3], const long long best[3])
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
        if (committed[0] >= level && best[0] == top)
            paid += (level - floor) * contributors / winners;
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
                  const std::array<double, kPlayerCount>& commitments, double* mass)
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
                        sum += ShowdownPayoff(committed, best);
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
// is a run-out, valued here by enumerating the class's flops, turns and rivers.
TEST_F(PreflopSolverTest, AllInLinesAreValuedByEnumeration)
{
    auto game = MakePreflopGame({10, 5, 10}, {"AA", "KK", "QQ"}, "KhKd2h");
    game->input.maxIterations = 20;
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
    const double value = AllInValue(0, game->input.ranges.data(), {ParseCard("Kh"), ParseCard("Kd"), ParseCard("2h")},
                                    combo, {10.0, 5.0, 10.0}, &mass);
    ASSERT_GT(mass, 0.0);
    EXPECT_NEAR(entry->ev[0][size_t(combo)], value / mass, 1e-3);
}
