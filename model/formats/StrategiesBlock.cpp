#include "model/formats/StrategiesBlock.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/tree/GameNode.h"
#include "model/tree/StrategyLookup.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <numeric>

namespace {

constexpr qint32 kNashLevelId = -1;
constexpr qint32 kOpponentEVId = -2;
constexpr qsizetype kFixedRecordBytes = 10644;
constexpr qsizetype kFlagPaddingBytes = 3;
constexpr int kFixedNashDistanceCount = 2;

// Moves hands and boards from suit s to suitmap[s]; without a map, leaves them in place.
class SuitRelabel {
public:
    // False when `suitmap` is given but is no permutation of the four suits.
    bool set(const int* suitmap)
    {
        std::iota(perm_.begin(), perm_.end(), 0);
        if (!suitmap)
            return true;
        bool taken[kSuitCount] = {};
        for (int suit = 0; suit < kSuitCount; ++suit) {
            const int target = suitmap[suit];
            if (target < 0 || target >= kSuitCount || taken[target])
                return false;
            taken[target] = true;
            suitmap_[suit] = target;
        }
        for (int hand = 0; hand < kComboCount; ++hand)
            perm_[size_t(hand)] = ComboIndexOfCards[card(ComboCards[hand][0])][card(ComboCards[hand][1])];
        relabels_ = true;
        return true;
    }

    // Bits above the cards (the players' EV keys) name no card and keep their place.
    BoardMask board(BoardMask mask) const
    {
        constexpr BoardMask kCards = CardBit(kCardCount) - 1;
        return relabels_ ? PermuteSuits(mask & kCards, suitmap_) | (mask & ~kCards) : mask;
    }

    // One per-hand array from the bytes of a parsed record, each hand's value stored at
    // the relabelled hand.
    void readHands(const char* bytes, float* out) const
    {
        ByteReader reader(bytes, kHandArrayBytes);
        for (int hand = 0; hand < kComboCount; ++hand) {
            float value = 0.0f;
            reader.getF32(value);
            out[perm_[size_t(hand)]] = value;
        }
    }

private:
    int card(int stored) const { return MakeCard(CardRank(stored), suitmap_[CardSuit(stored)]); }

