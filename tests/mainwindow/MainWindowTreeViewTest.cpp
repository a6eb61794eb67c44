#include "mainwindow/MainWindow.h"

#include "jobs/SituationFileTable.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/tree/StrategyLookup.h"

#include "support/situations/GameTreeSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// A flop applied from the default form (2h 3c 5s, stacks 100, pot 10), with results filed
// into it through a strategies block as an engine sends them.
class MainWindowTreeViewTest : public TableWindowTest {
protected:
    TableWindow& applyFlop()
    {
        TableWindow& table = start();
        table.PushApplySituation();
        table.situation.nodeIdMap.clear();
        table.UpdateMapTree(table.treeRoot);
        return table;
    }

    qint32 idOf(const TableWindow& table, const GameNode* node) const
    {
        for (const auto& [id, mapped] : table.situation.nodeIdMap)
            if (mapped == node)
                return id;
        ADD_FAILURE() << "no id for " << node->name.toStdString();
        return -1;
    }

    // A result of the node for the flop, each hand's strategy by `frequency`.
    std::unique_ptr<NodeInfo> result(const TableWindow& table, const GameNode* node,
                                     const std::function<float(int)>& frequency) const
    {
        auto entry = std::make_unique<NodeInfo>();
        entry->id = idOf(table, node);
        entry->boardMask = table.treeRoot->boardMask;
        entry->hasStrategy = 1;
        entry->hasEV = 1;
        for (int hand = 0; hand < kComboCount; ++hand) {
            const bool blocked = ComboMasks[hand] & entry->boardMask;
            entry->strategy[hand] = blocked ? 0.0f : frequency(hand);
            entry->EV[hand] = blocked ? 0.0f : 1.0f;
        }
        return entry;
    }

    void read(TableWindow& table, const StrategiesBlockWriter& writer) const
    {
        QByteArray block;
        writer.appendTo(block);
        ASSERT_TRUE(ReadStrategiesFromBuffer(table.situation, block.constData(), block.size(), nullptr));
        table.UpdateTree(0);
    }

    static QString label(const GameNode* node) { return node->treeItem->text(0); }
};

GameNode* ChildNamed(GameNode* node, const QString& prefix)
{
    for (GameNode* child : node->children)
        if (child->name.startsWith(prefix))
            return child;
    ADD_FAILURE() << "no child " << prefix.toStdString() << " below " << node->name.toStdString();
    return nullptr;
}

TEST_F(MainWindowTreeViewTest, ResultsGiveFrequencyAndNashLabelsAndLockIcons)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    // Player2's answers to Player1's bet: call, fold and the raises.
    GameNode* bet = ChildNamed(root, "Player1 Bet");
    ASSERT_NE(bet, nullptr);
    const std::vector<GameNode*> actions = bet->children;
    ASSERT_GE(actions.size(), 3u);

    StrategiesBlockWriter writer;
    auto rootEntry = std::make_unique<NodeInfo>();
    rootEntry->id = 0;
    rootEntry->boardMask = root->boardMask;
    rootEntry->hasNashBlock = 1;
    rootEntry->nashDistances[0] = 0.3f;
    rootEntry->nashDistances[1] = 0.6f;
    rootEntry->nashDistances[2] = 0.9f;
    writer.addStrategy(*rootEntry);
    const float mix[] = {0.5f, 0.3f, 0.2f};
    for (size_t k = 0; k < actions.size(); ++k) {
        auto entry = result(table, actions[k], [&](int) { return k < 3 ? mix[k] : 0.0f; });
        if (k == 0) {
            entry->locked = 1;
            entry->handMask.assign(kComboCount, true);
        }
        if (k == 1) {
            // Locked for every hand but one that reaches the action.
            entry->locked = 1;
            entry->handMask.assign(kComboCount, true);
            entry->handMask[kComboCount - 1] = false;
        }
        writer.addStrategy(*entry);
    }
    writer.addNashLevel(3, 3, 1.0f, 2.0f);
    read(table, writer);

    EXPECT_EQ(label(root), "Flop 2h 3c 5s - Nash Dist. 0.450");
    EXPECT_EQ(label(actions[0]), actions[0]->name + " - 50.00% ");
    EXPECT_EQ(label(actions[1]), actions[1]->name + " - 30.00% ");
    EXPECT_EQ(label(actions[2]), actions[2]->name + " - 20.00% ");
    EXPECT_EQ(actions[0]->treeItem->icon(0).cacheKey(), table.actionIcons[kBlockIcon].cacheKey());
    EXPECT_EQ(actions[1]->treeItem->icon(0).cacheKey(), table.actionIcons[kBlockHalfIcon].cacheKey());
    EXPECT_TRUE(actions[2]->treeItem->icon(0).isNull());
    EXPECT_FLOAT_EQ(FindStrategy(actions[0], actions[0]->boardMask)->second.absoluteWeights[kComboCount - 1], 1.0f);

    // 33%: the mix 0.5 / 0.3 / 0.2 becomes a third each, and the root shows the level's distance.
    table.rounding[0] = 3;
    for (int refresh = 0; refresh < 2; ++refresh) {
        table.UpdateTree(0);
        EXPECT_EQ(label(root), "Flop 2h 3c 5s - Nash Dist. 1.500 (33%)");
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(label(actions[size_t(k)]), actions[size_t(k)]->name + " - 33.33% ") << refresh;
        const NodeInfo& first = FindStrategy(actions[0], actions[0]->boardMask)->second;
        EXPECT_FLOAT_EQ(first.strategy[kComboCount - 1], 1.0f / 3);
        EXPECT_FLOAT_EQ(first.baseStrategy[kComboCount - 1], 0.5f);
    }
    // Back to the mixes as received.
    table.rounding[0] = 0;
    table.UpdateTree(0);
    EXPECT_EQ(label(actions[1]), actions[1]->name + " - 30.00% ");
}

