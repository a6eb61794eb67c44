/*
 * Checks the runouts aggregation window that the main window opens, first for the river runouts of
 * a solved turn and then for flops stored in the situation. runAggregation runs a command that
 * opens the aggregation progress dialog. Meanwhile a 5 ms timer records the dialog's title and
 * stop button and can act on it through `watch`, for instance by clicking Stop. shownRows and
 * shownTexts read the window's table back, keyed by card or flop class. FlopRunoutsTest builds a
 * heads-up flop tree with made-up results on two flops, each saved as a result file listed in
 * situation.pathFlops, and checks that aggregation leaves the shown flop's results and labels in
 * place.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/StrategyAggregationWindow.h"
#include "mainwindow/SolvingWindowFixture.h"
#include "model/tree/StrategyLookup.h"

#include "support/situations/StrategiesBlockSupport.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <set>

namespace {

class MainWindowRunoutsTest : public SolvingWindowTest {
protected:
    StrategyAggregationWindow* runoutsWindow() const { return window().strategyAggregationWindow; }

    // The window's rows by key (card, or flop row), each with its role-32 values.
    std::map<int, std::vector<float>> shownRows() const
    {
        QTableWidget* table = runoutsWindow()->cardsTable();
        std::map<int, std::vector<float>> rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Row keys and cell values come from Qt::UserRole data, not from the displayed text.
            int key = table->item(row, 0)->data(Qt::UserRole).toInt();
            // On the flop the key is offset by kCanonicalFlopCount, so the flop tests can look
            // rows up by FlopIndexMap values.
            if (runoutsWindow()->street == kFlop)
                key += kCanonicalFlopCount;
            std::vector<float>& values = rows[key];
            for (int column = 1; column < table->columnCount(); ++column)
                values.push_back(table->item(row, column)->data(Qt::UserRole).toFloat());
        }
        return rows;
    }

    QStringList shownTexts() const
    {
        QTableWidget* table = runoutsWindow()->cardsTable();
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                texts << table->item(row, column)->text();
        return texts;
    }

    // Runs `command`, which opens the aggregation dialog; `watch` sees the dialog once it shows.
    void runAggregation(const std::function<void()>& command,
                        const std::function<void(QProgressDialog*)>& watch = nullptr)
    {
        QTimer sampler;
        bool seen = false;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            QProgressDialog* dialog = window().aggregationDialog;
            // The sampler acts only once, and only after the dialog both exists and is visible.
            if (seen || !dialog || !dialog->isVisible())
                return;
            seen = true;
            dialogTitle = dialog->windowTitle();
            // The stop button is taken as the dialog's first direct push-button child.
            stopButton = dialog->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
            if (watch)
                watch(dialog);
        });
        // Timer events arrive only while the command processes events. So `seen` being true shows
        // the dialog was visible while the aggregation ran its event loop.
        sampler.start(5);
        command();
        EXPECT_TRUE(seen);
        // The window must drop its aggregationDialog pointer once the command returns.
        EXPECT_EQ(window().aggregationDialog, nullptr);
    }

    QString dialogTitle;
    QPushButton* stopButton = nullptr;
};

} // namespace

// The turn is solved with its rivers; on a river action the runouts list every river card the
// engine solved, each row as the main window shows that river.
TEST_F(MainWindowRunoutsTest, RiverRunoutsOfASolvedTurnAreTheRiversAsTheTreeShowsThem)
{
    TableWindow& table = startWithEngine();
    solveTurnWithRivers(table);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    table.ChooseTreeStrategy(endOfStreetItem(kTurn), 0);
    ASSERT_TRUE(view(kRiver)->isEnabled());
    QTreeWidgetItem* actionItem = view(kRiver)->topLevelItem(0)->child(0);
    table.ChooseTreeStrategy(actionItem, 0);
    GameNode* node = table.currentNode;
    ASSERT_EQ(node->street, kRiver);
    // With a river action chosen, only the river runouts button is enabled.
    EXPECT_TRUE(named<QPushButton>("runoutsButton2")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("runoutsButton1")->isEnabled());

    // The full board is copied so the test can prove that aggregation puts every card back
    // afterwards.
    const int onShow[kBoardCardCount] = {table.situation.boardCards[0], table.situation.boardCards[1],
                                         table.situation.boardCards[2], table.situation.boardCards[3],
                                         table.situation.boardCards[4]};
    const QStringList riverLabels = itemTexts(kRiver);
    runAggregation([&] { named<QPushButton>("runoutsButton2")->click(); });
    EXPECT_EQ(dialogTitle, "Aggregate...");
    ASSERT_NE(stopButton, nullptr);
    EXPECT_EQ(stopButton->text(), "Stop");
    EXPECT_TRUE(runoutsWindow()->isVisible());
    EXPECT_EQ(runoutsWindow()->street, kRiver);
    EXPECT_TRUE(std::equal(std::begin(onShow), std::end(onShow), std::begin(table.situation.boardCards)));
    EXPECT_EQ(itemTexts(kRiver), riverLabels);

    // Every river that is not on the board was solved, and each is a row.
    const std::map<int, std::vector<float>> rows = shownRows();
    // The turn mask holds the first four board cards; every card outside it is a possible river.
    BoardMask turn = 0;
    for (int slot = 0; slot < 4; ++slot)
        turn |= CardBit(onShow[slot]);
    std::set<int> rivers;
    for (int card = 0; card < kCardCount; ++card)
        if (!(turn & CardBit(card)))
            rivers.insert(card);
    std::set<int> keys;
    for (const auto& row : rows)
        keys.insert(row.first);
    EXPECT_EQ(keys, rivers);

    // Each row is what the main window shows with that river on the board.
    const std::vector<GameNode*> actions = node->parent->children;
    const QStringList captions = [&] {
        QStringList texts;
        for (int column = 1; column < runoutsWindow()->cardsTable()->columnCount(); ++column)
            texts << runoutsWindow()->cardsTable()->horizontalHeaderItem(column)->text();
        return texts;
    }();
    // One column per sibling action, plus two EV columns, the last being Player2's.
    ASSERT_EQ(captions.size(), int(actions.size()) + 2);
    EXPECT_EQ(captions.back(), "Player2 EV");
    for (const auto& [river, values] : rows) {
        // Setting the river card and calling ChooseCardDestroyed shows the tree for that river, so
        // its labels and stored values can be compared with the row.
        table.situation.boardCards[4] = river;
        table.ChooseCardDestroyed(nullptr);
        const BoardMask board = turn | CardBit(river);
        for (size_t a = 0; a < actions.size(); ++a) {
            const NodeInfo& entry = FindStrategy(actions[a], board)->second;
            EXPECT_EQ(values[a], entry.shownNashDistance) << river << " " << a;
            // Tree labels end with the Nash distance to two decimals, followed by "% ".
            EXPECT_TRUE(actions[a]->treeItem->text(0).endsWith(QString::number(values[a], 'f', 2) + "% "))
                << actions[a]->treeItem->text(0).toStdString();
        }
        const NodeInfo& own = FindStrategy(node, board)->second;
        // The EV columns are the chosen node's own values plus half the starting pot.
        EXPECT_EQ(values[actions.size()], own.nodeValues[0] + table.situation.startPot * 0.5f) << river;
        EXPECT_EQ(values[actions.size() + 1], own.nodeValues[1] + table.situation.startPot * 0.5f) << river;
    }
    // The shown river is put back so the Stop check below starts from the original board.
    table.situation.boardCards[4] = onShow[4];
    table.ChooseCardDestroyed(nullptr);

    // "Stop" before the walk is through: the table and the tree stay as they were, the window
    // closed.
    const QStringList shown = shownTexts();
    const QStringList labels = itemTexts(kRiver);
    // Clicking Stop from `watch` ends the walk early; the window closes and the table, tree labels
    // and board stay as they were.
    runAggregation([&] { table.PushRunouts(); }, [](QProgressDialog* dialog) {
        dialog->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
    });
    EXPECT_FALSE(runoutsWindow()->isVisible());
    EXPECT_EQ(shownTexts(), shown);
    EXPECT_EQ(itemTexts(kRiver), labels);
    EXPECT_TRUE(std::equal(std::begin(onShow), std::end(onShow), std::begin(table.situation.boardCards)));

    // A turn node closes a window that shows rivers.
    runAggregation([&] { table.PushRunouts(); });
    ASSERT_TRUE(runoutsWindow()->isVisible());
    // Choosing a turn node hides the river window and switches which runouts button is enabled.
    table.ChooseTreeStrategy(view(kTurn)->topLevelItem(0)->child(0), 0);
    EXPECT_FALSE(runoutsWindow()->isVisible());
    EXPECT_TRUE(named<QPushButton>("runoutsButton1")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("runoutsButton2")->isEnabled());
}

namespace {

// A flop tree with made-up results on two stored flops, saved as their result files.
class FlopRunoutsTest : public MainWindowRunoutsTest {
protected:
    // fill clears each action's strategies, so storing `other` last would leave only its results
    // in the tree. The fill of onShow afterwards makes the tree hold just the shown flop's
    // results, and ChooseCardDestroyed then displays them.
    void SetUp() override
    {
        MainWindowRunoutsTest::SetUp();
        TableWindow& table = start();
        applyHeadsUp(table, kFlop);
        root = NodeOfItem(view(kFlop)->topLevelItem(0));
        ASSERT_GE(root->children.size(), 2u);
        table.situation.pathFlops[onShow] = storeFlop(onShow, 0.25f, 4.0f);
        table.situation.pathFlops[other] = storeFlop(other, 0.5f, -2.0f);
        fill(onShow, 0.25f, 4.0f);
        table.ChooseCardDestroyed(nullptr);
        // The menu's own entries arrive with other commands; the runouts entry needs a menu.
        for (QToolButton* button : table.findChildren<QToolButton*>())
            if (button->text() == "Save Tree")
                saveTreeButton = button;
        ASSERT_NE(saveTreeButton, nullptr);
        if (!saveTreeButton->menu())
            saveTreeButton->setMenu(new QMenu(saveTreeButton));
    }

    // The first action takes `share` of every hand and the rest split what is left; the first
    // action's values are value and value + 1.
    void fill(BoardMask flop, float share, float value)
    {
        // SetUp asserts at least two actions, so count - 1 is never zero. For example, share 0.25
        // with three actions gives 0.25, 0.375 and 0.375.
        const size_t count = root->children.size();
        for (size_t a = 0; a < count; ++a) {
            GameNode* action = root->children[a];
            action->strategies.clear();
            NodeInfo& entry = action->strategies[flop];
            entry.boardMask = flop;
            entry.hasStrategy = 1;
            const float taken = a == 0 ? share : (1.0f - share) / float(count - 1);
            std::fill(std::begin(entry.strategy), std::end(entry.strategy), taken);
            std::fill(std::begin(entry.baseStrategy), std::end(entry.baseStrategy), taken);
            entry.hasNashBlock = 1;
            entry.nodeValues[0] = value + float(a);
            entry.nodeValues[1] = value + float(a) + 1.0f;
        }
    }

    QString storeFlop(BoardMask flop, float share, float value)
    {
        fill(flop, share, value);
        // Each result file is named by the flop's mask number inside the fixture's folder.
        const QString path = QDir(folder.path()).filePath(QString::number(flop) + ".bin");
        // workerMessage is cleared first, so any text left after SaveResultFile comes from this
        // save.
        window().workerMessage.clear();
        window().SaveResultFile(path);
        EXPECT_TRUE(window().workerMessage.isEmpty()) << window().workerMessage.toStdString();
        return path;
    }

    QAction* flopRunoutsEntry() const
    {
        for (QAction* action : saveTreeButton->menu()->actions())
            if (action->text() == "Flop runouts")
                return action;
        return nullptr;
    }

    const BoardMask onShow = Board({"2h", "3c", "5s"});   // the board of a fresh window
    const BoardMask other = Board({"9c", "9d", "4h"});
    GameNode* root = nullptr;
    QToolButton* saveTreeButton = nullptr;
};

} // namespace

// The entry appears only once a flop node is chosen. Choosing the same node again must not add a
// second copy.
TEST_F(FlopRunoutsTest, StoredFlopsAreRowsByFlopClassAndTheTreeKeepsItsResults)
{
    TableWindow& table = window();
    GameNode* check = root->children.front();
    EXPECT_EQ(flopRunoutsEntry(), nullptr);
    table.ChooseTreeStrategy(check->treeItem, 0);
    QAction* entry = flopRunoutsEntry();
    ASSERT_NE(entry, nullptr);
    table.ChooseTreeStrategy(check->treeItem, 0);
    EXPECT_EQ(saveTreeButton->menu()->actions().count(entry), 1);

    const QStringList labels = itemTexts(kFlop);
    runAggregation([&] { entry->trigger(); });
    ASSERT_TRUE(runoutsWindow()->isVisible());
    EXPECT_EQ(runoutsWindow()->street, kFlop);

    const float halfPot = table.situation.startPot * 0.5f;
    const size_t count = root->children.size();
    const std::map<int, std::vector<float>> rows = shownRows();
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        BoardMask flop;
        float share;
        float value;
    } flops[] = {{onShow, 0.25f, 4.0f}, {other, 0.5f, -2.0f}};
    for (const auto& f : flops) {
        // Rows are keyed by flop class. The action columns show the shares as percentages, and the
        // two EV columns show the first action's values plus half the starting pot.
        const std::vector<float>& values = rows.at(FlopIndexMap.value(f.flop));
        ASSERT_EQ(values.size(), count + 2);
        EXPECT_NEAR(values[0], f.share * 100.0f, 1e-3);
        for (size_t a = 1; a < count; ++a)
            EXPECT_NEAR(values[a], (1.0f - f.share) / float(count - 1) * 100.0f, 1e-3);
        EXPECT_EQ(values[count], f.value + halfPot);
        EXPECT_EQ(values[count + 1], f.value + 1.0f + halfPot);
    }

    // The results on show are back, with their labels.
    EXPECT_EQ(itemTexts(kFlop), labels);
    // After aggregation each action again holds exactly one record, for the shown flop, and check
    // keeps its value 4.0.
    for (GameNode* action : root->children) {
        ASSERT_EQ(action->strategies.size(), 1u);
        EXPECT_EQ(action->strategies.begin()->first, onShow);
    }
    EXPECT_EQ(check->strategies.begin()->second.nodeValues[0], 4.0f);

    // "Stop" leaves the results on show too.
    runAggregation([&] { entry->trigger(); }, [](QProgressDialog* dialog) {
        dialog->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
    });
    EXPECT_FALSE(runoutsWindow()->isVisible());
    EXPECT_EQ(itemTexts(kFlop), labels);
    EXPECT_EQ(check->strategies.begin()->first, onShow);

    // Without stored flops the entry goes; a cleared situation empties the gathered figures.
    table.situation.pathFlops.clear();
    table.UpdateFlopRunnaouts();
    EXPECT_EQ(flopRunoutsEntry(), nullptr);
    // A dummy gathered record proves that PushClearSituation empties storedFlopResults.
    runoutsWindow()->storedFlopResults[{onShow, check}] = {};
    table.PushClearSituation();
    EXPECT_TRUE(runoutsWindow()->storedFlopResults.empty());
    EXPECT_FALSE(runoutsWindow()->isVisible());
}

// The situation saved with its stored flops and opened again through File > Open keeps them:
// "Flop runouts" lists both flops again.
TEST_F(FlopRunoutsTest, ASituationReopenedFromItsFileKeepsItsStoredFlops)
{
    TableWindow& table = window();
    const std::map<BoardMask, QString> stored = table.situation.pathFlops;
    const QString path = saveSituation("merged.bin");
    ASSERT_TRUE(ui.messages.empty());
    table.PushClearSituation();
    ASSERT_TRUE(table.situation.pathFlops.empty());

    // The queued path answers the open dialog, so PushOpen loads the saved situation.
    ui.fileAnswers.push_back(path);
    table.PushOpen();
    ASSERT_EQ(table.situationApplied, 1);
    EXPECT_EQ(table.situation.pathFlops, stored);

    // root is read again from the flop view of the reopened situation before its first action is
    // chosen.
    root = NodeOfItem(view(kFlop)->topLevelItem(0));
    table.ChooseTreeStrategy(root->children.front()->treeItem, 0);
    ASSERT_NE(saveTreeButton->menu(), nullptr);
    QAction* entry = flopRunoutsEntry();
    ASSERT_NE(entry, nullptr);
    runAggregation([&] { entry->trigger(); });
    ASSERT_TRUE(runoutsWindow()->isVisible());
    std::set<int> keys;
    for (const auto& row : shownRows())
        keys.insert(row.first);
    // Both stored flops come back as rows, keyed by their flop classes.
    EXPECT_EQ(keys, (std::set<int>{FlopIndexMap.value(onShow), FlopIndexMap.value(other)}));
}
