/*
 * Checks that LoadCalculateSetting and StoreCalculateSetting read and write a CalculateSetting in
 * the settings store under the prefix of a CalculateSettingKeys. The main window's keys have no
 * prefix and the jobs keys sit under "Jobs->". Street modes live under "<prefix>Settings->" with
 * the keys Flop, Turn and River; the other options live under "<prefix>Setting->". Each test opens
 * a fresh store in its own working folder and closes it afterwards.
 */
#include "calc/CalculateSettingStore.h"

#include "model/settings/SettingsStore.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/CalculateSettingSupport.h"

#include <gtest/gtest.h>


class CalculateSettingStoreTest : public ::testing::Test {
protected:
    // Opening the store must succeed without any message to the user, or every expectation below
    // would start from an unknown state.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        OpenSettingsStore();
        ASSERT_TRUE(ui.messages.empty());
    }
    void TearDown() override { CloseSettingsStore(); }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
};

TEST_F(CalculateSettingStoreTest, EmptyStoreGivesTheDefaultsAndStoresBackAllButTheModes)
{
    struct Case {
        CalculateSettingKeys keys;
        CalculateSetting defaults;
    };
    CalculateSetting jobsDefaults = CalculateSetting::JobsDefault();
    jobsDefaults.linearModeDuring = 55;   // the main window's value, which the jobs record borrows
    const Case cases[] = {{CalculateSettingKeys::MainWindow(), CalculateSetting()},
                          {CalculateSettingKeys::Jobs(), jobsDefaults}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.prefix.toStdString());
        // Loading from an empty store returns exactly the defaults passed in, including the
        // borrowed linear mode of 55.
        ExpectSameSetting(LoadCalculateSetting(c.keys, c.defaults), c.defaults);

        const QString streets = c.keys.prefix + QStringLiteral("Settings->");
        const QString options = c.keys.prefix + QStringLiteral("Setting->");
        // Loading writes back what it read except the street modes, which stay missing in the
        // store.
        for (const char* street : {"Flop", "Turn", "River"})
            EXPECT_EQ(GetSettingInt(streets + QLatin1String(street)), kMissingSettingInt) << street;
        EXPECT_EQ(GetSettingInt(streets + QStringLiteral("numCPU")), c.defaults.numCPU);
        EXPECT_EQ(GetSettingDouble(options + QStringLiteral("thresholdEpsilon")), 0.0);
        for (const char* option : {"loadNextStreet", "compressionLevel", "abstractionLevel", "calculateRounds",
                                   "intermediateResult"})
            EXPECT_EQ(GetSettingInt(options + QLatin1String(option)), 0) << option;
    }
    // Only the main window's record has a linearModeDuring key, and loading wrote its default of
    // 90 there.
    EXPECT_EQ(GetSettingInt(QStringLiteral("Setting->linearModeDuring")), 90);
    EXPECT_EQ(GetSettingInt(QStringLiteral("Jobs->Setting->linearModeDuring")), kMissingSettingInt);
}

TEST_F(CalculateSettingStoreTest, StoredRecordsReadBackUnderTheirOwnPrefixes)
{
    const CalculateSetting main = UnusualSetting();
    CalculateSetting jobs = CalculateSetting::JobsDefault();
    jobs.mode[2] = 8;
    jobs.numCPU = 1;
    jobs.linearModeDuring = 10;

    StoreCalculateSetting(CalculateSettingKeys::MainWindow(), main);
    StoreCalculateSetting(CalculateSettingKeys::Jobs(), jobs);

    ExpectSameSetting(LoadCalculateSetting(CalculateSettingKeys::MainWindow(), CalculateSetting()), main);
    // The jobs record keeps the linear mode it is given: it has no key for it.
    CalculateSetting expectedJobs = jobs;
    // The 10 set above never reaches the store, so the loaded record takes JobsDefault's 90.
    expectedJobs.linearModeDuring = 90;
    ExpectSameSetting(LoadCalculateSetting(CalculateSettingKeys::Jobs(), CalculateSetting::JobsDefault()),
                      expectedJobs);
    // mode[2] is the River street. The jobs record holds 8 and the main window's key holds the 15
    // from UnusualSetting, so neither record overwrites the other.
    EXPECT_EQ(GetSettingInt(QStringLiteral("Jobs->Settings->River")), 8);
    EXPECT_EQ(GetSettingInt(QStringLiteral("Settings->River")), 15);
}

TEST_F(CalculateSettingStoreTest, AnyNonZeroFlagReadsAsSet)
{
    // Flags are stored as integers, and both 5 and -2 must read as true, not only 1.
    SetSettingInt(QStringLiteral("Setting->calculateRounds"), 5);
    SetSettingInt(QStringLiteral("Setting->intermediateResult"), -2);

    const CalculateSetting setting = LoadCalculateSetting(CalculateSettingKeys::MainWindow(), CalculateSetting());

    EXPECT_TRUE(setting.calculateRounds);
    EXPECT_TRUE(setting.intermediateResult);
}
