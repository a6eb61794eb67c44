#include "preflop/PreflopWindow.h"

#include "model/cards/HandTables.h"
#include "model/preflop/PreflopStrategiesBlock.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// Hands below this reach are not listed in a grid cell.
constexpr float kListedReach = 0.0001f;
// A combo whose reach is below this cannot take the action.
constexpr float kReachedReach = 0.0001f;
// A lock counts as partial when a combo above this reach is free.
constexpr float kLockReach = 0.001f;

QString Amount(double value) { return QString::number(value, 'f', 2); }

// A Nash figure with 3 decimals; empty where the record does not know it (Player3's in
// files that carried the first two players' figures only).
QString NashText(double value) { return std::isfinite(value) ? QString::number(value, 'f', 3) : QString(); }

bool Blocked(const GameNode* node, int hand)
{
    return (node->boardMask & (CardBit(ComboCards[hand][0]) | CardBit(ComboCards[hand][1]))) != 0;
}

bool FullLockBits(const NodeInfo& record) { return record.handMask.size() == size_t(kComboCount); }

QIcon LockIcon(const NodeInfo& record)
{
    if (record.locked != 1)
        return QIcon();
    if (!FullLockBits(record))
        return QIcon(QStringLiteral(":/images/block.png"));
    for (int hand = 0; hand < kComboCount; ++hand)
        if (record.absoluteWeights[hand] > kLockReach && !record.handMask[size_t(hand)])
            return QIcon(QStringLiteral(":/images/block_half.png"));
    return QIcon(QStringLiteral(":/images/block.png"));
}

// The combos of a grid cell in display order: the column card's suit outer, the row card's
// suit inner.
std::vector<int> CellCombos(int cell)
{
    const int column = cell / kGridSide;
    const int row = cell % kGridSide;
    std::vector<int> combos;
    for (int columnSuit = 0; columnSuit < kSuitCount; ++columnSuit) {
        for (int rowSuit = 0; rowSuit < kSuitCount; ++rowSuit) {
            const bool suited = columnSuit == rowSuit;
            if (row == column ? columnSuit >= rowSuit : (row < column) != suited)
                continue;
            combos.push_back(ComboIndexOfCards[GridCard(column, columnSuit)][GridCard(row, rowSuit)]);
        }
    }
    return combos;
}

} // namespace

NodeInfo* PreflopRecord(GameNode* node)
{
    const auto entry = node->strategies.find(0);
    return entry != node->strategies.end() ? &entry->second : nullptr;
}

void PreflopWindow::UpdateStrategy()
{
    potValueLabel->clear();
    for (int p = 0; p < kPlayerCount; ++p) {
        stackValueLabels[p]->clear();
        nashValueLabels[p]->clear();
    }
    std::fill(std::begin(cellComboCounts), std::end(cellComboCounts), 0);
    for (std::vector<int>& hands : gridCells)
        hands.clear();
    currentNodeInfo = nullptr;
    if (!currentNode)
        return;

    potValueLabel->setText(Amount(currentNode->pot));
    // A fold terminal shows the stacks before the fold; the range chain has none to show.
    const GameNode* committed = currentNode;
    if (currentNode->type == kFoldTerminal)
        committed = currentNode->parent != rangeNodes[2] ? currentNode->parent : nullptr;
    if (committed)
        for (int p = 0; p < kPlayerCount; ++p)
            stackValueLabels[p]->setText(Amount(double(playerStacks[p]) + playerBets[p] - committed->Bets[p]));

    currentNodeInfo = PreflopRecord(currentNode);
    if (!currentNodeInfo)
        return;
    const NodeInfo& record = *currentNodeInfo;
    if (record.hasNashBlock == 1)
        for (int p = 0; p < kPlayerCount; ++p)
            nashValueLabels[p]->setText(NashText(record.nodeValues[p]));

    const int shownMode = record.hasStrategy && !record.hasEV && showMode == kEvShow ? kPlayedShow
        : record.hasEV && !record.hasStrategy                                        ? kEvShow
                                                                                      : showMode;
    if (shownMode != showMode) {
        showModeCombo->setCurrentIndex(shownMode);
        ChooseShowMode(shownMode);
    }

    if (!record.hasStrategy)
        return;
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        const std::vector<int> combos = CellCombos(cell);
        cellComboCounts[cell] = int(combos.size());
        for (int hand : combos)
            if (record.absoluteWeights[hand] > kListedReach)
                gridCells[cell].push_back(hand);
    }
}

