/*
 * Paints the 13 x 13 hand grid and its legend and maps points back to grid cells and legend rows.
 * GridCellBox gives the cell geometry to both the drawing functions and GridCellAt, with the
 * header row and column taking the first box on each axis. DrawGridCells works in two passes: it
 * first sums each cell's listed hands, weighted by absoluteWeights, to find the EV extremes and
 * the heaviest mean weight, then fills each cell for the show mode, scaled to those extremes, and
 * writes its texts. Palette entries, picked per action by ActionColourEntries or per mode by
 * FixedLegendEntries, index the colour array the caller passes in.
 */
#include "widgets/cards/HandGrid.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Index 0 is the ace and 12 the two, the order of both grid axes.
constexpr char kRanksAceFirst[] = "AKQJT98765432";
// 13 cells plus one header box gives 14 boxes on each axis.
constexpr int kBoxesPerSide = kGridSide + 1;   // the header row and column, then the cells
// Height of the strip along a cell's bottom that holds its value text.
constexpr int kValueStripHeight = 10;
// Legend rows repeat every 30 pixels; a row's swatch is 15 x 15, 5 pixels in from the
// legend's corner.
constexpr int kLegendRowPitch = 30;
constexpr int kSwatchInset = 5;
constexpr int kSwatchSize = 15;

// Indexed by PaletteEntry; entries 7 and 15 have no role and are left as invalid colours.
const QColor kResetColours[kPaletteSize] = {
    {166, 255, 165}, {255, 255, 165}, {255, 165, 166}, {165, 166, 255},
    {255, 255, 255}, {166, 255, 165}, {255, 165, 166}, QColor(),
    {255, 255, 51},  {255, 51, 51},   {40, 204, 40},   {76, 255, 109},
    {143, 255, 143}, {143, 255, 175}, {143, 255, 207}, QColor(),
};

// Both ends count as inside.
bool Within(int value, int low, int high) { return value >= low && value <= high; }

// Sums over the listed hands of a grid cell, each weighted by its reach.
struct WeightedSums {
    double weight = 0;
    double strategy = 0;
    double ev = 0;
    double equity = 0;
};

// Dividing strategy, ev or equity by weight gives the reach-weighted mean of the cell; when every
// weight is 0 that is 0 / 0, a NaN, which callers catch with std::isfinite.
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
std::vector<double> ActionShares(const std::vector<GridAction>& actions, const std::vector<int>& hands)
{
    std::vector<double> shares;
    for (const GridAction& action : actions) {
        double share = 0;
        for (int hand : hands)
            share += double(action.result->strategy[hand]) * action.result->absoluteWeights[hand];
        shares.push_back(share);
    }
    return shares;
}

// Share 0.1234 gives "12.34", without a percent sign.
QString Percent(double share) { return QString::number(share * 100, 'f', 2); }

QString SignedValue(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    // Only positive values get a '+': 1.5 with 2 decimals gives "+1.50", while 0 gives "0.00".
    return value > 0 ? QLatin1Char('+') + text : text;
}

// The largest and smallest cell mean EV (floored at 0.01 either way) and the heaviest mean
// weight of the cells, which the EV colours and the normalised fill are scaled to.
struct GridExtremes {
    double maxEV = 0.01;
    // Stays at +0.01 when no cell has a negative mean EV; otherwise it is negative, so a negative
    // EV divided by it gives a positive blend share.
    double minEV = 0.01;
    double maxMeanWeight = 0.01;
};

// The value texts of the legend rows of the modes with fixed rows.
std::vector<QString> LegendTexts(int showMode)
{
    // Rows match FixedLegendEntries' entries one for one.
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

// Averages over liveCount combos, not over the listed hands; 0 when liveCount is 0 or less.
double MeanWeight(const WeightedSums& sums, int liveCount) { return liveCount > 0 ? sums.weight / liveCount : 0.0; }

// Lock state of a grid cell: 0 none of its hands locked (or no hands), 2 all, 1 some.
int LockState(const NodeInfo& record, const std::vector<int>& hands)
{
    // handMask is indexed by combo; DrawLockBorders, the only caller, checks its size beforehand.
    const auto locked = std::count_if(hands.begin(), hands.end(), [&](int hand) { return record.handMask[size_t(hand)]; });
    if (locked == 0)
        return 0;
    return locked == long(hands.size()) ? 2 : 1;
}

} // namespace

