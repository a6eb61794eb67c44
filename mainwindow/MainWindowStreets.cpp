/*
 * Keeps the flop, turn and river views of TableWindow in step with the game tree. Choosing an item
 * makes its node current and either opens the next street, when the node ends its street, or
 * closes every later street. An opened street gets a chain of range stubs from GenStreet, built
 * from the ranges that the earlier street's strategy leaves, with the street's first node hung
 * below the last stub. Closing a street undoes this in a fixed order: view items, menu, controls,
 * stub chain, then the street's nash table. DeleteNode removes a subtree while clearing every
 * pointer into it. Menu entries and commands reach slots by name through Qt's meta-object system.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/StrategyMenuEntries.h"
#include "model/tree/StrategyEditing.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/StreetStubs.h"
#include "model/tree/TreeWalks.h"
#include "widgets/controls/FolderMenu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Where a context menu opens below the pointer.
const QPoint kMenuOffset(0, 20);

// Collects every node reachable from root with an explicit stack instead of recursion; root must
// not be null.
std::unordered_set<const GameNode*> SubtreeNodes(const GameNode* root)
{
    std::unordered_set<const GameNode*> nodes;
    std::vector<const GameNode*> pending{root};
    while (!pending.empty()) {
        const GameNode* node = pending.back();
        pending.pop_back();
        nodes.insert(node);
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return nodes;
}

// Counts the slots that hold a card; an unfilled slot holds kNoCard.
int BoardCardCount(const int (&boardCards)[kBoardCardCount])
{
    return int(std::count_if(std::begin(boardCards), std::end(boardCards), [](int card) { return card != kNoCard; }));
}

} // namespace

void TableWindow::ChooseTreeStrategy(QTreeWidgetItem* item, int /*column*/)
{
    // Items without a node give null, and such a click changes nothing.
    GameNode* node = NodeOfItem(item);
    if (!node)
        return;
    currentItem = item;
    viewBoardMask = node->boardMask;
    currentNode = node;
    boardCardCount = node->street + kFlopCardCount;
    // A node that ends its street opens the next street from it; any other node closes the later
    // streets, which belonged to another path.
    if (EndsStreet(node))
        ActivateStreet(node);
    else
        DeleteStreet(node);
    UpdateStrategy();
    UpdateCards();
    UpdateRunouts();
    UpdateFlopRunnaouts();
    update();
}

void TableWindow::ActivateStreet(GameNode* cNode)
{
    // The node must have a child; that child's street is the street being opened, and a street
    // outside flop to river is ignored.
    GameNode* first = cNode->children.front();
    const int street = first->street;
    if (street < kFlop || street > kRiver)
        return;
    // An already open view is torn down before it is rebuilt for this node.
    if (streetControls[street].tree->isEnabled())
        DeleteStreet(cNode);

    // The street opens once the board holds its card.
    if (BoardCardCount(situation.boardCards) >= street + kFlopCardCount) {
        clearStreetView(street);
        showStreetTree(street, first);
        enableStreet(street, true);

        auto ranges = std::make_unique<float[][kComboCount]>(kPlayerCount);
        // Each player's range entering the new street comes from the strategy above first, read on
        // the street of cNode.
        for (int player = 0; player < kPlayerCount; ++player)
            parentStrategyOnStreet(cNode->street, first, player, ranges[player]);

        giveCalculateMenu(street, first);

        // The street's tree also hangs below the new stubs, which carry the entering ranges;
        // it stays owned by the earlier street's tree.
        GameNode* stubsEnd = nullptr;
        // The stubs are built from these ranges, so lookups that walk up from the new street pass
        // through them.
        GenStreet(situation, street, ranges.get(), &streetRoots[street], &stubsEnd);
        stubsEnd->children.push_back(first);
        giveRangeMenus(street);
        UpdateTree(street);
    }
    // Set even when the board lacks the card. A flop node gives kFlop + kFlopCardCount + 1, the
    // card count of the turn.
    boardCardCount = cNode->street + kFlopCardCount + 1;
}

void TableWindow::giveCalculateMenu(int street, GameNode* first)
{
    // A menu is offered only when a stored restore matches the first node's board or a download is
    // flagged.
    const bool restorable = first->restoreFlag == 1 && FindRestore(first, first->boardMask) != first->restores.end();
    if (!restorable && first->downloadFlag != 1)
        return;
    auto* menu = new QMenu(streetControls[street].calculateButton);
    if (first->restoreFlag == 1)
        addCommand(menu, QStringLiteral("Calculate Restore"), QIcon(), "PushCalculate()");
    if (first->downloadFlag == 1)
        addCommand(menu, QStringLiteral("Download"), QIcon(), "PushNodeDownload()");
    // addCommand adds nothing for a slot that does not exist, so the menu can still be empty here.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    streetControls[street].calculateButton->setMenu(menu);
    streetControls[street].calculateButton->setPopupMode(QToolButton::MenuButtonPopup);
}

