#include "preflop/PreflopWindow.h"

#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A decision whose committed amounts are `before`, with children built from {type, actor,
// Bet, committed amounts}.
struct ChildSpec {
    int type;
    int actor;
    float bet;
    float bets[kPlayerCount];
    bool folds = false;   // the actor is out after the action
};

std::unique_ptr<GameNode> Decision(const float (&before)[kPlayerCount], const std::vector<ChildSpec>& children)
{
    auto decision = std::make_unique<GameNode>();
    std::copy(std::begin(before), std::end(before), decision->Bets);
    for (const ChildSpec& spec : children) {
        auto* child = new GameNode;
        child->type = spec.type;
        child->actor = spec.actor;
        child->Bet = spec.bet;
        std::copy(std::begin(spec.bets), std::end(spec.bets), child->Bets);
        child->folded[spec.actor] = spec.folds ? 1 : 0;
        child->parent = decision.get();
        decision->children.push_back(child);
    }
    return decision;
}

TEST(PreflopActionColourTest, ActionsAreClassedOverAllThreePlayers)
{
    using namespace PaletteEntry;
    const struct {
        const char* what;
        float before[kPlayerCount];
        std::vector<ChildSpec> children;
        std::vector<int> entries;
    } cases[] = {
        {"open: fold, call, raise",
         {0, 5, 10},
         {{kFoldTerminal, 0, 0, {0, 5, 10}}, {kDecision, 0, 10, {10, 5, 10}}, {kDecision, 0, 30, {30, 5, 10}}},
         {Fold, CheckOrCall, FirstBet}},
        // Player1 and Player2 have called: a Player3 raise is still a bet, his call passive.
        {"Player3 after two calls",
         {10, 10, 10},
         {{kDecision, 2, 0, {10, 10, 10}}, {kDecision, 2, 30, {10, 10, 40}}},
         {CheckOrCall, FirstBet}},
        // An all-in call for less than the bet is passive too.
        // Player1's fold leaves the blinds to play on: still a fold.
        {"fold of three", {0, 5, 10}, {{kDecision, 0, 0, {0, 5, 10}, true}}, {Fold}},
        {"short call", {0, 40, 10}, {{kDecision, 2, 5, {0, 40, 15}}}, {CheckOrCall}},
        // More bets than the palette has bet entries start over.
        {"seven raises",
         {0, 5, 10},
         {{kDecision, 0, 20, {20, 5, 10}},
          {kDecision, 0, 30, {30, 5, 10}},
          {kDecision, 0, 40, {40, 5, 10}},
          {kDecision, 0, 50, {50, 5, 10}},
          {kDecision, 0, 60, {60, 5, 10}},
          {kDecision, 0, 70, {70, 5, 10}},
          {kDecision, 0, 80, {80, 5, 10}}},
         {FirstBet, FirstBet + 1, FirstBet + 2, FirstBet + 3, FirstBet + 4, FirstBet, FirstBet + 1}},
    };
    for (const auto& c : cases) {
        const auto decision = Decision(c.before, c.children);
        EXPECT_EQ(PreflopActionColourEntries(decision.get()), c.entries) << c.what;
    }
}

NodeInfo Solved(float strategy, float absoluteEV)
{
    NodeInfo record;
    record.hasStrategy = 1;
    record.hasEV = 1;
    std::fill(std::begin(record.baseStrategy), std::end(record.baseStrategy), strategy);
    std::fill(std::begin(record.strategy), std::end(record.strategy), strategy);
    std::fill(std::begin(record.baseEV), std::end(record.baseEV), absoluteEV);
    return record;
}

// The combos of the grid's first cell, the aces.
std::vector<int> Aces()
{
    std::vector<int> hands;
    for (int a = 0; a < kSuitCount; ++a)
        for (int b = a + 1; b < kSuitCount; ++b)
            hands.push_back(ComboIndexOfCards[GridCard(0, a)][GridCard(0, b)]);
    return hands;
}

