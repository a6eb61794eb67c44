/*
 * Draws the 13 x 13 hand grid in separate layers. DrawGridFrame paints the outline and the rank
 * headers, DrawCellTexts paints a cell's hand class and value, DrawGridLines paints the
 * separators, and DrawLockBorders outlines locked hands from a node's hand mask. GridCellBox,
 * GridCellName and DrawLockBorders all split a cell number into column cell / 13 and row cell %
 * 13. The same corner and box size must go to every call so the layers line up.
 */
#include "model/widgets/HandGrid.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace {

// Index 0 is the ace and 12 the deuce, so both axes run from high to low.
constexpr char kRanksAceFirst[] = "AKQJT98765432";
constexpr int kBoxesPerSide = kGridSide + 1;   // the header row and column, then the cells
constexpr int kValueStripHeight = 10;

// Lock state of a grid cell: 0 none of its hands locked (or no hands), 2 all, 1 some.
int LockState(const NodeInfo& record, const std::vector<int>& hands)
{
    // A hand counts as locked when its bit in the record's hand mask is set; DrawLockBorders
    // checks the mask's length before calling this.
    const auto locked = std::count_if(hands.begin(), hands.end(), [&](int hand) { return record.handMask[size_t(hand)]; });
    if (locked == 0)
        return 0;
    // Example: 4 hands with 2 locked gives 1, and all 4 locked gives 2.
    return locked == long(hands.size()) ? 2 : 1;
}

} // namespace

QChar GridRankLetter(int index) { return QLatin1Char(kRanksAceFirst[index]); }

QString GridCellName(int cell)
{
    // The smaller index is the higher rank, so the name starts with the higher card. Example: cell
    // 13 is column 1, row 0, giving "AKs"; cell 1 is column 0, row 1, giving "AKo"; cell 14 is
    // column 1, row 1, giving "KK".
    const int column = cell / kGridSide;
    const int row = cell % kGridSide;
    const QChar high = GridRankLetter(std::min(row, column));
    const QChar low = GridRankLetter(std::max(row, column));
    if (row == column)
        return QString(high) + high;
    return QString(high) + low + QLatin1Char(row < column ? 's' : 'o');
}

QRect GridCellBox(int sx, int sy, int sizeX, int sizeY, int cell)
{
    // The +1 on both axes skips the header column and row, so cell 0 sits one box right of and one
    // box below (sx, sy).
    return QRect(sx + sizeX * (cell / kGridSide + 1), sy + sizeY * (cell % kGridSide + 1), sizeX, sizeY);
}

void DrawGridFrame(QPainter& painter, int sx, int sy, int sizeX, int sizeY)
{
    // With a one-pixel pen the rectangle covers width + 1 pixels, so the -1 makes the outline span
    // exactly 14 boxes.
    painter.drawRect(sx, sy, kBoxesPerSide * sizeX - 1, kBoxesPerSide * sizeY - 1);
    painter.setFont(QFont(QStringLiteral("Monaco"), 9, QFont::Bold));
    for (int i = 0; i < kGridSide; ++i) {
        const QString rank(GridRankLetter(i));
        // Each letter goes into the header row above its column and into the header column beside
        // its row.
        painter.drawText(QRect(sx + sizeX * (i + 1), sy, sizeX, sizeY), Qt::AlignCenter, rank);
        painter.drawText(QRect(sx, sy + sizeY * (i + 1), sizeX, sizeY), Qt::AlignCenter, rank);
    }
}

void DrawCellTexts(QPainter& painter, const QRect& box, int cell, const QString& value)
{
    painter.setPen(Qt::black);
    if (!value.isEmpty()) {
        painter.setFont(QFont(QStringLiteral("Monaco"), 7, QFont::Normal));
        // The value takes the bottom 10 pixels of the box, while the hand class stays centred over
        // the whole box.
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
        // Starting at i = 1 skips the outer edge that DrawGridFrame already drew, and each line
        // crosses all 14 boxes, headers included.
        painter.drawLine(sx, sy + sizeY * i, sx + kBoxesPerSide * sizeX, sy + sizeY * i);
        painter.drawLine(sx + sizeX * i, sy, sx + sizeX * i, sy + kBoxesPerSide * sizeY);
    }
}

void DrawLockBorders(QPainter& painter, int sx, int sy, int sizeX, int sizeY, const NodeInfo& record,
                     const GridCellHands& cellHands)
{
    // A mask of any other length cannot be indexed by every hand, so no borders are drawn.
    if (record.handMask.size() != size_t(kComboCount))
        return;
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
                // Each pass handles only the cells in its own state; unlocked cells never get a
                // border of their own.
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
                for (const auto& [neighbour, edge] : edges) {
                    // No edge is drawn between two cells in the same state, so a block of equally
                    // locked cells gets one outline around it.
                    if (neighbour == pass)
                        continue;
                    // Yellow is used only where a fully locked cell meets an unlocked cell or the
                    // grid's edge; every other edge is blue. Example: the edge between a fully and
                    // a partly locked cell is drawn blue on pass 2, then drawn blue again on pass
                    // 1.
                    painter.setPen(QPen(pass == 2 && neighbour == 0 ? Qt::yellow : Qt::blue, 2, Qt::SolidLine,
                                        Qt::SquareCap, Qt::BevelJoin));
                    painter.drawLine(edge);
                }
            }
        }
    }
    painter.restore();
}
