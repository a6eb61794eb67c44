/*
 * Opens, applies, saves and merges situation files for the table window. A file or buffer is read
 * into a ReadSituation, and applySituation clears any earlier situation and copies the header into
 * the situation and the form. It then builds the street's stub nodes, hangs the read tree under
 * them and refreshes the tree and menus. Saving and merging start from the checked street's first
 * node through checkedStreetRoot, which also disables the street buttons.
 */
#include "mainwindow/MainWindow.h"

#include "model/formats/FlopTreeFile.h"
#include "model/formats/SituationFile.h"
#include "model/formats/SituationReader.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/settings/AmountText.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "model/tree/StreetStubs.h"
#include "model/tree/TreeWalks.h"
#include "widgets/controls/TableScrool.h"
#include "widgets/dialogs/MessageBoxes.h"
#include "widgets/dialogs/SituationFileDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace {

const char* const kStreetWords[kStreetCount] = {"flop", "turn", "river"};

// Counts the board slots that hold a card.
int DealtCardCount(const int (&boardCards)[kBoardCardCount])
{
    return int(std::count_if(std::begin(boardCards), std::end(boardCards), [](int card) { return card != kNoCard; }));
}

} // namespace

bool TableWindow::ReadTreeFromBuffer(const char* buff, int size, bool setCards)
{
    ReadSituation read;
    return ReadSituationBuffer(situation, buff, size, read) && takeReadTree(read, setCards);
}

bool TableWindow::takeReadTree(ReadSituation& read, bool setCards)
{
    const int dealt = DealtCardCount(situation.boardCards);
    // Only when the buffer's own cards are not used: a tree needing more cards than are dealt is
    // refused.
    if (!setCards && dealt < read.header->numCards) {
        ShowError(QStringLiteral("This tree for %1 but set only %2 cards")
                      .arg(QLatin1String(kStreetWords[read.header->numCards - kFlopCardCount]))
                      .arg(dealt));
        return false;
    }
    applySituation(read, setCards);
    return true;
}

bool TableWindow::OpenResultFile(const QString& FilePath)
{
    if (openSituationFile(FilePath))
        return true;
    ShowError(kNotASituationText);
    return false;
}

bool TableWindow::openSituationFile(const QString& FilePath)
{
    ReadSituation read;
    if (!ReadSituationFile(situation, FilePath, read))
        return false;
    applySituation(read, true);
    // Only a file sets the window title; a buffer read through ReadTreeFromBuffer leaves it alone.
    scrollArea->setWindowTitle(SituationTitle(FilePath));
    return true;
}

QString TableWindow::SituationTitle(const QString& FilePath)
{
    return QLatin1String(kProgramTitle) + QStringLiteral(" [Situation] ") + FilePath;
}

void TableWindow::followSituationFile(const QString& from, const QString& to)
{
    // The title follows a renamed or moved file only when it still shows the old path.
    if (scrollArea->windowTitle() == SituationTitle(from))
        scrollArea->setWindowTitle(SituationTitle(to));
}

// The tree, its results and its header replace what the window shows; nothing of it can
// fail any more.
void TableWindow::applySituation(ReadSituation& read, bool setCards)
{
    // A situation already applied is cleared first, so the read tree replaces it.
    if (clearSituationButton->isEnabled())
        PushClearSituation();
    const TreeBuffer::Header& header = *read.header;
    GameNode* root = read.root.get();
    std::copy(std::begin(root->Bets), std::end(root->Bets), situation.playerBets);
    std::copy(std::begin(root->folded), std::end(root->folded), playerFolds);
    if (setCards)
        std::copy(std::begin(header.cards), std::end(header.cards), situation.boardCards);
    treeVersion = header.version;
    takePayAmounts(read);
    payModeBox->setCurrentIndex(header.icmConfig.mode);
    oopPlayerBox->setCurrentIndex(root->curPlayer);
    situation.oopPlayer = root->curPlayer;
    std::copy(&read.context.nashTable[0][0], &read.context.nashTable[0][0] + kStreetCount * kNashLevelCount,
              &situation.nashTable[0][0]);

    // The street comes from the header's card count, for example 4 cards giving street 1.
    const int street = header.numCards - kFlopCardCount;
    streetGroup->button(street)->setChecked(true);
    boardCardCount = header.numCards;
    for (int player = 0; player < kPlayerCount; ++player) {
        const BetSizing& plan = header.betSizings[player];
        // A player whose plan has no name keeps the window's own bet sizing.
        if (plan.name.isEmpty())
            continue;
        situation.betSizings[player] = plan;
        sizingButtons[player]->setText(plan.name);
    }
    lockSituationForm(true);
    giveSaveTreeButton(street);
    situationApplied = 1;
    cardsTable->setEnabled(true);
    alternativesTable->setEnabled(true);

    situation.nodeIdMap = std::move(read.context.nodeIdMap);
    situation.pathFlops = std::move(read.context.pathFlops);
    situation.restoreFilePath = read.context.restoreFilePath;
    GameNode* stubsEnd = nullptr;
    // GenStreet builds the stub chain for the street and returns its last node, under which the
    // read tree is hung.
    GenStreet(situation, street, header.ranges, &streetRoots[street], &stubsEnd);
    // release hands the tree's ownership from the read result to the tree under the stubs.
    treeRoot = read.root.release();
    stubsEnd->children.push_back(treeRoot);
    treeRoot->parent = stubsEnd;
    enableStreet(street, true);

    CheckAndEditTree(treeRoot);
    // The restore file's results are read after the tree has been checked and edited.
    if (!situation.restoreFilePath.isEmpty())
        ReadRestoreFlopFile(situation.restoreFilePath);
    showStreetTree(street, treeRoot);
    // The results came with the tree, so a solved street offers its restore at once.
    giveCalculateMenu(street, treeRoot);
    UpdateTree(0);
    UpdatePathFlops();
    update();
}

