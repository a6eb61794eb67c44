#pragma once

#include "model/formats/NodeInfo.h"
#include "widgets/tables/HandTableRows.h"

#include <QString>

#include <vector>

class QPoint;
class QWidget;

// The figures of one action of a decision for the hands of a grid cell.
struct TooltipAction {
    QString name;     // the action's node name
    double ev = 0;    // weighted mean EV of the cell's hands after the action
    double played = 0;  // share of the cell's weight that takes the action
};

// The text of the hand tooltip: a block with the hand class, its weight in combos and its
// equity, then a table of every action with its EV and played share. Columns are padded to
// their longest entry, names to the left and figures to the right; a figure that is not a
// finite number is left empty.
QString HandTooltipText(const QString& hand, double combos, double equity, const std::vector<TooltipAction>& actions);

// The tooltip of the cell `hand` listing `hands`: their weight and equity in `shown`, and per
// action its played share and EV, weighted by the action record's reach.
QString CellTooltipText(const QString& hand, const std::vector<int>& hands, const NodeInfo& shown,
                        const std::vector<ActionRecord>& actions);

// Shows `text` in the tooltip's fixed-width font at `pos` of `widget`.
void ShowHandTooltip(QWidget* widget, const QPoint& pos, const QString& text);
