#pragma once

#include <functional>

class GameNode;
class QTreeWidgetItem;

// The items of the windows' tree views carry their node's address in column 0 under
// Qt::UserRole.

// The node an item shows, or null for an item without one.
GameNode* NodeOfItem(const QTreeWidgetItem* item);

// Opens `item` and, below it, every item that is its parent's only child.
void ExpandItemChain(QTreeWidgetItem* item);

// The item of `node` and, below it, of every descendant on the same street (later streets get
// none: each street has a view of its own); `prepare` runs on every node before its item is
// made, and every node keeps its item in treeItem.
QTreeWidgetItem* StreetTreeItems(GameNode* node, const std::function<void(GameNode*)>& prepare);