    std::array<int, kComboCount> perm_;
    int suitmap_[kSuitCount] = {0, 1, 2, 3};
    bool relabels_ = false;
};

void AddShift(float* values, double shift)
{
    if (shift == 0.0)
        return;
    for (int hand = 0; hand < kComboCount; ++hand)
        values[hand] = float(double(values[hand]) + shift);
}

void FillNotANumber(float* values)
{
    std::fill(values, values + kComboCount, std::numeric_limits<float>::quiet_NaN());
}

GameNode* NodeOfId(const SituationContext& context, qint32 id)
{
    const auto found = context.nodeIdMap.find(id);
    return found == context.nodeIdMap.end() ? nullptr : found->second;
}

// The node's entry for `mask` (the first key that is a subset of it) reset to a default
// record, or a new default entry under `mask` when there is none.
NodeInfo& FreshEntry(GameNode* node, BoardMask mask)
{
    const auto entry = FindStrategy(node, mask);
    if (entry == node->strategies.end())
        return node->strategies.try_emplace(mask).first->second;
    entry->second = NodeInfo();
    return entry->second;
}

void SetNashLevel(SituationContext& context, qint32 level, qint32 cardCount, float value)
{
    const auto column = std::find(std::begin(kNashLevels), std::end(kNashLevels), level);
    if (column == std::end(kNashLevels) || cardCount < kFlopCardCount || cardCount >= kFlopCardCount + kStreetCount)
        return;
    context.nashTable[cardCount - kFlopCardCount][column - std::begin(kNashLevels)] = value;
}

// ---- Fixed-record form ----

struct FixedRecord {
    qint32 id = 0;
    quint8 hasStrategy = 0;
    const char* strategy = nullptr;     // the record's bytes, read when filed
    quint8 hasEV = 0;
    const char* EV = nullptr;
    quint8 hasNashBlock = 0;
    float nodeValues[3] = {};           // id -1: level and card count; id -2: node id (as words)
    float nashDistances[kFixedNashDistanceCount] = {};
};

bool ParseFixedRecord(ByteReader& in, FixedRecord& record)
{
    in.getI32(record.id);
    in.getU8(record.hasStrategy);
    in.skip(kFlagPaddingBytes);
    in.getView(record.strategy, kHandArrayBytes);
    in.getU8(record.hasEV);
    in.skip(kFlagPaddingBytes);
    in.getView(record.EV, kHandArrayBytes);
    in.getU8(record.hasNashBlock);
    in.skip(kFlagPaddingBytes);
    for (float& value : record.nodeValues)
        in.getF32(value);
    for (float& value : record.nashDistances)
        in.getF32(value);
    return in.ok();
}

void FileFixedRecord(GameNode* node, const FixedRecord& record, const SuitRelabel& relabel, double shift)
{
    NodeInfo& entry = FreshEntry(node, node->boardMask);
    entry.id = record.id;
    entry.hasStrategy = record.hasStrategy;
    relabel.readHands(record.strategy, entry.strategy);
    entry.hasEV = record.hasEV;
    relabel.readHands(record.EV, entry.EV);
    entry.hasNashBlock = record.hasNashBlock;
    std::copy(std::begin(record.nodeValues), std::end(record.nodeValues), entry.nodeValues);
    std::copy(std::begin(record.nashDistances), std::end(record.nashDistances), entry.nashDistances);
    // The record carries no board: it belongs to the node's own, whether it replaces an
    // entry or adds one, so the entry is saved again under that board.
    entry.boardMask = node->boardMask;
    // The root's record (id 0) is filed as sent.
    if (record.id > 0) {
        AddShift(entry.EV, shift);
        std::copy(std::begin(entry.EV), std::end(entry.EV), entry.baseEV);
        std::copy(std::begin(entry.strategy), std::end(entry.strategy), entry.baseStrategy);
        FillNotANumber(entry.opponentEV);
    }
}

void FileOpponentEV(GameNode* node, const FixedRecord& record, const SuitRelabel& relabel, double shift)
{
    const auto entry = FindStrategy(node, node->boardMask);
    if (entry == node->strategies.end())
        return;
    relabel.readHands(record.EV, entry->second.opponentEV);
    AddShift(entry->second.opponentEV, shift);
}

// Calls visit for each of the `count` records that `in` holds; false when they do not fill
// it exactly, in which case visit may have seen some of them.
template <typename Visit>
bool ForEachFixedRecord(ByteReader in, qint32 count, Visit&& visit)
{
    if (count < 0 || count > in.remaining() / kFixedRecordBytes)
        return false;
    FixedRecord record;
    for (qint32 i = 0; i < count; ++i) {
        if (!ParseFixedRecord(in, record))
            return false;
        visit(record);
    }
    return in.atEnd();
}

bool ReadFixedRecords(SituationContext& context, const ByteReader& records, qint32 count,
                      const SuitRelabel& relabel)
{
    // A first pass checks the whole block, so that a damaged one files nothing.
    if (!ForEachFixedRecord(records, count, [](const FixedRecord&) {}))
        return false;
    const double shift = StartPotShift(context);
    ForEachFixedRecord(records, count, [&](const FixedRecord& record) {
        if (record.id == kNashLevelId || record.id == kOpponentEVId)
            return;
        if (GameNode* node = NodeOfId(context, record.id))
            FileFixedRecord(node, record, relabel, shift);
    });
    // Nash levels and opponent EVs go last, so that an opponent EV finds the entry that a
    // later record of the block created.
    ForEachFixedRecord(records, count, [&](const FixedRecord& record) {
        if (record.id == kNashLevelId) {
            SetNashLevel(context, WordOfFloat(record.nodeValues[0]), WordOfFloat(record.nodeValues[1]),
                         (record.nashDistances[0] + record.nashDistances[1]) * 0.5f);
        } else if (record.id == kOpponentEVId) {
            if (GameNode* node = NodeOfId(context, WordOfFloat(record.nodeValues[0])))
                FileOpponentEV(node, record, relabel, shift);
        }
    });
    return true;
}

// ---- Typed-record form ----

void ParseStrategyRecord(ByteReader& in, TypedRecord& record, const TypedRecordForm& form)
{
    in.getU8(record.hasStrategy);
    in.getU8(record.hasEV);
    in.getU8(record.hasOpponentEV);
    in.getU8(record.spareFlag);
    in.getU8(record.hasNashBlock);
    in.getU8(record.hasNashValue);
    in.getU8(record.locked);
    if (record.hasNashBlock == 1) {
        for (int i = 0; i < form.nashValues; ++i)
            in.getF32(record.nodeValues[i]);
        for (int i = 0; i < form.nashValues; ++i)
            in.getF32(record.nashDistances[i]);
        for (int i = form.nashValues; i < kPlayerCount; ++i)
            record.nodeValues[i] = record.nashDistances[i] = std::numeric_limits<float>::quiet_NaN();
    }
    if (record.hasStrategy == 1)
        in.getView(record.strategy, kHandArrayBytes);
    if (record.hasEV == 1 || record.hasOpponentEV == 1) {
        in.getView(record.EV, kHandArrayBytes);
        if (form.handWeights)
            in.getView(record.handWeights, kHandArrayBytes);
    }
    if (record.hasOpponentEV == 1)
        in.getView(record.opponentEV, kHandArrayBytes);
}

// Hands outside a locked strategy's range carry the 2.0 mark; take it off and keep the
// range as the entry's hand mask.
void UnmarkLockedStrategy(NodeInfo& entry)
{
    entry.handMask.assign(kComboCount, true);
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (entry.strategy[hand] > kOutsideRangeThreshold) {
            entry.strategy[hand] -= kOutsideRangeMark;
            entry.handMask[size_t(hand)] = false;
        }
    }
}

