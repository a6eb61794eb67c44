/*
 * Writes and reads the preflop module's tree buffer and turns what was read into the window's
 * situation. GenPreflopTreeBuffer appends the shared header and node records, then the three plans
 * and, for a tree that does not start on the flop, a tail of branch plans, flop list and branch
 * flop files. ReadPreflopTreeBuffer reads the same parts back through ReadTreeParts and ReadTail
 * and drops everything on any damage. AdoptPreflopBuffer copies the read figures into the context,
 * prunes the tree, keeps only the ids of surviving nodes and hangs the tree below a new range
 * chain.
 */
#include "model/preflop/PreflopTreeBuffer.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"
#include "model/tree/StrategyLookup.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace {

// The entries of one branch's map of flop files: mask, length, path; mask -1 names the
// branch's restore file.
constexpr int kFlopFileItemHeadSize = 8 + 4;

// Refuses a negative count and a failed reader. The product is taken in 64 bits so a huge count
// cannot overflow. For example, with 20 bytes left, count 2 and size 12 need 24, so it fails.
bool Fits(const ByteReader& in, qint32 count, int recordSize)
{
    return in.ok() && count >= 0 && qint64(count) * recordSize <= qint64(in.remaining());
}

// Each flop takes 8 bytes of mask and 4 of weight, the 12 bytes kFlopListEntrySize that
// ReadFlopList checks.
void WriteFlopList(ByteWriter& out, const FlopWeightList& flops)
{
    out.putI32(qint32(flops.size()));
    for (const FlopWeight& flop : flops) {
        out.putI64(flop.mask);
        out.putF32(flop.weight);
    }
}

// The written nodes that `has` picks, in id order.
template <typename Has>
std::vector<std::pair<qint32, const GameNode*>> NodesWith(const std::map<qint32, GameNode*>& nodeById, Has has)
{
    std::vector<std::pair<qint32, const GameNode*>> picked;
    for (const auto& [id, node] : nodeById)
        if (has(node))
            picked.emplace_back(id, node);
    return picked;
}

// A branch entry has room for the plans of Player1 and Player2; a branch's Player3 plays
// the buffer's Player3 plan when it is read back.
void WriteBranchPlans(ByteWriter& out, const std::map<qint32, GameNode*>& nodeById)
{
    // Only branches holding at least two plans are written, and only their first two plans. The
    // count is taken from the same picked list, so it always matches the entries that follow.
    const auto branches = NodesWith(nodeById, [](const GameNode* n) {
        return n->branchBetSizings && n->branchBetSizings->size() >= 2;
    });
    out.putI32(qint32(branches.size()));
    for (const auto& [id, node] : branches) {
        out.putI32(id);
        TreeBuffer::WriteSizingRecord(out, (*node->branchBetSizings)[0]);
        TreeBuffer::WriteSizingRecord(out, (*node->branchBetSizings)[1]);
    }
}

// A path longer than a reader takes would end its entry there and leave the rest of the
// entry to be misread, so such a file is not written.
bool FitsPathFlop(const std::pair<const BoardMask, QString>& file)
{
    return file.second.toUtf8().size() <= kMaxPathFlopLength;
}

void WriteBranchFlopFiles(ByteWriter& out, const std::map<qint32, GameNode*>& nodeById)
{
    const auto branches = NodesWith(nodeById, [](const GameNode* n) { return bool(n->flopFiles); });
    out.putI32(qint32(branches.size()));
    for (const auto& [id, node] : branches) {
        out.putI32(id);
        // The count covers only the paths that fit, so it equals the number of WritePathFlop calls
        // below. Counting every entry would announce items that never appear.
        out.putI32(qint32(std::count_if(node->flopFiles->begin(), node->flopFiles->end(), FitsPathFlop)));
        for (const auto& file : *node->flopFiles)
            if (FitsPathFlop(file))
                TreeBuffer::WritePathFlop(out, file.first, file.second);
    }
}

