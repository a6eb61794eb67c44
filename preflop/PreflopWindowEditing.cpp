/*
 * Edits the preflop action tree from its context menu: it decides which commands fit the chosen
 * node, then adds, re-sizes and deletes actions, and locks, copies or pastes strategies. The range
 * chain of rangeNodes lies above the preflop root and is kept out of every edit through
 * inRangeChain. A change first clears the records of the decision's actions with
 * forgetActionResults, then walks the whole tree again at full reach and refreshes the views. A
 * deletion also drops currentNode, currentNodeInfo and currentItem when they lie in the removed
 * subtree, so no view is left holding a freed node.
 */
#include "preflop/PreflopWindow.h"

#include "model/preflop/PreflopTreeGenerator.h"
#include "model/settings/UserInterface.h"
#include "model/tree/NodeEditing.h"
#include "model/tree/StrategyEditing.h"
#include "model/tree/TreeWalks.h"
#include "widgets/cards/ClipboardRange.h"
#include "widgets/sizing/BetAmountDialog.h"
#include "widgets/tables/TreeViewItems.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A decision offers at most this many actions, and at most this many bets on a street.
constexpr size_t kMostActions = 6;
// A bet may be added only to a node with 1 to kMostBeforeBet children, so with 4 the bet makes 5.
constexpr size_t kMostBeforeBet = 4;
// numBets must stay below this, so a line holds at most 5 bets.
constexpr int kMostBets = 5;

// A node with no record counts as unlocked.
bool IsLocked(const NodeInfo* record) { return record && record->locked == 1; }

template <typename Test>
bool AnyChild(const GameNode* node, Test test)
{
    return std::any_of(node->children.begin(), node->children.end(), test);
}

// True when no player still in the hand has put in more than the player to act. For example, bets
// of 1 and 2 with player 0 to act give false.
bool OwesNothing(const GameNode* node)
{
    for (int player = 0; player < kPlayerCount; ++player)
        if (!node->folded[player] && node->Bets[player] > node->Bets[node->curPlayer])
            return false;
    return true;
}

// This is a substring match, so any action whose name contains the word counts.
bool ChildNamed(const GameNode* node, const char* word)
{
    return AnyChild(node, [word](const GameNode* child) { return child->name.contains(QLatin1String(word)); });
}

} // namespace

// The preflop root is the first child of the last range node, and anything outside its subtree is
// chain. With no chain end or no child, every node counts as chain.
bool PreflopWindow::inRangeChain(const GameNode* node) const
{
    const GameNode* chainEnd = rangeNodes[kPlayerCount - 1];
    const GameNode* preflopRoot = chainEnd && !chainEnd->children.empty() ? chainEnd->children.front() : nullptr;
    return !preflopRoot || !InSubtree(node, preflopRoot);
}

// An action of the tree proper: its decision lies under the preflop root.
bool PreflopWindow::isTreeAction(const GameNode* node) const { return node->parent && !inRangeChain(node->parent); }

// Strategies can be edited only where a decision offers a choice. The first range node's children
// and end-of-street children are excluded, and so is a lone action.
bool PreflopWindow::hasAlternatives(const GameNode* node) const
{
    const GameNode* parent = node->parent;
    return parent && parent != rangeNodes[1] && parent->type != kEndOfStreet && parent->children.size() >= 2;
}

bool PreflopWindow::mayAddBet(const GameNode* node) const
{
    const size_t count = node->children.size();
    if (count < 1 || count > kMostBeforeBet || inRangeChain(node))
        return false;
    // Either a decision, or a node whose first child closes the street.
    if (node->type != kDecision && node->children.front()->type != kEndOfStreet)
        return false;
    // One locked sibling strategy blocks the new bet, since adding it would clear the locked
    // records.
    return CanRaise(node, playerStacks) && node->numBets < kMostBets
           && !AnyChild(node, [](GameNode* child) { return IsLocked(PreflopRecord(child)); });
}

