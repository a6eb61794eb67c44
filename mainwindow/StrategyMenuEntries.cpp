/*
 * Decides which entries a game node's strategy context menu offers, each with text, icon and slot
 * name, in a fixed order. The tests read the node's own entry for its board mask, its parent's
 * shape and its children. Locking needs a strategy with a Nash value; adding a node needs room
 * under the child and bet limits, a possible raise and no locked child; the check, call and fold
 * entries depend on whether the street so far holds only checks.
 */
#include "mainwindow/StrategyMenuEntries.h"

#include "model/tree/NodeEditing.h"
#include "model/tree/StrategyLookup.h"

#include <QString>

#include <algorithm>

namespace {

// A node offers at most this many actions.
constexpr int kMostChildren = 5;
constexpr int kMostBets = 5;

const NodeInfo* OwnEntry(GameNode* node)
{
    // Null when the node has no entry for its board mask; the helpers below treat null as neither
    // having a strategy nor being locked.
    const auto entry = FindStrategy(node, node->boardMask);
    return entry == node->strategies.end() ? nullptr : &entry->second;
}

bool HasStrategy(const NodeInfo* entry) { return entry && entry->hasStrategy; }
bool IsLocked(const NodeInfo* entry) { return entry && entry->locked; }

bool HasType(const GameNode* node, qint32 type) { return node && node->type == type; }

template <typename Test>
bool AnyChild(const GameNode* node, Test test)
{
    return std::any_of(node->children.begin(), node->children.end(), test);
}

// The strategy of a node's action can be edited where the node's parent is a decision between it
// and other actions.
bool HasAlternatives(const GameNode* node)
{
    return node->parent && node->parent->type != kEndOfStreet && node->parent->children.size() > 1;
}

// Example: a decision node with 3 unlocked children, a possible raise and 4 bets allows it; more
// than kMostChildren children, a locked child or 5 bets forbid it. A node whose first child ends
// the street passes the type test even when it is no decision.
bool MayAddNode(GameNode* node, const float (&playerStacks)[kPlayerCount])
{
    const int childCount = int(node->children.size());
    if (childCount < 1 || childCount > kMostChildren)
        return false;
    if (node->children.front()->type != kEndOfStreet && node->type != kDecision)
        return false;
    if (!CanRaise(node, playerStacks))
        return false;
    if (AnyChild(node, [](GameNode* child) { return IsLocked(OwnEntry(child)); }))
        return false;
    return node->numBets < kMostBets;
}

// Reached from the start of its street by checks only.
bool ChecksAroundSoFar(const GameNode* node)
{
    if (node->Bet != 0.0f)
        return false;
    const GameNode* parent = node->parent;
    if (!parent)
        return false;
    // Directly after the street start, as long as the node has at most kMostChildren children.
    if (int(node->children.size()) <= kMostChildren && HasType(parent, kEndOfStreet))
        return true;
    const GameNode* grandparent = parent->parent;
    if (parent->Bet != 0.0f || !grandparent)
        return false;
    // Otherwise up to two checks back: through an unbet parent to a grandparent or
    // great-grandparent that ends a street.
    return HasType(grandparent, kEndOfStreet) || HasType(grandparent->parent, kEndOfStreet);
}

bool ChildNamed(const GameNode* node, const char* word)
{
    // Matched by a word in a child's name, e.g. an existing "Call" child hides Add Call.
    return AnyChild(node, [word](const GameNode* child) { return child->name.contains(QLatin1String(word)); });
}

bool MayEditNode(const GameNode* node, const NodeInfo* own) { return !IsLocked(own) && IsAmountAction(node); }

} // namespace

std::vector<StrategyMenuEntry> StrategyMenuEntries(GameNode* node, const float (&playerStacks)[kPlayerCount])
{
    const NodeInfo* own = OwnEntry(node);
    std::vector<StrategyMenuEntry> entries;
    auto offer = [&entries](bool shown, const StrategyMenuEntry& entry) {
        if (shown)
            entries.push_back(entry);
    };

    // Entries are pushed in this order, which is the order the menu shows.
    offer(HasAlternatives(node), {"Edit Strategy", kEditNodeIcon, "PushEditStrategy()"});
    offer(HasStrategy(own) && !own->locked && own->hasNashValue, {"Lock Strategy", kBlockIcon, "PushLockStrategy()"});
    offer(HasStrategy(own) && own->locked, {"Unlock Strategy", kBlockIcon, "PushLockStrategy()"});
    offer(HasStrategy(own), {"Copy Strategy", kCopyIcon, "PushCopyStrategy()"});
    offer(HasStrategy(own), {"Copy Abs. Strategy", kCopyIcon, "PushCopyAbsStrategy()"});
    offer(HasAlternatives(node), {"Paste Strategy", kPasteIcon, "PushPasteStrategy()"});
    offer(MayAddNode(node, playerStacks), {"Add Node", kAddIcon, "PushAddNode()"});
    // In a street of checks only Add Check is offered, and only while no child has a zero bet;
    // otherwise a decision with at most kMostChildren children offers whichever of Call and Fold
    // is missing.
    if (ChecksAroundSoFar(node)) {
        offer(!AnyChild(node, [](const GameNode* child) { return child->Bet == 0.0f; }),
              {"Add Check", kAddIcon, "PushAddCheck()"});
    } else if (node->type == kDecision && int(node->children.size()) <= kMostChildren) {
        offer(!ChildNamed(node, "Call"), {"Add Call", kAddIcon, "PushAddCall()"});
        offer(!ChildNamed(node, "Fold"), {"Add Fold", kAddIcon, "PushAddFold()"});
    }
    offer(MayEditNode(node, own), {"Edit Node", kEditRangeIcon, "PushEditNode()"});
    offer(node->parent && node->parent->children.size() > 1 && !IsLocked(own),
          {"Delete Node", kDeleteIcon, "PushDeleteNode()"});
    // Rebuild Branch is offered for every node.
    offer(true, {"Rebuild Branch", kRebuildIcon, "PushRecreateNode()"});
    return entries;
}
