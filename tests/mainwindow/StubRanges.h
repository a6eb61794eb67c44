#pragma once

#include "mainwindow/MainWindow.h"
#include "model/cards/HandTables.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

// Gives player exactly `hands` ("AsAd") as the range entering street, as the range editor
// stores it: the stub's "Play" takes those hands, its siblings every other.
inline void SetStubRange(TableWindow& table, int street, int player, const std::vector<const char*>& hands)
{
    GameNode* play = table.situation.rangeNodes[street][player];
    table.CreateTempStrategies(play);
    for (GameNode* action : play->parent->children)
        std::fill(std::begin(action->TempStrategy().strategy), std::end(action->TempStrategy().strategy),
                  action == play ? 0.0f : 1.0f);
    for (const char* hand : hands) {
        const QString text = QString::fromLatin1(hand);
        const int combo = ComboIndexOfCards[ParseCard(text.left(2))][ParseCard(text.mid(2))];
        for (GameNode* action : play->parent->children)
            action->TempStrategy().strategy[combo] = action == play ? 1.0f : 0.0f;
    }
    table.ApplyTempStrategies(play);
}
