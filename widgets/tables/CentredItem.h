#pragma once

#include <QString>

class QTableWidgetItem;

// A table cell whose text is centred, as the windows' tables show figures and names.
QTableWidgetItem* CentredItem(const QString& text);
