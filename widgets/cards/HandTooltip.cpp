/*
 * Builds the monospaced tooltip for a grid cell or hand: three header lines for hand, combos and
 * equity, then an Action, EV and Played table whose columns Aligned pads to equal widths and joins
 * with tabs. CellTooltipText sums the cell's combos into weighted figures and hands them to
 * HandTooltipText. ShowHandTooltip sets a Courier font, so the padding lines up.
 */
#include "widgets/cards/HandTooltip.h"

#include <QFont>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

using Row = QStringList;

// Pads each column to its longest entry: column 0 on the right, the others on the left.
std::vector<Row> Aligned(std::vector<Row> rows)
{
    // rows must be non-empty and every row must have at least as many entries as the first.
    const int columns = rows.front().size();
    for (int column = 0; column < columns; ++column) {
        int width = 0;
        for (const Row& row : rows)
            width = std::max(width, row[column].size());
        for (Row& row : rows)
            row[column] = column == 0 ? row[column].leftJustified(width) : row[column].rightJustified(width);
    }
    return rows;
}

// Zero is written by FigureText behind a space; every other value goes through SignedEvText.
QString TooltipEv(double ev) { return ev == 0 ? QLatin1Char(' ') + FigureText(ev, 3) : SignedEvText(ev); }

QString Played(double played, double combos)
{
    const QString share = FigureText(played * 100, 2);
    const QString weight = FigureText(played * combos, 2);
    // If either figure comes back empty, the whole Played entry is left blank.
    if (share.isEmpty() || weight.isEmpty())
        return QString();
    return share + QStringLiteral("% (") + weight + QLatin1Char(')');
}

} // namespace

QString HandTooltipText(const QString& hand, double combos, double equity, const std::vector<TooltipAction>& actions)
{
    QString text;
    for (const Row& row : Aligned({{QStringLiteral("Hand: "), hand},
                                   {QStringLiteral("Combos: "), FigureText(combos, 2)},
                                   {QStringLiteral("Equity: "), FigureText(equity * 100, 2)}}))
        text += row.join(QString()) + QStringLiteral("\r\n");

    std::vector<Row> table{{QStringLiteral("Action"), QStringLiteral("EV"), QStringLiteral("Played")}};
    for (const TooltipAction& action : actions)
        table.push_back({ShortActionName(action.name), TooltipEv(action.ev), Played(action.played, combos)});
    QStringList lines;
    for (const Row& row : Aligned(std::move(table)))
        lines << row.join(QLatin1Char('\t'));
    return text + lines.join(QStringLiteral("\r\n"));
}

QString CellTooltipText(const QString& hand, const std::vector<int>& hands, const NodeInfo& shown,
                        const std::vector<ActionRecord>& actions)
{
    double weight = 0;
    double equity = 0;
    for (int combo : hands) {
        // The summed weight is reported as the cell's combo count and is the divisor of every mean
        // below.
        weight += shown.absoluteWeights[combo];
        equity += double(shown.absoluteWeights[combo]) * shown.equity[combo];
    }
    std::vector<TooltipAction> figures;
    for (const ActionRecord& action : actions) {
        double played = 0;
        double ev = 0;
        for (int combo : hands) {
            const double w = action.record->absoluteWeights[combo];
            played += w * action.record->strategy[combo];
            ev += w * action.record->EV[combo];
        }
        // EV and played are divided by the shown record's weight, not by the action record's own
        // weight.
        figures.push_back({action.name, ev / weight, played / weight});
    }
    return HandTooltipText(hand, weight, equity / weight, figures);
}

void ShowHandTooltip(QWidget* widget, const QPoint& pos, const QString& text)
{
    QToolTip::setFont(QFont(QStringLiteral("Courier"), 8));
    // pos is in widget coordinates and is mapped to the global position QToolTip expects.
    QToolTip::showText(widget->mapToGlobal(pos), text, widget);
}
