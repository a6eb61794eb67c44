/*
 * Grows betting trees for one street onward from a TreeContext and checks them against the betting
 * rules. MakeContext turns a Situation (stacks, starting bets, folds, pot, out-of-position player
 * and street) into a context whose players start from the default bet plan, optionally changed by
 * a tweak. GrowStreet then builds the tree, whose first child is the street's first node.
 * NodeViolation checks one node and the step from its parent, and FirstViolation walks every node
 * and reports the first failure with that node's name. The other tests follow named action paths
 * to check bet amounts, raises, street closing, all-in players, donk bets, regrowing with
 * GenTree3, the bet cap and a stored text dump.
 */
#include "model/tree/TreeGenerator.h"

#include "model/tree/TreeContext.h"
#include "support/situations/GameTreeSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using PlanTweak = void (*)(BetSizing&);

// The defaults are three players with 100 each, no starting bets, nobody folded, a pot of 10,
// Player1 out of position and the flop; aggregate initialisers fill the fields in this order.
struct Situation {
    float stacks[kPlayerCount] = {100.0f, 100.0f, 100.0f};
    float bets[kPlayerCount] = {};
    std::array<bool, kPlayerCount> folded = {};
    float pot = 10.0f;
    int oop = 0;
    int street = kFlop;
};

TreeContext MakeContext(const Situation& s, PlanTweak tweak = nullptr)
{
    TreeContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = s.stacks[p];
        context.playerBets[p] = s.bets[p];
        // BetSizing::Default takes 1-based player numbers, hence p + 1; the tweak then changes
        // every player's plan in the same way.
        context.betSizings[p] = BetSizing::Default(p + 1);
        if (tweak)
            tweak(context.betSizings[p]);
    }
    context.startPot = s.pot;
    context.oopPlayer = s.oop;
    return context;
}

// Each caller reads the result's first child as the street's first node.
std::unique_ptr<GameNode> GrowStreet(const Situation& s, const TreeContext& context)
{
    return GrowStreet(context, s.street, s.folded);
}

QString Amount(float value)
{
    // Two decimals is the form the node names use, such as "Bet 10.00", so comparing amounts as
    // these strings also hides float noise below a cent.
    return QString::number(value, 'f', 2);
}

int PlayersIn(const GameNode* n)
{
    return int(std::count(std::begin(n->folded), std::end(n->folded), 0));
}

// Seats are tried from oopPlayer onward, wrapping. With oopPlayer 2 and Player3 folded the order
// is 2, then 0, so Player1 acts first. The result is -1 only when every player has folded.
int FirstToAct(const TreeContext& context, const GameNode* n)
{
    for (int i = 0; i < kPlayerCount; ++i) {
        const int player = (context.oopPlayer + i) % kPlayerCount;
        if (!n->folded[player])
            return player;
    }
    return -1;
}

