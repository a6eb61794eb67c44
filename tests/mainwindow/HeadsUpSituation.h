#pragma once

#include "mainwindow/MainWindow.h"
#include "model/Cards.h"
#include "model/HandTables.h"

#include "support/EngineSpotSupport.h"

#include <QRadioButton>

#include <vector>

// The player's range on the street as exactly these hands, through the range editor's path.
inline void SetHeadsUpRange(TableWindow& table, int street, int player, const std::vector<const char*>& hands)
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

// Applies a small spot on `street`: Player3 folded before it; Player1 and Player2 bet the pot
// on that street and on the river, each with a few hands. Solved in seconds.
inline void ApplyHeadsUp(TableWindow& table, QRadioButton* streetButton, int street)
{
    streetButton->setChecked(true);
    table.playerFolds[2] = 1;
    for (int player = 0; player < 2; ++player)
        table.situation.betSizings[player] = StreetPlan({street, kRiver}, {1.0f}, 1);
    table.PushApplySituation();
    ASSERT_EQ(table.situationApplied, 1);
    SetHeadsUpRange(table, street, 0, {"AsAd", "KsKd", "4s6s", "QcJc", "8h8d"});
    SetHeadsUpRange(table, street, 1, {"AcKc", "6h6d", "Th8c", "AhQh", "JdTd"});
}
