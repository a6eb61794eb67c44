#pragma once

#include "engine/solver/PlayerHands.h"
#include "model/cards/Cards.h"
#include "model/tree/GameNode.h"

#include <QString>

#include <array>
#include <map>
#include <utility>
#include <vector>

// The solved figures of one node on one board. Per-hand vectors follow the numbering of
// the player's PlayerHands; the ...ByCombo accessors of SolverResult spread them over all
// combos. Chips values (pay modes 0 and 2) are what the pot pays back minus what the
// player committed since the situation's start; ICM values are the seat's equity.
struct SolverEntry {
    const GameNode* node = nullptr;
    BoardMask board = 0;
    // The player whose action led here, -1 for the root and for a street's first node.
    int actor = -1;
    int siblingCount = 0;                              // actions at the parent decision
    std::vector<float> strategy;                       // per hand of the actor: how often he chose this action
    std::array<std::vector<float>, kPlayerCount> ev;   // per hand: expected value once here
    std::array<std::vector<float>, kPlayerCount> reach;// per hand: range weight x own chance of getting here
    // per hand: the other players' joint chance of getting here with hands that fit it
    std::array<std::vector<float>, kPlayerCount> opponentReach;
    float nodeValues[kPlayerCount] = {};               // each player's expected value once here
    float nashDistances[kPlayerCount] = {};            // best response minus value, % of the root pot
};

struct SolverResult {
    QString error;                                     // empty on success
    int iterations = 0;
    double seconds = 0.0;
    double nashDistance = 0.0;                         // mean over the players in the hand, % of the root pot
    std::array<double, kPlayerCount> nashDistances{};  // per player (0 for a player out of the hand)
    // A sampling solve stopped short of its target because its distance had stopped falling.
    bool stalled = false;
    std::array<PlayerHands, kPlayerCount> hands;
    std::vector<SolverEntry> entries;                  // the root first, then the nodes in tree order

    const SolverEntry* Find(const GameNode* node, BoardMask board) const;
    void AddEntry(SolverEntry entry);

    // Frequency of the entry's action per combo: hands outside the actor's range share the
    // actions evenly, hands that touch the entry's board get 0.
    void StrategyByCombo(const SolverEntry& entry, float* combos) const;
    // 0 for combos outside the player's range or touching the board.
    void EvByCombo(const SolverEntry& entry, int player, float* combos) const;
    void ReachByCombo(const SolverEntry& entry, int player, float* combos) const;
    void OpponentReachByCombo(const SolverEntry& entry, int player, float* combos) const;

private:
    void SpreadByCombo(const std::vector<float>& values, int player, BoardMask board, float* combos) const;

    std::map<std::pair<const GameNode*, BoardMask>, size_t> index_;
};
