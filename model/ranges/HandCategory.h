#pragma once

#include "model/cards/Cards.h"

#include <QString>

// The categories of the hand-cluster check boxes. A hand's made class (0..16) is its made
// category's number; its draw class (0..4) is its draw category's number minus
// kFirstDrawCategory.
enum class HandCategory : int {
    StraightFlush,
    Quads,
    Flush,
    FullHouse,
    Straight,
    Set,
    Trips,
    TwoPair,
    OverPair,
    TopPair,
    UnderPair,
    SecondPair,
    ThirdPair,
    WeakPair,
    AceHigh,
    KingHigh,
    Nothing,
    ComboDraw,
    FlushDraw,
    OpenEnded,
    Gutshot,
    NoDraw,
};

constexpr int kHandCategoryCount = 22;
constexpr int kFirstDrawCategory = int(HandCategory::ComboDraw);

constexpr int MadeClass(HandCategory category) { return int(category); }
constexpr int DrawClass(HandCategory category) { return int(category) - kFirstDrawCategory; }

QString HandCategoryCaption(HandCategory category);

// Puts every two-card hand into one made class and one draw class for a board of `count`
// distinct cards (3 to 5). Hands that share a card with the board get -1 in both arrays.
// Reads the hand tables, so InitHandTables must have run.
void ClassifyHands(const int* board, int count, int made[kComboCount], int draw[kComboCount]);
