/*
 * Derives what the views show from each node's base results. UpdateStreet sets board masks, seeds
 * every player's reach and calls UpdateTree, which recurses down the street. At each node it takes
 * fold values, rounds the children's mixes, makes the children's EVs relative to folding, flags
 * restores, and shows the node's own result while narrowing the actor's reach for the children. A
 * child's rounded strategy is set while its parent is visited, before the child shows it. One
 * MixRounder's scratch vectors are reused for every hand.
 */
#include "model/tree/StrategyRefresh.h"

#include "model/cards/HandTables.h"
#include "model/formats/StrategiesBlock.h"
#include "model/settings/IcmEquity.h"
#include "model/tree/StrategyLookup.h"

#include <QLatin1String>

#include <algorithm>
#include <numeric>

namespace {

// A hand below this reach no longer plays the node.
constexpr float kReachFloor = 0.0001f;
// A locked hand that reaches the node with more than this counts for the lock icon.
constexpr float kLockedReachFloor = 0.001f;

bool Blocked(int hand, BoardMask board)
{
    return (ComboMasks[hand] & board) != 0;
}

NodeInfo* ResultOf(GameNode* node)
{
    const auto entry = FindStrategy(node, node->boardMask);
    return entry == node->strategies.end() ? nullptr : &entry->second;
}

bool IsStreetRoot(const GameNode* node)
{
    return !node->parent || node->parent->type == kEndOfStreet;
}

} // namespace

int NashLevel(int rounding)
{
    // A rounding of r reads kNashLevels[r - 1]; anything outside 1..kNashLevelCount means no
    // rounding.
    return rounding >= 1 && rounding <= kNashLevelCount ? kNashLevels[rounding - 1] : 0;
}

QString NashLevelText(int rounding)
{
    static const char* const kTexts[kNashLevelCount] = {"10%", "25%", "33%", "50%", "100%"};
    // The text table is indexed only once NashLevel has accepted the rounding, so no choice can
    // read past it.
    return NashLevel(rounding) ? QLatin1String(kTexts[rounding - 1]) : QString();
}

void MixRounder::Round(int level, std::vector<float>& mix)
{
    const size_t n = mix.size();
    if (n == 0)
        return;
    const float d = float(level);
    const float sum = std::accumulate(mix.begin(), mix.end(), 0.0f);
    shares_.resize(n);
    float whole = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        // Shares are counted in units: level 4 over {0.5, 0.3, 0.2} gives 2, 1.2 and 0.8 units,
        // floored to 2, 1 and 0.
        shares_[i] = sum > 0.0f ? d * mix[i] / sum : d / float(n);
        mix[i] = float(int(shares_[i]));
        whole += mix[i];
    }
    if (whole < d) {
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0);
        // The key floor minus share is the negative fractional part, so ascending order puts the
        // largest remainder first. In the example the order is 0.8, then 1.2, then 2, and the one
        // missing unit goes to the 0.8 action: 2, 1, 1.
        std::stable_sort(order_.begin(), order_.end(),
                         [this](int a, int b) { return float(int(shares_[a])) - shares_[a] < float(int(shares_[b])) - shares_[b]; });
        // At most one extra unit per action, even if float error makes the shortfall look larger.
        for (size_t k = 0; k < size_t(d - whole) && k < n; ++k)
            mix[size_t(order_[k])] += 1.0f;
    }
    // Units back to shares: 2, 1, 1 over level 4 become 0.5, 0.25, 0.25.
    for (float& share : mix)
        share /= d;
}

QString NashDistanceLabel(const QString& name, float distance, int rounding)
{
    // The distance is printed with three decimals, as "Flop Ah Kd 2c - Nash Dist. 0.012 (25%)".
    QString label = name + QStringLiteral(" - Nash Dist. ") + QString::number(double(distance), 'f', 3);
    if (NashLevel(rounding))
        label += QStringLiteral(" (") + NashLevelText(rounding) + QLatin1Char(')');
    return label;
}

QString FrequencyLabel(const QString& currentText, float frequency)
{
    // Cutting at the first " - " replaces an earlier frequency instead of stacking them. "Bet 50 -
    // 12.00% " with 33.3 becomes "Bet 50 - 33.30% ".
    const int cut = currentText.indexOf(QStringLiteral(" - "));
    return (cut < 0 ? currentText : currentText.left(cut)) + QStringLiteral(" - ")
           + QString::number(double(frequency), 'f', 2) + QStringLiteral("% ");
}

