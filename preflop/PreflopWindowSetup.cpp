/*
 * Builds the tool-button menus that list bet-sizing plans, flop subsets and range files from their
 * folders, and handles both the choices made in them and the setup buttons. A menu action carries
 * its file path as data. The choose slots read that path from sender() and find the player by
 * matching action->parent() against the window's buttons, using positionOf or rangeNodeOf.
 * Bet-sizing edits change either the window-wide plan of each player, or, through editBranchPlan,
 * one preflop line's own postflop plans. replaceMenu is the single place where a button's old menu
 * is removed and deleted.
 */
#include "preflop/PreflopWindow.h"

#include "boards/BoardWeightWindow.h"
#include "boards/FlopSubsetMenu.h"
#include "model/cards/HandTables.h"
#include "model/formats/RangeFile.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/settings/UserInterface.h"
#include "model/tree/StrategyEditing.h"
#include "widgets/controls/FolderMenu.h"
#include "widgets/dialogs/DialogUserInterface.h"
#include "widgets/sizing/EditTreeWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr char kFlopSubsetFolder[] = "FlopSubset";

} // namespace

// A file is captioned with its base name only when ReadBetSizingFile parses it; otherwise its
// caption is empty.
QMenu* PreflopWindow::CreateMenuBetSizing(QDir CurDir, QToolButton* parent)
{
    return CreateFolderMenu(CurDir, parent, this, SLOT(ChooseBetSizing()), [](const QFileInfo& file) {
        return ReadBetSizingFile(file.filePath()) ? file.baseName() : QString();
    });
}

QMenu* PreflopWindow::CreateMenuFlops(QDir CurDir, QToolButton* parent)
{
    return ::CreateMenuFlops(CurDir, parent, this, SLOT(ChooseFlops()));
}

QMenu* PreflopWindow::CreateMenuRanges(QDir CurDir, QToolButton* parent)
{
    // Without a range node there is no board to caption the files with; replaceMenu then leaves
    // the button without a menu.
    const GameNode* node = rangeNodeOf(parent);
    if (!node)
        return nullptr;
    // The board is captured by value, so the caption function does not depend on the node after
    // the menu is built.
    const BoardMask board = node->boardMask;
    return CreateFolderMenu(CurDir, parent, this, SLOT(ChooseRanges()),
                            [board](const QFileInfo& file) { return RangeFileCaption(file.filePath(), board); });
}

void PreflopWindow::UpdateRangesMenu()
{
    // Disabled buttons keep whatever menu they had.
    for (QToolButton* button : rangeButtons)
        if (button->isEnabled())
            replaceMenu(button, CreateMenuRanges(QDir(QLatin1String(kRangesFolder)), button));
}

void PreflopWindow::ChooseBetSizing()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const std::optional<BetSizing> plan = ReadBetSizingFile(action->data().toString());
    if (!plan)
        return;
    // positionOf falls back to 0, so an action whose parent is not a bet-sizing button sets player
    // 0's plan.
    const int player = positionOf(betSizingButtons, action->parent());
    betSizings[player] = *plan;
    betSizingButtons[player]->setText(plan->name);
}

void PreflopWindow::ChooseRanges()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const auto weights = ReadRangeFile(action->data().toString());
    GameNode* node = rangeNodeOf(action->parent());
    // Nothing changes when the file cannot be read or the button has no range node.
    if (!weights || !node)
        return;
    // The player's starting range becomes the file's: his "Play" node takes each hand's
    // weight and the "Fold" beside it the rest.
    FillTempStrategies(node);
    for (int hand = 0; hand < kComboCount; ++hand)
        SetPlayedHand(node, hand, (*weights)[size_t(hand)]);
    // The hands are set on temporary strategies first and stored together; after that, the button
    // percentages and the strategy view are refreshed.
    StoreTempStrategies(node);
    showRangeShares();
    UpdateStrategy();
}

void PreflopWindow::ChooseFlops()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    flopList = ReadFlops(action->data().toString());
    showFlopCount();
}

