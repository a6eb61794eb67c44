#pragma once

#include "engine/solver/TerminalPayoff.h"
#include "model/cards/Cards.h"
#include "model/settings/ICMConfig.h"
#include "model/tree/GameNode.h"

#include <QString>

#include <array>
#include <vector>

enum class SolverNodeKind : quint8 { Decision, Terminal, Chance };

// One node of the public tree as the solver walks it. A chance node stands for an
// end-of-street node: its single child is dealt once per card not on the board, so every
// node lives on several boards ("instances") once a chance node lies above it.
struct SolverNode {
    SolverNodeKind kind = SolverNodeKind::Terminal;
    int player = -1;        // decision: the player to act
    int depth = 0;          // chance nodes between the root and this node
    int firstChild = 0;     // index of the first child in SolverTree::Nodes()
    int childCount = 0;
    int parent = -1;
    int payoff = -1;        // terminal: index into SolverTree::Payoffs()
    bool showdown = false;  // terminal whose value depends on the cards
    double work = 0.0;      // relative cost of one pass over the subtree, all instances
    const GameNode* source = nullptr;
};

// The game tree below a street root, flattened and checked: children of a node are
// consecutive, and each node knows its payoffs and the relative cost of its subtree.
class SolverTree {
public:
    // Fills Error() when the tree cannot be solved as given.
    // `deadMask`: players folded at the root whose hands stay dealt (SolverInput::deadMask).
    SolverTree(const GameNode* root, BoardMask board, float startPot, const ICMConfig& pay,
               const std::array<int, kPlayerCount>& handCounts, int deadMask);

    const QString& Error() const { return error_; }
    const std::vector<SolverNode>& Nodes() const { return nodes_; }
    const SolverNode& Node(int index) const { return nodes_[size_t(index)]; }
    const std::vector<TerminalPayoffs>& Payoffs() const { return payoffs_; }
    int InHandMask() const { return inHandMask_; }
    bool InHand(int player) const { return inHandMask_ & (1 << player); }
    // The players whose hands are dealt: those in the hand and the dead hands. The payoffs'
    // opponent slots, the card removal and the chance of each dealt card count them all.
    int DealtMask() const { return dealtMask_; }
    int RootIndex() const { return 0; }
    float RootPot() const { return rootPot_; }
    // Committed chips of each player at the root, for players out of the hand.
    const float* RootBets() const { return rootBets_; }

    // Boards: instance i at depth d holds the root's board and d dealt cards.
    int MaxDepth() const { return int(instanceBoards_.size()) - 1; }
    int InstanceCount(int depth) const { return int(instanceBoards_[size_t(depth)].size()); }
    BoardMask InstanceBoard(int depth, int instance) const { return instanceBoards_[size_t(depth)][size_t(instance)]; }
    // The cards a chance node deals on an instance at `depth`, ascending; the j-th card
    // leads to instance instance * CardsToDeal(depth) + j one level down.
    int CardsToDeal(int depth) const { return kCardCount - rootCardCount_ - depth; }
    // The j of `card`, a card not on the instance's board.
    int DealtIndex(int depth, int instance, int card) const;

private:
    QString SituationProblem(const GameNode* root, const std::array<int, kPlayerCount>& handCounts, int deadMask);
    QString IcmProblem() const;
    bool Expand(int index, const GameNode* n, int parent, int depth, int recursion);
    bool CheckNode(const GameNode* n, int depth, int recursion);
    void AddPayoff(SolverNode& node, const GameNode* n);
    void SumWork();
    void Fail(const QString& message);

    std::vector<SolverNode> nodes_;
    std::vector<TerminalPayoffs> payoffs_;
    std::vector<std::vector<BoardMask>> instanceBoards_;
    QString error_;
    ICMConfig pay_;
    float startPot_ = 0.0f;
    float rootPot_ = 0.0f;
    float rootBets_[kPlayerCount] = {};
    int rootCardCount_ = 0;
    int rootStreet_ = 0;
    int inHandMask_ = 0;
    int dealtMask_ = 0;
};
