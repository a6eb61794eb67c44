/*
 * Builds a new table item whose text is centred both horizontally and vertically.
 */
#include "widgets/tables/CentredItem.h"

#include <QTableWidgetItem>

QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
