/*
 * Tests the settings store. OpenSettingsStore creates or opens config.db3 in the working folder,
 * seeds the Jobs->Input, Jobs->Output and Jobs->Error rows and makes their folders. The typed
 * getters and setters keep one Params row per key, and CloseSettingsStore ends the session. A
 * store that cannot be opened shows one error box and then answers every read as missing.
 * OpenExistingSettingsStore opens only a store that is already there, and writes through it do not
 * take effect.
 */
#include "model/settings/SettingsStore.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

// Each test starts the store in a fresh working folder and leaves the old one as it was.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The temporary working folder must exist before OpenSettingsStore, which works relative to
    // it.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // Closing in TearDown ends the session even when a test fails midway, so each test opens its
    // own store.
    void TearDown() override { CloseSettingsStore(); }

    // Rows of Params, read past the getters so the seeding can be checked whole.
    static int paramsRowCount()
    {
        // Uses the store's LocalSetting connection without opening a new one; -1 marks a failed
        // query.
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("LocalSetting"), false));
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM Params")) && query.next() ? query.value(0).toInt() : -1;
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
};

TEST_F(SettingsStoreTest, FreshFolderGetsTheDatabaseAndTheSeededJobFolders)
{
    OpenSettingsStore();

    // A normal first start shows no message.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(QFileInfo(QStringLiteral("config.db3")).isFile());
    EXPECT_EQ(paramsRowCount(), 3);
    for (const char* word : {"Input", "Output", "Error"}) {
        const QString name = QLatin1String(word);
        // Each seeded value is the folder's own name, and that folder is created under the working
        // folder.
        EXPECT_EQ(GetSettingString(QStringLiteral("Jobs->") + name), name);
        EXPECT_TRUE(QFileInfo(name).isDir()) << word;
    }
}

TEST_F(SettingsStoreTest, SecondStartKeepsRowsAndRecreatesAMissingFolder)
{
    OpenSettingsStore();
    SetSettingString(QStringLiteral("Jobs->Input"), QStringLiteral("/data/queue"));
    SetSettingInt(QStringLiteral("OOPPlayer"), 2);
    CloseSettingsStore();
    // Removes one seeded folder so the next start has to recreate it.
    ASSERT_TRUE(QDir().rmdir(QStringLiteral("Input")));

    OpenSettingsStore();

    // Three seeded rows plus OOPPlayer make 4. Seeding added no second Jobs->Input row and did not
    // overwrite its value.
    EXPECT_EQ(paramsRowCount(), 4);
    EXPECT_EQ(GetSettingString(QStringLiteral("Jobs->Input")), "/data/queue");
    EXPECT_EQ(GetSettingInt(QStringLiteral("OOPPlayer")), 2);
    // The folder made is the seeded name Input, not the stored path; the stored path is not
    // created.
    EXPECT_TRUE(QFileInfo(QStringLiteral("Input")).isDir());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/data/queue")).exists());
}

TEST_F(SettingsStoreTest, ValuesOfEveryTypeSurviveAReopen)
{
    // Quotes and statement text in keys and values must reach the table as plain data.
    const QString awkwardKey = QStringLiteral("it's \"x\"; DROP TABLE Params; --");
    // Zero and 0xff bytes check that the blob is kept as binary rather than as text.
    const QByteArray blob("\x00\x01\xff\x00zz", 6);

    OpenSettingsStore();
    SetSettingString(QStringLiteral("Account->Login"), QString::fromUtf8("J\u00f6rg \u2663 'o'"));
    SetSettingString(awkwardKey, QStringLiteral("'); DELETE FROM Params; --"));
    SetSettingInt(QStringLiteral("Int->Max"), std::numeric_limits<int>::max());
    SetSettingInt(QStringLiteral("Int->Min"), std::numeric_limits<int>::min());
    SetSettingDouble(QStringLiteral("Setting->thresholdEpsilon"), 0.1);
    SetSettingDouble(QStringLiteral("Double->Tiny"), -1e-300);
    SetSettingBlob(QStringLiteral("ICMConfig"), blob);
    CloseSettingsStore();

    OpenSettingsStore();

    // Three seeded rows plus the seven written here make 10.
    EXPECT_EQ(paramsRowCount(), 10);
    EXPECT_EQ(GetSettingString(QStringLiteral("Account->Login")), QString::fromUtf8("J\u00f6rg \u2663 'o'"));
    EXPECT_EQ(GetSettingString(awkwardKey), "'); DELETE FROM Params; --");
    EXPECT_EQ(GetSettingInt(QStringLiteral("Int->Max")), std::numeric_limits<int>::max());
    EXPECT_EQ(GetSettingInt(QStringLiteral("Int->Min")), std::numeric_limits<int>::min());
    // 0.1 and -1e-300 must come back exactly, so the value is held at full double precision.
    EXPECT_EQ(GetSettingDouble(QStringLiteral("Setting->thresholdEpsilon")), 0.1);
    EXPECT_EQ(GetSettingDouble(QStringLiteral("Double->Tiny")), -1e-300);
    EXPECT_EQ(GetSettingBlob(QStringLiteral("ICMConfig")), blob);
}

