/*
 * Checks the CalculateSetting defaults and the packing of a street mode as algorithm * 4 +
 * accuracy. The mode is split with C++ division and remainder, which truncate towards zero. For
 * example, 14 is algorithm 3 with accuracy 2, while -5 gives -5 / 4 = -1 with remainder -1. So
 * negative modes yield a negative accuracy, and ModeOf still rebuilds every case.
 */
#include "calc/CalculateSetting.h"

#include <gtest/gtest.h>

TEST(CalculateSettingTest, MainWindowAndJobsDefaultsDifferOnlyInTheStreetModes)
{
    const CalculateSetting main;
    EXPECT_EQ(main.mode[0], 14);
    EXPECT_EQ(main.mode[1], 8);
    EXPECT_EQ(main.mode[2], 12);
    const CalculateSetting jobs = CalculateSetting::JobsDefault();
    for (int street = 0; street < 3; ++street)
        EXPECT_EQ(jobs.mode[street], -1);
    EXPECT_EQ(jobs.numCPU, main.numCPU);
    EXPECT_EQ(jobs.linearModeDuring, 90);
}

TEST(CalculateSettingTest, ModesSplitAsIntegerDivisionTruncatesTowardsZero)
{
    struct Case {
        qint32 mode;
        int algorithm;
        int accuracy;
    };
    const Case cases[] = {
        {14, 3, 2}, {8, 2, 0}, {12, 3, 0}, {19, 4, 3}, {0, 0, 0}, {3, 0, 3},
        {-1, 0, -1}, {-3, 0, -3}, {-4, -1, 0}, {-5, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalculateSetting::AlgorithmOf(c.mode), c.algorithm) << c.mode;
        EXPECT_EQ(CalculateSetting::AccuracyOf(c.mode), c.accuracy) << c.mode;
        EXPECT_EQ(CalculateSetting::ModeOf(c.algorithm, c.accuracy), c.mode) << c.mode;
    }
}
