/*
 * Paints the current node's hand grid and a colour legend at fixed places, and turns mouse clicks
 * on those same places into cell selection, hand tooltips and legend colour changes. Action
 * colours come from PreflopActionColourEntries, which gives one palette entry per child of the
 * parent decision. The same list drives the grid fill, the legend and the legend hit test, so a
 * legend row always maps to the palette entry it shows. Nodes directly under rangeNodes[1] get no
 * action colours, legend or tooltip. Changed colours are stored through WriteShowConfig.
 */
#include "preflop/PreflopWindow.h"

#include "model/settings/UserInterface.h"
#include "widgets/cards/HandTooltip.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {

// Where the grid and the legend lie; the mouse handlers hit-test the same places.
constexpr int kGridLeft = 20;
constexpr int kGridTop = 40;
constexpr int kCellWidth = 35;
constexpr int kCellHeight = 32;
constexpr int kLegendLeft = 530;
constexpr int kLegendTop = 370;
// Commitments closer than this are equal: chips are counted in floats.
constexpr float kChipTolerance = 0.0001f;

} // namespace

// A child counts as a fold when it is a fold terminal, or when its actor is folded in it but not
// in its parent. The actor is clamped so that an out-of-range value still indexes a valid slot.
bool IsFoldAction(const GameNode* action)
{
    const int actor = std::clamp(action->actor, 0, kPlayerCount - 1);
    return action->type == kFoldTerminal
        || (action->folded[actor] != 0 && action->parent && action->parent->folded[actor] == 0);
}

// Entries follow child order. highest is the largest commitment before the action. A child with a
// zero Bet, or whose actor's commitment stays within kChipTolerance of highest, is check or call;
// anything above it is a bet. Bets take FirstBet, FirstBet+1 and so on, wrapping modulo BetCount:
// with a BetCount of 3, the fourth bet reuses FirstBet's colour.
std::vector<int> PreflopActionColourEntries(const GameNode* decision)
{
    const float highest = *std::max_element(std::begin(decision->Bets), std::end(decision->Bets));
    std::vector<int> entries;
    int bets = 0;
    for (const GameNode* child : decision->children) {
        const int actor = std::clamp(child->actor, 0, kPlayerCount - 1);
        if (IsFoldAction(child))
            entries.push_back(PaletteEntry::Fold);
        else if (child->Bet == 0.0f || child->Bets[actor] <= highest + kChipTolerance)
            entries.push_back(PaletteEntry::CheckOrCall);
        else
            entries.push_back(PaletteEntry::FirstBet + bets++ % PaletteEntry::BetCount);
    }
    return entries;
}

// Children of rangeNodes[1] are treated as steps of the range chain rather than coloured actions
// by the painting, legend and tooltip code.
bool PreflopWindow::followsRangeChain(const GameNode* node) const { return node->parent == rangeNodes[1]; }

void PreflopWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    QPainter painter(this);
    DrawHadsRange(painter, kGridLeft, kGridTop, kCellWidth, kCellHeight);
    DrawTips(painter, kLegendLeft, kLegendTop);
}

void PreflopWindow::DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    DrawGridFrame(painter, sx, sy, sizeX, sizeY);
    const NodeInfo* record = currentNode ? currentNodeInfo : nullptr;
    // The grid is filled only when the record holds what the mode shows: EV in kEvShow, and a
    // strategy in any other mode.
    const bool filled = record && (showMode == kEvShow ? record->hasEV != 0 : record->hasStrategy != 0);
    if (filled) {
        GridFill fill;
        fill.showMode = showMode;
        fill.weightMode = weightMode;
        fill.palette = actionColors;
        fill.cellWeightCounts = cellComboCounts;
        if (currentNode->parent && !followsRangeChain(currentNode)) {
            const std::vector<int> entries = PreflopActionColourEntries(currentNode->parent);
            // entries[k] belongs to children[k] because both follow child order; a child without a
            // record is skipped, and its colour is not used.
            for (std::size_t k = 0; k < entries.size(); ++k)
                if (const NodeInfo* action = PreflopRecord(currentNode->parent->children[k]))
                    fill.actions.push_back({action, entries[k]});
        }
        DrawGridCells(painter, sx, sy, sizeX, sizeY, *record, gridCells, fill);
    }
    // Lines and lock borders are drawn after the fill so they lie on top of the cell colours.
    DrawGridLines(painter, sx, sy, sizeX, sizeY);
    DrawLocksRange(painter, sx, sy, sizeX, sizeY);

    // The selection is drawn last, and only for an in-range cell that holds combos.
    if (record && selectedCell >= 0 && selectedCell < kGridCellCount && !gridCells[selectedCell].empty()) {
        DrawSelectedCell(painter, sx, sy, sizeX, sizeY, selectedCell);
    }
}

