/*
 * Tests the situations list window: loading records from a scripted local peer, the failures that
 * leave the list as it was, and the rank and pack filters that hide rows. refresh() starts a peer
 * with one canned reply, points the port setting at it and pushes Refresh. After that the table,
 * the record list, the pack box and the scripted interface's messages are read. The filters act on
 * rows already loaded, so the filter test loads first.
 */
#include "cloud/SituationsWindow.h"

#include "model/cloud/CloudRequest.h"
#include "model/settings/SettingsStore.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/standins/ScriptedCloudPeer.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum Column { kPack = 0, kCards = 1, kCreateDate = 9, kNash = 11 };

// Builds a record with cards, pack and an optional Nash distance; date and status are fixed.
Cloud::SituationRecord Record(const char* id, const char* cards, const char* pack, const char* nash = "")
{
    Cloud::SituationRecord record;
    record.id = QString::fromLatin1(id);
    record.cards = QString::fromLatin1(cards);
    record.packName = QString::fromLatin1(pack);
    record.nashDistance = QString::fromLatin1(nash);
    record.createDate = QStringLiteral("2019-05-01 10:20:30.123");
    record.status = QStringLiteral("Solved");
    return record;
}

// One type-2 message holding the records followed by extraBytes trailing bytes.
QByteArray ListReply(const std::vector<Cloud::SituationRecord>& records, int extraBytes = 0)
{
    QByteArray payload;
    for (const Cloud::SituationRecord& record : records)
        Cloud::AppendSituationRecord(payload, record);
    payload.append(extraBytes, 'x');
    return ScriptedCloudPeer::Messages({{2, qint32(payload.size()), 0}}, payload);
}

class SituationsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        OpenSettingsStore();
        SetSettingString("Cloud->SituationsHost", "127.0.0.1");
        window = std::make_unique<SituationsWindow>(nullptr);
    }
    void TearDown() override
    {
        window.reset();
        CloseSettingsStore();
    }

    // Refreshes the list from a host that plays `reply`.
    void refresh(const QByteArray& reply)
    {
        ScriptedCloudPeer peer(reply);
        SetSettingInt("Cloud->Port", peer.Port());
        window->PushRefresh();
    }

    std::vector<bool> shownRows() const
    {
        std::vector<bool> shown;
        for (int row = 0; row < window->table->rowCount(); ++row)
            shown.push_back(!window->table->isRowHidden(row));
        return shown;
    }

    // Picks the button for a column and rank by the rank's index in "AKQJT98765432"; 'A' is button
    // 0.
    void clickFilter(int column, char rank)
    {
        window->filterButtons[column][QByteArray("AKQJT98765432").indexOf(rank)]->click();
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    std::unique_ptr<SituationsWindow> window;
};

TEST_F(SituationsWindowTest, RowsShowTheWholeRecordsWithTheirDatesAndNashDistances)
{
    EXPECT_FALSE(window->downloadButton->isEnabled());
    // 188 trailing bytes follow the two records and add no row.
    refresh(ListReply({Record("7", "Ah Kd 7c", "B pack", "0.3"), Record("9", "2c 2d 5h", "A pack")}, 700 - 512));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(window->table->rowCount(), 2);
    // A Nash field of 0.3 must read 0.100, so the cell shows a derived value with three decimals;
    // an empty field stays empty and the date drops its milliseconds.
    EXPECT_EQ(window->table->item(0, kNash)->text(), "0.100");
    EXPECT_EQ(window->table->item(1, kNash)->text(), "");
    EXPECT_EQ(window->table->item(0, kCreateDate)->text(), "2019-05-01 10:20:30");
    // The cards cell holds no text; the cards travel under Qt::UserRole.
    EXPECT_EQ(window->table->item(0, kCards)->text(), "");
    EXPECT_EQ(window->table->item(0, kCards)->data(Qt::UserRole).toString(), "Ah Kd 7c");
    EXPECT_EQ(window->table->currentRow(), 0);
    EXPECT_TRUE(window->downloadButton->isEnabled());
    QStringList packs;
    for (int i = 0; i < window->packBox->count(); ++i)
        packs << window->packBox->itemText(i);
    // The pack box starts with All, then the packs in alphabetical order, though B pack came
    // first.
    EXPECT_EQ(packs, (QStringList{"All", "A pack", "B pack"}));

    QSignalSpy download(window.get(), &SituationsWindow::DownloadSituation);
    // The download button sends the selected row's id, 9 for row 1.
    window->table->selectRow(1);
    window->downloadButton->click();
    ASSERT_EQ(download.size(), 1);
    EXPECT_EQ(download.front().at(0).toInt(), 9);
}