bool ReadFlopList(ByteReader& in, FlopWeightList& flops)
{
    // Fits runs before reserve, so a damaged count cannot reserve memory: it must fit the
    // remaining bytes at 12 each.
    qint32 count = -1;
    in.getI32(count);
    if (!Fits(in, count, kFlopListEntrySize))
        return false;
    // Reading into a local list leaves flops as it was when the count is refused.
    FlopWeightList read;
    read.reserve(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        FlopWeight flop;
        in.getI64(flop.mask);
        in.getF32(flop.weight);
        read.push_back(flop);
    }
    flops = std::move(read);
    return in.ok();
}

bool ReadBranchPlans(ByteReader& in, const std::map<qint32, GameNode*>& nodeById, const BetSizing& player3Plan)
{
    qint32 count = -1;
    in.getI32(count);
    // The fixed entry size bounds the count by the bytes left before anything is allocated.
    if (!Fits(in, count, kBranchPlanEntrySize))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        // Sized for three players so that plans[2] exists for the Player3 plan set below.
        std::vector<BetSizing> plans(static_cast<size_t>(kPlayerCount));
        in.getI32(id);
        TreeBuffer::ReadSizingRecord(in, plans[0]);
        TreeBuffer::ReadSizingRecord(in, plans[1]);
        if (!in.ok())
            return false;
        // The entry stores two plans; the branch plays with three, the third its Player3's.
        plans[2] = player3Plan;
        // Entries for unknown ids are still read in full, so the reader stays aligned. A later
        // entry with the same id replaces the earlier plans.
        const auto node = nodeById.find(id);
        if (node != nodeById.end())
            node->second->branchBetSizings = std::make_unique<std::vector<BetSizing>>(std::move(plans));
    }
    return true;
}

// Items are kept only when they name a file the program may open; the damage rules are the
// path-flops table's.
bool ReadFlopFileMap(ByteReader& in, const QStringList& flopFolders, std::map<BoardMask, QString>& files)
{
    TreeBuffer::PathFlops table;
    if (!TreeBuffer::ReadPathFlopsTable(in, table))
        return false;
    // A path that is not kept is dropped quietly rather than treated as damage. emplace keeps the
    // first path given for a mask.
    for (const auto& [mask, path] : table.pathFlops) {
        const QString kept = FlopFileInside(path, flopFolders);
        if (!kept.isEmpty())
            files.emplace(mask, kept);
    }
    // A restore path that is not kept adds no -1 entry.
    const QString restore = FlopFileInside(table.restoreFilePath, flopFolders);
    if (!restore.isEmpty())
        files.emplace(BoardMask(-1), restore);
    return true;
}

void AttachFlopFiles(GameNode* node, std::map<BoardMask, QString>&& files)
{
    // Replaces any map the node already had.
    node->flopFiles = std::make_unique<std::map<BoardMask, QString>>(std::move(files));
}

bool ReadBranchFlopFiles(ByteReader& in, const std::map<qint32, GameNode*>& nodeById,
                         const QStringList& flopFolders)
{
    qint32 count = -1;
    in.getI32(count);
    // Each entry takes at least 8 bytes, which bounds the count. The items themselves are checked
    // by ReadFlopFileMap.
    if (!Fits(in, count, 8))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        in.getI32(id);
        std::map<BoardMask, QString> files;
        // One damaged entry fails the whole read. The caller then drops the contents, including
        // maps already attached.
        if (!ReadFlopFileMap(in, flopFolders, files))
            return false;
        const auto node = nodeById.find(id);
        if (node != nodeById.end())
            AttachFlopFiles(node->second, std::move(files));
    }
    return true;
}

