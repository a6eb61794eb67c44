#include "mainwindow/MainWindow.h"

#include "mainwindow/DecisionActions.h"
#include "mainwindow/RangeGridPainting.h"
#include "model/settings/UserInterface.h"
#include "model/widgets/CardFace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kListedWeight = 0.0001f;
constexpr int kLastMadeCategory = kFirstDrawCategory - 1;
constexpr int kCategoryRowHeight = 20;
constexpr int kCategoryBarWidth = 115;
constexpr int kCategoryBarHeight = 16;
constexpr int kLegendRowPitch = 30;
constexpr int kSlotGap = 10;

enum ShowMode { kPlayedShow = 0, kEvShow = 1, kStrategyShow = 2, kEquityShow = 3 };

// Sums over the listed hands of a grid cell or a category, each weighted by its reach.
struct WeightedSums {
    double weight = 0;
    double strategy = 0;
    double ev = 0;
    double equity = 0;
};

WeightedSums Sum(const NodeInfo& result, const std::vector<int>& hands)
{
    WeightedSums sums;
    for (int hand : hands) {
        const double w = result.absoluteWeights[hand];
        sums.weight += w;
        sums.strategy += w * result.strategy[hand];
        sums.ev += w * result.EV[hand];
        sums.equity += w * result.equity[hand];
    }
    return sums;
}

// Per action, the weight of the hands that take it.
std::vector<double> ActionShares(const std::vector<ActionResult>& actions, const std::vector<int>& hands)
{
    std::vector<double> shares;
    for (const ActionResult& action : actions) {
        double share = 0;
        for (int hand : hands)
            share += double(action.result->strategy[hand]) * action.result->absoluteWeights[hand];
        shares.push_back(share);
    }
    return shares;
}

// Bars side by side from `box`'s left edge, in the actions' colours.
void FillActionBars(QPainter& painter, const QRect& box, const std::vector<ActionResult>& actions,
                    const std::vector<int>& hands, const QColor* palette)
{
    const std::vector<int> widths = BarWidths(ActionShares(actions, hands), box.width());
    int left = box.left();
    for (std::size_t k = 0; k < widths.size(); ++k) {
        painter.fillRect(QRect(left, box.top(), widths[k], box.height()), palette[actions[k].colourEntry]);
        left += widths[k];
    }
}

QString Percent(double share) { return QString::number(share * 100, 'f', 2); }

QString SignedValue(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    return value > 0 ? QLatin1Char('+') + text : text;
}

// The largest and smallest cell mean EV (floored at 0.01 either way) and the heaviest mean
// weight of the cells, which the EV colours and the normalised fill are scaled to.
struct GridExtremes {
    double maxEV = 0.01;
    double minEV = 0.01;
    double maxMeanWeight = 0.01;
};

double MeanWeight(const WeightedSums& sums, int liveCount) { return liveCount > 0 ? sums.weight / liveCount : 0.0; }

// The palette entries of the legend rows of a show mode; in "Strategy Show" one per action
// of the decision that led into `node`.
std::vector<int> LegendEntries(int showMode, const GameNode* node)
{
    switch (showMode) {
    case kPlayedShow:
        return {PaletteEntry::PlayedAlways, PaletteEntry::PlayedNever};
    case kEvShow:
        return {PaletteEntry::EvPositive, PaletteEntry::EvNegative};
    case kStrategyShow:
        return node && node->parent ? ActionColourEntries(ActionNames(node->parent)) : std::vector<int>();
    case kEquityShow:
        return {PaletteEntry::EquityHigh, PaletteEntry::EquityMiddle, PaletteEntry::EquityLow};
    default:
        return {};
    }
}

// The value texts of the legend rows of the modes with fixed rows.
std::vector<QString> LegendTexts(int showMode)
{
    switch (showMode) {
    case kPlayedShow:
        return {QStringLiteral("100.00%"), QStringLiteral("0.00%")};
    case kEvShow:
        return {QStringLiteral("EV > 0.00"), QStringLiteral("EV < 0.00")};
    case kEquityShow:
        return {QStringLiteral("100.00"), QStringLiteral("50.00"), QStringLiteral("0.00")};
    default:
        return {};
    }
}

// An action's name without its first word, the player.
QString ActionWithoutPlayer(const QString& name) { return name.section(QLatin1Char(' '), 1); }

} // namespace

void TableWindow::paintEvent(QPaintEvent*)
{
    // A running worker may be rebuilding the tree; the data area waits until it is done.
    if (workerRunning())
        return;
    QPainter painter(this);
    DrawHadsRange(painter, kGridLeft, kGridTop, kCellWidth, kCellHeight);
    DrawBoard(painter, kBoardLeft, kBoardTop, kSlotWidth, kSlotHeight);
    DrawTips(painter, kLegendLeft, kLegendTop);
    DrowCalusters(painter, kClustersLeft, kClustersTop);
}

