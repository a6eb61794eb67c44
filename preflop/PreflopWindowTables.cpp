#include "preflop/PreflopWindow.h"

#include "model/widgets/HandTableRows.h"

#include <QTableWidget>

std::vector<int> PreflopWindow::shownHands() const
{
    if (selectedCell >= 0 && selectedCell < kGridCellCount)
        return gridCells[selectedCell];
    std::vector<int> hands;
    for (const std::vector<int>& cellHands : gridCells)
        hands.insert(hands.end(), cellHands.begin(), cellHands.end());
    return hands;
}

void PreflopWindow::UpdateCards()
{
    for (QTableWidget* table : {cardsTable, alternativesTable}) {
        table->clearContents();
        table->setRowCount(0);
    }
    if (!currentNodeInfo)
        return;
    const std::vector<int> hands = shownHands();
    if (!hands.empty())
        FillCardRows(cardsTable, hands, *currentNodeInfo);
}

void PreflopWindow::ChooseCardsTable()
{
    const int row = cardsTable->currentRow();
    if (row < 0)
        return;
    if (const QTableWidgetItem* item = cardsTable->item(row, 0))
        UpdateAlternativeAction(item->data(Qt::UserRole).toInt());
}

void PreflopWindow::UpdateAlternativeAction(int hand)
{
    if (!currentNode || !currentNode->parent || hand < 0 || hand >= kComboCount)
        return;
    alternativesTable->clearContents();
    FillAlternatives(alternativesTable, currentNode, [hand](const NodeInfo& result) {
        return ActionFigures{result.absoluteWeights[hand] * 100.0, result.strategy[hand] * 100.0, result.EV[hand]};
    });
}
