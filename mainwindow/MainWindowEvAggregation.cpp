/*
 * Runs EV aggregation over the situation's stored flops and keeps its menu entry in step with
 * them. PushEvAggregation clears EvAggregationMap, runs a CalculateThread in kEvAggregation mode
 * behind a progress dialog, and, unless stopAggregation was set, opens an EvAggregationWindow with
 * each player's starting range. EvAggregationProcess does the walk and reports progress through
 * aggregationDialog. Choosing a new turn, river or flop clears the later board slots, deletes the
 * current street and rebuilds the board.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/EvAggregationWindow.h"
#include "calc/CalculateThread.h"
#include "calc/WorkerDialog.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace {

const QString kEvAggregationText = QStringLiteral("EV aggregation");

// Returns the first action with exactly this text, or null.
QAction* MenuEntry(const QMenu* menu, const QString& text)
{
    const QList<QAction*> actions = menu->actions();
    const auto entry = std::find_if(actions.begin(), actions.end(), [&text](QAction* a) { return a->text() == text; });
    return entry == actions.end() ? nullptr : *entry;
}

} // namespace

void TableWindow::startingRanges(PlayerRanges& ranges) const
{
    // Without a tree the flop's range stubs are used.
    const int street = treeRoot ? treeRoot->street : kFlop;
    for (int player = 0; player < kPlayerCount; ++player) {
        // Range stubs exist only for the flop to river, so any other street gives every hand.
        const GameNode* stub = street >= kFlop && street <= kRiver ? situation.rangeNodes[street][player] : nullptr;
        if (stub && !stub->strategies.empty()) {
            // The stub's first stored strategy serves as the player's range over all kComboCount
            // combos.
            const float* strategy = stub->strategies.begin()->second.strategy;
            std::copy(strategy, strategy + kComboCount, ranges[player]);
        } else {
            // A player without a range stub enters with every hand.
            std::fill(std::begin(ranges[player]), std::end(ranges[player]), 1.0f);
        }
    }
}

void TableWindow::PushEvAggregation()
{
    if (!treeRoot)
        return;
    EvAggregationMap.clear();
    stopAggregation = false;
    QProgressDialog* dialog = createAggregationDialog(QStringLiteral("Ev Aggregate..."));
    aggregationDialog = dialog;
    // The run gets no stop pointer; a stop shows up only through stopAggregation.
    WorkerDialog::Run(new CalculateThread(this, &engineProcess, CalculateThread::kEvAggregation), *dialog);
    aggregationDialog = nullptr;
    dialog->deleteLater();
    update();
    // A stopped aggregation opens no window.
    if (stopAggregation)
        return;
    PlayerRanges ranges;
    startingRanges(ranges);
    evAggregationWindow = new EvAggregationWindow(ranges, EvAggregationMap, this);
}

// The walk gives the tree its results back when it ends, so the window shows what it showed.
void TableWindow::EvAggregationProcess()
{
    PlayerRanges ranges;
    startingRanges(ranges);
    // The dialog pointer is copied once, so the progress callback keeps the dialog of this run.
    QObject* dialog = aggregationDialog;
    AggregateFlopEvs(situation, treeRoot, ranges, stopAggregation,
                     [dialog](int value) { WorkerDialog::SetValue(dialog, value); }, EvAggregationMap);
    WorkerDialog::Close(dialog);
}

void TableWindow::UpdatePathFlops()
{
    QMenu* menu = applySituationButton->menu();
    if (!situation.pathFlops.empty()) {
        // A flop tree's "Save Tree" whose menu had nothing to offer gets one now.
        if (!menu && situationApplied && treeRoot && treeRoot->street == kFlop) {
            giveSaveTreeMenu();
            menu = applySituationButton->menu();
        }
        if (menu && !MenuEntry(menu, kEvAggregationText))
            addCommand(menu, kEvAggregationText, QIcon(), "PushEvAggregation()");
        ChooseBoard();
    } else if (menu) {
        // The loop removes every entry with the text, not just the first.
        while (QAction* entry = MenuEntry(menu, kEvAggregationText)) {
            menu->removeAction(entry);
            entry->deleteLater();
        }
    }
    // The runouts update is invoked by name rather than called directly.
    runCommand("UpdateFlopRunnaouts()");
}

void TableWindow::ChooseCard(int street, int card)
{
    if ((street != kTurn && street != kRiver) || !IsCard(card))
        return;
    // The slot after the street's own is cleared too, so choosing a turn also removes any river
    // card.
    const int slot = street + 2;
    std::fill(std::begin(situation.boardCards) + slot, std::end(situation.boardCards), kNoCard);
    situation.boardCards[slot] = card;
    DeleteStreet(currentNode);
    ChooseCardDestroyed(nullptr);
}

void TableWindow::ChooseFlopCards(qint64 cMask)
{
    const std::vector<int> cards = MaskToCards(cMask);
    // Only masks of three up to kBoardCardCount cards set a board.
    if (cards.size() < size_t(kFlopCardCount) || cards.size() > size_t(kBoardCardCount))
        return;
    std::fill(std::begin(situation.boardCards), std::end(situation.boardCards), kNoCard);
    std::copy(cards.begin(), cards.end(), situation.boardCards);
    DeleteStreet(currentNode);
    ChooseBoard();
}

void TableWindow::UpdateMainAction() {}
