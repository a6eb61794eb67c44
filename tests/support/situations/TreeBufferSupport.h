#pragma once

#include "model/formats/SituationContext.h"
#include "model/tree/GameNode.h"
#include "model/tree/StreetStubs.h"
#include "model/tree/TreeGenerator.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// A situation as the window holds it once applied: the stub chain of the street with the
// three ranges, and the street's tree below its Player3 stub. Needs the hand tables.
struct AppliedSituation {
    std::unique_ptr<GameNode> chain;   // the chain's top node owns everything
    GameNode* root = nullptr;          // the street's first node
};

// Stacks of 100, start pot 10, the default plans, the board 2h 7d Ks Ac 9h.
inline SituationContext DefaultSituationContext()
{
    SituationContext context;
    for (int p = 0; p < kPlayerCount; ++p) {
        context.playerStacks[p] = 100.0f;
        context.betSizings[p] = BetSizing::Default(p + 1);
    }
    context.startPot = 10.0f;
    const int board[kBoardCardCount] = {MakeCard(0, 0), MakeCard(5, 1), MakeCard(11, 2), MakeCard(12, 3),
                                        MakeCard(7, 0)};
    std::copy(std::begin(board), std::end(board), context.boardCards);
    return context;
}

inline BoardMask StreetBoardMask(const SituationContext& context, int street)
{
    BoardMask mask = 0;
    for (int i = 0; i < street + 3; ++i)
        if (context.boardCards[i] != kNoCard)
            mask |= CardBit(context.boardCards[i]);
    return mask;
}

// Builds the chain from `ranges` and grows the street's tree for all three players.
inline AppliedSituation ApplySituation(SituationContext& context, int street, const float (*ranges)[kComboCount])
{
    AppliedSituation applied;
    GameNode* start = nullptr;
    GameNode* end = nullptr;
    GenStreet(context, street, ranges, &start, &end);
    applied.chain.reset(start);
    std::vector<int> players;
    for (int i = 0; i < kPlayerCount; ++i)
        players.push_back((context.oopPlayer + i) % kPlayerCount);
    const float* bets = context.playerBets;
    const float streetBet = std::max({0.0f, bets[0], bets[1], bets[2]});
    applied.root = TreeGenerator(context).GenTree3(QString(), street, bets, 0.0f, streetBet, 0, 0, end, 0, players);
    end->children.push_back(applied.root);
    applied.root->boardMask = StreetBoardMask(context, street);
    return applied;
}

// Every hand at the same weight.
struct UniformRanges {
    float values[kPlayerCount][kComboCount];
    explicit UniformRanges(float weight)
    {
        for (auto& range : values)
            std::fill(std::begin(range), std::end(range), weight);
    }
};

inline qint32 I32At(const QByteArray& buff, int offset)
{
    qint32 value = 0;
    std::memcpy(&value, buff.constData() + offset, sizeof(value));
    return value;
}

inline float F32At(const QByteArray& buff, int offset)
{
    float value = 0.0f;
    std::memcpy(&value, buff.constData() + offset, sizeof(value));
    return value;
}

inline void SetI32At(QByteArray& buff, int offset, qint32 value)
{
    buff.replace(offset, int(sizeof(value)), reinterpret_cast<const char*>(&value), int(sizeof(value)));
}

inline void SetF32At(QByteArray& buff, int offset, float value)
{
    buff.replace(offset, int(sizeof(value)), reinterpret_cast<const char*>(&value), int(sizeof(value)));
}
