#include "mainwindow/MainWindow.h"

#include "mainwindow/SolvingWindowFixture.h"
#include "model/cards/HandTables.h"
#include "preflop/PreflopWindow.h"
#include "widgets/tables/TreeViewItems.h"

#include "support/engines/EngineSpotSupport.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// Ante 1, blinds 5/10, stacks 30/100/100: what the main window must show at the flop of a
// handed-over line, worked out by hand from the chips each player put in before the flop.
struct HandOver {
    const char* name;
    std::function<bool(const GameNode*)> picks;
    float pot;
    float behind[kPlayerCount];
    int folded[kPlayerCount];
};

const std::vector<HandOver>& HandOvers()
{
    static const std::vector<HandOver> cases = {
        {"three-way limped",
         [](const GameNode* n) { return n->Bets[0] == 11 && n->Bets[1] == 11 && n->Bets[2] == 11; },
         33, {19, 89, 89}, {0, 0, 0}},
        {"two-way limped, Player1 folded",
         [](const GameNode* n) { return n->folded[0] && n->Bets[1] == 11 && n->Bets[2] == 11; },
         23, {29, 89, 89}, {1, 0, 0}},
        {"three-way, Player1 all in and called",
         [](const GameNode* n) { return !n->folded[1] && !n->folded[2] && n->Bets[0] == 30 && n->Bets[1] == 30; },
         90, {0, 70, 70}, {0, 0, 0}},
        {"two-way, Player1 all in, Player2 folded",
         [](const GameNode* n) { return n->folded[1] && n->Bets[0] == 30 && n->Bets[2] == 30; },
         66, {0, 94, 70}, {0, 1, 0}},
    };
    return cases;
}

int Combo(const char* hand)
{
    const QString text = QString::fromLatin1(hand);
    return ComboIndexOfCards[ParseCard(text.left(2))][ParseCard(text.mid(2))];
}

} // namespace

class MainWindowPreflopTest : public SolvingWindowTest {
protected:
    // The main window with the flop 2h 3c 5s on its board and its preflop window applied
    // with the stacks above and `plan` for every player after the flop.
    PreflopWindow& preflopBeside(TableWindow& table, const BetSizing* plan = nullptr)
    {
        std::copy(kAppliedBoard.begin(), kAppliedBoard.end(), table.situation.boardCards);
        PreflopWindow& w = *table.preflopWindow;
        if (plan)
            std::fill(std::begin(w.betSizings), std::end(w.betSizings), *plan);
        w.stackSpins[0]->setValue(30);
        w.anteSpin->setValue(1);
        w.applyButton->click();
        table.PushHUPreflop();
        EXPECT_TRUE(w.mainBoardHasFlop);
        return w;
    }

    // "Go to tree" on the first line of the view that `picks` takes.
    void goToTree(PreflopWindow& w, const std::function<bool(const GameNode*)>& picks)
    {
        w.currentNode = nullptr;
        for (QTreeWidgetItemIterator it(w.actionTree); *it && !w.currentNode; ++it)
            if (NodeOfItem(*it)->type == kEndOfStreet && picks(NodeOfItem(*it)))
                w.currentNode = NodeOfItem(*it);
        ASSERT_NE(w.currentNode, nullptr);
        w.PushSendTree();
    }
};

