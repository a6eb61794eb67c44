/*
 * Links tree items to game nodes by storing each node's address in column 0's user role. It also
 * builds the item tree for one street and expands chains of single children.
 */
#include "widgets/tables/TreeViewItems.h"

#include "model/tree/GameNode.h"

#include <QTreeWidgetItem>

GameNode* NodeOfItem(const QTreeWidgetItem* item)
{
    // A null item gives a null node instead of being dereferenced.
    return item ? reinterpret_cast<GameNode*>(item->data(0, Qt::UserRole).toLongLong()) : nullptr;
}

void ExpandItemChain(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    // The descent continues while the item has exactly one child, so it stops at a leaf or at a
    // branch.
    while (item->childCount() == 1) {
        item = item->child(0);
        item->setExpanded(true);
    }
}

QTreeWidgetItem* StreetTreeItems(GameNode* node, const std::function<void(GameNode*)>& prepare)
{
    prepare(node);
    auto* item = new QTreeWidgetItem;
    item->setText(0, node->name);
    item->setData(0, Qt::UserRole, qint64(reinterpret_cast<quintptr>(node)));
    // The recursion follows only children on the node's own street, so the items end where the
    // next street begins.
    for (GameNode* child : node->children)
        if (child->street == node->street)
            item->addChild(StreetTreeItems(child, prepare));
    node->treeItem = item;
    return item;
}
