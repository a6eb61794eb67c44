/*
 * Builds the preflop window's tree: a range chain made as the flop's stubs are, then a
 * three-player preflop tree grown by the shared TreeGenerator from the forced bets and pruned of
 * decision nodes without actions. PreflopTreeGenerator converts its PreflopTreeContext into a
 * TreeContext once, and GenStreet, GenTree3 and BuildTree build on it. The free functions check
 * the forced bets, find the preflop nodes where a flop starts, and read or set per-branch plans;
 * SetBranchPlan regrows the branch's subtree with its new plans.
 */
#include "model/preflop/PreflopTreeGenerator.h"

#include "model/tree/NodeEditing.h"
#include "model/tree/StreetStubs.h"
#include "model/tree/TreeGenerator.h"
#include "model/tree/TreeWalks.h"

#include <algorithm>
#include <iterator>

namespace {

TreeContext MakeTreeContext(const PreflopTreeContext& context)
{
    TreeContext tree;
    std::copy(std::begin(context.playerStacks), std::end(context.playerStacks), tree.playerStacks);
    std::copy(std::begin(context.playerBets), std::end(context.playerBets), tree.playerBets);
    std::copy(std::begin(context.betSizings), std::end(context.betSizings), tree.betSizings);
    tree.startPot = context.startPot;
    // The out-of-position player is fixed, whatever the context holds.
    tree.oopPlayer = kPreflopOopPlayer;
    return tree;
}

QString Amount(float value)
{
    return QString::number(value, 'f', 2);
}

// Descends only through preflop nodes. A branch is a preflop end-of-street node whose single child
// is on the flop; the search continues below it, but that flop child is skipped.
void CollectFlopBranches(GameNode* n, std::vector<GameNode*>& branches)
{
    for (GameNode* child : n->children) {
        if (child->street != kPreflop)
            continue;
        if (child->type == kEndOfStreet && child->children.size() == 1 && child->children.front()->street == kFlop)
            branches.push_back(child);
        CollectFlopBranches(child, branches);
    }
}

} // namespace

std::array<float, kPlayerCount> ForcedBets(const PreflopTreeContext& context)
{
    // Every player posts the ante, and Player2 and Player3 add the blinds. With ante 1, small
    // blind 5 and big blind 10 this gives {1, 6, 11}.
    return {context.ante, context.ante + context.smallBlind, context.ante + context.bigBlind};
}

QString ForcedBetsProblem(const PreflopTreeContext& context)
{
    const auto forced = ForcedBets(context);
    for (int p = 0; p < kPlayerCount; ++p) {
        // Chips behind and in front together must cover the forced bet. Only the first player
        // short is reported; an empty text means all are covered.
        const float chips = context.playerStacks[p] + context.playerBets[p];
        if (chips < forced[size_t(p)])
            return QStringLiteral("The stack of Player%1 (%2) does not cover the forced bets (%3)")
                .arg(p + 1)
                .arg(Amount(chips), Amount(forced[size_t(p)]));
    }
    return QString();
}

PreflopTreeGenerator::PreflopTreeGenerator(const PreflopTreeContext& context)
    : context_(context), tree_(MakeTreeContext(context))
{
}

RangeChain PreflopTreeGenerator::GenStreet(const float p[][kComboCount]) const
{
    // The chain is the one the flop's stubs are, on the preflop street and without a board;
    // only Player2's "Play" node closes its street here too.
    TreeContext stubs;
    // A fresh TreeContext carries only the range buttons, placed in the flop's slot because the
    // stub builder is asked for the flop street.
    std::copy(std::begin(context_.rangeButtons), std::end(context_.rangeButtons), stubs.rangeButtons[kFlop]);
    RangeChain chain;
    ::GenStreet(stubs, kFlop, p, &chain.start, &chain.end);
    std::copy(std::begin(stubs.rangeNodes[kFlop]), std::end(stubs.rangeNodes[kFlop]), chain.rangeNodes);
    // Makes Player2's "Play" node, the chain's last, close the street, so the preflop tree hangs
    // below it.
    chain.rangeNodes[1]->type = kEndOfStreet;
    return chain;
}

