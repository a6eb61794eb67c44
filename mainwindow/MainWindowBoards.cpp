/*
 * Saves a batch of generated boards, one result file per board, from the board generator window.
 * createBoardWindows wires the generator's SaveBoards signal to the slot of the same name, and
 * PushGenerateBoards shows the generator only when suitFreeStreetTree succeeds. For each board the
 * slot puts its cards into situation.boardCards, rebuilds the tree from street 0 and writes the
 * file. Afterwards it puts the user's own board back, so the shared situation is only borrowed for
 * the loop.
 */
#include "mainwindow/MainWindow.h"

#include "boards/BoardGeneratorWindow.h"
#include "jobs/SituationFileTable.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// "AsKdQh": the cards of a board, each as rank and suit letter.
QString BoardFileText(const Board& board)
{
    QString text;
    for (int card : board)
        text += CardToString(card);
    return text;
}

// What a save of the board list did: "<n> board(s) was saved", then the boards whose file
// was there already, then the files that could not be written.
QString SaveReport(int saved, int existing, const QStringList& failed, const QString& failure)
{
    // With saved 3, existing 1 and one failed file "x.bin", the result is "3 board(s) was saved
    // and 1 was not saved because filename exist; 1 could not be written (msg): x.bin".
    QString text = QString::number(saved) + QStringLiteral(" board(s) was saved");
    if (existing > 0)
        text += QStringLiteral(" and ") + QString::number(existing) + QStringLiteral(" was not saved because filename exist");
    if (!failed.isEmpty())
        text += QStringLiteral("; %1 could not be written (%2): ").arg(failed.size()).arg(failure) + failed.join(QStringLiteral(", "));
    return text;
}

} // namespace

void TableWindow::createBoardWindows()
{
    boardGeneratorWindow = std::make_unique<BoardGeneratorWindow>();
    // The string-based connect is checked only at run time, so a signature that does not match
    // fails then, with a warning, and the slot is never called.
    connect(boardGeneratorWindow.get(), SIGNAL(SaveBoards(QString, QString)), this, SLOT(SaveBoards(QString, QString)));
}

void TableWindow::PushGenerateBoards()
{
    QByteArray tree;
    if (suitFreeStreetTree(tree))
        boardGeneratorWindow->show();
}

void TableWindow::SaveBoards(QString FolderPath, QString PatternNames)
{
    // Every file goes into the chosen folder: a pattern that names another place is refused.
    if (!IsPlainName(PatternNames)) {
        ShowError(QStringLiteral("The pattern for filenames ") + PatternNames
                  + QStringLiteral(" must name a file in the chosen directory"));
        return;
    }
    const QDir folder(FolderPath);
    // The user's board is kept here so it can be restored after the loop has overwritten
    // situation.boardCards.
    int kept[kBoardCardCount];
    std::copy(std::begin(situation.boardCards), std::end(situation.boardCards), kept);
    UpdateTree(0);

    int saved = 0;
    int existing = 0;
    QStringList failed;
    QString failure;
    for (const Board& board : boardGeneratorWindow->generatedBoards()) {
        // Slots are emptied first so that a board shorter than kBoardCardCount does not keep cards
        // of the board before it.
        std::fill(std::begin(situation.boardCards), std::end(situation.boardCards), kNoCard);
        std::copy_n(board.begin(), std::min(board.size(), size_t(kBoardCardCount)), situation.boardCards);
        UpdateTree(0);
        // The pattern is copied because replace works in place; "run_%board%" with As Kd Qh gives
        // "run_AsKdQh.bin".
        const QString file = QString(PatternNames).replace(QStringLiteral("%board%"), BoardFileText(board))
                             + QStringLiteral(".bin");
        const QString path = folder.filePath(file);
        // An existing file is never overwritten; it is only counted.
        if (QFileInfo::exists(path)) {
            ++existing;
            continue;
        }
        SaveResultFile(path);
        // SaveResultFile reports failure through workerMessage, and an empty message counts as a
        // save.
        if (workerMessage.isEmpty()) {
            ++saved;
            continue;
        }
        // Only the first failure's message goes into the report.
        if (failed.isEmpty())
            failure = workerMessage;
        failed << file;
    }

    std::copy(std::begin(kept), std::end(kept), situation.boardCards);
    UpdateTree(0);
    update();
    boardGeneratorWindow->close();
    const QString report = SaveReport(saved, existing, failed, failure);
    if (failed.isEmpty())
        ShowSuccess(report);
    else
        ShowError(report);
}
