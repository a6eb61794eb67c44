/*
 * Serializes typed-form records into a private byte buffer, records_, and counts them in count_.
 * appendTo later puts the form's tag and that count in front, so records can be added one by one
 * before the block is emitted. Each add method ends in one of three writers: putStrategy for node
 * records, putTwoWordRecord for restore flags, download references and the head of a restore row,
 * or addNashLevel's own layout. The form chosen at construction decides the record type written
 * for node records, how many Nash values go out and whether hand weights follow the EV.
 */
#include "model/formats/StrategiesBlockWriter.h"

#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlock.h"

namespace {

// Writes kComboCount values in hand order, 4 bytes each, so the array given must hold at least
// kComboCount floats.
void PutHands(ByteWriter& out, const float* values)
{
    for (int hand = 0; hand < kComboCount; ++hand)
        out.putF32(values[hand]);
}

// The strategy as a locked record carries it: hands outside a full hand mask marked.
void PutLockedStrategy(ByteWriter& out, const NodeInfo& entry, const float* strategy)
{
    // A hand mask whose size is not exactly kComboCount carries no usable range; every value then
    // goes out unmarked, as for an unlocked strategy.
    const bool marks = entry.handMask.size() == size_t(kComboCount);
    for (int hand = 0; hand < kComboCount; ++hand) {
        const bool outside = marks && !entry.handMask[size_t(hand)];
        // Example: a hand outside the range with strategy 0.3 is written as 2.3; readers see it
        // above the 1.5 threshold and turn it back into 0.3 with its bit cleared.
        out.putF32(outside ? strategy[hand] + kOutsideRangeMark : strategy[hand]);
    }
}

} // namespace

void StrategiesBlockWriter::addStrategy(const NodeInfo& entry)
{
    putStrategy(entry, entry.strategy, entry.EV);
}

void StrategiesBlockWriter::addResult(const NodeInfo& entry)
{
    // Same layout as addStrategy; only the arrays differ.
    putStrategy(entry, entry.baseStrategy, entry.baseEV);
}

void StrategiesBlockWriter::addRestoreRow(qint32 id, BoardMask boardMask, const RestoreInfo& row)
{
    putRestoreRow(id, boardMask, row.firstValue, row.secondValue, row.row);
}

void StrategiesBlockWriter::addRestoreFlag(qint32 id, BoardMask boardMask, qint32 firstValue, qint32 secondValue)
{
    putTwoWordRecord(kRestoreFlagRecord, id, boardMask, firstValue, secondValue);
}

void StrategiesBlockWriter::addDownloadReference(qint32 id, BoardMask boardMask, qint32 situationId,
                                                 qint32 serverNodeId)
{
    putTwoWordRecord(kDownloadReferenceRecord, id, boardMask, situationId, serverNodeId);
}

// Type, level, card count and the two halves at 4 bytes each make 20 bytes, the smallest typed
// record that kSmallestTypedRecordBytes assumes.
void StrategiesBlockWriter::addNashLevel(qint32 level, qint32 cardCount, float a, float b)
{
    ByteWriter out(records_);
    out.putI32(kNashLevelRecord);
    out.putI32(level);
    out.putI32(cardCount);
    out.putF32(a);
    out.putF32(b);
    ++count_;
}

void StrategiesBlockWriter::addCollected(const NodeInfo& record)
{
    switch (record.recordType) {
    case kRestoreRowRecord:
        // WordOfFloat turns the float slots back into the integers that collecting stored there
        // with FloatOfWord; the row rides in the strategy array.
        putRestoreRow(record.id, record.boardMask, WordOfFloat(record.nashDistances[0]),
                      WordOfFloat(record.nashDistances[1]), record.strategy);
        break;
    case kRestoreFlagRecord:
        addRestoreFlag(record.id, record.boardMask, WordOfFloat(record.nashDistances[0]),
                       WordOfFloat(record.nashDistances[1]));
        break;
    case kNashLevelRecord:
        // The level and card count come back from node-value slots; the two halves pass through as
        // floats unchanged.
        addNashLevel(WordOfFloat(record.nodeValues[0]), WordOfFloat(record.nodeValues[1]), record.nashDistances[0],
                     record.nashDistances[1]);
        break;
    default:
        // Strategy records from the collected list go out with their base strategy and base EV
        // rather than the strategy and EV fields.
        addResult(record);
        break;
    }
}

void StrategiesBlockWriter::appendTo(QByteArray& block) const
{
    // Writes the state at the time of the call; records added afterwards are not in this block,
    // and calling twice appends the records twice.
    ByteWriter out(block);
    out.putI32(form_.tag);
    out.putI32(count_);
    out.putBytes(records_);
}

void StrategiesBlockWriter::putStrategy(const NodeInfo& entry, const float* strategy, const float* EV)
{
    ByteWriter out(records_);
    // The main form writes every node record as a strategy record; the preflop forms write the
    // entry's own type so their readers can tell the records apart.
    out.putI32(form_.restoreRecords ? qint32(kStrategyRecord) : entry.recordType);
    out.putI32(entry.id);
    out.putI64(entry.boardMask);
    out.putU8(entry.hasStrategy);
    out.putU8(entry.hasEV);
    out.putU8(entry.hasOpponentEV);
    out.putU8(entry.spareFlag);
    out.putU8(entry.hasNashBlock);
    out.putU8(entry.hasNashValue);
    out.putU8(entry.locked);
    // Each flag counts only when it is exactly 1; any other nonzero value is written as the flag
    // byte but none of its data follows.
    if (entry.hasNashBlock == 1) {
        for (int i = 0; i < form_.nashValues; ++i)
            out.putF32(entry.nodeValues[i]);
        for (int i = 0; i < form_.nashValues; ++i)
            out.putF32(entry.nashDistances[i]);
    }
    if (entry.hasStrategy == 1) {
        if (entry.locked == 1)
            PutLockedStrategy(out, entry, strategy);
        else
            PutHands(out, strategy);
    }
    // The EV (and, in the main form, the hand weights) goes out when either EV flag is 1, so a
    // record with only hasOpponentEV still carries an EV array before the opponent EV.
    if (entry.hasEV == 1 || entry.hasOpponentEV == 1) {
        PutHands(out, EV);
        if (form_.handWeights)
            PutHands(out, entry.handWeights);
    }
    if (entry.hasOpponentEV == 1)
        PutHands(out, entry.opponentEV);
    ++count_;
}

void StrategiesBlockWriter::putRestoreRow(qint32 id, BoardMask boardMask, qint32 firstValue, qint32 secondValue,
                                          const float* row)
{
    putTwoWordRecord(kRestoreRowRecord, id, boardMask, firstValue, secondValue);
    ByteWriter out(records_);
    PutHands(out, row);
}

void StrategiesBlockWriter::putTwoWordRecord(qint32 type, qint32 id, BoardMask boardMask, qint32 first,
                                             qint32 second)
{
    ByteWriter out(records_);
    out.putI32(type);
    out.putI32(id);
    out.putI64(boardMask);
    out.putI32(first);
    out.putI32(second);
    ++count_;
}
