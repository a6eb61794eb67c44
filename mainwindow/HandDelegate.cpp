/*
 * Paints hand cells. Each cell gets its ordinary item painting first; when its user role holds a
 * combo index, the combo's two cards follow as HTML, with the optional mark from handMark_.
 */
#include "mainwindow/HandDelegate.h"

#include "model/HandTables.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <utility>

HandDelegate::HandDelegate(HandMark handMark, QObject* parent)
    : QItemDelegate(parent), handMark_(std::move(handMark))
{
}

QString HandDelegate::handText(int hand) const
{
    const int* cards = ComboCards[hand];
    // Card 1 is written before card 0; the mark follows the cards only when a HandMark is set.
    return CardToHtml(cards[1]) + QLatin1Char(' ') + CardToHtml(cards[0]) + (handMark_ ? handMark_(hand) : QString());
}

void HandDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paint draws the background and selection first, so the HTML is drawn on top of
    // them.
    QItemDelegate::paint(painter, option, index);
    bool isHand = false;
    const int hand = index.data(Qt::UserRole).toInt(&isHand);
    // A cell without an integer user role, or with one outside 0 to kComboCount-1, keeps only the
    // base painting.
    if (!isHand || hand < 0 || hand >= kComboCount)
        return;

    QTextDocument document;
    document.setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The text is shifted right by textOffset and its width is reduced by the same amount, so
    // centring happens within the space that remains.
    document.setTextWidth(option.rect.width() - textOffset);
    document.setHtml(handText(hand));

    painter->save();
    painter->translate(option.rect.left() + textOffset, option.rect.top());
    document.drawContents(painter, QRectF(0, 0, option.rect.width(), option.rect.height()));
    painter->restore();
}