// What must hold for a node and the step from its parent; empty when everything does.
QString NodeViolation(const TreeContext& context, const GameNode* n)
{
    if (n->street < kFlop || n->street > kRiver)
        return QStringLiteral("street out of range");
    // The pot must equal the start pot plus every player's commitment, within 1e-4 of that sum.
    // Bets include the starting bets, so a commitment may reach the stack plus the starting bet
    // but no more.
    float sum = context.startPot;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!std::isfinite(n->Bets[p]))
            return QStringLiteral("commitment not finite");
        if (n->Bets[p] > context.playerStacks[p] + context.playerBets[p])
            return QStringLiteral("player %1 commits more than his stack").arg(p + 1);
        sum += n->Bets[p];
    }
    if (std::fabs(n->pot - sum) > 1e-4f * sum)
        return QStringLiteral("pot is not the start pot plus the commitments");
    if (n->folded[n->curPlayer])
        return QStringLiteral("a folded player is to act");
    // A node must be a fold terminal exactly when one player is left; the check runs in both
    // directions.
    if ((n->type == kFoldTerminal) != (PlayersIn(n) == 1))
        return QStringLiteral("fold terminal and players left disagree");
    if (n->type == kShowdown && n->street != kRiver)
        return QStringLiteral("showdown before the river");
    // These fields are filled by later steps, so a freshly grown tree must leave them all at zero.
    if (n->reserved[0] != 0 || n->reserved[1] != 0 || n->reserved[2] != 0 || n->boardMask != 0
        || n->rangeButton || n->treeItem)
        return QStringLiteral("a field set by later steps is not 0");
    // An end of street must have one child that opens the next street. That child keeps the same
    // folds, gives the action to the first player still in, has a streetBet equal to the closing
    // player's commitment and has no Bet yet.
    if (n->type == kEndOfStreet) {
        if (n->children.size() != 1)
            return QStringLiteral("end of street without exactly one child");
        const GameNode* next = n->children.front();
        if (next->street != n->street + 1 || next->curPlayer != FirstToAct(context, next)
            || !std::equal(std::begin(n->folded), std::end(n->folded), std::begin(next->folded)))
            return QStringLiteral("next street does not start with the first player still in");
        if (next->streetBet != n->Bets[n->curPlayer] || next->Bet != 0)
            return QStringLiteral("next street does not start at the closing player's commitment");
    }
    // Showdowns and fold terminals must have no children; an end of street passes here with its
    // single child, already checked above.
    if (n->type != kDecision)
        return n->children.empty() || n->type == kEndOfStreet ? QString() : QStringLiteral("terminal with children");

    QStringList amounts;
    // Each child is one action by the node's curPlayer: only that player's commitment grows, by
    // exactly the child's Bet, and no folded player comes back.
    for (const GameNode* child : n->children) {
        const int p = n->curPlayer;
        if (child->parent != n || child->street != n->street || child->actor != p)
            return QStringLiteral("child %1 is not linked to its parent").arg(child->name);
        for (int q = 0; q < kPlayerCount; ++q) {
            const float added = child->Bets[q] - n->Bets[q];
            if ((q == p && std::fabs(added - child->Bet) > 1e-4f) || (q != p && added != 0.0f))
                return QStringLiteral("child %1 adds other chips than its Bet").arg(child->name);
            if (n->folded[q] && !child->folded[q])
                return QStringLiteral("child %1 brings a player back").arg(child->name);
        }
        const QString player = QStringLiteral("Player%1").arg(p + 1);
        // Named amounts count from the street commitment, so with 10 put in before the flop,
        // "Raise to 20.00" means 30 committed in all.
        const QString fromStreet = Amount(child->Bets[p] - child->streetBet);
        // A child that opens the next street carries only that street's name, and is accepted only
        // when no bets have been made yet and the first player still in is to act.
        const bool opensStreet = child->numBets == 0 && child->curPlayer == FirstToAct(context, child);
        const bool named = (opensStreet && child->name == QStringList({"Flop", "Turn", "River"})[child->street])
            || child->name == player + QStringLiteral(" Check")
            || child->name == player + QStringLiteral(" Fold")
            || child->name == player + QStringLiteral(" Call ") + fromStreet
            || child->name == player + QStringLiteral(" Bet ") + fromStreet
            || child->name == player + QStringLiteral(" Raise to ") + fromStreet;
        if (!named)
            return QStringLiteral("child %1 is misnamed").arg(child->name);
        // Fold children are left out of the duplicate check; every other child of the node must
        // differ in Bet to the cent.
        if (!child->name.endsWith(QStringLiteral(" Fold"))) {
            if (amounts.contains(Amount(child->Bet)))
                return QStringLiteral("two children of the same amount");
            amounts << Amount(child->Bet);
        }
    }
    return QString();
}

QString FirstViolation(const TreeContext& context, GameNode* root)
{
    QString found;
    // Once a violation is found the lambda stops checking, though ForEachNode still visits the
    // remaining nodes; the report is prefixed with the failing node's name.
    ForEachNode(root, [&](GameNode* n) {
        if (found.isEmpty() && !(found = NodeViolation(context, n)).isEmpty())
            found = n->name + QStringLiteral(": ") + found;
    });
    return found;
}