void TableWindow::DrawHadsRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    DrawGridFrame(painter, sx, sy, sizeX, sizeY);

    if (currentNode && currentStrategy) {
        const NodeInfo& result = *currentStrategy;
        GridExtremes extremes;
        WeightedSums sums[kGridCellCount];
        for (int cell = 0; cell < kGridCellCount; ++cell) {
            if (gridCellHands[cell].empty())
                continue;
            sums[cell] = Sum(result, gridCellHands[cell]);
            extremes.maxMeanWeight =
                std::max(extremes.maxMeanWeight, MeanWeight(sums[cell], gridCellLiveCounts[cell]));
            const double meanEV = sums[cell].ev / sums[cell].weight;
            if (result.hasEV && std::isfinite(meanEV)) {
                if (meanEV > 0)
                    extremes.maxEV = std::max(extremes.maxEV, meanEV);
                else if (meanEV < 0)
                    extremes.minEV = std::min(extremes.minEV, meanEV);
            }
        }
        const std::vector<ActionResult> actions = ActionsWithResults(currentNode);
        const bool filled = showMode == kEvShow ? result.hasEV != 0 : result.hasStrategy != 0;
        for (int cell = 0; filled && cell < kGridCellCount; ++cell) {
            if (gridCellHands[cell].empty())
                continue;
            const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
            const WeightedSums& cellSums = sums[cell];
            const int height = FillHeight(weightMode, sizeY, MeanWeight(cellSums, gridCellLiveCounts[cell]),
                                          extremes.maxMeanWeight);
            const QRect fill(box.left(), box.bottom() - height + 1, sizeX, height);
            QString value;
            switch (showMode) {
            case kPlayedShow: {
                const double frequency = cellSums.strategy / cellSums.weight;
                painter.fillRect(fill, PlayedColour(actionColours, frequency));
                value = Percent(frequency);
                break;
            }
            case kEvShow: {
                double ev = cellSums.ev / cellSums.weight;
                if (!std::isfinite(ev))
                    ev = 0;
                painter.fillRect(fill, EvColour(actionColours, ev, extremes.maxEV, extremes.minEV));
                value = SignedValue(ev, 2);
                break;
            }
            case kStrategyShow:
                FillActionBars(painter, fill, actions, gridCellHands[cell], actionColours);
                break;
            case kEquityShow: {
                const double equity = cellSums.equity / cellSums.weight;
                painter.fillRect(fill, EquityColour(actionColours, equity));
                value = Percent(equity);
                break;
            }
            default:
                break;
            }
            DrawCellTexts(painter, box, cell, value);
        }
    }

    DrawGridLines(painter, sx, sy, sizeX, sizeY);
    DrawLocksRange(painter, sx, sy, sizeX, sizeY);

    if (currentNode && currentStrategy && selectedHand >= 0 && selectedHand < kGridCellCount
        && !gridCellHands[selectedHand].empty()) {
        painter.save();
        painter.setPen(QPen(Qt::red, 2));
        const QRect box = GridCellBox(sx, sy, sizeX, sizeY, selectedHand);
        painter.drawRect(box.left(), box.top(), sizeX - 1, sizeY - 1);
        painter.restore();
    }
}

void TableWindow::DrawLocksRange(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    if (currentStrategy && currentStrategy->locked)
        DrawLockBorders(painter, sx, sy, sizeX, sizeY, *currentStrategy, gridCellHands);
}

void TableWindow::DrawBoard(QPainter& painter, int posX, int posY, int sizeX, int sizeY)
{
    UpdateStateCards();
    for (int slot = 0; slot < kBoardCardCount; ++slot) {
        const int left = posX + slot * (sizeX + kSlotGap);
        painter.drawRect(left, posY, sizeX - 1, sizeY - 1);
        const int card = situation.boardCards[slot];
        if (card != kNoCard)
            DrawCard(painter, left + sizeX / 2, posY + sizeY / 2, sizeX, sizeY, card, false);
        if (cardStates[slot] != 0) {
            painter.save();
            painter.setPen(QPen(cardStates[slot] == 2 ? Qt::red : Qt::green, 2));
            painter.drawRect(left, posY, sizeX - 1, sizeY - 1);
            painter.restore();
        }
    }
}