TEST_F(MainWindowTreeViewTest, EVsAreRelativeToFoldingAndUnreachedHandsPlayNothing)
{
    TableWindow& table = applyFlop();
    GameNode* bet = ChildNamed(table.treeRoot, "Player1 Bet");
    ASSERT_NE(bet, nullptr);
    // Player2 folded to the bet: Player3 calls or folds, and his fold ends the hand.
    GameNode* facing = ChildNamed(bet, "Player2 Fold");
    ASSERT_NE(facing, nullptr);
    GameNode* call = ChildNamed(facing, "Player3 Call");
    GameNode* fold = ChildNamed(facing, "Player3 Fold");
    ASSERT_TRUE(call && fold);
    ASSERT_EQ(fold->type, kFoldTerminal);
    // Player1 never bets the hand `skipped`; he checks it.
    const int skipped = ComboIndexOfCards[MakeCard(12, 0)][MakeCard(12, 1)];   // Ah Ad
    GameNode* check = table.treeRoot->children.front();

    StrategiesBlockWriter writer;
    writer.addStrategy(*result(table, check, [&](int hand) { return hand == skipped ? 1.0f : 0.0f; }));
    writer.addStrategy(*result(table, bet, [&](int hand) { return hand == skipped ? 0.0f : 1.0f; }));
    auto callEntry = result(table, call, [](int) { return 0.75f; });
    auto foldEntry = result(table, fold, [](int) { return 0.25f; });
    for (int hand = 0; hand < kComboCount; ++hand) {
        callEntry->EV[hand] = 7.0f;
        foldEntry->EV[hand] = -1.0f;
    }
    writer.addStrategy(*callEntry);
    writer.addStrategy(*foldEntry);
    read(table, writer);

    const int hand = ComboIndexOfCards[MakeCard(11, 0)][MakeCard(11, 1)];   // Kh Kd
    const NodeInfo& called = FindStrategy(call, call->boardMask)->second;
    // Against the fold's value of -1 the call gains 8.
    EXPECT_FLOAT_EQ(called.baseEV[hand], 7.0f);
    EXPECT_FLOAT_EQ(called.EV[hand], 8.0f);
    const NodeInfo& bets = FindStrategy(bet, bet->boardMask)->second;
    EXPECT_EQ(bets.strategy[skipped], 0.0f);
    EXPECT_FLOAT_EQ(bets.absoluteWeights[skipped], 1.0f);
    // Player3's reach is untouched by Player1's choice: each of his hands calls 75%.
    EXPECT_EQ(label(call), call->name + " - 75.00% ");
    EXPECT_FLOAT_EQ(called.absoluteWeights[skipped], 1.0f);

    // Below the check, Player1's reach with the hand he bets is 0: his strategy there is 0,
    // his EV stays.
    GameNode* checkBack = nullptr;
    ForEachNode(check, [&](GameNode* n) {
        if (!checkBack && n != check && n->actor == 0 && n->street == kFlop)
            checkBack = n;
    });
    ASSERT_NE(checkBack, nullptr);
    StrategiesBlockWriter later;
    later.addStrategy(*result(table, checkBack, [](int) { return 1.0f; }));
    read(table, later);
    const NodeInfo& again = FindStrategy(checkBack, checkBack->boardMask)->second;
    EXPECT_EQ(again.strategy[hand], 0.0f);
    EXPECT_EQ(again.baseStrategy[hand], 1.0f);
    EXPECT_EQ(again.strategy[skipped], 1.0f);
    EXPECT_NE(again.EV[hand], 0.0f);
}

