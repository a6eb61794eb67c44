#include "model/preflop/PreflopStrategiesBlock.h"

#include "model/formats/ByteStream.h"
#include "model/formats/SituationContext.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/StrategiesBlockWriter.h"

#include <cmath>

namespace {

bool ReadTypedBlock(const std::map<qint32, GameNode*>& nodeById, const char* buff, qsizetype len,
                    const TypedRecordForm& form)
{
    // A first pass checks the whole block, so that a damaged one files nothing.
    if (!ForEachTypedRecord(buff, len, form, [](const TypedRecord&) {}))
        return false;
    ForEachTypedRecord(buff, len, form, [&nodeById](const TypedRecord& record) {
        if (record.type == kNashLevelRecord)
            return;
        const auto node = nodeById.find(record.id);
        if (node == nodeById.end())
            return;
        NodeInfo entry = StrategyEntryOf(record);
        entry.recordType = record.type;
        // The record's own mask is not used: a preflop result belongs to no board.
        entry.boardMask = 0;
        node->second->strategies[0] = std::move(entry);
    });
    return true;
}

} // namespace

void AppendPreflopStrategies(const std::vector<NodeInfo>& collected, QByteArray& block)
{
    StrategiesBlockWriter writer(kPreflopRecordForm);
    for (const NodeInfo& entry : collected)
        writer.addResult(entry);
    writer.appendTo(block);
}

double MeanNashDistance(const NodeInfo& result)
{
    double sum = 0;
    int known = 0;
    for (float distance : result.nashDistances) {
        if (std::isfinite(distance)) {
            sum += distance;
            ++known;
        }
    }
    return known > 0 ? sum / known : 0.0;
}

float PreflopNashEpsilon(const NodeInfo& result) { return float(2.0 * MeanNashDistance(result)); }

bool ReadPreflopStrategies(const std::map<qint32, GameNode*>& nodeById, const char* buff, qsizetype len)
{
    ByteReader in(buff, len);
    qint32 first = 0;
    if (!in.getI32(first))
        return false;
    for (const TypedRecordForm& form : {kPreflopRecordForm, kTwoPlayerNashPreflopForm})
        if (first == form.tag)
            return ReadTypedBlock(nodeById, buff + in.pos(), in.remaining(), form);
    // The old form is the main window's fixed records; with no start pot nothing is shifted.
    SituationContext fixed;
    fixed.nodeIdMap = nodeById;
    return first > 0 && ReadStrategiesFromBuffer(fixed, buff, len, nullptr);
}
