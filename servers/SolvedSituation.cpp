/*
 * Turns a stored tree and zlib strategies block into the two kinds of cloud download. Load checks
 * and inflates both, then splits the typed block into whole records, each with its type, node id,
 * board and card count. It also records the root board's card mask and finds each first node of
 * the next street, with the node ids beneath it. Situation repacks the root street's records with
 * one download reference per such node, and Node repacks one such node's subtree records for one
 * added card. Both build their output through Block, which writes a typed block and compresses it.
 */
#include "servers/SolvedSituation.h"

#include "engine/program/TreeBufferSituation.h"
#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/tree/GameNode.h"

#include <algorithm>

namespace {

// Byte lengths that RecordSize adds up; only a strategy record's length varies, with its flags,
// while the other kinds have one fixed length each.
constexpr qsizetype kStrategyHeadSize = 23;
constexpr qsizetype kNashBlockSize = 24;
constexpr qsizetype kRestoreRowSize = 16 + 8 + kHandArrayBytes;
constexpr qsizetype kTwoWordRecordSize = 24;
constexpr qsizetype kNashLevelSize = 20;

// The length of the record at the reader's place, from its type and flags; 0 when it is cut.
qsizetype RecordSize(const ByteReader& record, const char* at, qint32 type)
{
    // The three fixed-length kinds are not checked against the bytes left here: Split's getView
    // refuses one that is cut.
    switch (type) {
    case kNashLevelRecord:
        return kNashLevelSize;
    case kRestoreRowRecord:
        return kRestoreRowSize;
    case kRestoreFlagRecord:
    case kDownloadReferenceRecord:
        return kTwoWordRecordSize;
    default:
        break;
    }
    if (!record.has(kStrategyHeadSize))
        return 0;
    // These flag bytes are read only once the 23-byte head is known to be there. With H as
    // kHandArrayBytes, strategy and EV set but no opponent EV or Nash block gives 23 + H + 2H; the
    // opponent EV flag adds one more H and the Nash block adds 24.
    const bool hasStrategy = at[16], hasEV = at[17], hasOpponentEV = at[18], hasNashBlock = at[20];
    return kStrategyHeadSize + (hasNashBlock ? kNashBlockSize : 0) + (hasStrategy ? kHandArrayBytes : 0)
           + (hasEV || hasOpponentEV ? 2 * kHandArrayBytes : 0) + (hasOpponentEV ? kHandArrayBytes : 0);
}

// Depth-first: the node's own id, then those of every node below it, on whatever street.
void CollectIds(const TreeBufferSituation& situation, const GameNode* node, std::set<qint32>& ids)
{
    ids.insert(situation.IdOf(node));
    for (const GameNode* child : node->children)
        CollectIds(situation, child, ids);
}

// The first nodes of the next street: the children of the root street's end-of-street nodes.
void CollectNextStreetRoots(const TreeBufferSituation& situation, const GameNode* node,
                            std::vector<std::pair<qint32, std::set<qint32>>>& roots)
{
    for (const GameNode* child : node->children) {
        // A change of street marks a first node of the next street; its whole subtree is taken at
        // once and this walk does not go below it.
        if (child->street != node->street) {
            std::set<qint32> ids;
            CollectIds(situation, child, ids);
            roots.emplace_back(situation.IdOf(child), std::move(ids));
        } else {
            CollectNextStreetRoots(situation, child, roots);
        }
    }
}

} // namespace

bool SolvedSituation::Load(const QByteArray& tree, const QByteArray& results, qint32 situationId)
{
    TreeBufferSituation situation;
    QByteArray block;
    // The tree and both steps on the block are checked before tree_ and the other members are set;
    // Split fills records_ itself as it goes.
    if (!situation.Load(tree) || !InflateBlock(results, block) || !Split(block))
        return false;
    tree_ = tree;
    situationId_ = situationId;
    cardCount_ = situation.CardCount();
    board_ = 0;
    // One bit per card in the header's first cardCount_ slots, so a three-card root board gives a
    // mask with three bits set.
    for (int slot = 0; slot < cardCount_; ++slot)
        board_ |= BoardMask(1) << situation.Header().cards[slot];
    nextStreetRoots_.clear();
    CollectNextStreetRoots(situation, situation.Root(), nextStreetRoots_);
    return true;
}

