// The preflop window's cloud against the TrelvikServer program, whose queue solves preflop
// situations with the stand-in engine.

#include "mainwindow/MainWindow.h"

#include "cloud/PreflopSituationsWindow.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/cloud/PreflopCloud.h"
#include "preflop/PreflopWindow.h"

#include "support/environment/MemorySecretStore.h"
#include "support/servers/CloudClient.h"
#include "support/servers/PreflopCloudServer.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>

namespace {

// Upper bound for waitUntilSolved's polling; the server solves sent situations in the background,
// so the test waits up to 60 seconds rather than expecting them solved at once.
constexpr int kSolveWaitMs = 60000;

class PreflopCloudEndToEndTest : public TableWindowTest {
protected:
    // Each test starts a window pointed at the local server: its cloud port goes into the
    // settings, and auto-login is off so that every login happens only through logIn.
    void SetUp() override
    {
        TableWindowTest::SetUp();
        InitHandTables();
        port_ = server_.CloudPort();
        // A zero port means the server did not come up, and its collected errors explain why.
        ASSERT_NE(port_, 0) << server_.Errors().toStdString();
        OpenSettingsStore();
        SetSettingString("Cloud->AccountHost", "127.0.0.1");
        SetSettingInt("Cloud->Port", port_);
        SetSettingInt("Account->AutoLogin", 0);
    }

    // Logs the main window in as `login` and opens the preflop window.
    PreflopWindow& logIn(const QByteArray& login)
    {
        // Gets a session token with a direct login request carrying the digest of the server's
        // password for that account, then hands it to the window as a finished login; the preflop
        // window is opened afterwards, so it sees the logged-in state.
        const QByteArray token = CloudCall(QHostAddress(QStringLiteral("127.0.0.1")), port_, Cloud::LoginRequest,
                                           login, Cloud::LoginDigest(PreflopCloudServer::Password(login)))
                                     .payload;
        EXPECT_EQ(token.size(), 16);
        window().LoginSuccess(QString::fromLatin1(login), QString::fromLatin1(token));
        window().PushHUPreflop();
        return *window().preflopWindow;
    }

    // Sends the current situation under `name`: the queued answer fills the naming dialog and
    // accepts it, and the send must end in exactly one message, titled Success.
    void send(PreflopWindow& w, const char* name)
    {
        ui.messages.clear();
        ui.dialogAnswers.push_back([name](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QLatin1String(name));
            return int(QDialog::Accepted);
        });
        w.sendButton->click();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Success") << ui.messages[0].text.toStdString();
    }

