#pragma once

class QPainter;
class QRect;
class QString;

// Paints rich text into a table cell as the item delegates show cards: centred in the cell
// less `leftOffset` pixels on the left, and clipped to the cell.
void DrawCellHtml(QPainter& painter, const QRect& cell, int leftOffset, const QString& html);
