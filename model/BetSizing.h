#pragma once

#include <QString>
#include <QtGlobal>

constexpr int kStreetCount = 3;     // flop, turn, river
constexpr int kBetLevelCount = 4;   // the first bet, then the first to third raise
constexpr int kSizeSlotCount = 4;   // alternative sizes offered at one point
constexpr float kAllInSize = 9999.0f;

// One player's bet-size plan. A size is 0 (slot unused), a pot fraction below 9999,
// 9999 for all-in, or a negative fixed amount in chips.
struct BetSizing {
    QString name;
    float sizes[kStreetCount][kBetLevelCount][kSizeSlotCount] = {};
    qint32 maxBets = 4;
    bool firstActionAllIn = false;
    bool lastActionAllIn = true;
    bool roundToNearest = false;
    bool deleteDonkBet = false;
    float roundStep = 1.0f;
    float allInThreshold = 80.0f;

    // The plan used when nothing is stored for player 1..3: a pot-size bet everywhere.
    static BetSizing Default(int playerNumber);
};
