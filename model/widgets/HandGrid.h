#pragma once

#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"

#include <QChar>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

// The 13 x 13 hand grid that the main window and the range editor paint: cell
// column * 13 + row, aces first on both axes, pairs on the diagonal, suited hands above it.
// A grid is drawn from its top-left corner (sx, sy) in boxes of sizeX x sizeY: the corner
// box, the column headers to its right, the row headers below it, then the cells.
constexpr int kGridSide = 13;
constexpr int kGridCellCount = kGridSide * kGridSide;

// The hands each cell shows; cells without hands are left blank.
using GridCellHands = std::vector<int>[kGridCellCount];

// The rank letter of grid row or column `index`, aces first.
QChar GridRankLetter(int index);

// "AKs", "QQ", "T9o": the hand class of a grid cell.
QString GridCellName(int cell);

// The card of rank index `index` (aces first) in `suit`.
constexpr int GridCard(int index, int suit) { return MakeCard(kRankCount - 1 - index, suit); }

// The box of grid cell `cell`.
QRect GridCellBox(int sx, int sy, int sizeX, int sizeY, int cell);

// The outline of the grid and the rank letters of its header row and column.
void DrawGridFrame(QPainter& painter, int sx, int sy, int sizeX, int sizeY);

// A filled cell's texts: its hand class in the middle and `value` in the strip along its
// bottom (nothing there when `value` is empty).
void DrawCellTexts(QPainter& painter, const QRect& box, int cell, const QString& value);

// The black lines between the rows and the columns.
void DrawGridLines(QPainter& painter, int sx, int sy, int sizeX, int sizeY);

// Borders around the locked hands of `record` (hand mask bit set): yellow where a fully
// locked block meets unlocked cells or the grid's edge, blue around partly locked cells and
// between partly and fully locked ones. Only the hands each cell shows count.
void DrawLockBorders(QPainter& painter, int sx, int sy, int sizeX, int sizeY, const NodeInfo& record,
                     const GridCellHands& cellHands);
