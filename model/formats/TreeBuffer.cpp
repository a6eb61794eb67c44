/*
 * Converts a game tree to and from the tree buffer that engines and servers read: a header
 * (version, board, stacks, start pot, credentials, pay block, card weights, ranges), the root's
 * node record with its children nested inside it, then optional bet-sizing records, with a
 * path-flops table as a separate part. Writing numbers nodes in pre-order and rebuilds
 * context_.nodeIdMap, so that strategy blocks for this buffer can be resolved to nodes; when
 * collectStrategies is set it also gathers every node's results under those ids. Reading builds
 * everything into locals and hands it to context_ only after the whole part parses, so damaged
 * input returns null or false and leaves the context as it was.
 */
#include "model/formats/TreeBuffer.h"

#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlock.h"
#include "model/tree/StrategyLookup.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Mode (4), ICM pot (4), two seats (8), ten stacks (40) and ten prizes (40) fill exactly 96 bytes;
// the other modes pad to the same size.
constexpr int kPayBlockSize = 96;
constexpr int kIcmEntryCount = 10;
// The mask of the path-flops entry that names the restore file.
constexpr BoardMask kRestoreFileMask = -1;

// True when `count` records of `recordSize` bytes can still follow.
bool Fits(const ByteReader& in, qint32 count, int recordSize)
{
    // Multiplying in 64 bits keeps a huge count from wrapping; a failed reader or a negative count
    // never fits. Example: 3 records of 100 bytes fit only when 300 or more bytes remain.
    return in.ok() && count >= 0 && qint64(count) * recordSize <= qint64(in.remaining());
}

NodeInfo RestoreRecord(StrategyRecordType type, qint32 id, BoardMask mask, qint32 firstValue, qint32 secondValue)
{
    NodeInfo record;
    record.recordType = type;
    record.id = id;
    record.boardMask = mask;
    // The integers ride in float slots, the layout addCollected expects for restore rows and
    // flags.
    record.nashDistances[0] = FloatOfWord(firstValue);
    record.nashDistances[1] = FloatOfWord(secondValue);
    return record;
}

void WritePadded(ByteWriter& out, const std::vector<float>& values)
{
    // Entries past the tenth are dropped; shorter lists are padded with zeros, which ReadPayBlock
    // discards again as non-positive.
    for (int i = 0; i < kIcmEntryCount; ++i)
        out.putF32(i < int(values.size()) ? values[size_t(i)] : 0.0f);
}

// Mode, then what the mode needs: the ICM pot, seats, stacks and prizes, or the rake.
void WritePayBlock(ByteWriter& out, const ICMConfig& config)
{
    out.putI32(config.mode);
    switch (config.mode) {
    case ICMConfig::Icm:
        out.putF32(config.pot);
        out.putI32(config.seatPlayer1);
        out.putI32(config.seatPlayer2);
        WritePadded(out, config.stacks);
        WritePadded(out, config.prizes);
        break;
    case ICMConfig::Rake:
        out.putF32(config.rakePercent);
        out.putF32(config.rakeCap);
        // Mode, percent and cap take 12 bytes; zeros bring the block to its fixed 96.
        out.putZeros(kPayBlockSize - 12);
        break;
    default:
        // Mode only: the rest of the block is zeros.
        out.putZeros(kPayBlockSize - 4);
        break;
    }
}

std::vector<float> PositiveEntries(const float (&values)[kIcmEntryCount])
{
    std::vector<float> positive;
    // Zero and negative entries are dropped and order is kept; example: stacks {1500, 1000, 0, …}
    // give two seats.
    std::copy_if(std::begin(values), std::end(values), std::back_inserter(positive),
                 [](float value) { return value > 0.0f; });
    return positive;
}

