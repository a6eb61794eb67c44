#include "engine/program/ResultBlock.h"

#include "model/cards/HandTables.h"
#include "model/formats/Zlib.h"

#include <cmath>

namespace {

// The key of a player's record for the EV aggregation: no card, only the player's bit.
constexpr int kPlayerKeyBit = 60;

} // namespace

ResultBlock::ResultBlock(const TreeBufferSituation& situation, const SolverResult& result)
    : situation_(situation), result_(result), shift_(float(situation.StartPotShift()))
{
}

void ResultBlock::Build(const std::array<double, kNashLevelCount>& levelDistances)
{
    for (int level = 0; level < kNashLevelCount; ++level) {
        const float distance = float(levelDistances[size_t(level)]);
        if (!std::isnan(distance))
            writer_.addNashLevel(kNashLevels[level], situation_.CardCount(), distance, distance);
    }
    for (const SolverEntry& entry : result_.entries) {
        if (entry.actor >= 0)
            AddActionRecord(entry);
        else
            AddStreetRootRecord(entry);
        if (entry.node == situation_.Root())
            AddPlayerRecords(entry);
    }
}

void ResultBlock::AddRestore(const std::vector<RestoreInfo>& rows, qint32 firstValue, qint32 secondValue)
{
    // The street's first node is the first of the buffer, and the first entry of the result.
    constexpr qint32 kRootId = 0;
    const BoardMask board = result_.entries.front().board;
    for (const RestoreInfo& row : rows)
        writer_.addRestoreRow(kRootId, board, row);
    writer_.addRestoreFlag(kRootId, board, firstValue, secondValue);
}

bool ResultBlock::Compress(QByteArray& compressed) const
{
    QByteArray block;
    writer_.appendTo(block);
    return CompressBlock(block, compressed);
}

void ResultBlock::AddActionRecord(const SolverEntry& entry)
{
    NodeInfo& record = StartRecord(entry);
    record.hasStrategy = 1;
    result_.StrategyByCombo(entry, record.strategy);
    FillOwnSide(entry, entry.actor);
    FillValues(entry);
    FillOpponentEv(entry, OpponentOf(entry.actor, entry.node));
    if (const NodeInfo* lock = situation_.LockedEntry(entry.node, entry.board)) {
        record.locked = 1;
        record.handMask = lock->handMask;
    }
    writer_.addStrategy(record);
}

// No action leads into a street's first node: its EV arrays are those of the player who
// acts last, and the flag that would show them as the node's own EVs stays clear.
void ResultBlock::AddStreetRootRecord(const SolverEntry& entry)
{
    NodeInfo& record = StartRecord(entry);
    const int last = LastToAct(entry.node);
    FillOwnSide(entry, last);
    record.hasEV = 0;
    FillValues(entry);
    FillOpponentEv(entry, OpponentOf(last, entry.node));
    writer_.addStrategy(record);
}

void ResultBlock::AddPlayerRecords(const SolverEntry& root)
{
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!situation_.InHand(p))
            continue;
        NodeInfo& record = StartRecord(root);
        record.boardMask = BoardMask(1) << (kPlayerKeyBit + p);
        FillOwnSide(root, p);
        writer_.addStrategy(record);
    }
}

NodeInfo& ResultBlock::StartRecord(const SolverEntry& entry)
{
    *record_ = NodeInfo();
    record_->id = situation_.IdOf(entry.node);
    record_->boardMask = entry.board;
    return *record_;
}

void ResultBlock::FillOwnSide(const SolverEntry& entry, int player)
{
    record_->hasEV = 1;
    result_.EvByCombo(entry, player, record_->EV);
    result_.OpponentReachByCombo(entry, player, record_->handWeights);
}

// The root's distances are the ones its measured epsilon came from.
void ResultBlock::FillValues(const SolverEntry& entry)
{
    const bool root = entry.node == situation_.Root();
    record_->hasNashBlock = 1;
    record_->hasNashValue = 1;
    for (int p = 0; p < kPlayerCount; ++p) {
        record_->nodeValues[p] = entry.nodeValues[p] - shift_;
        record_->nashDistances[p] = root ? float(result_.nashDistances[size_t(p)]) : entry.nashDistances[p];
    }
}

void ResultBlock::FillOpponentEv(const SolverEntry& entry, int opponent)
{
    if (opponent < 0)
        return;
    record_->hasOpponentEV = 1;
    result_.EvByCombo(entry, opponent, record_->opponentEV);
    for (int combo = 0; combo < kComboCount; ++combo)
        if (!(ComboMasks[combo] & entry.board))
            record_->opponentEV[combo] -= shift_;
}

// The next player after `player` still in the hand at the node, or the next one in the
// hand at the root when everybody else has folded there.
int ResultBlock::OpponentOf(int player, const GameNode* node) const
{
    for (int k = 1; k < kPlayerCount; ++k) {
        const int other = (player + k) % kPlayerCount;
        if (situation_.InHand(other) && node->folded[other] == 0)
            return other;
    }
    for (int k = 1; k < kPlayerCount; ++k) {
        const int other = (player + k) % kPlayerCount;
        if (situation_.InHand(other))
            return other;
    }
    return -1;
}

// The player in the hand who acts last before the node's player to act.
int ResultBlock::LastToAct(const GameNode* node) const
{
    const int toAct = ((node->curPlayer % kPlayerCount) + kPlayerCount) % kPlayerCount;
    for (int k = 1; k < kPlayerCount; ++k) {
        const int other = (toAct + kPlayerCount - k) % kPlayerCount;
        if (situation_.InHand(other) && node->folded[other] == 0)
            return other;
    }
    return toAct;
}