bool SolvedSituation::Split(const QByteArray& block)
{
    ByteReader in(block);
    qint32 tag = 0, count = 0;
    // The block is the typed-block tag, a record count and that many records back to back; a
    // negative count is refused and zero gives no records.
    if (!in.getI32(tag) || tag != kTypedBlockTag || !in.getI32(count) || count < 0)
        return false;
    records_.clear();
    for (qint32 i = 0; i < count; ++i) {
        const char* at = block.constData() + in.pos();
        // `fields` reads the head of the record at this place while `in` is moved past the whole
        // record by getView.
        ByteReader fields(at, in.remaining());
        Record record;
        if (!fields.getI32(record.type))
            return false;
        const qsizetype size = RecordSize(ByteReader(at, in.remaining()), at, record.type);
        const char* view = nullptr;
        if (size == 0 || !in.getView(view, size))
            return false;
        // A Nash-level record carries a level, dropped here, then a card count; every other kind
        // carries a node id and a board mask. These reads stay inside the size already taken, at
        // least 20 bytes.
        if (record.type == kNashLevelRecord) {
            qint32 level = 0;
            fields.getI32(level);
            fields.getI32(record.cardCount);
        } else {
            fields.getI32(record.id);
            fields.getI64(record.board);
        }
        record.bytes = QByteArray(view, size);
        records_.push_back(std::move(record));
    }
    // Bytes left after the counted records make the split fail.
    return in.atEnd();
}

template <typename Keep>
QByteArray SolvedSituation::Block(Keep keep, const QByteArray& extra, qint32 extraCount) const
{
    QByteArray block;
    ByteWriter out(block);
    out.putI32(kTypedBlockTag);
    // A placeholder count, patched at byte 4 once the kept and extra records are counted.
    out.putI32(0);
    qint32 count = extraCount;
    for (const Record& record : records_) {
        if (keep(record)) {
            out.putBytes(record.bytes);
            ++count;
        }
    }
    // `extra` must hold bare records, without a tag or count, since it goes straight after the
    // kept ones.
    out.putBytes(extra);
    out.putI32At(4, count);
    QByteArray packed;
    CompressBlock(block, packed);
    return packed;
}

Cloud::DownloadedSituation SolvedSituation::Situation() const
{
    StrategiesBlockWriter references;
    for (const auto& root : nextStreetRoots_)
        references.addDownloadReference(root.first, board_, situationId_, root.first);
    QByteArray extra;
    references.appendTo(extra);
    // The writer's block starts with its tag and count: only its records go on.
    extra.remove(0, 8);
    // Nash-level records stay when they are for the root's card count; other records stay when
    // their node lies outside every next-street subtree.
    const auto onRootStreet = [this](const Record& record) {
        return record.type == kNashLevelRecord ? record.cardCount == cardCount_ : !InNextStreet(record.id);
    };
    return {tree_, Block(onRootStreet, extra, references.count())};
}

bool SolvedSituation::InNextStreet(qint32 id) const
{
    // A scan over the next-street nodes, one set lookup each.
    return std::any_of(nextStreetRoots_.begin(), nextStreetRoots_.end(),
                       [id](const auto& root) { return root.second.count(id) > 0; });
}

QString SolvedSituation::NashDistanceText() const
{
    for (const Record& record : records_) {
        // Only the root's strategy record, id 0 on the root board, and only when its Nash-block
        // flag byte at offset 20 is set.
        if (record.type != kStrategyRecord || record.id != 0 || record.board != board_ || !record.bytes.at(20))
            continue;
        // The node values, then the Nash distances of the three players.
        ByteReader in(record.bytes.constData() + kStrategyHeadSize + 12, 12);
        float distances[3] = {};
        for (float& distance : distances)
            in.getF32(distance);
        // The three distances summed: 0.1, 0.2 and 0.3 give "0.600".
        return QString::number(double(distances[0] + distances[1] + distances[2]), 'f', 3);
    }
    return QString();
}

bool SolvedSituation::Node(qint32 nodeId, qint32 card, Cloud::DownloadedSituation& download) const
{
    // A card already on the board cannot be the next one.
    if (card < 0 || card >= kCardCount || (board_ >> card) & 1)
        return false;
    for (const auto& root : nextStreetRoots_) {
        if (root.first != nodeId)
            continue;
        // A record's board must equal the root board plus this card exactly: a three-card root
        // board and one added card match only records whose mask has those four bits. The download
        // carries no tree.
        const BoardMask board = board_ | (BoardMask(1) << card);
        const std::set<qint32>& ids = root.second;
        download = {QByteArray(), Block([&](const Record& record) {
                        return record.type != kNashLevelRecord && record.board == board && ids.count(record.id);
                    })};
        return true;
    }
    return false;
}

QByteArray WithoutCredentials(const QByteArray& compressedTree)
{
    QByteArray tree;
    QByteArray packed;
    // The size check makes sure both credential fields lie inside the inflated buffer before they
    // are zeroed.
    if (!InflateBlock(compressedTree, tree) || tree.size() < kTreeBufferCredentialsOffset + 2 * kCredentialSize)
        return QByteArray();
    std::fill_n(tree.data() + kTreeBufferCredentialsOffset, 2 * kCredentialSize, '\0');
    return CompressBlock(tree, packed) ? packed : QByteArray();
}