void TableWindow::DrowCalusters(QPainter& painter, int posX, int posY)
{
    if (!currentStrategy || !currentStrategy->hasEV)
        return;
    const NodeInfo& result = *currentStrategy;

    double maxEV = 0.01;
    double minEV = 0.01;
    for (const std::vector<int>& hands : categoryHands)
        for (int hand : hands)
            if (result.absoluteWeights[hand] != 0) {
                maxEV = std::max(maxEV, double(result.EV[hand]));
                minEV = std::min(minEV, double(result.EV[hand]));
            }
    const std::vector<ActionResult> actions = ActionsWithResults(currentNode);

    painter.save();
    painter.setFont(categoryLabels[0]->font());
    int rowCount = 0;
    for (int category = 0; category < kHandCategoryCount; ++category) {
        if (!categoryChecks[category]->isHidden()) {
            const int y = posY + kCategoryRowHeight * rowCount++;
            const QRect bar(posX + 15, y + 2, kCategoryBarWidth, kCategoryBarHeight);
            std::vector<int> hands = categoryHands[category];
            if (showMode == kStrategyShow) {
                FillActionBars(painter, bar, actions, hands, actionColours);
            } else {
                auto value = [&](int hand) {
                    if (showMode == kEvShow)
                        return result.EV[hand];
                    return showMode == kEquityShow ? result.equity[hand] : result.strategy[hand];
                };
                auto colour = [&](int hand) {
                    if (showMode == kEvShow)
                        return EvColour(actionColours, result.EV[hand], maxEV, minEV);
                    if (showMode == kEquityShow)
                        return EquityColour(actionColours, result.equity[hand]);
                    return PlayedColour(actionColours, result.strategy[hand], false);
                };
                // Hands without weight take no room in the bar.
                hands.erase(std::remove_if(hands.begin(), hands.end(),
                                           [&](int hand) { return !(result.absoluteWeights[hand] > 0); }),
                            hands.end());
                std::stable_sort(hands.begin(), hands.end(), [&](int a, int b) { return value(a) > value(b); });
                double total = 0;
                for (int hand : hands)
                    total += result.absoluteWeights[hand];
                if (total > 0) {
                    QLinearGradient gradient(bar.left(), y + 10, bar.left() + kCategoryBarWidth, y + 10);
                    double reached = 0;
                    for (int hand : hands) {
                        gradient.setColorAt(reached / total, colour(hand));
                        reached += result.absoluteWeights[hand];
                    }
                    gradient.setColorAt(std::min(reached / total, 1.0), colour(hands.back()));
                    painter.fillRect(bar, gradient);
                }
            }
            const QRect textBox(posX + 20, y, 110, kCategoryRowHeight);
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                             HandCategoryCaption(HandCategory(category)));
            painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, categoryLabels[category]->text());
        }
        // The draw categories start one row below the made ones.
        if (category == kLastMadeCategory)
            ++rowCount;
    }
    painter.restore();
}

void TableWindow::DrawTips(QPainter& painter, int posX, int posY)
{
    if (!currentStrategy || !currentStrategy->hasEV)
        return;
    const std::vector<int> entries = LegendEntries(showMode, currentNode);
    const std::vector<QString> texts = LegendTexts(showMode);
    painter.save();
    painter.setFont(QFont(QStringLiteral("Monaco"), 8));
    for (int row = 0; row < int(entries.size()); ++row) {
        const int y = posY + 5 + kLegendRowPitch * row;
        const QRect swatch(posX + 5, y, 15, 15);
        painter.fillRect(swatch, actionColours[entries[row]]);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        if (showMode == kStrategyShow) {
            painter.drawText(QRect(posX + 30, y, 80, 20), Qt::AlignLeft | Qt::AlignTop,
                             ActionWithoutPlayer(currentNode->parent->children[row]->name));
        } else {
            painter.drawText(QRect(posX + 30, y, 10, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("-"));
            painter.drawText(QRect(posX + 40, y, 70, 20), Qt::AlignRight | Qt::AlignTop, texts[row]);
        }
    }
    painter.restore();
}

void TableWindow::CheckTips(QMouseEvent* event, int posX, int posY)
{
    const std::vector<int> entries = LegendEntries(showMode, currentNode);
    const int row = LegendRowAt(posX, posY, int(entries.size()), event->pos());
    if (row < 0)
        return;
    QColor& colour = actionColours[entries[row]];
    if (event->button() == Qt::LeftButton) {
        QColor chosen = colour;
        if (!UserInterface::instance().getColor(&chosen, QString()))
            return;
        colour = chosen;
    } else if (event->button() == Qt::RightButton) {
        colour = PaletteResetColour(entries[row]);
    }
    WriteShowConfig();
    repaint();
}

int TableWindow::GetCardFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    return BoardSlotAt(posX, posY, sizeX, sizeY, QPoint(mouseX, mouseY));
}

int TableWindow::GetHandFromCoord(int posX, int posY, int sizeX, int sizeY, int mouseX, int mouseY)
{
    return GridCellAt(posX, posY, sizeX, sizeY, QPoint(mouseX, mouseY), gridCellHands);
}
