#pragma once

#include "model/cards/Cards.h"
#include "model/tree/GameNode.h"
#include "model/tree/TreeContext.h"
#include "model/preflop/PreflopTreeContext.h"

#include <QString>

#include <array>
#include <vector>

// The preflop module's tree: a chain of range nodes that carries the three starting ranges,
// the preflop action tree below its last node and, below every preflop line that reaches the
// flop, the postflop tree of the players' plans. The three-player generator grows all of it;
// this adds what is the preflop's own.

// Chips each player has in at the first preflop action: Player1 the ante, Player2 the ante
// and the small blind, Player3 the ante and the big blind.
std::array<float, kPlayerCount> ForcedBets(const PreflopTreeContext& context);

// Empty when every player's chips cover his forced bets; otherwise the message to show
// instead of applying the situation.
QString ForcedBetsProblem(const PreflopTreeContext& context);

// The range chain: "Preflop", then per player a "Play" node holding his range and a "Fold"
// node holding the rest. The top node owns the chain.
struct RangeChain {
    GameNode* start = nullptr;                      // the chain's top node
    GameNode* end = nullptr;                        // Player3's "Play" node
    GameNode* rangeNodes[kPlayerCount] = {};        // the three "Play" nodes
};

// The whole tree of "Apply Situation". root owns everything; preflopRoot hangs below the
// chain's last node.
struct PreflopTree {
    GameNode* root = nullptr;
    GameNode* preflopRoot = nullptr;
    GameNode* rangeNodes[kPlayerCount] = {};
};

class PreflopTreeGenerator {
public:
    // The context must outlive the generator; it is read afresh by every call.
    explicit PreflopTreeGenerator(const PreflopTreeContext& context);

    // The generators' view of the context: Player2 opens every later street.
    const TreeContext& treeContext() const { return tree_; }

    // The chain for the ranges p[0..2], each linked to its player's range button.
    RangeChain GenStreet(const float p[][kComboCount]) const;

    // The three-player generator over this context; see TreeGenerator::GenTree3.
    GameNode* GenTree3(const QString& Name, int street, const float Bets[kPlayerCount], float Bet,
                       float streetBet, int numChecks, int numBets, GameNode* parent, int depth,
                       const std::vector<int>& players) const;

    // The chain for `ranges` with the preflop tree from the forced bets below it, decisions
    // left without actions pruned. The caller checks ForcedBetsProblem first.
    PreflopTree BuildTree(const float ranges[][kComboCount]) const;

private:
    const PreflopTreeContext& context_;
    TreeContext tree_;
};

// Removes, below cNode, every decision node that was left without actions. Meant for trees
// that have no view items yet: fresh ones and freshly read ones.
void CheckAndEditTree(GameNode* cNode);

// Drops the maps of merged flop files of cNode and of every node below it: they name files
// solved for the tree as it was.
void ClearMerge(GameNode* cNode);

// The preflop nodes that close the preflop street; each one's only child is its flop root.
std::vector<GameNode*> FlopBranches(GameNode* root);

// The plan `player` plays the branch below node with: the node's own when it has one,
// otherwise the window's.
BetSizing BranchPlan(const PreflopTreeContext& context, const GameNode* node, int player);

constexpr int kAllPlayers = -1;

// Stores `plan` as the branch plan of `player` at node (kAllPlayers: of every player); a
// node without branch plans first takes the window's three. Then the postflop subtree below
// node is grown again from the branch plans, as "Apply Situation" grew it, replacing any
// children node had. Only a node that ends a street before the river has such a subtree;
// for any other node nothing changes and the result is false.
bool SetBranchPlan(const PreflopTreeContext& context, GameNode* node, int player, const BetSizing& plan);
