#pragma once

#include "engine/solver/SolverInput.h"
#include "model/formats/SituationContext.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/tree/GameNode.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// The street that a calculation request hands over: its compressed tree buffer read with
// the model's reader and turned into what the solver takes. Holds the tree for as long as
// the solver and its result use it.
class TreeBufferSituation {
public:
    TreeBufferSituation() = default;
    TreeBufferSituation(const TreeBufferSituation&) = delete;
    TreeBufferSituation& operator=(const TreeBufferSituation&) = delete;

    // Inflates and reads the buffer. False, with Error() saying why, when it cannot be used:
    // not inflatable, another version, damaged records, node ids that repeat, ranges that
    // are not numbers of 0 or more, more than `inflatedCap` bytes once inflated.
    bool Load(const QByteArray& compressed, qsizetype inflatedCap = kInflateCap);
    const QString& Error() const { return error_; }

    // The root, board, ranges, start pot, pay configuration and locked strategies; the run
    // settings (target, caps, threads, stop, progress) are the caller's.
    SolverInput Input() const;

    const GameNode* Root() const { return root_.get(); }
    const TreeBuffer::Header& Header() const { return *header_; }
    int CardCount() const { return header_->numCards; }
    float StartPot() const { return header_->startPot; }
    const ICMConfig& PayConfig() const { return header_->icmConfig; }
    const float* Range(int player) const { return header_->ranges[player]; }
    bool InHand(int player) const { return root_->folded[player] == 0; }
    // What the readers add back to the EVs that an engine reports relative to the start pot.
    double StartPotShift() const { return ::StartPotShift(context_); }
    // The node's id in the buffer; -1 for a node that is not in it.
    qint32 IdOf(const GameNode* node) const;
    // The locked entry of a node for a board (the first key that the board holds), or null.
    const NodeInfo* LockedEntry(const GameNode* node, BoardMask board) const;
    // Nodes on the root's street and on the street after it.
    int RootStreetNodeCount() const { return streetNodeCounts_[0]; }
    int NextStreetNodeCount() const { return streetNodeCounts_[1]; }

private:
    bool CheckRanges();
    void CountStreetNodes(const GameNode* node);

    QString error_;
    SituationContext context_;
    std::unique_ptr<TreeBuffer::Header> header_ = std::make_unique<TreeBuffer::Header>();
    std::unique_ptr<GameNode> root_;
    std::map<const GameNode*, qint32> ids_;
    std::vector<SolverLock> locks_;
    int streetNodeCounts_[2] = {};
};