QString RangeFrequencyText(float frequency)
{
    return QString::number(double(frequency), 'f', 2) + QLatin1Char('%');
}

LockIcon LockIconOf(const NodeInfo& entry)
{
    if (!entry.locked)
        return LockIcon::None;
    // A mask of any other size is not examined, and the entry shows the full lock.
    if (entry.handMask.size() == size_t(kComboCount)) {
        for (int hand = 0; hand < kComboCount; ++hand)
            if (entry.absoluteWeights[hand] > kLockedReachFloor && !entry.handMask[size_t(hand)])
                return LockIcon::Half;
    }
    return LockIcon::Full;
}

void AssignStreetBoard(const int (&boardCards)[kBoardCardCount], GameNode* node)
{
    node->boardMask = 0;
    if (node->street < kFlop)
        return;
    QStringList cards;
    // Slots up to street + 2 belong to the street; empty slots are skipped, so a board with
    // missing cards still gets the ones it has.
    for (int slot = 0; slot <= node->street + 2 && slot < kBoardCardCount; ++slot) {
        if (boardCards[slot] == kNoCard)
            continue;
        node->boardMask |= CardBit(boardCards[slot]);
        cards << CardToString(boardCards[slot]);
    }
    if (IsStreetRoot(node))
        node->name = node->name.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + cards.join(QLatin1Char(' '));
}

bool VisitsChild(const GameNode* node, const GameNode* child)
{
    return node->rangeButton || child->street == node->street;
}

void StrategyRefresh::UpdateBoardMask(GameNode* node)
{
    AssignStreetBoard(context_.boardCards, node);
    // A street root is relabelled here because its name may just have changed.
    if (labels_ && node->street >= kFlop && IsStreetRoot(node))
        labels_->ShowName(node);
    // Nothing below a showdown is visited.
    if (node->type == kShowdown)
        return;
    for (GameNode* child : node->children)
        if (VisitsChild(node, child))
            UpdateBoardMask(child);
}

void StrategyRefresh::UpdateStreet(GameNode* streetRoot)
{
    UpdateBoardMask(streetRoot);
    // The reach arrays live on the heap to keep them off the stack. Hands the street's board
    // blocks start at 0 for both players.
    auto p = std::make_unique<Reach>();
    for (auto& player : p->p)
        for (int hand = 0; hand < kComboCount; ++hand)
            player[hand] = Blocked(hand, streetRoot->boardMask) ? 0.0f : 1.0f;
    UpdateTree(streetRoot, *p);
}

int StrategyRefresh::RoundingAt(const GameNode* node) const
{
    return node->street >= kFlop && node->street < kStreetCount ? rounding_[node->street] : 0;
}

void StrategyRefresh::UpdateTree(GameNode* node, const Reach& p)
{
    const int rounding = RoundingAt(node);
    // The children's reach starts as a copy, and only the actor's row is narrowed in
    // ShowOwnResult.
    auto next = std::make_unique<Reach>(p);

    std::vector<float> fv;
    FoldValues(node, fv);
    DeriveChildStrategies(node, rounding);
    DeriveChildEVs(node, fv);

    // The flag is recomputed on every visit, so a node loses it once no restore fits its board.
    node->restoreFlag = FindRestore(node, node->boardMask) != node->restores.end() ? 1 : 0;
    ShowOwnResult(node, rounding, p, *next);

    if (node->type == kShowdown)
        return;
    for (GameNode* child : node->children)
        if (VisitsChild(node, child))
            UpdateTree(child, *next);
}

// What the player to act is credited with when he folds here: his commitment lost in chips,
// his seat's equity under ICM; a solved fold action carries its own value.
void StrategyRefresh::FoldValues(const GameNode* node, std::vector<float>& fv) const
{
    const int player = node->curPlayer;
    // Without ICM, folding is worth minus the chips the player has committed.
    float folded = -node->Bets[player];
    const ICMConfig& pay = context_.icmConfig;
    if (pay.mode == ICMConfig::Icm && player < 2) {
        // The folder loses what he committed; the other seat takes the start pot and it.
        double change[2] = {};
        change[player] = -double(node->Bets[player]);
        change[1 - player] = double(context_.startPot) + double(node->Bets[player]);
        folded = float(SeatEquities(pay, change)[size_t(player)]);
    }
    fv.assign(kComboCount, folded);
    for (GameNode* child : node->children) {
        if (child->type != kFoldTerminal)
            continue;
        // A fold child with a solved result replaces the default with its own base EV per hand,
        // and gives 0 to hands its board blocks.
        const NodeInfo* result = ResultOf(child);
        if (!result || !result->hasStrategy)
            continue;
        for (int hand = 0; hand < kComboCount; ++hand)
            fv[size_t(hand)] = Blocked(hand, child->boardMask) ? 0.0f : result->baseEV[hand];
    }
}

