#pragma once

class QPainter;
class QRect;
class QString;

// Paints rich text into a table cell as the item delegates show cards: centred in the cell
// less `leftOffset` pixels on the left, and clipped to the cell.
void DrawCellHtml(QPainter& painter, const QRect& cell, int leftOffset, const QString& html);

// Paints one line of rich text centred in a table cell, shrunk where it would not fit, so that
// all of it shows: a whole board in a narrow column, whole glyphs in a low row.
void DrawCellHtmlWhole(QPainter& painter, const QRect& cell, const QString& html);
