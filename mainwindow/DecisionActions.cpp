/*
 * Gathers the actions of a decision for display: the siblings of a node that have a result for
 * their own board, each with a palette entry, plus plain lists of names.
 */
#include "mainwindow/DecisionActions.h"

#include "mainwindow/RangeGridPainting.h"
#include "model/tree/StrategyLookup.h"

std::vector<ActionResult> ActionsWithResults(const GameNode* node)
{
    std::vector<ActionResult> actions;
    // The root has no parent, so no decision leads into it.
    if (!node || !node->parent)
        return actions;
    std::vector<QString> names;
    for (GameNode* child : node->parent->children) {
        const auto found = FindStrategy(child, child->boardMask);
        if (found == child->strategies.end())
            continue;
        actions.push_back({child, &found->second, 0});
        names.push_back(child->name);
    }
    // The entries are computed from the kept names only, so entry k belongs to actions[k] and an
    // action without a result takes no colour.
    const std::vector<int> entries = ActionColourEntries(names);
    for (std::size_t k = 0; k < actions.size(); ++k)
        actions[k].colourEntry = entries[k];
    return actions;
}

std::vector<ActionRecord> ActionRecords(const GameNode* node)
{
    std::vector<ActionRecord> records;
    for (const ActionResult& action : ActionsWithResults(node))
        records.push_back({action.action->name, action.result});
    return records;
}

// Unlike ActionsWithResults, this lists every child, with or without a result; decision must not
// be null.
std::vector<QString> ActionNames(const GameNode* decision)
{
    std::vector<QString> names;
    for (const GameNode* child : decision->children)
        names.push_back(child->name);
    return names;
}
