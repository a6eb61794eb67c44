#pragma once

#include "model/cards/Cards.h"

#include <QItemDelegate>

// Paints the flop whose mask a cell holds (item data Qt::UserRole) as coloured card text.
class FlopDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The cell text: the flop's cards from the lowest up, each followed by a space.
    static QString FlopHtml(BoardMask flop);
};