void PreflopWindow::DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    if (currentNodeInfo && currentNodeInfo->locked == 1)
        DrawLockBorders(painter, sx, sy, sizeX, sizeY, *currentNodeInfo, gridCells);
}

std::vector<int> PreflopWindow::legendEntries() const
{
    if (showMode != kStrategyShow)
        return FixedLegendEntries(showMode);
    if (!currentNode || !currentNode->parent || followsRangeChain(currentNode))
        return {};
    return PreflopActionColourEntries(currentNode->parent);
}

void PreflopWindow::DrawTips(QPainter& painter, int posX, int posY)
{
    if (!currentNodeInfo || !currentNodeInfo->hasEV)
        return;
    std::vector<QString> names;
    if (currentNode && currentNode->parent)
        for (const GameNode* action : currentNode->parent->children)
            names.push_back(action->name);
    DrawLegend(painter, posX, posY, showMode, actionColors, legendEntries(), names);
}

void PreflopWindow::CheckTips(QMouseEvent* event, int posX, int posY)
{
    const std::vector<int> entries = legendEntries();
    const int row = LegendRowAt(posX, posY, int(entries.size()), event->pos());
    if (row < 0)
        return;
    // A reference, so both branches change the colour stored in actionColors itself.
    QColor& colour = actionColors[entries[size_t(row)]];
    if (event->button() == Qt::LeftButton) {
        QColor chosen = colour;
        // A cancelled colour dialog returns before anything is stored or repainted.
        if (!UserInterface::instance().getColor(&chosen, QString()))
            return;
        colour = chosen;
    } else if (event->button() == Qt::RightButton) {
        // Other buttons leave the colour alone but still store and repaint.
        colour = PaletteResetColour(entries[size_t(row)]);
    }
    WriteShowConfig();
    repaint();
}

int PreflopWindow::GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    return GridCellAt(posX, posY, sizeX, sizeY, QPoint(mouseX, mouseY), gridCells);
}

void PreflopWindow::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    const int cell = GetHandFromCoord(kGridLeft, kGridTop, kCellWidth, kCellHeight, event->x(), event->y());
    if (!currentNode || !currentNode->parent || cell < 0 || followsRangeChain(currentNode) || !currentNodeInfo
        || !currentNodeInfo->hasEV || !currentNodeInfo->hasStrategy)
        return;
    ShowHandTooltip(this, event->pos(),
                    CellTooltipText(GridCellName(cell), gridCells[cell], *currentNodeInfo,
                                    PreflopActionRecords(currentNode)));
    // A press that goes on to the windows behind would close the tooltip as it comes up.
    event->accept();
}

void PreflopWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QMainWindow::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        const int cell = GetHandFromCoord(kGridLeft, kGridTop, kCellWidth, kCellHeight, event->x(), event->y());
        if (cell >= 0 && currentNodeInfo) {
            // A second left click on the selected cell clears the selection.
            selectedCell = selectedCell == cell ? -1 : cell;
            UpdateCards();
            repaint();
        }
    }
    // Runs on every release, including releases already handled on the grid; a release off the
    // legend gives row -1 and changes nothing.
    CheckTips(event, kLegendLeft, kLegendTop);
}