struct InvariantCase {
    const char* label;
    Situation situation;
    PlanTweak tweak;
};

// The situations follow Situation's field order: stacks, bets, folded, pot, oop, street. The
// tweaks include edge values such as a rounding step of 0 and maxBets stored as 9 or 0, and the
// tree must still grow from them without breaking an invariant.
const InvariantCase kInvariantCases[] = {
    {"equal stacks", {}, nullptr},
    {"unequal stacks", {{30, 100, 60}}, nullptr},
    {"Player2 folded, Player2 out of position", {{100, 100, 100}, {}, {false, true, false}, 10, 1}, nullptr},
    {"Player1 folded and out of position", {{100, 100, 100}, {}, {true, false, false}, 10, 0}, nullptr},
    {"Player3 out of position on the turn", {{100, 100, 100}, {}, {}, 10, 2, kTurn}, nullptr},
    {"starting bets", {{90, 95, 100}, {10, 5, 0}, {}, 10}, nullptr},
    {"river only", {{100, 100, 100}, {}, {}, 10, 0, kRiver}, nullptr},
    {"one short stack", {{5, 200, 200}}, nullptr},
    {"two short stacks", {{8, 20, 200}, {}, {}, 40}, nullptr},
    {"first-action all-in", {}, [](BetSizing& plan) { plan.firstActionAllIn = true; }},
    {"two bets, no last-action all-in", {},
     [](BetSizing& plan) {
         plan.maxBets = 2;
         plan.lastActionAllIn = false;
     }},
    {"five bets, no last-action all-in", {{400, 400, 400}},
     [](BetSizing& plan) {
         plan.maxBets = 5;
         plan.lastActionAllIn = false;
     }},
    {"rounding to 5", {},
     [](BetSizing& plan) {
         plan.roundToNearest = true;
         plan.roundStep = 5.0f;
     }},
    {"rounding with step 0", {},
     [](BetSizing& plan) {
         plan.roundToNearest = true;
         plan.roundStep = 0.0f;
     }},
    {"donk bets deleted", {}, [](BetSizing& plan) { plan.deleteDonkBet = true; }},
    {"several sizes on the turn", {{100, 100, 100}, {}, {}, 10, 0, kTurn},
     [](BetSizing& plan) {
         // On the turn, each level's four slots get a third of the pot, three quarters of it, the
         // all-in size and a negative entry; on the river each level gets half and twice the pot,
         // with two empty slots.
         for (auto& level : plan.sizes[kTurn])
             std::copy_n(std::array<float, 4>{0.33f, 0.75f, kAllInSize, -7.5f}.begin(), 4, level);
         for (auto& level : plan.sizes[kRiver])
             std::copy_n(std::array<float, 4>{0.5f, 2.0f, 0.0f, 0.0f}.begin(), 4, level);
         plan.allInThreshold = 60.0f;
         plan.firstActionAllIn = true;
     }},
    {"maxBets stored as 9", {}, [](BetSizing& plan) { plan.maxBets = 9; }},
    {"maxBets stored as 0", {}, [](BetSizing& plan) { plan.maxBets = 0; }},
};

std::vector<std::string> RootChildren(const TreeContext& context)
{
    const auto tree = GrowStreet(context, kFlop, {});
    return ChildNames(tree->children.front());
}

} // namespace

