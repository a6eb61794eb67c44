/*
 * Tests PreflopTreeGenerator with three players and blinds of 5 and 10. MakeContext sets stacks,
 * ante and per-player plans, and Build grows a tree from full ranges and owns its root. Line,
 * CountByStreetAndType and NodesOnStreet read the result back as action paths and counts.
 * Violation states the rules that every node of a tree grown from covered forced bets must keep,
 * and FirstViolation walks the tree depth first to report the first broken rule with its line.
 * Further tests cover the range chain above the preflop root, all-in caps, side pots, how plans
 * shape flop bets, the forced-bets check, reach products from GetParentStrategy, and regrowing one
 * branch with its own plans through the BranchPlanTest fixture.
 */
#include "model/preflop/PreflopTreeGenerator.h"

#include "model/cards/HandTables.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/StreetStubs.h"
#include "model/tree/TreeWalks.h"
#include "support/situations/GameTreeSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class PreflopTreeGeneratorTest : public ::testing::Test {
protected:
    // Hand tables are set up once for the suite, before any tree is built.
    static void SetUpTestSuite() { InitHandTables(); }
};

using PlanTweak = void (*)(BetSizing&);

// No bets after the flop: every later street is checked through, so each flop line adds
// one node per player still in and one that closes the street.
void QuietPlan(BetSizing& plan)
{
    // Resets to a default-built plan, then caps bets at one and turns off the last-action all-in.
    plan = BetSizing();
    plan.maxBets = 1;
    plan.lastActionAllIn = false;
}

// A null tweak keeps each player's default plan; the blinds are always 5 and 10.
PreflopTreeContext MakeContext(std::array<float, kPlayerCount> stacks, float ante, PlanTweak tweak = QuietPlan)
{
    PreflopTreeContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = stacks[size_t(p)];
        context.betSizings[p] = BetSizing::Default(p + 1);
        if (tweak)
            tweak(context.betSizings[p]);
    }
    context.ante = ante;
    context.smallBlind = 5.0f;
    context.bigBlind = 10.0f;
    return context;
}

struct Built {
    std::unique_ptr<GameNode> owner;
    PreflopTree tree;
};

Built Build(const PreflopTreeContext& context)
{
    // Static, so the full-size range arrays do not sit on the stack; every hand weight is refilled
    // to 1.0 on each call.
    static float ranges[kPlayerCount][kComboCount];
    std::fill(&ranges[0][0], &ranges[0][0] + kPlayerCount * kComboCount, 1.0f);
    const PreflopTree tree = PreflopTreeGenerator(context).BuildTree(ranges);
    // The tree value is copied into the result while the unique_ptr takes its root, so the whole
    // tree is freed with the Built value.
    return {std::unique_ptr<GameNode>(tree.root), tree};
}

// The actions from the preflop root down to n, joined by " / ".
std::string Line(const GameNode* n)
{
    QStringList names;
    // Stops at the preflop root, whose parent ends the range chain, so neither the root nor the
    // chain is part of the line.
    for (; n->parent && n->parent->name != QLatin1String("Player3 Preflop Play"); n = n->parent)
        names.prepend(n->name);
    return names.join(QStringLiteral(" / ")).toStdString();
}

std::map<int, std::map<int, int>> CountByStreetAndType(GameNode* root)
{
    std::map<int, std::map<int, int>> counts;
    // Counts are keyed first by street, then by node type.
    ForEachNode(root, [&counts](GameNode* n) { ++counts[n->street][n->type]; });
    return counts;
}

int NodesOnStreet(GameNode* root, int street)
{
    int count = 0;
    ForEachNode(root, [&](GameNode* n) { count += n->street == street; });
    return count;
}

