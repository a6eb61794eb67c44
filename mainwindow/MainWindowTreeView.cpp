/*
 * Connects the window's per-street tree widgets, labels and hand grid to the game tree. It builds
 * and expands street trees and runs strategy refreshes that write their labels through ViewLabels.
 * UpdateStrategy is the main path: it clears old figures, finds the current node's entry for its
 * board mask, shows EVs, corrects the show mode and groups live hands per grid cell.
 * currentStrategy points into the current node's strategy map, so each ClearStrategy overload
 * resets it to null. UpdateStateCards works out, from which street trees are enabled, whether each
 * board card may change or is fixed.
 */
#include "mainwindow/MainWindow.h"

#include "model/cards/HandTables.h"
#include "model/formats/StrategiesBlock.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeWalks.h"
#include "widgets/tables/TreeViewItems.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A hand with less weight than this is not in the range the grid shows.
constexpr float kShownWeightFloor = 0.0001f;

// The refresh shows its labels in the tree items and range buttons of the window.
class ViewLabels final : public RefreshLabels {
public:
    // Holds a reference to the window's icon array, so the icons must outlive the labels; each
    // refresh below builds one on the stack.
    explicit ViewLabels(const QIcon (&icons)[kActionIconCount]) : icons_(icons) {}

    void ShowName(GameNode* node) override
    {
        if (node->treeItem)
            node->treeItem->setText(0, node->name);
    }
    void ShowNashDistance(GameNode* node, const QString& label) override
    {
        if (node->treeItem)
            node->treeItem->setText(0, label);
    }
    // The new text is built from the item's current text, so the label depends on what ShowName or
    // ShowNashDistance wrote before; a node without a tree item or range button skips that part.
    void ShowFrequency(GameNode* node, float frequency, LockIcon icon) override
    {
        if (QTreeWidgetItem* item = node->treeItem) {
            item->setText(0, FrequencyLabel(item->text(0), frequency));
            // Half and Full locks pick their icons; any other lock state clears the icon.
            item->setIcon(0, icon == LockIcon::Half   ? icons_[kBlockHalfIcon]
                             : icon == LockIcon::Full ? icons_[kBlockIcon]
                                                      : QIcon());
        }
        if (node->rangeButton)
            node->rangeButton->setText(RangeFrequencyText(frequency));
    }

private:
    const QIcon (&icons_)[kActionIconCount];
};

// Fixed-point text, e.g. 12.5 with 2 decimals gives "12.50".
QString Amount(float value, int decimals)
{
    return QString::number(double(value), 'f', decimals);
}

} // namespace

QTreeWidgetItem* TableWindow::GenTree(GameNode* nGameNode)
{
    // The callback given to StreetTreeItems assigns the situation's board cards to the nodes it is
    // called with.
    return StreetTreeItems(nGameNode, [this](GameNode* node) { AssignStreetBoard(situation.boardCards, node); });
}

void TableWindow::ExpandTree(QTreeWidgetItem* cItem) { ExpandItemChain(cItem); }

void TableWindow::showStreetTree(int street, GameNode* first)
{
    QTreeWidgetItem* top = GenTree(first);
    // The street's tree widget takes ownership of the new top item, then the chain below it is
    // expanded.
    streetControls[street].tree->addTopLevelItem(top);
    ExpandTree(top);
}

GameNode* TableWindow::firstNodeOfView(int street) const
{
    // Streets outside flop..river give null; otherwise the result is the node behind the tree's
    // first top-level item.
    if (street < kFlop || street > kRiver)
        return nullptr;
    return NodeOfItem(streetControls[street].tree->topLevelItem(0));
}

void TableWindow::UpdateTree() { UpdateTree(0); }

// Refreshes each street from street up to the river that has a root; a negative street is raised
// to 0. Tree labels are written only when labelTreeItems is set, otherwise the refresh gets no
// label sink.
void TableWindow::UpdateTree(int street)
{
    ViewLabels labels(actionIcons);
    StrategyRefresh refresh(situation, rounding, labelTreeItems ? &labels : nullptr);
    for (int s = std::max(street, 0); s <= kRiver; ++s)
        if (streetRoots[s])
            refresh.UpdateStreet(streetRoots[s]);
}

void TableWindow::UpdateTree(GameNode* nGameNode, const Reach& p)
{
    ViewLabels labels(actionIcons);
    // Refreshes only the subtree of nGameNode with reach p, labelling by the same rule as the
    // street refresh.
    StrategyRefresh(situation, rounding, labelTreeItems ? &labels : nullptr).UpdateTree(nGameNode, p);
}

void TableWindow::UpdateBoardMask(GameNode* nGameNode)
{
    ViewLabels labels(actionIcons);
    StrategyRefresh(situation, rounding, labelTreeItems ? &labels : nullptr).UpdateBoardMask(nGameNode);
}

void TableWindow::ClearStrategy(GameNode* nGameNode)
{
    ::ClearStrategy(nGameNode);
    // The entry on show may be gone; the next refresh looks it up again.
    currentStrategy = nullptr;
}

void TableWindow::ClearStrategy(GameNode* nGameNode, int cstreet)
{
    ::ClearStrategy(nGameNode, cstreet);
    // Reset for the same reason as in the overload above.
    currentStrategy = nullptr;
}

void TableWindow::UpdateMapTree(GameNode* nGameNode)
{
    ::UpdateMapTree(situation.nodeIdMap, nGameNode);
}