TEST(TreeGeneratorTest, EveryNodeOfGeneratedTreesKeepsTheInvariants)
{
    // Every situation must give a root named after its street and opened by the first player still
    // in, with no node breaking an invariant and at least one showdown somewhere below.
    for (const auto& c : kInvariantCases) {
        SCOPED_TRACE(c.label);
        const TreeContext context = MakeContext(c.situation, c.tweak);
        const auto tree = GrowStreet(c.situation, context);
        GameNode* root = tree->children.front();
        EXPECT_EQ(root->name.toStdString(), std::vector<std::string>({"Flop", "Turn", "River"})[c.situation.street]);
        EXPECT_EQ(root->curPlayer, FirstToAct(context, root));
        EXPECT_EQ(FirstViolation(context, root).toStdString(), "");
        int showdowns = 0;
        ForEachNode(root, [&showdowns](GameNode* n) { showdowns += n->type == kShowdown; });
        EXPECT_GT(showdowns, 0);
    }
}

TEST(TreeGeneratorTest, SizesBecomeAmountsByTheSizingRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* label;
        std::array<float, 3> stacks;
        std::array<float, 4> sizes;
        bool round;
        float step;
        bool firstAllIn;
        int maxBets;
        std::vector<std::string> bets;   // the root's children after the check
    };
    // Only Player1's first flop level changes, and with a pot of 20 a size of 0.5 is a bet of 10.
    // Rounding with step 5 turns 10 into 15 and 12.30 into 15. A size of 4.0 gives 80, which is
    // kept, while 4.05 gives 81, which becomes the all-in 100. kAllInSize against stacks of 50 and
    // 120 stops at 120. Sizes giving equal amounts leave one child, in first-seen order, and
    // maxBets of 1 or 0 leaves only the all-in.
    const Case cases[] = {
        {"no rounding", {100, 100, 100}, {0.5f}, false, 5, false, 4, {"Bet 10.00"}},
        {"an exact multiple moves up one step", {100, 100, 100}, {0.5f}, true, 5, false, 4, {"Bet 15.00"}},
        {"12.30 rounds up to 15.00", {100, 100, 100}, {-12.3f}, true, 5, false, 4, {"Bet 15.00"}},
        {"step 0 means no rounding", {100, 100, 100}, {0.5f}, true, 0, false, 4, {"Bet 10.00"}},
        {"a negative step means no rounding", {100, 100, 100}, {0.5f}, true, -5, false, 4, {"Bet 10.00"}},
        {"a step that is no number means no rounding", {100, 100, 100}, {0.5f}, true, nan, false, 4, {"Bet 10.00"}},
        {"at the all-in threshold the amount stays", {100, 100, 100}, {4.0f}, false, 1, false, 4, {"Bet 80.00"}},
        {"above the all-in threshold is all-in", {100, 100, 100}, {4.05f}, false, 1, false, 4, {"Bet 100.00"}},
        {"beyond the stack is all-in", {100, 100, 100}, {6.0f}, false, 1, false, 4, {"Bet 100.00"}},
        {"9999 is capped at the largest facing stack", {200, 50, 120}, {kAllInSize}, false, 1, false, 4,
         {"Bet 120.00"}},
        {"equal amounts give one child", {100, 100, 100}, {kAllInSize, 6.0f, 0.5f, 0.5f}, false, 1, false, 4,
         {"Bet 100.00", "Bet 10.00"}},
        {"empty slots are skipped", {100, 100, 100}, {0.0f, 0.5f}, false, 1, false, 4, {"Bet 10.00"}},
        {"first-action all-in after the sizes", {100, 100, 100}, {0.5f}, false, 1, true, 4,
         {"Bet 10.00", "Bet 100.00"}},
        {"first-action all-in equal to a size", {100, 100, 100}, {kAllInSize}, false, 1, true, 4, {"Bet 100.00"}},
        {"one bet per street is the last-action all-in", {100, 100, 100}, {0.5f}, false, 1, false, 1,
         {"Bet 100.00"}},
        {"maxBets stored as 0 counts as 1", {100, 100, 100}, {0.5f}, false, 1, false, 0, {"Bet 100.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Situation s;
        std::copy(c.stacks.begin(), c.stacks.end(), s.stacks);
        s.pot = 20.0f;
        TreeContext context = MakeContext(s);
        BetSizing& plan = context.betSizings[0];
        std::copy(c.sizes.begin(), c.sizes.end(), plan.sizes[kFlop][0]);
        plan.roundToNearest = c.round;
        plan.roundStep = c.step;
        plan.firstActionAllIn = c.firstAllIn;
        plan.maxBets = c.maxBets;
        // The check always comes first, followed by the bets in the plan's order.
        std::vector<std::string> expected = {"Player1 Check"};
        for (const std::string& bet : c.bets)
            expected.push_back("Player1 " + bet);
        EXPECT_EQ(RootChildren(context), expected);
    }
}

TEST(TreeGeneratorTest, RaisesAddTwiceTheCallAndCountFromTheStreetCommitment)
{
    // Every player has 10 in before the flop and the pot is 0, so sizes see a pot of 30 and
    // Player1's bet ends at 20 committed. Player2's raise is lifted to add 20, twice the 10 he
    // must call. Its name, "Raise to 20.00", counts from his street commitment of 10, not from the
    // 30 he has in all.
    Situation s;
    s.bets[0] = s.bets[1] = s.bets[2] = 10.0f;
    s.stacks[0] = s.stacks[1] = s.stacks[2] = 90.0f;
    s.pot = 0.0f;
    TreeContext context = MakeContext(s);
    context.betSizings[0].sizes[kFlop][0][0] = 1.0f / 3.0f;   // a third of 30: 10 more
    context.betSizings[1].sizes[kFlop][1][0] = 0.1f;          // 10% of 50, plus the call: less than 2 x 10
    const auto tree = GrowStreet(s, context);

    GameNode* bet = Follow(tree->children.front(), {"Player1 Bet 10.00"});
    ASSERT_NE(bet, nullptr);
    EXPECT_FLOAT_EQ(bet->Bets[0], 20.0f);
    GameNode* raise = Follow(bet, {"Player2 Raise to 20.00"});
    ASSERT_NE(raise, nullptr);
    EXPECT_FLOAT_EQ(raise->Bet, 20.0f);
    EXPECT_FLOAT_EQ(raise->Bets[1], 30.0f);
    GameNode* call = Follow(raise, {"Player3 Call 20.00"});
    ASSERT_NE(call, nullptr);
    EXPECT_FLOAT_EQ(call->Bet, 20.0f);   // the call amount, not the level called to
}

TEST(TreeGeneratorTest, StreetClosesAfterAsManyChecksAsPlayers)
{
    // Three checks close a three-way street, and two close it once Player2 has folded; on the
    // river the close is a showdown, on earlier streets an end of street.
    for (int street : {kFlop, kRiver}) {
        SCOPED_TRACE(street);
        Situation s;
        s.street = street;
        const TreeContext context = MakeContext(s);
        const auto threeWay = GrowStreet(s, context);
        GameNode* root = threeWay->children.front();
        EXPECT_EQ(Follow(root, {"Player1 Check", "Player2 Check"})->type, kDecision);
        EXPECT_EQ(Follow(root, {"Player1 Check", "Player2 Check", "Player3 Check"})->type,
                  street == kRiver ? kShowdown : kEndOfStreet);

        const auto headsUp = GrowStreet(context, street, {false, true, false});
        EXPECT_EQ(Follow(headsUp->children.front(), {"Player1 Check", "Player3 Check"})->type,
                  street == kRiver ? kShowdown : kEndOfStreet);
    }
}

TEST(TreeGeneratorTest, ShortAllInPlayerIsSkippedWhileOthersBetAndOnlyChecksLater)
{
    // Player1 has only 20 and goes all-in with the first-action bet. After Player2 raises to 70
    // and Player3 closes the action, curPlayer skips him to Player2. On the turn his only action
    // is a check, and Player2's bet of 30 is everything he has left (100 − 70).
    Situation s;
    s.stacks[0] = 20.0f;
    const TreeContext context = MakeContext(s, [](BetSizing& plan) { plan.firstActionAllIn = true; });
    const auto tree = GrowStreet(s, context);

    GameNode* raise = Follow(tree->children.front(), {"Player1 Bet 20.00", "Player2 Raise to 70.00"});
    ASSERT_NE(raise, nullptr);
    for (const char* closing : {"Player3 Call 70.00", "Player3 Fold"}) {
        SCOPED_TRACE(closing);
        GameNode* n = Follow(raise, {closing});
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->curPlayer, 1);
        EXPECT_EQ(n->actor, 2);
        EXPECT_EQ(n->type, kEndOfStreet);
    }
    GameNode* turn = Follow(raise, {"Player3 Call 70.00", "Turn"});
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->curPlayer, 0);
    EXPECT_EQ(ChildNames(turn), std::vector<std::string>{"Player1 Check"});
    GameNode* turnBet = Follow(turn, {"Player1 Check", "Player2 Bet 30.00"});   // all-in
    ASSERT_NE(turnBet, nullptr);
    EXPECT_EQ(Follow(turnBet, {"Player3 Call 30.00"})->curPlayer, 1);
}