// What must hold for every node of a generated tree with stacks that cover the forced bets;
// empty when it does.
QString Violation(const PreflopTreeContext& context, const GameNode* n, int depth)
{
    // A depth bound that stops the walk on a tree that would never end.
    if (depth > 60)
        return QStringLiteral("deeper than any line of bets can go");
    float sum = context.startPot;
    int in = 0;
    for (int p = 0; p < kPlayerCount; ++p) {
        // A commitment that is NaN, infinite, or more than the stack plus what the player had
        // already put in breaks the rule.
        if (!std::isfinite(n->Bets[p]) || n->Bets[p] > context.playerStacks[p] + context.playerBets[p])
            return QStringLiteral("Player%1 commits more than he has").arg(p + 1);
        // Commitments only grow along a line; only parents whose street is preflop or later are
        // compared.
        if (n->parent && n->parent->street >= kPreflop && n->Bets[p] < n->parent->Bets[p])
            return QStringLiteral("a commitment went down");
        sum += n->Bets[p];
        in += n->folded[p] == 0;
    }
    // The pot must equal the start pot plus the three commitments, to within 0.001.
    if (std::fabs(n->pot - sum) > 1e-3f)
        return QStringLiteral("pot is not the start pot plus the commitments");
    // Written negated so that a NaN Bet fails too.
    if (!(n->Bet >= 0.0f))
        return QStringLiteral("negative action");
    // A node named as a bet or raise must leave its actor committing more than anyone had at the
    // parent; over commitments of 10, 10 and 10 the bet must reach above 10.
    if ((n->name.contains(QLatin1String(" Bet ")) || n->name.contains(QLatin1String(" Raise to ")))
        && !(n->Bets[n->actor] > std::max({n->parent->Bets[0], n->parent->Bets[1], n->parent->Bets[2]})))
        return QStringLiteral("a raise that does not go beyond the largest commitment");
    switch (n->type) {
    case kDecision:
        // A decision needs at least one action below it.
        return n->children.empty() ? QStringLiteral("decision without actions") : QString();
    case kEndOfStreet:
        // An end of street has a single child, on the next street.
        if (n->children.size() != 1 || n->children.front()->street != n->street + 1)
            return QStringLiteral("end of street without the next street below");
        return QString();
    case kFoldTerminal:
        // A fold terminal leaves exactly one player in and has no children.
        return in == 1 && n->children.empty() ? QString() : QStringLiteral("fold terminal with more players");
    case kShowdown:
        // Showdowns happen only on the river, with two or more players in, and end the line.
        return n->street == kRiver && in >= 2 && n->children.empty() ? QString() : QStringLiteral("bad showdown");
    }
    // Reached only by a type outside the four handled above.
    return QStringLiteral("unknown node type");
}

QString FirstViolation(const PreflopTreeContext& context, GameNode* n, int depth = 0)
{
    // Checks the node before its children, so the first broken rule found is the highest on its
    // line.
    QString found = Violation(context, n, depth);
    if (!found.isEmpty())
        return QString::fromStdString(Line(n)) + QStringLiteral(": ") + found;
    for (GameNode* child : n->children)
        if (!(found = FirstViolation(context, child, depth + 1)).isEmpty())
            return found;
    return QString();
}

// One preflop line that reaches the flop. In names and commitments, "A" is the ante, "S"
// the small blind's level, "L" the big blind's (the limp) and "X" the all-in at 100.
struct FlopLine {
    const char* line;
    const char* bets;
    const char* folded;
};

// Player2 is the small blind and Player3 the big blind: in the line where Player2 folds and
// Player3 checks, the bets "LSL" leave Player2 at his small-blind level of ante + 5.
const FlopLine kHundredEachLines[] = {
    {"Player1 Call L / Player2 Call L / Player3 Check", "LLL", "---"},
    {"Player1 Call L / Player2 Call L / Player3 Bet X / Player1 Call X / Player2 Call X", "XXX", "---"},
    {"Player1 Call L / Player2 Call L / Player3 Bet X / Player1 Call X / Player2 Fold", "XLX", "-F-"},
    {"Player1 Call L / Player2 Call L / Player3 Bet X / Player1 Fold / Player2 Call X", "LXX", "F--"},
    {"Player1 Call L / Player2 Fold / Player3 Check", "LSL", "-F-"},
    {"Player1 Call L / Player2 Fold / Player3 Bet X / Player1 Call X", "XSX", "-F-"},
    {"Player1 Call L / Player2 Bet X / Player3 Call X / Player1 Call X", "XXX", "---"},
    {"Player1 Call L / Player2 Bet X / Player3 Call X / Player1 Fold", "LXX", "F--"},
    {"Player1 Call L / Player2 Bet X / Player3 Fold / Player1 Call X", "XXL", "--F"},
    {"Player1 Fold / Player2 Call L / Player3 Check", "ALL", "F--"},
    {"Player1 Fold / Player2 Call L / Player3 Bet X / Player2 Call X", "AXX", "F--"},
    {"Player1 Fold / Player2 Bet X / Player3 Call X", "AXX", "F--"},
    {"Player1 Bet X / Player2 Call X / Player3 Call X", "XXX", "---"},
    {"Player1 Bet X / Player2 Call X / Player3 Fold", "XXL", "--F"},
    {"Player1 Bet X / Player2 Fold / Player3 Call X", "XSX", "-F-"},
};

} // namespace

