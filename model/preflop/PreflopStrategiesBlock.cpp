#include "model/preflop/PreflopStrategiesBlock.h"

#include "model/formats/ByteStream.h"
#include "model/formats/SituationContext.h"
#include "model/formats/StrategiesBlock.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr qint32 kSkippedRecordType = -1;
constexpr qsizetype kSkippedRecordSize = 20;
// Type, id, mask and flags: the least a node's record holds.
constexpr qsizetype kSmallestNodeRecordSize = 4 + 4 + 8 + 7;

struct PreflopRecord {
    qint32 type = 0;
    qint32 id = 0;
    BoardMask boardMask = 0;
    quint8 hasStrategy = 0;
    quint8 hasEV = 0;
    quint8 hasOpponentEV = 0;
    quint8 spareFlag = 0;
    quint8 hasNashBlock = 0;
    quint8 hasNashValue = 0;
    quint8 locked = 0;
    float nodeValues[2] = {};
    float nashDistances[2] = {};
    const char* strategy = nullptr;
    const char* EV = nullptr;
    const char* opponentEV = nullptr;
};

void PutHands(ByteWriter& out, const float* values, const std::vector<bool>* outside = nullptr)
{
    for (int hand = 0; hand < kComboCount; ++hand) {
        const bool marked = outside && !(*outside)[size_t(hand)];
        out.putF32(marked ? values[hand] + kOutsideRangeMark : values[hand]);
    }
}

void PutRecord(ByteWriter& out, const NodeInfo& entry)
{
    out.putI32(entry.recordType);
    out.putI32(entry.id);
    out.putI64(entry.boardMask);
    out.putU8(entry.hasStrategy);
    out.putU8(entry.hasEV);
    out.putU8(entry.hasOpponentEV);
    out.putU8(entry.spareFlag);
    out.putU8(entry.hasNashBlock);
    out.putU8(entry.hasNashValue);
    out.putU8(entry.locked);
    if (entry.hasNashBlock == 1) {
        out.putF32(entry.nodeValues[0]);
        out.putF32(entry.nodeValues[1]);
        out.putF32(entry.nashDistances[0]);
        out.putF32(entry.nashDistances[1]);
    }
    if (entry.hasStrategy == 1) {
        const bool marks = entry.locked == 1 && entry.handMask.size() == size_t(kComboCount);
        PutHands(out, entry.baseStrategy, marks ? &entry.handMask : nullptr);
    }
    if (entry.hasEV == 1 || entry.hasOpponentEV == 1)
        PutHands(out, entry.baseEV);
    if (entry.hasOpponentEV == 1)
        PutHands(out, entry.opponentEV);
}

bool ParseRecord(ByteReader& in, PreflopRecord& record)
{
    in.getI32(record.type);
    if (record.type == kSkippedRecordType)
        return in.skip(kSkippedRecordSize - 4);
    in.getI32(record.id);
    in.getI64(record.boardMask);
    in.getU8(record.hasStrategy);
    in.getU8(record.hasEV);
    in.getU8(record.hasOpponentEV);
    in.getU8(record.spareFlag);
    in.getU8(record.hasNashBlock);
    in.getU8(record.hasNashValue);
    in.getU8(record.locked);
    if (record.hasNashBlock == 1) {
        for (float& value : record.nodeValues)
            in.getF32(value);
        for (float& value : record.nashDistances)
            in.getF32(value);
    }
    if (record.hasStrategy == 1)
        in.getView(record.strategy, kHandArrayBytes);
    if (record.hasEV == 1 || record.hasOpponentEV == 1)
        in.getView(record.EV, kHandArrayBytes);
    if (record.hasOpponentEV == 1)
        in.getView(record.opponentEV, kHandArrayBytes);
    return in.ok();
}

void ReadHands(const char* bytes, float* values)
{
    ByteReader in(bytes, kHandArrayBytes);
    for (int hand = 0; hand < kComboCount; ++hand)
        in.getF32(values[hand]);
}