// entry must lie in 0..kPaletteSize - 1; no range check is made.
QColor PaletteResetColour(int entry) { return kResetColours[entry]; }

QColor Blend(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Alpha of both colours is dropped. t = 0.25 from (0, 0, 0) to (200, 100, 40) gives (50, 25,
    // 10).
    auto mix = [t](int from, int to) { return qRound(from + (to - from) * t); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor PlayedColour(const QColor* palette, double frequency, bool frequencyAtLeast)
{
    // Frequency 0.995 counts as always played either way, exactly 0.99 only with frequencyAtLeast;
    // lower frequencies blend from PlayedNever toward PlayedAlways, so 0.5 gives the midpoint.
    const bool always = frequencyAtLeast ? frequency >= 0.99 : frequency > 0.99;
    if (always)
        return palette[PaletteEntry::PlayedAlways];
    return Blend(palette[PaletteEntry::PlayedNever], palette[PaletteEntry::PlayedAlways], frequency);
}

QColor EvColour(const QColor* palette, double ev, double maxEV, double minEV)
{
    // EV 0 takes the negative branch with share 0 and so gives white. EV 1.5 with maxEV 3 gives
    // the colour halfway from white to EvPositive.
    if (ev > 0)
        return Blend(Qt::white, palette[PaletteEntry::EvPositive], ev / maxEV);
    return Blend(Qt::white, palette[PaletteEntry::EvNegative], ev / minEV);
}

QColor EquityColour(const QColor* palette, double equity)
{
    // Equity 0.25 gives the midpoint of EquityLow and EquityMiddle, 0.75 the midpoint of
    // EquityMiddle and EquityHigh; values outside 0..1 are clamped by Blend.
    if (equity < 0.5)
        return Blend(palette[PaletteEntry::EquityLow], palette[PaletteEntry::EquityMiddle], 2 * equity);
    return Blend(palette[PaletteEntry::EquityMiddle], palette[PaletteEntry::EquityHigh], 2 * (equity - 0.5));
}

std::vector<int> ActionColourEntries(const std::vector<QString>& actionNames)
{
    std::vector<int> entries;
    int bets = 0;
    for (const QString& name : actionNames) {
        // Matching is case-sensitive and Check or Call is tested first, so a name holding both
        // "Call" and "Fold" counts as a call. Bets wrap after five: names Fold, Check and six bets
        // give 9, 8, 10, 11, 12, 13, 14, 10.
        if (name.contains(QLatin1String("Check")) || name.contains(QLatin1String("Call")))
            entries.push_back(PaletteEntry::CheckOrCall);
        else if (name.contains(QLatin1String("Fold")))
            entries.push_back(PaletteEntry::Fold);
        else
            entries.push_back(PaletteEntry::FirstBet + bets++ % PaletteEntry::BetCount);
    }
    return entries;
}

std::vector<int> BarWidths(const std::vector<double>& values, int width)
{
    const double total = std::accumulate(values.begin(), values.end(), 0.0);
    // !(total > 0) also rejects a NaN total, and infinite totals are rejected too, so every
    // division below is by a positive finite number.
    if (values.empty() || !(total > 0) || !std::isfinite(total))
        return {};
    std::vector<int> widths;
    int used = 0;
    // Every width but the last is rounded to nearest and the last takes the rest, so the widths
    // add up to width exactly: values 1, 1, 1 in 100 pixels give 33, 33, 34.
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        widths.push_back(int(values[k] / total * width + 0.5));
        used += widths.back();
    }
    widths.push_back(width - used);
    return widths;
}

int FillHeight(int weightMode, int cellHeight, double meanWeight, double maxMeanWeight)
{
    double height = cellHeight;
    // Mode 1 scales so the heaviest cell fills its box, mode 2 treats meanWeight as a 0..1 share,
    // and any other mode fills fully. With cellHeight 30, meanWeight 0.5 and max 2, mode 1 gives
    // 7.5 rounded to 8 and mode 2 gives 15.
    if (weightMode == 1)
        height = cellHeight * meanWeight / maxMeanWeight;
    else if (weightMode == 2)
        height = cellHeight * meanWeight;
    return std::clamp(int(height + 0.5), 0, cellHeight);
}

int GridCellAt(int sx, int sy, int sizeX, int sizeY, const QPoint& point,
               const GridCellHands& cellHands)
{
    // The scan goes on after a hit and keeps the last match; cells run column by column and both
    // bounds are inclusive, so a point on an edge two listed cells share lands in the later one.
    int found = -1;
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
        if (!cellHands[cell].empty() && Within(point.x(), box.left(), box.left() + sizeX)
            && Within(point.y(), box.top(), box.top() + sizeY))
            found = cell;
    }
    return found;
}

int LegendRowAt(int posX, int posY, int rowCount, const QPoint& point)
{
    for (int row = 0; row < rowCount; ++row) {
        const int top = posY + kSwatchInset + kLegendRowPitch * row;
        // Bounds are strict, so a point on a swatch's edge matches no row; row 1's swatch spans
        // posY + 35 to posY + 50.
        if (point.x() > posX + kSwatchInset && point.x() < posX + kSwatchInset + kSwatchSize && point.y() > top
            && point.y() < top + kSwatchSize)
            return row;
    }
    return -1;
}

// index must lie in 0..12; there is no range check.
QChar GridRankLetter(int index) { return QLatin1Char(kRanksAceFirst[index]); }

std::vector<int> ListedHands(const GridCellHands& cells, int selectedCell)
{
    // Any index outside the grid, not only -1, lists the hands of every cell.
    if (selectedCell >= 0 && selectedCell < kGridCellCount)
        return cells[selectedCell];
    std::vector<int> hands;
    for (const std::vector<int>& cellHands : cells)
        hands.insert(hands.end(), cellHands.begin(), cellHands.end());
    return hands;
}

QString GridCellName(int cell)
{
    const int column = cell / kGridSide;
    const int row = cell % kGridSide;
    // The smaller index is the higher rank. Cell 1 (column 0, row 1) gives "AKo", cell 13 (column
    // 1, row 0) gives "AKs", and cell 0 gives "AA".
    const QChar high = GridRankLetter(std::min(row, column));
    const QChar low = GridRankLetter(std::max(row, column));
    if (row == column)
        return QString(high) + high;
    return QString(high) + low + QLatin1Char(row < column ? 's' : 'o');
}

QRect GridCellBox(int sx, int sy, int sizeX, int sizeY, int cell)
{
    // The +1 skips the header box: with sizeX 20 and sizeY 15, cell 14 (column 1, row 1) starts at
    // (sx + 40, sy + 30).
    return QRect(sx + sizeX * (cell / kGridSide + 1), sy + sizeY * (cell % kGridSide + 1), sizeX, sizeY);
}

void DrawGridFrame(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    // The -1 keeps the 1-pixel outline within the 14 boxes, since a rectangle's outline covers one
    // pixel more than its width and height.
    painter.drawRect(sx, sy, kBoxesPerSide * sizeX - 1, kBoxesPerSide * sizeY - 1);
    painter.setFont(QFont(QStringLiteral("Monaco"), 9, QFont::Bold));
    for (int i = 0; i < kGridSide; ++i) {
        const QString rank(GridRankLetter(i));
        // The same letter heads column i along the top and row i down the left.
        painter.drawText(QRect(sx + sizeX * (i + 1), sy, sizeX, sizeY), Qt::AlignCenter, rank);
        painter.drawText(QRect(sx, sy + sizeY * (i + 1), sizeX, sizeY), Qt::AlignCenter, rank);
    }
}

void DrawCellTexts(QPainter& painter, const QRect& box, int cell, const QString& value)
{
    painter.setPen(Qt::black);
    if (!value.isEmpty()) {
        painter.setFont(QFont(QStringLiteral("Monaco"), 7, QFont::Normal));
        const QRect strip(box.left(), box.top() + box.height() - kValueStripHeight, box.width(), kValueStripHeight);
        painter.drawText(strip, Qt::AlignCenter, value);
    }
    painter.setFont(QFont(QStringLiteral("Courier"), 9, QFont::Normal));
    painter.drawText(box, Qt::AlignCenter, GridCellName(cell));
}

void DrawGridLines(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    painter.setPen(Qt::black);
    for (int i = 1; i <= kGridSide; ++i) {
        // i = 1 is the boundary between the headers and the cells; the outer border comes from
        // DrawGridFrame's rectangle.
        painter.drawLine(sx, sy + sizeY * i, sx + kBoxesPerSide * sizeX, sy + sizeY * i);
        painter.drawLine(sx + sizeX * i, sy, sx + sizeX * i, sy + kBoxesPerSide * sizeY);
    }
}

void DrawSelectedCell(QPainter& painter, int sx, int sy, int sizeX, int sizeY, int cell)
{
    // Saved and restored so the red 2-pixel pen doesn't carry over into later drawing.
    painter.save();
    painter.setPen(QPen(Qt::red, 2));
    const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
    painter.drawRect(box.left(), box.top(), sizeX - 1, sizeY - 1);
    painter.restore();
}

void DrawLockBorders(QPainter& painter, int sx, int sy, int sizeX, int sizeY, const NodeInfo& record,
                     const GridCellHands& cellHands)
{
    // Without a mask of one entry per combo, no borders are drawn at all.
    if (record.handMask.size() != size_t(kComboCount))
        return;
    // Indexed [column][row] to match cell = column * 13 + row.
    int states[kGridSide][kGridSide];
    for (int column = 0; column < kGridSide; ++column)
        for (int row = 0; row < kGridSide; ++row)
            states[column][row] = LockState(record, cellHands[column * kGridSide + row]);
    // Outside the grid counts as unlocked.
    auto stateAt = [&states](int column, int row) {
        const bool inside = column >= 0 && column < kGridSide && row >= 0 && row < kGridSide;
        return inside ? states[column][row] : 0;
    };

    painter.save();
    // Fully locked cells first, so that the partly locked cells' edges lie on top.
    for (int pass : {2, 1}) {
        for (int column = 0; column < kGridSide; ++column) {
            for (int row = 0; row < kGridSide; ++row) {
                if (states[column][row] != pass)
                    continue;
                const int left = sx + sizeX * (column + 1);
                const int right = left + sizeX;
                const int top = sy + sizeY * (row + 1);
                const int bottom = top + sizeY;
                const struct {
                    int neighbour;
                    QLine edge;
                } edges[] = {
                    {stateAt(column - 1, row), QLine(left, top, left, bottom)},
                    {stateAt(column, row - 1), QLine(left, top, right, top)},
                    {stateAt(column + 1, row), QLine(right, top, right, bottom)},
                    {stateAt(column, row + 1), QLine(left, bottom, right, bottom)},
                };
                // Edges toward a neighbour in the same state are skipped, so each block of
                // same-state cells gets one outline. Unlocked cells draw nothing; a fully locked
                // cell draws yellow only against unlocked cells or the edge, and blue against a
                // partly locked one, which draws that edge blue again in pass 1.
                for (const auto& [neighbour, edge] : edges) {
                    if (neighbour == pass)
                        continue;
                    painter.setPen(QPen(pass == 2 && neighbour == 0 ? Qt::yellow : Qt::blue, 2, Qt::SolidLine,
                                        Qt::SquareCap, Qt::BevelJoin));
                    painter.drawLine(edge);
                }
            }
        }
    }
    painter.restore();
}

void FillActionBars(QPainter& painter, const QRect& box, const std::vector<GridAction>& actions,
                    const std::vector<int>& hands, const QColor* palette)
{
    // BarWidths returns one width per action or none, so widths[k] always belongs to actions[k].
    const std::vector<int> widths = BarWidths(ActionShares(actions, hands), box.width());
    int left = box.left();
    for (std::size_t k = 0; k < widths.size(); ++k) {
        painter.fillRect(QRect(left, box.top(), widths[k], box.height()), palette[actions[k].colourEntry]);
        left += widths[k];
    }
}

void DrawGridCells(QPainter& painter, int sx, int sy, int sizeX, int sizeY, const NodeInfo& record,
                   const GridCellHands& cellHands, const GridFill& fill)
{
    GridExtremes extremes;
    WeightedSums sums[kGridCellCount];
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        if (cellHands[cell].empty())
            continue;
        sums[cell] = Sum(record, cellHands[cell]);
        // The mean is taken over fill.cellWeightCounts[cell] combos.
        const double meanWeight = MeanWeight(sums[cell], fill.cellWeightCounts[cell]);
        if (std::isfinite(meanWeight))
            extremes.maxMeanWeight = std::max(extremes.maxMeanWeight, meanWeight);
        // Computed even when the record has no EV, but only then used for the extremes.
        const double meanEV = sums[cell].ev / sums[cell].weight;
        if (record.hasEV && std::isfinite(meanEV)) {
            if (meanEV > 0)
                extremes.maxEV = std::max(extremes.maxEV, meanEV);
            else if (meanEV < 0)
                extremes.minEV = std::min(extremes.minEV, meanEV);
        }
    }
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        if (cellHands[cell].empty())
            continue;
        const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
        const WeightedSums& cellSums = sums[cell];
        const double meanWeight = MeanWeight(cellSums, fill.cellWeightCounts[cell]);
        const int height =
            FillHeight(fill.weightMode, sizeY, std::isfinite(meanWeight) ? meanWeight : 0.0, extremes.maxMeanWeight);
        // QRect::bottom() is top + height - 1, hence the +1: a fill of height h takes the box's
        // last h pixel rows, growing up from its bottom.
        const QRect area(box.left(), box.bottom() - height + 1, sizeX, height);
        QString value;
        switch (fill.showMode) {
        case kPlayedShow: {
            // With zero total weight this is NaN, so the cell gets no fill and no text.
            const double frequency = cellSums.strategy / cellSums.weight;
            if (std::isfinite(frequency)) {
                painter.fillRect(area, PlayedColour(fill.palette, frequency));
                value = Percent(frequency);
            }
            break;
        }
        case kEvShow: {
            double ev = cellSums.ev / cellSums.weight;
            // A non-finite mean EV is shown as 0, giving a white fill and the text "0.00".
            if (!std::isfinite(ev))
                ev = 0;
            painter.fillRect(area, EvColour(fill.palette, ev, extremes.maxEV, extremes.minEV));
            value = SignedValue(ev, 2);
            break;
        }
        case kStrategyShow:
            // Strategy bars carry no value text.
            FillActionBars(painter, area, fill.actions, cellHands[cell], fill.palette);
            break;
        case kEquityShow: {
            const double equity = cellSums.equity / cellSums.weight;
            if (std::isfinite(equity)) {
                painter.fillRect(area, EquityColour(fill.palette, equity));
                value = Percent(equity);
            }
            break;
        }
        default:
            break;
        }
        // Texts are drawn after the fill so they lie on top of it.
        DrawCellTexts(painter, box, cell, value);
    }
}