TEST_F(SituationsWindowTest, FailuresKeepTheListAndSayWhy)
{
    refresh(ListReply({Record("7", "Ah Kd 7c", "P")}));
    ASSERT_EQ(window->table->rowCount(), 1);
    struct Case {
        const char* what;
        QByteArray reply;
        const char* text;   // null: dropped without a word
    } cases[] = {
        {"nothing found", ScriptedCloudPeer::Messages({{-1, 0, 4}}), "Not found data error"},
        {"not logged in", ScriptedCloudPeer::Messages({{-1, 0, 3}}), "Authorization error"},
        {"another sub-code", ScriptedCloudPeer::Messages({{-1, 0, 7}}), "Unknow error"},
        {"empty payload", ScriptedCloudPeer::Messages({{2, 0, 0}}), "Download error"},
        {"payload cut short", ScriptedCloudPeer::Messages({{2, 512, 0}}, QByteArray(100, 'x')), "Download error"},
        {"no reply", QByteArray(), "Connection timeout error"},
        {"less than a record", ScriptedCloudPeer::Messages({{2, 100, 0}}, QByteArray(100, 'x')), nullptr},
    };
    // Sub-code 4 reads Not found data error and 3 Authorization error, and an empty or short
    // payload says Download error. 100 bytes that make no whole record are dropped silently. In
    // every case the one loaded row stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        refresh(c.reply);
        if (c.text) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Situations Error");
            EXPECT_EQ(ui.messages[0].text, QLatin1String(c.text));
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_EQ(window->table->rowCount(), 1);
        EXPECT_EQ(window->records.size(), 1u);
    }
}

TEST_F(SituationsWindowTest, FlopFiltersAskForRanksAndThePackFilterReplacesThem)
{
    refresh(ListReply({Record("1", "Ah Ad 7c", "P1"), Record("2", "As Kd 7c", "P1"), Record("3", "Kh Qd 7c", "P2"),
                       Record("4", "Ah Xx 7c", "P2")}));
    // Column 0 on A keeps rows whose first card is an ace, rows 0, 1 and 3; adding column 1 on A
    // leaves only Ah Ad 7c.
    clickFilter(0, 'A');
    EXPECT_EQ(shownRows(), (std::vector<bool>{true, true, false, true}));
    clickFilter(1, 'A');
    EXPECT_EQ(shownRows(), (std::vector<bool>{true, false, false, false})) << "two aces";
    // A second click on the same button clears that column, bringing back the column-0 result, and
    // chosenRows marks it with -1.
    clickFilter(1, 'A');
    EXPECT_EQ(shownRows(), (std::vector<bool>{true, true, false, true})) << "a second click clears the column";
    EXPECT_EQ(window->chosenRows[1], -1);

    // Choosing a pack drops the rank filter: Kh Qd 7c shows although column 0 still asked for an
    // ace.
    window->packBox->setCurrentText("P2");
    EXPECT_EQ(shownRows(), (std::vector<bool>{false, false, true, true}));
    window->packBox->setCurrentText("All");
    EXPECT_EQ(shownRows(), (std::vector<bool>{true, true, true, true}));
}

} // namespace