void StrategyRefresh::DeriveChildStrategies(GameNode* node, int rounding)
{
    std::vector<NodeInfo*> actions;
    for (GameNode* child : node->children) {
        NodeInfo* result = ResultOf(child);
        // Range buttons take no part in rounding. With rounding off, the base mix is copied back
        // each time, so an earlier rounding leaves no trace.
        if (result && !child->rangeButton)
            actions.push_back(result);
        if (result && !child->rangeButton && rounding == 0) {
            for (int hand = 0; hand < kComboCount; ++hand)
                if (!Blocked(hand, child->boardMask))
                    result->strategy[hand] = result->baseStrategy[hand];
        }
    }
    const int level = NashLevel(rounding);
    if (!level || actions.empty())
        return;
    std::vector<float> mix(actions.size());
    for (int hand = 0; hand < kComboCount; ++hand) {
        // Hands blocked by the board keep whatever strategy they had.
        if (Blocked(hand, node->boardMask))
            continue;
        for (size_t i = 0; i < actions.size(); ++i)
            mix[i] = actions[i]->baseStrategy[hand];
        rounder_.Round(level, mix);
        for (size_t i = 0; i < actions.size(); ++i)
            actions[i]->strategy[hand] = mix[i];
    }
}

void StrategyRefresh::DeriveChildEVs(GameNode* node, const std::vector<float>& fv)
{
    for (GameNode* child : node->children) {
        NodeInfo* result = ResultOf(child);
        if (!result || !result->hasStrategy)
            continue;
        for (int hand = 0; hand < kComboCount; ++hand)
            if (!Blocked(hand, child->boardMask))
                result->EV[hand] = result->baseEV[hand] - fv[size_t(hand)];
    }
}

void StrategyRefresh::ShowOwnResult(GameNode* node, int rounding, const Reach& p, Reach& next)
{
    NodeInfo* result = ResultOf(node);
    if (!result) {
        if (labels_)
            labels_->ShowName(node);
        return;
    }
    if (IsStreetRoot(node) && node->treeItem) {
        // A rounded street shows the street's tabled distance for that level; an unrounded one
        // shows the result's own.
        const float distance = NashLevel(rounding)
            ? context_.nashTable[node->street][rounding - 1]
            : ShownNashDistance(*result);
        result->shownNashDistance = distance;
        if (labels_)
            labels_->ShowNashDistance(node, NashDistanceLabel(node->name, distance, rounding));
    }
    if (!result->hasStrategy)
        return;

    const int actor = node->actor;
    double taken = 0.0;
    double reaching = 0.0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        if (Blocked(hand, node->boardMask))
            continue;
        const float reach = p.p[actor][hand];
        // The children see the actor's reach times this action's frequency. absoluteWeights keeps
        // the reach before it.
        next.p[actor][hand] = reach * result->strategy[hand];
        result->absoluteWeights[hand] = reach;
        // The frequency weighs each hand by handWeights. Two reaching hands of equal weight, one
        // taking the action always and one never, give 50%.
        taken += double(reach) * result->strategy[hand] * result->handWeights[hand];
        reaching += double(reach) * result->handWeights[hand];
    }
    // Hands that barely reach show 0, but only after reach and frequency have used their strategy.
    for (int hand = 0; hand < kComboCount; ++hand)
        if (p.p[actor][hand] < kReachFloor)
            result->strategy[hand] = 0.0f;
    // Nobody reaching the node plays it: 0%, not a division by nothing.
    const float frequency = reaching > 0.0 ? float(taken / reaching * 100.0) : 0.0f;
    // For a node with a strategy, this field ends up holding the frequency, replacing any distance
    // set above.
    result->shownNashDistance = frequency;
    if (labels_)
        labels_->ShowFrequency(node, frequency, LockIconOf(*result));
}
