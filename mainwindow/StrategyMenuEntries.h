#pragma once

#include "mainwindow/MainWindow.h"
#include "model/tree/GameNode.h"

#include <vector>

// An entry of a tree view's context menu: its text, its icon in actionIcons and the command
// of the window it runs.
struct StrategyMenuEntry {
    const char* text;
    ActionIcon icon;
    const char* slot;
};

// The entries the context menu of a tree-view node offers, in menu order. What a node offers
// depends on the node alone (its place in the tree, its results and locks) and on the stacks.
std::vector<StrategyMenuEntry> StrategyMenuEntries(GameNode* node, const float (&playerStacks)[kPlayerCount]);
