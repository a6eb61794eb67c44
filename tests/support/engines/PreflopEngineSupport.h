#pragma once

#include "engine/preflop/PreflopSolver.h"
#include "model/boards/FlopSubset.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"

#include "support/engines/SolverChecks.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <memory>

// A preflop situation as "Apply Situation" grows it, for the preflop engine: blinds 5 and 10,
// no ante, plans that only check after the flop unless `riverBet` offers a pot-size bet on
// the river. Needs the hand tables.
struct PreflopGame {
    PreflopSituationContext context;
    std::unique_ptr<GameNode> owner;
    GameNode* root = nullptr;   // the preflop root
    PreflopInput input;

    // The tree buffer the preflop window sends; fills the context's node-id map.
    QByteArray Buffer()
    {
        QByteArray buffer;
        GenPreflopTreeBuffer(context, root, buffer);
        return buffer;
    }
};

inline std::unique_ptr<PreflopGame> MakePreflopGame(std::array<float, kPlayerCount> stacks,
                                                    std::array<const char*, kPlayerCount> ranges, const char* flops,
                                                    bool riverBet = false)
{
    auto game = std::make_unique<PreflopGame>();
    for (int p = 0; p < kPlayerCount; ++p) {
        game->context.playerStacks[p] = stacks[size_t(p)];
        BetSizing plan;
        plan.maxBets = 1;
        plan.lastActionAllIn = false;
        if (riverBet)
            plan.sizes[kRiver][0][0] = 1.0f;
        game->context.betSizings[p] = plan;
    }
    game->context.smallBlind = 5.0f;
    game->context.bigBlind = 10.0f;
    game->context.flopList = ParseFlops(QString::fromLatin1(flops));
    static float weights[kPlayerCount][kComboCount];
    for (int p = 0; p < kPlayerCount; ++p) {
        const std::vector<float> range = RangeOf(ranges[size_t(p)]);
        std::copy(range.begin(), range.end(), weights[p]);
        game->input.ranges[size_t(p)] = range;
    }
    const PreflopTree tree = PreflopTreeGenerator(game->context).BuildTree(weights);
    game->owner.reset(tree.root);
    game->root = tree.preflopRoot;
    game->input.root = game->root;
    game->input.flops = game->context.flopList;
    game->input.maxIterations = 200;
    game->input.targetNashDistance = 0.0;
    return game;
}
