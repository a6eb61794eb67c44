/*
 * Tests the single-node editing functions against the tree that GrowStreet generates. Regrowing
 * any node's branch must reproduce its generated subtree. Each action rebuilt by hand with
 * NewCheckNode, NewFoldNode, NewCallNode or NewBetNode must dump the same as the generated one and
 * take the same place among its siblings. kSpots covers folded players, chips already in,
 * different first actors and short stacks, and ContextOf turns a spot into a TreeContext. Further
 * tests fix bet naming and rejection, the bet dialog's bounds, fold and check positions, and how
 * ToggleSiblingLocks flips each sibling.
 */
#include "model/tree/NodeEditing.h"

#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeContext.h"
#include "support/situations/GameTreeSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// One starting situation: stacks and chips already in per player, who folded before the street,
// the out-of-position player and the street the stub is grown on; omitted arrays value-initialise
// to zero or false.
struct Spot {
    const char* label;
    std::array<float, kPlayerCount> stacks;
    std::array<float, kPlayerCount> bets;
    std::array<bool, kPlayerCount> folded;
    int oop;
    int street;
};

// Three-way and two-way pots, a player folded before the street, chips already in, Player3 or
// Player2 first to act, short stacks whose all-ins end betting early.
const Spot kSpots[] = {
    {"three players", {100, 100, 100}, {}, {}, 0, kFlop},
    {"Player1 folded, out of position", {100, 100, 100}, {}, {true, false, false}, 0, kFlop},
    {"Player2 folded, Player2 out of position", {100, 100, 100}, {}, {false, true, false}, 1, kFlop},
    {"chips already in", {90, 95, 100}, {10, 5, 0}, {}, 0, kFlop},
    {"Player3 first on the turn", {100, 100, 100}, {}, {}, 2, kTurn},
    {"short stacks", {8, 20, 200}, {}, {}, 0, kRiver},
};

// Gives each player the default bet sizing for its number (counted from 1) and uses a fixed
// starting pot of 10.
TreeContext ContextOf(const Spot& spot)
{
    TreeContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = spot.stacks[size_t(p)];
        context.playerBets[p] = spot.bets[size_t(p)];
        context.betSizings[p] = BetSizing::Default(p + 1);
    }
    context.startPot = 10.0f;
    context.oopPlayer = spot.oop;
    return context;
}

// Collects the visited nodes into a list before any edits, so a test can change children while
// walking the list.
std::vector<GameNode*> AllNodes(GameNode* root)
{
    std::vector<GameNode*> nodes;
    ForEachNode(root, [&nodes](GameNode* n) { nodes.push_back(n); });
    return nodes;
}

// Takes n's children out for the duration, so that n can be regrown and put back as it was.
class TakenChildren {
public:
    // Moves the children out and clears the vector, so n has no children for RegrowBranch to see.
    explicit TakenChildren(GameNode* n) : n_(n), taken_(std::move(n->children)) { n->children.clear(); }
    // Deletes whatever was grown under n while the originals were out, then puts the originals
    // back, so the shared stub is unchanged for the next node.
    ~TakenChildren()
    {
        for (GameNode* child : n_->children)
            delete child;
        n_->children = std::move(taken_);
    }
    TakenChildren(const TakenChildren&) = delete;
    TakenChildren& operator=(const TakenChildren&) = delete;

private:
    GameNode* n_;
    std::vector<GameNode*> taken_;
};

// Each action of a decision, grown again by hand from the decision alone.
GameNode* Recreated(const TreeContext& context, GameNode* n, const GameNode* action)
{
    // Chooses the constructor by the generated action's name: a " Check" or " Fold" suffix, " Call
    // " inside, anything else a bet, rebuilt from the actor's total in the action minus the
    // action's streetBet.
    if (action->name.endsWith(QLatin1String(" Check")))
        return NewCheckNode(context, n);
    if (action->name.endsWith(QLatin1String(" Fold")))
        return NewFoldNode(context, n);
    if (action->name.contains(QLatin1String(" Call ")))
        return NewCallNode(context, n);
    return NewBetNode(context, n, double(action->Bets[n->curPlayer] - action->streetBet));
}

