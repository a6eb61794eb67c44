/*
 * Drives a TableWindow through street changes. A flop is applied and tree nodes are chosen, and
 * the tests check when the turn and river trees open or close, and how edited strategies lock and
 * narrow later ranges. They also check that deleting a branch clears the window's pointers into
 * it, and that a result stored for a suit-swapped flop is mapped onto the current board. The
 * helpers build on the base fixture's start(), named() and view(): applyFlop seeds the board,
 * choose acts as a click on a node's tree item, and expectOpen and expectClosed check a street's
 * view, root, range buttons and table fields together.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/SituationFile.h"
#include "model/tree/StrategyLookup.h"

#include "support/situations/GameTreeSupport.h"

#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

class MainWindowStreetsTest : public TableWindowTest {
protected:
    // Copies all five slots into the situation's board before PushApplySituation. A test that
    // passes -1 for the last two slots sees the turn stay closed until a card is set there; the
    // default argument fills every slot.
    TableWindow& applyFlop(const std::array<int, 5>& board = {0, 7, 14, 21, 28})
    {
        TableWindow& table = start();
        std::copy(board.begin(), board.end(), table.situation.boardCards);
        table.PushApplySituation();
        return table;
    }

    QToolButton* rangeButton(int street, int player) const
    {
        // Buttons are found by object name, with the street digit before the player digit, so
        // street 1 and player 0 give "rangeButton10". This works only while both indices stay
        // below 10.
        return named<QToolButton>(QStringLiteral("rangeButton%1%2").arg(street).arg(player));
    }

    // Every player checks: the node that closes the street below `first`.
    static GameNode* checksAround(GameNode* first)
    {
        // Callers assert that the result is non-null before they use it.
        return Follow(first, {"Player1 Check", "Player2 Check", "Player3 Check"});
    }

    // Passes the node's tree item with column 0, as a click in a street view would, so it is only
    // called on nodes that currently have a tree item.
    void choose(TableWindow& table, GameNode* node) const { table.ChooseTreeStrategy(node->treeItem, 0); }

    // Checks that a street is live: its view is enabled and holds one top-level item, that item's
    // node carries rootName, the street root is set, items link to their nodes, and all three
    // range buttons are enabled.
    void expectOpen(const TableWindow& table, int street, const QString& rootName) const
    {
        SCOPED_TRACE(street);
        EXPECT_TRUE(view(street)->isEnabled());
        ASSERT_EQ(view(street)->topLevelItemCount(), 1);
        GameNode* first = NodeOfItem(view(street)->topLevelItem(0));
        EXPECT_EQ(first->name, rootName);
        ASSERT_NE(table.streetRoots[street], nullptr);
        // The street's first node must be the only child of rangeNodes[street][2], so a child left
        // over from an earlier build of the same street would fail here.
        EXPECT_EQ(table.situation.rangeNodes[street][2]->children, std::vector<GameNode*>{first});
        ExpectItemsLinked(view(street));
        for (int player = 0; player < 3; ++player)
            EXPECT_TRUE(rangeButton(street, player)->isEnabled());
    }

    // Checks that a street is fully reset: the view is disabled and empty, there is no root, and
    // each range button is disabled and reads 0.00%. The street's first Nash table entry must also
    // be NaN.
    void expectClosed(const TableWindow& table, int street) const
    {
        SCOPED_TRACE(street);
        EXPECT_FALSE(view(street)->isEnabled());
        EXPECT_EQ(view(street)->topLevelItemCount(), 0);
        EXPECT_EQ(table.streetRoots[street], nullptr);
        for (int player = 0; player < 3; ++player) {
            EXPECT_FALSE(rangeButton(street, player)->isEnabled());
            EXPECT_EQ(rangeButton(street, player)->text(), "0.00%");
        }
        EXPECT_TRUE(std::isnan(table.situation.nashTable[street][0]));
    }
};

TEST_F(MainWindowStreetsTest, ClosingNodesOpenTheNextStreetAndOtherNodesCloseIt)
{
    TableWindow& table = applyFlop();
    GameNode* flopEnd = checksAround(table.treeRoot);
    ASSERT_NE(flopEnd, nullptr);

    // All three players checking ends the flop: a fourth board card is counted and the turn opens.
    // Player 0's turn range reads 100% because no hand left it, and the river stays closed.
    choose(table, flopEnd);
    EXPECT_EQ(table.boardCardCount, 4);
    expectOpen(table, 1, "Turn 2h 3c 5s 7d");
    EXPECT_TRUE(placed("Calculate Turn", {600, 628, 140, 20})->isEnabled());
    EXPECT_EQ(rangeButton(1, 0)->text(), "100.00%");
    expectClosed(table, 2);
    GameNode* turn = NodeOfItem(view(1)->topLevelItem(0));
    // The turn's first node hangs below the flop's closing node, which links the two trees.
    EXPECT_EQ(turn->parent, flopEnd);

    // The same node again builds the turn afresh.
    choose(table, flopEnd);
    // The single-child check in expectOpen proves that the rebuild replaced the range node's child
    // instead of adding a second one.
    expectOpen(table, 1, "Turn 2h 3c 5s 7d");

    GameNode* turnEnd = checksAround(turn);
    ASSERT_NE(turnEnd, nullptr);
    // The same three checks on the turn close it, which counts a fifth card and opens the river.
    choose(table, turnEnd);
    EXPECT_EQ(table.boardCardCount, 5);
    expectOpen(table, 2, "River 2h 3c 5s 7d 9h");

    // Another turn node closes the river only.
    choose(table, turn);
    expectClosed(table, 2);
    expectOpen(table, 1, "Turn 2h 3c 5s 7d");

    choose(table, turnEnd);
    // Going back to the flop root closes both later streets and drops the count to 3. It also
    // removes the turn node's tree item and makes the root item current again.
    choose(table, table.treeRoot);
    EXPECT_EQ(table.boardCardCount, 3);
    expectClosed(table, 1);
    expectClosed(table, 2);
    EXPECT_EQ(turn->treeItem, nullptr);
    EXPECT_EQ(table.currentItem, table.treeRoot->treeItem);
}

TEST_F(MainWindowStreetsTest, TheNextStreetWaitsForItsCard)
{
    // Only the three flop cards are set, so closing the flop counts a fourth card but cannot open
    // the turn.
    TableWindow& table = applyFlop({0, 7, 14, -1, -1});
    GameNode* flopEnd = checksAround(table.treeRoot);
    choose(table, flopEnd);
    EXPECT_EQ(table.boardCardCount, 4);
    expectClosed(table, 1);

    QObject chooser;
    // The turn card is written into the board directly. ChooseCardDestroyed then decides from the
    // chooser pointer and chooserStartCard whether this opens the turn.
    table.situation.boardCards[3] = 21;
    // A board change without a chooser, or a chooser that replaced a card, leaves it closed.
    table.ChooseCardDestroyed(nullptr);
    expectClosed(table, 1);
    // A start card other than kNoCard marks a chooser that replaced a card already on the board.
    table.chooserStartCard = 30;
    table.ChooseCardDestroyed(&chooser);
    expectClosed(table, 1);
    // A chooser that filled the empty turn slot opens the turn.
    table.chooserStartCard = kNoCard;
    table.ChooseCardDestroyed(&chooser);
    expectOpen(table, 1, "Turn 2h 3c 5s 7d");
    EXPECT_EQ(table.boardCardCount, 4);
    // Opening the turn this way keeps the flop's closing node current.
    EXPECT_EQ(table.currentNode, flopEnd);
}

TEST_F(MainWindowStreetsTest, EditedStrategiesAreLockedAndShapeTheNextStreetsRanges)
{
    TableWindow& table = applyFlop();
    GameNode* check = table.treeRoot->children.front();
    GameNode* bet = table.treeRoot->children.back();

    // Without results the actions start from an even split, nothing for hands the board blocks.
    table.CreateTempStrategies(check);
    const int blocked = ComboIndexOfCards[0][1];   // 2h 2d
    const int open = ComboIndexOfCards[48][49];    // Ah Ad
    for (GameNode* action : {check, bet}) {
        const NodeInfo& temp = action->TempStrategy();
        EXPECT_EQ(temp.locked, 1);
        EXPECT_EQ(temp.strategy[blocked], 0.0f);
        // With two actions the even split is 0.5 each; a hand that shares a card with the board
        // gets 0.
        EXPECT_EQ(temp.strategy[open], 0.5f);
        EXPECT_EQ(temp.handMask.size(), size_t(kComboCount));
    }
    // Player1 checks a quarter of every hand.
    for (int hand = 0; hand < kComboCount; ++hand) {
        // Only hands with a positive share are changed, so board-blocked hands stay at 0, and each
        // live hand still sums to 1 over the two actions.
        if (check->TempStrategy().strategy[hand] > 0.0f) {
            check->TempStrategy().strategy[hand] = 0.25f;
            bet->TempStrategy().strategy[hand] = 0.75f;
        }
    }
    // Moves the temporary figures into the stored strategy for the flop board. That strategy stays
    // locked with 0.25 as its base, and the item shows 25% with the block icon of a locked node.
    table.ApplyTempStrategies(check);
    const NodeInfo& checked = FindStrategy(check, check->boardMask)->second;
    EXPECT_EQ(checked.locked, 1);
    EXPECT_EQ(checked.baseStrategy[open], 0.25f);
    EXPECT_EQ(check->treeItem->text(0), "Player1 Check - 25.00% ");
    EXPECT_EQ(check->treeItem->icon(0).cacheKey(), table.actionIcons[kBlockIcon].cacheKey());

    GameNode* flopEnd = checksAround(table.treeRoot);
    choose(table, flopEnd);
    // Player 0 reaches the turn only with the quarter of each hand he checked, so his turn range
    // reads 25%, while player 1 is untouched at 100%.
    EXPECT_EQ(rangeButton(1, 0)->text(), "25.00%");
    EXPECT_EQ(rangeButton(1, 1)->text(), "100.00%");

    // Editing the closing action rebuilds the turn with the new range.
    table.CreateTempStrategies(flopEnd);
    // flopEnd's parent is where Player3 acts, and its last child is his alternative to checking,
    // which takes the other half of each live hand.
    GameNode* flopBet = flopEnd->parent->children.back();
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (flopEnd->TempStrategy().strategy[hand] > 0.0f) {
            flopEnd->TempStrategy().strategy[hand] = 0.5f;
            flopBet->TempStrategy().strategy[hand] = 0.5f;
        }
    }
    // Applying on the closing node rebuilds the open turn: player 0 stays at 25%, and player 2,
    // who now checks half his hands, reads 50%.
    table.ApplyTempStrategies(flopEnd);
    expectOpen(table, 1, "Turn 2h 3c 5s 7d");
    EXPECT_EQ(rangeButton(1, 0)->text(), "25.00%");
    EXPECT_EQ(rangeButton(1, 2)->text(), "50.00%");
}

TEST_F(MainWindowStreetsTest, DeletingABranchLeavesNoPointerIntoIt)
{
    TableWindow& table = applyFlop();
    GameNode* check = table.treeRoot->children.front();
    GameNode* flopEnd = checksAround(table.treeRoot);
    choose(table, flopEnd);
    GameNode* turn = NodeOfItem(view(1)->topLevelItem(0));
    // Makes the turn's first node current, so the window points into the branch below the flop
    // check.
    choose(table, turn);
    const int items = table.treeRoot->treeItem->childCount();

    // Deleting the first flop action removes its subtree, which holds the current node and the
    // open turn. The current node, item and strategy are therefore cleared and the turn closes.
    table.DeleteNode(check);
    EXPECT_EQ(table.currentNode, nullptr);
    EXPECT_EQ(table.currentItem, nullptr);
    EXPECT_EQ(table.currentStrategy, nullptr);
    expectClosed(table, 1);
    // One action is left at the root, and its tree item has exactly one child fewer.
    EXPECT_EQ(table.treeRoot->children.size(), 1u);
    EXPECT_EQ(table.treeRoot->treeItem->childCount(), items - 1);
    ExpectItemsLinked(view(0));
    // What is left refreshes and shows as before.
    table.UpdateTree(0);
    table.ChooseCardDestroyed(nullptr);
    // These calls run on what is left with nothing current, and the test passes if they complete.
    choose(table, table.treeRoot->children.front());
}

TEST_F(MainWindowStreetsTest, AStoredFlopWithOtherSuitsServesTheBoard)
{
    // The tree was solved on Ad Kh 7s.
    TableWindow& table = applyFlop({49, 44, 22, -1, -1});
    GameNode* check = table.treeRoot->children.front();
    const int diamonds = ComboIndexOfCards[MakeCard(10, 1)][MakeCard(9, 1)];   // Qd Jd
    const int hearts = ComboIndexOfCards[MakeCard(10, 0)][MakeCard(9, 0)];     // Qh Jh
    // Builds a fake solved result at the check, keyed by the flop's board mask: every hand plays
    // half, except Qd Jd at an eighth.
    NodeInfo& solved = check->strategies[table.treeRoot->boardMask];
    solved.hasStrategy = 1;
    solved.boardMask = table.treeRoot->boardMask;
    std::fill(std::begin(solved.baseStrategy), std::end(solved.baseStrategy), 0.5f);
    solved.baseStrategy[diamonds] = 0.125f;
    const QString path = QDir(folder.path()).filePath("AdKh7s.bin");
    QString message;
    // Saves the result to a file and then clears the strategies in memory, so anything that shows
    // up later can only come from the file.
    ASSERT_TRUE(SaveResultFile(table.situation, table.treeRoot, 80.0f, path, message)) << message.toStdString();
    const BoardMask stored = table.treeRoot->boardMask;
    table.ClearStrategy(table.treeRoot);

    // Now the board is Ah Kd 7s: hearts and diamonds swap places.
    const int board[5] = {48, 45, 22, -1, -1};
    std::copy(std::begin(board), std::end(board), table.situation.boardCards);
    // Registers the file under the stored flop's mask while the board differs from it, so
    // ChooseBoard has to match it as a suit-swapped flop.
    table.situation.pathFlops[stored] = path;
    table.ChooseBoard();

    EXPECT_EQ(table.treeRoot->name, "Flop Ah Kd 7s");
    ASSERT_EQ(check->strategies.size(), 1u);
    // The loaded strategy is keyed by the current board's mask, and the hand values moved with the
    // suits: Qh Jh now holds 0.125 and Qd Jd holds 0.5.
    EXPECT_EQ(check->strategies.begin()->first, CardBit(48) | CardBit(45) | CardBit(22));
    const NodeInfo& shown = check->strategies.begin()->second;
    EXPECT_EQ(shown.strategy[hearts], 0.125f);
    EXPECT_EQ(shown.strategy[diamonds], 0.5f);
    // Every hand the board leaves checks half, but the one suited hand an eighth.
    EXPECT_EQ(check->treeItem->text(0), "Player1 Check - 49.97% ");

    // No stored flop fits another board: the view is only refreshed.
    table.situation.boardCards[2] = 20;   // 7h
    table.ClearStrategy(table.treeRoot);
    // With 7h on the board no registered flop matches, so ChooseBoard loads nothing and only
    // renames the root.
    table.ChooseBoard();
    EXPECT_TRUE(check->strategies.empty());
    EXPECT_EQ(table.treeRoot->name, "Flop Ah Kd 7h");
}

} // namespace