// Fills a fresh entry from a node's record with its hands relabelled and its opponent EV
// shifted; the board mask is the caller's.
void FillStrategyEntry(NodeInfo& entry, const TypedRecord& record, const SuitRelabel& relabel, double shift)
{
    FillNotANumber(entry.baseEV);
    FillNotANumber(entry.baseStrategy);
    FillNotANumber(entry.opponentEV);
    entry.id = record.id;
    entry.hasStrategy = record.hasStrategy;
    entry.hasEV = record.hasEV;
    entry.hasOpponentEV = record.hasOpponentEV;
    entry.spareFlag = record.spareFlag;
    entry.hasNashBlock = record.hasNashBlock;
    entry.hasNashValue = record.hasNashValue;
    entry.locked = record.locked;
    if (record.hasNashBlock == 1) {
        std::copy(std::begin(record.nodeValues), std::end(record.nodeValues), entry.nodeValues);
        std::copy(std::begin(record.nashDistances), std::end(record.nashDistances), entry.nashDistances);
    }
    if (record.strategy) {
        relabel.readHands(record.strategy, entry.strategy);
        if (record.locked == 1)
            UnmarkLockedStrategy(entry);
        std::copy(std::begin(entry.strategy), std::end(entry.strategy), entry.baseStrategy);
    }
    // The main EV is filed as received; only the opponents' EV is relative to the start pot.
    if (record.EV) {
        relabel.readHands(record.EV, entry.EV);
        std::copy(std::begin(entry.EV), std::end(entry.EV), entry.baseEV);
    }
    if (record.handWeights)
        relabel.readHands(record.handWeights, entry.handWeights);
    if (record.opponentEV) {
        relabel.readHands(record.opponentEV, entry.opponentEV);
        AddShift(entry.opponentEV, shift);
    }
}

void FileStrategyRecord(GameNode* node, const TypedRecord& record, const SuitRelabel& relabel, double shift)
{
    const BoardMask mask = relabel.board(record.boardMask);
    NodeInfo& entry = FreshEntry(node, mask);
    FillStrategyEntry(entry, record, relabel, shift);
    entry.boardMask = mask;
}

void FileRestoreRow(GameNode* node, const TypedRecord& record, const SuitRelabel& relabel)
{
    const BoardMask mask = relabel.board(record.boardMask);
    auto rows = FindRestore(node, mask);
    if (rows == node->restores.end())
        rows = node->restores.try_emplace(mask).first;
    RestoreInfo& row = rows->second.emplace_back();
    row.firstValue = record.words[0];
    row.secondValue = record.words[1];
    relabel.readHands(record.row, row.row);
}

