/*
 * Paints the cards column by drawing the base item first, then the user-role text converted into
 * card HTML that is scaled to fit the whole cell.
 */
#include "widgets/tables/SituationDelegate.h"

#include "model/cards/Cards.h"
#include "widgets/tables/RichTextCell.h"

#include <QStringList>

void SituationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
    DrawCellHtmlWhole(*painter, option.rect, CardsHtml(index.data(Qt::UserRole).toString()));
}

QString SituationDelegate::CardsHtml(const QString& cards)
{
    QString html;
    for (const QString& part : cards.split(QLatin1Char(' '))) {
        // Only two-character parts are parsed; any other part, such as the empty one after a
        // trailing blank, becomes kNoCard.
        const int card = part.size() == 2 ? ParseCard(part) : kNoCard;
        if (IsCard(card))
            html += CardToHtml(card) + QLatin1Char(' ');
    }
    return html;
}
