/*
 * Tests the EV aggregation run from the apply button's menu. A flop situation is applied, and each
 * flop file is saved with hand-written player EV records at the root. The file paths are
 * registered in pathFlops, and UpdatePathFlops adds the "EV aggregation" entry. Running the entry
 * reads every file and weights each hand's EV by the player's range share and the file's hand
 * weight. It then opens an EvAggregationWindow with one record per flop. The tests check these
 * means and that the live tree is restored afterwards. They also check that Stop ends the walk
 * early and keeps the earlier window, that engine-solved flops share out the pot, how cards are
 * chosen from the aggregation window, and that every connection by signature resolves.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/EvAggregationWindow.h"
#include "mainwindow/StubRanges.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/tree/StrategyLookup.h"

#include "support/engines/EngineSpotSupport.h"
#include "support/environment/QtWarningRecorder.h"
#include "support/situations/EvAggregationSupport.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

// The button reads "Apply Situation" before a situation is applied and "Save Tree" after, so both
// texts are matched. Returns nullptr when neither is found.
QToolButton* ApplyButton(TableWindow& table)
{
    for (auto* button : table.findChildren<QToolButton*>())
        if (button->text() == "Save Tree" || button->text() == "Apply Situation")
            return button;
    return nullptr;
}

QStringList EntriesOf(QToolButton* button)
{
    // The list is empty when the button is null or has no menu.
    QStringList texts;
    if (button && button->menu())
        for (QAction* action : button->menu()->actions())
            texts << action->text();
    return texts;
}

// Which entries a node has, by key: what "as it was" compares.
std::map<BoardMask, float> FirstEvs(const GameNode* node)
{
    // Only EV[0] is sampled, so two equal maps mean the same keys with the same first EV.
    std::map<BoardMask, float> evs;
    for (const auto& [key, entry] : node->strategies)
        evs[key] = entry.EV[0];
    return evs;
}

// A flop of the window solved by hand three times over: each flop's file holds the root's EV
// records of the players, written from the window's own tree, so the node ids fit.
class MainWindowEvAggregationTest : public TableWindowTest {
protected:
    TableWindow& startOnFlop()
    {
        // A single pot-size bet for every player keeps the flop tree small.
        TableWindow& table = start();
        streetButton(kFlop)->setChecked(true);
        for (int player = 0; player < kPlayerCount; ++player)
            table.situation.betSizings[player] = StreetPlan({kFlop}, {1.0f}, 1);
        table.PushApplySituation();
        // Each later step assumes exactly one applied situation.
        EXPECT_EQ(table.situationApplied, 1);
        // Player1 enters with two hands; the others with every hand.
        float* range = table.situation.rangeNodes[kFlop][0]->strategies.begin()->second.strategy;
        std::fill(range, range + kComboCount, 0.0f);
        range[HandIndex("AsAd")] = 1.0f;
        range[HandIndex("KsKd")] = 0.5f;
        return table;
    }

    QString saveFlop(TableWindow& table, const char* name, std::initializer_list<const char*> flop,
                     const FlopEvs& players)
    {
        // The records are added to the live root only for the length of the save. They are then
        // erased, so the tree the window shows is unchanged.
        GameNode* root = table.treeRoot;
        for (int player = 0; player < kPlayerCount; ++player) {
            // Each player's record is keyed and masked by PlayerEvKey(player).
            NodeInfo& entry = root->strategies[PlayerEvKey(player)];
            entry.boardMask = PlayerEvKey(player);
            entry.hasEV = 1;
            // Both arrays are zeroed first, so a hand not listed has weight 0 and drops out of the
            // mean.
            std::fill(std::begin(entry.handWeights), std::end(entry.handWeights), 0.0f);
            std::fill(std::begin(entry.baseEV), std::end(entry.baseEV), 0.0f);
            for (const HandEv& value : players[size_t(player)]) {
                entry.baseEV[HandIndex(value.hand)] = value.ev;
                entry.handWeights[HandIndex(value.hand)] = value.weight;
            }
        }
        int slot = 0;
        // Only the first three board slots are written, one per given card.
        for (const char* card : flop)
            table.situation.boardCards[slot++] = ParseCard(QLatin1String(card));
        const QString path = saveSituation(QLatin1String(name));
        for (int player = 0; player < kPlayerCount; ++player)
            root->strategies.erase(PlayerEvKey(player));
        // The path is registered under the flop's mask, which is how the aggregation finds each
        // file.
        table.situation.pathFlops[Board(flop)] = path;
        return path;
    }

    void saveThreeFlops(TableWindow& table)
    {
        // Each player's list holds {hand, ev, weight}. Player1 on a gives AsAd 10 at weight 1 and
        // KsKd -4 at weight 0.5.
        saveFlop(table, "a.bin", {"2c", "3d", "4h"},
                 {{{{"AsAd", 10.0f, 1.0f}, {"KsKd", -4.0f, 0.5f}}, {{"7h6h", 3.0f, 1.0f}}, {{"AsAd", 1.0f, 2.0f}}}});
        saveFlop(table, "b.bin", {"5c", "8d", "Jh"},
                 {{{{"AsAd", 2.0f, 1.0f}, {"KsKd", 8.0f, 1.0f}}, {{"7h6h", -1.0f, 1.0f}}, {{"KsKd", 4.0f, 0.5f}}}});
        saveFlop(table, "c.bin", {"9c", "Td", "Qh"},
                 {{{{"KsKd", -6.0f, 0.25f}}, {{"7h6h", 0.5f, 1.0f}, {"AsAd", 2.5f, 1.0f}}, {}}});
        // A failed save shows up as a message, and the first message's text is streamed into the
        // failure.
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    }

    // Runs the menu entry as the user does; "Stop" is clicked as soon as the dialog shows when
    // `stop` is set.
    void runEvAggregation(TableWindow& table, bool stop = false)
    {
        // The entry is looked up by text in the apply button's menu, the path a user takes.
        QAction* entry = nullptr;
        for (QAction* action : ApplyButton(table)->menu()->actions())
            if (action->text() == "EV aggregation")
                entry = action;
        ASSERT_NE(entry, nullptr);
        QTimer stopper;
        // While the progress dialog shows, the timer clicks its first direct-child push button,
        // which is Stop. It then halts itself so it clicks only once.
        QObject::connect(&stopper, &QTimer::timeout, [&table, &stopper] {
            if (auto* dialog = table.findChild<QProgressDialog*>()) {
                EXPECT_EQ(dialog->windowTitle(), "Ev Aggregate...");
                dialog->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
                stopper.stop();
            }
        });
        // The zero-interval timer is started only for a stop run. It fires from the event loop
        // that runs once trigger() shows the dialog.
        if (stop)
            stopper.start(0);
        entry->trigger();
    }
};

TEST_F(MainWindowEvAggregationTest, EachFlopGetsTheRangeAndWeightMeanOfItsPlayers)
{
    TableWindow& table = startOnFlop();
    saveThreeFlops(table);
    // Calling UpdatePathFlops twice checks that the entry is not added a second time.
    table.UpdatePathFlops();
    table.UpdatePathFlops();
    EXPECT_EQ(EntriesOf(ApplyButton(table)).count("EV aggregation"), 1);

    GameNode* root = table.treeRoot;
    const BoardMask board = root->boardMask;
    // A distinct first EV on the root's own board lets the later comparison catch the tree being
    // left changed.
    root->strategies[board].EV[0] = 0.75f;
    const auto before = FirstEvs(root);

    runEvAggregation(table);

    ASSERT_FALSE(table.evAggregationWindow.isNull());
    const FlopEvMap& records = table.evAggregationWindow->flopEvs;
    ASSERT_EQ(records.size(), 3u);
    // Player1's range: AsAd 1, KsKd 0.5; the others hold every hand.
    // a: (10*1*1 - 4*0.5*0.5) / (1 + 0.25) = 9 / 1.25; b: (2 + 8*0.5) / 1.5; c: KsKd alone.
    const struct {
        BoardMask flop;
        float playerEV[kPlayerCount];
    } expected[] = {
        {Board({"2c", "3d", "4h"}), {7.2f, 3.0f, 1.0f}},
        {Board({"5c", "8d", "Jh"}), {4.0f, -1.0f, 4.0f}},
        {Board({"9c", "Td", "Qh"}), {-6.0f, 1.5f, std::nanf("")}},
    };
    // Player2 and Player3 count every hand fully. On c, Player2 gives (0.5 + 2.5) / 2 = 1.5.
    // Player3 has no hands there, so his EV is NaN.
    for (const auto& flop : expected) {
        ASSERT_EQ(records.count(flop.flop), 1u);
        for (int player = 0; player < kPlayerCount; ++player) {
            const float ev = records.at(flop.flop).playerEV[player];
            if (std::isnan(flop.playerEV[player]))
                EXPECT_TRUE(std::isnan(ev));
            else
                EXPECT_FLOAT_EQ(ev, flop.playerEV[player]) << player;
        }
    }
    // The window keeps its own copy of the ranges: Player1's KsKd share of 0.5.
    EXPECT_EQ(table.evAggregationWindow->ranges[0][HandIndex("KsKd")], 0.5f);
    EXPECT_EQ(table.evAggregationWindow->windowTitle(), "Ev Aggregation");
    EXPECT_EQ(table.evAggregationWindow->flopsTable->rowCount(), 72);
    // The tree shows what it showed before.
    EXPECT_EQ(FirstEvs(root), before);
    EXPECT_EQ(root->boardMask, board);
    // After the run the progress dialog pointer is cleared and the engine process is back on the
    // window's thread.
    EXPECT_EQ(table.aggregationDialog, nullptr);
    EXPECT_EQ(table.engineProcess.thread(), table.thread());

    // The window works on after the situation it came from is gone.
    table.PushClearSituation();
    EXPECT_TRUE(table.situation.pathFlops.empty());
    table.evAggregationWindow->allButton->click();
    EXPECT_EQ(table.evAggregationWindow->countLabel->text(), "72/72");
    EXPECT_FLOAT_EQ(table.evAggregationWindow->handEv[0][HandIndex("AsAd")], 6.0f);   // (10 + 2) / 2
    table.evAggregationWindow->close();
}

TEST_F(MainWindowEvAggregationTest, StopLeavesTheWindowAndTheTreeAsTheyWere)
{
    TableWindow& table = startOnFlop();
    saveThreeFlops(table);
    table.UpdatePathFlops();
    runEvAggregation(table);
    // The window from the first run is held, so the test can check that the stopped run neither
    // replaces nor changes it.
    QPointer<EvAggregationWindow> first = table.evAggregationWindow.data();
    ASSERT_FALSE(first.isNull());
    // The first row's column-1 value, read from its UserRole data, is kept for comparison after
    // the stopped run.
    const std::vector<float> shown = {first->flopsTable->item(0, 1)->data(Qt::UserRole).toFloat()};

    // Many flops, all read from one file, so that "Stop" comes while the walk runs.
    const QString path = table.situation.pathFlops.begin()->second;
    // Every canonical flop points at one file, so the walk runs long enough for Stop to arrive
    // during it.
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop)
        table.situation.pathFlops[CanonicalFlopMask(flop)] = path;
    const BoardMask board = table.treeRoot->boardMask;
    table.treeRoot->strategies[board].EV[0] = 0.75f;
    const auto before = FirstEvs(table.treeRoot);

    runEvAggregation(table, true);

    EXPECT_TRUE(table.stopAggregation);
    // Fewer records were collected than flops registered, which shows that the walk ended early.
    EXPECT_LT(table.EvAggregationMap.size(), table.situation.pathFlops.size());
    EXPECT_EQ(table.evAggregationWindow.data(), first.data());
    EXPECT_EQ(first->flopEvs.size(), 3u);
    EXPECT_EQ(std::vector<float>{first->flopsTable->item(0, 1)->data(Qt::UserRole).toFloat()}, shown);
    EXPECT_EQ(FirstEvs(table.treeRoot), before);
    EXPECT_EQ(table.treeRoot->boardMask, board);
    EXPECT_EQ(table.aggregationDialog, nullptr);
    first->close();
}

// Three flops solved by the engine beside the tests, three players with a few hands each, some
// of them partly:
// without rake the pot goes to the players, so on every flop their EVs share out the start
// pot, whatever the engine's strategies.
TEST_F(MainWindowEvAggregationTest, EnginesFlopsShareOutThePot)
{
    TableWindow& table = start();
    table.calculateSetting.mode[kFlop] = CalculateSetting::ModeOf(0, 0);
    // The board is emptied, then slots 0 to 2 are filled from two-character pairs: "2c3d9h" gives
    // 2c, 3d and 9h. A flop with one pot bet is then applied and each player's range set to seven
    // hands.
    auto apply = [&](const char* flop) {
        const QString cards = QLatin1String(flop);
        std::fill(std::begin(table.situation.boardCards), std::end(table.situation.boardCards), kNoCard);
        for (int slot = 0; slot < 3; ++slot)
            table.situation.boardCards[slot] = ParseCard(cards.mid(2 * slot, 2));
        streetButton(kFlop)->setChecked(true);
        for (int player = 0; player < kPlayerCount; ++player)
            table.situation.betSizings[player] = StreetPlan({kFlop}, {1.0f}, 1);
        table.PushApplySituation();
        SetStubRange(table, kFlop, 0, {"AsAd", "KsKd", "4s6s", "QcJc", "8h8d", "TdTc", "AcQd"});
        SetStubRange(table, kFlop, 1, {"AcKc", "6h6d", "Th8c", "AhQh", "JdTd", "9s9d", "7s7h"});
        SetStubRange(table, kFlop, 2, {"QsQh", "5s5d", "AdKh", "Jc9c", "3h3s", "KcQc", "8c8s"});
        // Hands partly in range count with their share.
        table.situation.rangeNodes[kFlop][0]->strategies.begin()->second.strategy[HandIndex("AsAd")] = 0.5f;
        table.situation.rangeNodes[kFlop][1]->strategies.begin()->second.strategy[HandIndex("9s9d")] = 0.25f;
    };
    std::map<BoardMask, QString> files;
    for (const char* flop : {"2c3d9h", "5c7dJs", "Kh8s2d"}) {
        apply(flop);
        // The calculate button is found by its text and its place on the form.
        qobject_cast<QToolButton*>(placed("Calculate Flop", {230, 628, 140, 20}))->click();
        const QString path = saveSituation(QLatin1String(flop) + QStringLiteral(".bin"));
        files[table.treeRoot->boardMask] = path;
        // Each flop is cleared after its save, so the next apply starts from a fresh situation.
        table.PushClearSituation();
    }
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    // The first flop is applied again so that a flop tree is on show when the aggregation runs
    // over the three saved files.
    apply("2c3d9h");
    table.situation.pathFlops = files;
    table.UpdatePathFlops();

    runEvAggregation(table);

    ASSERT_FALSE(table.evAggregationWindow.isNull());
    ASSERT_EQ(table.EvAggregationMap.size(), 3u);
    for (const auto& [flop, record] : table.EvAggregationMap) {
        const float* ev = record.playerEV;
        // The three players' EVs must add up to 10, the start pot, within the float tolerance.
        EXPECT_NEAR(double(ev[0]) + ev[1] + ev[2], 10.0, 1e-3) << BoardToString(flop).toStdString();
        for (int player = 0; player < kPlayerCount; ++player)
            EXPECT_GT(ev[player], 0.0f) << player;
    }
    table.evAggregationWindow->close();
}

TEST_F(MainWindowEvAggregationTest, TheEntryComesWithStoredFlopsAndGoesWithThem)
{
    TableWindow& table = startOnFlop();
    EXPECT_FALSE(EntriesOf(ApplyButton(table)).contains("EV aggregation"));
    // The entry appears as soon as any path is registered, even one whose file does not exist.
    table.situation.pathFlops[Board({"2c", "3d", "4h"})] = QStringLiteral("missing.bin");
    table.UpdatePathFlops();
    table.UpdatePathFlops();
    EXPECT_EQ(EntriesOf(ApplyButton(table)).count("EV aggregation"), 1);

    // Clearing the situation empties pathFlops, and the entry goes with it.
    table.PushClearSituation();
    EXPECT_FALSE(EntriesOf(ApplyButton(table)).contains("EV aggregation"));
}

TEST_F(MainWindowEvAggregationTest, CardsChosenInTheAggregationWindowFillTheBoard)
{
    TableWindow& table = start();
    const int full[kBoardCardCount] = {ParseCard("Ah"), ParseCard("Kd"), ParseCard("7c"), ParseCard("4s"),
                                       ParseCard("2h")};
    // A turn card empties the river. Three flop cards are sorted into card order and empty the
    // turn and river. A card for the flop street, or a "flop" of two cards, leaves the board as it
    // was.
    const struct {
        const char* name;
        std::function<void()> choose;
        std::vector<const char*> board;
    } cases[] = {
        {"a turn card empties the river", [&] { table.ChooseCard(kTurn, ParseCard("Qs")); },
         {"Ah", "Kd", "7c", "Qs", nullptr}},
        {"a river card", [&] { table.ChooseCard(kRiver, ParseCard("3c")); }, {"Ah", "Kd", "7c", "4s", "3c"}},
        {"a flop goes in card order", [&] { table.ChooseFlopCards(Board({"Js", "2d", "Tc"})); },
         {"2d", "Tc", "Js", nullptr, nullptr}},
        {"a flop street is no card street", [&] { table.ChooseCard(kFlop, ParseCard("3c")); },
         {"Ah", "Kd", "7c", "4s", "2h"}},
        {"two cards are no flop", [&] { table.ChooseFlopCards(Board({"Js", "2d"})); },
         {"Ah", "Kd", "7c", "4s", "2h"}},
    };
    for (const auto& c : cases) {
        // Every case starts from the same full board, so no case depends on the one before it.
        std::copy(std::begin(full), std::end(full), table.situation.boardCards);
        c.choose();
        for (int slot = 0; slot < kBoardCardCount; ++slot) {
            const char* card = c.board[size_t(slot)];
            // A null entry in the expected board means the slot must hold kNoCard.
            EXPECT_EQ(table.situation.boardCards[slot], card ? ParseCard(QLatin1String(card)) : kNoCard)
                << c.name << " slot " << slot;
        }
    }
}

// Connections by signature resolve only when they are made: none may miss its slot or signal
// while the window is built and its menus are used, nor in the EV aggregation window.
TEST_F(MainWindowEvAggregationTest, EveryConnectionBySignatureResolves)
{
    // Qt reports a connection by signature that fails to resolve as a "No such slot" or "No such
    // signal" warning. The recorder collects these for the check at the end.
    QtWarningRecorder recorder;
    TableWindow& table = startOnFlop();
    // Every menu-bar action runs except Exit.
    for (QAction* menu : table.menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text() != "Exit")
                action->trigger();
    // Registering a path makes the EV aggregation entry exist, so the button menus below hold
    // every entry. That entry itself is skipped, and so are submenus.
    table.situation.pathFlops[Board({"2c", "3d", "4h"})] = QStringLiteral("missing.bin");
    table.UpdatePathFlops();
    for (QToolButton* button : table.findChildren<QToolButton*>())
        if (button->menu())
            for (QAction* action : button->menu()->actions())
                if (!action->menu() && action->text() != "EV aggregation")
                    action->trigger();

    PlayerRanges ranges = {};
    FlopEvMap records;
    records[Board({"2c", "3d", "4h"})] = EvAggregationRecord();
    // The window is built directly from empty ranges and one default record. Its buttons can be
    // clicked without running an aggregation.
    auto* window = new EvAggregationWindow(ranges, records, &table);
    window->allButton->click();
    window->randomButton->click();
    window->playerButtons[1]->click();
    window->close();

    for (const QString& warning : recorder.warnings())
        EXPECT_FALSE(warning.contains("No such slot") || warning.contains("No such signal")) << warning.toStdString();
}

} // namespace