void TableWindow::DeleteStreet(GameNode* cNode)
{
    if (cNode)
        closeStreetsFrom(cNode->street + 1);
}

void TableWindow::closeStreetsFrom(int street)
{
    // The start is clamped to the flop, so a preflop street + 1 still closes flop to river.
    for (int s = std::max(street, int(kFlop)); s <= kRiver; ++s)
        closeStreet(s);
}

void TableWindow::closeStreet(int street)
{
    StreetControls& controls = streetControls[street];
    // The view goes first, so its items stop naming nodes before the stubs are freed.
    clearStreetView(street);
    controls.tree->setEnabled(false);
    if (QMenu* menu = controls.calculateButton->menu()) {
        controls.calculateButton->setMenu(nullptr);
        DeleteMenu(menu);
        controls.calculateButton->setPopupMode(QToolButton::DelayedPopup);
    }
    enableStreet(street, false);
    freeStubChain(street);
    // NaN marks every entry of the street's nash table as holding no value.
    std::fill(std::begin(situation.nashTable[street]), std::end(situation.nashTable[street]),
              std::numeric_limits<float>::quiet_NaN());
}

void TableWindow::freeStubChain(int street)
{
    if (!streetRoots[street])
        return;
    // The last stub lists the street's first node, which the earlier street's tree owns; emptying
    // that list keeps DeleteTree from freeing it.
    situation.rangeNodes[street][kPlayerCount - 1]->children.clear();
    DeleteTree(streetRoots[street]);
    streetRoots[street] = nullptr;
    // The range nodes belonged to the freed chain.
    std::fill(std::begin(situation.rangeNodes[street]), std::end(situation.rangeNodes[street]), nullptr);
}

void TableWindow::clearStreetView(int street)
{
    QTreeWidget* view = streetControls[street].tree;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        GameNode* node = NodeOfItem(*it);
        // A node's back-pointer is cleared only when it names an item of this view, and the
        // current item is forgotten before clear deletes the items.
        if (node && node->treeItem == *it)
            node->treeItem = nullptr;
        if (*it == currentItem)
            currentItem = nullptr;
    }
    view->clear();
}

void TableWindow::enableStreet(int street, bool enabled)
{
    StreetControls& controls = streetControls[street];
    for (QWidget* control : {static_cast<QWidget*>(controls.tree), static_cast<QWidget*>(controls.calculateButton),
                             static_cast<QWidget*>(controls.roundButton), static_cast<QWidget*>(controls.addJobButton)})
        control->setEnabled(enabled);
    for (int player = 0; player < kPlayerCount; ++player) {
        controls.rangeButtons[player]->setEnabled(enabled);
        controls.rangeLabels[player]->setEnabled(enabled);
        if (!enabled)
            controls.rangeButtons[player]->setText(QStringLiteral("0.00%"));
    }
}

void TableWindow::parentStrategyOnStreet(int street, GameNode* node, int player, float* range)
{
    GameNode* first = firstNodeOfView(street);
    GameNode* stub = street >= kFlop && street <= kRiver ? situation.rangeNodes[street][kPlayerCount - 1] : nullptr;
    GameNode* parent = first ? first->parent : nullptr;
    // For the lookup, first hangs under the street's last stub, so GetParentStrategy climbs
    // through the stubs' entering ranges; its own parent comes back afterwards.
    if (first && stub)
        first->parent = stub;
    GetParentStrategy(node, player, range);
    if (first && stub)
        first->parent = parent;
}

void TableWindow::CheckAndEditTree(GameNode* cNode)
{
    for (size_t k = 0; k < cNode->children.size();) {
        GameNode* child = cNode->children[k];
        // Decision nodes without children are dropped. The index stays the same after a deletion
        // because DeleteNode erases the child from this list, moving the next child into slot k.
        if (child->type == kDecision && child->children.empty()) {
            DeleteNode(child);
            continue;
        }
        CheckAndEditTree(child);
        ++k;
    }
}

