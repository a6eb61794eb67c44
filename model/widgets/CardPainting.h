#pragma once

class QPainter;
class QRect;
class QString;

// Paints the face of `card` (a CardIndex) in a sizeX x sizeY rectangle centred at
// (posX, posY): a gradient from the suit colour to black with the rank and the suit glyph;
// `framed` draws a red frame around it (a card already on the board). The painter's pen and
// font are left as they were.
void DrawCardFace(QPainter& painter, int posX, int posY, int sizeX, int sizeY, int card,
                  bool framed);

// Paints rich text into a table cell, `leftOffset` pixels in from the cell's left edge and
// clipped to the cell.
void DrawCellHtml(QPainter& painter, const QRect& cell, int leftOffset, const QString& html);
