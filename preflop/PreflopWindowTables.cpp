/*
 * Fills the preflop window's two hand tables and exports the first one to CSV. UpdateCards
 * rebuilds the cards table from the hands listed for the selected grid cell and the current node's
 * record. Choosing a row there passes the hand stored in that row's first-column user data to
 * UpdateAlternativeAction, which lists the current node's sibling actions with that hand's
 * figures. Everything hangs on currentNode and currentNodeInfo: while currentNodeInfo is null, the
 * cards table stays empty, no menu opens and nothing is exported.
 */
#include "preflop/PreflopWindow.h"

#include "model/formats/TableCsv.h"
#include "widgets/tables/HandTableRows.h"

#include <QIcon>
#include <QMenu>
#include <QTableWidget>

namespace {

// The context menu opens below the pointer, clear of the row it was asked on.
const QPoint kMenuOffset(0, 20);

} // namespace

// Collects, in child order, each child of node's parent (node itself among them) that has a
// preflop record, paired with its name. A null node or a node without a parent yields an empty
// list.
std::vector<ActionRecord> PreflopActionRecords(const GameNode* node)
{
    std::vector<ActionRecord> actions;
    if (!node || !node->parent)
        return actions;
    for (GameNode* action : node->parent->children)
        if (const NodeInfo* record = PreflopRecord(action))
            actions.push_back({action->name, record});
    return actions;
}

void PreflopWindow::UpdateCards()
{
    // Both tables are emptied first, so a missing record or an empty hand list leaves them blank
    // instead of showing a stale hand.
    for (QTableWidget* table : {cardsTable, alternativesTable}) {
        table->clearContents();
        table->setRowCount(0);
    }
    if (!currentNodeInfo)
        return;
    const std::vector<int> hands = ListedHands(gridCells, selectedCell);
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
    // hand indexes the per-combo arrays, so it must lie in [0, kComboCount).
    if (!currentNode || !currentNode->parent || hand < 0 || hand >= kComboCount)
        return;
    alternativesTable->clearContents();
    FillAlternatives(alternativesTable, currentNode, [hand](const NodeInfo& result) {
        // A weight of 0.25 and a strategy of 0.4 for the hand show as 25 and 40; the EV is shown
        // as stored.
        return ActionFigures{result.absoluteWeights[hand] * 100.0, result.strategy[hand] * 100.0, result.EV[hand]};
    });
}

// An alternative has no view of its own here: the grid keeps only its heads and lines until
// a node is chosen in the tree again.
void PreflopWindow::ChooseAlternativeTable()
{
    if (alternativesTable->currentRow() < 0)
        return;
    currentNodeInfo = nullptr;
    update();
}

void PreflopWindow::CardsContextMenu(QPoint point)
{
    // The menu's only action exports EV and strategy figures, so the menu opens only when the
    // record has both.
    if (!currentNodeInfo || !currentNodeInfo->hasEV || !currentNodeInfo->hasStrategy)
        return;
    auto* menu = new QMenu(this);
    // The menu frees itself once closed, so repeated right-clicks do not pile up menus owned by
    // the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QIcon(QStringLiteral(":/images/copy.png")), QStringLiteral("Export Table to CSV")),
            &QAction::triggered, this, &PreflopWindow::PushExportCsvCardsTable);
    menu->popup(cardsTable->viewport()->mapToGlobal(point) + kMenuOffset);
}

void PreflopWindow::PushExportCsvCardsTable()
{
    // Exports the listed hands against every sibling action that has a record, but nothing for a
    // node without a parent, a node for which followsRangeChain holds, or when there is no record.
    if (!currentNode || !currentNode->parent || followsRangeChain(currentNode) || !currentNodeInfo)
        return;
    TableCsv::Save(
        CardsCsvRows(*currentNodeInfo, PreflopActionRecords(currentNode), ListedHands(gridCells, selectedCell)));
}
