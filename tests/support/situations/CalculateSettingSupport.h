/*
 * Two helpers for tests of CalculateSetting records: one builds a record with a value chosen for
 * every field, the other compares two records with one gtest expectation per field and per street,
 * so a round trip that drops or swaps a field fails.
 */
#pragma once

#include "calc/CalculateSetting.h"

#include <gtest/gtest.h>

// Field by field, so a failure names the field.
inline void ExpectSameSetting(const CalculateSetting& actual, const CalculateSetting& expected)
{
    // The message names the street, so a mode swapped between streets shows which one.
    for (int street = 0; street < CalculateSetting::kStreetCount; ++street)
        EXPECT_EQ(actual.mode[street], expected.mode[street]) << "street " << street;
    EXPECT_EQ(actual.numCPU, expected.numCPU);
    // Exact comparison suffices because the test values, such as 0.25, are exact in binary.
    EXPECT_EQ(actual.thresholdEpsilon, expected.thresholdEpsilon);
    EXPECT_EQ(actual.loadNextStreet, expected.loadNextStreet);
    EXPECT_EQ(actual.linearModeDuring, expected.linearModeDuring);
    EXPECT_EQ(actual.compressionLevel, expected.compressionLevel);
    EXPECT_EQ(actual.abstractionLevel, expected.abstractionLevel);
    EXPECT_EQ(actual.calculateRounds, expected.calculateRounds);
    EXPECT_EQ(actual.intermediateResult, expected.intermediateResult);
}

// A record in which no field keeps its default.
inline CalculateSetting UnusualSetting()
{
    CalculateSetting setting;
    // Distinct values per street, so mixed-up streets fail.
    setting.mode[0] = 3;
    setting.mode[1] = -1;
    setting.mode[2] = 15;
    setting.numCPU = 3;
    setting.thresholdEpsilon = 0.25f;
    setting.loadNextStreet = 1;
    setting.linearModeDuring = 35;
    setting.compressionLevel = 2;
    setting.abstractionLevel = 3;
    setting.calculateRounds = true;
    setting.intermediateResult = true;
    return setting;
}
