/*
 * Tests the table window's node commands on an applied flop situation: adding, editing, deleting
 * and rebuilding bet nodes, locking, copying and pasting strategies, merging saved result files,
 * and reading a tree together with a restore file. Each test starts a window through applyFlop,
 * which writes a five-card board and pushes Apply so treeRoot holds a grown tree. Nodes are then
 * reached by action name through Follow or firstBet. Strategies are planted straight into a node's
 * strategies map under its own board mask with giveEntry. Commands run through their Push slots
 * with currentNode set first, and dialogs, file prompts and messages go through the queues and
 * records on `ui`.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/RangeGridPainting.h"
#include "mainwindow/StrategyMenuEntries.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationFile.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/ranges/RangeText.h"
#include "model/tree/NodeEditing.h"
#include "model/tree/StrategyLookup.h"
#include "widgets/sizing/DoubleSlider.h"

#include "support/situations/GameTreeSupport.h"

#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

class MainWindowNodesTest : public TableWindowTest {
protected:
    // Starts a window, writes the board and the amounts each of the three players has already put
    // in, then applies so the tree is grown. The bets default to zero for every player.
    TableWindow& applyFlop(const std::array<float, 3>& bets = {})
    {
        TableWindow& table = start();
        const int board[5] = {0, 7, 14, 21, 28};   // 2h 3c 5s 7d 9h
        std::copy(std::begin(board), std::end(board), table.situation.boardCards);
        std::copy(bets.begin(), bets.end(), table.situation.playerBets);
        table.PushApplySituation();
        return table;
    }

    // Makes node current through its tree item, as the strategy view does.
    void choose(TableWindow& table, GameNode* node) const { table.ChooseTreeStrategy(node->treeItem, 0); }

    // The bet dialog's next answer: records its titles before and after the slider moves to
    // 3.6, then confirms `amount` (or cancels when it is negative).
    void answerBetDialog(double amount)
    {
        ui.dialogAnswers.push_back([this, amount](QDialog* dialog) {
            // The answer needs both the slider and the spin box. Without them it rejects, so no
            // node is changed.
            auto* slider = dialog->findChild<DoubleSlider*>();
            auto* box = dialog->findChild<QDoubleSpinBox*>();
            EXPECT_NE(slider, nullptr);
            EXPECT_NE(box, nullptr);
            if (!slider || !box)
                return int(QDialog::Rejected);
            dialogTitles << dialog->windowTitle();
            dialogStart = box->value();
            // A slider value of 36 shows as 3.6 in the box, so the slider counts in tenths. The
            // title is read again to see it follow the amount.
            slider->setValue(36);
            dialogTitles << dialog->windowTitle();
            EXPECT_EQ(box->value(), 3.6);
            // A negative amount is still written to the box, but then the dialog is rejected.
            box->setValue(amount);
            return int(amount < 0 ? QDialog::Rejected : QDialog::Accepted);
        });
    }

    // The actions of n as its view shows them, and each item names the child at its place.
    static void expectItemsInChildOrder(const GameNode* n)
    {
        ASSERT_NE(n->treeItem, nullptr);
        // The counts must agree before items are paired with children by index.
        ASSERT_EQ(n->treeItem->childCount(), int(n->children.size()));
        for (int k = 0; k < n->treeItem->childCount(); ++k)
            EXPECT_EQ(NodeOfItem(n->treeItem->child(k)), n->children[size_t(k)]) << k;
    }

    static GameNode* firstBet(GameNode* n)
    {
        // The spaces around "Bet" match action names such as "Player1 Bet 5".
        const auto bet = std::find_if(n->children.begin(), n->children.end(),
                                      [](const GameNode* child) { return child->name.contains(" Bet "); });
        return bet == n->children.end() ? nullptr : *bet;
    }

    // Every hand the board leaves plays the action with `played`; the board's hands play nothing.
    static NodeInfo& giveEntry(GameNode* node, float played)
    {
        // operator[] creates the entry under the node's own board mask when it is missing, which
        // is the entry FindStrategy looks up later.
        NodeInfo& entry = node->strategies[node->boardMask];
        entry.hasStrategy = 1;
        entry.hasNashValue = 1;
        for (int hand = 0; hand < kComboCount; ++hand) {
            // A combo is blocked when either of its cards lies on the board. Blocked combos get 0
            // in strategy and weight; the others get `played` and an absolute weight of 0.5.
            const bool blocked = (ComboMasks[hand] & node->boardMask) != 0;
            entry.strategy[hand] = entry.baseStrategy[hand] = blocked ? 0.0f : played;
            entry.absoluteWeights[hand] = blocked ? 0.0f : 0.5f;
        }
        return entry;
    }

    QStringList dialogTitles;
    double dialogStart = -1.0;
};

TEST_F(MainWindowNodesTest, EveryEntryOfTheNodeMenusRunsACommandOfTheWindow)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    GameNode* check = root->children.front();
    GameNode* bet = firstBet(root);
    giveEntry(bet, 0.5f);
    // Actions taken away so that the menus offer them again.
    table.DeleteNode(check->children.front());
    table.DeleteNode(Follow(bet, {"Player2 Fold"}));
    table.DeleteNode(Follow(bet, {"Player2 Call 10.00"}));
    QSet<QString> offered;
    for (GameNode* node : {root, check, bet}) {
        // Each entry names a slot by its signature. indexOfSlot gives -1 for a name the window
        // lacks, so an entry that runs nothing fails here.
        for (const StrategyMenuEntry& entry : StrategyMenuEntries(node, table.situation.playerStacks)) {
            EXPECT_GE(table.metaObject()->indexOfSlot(entry.slot), 0) << entry.text;
            offered << QLatin1String(entry.slot);
        }
    }
    // The distinct slots across the three nodes' menus must total 12. On failure, the message
    // lists them.
    EXPECT_EQ(offered.size(), 12) << QStringList(offered.values()).join(' ').toStdString();
}

TEST_F(MainWindowNodesTest, ABetAddedThroughTheDialogTakesItsPlaceAndVoidsTheDecisionsResults)
{
    struct Case {
        const char* label;
        std::array<float, 3> bets;
        const char* movedTitle;
    };
    // With 2 already in, the title's total is 3.60 + 2 = 5.60.
    const Case cases[] = {
        {"nothing in before the flop", {}, "Player1 Bet 3.60"},
        {"two in for each player", {2, 2, 2}, "Player1 Bet 3.60 (5.60)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogTitles.clear();
        TableWindow& table = applyFlop(c.bets);
        GameNode* root = table.treeRoot;
        choose(table, root);
        giveEntry(root->children.front(), 1.0f);
        // A path flop is recorded so the test can see that adding a bet clears the situation's
        // path flops.
        table.situation.pathFlops[CardBit(1) | CardBit(2) | CardBit(3)] = QStringLiteral("flop.bin");
        const size_t actions = root->children.size();

        answerBetDialog(3.75);
        table.PushAddNode();

        // Before the slider moves, the title carries no amount.
        EXPECT_EQ(dialogTitles, QStringList({"Player1 Bet ", c.movedTitle}));
        ASSERT_EQ(root->children.size(), actions + 1);
        const auto added = std::find_if(root->children.begin(), root->children.end(),
                                        [](const GameNode* child) { return child->name == "Player1 Bet 3.75"; });
        ASSERT_NE(added, root->children.end());
        // Bets[0] minus streetBet is what the node puts in this street: 3.75.
        EXPECT_EQ((*added)->Bets[0] - (*added)->streetBet, 3.75f);
        // Bets stay sorted by amount: the new one comes right before the first larger one.
        for (auto it = root->children.begin(); it != root->children.end(); ++it)
            if ((*it)->type == (*added)->type && (*it)->name.contains(" Bet ")) {
                // Among same-type bets, those below 3.75 come before the added node and the rest
                // after it.
                EXPECT_EQ((*it)->Bet < 3.75f, it < added) << (*it)->name.toStdString();
            }
        expectItemsInChildOrder(root);
        ExpectItemsLinked(view(0));
        // The check had results, and adding an action to the decision voids them.
        EXPECT_TRUE(root->children.front()->strategies.empty());
        EXPECT_TRUE(table.situation.pathFlops.empty());

        // The same amount again, and a cancelled dialog, add nothing.
        answerBetDialog(3.75);
        // The second 3.75 is a duplicate amount, so no node is added.
        table.PushAddNode();
        answerBetDialog(-1);
        table.PushAddNode();
        EXPECT_EQ(root->children.size(), actions + 1);
    }
}

TEST_F(MainWindowNodesTest, EditingABetReplacesItInPlaceAndTheSelectionBecomesCurrent)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    GameNode* bet = firstBet(root);
    ASSERT_NE(bet, nullptr);
    // The index stays valid because an edit replaces the node at the same place.
    const auto index = std::find(root->children.begin(), root->children.end(), bet) - root->children.begin();

    // Confirming the amount the bet has changes nothing.
    table.currentNode = bet;
    answerBetDialog(double(bet->Bets[0]));
    table.PushEditNode();
    // The dialog opens on the bet's present amount.
    EXPECT_EQ(dialogStart, double(bet->Bets[0]));
    // The same node pointer stays at that index.
    EXPECT_EQ(root->children[size_t(index)], bet);

    // Without a selection nothing is current afterwards.
    answerBetDialog(4.5);
    table.PushEditNode();
    // A new amount puts a new node at the old index, so the old pointer is no longer used.
    EXPECT_EQ(root->children[size_t(index)]->name, "Player1 Bet 4.50");
    EXPECT_EQ(table.currentNode, nullptr);
    EXPECT_EQ(table.currentStrategy, nullptr);
    expectItemsInChildOrder(root);
    ExpectItemsLinked(view(0));

    // With one, the selected node is.
    GameNode* check = root->children.front();
    view(0)->setCurrentItem(check->treeItem);
    // The node is looked up by index again, because the previous edit replaced it.
    table.currentNode = root->children[size_t(index)];
    answerBetDialog(6.0);
    table.PushEditNode();
    EXPECT_EQ(root->children[size_t(index)]->name, "Player1 Bet 6.00");
    EXPECT_EQ(table.currentNode, check);
    EXPECT_EQ(table.currentItem, check->treeItem);
}

TEST_F(MainWindowNodesTest, DeletingANodeClosesTheStreetsBelowItAndKeepsTheLastAction)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    GameNode* check = root->children.front();
    GameNode* flopEnd = Follow(root, {"Player1 Check", "Player2 Check", "Player3 Check"});
    ASSERT_NE(flopEnd, nullptr);
    // Choosing the end of the flop opens the turn view.
    choose(table, flopEnd);
    ASSERT_TRUE(view(1)->isEnabled());
    GameNode* bet = firstBet(root);
    view(0)->setCurrentItem(bet->treeItem);

    table.currentNode = check;
    // Deleting the check removes the branch that held the turn, so the turn view closes and its
    // street root is cleared.
    table.PushDeleteNode();
    EXPECT_FALSE(view(1)->isEnabled());
    EXPECT_EQ(table.streetRoots[1], nullptr);
    // With the bet selected in the first view, the bet becomes current after the deletion.
    EXPECT_EQ(table.currentNode, bet);
    EXPECT_EQ(table.currentItem, bet->treeItem);
    expectItemsInChildOrder(root);

    // Down to one action: that one stays.
    view(0)->clearSelection();
    while (root->children.size() > 1) {
        table.currentNode = root->children.back();
        table.PushDeleteNode();
        // With no selection, nothing is current after a deletion.
        EXPECT_EQ(table.currentNode, nullptr);
    }
    GameNode* last = root->children.front();
    table.currentNode = last;
    table.PushDeleteNode();
    EXPECT_EQ(root->children, std::vector<GameNode*>{last});
    expectItemsInChildOrder(root);
}

TEST_F(MainWindowNodesTest, RebuildingABranchGrowsTheSameThreePlayerBranchAgain)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    GameNode* check = root->children.front();
    GameNode* flopEnd = Follow(root, {"Player1 Check", "Player2 Check", "Player3 Check"});
    // The dump and node count are taken before any rebuild. Each rebuild must reproduce them.
    const QString grown = DumpTree(root);
    const int nodes = CountNodes(root);
    choose(table, flopEnd);

    // The check branch is rebuilt first, then the whole root, which rebuilds the check branch
    // again.
    for (GameNode* n : {check, root}) {
        table.currentNode = n;
        table.PushRecreateNode();
        EXPECT_EQ(DumpTree(root).toStdString(), grown.toStdString()) << n->name.toStdString();
        // The node itself is kept and only its children are grown again, so the same pointer stays
        // current.
        EXPECT_EQ(table.currentNode, n);
        ExpectItemsLinked(view(0));
        expectItemsInChildOrder(n);
        // The turn hung below the old branch.
        EXPECT_FALSE(view(1)->isEnabled());
    }
    EXPECT_EQ(CountNodes(root), nodes);
}

TEST_F(MainWindowNodesTest, LockCopyAndPasteCarryAStrategyBetweenNodes)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    GameNode* check = root->children.front();
    GameNode* bet = firstBet(root);
    giveEntry(check, 0.5f);
    giveEntry(bet, 0.5f);
    QClipboard* clipboard = QGuiApplication::clipboard();

    table.currentNode = bet;
    // Locking from the bet also locks its sibling, the check: the whole decision is locked.
    table.PushLockStrategy();
    EXPECT_EQ(FindStrategy(check, check->boardMask)->second.locked, 1);
    EXPECT_EQ(FindStrategy(bet, bet->boardMask)->second.locked, 1);

    table.PushCopyStrategy();
    const QString copied = clipboard->text();
    float weights[kComboCount];
    ASSERT_TRUE(ParseRangeText(copied, weights));
    // With 0.5 planted for every unblocked combo, this combo copies as 0.5.
    EXPECT_EQ(weights[ComboIndexOfCards[48][49]], 0.5f);

    // Half of every hand reaches the bet.
    NodeInfo& locked = FindStrategy(bet, bet->boardMask)->second;
    std::fill(std::begin(locked.absoluteWeights), std::end(locked.absoluteWeights), 0.5f);
    table.PushCopyAbsStrategy();
    ASSERT_TRUE(ParseRangeText(clipboard->text(), weights));
    // The absolute copy multiplies the strategy by the weight reaching the node: 0.5 × 0.5 = 0.25.
    EXPECT_EQ(weights[ComboIndexOfCards[48][49]], 0.25f);

    // Unlocked, and the bet given up for every hand; the paste brings the copy back, locked.
    table.PushLockStrategy();
    EXPECT_EQ(FindStrategy(bet, bet->boardMask)->second.locked, 0);
    giveEntry(check, 1.0f);
    giveEntry(bet, 0.0f);
    clipboard->setText(copied);
    table.PushPasteStrategy();
    const NodeInfo& pasted = FindStrategy(bet, bet->boardMask)->second;
    const NodeInfo& rest = FindStrategy(check, check->boardMask)->second;
    EXPECT_EQ(pasted.locked, 1);
    EXPECT_EQ(RangeToText(pasted.strategy), copied);
    // The sibling takes the remainder: 1 − 0.5 = 0.5.
    EXPECT_EQ(rest.strategy[ComboIndexOfCards[48][49]], 0.5f);
    // A successful paste shows no message.
    EXPECT_TRUE(ui.messages.empty());

    // Text that is no range changes nothing.
    clipboard->setText(QStringLiteral("Seat 1: Hero (100)"));
    table.currentNode = check;
    table.PushPasteStrategy();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Clipboard error");
    EXPECT_EQ(ui.messages[0].text, "The clipboard unknown format");
    // The failed paste leaves the bet's earlier strategy in place.
    EXPECT_EQ(RangeToText(FindStrategy(bet, bet->boardMask)->second.strategy), copied);
}

// Paste on the last bet of decisions of two, three and five actions, locked or not. The
// actions split every hand evenly as stored, while the display shows 0 in every action for 22,
// which hardly reaches the node: the pasted 22 bets, every other hand gives the bet up to its
// siblings, and the board's 2h leaves its three 22 combos at 0 in every action.
TEST_F(MainWindowNodesTest, PasteSetsTheChosenActionOnLockedAndUnlockedDecisions)
{
    const struct {
        int actions;
        bool locked;
    } cases[] = {{2, false}, {2, true}, {3, false}, {3, true}, {5, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actions << " actions" << (c.locked ? ", locked" : ""));
        TableWindow& table = applyFlop();
        // The hand tables are filled once the window is up.
        const QSet<int> twos = {ComboIndexOfCards[0][1], ComboIndexOfCards[0][2], ComboIndexOfCards[0][3],
                                ComboIndexOfCards[1][2], ComboIndexOfCards[1][3], ComboIndexOfCards[2][3]};
        GameNode* root = table.treeRoot;
        // Actions beyond the wanted count are trimmed from the end.
        while (int(root->children.size()) > c.actions)
            table.DeleteNode(root->children.back());
        // Bets are added at raise-to amounts 1, 2, … When NewBetNode returns null, the next amount
        // is tried.
        for (double raiseTo = 1.0; int(root->children.size()) < c.actions; raiseTo += 1.0)
            if (GameNode* bet = NewBetNode(table.situation, root, raiseTo))
                table.AddNode(root, bet, int(root->children.size()));
        ASSERT_EQ(int(root->children.size()), c.actions);
        const BoardMask board = root->boardMask;
        for (GameNode* action : root->children) {
            // Each action gets 1/n, so the stored base strategies of a hand sum to 1. The
            // unblocked 22 combos are zeroed only in strategy and weight, while baseStrategy keeps
            // 1/n.
            NodeInfo& entry = giveEntry(action, 1.0f / float(c.actions));
            for (int hand : twos)
                if (!(ComboMasks[hand] & board))
                    entry.strategy[hand] = entry.absoluteWeights[hand] = 0.0f;
        }
        GameNode* target = root->children.back();
        // The paste targets the last action, which has to be a bet.
        ASSERT_GT(target->Bet, 0.0f);
        table.currentNode = target;
        if (c.locked)
            table.PushLockStrategy();

        QGuiApplication::clipboard()->setText(QStringLiteral("22"));
        table.PushPasteStrategy();

        // For each unblocked hand, the base strategies across actions must still sum to 1 within
        // 1e-6. The target must play 1 for 22 and 0 for every other hand, and blocked hands stay
        // at 0 in every action.
        for (int hand = 0; hand < kComboCount; ++hand) {
            const bool blocked = (ComboMasks[hand] & board) != 0;
            double sum = 0.0;
            for (GameNode* action : root->children) {
                const NodeInfo& stored = FindStrategy(action, action->boardMask)->second;
                const float played = stored.baseStrategy[hand];
                EXPECT_GE(played, 0.0f) << action->name.toStdString() << " hand " << hand;
                if (blocked) {
                    EXPECT_EQ(played, 0.0f) << action->name.toStdString() << " hand " << hand;
                }
                sum += played;
            }
            const NodeInfo& bet = FindStrategy(target, target->boardMask)->second;
            if (blocked)
                continue;
            EXPECT_NEAR(sum, 1.0, 1e-6) << "hand " << hand;
            EXPECT_EQ(bet.baseStrategy[hand], twos.contains(hand) ? 1.0f : 0.0f) << "hand " << hand;
        }
        // The window is closed so that the next case's applyFlop starts a fresh one.
        closeWindow();
    }
}

// A paste changes what the grid shows, so the window paints the grid again.
TEST_F(MainWindowNodesTest, PasteRepaintsTheGrid)
{
    TableWindow& table = applyFlop();
    GameNode* bet = firstBet(table.treeRoot);
    giveEntry(table.treeRoot->children.front(), 0.5f);
    giveEntry(bet, 0.5f);
    choose(table, bet);
    table.scrollArea->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.scrollArea));
    // Pending events are processed first, so only paints caused by the paste are seen.
    QCoreApplication::processEvents();

    // The grid's top-left cell, AA.
    const QRect aces(kGridLeft, kGridTop, kCellWidth, kCellHeight);
    // The filter records whether any paint region covers the AA cell. It returns false so the
    // paint still happens.
    struct GridPaints : QObject {
        explicit GridPaints(const QRect& cell) : cell(cell) {}
        QRect cell;
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted = painted || static_cast<QPaintEvent*>(event)->region().contains(cell);
            return false;
        }
    } paints(aces);
    table.installEventFilter(&paints);
    QGuiApplication::clipboard()->setText(QStringLiteral("AA"));
    table.PushPasteStrategy();
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.painted);
}

TEST_F(MainWindowNodesTest, MergingTakesTheFilesOfTheSameTreeOnceEach)
{
    TableWindow& table = applyFlop();
    const float stack = table.situation.playerStacks[0];
    ASSERT_TRUE(QDir().mkdir("merge"));
    // Sets the flop, chooses the board and saves the tree's results into merge/ under `name`.
    auto saveOnFlop = [&table](const int (&flop)[3], const QString& name) {
        std::copy(std::begin(flop), std::end(flop), table.situation.boardCards);
        table.ChooseBoard();
        QString message;
        EXPECT_TRUE(SaveResultFile(table.situation, table.treeRoot, 100.0f, QDir("merge").filePath(name), message))
            << message.toStdString();
    };
    const int flops[3][3] = {{0, 7, 14}, {48, 45, 22}, {4, 9, 40}};
    const char* names[3] = {"a.bin", "b.bin", "c.bin"};
    for (int k = 0; k < 3; ++k)
        saveOnFlop(flops[k], names[k]);
    // Another tree: Player1 has a shorter stack.
    table.PushClearSituation();
    // After a clear, halving Player1's stack grows a different tree, so other.bin must not be
    // merged.
    table.situation.playerStacks[0] = stack / 2;
    table.PushApplySituation();
    saveOnFlop(flops[0], "other.bin");
    // A file that is not a situation, which the merge skips.
    QFile notes(QDir("merge").filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a situation");
    notes.close();

    table.PushClearSituation();
    table.situation.playerStacks[0] = stack;
    table.PushApplySituation();
    // The first run merges the three files of the same tree. The second finds them already merged
    // and takes none.
    for (int run = 0; run < 2; ++run) {
        ui.fileAnswers.push_back(QStringLiteral("merge"));
        table.PushMergeTries();
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Success");
    EXPECT_EQ(ui.messages[0].text, "3 situation(s) were merged");
    EXPECT_EQ(ui.messages[1].text, "0 situation(s) were merged");
    ASSERT_EQ(table.situation.pathFlops.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const BoardMask flop = CardBit(flops[k][0]) | CardBit(flops[k][1]) | CardBit(flops[k][2]);
        // Each flop's board mask maps to the path of the file saved on it.
        EXPECT_EQ(table.situation.pathFlops[flop], QDir("merge").filePath(names[k])) << k;
    }
    EXPECT_EQ(table.lastMergeDir, "merge");
    EXPECT_EQ(ui.fileRequests.back().caption, "Choose situations directory");
    // The second prompt opens in the last merged folder.
    EXPECT_EQ(ui.fileRequests.back().dir, "merge");

    // Ranges that differ inside a hand class cannot be merged.
    GameNode* stub = table.situation.rangeNodes[0][0];
    table.CreateTempStrategies(stub);
    // One combo at 0.5 makes the range differ inside its hand class.
    stub->TempStrategy().strategy[ComboIndexOfCards[48][49]] = 0.5f;
    table.ApplyTempStrategies(stub);
    ui.fileAnswers.push_back(QStringLiteral("merge"));
    table.PushMergeTries();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].title, "Error");
    EXPECT_EQ(ui.messages[2].text, "This feature is not available for the current input ranges.");
}

TEST_F(MainWindowNodesTest, ALoadedTreeTakesTheResultsOfItsRestoreFile)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    NodeInfo solved;
    solved.id = 1;   // the root's first action, in pre-order
    solved.boardMask = root->boardMask;
    solved.hasStrategy = 1;
    std::fill(std::begin(solved.strategy), std::end(solved.strategy), 0.25f);
    StrategiesBlockWriter writer;
    writer.addStrategy(solved);
    QByteArray block;
    writer.appendTo(block);
    QByteArray stream;
    ASSERT_TRUE(CompressBlock(block, stream));
    QByteArray restore;
    // The restore file is a 32-bit length of the compressed stream followed by the stream itself.
    ByteWriter(restore).putI32(qint32(stream.size()));
    restore += stream;
    QFile file("restore.dat");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(restore);
    file.close();

    // A restore path that names a folder is passed over.
    ASSERT_TRUE(QDir().mkdir("folder"));
    // The folder is tried first and must not make the read fail. The file then supplies the
    // results.
    for (const char* path : {"folder", "restore.dat"}) {
        table.situation.restoreFilePath = QLatin1String(path);
        QByteArray tree;
        TreeBuffer buffer(table.situation);
        buffer.GenTreeBufferWithHeader(table.treeRoot, tree);
        buffer.GenPathFlops(tree);
        ASSERT_TRUE(table.ReadTreeFromBuffer(tree.constData(), int(tree.size()), false)) << path;
        // The restore path is kept as it was given, after the read.
        EXPECT_EQ(table.situation.restoreFilePath, path);
    }
    GameNode* first = table.treeRoot->children.front();
    const auto entry = FindStrategy(first, first->boardMask);
    ASSERT_NE(entry, first->strategies.end());
    // The root's first action, id 1, carries the restored 0.25 as its base strategy.
    EXPECT_EQ(entry->second.baseStrategy[ComboIndexOfCards[48][49]], 0.25f);
}

} // namespace
