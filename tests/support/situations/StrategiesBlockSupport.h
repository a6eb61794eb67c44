#pragma once

#include "model/cards/Cards.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationContext.h"
#include "model/tree/GameNode.h"
#include "support/situations/GameTreeSupport.h"

#include <QLatin1String>

#include <initializer_list>
#include <memory>
#include <vector>

inline BoardMask Board(std::initializer_list<const char*> cards)
{
    BoardMask mask = 0;
    for (const char* card : cards)
        mask |= CardBit(ParseCard(QLatin1String(card)));
    return mask;
}

// A river tree grown from the default plans, every node showing the river board, with
// nodeIdMap filled in pre-order as the tree-buffer writer fills it. Pay mode 0, start pot
// 10: readers add 5 to the EVs they shift.
struct ResultTree {
    static constexpr float kStartPot = 10.0f;
    static constexpr float kShift = kStartPot * 0.5f;

    SituationContext context;
    std::unique_ptr<GameNode> owner;
    GameNode* root = nullptr;
    BoardMask board = Board({"Ah", "Kd", "7c", "5s", "2h"});

    ResultTree()
    {
        for (int p = 0; p < kPlayerCount; ++p) {
            context.playerStacks[p] = 100.0f;
            context.betSizings[p] = BetSizing::Default(p + 1);
        }
        context.startPot = kStartPot;
        owner = GrowStreet(context, kRiver, {});
        root = owner->children[0];
        ForEachNode(root, [this](GameNode* n) {
            n->boardMask = board;
            context.nodeIdMap[qint32(context.nodeIdMap.size())] = n;
        });
    }

    GameNode* node(qint32 id) const { return context.nodeIdMap.at(id); }
};

// 1326 values that differ from hand to hand and survive a float round trip exactly.
inline std::vector<float> Ramp(float start, float step)
{
    std::vector<float> values(kComboCount);
    for (int hand = 0; hand < kComboCount; ++hand)
        values[size_t(hand)] = start + float(hand) * step;
    return values;
}

inline void PutHands(ByteWriter& out, const std::vector<float>& values)
{
    for (float value : values)
        out.putF32(value);
}

// One record of the fixed-record form, laid out field by field (10,644 bytes).
struct FixedRecordFields {
    qint32 id = 0;
    quint8 hasStrategy = 0;
    std::vector<float> strategy = std::vector<float>(kComboCount);
    quint8 hasEV = 0;
    std::vector<float> EV = std::vector<float>(kComboCount);
    quint8 hasNashBlock = 0;
    float nodeValues[3] = {};
    float nashDistances[2] = {};
};

inline void PutFixedRecord(ByteWriter& out, const FixedRecordFields& record)
{
    out.putI32(record.id);
    out.putU8(record.hasStrategy);
    out.putZeros(3);
    PutHands(out, record.strategy);
    out.putU8(record.hasEV);
    out.putZeros(3);
    PutHands(out, record.EV);
    out.putU8(record.hasNashBlock);
    out.putZeros(3);
    for (float value : record.nodeValues)
        out.putF32(value);
    for (float value : record.nashDistances)
        out.putF32(value);
}

inline QByteArray FixedBlock(const std::vector<FixedRecordFields>& records)
{
    QByteArray block;
    ByteWriter out(block);
    out.putI32(qint32(records.size()));
    for (const FixedRecordFields& record : records)
        PutFixedRecord(out, record);
    return block;
}
