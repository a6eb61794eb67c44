#pragma once

#include "model/cards/Cards.h"
#include "model/formats/NodeInfo.h"
#include "model/formats/SituationContext.h"
#include "model/tree/GameNode.h"

#include <QString>

#include <vector>

// What the tree views show of a solved tree is derived afresh, on every refresh, from the
// results as they were received (base strategy, base EV): per-street rounding of the mixes,
// EVs relative to folding, each hand's reach and each action's overall frequency. Refreshing
// twice therefore gives the same view.

// Shares in steps of 1/level for the rounding choices 1..5 (10%, 25%, 33%, 50%, 100%);
// 0 for no rounding or a choice outside 1..5.
int NashLevel(int rounding);
// "10%", "25%", "33%", "50%", "100%"; empty for no rounding.
QString NashLevelText(int rounding);

// Rounds one hand's mix over several actions to multiples of 1/level by largest remainder:
// every action gets the whole units of its share, the leftover units go to the largest
// fractional parts (ties to the earlier action). A mix that sums to 0 is split evenly.
class MixRounder {
public:
    // mix holds the base frequencies on entry and the rounded shares on return.
    void Round(int level, std::vector<float>& mix);

private:
    std::vector<float> shares_;
    std::vector<int> order_;
};

// The labels of the views.
// A street root with a result: its name and the street's Nash distance, with the rounding level.
QString NashDistanceLabel(const QString& name, float distance, int rounding);
// A node that has a strategy: the item's text before its first " - ", then the frequency.
QString FrequencyLabel(const QString& currentText, float frequency);
// A range button: the share of the player's range, in percent.
QString RangeFrequencyText(float frequency);

enum class LockIcon { None, Full, Half };
// A locked entry whose hand mask leaves out a hand that still reaches the node is locked only
// for part of the range.
LockIcon LockIconOf(const NodeInfo& entry);

// Sets the node's board mask to the board cards of its street and, for the first node of a
// street (no parent, or a parent that ends a street), names it after the street and its cards,
// as "Flop Ah Kd 2c". Nodes before the flop get no board.
void AssignStreetBoard(const int (&boardCards)[kBoardCardCount], GameNode* node);

// Per player and hand, the share of the hand that reaches a node.
struct Reach {
    float p[kPlayerCount][kComboCount];
};

// Where the refresh shows what it derived; the table window shows it in its tree items and
// range buttons. A refresh without labels (workers that rebuild a tree) passes none.
class RefreshLabels {
public:
    virtual ~RefreshLabels() = default;
    // The node's name, for a node without a result or a street root that was renamed.
    virtual void ShowName(GameNode* node) = 0;
    virtual void ShowNashDistance(GameNode* node, const QString& label) = 0;
    virtual void ShowFrequency(GameNode* node, float frequency, LockIcon icon) = 0;
};

// One refresh over a situation: the pay configuration, start pot and stacks come from the
// context, the per-street rounding and the street's Nash distances from the caller.
class StrategyRefresh {
public:
    StrategyRefresh(const SituationContext& context, const int (&rounding)[kStreetCount], RefreshLabels* labels)
        : context_(context), rounding_(rounding), labels_(labels)
    {
    }

    // Board masks and street-root names of a subtree: the nodes on its street, and the next
    // street's below a range stub.
    void UpdateBoardMask(GameNode* node);
    // A street from the top of its stub chain: every hand reaches it, except those the board blocks.
    void UpdateStreet(GameNode* streetRoot);
    // The subtree of node, whose hands reach it with p.
    void UpdateTree(GameNode* node, const Reach& p);

private:
    int RoundingAt(const GameNode* node) const;
    void FoldValues(const GameNode* node, std::vector<float>& fv) const;
    void DeriveChildStrategies(GameNode* node, int rounding);
    void DeriveChildEVs(GameNode* node, const std::vector<float>& fv);
    void ShowOwnResult(GameNode* node, int rounding, const Reach& p, Reach& next);

    const SituationContext& context_;
    const int (&rounding_)[kStreetCount];
    RefreshLabels* labels_;
    MixRounder rounder_;
};

// The children a view lists below the node: those on its street, and all of them below a
// range stub (the stubs lead into the next street).
bool VisitsChild(const GameNode* node, const GameNode* child);
