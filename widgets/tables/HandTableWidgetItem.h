#pragma once

#include <QTableWidgetItem>

// An item of the cards table. Data Qt::UserRole holds the hand (`ComboIndex`) in column 0
// and the shown value as a float in the other columns; the table sorts by them.
class HandTableWidgetItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;

    // Column 0 orders hands by the suit of their higher card; the other columns by value.
    bool operator<(const QTableWidgetItem& other) const override;
};