TEST(TreeGeneratorTest, DeletedDonkBetLeavesOnlyTheAllInShortcuts)
{
    for (bool deleteDonkBet : {false, true}) {
        SCOPED_TRACE(deleteDonkBet);
        // Player1 checks, Player2 bets 10, Player3 folds and Player1 calls, so Player1 opens the
        // turn with 90 left and a pot of 30. With deleteDonkBet his sized lead of 30 goes, and
        // only the first-action all-in of 90 stays.
        Situation s;
        TreeContext context = MakeContext(s, [](BetSizing& plan) { plan.firstActionAllIn = true; });
        context.betSizings[0].deleteDonkBet = deleteDonkBet;
        const auto tree = GrowStreet(s, context);
        GameNode* called = Follow(tree->children.front(),
                                  {"Player1 Check", "Player2 Bet 10.00", "Player3 Fold", "Player1 Call 10.00"});
        ASSERT_NE(called, nullptr);
        ASSERT_EQ(called->type, kEndOfStreet);
        GameNode* turn = called->children.front();
        const std::vector<std::string> expected = deleteDonkBet
            ? std::vector<std::string>{"Player1 Check", "Player1 Bet 90.00"}
            : std::vector<std::string>{"Player1 Check", "Player1 Bet 30.00", "Player1 Bet 90.00"};
        EXPECT_EQ(ChildNames(turn), expected);

        // Player2 did not call into the turn, so his lead after a check is no donk bet.
        EXPECT_EQ(ChildNames(Follow(turn, {"Player1 Check"})),
                  (std::vector<std::string>{"Player2 Check", "Player2 Bet 30.00", "Player2 Bet 90.00"}));
    }
}

