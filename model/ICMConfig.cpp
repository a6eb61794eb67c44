/*
 * Builds the default setup: two 100-chip stacks, one 100 prize, a 40 pot, seats 0 and 1.
 */
#include "model/ICMConfig.h"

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
