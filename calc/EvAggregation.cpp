#include "calc/EvAggregation.h"

#include "model/SituationFile.h"
#include "model/StrategyLookup.h"
#include "model/TreeWalks.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The results of a subtree, taken out of its nodes and given back when it goes. The maps
// move whole, so a pointer into an entry stays valid throughout.
class StashedResults {
public:
    explicit StashedResults(GameNode* root) : root_(root), rootBoard_(root->boardMask) { take(root); }
    ~StashedResults()
    {
        for (Node& stashed : nodes_) {
            GameNode* n = stashed.node;
            n->strategies = std::move(stashed.strategies);
            n->restores = std::move(stashed.restores);
            n->restoreFlag = stashed.restoreFlag;
            std::copy(std::begin(stashed.restoreValues), std::end(stashed.restoreValues), n->restoreValues);
            n->downloadFlag = stashed.downloadFlag;
            n->downloadSituationId = stashed.downloadSituationId;
            n->downloadNodeId = stashed.downloadNodeId;
        }
        root_->boardMask = rootBoard_;
    }
    StashedResults(const StashedResults&) = delete;
    StashedResults& operator=(const StashedResults&) = delete;

private:
    struct Node {
        GameNode* node;
        std::map<BoardMask, NodeInfo> strategies;
        std::map<BoardMask, std::vector<RestoreInfo>> restores;
        quint8 restoreFlag;
        qint32 restoreValues[2];
        quint8 downloadFlag;
        qint32 downloadSituationId;
        qint32 downloadNodeId;
    };

    void take(GameNode* n)
    {
        nodes_.push_back(Node{n, std::move(n->strategies), std::move(n->restores), n->restoreFlag,
                              {n->restoreValues[0], n->restoreValues[1]}, n->downloadFlag, n->downloadSituationId,
                              n->downloadNodeId});
        n->strategies.clear();
        n->restores.clear();
        for (GameNode* child : n->children)
            take(child);
    }

    GameNode* root_;
    BoardMask rootBoard_;
    std::vector<Node> nodes_;
};

} // namespace

float WeightedPlayerEv(const float* weights, const float* ev, const float* range)
{
    double weighted = 0.0;
    double total = 0.0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        weighted += double(weights[hand] * ev[hand] * range[hand]);
        total += double(weights[hand] * range[hand]);
    }
    return float(weighted / total);
}

bool CollectEvRecord(GameNode* root, const PlayerRanges& ranges, EvAggregationRecord& record)
{
    EvAggregationRecord collected;
    bool found = false;
    for (int player = 0; player < kPlayerCount; ++player) {
        const auto entry = FindStrategy(root, PlayerEvKey(player));
        if (entry != root->strategies.end()) {
            found = true;
            std::copy(std::begin(entry->second.EV), std::end(entry->second.EV), collected.EV[player]);
            std::copy(std::begin(entry->second.handWeights), std::end(entry->second.handWeights),
                      collected.handWeights[player]);
        }
        collected.playerEV[player] =
            WeightedPlayerEv(collected.handWeights[player], collected.EV[player], ranges[player]);
    }
    if (found)
        record = collected;
    return found;
}

void AggregateFlopEvs(SituationContext& context, GameNode* root, const PlayerRanges& ranges,
                      const std::atomic<bool>& stop, const std::function<void(int)>& progress, FlopEvMap& records)
{
    const StashedResults stash(root);
    context.nodeIdMap.clear();
    UpdateMapTree(context.nodeIdMap, root);
    const int flopCount = int(context.pathFlops.size());
    int k = 0;
    for (const auto& [mask, path] : context.pathFlops) {
        ClearStrategy(root);
        root->boardMask = mask;
        // A file that does not load leaves the root without entries, so the flop records nothing.
        OpenResultFile(context, path, nullptr);
        EvAggregationRecord record;
        if (CollectEvRecord(root, ranges, record))
            records.insert_or_assign(mask, record);
        if (flopCount > 1 && progress)
            progress(100 * k / (flopCount - 1));
        ++k;
        if (stop)
            break;
    }
}
