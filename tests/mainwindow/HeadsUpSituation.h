#pragma once

#include "mainwindow/MainWindow.h"
#include "model/HandTables.h"

#include "support/EngineSpotSupport.h"

#include <QRadioButton>

#include <algorithm>
#include <iterator>
#include <vector>

// Gives player exactly these hands as the range that enters street, through the range stub's
// siblings as the range editor would.
inline void SetRange(TableWindow& table, int street, int player, const std::vector<const char*>& hands)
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

// Applies street with Player3 folded before it; Player1 and Player2 bet the pot, each with a
// few hands. `streetButton` is the street's radio button.
inline void ApplyHeadsUp(TableWindow& table, QRadioButton* streetButton, int street)
{
    streetButton->setChecked(true);
    table.playerFolds[2] = 1;
    for (int player = 0; player < 2; ++player)
        table.situation.betSizings[player] = StreetPlan({street, kRiver}, {1.0f}, 1);
    table.PushApplySituation();
    SetRange(table, street, 0, {"AsAd", "KsKd", "4s6s", "QcJc", "8h8d"});
    SetRange(table, street, 1, {"AcKc", "6h6d", "Th8c", "AhQh", "JdTd"});
}