// For every node of every spot the subtree is dumped, the children are taken away, RegrowBranch
// rebuilds them from the node and context alone, and the two dumps must match.
TEST(NodeEditingTest, RegrowingAnyNodeGivesTheBranchGenerationGrewThere)
{
    for (const Spot& spot : kSpots) {
        SCOPED_TRACE(spot.label);
        const TreeContext context = ContextOf(spot);
        std::unique_ptr<GameNode> stub = GrowStreet(context, spot.street, spot.folded);
        // The stub's first child is the node the street starts from.
        for (GameNode* n : AllNodes(stub->children.front())) {
            const QString grown = DumpTree(n);
            TakenChildren taken(n);
            RegrowBranch(context, n);
            ASSERT_EQ(DumpTree(n).toStdString(), grown.toStdString()) << n->name.toStdString();
        }
    }
}

// Each non-opening action is taken out of its decision, rebuilt by hand, compared by dump and
// parent, then reinserted at index k so the tree is whole again for the next action.
TEST(NodeEditingTest, EachActionAddedByHandEqualsTheGeneratedOne)
{
    for (const Spot& spot : kSpots) {
        SCOPED_TRACE(spot.label);
        const TreeContext context = ContextOf(spot);
        std::unique_ptr<GameNode> stub = GrowStreet(context, spot.street, spot.folded);
        for (GameNode* n : AllNodes(stub->children.front())) {
            if (n->type != kDecision)
                continue;
            for (size_t k = 0; k < n->children.size(); ++k) {
                GameNode* action = n->children[k];
                // An action that opens the street carries the street's name, not its own.
                if (QStringList({"Flop", "Turn", "River"}).contains(action->name))
                    continue;
                SCOPED_TRACE(action->name.toStdString());
                // The action has to be absent while it is rebuilt, or a bet of the same amount
                // would be rejected as a duplicate.
                n->children.erase(n->children.begin() + long(k));
                std::unique_ptr<GameNode> made(Recreated(context, n, action));
                ASSERT_NE(made, nullptr);
                EXPECT_EQ(DumpTree(made.get()).toStdString(), DumpTree(action).toStdString());
                EXPECT_EQ(made->parent, n);
                // Calls also carry a positive Bet, so only bets and raises, told apart by name,
                // are checked against the index BetPosition gives.
                if (action->Bet > 0.0f && !action->name.contains(QLatin1String(" Call "))) {
                    EXPECT_EQ(BetPosition(n, made.get()), int(k));
                }
                n->children.insert(n->children.begin() + long(k), action);
            }
        }
    }
}

TEST(NodeEditingTest, ABetIsNamedFromTheStreetsLevelAndNeverDuplicated)
{
    // Every player put 10 in before the street; 50 behind each.
    const Spot spot{"chips in", {50, 50, 50}, {10, 10, 10}, {}, 0, kFlop};
    const TreeContext context = ContextOf(spot);
    std::unique_ptr<GameNode> stub = GrowStreet(context, kFlop, spot.folded);
    GameNode* root = stub->children.front();

    // 7.25 is counted from the street's level of 10, so Player1's total becomes 17.25, one bet is
    // counted and Player2 acts next.
    std::unique_ptr<GameNode> bet(NewBetNode(context, root, 7.25));
    ASSERT_NE(bet, nullptr);
    EXPECT_EQ(bet->name, "Player1 Bet 7.25");
    EXPECT_EQ(bet->Bet, 7.25f);
    EXPECT_EQ(bet->Bets[0], 17.25f);
    EXPECT_EQ(bet->numBets, 1);
    EXPECT_EQ(bet->curPlayer, 1);
    // At the street's start the dialog offers a bet; once a bet stands it offers a raise to a
    // total.
    EXPECT_EQ(BetDialogTitle(root), "Player1 Bet ");
    EXPECT_EQ(BetDialogTitle(bet.get()), "Player2 Raise to ");

    // Nothing for no amount, an amount below what is in, or an amount a sibling bets already
    // (to the cent).
    const float existing = root->children.back()->Bet;
    for (double raiseTo : {0.0, -1.0, double(existing), double(existing) + 0.001})
        EXPECT_EQ(NewBetNode(context, root, raiseTo), nullptr) << raiseTo;

    // Whatever reaches the largest stack still in, to the cent, is that stack exactly.
    TakenChildren none(root);
    std::unique_ptr<GameNode> allIn(NewBetNode(context, root, 49.999));
    ASSERT_NE(allIn, nullptr);
    EXPECT_EQ(allIn->Bets[0], 60.0f);
    EXPECT_EQ(allIn->name, "Player1 Bet 50.00");
}

