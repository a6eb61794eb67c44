/*
 * Paints the window's data area: the hand grid, the board slots, the legend and a bar per hand
 * category, and maps mouse positions to grid cells, board slots and legend rows. Every part reads
 * currentNode and currentStrategy and draws nothing that needs data the strategy lacks. Colours
 * come from the actionColours palette, which CheckTips edits and saves before repainting.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/DecisionActions.h"
#include "mainwindow/RangeGridPainting.h"
#include "model/settings/UserInterface.h"
#include "widgets/cards/CardFace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kListedWeight = 0.0001f;
// The last made-hand category, after which an empty row is left.
constexpr int kLastMadeCategory = kFirstDrawCategory - 1;
constexpr int kCategoryRowHeight = 20;
constexpr int kCategoryBarWidth = 115;
constexpr int kCategoryBarHeight = 16;
// Slot `slot` starts at posX + slot * (sizeX + 10), for example posX + 120 for slot 2 when sizeX
// is 50.
constexpr int kSlotGap = 10;

// The actions of the decision into `node` as the grid's bars take them.
std::vector<GridAction> GridActions(const GameNode* node)
{
    std::vector<GridAction> actions;
    // Each action's result and palette entry are taken in the order ActionsWithResults gives them.
    for (const ActionResult& action : ActionsWithResults(node))
        actions.push_back({action.result, action.colourEntry});
    return actions;
}

// The palette entries of the legend rows of a show mode; in "Strategy Show" one per action
// of the decision that led into `node`.
std::vector<int> LegendEntries(int showMode, const GameNode* node)
{
    if (showMode != kStrategyShow)
        return FixedLegendEntries(showMode);
    // Without a parent decision there are no actions, so strategy show has no legend rows.
    return node && node->parent ? ActionColourEntries(ActionNames(node->parent)) : std::vector<int>();
}

} // namespace

void TableWindow::paintEvent(QPaintEvent*)
{
    // A running worker may be rebuilding the tree; the data area waits until it is done.
    if (workerRunning())
        return;
    QPainter painter(this);
    DrawHadsRange(painter, kGridLeft, kGridTop, kCellWidth, kCellHeight);
    DrawBoard(painter, kBoardLeft, kBoardTop, kSlotWidth, kSlotHeight);
    DrawTips(painter, kLegendLeft, kLegendTop);
    DrowCalusters(painter, kClustersLeft, kClustersTop);
}

void TableWindow::DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    // Layers are drawn from the bottom: the frame, the cells, the grid lines, the lock borders,
    // and the selected cell on top.
    DrawGridFrame(painter, sx, sy, sizeX, sizeY);

    const bool filled = currentNode && currentStrategy
                        && (showMode == kEvShow ? currentStrategy->hasEV != 0 : currentStrategy->hasStrategy != 0);
    if (filled) {
        GridFill fill;
        fill.showMode = showMode;
        fill.weightMode = weightMode;
        fill.palette = actionColours;
        fill.cellWeightCounts = gridCellLiveCounts;
        fill.actions = GridActions(currentNode);
        DrawGridCells(painter, sx, sy, sizeX, sizeY, *currentStrategy, gridCellHands, fill);
    }

    DrawGridLines(painter, sx, sy, sizeX, sizeY);
    DrawLocksRange(painter, sx, sy, sizeX, sizeY);

    // The selection is drawn only for an index inside the grid whose cell has hands.
    if (currentNode && currentStrategy && selectedHand >= 0 && selectedHand < kGridCellCount
        && !gridCellHands[selectedHand].empty()) {
        DrawSelectedCell(painter, sx, sy, sizeX, sizeY, selectedHand);
    }
}

void TableWindow::DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    if (currentStrategy && currentStrategy->locked)
        DrawLockBorders(painter, sx, sy, sizeX, sizeY, *currentStrategy, gridCellHands);
}

void TableWindow::DrawBoard(QPainter& painter, int posX, int posY, int sizeX, int sizeY)
{
    // The card states are worked out again before they are read.
    UpdateStateCards();
    for (int slot = 0; slot < kBoardCardCount; ++slot) {
        const int left = posX + slot * (sizeX + kSlotGap);
        painter.drawRect(left, posY, sizeX - 1, sizeY - 1);
        const int card = situation.boardCards[slot];
        if (card != kNoCard)
            DrawCard(painter, left + sizeX / 2, posY + sizeY / 2, sizeX, sizeY, card, false);
        if (cardStates[slot] != 0) {
            painter.save();
            // State 2 is a card that cannot change and is framed red; any other non-zero state is
            // framed green.
            painter.setPen(QPen(cardStates[slot] == 2 ? Qt::red : Qt::green, 2));
            painter.drawRect(left, posY, sizeX - 1, sizeY - 1);
            painter.restore();
        }
    }
}

void TableWindow::DrowCalusters(QPainter& painter, int posX, int posY)
{
    if (!currentStrategy || !currentStrategy->hasEV)
        return;
    const NodeInfo& result = *currentStrategy;

    // Both ends start at 0.01, so the range always contains it: EVs between 3 and 8 give a minimum
    // of 0.01 and a maximum of 8. Only hands with non-zero weight in any category count.
    double maxEV = 0.01;
    double minEV = 0.01;
    for (const std::vector<int>& hands : categoryHands)
        for (int hand : hands)
            if (result.absoluteWeights[hand] != 0) {
                maxEV = std::max(maxEV, double(result.EV[hand]));
                minEV = std::min(minEV, double(result.EV[hand]));
            }
    const std::vector<GridAction> actions = GridActions(currentNode);

    painter.save();
    painter.setFont(categoryLabels[0]->font());
    int rowCount = 0;
    for (int category = 0; category < kHandCategoryCount; ++category) {
        // Hidden categories take no row, since the row count grows only for shown ones.
        if (!categoryChecks[category]->isHidden()) {
            const int y = posY + kCategoryRowHeight * rowCount++;
            const QRect bar(posX + 15, y + 2, kCategoryBarWidth, kCategoryBarHeight);
            // A copy, because hands without weight are erased from it below.
            std::vector<int> hands = categoryHands[category];
            if (showMode == kStrategyShow) {
                FillActionBars(painter, bar, actions, hands, actionColours);
            } else {
                auto value = [&](int hand) {
                    if (showMode == kEvShow)
                        return result.EV[hand];
                    return showMode == kEquityShow ? result.equity[hand] : result.strategy[hand];
                };
                auto colour = [&](int hand) {
                    if (showMode == kEvShow)
                        return EvColour(actionColours, result.EV[hand], maxEV, minEV);
                    if (showMode == kEquityShow)
                        return EquityColour(actionColours, result.equity[hand]);
                    return PlayedColour(actionColours, result.strategy[hand], false);
                };
                // Hands without weight take no room in the bar.
                hands.erase(std::remove_if(hands.begin(), hands.end(),
                                           [&](int hand) { return !(result.absoluteWeights[hand] > 0); }),
                            hands.end());
                // Highest value first, and hands with equal values keep their category order.
                std::stable_sort(hands.begin(), hands.end(), [&](int a, int b) { return value(a) > value(b); });
                double total = 0;
                for (int hand : hands)
                    total += result.absoluteWeights[hand];
                if (total > 0) {
                    QLinearGradient gradient(bar.left(), y + 10, bar.left() + kCategoryBarWidth, y + 10);
                    double reached = 0;
                    for (int hand : hands) {
                        // Each hand's colour starts at its share of the weight reached so far:
                        // weights 1 and 3 put stops at 0 and 0.25.
                        gradient.setColorAt(reached / total, colour(hand));
                        reached += result.absoluteWeights[hand];
                    }
                    // The end stop takes the last hand's colour, and the min keeps it at 1.0 when
                    // the summed fractions run past one.
                    gradient.setColorAt(std::min(reached / total, 1.0), colour(hands.back()));
                    painter.fillRect(bar, gradient);
                }
            }
            const QRect textBox(posX + 20, y, 110, kCategoryRowHeight);
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                             HandCategoryCaption(HandCategory(category)));
            // The category's label text is drawn right-aligned in the same box as the caption.
            painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, categoryLabels[category]->text());
        }
        // The draw categories start one row below the made ones.
        if (category == kLastMadeCategory)
            ++rowCount;
    }
    painter.restore();
}

void TableWindow::DrawTips(QPainter& painter, int posX, int posY)
{
    if (!currentStrategy || !currentStrategy->hasEV)
        return;
    // The legend names are the actions of the decision that led into the current node.
    const std::vector<QString> names = currentNode && currentNode->parent ? ActionNames(currentNode->parent)
                                                                           : std::vector<QString>();
    DrawLegend(painter, posX, posY, showMode, actionColours, LegendEntries(showMode, currentNode), names);
}

void TableWindow::CheckTips(QMouseEvent* event, int posX, int posY)
{
    const std::vector<int> entries = LegendEntries(showMode, currentNode);
    const int row = LegendRowAt(posX, posY, int(entries.size()), event->pos());
    if (row < 0)
        return;
    // The row indexes the same entries that DrawTips drew, so the colour changed is that row's
    // palette entry.
    QColor& colour = actionColours[entries[row]];
    if (event->button() == Qt::LeftButton) {
        QColor chosen = colour;
        // A cancelled colour dialog leaves the palette unchanged and saves nothing.
        if (!UserInterface::instance().getColor(&chosen, QString()))
            return;
        colour = chosen;
    } else if (event->button() == Qt::RightButton) {
        colour = PaletteResetColour(entries[row]);
    }
    // The palette is saved and repainted after any press on a row, even with another button.
    WriteShowConfig();
    repaint();
}

int TableWindow::GetCardFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    // Callers treat a negative result as no slot.
    return BoardSlotAt(posX, posY, sizeX, sizeY, QPoint(mouseX, mouseY));
}

int TableWindow::GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    // Callers treat a negative result as no cell; the cell's hands are passed along with the
    // position.
    return GridCellAt(posX, posY, sizeX, sizeY, QPoint(mouseX, mouseY), gridCellHands);
}
