#pragma once

#include "engine/solver/SolverInput.h"
#include "model/formats/NodeInfo.h"
#include "model/tree/GameNode.h"

#include <vector>

// A strategy entry the user fixed: locked, and carrying a strategy.
bool IsLockedStrategy(const NodeInfo& entry);

// Appends the locks of every decision in the subtree below `node`, itself included. The locks
// of a decision are kept on its children, one entry per board key and action. Each key
// becomes one lock over all actions: an action without an entry for the key gets 0, and a
// hand is locked when every entry of the key marks it as in the range.
void CollectLocks(const GameNode* node, std::vector<SolverLock>& locks);