// The minimum is 0 when no bet is faced and twice the faced bet otherwise (10 gives 20); the
// maximum is 100 for Player1 but 50 for Player2, who has only 50 behind.
TEST(NodeEditingTest, TheBetDialogOffersAMinimumRaiseUpToTheStackThatCanCall)
{
    // Player2 has 50 behind, the others 100.
    const Spot spot{"short Player2", {100, 50, 100}, {}, {}, 0, kFlop};
    const TreeContext context = ContextOf(spot);
    std::unique_ptr<GameNode> stub = GrowStreet(context, kFlop, spot.folded);
    GameNode* root = stub->children.front();
    GameNode* check = Follow(root, {"Player1 Check"});
    GameNode* bet = Follow(root, {"Player1 Bet 10.00"});
    ASSERT_NE(check, nullptr);
    ASSERT_NE(bet, nullptr);

    struct Case {
        const char* label;
        GameNode* node;
        float minBet;
        float maxBet;
    };
    const Case cases[] = {
        {"street start", root, 0.0f, 100.0f},
        {"Player2 after a check", check, 0.0f, 50.0f},
        {"Player2 facing a bet of 10", bet, 20.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const BetBounds bounds = BetDialogBounds(context, c.node);
        EXPECT_EQ(bounds.minBet, c.minBet);
        EXPECT_EQ(bounds.maxBet, c.maxBet);
    }
}

TEST(NodeEditingTest, FoldsGoBehindTheCallAndChecksCountTheStreet)
{
    const TreeContext context = ContextOf(kSpots[0]);
    std::unique_ptr<GameNode> stub = GrowStreet(context, kFlop, {});
    GameNode* root = stub->children.front();
    // twoChecks leaves Player3 to act after two checks; facingAllCalls leaves Player3 facing a bet
    // Player2 has called.
    GameNode* twoChecks = Follow(root, {"Player1 Check", "Player2 Check"});
    GameNode* facingAllCalls = Follow(root, {"Player1 Bet 10.00", "Player2 Call 10.00"});
    ASSERT_NE(twoChecks, nullptr);
    ASSERT_NE(facingAllCalls, nullptr);
    EXPECT_EQ(ChecksOnStreet(root), 0);
    EXPECT_EQ(ChecksOnStreet(twoChecks), 2);
    EXPECT_EQ(FoldPosition(facingAllCalls), 1);   // Player3's call closes the street
    // Behind the call, whether it closes the street or not, as generation orders them.
    EXPECT_EQ(FoldPosition(Follow(root, {"Player1 Bet 10.00"})), 1);

    // A check that is the last of the street closes it.
    std::unique_ptr<GameNode> third(NewCheckNode(context, twoChecks));
    EXPECT_EQ(third->type, kEndOfStreet);
    EXPECT_EQ(third->children.front()->street, kTurn);
}

// Called from the sibling that has no entry, each sibling with an entry flips by its own state.
// The unlocked one becomes locked, with a mask marking the hands that have absolute weight (hand 7
// here). The locked one is unlocked and its mask cleared, and the one without entries gets none.
TEST(NodeEditingTest, LockingFlipsEachSiblingByItsOwnState)
{
    const TreeContext context = ContextOf(kSpots[0]);
    std::unique_ptr<GameNode> stub = GrowStreet(context, kFlop, {});
    GameNode* facingBet = Follow(stub->children.front(), {"Player1 Bet 10.00"});
    ASSERT_NE(facingBet, nullptr);
    ASSERT_EQ(facingBet->children.size(), 3u);
    GameNode* unlocked = facingBet->children[0];
    GameNode* locked = facingBet->children[1];
    GameNode* without = facingBet->children[2];
    // strategies[0] creates the entry under the empty board key.
    NodeInfo& open = unlocked->strategies[0];
    open.hasStrategy = 1;
    open.absoluteWeights[7] = 0.5f;
    NodeInfo& fixed = locked->strategies[0];
    fixed.hasStrategy = 1;
    fixed.locked = 1;
    fixed.handMask.assign(kComboCount, true);

    ToggleSiblingLocks(without);

    EXPECT_EQ(open.locked, 1);
    ASSERT_EQ(open.handMask.size(), size_t(kComboCount));
    EXPECT_TRUE(open.handMask[7]);
    EXPECT_FALSE(open.handMask[8]);
    EXPECT_EQ(fixed.locked, 0);
    EXPECT_TRUE(fixed.handMask.empty());
    EXPECT_TRUE(without->strategies.empty());
}

} // namespace