// The ICM seats index the stack list, so a seat outside it is damage, as is a mode that
// none of the three is.
bool ReadPayBlock(ByteReader& in, ICMConfig& config)
{
    // The start position lets the reader land on the block's end whatever the mode, stepping over
    // padding.
    const qsizetype start = in.pos();
    qint32 mode = 0;
    // Reads are not checked one by one; the final in.ok() decides.
    in.getI32(mode);
    if (mode == ICMConfig::Icm) {
        float stacks[kIcmEntryCount] = {};
        float prizes[kIcmEntryCount] = {};
        in.getF32(config.pot);
        in.getI32(config.seatPlayer1);
        in.getI32(config.seatPlayer2);
        for (float& stack : stacks)
            in.getF32(stack);
        for (float& prize : prizes)
            in.getF32(prize);
        config.stacks = PositiveEntries(stacks);
        config.prizes = PositiveEntries(prizes);
        const int seats = int(config.stacks.size());
        // Seats are checked against the stacks left after filtering: with two positive stacks,
        // only seats 0 and 1 pass.
        if (config.seatPlayer1 < 0 || config.seatPlayer1 >= seats || config.seatPlayer2 < 0
            || config.seatPlayer2 >= seats)
            return false;
    } else if (mode == ICMConfig::Rake) {
        in.getF32(config.rakePercent);
        in.getF32(config.rakeCap);
    } else if (mode != ICMConfig::NoIcm) {
        return false;
    }
    // The mode is set only after validation, though pot, seats, rake or lists may already have
    // been overwritten when false is returned.
    config.mode = mode;
    return in.seek(start + kPayBlockSize) && in.ok();
}

// The first numCards cards must be cards, and different ones; places beyond are not looked at.
bool BoardIsValid(const TreeBuffer::Header& header)
{
    // Example: numCards 3 with cards 0, 13, 0 fails on the repeated 0; a numCards above
    // kBoardCardCount fails before any card is looked at.
    if (header.numCards < 0 || header.numCards > kBoardCardCount)
        return false;
    BoardMask seen = 0;
    for (int i = 0; i < header.numCards; ++i) {
        const int card = header.cards[i];
        if (card < 0 || card >= kCardCount || (seen & CardBit(card)))
            return false;
        seen |= CardBit(card);
    }
    return true;
}

} // namespace

int TreeBuffer::GenTreeBufferWithHeader(GameNode* nGameNode, QByteArray& buff)
{
    // Empty credentials still fill their fixed-width fields.
    return WriteTreeBuffer(nGameNode, buff, QByteArray(), QByteArray());
}

int TreeBuffer::GenServerTreeBufferWithHeader(GameNode* nGameNode, QByteArray& buff, const QString& login,
                                              const QString& accessToken)
{
    return WriteTreeBuffer(nGameNode, buff, login.toLatin1(), accessToken.toLatin1());
}

int TreeBuffer::WriteTreeBuffer(GameNode* root, QByteArray& buff, const QByteArray& login,
                                const QByteArray& accessToken)
{
    ByteWriter out(buff);
    // The returned size counts only the bytes appended, since buff may already hold data.
    const int start = out.size();
    auto header = std::make_unique<Header>();
    std::copy(std::begin(context_.boardCards), std::end(context_.boardCards), header->cards);
    // The card count follows from the root's street as street + 3: a root street of 1 gives four
    // cards.
    header->numCards = root->street + 3;
    std::copy(std::begin(context_.playerStacks), std::end(context_.playerStacks), header->playerStacks);
    header->startPot = context_.startPot;
    header->icmConfig = context_.icmConfig;
    FillRanges(root, *header);
    WriteHeader(out, *header, root->street, login, accessToken);
    // The map and locked count restart here, so ids in this buffer run from 0 in pre-order and
    // blocks for it must be read against this map.
    context_.nodeIdMap.clear();
    context_.lockedRecordCount = 0;
    WriteNodeRecord(out, root);
    // Sizing records follow the root record; ReadSizingRecords reads kPlayerCount of them, so
    // betSizings must hold that many.
    for (const BetSizing& plan : context_.betSizings)
        WriteSizingRecord(out, plan);
    return out.size() - start;
}

