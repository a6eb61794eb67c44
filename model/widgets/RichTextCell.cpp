#include "model/widgets/RichTextCell.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

void DrawCellHtml(QPainter& painter, const QRect& cell, int leftOffset, const QString& html)
{
    QTextDocument document;
    // One line: a flop's three cards are a little wider than a narrow cell less the offset.
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setTextWidth(cell.width() - leftOffset);
    document.setHtml(html);
    painter.save();
    painter.translate(cell.left() + leftOffset, cell.top());
    document.drawContents(&painter, QRectF(0, 0, cell.width(), cell.height()));
    painter.restore();
}