// Two- and three-way lines, limped and all in: the main window takes the line's pot, each
// player's chips behind and his commitment, so nobody has anything to call at the flop and
// a flop bet is what the next player has to call; the preflop window goes.
TEST_F(MainWindowPreflopTest, AHandedOverLineKeepsItsPotStacksAndCalls)
{
    for (const HandOver& c : HandOvers()) {
        SCOPED_TRACE(c.name);
        TableWindow& table = start();
        PreflopWindow& w = preflopBeside(table);
        goToTree(w, c.picks);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.localBuffer.isEmpty());
        ASSERT_EQ(table.situationApplied, 1);
        EXPECT_TRUE(std::equal(kAppliedBoard.begin(), kAppliedBoard.end(), table.situation.boardCards));

        GameNode* flop = table.treeRoot;
        ASSERT_NE(flop, nullptr);
        EXPECT_EQ(flop->street, kFlop);
        EXPECT_EQ(flop->pot, c.pot);
        const float* bets = table.situation.playerBets;
        EXPECT_EQ(table.situation.startPot + std::accumulate(bets, bets + kPlayerCount, 0.0f), c.pot);
        table.ChooseTreeStrategy(view(kFlop)->topLevelItem(0), 0);
        EXPECT_EQ(named<QLabel>("potValueLabel")->text(), QString::number(double(c.pot), 'f', 2));
        float highest = 0;
        for (int p = 0; p < kPlayerCount; ++p) {
            EXPECT_EQ(table.playerFolds[p], c.folded[p]) << p;
            // Each keeps what he put in before the flop: side pots stay as they were.
            EXPECT_EQ(flop->Bets[p], w.currentNode->Bets[p]) << p;
            EXPECT_EQ(table.situation.playerStacks[p], c.behind[p]) << p;
            EXPECT_EQ(named<QLabel>(QStringLiteral("stackValueLabel%1").arg(p))->text(), QString::number(double(c.behind[p]), 'f', 2)) << p;
            if (!c.folded[p])
                highest = std::max(highest, flop->Bets[p]);
        }
        for (int p = 0; p < kPlayerCount; ++p)
            if (!c.folded[p] && c.behind[p] > 0) {
                EXPECT_EQ(highest - flop->Bets[p], 0.0f) << p;
            }
        for (const GameNode* bet : flop->children)
            if (bet->type == kDecision && bet->Bet > 0) {
                EXPECT_EQ(bet->Bets[bet->actor] - bet->Bets[bet->curPlayer], bet->Bet) << bet->name.toStdString();
            }
    }
}

// The main window plays the line on its own board: without a flop there it refuses, and the
// hand-over buffer is not left behind.
TEST_F(MainWindowPreflopTest, AHandOverWithoutAFlopOnTheBoardIsRefused)
{
    TableWindow& table = start();
    PreflopWindow& w = preflopBeside(table);
    std::fill(table.situation.boardCards + 2, table.situation.boardCards + kBoardCardCount, kNoCard);
    goToTree(w, HandOvers()[0].picks);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "This tree for flop but set only 2 cards");
    EXPECT_EQ(table.situationApplied, 0);
    EXPECT_EQ(table.treeRoot, nullptr);
    EXPECT_TRUE(w.localBuffer.isEmpty());
}

// A three-way line with Player1 all in before the flop, a side pot between the two others:
// the engine solves the handed-over flop, and the saved situation reopens with the solution.
TEST_F(MainWindowPreflopTest, AHandedOverLineIsSolvedSavedAndReopened)
{
    TableWindow& table = startWithEngine();
    const BetSizing plan = StreetPlan({kFlop, kTurn, kRiver}, {1.0f}, 1);
    PreflopWindow& w = preflopBeside(table, &plan);
    const std::vector<std::vector<const char*>> hands = {
        {"AsAd", "KsKd", "4s6s", "QcJc"}, {"AcKc", "6h6d", "Th8c", "JdTd"}, {"9h9d", "AhQh", "4d4h", "KhJh"}};
    for (int p = 0; p < kPlayerCount; ++p) {
        float* range = w.rangeNodes[p]->strategies.at(0).strategy;
        std::fill(range, range + kComboCount, 0.0f);
        for (const char* hand : hands[size_t(p)])
            range[Combo(hand)] = 1.0f;
    }
    goToTree(w, HandOvers()[2].picks);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    ASSERT_EQ(table.situationApplied, 1);

    table.calculateSetting.mode[kFlop] = CalculateSetting::ModeOf(0, 0);
    calculate(table, kFlop);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    ExpectStreetSolved(kFlop, view(kFlop));
    const QStringList solved = itemTexts(kFlop);

    const QString path = saveSituation("handed over.bin");
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    closeWindow();
    TableWindow& reopened = start();
    ASSERT_TRUE(reopened.OpenResultFile(path));
    EXPECT_EQ(itemTexts(kFlop), solved);
    ExpectStreetSolved(kFlop, view(kFlop));
    EXPECT_EQ(reopened.treeRoot->pot, 90.0f);
}