void TableWindow::UpdateStateCards()
{
    // Out-of-range streets count as closed, which covers the street + 1 and street - 1 tests
    // below.
    auto open = [this](int street) {
        return street >= kFlop && street <= kRiver && streetControls[street].tree->isEnabled();
    };
    const bool closesStreet = currentNode && EndsStreet(currentNode);
    for (int slot = 0; slot < kBoardCardCount; ++slot) {
        // Slots beyond the dealt board cards get state 0.
        if (slot >= boardCardCount) {
            cardStates[slot] = 0;
            continue;
        }
        // 1: the card may change (the streets after it are closed), 2: it is fixed.
        const int street = slot < kFlopCardCount ? kFlop : slot - 2;
        // Example: flop and turn trees enabled, river closed: the flop slots see the turn open and
        // get 2, the turn slot sees the river closed and gets 1. When the current node ends a
        // street, a closed street takes this first branch too.
        if (open(street) || closesStreet)
            cardStates[slot] = street == kRiver || !open(street + 1) ? 1 : 2;
        else
            cardStates[slot] = street == kFlop || !open(street - 1) ? 2 : 1;
    }
}

void TableWindow::UpdateStrategy()
{
    // Clearing comes before the null check, so with no current node no stale figures or grid hands
    // stay.
    clearNodeFigures();
    std::fill(std::begin(gridCellLiveCounts), std::end(gridCellLiveCounts), 0);
    for (std::vector<int>& hands : gridCellHands)
        hands.clear();
    if (!currentNode)
        return;

    potValueLabel->setText(Amount(currentNode->pot, 2));
    // A fold shows the stacks as they stood when the player folded.
    const GameNode* betsAt = currentNode->type == kFoldTerminal ? currentNode->parent : currentNode;
    // A fold with no parent leaves the stacks blank.
    if (betsAt) {
        // Stack at the node: starting stack plus the situation's bet minus the node's bet, e.g.
        // 100 + 2 - 10 = 92.
        for (int player = 0; player < kPlayerCount; ++player)
            stackValueLabels[player]->setText(Amount(
                situation.playerStacks[player] + situation.playerBets[player] - betsAt->Bets[player], 2));
    }

    ClearStrategyCluster();
    // Reset before the lookup, so a node with no entry for its board mask keeps it null after the
    // early return.
    currentStrategy = nullptr;
    const auto entry = FindStrategy(currentNode, currentNode->boardMask);
    if (entry == currentNode->strategies.end())
        return;
    currentStrategy = &entry->second;
    showNashEVs(*currentStrategy);
    correctShowMode(*currentStrategy);
    // Grid hands and clusters only for entries that hold a strategy; EV-only entries stop after
    // the show mode.
    if (currentStrategy->hasStrategy) {
        collectGridCellHands(*currentStrategy);
        UpdateStrategyCluster(currentNode, currentStrategy);
    }
}

void TableWindow::clearNodeFigures()
{
    potValueLabel->clear();
    for (int player = 0; player < kPlayerCount; ++player) {
        stackValueLabels[player]->clear();
        nashEvValueLabels[player]->clear();
    }
}

// Each player's value at the node; under ICM Player3, who has no seat, shows none.
void TableWindow::showNashEVs(const NodeInfo& result)
{
    if (!result.hasNashBlock)
        return;
    for (int player = 0; player < kPlayerCount; ++player) {
        const float value = PlayerNodeValue(situation, icmSeatEquity, player, result.nodeValues[player]);
        // A NaN value keeps the blank label left by clearNodeFigures.
        if (!std::isnan(value))
            nashEvValueLabels[player]->setText(Amount(value, 3));
    }
}

// A result without EVs cannot be shown by EV, one without a strategy only by EV.
void TableWindow::correctShowMode(const NodeInfo& result)
{
    if (result.hasStrategy && result.hasEV)
        return;
    // With only a strategy, mode 1 falls back to box index 0 and modes 0 and 2 resync the box to
    // showMode; with only EVs, box and showMode both go to 1. An entry with neither is left as it
    // is.
    if (result.hasStrategy) {
        if (showMode == 1)
            showModeBox->setCurrentIndex(0);
        else if (showMode == 0 || showMode == 2)
            showModeBox->setCurrentIndex(showMode);
    } else if (result.hasEV) {
        showModeBox->setCurrentIndex(1);
        showMode = 1;
    }
}

// Per grid cell, in the order the cell's painting expects: the first card's suit outer, the
// second's inner; pairs once, suited hands with equal suits, offsuit hands with different ones.
void TableWindow::collectGridCellHands(const NodeInfo& result)
{
    for (int column = 0; column < kGridSide; ++column) {
        for (int row = 0; row < kGridSide; ++row) {
            // Rank runs down from the top: column 0 and row 0 use rank kGridSide - 1.
            const int cell = column * kGridSide + row;
            for (int u = 0; u < kSuitCount; ++u) {
                for (int v = 0; v < kSuitCount; ++v) {
                    // Pairs keep u < v, cells above the diagonal equal suits, cells below
                    // different ones; e.g. with four suits a pair cell yields 6 combos, a suited
                    // cell 4 and an offsuit cell 12, before board cards remove some.
                    if ((row == column && u >= v) || (row < column && u != v) || (row > column && u == v))
                        continue;
                    const int first = MakeCard(kGridSide - 1 - column, u);
                    const int second = MakeCard(kGridSide - 1 - row, v);
                    // A combo using a card in viewBoardMask is dead: neither counted as live nor
                    // listed.
                    if ((CardBit(first) | CardBit(second)) & viewBoardMask)
                        continue;
                    // The live count also includes hands at or below the weight floor, so a cell
                    // can have more live hands than listed ones.
                    ++gridCellLiveCounts[cell];
                    const int hand = ComboIndexOfCards[first][second];
                    if (result.absoluteWeights[hand] > kShownWeightFloor)
                        gridCellHands[cell].push_back(hand);
                }
            }
        }
    }
}