void PreflopWindow::UpdateTree(GameNode* nGameNode, const float p[][kComboCount])
{
    GameNode* n = nGameNode;
    // The reach below n; on the heap, as the walk goes as deep as the betting.
    const std::unique_ptr<float[][kComboCount]> np(new float[kPlayerCount][kComboCount]);
    std::copy(&p[0][0], &p[0][0] + kPlayerCount * kComboCount, &np[0][0]);

    // What each action's EV counts from: the fold's EV when there is a solved fold, else the
    // chips the player to act has already put in.
    std::vector<float> baseline(size_t(kComboCount), -n->Bets[std::clamp(n->curPlayer, 0, kPlayerCount - 1)]);
    for (GameNode* child : n->children) {
        const NodeInfo* record = PreflopRecord(child);
        if (IsFoldAction(child) && record && record->hasStrategy)
            for (int hand = 0; hand < kComboCount; ++hand)
                baseline[size_t(hand)] = Blocked(child, hand) ? 0.0f : record->baseEV[hand];
    }
    for (GameNode* child : n->children) {
        NodeInfo* record = PreflopRecord(child);
        if (!record)
            continue;
        // The preflop engine values hands by their EV alone and no preflop record carries an
        // equity: the tables, the tooltip and the export leave it empty rather than show 0.
        std::fill(std::begin(record->equity), std::end(record->equity), std::numeric_limits<float>::quiet_NaN());
        for (int hand = 0; hand < kComboCount; ++hand) {
            if (Blocked(child, hand))
                continue;
            if (!IsRangeStub(child))
                record->strategy[hand] = record->baseStrategy[hand];
            if (record->hasStrategy)
                record->EV[hand] = record->baseEV[hand] - baseline[size_t(hand)];
        }
    }

    NodeInfo* record = PreflopRecord(n);
    if (!record || !n->parent) {
        if (n->treeItem)
            n->treeItem->setText(0, n->name);
    } else {
        if (n->treeItem && (n->parent == rangeNodes[1] || n->parent->type == kEndOfStreet)) {
            // Strategies stopped before the engine's first measurement come without a distance.
            const QString distance = record->hasNashBlock == 1
                ? QStringLiteral(" - Nash Dist. ") + NashText(MeanNashDistance(*record))
                : QString();
            n->treeItem->setText(0, n->name + distance);
        }
        if (record->hasStrategy) {
            const int a = std::clamp(n->actor, 0, kPlayerCount - 1);
            double sum = 0;
            double weighted = 0;
            for (int hand = 0; hand < kComboCount; ++hand) {
                const float arriving = p[a][hand];
                if (!Blocked(n, hand)) {
                    np[a][hand] = record->strategy[hand] * arriving;
                    record->absoluteWeights[hand] = arriving;
                    sum += arriving;
                    weighted += double(arriving) * record->strategy[hand];
                }
                if (arriving < kReachedReach)
                    record->strategy[hand] = 0.0f;
            }
            // A node its actor never reaches is taken at no share.
            record->shownNashDistance = sum > 0 ? float(weighted / sum * 100) : 0.0f;
            if (n->treeItem) {
                const QString name = n->treeItem->text(0).section(QStringLiteral(" - "), 0, 0);
                n->treeItem->setText(0, name + QStringLiteral(" - ") + Amount(record->shownNashDistance) + QStringLiteral("% "));
            }
        }
        if (n->treeItem)
            n->treeItem->setIcon(0, LockIcon(*record));
        if (n->rangeButton)
            n->rangeButton->setText(Amount(record->shownNashDistance) + QLatin1Char('%'));
    }

    if (n->type == kShowdown)
        return;
    for (GameNode* child : n->children)
        if (child->street == n->street || IsRangeStub(n))
            UpdateTree(child, np.get());
}
