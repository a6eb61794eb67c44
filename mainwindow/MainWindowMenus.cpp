/*
 * Builds the folder menus of saved trees and bet-sizing plans that hang on tool buttons, and loads
 * or saves the files picked from them. Each menu is built by CreateFolderMenu with a naming lambda
 * that reads the file and gives its base name only when it reads as the right kind. A picked
 * action reaches ChooseSituation or ChooseBetSizing as the sender and carries the file path in its
 * data. The sizing menus are rebuilt after every edit of a plan.
 */
#include "mainwindow/MainWindow.h"

#include "model/formats/FlopTreeFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/settings/BetSizing.h"
#include "model/settings/UserInterface.h"
#include "widgets/controls/FolderMenu.h"
#include "widgets/controls/TableScrool.h"
#include "widgets/dialogs/DialogUserInterface.h"
#include "widgets/sizing/EditTreeWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <iterator>

QMenu* TableWindow::CreateMenuSituations(QDir CurDir, QToolButton* parent)
{
    // A file that does not read as a flop tree returns an empty name.
    return CreateFolderMenu(CurDir, parent, this, SLOT(ChooseSituation()), [](const QFileInfo& file) {
        return IsFlopTreeFile(file.filePath()) ? file.baseName() : QString();
    });
}

QMenu* TableWindow::CreateMenuBetSizing(QDir CurDir, QToolButton* parent)
{
    return CreateFolderMenu(CurDir, parent, this, SLOT(ChooseBetSizing()), [](const QFileInfo& file) {
        return ReadBetSizingFile(file.filePath()) ? file.baseName() : QString();
    });
}

void TableWindow::replaceMenu(QToolButton* button, QMenu* menu)
{
    // The old menu is detached before it is deleted, so the button never holds a deleted menu.
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        DeleteMenu(old);
    }
    button->setMenu(menu);
}

void TableWindow::giveSizingMenus()
{
    // Each button's menu is rebuilt from the sizing folder as it stands now.
    for (QToolButton* button : sizingButtons)
        replaceMenu(button, CreateMenuBetSizing(QDir(QLatin1String(kBetSizingFolder)), button));
}

int TableWindow::sizingButtonOf(QObject* control) const
{
    const auto found = std::find(std::begin(sizingButtons), std::end(sizingButtons), control);
    // A control that is not one of the sizing buttons counts as player 0.
    return found == std::end(sizingButtons) ? 0 : int(found - std::begin(sizingButtons));
}

void TableWindow::PushBetSizing()
{
    const int player = sizingButtonOf(sender());
    ExecClosingDialog(new EditTreeWindow(&situation.betSizings[player], this));
    sizingButtons[player]->setText(situation.betSizings[player].name);
    // The plan may have changed while the dialog was open, so the menus are rebuilt.
    giveSizingMenus();
    CheckSituation();
}

void TableWindow::ChooseBetSizing()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const std::optional<BetSizing> plan = ReadBetSizingFile(action->data().toString());
    if (!plan)
        return;
    // The action's parent is the button whose menu it came from, which gives the player whose plan
    // is replaced.
    const int player = sizingButtonOf(action->parent());
    situation.betSizings[player] = *plan;
    sizingButtons[player]->setText(plan->name);
    CheckSituation();
}

void TableWindow::PushSaveSituation()
{
    // The dialog starts in the folder of saved trees only when it exists.
    QDir().mkpath(QLatin1String(kTriesFolder));
    const QString path = UserInterface::instance().getSaveFileName(
        QStringLiteral("Save Sizing"), QStringLiteral("./") + QLatin1String(kTriesFolder) + QLatin1Char('/'),
        QStringLiteral("*.bin"));
    // A cancelled dialog returns before any tree is built.
    if (path.isEmpty())
        return;
    GameNode* root = checkedStreetRoot();
    if (!root)
        return;
    QByteArray tree;
    TreeBuffer buffer(situation);
    // The header and tree go into `tree` first, and the path flops are appended to the same buffer
    // before it is written.
    buffer.GenTreeBufferWithHeader(root, tree);
    buffer.GenPathFlops(tree);
    WriteFlopTreeFile(path, tree);
}

void TableWindow::ChooseSituation()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString path = action->data().toString();
    const std::optional<QByteArray> tree = ReadFlopTreeFile(path);
    if (!tree || !ReadTreeFromBuffer(tree->constData(), int(tree->size()), false))
        return;
    // The title changes only after the file has been read and its tree loaded.
    scrollArea->setWindowTitle(QLatin1String(kProgramTitle) + QStringLiteral(" [Tree] ") + path);
}
