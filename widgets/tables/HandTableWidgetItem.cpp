/*
 * Orders cards-table items when sorting: column 0 compares the suit of each hand's card 1, and
 * other columns compare their user-role values as floats.
 */
#include "widgets/tables/HandTableWidgetItem.h"

#include "model/cards/HandTables.h"

namespace {

int HigherCardSuit(const QTableWidgetItem& item)
{
    return CardSuit(ComboCards[item.data(Qt::UserRole).toInt()][1]);
}

} // namespace

bool HandTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    if (tableWidget() && column() == 0)
        return HigherCardSuit(*this) < HigherCardSuit(other);
    return data(Qt::UserRole).toFloat() < other.data(Qt::UserRole).toFloat();
}
