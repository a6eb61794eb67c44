#pragma once

#include "model/tree/GameNode.h"
#include "widgets/tables/HandTableRows.h"

#include <vector>

// One action of a decision together with its result for the action's own board.
struct ActionResult {
    GameNode* action = nullptr;
    NodeInfo* result = nullptr;
    int colourEntry = 0;   // palette entry, counted over the actions that have a result
};

// The actions of the decision that led into `node` (its parent's children, in order) that
// have a result. Empty for a node without a parent.
std::vector<ActionResult> ActionsWithResults(const GameNode* node);

// The same actions by name, as the hand tables, the hand tooltip and the CSV export read them.
std::vector<ActionRecord> ActionRecords(const GameNode* node);

// The names of a decision's actions, in order.
std::vector<QString> ActionNames(const GameNode* decision);
