#include "model/tree/TreeWalks.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// Places in a tree buffer's header and in a node record's head that the blanking touches.
constexpr int kRecordTypeOffset = 8;
constexpr int kRecordReservedOffset = 32;
constexpr int kRecordReservedSize = 12;
constexpr int kRecordNameOffset = 76;
constexpr int kRecordLockedCountOffset = 108;

// The two-player generator marks its fold terminals with numBets -1 and stores in them
// payoffs relative to the start pot: the winner's first, the folder's second.
bool IsPayoffFoldTerminal(const GameNode* n)
{
    return n->type == kFoldTerminal && n->numBets == -1 && n->street != kPreflop
           && (n->curPlayer == 0 || n->curPlayer == 1);
}

// The folder's payoff gives back his commitment; the winner's is written again from it as the
// generator writes it, so that generating with a rake and re-applying the same rake agree.
void ReapplyRake(const TreeContext& context, GameNode* n, float Rake, float Cap)
{
    const int winner = n->curPlayer;
    const int folder = (winner + 1) % 2;
    const double half = double(context.startPot) * 0.5;
    const double committed = -double(n->Bets[folder]) - half;
    const float rakeBase = (2.0f * float(committed) + context.startPot) * Rake;
    const double rake = std::min(double(Cap), double(rakeBase) * 0.01);
    n->Bets[winner] = float(committed - rake + half);
}

// Walks node records in place, zeroing the board-dependent fields; every count is checked
// against what is left before it is followed.
class RecordBlanker {
public:
    RecordBlanker(char* data, int size) : data_(data), in_(data, size) {}

    bool BlankRecord(bool streetRoot, int depth)
    {
        const qsizetype start = in_.pos();
        if (depth >= kMaxNodeRecordDepth || !in_.has(kNodeRecordHeadSize))
            return false;
        qint32 type = 0;
        qint32 lockedCount = -1;
        in_.seek(start + kRecordTypeOffset);
        in_.getI32(type);
        in_.seek(start + kRecordLockedCountOffset);
        in_.getI32(lockedCount);
        Zero(start + kRecordReservedOffset, kRecordReservedSize);
        if (streetRoot)
            Zero(start + kRecordNameOffset, kNodeNameSize);

        if (lockedCount < 0 || qint64(lockedCount) * kLockedStrategySize > in_.remaining())
            return false;
        for (qint32 i = 0; i < lockedCount; ++i) {
            Zero(in_.pos(), int(sizeof(BoardMask)));  // the key: its board
            in_.skip(kLockedStrategySize);
        }

        qint32 childCount = -1;
        if (!in_.getI32(childCount) || childCount < 0
            || qint64(childCount) * kMinNodeRecordSize > in_.remaining())
            return false;
        for (qint32 i = 0; i < childCount; ++i)
            if (!BlankRecord(type == kEndOfStreet, depth + 1))
                return false;
        return true;
    }

    qsizetype walked() const { return in_.pos(); }

private:
    // Only called for ranges the reader has seen to lie within the data.
    void Zero(qsizetype offset, int count) { std::memset(data_ + offset, 0, size_t(count)); }

    char* data_;
    ByteReader in_;
};

// Zeroes 32 bytes from every place that spells a street's name: the names of street roots
// carry the board's cards.
void BlankStreetNames(QByteArray& buff)
{
    char* data = buff.data();
    const int len = buff.size();
    for (int i = 0; i <= len - 6; ++i) {
        const char* at = data + i;
        if (std::memcmp(at, "Flop", 4) == 0 || std::memcmp(at, "Turn", 4) == 0 || std::memcmp(at, "River", 5) == 0)
            std::memset(data + i, 0, size_t(std::min(kNodeNameSize, len - i)));
    }
}

void BlankHeader(QByteArray& buff)
{
    char* data = buff.data();
    const int len = buff.size();
    const qint32 noCard = kNoCard;
    for (int i = 0; i < kBoardCardCount; ++i) {
        const int offset = kTreeBufferBoardCardsOffset + 4 * i;
        if (offset + 4 <= len)
            std::memcpy(data + offset, &noCard, sizeof(noCard));
    }
    const int end = std::min(len, kTreeBufferStacksOffset + kTreeBufferSituationBlockSize);
    if (end > kTreeBufferStacksOffset)
        std::memset(data + kTreeBufferStacksOffset, 0, size_t(end - kTreeBufferStacksOffset));
}

