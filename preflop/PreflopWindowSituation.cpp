/*
 * Turns the setup values into a generated preflop tree, shows that tree in the action view and
 * clears it again. Apply copies the spin boxes into fields, rejects stacks that cannot post forced
 * bets, and builds the tree with every hand at weight 1. showAppliedTree then takes root and
 * rangeNodes from the tree, locks the setup controls and fills the view. The same button then
 * shows kClearText and clears: view items are removed before the tree is freed, and then every
 * pointer into the tree is dropped. Selecting a row and the context menu map view items back to
 * nodes through NodeOfItem.
 */
#include "preflop/PreflopWindow.h"

#include "analysis/StrategyWindow.h"
#include "model/formats/RangeFile.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/tree/StrategyEditing.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/StrategyRefresh.h"
#include "model/tree/TreeWalks.h"
#include "widgets/dialogs/DialogUserInterface.h"
#include "widgets/dialogs/MessageBoxes.h"
#include "widgets/tables/TreeViewItems.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace {

const QString kApplyText = QStringLiteral("Apply Situation");
const QString kClearText = QStringLiteral("Clear Situation");

} // namespace

// A value snapshot of the current fields, so later edits to the window do not change a context
// already handed out.
PreflopTreeContext PreflopWindow::treeContext() const
{
    PreflopTreeContext context;
    std::copy(std::begin(betSizings), std::end(betSizings), context.betSizings);
    std::copy(std::begin(playerStacks), std::end(playerStacks), context.playerStacks);
    std::copy(std::begin(playerBets), std::end(playerBets), context.playerBets);
    context.startPot = startPot;
    context.ante = ante;
    context.smallBlind = smallBlind;
    context.bigBlind = bigBlind;
    std::copy(std::begin(rangeButtons), std::end(rangeButtons), context.rangeButtons);
    return context;
}

void PreflopWindow::PushApplySituation()
{
    // The button's text is the window's state: it shows kClearText only while a tree is applied.
    if (applyButton->text() == kClearText) {
        PushClearSituation();
        return;
    }
    ante = float(anteSpin->value());
    smallBlind = float(smallBlindSpin->value());
    bigBlind = float(bigBlindSpin->value());
    for (int p = 0; p < kPlayerCount; ++p) {
        playerStacks[p] = float(stackSpins[p]->value());
        // A fresh situation starts with no bets and no pot; the spin boxes only set stacks, ante
        // and blinds.
        playerBets[p] = 0.0f;
    }
    startPot = 0.0f;
    const PreflopTreeContext context = treeContext();
    // A stack that cannot post its forced bets would give lines that take chips back.
    const QString problem = ForcedBetsProblem(context);
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }

    float ranges[kPlayerCount][kComboCount];
    // Every player starts with every hand at full weight.
    std::fill(&ranges[0][0], &ranges[0][0] + kPlayerCount * kComboCount, 1.0f);
    oopPlayer = kPreflopOopPlayer;
    showAppliedTree(PreflopTreeGenerator(context).BuildTree(ranges));
}

void PreflopWindow::showAppliedTree(const PreflopTree& tree)
{
    root = tree.root;
    std::copy(std::begin(tree.rangeNodes), std::end(tree.rangeNodes), rangeNodes);
    lockSetup(true);
    // The range chain lies above preflopRoot and gets no items in the view.
    QTreeWidgetItem* top = GenTree(tree.preflopRoot);
    actionTree->addTopLevelItem(top);
    top->setExpanded(true);
    // A lone first line is expanded along its chain so the first decision is visible.
    if (top->childCount() == 1)
        ExpandTree(top->child(0));
    for (QToolButton* button : rangeButtons)
        button->setEnabled(true);
    // This must follow enabling the buttons, since UpdateRangesMenu skips disabled ones.
    UpdateRangesMenu();
    // The tree shows every hand at full weight.
    float weights[kPlayerCount][kComboCount];
    std::fill(&weights[0][0], &weights[0][0] + kPlayerCount * kComboCount, 1.0f);
    UpdateTree(root, weights);
    repaint();
}

void PreflopWindow::PushClearSituation()
{
    lockSetup(false);
    // Both tables lose their rows, not only their contents.
    for (QTableWidget* table : {cardsTable, alternativesTable}) {
        table->clearContents();
        table->setRowCount(0);
    }
    for (QToolButton* button : rangeButtons)
        button->setText(QStringLiteral("0.00%"));
    // The view goes first: its items name the nodes.
    actionTree->clear();
    DeleteTree(root);
    root = nullptr;
    // Their nodes went with the tree.
    std::fill(std::begin(rangeNodes), std::end(rangeNodes), nullptr);
    currentNode = nullptr;
    currentNodeInfo = nullptr;
    currentItem = nullptr;
    selectedCell = -1;
    // The flop list goes back to every canonical flop at weight 1.
    resetFlopList();
    UpdateStrategy();
    repaint();
}

