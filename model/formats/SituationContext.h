#pragma once

#include "model/formats/NodeInfo.h"
#include "model/tree/TreeContext.h"

#include <QString>

#include <limits>
#include <map>
#include <vector>

constexpr int kNashLevelCount = 5;

// What the binary formats read and write beside the tree itself: the situation of the
// tree context plus the bookkeeping that the tree-buffer writer, the strategies readers and
// the situation-file writer share. The table window holds one and delegates; engines and
// tests build their own. One operation uses it at a time.
struct SituationContext : TreeContext {
    std::map<qint32, GameNode*> nodeIdMap;      // pre-order id in the last buffer -> node
    qint32 lockedRecordCount = 0;               // locked strategies in the last buffer written
    bool collectStrategies = false;             // the writer also gathers every node's results
    std::vector<NodeInfo> collectedStrategies;
    std::map<BoardMask, QString> pathFlops;     // result file of each flop of a saved tree
    QString restoreFilePath;
    // Nash distance per street and level, NaN where nothing was measured.
    float nashTable[kStreetCount][kNashLevelCount];

    SituationContext()
    {
        for (auto& street : nashTable)
            for (float& value : street)
                value = std::numeric_limits<float>::quiet_NaN();
    }
};
