#include "mainwindow/MainWindow.h"

#include "mainwindow/HeadsUpSituation.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/ByteStream.h"
#include "model/HandTables.h"
#include "model/SituationReader.h"
#include "platform/Platform.h"

#include "support/EngineProgramSupport.h"
#include "support/EngineSpotSupport.h"
#include "support/GameTreeSupport.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

TEST_F(TableWindowTest, StopRaisesTheFlagOfItsOwnDialogOnly)
{
    TableWindow& table = start();
    table.StopCalculate();   // no dialog: nothing to stop
    EXPECT_FALSE(table.stopCalculation);

    QProgressDialog calculation;
    QProgressDialog aggregation;
    table.progressDialog = &calculation;
    table.aggregationDialog = &aggregation;
    table.StopCalculate();
    EXPECT_TRUE(table.stopCalculation);
    EXPECT_FALSE(table.stopAggregation);
    EXPECT_EQ(calculation.windowTitle(), "Stopped..");
    table.StopAggregate();
    EXPECT_TRUE(table.stopAggregation);
    EXPECT_EQ(aggregation.windowTitle(), "Stopped..");
    table.progressDialog = nullptr;
    table.aggregationDialog = nullptr;
}

namespace {

// Solved with the engine that lies beside the tests: Low accuracy, tiny ranges, one bet size.
class MainWindowCalculationTest : public TableWindowTest {
protected:
    QToolButton* calculateButton(int street) const
    {
        static const char* const names[] = {"Calculate Flop", "Calculate Turn", "Calculate River"};
        return qobject_cast<QToolButton*>(placed(names[street], {230 + 370 * street, 628, 140, 20}));
    }

    // A window whose engine reports its progress every 50 ms, so that a spot solved in
    // seconds shows its epsilon several times.
    TableWindow& startWithEngine()
    {
        TableWindow& table = start();
        table.engineProcess.close();
        table.engineProcess.start(Platform::HelperProgramPath("TrelvikEngine"), kFrequentProgress);
        EXPECT_TRUE(table.engineProcess.waitForStarted(5000));
        EXPECT_TRUE(table.engineProcess.waitForReadyRead(5000));
        qint32 status = 0;
        ByteReader(table.engineProcess.read(4)).getI32(status);
        EXPECT_EQ(status, 1);
        return table;
    }

    void applyHeadsUp(TableWindow& table, int street)
    {
        ApplyHeadsUp(table, streetButton(street), street);
        ASSERT_EQ(table.situationApplied, 1);
    }

    // Clicks the street's Calculate button and records every label the progress dialog shows;
    // `watch` sees the dialog after each change.
    QStringList calculate(TableWindow& table, int street,
                          const std::function<void(QProgressDialog*)>& watch = nullptr)
    {
        QStringList labels;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&table, &labels, &watch] {
            auto* dialog = table.findChild<QProgressDialog*>();
            if (!dialog || (!labels.isEmpty() && labels.back() == dialog->labelText()))
                return;
            labels << dialog->labelText();
            if (watch)
                watch(dialog);
        });
        sampler.start(5);
        calculateButton(street)->click();
        return labels;
    }



    QTreeWidgetItem* endOfStreetItem(int street) const
    {
        for (QTreeWidgetItemIterator it(view(street)); *it; ++it)
            if (NodeOfItem(*it)->type == kEndOfStreet)
                return *it;
        return nullptr;
    }
};

const QRegularExpression kEpsilonLabel(QStringLiteral("^Calculate \\d+ sec\\. epsilon \\d+\\.\\d{3}$"));

