#pragma once

#include <QtGlobal>

#include <vector>

// How a situation is paid: for chips, as a tournament hand under the Independent Chip
// Model, or for chips with rake.
struct ICMConfig {
    enum Mode : qint32 { NoIcm = 0, Icm = 1, Rake = 2 };

    qint32 mode = NoIcm;
    std::vector<float> stacks;   // every seat at the table, first to act first, at most 10
    std::vector<float> prizes;   // first place first, at most 10
    float pot = 0.0f;            // the pot entered with the ICM stacks
    qint32 seatPlayer1 = 0;      // index into stacks of the situation's Player1
    qint32 seatPlayer2 = 0;      // index into stacks of the situation's Player2
    float rakePercent = 0.0f;    // mode 2: rake in percent of the pot
    float rakeCap = 0.0f;        // mode 2: the largest rake taken from one pot

    // No ICM, two stacks of 100 on seats 0 and 1, one prize of 100, pot 40, no rake.
    static ICMConfig Default();

    // The smaller of the stacks of Player1 and Player2; 0 while a seat lies outside the stacks.
    float EffectiveStack() const;
};
