/*
 * Opens, saves and accepts dropped preflop situation files, and moves the window's settings in and
 * out of them. situationContext gathers the tree settings, rake and flop list that both reading
 * and writing need. Saving writes the tree under the first top-level item. Opening reads a whole
 * file, clears any shown situation, then adoptSituation copies the adopted values back into the
 * fields and controls and shows the tree.
 */
#include "preflop/PreflopWindow.h"

#include "model/preflop/PreflopSituationFile.h"
#include "widgets/dialogs/MessageBoxes.h"
#include "widgets/dialogs/SituationFileDialogs.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

PreflopSituationContext PreflopWindow::situationContext() const
{
    PreflopSituationContext context;
    // Only the tree-context base part is assigned here; the situation fields follow.
    static_cast<PreflopTreeContext&>(context) = treeContext();
    context.oopPlayer = oopPlayer;
    context.isRake = isRake;
    context.rake = rake;
    context.cap = cap;
    context.flopList = flopList;
    return context;
}

void PreflopWindow::PushOpen()
{
    // The chosen folder is remembered under this settings key.
    OpenChosenSituation(lastOpenDir, QStringLiteral("Preflop->LastOpenDir"),
                        [this](const QString& path) { OpenResultFile(path); });
}

void PreflopWindow::PushSave()
{
    if (!root) {
        ShowError(QStringLiteral("Not found situation for save"));
        return;
    }
    SaveChosenSituation(lastSaveDir, QStringLiteral("Preflop->LastSaveDir"),
                        [this](const QString& path) { return SaveResultFile(path); });
}

bool PreflopWindow::SaveResultFile(const QString& FilePath)
{
    // PushSave checks root, while this checks the first top-level item that is actually written.
    GameNode* preflopRoot = NodeOfItem(actionTree->topLevelItem(0));
    if (!preflopRoot) {
        ShowError(QStringLiteral("Not found situation for save"));
        return false;
    }
    PreflopSituationContext context = situationContext();
    QString message;
    if (SavePreflopSituationFile(context, preflopRoot, FilePath, message))
        return true;
    ShowError(message);
    return false;
}

bool PreflopWindow::OpenResultFile(const QString& FilePath)
{
    PreflopSituationContext context = situationContext();
    // Flop files named in the file count only where this program writes them.
    QStringList flopFolders;
    // Searched in this order, with unset folders skipped.
    for (const QString& folder : {flopFolder, QString(kDefaultPreflopFlopFolder), lastMergeDir})
        if (!folder.isEmpty())
            flopFolders << folder;
    QString message;
    std::unique_ptr<PreflopSituationContents> contents =
        ReadPreflopSituationFile(context, FilePath, flopFolders, message);
    if (!contents) {
        ShowError(message);
        return false;
    }
    // A read failure above leaves the shown situation untouched.
    if (root)
        PushClearSituation();
    adoptSituation(context, std::move(*contents));
    return true;
}

void PreflopWindow::adoptSituation(PreflopSituationContext& context, PreflopSituationContents&& contents)
{
    // Adoption fills context, so every field below is read from it afterwards.
    const PreflopTree tree = AdoptPreflopSituation(context, std::move(contents));
    ante = context.ante;
    smallBlind = context.smallBlind;
    bigBlind = context.bigBlind;
    oopPlayer = context.oopPlayer;
    std::copy(std::begin(context.playerStacks), std::end(context.playerStacks), playerStacks);
    std::copy(std::begin(context.playerBets), std::end(context.playerBets), playerBets);
    startPot = context.startPot;
    isRake = context.isRake;
    rake = context.rake;
    cap = context.cap;
    flopList = std::move(context.flopList);
    // Bet sizings and stacks are shown in each player's controls.
    for (int p = 0; p < kPlayerCount; ++p) {
        betSizings[p] = context.betSizings[p];
        betSizingButtons[p]->setText(betSizings[p].name);
        stackSpins[p]->setValue(double(playerStacks[p]));
    }
    anteSpin->setValue(double(ante));
    smallBlindSpin->setValue(double(smallBlind));
    bigBlindSpin->setValue(double(bigBlind));
    showFlopCount();
    showAppliedTree(tree);
}

void PreflopWindow::dropEvent(QDropEvent* event)
{
    OpenDroppedFile(*event, [this](const QString& path) { OpenResultFile(path); });
}
