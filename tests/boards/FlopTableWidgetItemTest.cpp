/*
 * Checks that FlopTableWidgetItem sorts the flop column by the BoardMask stored under Qt::UserRole
 * and any other column by the stored number rather than the shown text. It also checks that
 * FlopDelegate::FlopHtml writes a flop's cards starting from its lowest card, each followed by a
 * space.
 */
#include "boards/FlopDelegate.h"
#include "boards/FlopTableWidgetItem.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The text is only what the table shows; the UserRole data is what the comparisons use.
FlopTableWidgetItem* Item(const QString& text, const QVariant& value)
{
    auto* item = new FlopTableWidgetItem(text);
    item->setData(Qt::UserRole, value);
    return item;
}

} // namespace

TEST(FlopTableWidgetItemTest, SortsFlopsByMaskAndOtherColumnsByValue)
{
    // Masks that differ only in their low bits become one float; values whose texts sort
    // the other way round.
    const BoardMask high = CardBit(51) | CardBit(50);
    struct Row {
        BoardMask flop;
        float value;
    };
    // Ascending by mask, the low trio comes first, then the three high masks ordered by their low
    // bit 0, 1 and 2, which only an exact integer comparison separates.
    const Row rows[] = {{high | CardBit(1), 100.0f}, {high | CardBit(0), 9.5f},
                        {CardBit(0) | CardBit(1) | CardBit(2), 10.0f}, {high | CardBit(2), -2.0f}};
    QTableWidget table(0, 2);
    table.setRowCount(4);
    for (int row = 0; row < 4; ++row) {
        table.setItem(row, 0, Item(QString(), rows[row].flop));
        // The texts x0 to x3 sort in the order 100, 9.5, 10, -2, unlike the numeric order -2, 9.5,
        // 10, 100.
        table.setItem(row, 1, Item(QStringLiteral("x%1").arg(row), rows[row].value));
    }
    auto column = [&table](int col) {
        std::vector<QVariant> values;
        for (int row = 0; row < table.rowCount(); ++row)
            values.push_back(table.item(row, col)->data(Qt::UserRole));
        return values;
    };

    table.sortItems(0, Qt::AscendingOrder);
    const std::vector<QVariant> byFlop = column(0);
    EXPECT_EQ(byFlop, (std::vector<QVariant>{rows[2].flop, rows[1].flop, rows[0].flop, rows[3].flop}));

    table.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(column(1), (std::vector<QVariant>{-2.0f, 9.5f, 10.0f, 100.0f}));
    // Whole rows move, so the flop column follows the value order.
    EXPECT_EQ(column(0), (std::vector<QVariant>{rows[3].flop, rows[1].flop, rows[2].flop, rows[0].flop}));

    table.sortItems(1, Qt::DescendingOrder);
    EXPECT_EQ(column(1), (std::vector<QVariant>{100.0f, 10.0f, 9.5f, -2.0f}));

    // Outside a table the values compare as numbers.
    FlopTableWidgetItem loose, other;
    loose.setData(Qt::UserRole, 9.5f);
    other.setData(Qt::UserRole, 10.0f);
    EXPECT_TRUE(loose < other);
    EXPECT_FALSE(other < loose);
}

TEST(FlopTableWidgetItemTest, DelegateWritesTheFlopFromItsLowestCard)
{
    const int ah = ParseCard("Ah"), kd = ParseCard("Kd"), sevenClubs = ParseCard("7c");
    EXPECT_EQ(FlopDelegate::FlopHtml(CardBit(ah) | CardBit(kd) | CardBit(sevenClubs)),
              CardToHtml(sevenClubs) + " " + CardToHtml(kd) + " " + CardToHtml(ah) + " ");
    // An empty mask gives an empty string, with no trailing space.
    EXPECT_EQ(FlopDelegate::FlopHtml(0), "");
}
