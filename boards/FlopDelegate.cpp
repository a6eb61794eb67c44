/*
 * Draws each flop cell: the default item painting first, then the card HTML built from the mask in
 * Qt::UserRole laid over it.
 */
#include "boards/FlopDelegate.h"

#include "model/cards/Cards.h"
#include "widgets/tables/RichTextCell.h"

#include <QPainter>

namespace {

constexpr int kTextOffset = 10;

} // namespace

void FlopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    // The base paint goes first so the card text lands on top of the cell's background and
    // selection.
    QItemDelegate::paint(painter, option, index);
    DrawCellHtml(*painter, option.rect, kTextOffset, FlopHtml(index.data(Qt::UserRole).toLongLong()));
}

QString FlopDelegate::FlopHtml(BoardMask flop)
{
    QString html;
    for (int card : MaskToCards(flop))
        html += CardToHtml(card) + QLatin1Char(' ');
    return html;
}