    // True once every listed situation is solved.
    bool waitUntilSolved(PreflopSituationsWindow& list, size_t count)
    {
        // The list queries the server with these credentials, so they are copied from the window
        // on each wait. A poll succeeds only when the fetch returns 0 with exactly `count`
        // records, all solved; otherwise it sleeps 50 ms and tries again until the deadline.
        list.login = window().login;
        list.accessToken = window().accessToken;
        const QDeadlineTimer deadline(kSolveWaitMs);
        while (!deadline.hasExpired()) {
            if (list.GetSituations() == 0 && list.records.size() == count
                && std::all_of(list.records.begin(), list.records.end(),
                               [](const auto& r) { return r.status == AccountStore::kSolved; }))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Looks the entry up by its text; null when the Cloud menu has no such entry.
    static QAction* situationsAction(const PreflopWindow& w)
    {
        for (QAction* action : w.cloudMenu->actions())
            if (action->text() == "Preflop Situations")
                return action;
        return nullptr;
    }

    MemorySecretStore secrets;
    // Built with the fixture, before SetUp reads its port.
    PreflopCloudServer server_;
    quint16 port_ = 0;
};

TEST_F(PreflopCloudEndToEndTest, SentSituationsAreSolvedListedDownloadedRenamedAndDeletedByTheirOwner)
{
    TableWindow& table = start();
    PreflopWindow& w = *table.preflopWindow;
    // The Cloud menu stays hidden until a login.
    EXPECT_FALSE(w.cloudMenu->menuAction()->isVisible());
    logIn(PreflopCloudServer::Alice());
    EXPECT_TRUE(w.cloudMenu->menuAction()->isVisible());
    ASSERT_NE(situationsAction(w), nullptr);
    // An ante of 1, applied to build the tree, marks the sent situations; it shows again in column
    // 3 of the list and as the window's ante after download.
    w.anteSpin->setValue(1);
    w.applyButton->click();
    ASSERT_NE(w.root, nullptr);
    send(w, "study");
    send(w, "other");
    PreflopSituationsWindow& list = *w.situationsWindow;
    ASSERT_TRUE(waitUntilSolved(list, 2)) << server_.Errors().toStdString();
    // The first record's id, kept to request it later from another account.
    const int id = list.records[0].id.toInt();

    // Another login finds nothing of them.
    table.PushLogout();
    EXPECT_FALSE(w.cloudMenu->menuAction()->isVisible());
    logIn(PreflopCloudServer::Bob());
    // Clearing first makes the null root below show that the failed download loaded nothing.
    w.PushClearSituation();
    ui.messages.clear();
    table.DownloadPreflopSituation(id);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "Situation not found");
    EXPECT_EQ(w.root, nullptr);

    // The owner opens the list from the Cloud menu and downloads the first.
    logIn(PreflopCloudServer::Alice());
    ui.messages.clear();
    // The list window is the same object the sends used, now shown by the menu entry.
    situationsAction(w)->trigger();
    // The streamed message is evaluated only when the expectation fails, which is when a message
    // exists, so front() is reached only then.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    EXPECT_TRUE(list.isVisible());
    // Columns read here: 0 is the name, 3 the ante, 9 the status and 10 the distance.
    ASSERT_EQ(list.table->rowCount(), 2);
    EXPECT_EQ(list.table->item(0, 0)->text(), "study");
    EXPECT_EQ(list.table->item(0, 3)->text(), "1");
    EXPECT_EQ(list.table->item(0, 9)->text(), "Solved");
    // The mean of the stand-in engine's three distances, 0.3, 0.6 and 0.9, as the window shows it.
    EXPECT_EQ(list.table->item(0, 10)->text(), "0.600");
    list.table->selectRow(0);
    list.downloadButton->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    // A download closes the list and loads the record into the preflop window.
    EXPECT_FALSE(list.isVisible());
    ASSERT_NE(w.root, nullptr);
    EXPECT_EQ(w.ante, 1.0f);
    GameNode* top = NodeOfItem(w.actionTree->topLevelItem(0));
    ASSERT_NE(top, nullptr);
    ASSERT_GE(top->children.size(), 2u);
    // Each action of the first node holds an even split in its first strategy entry, e.g. 0.5 with
    // two actions.
    for (GameNode* action : top->children) {
        const NodeInfo* record = PreflopRecord(action);
        ASSERT_NE(record, nullptr);
        EXPECT_FLOAT_EQ(record->strategy[0], 1.0f / float(top->children.size()));
    }

    // Renamed, then deleted.
    list.table->selectRow(0);
    // Answers the rename dialog the next click opens; the record keeps its row.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("renamed"));
        return int(QDialog::Accepted);
    });
    list.renameButton->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    ASSERT_EQ(list.table->rowCount(), 2);
    EXPECT_EQ(list.table->item(0, 0)->text(), "renamed");
    // Confirms the deletion question.
    ui.yesNoAnswers.push_back(true);
    list.table->selectRow(0);
    list.deleteButton->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    // The deleted row held the renamed first record, so only the second send remains.
    ASSERT_EQ(list.table->rowCount(), 1);
    EXPECT_EQ(list.table->item(0, 0)->text(), "other");
}

} // namespace
