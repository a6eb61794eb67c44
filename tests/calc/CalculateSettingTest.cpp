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
