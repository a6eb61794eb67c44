/*
 * Loads a compressed tree buffer: it inflates the buffer, parses the tree and its header, and then
 * checks the version, that node ids are unique and that every range weight is valid. After these
 * checks it copies the pot and pay settings into the context, collects the locked strategies and
 * counts the nodes of the first two streets. Any failure stops the load and leaves its reason in
 * error_. Input, IdOf and LockedEntry read the loaded tree, so Load must succeed first.
 */
#include "engine/program/TreeBufferSituation.h"

#include "engine/solver/SolverLocks.h"
#include "model/formats/Zlib.h"
#include "model/tree/StrategyLookup.h"

#include <cmath>

namespace {

// Counts the node and all of its descendants.
int CountNodes(const GameNode* node)
{
    int count = 1;
    for (const GameNode* child : node->children)
        count += CountNodes(child);
    return count;
}

} // namespace

bool TreeBufferSituation::Load(const QByteArray& compressed, qsizetype inflatedCap)
{
    QByteArray buffer;
    if (!InflateBlock(compressed, buffer, inflatedCap)) {
        error_ = QStringLiteral("The tree buffer does not inflate within %1 bytes").arg(inflatedCap);
        return false;
    }
    // Parsing fills header_ and the context's id map; root_ takes ownership of the tree.
    root_.reset(TreeBuffer(context_).ReadTreeBufferWithHeader(buffer.constData(), buffer.size(), *header_));
    if (!root_) {
        error_ = QStringLiteral("The tree buffer is damaged");
        return false;
    }
    if (header_->version != TreeBufferVersion) {
        error_ = QStringLiteral("Tree buffer version %1 is not %2").arg(header_->version).arg(TreeBufferVersion);
        return false;
    }
    for (const auto& [id, node] : context_.nodeIdMap)
        ids_[node] = id;
    // Inverting the map yields fewer entries than there are nodes when a node carries more than
    // one id or none.
    if (int(ids_.size()) != CountNodes(root_.get())) {
        error_ = QStringLiteral("Node ids of the tree buffer repeat");
        return false;
    }
    if (!CheckRanges())
        return false;
    // Copied only after every check has passed.
    context_.startPot = header_->startPot;
    context_.icmConfig = header_->icmConfig;
    CollectLocks(root_.get(), locks_);
    CountStreetNodes(root_.get());
    return true;
}

bool TreeBufferSituation::CheckRanges()
{
    for (int p = 0; p < kPlayerCount; ++p) {
        if (!InHand(p))
            continue;
        for (float weight : header_->ranges[p]) {
            // Written as a negation, so that NaN is rejected too.
            if (!(std::isfinite(weight) && weight >= 0.0f)) {
                error_ = QStringLiteral("The range of Player%1 holds a weight that is not one").arg(p + 1);
                return false;
            }
        }
    }
    return true;
}

void TreeBufferSituation::CountStreetNodes(const GameNode* node)
{
    // 0 is the root's street and 1 the next; nodes deeper than that, and their subtrees, are not
    // visited.
    const int street = node->street - root_->street;
    if (street < 0 || street > 1)
        return;
    ++streetNodeCounts_[street];
    for (const GameNode* child : node->children)
        CountStreetNodes(child);
}

SolverInput TreeBufferSituation::Input() const
{
    SolverInput input;
    input.root = root_.get();
    input.board.assign(header_->cards, header_->cards + header_->numCards);
    for (int p = 0; p < kPlayerCount; ++p)
        input.ranges[size_t(p)].assign(Range(p), Range(p) + kComboCount);
    input.startPot = header_->startPot;
    input.payConfig = header_->icmConfig;
    input.locks = locks_;
    return input;
}

qint32 TreeBufferSituation::IdOf(const GameNode* node) const
{
    const auto found = ids_.find(node);
    // Gives -1 for a node that is not in the buffer's id map.
    return found == ids_.end() ? -1 : found->second;
}

const NodeInfo* TreeBufferSituation::LockedEntry(const GameNode* node, BoardMask board) const
{
    // The lookup only reads; the tree is this object's own.
    GameNode* own = const_cast<GameNode*>(node);
    const auto found = FindStrategy(own, board);
    // Null when the board has no strategy at the node, or when that strategy is not locked.
    return found != own->strategies.end() && IsLockedStrategy(found->second) ? &found->second : nullptr;
}
