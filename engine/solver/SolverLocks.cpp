/*
 * Gathers the user's locked strategies from the tree into SolverLocks. It walks every node depth
 * first and, at each decision, merges the locked entries its children hold for the same board key.
 */
#include "engine/solver/SolverLocks.h"

#include <set>

bool IsLockedStrategy(const NodeInfo& entry) { return entry.locked == 1 && entry.hasStrategy == 1; }

void CollectLocks(const GameNode* node, std::vector<SolverLock>& locks)
{
    if (node->type == kDecision) {
        // The set yields each key once and in ascending order, however many children lock it.
        std::set<BoardMask> keys;
        for (const GameNode* child : node->children)
            for (const auto& [key, entry] : child->strategies)
                if (IsLockedStrategy(entry))
                    keys.insert(key);
        for (BoardMask key : keys) {
            SolverLock lock;
            lock.node = node;
            lock.board = key;
            lock.strategy.assign(node->children.size() * size_t(kComboCount), 0.0f);
            lock.handMask.assign(size_t(kComboCount), true);
            for (size_t action = 0; action < node->children.size(); ++action) {
                const auto found = node->children[action]->strategies.find(key);
                if (found == node->children[action]->strategies.end() || !IsLockedStrategy(found->second))
                    continue;
                const NodeInfo& entry = found->second;
                std::copy(entry.strategy, entry.strategy + kComboCount,
                          lock.strategy.begin() + std::ptrdiff_t(action * kComboCount));
                // A child's hand mask can only narrow the lock. A mask of any other size, empty
                // included, leaves the hands unchanged.
                if (entry.handMask.size() == size_t(kComboCount))
                    for (int combo = 0; combo < kComboCount; ++combo)
                        lock.handMask[size_t(combo)] = lock.handMask[size_t(combo)] && entry.handMask[size_t(combo)];
            }
            locks.push_back(std::move(lock));
        }
    }
    // Every child is visited whatever the node's type, so decisions below end-of-street nodes are
    // reached.
    for (const GameNode* child : node->children)
        CollectLocks(child, locks);
}
