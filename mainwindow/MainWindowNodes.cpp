/*
 * Edits the window's game tree: it adds check, call, fold and bet actions at a decision, changes a
 * bet's amount, deletes and regrows branches, toggles locks, and copies or pastes strategies
 * through the clipboard. Each structural change clears the results of the decision's actions,
 * keeps the QTreeWidget items in step with the children, clears the path flops and rebuilds the
 * street's tree view, and refreshNodeDisplays then redraws. askBetAction stores the street bet and
 * title in members that ChangeBetValue reads while the slider moves, so they are set before the
 * dialog opens.
 */
#include "mainwindow/MainWindow.h"

#include "model/settings/UserInterface.h"
#include "model/tree/NodeEditing.h"
#include "model/tree/StrategyEditing.h"
#include "model/tree/StrategyLookup.h"
#include "widgets/cards/ClipboardRange.h"
#include "widgets/sizing/BetAmountDialog.h"
#include "widgets/sizing/DoubleSlider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Two decimals, for example 12.5 gives "12.50".
QString Amount(double value) { return QString::number(value, 'f', 2); }

} // namespace

GameNode* TableWindow::GenTreeFromDialog(QString title, float minBet, float maxBet, float startBet,
                                         GameNode* nGameNode)
{
    auto* dialog = new BetAmountDialog(this, title, minBet, maxBet);
    connect(dialog->slider(), &DoubleSlider::doubleValueChanged, this, &TableWindow::ChangeBetValue);
    dialog->setStartAmount(startBet);
    const bool accepted = UserInterface::instance().execDialog(dialog) == QDialog::Accepted;
    // The amount is read before deleteLater; on cancel null is returned and no node is made, and a
    // new node is not yet in the tree: the caller adds it.
    const double raiseTo = dialog->amount();
    dialog->deleteLater();
    return accepted ? NewBetNode(situation, nGameNode, raiseTo) : nullptr;
}

void TableWindow::ChangeBetValue(double value)
{
    auto* slider = qobject_cast<QWidget*>(sender());
    // The sender is the dialog's slider, so its parent widget is the dialog whose title is
    // updated.
    QWidget* dialog = slider ? slider->parentWidget() : nullptr;
    if (!dialog)
        return;
    QString title = betDialogTitle + Amount(value);
    // With a street bet of 10 and a slider value of 25, the title ends "25.00 (35.00)".
    if (betDialogStreetBet > 0.0f)
        title += QStringLiteral(" (") + Amount(double(betDialogStreetBet) + value) + QLatin1Char(')');
    dialog->setWindowTitle(title);
}

GameNode* TableWindow::askBetAction(GameNode* n, float startBet)
{
    const BetBounds bounds = BetDialogBounds(situation, n);
    betDialogStreetBet = n->streetBet;
    betDialogTitle = BetDialogTitle(n);
    return GenTreeFromDialog(betDialogTitle, bounds.minBet, bounds.maxBet, startBet, n);
}

void TableWindow::AddNode(GameNode* cNode, GameNode* nNode, int position)
{
    forgetActionResults(cNode);
    // A position past the end appends the action, and a negative one puts it first.
    position = std::clamp(position, 0, int(cNode->children.size()));
    nNode->parent = cNode;
    cNode->children.insert(cNode->children.begin() + position, nNode);
    // The actions of a decision all lie on its street, so item and child positions agree.
    if (cNode->treeItem && nNode->street == cNode->street)
        cNode->treeItem->insertChild(position, GenTree(nNode));
    // The path flops no longer match the tree, so they are cleared before the UpdatePathFlops
    // command runs.
    situation.pathFlops.clear();
    runCommand("UpdatePathFlops()");
    UpdateTree(cNode->street);
}

void TableWindow::addAction(GameNode* n, GameNode* action, int position)
{
    CheckAndEditTree(action);
    AddNode(n, action, position);
}

void TableWindow::forgetActionResults(GameNode* decision)
{
    // Adding or removing an action changes every sibling's results, so all of them are cleared and
    // the shown strategy is dropped with them.
    for (GameNode* action : decision->children)
        action->strategies.clear();
    currentStrategy = nullptr;
}

GameNode* TableWindow::currentDecision() const
{
    return currentNode && currentNode->type == kDecision ? currentNode : nullptr;
}

void TableWindow::PushAddNode()
{
    GameNode* n = currentDecision();
    if (!n)
        return;
    GameNode* bet = askBetAction(n, 0.0f);
    if (!bet)
        return;
    // A bet goes where BetPosition places it, check and call go first, and fold goes where
    // FoldPosition places it.
    addAction(n, bet, BetPosition(n, bet));
    refreshNodeDisplays();
}

