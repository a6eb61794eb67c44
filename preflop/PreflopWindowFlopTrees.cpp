/*
 * Adds the flop-tree entries to a branch's context menu and carries them out: opening a flop-tree
 * file into the current preflop branch, saving that branch's flop tree to a file, and handing it
 * to the main window. Each entry first runs hasFlopTreeOrSays on currentNode. Saving builds one
 * buffer from the situation context and the node; only the hand-over path caps and compresses it
 * into localBuffer, after which PushSendTree emits SendTree and closes the window. Opening reads
 * the file under a size cap and parses it in the current context. The branch's flop tree is
 * replaced only when the parsed tree's stacks, pot and rake match the branch.
 */
#include "preflop/PreflopWindow.h"

#include "model/formats/FlopTreeFile.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopFlopTree.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"
#include "model/settings/UserInterface.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QFileInfo>
#include <QMenu>

namespace {

// Not a file: SaveFlopTreeFile compares the path against this name to choose the in-memory
// hand-over instead of writing to disk.
const QString kHandOverPath = QStringLiteral("localBuffer");

} // namespace

void PreflopWindow::addFlopTreeFileEntries(QMenu& menu)
{
    menu.addAction(QStringLiteral("Open Flop Tree"), this, &PreflopWindow::PushOpenFlopTree);
    menu.addAction(QStringLiteral("Save Flop Tree"), this, &PreflopWindow::PushSaveFlopTree);
}

void PreflopWindow::addGoToTreeEntry(QMenu& menu)
{
    // The main window plays the flop tree on its own board, so that board needs a flop.
    if (mainBoardHasFlop)
        menu.addAction(QStringLiteral("Go to tree"), this, &PreflopWindow::PushSendTree);
}

// On false the error is already shown, so callers just return without a message of their own.
bool PreflopWindow::hasFlopTreeOrSays()
{
    if (FlopTreeOf(currentNode))
        return true;
    ShowError(QStringLiteral("This branch has no flop tree"));
    return false;
}

void PreflopWindow::PushOpenFlopTree()
{
    if (!hasFlopTreeOrSays())
        return;
    // An empty path means the dialog was cancelled, and nothing happens.
    const QString path = AskSituationToOpen(QString());
    if (!path.isEmpty())
        OpenFlopTreeFile(path);
}

void PreflopWindow::PushSaveFlopTree()
{
    if (!hasFlopTreeOrSays())
        return;
    const QString path = AskSituationToSave(QString());
    if (!path.isEmpty())
        SaveFlopTreeFile(path);
}

void PreflopWindow::PushSendTree()
{
    // On a refused or failed hand-over the error is already shown, so the window stays open and no
    // signal goes out.
    if (!SaveFlopTreeFile(kHandOverPath))
        return;
    emit SendTree();
    close();
}

bool PreflopWindow::SaveFlopTreeFile(const QString& FilePath)
{
    if (!hasFlopTreeOrSays())
        return false;
    const QByteArray tree = FlopTreeBuffer(situationContext(), currentNode);
    // Any other path goes straight to WriteFlopTreeFile; only the hand-over is held to the size
    // limit and compressed.
    if (FilePath != kHandOverPath) {
        if (WriteFlopTreeFile(FilePath, tree))
            return true;
        ShowError(QStringLiteral("The flop tree could not be written to ") + FilePath);
        return false;
    }
    // The main window takes no more than this; refused here, the user is told and the
    // window stays open instead of handing over nothing.
    QByteArray compressed;
    if (tree.size() > kMaxPreflopFlopTreeSize || !CompressBlock(tree, compressed)) {
        ShowError(QStringLiteral("This flop tree is too large to go to the main window"));
        return false;
    }
    localBuffer = compressed;
    return true;
}

void PreflopWindow::OpenFlopTreeFile(const QString& FilePath)
{
    if (!hasFlopTreeOrSays())
        return;
    // A file that holds the magic and nothing else is no tree either.
    if (!IsFlopTreeFile(FilePath) || QFileInfo(FilePath).size() <= qint64(sizeof(kFlopTreeFileMagic))) {
        ShowError(QStringLiteral("This file is not tree"));
        return;
    }
    // The read is capped at the same limit the hand-over uses; a failed read returns here without
    // a message.
    const std::optional<QByteArray> tree = ReadFlopTreeFile(FilePath, kMaxPreflopFlopTreeSize);
    if (!tree)
        return;
    const PreflopSituationContext context = situationContext();
    std::unique_ptr<PreflopBufferContents> read =
        ReadPreflopTreeBuffer(context, tree->constData(), tree->size(), QStringList());
    if (!read) {
        ShowError(QStringLiteral("This file is not tree"));
        return;
    }
    switch (CheckFlopTreeFits(context, currentNode, *read)) {
    case FlopTreeFit::OtherStacksOrPot:
        ShowError(QStringLiteral("Incorrect EffStack or StartPot for current branch"));
        return;
    case FlopTreeFit::OtherRake:
        ShowError(QStringLiteral("Incorrect Rake configuration for current branch"));
        return;
    case FlopTreeFit::Fits:
        break;
    }
    // Releasing the root means the destruction of read at the end of this function does not free
    // the tree that is handed to ReplaceFlopTree.
    GameNode* loaded = read->root.release();
    CheckAndEditTree(loaded);
    ReplaceFlopTree(currentNode, loaded);
}
