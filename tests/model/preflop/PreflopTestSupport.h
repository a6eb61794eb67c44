#pragma once

#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"

#include <array>
#include <memory>

// A preflop situation applied as "Apply Situation" builds it: quiet postflop plans (one
// bet size, at most one bet) keep the trees small. Needs the hand tables.
struct AppliedPreflop {
    PreflopSituationContext context;
    std::unique_ptr<GameNode> owner;
    PreflopTree tree;
};

inline std::unique_ptr<AppliedPreflop> ApplyPreflop(std::array<float, kPlayerCount> stacks, float ante,
                                                    bool rake = false)
{
    auto applied = std::make_unique<AppliedPreflop>();
    PreflopSituationContext& context = applied->context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = stacks[size_t(p)];
        context.betSizings[p] = BetSizing::Default(p + 1);
        context.betSizings[p].maxBets = 1;
        context.betSizings[p].lastActionAllIn = false;
    }
    context.ante = ante;
    context.smallBlind = 5.0f;
    context.bigBlind = 10.0f;
    context.isRake = rake;
    context.rake = rake ? 5.0f : 0.0f;
    context.cap = rake ? 3.0f : 0.0f;
    context.flopList = {{CardBit(0) | CardBit(4) | CardBit(8), 0.5f}, {CardBit(1) | CardBit(2) | CardBit(51), 2.0f}};
    // Ranges differ by hand, so a range taken from the wrong place shows.
    static float ranges[kPlayerCount][kComboCount];
    for (int p = 0; p < kPlayerCount; ++p)
        for (int hand = 0; hand < kComboCount; ++hand)
            ranges[p][hand] = float((hand * (p + 3)) % 17) / 16.0f;
    applied->tree = PreflopTreeGenerator(context).BuildTree(ranges);
    applied->owner.reset(applied->tree.root);
    return applied;
}

inline QByteArray PreflopBuffer(AppliedPreflop& applied, GameNode* root = nullptr)
{
    QByteArray buff;
    GenPreflopTreeBuffer(applied.context, root ? root : applied.tree.preflopRoot, buff);
    return buff;
}