void TreeBuffer::WriteHeader(ByteWriter& out, const Header& header, qint32 rootStreet, const QByteArray& login,
                             const QByteArray& accessToken)
{
    out.putI32(TreeBufferVersion);
    out.putI32(header.numCards);
    for (int card : header.cards)
        out.putI32(card);
    out.putI32(rootStreet);
    for (float stack : header.playerStacks)
        out.putF32(stack);
    out.putF32(header.startPot);
    out.putText(login, kCredentialSize);
    out.putText(accessToken, kCredentialSize);
    WritePayBlock(out, header.icmConfig);
    // Card weights are always written as 1.0; the reader keeps whatever a buffer stores.
    for (int card = 0; card < kCardCount; ++card)
        out.putF32(1.0f);                       // card weight
    for (const auto& range : header.ranges)
        for (float weight : range)
            out.putF32(weight);
}

void TreeBuffer::WriteSizingRecord(ByteWriter& out, const BetSizing& plan)
{
    out.putText(plan.name.toUtf8(), kSizingNameSize);
    WriteBetSizing(out, plan);
}

// Each player's range is his range stub's entry for the root's board, or every hand when
// the stub has none.
void TreeBuffer::FillRanges(const GameNode* root, Header& header) const
{
    // Range stubs exist only from flop to river; a root on another street gets weight 1 for every
    // hand.
    const bool streetHasStubs = root->street >= kFlop && root->street <= kRiver;
    for (int player = 0; player < kPlayerCount; ++player) {
        GameNode* stub = streetHasStubs ? context_.rangeNodes[root->street][player] : nullptr;
        const float* range = nullptr;
        if (stub) {
            const auto entry = FindStrategy(stub, root->boardMask);
            if (entry != stub->strategies.end())
                range = entry->second.strategy;
        }
        for (int hand = 0; hand < kComboCount; ++hand)
            header.ranges[player][hand] = range ? range[hand] : 1.0f;
    }
}

// Writes a subtree without header; ids continue from the current nodeIdMap size instead of
// restarting.
int TreeBuffer::GenTreeBuffer(GameNode* nGameNode, QByteArray& buff)
{
    ByteWriter out(buff);
    const int start = out.size();
    WriteNodeRecord(out, nGameNode);
    return out.size() - start;
}

void TreeBuffer::WriteNodeRecord(ByteWriter& out, GameNode* n)
{
    const int start = out.size();
    // The id is the map's size on entry, so in a fresh map ids run in pre-order: root 0, its first
    // child 1, that child's first child 2.
    const qint32 id = qint32(context_.nodeIdMap.size());
    context_.nodeIdMap[id] = n;

    // Patched by putI32At once the record and all its children are written; the size counts from
    // this field on, itself included.
    out.putI32(0);                              // size, known at the end
    out.putI32(id);
    out.putI32(n->type);
    out.putI32(n->street);
    out.putI32(n->curPlayer);
    for (float bet : n->Bets)
        out.putF32(bet);
    for (float value : n->reserved)
        out.putF32(value);
    out.putF32(n->Bet);
    out.putF32(n->streetBet);
    out.putI32(n->numBets);
    out.putF32(n->pot);
    out.putI32(n->actor);
    for (qint32 folded : n->folded)
        out.putI32(folded);
    out.putText(n->name.toUtf8(), kNodeNameSize);
    context_.lockedRecordCount += WriteLockedStrategies(out, n);
    if (context_.collectStrategies)
        CollectResults(n, id);
    out.putI32(qint32(n->children.size()));
    for (GameNode* child : n->children)
        WriteNodeRecord(out, child);

    out.putI32At(start, out.size() - start);
}

