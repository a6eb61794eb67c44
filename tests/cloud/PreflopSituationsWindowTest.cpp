/*
 * Tests the preflop situations window against a scripted local peer: listing, renaming, deleting
 * and the flop-code link. Each command runs inside against(), which starts a peer with a canned
 * reply, writes its port to the settings, runs the command synchronously and returns the bytes the
 * window sent. SetUp gives the window its login and access token directly. After each call the
 * tests read the table, the record list, the buttons and the scripted interface's message, yes-no
 * and dialog queues.
 */
#include "cloud/PreflopSituationsWindow.h"

#include "model/settings/SettingsStore.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/standins/ScriptedCloudPeer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Table column indices the tests read cells from.
enum Column { kName = 0, kOop = 6, kFlops = 7, kCreateDate = 8, kStatus = 9, kNash = 10 };

// All three per-row permission flags take flags; "t" is the default and "f" is what turns the
// flag-bound buttons off.
Cloud::PreflopSituationRecord Record(const char* id, const char* name, const char* flags = "t")
{
    Cloud::PreflopSituationRecord record;
    record.id = QString::fromLatin1(id);
    record.name = QString::fromLatin1(name);
    record.oopPlayer = QStringLiteral("0");
    record.createDate = QStringLiteral("2019-06-01 10:20:30.123");
    record.status = QStringLiteral("Solved");
    record.nashDistance = QStringLiteral("0.5");
    record.flops = QStringLiteral("3");
    record.renameAllowed = record.deleteAllowed = record.shareAllowed = QString::fromLatin1(flags);
    return record;
}

// Packs the records into one message of type 2 whose length covers them plus extraBytes trailing
// 'x' bytes, to check that bytes too few for another record are dropped.
QByteArray ListReply(const std::vector<Cloud::PreflopSituationRecord>& records, int extraBytes = 0)
{
    QByteArray payload;
    for (const Cloud::PreflopSituationRecord& record : records)
        Cloud::AppendPreflopSituationRecord(payload, record);
    payload.append(extraBytes, 'x');
    return ScriptedCloudPeer::Messages({{2, qint32(payload.size()), 0}}, payload);
}

class PreflopSituationsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        OpenSettingsStore();
        SetSettingString("Cloud->AccountHost", "127.0.0.1");
        window = std::make_unique<PreflopSituationsWindow>(nullptr);
        window->login = QStringLiteral("me@example.com");
        window->accessToken = QStringLiteral("0123456789abcdef");
    }
    void TearDown() override
    {
        window.reset();
        CloseSettingsStore();
    }

    // Runs `command` against a host that plays `reply`; what the window sent.
    QByteArray against(const QByteArray& reply, const std::function<void()>& command)
    {
        // The peer lives only for this call, so the command must finish its whole exchange before
        // against() returns.
        ScriptedCloudPeer peer(reply);
        SetSettingInt("Cloud->Port", peer.Port());
        command();
        return peer.Received();
    }

    void refresh(const QByteArray& reply)
    {
        against(reply, [this] { window->PushRefresh(); });
    }

    // Texts of every column of row r, in column order.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int column = 0; column < window->table->columnCount(); ++column)
            cells << window->table->item(r, column)->text();
        return cells;
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    std::unique_ptr<PreflopSituationsWindow> window;
};

