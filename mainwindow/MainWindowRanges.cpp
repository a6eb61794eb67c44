/*
 * Lets the user edit a game node's strategy in a dialog and load stored range files onto range
 * stubs through drop-down menus on the range buttons. Each range button stands for one street and
 * one player, and rangeStubOf finds the node behind a button by searching streetControls. Whenever
 * the strategy editor reports an added range, the menus of every enabled range button on every
 * street are rebuilt, so a new file can be chosen at once.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/StrategyWindow.h"
#include "model/formats/RangeFile.h"
#include "widgets/controls/FolderMenu.h"
#include "widgets/dialogs/DialogUserInterface.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <iterator>

void TableWindow::PushEditStrategy()
{
    if (currentNode)
        EditStrategy(currentNode);
}

void TableWindow::PushRange()
{
    if (GameNode* stub = rangeStubOf(qobject_cast<QToolButton*>(sender())))
        EditStrategy(stub);
}

void TableWindow::EditStrategy(GameNode* cNode)
{
    // The editor works on the node's siblings: a node without a parent has none.
    if (!cNode || !cNode->parent)
        return;
    float range[kComboCount];
    std::fill(std::begin(range), std::end(range), 1.0f);
    // A range stub keeps the all-ones range, so every combo starts at full weight; any other node
    // takes the range its actor reaches it with from the parent strategy on its street.
    if (!IsRangeStub(cNode))
        parentStrategyOnStreet(cNode->street, cNode, cNode->actor, range);
    // Edits go to temporary strategies first, and only an accepted dialog applies them to the
    // node.
    CreateTempStrategies(cNode);

    auto* editor = new StrategyWindow(cNode, situation.boardCards, range);
    // Saving a range in the editor adds a file, so the menus on every street are rebuilt.
    connect(editor, &StrategyWindow::AddRange, this, &TableWindow::UpdateRangesMenu);
    if (ExecClosingDialog(editor) == QDialog::Accepted)
        ApplyTempStrategies(cNode);
}

QMenu* TableWindow::CreateMenuRanges(QDir CurDir, QToolButton* parent)
{
    const GameNode* stub = rangeStubOf(parent);
    if (!stub)
        return nullptr;
    // Captions are computed against the stub's board mask, which the lambda captures by value.
    const BoardMask board = stub->boardMask;
    return CreateFolderMenu(CurDir, parent, this, SLOT(ChooseRanges()),
                            [board](const QFileInfo& file) { return RangeFileCaption(file.filePath(), board); });
}

void TableWindow::ChooseRanges()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const auto weights = ReadRangeFile(action->data().toString());
    // The action's parent is the range button whose menu it came from; if that is no longer a
    // range button, or the file cannot be read, nothing is played.
    GameNode* stub = rangeStubOf(qobject_cast<QToolButton*>(action->parent()));
    if (!weights || !stub)
        return;
    playWeights(stub, weights->data());
}

void TableWindow::UpdateRangesMenu()
{
    for (int street = 0; street < kStreetCount; ++street)
        giveRangeMenus(street);
}

void TableWindow::giveRangeMenus(int street)
{
    for (QToolButton* button : streetControls[street].rangeButtons) {
        if (!button->isEnabled())
            continue;
        // The old menu is detached before it is deleted, so the button never points at a deleted
        // menu.
        if (QMenu* old = button->menu()) {
            button->setMenu(nullptr);
            DeleteMenu(old);
        }
        if (QMenu* menu = CreateMenuRanges(QDir(QLatin1String(kRangesFolder)), button)) {
            // The menu goes with its button.
            menu->setParent(button, menu->windowFlags());
            button->setMenu(menu);
        }
    }
}

GameNode* TableWindow::rangeStubOf(const QToolButton* button) const
{
    for (int street = 0; street < kStreetCount; ++street)
        for (int player = 0; player < kPlayerCount; ++player)
            if (button && streetControls[street].rangeButtons[player] == button)
                return situation.rangeNodes[street][player];
    return nullptr;
}
