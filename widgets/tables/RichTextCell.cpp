#include "widgets/tables/RichTextCell.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace {

// One line of rich text, centred: cards are never broken over two lines.
void LayOutLine(QTextDocument& document, const QString& html)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setHtml(html);
}

} // namespace

void DrawCellHtml(QPainter& painter, const QRect& cell, int leftOffset, const QString& html)
{
    QTextDocument document;
    // One line: a flop's three cards are a little wider than a narrow cell less the offset.
    document.setTextWidth(cell.width() - leftOffset);
    LayOutLine(document, html);
    painter.save();
    painter.translate(cell.left() + leftOffset, cell.top());
    document.drawContents(&painter, QRectF(0, 0, cell.width(), cell.height()));
    painter.restore();
}

void DrawCellHtmlWhole(QPainter& painter, const QRect& cell, const QString& html)
{
    // A pixel of the cell on each side stays free, so that no glyph touches the grid lines.
    const QRectF room = QRectF(cell).adjusted(1, 1, -1, -1);
    if (room.isEmpty())
        return;
    QTextDocument document;
    document.setDocumentMargin(0);
    LayOutLine(document, html);
    const qreal width = std::max<qreal>(1, document.idealWidth());
    const qreal height = std::max<qreal>(1, document.size().height());
    const qreal scale = std::min({qreal(1), room.width() / width, room.height() / height});
    // Laid out over the whole room at the drawn scale, the line is centred in the cell.
    document.setTextWidth(room.width() / scale);
    painter.save();
    painter.translate(room.left(), room.top() + (room.height() - height * scale) / 2);
    painter.scale(scale, scale);
    document.drawContents(&painter, QRectF(0, 0, room.width() / scale, height));
    painter.restore();
}