// The locked entries in key order; a hand outside an entry's range (a clear bit of a full
// hand mask) is stored with 2.0 added. Returns how many were written.
int TreeBuffer::WriteLockedStrategies(ByteWriter& out, const GameNode* n)
{
    // Pointers into n->strategies; the entries must stay put while they are written.
    std::vector<std::pair<BoardMask, const NodeInfo*>> locked;
    for (const auto& [key, info] : n->strategies)
        if (info.hasStrategy == 1 && info.locked == 1)
            locked.emplace_back(key, &info);

    // The count goes first so a reader can check it against the bytes left before reading any
    // entry.
    out.putI32(qint32(locked.size()));
    for (const auto& [key, info] : locked) {
        const bool marked = info->handMask.size() == size_t(kComboCount);
        out.putI64(key);
        for (int hand = 0; hand < kComboCount; ++hand) {
            const bool outOfRange = marked && !info->handMask[size_t(hand)];
            out.putF32(outOfRange ? info->strategy[hand] + kOutsideRangeMark : info->strategy[hand]);
        }
    }
    return int(locked.size());
}

// The situation-file writer gathers every result of the tree while the buffer is written,
// so that the results carry the ids of this buffer.
void TreeBuffer::CollectResults(GameNode* n, qint32 id)
{
    for (auto& entry : n->strategies) {
        // The id is set on the node's own entry as well as on the copy pushed into the list.
        entry.second.id = id;
        context_.collectedStrategies.push_back(entry.second);
    }
    // Restore rows and the flag are collected only for a restoreFlag of exactly 1; the flag record
    // follows that node's rows under the node's own board mask.
    if (n->restoreFlag != 1)
        return;
    for (const auto& [key, rows] : n->restores) {
        for (const RestoreInfo& row : rows) {
            NodeInfo record = RestoreRecord(kRestoreRowRecord, id, key, row.firstValue, row.secondValue);
            std::copy(std::begin(row.row), std::end(row.row), record.strategy);
            context_.collectedStrategies.push_back(std::move(record));
        }
    }
    context_.collectedStrategies.push_back(
        RestoreRecord(kRestoreFlagRecord, id, n->boardMask, n->restoreValues[0], n->restoreValues[1]));
}

void TreeBuffer::WritePathFlop(ByteWriter& out, BoardMask mask, const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    out.putI64(mask);
    out.putI32(bytes.size());
    out.putBytes(bytes);
}

int TreeBuffer::GenPathFlops(QByteArray& buff)
{
    ByteWriter out(buff);
    const int start = out.size();
    const bool hasRestoreFile = !context_.restoreFilePath.isEmpty();
    // The restore file goes in as one more entry with mask -1, so the count includes it.
    out.putI32(qint32(context_.pathFlops.size()) + (hasRestoreFile ? 1 : 0));
    for (const auto& [mask, path] : context_.pathFlops)
        WritePathFlop(out, mask, path);
    if (hasRestoreFile)
        WritePathFlop(out, kRestoreFileMask, context_.restoreFilePath);
    return out.size() - start;
}

GameNode* TreeBuffer::ReadTreeBufferWithHeader(const char* buff, int mainsize, Header& header)
{
    ByteReader in(buff, mainsize);
    // Everything is read into locals and handed over only when the whole buffer is sound.
    auto read = std::make_unique<Header>(header);
    NodeIdMap ids;
    std::unique_ptr<GameNode> root;
    if (!ReadTreeParts(in, *read, root, ids))
        return nullptr;
    std::optional<PathFlops> table;
    // Anything after the tree parts must parse as a complete path-flops table.
    if (!in.atEnd()) {
        table.emplace();
        if (!ReadPathFlopsTable(in, *table))
            return nullptr;
    }

    header = std::move(*read);
    context_.nodeIdMap = std::move(ids);
    if (table) {
        // Path flops and restore file are replaced only when a table was read; otherwise the
        // context keeps its old ones.
        context_.pathFlops = std::move(table->pathFlops);
        context_.restoreFilePath = table->restoreFilePath;
    }
    return root.release();
}