TEST_F(PreflopTreeGeneratorTest, RangeChainCarriesTheStartingRangesAboveThePreflopRoot)
{
    // The static chars only supply distinct addresses; the test compares the button pointers and
    // never uses them as buttons.
    static char buttons[kPlayerCount];
    PreflopTreeContext context = MakeContext({100, 100, 100}, 0);
    for (int p = 0; p < kPlayerCount; ++p)
        context.rangeButtons[p] = reinterpret_cast<QAbstractButton*>(&buttons[p]);
    float ranges[kPlayerCount][kComboCount];
    for (int p = 0; p < kPlayerCount; ++p)
        std::fill(std::begin(ranges[p]), std::end(ranges[p]), 0.25f * float(p + 1));
    const PreflopTree tree = PreflopTreeGenerator(context).BuildTree(ranges);
    const std::unique_ptr<GameNode> owner(tree.root);

    struct Row {
        std::initializer_list<const char*> path;
        const char* name;
        int type;
        int curPlayer;
        int actor;
        float strategy;   // -1: none stored
        int rangeOf;      // -1: no range node
    };
    // Each player's Play node stores his range and his Fold node the rest: Player1's Play holds
    // 0.25 and his Fold 1 - 0.25 = 0.75, checked at hand 17.
    const Row rows[] = {
        {{}, "Preflop", kDecision, 0, 2, -1, -1},
        {{"Player1 Preflop Play"}, "Player1 Preflop Play", kDecision, 1, 0, 0.25f, 0},
        {{"Player1 Preflop Fold"}, "Player1 Preflop Fold", kFoldTerminal, 1, 0, 0.75f, -1},
        {{"Player1 Preflop Play", "Player2 Preflop Play"}, "Player2 Preflop Play", kEndOfStreet, 2, 1, 0.5f, 1},
        {{"Player1 Preflop Play", "Player2 Preflop Fold"}, "Player2 Preflop Fold", kFoldTerminal, 2, 1, 0.5f, -1},
        {{"Player1 Preflop Play", "Player2 Preflop Play", "Player3 Preflop Play"}, "Player3 Preflop Play",
         kEndOfStreet, 0, 2, 0.75f, 2},
        {{"Player1 Preflop Play", "Player2 Preflop Play", "Player3 Preflop Fold"}, "Player3 Preflop Fold",
         kFoldTerminal, 0, 2, 0.25f, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameNode* n = Follow(tree.root, row.path);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->name.toStdString(), row.name);
        EXPECT_EQ(n->type, row.type);
        EXPECT_EQ(n->curPlayer, row.curPlayer);
        EXPECT_EQ(n->actor, row.actor);
        EXPECT_EQ(n->street, kPreflop);
        // The chain puts no chips in.
        EXPECT_EQ(n->Bets[0] + n->Bets[1] + n->Bets[2], 0.0f);
        if (row.strategy < 0) {
            EXPECT_TRUE(n->strategies.empty());
        } else {
            ASSERT_EQ(n->strategies.count(0), 1u);
            EXPECT_FLOAT_EQ(n->strategies.at(0).strategy[17], row.strategy);
            EXPECT_TRUE(n->strategies.at(0).locked);
        }
        if (row.rangeOf >= 0) {
            EXPECT_EQ(tree.rangeNodes[row.rangeOf], n);
            EXPECT_EQ(n->rangeButton, context.rangeButtons[row.rangeOf]);
        } else {
            EXPECT_EQ(n->rangeButton, nullptr);
        }
    }
    // The preflop root hangs as the only child of Player3 Preflop Play and links back to it.
    GameNode* end = tree.rangeNodes[2];
    ASSERT_EQ(end->children.size(), 1u);
    EXPECT_EQ(end->children.front(), tree.preflopRoot);
    EXPECT_EQ(tree.preflopRoot->parent, end);
    EXPECT_EQ(tree.preflopRoot->actor, 0);   // the chain's last node has Player1 to act
}

