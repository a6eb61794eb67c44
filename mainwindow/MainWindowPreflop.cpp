#include "mainwindow/MainWindow.h"

#include "preflop/PreflopWindow.h"

#include <algorithm>
#include <iterator>

void TableWindow::PushHUPreflop()
{
    // A branch's flop tree can only be taken over onto a board that has a flop.
    const auto cards = std::count_if(std::begin(situation.boardCards), std::end(situation.boardCards),
                                     [](int card) { return card != kNoCard; });
    preflopWindow->mainBoardHasFlop = cards >= 3;
    preflopWindow->login = login;
    preflopWindow->accessToken = accessToken;
    preflopWindow->show();
}
