/*
 * Orders table cells by what they stand for rather than by their display text, choosing the
 * comparison from the cell's column and its user-role data.
 */
#include "jobs/SituationTableWidgetItem.h"

#include <QDateTime>

namespace {

// These indices match SituationFileTable's kCards and kEffStack through kNashDist.
constexpr int kCardsColumn = 1;
constexpr int kFirstFigureColumn = 2;
constexpr int kLastFigureColumn = 6;

} // namespace

bool SituationTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    const int col = column();
    const QVariant mine = data(Qt::UserRole);
    const QVariant theirs = other.data(Qt::UserRole);
    if (col == kCardsColumn)
        return mine.toString() < theirs.toString();
    if (col >= kFirstFigureColumn && col <= kLastFigureColumn)
        return mine.toFloat() < theirs.toFloat();
    // Dates are compared only when both sides hold one; otherwise the display texts are compared.
    if (mine.type() == QVariant::DateTime && theirs.type() == QVariant::DateTime)
        return mine.toDateTime() < theirs.toDateTime();
    return text() < other.text();
}
