/*
 * Deletes the owned children recursively and creates the scratch strategy record only when it is
 * first asked for.
 */
#include "model/tree/GameNode.h"

GameNode::~GameNode()
{
    for (GameNode* child : children)
        delete child;
}

NodeInfo& GameNode::TempStrategy()
{
    if (!tempStrategy)
        tempStrategy = std::make_unique<NodeInfo>();
    return *tempStrategy;
}
