/*
 * Builds the default payout setup and answers the effective stack, the smaller of the two players'
 * stacks, after checking both seat indices against the stack list.
 */
#include "model/settings/ICMConfig.h"

#include <algorithm>

ICMConfig ICMConfig::Default()
{
    ICMConfig config;
    config.stacks = {100.0f, 100.0f};
    config.prizes = {100.0f};
    config.pot = 40.0f;
    config.seatPlayer1 = 0;
    config.seatPlayer2 = 1;
    return config;
}

float ICMConfig::EffectiveStack() const
{
    // A negative seat, or one at or past the end of stacks, makes the result 0 instead of indexing
    // out of range.
    const auto seated = [this](qint32 seat) { return seat >= 0 && seat < qint32(stacks.size()); };
    if (!seated(seatPlayer1) || !seated(seatPlayer2))
        return 0.0f;
    return std::min(stacks[size_t(seatPlayer1)], stacks[size_t(seatPlayer2)]);
}
