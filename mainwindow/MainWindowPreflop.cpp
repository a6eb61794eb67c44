#include "mainwindow/MainWindow.h"

#include "model/formats/SituationReader.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopFlopTree.h"
#include "preflop/PreflopWindow.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <algorithm>
#include <iterator>

void TableWindow::PushHUPreflop()
{
    // A branch's flop tree can only be taken over onto a board that has a flop.
    const auto cards = std::count_if(std::begin(situation.boardCards), std::end(situation.boardCards),
                                     [](int card) { return card != kNoCard; });
    preflopWindow->mainBoardHasFlop = cards >= 3;
    shareAccountWithPreflopWindow();
    preflopWindow->show();
}

void TableWindow::shareAccountWithPreflopWindow()
{
    preflopWindow->login = login;
    preflopWindow->accessToken = accessToken;
}

void TableWindow::GetTreeFromPreflop()
{
    QByteArray tree;
    if (!InflateBlock(preflopWindow->localBuffer, tree, kMaxPreflopFlopTreeSize))
        return;
    preflopWindow->localBuffer.clear();
    // The flop tree carries no board: the flop on this window's board is its board.
    int flop[kFlopCardCount];
    std::copy(situation.boardCards, situation.boardCards + kFlopCardCount, flop);
    const auto dealt = std::count_if(std::begin(flop), std::end(flop), [](int card) { return card != kNoCard; });
    if (dealt < kFlopCardCount) {
        ShowError(QStringLiteral("This tree for flop but set only %1 cards").arg(dealt));
        return;
    }
    ReadSituation read;
    if (!ReadHandedOverFlopTree(situation, flop, tree.constData(), tree.size(), read)) {
        ShowError(QStringLiteral("The flop tree of the preflop window could not be read"));
        return;
    }
    takeReadTree(read, false);
}
