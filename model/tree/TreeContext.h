#pragma once

#include "model/cards/Cards.h"
#include "model/settings/BetSizing.h"
#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

class QAbstractButton;

constexpr int kBoardCardCount = 5;

// The situation that tree generation and the street stubs work from: what the table
// window holds for them. The window fills it and delegates; engines and tests fill it
// directly.
struct TreeContext {
    int boardCards[kBoardCardCount] = {kNoCard, kNoCard, kNoCard, kNoCard, kNoCard};
    float playerStacks[kPlayerCount] = {};  // chips behind at the situation's start
    float playerBets[kPlayerCount] = {};    // chips already in at the situation's start
    float startPot = 0.0f;                  // without the playerBets
    int oopPlayer = 0;                      // first to act on every new street
    BetSizing betSizings[kPlayerCount];
    ICMConfig icmConfig;                    // pay mode, rake percent and cap
    // Per street: the range buttons of Player1..Player3, and the "Play" stubs that
    // GenStreet links to them.
    QAbstractButton* rangeButtons[kStreetCount][kPlayerCount] = {};
    GameNode* rangeNodes[kStreetCount][kPlayerCount] = {};
};