TEST(TreeGeneratorTest, RecreateRegrowsChildrenBelowTheExistingNode)
{
    Situation s;
    // Both firstActionAllIn and deleteDonkBet are set, so the regrown turn node must also rebuild
    // the all-in shortcuts those rules leave.
    TreeContext context = MakeContext(s, [](BetSizing& plan) {
        plan.firstActionAllIn = true;
        plan.deleteDonkBet = true;
    });
    const auto tree = GrowStreet(s, context);
    const TreeGenerator generator(context);
    struct Case {
        const char* label;
        std::initializer_list<const char*> path;
        int numChecks;
        std::vector<int> players;
    };
    // players lists the seats still to act, in acting order, starting with the node's curPlayer;
    // numChecks matches the checks already made on each path.
    const Case cases[] = {
        {"the street's first node", {}, 0, {0, 1, 2}},
        {"facing a bet", {"Player1 Check", "Player2 Bet 10.00"}, 1, {2, 0, 1}},
        {"a turn opened after a call (donk bets deleted)",
         {"Player1 Check", "Player2 Bet 10.00", "Player3 Fold", "Player1 Call 10.00", "Turn"}, 0, {0, 1}},
    };
    // For each node the children are deleted and the node is renamed, then GenTree3 regrows below
    // it from the node's own amounts. The result must be that same node with the new name
    // untouched, and once the old name is restored its dump must equal the one taken before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameNode* n = Follow(tree->children.front(), c.path);
        ASSERT_NE(n, nullptr);
        const QString before = DumpTree(n);
        const QString name = n->name;
        for (GameNode* child : n->children)
            delete child;
        n->children.clear();
        n->name = QStringLiteral("Edited");

        GameNode* result = generator.GenTree3(QStringLiteral("recreate"), n->street, n->Bets, n->Bet, n->streetBet,
                                              c.numChecks, n->numBets, n, 0, c.players);
        EXPECT_EQ(result, n);
        EXPECT_EQ(n->name.toStdString(), "Edited");
        n->name = name;
        EXPECT_EQ(DumpTree(n).toStdString(), before.toStdString());
    }
}