void PreflopWindow::ChooseOOPPlayer(int index) { oopPlayer = index; }

// The rake state is ignored; only the values from the spin boxes are kept.
void PreflopWindow::ChangeRakeState(int) {}

void PreflopWindow::ChangeRakeValue(double value) { rake = float(value); }

void PreflopWindow::ChangeCapValue(double value) { cap = float(value); }

void PreflopWindow::PushBetSizing()
{
    const int player = positionOf(betSizingButtons, sender());
    // The plan is edited in place, so the button text is refreshed whatever the dialog's result.
    ExecClosingDialog(new EditTreeWindow(&betSizings[player], this));
    betSizingButtons[player]->setText(betSizings[player].name);
    // The editor may have saved plan files.
    giveBetSizingMenus();
}

void PreflopWindow::PushFlops()
{
    boardWeightWindow = new BoardWeightWindow(flopList, this);
    if (UserInterface::instance().execDialog(boardWeightWindow) == QDialog::Accepted) {
        flopList = boardWeightWindow->resultFlops();
        showFlopCount();
    }
    boardWeightWindow->deleteLater();
    boardWeightWindow = nullptr;
}

void PreflopWindow::PushPlayer1BetSizing() { editBranchPlan(0); }

void PreflopWindow::PushPlayer2BetSizing() { editBranchPlan(1); }

void PreflopWindow::PushPlayer3BetSizing() { editBranchPlan(2); }

void PreflopWindow::PushThreePlayersBetSizing() { editBranchPlan(kAllPlayers); }

void PreflopWindow::editBranchPlan(int player)
{
    GameNode* node = currentNode;
    // Only a preflop line that reaches the flop has postflop plans of its own.
    if (!node || node->type != kEndOfStreet || node->street != kPreflop)
        return;
    const PreflopTreeContext context = treeContext();
    // For all players the editor starts from player 0's branch plan, while SetBranchPlan receives
    // kAllPlayers and applies the result for that value.
    BetSizing plan = BranchPlan(context, node, player == kAllPlayers ? 0 : player);
    if (ExecClosingDialog(new EditTreeWindow(&plan, this)) != QDialog::Accepted)
        return;
    // The postflop nodes have no items in the view, so only the tree changes.
    SetBranchPlan(context, node, player, plan);
}

void PreflopWindow::resetFlopList()
{
    flopList.clear();
    flopList.reserve(kCanonicalFlopCount);
    // Every canonical flop comes back at weight 1, so the count shown equals kCanonicalFlopCount.
    for (int flop = 0; flop < kCanonicalFlopCount; ++flop)
        flopList.push_back({CanonicalFlopMask(flop), 1.0f});
    showFlopCount();
}

void PreflopWindow::showFlopCount()
{
    flopsButton->setText(QString::number(flopList.size()) + QStringLiteral(" flops"));
}

void PreflopWindow::replaceMenu(QToolButton* button, QMenu* menu)
{
    // The old menu is detached before it is deleted, so the button never points at a deleted menu.
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        DeleteMenu(old);
    }
    // The menu goes with its button.
    if (menu)
        menu->setParent(button, menu->windowFlags());
    button->setMenu(menu);
}

void PreflopWindow::giveBetSizingMenus()
{
    for (QToolButton* button : betSizingButtons)
        replaceMenu(button, CreateMenuBetSizing(QDir(QLatin1String(kBetSizingFolder)), button));
}

void PreflopWindow::DeleteMenu(QMenu* cMenu) { DeleteFolderMenu(cMenu); }

int PreflopWindow::positionOf(QToolButton* const (&buttons)[kPlayerCount], const QObject* control)
{
    const auto found = std::find(std::begin(buttons), std::end(buttons), control);
    // Returns 0 when the control is not one of the buttons.
    return found == std::end(buttons) ? 0 : int(found - std::begin(buttons));
}

GameNode* PreflopWindow::rangeNodeOf(const QObject* button) const
{
    for (int p = 0; p < kPlayerCount; ++p)
        if (button && rangeButtons[p] == button)
            return rangeNodes[p];
    return nullptr;
}
