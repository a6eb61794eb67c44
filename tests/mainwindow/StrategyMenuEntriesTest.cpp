/*
 * Builds small game trees by hand and compares the entry texts StrategyMenuEntries returns, in
 * order, for a chosen node with one stack size given to all three players. The cases cover which
 * entries a node's shape offers, which missing actions can be added, the cap on actions, how
 * stored results and locks change the strategy commands, and when chips or the bet count forbid
 * another node.
 */
#include "mainwindow/StrategyMenuEntries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Appends the node to its parent's children and points it back at the parent, so the order of
// calls is the order of actions the menu sees.
GameNode* AddChild(GameNode* parent, const char* name, qint32 type, float bet)
{
    auto* node = new GameNode;
    node->name = QLatin1String(name);
    node->type = type;
    node->Bet = bet;
    node->parent = parent;
    parent->children.push_back(node);
    return node;
}

// Writes entry 0 of the node's strategies; a later call overwrites the same entry, so each call
// sets all three flags afresh.
void AddResult(GameNode* node, bool locked, bool nashValue = true)
{
    NodeInfo& entry = node->strategies[0];
    entry.hasStrategy = 1;
    entry.locked = locked ? 1 : 0;
    entry.hasNashValue = nashValue ? 1 : 0;
}

// The same stack for all three players, 100 unless given.
std::vector<std::string> Texts(GameNode* node, float stack = 100.0f)
{
    const float stacks[kPlayerCount] = {stack, stack, stack};
    std::vector<std::string> texts;
    for (const StrategyMenuEntry& entry : StrategyMenuEntries(node, stacks))
        texts.push_back(entry.text);
    return texts;
}

// A flop below its stub: Player1 checks or bets 5; after the bet Player2 calls, folds or
// raises; after the check Player2 checks or bets.
struct Flop {
    // Members initialise in declaration order, so each AddChild finds its parent already built.
    std::unique_ptr<GameNode> stub = std::make_unique<GameNode>();
    GameNode* root = AddChild(stub.get(), "Flop 2h 3c 5s", kDecision, 0.0f);
    GameNode* check = AddChild(root, "Player1 Check", kDecision, 0.0f);
    GameNode* bet = AddChild(root, "Player1 Bet 5.00", kDecision, 5.0f);
    GameNode* checkCheck = AddChild(check, "Player2 Check", kDecision, 0.0f);
    GameNode* checkBet = AddChild(check, "Player2 Bet 5.00", kDecision, 5.0f);
    GameNode* call = AddChild(bet, "Player2 Call 5.00", kDecision, 5.0f);
    GameNode* fold = AddChild(bet, "Player2 Fold", kFoldTerminal, 0.0f);
    GameNode* raise = AddChild(bet, "Player2 Raise to 15.00", kDecision, 15.0f);

    Flop()
    {
        stub->type = kEndOfStreet;
        // Only the bet node carries bet state: one bet of 5 in Bets[0] and curPlayer 1; the last
        // test raises numBets to 5.
        bet->numBets = 1;
        bet->curPlayer = 1;
        bet->Bets[0] = 5.0f;
        // These two children give checkCheck its check, which MissingActionsAreOffered later
        // removes.
        AddChild(checkCheck, "Player3 Check", kEndOfStreet, 0.0f);
        AddChild(checkCheck, "Player3 Bet 5.00", kDecision, 5.0f);
    }
};

using Entries = std::vector<std::string>;