void PreflopWindow::addEditingEntries(QMenu* menu, GameNode* node)
{
    // Adds the menu entry only when shown, with an icon from the resource path named by icon.
    auto offer = [this, menu](bool shown, const char* icon, const char* text, void (PreflopWindow::*command)()) {
        if (shown)
            menu->addAction(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(icon))), QLatin1String(text),
                            this, command);
    };
    const NodeInfo* own = PreflopRecord(node);
    const bool hasStrategy = own && own->hasStrategy;
    const bool locked = IsLocked(own);
    const bool alternatives = hasAlternatives(node);
    offer(alternatives, "edit_node", "Edit Strategy", &PreflopWindow::PushEditStrategy);
    offer(hasStrategy && locked, "block", "Unlock Strategy", &PreflopWindow::PushLockStrategy);
    // Locking is offered only to records that carry a Nash value.
    offer(hasStrategy && !locked && own->hasNashValue == 1, "block", "Lock Strategy", &PreflopWindow::PushLockStrategy);
    offer(hasStrategy, "copy", "Copy Strategy", &PreflopWindow::PushCopyStrategy);
    offer(hasStrategy, "copy", "Copy Abs. Strategy", &PreflopWindow::PushCopyAbsStrategy);
    offer(alternatives, "paste", "Paste Strategy", &PreflopWindow::PushPasteStrategy);
    offer(mayAddBet(node), "add", "Add Node", &PreflopWindow::PushAddNode);

    // A decision with kMostActions children gets no further action entries.
    const bool addsActions =
        node->type == kDecision && !inRangeChain(node) && node->children.size() < kMostActions;
    // A player who owes nothing may check; one who faces a bet may call or fold.
    if (addsActions && OwesNothing(node)) {
        // Offered only while no child has a zero bet.
        offer(!AnyChild(node, [](const GameNode* child) { return child->Bet == 0.0f; }), "add", "Add Check",
              &PreflopWindow::PushAddCheck);
    } else if (addsActions) {
        offer(!ChildNamed(node, "Call"), "add", "Add Call", &PreflopWindow::PushAddCall);
        offer(!ChildNamed(node, "Fold"), "add", "Add Fold", &PreflopWindow::PushAddFold);
    }

    const bool action = isTreeAction(node);
    offer(action && !locked && IsAmountAction(node), "edit_range", "Edit Node", &PreflopWindow::PushEditNode);
    // A decision keeps at least one action, so a lone action cannot be deleted.
    offer(action && !locked && node->parent->children.size() >= 2, "delete", "Delete Node",
          &PreflopWindow::PushDeleteNode);
}

void PreflopWindow::PushLockStrategy()
{
    GameNode* node = currentNode;
    // The first range node's children are not toggled.
    if (!node || !node->parent || node->parent == rangeNodes[1])
        return;
    // Locks are switched for the node and its siblings together, and the walk then updates icons
    // and shares.
    ToggleSiblingLocks(node);
    updateWholeTree();
    refreshNodeViews();
}

void PreflopWindow::PushCopyStrategy() { copyStrategy(false); }

void PreflopWindow::PushCopyAbsStrategy() { copyStrategy(true); }

void PreflopWindow::copyStrategy(bool timesReach)
{
    // With timesReach set, the copied strategy is weighted by each combo's reach.
    if (const NodeInfo* record = currentNode ? PreflopRecord(currentNode) : nullptr)
        QGuiApplication::clipboard()->setText(StrategyText(*record, timesReach));
}

void PreflopWindow::PushPasteStrategy()
{
    GameNode* node = currentNode;
    if (!node || !hasAlternatives(node))
        return;
    // Combos the clipboard leaves out stay at 0.
    float weights[kComboCount] = {};
    if (!ReadClipboardRange(weights))
        return;
    // Order matters: temporary strategies are filled before the played hands are set, and stored
    // only afterwards.
    CreateTempStrategies(node);
    SetPlayedHands(node, weights);
    ApplyTempStrategies(node);
}

void PreflopWindow::CreateTempStrategies(GameNode* cNode)
{
    // The preflop tree's first decision has no alternative above it.
    if (cNode->parent && cNode->parent != rangeNodes[kPlayerCount - 1])
        FillTempStrategies(cNode);
}

void PreflopWindow::ApplyTempStrategies(GameNode* cNode)
{
    // Same test as CreateTempStrategies, so they are stored only where they were filled; the walk
    // and views are refreshed in either case.
    if (cNode->parent && cNode->parent != rangeNodes[kPlayerCount - 1])
        StoreTempStrategies(cNode);
    updateWholeTree();
    showRangeShares();
    refreshNodeViews();
}

GameNode* PreflopWindow::currentDecision() const
{
    GameNode* node = currentNode;
    // Null unless the current node is a decision below the preflop root.
    return node && node->type == kDecision && !inRangeChain(node) ? node : nullptr;
}

void PreflopWindow::PushAddNode()
{
    if (GameNode* decision = currentDecision()) {
        // The dialog opens at a 0 amount for a new bet.
        GameNode* bet = askBetAction(decision, 0.0f);
        if (bet)
            addAction(decision, bet, BetPosition(decision, bet));
    }
}

void PreflopWindow::PushAddCheck()
{
    const PreflopTreeContext context = treeContext();
    // The generator is built from the window's tree settings, so new nodes follow the same sizing
    // and pruning as generation.
    if (GameNode* decision = currentDecision())
        addAction(decision, NewCheckNode(PreflopTreeGenerator(context).treeContext(), decision), 0);
}

void PreflopWindow::PushAddCall()
{
    const PreflopTreeContext context = treeContext();
    if (GameNode* decision = currentDecision())
        addAction(decision, NewCallNode(PreflopTreeGenerator(context).treeContext(), decision), 0);
}

void PreflopWindow::PushAddFold()
{
    const PreflopTreeContext context = treeContext();
    if (GameNode* decision = currentDecision())
        addAction(decision, NewFoldNode(PreflopTreeGenerator(context).treeContext(), decision),
                  FoldPosition(decision));
}

