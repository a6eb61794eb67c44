/*
 * Builds a numbered player's default plan with a pot-size bet in slot 0 of every street and level.
 */
#include "model/BetSizing.h"

BetSizing BetSizing::Default(int playerNumber)
{
    BetSizing plan;
    plan.name = QStringLiteral("Player") + QString::number(playerNumber);
    for (auto& street : plan.sizes)
        for (auto& level : street)
            level[0] = 1.0f;
    return plan;
}
