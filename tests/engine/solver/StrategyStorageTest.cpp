#include "engine/solver/StrategyStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Blocks of rows of odd widths, written one block at a time in an order other than their
// own: every row comes back within a step of what was written to it, whatever its
// neighbours hold (an Int4 row never shares a byte with the next), and the whole array
// widens in row order.
TEST(StrategyStorageTest, RowsKeepTheirOwnFiguresInEveryLevel)
{
    const struct {
        int rows;
        int width;
    } blocks[] = {{3, 7}, {2, 1}, {4, 5}, {1, 2}};
    for (int level = 0; level <= StrategyStorage::kMostCompressionLevel; ++level) {
        SCOPED_TRACE(level);
        const std::array<FigureForm, 2> forms = StrategyStorage::FormsOfLevel(level);
        StrategyStorage storage(forms[StrategyStorage::Regrets], forms[StrategyStorage::Sums]);
        std::vector<qint64> firstRows;
        for (const auto& block : blocks)
            firstRows.push_back(storage.AddRows(block.rows, block.width));
        storage.Allocate();

        std::vector<std::vector<float>> written(std::size(blocks));
        for (size_t b = std::size(blocks); b-- > 0;) {
            std::vector<float>& figures = written[b];
            for (int i = 0; i < blocks[b].rows * blocks[b].width; ++i)
                figures.push_back(float((i * 7 + int(b) * 3) % 11) - 4.0f);   // both signs, and zeros
            storage.Store(StrategyStorage::Regrets, firstRows[b], blocks[b].rows, blocks[b].width, figures.data(), 1u);
        }
        std::vector<float> expected;
        for (size_t b = 0; b < std::size(blocks); ++b) {
            std::vector<float> loaded(written[b].size());
            storage.Load(StrategyStorage::Regrets, firstRows[b], blocks[b].rows, blocks[b].width, loaded.data());
            for (size_t i = 0; i < loaded.size(); ++i) {
                const float figure = written[b][i];
                // A row's largest figure of each sign is 4 or 6 here: two neighbouring codes
                // are at most 6/7 apart, or 6 x 13/49 in the square steps of Int4.
                ASSERT_LE(std::fabs(loaded[i] - figure), 6.0f * 13.0f / 49.0f) << b << " " << i;
                ASSERT_GE(loaded[i] * figure, 0.0f) << b << " " << i;
                if (figure == 0.0f) {
                    ASSERT_EQ(loaded[i], 0.0f);
                }
            }
            expected.insert(expected.end(), loaded.begin(), loaded.end());
        }
        EXPECT_EQ(storage.Widened(StrategyStorage::Regrets), expected);
        EXPECT_EQ(storage.FigureCount(), qint64(expected.size()));
    }
}

// What a level keeps a figure in, as its memory shows on rows as wide as a range.
TEST(StrategyStorageTest, EachLevelTakesItsShareOfTheMemory)
{
    const double bytesPerFigure[] = {6.0, 3.0, 2.0, 1.5};
    for (int level = 0; level <= StrategyStorage::kMostCompressionLevel; ++level) {
        const std::array<FigureForm, 2> forms = StrategyStorage::FormsOfLevel(level);
        StrategyStorage storage(forms[StrategyStorage::Regrets], forms[StrategyStorage::Sums]);
        storage.AddRows(1000, 300);
        EXPECT_NEAR(double(storage.Bytes()) / double(storage.FigureCount()), bytesPerFigure[level], 0.1) << level;
    }
    EXPECT_EQ(StrategyStorage::FormsOfLevel(9), StrategyStorage::FormsOfLevel(StrategyStorage::kMostCompressionLevel));
}

} // namespace
