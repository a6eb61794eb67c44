/*
 * Paints hand cells by letting the base delegate draw the item first and then laying rich card
 * text over it. The text is built from the combo's two cards plus the owner's mark. LockImageHtml
 * turns a resource image into an inline PNG data URI that such a mark can use.
 */
#include "widgets/tables/HandDelegate.h"

#include "model/cards/HandTables.h"
#include "widgets/tables/RichTextCell.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <utility>

HandDelegate::HandDelegate(HandMark handMark, QObject* parent)
    : QItemDelegate(parent), handMark_(std::move(handMark))
{
}

QString HandDelegate::handText(int hand) const
{
    const int* cards = ComboCards[hand];
    // Card 1 of the combo is written before card 0, and the mark is empty when no HandMark was
    // given.
    return CardToHtml(cards[1]) + QLatin1Char(' ') + CardToHtml(cards[0]) + (handMark_ ? handMark_(hand) : QString());
}

void HandDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
    bool isHand = false;
    const int hand = index.data(Qt::UserRole).toInt(&isHand);
    // Cells without an integer hand in user-role data, or with one outside the combo range, keep
    // only the base painting.
    if (!isHand || hand < 0 || hand >= kComboCount)
        return;
    DrawCellHtml(*painter, option.rect, textOffset, handText(hand));
}

QString LockImageHtml()
{
    QByteArray png;
    QBuffer buffer(&png);
    // The image is encoded as PNG into the byte array through the buffer, then base64 text is
    // embedded in an img tag.
    buffer.open(QIODevice::WriteOnly);
    QImage(QStringLiteral(":images/block_2.png")).save(&buffer, "PNG");
    return QStringLiteral(" <img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64())
        + QStringLiteral("\"/>");
}
