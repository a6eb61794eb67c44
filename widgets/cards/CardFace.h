#pragma once

class QPainter;

// One card face of sizeX x sizeY centred at (posX, posY): a gradient from the suit colour
// to black with the rank letter and suit glyph in the top-left quarter and the rank letter
// large in the middle; `disable` frames the face in red (a card already in use). The
// painter's state is as before afterwards. Every window that shows cards paints them here.
void DrawCard(QPainter& painter, int posX, int posY, int sizeX, int sizeY, int card, bool disable);

// The card choosers lay the deck out by display index: aces first, then down to the
// deuces, each rank in suit order; display index 0 is the ace of hearts, 51 the deuce of
// clubs.
constexpr int CardOfDisplayIndex(int displayIndex)
{
    return (12 - displayIndex / 4) * 4 + displayIndex % 4;
}