void FileTypedRecord(SituationContext& context, const TypedRecord& record, const SuitRelabel& relabel,
                     double shift)
{
    if (record.type == kNashLevelRecord) {
        SetNashLevel(context, record.words[0], record.words[1], (record.nashHalves[0] + record.nashHalves[1]) * 0.5f);
        return;
    }
    GameNode* node = NodeOfId(context, record.id);
    if (!node)
        return;
    switch (record.type) {
    case kRestoreRowRecord:
        FileRestoreRow(node, record, relabel);
        break;
    case kRestoreFlagRecord:
        node->restoreFlag = 1;
        node->restoreValues[0] = record.words[0];
        node->restoreValues[1] = record.words[1];
        break;
    case kDownloadReferenceRecord:
        node->downloadFlag = 1;
        node->downloadSituationId = record.words[0];
        node->downloadNodeId = record.words[1];
        break;
    default:
        FileStrategyRecord(node, record, relabel, shift);
        break;
    }
}

} // namespace

double StartPotShift(const SituationContext& context)
{
    const qint32 mode = context.icmConfig.mode;
    return mode == ICMConfig::NoIcm || mode == ICMConfig::Rake ? double(context.startPot) * 0.5 : 0.0;
}

float PlayerNodeValue(const SituationContext& context, const float (&icmSeatEquity)[2], int player,
                      float nodeValue)
{
    if (context.icmConfig.mode != ICMConfig::Icm)
        return float(double(nodeValue) + StartPotShift(context));
    if (player < 0 || player >= 2)
        return std::numeric_limits<float>::quiet_NaN();
    return nodeValue - icmSeatEquity[player];
}

bool ReadStrategiesFromBuffer(SituationContext& context, const char* buff, qsizetype len, const int* suitmaps)
{
    ByteReader in(buff, len);
    qint32 count = 0;
    if (!in.getI32(count))
        return false;
    if (count == kTypedBlockTag)
        return ReadNewStrategiesFromBuffer(context, buff + in.pos(), in.remaining(), suitmaps);
    SuitRelabel relabel;
    return relabel.set(suitmaps) && ReadFixedRecords(context, in, count, relabel);
}

bool ReadNewStrategiesFromBuffer(SituationContext& context, const char* buff, qsizetype len, const int* suitmaps)
{
    // A first pass checks the whole block, so that a damaged one files nothing.
    SuitRelabel relabel;
    if (!relabel.set(suitmaps) || !ForEachTypedRecord(buff, len, kMainRecordForm, [](const TypedRecord&) {}))
        return false;
    const double shift = StartPotShift(context);
    ForEachTypedRecord(buff, len, kMainRecordForm,
                       [&](const TypedRecord& record) { FileTypedRecord(context, record, relabel, shift); });
    return true;
}

bool ParseTypedRecord(ByteReader& in, TypedRecord& record, const TypedRecordForm& form)
{
    in.getI32(record.type);
    if (record.type == kNashLevelRecord) {
        in.getI32(record.words[0]);
        in.getI32(record.words[1]);
        in.getF32(record.nashHalves[0]);
        in.getF32(record.nashHalves[1]);
        return in.ok();
    }
    in.getI32(record.id);
    in.getI64(record.boardMask);
    switch (form.restoreRecords ? record.type : kStrategyRecord) {
    case kRestoreRowRecord:
        in.getI32(record.words[0]);
        in.getI32(record.words[1]);
        in.getView(record.row, kHandArrayBytes);
        break;
    case kRestoreFlagRecord:
    case kDownloadReferenceRecord:
        in.getI32(record.words[0]);
        in.getI32(record.words[1]);
        break;
    default:   // any other type is a node's record
        ParseStrategyRecord(in, record, form);
        break;
    }
    return in.ok();
}

NodeInfo StrategyEntryOf(const TypedRecord& record)
{
    SuitRelabel asStored;
    asStored.set(nullptr);
    NodeInfo entry;
    FillStrategyEntry(entry, record, asStored, 0.0);
    entry.boardMask = record.boardMask;
    return entry;
}