bool TreeBuffer::ReadTreeParts(ByteReader& in, Header& header, std::unique_ptr<GameNode>& root, NodeIdMap& ids)
{
    if (!ReadHeader(in, header))
        return false;
    root = ReadNodeRecord(in, nullptr, 0, ids);
    if (!root)
        return false;
    // A buffer that ends right after the root record has no sizing records; any bytes after it
    // must begin with all of them.
    return in.atEnd() || ReadSizingRecords(in, header.betSizings);
}

bool TreeBuffer::ReadHeader(ByteReader& in, Header& header)
{
    in.getI32(header.version);
    in.getI32(header.numCards);
    for (int& card : header.cards)
        in.getI32(card);
    // The reader takes the root's street from the root record, so the header's copy is skipped.
    in.skip(4);                                 // root street: the root record has it
    for (float& stack : header.playerStacks)
        in.getF32(stack);
    in.getF32(header.startPot);
    // Credentials are fixed-width fields and are never read back.
    in.skip(2 * kCredentialSize);               // login and access token: for the servers only
    if (!ReadPayBlock(in, header.icmConfig))
        return false;
    for (float& weight : header.cardWeights)
        in.getF32(weight);
    for (auto& range : header.ranges)
        for (float& weight : range)
            in.getF32(weight);
    // Individual reads are not checked; the header stands only when in.ok() holds afterwards and
    // the board passes.
    return in.ok() && BoardIsValid(header);
}

GameNode* TreeBuffer::ReadTree(const char* buff, int len, int& size, GameNode* parent)
{
    ByteReader in(buff, len);
    NodeIdMap ids;
    // Ids are taken from the records themselves here, not from the map size.
    std::unique_ptr<GameNode> n = ReadNodeRecord(in, parent, 0, ids);
    if (!n)
        return nullptr;
    // Entries with ids already in nodeIdMap are replaced by the new nodes.
    for (const auto& [id, node] : ids)
        context_.nodeIdMap[id] = node;
    // The position tells the caller how many bytes the subtree used, so it can go on after it.
    size = int(in.pos());
    return n.release();
}

std::unique_ptr<GameNode> TreeBuffer::ReadNodeRecord(ByteReader& in, GameNode* parent, int depth, NodeIdMap& ids)
{
    // The depth limit bounds recursion on deeply nested input; a deeper tree is refused.
    if (depth >= kMaxNodeRecordDepth)
        return nullptr;
    auto n = std::make_unique<GameNode>();
    qint32 id = 0;
    // The stored size is skipped; children are found by reading their records in turn.
    in.skip(4);                                 // size: the reader measures for itself
    in.getI32(id);
    in.getI32(n->type);
    in.getI32(n->street);
    in.getI32(n->curPlayer);
    for (float& bet : n->Bets)
        in.getF32(bet);
    for (float& value : n->reserved)
        in.getF32(value);
    in.getF32(n->Bet);
    in.getF32(n->streetBet);
    in.getI32(n->numBets);
    in.getF32(n->pot);
    in.getI32(n->actor);
    for (qint32& folded : n->folded)
        in.getI32(folded);
    in.getText(n->name, kNodeNameSize);

    qint32 lockedCount = -1;
    in.getI32(lockedCount);
    // A count larger than the remaining bytes allow is refused before the loop, so a damaged count
    // cannot run on.
    if (!Fits(in, lockedCount, kLockedStrategySize))
        return nullptr;
    for (qint32 i = 0; i < lockedCount; ++i)
        if (!ReadLockedStrategy(in, n.get()))
            return nullptr;

    qint32 childCount = -1;
    in.getI32(childCount);
    // kMinNodeRecordSize is the lower bound per child, so the same check bounds the child loop.
    if (!Fits(in, childCount, kMinNodeRecordSize))
        return nullptr;
    n->parent = parent;
    // The node is registered before its children; a later record with the same id replaces it. The
    // map holds pointers to nodes the reader owns and is discarded by the callers on failure.
    ids[id] = n.get();
    for (qint32 i = 0; i < childCount; ++i) {
        std::unique_ptr<GameNode> child = ReadNodeRecord(in, n.get(), depth + 1, ids);
        if (!child)
            return nullptr;
        // Ownership passes to the children list as raw pointers.
        n->children.push_back(child.release());
    }
    return n;
}

