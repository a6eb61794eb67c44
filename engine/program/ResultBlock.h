#pragma once

#include "engine/program/TreeBufferSituation.h"
#include "engine/solver/SolverResult.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/SituationContext.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/StrategiesBlockWriter.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <vector>

// The typed strategies block that answers a calculation, with the ids of the request's
// tree buffer:
// - for every node after an action (every child of a decision, on the solved street and,
//   when collected, the next one): the action's strategy, EV and hand weights of the actor,
//   the opponent's EV, the node values and Nash distances; locked entries echoed as locked;
// - for the street's first node (and the next street's first nodes): node values, Nash
//   distances and the opponent's EV, under the last player to act's EV;
// - per player in the hand, under the key 1 << (60 + player): his EV and hand weights at
//   the root, for the EV aggregation;
// - the Nash distance of the strategies rounded to each level.
// Hand weights are the other players' joint reach for each hand, so that a reader weighting
// a hand by its own reach and these gets its share of the node. In chips the opponent EV
// and the node values are sent less half the start pot, which the readers add back.
class ResultBlock {
public:
    // One strategy record with every array, to estimate the block's size.
    static constexpr qint64 kRecordBytes = 48 + 4 * kHandArrayBytes;

    ResultBlock(const TreeBufferSituation& situation, const SolverResult& result);

    // levelDistances: per entry of kNashLevels, the mean Nash distance of the rounded strategies;
    // NaN for a level not measured, which gets no record (a reader takes it as not measured).
    void Build(const std::array<double, kNashLevelCount>& levelDistances);
    // The solver's state as restore rows of the street's first node on its board, and the
    // restore flag with the two restore values, so that the calculation can be continued.
    void AddRestore(const std::vector<RestoreInfo>& rows, qint32 firstValue, qint32 secondValue);
    qint32 RecordCount() const { return writer_.count(); }
    // The block as zlib stream; false when zlib fails.
    bool Compress(QByteArray& compressed) const;

private:
    void AddActionRecord(const SolverEntry& entry);
    void AddStreetRootRecord(const SolverEntry& entry);
    void AddPlayerRecords(const SolverEntry& root);
    NodeInfo& StartRecord(const SolverEntry& entry);
    void FillValues(const SolverEntry& entry);
    void FillOwnSide(const SolverEntry& entry, int player);
    void FillOpponentEv(const SolverEntry& entry, int opponent);
    int OpponentOf(int player, const GameNode* node) const;
    int LastToAct(const GameNode* node) const;

    const TreeBufferSituation& situation_;
    const SolverResult& result_;
    const float shift_;
    std::unique_ptr<NodeInfo> record_ = std::make_unique<NodeInfo>();
    StrategiesBlockWriter writer_;
};