// The amounts come from the buffer's own numbers; the form shows them but is not read back.
void TableWindow::takePayAmounts(const ReadSituation& read)
{
    const TreeBuffer::Header& header = *read.header;
    // Only what the buffer's pay mode carries has changed from the window's configuration.
    situation.icmConfig = header.icmConfig;
    std::copy(std::begin(header.playerStacks), std::end(header.playerStacks), situation.playerStacks);
    situation.startPot = header.startPot;
    switch (header.icmConfig.mode) {
    case ICMConfig::Icm:
        // In ICM mode the effective stack comes from the ICM configuration.
        effStack = situation.icmConfig.EffectiveStack();
        showIcmAmounts();
        takeIcmSeatEquities();
        break;
    case ICMConfig::Rake:
        // In rake mode the effective stack is zero.
        effStackSpin->setValue(0.0);
        potSpin->setValue(double(situation.startPot));
        effStack = 0.0f;
        break;
    default:
        showPlayerStacks(QStringLiteral("StackPlayer"));
        potSpin->setValue(double(situation.startPot));
        // In any other mode the effective stack is read back from its spin box.
        effStack = float(effStackSpin->value());
        showPotWithBets();
        break;
    }
}

void TableWindow::PushOpen()
{
    OpenChosenSituation(lastOpenDir, QStringLiteral("LastOpenDir"),
                        [this](const QString& path) { OpenResultFile(path); });
}

void TableWindow::PushSave()
{
    if (!situationApplied) {
        ShowError(QStringLiteral("Not found situation for save"));
        return;
    }
    SaveChosenSituation(lastSaveDir, QStringLiteral("LastSaveDir"), [this](const QString& path) {
        SaveResultFile(path);
        // SaveResultFile reports a failure through workerMessage; an error makes the callback
        // return false.
        if (workerMessage.isEmpty())
            return true;
        ShowError(workerMessage);
        return false;
    });
}

GameNode* TableWindow::checkedStreetRoot()
{
    for (QAbstractButton* button : streetGroup->buttons())
        button->setEnabled(false);
    // With no street checked, checkedId is -1 and the flop is used; boardCardCount follows, for
    // example 3 + 1 for the turn.
    const int street = std::max(streetGroup->checkedId(), int(kFlop));
    boardCardCount = kFlopCardCount + street;
    return firstNodeOfView(street);
}

bool TableWindow::suitFreeStreetTree(QByteArray& tree)
{
    GameNode* root = checkedStreetRoot();
    if (!root)
        return false;
    TreeBuffer(situation).GenTreeBufferWithHeader(root, tree);
    // The buffer is used only if CheckInputRanges accepts the tree's input ranges.
    if (CheckInputRanges(tree))
        return true;
    ShowError(QStringLiteral("This feature is not available for the current input ranges."));
    return false;
}

void TableWindow::SaveResultFile(const QString& FilePath)
{
    GameNode* root = checkedStreetRoot();
    if (!root) {
        workerMessage = QStringLiteral("Not found situation for save");
        return;
    }
    ::SaveResultFile(situation, root, effStack, FilePath, workerMessage);
}

void TableWindow::PushMergeTries()
{
    const QString folder =
        UserInterface::instance().getExistingDirectory(QStringLiteral("Choose situations directory"), lastMergeDir);
    if (folder.isEmpty())
        return;
    QByteArray tree;
    if (!suitFreeStreetTree(tree))
        return;
    lastMergeDir = folder;
    SetSettingString(QStringLiteral("LastMergeDir"), lastMergeDir);

    // Files of this tree on other flops compare equal once both buffers forget their board.
    StandartizationBuffer(tree);
    int merged = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        BoardMask flop = 0;
        // emplace fails for a flop that is already stored, so each flop is counted and merged
        // once.
        if (CompareTrie(file.filePath(), tree, flop) && situation.pathFlops.emplace(flop, file.filePath()).second)
            ++merged;
    }
    ShowSuccess(QString::number(merged) + QStringLiteral(" situation(s) were merged"));
    runCommand("UpdatePathFlops()");
}

void TableWindow::offerFileCommands()
{
    // Stored flops are flops: only a flop tree takes the files of its other flops.
    mergeAction->setEnabled(situationApplied && streetGroup->checkedId() == kFlop);
    // Sharing follows shareAvailable on each call.
    shareAction->setEnabled(shareAvailable());
}

void TableWindow::ReadRestoreFlopFile(QString FilePath)
{
    // An empty optional from ReadRestoreFile reads nothing.
    if (const std::optional<QByteArray> block = ReadRestoreFile(FilePath))
        ReadStrategiesFromBuffer(situation, block->constData(), block->size(), nullptr);
}

// Any drag is accepted; the drop decides whether the file is a situation.
void TableWindow::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void TableWindow::dropEvent(QDropEvent* event)
{
    OpenDroppedFile(*event, [this](const QString& path) { OpenResultFile(path); });
}
