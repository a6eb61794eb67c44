/*
 * Paints single cards and rich-text table cells with a QPainter. DrawCardFace fills a card-sized
 * rectangle with a gradient in the suit's colour, then writes the rank small in the corner, the
 * suit glyph below it, and the rank large in the middle. DrawCellHtml lays out HTML in a temporary
 * QTextDocument and draws it shifted into the cell. Both wrap their drawing in save and restore,
 * so the caller's painter state is kept.
 */
#include "model/widgets/CardPainting.h"

#include "model/Cards.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

namespace {

// Indexed by CardSuit's result, and kSuitGlyphs uses the same order, so one suit index picks a
// colour and a glyph that belong together.
const QColor kSuitColours[kSuitCount] = {QColor(192, 0, 0), QColor(0, 0, 192),
                                         QColor(192, 192, 192), QColor(0, 192, 0)};
constexpr char16_t kSuitGlyphs[kSuitCount] = {u'\u2665', u'\u2666', u'\u2660', u'\u2663'};
constexpr int kSmallFontSize = 10;
constexpr int kLargeFontSize = 22;

} // namespace

void DrawCardFace(QPainter& painter, int posX, int posY, int sizeX, int sizeY, int card,
                  bool framed)
{
    // Anything IsCard rejects draws nothing.
    if (!IsCard(card))
        return;
    const QString rank(QLatin1Char(RankLetter(CardRank(card))));
    const int suit = CardSuit(card);
    const QRect face(posX - sizeX / 2, posY - sizeY / 2, sizeX, sizeY);

    painter.save();
    // The gradient spans twice the face's height, centred on it, so the face shows only the middle
    // half of the ramp. Example: with posY 100 and sizeY 40, the gradient runs from 60 to 140 and
    // the face from 80 to 120.
    QLinearGradient gradient(posX, posY - sizeY, posX, posY + sizeY);
    gradient.setColorAt(0, kSuitColours[suit]);
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(face, gradient);

    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Courier"), kSmallFontSize));
    painter.drawText(QRect(face.left(), face.top(), sizeX / 4, sizeY / 4), Qt::AlignCenter, rank);
    painter.drawText(QRect(QPoint(face.left() + 2, posY - sizeY / 4),
                           QPoint(face.left() + sizeX / 4 + 1, posY - 1)),
                     Qt::AlignCenter, QString(QChar(kSuitGlyphs[suit])));
    painter.setFont(QFont(QStringLiteral("Courier"), kLargeFontSize));
    painter.drawText(face, Qt::AlignCenter, rank);

    if (framed) {
        painter.setPen(QPen(Qt::red, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(face);
    }
    painter.restore();
}

void DrawCellHtml(QPainter& painter, const QRect& cell, int leftOffset, const QString& html)
{
    QTextDocument document;
    document.setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    document.setHtml(html);
    painter.save();
    painter.translate(cell.left() + leftOffset, cell.top());
    document.drawContents(&painter, QRectF(0, 0, cell.width(), cell.height()));
    painter.restore();
}
