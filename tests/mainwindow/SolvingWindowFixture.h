#pragma once

#include "mainwindow/HeadsUpSituation.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "platform/Platform.h"

#include "support/engines/EngineProgramSupport.h"
#include "support/engines/EngineSpotSupport.h"
#include "support/situations/GameTreeSupport.h"

#include <QHostAddress>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTcpServer>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

// A loopback port on which nothing listens.
inline quint16 ClosedPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    return probe.serverPort();
}

// Solved with the engine that lies beside the tests: Low accuracy, tiny ranges, one bet size.
class SolvingWindowTest : public TableWindowTest {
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

    void applyHeadsUp(TableWindow& table, int street) { ApplyHeadsUp(table, streetButton(street), street); }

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



    // The heads-up turn, solved by the local engine with the results of every river.
    void solveTurnWithRivers(TableWindow& table)
    {
        table.calculateSetting.mode[kTurn] = CalculateSetting::ModeOf(0, 0);
        table.calculateSetting.loadNextStreet = 1;
        applyHeadsUp(table, kTurn);
        calculate(table, kTurn);
    }

    QTreeWidgetItem* endOfStreetItem(int street) const
    {
        for (QTreeWidgetItemIterator it(view(street)); *it; ++it)
            if (NodeOfItem(*it)->type == kEndOfStreet)
                return *it;
        return nullptr;
    }
};

inline const QRegularExpression kEpsilonLabel(QStringLiteral("^Calculate \\d+ sec\\. epsilon \\d+\\.\\d{3}$"));

// A hand that reaches a node this rarely is shown playing none of its actions.
constexpr float kShownReach = 0.0001f;

// Every decision of the street got a strategy that sums to one for each hand of its actor
// that the display shows, and none for a hand that hardly reaches the node (an average
// strategy can leave a hand a reach of a few millionths, which is not 0); the labels show
// frequencies and the Nash distance.
inline void ExpectStreetSolved(int street, QTreeWidget* view)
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
            const float reach = firstEntry->absoluteWeights[hand];
            const double shown = reach >= kShownReach ? 1.0 : 0.0;
            EXPECT_NEAR(sums[size_t(hand)], reach > 0.0f ? shown : sums[size_t(hand)], 1e-3)
                << n->name.toStdString() << " hand " << hand << " reach " << reach;
        }
    });
    EXPECT_GT(decisions, 0);
}
