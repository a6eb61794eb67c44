#pragma once

#include "jobs/SituationFileTable.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

// The row whose name cell shows `name`, or -1.
inline int RowOf(const QTableWidget& table, const QString& name)
{
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, SituationFileTable::kName)->text() == name)
            return row;
    return -1;
}

// Selects exactly the rows of these names, as clicks with Ctrl would; the last one becomes
// the current row.
inline void SelectRows(QTableWidget& table, const QStringList& names)
{
    table.clearSelection();
    for (const QString& name : names) {
        const int row = RowOf(table, name);
        ASSERT_GE(row, 0) << name.toStdString();
        table.setCurrentCell(row, SituationFileTable::kName, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The button of `window` with this caption.
inline QPushButton* ButtonWithText(const QWidget& window, const QString& text)
{
    for (QPushButton* candidate : window.findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}