// What follows the plans: for a preflop tree the branch plans, the flop list and the branch
// flop files, each only while bytes are left; for a flop tree its path-flops table.
bool ReadTail(ByteReader& in, PreflopBufferContents& read, const BetSizing& player3Plan,
              const QStringList& flopFolders)
{
    // A flop tree may end after its plans; otherwise its table must be the last thing in the
    // buffer.
    if (read.rootStreet == kFlop) {
        if (in.atEnd())
            return true;
        std::map<BoardMask, QString> files;
        if (!ReadFlopFileMap(in, flopFolders, files))
            return false;
        AttachFlopFiles(read.root.get(), std::move(files));
        return in.atEnd();
    }
    // The parts are optional only from the end. A buffer that carries a flop list must carry
    // branch plans, possibly a count of 0, before it.
    if (!in.atEnd() && !ReadBranchPlans(in, read.nodeById, player3Plan))
        return false;
    if (!in.atEnd() && !ReadFlopList(in, read.flopList))
        return false;
    if (!in.atEnd() && !ReadBranchFlopFiles(in, read.nodeById, flopFolders))
        return false;
    // Bytes left after the last part count as damage.
    return in.atEnd();
}

// Checks every node in the tree; one unsafe name refuses the whole buffer.
bool NamesAreFolderSafe(const GameNode* n)
{
    return IsFolderSafeName(n->name)
           && std::all_of(n->children.begin(), n->children.end(), NamesAreFolderSafe);
}

void CollectNodes(GameNode* n, std::set<const GameNode*>& nodes)
{
    nodes.insert(n);
    for (GameNode* child : n->children)
        CollectNodes(child, nodes);
}

} // namespace

// Each canonical flop becomes the OR of its three card bits at weight 1.
FlopWeightList AllFlops()
{
    FlopWeightList flops;
    flops.reserve(kCanonicalFlopCount);
    for (const auto& cards : CanonicalFlops)
        flops.push_back({CardBit(cards[0]) | CardBit(cards[1]) | CardBit(cards[2]), 1.0f});
    return flops;
}

int GenPreflopTreeBuffer(PreflopSituationContext& context, GameNode* nGameNode, QByteArray& buff)
{
    ByteWriter out(buff);
    // The return is measured from here, so bytes already in buff are not counted.
    const int start = out.size();
    auto header = std::make_unique<TreeBuffer::Header>();
    const bool preflopRoot = nGameNode->street == kPreflop;
    for (int p = 0; p < kPlayerCount; ++p) {
        // Below the preflop, the header holds chips behind at this node: a stack of 100 with Bets
        // 3 becomes 97.
        header->playerStacks[p] = preflopRoot ? context.playerStacks[p] : context.playerStacks[p] - nGameNode->Bets[p];
        GetParentStrategy(nGameNode, p, header->ranges[p]);
    }
    header->startPot = context.startPot;
    // Without rake the header keeps its default pay mode; the reader then sets rake and cap to 0.
    if (context.isRake) {
        header->icmConfig.mode = ICMConfig::Rake;
        header->icmConfig.rakePercent = context.rake;
        header->icmConfig.rakeCap = context.cap;
    }
    TreeBuffer::WriteHeader(out, *header, nGameNode->street, QByteArray(), QByteArray());

    // Cleared first so the map holds this tree's ids only. WriteBranchPlans and
    // WriteBranchFlopFiles walk this map, so they must follow GenTreeBuffer.
    context.records.nodeIdMap.clear();
    TreeBuffer(context.records).GenTreeBuffer(nGameNode, buff);
    for (const BetSizing& plan : context.betSizings)
        TreeBuffer::WriteSizingRecord(out, plan);
    // A flop tree ends here; a preflop tree carries its branches' plans, its flop list and
    // the merged flop files of its lines.
    if (nGameNode->street != kFlop) {
        // The order must match ReadTail: plans, flop list, flop files.
        WriteBranchPlans(out, context.records.nodeIdMap);
        WriteFlopList(out, context.flopList);
        WriteBranchFlopFiles(out, context.records.nodeIdMap);
    }
    return out.size() - start;
}

