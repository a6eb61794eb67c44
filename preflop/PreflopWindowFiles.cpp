#include "preflop/PreflopWindow.h"

#include "model/preflop/PreflopSituationFile.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "model/widgets/MessageBoxes.h"
#include "model/widgets/TreeViewItems.h"

#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <iterator>

PreflopSituationContext PreflopWindow::situationContext() const
{
    PreflopSituationContext context;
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
    const QString path = AskSituationToOpen(lastOpenDir);
    if (path.isEmpty())
        return;
    OpenResultFile(path);
    lastOpenDir = FolderOf(path);
    SetSettingString(QStringLiteral("Preflop->LastOpenDir"), lastOpenDir);
}

void PreflopWindow::PushSave()
{
    if (!root) {
        ShowError(QStringLiteral("Not found situation for save"));
        return;
    }
    const QString path = AskSituationToSave(lastSaveDir);
    if (path.isEmpty())
        return;
    if (!SaveResultFile(path))
        return;
    lastSaveDir = FolderOf(path);
    SetSettingString(QStringLiteral("Preflop->LastSaveDir"), lastSaveDir);
}

bool PreflopWindow::SaveResultFile(const QString& FilePath)
{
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
    for (const QString& folder : {flopFolder, QString(kDefaultPreflopFlopFolder), lastMergeDir})
        if (!folder.isEmpty())
            flopFolders << folder;
    QString message;
    std::unique_ptr<PreflopSituationContents> contents = ReadPreflopSituationFile(FilePath, flopFolders, message);
    if (!contents) {
        ShowError(message);
        return false;
    }
    if (root)
        PushClearSituation();
    adoptSituation(context, std::move(*contents));
    return true;
}

void PreflopWindow::adoptSituation(PreflopSituationContext& context, PreflopSituationContents&& contents)
{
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

// Only the first of several files is opened, and only one on this machine.
void PreflopWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data->hasUrls() || data->urls().isEmpty())
        return;
    const QUrl first = data->urls().constFirst();
    if (!first.isLocalFile())
        return;
    event->acceptProposedAction();
    OpenResultFile(first.toLocalFile());
}
