/*
 * Runs a runout aggregation for the current node through a CalculateThread worker behind a
 * progress dialog, and shows the results in a separate aggregation window. PushRunouts resets the
 * shared flags, starts the worker and waits on the dialog. RunoutsProcess takes the dialog from
 * aggregationDialog, runs RunoutAggregation into storedFlopResults and records whether it
 * finished. UpdateRunouts rebuilds the table from those stored results whenever the node changes.
 * stopAggregation is shared by the dialog and the walk, and runoutsCompleted tells PushRunouts
 * whether to show the window.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/StrategyAggregationWindow.h"
#include "calc/CalculateThread.h"
#include "calc/RunoutAggregation.h"
#include "calc/WorkerDialog.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kFlopRunoutsText = QStringLiteral("Flop runouts");

// Finds a menu entry by its caption, so only an entry added under exactly this text is found;
// gives null when none matches.
QAction* EntryWithText(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

void TableWindow::createRunoutsWindow()
{
    strategyAggregationWindow = new StrategyAggregationWindow(this);
    // Choosing a row shows its board, through the card commands of this window once it has them.
    const std::pair<const char*, const char*> links[] = {
        {SIGNAL(SendCard(int, int)), "ChooseCard(int,int)"},
        {SIGNAL(SendFlopCards(qint64)), "ChooseFlopCards(qint64)"},
    };
    // A slot is connected only if this class declares it. The prefix "1" is the code the SLOT
    // macro puts before a signature, so "ChooseCard(int,int)" becomes the same string SLOT would
    // give.
    for (const auto& [signal, slot] : links)
        if (metaObject()->indexOfSlot(slot) >= 0)
            connect(strategyAggregationWindow, signal, this, (QByteArray("1") + slot).constData());
    // Only turn and river have a runouts button; on the flop the command is an entry in the
    // apply-situation menu, managed by UpdateFlopRunnaouts.
    for (int street = kTurn; street <= kRiver; ++street)
        connect(streetControls[street].runoutsButton, &QPushButton::clicked, this, &TableWindow::PushRunouts);
}

void TableWindow::PushRunouts()
{
    if (!currentNode)
        return;
    QProgressDialog* dialog = createAggregationDialog(QStringLiteral("Aggregate..."));
    // Both flags are reset before the worker starts, because RunoutsProcess reads the first and
    // writes the second.
    stopAggregation = false;
    runoutsCompleted = false;
    ChooseCardDestroyed(nullptr);
    strategyAggregationWindow->close();

    auto* worker = new CalculateThread(this, &engineProcess, CalculateThread::kRunouts);
    // Set only while Run waits, which is when RunoutsProcess takes the dialog from it.
    aggregationDialog = dialog;
    // A dialog that ends other than by the worker (Escape) stops the walk too.
    WorkerDialog::Run(worker, *dialog, &stopAggregation);
    aggregationDialog = nullptr;
    dialog->deleteLater();
    // The walk moved the board and refreshed the tree for other boards.
    ChooseCardDestroyed(nullptr);
    // A walk that was stopped leaves the aggregation window closed.
    if (!runoutsCompleted)
        return;

    strategyAggregationWindow->setVisible(true);
    // The street is stored so that UpdateRunouts can close the window once the user moves to a
    // node on another street.
    strategyAggregationWindow->street = currentNode->street;
    UpdateRunouts();
}

void TableWindow::RunoutsProcess()
{
    QProgressDialog* dialog = aggregationDialog;
    WorkerDialog::WaitUntilShown(*dialog, stopAggregation);
    RunoutAggregation::Window window{situation,
                                     viewBoardMask,
                                     currentNode,
                                     [this](int street) { refreshWithoutLabels(street); },
                                     [this](GameNode* node) { ClearStrategy(node); },
                                     [dialog](int percent) { WorkerDialog::SetValue(dialog, percent); }};
    RunoutAggregation(std::move(window), stopAggregation).Run(strategyAggregationWindow->storedFlopResults);
    // Taken from the stop flag after the walk, so a walk stopped from the dialog does not count as
    // completed.
    runoutsCompleted = !stopAggregation;
    WorkerDialog::Close(dialog);
}

void TableWindow::refreshWithoutLabels(int street)
{
    // UpdateTree runs with item labels off, and the flag is set back to true afterwards, whatever
    // it was before.
    labelTreeItems = false;
    UpdateTree(street);
    labelTreeItems = true;
}

void TableWindow::UpdateRunouts()
{
    if (!currentNode)
        return;
    const int street = currentNode->street;
    for (int s = kTurn; s <= kRiver; ++s)
        streetControls[s].runoutsButton->setEnabled(s == street);
    // Results for one street do not fit another, so a node on another street closes the window.
    if (strategyAggregationWindow->street != street)
        strategyAggregationWindow->close();
    if (!strategyAggregationWindow->isVisible())
        return;
    RunoutTable table = BuildRunoutTable(currentNode, situation, icmSeatEquity, strategyAggregationWindow->storedFlopResults);
    strategyAggregationWindow->UpdateTable(street, std::move(table.rows), std::move(table.columns));
}

void TableWindow::UpdateFlopRunnaouts()
{
    QMenu* menu = applySituationButton->menu();
    if (!menu)
        return;
    QAction* entry = EntryWithText(*menu, kFlopRunoutsText);
    // Offered only on a flop node of a situation with path flops; on a turn node, for example, an
    // existing entry is removed.
    const bool offered = currentNode && currentNode->street == kFlop && !situation.pathFlops.empty();
    if (offered && !entry) {
        addCommand(menu, kFlopRunoutsText, QIcon(), "PushRunouts()");
    } else if (!offered && entry) {
        // Out of the menu at once, so that a second call before the deletion sees it gone.
        menu->removeAction(entry);
        entry->deleteLater();
    }
}
