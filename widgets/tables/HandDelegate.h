#pragma once

#include <QItemDelegate>
#include <QString>

#include <functional>

// Paints a hand column: the two cards of the `ComboIndex` held in data Qt::UserRole, higher
// card first, as rich text, followed by the mark the owning window gives the hand (its lock
// image while the hand's strategy is locked).
class HandDelegate : public QItemDelegate {
    Q_OBJECT

public:
    using HandMark = std::function<QString(int hand)>;

    HandDelegate(HandMark handMark, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The rich text painted for a hand.
    QString handText(int hand) const;

    int textOffset = 0;   // pixels between the cell's left edge and the text

private:
    HandMark handMark_;
};

// The lock image as rich text to put behind a locked hand's cards.
QString LockImageHtml();
