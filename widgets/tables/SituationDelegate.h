#pragma once

#include <QItemDelegate>

// Paints the Cards column of the situation tables: the cell's user-role text ("Ah Kd 7c ")
// as coloured card faces, centred in the cell and shrunk where a board would not fit whole.
class SituationDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The rich text of a cards text: every two-letter card among its blank-separated parts,
    // each followed by a blank; anything else is left out.
    static QString CardsHtml(const QString& cards);
};
