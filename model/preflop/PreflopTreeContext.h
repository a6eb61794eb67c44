#pragma once

#include "model/settings/BetSizing.h"
#include "model/tree/GameNode.h"

class QAbstractButton;

// Every street after the preflop opens with Player2, the small blind, or the next seat still in.
constexpr int kPreflopOopPlayer = 1;

// What the preflop window holds for growing its tree: the situation of its set-up block
// and the postflop plans. The window fills it and delegates; tests fill it directly.
struct PreflopTreeContext {
    BetSizing betSizings[kPlayerCount];     // postflop plans of Player1..Player3
    float playerStacks[kPlayerCount] = {};  // chips behind at the start
    float playerBets[kPlayerCount] = {};    // chips in front at the start, before the forced bets
    float startPot = 0.0f;
    float ante = 0.0f;
    float smallBlind = 0.0f;
    float bigBlind = 0.0f;
    // Linked to the range chain's "Play" nodes, whose ranges they edit; may be null.
    QAbstractButton* rangeButtons[kPlayerCount] = {};
};
