/*
 * Tests the main window's solving paths with the engine beside the tests. Stop raises only the
 * flag of its own dialog, and a solved river and turn are saved and reopened with the same tree
 * texts and strategies. The root's Nash EVs are matched, with and without rake, against
 * PlayedValues, which plays the stored strategies out over every deal of the three ranges and pays
 * each terminal with a brute-force hand evaluator and a naive pot split. Further tests show that
 * refusals come before any worker, that modes of 12 and more divert from the local engine, that
 * the restore menu entry sets and clears its request, and that added jobs take the first free
 * name.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/SolvingWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationReader.h"
#include "platform/Platform.h"

#include "support/engines/BruteForcePoker.h"
#include "support/engines/EngineProgramSupport.h"
#include "support/engines/EngineSpotSupport.h"
#include "support/engines/NaivePot.h"
#include "support/situations/GameTreeSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

TEST_F(TableWindowTest, StopRaisesTheFlagOfItsOwnDialogOnly)
{
    TableWindow& table = start();
    table.StopCalculate();   // no dialog: nothing to stop
    EXPECT_FALSE(table.stopCalculation);
    EXPECT_FALSE(table.stopPressed);

    // Two dialogs, so each stop can be shown to touch only the dialog it belongs to.
    QProgressDialog calculation;
    QProgressDialog aggregation;
    table.progressDialog = &calculation;
    table.aggregationDialog = &aggregation;
    // With both dialogs set, StopCalculate marks the calculation as stopped and retitles its
    // dialog, while the aggregation flag stays down.
    table.StopCalculate();
    EXPECT_TRUE(table.stopCalculation);
    EXPECT_TRUE(table.stopPressed);
    EXPECT_FALSE(table.stopAggregation);
    EXPECT_EQ(calculation.windowTitle(), "Stopped..");
    table.StopAggregate();
    EXPECT_TRUE(table.stopAggregation);
    EXPECT_EQ(aggregation.windowTitle(), "Stopped..");
    // The dialogs are locals destroyed at the end of the test, so the table must not keep pointing
    // at them.
    table.progressDialog = nullptr;
    table.aggregationDialog = nullptr;
}

namespace {

using MainWindowCalculationTest = SolvingWindowTest;

// Three players with every hand and a target that takes long to reach: the dialog shows the
// epsilon of the run, "Stop" ends it, and the engine delivers what it has.
TEST_F(MainWindowCalculationTest, RiverIsSolvedStoppedSavedAndReopenedWithItsStrategies)
{
    TableWindow& table = startWithEngine();
    // A target high enough that the run is still going when Stop is clicked.
    constexpr int kVeryHigh = 3;
    table.calculateSetting.mode[kRiver] = CalculateSetting::ModeOf(0, kVeryHigh);
    streetButton(kRiver)->setChecked(true);
    for (int player = 0; player < 3; ++player)
        table.situation.betSizings[player] = StreetPlan({kRiver}, {1.0f}, 1);
    table.PushApplySituation();

    QElapsedTimer clock;
    clock.start();
    QString stoppedTitle;
    const QStringList labels = calculate(table, kRiver, [&](QProgressDialog* dialog) {
        // Stop is clicked once, as soon as the label shows an epsilon or after a minute, whichever
        // comes first; the non-empty stoppedTitle keeps it from being clicked again. The button
        // clicked is the dialog's direct push-button child.
        if (stoppedTitle.isEmpty() && (kEpsilonLabel.match(dialog->labelText()).hasMatch() || clock.elapsed() > 60000)) {
            dialog->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
            stoppedTitle = dialog->windowTitle();
        }
    });
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& l) { return kEpsilonLabel.match(l).hasMatch(); }))
        << labels.join(" | ").toStdString();
    EXPECT_EQ(stoppedTitle, "Stopped..");
    EXPECT_EQ(table.progressDialog, nullptr);
    EXPECT_EQ(table.treeVersion, 105);
    // Once the worker has ended, the engine process object belongs to the window's thread again.
    EXPECT_EQ(table.engineProcess.thread(), table.thread());
    ExpectStreetSolved(kRiver, view(kRiver));
    const QStringList solved = itemTexts(kRiver);

    // The worker is done: choosing a node shows its strategy.
    table.ChooseTreeStrategy(view(kRiver)->topLevelItem(0)->child(0), 0);
    ASSERT_NE(table.currentStrategy, nullptr);
    const std::vector<float> shown(table.currentStrategy->strategy, table.currentStrategy->strategy + kComboCount);

    const QString path = saveSituation("river.bin");
    ASSERT_TRUE(ui.messages.empty());
    closeWindow();

    TableWindow& reopened = start();
    ASSERT_TRUE(reopened.OpenResultFile(path));
    // The reopened file must show the same item texts and, below, the same strategy values for
    // that node.
    EXPECT_EQ(itemTexts(kRiver), solved);
    ExpectStreetSolved(kRiver, view(kRiver));
    reopened.ChooseTreeStrategy(view(kRiver)->topLevelItem(0)->child(0), 0);
    ASSERT_NE(reopened.currentStrategy, nullptr);
    EXPECT_EQ(std::vector<float>(reopened.currentStrategy->strategy, reopened.currentStrategy->strategy + kComboCount),
              shown);
}

TEST_F(MainWindowCalculationTest, TurnIsSolvedWithItsRiversAndReopened)
{
    TableWindow& table = startWithEngine();
    solveTurnWithRivers(table);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    ExpectStreetSolved(kTurn, view(kTurn));
    const QStringList turn = itemTexts(kTurn);
    // The end of the turn opens the river of the board's fifth card with its results.
    QTreeWidgetItem* endOfTurn = endOfStreetItem(kTurn);
    ASSERT_NE(endOfTurn, nullptr);
    table.ChooseTreeStrategy(endOfTurn, 0);
    ASSERT_TRUE(view(kRiver)->isEnabled());
    const QStringList river = itemTexts(kRiver);
    ASSERT_GT(river.size(), 1);
    // Row 0 is skipped; every other river row ends with a percentage, showing the river opened
    // with results.
    for (int k = 1; k < river.size(); ++k)
        EXPECT_TRUE(river[k].endsWith("% ")) << river[k].toStdString();

    const QString path = saveSituation("turn.bin");
    ASSERT_TRUE(ui.messages.empty());
    closeWindow();

    TableWindow& reopened = start();
    ASSERT_TRUE(reopened.OpenResultFile(path));
    EXPECT_EQ(itemTexts(kTurn), turn);
    reopened.ChooseTreeStrategy(endOfStreetItem(kTurn), 0);
    EXPECT_EQ(itemTexts(kRiver), river);
}

// Each player's value at `node` when everybody plays the strategies stored in the tree: every
// deal of the three ranges (no card twice) counted once, down every path, each terminal paid
// pot by pot; what a player gets back less what he put in.
std::array<double, kPlayerCount> PlayedValues(const TableWindow& table, GameNode* node,
                                              const std::array<std::vector<const char*>, kPlayerCount>& ranges)
{
    // The board as a vector; at each terminal every player's two hole cards are appended to a copy
    // of it.
    const std::vector<int> board(std::begin(table.situation.boardCards), std::end(table.situation.boardCards));
    const ICMConfig& pay = table.situation.icmConfig;
    // Rake percent and cap are passed only in Rake mode; every other mode pays with no rake.
    const bool rake = pay.mode == ICMConfig::Rake;
    std::function<std::array<double, kPlayerCount>(GameNode*, const std::array<int, kPlayerCount>&)> played =
        [&](GameNode* n, const std::array<int, kPlayerCount>& combos) {
            std::array<double, kPlayerCount> values{};
            // At a terminal every player's best hand value is computed, and unfolded players set
            // their bit in active. With three players and player 2 folded, active is 1 | 4 = 5.
            if (n->type == kFoldTerminal || n->type == kShowdown) {
                std::array<long long, kPlayerCount> strength{};
                int active = 0;
                for (int p = 0; p < kPlayerCount; ++p) {
                    std::vector<int> cards = board;
                    cards.push_back(ComboCards[combos[size_t(p)]][0]);
                    cards.push_back(ComboCards[combos[size_t(p)]][1]);
                    strength[size_t(p)] = bruteforce::BestValue(cards);
                    active |= n->folded[p] ? 0 : 1 << p;
                }
                // Each player's payout less n->Bets[p], what they put in, gives their net value at
                // this node.
                const auto paid = NaivePayout(n->Bets, active, table.situation.startPot, rake ? pay.rakePercent : 0.0,
                                              rake ? pay.rakeCap : 0.0, strength);
                for (int p = 0; p < kPlayerCount; ++p)
                    values[size_t(p)] = paid[size_t(p)] - n->Bets[p];
                return values;
            }
            for (GameNode* child : n->children) {
                // A child with no stored entry for its board is reported and skipped, so it adds
                // nothing to the values.
                const NodeInfo* entry = EntryOf(child, child->boardMask);
                EXPECT_NE(entry, nullptr) << child->name.toStdString();
                if (!entry)
                    continue;
                // The acting player's frequency for their combo weights this child's values, so a
                // node's value is the frequency-weighted sum over its children.
                const double frequency = entry->baseStrategy[combos[size_t(n->curPlayer)]];
                const auto below = played(child, combos);
                for (int p = 0; p < kPlayerCount; ++p)
                    values[size_t(p)] += frequency * below[size_t(p)];
            }
            return values;
        };

    std::array<std::vector<int>, kPlayerCount> hands;
    // Each hand string is four characters, two cards of two characters each, turned into one combo
    // index.
    for (int p = 0; p < kPlayerCount; ++p)
        for (const char* hand : ranges[size_t(p)])
            hands[size_t(p)].push_back(ComboIndexOfCards[ParseCard(QString::fromLatin1(hand, 2))]
                                                        [ParseCard(QString::fromLatin1(hand + 2, 2))]);
    std::array<double, kPlayerCount> sum{};
    int deals = 0;
    for (int first : hands[0])
        for (int second : hands[1])
            for (int third : hands[2]) {
                // Deals in which two players hold the same card are skipped: their combo masks
                // overlap.
                if ((ComboMasks[first] & ComboMasks[second]) || (ComboMasks[first] & ComboMasks[third])
                    || (ComboMasks[second] & ComboMasks[third]))
                    continue;
                const auto values = played(node, {first, second, third});
                for (int p = 0; p < kPlayerCount; ++p)
                    sum[size_t(p)] += values[size_t(p)];
                ++deals;
            }
    // Each valid deal counts equally. With 4 hands each there are 64 triples, and only those
    // without shared cards are counted in deals.
    for (double& value : sum)
        value /= deals;
    return sum;
}

// A three-way river solved by the engine: the root's Nash EVs are each player's value as the
// stored strategies play it out, so that they share out the pot (less the rake taken).
TEST_F(MainWindowCalculationTest, NashEVsOfASolvedRiverAreThePlayersValues)
{
    const std::array<std::vector<const char*>, kPlayerCount> ranges = {{
        {"AsAd", "KsKd", "6s4s", "QcJc"},
        {"AcKc", "8h8d", "6h6d", "Th8c"},
        {"9d9s", "AhQh", "JdTd", "4h4d"},
    }};
    const struct {
        const char* what;
        int mode;
        float rakePercent;
        float rakeCap;
    } cases[] = {{"cash", ICMConfig::NoIcm, 0.0f, 0.0f}, {"rake", ICMConfig::Rake, 5.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableWindow& table = startWithEngine();
        table.calculateSetting.mode[kRiver] = CalculateSetting::ModeOf(0, 0);
        named<QComboBox>("payModeBox")->setCurrentIndex(c.mode);
        table.situation.icmConfig.rakePercent = c.rakePercent;
        table.situation.icmConfig.rakeCap = c.rakeCap;
        streetButton(kRiver)->setChecked(true);
        for (int player = 0; player < kPlayerCount; ++player)
            table.situation.betSizings[player] = StreetPlan({kRiver}, {0.75f}, 2);
        table.PushApplySituation();
        ASSERT_EQ(table.situationApplied, 1);
        for (int player = 0; player < kPlayerCount; ++player)
            SetStubRange(table, kRiver, player, ranges[size_t(player)]);
        calculate(table, kRiver);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();

        // Choosing the top-level item makes the root current, and the Nash EV labels then show the
        // root's values.
        table.ChooseTreeStrategy(view(kRiver)->topLevelItem(0), 0);
        ASSERT_EQ(table.currentNode, table.treeRoot);
        const std::array<double, kPlayerCount> values = PlayedValues(table, table.treeRoot, ranges);
        double shownSum = 0.0;
        double playedSum = 0.0;
        for (int player = 0; player < kPlayerCount; ++player) {
            const QString text = named<QLabel>(QStringLiteral("nashEvValueLabel%1").arg(player))->text();
            EXPECT_NEAR(text.toDouble(), values[size_t(player)], 2e-3) << "Player" << player + 1;
            shownSum += text.toDouble();
            playedSum += values[size_t(player)];
        }
        EXPECT_NEAR(shownSum, playedSum, 5e-3);
        const double pot = table.situation.startPot;
        // Without rake the net values add up to the start pot: payouts share out the start pot
        // plus every bet, and the bets are subtracted again. With rake the sum falls short of the
        // pot, but by no more than the cap.
        if (c.mode == ICMConfig::NoIcm)
            EXPECT_NEAR(shownSum, pot, 5e-3);
        else
            EXPECT_TRUE(shownSum < pot && shownSum >= pot - c.rakeCap - 5e-3) << shownSum;
        // Closed before the next case, which starts its own window.
        closeWindow();
    }
}

// Refusals come before any worker: nothing is cleared and no dialog opens.
TEST_F(MainWindowCalculationTest, RefusalsComeBeforeAnyWorker)
{
    // Each case changes one thing after applying and expects exactly one error message and no
    // progress dialog.
    const struct {
        const char* label;
        std::function<void(TableWindow&)> set;
        const char* text;
    } cases[] = {
        {"engine not ready", [](TableWindow& t) { t.engineStatus = 0; },
         "TrelvikEngine is not available for local calculation"},
        {"cloud flop without login", [](TableWindow& t) { t.calculateSetting.mode[kFlop] = -1; },
         "Flop calculation is not available"},
        {"cloud flop with ICM",
         [](TableWindow& t) {
             t.calculateSetting.mode[kFlop] = -1;
             t.login = "user";
             t.accessToken = "token";
             t.situation.icmConfig.mode = ICMConfig::Icm;
         },
         "ICM or Rake calculation is not available for SaaS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TableWindow& fresh = start();
        // The situation is applied first, so the refusal comes from the changed setting and not
        // from a missing tree.
        fresh.PushApplySituation();
        c.set(fresh);
        ui.messages.clear();
        calculateButton(kFlop)->click();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(fresh.findChild<QProgressDialog*>(), nullptr);
    }
}

// Modes of 12 and more go past the local engine: a flop or turn in a CFRM mode is solved by
// the CFRM engine that lies beside the program, a river in the remote mode goes to the river
// server the settings name, and a server that is not there is a connection timeout.
TEST_F(MainWindowCalculationTest, ExternalModesDivertFromTheLocalEngine)
{
    TableWindow& table = start();
    ASSERT_EQ(table.engineStatus, 1);
    EXPECT_EQ(table.riverServerHost, "127.0.0.1");
    EXPECT_EQ(table.riverServerPort, 3920);
    // Kept to check that the same engine process survives every diverted run.
    const qint64 engine = table.engineProcess.processId();

    // The flop in the default mode, stopped once it shows a distance; the turn stopped at once.
    // Either way the engine measures what it has and delivers it.
    const struct {
        int street;
        qint32 mode;
        bool stopAtOnce;
    } cfrmCases[] = {
        {kFlop, CalculateSetting::ModeOf(3, 2), false},   // "ESCFR", "High"
        {kTurn, CalculateSetting::ModeOf(3, 0), true},    // "ESCFR", "Low"
    };
    for (const auto& c : cfrmCases) {
        SCOPED_TRACE(c.street);
        // Each case starts from a cleared table and a heads-up spot on its own street.
        table.PushClearSituation();
        applyHeadsUp(table, c.street);
        table.calculateSetting.mode[c.street] = c.mode;
        ui.messages.clear();
        calculate(table, c.street, [&](QProgressDialog* dialog) {
            // The turn is stopped at the first dialog update and the flop once an epsilon shows;
            // either way a solved tree is expected.
            if (c.stopAtOnce || kEpsilonLabel.match(dialog->labelText()).hasMatch())
                table.StopCalculate();
        });
        EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text.toStdString());
        ExpectStreetSolved(c.street, view(c.street));
        EXPECT_EQ(table.engineProcess.processId(), engine);
    }

    table.PushClearSituation();
    streetButton(kRiver)->setChecked(true);
    table.PushApplySituation();
    table.calculateSetting.mode[kRiver] = CalculateSetting::ModeOf(3, 0);   // "Remote"
    // A port with no listener, so the river request times out; the error leaves no progress dialog
    // open.
    table.riverServerPort = ClosedPort();
    ui.messages.clear();
    calculateButton(kRiver)->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "Connection timeout error");
    EXPECT_EQ(table.engineProcess.processId(), engine);
    EXPECT_EQ(table.progressDialog, nullptr);
}

// "Calculate Restore" comes with a reopened solved river whose root holds restore rows.
TEST_F(MainWindowCalculationTest, CalculateRestoreAsksForTheRestoreAndAPlainClickDoesNot)
{
    TableWindow& saved = start();
    streetButton(kRiver)->setChecked(true);
    saved.PushApplySituation();
    GameNode* root = saved.treeRoot;
    // The saved root gets a restore flag, a restore value and two restore rows on its board, so
    // the reopened river offers a restore.
    root->restoreFlag = 1;
    root->restoreValues[0] = 7;
    root->restores[root->boardMask].resize(2);
    const QString path = saveSituation("restorable.bin");
    ASSERT_TRUE(ui.messages.empty());
    closeWindow();

    TableWindow& table = start();
    ASSERT_TRUE(table.OpenResultFile(path));
    table.calculateSetting.mode[kRiver] = 12;   // a runner that ends at once: no server there
    table.riverServerPort = ClosedPort();
    QMenu* menu = calculateButton(kRiver)->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Calculate Restore");
    // The menu entry only sets the restore request; the plain click on the button clears it again.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(table.restoreRequested);
    calculateButton(kRiver)->click();
    EXPECT_FALSE(table.restoreRequested);
}

TEST_F(MainWindowCalculationTest, AddJobSavesUnderTheFirstFreeNameAndSaysWhenItCannot)
{
    TableWindow& table = start();
    table.situation.boardCards[0] = ParseCard("Ah");
    table.situation.boardCards[1] = ParseCard("Kd");
    table.situation.boardCards[2] = ParseCard("7c");
    table.PushApplySituation();
    const QDir input(GetSettingString("Jobs->Input"));
    ASSERT_TRUE(input.exists());
    // Two names are taken by empty files, so the first free one is the third.
    for (const char* taken : {"AhKd7c.bin", "AhKd7c(2).bin"}) {
        QFile file(input.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString offered;
    // The answer checks the dialog's title, records the name offered and accepts it unchanged.
    ui.dialogAnswers.push_back([&offered](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Situation name");
        offered = dialog->findChild<QLineEdit*>()->text();
        return int(QDialog::Accepted);
    });
    table.PushAddJob();
    // The offered name is the board's cards.
    EXPECT_EQ(offered, "AhKd7c");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Success");
    EXPECT_EQ(ui.messages[0].text, "AhKd7c(3).bin file was successfully saved in the directory jobs");
    ReadSituation read;
    EXPECT_TRUE(ReadSituationFile(table.situation, input.filePath("AhKd7c(3).bin"), read));

    ui.messages.clear();
    table.PushAddJob();   // cancelled
    EXPECT_TRUE(ui.messages.empty());
    // No file is written under the next free name.
    EXPECT_FALSE(input.exists("AhKd7c(4).bin"));

    // The input setting now names a folder that was never created, so the write fails.
    SetSettingString("Jobs->Input", QDir(folder.path()).filePath("gone"));
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>()->setText("spot");
        return int(QDialog::Accepted);
    });
    table.PushAddJob();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_TRUE(ui.messages[0].text.startsWith("Cannot write")) << ui.messages[0].text.toStdString();
}

} // namespace