// A value above 1.5 is a hand outside the range: it loses the 2.0 and its bit is cleared.
bool TreeBuffer::ReadLockedStrategy(ByteReader& in, GameNode* n)
{
    BoardMask key = 0;
    NodeInfo info;
    info.hasStrategy = 1;
    info.locked = 1;
    // Every hand starts inside the range; only marked values clear a bit.
    info.handMask.assign(size_t(kComboCount), true);
    in.getI64(key);
    for (int hand = 0; hand < kComboCount; ++hand) {
        float value = 0.0f;
        in.getF32(value);
        // Example: 2.25 is above 1.5, so the hand is stored as 0.25 with its bit cleared; 0.9
        // stays 0.9 and in range.
        if (value > kOutsideRangeThreshold) {
            value -= kOutsideRangeMark;
            info.handMask[size_t(hand)] = false;
        }
        info.strategy[hand] = value;
        // Strategy and base strategy both start from the locked values.
        info.baseStrategy[hand] = value;
    }
    // Nothing is stored unless all values were read.
    if (!in.ok())
        return false;
    info.boardMask = key;
    // A later entry with the same key replaces an earlier one.
    n->strategies[key] = std::move(info);
    return true;
}

// Writers put all three records or none; anything else after the root record is damage.
bool TreeBuffer::ReadSizingRecords(ByteReader& in, BetSizing* plans)
{
    // Fewer bytes than kPlayerCount records is damage, not a partial read.
    if (!in.has(kPlayerCount * kSizingRecordSize))
        return false;
    for (int player = 0; player < kPlayerCount; ++player)
        ReadSizingRecord(in, plans[player]);
    return in.ok();
}

bool TreeBuffer::ReadSizingRecord(ByteReader& in, BetSizing& plan)
{
    // Read into a local so a failed read leaves plan as it was.
    BetSizing read;
    in.getText(read.name, kSizingNameSize);
    ReadBetSizing(in, read);
    if (!in.ok())
        return false;
    plan = std::move(read);
    return true;
}

bool TreeBuffer::ReadPathFlops(const char* buff, int len, int& size)
{
    ByteReader in(buff, len);
    PathFlops table;
    if (!ReadPathFlopsTable(in, table))
        return false;
    context_.pathFlops = std::move(table.pathFlops);
    context_.restoreFilePath = table.restoreFilePath;
    size = int(in.pos());
    return true;
}

// An entry whose path is longer than a path can be (or negative) ends the table after its
// mask; everything before it counts.
bool TreeBuffer::ReadPathFlopsTable(ByteReader& in, PathFlops& table)
{
    qint32 count = -1;
    // A negative count or one that cannot be read refuses the table; a count too large fails on
    // the first entry that runs out of bytes.
    if (!in.getI32(count) || count < 0)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        const qsizetype entryStart = in.pos();
        BoardMask mask = 0;
        qint32 length = -1;
        in.getI64(mask);
        in.getI32(length);
        if (!in.ok())
            return false;
        // Example: a length of -5, or one above kMaxPathFlopLength, stops the table with the
        // reader 8 bytes into the entry, just past its mask; the call still succeeds with the
        // entries read so far.
        if (length < 0 || length > kMaxPathFlopLength)
            return in.seek(entryStart + 8);
        QString path;
        if (!in.getText(path, length))
            return false;
        // Mask -1 marks the restore file, as GenPathFlops writes it; a later such entry replaces
        // an earlier one.
        if (mask == kRestoreFileMask)
            table.restoreFilePath = path;
        else
            table.pathFlops.emplace(mask, path);  // an earlier entry of the same flop wins
    }
    return true;
}
