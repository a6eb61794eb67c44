/*
 * Moves a subtree's results out for a walk and puts them back when the object goes. The
 * constructor goes depth-first and moves each node's strategy and restore maps, together with its
 * restore and download fields, into a deque entry, leaving the node's maps empty. Locked entries
 * can be copied back in for the walk. The destructor moves everything back and restores the root's
 * board mask and, if a situation was given, its Nash table.
 */
#include "calc/StashedResults.h"

#include "model/formats/SituationContext.h"

#include <algorithm>
#include <iterator>

StashedResults::StashedResults(GameNode* root, Locked locked) : root_(root), rootBoard_(root->boardMask)
{
    take(root, locked);
}

StashedResults::StashedResults(GameNode* root, Locked locked, SituationContext& situation)
    : StashedResults(root, locked)
{
    situation_ = &situation;
    // The table is saved flat, kStreetCount × kNashLevelCount floats, and written back in the same
    // order.
    const float* table = &situation.nashTable[0][0];
    nashTable_.assign(table, table + kStreetCount * kNashLevelCount);
}

StashedResults::~StashedResults()
{
    // Every saved field overwrites whatever the walk left in the node.
    for (Node& stashed : nodes_) {
        GameNode* n = stashed.node;
        n->strategies = std::move(stashed.strategies);
        n->restores = std::move(stashed.restores);
        n->restoreFlag = stashed.restoreFlag;
        std::copy(std::begin(stashed.restoreValues), std::end(stashed.restoreValues), n->restoreValues);
        n->downloadFlag = stashed.downloadFlag;
        n->downloadSituationId = stashed.downloadSituationId;
        n->downloadNodeId = stashed.downloadNodeId;
    }
    // The root's board mask goes back to its value at construction.
    root_->boardMask = rootBoard_;
    if (situation_)
        std::copy(nashTable_.begin(), nashTable_.end(), &situation_->nashTable[0][0]);
}

void StashedResults::take(GameNode* n, Locked locked)
{
    // A deque, whose push_back keeps references to earlier elements valid while the recursion
    // appends more.
    nodes_.push_back(Node{n, std::move(n->strategies), std::move(n->restores), n->restoreFlag,
                          {n->restoreValues[0], n->restoreValues[1]}, n->downloadFlag, n->downloadSituationId,
                          n->downloadNodeId});
    const Node& stashed = nodes_.back();
    // A moved-from map is valid but unspecified, so it is cleared explicitly.
    n->strategies.clear();
    n->restores.clear();
    if (locked == Locked::KeptForTheWalk)
        for (const auto& [key, entry] : stashed.strategies)
            if (entry.locked)
                n->strategies.emplace(key, entry);
    for (GameNode* child : n->children)
        take(child, locked);
}
