/*
 * Builds the plain-text hand tooltip: a header block with hand, combos and equity, then a table of
 * actions, each block padded column by column by Aligned.
 */
#include "mainwindow/HandTooltip.h"

#include "mainwindow/DecisionActions.h"

#include <QStringList>

#include <algorithm>

namespace {

using Row = QStringList;

// Pads each column to its longest entry: column 0 on the right, the others on the left.
std::vector<Row> Aligned(std::vector<Row> rows)
{
    // rows must not be empty, and every row must be at least as long as the first.
    const int columns = rows.front().size();
    for (int column = 0; column < columns; ++column) {
        int width = 0;
        for (const Row& row : rows)
            width = std::max(width, row[column].size());
        // leftJustified pads on the right, so labels start flush; rightJustified pads on the left,
        // so figures end flush.
        for (Row& row : rows)
            row[column] = column == 0 ? row[column].leftJustified(width) : row[column].rightJustified(width);
    }
    return rows;
}

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString SignedEv(double ev)
{
    const QString text = Fixed(ev, 3);
    // Positive values get "+" and zero gets a space, so they are as wide as negatives with their
    // "-": 1.5 gives "+1.500" and 0 gives " 0.000".
    if (ev > 0)
        return QLatin1Char('+') + text;
    if (ev == 0)
        return QLatin1Char(' ') + text;
    return text;
}

} // namespace

QString HandTooltipText(const QString& hand, double combos, double equity, const std::vector<TooltipAction>& actions)
{
    QString text;
    // Header columns are joined with nothing between them, and "Hand: " is padded to the width of
    // "Combos: ".
    for (const Row& row : Aligned({{QStringLiteral("Hand: "), hand},
                                   {QStringLiteral("Combos: "), Fixed(combos, 2)},
                                   {QStringLiteral("Equity: "), Fixed(equity * 100, 2)}}))
        text += row.join(QString()) + QStringLiteral("\r\n");

    std::vector<Row> table{{QStringLiteral("Action"), QStringLiteral("EV"), QStringLiteral("Played")}};
    // Played shows as a percent and as combos: played 0.25 of 6 combos gives "25.00% (1.50)".
    for (const TooltipAction& action : actions)
        table.push_back({ShortActionName(action.name), SignedEv(action.ev),
                         Fixed(action.played * 100, 2) + QStringLiteral("% (") + Fixed(action.played * combos, 2)
                             + QLatin1Char(')')});
    QStringList lines;
    for (const Row& row : Aligned(std::move(table)))
        lines << row.join(QLatin1Char('\t'));
    // Table columns are separated by tabs; every line ends in CRLF except the last.
    return text + lines.join(QStringLiteral("\r\n"));
}
