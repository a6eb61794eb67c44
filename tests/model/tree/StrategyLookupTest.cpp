/*
 * Tests how a node finds its strategy and restore entries for a board, how GetParentStrategy
 * multiplies a player's earlier action frequencies down the path to a node, and how a board mask
 * is printed. Cards and Hand turn card texts into a board mask and a combo index, and AddNode
 * builds chains of nodes that their parents own.
 */
#include "model/tree/StrategyLookup.h"

#include "model/cards/HandTables.h"
#include "model/tree/StreetStubs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class StrategyLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

// ORs one bit per parsed card; an empty list gives the empty board 0.
BoardMask Cards(std::initializer_list<const char*> texts)
{
    BoardMask mask = 0;
    for (const char* text : texts)
        mask |= CardBit(ParseCard(QLatin1String(text)));
    return mask;
}

// Looks the pair up in the ComboIndexOfCards table that InitHandTables fills.
int Hand(const char* first, const char* second)
{
    return ComboIndexOfCards[ParseCard(QLatin1String(first))][ParseCard(QLatin1String(second))];
}

// A node below `parent` (owned by it) whose action was taken by `actor`.
GameNode* AddNode(GameNode* parent, int actor, BoardMask board)
{
    auto* node = new GameNode;
    node->actor = actor;
    node->boardMask = board;
    node->parent = parent;
    parent->children.push_back(node);
    return node;
}

} // namespace

// Both lookups return the entry whose key's cards are all on the board, taking keys in ascending
// order so the lowest fitting key wins, or end() when no key fits.
TEST_F(StrategyLookupTest, EntryIsTheFirstKeyContainedInTheBoard)
{
    const BoardMask flopA = Cards({"2h", "7d", "Ks"});
    const BoardMask flopB = Cards({"3c", "4c", "5c"});
    const BoardMask turnA = flopA | Cards({"Ac"});
    GameNode node;
    for (BoardMask key : {flopA, flopB, turnA})
        node.strategies[key].id = int(key % 1000);
    node.restores[flopB].push_back(RestoreInfo());

    struct Case {
        const char* label;
        BoardMask mask;
        BoardMask strategyKey;   // 0 for none
        BoardMask restoreKey;
    };
    const Case cases[] = {
        {"the flop itself", flopA, flopA, 0},
        {"a turn holding the flop takes the flop key first", turnA, flopA, 0},
        {"a river holding the other flop", flopB | Cards({"Ac", "9h"}), flopB, flopB},
        {"a board holding both flops takes the lower key", flopA | flopB, std::min(flopA, flopB), flopB},
        {"a board holding none of the keys", Cards({"2h", "7d", "Qs"}), 0, 0},
        {"an empty board", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto strategy = FindStrategy(&node, c.mask);
        if (c.strategyKey == 0)
            EXPECT_EQ(strategy, node.strategies.end());
        else
            EXPECT_EQ(strategy, node.strategies.find(c.strategyKey));
        const auto restore = FindRestore(&node, c.mask);
        if (c.restoreKey == 0)
            EXPECT_EQ(restore, node.restores.end());
        else
            EXPECT_EQ(restore, node.restores.find(c.restoreKey));
    }

    // operator[] inserts an entry under key 0, whose empty card set fits any board and, as the
    // lowest key, now comes first.
    node.strategies[0];
    EXPECT_EQ(FindStrategy(&node, flopA)->first, 0) << "the empty key serves every board";
}

// Starting above the node, each ancestor that acted for the player and has a solved entry fitting
// its own board multiplies that player's weights by its frequency, and hands that share a card
// with that ancestor's board drop to 0; the result starts at 1 per hand.
TEST_F(StrategyLookupTest, ParentStrategyMultipliesThePlayersActionsAbove)
{
    const BoardMask flop = Cards({"2h", "7d", "Ks"});
    const BoardMask turn = flop | Cards({"Ac"});
    // root -> a (Player1, flop) -> b (Player2) -> c (Player1, turn board, flop key) -> node
    GameNode root;
    root.actor = 2;
    GameNode* a = AddNode(&root, 0, flop);
    a->strategies.emplace(flop, GenStrategy(0.5f, flop));
    GameNode* b = AddNode(a, 1, flop);
    b->strategies.emplace(flop, GenStrategy(0.2f, flop));
    GameNode* c = AddNode(b, 0, turn);
    // This entry is keyed by the flop while c's board is the turn, so it is found as a contained
    // key; with board 0 given to GenStrategy, the blocking comes from c's own board.
    c->strategies.emplace(flop, GenStrategy(0.4f, 0));
    GameNode* unsolved = AddNode(c, 1, turn);
    unsolved->strategies[turn].strategy[0] = 0.9f;   // no hasStrategy: ignored
    GameNode* node = AddNode(unsolved, 0, turn);
    node->strategies.emplace(turn, GenStrategy(0.1f, turn));   // the node itself is not included

    const int open = Hand("3c", "4c");
    const int onFlop = Hand("Ks", "Qc");
    const int onTurn = Hand("Ac", "Qd");
    struct Case {
        int player;
        float open;
        float onFlop;
        float onTurn;
    };
    // Player1's open hand is a's 0.5 times c's 0.4; the other two hands share a card with the flop
    // or with c's turn board.
    const Case cases[] = {
        {0, 0.5f * 0.4f, 0.0f, 0.0f},   // c's board (the turn) blocks both
        {1, 0.2f, 0.0f, 0.2f},          // b's board is the flop only
        {2, 1.0f, 1.0f, 1.0f},          // the root took no action of Player3's with a strategy
    };
    float out[kComboCount];
    for (const auto& x : cases) {
        SCOPED_TRACE(x.player);
        GetParentStrategy(node, x.player, out);
        EXPECT_FLOAT_EQ(out[open], x.open);
        EXPECT_FLOAT_EQ(out[onFlop], x.onFlop);
        EXPECT_FLOAT_EQ(out[onTurn], x.onTurn);
    }

    // Above a the only node is the root, which has no entry, so every hand keeps weight 1.
    GetParentStrategy(a, 0, out);
    for (float share : out)
        ASSERT_EQ(share, 1.0f);
}

// Cards print from the lowest bit up, separated by spaces, and cards after the fifth are dropped.
TEST_F(StrategyLookupTest, BoardTextListsUpToFiveCardsLowestFirst)
{
    struct Case {
        BoardMask mask;
        const char* text;
    };
    const Case cases[] = {
        {Cards({"Ah", "2h", "Kd"}), "2h Kd Ah"},
        {0, ""},
        {Cards({"Tc"}), "Tc"},
        {Cards({"2h", "3h", "4h", "5h", "6h", "Ac"}), "2h 3h 4h 5h 6h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardToString(c.mask).toStdString(), c.text);
}
