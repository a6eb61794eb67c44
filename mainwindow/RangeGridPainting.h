#pragma once

#include "mainwindow/MainWindow.h"
#include "widgets/cards/HandGrid.h"

#include <QPoint>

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

// The board slot 0..4 under a point (slots of sizeX x sizeY, 10 pixels apart, edges
// included), or -1.
int BoardSlotAt(int posX, int posY, int sizeX, int sizeY, const QPoint& point);

