#pragma once

#include "mainwindow/MainWindow.h"
#include "mainwindow/StubRanges.h"
#include "model/cards/Cards.h"

#include "support/engines/EngineSpotSupport.h"

#include <QRadioButton>

#include <vector>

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
    SetStubRange(table, street, 0, {"AsAd", "KsKd", "4s6s", "QcJc", "8h8d"});
    SetStubRange(table, street, 1, {"AcKc", "6h6d", "Th8c", "AhQh", "JdTd"});
}