std::unique_ptr<PreflopBufferContents> ReadPreflopTreeBuffer(const char* buff, qsizetype size,
                                                             const QStringList& flopFolders)
{
    ByteReader in(buff, size);
    auto header = std::make_unique<TreeBuffer::Header>();
    auto read = std::make_unique<PreflopBufferContents>();
    if (!TreeBuffer::ReadTreeParts(in, *header, read->root, read->nodeById) || !NamesAreFolderSafe(read->root.get()))
        return nullptr;
    read->rootStreet = read->root->street;
    std::copy(&header->ranges[0][0], &header->ranges[0][0] + kPlayerCount * kComboCount, &read->ranges[0][0]);
    std::copy(std::begin(header->playerStacks), std::end(header->playerStacks), read->playerStacks);
    read->startPot = header->startPot;
    read->isRake = header->icmConfig.mode == ICMConfig::Rake;
    read->rake = read->isRake ? header->icmConfig.rakePercent : 0.0f;
    read->cap = read->isRake ? header->icmConfig.rakeCap : 0.0f;
    std::copy(std::begin(header->betSizings), std::end(header->betSizings), read->betSizings);
    // Starts as every flop, so a buffer that ends before its list keeps all 1755.
    read->flopList = AllFlops();
    // The tail is read after the plans are copied, because branch entries take betSizings[2] as
    // their Player3 plan.
    if (!ReadTail(in, *read, read->betSizings[2], flopFolders))
        return nullptr;
    return read;
}

PreflopTree AdoptPreflopBuffer(PreflopSituationContext& context, PreflopBufferContents&& contents)
{
    std::copy(std::begin(contents.playerStacks), std::end(contents.playerStacks), context.playerStacks);
    // Stacks read are chips behind, so no chips in front are kept.
    std::fill(std::begin(context.playerBets), std::end(context.playerBets), 0.0f);
    context.startPot = contents.startPot;
    context.isRake = contents.isRake;
    context.rake = contents.rake;
    context.cap = contents.cap;
    context.flopList = std::move(contents.flopList);
    // A plan with an empty name, from a buffer that ends after its tree, leaves the context's plan
    // in place.
    for (int p = 0; p < kPlayerCount; ++p)
        if (!contents.betSizings[p].name.isEmpty())
            context.betSizings[p] = contents.betSizings[p];

    GameNode* read = contents.root.release();
    // Pruning has to come before collecting the surviving nodes, since it deletes nodes.
    CheckAndEditTree(read);
    // Pruned nodes are gone: their ids must not lead results into freed memory.
    std::set<const GameNode*> alive;
    CollectNodes(read, alive);
    context.records.nodeIdMap.clear();
    for (const auto& [id, node] : contents.nodeById)
        if (alive.count(node))
            context.records.nodeIdMap.emplace(id, node);

    // Built from the context after the copies above, with the read ranges in the chain's range
    // nodes. Ownership of the read tree passes to the chain's root.
    const RangeChain chain = PreflopTreeGenerator(context).GenStreet(contents.ranges);
    read->parent = chain.end;
    chain.end->children.push_back(read);
    PreflopTree tree;
    tree.root = chain.start;
    tree.preflopRoot = read;
    std::copy(std::begin(chain.rangeNodes), std::end(chain.rangeNodes), tree.rangeNodes);
    return tree;
}

// An empty name passes, since it is neither dot name and holds no refused character.
bool IsFolderSafeName(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20;
    });
}

QString FlopFileInside(const QString& path, const QStringList& folders)
{
    // Only existing regular files pass; a folder or a missing path yields empty.
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return QString();
    const QString canonical = file.canonicalFilePath();
    for (const QString& folder : folders) {
        // Comparing canonical paths resolves links and ".." before the prefix test. Appending '/'
        // stops folder /a/flops from matching /a/flops2/x. A folder that does not exist has an
        // empty canonical path and is skipped. The path returned is the given one, not the
        // canonical one.
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
            return path;
    }
    return QString();
}
