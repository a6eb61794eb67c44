#pragma once

#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/RestoreInfo.h"
#include "model/formats/StrategiesBlock.h"

#include <QByteArray>
#include <QtGlobal>

// Builds a strategies block of the typed form, record by record, exactly as
// ReadNewStrategiesFromBuffer reads it. The engines send their results with it and the
// situation file stores its collected records with it; in the preflop form, the preflop
// module stores its results.
class StrategiesBlockWriter {
public:
    explicit StrategiesBlockWriter(const TypedRecordForm& form = kMainRecordForm) : form_(form) {}

    // A strategy record: the entry's id, board mask and flags, the node-values block when
    // hasNashBlock is 1, the strategy when hasStrategy is 1, EV and hand weights when hasEV
    // or hasOpponentEV is 1, the opponent EV when hasOpponentEV is 1. A locked entry whose
    // hand mask has a bit for every hand marks the hands outside it with 2.0 added.
    void addStrategy(const NodeInfo& entry);
    // The same with the entry's solved results: its base strategy and base EV.
    void addResult(const NodeInfo& entry);
    void addRestoreRow(qint32 id, BoardMask boardMask, const RestoreInfo& row);
    void addRestoreFlag(qint32 id, BoardMask boardMask, qint32 firstValue, qint32 secondValue);
    void addDownloadReference(qint32 id, BoardMask boardMask, qint32 situationId, qint32 serverNodeId);
    // The street's Nash distance for `level` is the mean of a and b.
    void addNashLevel(qint32 level, qint32 cardCount, float a, float b);
    // A record of the collected-strategies list, by its record type: a restore row holds
    // the row in its strategy and the two values as words in its first two Nash
    // distances, a restore flag the values in the same words, a Nash level the level and
    // card count as words in its first two node values and a and b in its first two Nash
    // distances; any other is a strategy record sent with its base strategy and base EV.
    void addCollected(const NodeInfo& record);

    qint32 count() const { return count_; }
    // Appends the block: the form's tag, the record count, then the records in the order added.
    void appendTo(QByteArray& out) const;

private:
    void putStrategy(const NodeInfo& entry, const float* strategy, const float* EV);
    void putRestoreRow(qint32 id, BoardMask boardMask, qint32 firstValue, qint32 secondValue, const float* row);
    void putTwoWordRecord(qint32 type, qint32 id, BoardMask boardMask, qint32 first, qint32 second);

    TypedRecordForm form_;
    QByteArray records_;
    qint32 count_ = 0;
};
