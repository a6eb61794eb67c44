#include "mainwindow/MainWindow.h"

#include "boards/ChooseBoardWindow.h"
#include "mainwindow/DecisionActions.h"
#include "mainwindow/RangeGridPainting.h"
#include "model/settings/UserInterface.h"
#include "widgets/cards/ChooseCardWindow.h"
#include "widgets/cards/HandTooltip.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kFixedCard = 2;   // the card state of a card that cannot change

} // namespace

void TableWindow::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
    if (event->button() != Qt::RightButton || workerRunning())
        return;
    const int cell = GetHandFromCoord(kGridLeft, kGridTop, kCellWidth, kCellHeight, event->x(), event->y());
    if (!currentNode || !currentNode->parent || cell < 0 || !currentStrategy || !currentStrategy->hasEV
        || !currentStrategy->hasStrategy)
        return;

    ShowHandTooltip(this, event->pos(),
                    CellTooltipText(GridCellName(cell), gridCellHands[cell], *currentStrategy,
                                    ActionRecords(currentNode)));
    // Left ignored, the press would go on to the scroll area around the window, and the
    // tooltip closes on every press it sees: it would vanish as soon as it came up.
    event->accept();
}

void TableWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QMainWindow::mouseReleaseEvent(event);
    if (workerRunning())
        return;
    const int slot = GetCardFromCoord(kBoardLeft, kBoardTop, kSlotWidth, kSlotHeight, event->x(), event->y());
    if (slot >= 0)
        clickBoardSlot(slot, event->button());
    if (event->button() == Qt::LeftButton) {
        const int cell = GetHandFromCoord(kGridLeft, kGridTop, kCellWidth, kCellHeight, event->x(), event->y());
        if (cell >= 0 && currentStrategy) {
            selectedHand = selectedHand == cell ? -1 : cell;
            UpdateCards();
            repaint();
        }
    }
    CheckTips(event, kLegendLeft, kLegendTop);
}

void TableWindow::clickBoardSlot(int slot, Qt::MouseButton button)
{
    int* board = situation.boardCards;
    // A click past an empty slot fills that one first.
    const int target = int(std::find(board, board + slot, kNoCard) - board);
    UpdateStateCards();
    if (cardStates[target] == kFixedCard)
        return;
    const bool removable =
        (target == kBoardCardCount - 1 || board[target + 1] == kNoCard) && cardStates[target] == 0;
    if (button == Qt::RightButton) {
        if (removable) {
            board[target] = kNoCard;
            ChooseCardDestroyed(nullptr);
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // Once a situation is applied its flop is fixed: turn and river pick a single card.
    if (target >= kFlopCardCount && situationApplied) {
        chooserStartCard = board[target];
        const QPoint below = mapToGlobal(QPoint(50 * target + 360, 588));
        auto* chooser = new ChooseCardWindow(below.x(), below.y(), board, target, removable, this);
        connect(chooser, &QObject::destroyed, this, &TableWindow::ChooseCardDestroyed);
        return;
    }
    chooseWholeBoard();
}

void TableWindow::chooseWholeBoard()
{
    const int mode = situationApplied ? ChooseBoardWindow::FlopMode : ChooseBoardWindow::BoardMode;
    auto* chooser = new ChooseBoardWindow(situation.boardCards, mode, &situation.pathFlops, this);
    if (UserInterface::instance().execDialog(chooser) == QDialog::Accepted) {
        std::copy(chooser->boardCards().begin(), chooser->boardCards().end(), situation.boardCards);
        ChooseBoard();
    }
    chooser->deleteLater();
}
