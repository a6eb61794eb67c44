#pragma once

class GameNode;
class QTreeWidgetItem;

// The items of the windows' tree views carry their node's address in column 0 under
// Qt::UserRole.

// The node an item shows, or null for an item without one.
GameNode* NodeOfItem(const QTreeWidgetItem* item);

// Opens `item` and, below it, every item that is its parent's only child.
void ExpandItemChain(QTreeWidgetItem* item);
