/*
 * Orders flop table rows by the numbers behind the cells, not by their shown text.
 */
#include "boards/FlopTableWidgetItem.h"

bool FlopTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    const QVariant mine = data(Qt::UserRole);
    const QVariant theirs = other.data(Qt::UserRole);
    // Column 0 compares the mask as an integer; every other column compares as a float.
    if (column() == 0)
        return mine.toLongLong() < theirs.toLongLong();
    return mine.toFloat() < theirs.toFloat();
}