// What the four getters answer for one key.
struct Readings {
    QString text;
    int integer;
    double real;
    QByteArray bytes;
};

// Reads one key through all four getters.
Readings readAll(const QString& key)
{
    return {GetSettingString(key), GetSettingInt(key), GetSettingDouble(key), GetSettingBlob(key)};
}

void expectReadings(const Readings& actual, const Readings& expected, const char* label)
{
    EXPECT_EQ(actual.text, expected.text) << label;
    EXPECT_EQ(actual.integer, expected.integer) << label;
    EXPECT_EQ(actual.real, expected.real) << label;
    EXPECT_EQ(actual.bytes, expected.bytes) << label;
}

TEST_F(SettingsStoreTest, EachSetterLeavesOnlyItsOwnColumn)
{
    OpenSettingsStore();
    const QString key = QStringLiteral("Setting->Mixed");

    // A key never written reads as a null string, -999 for both numbers, and empty bytes.
    expectReadings(readAll(key), {QString(), -999, -999.0, QByteArray()}, "never written");

    // Each write replaces whatever an earlier setter of another type left under the key.
    SetSettingString(key, QStringLiteral("text"));
    // Once the row exists, the numeric columns the string setter left empty read as 0 instead of
    // -999.
    expectReadings(readAll(key), {QStringLiteral("text"), 0, 0.0, QByteArray()}, "string");
    SetSettingInt(key, 7);
    expectReadings(readAll(key), {QString(), 7, 0.0, QByteArray()}, "int");
    SetSettingDouble(key, 2.5);
    expectReadings(readAll(key), {QString(), 0, 2.5, QByteArray()}, "double");
    SetSettingBlob(key, QByteArray("ab"));
    expectReadings(readAll(key), {QString(), 0, 0.0, QByteArray("ab")}, "blob");
}

TEST_F(SettingsStoreTest, UnopenableStoreShowsOneBoxAndAnswersMissingValues)
{
    // A folder where the file should be cannot be opened, whoever runs the test.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("config.db3")));

    // The setter calls after the failed open must not add further boxes; exactly one is shown.
    OpenSettingsStore();
    SetSettingString(QStringLiteral("Jobs->Input"), QStringLiteral("Input"));
    SetSettingInt(QStringLiteral("OOPPlayer"), 1);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Database error");
    EXPECT_FALSE(ui.messages[0].text.isEmpty());
    // Even the seeded key reads as missing, and no job folder is made.
    expectReadings(readAll(QStringLiteral("Jobs->Input")), {QString(), -999, -999.0, QByteArray()}, "seeded key");
    expectReadings(readAll(QStringLiteral("OOPPlayer")), {QString(), -999, -999.0, QByteArray()}, "written key");
    for (const char* word : {"Input", "Output", "Error"})
        EXPECT_FALSE(QFileInfo::exists(QLatin1String(word))) << word;
}

TEST_F(SettingsStoreTest, ExistingStoreOpensForReadingOnlyAndAMissingOneIsNotCreated)
{
    // With no config.db3 present, the call fails without creating the file, and reads answer as
    // missing.
    EXPECT_FALSE(OpenExistingSettingsStore());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("config.db3")));
    EXPECT_EQ(GetSettingString(QStringLiteral("UpdatePublicKey")), QString());

    OpenSettingsStore();
    SetSettingString(QStringLiteral("UpdatePublicKey"), QStringLiteral("key"));
    CloseSettingsStore();
    // The job folders are removed so the later listing can show that the read-only open does not
    // recreate them.
    for (const char* word : {"Input", "Output", "Error"})
        ASSERT_TRUE(QDir().rmdir(QLatin1String(word)));

    ASSERT_TRUE(OpenExistingSettingsStore());
    EXPECT_EQ(GetSettingString(QStringLiteral("UpdatePublicKey")), "key");
    // The store is open for reading only, so the write leaves the old value in place.
    SetSettingString(QStringLiteral("UpdatePublicKey"), QStringLiteral("changed"));
    EXPECT_EQ(GetSettingString(QStringLiteral("UpdatePublicKey")), "key");
    // Only config.db3 may be in the folder: no job folders and no other file.
    EXPECT_EQ(QDir().entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("config.db3")});
    EXPECT_TRUE(ui.messages.empty());
}