TEST_F(PreflopSituationsWindowTest, ListShowsWholeRecordsAndButtonsFollowTheirFlags)
{
    Cloud::PreflopSituationRecord noOop = Record("8", "second", "f");
    noOop.oopPlayer = QStringLiteral("2");
    noOop.nashDistance.clear();
    // 200 trailing bytes follow the two records and add no row.
    const QByteArray sent = against(ListReply({Record("7", "first"), noOop}, 200), [this] { window->PushRefresh(); });
    // A refresh request is 36 bytes, starting with the command word.
    EXPECT_EQ(sent.left(4), Cloud::Words({0x1c07af15}));
    EXPECT_EQ(sent.size(), 36);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(window->table->rowCount(), 2);
    EXPECT_EQ(row(0).mid(kName, 1), QStringList{"first"});
    // oopPlayer "0" reads as "Player1 - SB", while "2" leaves the cell empty, and so does an empty
    // Nash distance.
    EXPECT_EQ(row(0)[kOop], "Player1 - SB");
    EXPECT_EQ(row(0)[kFlops], "3");
    EXPECT_EQ(row(0)[kCreateDate], "2019-06-01 10:20:30");
    // The record carries 0.5 and the cell must read 0.250, so the cell shows a value derived from
    // the field with three decimals; the date drops its ".123".
    EXPECT_EQ(row(0)[kNash], "0.250");
    EXPECT_EQ(row(1)[kOop], "");
    EXPECT_EQ(row(1)[kNash], "");
    // The first row is selected after a load, and with flags "t" all four buttons are on.
    EXPECT_EQ(window->table->currentRow(), 0);
    for (QPushButton* button : {window->downloadButton, window->downloadFlopsButton, window->renameButton,
                                window->deleteButton})
        EXPECT_TRUE(button->isEnabled());
    // Row 1 has flags "f": download stays on while the flag-bound buttons go off.
    window->table->selectRow(1);
    EXPECT_TRUE(window->downloadButton->isEnabled());
    for (QPushButton* button : {window->downloadFlopsButton, window->renameButton, window->deleteButton})
        EXPECT_FALSE(button->isEnabled());

    QSignalSpy downloads(window.get(), &PreflopSituationsWindow::DownloadSituation);
    // A null item makes the double click act on the selected row, so the emitted id is 8, row 1's.
    window->SituationsDoubleClick(nullptr);
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0][0].toInt(), 8);
}

// The list changes only through a reply that holds a whole record; a damaged one says why.
TEST_F(PreflopSituationsWindowTest, AListReplyWithoutAWholeRecordKeepsTheList)
{
    // One record is loaded first so each case can show that it stays.
    refresh(ListReply({Record("7", "kept")}));
    ASSERT_EQ(window->records.size(), 1u);
    struct Case {
        const char* what;
        QByteArray reply;
        const char* text;   // null: no message
    } const cases[] = {
        {"less than a record", ListReply({}, 399), nullptr},
        {"an empty list", ListReply({}), "Download error"},
        {"a negative length", ScriptedCloudPeer::Messages({{2, -400, 0}}), "Download error"},
        {"a length past the bytes", ScriptedCloudPeer::Messages({{2, 800, 0}}, QByteArray(400, 'x')), "Download error"},
        {"nothing kept", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 4}}), "Not found data error"},
        {"an unnamed sub-code", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 9}}), "Unknow error"},
        {"no reply", QByteArray(), "Connection timeout error"},
    };
    // 399 bytes are under one record and vanish without a word. An empty list, a negative length
    // and a length beyond the bytes sent each say Download error, and sub-code 4 reads Not found
    // data error here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        refresh(c.reply);
        if (c.text) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Situations Error");
            EXPECT_EQ(ui.messages[0].text, c.text);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        ASSERT_EQ(window->records.size(), 1u);
        EXPECT_EQ(window->table->item(0, kName)->text(), "kept");
    }
}

