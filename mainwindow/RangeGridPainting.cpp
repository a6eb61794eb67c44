/*
 * Hit-tests a row of board slots kSlotGap apart, returning the first slot whose closed rectangle
 * holds the point.
 */
#include "mainwindow/RangeGridPainting.h"

#include "model/cards/Cards.h"

namespace {

constexpr int kSlotGap = 10;

bool Within(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

int BoardSlotAt(int posX, int posY, int sizeX, int sizeY, const QPoint& point)
{
    for (int slot = 0; slot < kBoardCardCount; ++slot) {
        // E.g. width 40: slot 2 starts at posX + 100.
        const int left = posX + slot * (sizeX + kSlotGap);
        if (Within(point.x(), left, left + sizeX) && Within(point.y(), posY, posY + sizeY))
            return slot;
    }
    return -1;
}