TEST(TreeGeneratorTest, FifthBetOffersOnlyTheLastActionAllIn)
{
    for (bool lastAllIn : {false, true}) {
        SCOPED_TRACE(lastAllIn);
        // This is heads-up with Player3 folded and stacks so deep that no size reaches all-in. A
        // bet of 10 and raises to 40, 130 and 400 make four bets, so with maxBets 5, Player1
        // facing the fourth may only call or fold, plus raise all-in when lastActionAllIn is set.
        Situation s;
        s.stacks[0] = s.stacks[1] = 100000.0f;
        s.folded = {false, false, true};
        const TreeContext context = MakeContext(s, [](BetSizing& plan) { plan.maxBets = 5; });
        // The copy sets lastActionAllIn for every player after MakeContext, so this flag is the
        // only thing that differs between the two runs.
        TreeContext tweaked = context;
        for (auto& plan : tweaked.betSizings)
            plan.lastActionAllIn = lastAllIn;
        const auto tree = GrowStreet(s, tweaked);
        GameNode* facingFourth = Follow(tree->children.front(), {"Player1 Bet 10.00", "Player2 Raise to 40.00",
                                                                 "Player1 Raise to 130.00", "Player2 Raise to 400.00"});
        ASSERT_NE(facingFourth, nullptr);
        ASSERT_EQ(facingFourth->numBets, 4);
        std::vector<std::string> expected = {"Player1 Call 400.00", "Player1 Fold"};
        if (lastAllIn)
            expected.push_back("Player1 Raise to 100000.00");
        EXPECT_EQ(ChildNames(facingFourth), expected);
    }
}

TEST(TreeGeneratorTest, SmallFlopTreeMatchesTheReviewedDump)
{
    // Heads-up with Player3 out and Player2 first; half-pot sizes rounded up to 2, an all-in
    // size capped at Player1's stack, the second bet always all-in, no bets after the flop.
    Situation s;
    s.stacks[0] = 12.0f;
    s.stacks[1] = 20.0f;
    s.stacks[2] = 25.0f;
    s.folded = {false, false, true};
    s.oop = 1;
    const TreeContext context = MakeContext(s, [](BetSizing& plan) {
        // The plan is first reset to a default-constructed BetSizing, so only the values set below
        // differ from it, not from BetSizing::Default.
        plan = BetSizing();
        plan.sizes[kFlop][0][0] = 0.5f;
        plan.sizes[kFlop][0][1] = kAllInSize;
        plan.sizes[kFlop][1][0] = 1.0f;
        plan.maxBets = 2;
        plan.roundToNearest = true;
        plan.roundStep = 2.0f;
    });
    const auto tree = GrowStreet(s, context);

    // TRELVIK_TEST_DATA_DIR comes from the build. The dump must match the file exactly, so any
    // change to names, child order or amounts in this tree shows up here.
    QFile golden(QStringLiteral(TRELVIK_TEST_DATA_DIR "/small_flop_tree.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(DumpTree(tree->children.front()).toStdString(), golden.readAll().toStdString());
}