void PreflopWindow::lockSetup(bool applied)
{
    for (QDoubleSpinBox* spin : stackSpins)
        spin->setEnabled(!applied);
    for (QDoubleSpinBox* spin : {anteSpin, smallBlindSpin, bigBlindSpin})
        spin->setEnabled(!applied);
    for (QToolButton* button : betSizingButtons)
        button->setEnabled(!applied);
    for (QToolButton* button : rangeButtons)
        button->setEnabled(applied);
    flopsButton->setEnabled(applied);
    sendButton->setEnabled(applied);
    cardsTable->setEnabled(applied);
    alternativesTable->setEnabled(applied);
    actionTree->setEnabled(applied);
    // The same button switches between applying and clearing by its text.
    applyButton->setText(applied ? kClearText : kApplyText);
}

QTreeWidgetItem* PreflopWindow::GenTree(GameNode* nGameNode)
{
    // The view shows the preflop street; flop subtrees get no items.
    return StreetTreeItems(nGameNode, [](GameNode* node) { node->boardMask = 0; });
}

void PreflopWindow::ExpandTree(QTreeWidgetItem* cItem) { ExpandItemChain(cItem); }

void PreflopWindow::ChooseTreeStrategy(QTreeWidgetItem* item, int)
{
    GameNode* node = NodeOfItem(item);
    if (!node)
        return;
    currentItem = item;
    currentNode = node;
    UpdateStrategy();
    UpdateCards();
    repaint();
}

void PreflopWindow::StrategyContextMenu(const QPoint& point)
{
    GameNode* node = NodeOfItem(actionTree->itemAt(point));
    if (!node)
        return;
    currentNode = node;
    auto* menu = new QMenu(this);
    // The menu frees itself once closed, since nothing else keeps a pointer to it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addEditingEntries(menu, node);
    // A line that reaches the flop plays the flop with plans that can be its own.
    if (node->type == kEndOfStreet && node->street == kPreflop) {
        addFlopTreeFileEntries(*menu);
        menu->addAction(QStringLiteral("Player1 Bet Sizing"), this, &PreflopWindow::PushPlayer1BetSizing);
        menu->addAction(QStringLiteral("Player2 Bet Sizing"), this, &PreflopWindow::PushPlayer2BetSizing);
        menu->addAction(QStringLiteral("Player3 Bet Sizing"), this, &PreflopWindow::PushPlayer3BetSizing);
        menu->addAction(QStringLiteral("All Players Bet Sizing"), this, &PreflopWindow::PushThreePlayersBetSizing);
        addGoToTreeEntry(*menu);
    }
    // An empty menu is deleted at once, because with nothing to click it would never be shown and
    // closed.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // Below the pointer, so that the first entry is not chosen by the release of the click.
    menu->popup(actionTree->viewport()->mapToGlobal(point) + QPoint(0, 20));
}

void PreflopWindow::EditStrategy(GameNode* cNode)
{
    // The editor works on the node and its siblings: a node without a parent has none.
    if (!cNode || !cNode->parent)
        return;
    float range[kComboCount];
    // The range is taken from the parent's strategy for the node's actor.
    GetParentStrategy(cNode, cNode->actor, range);
    int board[kBoardCardCount];
    // No board cards, since these nodes are preflop.
    std::fill(std::begin(board), std::end(board), kNoCard);
    // The editor works on temporary strategies, which are applied only when the dialog is
    // accepted.
    CreateTempStrategies(cNode);
    auto* editor = new StrategyWindow(cNode, board, range);
    // Ranges saved from the editor show up in the range menus straight away.
    connect(editor, &StrategyWindow::AddRange, this, &PreflopWindow::UpdateRangesMenu);
    if (ExecClosingDialog(editor) == QDialog::Accepted)
        ApplyTempStrategies(cNode);
}

void PreflopWindow::showRangeShares()
{
    float everyHand[kComboCount];
    std::fill(std::begin(everyHand), std::end(everyHand), 1.0f);
    for (int p = 0; p < kPlayerCount; ++p) {
        const GameNode* node = rangeNodes[p];
        // A default iterator stands in when the node is null; the null check below runs first, so
        // it is never compared.
        const auto entry = node ? node->strategies.find(0) : std::map<BoardMask, NodeInfo>::const_iterator();
        if (!node || entry == node->strategies.end())
            continue;
        // The share of the board-0 strategy over a range of full weights is scaled to a percent: a
        // share of 0.25 is shown from 25.
        rangeButtons[p]->setText(RangeFrequencyText(float(RangeShare(everyHand, entry->second.strategy, 0) * 100)));
    }
}