TEST_F(MainWindowTreeViewTest, ChosenNodeShowsItsFiguresAndGridHands)
{
    TableWindow& table = applyFlop();
    GameNode* bet = ChildNamed(table.treeRoot, "Player1 Bet");
    StrategiesBlockWriter writer;
    writer.addStrategy(*result(table, bet, [](int) { return 1.0f; }));
    read(table, writer);

    table.ChooseTreeStrategy(bet->treeItem, 0);
    EXPECT_EQ(table.currentNode, bet);
    EXPECT_EQ(table.currentStrategy, &FindStrategy(bet, bet->boardMask)->second);
    EXPECT_EQ(named<QLabel>("potValueLabel")->text(), QString::number(bet->pot, 'f', 2));
    EXPECT_EQ(named<QLabel>("stackValueLabel0")->text(), QString::number(100.0 - bet->Bets[0], 'f', 2));
    EXPECT_EQ(named<QLabel>("stackValueLabel1")->text(), "100.00");
    // AA: six live combos; 22 lost the deuce of hearts to the board; AKs four.
    EXPECT_EQ(table.gridCellLiveCounts[0], 6);
    EXPECT_EQ(table.gridCellHands[0].size(), 6u);
    EXPECT_EQ(table.gridCellLiveCounts[12 * 13 + 12], 3);
    EXPECT_EQ(table.gridCellLiveCounts[1 * 13 + 0], 4);
    EXPECT_EQ(table.gridCellLiveCounts[0 * 13 + 1], 12);
    // First card's suit outer, second's inner: AhKh, AdKd, AsKs, AcKc.
    EXPECT_EQ(table.gridCellHands[13].front(), ComboIndexOfCards[MakeCard(12, 0)][MakeCard(11, 0)]);
    EXPECT_EQ(table.gridCellHands[13].back(), ComboIndexOfCards[MakeCard(12, 3)][MakeCard(11, 3)]);

    // A node without a result shows its figures but no hands.
    table.ChooseTreeStrategy(table.treeRoot->treeItem, 0);
    EXPECT_EQ(table.currentStrategy, nullptr);
    EXPECT_EQ(table.gridCellLiveCounts[0], 0);
    EXPECT_EQ(named<QLabel>("nashEvValueLabel0")->text(), "");
}

TEST_F(MainWindowTreeViewTest, NashEVsFollowThePayModeAndTheShowModeWhatTheResultHolds)
{
    TableWindow& table = applyFlop();
    GameNode* node = table.treeRoot->children.front();
    NodeInfo& entry = node->strategies[node->boardMask];
    entry.hasNashBlock = 1;
    entry.nodeValues[0] = 1.5f;
    entry.nodeValues[1] = -2.25f;
    entry.nodeValues[2] = 0.75f;
    table.icmSeatEquity[0] = 1.0f;
    table.icmSeatEquity[1] = 2.0f;
    table.currentNode = node;

    struct PayCase {
        int mode;
        QStringList labels;
    };
    const PayCase payCases[] = {
        {0, {"6.500", "2.750", "5.750"}},
        {1, {"0.500", "-4.250", ""}},
        {2, {"6.500", "2.750", "5.750"}},
    };
    for (const PayCase& c : payCases) {
        table.situation.icmConfig.mode = c.mode;
        table.UpdateStrategy();
        for (int player = 0; player < 3; ++player)
            EXPECT_EQ(named<QLabel>(QStringLiteral("nashEvValueLabel%1").arg(player))->text(), c.labels[player])
                << "mode " << c.mode << " player " << player;
    }

    struct ShowCase {
        bool strategy;
        bool ev;
        int before;
        int after;
    };
    const ShowCase showCases[] = {
        {true, true, 1, 1}, {true, false, 1, 0}, {true, false, 2, 2}, {true, false, 3, 3}, {false, true, 2, 1},
        {false, true, 0, 1},
    };
    for (const ShowCase& c : showCases) {
        entry.hasStrategy = c.strategy;
        entry.hasEV = c.ev;
        // The box lists the modes 0 to 2; the equity view (3) has no entry.
        if (c.before < 3)
            named<QComboBox>("showModeBox")->setCurrentIndex(c.before);
        else
            table.showMode = c.before;
        table.UpdateStrategy();
        EXPECT_EQ(table.showMode, c.after) << c.strategy << c.ev << " from " << c.before;
        if (c.after < 3) {
            EXPECT_EQ(named<QComboBox>("showModeBox")->currentIndex(), c.after);
        }
    }
}

