#pragma once

#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"

#include <QString>

#include <array>
#include <vector>

// True when an action of n adds `amount` as printed with two decimals: two actions whose
// amounts print alike would be the same line in the tree.
bool HasChildWithBet(const GameNode* n, float amount);

// Grows game trees from a situation and the players' bet-sizing plans. Every call reads
// the context afresh, so a tree reflects the plans and stacks in force when it was grown.
// The name "recreate" regrows the children of `parent` in place instead of creating a
// node; otherwise the caller appends the returned node to `parent`'s children, which then
// owns it. The context must outlive the generator.
class TreeGenerator {
public:
    explicit TreeGenerator(const TreeContext& context) : context_(context) {}

    // Three players: `players` is the queue of players still in the hand in acting order,
    // players[0] acting now; `numChecks` counts the checks in a row on this street.
    // `parent` must not be null. On the preflop street (-1) the forced bets stand in for the
    // bets, the only raise is the all-in, Player1 opens and Player3's check after calls
    // closes the street; the later streets follow the plans.
    GameNode* GenTree3(const QString& Name, int street, const float Bets[kPlayerCount], float Bet,
                       float streetBet, int numChecks, int numBets, GameNode* parent, int depth,
                       const std::vector<int>& players) const;

    // Two players, Player1 and Player2, whose terminals hold payoffs relative to the start
    // pot instead of commitments; `numBets` -1 marks a fold terminal. Bets[0] and Bets[1]
    // are read, and Bets[2] too when curPlayer is 2 (a Player3 node being rebuilt).
    GameNode* GenTree(const QString& Name, int street, int curPlayer, const float Bets[], float Bet,
                      float streetBet, int numBets, GameNode* parent, int depth) const;
    // As GenTree for the node itself, but with Player1 out of position, no rake on a fold
    // and no "recreate"; its children are grown by GenTree.
    GameNode* GenTree2(const QString& Name, int street, int curPlayer, const float Bets[], float Bet,
                       float streetBet, int numBets, GameNode* parent, int depth) const;

private:
    using Amounts = std::array<float, kPlayerCount>;
    struct ThreeWay;
    struct TwoWayRules;

    float AllInLevel(int player) const;
    bool CanMatch(const ThreeWay& spot, int player) const;
    float LargestFacingLevel(const std::vector<int>& players) const;
    std::vector<int> InSeatOrder(const GameNode* n) const;
    GameNode* NewThreeWayNode(const QString& name, const ThreeWay& spot, float Bet, GameNode* parent) const;
    void AddThreeWayBets(GameNode* n, const GameNode* donkParent, const ThreeWay& spot) const;

    GameNode* GrowTwoWay(const TwoWayRules& rules, const QString& Name, int street, int curPlayer,
                         const float Bets[], float Bet, float streetBet, int numBets, GameNode* parent,
                         int depth) const;
    void WriteFoldPayoffs(GameNode* n, int winner, const Amounts& bets, bool withRake) const;
    void WriteShowdownPayoffs(GameNode* n, const Amounts& bets) const;

    const TreeContext& context_;
};