void TableWindow::PushAddCheck()
{
    if (GameNode* n = currentDecision()) {
        addAction(n, NewCheckNode(situation, n), 0);
        refreshNodeDisplays();
    }
}

void TableWindow::PushAddCall()
{
    if (GameNode* n = currentDecision()) {
        addAction(n, NewCallNode(situation, n), 0);
        refreshNodeDisplays();
    }
}

void TableWindow::PushAddFold()
{
    if (GameNode* n = currentDecision()) {
        addAction(n, NewFoldNode(situation, n), FoldPosition(n));
        refreshNodeDisplays();
    }
}

void TableWindow::PushEditNode()
{
    GameNode* x = currentNode;
    if (!x || !x->parent)
        return;
    GameNode* p = x->parent;
    const int street = x->street;
    // The dialog opens at the decision on the amount x raises to.
    GameNode* bet = askBetAction(p, x->Bets[p->curPlayer] - x->streetBet);
    if (!bet)
        return;
    const auto place = std::find(p->children.begin(), p->children.end(), x);
    const int k = place == p->children.end() ? 0 : int(place - p->children.begin());
    // The new bet is inserted just after x and x is then deleted, so the new bet takes x's place;
    // when x is not among the children it goes in at position 1.
    addAction(p, bet, k + 1);
    DeleteNode(x);
    chooseSelectedNode(street);
}

void TableWindow::PushDeleteNode()
{
    GameNode* x = currentNode;
    // The last action of a decision stays: without it the tree would end in mid-street.
    if (!x || !x->parent || x->parent->children.size() < 2)
        return;
    const int street = x->street;
    DeleteNode(x);
    chooseSelectedNode(street);
}

void TableWindow::chooseSelectedNode(int street)
{
    // After the rebuild the first selected item is chosen again; with no selection the displays
    // are only refreshed.
    UpdateTree(street);
    const QList<QTreeWidgetItem*> selected = streetControls[street].tree->selectedItems();
    if (!selected.isEmpty())
        ChooseTreeStrategy(selected.front(), 0);
    else
        refreshNodeDisplays();
}

void TableWindow::refreshNodeDisplays()
{
    UpdateStrategy();
    UpdateCards();
    update();
}

// Three players: the two-player generator would leave Player3 out and write payoffs where the
// window's trees keep commitments.
void TableWindow::PushRecreateNode()
{
    GameNode* n = currentNode;
    if (!n)
        return;
    // Children are deleted from the back until none is left.
    while (!n->children.empty())
        DeleteNode(n->children.back());
    RegrowBranch(situation, n);
    CheckAndEditTree(n);
    if (n->treeItem) {
        for (int k = 0; k < int(n->children.size()); ++k)
            if (n->children[size_t(k)]->street == n->street)
                n->treeItem->insertChild(k, GenTree(n->children[size_t(k)]));
    }
    UpdateTree(n->street);
    refreshNodeDisplays();
}

void TableWindow::PushLockStrategy()
{
    GameNode* x = currentNode;
    if (!x || !x->parent)
        return;
    // Needs a parent, since the locks of x's siblings change together.
    ToggleSiblingLocks(x);
    UpdateTree(x->street);
    refreshNodeDisplays();
}

void TableWindow::PushCopyStrategy() { copyStrategy(false); }

void TableWindow::PushCopyAbsStrategy() { copyStrategy(true); }

void TableWindow::copyStrategy(bool timesReach)
{
    if (!currentNode)
        return;
    // Nothing is copied when the node has no strategy for its own board mask; `timesReach` selects
    // the text that the absolute copy uses.
    const auto entry = FindStrategy(currentNode, currentNode->boardMask);
    if (entry == currentNode->strategies.end())
        return;
    QGuiApplication::clipboard()->setText(StrategyText(entry->second, timesReach));
}

void TableWindow::PushPasteStrategy()
{
    GameNode* x = currentNode;
    if (!x || !x->parent)
        return;
    // The weights start at zero and are played only when the clipboard reads as a range.
    float weights[kComboCount] = {};
    if (ReadClipboardRange(weights))
        playWeights(x, weights);
}

void TableWindow::playWeights(GameNode* node, const float* weights)
{
    // Temporary strategies must exist before the played hands are set on them, and they are
    // applied last.
    CreateTempStrategies(node);
    SetPlayedHands(node, weights);
    ApplyTempStrategies(node);
}
