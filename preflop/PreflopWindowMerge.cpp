#include "preflop/PreflopWindow.h"

#include "model/formats/SituationFile.h"
#include "model/preflop/PreflopFlopTree.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "model/tree/TreeWalks.h"
#include "widgets/dialogs/MessageBoxes.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QtAlgorithms>

#include <map>
#include <memory>

namespace {

const QString kRestoreFileName = QStringLiteral("restore.bin");

// A line has something left to play on the flop while at least two of the players still in
// the hand have chips behind; otherwise nothing was solved for it.
bool HasFlopPlay(const GameNode* closing, const float (&stacks)[kPlayerCount], const float (&bets)[kPlayerCount])
{
    int withChips = 0;
    for (int p = 0; p < kPlayerCount; ++p)
        if (!closing->folded[p] && stacks[p] + bets[p] - closing->Bets[p] > 0.0f)
            ++withChips;
    return withChips >= 2;
}

// A preflop line closes on the preflop street with the flop tree as its only child.
bool ClosesPreflop(const GameNode* node)
{
    return node->type == kEndOfStreet && node->street == kPreflop && node->treeItem && node->children.size() == 1;
}

} // namespace

void PreflopWindow::createSendMenu()
{
    auto* menu = new QMenu(sendButton);
    menu->addAction(QStringLiteral("Calculate"), this, &PreflopWindow::PushLocalCalculate);
    menu->addAction(QStringLiteral("Merge Flops"), this, &PreflopWindow::PushMergeFlops);
    replaceMenu(sendButton, menu);
}

void PreflopWindow::PushMergeFlops()
{
    const QString folder =
        UserInterface::instance().getExistingDirectory(QStringLiteral("Choose situations directory"), lastMergeDir);
    if (folder.isEmpty())
        return;
    int countFlops = 0;
    int countBranches = 0;
    // The folders follow the line from the range chain's last "Play" node down.
    GameNode* preflopRoot = NodeOfItem(actionTree->topLevelItem(0));
    if (preflopRoot && preflopRoot->parent && IsFolderSafeName(preflopRoot->parent->name))
        CollectPreflopOutput(preflopRoot, QDir(folder).filePath(preflopRoot->parent->name), countFlops,
                             countBranches);
    if (countBranches <= 0) {
        ShowError(QStringLiteral("Situations for merge were not found"));
        return;
    }
    lastMergeDir = folder;
    SetSettingString(QStringLiteral("Preflop->LastMergeDir"), lastMergeDir);
    ShowSuccess(QStringLiteral("%1 situation(s) in %2 branch(es) were merged").arg(countFlops).arg(countBranches));
}

void PreflopWindow::CollectPreflopOutput(GameNode* nGameNode, const QString& cpath, int& countFlops,
                                         int& countBranches)
{
    // A name read from a file or a download must not lead out of the chosen folder.
    if (!IsFolderSafeName(nGameNode->name))
        return;
    const QString folder = QDir(cpath).filePath(nGameNode->name);
    if (ClosesPreflop(nGameNode) && HasFlopPlay(nGameNode, playerStacks, playerBets)) {
        attachFlopFiles(nGameNode, folder, countFlops, countBranches);
        return;
    }
    for (GameNode* child : nGameNode->children)
        if (child->street == nGameNode->street)
            CollectPreflopOutput(child, folder, countFlops, countBranches);
}

void PreflopWindow::attachFlopFiles(GameNode* closing, const QString& folder, int& countFlops, int& countBranches)
{
    // The engine saves a line's flops in the form of the line's flop-tree files.
    QByteArray tree = FlopTreeBuffer(situationContext(), closing);
    // The solver keeps files only for ranges of whole hand classes.
    if (!CheckInputRanges(tree))
        return;
    // Files of this tree on other flops compare equal once both buffers forget their board.
    StandartizationBuffer(tree);
    std::map<BoardMask, QString> files;
    int count = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        BoardMask flop = 0;
        // The engine saves a line's solved flops under the second magic; situation files
        // of the main window are not its output, whatever tree they hold.
        if (CompareTrie(entry.filePath(), tree, flop, SituationDescriptionMagic)) {
            // The first file of a flop, in name order, is the one.
            if (qPopulationCount(quint64(flop)) == kFlopCardCount && files.emplace(flop, entry.filePath()).second)
                ++count;
        } else if (entry.fileName() == kRestoreFileName) {
            files[-1] = entry.filePath();
        }
    }
    if (count == 0)
        return;
    countFlops += count;
    ++countBranches;
    closing->flopFiles = std::make_unique<std::map<BoardMask, QString>>(std::move(files));
}