QColor PixelInCell(PreflopWindow& w, int cell)
{
    const QRect box = GridCellBox(20, 40, 35, 32, cell);
    return w.grab().toImage().pixelColor(box.left() + 3, box.bottom() - 3);
}

// Stacks 200, blinds 5/10. Player1's opening decision gets solved records (call half, fold and
// raise a quarter each; the aces always raise), UpdateTree counts each action's EV from the
// fold, and choosing the call shows its figures, grid and tables.
TEST_F(PreflopWindowTest, ASolvedDecisionIsShownInLabelsGridAndTables)
{
    PreflopWindow& w = start();
    for (QDoubleSpinBox* spin : w.stackSpins)
        spin->setValue(200);
    w.applyButton->click();
    QTreeWidgetItem* top = w.actionTree->topLevelItem(0);
    GameNode* preflop = NodeOfItem(top);
    ASSERT_EQ(preflop->children.size(), 3u);
    GameNode* call = preflop->children[0];
    GameNode* fold = preflop->children[1];
    GameNode* raise = preflop->children[2];
    call->strategies[0] = Solved(0.5f, 5.0f);
    fold->strategies[0] = Solved(0.25f, 2.0f);
    raise->strategies[0] = Solved(0.25f, 7.0f);
    for (int hand : Aces()) {
        call->strategies[0].baseStrategy[hand] = 0;
        fold->strategies[0].baseStrategy[hand] = 0;
        raise->strategies[0].baseStrategy[hand] = 1;
    }
    const int nanHand = ComboIndexOfCards[GridCard(12, 0)][GridCard(11, 1)];
    raise->strategies[0].baseEV[nanHand] = std::numeric_limits<float>::quiet_NaN();
    NodeInfo& callRecord = call->strategies[0];
    callRecord.hasNashBlock = 1;
    const float nash[kPlayerCount] = {1.5f, -2.25f, 0.75f};
    std::copy(std::begin(nash), std::end(nash), callRecord.nodeValues);

    float ones[kPlayerCount][kComboCount];
    std::fill(&ones[0][0], &ones[0][0] + kPlayerCount * kComboCount, 1.0f);
    w.UpdateTree(w.root, ones);
    EXPECT_EQ(call->treeItem->text(0), "Player1 Call 10.00 - 49.77% ");
    EXPECT_EQ(raise->treeItem->text(0), "Player1 Bet 200.00 - 25.34% ");
    EXPECT_EQ(callRecord.EV[0], 3.0f);
    EXPECT_EQ(fold->strategies[0].EV[0], 0.0f);
    // Again: the figures come from the delivered arrays, not from the last pass.
    w.UpdateTree(w.root, ones);
    EXPECT_EQ(raise->strategies[0].EV[0], 5.0f);
    EXPECT_EQ(call->treeItem->text(0), "Player1 Call 10.00 - 49.77% ");

    w.ChooseShowMode(kPlayedShow);
    w.ChooseTreeStrategy(call->treeItem, 0);
    EXPECT_EQ(w.currentNodeInfo, &callRecord);
    EXPECT_EQ(w.potValueLabel->text(), "25.00");
    EXPECT_EQ(w.stackValueLabels[0]->text(), "190.00");
    EXPECT_EQ(w.nashValueLabels[1]->text(), "-2.250");
    EXPECT_EQ(w.cellComboCounts[0], 6);
    EXPECT_EQ(w.cellComboCounts[1], 12);   // AKo
    EXPECT_EQ(w.cellComboCounts[13], 4);   // AKs
    EXPECT_EQ(w.gridCells[0], Aces());
    ASSERT_EQ(w.cardsTable->rowCount(), kComboCount);
    EXPECT_EQ(w.cardsTable->selectedItems().size(), 4);
    ASSERT_EQ(w.alternativesTable->rowCount(), 3);

    w.UpdateAlternativeAction(nanHand);
    EXPECT_EQ(w.alternativesTable->item(0, 3)->text(), "+3.000");
    EXPECT_EQ(w.alternativesTable->item(1, 3)->text(), "0.000");
    EXPECT_EQ(w.alternativesTable->item(2, 3)->text(), "") << "an EV that is not a number stays empty";
    EXPECT_EQ(w.alternativesTable->item(2, 2)->text(), "25.00");

    // Played: the aces never call; "Strategy Show": they all raise, in the first bet colour.
    w.resize(w.size());
    EXPECT_EQ(PixelInCell(w, 0), w.actionColors[PaletteEntry::PlayedNever]);
    w.ChooseShowMode(kStrategyShow);
    EXPECT_EQ(PixelInCell(w, 0), w.actionColors[PaletteEntry::FirstBet]);

    // A cell whose actions all have frequency 0 gets no bars rather than a division by 0.
    for (GameNode* action : preflop->children)
        for (int hand : Aces())
            action->strategies[0].strategy[hand] = 0;
    const QColor background = w.grab().toImage().pixelColor(5, 480);
    EXPECT_EQ(PixelInCell(w, 0), background);

    // Cell selection lists the cell's combos only; selecting it again lists all.
    w.selectedCell = -1;
    const QRect aces = GridCellBox(20, 40, 35, 32, 0);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, aces.center());
    EXPECT_EQ(w.selectedCell, 0);
    EXPECT_EQ(w.cardsTable->rowCount(), 6);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, aces.center());
    EXPECT_EQ(w.selectedCell, -1);
    EXPECT_EQ(w.cardsTable->rowCount(), kComboCount);
}

