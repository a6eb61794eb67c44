#pragma once

#include "mainwindow/MainWindow.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

// Where the main window paints the hand grid, the board, the legend and the category panel;
// its mouse handlers hit-test the same places.
constexpr int kGridLeft = 20;
constexpr int kGridTop = 40;
constexpr int kCellWidth = 35;
constexpr int kCellHeight = 32;
constexpr int kLegendLeft = 680;
constexpr int kLegendTop = 370;
constexpr int kBoardLeft = 20;
constexpr int kBoardTop = 518;
constexpr int kSlotWidth = 40;
constexpr int kSlotHeight = 60;
constexpr int kClustersLeft = 530;
constexpr int kClustersTop = 70;

// Roles of the entries of the window's drawing palette (`actionColours`).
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
               const std::vector<int> (&cellHands)[kGridCellCount]);

// The board slot 0..4 under a point (slots of sizeX x sizeY, 10 pixels apart, edges
// included), or -1.
int BoardSlotAt(int posX, int posY, int sizeX, int sizeY, const QPoint& point);

// The row of the legend at (posX, posY) whose swatch lies strictly around a point, among
// `rowCount` rows, or -1.
int LegendRowAt(int posX, int posY, int rowCount, const QPoint& point);
