#pragma once

#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"

#include <QChar>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

constexpr int kPaletteSize = 16;

// The 13 x 13 hand grid that the main window and the range editor paint: cell
// column * 13 + row, aces first on both axes, pairs on the diagonal, suited hands above it.
// A grid is drawn from its top-left corner (sx, sy) in boxes of sizeX x sizeY: the corner
// box, the column headers to its right, the row headers below it, then the cells.
constexpr int kGridSide = 13;
constexpr int kGridCellCount = kGridSide * kGridSide;

// The hands each cell shows; cells without hands are left blank.
using GridCellHands = std::vector<int>[kGridCellCount];

// The hands a cards table lists: those of `selectedCell`, or with no cell selected (-1) those
// of every cell, in cell order.
std::vector<int> ListedHands(const GridCellHands& cells, int selectedCell);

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

// The red frame around the selected cell.
void DrawSelectedCell(QPainter& painter, int sx, int sy, int sizeX, int sizeY, int cell);

// Borders around the locked hands of `record` (hand mask bit set): yellow where a fully
// locked block meets unlocked cells or the grid's edge, blue around partly locked cells and
// between partly and fully locked ones. Only the hands each cell shows count.
void DrawLockBorders(QPainter& painter, int sx, int sy, int sizeX, int sizeY, const NodeInfo& record,
                     const GridCellHands& cellHands);

// Roles of the entries of the window's drawing palette (16 colours).
namespace PaletteEntry {
constexpr int EquityHigh = 0;    // equity 1.0
constexpr int EquityMiddle = 1;  // equity 0.5
constexpr int EquityLow = 2;     // equity 0.0
constexpr int PlayedAlways = 3;
constexpr int PlayedNever = 4;
constexpr int EvPositive = 5;
constexpr int EvNegative = 6;
constexpr int CheckOrCall = 8;
constexpr int Fold = 9;
constexpr int FirstBet = 10;     // bets and raises take 10..14 in turn
constexpr int BetCount = 5;
} // namespace PaletteEntry

// What a right click on a legend swatch restores; invalid for the two unused entries.
QColor PaletteResetColour(int entry);

// The colour a share t (0..1, clamped) of the way from a to b, fully opaque.
QColor Blend(const QColor& a, const QColor& b, double t);

// Cell and category colours of the show modes. `frequencyAtLeast` says whether a frequency
// of exactly 0.99 already counts as always played (the grid) or not (the category bars).
QColor PlayedColour(const QColor* palette, double frequency, bool frequencyAtLeast = true);
// maxEV is positive, minEV the most negative EV seen or the positive floor when none is.
QColor EvColour(const QColor* palette, double ev, double maxEV, double minEV);
QColor EquityColour(const QColor* palette, double equity);

// The palette entry of each action of a decision, by name, in order: check and call share
// one entry, fold has one, and bets and raises take the bet entries in turn, starting over
// after the fifth.
std::vector<int> ActionColourEntries(const std::vector<QString>& actionNames);

// Side-by-side bar widths filling `width` pixels in proportion to `values`: each rounded,
// the last taking what is left. Empty when the values sum to zero.
std::vector<int> BarWidths(const std::vector<double>& values, int width);

// The height in pixels of a cell's fill for its mean weight under a weight mode (0 none,
// 1 normalised to the heaviest cell, 2 absolute).
int FillHeight(int weightMode, int cellHeight, double meanWeight, double maxMeanWeight);

// The grid cell under a point, among the cells that list hands; a point on the edge shared
// by two such cells belongs to the right or lower one. -1 when none.
int GridCellAt(int sx, int sy, int sizeX, int sizeY, const QPoint& point,
               const GridCellHands& cellHands);

// The row of the legend at (posX, posY) whose swatch lies strictly around a point, among
// `rowCount` rows, or -1.
int LegendRowAt(int posX, int posY, int rowCount, const QPoint& point);

// Show modes of the grid: "Played Show", "EV Show", "Strategy Show", and equity.
enum GridShowMode { kPlayedShow = 0, kEvShow = 1, kStrategyShow = 2, kEquityShow = 3 };

// One action of the decision into the shown node: its result and its palette entry.
struct GridAction {
    const NodeInfo* result = nullptr;
    int colourEntry = 0;
};

// Bars side by side from `box`'s left edge, in the actions' colours, as wide as the weight
// of the hands that take each action; none when that weight is 0 for all of them.
void FillActionBars(QPainter& painter, const QRect& box, const std::vector<GridAction>& actions,
                    const std::vector<int>& hands, const QColor* palette);

// How the cells of a record are filled: the show and weight modes, the palette, per cell
// the number of combos its mean weight is taken over, and for "Strategy Show" the actions.
struct GridFill {
    int showMode = kPlayedShow;
    int weightMode = 0;
    const QColor* palette = nullptr;
    const int* cellWeightCounts = nullptr;
    std::vector<GridAction> actions;
};

// Fills every cell that lists hands with the colour and the value text of the show mode,
// then writes its hand class. A value that is not a number leaves its cell unfilled and
// without text; a cell whose actions all have weight 0 gets no bars.
void DrawGridCells(QPainter& painter, int sx, int sy, int sizeX, int sizeY, const NodeInfo& record,
                   const GridCellHands& cellHands, const GridFill& fill);

// The palette entries of the legend rows of a show mode with fixed rows; empty for
// "Strategy Show", whose rows are the actions of a decision.
std::vector<int> FixedLegendEntries(int showMode);

// The legend at (posX, posY): per row a swatch in its palette entry's colour, then in
// "Strategy Show" the row's action name without its first word (the player), in the other
// modes "-" and the value the colour stands for.
void DrawLegend(QPainter& painter, int posX, int posY, int showMode, const QColor* palette,
                const std::vector<int>& entries, const std::vector<QString>& actionNames);
