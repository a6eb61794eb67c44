#pragma once

#include <QTableWidgetItem>

// A cell of a flop table. Rows sort by flop mask in the first column and by value
// elsewhere; both sit in the item's Qt::UserRole data.
class FlopTableWidgetItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem& other) const override;
};