// An action its actor never reaches is taken by no hand, at a share of 0 rather than 0/0.
TEST_F(PreflopWindowTest, AnUnreachedActionHasNoFrequencyAndNoShare)
{
    PreflopWindow& w = start();
    w.applyButton->click();
    GameNode* preflop = NodeOfItem(w.actionTree->topLevelItem(0));
    for (GameNode* action : preflop->children)
        action->strategies[0] = Solved(1.0f / 3, 1.0f);
    float reach[kPlayerCount][kComboCount];
    std::fill(&reach[0][0], &reach[0][0] + kPlayerCount * kComboCount, 1.0f);
    std::fill(std::begin(reach[0]), std::end(reach[0]), 0.0f);
    w.UpdateTree(preflop, reach);
    const NodeInfo& call = preflop->children[0]->strategies[0];
    EXPECT_TRUE(std::all_of(std::begin(call.strategy), std::end(call.strategy), [](float f) { return f == 0; }));
    EXPECT_EQ(preflop->children[0]->treeItem->text(0), "Player1 Call 10.00 - 0.00% ");
    // Reached again, the frequencies come back from the delivered ones.
    std::fill(std::begin(reach[0]), std::end(reach[0]), 1.0f);
    w.UpdateTree(preflop, reach);
    EXPECT_FLOAT_EQ(call.strategy[0], 1.0f / 3);
    EXPECT_EQ(preflop->children[0]->treeItem->text(0), "Player1 Call 10.00 - 33.33% ");
}

// A record with a strategy but no EVs cannot be shown as EVs: the box goes back to
// "Played Show"; one with EVs and no strategy goes to "EV Show".
TEST_F(PreflopWindowTest, TheShowModeFollowsWhatTheRecordHolds)
{
    PreflopWindow& w = start();
    w.applyButton->click();
    GameNode* call = NodeOfItem(w.actionTree->topLevelItem(0)->child(0));
    NodeInfo record = Solved(1.0f, 0.0f);
    record.hasEV = 0;
    call->strategies[0] = record;
    w.ChooseShowMode(kEvShow);
    w.ChooseTreeStrategy(call->treeItem, 0);
    EXPECT_EQ(w.showMode, kPlayedShow);
    EXPECT_EQ(w.showModeCombo->currentIndex(), kPlayedShow);

    call->strategies[0].hasEV = 1;
    call->strategies[0].hasStrategy = 0;
    w.ChooseTreeStrategy(call->treeItem, 0);
    EXPECT_EQ(w.showMode, kEvShow);
    EXPECT_EQ(w.cardsTable->rowCount(), 0) << "no strategy, no hands";
}

} // namespace