void PreflopWindow::PushEditNode()
{
    GameNode* action = currentNode;
    if (!action || !isTreeAction(action) || !IsAmountAction(action))
        return;
    GameNode* decision = action->parent;
    // The dialog opens at the amount the action raises to.
    GameNode* bet = askBetAction(decision, action->Bets[decision->curPlayer] - decision->streetBet);
    if (!bet)
        return;
    const auto place = std::find(decision->children.begin(), decision->children.end(), action);
    const int position = place == decision->children.end() ? 0 : int(place - decision->children.begin());
    // The new bet goes just after the old action, so once the old one is deleted, it takes its
    // place.
    addAction(decision, bet, position + 1);
    DeleteNode(action);
    chooseSelectedNode();
}

void PreflopWindow::PushDeleteNode()
{
    GameNode* action = currentNode;
    // The last action of a decision stays: without it the line would end in mid-street.
    if (!action || !isTreeAction(action) || action->parent->children.size() < 2)
        return;
    DeleteNode(action);
    chooseSelectedNode();
}

// Bounds come from the same generator settings used for new nodes.
GameNode* PreflopWindow::askBetAction(GameNode* decision, float startBet)
{
    const PreflopTreeContext context = treeContext();
    const BetBounds bounds = BetDialogBounds(PreflopTreeGenerator(context).treeContext(), decision);
    return GenTreeFromDialog(BetDialogTitle(decision), bounds.minBet, bounds.maxBet, startBet, decision);
}

GameNode* PreflopWindow::GenTreeFromDialog(QString title, float minBet, float maxBet, float startBet,
                                           GameNode* nGameNode)
{
    // The dialog is deleted later, only after its amount has been read.
    auto* dialog = new BetAmountDialog(this, title, minBet, maxBet);
    dialog->setStartAmount(startBet);
    const bool accepted = UserInterface::instance().execDialog(dialog) == QDialog::Accepted;
    const double raiseTo = dialog->amount();
    dialog->deleteLater();
    if (!accepted)
        return nullptr;
    const PreflopTreeContext context = treeContext();
    return NewBetNode(PreflopTreeGenerator(context).treeContext(), nGameNode, raiseTo);
}

void PreflopWindow::addAction(GameNode* decision, GameNode* action, int position)
{
    // A cancelled dialog yields null, and then nothing changes.
    if (!action)
        return;
    // The new line is pruned as generation prunes.
    CheckAndEditTree(action);
    AddNode(decision, action, position);
    refreshNodeViews();
}

void PreflopWindow::AddNode(GameNode* cNode, GameNode* nNode, int position)
{
    // The siblings' records no longer match the decision's new action set, so they are cleared
    // first.
    forgetActionResults(cNode);
    // Out-of-range positions are pulled in, so 7 with 3 children inserts at 3.
    position = std::clamp(position, 0, int(cNode->children.size()));
    nNode->parent = cNode;
    cNode->children.insert(cNode->children.begin() + position, nNode);
    // The actions of a preflop decision lie on its street, so item and child positions agree.
    if (cNode->treeItem && nNode->street == cNode->street)
        cNode->treeItem->insertChild(position, GenTree(nNode));
    updateWholeTree();
    // Merged results over the tree are dropped after any change of shape.
    ClearMerge(root);
}

void PreflopWindow::DeleteNode(GameNode* cNode)
{
    GameNode* parent = cNode->parent;
    // The range chain's nodes are held by the range buttons and the window: it keeps its shape.
    if (parent && !isTreeAction(cNode))
        return;
    // The shown node and record go if they lie in the removed subtree.
    if (InSubtree(currentNode, cNode)) {
        currentNode = nullptr;
        currentNodeInfo = nullptr;
    }
    if (currentItem && InSubtree(NodeOfItem(currentItem), cNode))
        currentItem = nullptr;
    if (parent) {
        forgetActionResults(parent);
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), cNode), siblings.end());
    }
    // The item takes its subtree's items with it.
    delete cNode->treeItem;
    // DeleteTree runs after the item has gone, so the tree widget holds no item of a freed node.
    DeleteTree(cNode);
    if (parent)
        ClearMerge(root);
}

void PreflopWindow::forgetActionResults(GameNode* decision)
{
    // The shown record may be one of those that go.
    for (GameNode* action : decision->children) {
        if (currentNodeInfo && currentNodeInfo == PreflopRecord(action))
            currentNodeInfo = nullptr;
        // Clearing strategies also drops the locks they carried.
        action->strategies.clear();
    }
}

void PreflopWindow::updateWholeTree()
{
    if (!root)
        return;
    // Full reach for every player and combo at the root.
    float everyHand[kPlayerCount][kComboCount];
    std::fill(&everyHand[0][0], &everyHand[0][0] + kPlayerCount * kComboCount, 1.0f);
    UpdateTree(root, everyHand);
}

void PreflopWindow::refreshNodeViews()
{
    // Strategy text comes first; cards are then drawn from the refreshed grid cells.
    UpdateStrategy();
    UpdateCards();
    repaint();
}

void PreflopWindow::chooseSelectedNode()
{
    updateWholeTree();
    // A change may leave a selection pointing at a new item, and it is chosen again so the views
    // follow it.
    const QList<QTreeWidgetItem*> selected = actionTree->selectedItems();
    if (!selected.isEmpty())
        ChooseTreeStrategy(selected.front(), 0);
    else
        refreshNodeViews();
}