TEST_F(MainWindowTreeViewTest, ClearingResultsKeepsLocksAndTheFlopsRestoreData)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    GameNode* first = root->children.front();
    first->strategies[root->boardMask].hasStrategy = 1;
    root->children.back()->strategies[root->boardMask].locked = 1;
    root->restoreFlag = 1;
    root->restores[root->boardMask];
    table.currentStrategy = &first->strategies[root->boardMask];

    table.ClearStrategy(root);
    EXPECT_TRUE(first->strategies.empty());
    EXPECT_EQ(root->children.back()->strategies.size(), 1u);
    EXPECT_EQ(root->restoreFlag, 1);
    EXPECT_EQ(table.currentStrategy, nullptr);

    // Numbered in pre-order from 0, as the tree buffer numbers its nodes.
    table.situation.nodeIdMap.clear();
    table.UpdateMapTree(root);
    EXPECT_EQ(table.situation.nodeIdMap.at(0), root);
    EXPECT_EQ(table.situation.nodeIdMap.at(1), first);
    EXPECT_EQ(int(table.situation.nodeIdMap.size()), CountNodes(root));
}

TEST_F(MainWindowTreeViewTest, BoardCardsMayChangeWhereNoLaterStreetIsOpen)
{
    TableWindow& table = applyFlop();
    auto states = [&table] {
        table.UpdateStateCards();
        return std::vector<int>(std::begin(table.cardStates), std::end(table.cardStates));
    };
    // 1: the card may change, 2: it is fixed, 0: not on the viewed board.
    table.ChooseTreeStrategy(table.treeRoot->treeItem, 0);
    EXPECT_EQ(states(), std::vector<int>({1, 1, 1, 0, 0}));
    // The flop's closing node opens the turn: the flop is fixed, the turn card may change.
    GameNode* flopEnd = Follow(table.treeRoot, {"Player1 Check", "Player2 Check", "Player3 Check"});
    ASSERT_NE(flopEnd, nullptr);
    table.ChooseTreeStrategy(flopEnd->treeItem, 0);
    EXPECT_EQ(states(), std::vector<int>({2, 2, 2, 1, 0}));
}

// A three-way result whose players are off by different amounts: the tree label, the
// rounding dialog's unrounded row and the jobs table's row of the saved file all show the
// mean of Player1's and Player2's distances, the figure the file's description stores.
TEST_F(MainWindowTreeViewTest, OneResultShowsOneNashDistanceInTreeRoundingDialogAndJobsTable)
{
    TableWindow& table = applyFlop();
    GameNode* root = table.treeRoot;
    StrategiesBlockWriter writer;
    auto rootEntry = std::make_unique<NodeInfo>();
    rootEntry->boardMask = root->boardMask;
    rootEntry->hasNashBlock = 1;
    rootEntry->hasNashValue = 1;
    const float distances[] = {0.2f, 0.182f, 0.341f};
    std::copy(std::begin(distances), std::end(distances), rootEntry->nashDistances);
    writer.addStrategy(*rootEntry);
    read(table, writer);

    const QString shown = QStringLiteral("0.191");
    EXPECT_EQ(label(root), "Flop 2h 3c 5s - Nash Dist. " + shown);

    QStringList rows;
    ui.dialogAnswers.push_back([&](QDialog* dialog) {
        for (const QLabel* text : dialog->findChildren<QLabel*>())
            if (text->geometry().topLeft() == QPoint(100, 40))
                rows << text->text();
        return int(QDialog::Rejected);
    });
    table.PushRound();
    EXPECT_EQ(rows, QStringList{shown});

    const QString path = QDir(folder.path()).filePath(QStringLiteral("flop.trs"));
    table.SaveResultFile(path);
    SituationFileTable jobs(QStringLiteral("Status"), 75, nullptr);
    ASSERT_TRUE(jobs.appendSituation(path, QString()));
    EXPECT_EQ(jobs.item(0, SituationFileTable::kNashDist)->text(), shown);
    EXPECT_FLOAT_EQ(jobs.item(0, SituationFileTable::kNashDist)->data(Qt::UserRole).toFloat(),
                    distances[0] + distances[1]);
}

} // namespace
