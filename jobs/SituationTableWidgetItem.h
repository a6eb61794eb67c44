#pragma once

#include <QTableWidgetItem>

// A cell of a file row of the jobs and explorer tables. Rows sort by what the cells stand
// for: names and folder words by their text (case-sensitive, by character code), the board
// by its cards text, the figures by their values, the explorer's timestamps by their date.
class SituationTableWidgetItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem& other) const override;
};

// The jobs window's name for the same cell.
using JobTableWidgetItem = SituationTableWidgetItem;