// Blinds 5/10 and 100 each: three actions at the root, Player3's option after calls, and the
// fifteen lines to the flop with their commitments, with and without an ante.
TEST_F(PreflopTreeGeneratorTest, HundredEachGivesTheHandWorkedLinesAndCounts)
{
    // Each ante changes the names and commitments of every line, while the shape of the tree and
    // its counts stay the same.
    for (float ante : {0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(ante);
        const PreflopTreeContext context = MakeContext({100, 100, 100}, ante);
        const Built built = Build(context);
        GameNode* root = built.tree.preflopRoot;
        // Commitment levels by letter: with ante 2.5, L is 12.5 and S is 7.5, while X stays at the
        // full stack of 100.
        const std::map<char, float> level = {{'A', ante}, {'S', ante + 5}, {'L', ante + 10}, {'X', 100}};
        auto text = [&level](const char* pattern) {
            QString s = QString::fromLatin1(pattern);
            // Only L and X appear in action names: with ante 1, "Player1 Call L" becomes "Player1
            // Call 11.00".
            for (char c : {'L', 'X'})
                s.replace(QStringLiteral(" ") + QLatin1Char(c), QStringLiteral(" ") + QString::number(level.at(c), 'f', 2));
            return s.toStdString();
        };

        EXPECT_EQ(root->name.toStdString(), "Preflop");
        EXPECT_EQ(root->curPlayer, 0);
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{text("Player1 Call L"), "Player1 Fold", "Player1 Bet 100.00"}));
        // Bet is the chips the action adds: the call adds 10 whatever the ante, and the all-in
        // adds 100 - ante on top of the ante already in.
        EXPECT_FLOAT_EQ(root->children[0]->Bet, 10.0f);
        EXPECT_FLOAT_EQ(root->children[2]->Bet, 100.0f - ante);
        GameNode* option = Follow(root, {text("Player1 Call L").c_str(), text("Player2 Call L").c_str()});
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(ChildNames(option), (std::vector<std::string>{"Player3 Check", "Player3 Bet 100.00"}));
        GameNode* closed = option->children.front();
        EXPECT_EQ(closed->type, kEndOfStreet);
        EXPECT_EQ(closed->children.front()->name.toStdString(), "Flop");
        // After the flop, Player2 at index 1 acts first.
        EXPECT_EQ(closed->children.front()->curPlayer, 1);

        const auto counts = CountByStreetAndType(root);
        // 18 decisions, 15 ends of preflop (one per line in kHundredEachLines) and 7 folds that
        // end the hand.
        EXPECT_EQ(counts.at(kPreflop).at(kDecision), 18);
        EXPECT_EQ(counts.at(kPreflop).at(kEndOfStreet), 15);
        EXPECT_EQ(counts.at(kPreflop).at(kFoldTerminal), 7);
        // Four lines go on three-way (four nodes a street), eleven heads-up (three).
        for (int street : {kFlop, kTurn, kRiver})
            EXPECT_EQ(NodesOnStreet(root, street), 4 * 4 + 11 * 3) << street;
        // One showdown closes each of the 15 lines, since the quiet plans check every later street
        // through.
        EXPECT_EQ(counts.at(kRiver).at(kShowdown), 15);

        std::map<std::string, const GameNode*> branches;
        // Branches are keyed by their action path, so each expected line is found by name.
        for (GameNode* branch : FlopBranches(root))
            branches[Line(branch)] = branch;
        ASSERT_EQ(branches.size(), std::size(kHundredEachLines));
        for (const FlopLine& expected : kHundredEachLines) {
            SCOPED_TRACE(expected.line);
            const auto found = branches.find(text(expected.line));
            ASSERT_NE(found, branches.end());
            const GameNode* branch = found->second;
            for (int p = 0; p < kPlayerCount; ++p) {
                EXPECT_FLOAT_EQ(branch->Bets[p], level.at(expected.bets[p])) << p;
                EXPECT_EQ(branch->folded[p] != 0, expected.folded[p] == 'F') << p;
            }
            const GameNode* flop = branch->children.front();
            // Player2 opens the flop, or Player3 when Player2 has folded.
            EXPECT_EQ(flop->curPlayer, expected.folded[1] == 'F' ? 2 : 1);
            // The flop pot is the three commitments; for "LLL" with ante 1 that is 33.
            EXPECT_FLOAT_EQ(flop->pot, branch->Bets[0] + branch->Bets[1] + branch->Bets[2]);
        }
        EXPECT_EQ(FirstViolation(context, root).toStdString(), "");
    }
}

