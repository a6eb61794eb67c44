/*
 * Paints one card face with QPainter from a card number split into suit and rank by CardSuit,
 * CardRank and RankLetter. The suit selects both the gradient colour and the glyph. All drawing
 * happens between save() and restore().
 */
#include "widgets/cards/CardFace.h"

#include "model/cards/Cards.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Both tables are indexed by CardSuit's result, so their order must follow its suit numbering.
const QColor kSuitColours[kSuitCount] = {{192, 0, 0}, {0, 0, 192}, {192, 192, 192}, {0, 192, 0}};
constexpr char16_t kSuitGlyphs[kSuitCount] = {u'\u2665', u'\u2666', u'\u2660', u'\u2663'};

} // namespace

void DrawCard(QPainter& painter, int posX, int posY, int sizeX, int sizeY, int card, bool disable)
{
    // The face is centred on the given point: posX 100, sizeX 40 gives a face from x 80 to 120.
    const QRect face(posX - sizeX / 2, posY - sizeY / 2, sizeX, sizeY);
    const int suit = CardSuit(card);
    const QString rank(QLatin1Char(RankLetter(CardRank(card))));

    painter.save();
    // The gradient spans twice the face height, so the face shows only its middle half: with posY
    // 200 and sizeY 100 it runs from 100 to 300 and the face covers 150 to 250, fractions 0.25 to
    // 0.75.
    QLinearGradient gradient(posX, posY - sizeY, posX, posY + sizeY);
    gradient.setColorAt(0.0, kSuitColours[suit]);
    gradient.setColorAt(1.0, Qt::black);
    painter.fillRect(face, gradient);

    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Courier"), 10));
    // Each corner box is a quarter of the face in both directions.
    const QSize corner(sizeX / 4, sizeY / 4);
    painter.drawText(QRect(face.topLeft(), corner), Qt::AlignCenter, rank);
    // The glyph box starts sizeY/4 below the face top, directly under the rank box, and 2 pixels
    // in from the left edge.
    painter.drawText(QRect(QPoint(face.left() + 2, posY - sizeY / 4), corner), Qt::AlignCenter,
                     QString(QChar(kSuitGlyphs[suit])));
    painter.setFont(QFont(QStringLiteral("Courier"), 22));
    painter.drawText(face, Qt::AlignCenter, rank);

    // The red frame is drawn after the text, over the face edge, with no fill so the face stays
    // visible.
    if (disable) {
        painter.setPen(QPen(Qt::red, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(face);
    }
    painter.restore();
}
