#include "mainwindow/RangeGridPainting.h"

#include "model/cards/Cards.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kSlotGap = 10;
// Legend rows repeat every 30 pixels; a row's swatch is 15 x 15, 5 pixels in from the
// legend's corner.
constexpr int kLegendRowPitch = 30;
constexpr int kSwatchInset = 5;
constexpr int kSwatchSize = 15;

const QColor kResetColours[kActionColourCount] = {
    {166, 255, 165}, {255, 255, 165}, {255, 165, 166}, {165, 166, 255},
    {255, 255, 255}, {166, 255, 165}, {255, 165, 166}, QColor(),
    {255, 255, 51},  {255, 51, 51},   {40, 204, 40},   {76, 255, 109},
    {143, 255, 143}, {143, 255, 175}, {143, 255, 207}, QColor(),
};

bool Within(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

QColor PaletteResetColour(int entry) { return kResetColours[entry]; }

QColor Blend(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](int from, int to) { return qRound(from + (to - from) * t); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor PlayedColour(const QColor* palette, double frequency, bool frequencyAtLeast)
{
    const bool always = frequencyAtLeast ? frequency >= 0.99 : frequency > 0.99;
    if (always)
        return palette[PaletteEntry::PlayedAlways];
    return Blend(palette[PaletteEntry::PlayedNever], palette[PaletteEntry::PlayedAlways], frequency);
}

QColor EvColour(const QColor* palette, double ev, double maxEV, double minEV)
{
    if (ev > 0)
        return Blend(Qt::white, palette[PaletteEntry::EvPositive], ev / maxEV);
    return Blend(Qt::white, palette[PaletteEntry::EvNegative], ev / minEV);
}

QColor EquityColour(const QColor* palette, double equity)
{
    if (equity < 0.5)
        return Blend(palette[PaletteEntry::EquityLow], palette[PaletteEntry::EquityMiddle], 2 * equity);
    return Blend(palette[PaletteEntry::EquityMiddle], palette[PaletteEntry::EquityHigh], 2 * (equity - 0.5));
}

std::vector<int> ActionColourEntries(const std::vector<QString>& actionNames)
{
    std::vector<int> entries;
    int bets = 0;
    for (const QString& name : actionNames) {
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
    if (values.empty() || !(total > 0))
        return {};
    std::vector<int> widths;
    int used = 0;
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
    if (weightMode == 1)
        height = cellHeight * meanWeight / maxMeanWeight;
    else if (weightMode == 2)
        height = cellHeight * meanWeight;
    return std::clamp(int(height + 0.5), 0, cellHeight);
}

int GridCellAt(int sx, int sy, int sizeX, int sizeY, const QPoint& point,
               const std::vector<int> (&cellHands)[kGridCellCount])
{
    int found = -1;
    for (int cell = 0; cell < kGridCellCount; ++cell) {
        const QRect box = GridCellBox(sx, sy, sizeX, sizeY, cell);
        if (!cellHands[cell].empty() && Within(point.x(), box.left(), box.left() + sizeX)
            && Within(point.y(), box.top(), box.top() + sizeY))
            found = cell;
    }
    return found;
}

int BoardSlotAt(int posX, int posY, int sizeX, int sizeY, const QPoint& point)
{
    for (int slot = 0; slot < kBoardCardCount; ++slot) {
        const int left = posX + slot * (sizeX + kSlotGap);
        if (Within(point.x(), left, left + sizeX) && Within(point.y(), posY, posY + sizeY))
            return slot;
    }
    return -1;
}

int LegendRowAt(int posX, int posY, int rowCount, const QPoint& point)
{
    for (int row = 0; row < rowCount; ++row) {
        const int top = posY + kSwatchInset + kLegendRowPitch * row;
        if (point.x() > posX + kSwatchInset && point.x() < posX + kSwatchInset + kSwatchSize && point.y() > top
            && point.y() < top + kSwatchSize)
            return row;
    }
    return -1;
}
