#pragma once

#include "calc/EvAggregation.h"
#include "model/cards/HandTables.h"
#include "model/formats/SituationFile.h"
#include "support/situations/TreeBufferSupport.h"

#include <QString>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <vector>

// Solved flops written by hand: a flop situation file whose root holds, for each player, an
// EV and a weight for a few hands (every other hand weighs 0), as an engine leaves them.

struct HandEv {
    const char* hand;   // "AsAd"
    float ev;
    float weight;
};

// Players without hands get no EV record at all.
using FlopEvs = std::array<std::vector<HandEv>, kPlayerCount>;

inline int HandIndex(const char* text)
{
    const QString hand = QLatin1String(text);
    return ComboIndexOfCards[ParseCard(hand.left(2))][ParseCard(hand.mid(2, 2))];
}

// Stacks of 100, start pot 10, the default plans and every hand in every range: every tree of
// these tests is this one, whatever its flop.
inline SituationContext EvFlopContext(std::initializer_list<const char*> flop)
{
    SituationContext context = DefaultSituationContext();
    std::fill(std::begin(context.boardCards), std::end(context.boardCards), kNoCard);
    int slot = 0;
    for (const char* card : flop)
        context.boardCards[slot++] = ParseCard(QLatin1String(card));
    return context;
}

inline AppliedSituation ApplyEvFlop(SituationContext& context)
{
    static float everyHand[kPlayerCount][kComboCount];
    std::fill_n(&everyHand[0][0], kPlayerCount * kComboCount, 1.0f);
    return ApplySituation(context, kFlop, everyHand);
}

// Writes the flop's file at path; false when the save failed.
inline bool WriteEvFlopFile(const QString& path, std::initializer_list<const char*> flop, const FlopEvs& players)
{
    SituationContext context = EvFlopContext(flop);
    AppliedSituation applied = ApplyEvFlop(context);
    for (int player = 0; player < kPlayerCount; ++player) {
        if (players[size_t(player)].empty())
            continue;
        NodeInfo& entry = applied.root->strategies[PlayerEvKey(player)];
        entry.boardMask = PlayerEvKey(player);
        entry.hasEV = 1;
        std::fill(std::begin(entry.handWeights), std::end(entry.handWeights), 0.0f);
        for (const HandEv& value : players[size_t(player)]) {
            const int hand = HandIndex(value.hand);
            entry.EV[hand] = entry.baseEV[hand] = value.ev;
            entry.handWeights[hand] = value.weight;
        }
    }
    QString message;
    return SaveResultFile(context, applied.root, 100.0f, path, message);
}