// Rename sends the new name in its 128 bytes and refreshes; without a name nothing is sent.
TEST_F(PreflopSituationsWindowTest, RenameSendsTheNewNameOrNothing)
{
    refresh(ListReply({Record("7", "old")}));
    // Queues an answer for the next dialog the window runs: it checks that the edit starts with
    // the current name, types the name and accepts.
    const auto typeName = [this](const char* name) {
        ui.dialogAnswers.push_back([this, name](QDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
            EXPECT_EQ(edit->text(), window->records[0].name) << "the dialog starts with the current name";
            edit->setText(QLatin1String(name));
            return int(QDialog::Accepted);
        });
    };
    typeName("");
    // An empty name stops the rename before any byte is sent and shows its own error.
    EXPECT_TRUE(against(ScriptedCloudPeer::Messages({{1, 0, 0}}), [this] { window->PushRename(); }).isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "New name is empty");

    ui.messages.clear();
    typeName("new-name");
    // Rename refreshes after its done reply on the same peer, so the script carries a list reply
    // too. The sent bytes hold both requests, which is why the size check below is at-least rather
    // than equal.
    const QByteArray sent =
        against(ScriptedCloudPeer::Messages({{1, 0, 0}}) + ListReply({Record("7", "new-name")}),
                [this] { window->PushRename(); });
    // 168 = the 36 request bytes, the 4-byte id 7, and the name padded with zero bytes to 128.
    ASSERT_GE(sent.size(), 36 + 4 + 128);
    EXPECT_EQ(sent.left(4), Cloud::Words({qint32(0x84a2fb08)}));
    EXPECT_EQ(sent.mid(36, 4), Cloud::Words({7}));
    EXPECT_EQ(sent.mid(40, 128), QByteArray("new-name").leftJustified(128, '\0'));

    const struct {
        StreamMessage reply;
        const char* text;
    } refusals[] = {{{ErrorMessage, 0, 8}, "This moniker already exists"},
                    {{ErrorMessage, 0, 0}, "Initialization error"},
                    {{ErrorMessage, 0, 4}, "Unknow error"}};
    // Rename maps sub-codes on its own terms: 8 and 0 have names and 4 falls to Unknow error,
    // unlike the list, where 4 means not found.
    for (const auto& refusal : refusals) {
        ui.messages.clear();
        typeName("other");
        against(ScriptedCloudPeer::Messages({refusal.reply}), [this] { window->PushRename(); });
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, refusal.text);
    }
}

TEST_F(PreflopSituationsWindowTest, DeleteAsksFirstAndSaysWhyItFailed)
{
    refresh(ListReply({Record("7", "old")}));
    // Answering no to the question sends nothing.
    ui.yesNoAnswers.push_back(false);
    EXPECT_TRUE(against(ScriptedCloudPeer::Messages({{1, 0, 0}}), [this] { window->PushDelete(); }).isEmpty());

    ui.yesNoAnswers.push_back(true);
    const QByteArray sent = against(ScriptedCloudPeer::Messages({{ErrorMessage, 0, 4}}), [this] { window->PushDelete(); });
    EXPECT_EQ(sent.left(4), Cloud::Words({qint32(0x8172d524)}));
    // The delete request ends right after the id word, 40 bytes in all.
    EXPECT_EQ(sent.mid(36), Cloud::Words({7}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Delete Error");
    EXPECT_EQ(ui.messages[0].text, "Not found data error");
}

TEST_F(PreflopSituationsWindowTest, DownloadFlopsShowsTheLinkOfTheCode)
{
    // The host in the shown link comes from this setting.
    SetSettingString("Cloud->FlopsServer", "flops.example.com");
    refresh(ListReply({Record("7", "old")}));
    const struct {
        const char* what;
        QByteArray reply;
        const char* text;   // null: the link is shown
    } cases[] = {
        {"a code after done", ScriptedCloudPeer::Messages({{1, 0, 0}}, QByteArray("c0de").leftJustified(32, '\0')),
         nullptr},
        {"an empty code", ScriptedCloudPeer::Messages({{2, 32, 0}}, QByteArray(32, '\0')), "Not found data error"},
        {"a code cut short", ScriptedCloudPeer::Messages({{2, 32, 0}}, "c0de"), "Connection timeout error"},
        {"no such situation", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 4}}), "Not found data error"},
    };
    // The success case comes first, and its link window is closed at the end so a later case
    // cannot find a stale one. A zero-padded 32-byte code after a done header gives the link, an
    // empty code reads as not found, and a code shorter than announced reads as a timeout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        const QByteArray sent = against(c.reply, [this] { window->PushDownloadFlops(); });
        EXPECT_EQ(sent.left(4), Cloud::Words({0x61c5073d}));
        EXPECT_EQ(sent.mid(36), Cloud::Words({7}));
        QLineEdit* link = nullptr;
        // The link window is found among the visible top-level windows by its title.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Share URL")
                link = top->findChild<QLineEdit*>();
        if (c.text) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Download Flops Error");
            EXPECT_EQ(ui.messages[0].text, c.text);
            EXPECT_EQ(link, nullptr);
            continue;
        }
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->text(), "http://flops.example.com/get_situation_file.php?code=c0de");
        EXPECT_TRUE(link->isReadOnly());
        link->window()->close();
    }
}

} // namespace