std::vector<int> FixedLegendEntries(int showMode)
{
    // Rows match LegendTexts' texts one for one.
    switch (showMode) {
    case kPlayedShow:
        return {PaletteEntry::PlayedAlways, PaletteEntry::PlayedNever};
    case kEvShow:
        return {PaletteEntry::EvPositive, PaletteEntry::EvNegative};
    case kEquityShow:
        return {PaletteEntry::EquityHigh, PaletteEntry::EquityMiddle, PaletteEntry::EquityLow};
    default:
        return {};
    }
}

void DrawLegend(QPainter& painter, int posX, int posY, int showMode, const QColor* palette,
                const std::vector<int>& entries, const std::vector<QString>& actionNames)
{
    const std::vector<QString> texts = LegendTexts(showMode);
    painter.save();
    painter.setFont(QFont(QStringLiteral("Monaco"), 8));
    for (int row = 0; row < int(entries.size()); ++row) {
        const int y = posY + kSwatchInset + kLegendRowPitch * row;
        const QRect swatch(posX + kSwatchInset, y, kSwatchSize, kSwatchSize);
        painter.fillRect(swatch, palette[entries[row]]);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        if (showMode == kStrategyShow) {
            // actionNames may be shorter than entries; rows past its end get an empty name.
            const QString name = row < int(actionNames.size()) ? actionNames[size_t(row)] : QString();
            // section(' ', 1) keeps everything from the second word on, so "X Bet 10" becomes "Bet
            // 10".
            painter.drawText(QRect(posX + 30, y, 80, 20), Qt::AlignLeft | Qt::AlignTop,
                             name.section(QLatin1Char(' '), 1));
        } else if (row < int(texts.size())) {
            painter.drawText(QRect(posX + 30, y, 10, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("-"));
            // The value is right-aligned in the 70 pixels after the "-" column.
            painter.drawText(QRect(posX + 40, y, 70, 20), Qt::AlignRight | Qt::AlignTop, texts[size_t(row)]);
        }
    }
    painter.restore();
}
