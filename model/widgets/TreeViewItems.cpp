/*
 * Maps tree-view items back to the game nodes stored in them, and opens straight runs of
 * single-child items.
 */
#include "model/widgets/TreeViewItems.h"

#include <QTreeWidgetItem>

GameNode* NodeOfItem(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<GameNode*>(item->data(0, Qt::UserRole).toLongLong()) : nullptr;
}

void ExpandItemChain(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    while (item->childCount() == 1) {
        item = item->child(0);
        item->setExpanded(true);
    }
}