TEST_F(PreflopTreeGeneratorTest, AllInRaiseIsCappedAndDroppedWhenItIsTheCall)
{
    struct Case {
        const char* label;
        std::array<float, kPlayerCount> stacks;
        std::vector<std::string> rootActions;
    };
    // A 10-chip stack is all in by calling the big blind, so no bet is added. With stacks 300, 100
    // and 150 the all-in is cut to 150, the most an opponent can match. A 7-chip stack can only
    // call for 7.
    const Case cases[] = {
        {"the call puts Player1 all in", {10, 100, 100}, {"Player1 Call 10.00", "Player1 Fold"}},
        {"capped at the largest stack facing him", {300, 100, 150},
         {"Player1 Call 10.00", "Player1 Fold", "Player1 Bet 150.00"}},
        {"short of the big blind", {7, 100, 100}, {"Player1 Call 7.00", "Player1 Fold"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PreflopTreeContext context = MakeContext(c.stacks, 0);
        const Built built = Build(context);
        EXPECT_EQ(ChildNames(built.tree.preflopRoot), c.rootActions);
        EXPECT_EQ(FirstViolation(context, built.tree.preflopRoot).toStdString(), "");
    }
}

// Player1 and Player2 with 5 chips, Player3 with 100: after Player1's limp all in and the
// small blind's check, Player3's all-in is capped at 5, below his own big blind. That is no
// raise; before, it was an action of -5 chips.
TEST_F(PreflopTreeGeneratorTest, RaiseThatAddsNoChipsMakesNoAction)
{
    const PreflopTreeContext context = MakeContext({5, 5, 100}, 0);
    const Built built = Build(context);
    GameNode* option = Follow(built.tree.preflopRoot, {"Player1 Call 5.00", "Player2 Check"});
    ASSERT_NE(option, nullptr);
    // The option holds the check alone; no action that moves chips backwards is made.
    EXPECT_EQ(ChildNames(option), std::vector<std::string>{"Player3 Check"});
    EXPECT_EQ(FirstViolation(context, built.tree.preflopRoot).toStdString(), "");
}

// Player3 folded while holding the largest commitment and both players left are all in for
// less: nobody can act, so the street ends instead of passing the turn round for ever.
TEST_F(PreflopTreeGeneratorTest, StreetEndsWhenNoPlayerLeftCanAct)
{
    const PreflopTreeContext context = MakeContext({40, 60, 200}, 0);
    auto stub = std::make_unique<GameNode>();
    const float bets[kPlayerCount] = {40, 60, 100};
    // Calls the generator directly at the flop with commitments of 40, 60 and 100 and Player3
    // folded, below a stub parent that the new node is attached to.
    GameNode* n = PreflopTreeGenerator(context).GenTree3(QStringLiteral("Player2 Call 60.00"), kFlop, bets, 20, 0, 0,
                                                         1, stub.get(), 0, {0, 1});
    stub->children.push_back(n);
    EXPECT_EQ(n->type, kEndOfStreet);
    EXPECT_EQ(n->folded[2], 1);
    const auto counts = CountByStreetAndType(n);
    EXPECT_EQ(counts.at(kRiver).at(kShowdown), 1);
    EXPECT_EQ(CountNodes(n), 1 + 3 + 3);   // the closing node, then a checked turn and river
}

// The flop of a short stack's all-in that two players called: Player3 is all in for 50,
// Player1 and Player2 play on for a side pot with 150 behind each.
TEST_F(PreflopTreeGeneratorTest, ShortStackAllInLeavesASidePotForTheOthers)
{
    for (bool deleteDonkBet : {false, true}) {
        SCOPED_TRACE(deleteDonkBet);
        PreflopTreeContext context = MakeContext({200, 200, 50}, 0, [](BetSizing& plan) {
            QuietPlan(plan);
            // A flop bet of the whole pot is the first size of every plan.
            plan.sizes[kFlop][0][0] = 1.0f;
        });
        // Only Player2's plan decides whether he may lead into the flop.
        context.betSizings[1].deleteDonkBet = deleteDonkBet;
        const Built built = Build(context);
        // Player3 is all in for 50 and both others call: 150 in the pot and 150 behind for each of
        // Player1 and Player2.
        GameNode* branch = Follow(built.tree.preflopRoot, {"Player1 Call 10.00", "Player2 Call 10.00",
                                                           "Player3 Bet 50.00", "Player1 Call 50.00",
                                                           "Player2 Call 50.00"});
        ASSERT_NE(branch, nullptr);
        ASSERT_EQ(branch->type, kEndOfStreet);
        GameNode* flop = branch->children.front();
        EXPECT_EQ(flop->curPlayer, 1);
        // Player2 called into the flop and opens it: a lead is a donk bet.
        const std::vector<std::string> leads = deleteDonkBet
            ? std::vector<std::string>{"Player2 Check"}
            : std::vector<std::string>{"Player2 Check", "Player2 Bet 150.00"};
        EXPECT_EQ(ChildNames(flop), leads);
        // The all-in player only checks; Player1 bets the pot of 150, which is all his chips.
        GameNode* checked = Follow(flop, {"Player2 Check", "Player3 Check"});
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(ChildNames(Follow(flop, {"Player2 Check"})), std::vector<std::string>{"Player3 Check"});
        EXPECT_EQ(ChildNames(checked), (std::vector<std::string>{"Player1 Check", "Player1 Bet 150.00"}));
        // Player3 cannot call the bet; Player2 decides.
        GameNode* bet = Follow(checked, {"Player1 Bet 150.00"});
        // Player3 cannot call, so the turn passes to Player2.
        EXPECT_EQ(bet->curPlayer, 1);
        EXPECT_EQ(ChildNames(bet), (std::vector<std::string>{"Player2 Call 150.00", "Player2 Fold"}));
        GameNode* called = Follow(bet, {"Player2 Call 150.00"});
        EXPECT_EQ(called->type, kEndOfStreet);
        EXPECT_EQ(std::vector<float>(std::begin(called->Bets), std::end(called->Bets)),
                  (std::vector<float>{200, 200, 50}));
        // 200 + 200 + 50 = 450.
        EXPECT_FLOAT_EQ(called->pot, 450.0f);
        EXPECT_EQ(FirstViolation(context, built.tree.preflopRoot).toStdString(), "");
    }
}

// The flop of a limped pot (30 in, 90 behind each) as the plans shape it.
TEST_F(PreflopTreeGeneratorTest, PlansShapeTheFlopBelowAPreflopLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* label;
        std::array<float, 4> sizes;
        int maxBets;
        bool lastAllIn;
        bool firstAllIn;
        bool round;
        float step;
        std::vector<std::string> bets;
    };
    // With 30 in the pot, a pot bet is 30 and a half-pot bet 15. Rounding with step 1 gives 16,
    // while a step of 0 or NaN leaves 15. With maxBets 1 and the last-action all-in, the only bet
    // becomes 90, and maxBets 0 gives the same.
    const Case cases[] = {
        {"pot-size plan", {1.0f}, 4, true, false, false, 1, {"Bet 30.00"}},
        {"half pot rounded up a step", {0.5f}, 4, true, false, true, 1, {"Bet 16.00"}},
        {"with the first-action all-in", {0.5f}, 4, true, true, true, 1, {"Bet 16.00", "Bet 90.00"}},
        {"one bet, the last-action all-in", {0.5f}, 1, true, false, false, 1, {"Bet 90.00"}},
        {"one bet without the all-in", {0.5f}, 1, false, false, false, 1, {"Bet 15.00"}},
        {"round step 0", {0.5f}, 4, true, false, true, 0, {"Bet 15.00"}},
        {"round step not a number", {0.5f}, 4, true, false, true, nan, {"Bet 15.00"}},
        {"maxBets stored as 0", {0.5f}, 0, true, false, false, 1, {"Bet 90.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PreflopTreeContext context = MakeContext({100, 100, 100}, 0);
        BetSizing& plan = context.betSizings[1];
        // The elements of sizes not given in a case are 0, so only the plan's first flop size is
        // nonzero.
        std::copy(c.sizes.begin(), c.sizes.end(), plan.sizes[kFlop][0]);
        plan.maxBets = c.maxBets;
        plan.lastActionAllIn = c.lastAllIn;
        plan.firstActionAllIn = c.firstAllIn;
        plan.roundToNearest = c.round;
        plan.roundStep = c.step;
        const Built built = Build(context);
        // The limped line: 10 from each player, 30 in the pot, and Player2 opens the flop.
        GameNode* branch = Follow(built.tree.preflopRoot, {"Player1 Call 10.00", "Player2 Call 10.00", "Player3 Check"});
        ASSERT_NE(branch, nullptr);
        std::vector<std::string> expected = {"Player2 Check"};
        for (const std::string& bet : c.bets)
            expected.push_back("Player2 " + bet);
        EXPECT_EQ(ChildNames(branch->children.front()), expected);
        EXPECT_EQ(FirstViolation(context, built.tree.preflopRoot).toStdString(), "");
    }
}

// Stacks from 1 to 200 big blinds, with and without an ante, equal and unequal: every tree
// ends, and holds together. Stacks that cannot post their forced bets are refused.
TEST_F(PreflopTreeGeneratorTest, StacksFromOneToTwoHundredBigBlindsGiveSaneTrees)
{
    // Half-pot bets on every street, a first-action all-in and rounding to steps of 5 give larger
    // trees to check.
    const PlanTweak plan = [](BetSizing& p) {
        QuietPlan(p);
        for (int street = 0; street < kStreetCount; ++street)
            p.sizes[street][0][0] = 0.5f;
        p.firstActionAllIn = true;
        p.roundToNearest = true;
        p.roundStep = 5.0f;
    };
    int built = 0;
    int refused = 0;
    for (float bigBlinds : {1.0f, 1.5f, 2.0f, 3.0f, 5.0f, 10.0f, 25.0f, 50.0f, 100.0f, 200.0f}) {
        // Stacks are in chips, 10 per big blind.
        const float s = 10.0f * bigBlinds;
        // All equal; unequal; only Player2 at s between deep stacks; Player1 at half of s.
        const std::array<float, kPlayerCount> shapes[] = {{s, s, s}, {s, 2 * s, s / 2}, {2000, s, 1000},
                                                          {s / 2, 1000, s}};
        for (const auto& stacks : shapes) {
            for (float ante : {0.0f, 1.0f}) {
                SCOPED_TRACE(QStringLiteral("stacks %1 %2 %3, ante %4")
                                 .arg(stacks[0]).arg(stacks[1]).arg(stacks[2]).arg(ante).toStdString());
                const PreflopTreeContext context = MakeContext(stacks, ante, plan);
                const auto forced = ForcedBets(context);
                const bool covered = stacks[0] >= forced[0] && stacks[1] >= forced[1] && stacks[2] >= forced[2];
                // ForcedBetsProblem is empty exactly when every stack covers its forced bets.
                EXPECT_EQ(ForcedBetsProblem(context).isEmpty(), covered);
                if (!covered) {
                    ++refused;
                    continue;
                }
                ++built;
                const Built tree = Build(context);
                EXPECT_EQ(FirstViolation(context, tree.tree.preflopRoot).toStdString(), "");
                // Each built tree reaches a flop on some line.
                EXPECT_FALSE(FlopBranches(tree.tree.preflopRoot).empty());
            }
        }
    }
    // 10 depths by 4 shapes by 2 antes make 80 contexts; more than 60 must build and some must be
    // refused.
    EXPECT_GT(built, 60);
    EXPECT_GT(refused, 0);
}

// Forced bets larger than a stack are refused by the set-up, but a tree grown from them
// still ends and never has a player put in a negative amount.
TEST_F(PreflopTreeGeneratorTest, StacksBelowTheForcedBetsStillGiveAFiniteTree)
{
    // Each shape leaves at least one stack short of its post with an ante of 1; no Violation check
    // is made here, only that the tree ends and no action is negative.
    for (const auto& stacks : {std::array<float, kPlayerCount>{100, 3, 7}, {2, 4, 100}, {1, 1, 1}}) {
        const PreflopTreeContext context = MakeContext(stacks, 1.0f);
        const Built built = Build(context);
        ForEachNode(built.tree.preflopRoot, [](GameNode* n) { EXPECT_GE(n->Bet, 0.0f) << n->name.toStdString(); });
    }
}

TEST_F(PreflopTreeGeneratorTest, ForcedBetsProblemNamesThePlayerWhoseStackFallsShort)
{
    struct Case {
        std::array<float, kPlayerCount> stacks;
        float ante;
        const char* message;
    };
    // Forced bets are the ante for Player1, ante + 5 for Player2 and ante + 10 for Player3, so
    // with ante 1 Player2's 5.50 falls short of 6.00.
    const Case cases[] = {
        {{100, 100, 100}, 0, ""},
        {{0.5f, 5, 10}, 0, ""},   // every stack covers its post exactly or more
        {{100, 100, 5}, 0, "The stack of Player3 (5.00) does not cover the forced bets (10.00)"},
        {{100, 5.5f, 100}, 1, "The stack of Player2 (5.50) does not cover the forced bets (6.00)"},
        {{0.5f, 100, 100}, 1, "The stack of Player1 (0.50) does not cover the forced bets (1.00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForcedBetsProblem(MakeContext(c.stacks, c.ante)).toStdString(), c.message);
}

// A three-way branch carries what all three players put in: its pot counts Player3's chips
// (dead or live) and the shift moves his commitments with the others'.
TEST_F(PreflopTreeGeneratorTest, ParentStrategyIsTheRangeTimesTheActorsChoicesAbove)
{
    const PreflopTreeContext context = MakeContext({100, 100, 100}, 0);
    float ranges[kPlayerCount][kComboCount];
    for (int p = 0; p < kPlayerCount; ++p)
        for (int hand = 0; hand < kComboCount; ++hand)
            ranges[p][hand] = hand % 2 ? 0.5f : float(p + 1) / 4.0f;
    const PreflopTree tree = PreflopTreeGenerator(context).BuildTree(ranges);
    const std::unique_ptr<GameNode> owner(tree.root);
    GameNode* root = tree.preflopRoot;

    // Player1 limps with 0.4 of each hand, then Player2 completes with 0.8 of each.
    GameNode* limp = Follow(root, {"Player1 Call 10.00"});
    GameNode* complete = Follow(limp, {"Player2 Call 10.00"});
    float limpShare[kComboCount];
    float completeShare[kComboCount];
    std::fill(std::begin(limpShare), std::end(limpShare), 0.4f);
    std::fill(std::begin(completeShare), std::end(completeShare), 0.8f);
    // Each share is stored on its node as the strategy entry under key 0.
    limp->strategies.emplace(0, GenStrategy(limpShare, 0));
    complete->strategies.emplace(0, GenStrategy(completeShare, 0));

    struct Case {
        const char* label;
        GameNode* node;
        int player;
        float even;   // hands 0, 2, ...
        float odd;    // hands 1, 3, ...
    };
    // Reach multiplies a player's range by his stored choices on the path above the node, but not
    // at the node itself. Player1 after the limp has 0.25 * 0.4 = 0.1 on even hands, and Player3
    // on the flop keeps his plain range.
    const Case cases[] = {
        {"Player1 at the root: his range", root, 0, 0.25f, 0.5f},
        {"Player3 at the root", root, 2, 0.75f, 0.5f},
        {"Player1 after his limp", complete, 0, 0.25f * 0.4f, 0.5f * 0.4f},
        {"the limp's own share is not used at the limp", limp, 0, 0.25f, 0.5f},
        {"Player2 after his call", complete->children.front(), 1, 0.5f * 0.8f, 0.5f * 0.8f},
        {"Player1 on the flop after the check", Follow(complete, {"Player3 Check", "Flop"}), 0, 0.1f, 0.2f},
        {"Player3 on the flop", Follow(complete, {"Player3 Check", "Flop"}), 2, 0.75f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.node, nullptr);
        float reach[kComboCount];
        GetParentStrategy(c.node, c.player, reach);
        EXPECT_FLOAT_EQ(reach[0], c.even);
        EXPECT_FLOAT_EQ(reach[1], c.odd);
        // Hand 1324 is even and must match hand 0.
        EXPECT_FLOAT_EQ(reach[1324], c.even);
    }
}

// Members start in declaration order: the context, then the tree built from it, then the branch
// found in that tree; placing built above context would build from an unset context.
class BranchPlanTest : public PreflopTreeGeneratorTest {
protected:
    // The side-pot line: a raise before the flop, and chips behind for two players.
    PreflopTreeContext context = MakeContext({200, 200, 50}, 0, [](BetSizing& plan) {
        QuietPlan(plan);
        plan.sizes[kFlop][0][0] = 1.0f;
    });
    Built built = Build(context);
    GameNode* branch = Follow(built.tree.preflopRoot, {"Player1 Call 10.00", "Player2 Call 10.00",
                                                       "Player3 Bet 50.00", "Player1 Call 50.00",
                                                       "Player2 Call 50.00"});
};

TEST_F(BranchPlanTest, UnchangedPlansRegrowTheBranchAsApplyGrewIt)
{
    ASSERT_NE(branch, nullptr);
    const QString before = DumpTree(branch);
    // Setting Player2's unchanged plan regrows the branch to the same dump, with the new flop node
    // linked back to the branch.
    EXPECT_TRUE(SetBranchPlan(context, branch, 1, context.betSizings[1]));
    EXPECT_EQ(DumpTree(branch), before);
    EXPECT_EQ(branch->children.front()->parent, branch);
}

TEST_F(BranchPlanTest, EditedPlanChangesOnlyThatPlayersBranchPlan)
{
    ASSERT_NE(branch, nullptr);
    // BranchPlan gives the plan that applies to Player2 at this branch.
    BetSizing edited = BranchPlan(context, branch, 1);
    edited.name = QStringLiteral("Edited");
    edited.sizes[kFlop][0][0] = 0.5f;
    ASSERT_TRUE(SetBranchPlan(context, branch, 1, edited));

    ASSERT_NE(branch->branchBetSizings, nullptr);
    const std::vector<BetSizing>& plans = *branch->branchBetSizings;
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].name, context.betSizings[0].name);
    EXPECT_EQ(plans[1].name.toStdString(), "Edited");
    EXPECT_EQ(plans[2].name, context.betSizings[2].name);
    // The context plan is untouched; only the branch holds the edit.
    EXPECT_FLOAT_EQ(context.betSizings[1].sizes[kFlop][0][0], 1.0f);
    EXPECT_EQ(BranchPlan(context, branch, 1).name.toStdString(), "Edited");

    // Player2 leads for half the pot now; Player1 still bets the pot.
    GameNode* flop = branch->children.front();
    // Half of the 150 pot is a lead of 75.
    EXPECT_EQ(ChildNames(flop), (std::vector<std::string>{"Player2 Check", "Player2 Bet 75.00"}));
    EXPECT_EQ(ChildNames(Follow(flop, {"Player2 Check", "Player3 Check"})),
              (std::vector<std::string>{"Player1 Check", "Player1 Bet 150.00"}));

    // kAllPlayers gives the edited plan to all three players, so Player1 now bets 75 too.
    ASSERT_TRUE(SetBranchPlan(context, branch, kAllPlayers, edited));
    EXPECT_EQ(ChildNames(Follow(branch->children.front(), {"Player2 Check", "Player3 Check"})),
              (std::vector<std::string>{"Player1 Check", "Player1 Bet 75.00"}));
}

TEST_F(BranchPlanTest, BranchWithoutChildrenOrWithTwoPlansIsRegrownSafely)
{
    ASSERT_NE(branch, nullptr);
    const QString before = DumpTree(branch);
    // Deletes the grown flop subtree and clears the child link, so the branch has no children.
    DeleteTree(branch->children.front());
    branch->children.clear();
    // As a tree buffer leaves it: two plans for the branch.
    branch->branchBetSizings = std::make_unique<std::vector<BetSizing>>(2, context.betSizings[0]);
    // Setting one plan fills in the third from Player3's context plan and regrows the same
    // subtree.
    ASSERT_TRUE(SetBranchPlan(context, branch, 0, context.betSizings[0]));
    ASSERT_EQ(branch->branchBetSizings->size(), 3u);
    EXPECT_EQ((*branch->branchBetSizings)[2].name, context.betSizings[2].name);
    EXPECT_EQ(DumpTree(branch), before);

    GameNode* decision = branch->parent;
    const int children = int(decision->children.size());
    // A node that is not a flop branch is refused, and so is player index 3; neither call changes
    // the tree.
    EXPECT_FALSE(SetBranchPlan(context, decision, 0, context.betSizings[0]));
    EXPECT_FALSE(SetBranchPlan(context, branch, 3, context.betSizings[0]));
    EXPECT_EQ(int(decision->children.size()), children);
}
