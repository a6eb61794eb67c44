#include "model/tree/StrategyEditing.h"

#include "model/cards/HandTables.h"
#include "model/ranges/RangeText.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/StrategyRefresh.h"
#include "model/tree/StreetStubs.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The share of a hand that whole-fifths rounding works in.
constexpr int kRoundingSteps = 5;
// Less of a hand than this does not reach a node.
constexpr float kReachFloor = 0.0001f;

bool Touches(int hand, BoardMask mask) { return (ComboMasks[hand] & mask) != 0; }

// A range stub's decision (Play or Fold) carries the player's whole range into the street:
// a range saved from it must keep its weights for use on another board.
bool CarriesRange(const GameNode* node)
{
    if (!node->parent)
        return IsRangeStub(node);
    const std::vector<GameNode*>& siblings = node->parent->children;
    return std::any_of(siblings.begin(), siblings.end(), [](const GameNode* s) { return IsRangeStub(s); });
}

float& Frequency(GameNode* action, int hand) { return action->TempStrategy().strategy[hand]; }

// The sibling that pays for a bet first: the first passive one, else the first other one.
GameNode* PassiveSibling(GameNode* node)
{
    const std::vector<GameNode*>& siblings = node->parent->children;
    const auto passive = std::find_if(siblings.begin(), siblings.end(),
                                      [node](const GameNode* s) { return s != node && s->Bet == 0.0f; });
    if (passive != siblings.end())
        return *passive;
    const auto other = std::find_if(siblings.begin(), siblings.end(), [node](const GameNode* s) { return s != node; });
    return other != siblings.end() ? *other : nullptr;
}

} // namespace

void FillTempStrategies(GameNode* node)
{
    if (!node->parent)
        return;
    const std::vector<GameNode*>& siblings = node->parent->children;
    const float share = 1.0f / float(siblings.size());
    for (GameNode* sibling : siblings) {
        NodeInfo& temp = sibling->TempStrategy();
        const auto entry = FindStrategy(sibling, sibling->boardMask);
        if (entry != sibling->strategies.end()) {
            temp = entry->second;
            // Edits start from the stored strategy: the shown one is rounded, and a hand that
            // hardly reaches the node shows 0 in every action, which no longer sums to 1.
            std::copy(std::begin(temp.baseStrategy), std::end(temp.baseStrategy), temp.strategy);
            MarkReachedHands(temp);
        } else {
            // Without a result the actions split every hand the board leaves evenly.
            temp = GenStrategy(share, sibling->boardMask);
            temp.handMask.resize(kComboCount);
            for (int hand = 0; hand < kComboCount; ++hand)
                temp.handMask[size_t(hand)] = temp.strategy[hand] > 0.0f;
        }
        // An edited strategy is locked: the next calculation keeps it.
        temp.locked = 1;
    }
}

void StoreTempStrategies(GameNode* node)
{
    if (!node->parent)
        return;
    for (GameNode* sibling : node->parent->children) {
        NodeInfo& temp = sibling->TempStrategy();
        std::copy(std::begin(temp.strategy), std::end(temp.strategy), temp.baseStrategy);
        const auto entry = FindStrategy(sibling, sibling->boardMask);
        if (entry != sibling->strategies.end())
            entry->second = temp;
        else
            sibling->strategies.emplace(sibling->boardMask, temp);
    }
}

float SanitizedWeight(float weight)
{
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

void SetPlayedHand(GameNode* node, int hand, float played)
{
    // The board holds a card of the hand: no action plays it.
    if (Touches(hand, node->boardMask) && !CarriesRange(node)) {
        const std::vector<GameNode*> alone{node};
        for (GameNode* action : node->parent ? node->parent->children : alone)
            Frequency(action, hand) = 0.0f;
        return;
    }
    played = SanitizedWeight(played);
    if (!node->parent) {
        Frequency(node, hand) = played;
        return;
    }
    const std::vector<GameNode*>& siblings = node->parent->children;
    const size_t n = siblings.size();

    if (node->Bet == 0.0f) {
        Frequency(node, hand) = played;
        for (GameNode* sibling : siblings)
            if (sibling != node)
                Frequency(sibling, hand) = float((1.0 - double(played)) / double(n - 1));
        return;
    }

    // A bet first takes what it needs from the passive action; what that cannot give comes
    // from the other bets in proportion.
    GameNode* passive = PassiveSibling(node);
    if (!passive) {
        Frequency(node, hand) = played;
        return;
    }
    const float pool = Frequency(node, hand) + Frequency(passive, hand);
    if (played > pool && n >= 3) {
        Frequency(passive, hand) = 0.0f;
        for (GameNode* sibling : siblings) {
            if (sibling == node || sibling->Bet == 0.0f)
                continue;
            float& f = Frequency(sibling, hand);
            f = f - f * (played - pool) / (1.0f - pool);
        }
    } else {
        Frequency(passive, hand) = pool - played;
    }
    Frequency(node, hand) = played;
}

void SetPlayedHands(GameNode* node, const float weights[kComboCount])
{
    for (int hand = 0; hand < kComboCount; ++hand)
        SetPlayedHand(node, hand, weights[hand]);
}

QString StrategyText(const NodeInfo& entry, bool timesReach)
{
    float weights[kComboCount];
    for (int hand = 0; hand < kComboCount; ++hand)
        weights[hand] = entry.strategy[hand] * (timesReach ? entry.absoluteWeights[hand] : 1.0f);
    return RangeToText(weights);
}

void MarkReachedHands(NodeInfo& entry)
{
    if (!entry.handMask.empty())
        return;
    entry.handMask.resize(kComboCount);
    for (int hand = 0; hand < kComboCount; ++hand)
        entry.handMask[size_t(hand)] = entry.absoluteWeights[hand] > kReachFloor;
}

void SetLockHand(GameNode* node, int hand, bool lock)
{
    const std::vector<GameNode*> alone{node};
    for (GameNode* sibling : node->parent ? node->parent->children : alone) {
        std::vector<bool>& mask = sibling->TempStrategy().handMask;
        mask.resize(kComboCount);
        mask[size_t(hand)] = lock;
    }
}

double RangeShare(const float range[kComboCount], const float weights[kComboCount], BoardMask mask)
{
    double total = 0;
    double kept = 0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (Touches(hand, mask))
            continue;
        total += range[hand];
        kept += double(range[hand]) * weights[hand];
    }
    return total > 0 ? kept / total : 0.0;
}

void RoundedAbsoluteWeights(GameNode* node, const float range[kComboCount], float out[kComboCount])
{
    const std::vector<GameNode*> alone{node};
    const std::vector<GameNode*>& actions = node->parent ? node->parent->children : alone;
    const size_t current = size_t(std::find(actions.begin(), actions.end(), node) - actions.begin());

    MixRounder rounder;
    std::vector<float> mix(actions.size());
    for (int hand = 0; hand < kComboCount; ++hand) {
        out[hand] = 0.0f;
        if (Touches(hand, node->boardMask))
            continue;
        for (size_t a = 0; a < actions.size(); ++a)
            mix[a] = Touches(hand, actions[a]->boardMask) ? 0.0f : actions[a]->TempStrategy().strategy[hand];
        rounder.Round(kRoundingSteps, mix);
        out[hand] = range[hand] * mix[current];
    }
}
