/*
 * Finds, writes, checks and swaps the flop subtree below a node that closes the preflop street.
 * FlopTreeBuffer serializes that subtree with each player's branch plan. CheckFlopTreeFits
 * compares a tree read back with the subtree in place, and ReplaceFlopTree then swaps it in and
 * frees the old one.
 */
#include "model/preflop/PreflopFlopTree.h"

#include "model/preflop/PreflopTreeGenerator.h"
#include "model/tree/TreeWalks.h"

GameNode* FlopTreeOf(const GameNode* closing)
{
    // Only the first child of a preflop end-of-street node counts, and only when that child lies
    // on the flop.
    if (!closing || closing->type != kEndOfStreet || closing->street != kPreflop || closing->children.empty())
        return nullptr;
    GameNode* flop = closing->children.front();
    return flop->street == kFlop ? flop : nullptr;
}

bool HasFlopPlay(const GameNode* closing, const float (&stacks)[kPlayerCount], const float (&bets)[kPlayerCount])
{
    int withChips = 0;
    for (int p = 0; p < kPlayerCount; ++p)
        if (!closing->folded[p] && stacks[p] + bets[p] - closing->Bets[p] > 0.0f)
            ++withChips;
    return withChips >= 2;
}

QByteArray FlopTreeBuffer(const PreflopSituationContext& context, const GameNode* closing)
{
    // The plans are swapped on a copy, so the caller's context keeps its own plans.
    PreflopSituationContext branch = context;
    for (int p = 0; p < kPlayerCount; ++p)
        branch.betSizings[p] = BranchPlan(context, closing, p);
    QByteArray tree;
    GenPreflopTreeBuffer(branch, FlopTreeOf(closing), tree);
    return tree;
}

FlopTreeFit CheckFlopTreeFits(const PreflopSituationContext& context, const GameNode* closing,
                              const PreflopBufferContents& read)
{
    const GameNode* inPlace = FlopTreeOf(closing);
    const GameNode* loaded = read.root.get();
    bool fits = inPlace && read.rootStreet == kFlop && read.startPot == context.startPot;
    for (int p = 0; fits && p < kPlayerCount; ++p)
        fits = read.playerStacks[p] == context.playerStacks[p] - inPlace->Bets[p]
               && loaded->Bets[p] == inPlace->Bets[p] && loaded->folded[p] == inPlace->folded[p];
    if (!fits)
        return FlopTreeFit::OtherStacksOrPot;
    // Rake and cap are compared only when rake is on.
    if (read.isRake != context.isRake || (read.isRake && (read.rake != context.rake || read.cap != context.cap)))
        return FlopTreeFit::OtherRake;
    return FlopTreeFit::Fits;
}

void ReplaceFlopTree(GameNode* closing, GameNode* flopTree)
{
    GameNode* old = closing->children.front();
    closing->children.front() = flopTree;
    flopTree->parent = closing;
    DeleteTree(old);
}