// Every decision of the street got a strategy that sums to one for each hand of its actor,
// and the labels show frequencies and the Nash distance.
void ExpectStreetSolved(int street, QTreeWidget* view)
{
    GameNode* first = NodeOfItem(view->topLevelItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(view->topLevelItem(0)->text(0).contains(" - Nash Dist. ")) << view->topLevelItem(0)->text(0).toStdString();
    int decisions = 0;
    ForEachNode(first, [&](GameNode* n) {
        if (n->street != street || n->type != kDecision || n->children.empty())
            return;
        ++decisions;
        std::vector<double> sums(kComboCount, 0.0);
        for (GameNode* action : n->children) {
            const NodeInfo* entry = EntryOf(action, action->boardMask);
            ASSERT_NE(entry, nullptr) << action->name.toStdString();
            ASSERT_TRUE(entry->hasStrategy);
            for (int hand = 0; hand < kComboCount; ++hand)
                sums[size_t(hand)] += entry->strategy[hand];
            EXPECT_TRUE(action->treeItem->text(0).endsWith("% ")) << action->treeItem->text(0).toStdString();
        }
        const NodeInfo* firstEntry = EntryOf(n->children.front(), n->children.front()->boardMask);
        for (int hand = 0; hand < kComboCount; ++hand) {
            if (firstEntry->absoluteWeights[hand] > 0.0f) {
                EXPECT_NEAR(sums[size_t(hand)], 1.0, 1e-3) << n->name.toStdString() << " " << hand;
            }
        }
    });
    EXPECT_GT(decisions, 0);
}

// Three players with every hand and a target that takes long to reach: the dialog shows the
// epsilon of the run, "Stop" ends it, and the engine delivers what it has.
TEST_F(MainWindowCalculationTest, RiverIsSolvedStoppedSavedAndReopenedWithItsStrategies)
{
    TableWindow& table = startWithEngine();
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
    table.calculateSetting.mode[kTurn] = CalculateSetting::ModeOf(0, 0);
    table.calculateSetting.loadNextStreet = 1;
    applyHeadsUp(table, kTurn);

    calculate(table, kTurn);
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

// Refusals come before any worker: nothing is cleared and no dialog opens.
TEST_F(MainWindowCalculationTest, RefusalsComeBeforeAnyWorker)
{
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

// Modes of 12 and more leave the local engine alone; until their runners exist they end with
// the text of a runner that could not start or reach its server.
TEST_F(MainWindowCalculationTest, ExternalModesDivertFromTheLocalEngine)
{
    TableWindow& table = start();
    ASSERT_EQ(table.engineStatus, 1);
    const qint64 engine = table.engineProcess.processId();
    const struct {
        int street;
        qint32 mode;
        const char* text;
    } cases[] = {
        {kFlop, 14, "Run CFRMTrelvikEngine error"},
        {kRiver, 12, "Connection timeout error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.street);
        table.PushClearSituation();
        streetButton(c.street)->setChecked(true);
        table.PushApplySituation();
        table.calculateSetting.mode[c.street] = c.mode;
        ui.messages.clear();
        calculateButton(c.street)->click();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(table.engineProcess.processId(), engine);
        EXPECT_EQ(table.progressDialog, nullptr);
        EXPECT_TRUE(table.stopCalculation);
    }
}

// "Calculate Restore" comes with a reopened solved river whose root holds restore rows.
TEST_F(MainWindowCalculationTest, CalculateRestoreAsksForTheRestoreAndAPlainClickDoesNot)
{
    TableWindow& saved = start();
    streetButton(kRiver)->setChecked(true);
    saved.PushApplySituation();
    GameNode* root = saved.treeRoot;
    root->restoreFlag = 1;
    root->restoreValues[0] = 7;
    root->restores[root->boardMask].resize(2);
    const QString path = saveSituation("restorable.bin");
    ASSERT_TRUE(ui.messages.empty());
    closeWindow();

    TableWindow& table = start();
    ASSERT_TRUE(table.OpenResultFile(path));
    table.calculateSetting.mode[kRiver] = 12;   // a runner that ends at once
    QMenu* menu = calculateButton(kRiver)->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Calculate Restore");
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
    for (const char* taken : {"AhKd7c.bin", "AhKd7c(2).bin"}) {
        QFile file(input.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString offered;
    ui.dialogAnswers.push_back([&offered](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Situation name");
        offered = dialog->findChild<QLineEdit*>()->text();
        return int(QDialog::Accepted);
    });
    table.PushAddJob();
    EXPECT_EQ(offered, "AhKd7c");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Success");
    EXPECT_EQ(ui.messages[0].text, "AhKd7c(3).bin file was successfully saved in the directory jobs");
    ReadSituation read;
    EXPECT_TRUE(ReadSituationFile(table.situation, input.filePath("AhKd7c(3).bin"), read));

    ui.messages.clear();
    table.PushAddJob();   // cancelled
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(input.exists("AhKd7c(4).bin"));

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
