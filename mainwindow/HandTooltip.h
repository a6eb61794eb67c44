#pragma once

#include <QString>

#include <vector>

// The figures of one action of a decision for the hands of a grid cell.
struct TooltipAction {
    QString name;     // the action's node name
    double ev = 0;    // weighted mean EV of the cell's hands after the action
    double played = 0;  // share of the cell's weight that takes the action
};

// The text of the hand tooltip: a block with the hand class, its weight in combos and its
// equity, then a table of every action with its EV and played share. Columns are padded to
// their longest entry, names to the left and figures to the right.
QString HandTooltipText(const QString& hand, double combos, double equity, const std::vector<TooltipAction>& actions);