GameNode* PreflopTreeGenerator::GenTree3(const QString& Name, int street, const float Bets[kPlayerCount], float Bet,
                                         float streetBet, int numChecks, int numBets, GameNode* parent, int depth,
                                         const std::vector<int>& players) const
{
    return TreeGenerator(tree_).GenTree3(Name, street, Bets, Bet, streetBet, numChecks, numBets, parent, depth,
                                         players);
}

PreflopTree PreflopTreeGenerator::BuildTree(const float ranges[][kComboCount]) const
{
    const RangeChain chain = GenStreet(ranges);
    const auto forced = ForcedBets(context_);
    // The root starts with the forced bets already in front, below the chain's end, with all three
    // players in.
    GameNode* preflop = GenTree3(QString(), kPreflop, forced.data(), 0.0f, 0.0f, 0, 0, chain.end, 0, {0, 1, 2});
    CheckAndEditTree(preflop);
    chain.end->children.push_back(preflop);

    PreflopTree tree;
    tree.root = chain.start;
    tree.preflopRoot = preflop;
    std::copy(std::begin(chain.rangeNodes), std::end(chain.rangeNodes), tree.rangeNodes);
    return tree;
}

void CheckAndEditTree(GameNode* cNode)
{
    // k is not advanced after an erase, because the next child moves into slot k. A child is
    // removed only if it is a decision node that is childless when its parent visits it.
    for (size_t k = 0; k < cNode->children.size();) {
        GameNode* child = cNode->children[k];
        if (child->type == kDecision && child->children.empty()) {
            cNode->children.erase(cNode->children.begin() + std::ptrdiff_t(k));
            DeleteTree(child);
            continue;
        }
        CheckAndEditTree(child);
        ++k;
    }
}

void ClearMerge(GameNode* cNode)
{
    // Clears the merged flop files of the whole subtree.
    cNode->flopFiles.reset();
    for (GameNode* child : cNode->children)
        ClearMerge(child);
}

std::vector<GameNode*> FlopBranches(GameNode* root)
{
    std::vector<GameNode*> branches;
    CollectFlopBranches(root, branches);
    return branches;
}

BetSizing BranchPlan(const PreflopTreeContext& context, const GameNode* node, int player)
{
    // A node without plans, or with fewer than player + 1, falls back to the context's plan.
    const auto* plans = node->branchBetSizings.get();
    if (plans && size_t(player) < plans->size())
        return (*plans)[size_t(player)];
    return context.betSizings[player];
}

bool SetBranchPlan(const PreflopTreeContext& context, GameNode* node, int player, const BetSizing& plan)
{
    const bool knownPlayer = player == kAllPlayers || (player >= 0 && player < kPlayerCount);
    // Only end-of-street nodes before the river hold branch plans. kAllPlayers sets all three.
    if (!knownPlayer || node->type != kEndOfStreet || node->street >= kRiver)
        return false;
    if (!node->branchBetSizings)
        node->branchBetSizings = std::make_unique<std::vector<BetSizing>>();
    std::vector<BetSizing>& plans = *node->branchBetSizings;
    // A branch read from a tree buffer carries two plans; the third is the window's.
    for (size_t p = plans.size(); p < size_t(kPlayerCount); ++p)
        plans.push_back(context.betSizings[p]);
    for (int p = 0; p < kPlayerCount; ++p)
        if (player == kAllPlayers || p == player)
            plans[size_t(p)] = plan;

    PreflopTreeContext branch = context;
    std::copy_n(plans.begin(), kPlayerCount, branch.betSizings);
    // The old subtree is deleted before regrowing, so anything attached below the branch is lost.
    for (GameNode* child : node->children)
        DeleteTree(child);
    node->children.clear();
    RegrowBranch(PreflopTreeGenerator(branch).treeContext(), node);
    return true;
}