void TableWindow::DeleteNode(GameNode* cNode)
{
    // Later streets opened below the subtree name its nodes: they close first.
    for (int street = cNode->street + 1; street <= kRiver; ++street) {
        // The node hung below a street's last stub is that street's entering node; the first later
        // street entered from inside the subtree closes together with every street after it.
        GameNode* entering = streetRoots[street] ? situation.rangeNodes[street][kPlayerCount - 1]->children.front() : nullptr;
        if (entering && InSubtree(entering, cNode)) {
            closeStreetsFrom(street);
            break;
        }
    }
    if (InSubtree(currentNode, cNode))
        currentNode = nullptr;
    if (currentItem && InSubtree(NodeOfItem(currentItem), cNode))
        currentItem = nullptr;
    if (GameNode* parent = cNode->parent) {
        // The alternatives changed: what was solved or locked for them no longer holds.
        forgetActionResults(parent);
        // cNode must be listed among its parent's children, or the end iterator is erased.
        parent->children.erase(std::find(parent->children.begin(), parent->children.end(), cNode));
    }
    // Results read later by node id must not reach the freed nodes.
    const std::unordered_set<const GameNode*> freed = SubtreeNodes(cNode);
    for (auto entry = situation.nodeIdMap.begin(); entry != situation.nodeIdMap.end();)
        entry = freed.count(entry->second) ? situation.nodeIdMap.erase(entry) : std::next(entry);
    // Deleting the item takes it out of its view before the nodes it names are freed.
    delete cNode->treeItem;
    DeleteTree(cNode);
    // The stored flops are listed again from the changed tree.
    situation.pathFlops.clear();
    UpdatePathFlops();
}

void TableWindow::StrategyContextMenu(const QPoint& point)
{
    auto* view = qobject_cast<QTreeWidget*>(sender());
    GameNode* node = view ? NodeOfItem(view->itemAt(point)) : nullptr;
    if (!node)
        return;
    // The commands chosen from the menu act on currentNode, which is set before the menu opens.
    currentNode = node;
    auto* menu = new QMenu;
    // The menu frees itself once closed; an empty one is deleted here instead.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const StrategyMenuEntry& entry : StrategyMenuEntries(node, situation.playerStacks))
        addCommand(menu, QLatin1String(entry.text), actionIcons[entry.icon], entry.slot);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(view->viewport()->mapToGlobal(point) + kMenuOffset);
}

void TableWindow::CardsContextMenu(const QPoint& point)
{
    // Only a result that has both EVs and a strategy can be exported.
    if (!currentStrategy || !currentStrategy->hasEV || !currentStrategy->hasStrategy)
        return;
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!addCommand(menu, QStringLiteral("Export Table to CSV"), actionIcons[kCopyIcon], "PushExportCsvCardsTable()")) {
        delete menu;
        return;
    }
    menu->popup(cardsTable->viewport()->mapToGlobal(point) + kMenuOffset);
}

// A chosen hand shows how each action of the decision plays it.
void TableWindow::ChooseCardsTable()
{
    const int row = cardsTable->currentRow();
    const QTableWidgetItem* item = row < 0 ? nullptr : cardsTable->item(row, 0);
    // Column 0 keeps the hand's index in Qt::UserRole.
    if (item)
        UpdateAlternativeAction(item->data(Qt::UserRole).toInt());
}

// A chosen alternative shows its own action's result (none when it has none).
void TableWindow::ChooseAlternativeTable()
{
    const int row = alternativesTable->currentRow();
    if (row < 0)
        return;
    currentStrategy = nullptr;
    const QTableWidgetItem* item = alternativesTable->item(row, 0);
    // Column 0 stores the action's node pointer as a 64-bit integer in Qt::UserRole.
    if (auto* action = item ? reinterpret_cast<GameNode*>(item->data(Qt::UserRole).toLongLong()) : nullptr) {
        const auto entry = FindStrategy(action, viewBoardMask);
        if (entry != action->strategies.end())
            currentStrategy = &entry->second;
    }
    update();
}

void TableWindow::CreateTempStrategies(GameNode* cNode) { FillTempStrategies(cNode); }

void TableWindow::ApplyTempStrategies(GameNode* cNode)
{
    // A root node has no parent, and it is left unchanged.
    if (!cNode->parent)
        return;
    StoreTempStrategies(cNode);
    UpdateTree(cNode->street);
    // The next street starts from the ranges this strategy leaves.
    if (EndsStreet(cNode) && cNode->street >= kFlop && !IsRangeStub(cNode)) {
        DeleteStreet(cNode);
        ActivateStreet(cNode);
    }
    UpdateStrategy();
    UpdateCards();
    // The grid paints the new strategy too.
    update();
}

void TableWindow::DeleteMenu(QMenu* cMenu) { DeleteFolderMenu(cMenu); }

bool TableWindow::addCommand(QMenu* menu, const QString& text, const QIcon& icon, const char* slot)
{
    // The slot name must be given in normalized form, such as "PushCalculate()". Without a
    // matching slot nothing is added, so menus only list commands the window implements.
    if (metaObject()->indexOfSlot(slot) < 0)
        return false;
    QAction* action = menu->addAction(icon, text);
    // Prefixing "1" gives the same string that Qt's SLOT macro produces.
    connect(action, SIGNAL(triggered()), this, (QByteArray("1") + slot).constData());
    return true;
}

bool TableWindow::runCommand(const char* slot)
{
    const int index = metaObject()->indexOfSlot(slot);
    // Returns false when the slot is missing or the invocation fails.
    return index >= 0 && metaObject()->method(index).invoke(this);
}
