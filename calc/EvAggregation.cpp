/*
 * Collects, for each stored flop of a situation, the root's per-hand EVs and hand weights for each
 * player and the range-weighted EV. AggregateFlopEvs loads each flop's result file into a tree it
 * has emptied of results, and CollectEvRecord reads the root entries keyed by PlayerEvKey.
 * StashedResults hands the tree's own results back when the walk ends.
 */
#include "calc/EvAggregation.h"

#include "calc/StashedResults.h"
#include "model/formats/SituationFile.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeWalks.h"

#include <algorithm>
#include <iterator>
#include <vector>

float WeightedPlayerEv(const float* weights, const float* ev, const float* range)
{
    double weighted = 0.0;
    double total = 0.0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        // Each product is taken in float and only the sum is kept in double.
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
        // A player without an entry is still given an EV, computed from the zeroed arrays.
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
    const StashedResults stash(root, StashedResults::Locked::Stashed);
    // The id map is rebuilt from this root so that the loaded file's entries land in this tree.
    context.nodeIdMap.clear();
    UpdateMapTree(context.nodeIdMap, root);
    const int flopCount = int(context.pathFlops.size());
    int k = 0;
    for (const auto& [mask, path] : context.pathFlops) {
        // Results are cleared first, so no entry from the previous flop shows through.
        ClearStrategy(root);
        root->boardMask = mask;
        // A file that does not load leaves the root without entries, so the flop records nothing.
        OpenResultFile(context, path, nullptr);
        EvAggregationRecord record;
        if (CollectEvRecord(root, ranges, record))
            records.insert_or_assign(mask, record);
        // With 5 flops the steps are 0, 25, 50, 75 and 100. A single flop reports nothing, which
        // avoids dividing by zero.
        if (flopCount > 1 && progress)
            progress(100 * k / (flopCount - 1));
        ++k;
        // The flag is checked after the insert, so the current flop's record is kept.
        if (stop)
            break;
    }
}