NodeInfo EntryOf(const PreflopRecord& record)
{
    constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
    NodeInfo entry;
    std::fill(std::begin(entry.baseStrategy), std::end(entry.baseStrategy), kNotANumber);
    std::fill(std::begin(entry.baseEV), std::end(entry.baseEV), kNotANumber);
    std::fill(std::begin(entry.opponentEV), std::end(entry.opponentEV), kNotANumber);
    entry.recordType = record.type;
    entry.id = record.id;
    entry.hasStrategy = record.hasStrategy;
    entry.hasEV = record.hasEV;
    entry.hasOpponentEV = record.hasOpponentEV;
    entry.spareFlag = record.spareFlag;
    entry.hasNashBlock = record.hasNashBlock;
    entry.hasNashValue = record.hasNashValue;
    entry.locked = record.locked;
    std::copy(std::begin(record.nodeValues), std::end(record.nodeValues), entry.nodeValues);
    std::copy(std::begin(record.nashDistances), std::end(record.nashDistances), entry.nashDistances);
    if (record.strategy) {
        ReadHands(record.strategy, entry.strategy);
        if (record.locked == 1) {
            entry.handMask.assign(size_t(kComboCount), true);
            for (int hand = 0; hand < kComboCount; ++hand) {
                if (entry.strategy[hand] > kOutsideRangeThreshold) {
                    entry.strategy[hand] -= kOutsideRangeMark;
                    entry.handMask[size_t(hand)] = false;
                }
            }
        }
        std::copy(std::begin(entry.strategy), std::end(entry.strategy), entry.baseStrategy);
    }
    if (record.EV) {
        ReadHands(record.EV, entry.EV);
        std::copy(std::begin(entry.EV), std::end(entry.EV), entry.baseEV);
    }
    if (record.opponentEV)
        ReadHands(record.opponentEV, entry.opponentEV);
    // The record's own mask is not used: a preflop result belongs to no board.
    entry.boardMask = 0;
    return entry;
}

// Calls visit for each record; false when the records do not fill the block exactly.
template <typename Visit>
bool ForEachRecord(const char* buff, qsizetype len, Visit&& visit)
{
    ByteReader in(buff, len);
    qint32 count = -1;
    if (!in.getI32(count) || count < 0 || count > in.remaining() / kSmallestNodeRecordSize)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        PreflopRecord record;
        if (!ParseRecord(in, record))
            return false;
        visit(record);
    }
    return in.atEnd();
}

bool ReadTypedBlock(const std::map<qint32, GameNode*>& nodeById, const char* buff, qsizetype len)
{
    if (!ForEachRecord(buff, len, [](const PreflopRecord&) {}))
        return false;
    ForEachRecord(buff, len, [&nodeById](const PreflopRecord& record) {
        if (record.type == kSkippedRecordType)
            return;
        const auto node = nodeById.find(record.id);
        if (node != nodeById.end())
            node->second->strategies[0] = EntryOf(record);
    });
    return true;
}

} // namespace

void AppendPreflopStrategies(const std::vector<NodeInfo>& collected, QByteArray& block)
{
    ByteWriter out(block);
    out.putI32(kTypedBlockTag);
    out.putI32(qint32(collected.size()));
    for (const NodeInfo& entry : collected)
        PutRecord(out, entry);
}

bool ReadPreflopStrategies(const std::map<qint32, GameNode*>& nodeById, const char* buff, qsizetype len)
{
    ByteReader in(buff, len);
    qint32 first = 0;
    if (!in.getI32(first))
        return false;
    if (first == kTypedBlockTag)
        return ReadTypedBlock(nodeById, buff + in.pos(), in.remaining());
    // The old form is the main window's fixed records; with no start pot nothing is shifted.
    SituationContext fixed;
    fixed.nodeIdMap = nodeById;
    return first > 0 && ReadStrategiesFromBuffer(fixed, buff, len, nullptr);
}