// Hands of one class: a pair, or two ranks suited, or two ranks offsuit.
int HandClass(int hand)
{
    const int first = ComboCards[hand][0];
    const int second = ComboCards[hand][1];
    const int high = std::max(CardRank(first), CardRank(second));
    const int low = std::min(CardRank(first), CardRank(second));
    const bool suited = high != low && CardSuit(first) == CardSuit(second);
    return suited ? high * kRankCount + low : low * kRankCount + high;
}

bool HasOneWeightPerClass(const float* range)
{
    std::optional<float> classWeight[kRankCount * kRankCount];
    for (int hand = 0; hand < kComboCount; ++hand) {
        std::optional<float>& weight = classWeight[HandClass(hand)];
        if (!weight)
            weight = range[hand];
        else if (*weight != range[hand])
            return false;
    }
    return true;
}

} // namespace

void StrategiesCurrentStreet(GameNode* nGameNode, std::vector<std::pair<NodeInfo, GameNode*>>& vStrategies)
{
    for (const auto& entry : nGameNode->strategies)
        vStrategies.emplace_back(entry.second, nGameNode);
    for (GameNode* child : nGameNode->children)
        if (child->street == nGameNode->street)
            StrategiesCurrentStreet(child, vStrategies);
}

void ChangeRakeTree(const TreeContext& context, GameNode* nGameNode, float Rake, float Cap)
{
    if (!nGameNode)
        return;
    if (IsPayoffFoldTerminal(nGameNode))
        ReapplyRake(context, nGameNode, Rake, Cap);
    for (GameNode* child : nGameNode->children)
        ChangeRakeTree(context, child, Rake, Cap);
}

void DeleteTree(GameNode* nGameNode)
{
    delete nGameNode;   // its destructor frees the children, its maps and its owned arrays
}

void StandartizationBuffer(QByteArray& buff)
{
    BlankHeader(buff);
    if (buff.size() > kTreeBufferHeaderSize)
        StandartizationBufferBets(buff.data() + kTreeBufferHeaderSize, buff.size() - kTreeBufferHeaderSize);
    BlankStreetNames(buff);
}

int StandartizationBufferBets(char* buff, int len)
{
    RecordBlanker blanker(buff, len);
    return blanker.BlankRecord(true, 0) ? int(blanker.walked()) : -1;
}

bool CheckInputRanges(const QByteArray& buff)
{
    ByteReader in(buff);
    if (!in.seek(kTreeBufferRangesOffset))
        return false;
    float range[kComboCount];
    for (int player = 0; player < kPlayerCount; ++player) {
        for (float& weight : range)
            in.getF32(weight);
        if (!in.ok() || !HasOneWeightPerClass(range))
            return false;
    }
    return true;
}

bool EndsStreet(const GameNode* nGameNode)
{
    return nGameNode->children.size() == 1 && nGameNode->children.front()->street != nGameNode->street;
}

bool InSubtree(const GameNode* node, const GameNode* root)
{
    for (; node; node = node->parent)
        if (node == root)
            return true;
    return false;
}

namespace {

constexpr int kAnyStreet = -2;

void ClearResults(GameNode* n, int fromStreet, int restoreStreet)
{
    if (n->street >= fromStreet) {
        for (auto entry = n->strategies.begin(); entry != n->strategies.end();)
            entry = entry->second.locked ? std::next(entry) : n->strategies.erase(entry);
    }
    // The flop's restore data and downloads are where its own calculation started from.
    const bool afterFlop = n->street != kFlop;
    if (afterFlop && n->restoreFlag == 1 && (restoreStreet == kAnyStreet || n->street == restoreStreet)) {
        n->restoreFlag = 0;
        n->restores.clear();
    }
    if (afterFlop)
        n->downloadFlag = 0;
    for (GameNode* child : n->children)
        ClearResults(child, fromStreet, restoreStreet);
}

} // namespace

void ClearStrategy(GameNode* nGameNode)
{
    ClearResults(nGameNode, kPreflop - 1, kAnyStreet);
}

void ClearStrategy(GameNode* nGameNode, int cstreet)
{
    ClearResults(nGameNode, cstreet, cstreet);
}

void UpdateMapTree(std::map<qint32, GameNode*>& nodeIdMap, GameNode* nGameNode)
{
    nodeIdMap.emplace(qint32(nodeIdMap.size()), nGameNode);
    for (GameNode* child : nGameNode->children)
        UpdateMapTree(nodeIdMap, child);
}
