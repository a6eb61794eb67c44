/*
 * Fills the cards table and the alternatives table, and builds the cards CSV rows, from a node's
 * per-hand results. Figures go through FigureText, so non-finite values become empty cells; EVs go
 * through SignedEvText. Card rows keep their sortable values in user-role data for
 * HandTableWidgetItem. Alternative rows keep each action's node address in their first item.
 * Fractions from the results are multiplied by 100 to give percentages.
 */
#include "widgets/tables/HandTableRows.h"

#include "model/cards/HandTables.h"
#include "model/formats/TableCsv.h"
#include "model/tree/StrategyLookup.h"
#include "widgets/tables/HandTableWidgetItem.h"

#include <QTableWidget>

#include <cmath>
#include <utility>

namespace {

// Right-aligns and returns the same item, so a new item can be built, aligned and passed to
// setItem in one expression.
QTableWidgetItem* FigureItem(QTableWidgetItem* item)
{
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

QString ShortActionName(QString name)
{
    // The copy is edited in place; for example "Player1 Bet 50" becomes "Bet 50".
    return name.remove(QStringLiteral("Player1 ")).remove(QStringLiteral("Player2 "));
}

QString FigureText(double value, int decimals)
{
    // NaN or infinity gives an empty string; for example, 0.5 with 2 decimals gives "0.50".
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QString();
}

QString SignedEvText(double ev)
{
    const QString text = FigureText(ev, 3);
    // The sign is only added to a non-empty text, so a positive infinity stays empty; 1.5 gives
    // "+1.500", while 0 gives "0.000" with no sign.
    return ev > 0 && !text.isEmpty() ? QLatin1Char('+') + text : text;
}

void FillCardRows(QTableWidget* table, const std::vector<int>& hands, const NodeInfo& result)
{
    // With sorting on, each setItem could reorder rows while the table is being filled, and later
    // writes would land in the wrong rows.
    table->setSortingEnabled(false);
    table->setRowCount(int(hands.size()));
    for (int row = 0; row < int(hands.size()); ++row) {
        const int hand = hands[size_t(row)];
        auto* cards = new HandTableWidgetItem;
        // The hand index is what the hand delegate paints and what column 0 sorts by.
        cards->setData(Qt::UserRole, hand);
        table->setItem(row, 0, cards);
        for (const auto& [column, value] : {std::pair(1, result.absoluteWeights[hand] * 100.0f),
                                            std::pair(2, result.strategy[hand] * 100.0f)}) {
            auto* item = new HandTableWidgetItem(FigureText(value, 2));
            // The numeric value sits beside the text so that sorting compares numbers; for
            // example, a weight of 0.25 shows as "25.00" and sorts as 25.
            item->setData(Qt::UserRole, value);
            table->setItem(row, column, FigureItem(item));
        }
        const QString ev = SignedEvText(result.EV[hand]);
        auto* evItem = new HandTableWidgetItem(ev);
        // The EV is stored as its text; the item's comparison converts it back to a float when
        // sorting.
        evItem->setData(Qt::UserRole, ev);
        table->setItem(row, 3, FigureItem(evItem));
    }
    table->setSortingEnabled(true);
    // The selection comes after sorting is turned back on, so the top row of the sorted order is
    // chosen.
    table->selectRow(0);
}

void FillAlternatives(QTableWidget* table, const GameNode* node,
                      const std::function<ActionFigures(const NodeInfo&)>& figuresOf)
{
    table->setRowCount(0);
    // The rows list the siblings of `node`, so `node` must have a parent; a fold terminal parent
    // leaves the table empty.
    const GameNode* decision = node->parent;
    if (decision->type == kFoldTerminal)
        return;
    table->setRowCount(int(decision->children.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        GameNode* action = decision->children[size_t(row)];
        const auto found = FindStrategy(action, action->boardMask);
        // The row count is already set, so an action with no strategy for its board keeps an empty
        // row and the rows stay aligned with the children.
        if (found == action->strategies.end())
            continue;
        const ActionFigures figures = figuresOf(found->second);
        auto* name = new QTableWidgetItem(action->name);
        // The node address is stored as a 64-bit integer and read back by casting the same value
        // to a pointer.
        name->setData(Qt::UserRole, qint64(reinterpret_cast<quintptr>(action)));
        table->setItem(row, 0, name);
        table->setItem(row, 1, FigureItem(new QTableWidgetItem(FigureText(figures.absolute, 2))));
        table->setItem(row, 2, FigureItem(new QTableWidgetItem(FigureText(figures.played, 2))));
        auto* ev = FigureItem(new QTableWidgetItem(SignedEvText(figures.ev)));
        // Positive EVs are shown in green and negative ones in red; zero keeps the default colour.
        if (figures.ev > 0)
            ev->setForeground(QColor(0, 128, 0));
        else if (figures.ev < 0)
            ev->setForeground(QColor(255, 0, 0));
        table->setItem(row, 3, ev);
    }
}

std::vector<QStringList> CardsCsvRows(const NodeInfo& shown, const std::vector<ActionRecord>& actions,
                                      const std::vector<int>& hands)
{
    // The header has two fixed columns, then three per action, so each hand row needs 2 + 3 ×
    // actions cells to match.
    QStringList head{QStringLiteral("Hand"), QStringLiteral("Abs%")};
    for (const ActionRecord& action : actions) {
        const QString name = ShortActionName(action.name);
        for (const char* figure : {" Played%", " Equity", " EV"})
            head << CsvTextCell(name + QLatin1String(figure));
    }
    std::vector<QStringList> rows{head};
    for (int hand : hands) {
        // Unlike the painted cell, the CSV writes card 0 before card 1; the percentages use 2
        // decimals and the EV uses 3.
        QStringList row{CardToString(ComboCards[hand][0]) + QLatin1Char(' ') + CardToString(ComboCards[hand][1]),
                        TableCsv::Number(shown.absoluteWeights[hand] * 100.0, 2)};
        for (const ActionRecord& action : actions)
            row << TableCsv::Number(action.record->strategy[hand] * 100.0, 2)
                << TableCsv::Number(action.record->equity[hand] * 100.0, 2)
                << TableCsv::Number(action.record->EV[hand], 3);
        rows.push_back(row);
    }
    return rows;
}