TEST(StrategyMenuEntriesTest, NodeShapesGiveTheirEntriesInMenuOrder)
{
    Flop flop;
    struct Case {
        const char* shape;
        GameNode* node;
        Entries entries;
    };
    const Case cases[] = {
        {"street root with a check below", flop.root, {"Add Node", "Rebuild Branch"}},
        {"bet facing call, fold and raise", flop.bet,
         {"Edit Strategy", "Paste Strategy", "Add Node", "Edit Node", "Delete Node", "Rebuild Branch"}},
        {"check after the street root", flop.check,
         {"Edit Strategy", "Paste Strategy", "Add Node", "Delete Node", "Rebuild Branch"}},
        {"check, check: its check is there", flop.checkCheck,
         {"Edit Strategy", "Paste Strategy", "Add Node", "Delete Node", "Rebuild Branch"}},
        {"call", flop.call, {"Edit Strategy", "Paste Strategy", "Add Call", "Add Fold", "Delete Node", "Rebuild Branch"}},
        {"fold terminal", flop.fold, {"Edit Strategy", "Paste Strategy", "Delete Node", "Rebuild Branch"}},
        {"raise", flop.raise,
         {"Edit Strategy", "Paste Strategy", "Add Call", "Add Fold", "Edit Node", "Delete Node", "Rebuild Branch"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(c.node), c.entries) << c.shape;
}

TEST(StrategyMenuEntriesTest, MissingActionsAreOffered)
{
    Flop flop;
    // Check, check without its check: "Add Check", and never call or fold.
    delete flop.checkCheck->children.front();
    flop.checkCheck->children.erase(flop.checkCheck->children.begin());
    EXPECT_EQ(Texts(flop.checkCheck),
              Entries({"Edit Strategy", "Paste Strategy", "Add Node", "Add Check", "Delete Node", "Rebuild Branch"}));

    // A bet without the fold: only "Add Fold".
    flop.bet->children.erase(flop.bet->children.begin() + 1);
    delete flop.fold;
    EXPECT_EQ(Texts(flop.bet),
              Entries({"Edit Strategy", "Paste Strategy", "Add Node", "Add Fold", "Edit Node", "Delete Node",
                       "Rebuild Branch"}));
}

TEST(StrategyMenuEntriesTest, SixActionsAreTheMost)
{
    Flop flop;
    // Three raises added to the call, fold and raise make six actions, so no Add entry remains.
    for (int k = 0; k < 3; ++k)
        AddChild(flop.bet, "Player2 Raise to 20.00", kDecision, 20.0f);
    EXPECT_EQ(Texts(flop.bet),
              Entries({"Edit Strategy", "Paste Strategy", "Edit Node", "Delete Node", "Rebuild Branch"}));
}

TEST(StrategyMenuEntriesTest, ResultsAndLocksGateTheStrategyCommands)
{
    Flop flop;
    // Each AddResult below replaces the previous flags of the bet node's entry.
    AddResult(flop.bet, false);
    EXPECT_EQ(Texts(flop.bet), Entries({"Edit Strategy", "Lock Strategy", "Copy Strategy", "Copy Abs. Strategy",
                                        "Paste Strategy", "Add Node", "Edit Node", "Delete Node", "Rebuild Branch"}));
    // Without a Nash value a result cannot be locked.
    AddResult(flop.bet, false, false);
    EXPECT_EQ(Texts(flop.bet), Entries({"Edit Strategy", "Copy Strategy", "Copy Abs. Strategy", "Paste Strategy",
                                        "Add Node", "Edit Node", "Delete Node", "Rebuild Branch"}));
    // A locked node is neither edited nor deleted.
    AddResult(flop.bet, true);
    EXPECT_EQ(Texts(flop.bet), Entries({"Edit Strategy", "Unlock Strategy", "Copy Strategy", "Copy Abs. Strategy",
                                        "Paste Strategy", "Add Node", "Rebuild Branch"}));
    // A locked action below keeps the node from growing another.
    AddResult(flop.call, true);
    EXPECT_EQ(Texts(flop.bet), Entries({"Edit Strategy", "Unlock Strategy", "Copy Strategy", "Copy Abs. Strategy",
                                        "Paste Strategy", "Rebuild Branch"}));
}

TEST(StrategyMenuEntriesTest, AddNodeNeedsChipsForARaiseAndRoomForAnotherBet)
{
    Flop flop;
    // Player2 faces 5: a raise needs more than 10 behind.
    EXPECT_EQ(Texts(flop.bet, 10.0f),
              Entries({"Edit Strategy", "Paste Strategy", "Edit Node", "Delete Node", "Rebuild Branch"}));
    // Five bets on the node also remove Add Node, now at the default stack of 100.
    flop.bet->numBets = 5;
    EXPECT_EQ(Texts(flop.bet),
              Entries({"Edit Strategy", "Paste Strategy", "Edit Node", "Delete Node", "Rebuild Branch"}));
}

} // namespace
