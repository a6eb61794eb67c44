// The main window's cloud commands against a TrelvikServer on free loopback ports.

#include "mainwindow/MainWindow.h"

#include "cloud/LoginWindow.h"
#include "cloud/SituationsWindow.h"
#include "mainwindow/HeadsUpSituation.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/formats/Zlib.h"
#include "servers/AccountStore.h"

#include "support/environment/MemorySecretStore.h"
#include "support/servers/ServerThread.h"
#include "support/standins/ScriptedCloudPeer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kAlice = QStringLiteral("alice@example.com");   // kept as its first 16 characters
const QString kBob = QStringLiteral("bob@example.com");
// Two minutes of polling at 50 ms steps, at most about 2400 GetSituations calls before giving up.
constexpr int kSolveWaitMs = 120000;

QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

class MainWindowCloudTest : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        InitHandTables();
        ASSERT_TRUE(data_.isValid());
        // The cloud database lives in the temporary directory, so each test starts with only the
        // two accounts registered below.
        const ServerOptions options = QuickCloudOptions(data_.filePath(QStringLiteral("cloud.db3")));
        {
            AccountStore store(options.cloud.store);
            QString error;
            ASSERT_TRUE(store.Open(error));
            // Each account is registered under its truncated login with the digest of "<email>'s
            // secret", the password that logIn later types.
            for (const QString& login : {kAlice, kBob})
                ASSERT_TRUE(store.Register(login.left(16).toLatin1(), Cloud::LoginDigest(login + "'s secret"), error));
        }
        // Ports are read from the running server after it starts listening, and written into the
        // settings before any window starts.
        server_ = std::make_unique<ServerThread>(options);
        ASSERT_TRUE(server_->Listening()) << server_->Error().toStdString();

        OpenSettingsStore();
        SetSettingInt("Cloud->Port", server_->CloudPort());
        SetSettingInt("Cloud->CalculationPort", server_->CalculationPort());
        SetSettingInt("Cloud->LegacyCalculationPort", server_->LegacyCalculationPort());
        // AutoLogin off keeps start() from opening the login dialog unless a test sets it again.
        SetSettingInt("Account->AutoLogin", 0);
    }

    LoginWindow* loginDialog() const
    {
        // Only a visible dialog counts, since a closed LoginWindow can stay among the window's
        // children.
        for (LoginWindow* dialog : window().findChildren<LoginWindow*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Logs in through the Cloud menu's dialog.
    void logIn(const QString& email, const QString& password, bool keep = true)
    {
        window().PushLogin();
        LoginWindow* dialog = loginDialog();
        ASSERT_NE(dialog, nullptr);
        // Fields are taken by order: the first QLineEdit is the e-mail and the second the
        // password.
        dialog->findChildren<QLineEdit*>()[0]->setText(email);
        dialog->findChildren<QLineEdit*>()[1]->setText(password);
        dialog->findChild<QCheckBox*>()->setChecked(keep);
        dialog->findChild<QPushButton*>()->click();
    }

    QToolButton* calculateButton(int street) const
    {
        static const char* const names[] = {"Calculate Flop", "Calculate Turn", "Calculate River"};
        // Each street's button sits 370 pixels right of the previous one: x is 230 for the flop,
        // 600 for the turn and 970 for the river.
        return qobject_cast<QToolButton*>(placed(names[street], {230 + 370 * street, 628, 140, 20}));
    }

    // The id of the user's first situation once the server has solved it; 0 when it does not.
    int waitUntilSolved()
    {
        // The list asks with the window's current login and token, so it sees only that user's
        // situations.
        SituationsWindow& list = *window().situationsWindow;
        list.login = window().login;
        list.accessToken = window().accessToken;
        const QDeadlineTimer deadline(kSolveWaitMs);
        while (!deadline.hasExpired()) {
            // A queued first record keeps the loop polling; any other status ends it, giving the
            // id only when that status is solved.
            if (list.GetSituations() == 0 && !list.records.empty() && list.records[0].status != AccountStore::kQueued)
                return list.records[0].status == AccountStore::kSolved ? list.records[0].id.toInt() : 0;
            QThread::msleep(50);
        }
        return 0;
    }

    QTreeWidgetItem* endOfStreetItem(int street) const
    {
        for (QTreeWidgetItemIterator it(view(street)); *it; ++it)
            if (NodeOfItem(*it)->type == kEndOfStreet)
                return *it;
        return nullptr;
    }

    MemorySecretStore secrets;
    QTemporaryDir data_;
    std::unique_ptr<ServerThread> server_;
};

TEST_F(MainWindowCloudTest, LoginKeepsNoSecretInTheSettingsAndAWrongPasswordIsRefused)
{
    TableWindow& table = start();
    // Logged out, the menu offers Register and Login; after a login these two give way to Logout.
    EXPECT_EQ(MenuTexts(table.cloudMenu), (QStringList{"Situations", "Register", "Login"}));

    logIn(kAlice, "guess");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Login Error");
    EXPECT_EQ(ui.messages[0].text, "Authorization error");
    EXPECT_TRUE(table.login.isEmpty());
    // A refused login leaves the dialog open and the window logged out.
    ASSERT_NE(loginDialog(), nullptr) << "the dialog stays for another try";
    loginDialog()->close();

    logIn(kAlice, kAlice + "'s secret");
    EXPECT_EQ(table.login, "alice@example.co");
    // The access token the server returns is 16 characters long.
    EXPECT_EQ(table.accessToken.size(), 16);
    EXPECT_EQ(loginDialog(), nullptr);
    EXPECT_EQ(MenuTexts(table.cloudMenu), (QStringList{"Situations", "Logout"}));
    const QString digest = Cloud::LoginDigestText(kAlice + "'s secret");
    // The digest goes to the secret store under the dialog's key rather than to the settings.
    EXPECT_EQ(secrets.secrets.value(LoginWindow::kDigestKey), digest);

    // The settings store is closed while its file is read and opened again afterwards, so the rest
    // of the test still has one.
    CloseSettingsStore();
    QFile settings("config.db3");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    // None of the digest text, the raw digest, the access token or the plain password may appear
    // anywhere in the settings file's bytes.
    for (const QByteArray& secret : {digest.toLatin1(), Cloud::LoginDigest(kAlice + "'s secret"),
                                     table.accessToken.toLatin1(), QByteArray("alice@example.com's secret")})
        EXPECT_FALSE(stored.contains(secret)) << secret.toStdString();
    OpenSettingsStore();

    table.PushLogout();
    EXPECT_TRUE(table.login.isEmpty());
    EXPECT_TRUE(table.accessToken.isEmpty());
    EXPECT_EQ(MenuTexts(table.cloudMenu), (QStringList{"Situations", "Register", "Login"}));
}

TEST_F(MainWindowCloudTest, StartUpLogsInSilentlyWithTheKeptDigestAndAsksOtherwise)
{
    // With AutoLogin on, a stored e-mail and a stored digest, start() logs in without a dialog or
    // a message.
    SetSettingInt("Account->AutoLogin", 1);
    SetSettingString("Account->Login", "bob@example.com");
    secrets.secrets[LoginWindow::kDigestKey] = Cloud::LoginDigestText(kBob + "'s secret");
    TableWindow& silent = start();
    EXPECT_EQ(silent.login, "bob@example.com");
    EXPECT_EQ(loginDialog(), nullptr);
    EXPECT_TRUE(ui.messages.empty());

    // An outdated digest: the box, then the dialog with the e-mail and an empty password.
    secrets.secrets[LoginWindow::kDigestKey] = Cloud::LoginDigestText("old");
    TableWindow& outdated = start();
    EXPECT_TRUE(outdated.login.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Authorization error");
    ASSERT_NE(loginDialog(), nullptr);
    EXPECT_EQ(loginDialog()->findChildren<QLineEdit*>()[0]->text(), "bob@example.com");
    EXPECT_TRUE(loginDialog()->findChildren<QLineEdit*>()[1]->text().isEmpty());

    // Nothing kept: the dialog opens at once.
    secrets.secrets.clear();
    ui.messages.clear();
    start();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(loginDialog(), nullptr);
}

TEST_F(MainWindowCloudTest, AFlopSentToTheCloudIsSolvedListedOnlyForItsOwnerAndDownloadedWithItsTurns)
{
    TableWindow& table = start();
    logIn(kAlice, kAlice + "'s secret");
    ASSERT_FALSE(table.accessToken.isEmpty());
    ApplyHeadsUp(table, streetButton(kFlop), kFlop);
    // With this mode the click sends the flop to the cloud instead of solving it here, as the
    // Success message confirms.
    table.calculateSetting.mode[kFlop] = -1;
    ui.messages.clear();
    calculateButton(kFlop)->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Success");
    EXPECT_EQ(ui.messages[0].text, "The situation has been successfully sent to the server, expect the calculation");

    const int id = waitUntilSolved();
    ASSERT_NE(id, 0);
    // Alice's token is kept so the test can switch back to her later without typing the password
    // again.
    const QString alice = table.accessToken;

    // Another login neither lists nor downloads it.
    ui.messages.clear();
    logIn(kBob, kBob + "'s secret");
    table.PushSituations();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Situations Error");
    EXPECT_EQ(ui.messages[0].text, "Not found data error");
    table.DownloadSituation(id);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, "Error");
    EXPECT_EQ(ui.messages[1].text, "Situation not found");

    // Its owner downloads it from the list: the flop shows its strategies.
    ui.messages.clear();
    // Restores Alice's session directly with her saved token; clearing the situation first means
    // the download fills an empty table.
    table.LoginSuccess("alice@example.co", alice);
    table.PushClearSituation();
    table.PushSituations();
    SituationsWindow& list = *table.situationsWindow;
    // Column 10 holds the status text and column 11 must not be empty for a solved row.
    ASSERT_EQ(list.table->rowCount(), 1);
    EXPECT_EQ(list.table->item(0, 10)->text(), "Solved");
    EXPECT_FALSE(list.table->item(0, 11)->text().isEmpty());
    list.PushDownload();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    EXPECT_FALSE(list.isVisible());
    // A successful download applies the situation once and closes the list.
    EXPECT_EQ(table.situationApplied, 1);
    GameNode* flop = NodeOfItem(view(kFlop)->topLevelItem(0));
    ASSERT_NE(flop, nullptr);
    ASSERT_FALSE(flop->children.empty());
    EXPECT_FALSE(flop->children.front()->strategies.empty());
    EXPECT_TRUE(view(kFlop)->topLevelItem(0)->text(0).contains(" - Nash Dist. "));

    // The end of the flop opens a turn whose first node carries a download; "Download" adds
    // that turn's strategies.
    QTreeWidgetItem* endOfFlop = endOfStreetItem(kFlop);
    ASSERT_NE(endOfFlop, nullptr);
    // Choosing the end of the flop needs a turn card, so one is put in only when the board lacks
    // it.
    if (table.situation.boardCards[3] == kNoCard)
        table.situation.boardCards[3] = ParseCard("2c");
    table.ChooseTreeStrategy(endOfFlop, 0);
    ASSERT_TRUE(view(kTurn)->isEnabled());
    GameNode* turn = NodeOfItem(view(kTurn)->topLevelItem(0));
    ASSERT_NE(turn, nullptr);
    // The first turn node is flagged for download, so the turn button gets a menu whose Download
    // action fetches that node's strategies.
    ASSERT_EQ(turn->downloadFlag, 1);
    ASSERT_NE(calculateButton(kTurn)->menu(), nullptr);
    QAction* download = nullptr;
    for (QAction* action : calculateButton(kTurn)->menu()->actions())
        if (action->text() == "Download")
            download = action;
    ASSERT_NE(download, nullptr);
    download->trigger();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    turn = NodeOfItem(view(kTurn)->topLevelItem(0));
    ASSERT_NE(turn, nullptr);
    ASSERT_FALSE(turn->children.empty());
    EXPECT_FALSE(turn->children.front()->strategies.empty());
}

TEST_F(MainWindowCloudTest, ATurnSolvedThroughTheCalculationServerShowsItsResults)
{
    TableWindow& table = start();
    logIn(kAlice, kAlice + "'s secret");
    // Here the turn is solved through the calculation server, and the click gives no message on
    // success.
    ApplyHeadsUp(table, streetButton(kTurn), kTurn);
    table.calculateSetting.mode[kTurn] = -1;
    ui.messages.clear();
    calculateButton(kTurn)->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    GameNode* turn = NodeOfItem(view(kTurn)->topLevelItem(0));
    ASSERT_NE(turn, nullptr);
    ASSERT_FALSE(turn->children.empty());
    EXPECT_FALSE(turn->children.front()->strategies.empty());
    EXPECT_TRUE(view(kTurn)->topLevelItem(0)->text(0).contains(" - Nash Dist. "));
}

// The older exchange is reached only by name, on a progress dialog its caller opened.
TEST_F(MainWindowCloudTest, TheOlderCalculationExchangeSolvesATurnOrSaysWhyNot)
{
    TableWindow& table = start();
    ApplyHeadsUp(table, streetButton(kTurn), kTurn);
    GameNode* turn = NodeOfItem(view(kTurn)->topLevelItem(0));
    ASSERT_NE(turn, nullptr);
    ASSERT_FALSE(turn->children.empty());
    // Each run sets up what RunCalculate expects: a cleared message, stop flag off, and a progress
    // dialog the window owns. RunCalculate is invoked by name with a direct connection. Posted
    // events and deferred deletions are then flushed, so a dialog released with deleteLater is
    // gone and the QPointer reads null.
    const auto runCalculate = [&table, turn] {
        table.workerMessage.clear();
        table.stopCalculation = false;
        const QPointer<QProgressDialog> dialog = new QProgressDialog(&table);
        table.progressDialog = dialog;
        EXPECT_TRUE(QMetaObject::invokeMethod(&table, "RunCalculate", Qt::DirectConnection, Q_ARG(GameNode*, turn)));
        table.progressDialog = nullptr;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "the dialog is closed and released on every path";
        return table.workerMessage;
    };

    // Before any login the older exchange refuses with an authorization error and leaves the
    // strategies empty.
    EXPECT_EQ(runCalculate(), "Authorization error");
    EXPECT_TRUE(turn->children.front()->strategies.empty());

    logIn(kAlice, kAlice + "'s secret");
    EXPECT_EQ(runCalculate(), "");
    EXPECT_FALSE(turn->children.front()->strategies.empty());
    // Results land in the nodes; the tree view only shows them after UpdateTree.
    table.UpdateTree(kTurn);
    EXPECT_TRUE(view(kTurn)->topLevelItem(0)->text(0).contains(" - Nash Dist. "));

    // The listener is destroyed when the block ends, so its port is free and nothing accepts
    // connections there.
    quint16 closedPort = 0;
    {
        QTcpServer nothing;
        ASSERT_TRUE(nothing.listen(QHostAddress::LocalHost));
        closedPort = nothing.serverPort();
    }
    table.legacyCalculationServer.port = closedPort;
    EXPECT_EQ(runCalculate(), "Connection error");
}

TEST_F(MainWindowCloudTest, UrlsOpenOnlyAsWebLinksAndCopyTakesEverythingAfterTheFirstSpace)
{
    TableWindow& table = start();
    table.PushUrl("Copy some text with spaces");
    EXPECT_EQ(QApplication::clipboard()->text(), "some text with spaces");
    // The prefix match is case-sensitive, so lowercase "copy" leaves the clipboard as it was.
    table.PushUrl("copy lowercase does nothing");
    EXPECT_EQ(QApplication::clipboard()->text(), "some text with spaces");
}

} // namespace

namespace {

// The main window against a scripted situations host: every text a download and a send can
// end with.
class MainWindowCloudScriptedTest : public TableWindowTest {
protected:
    // The window talks to the scripted peer on loopback and is logged in with a fixed login and
    // token, without any server check.
    TableWindow& startAgainst(const ScriptedCloudPeer& peer)
    {
        OpenSettingsStore();
        SetSettingString("Cloud->SituationsHost", "127.0.0.1");
        SetSettingInt("Cloud->Port", peer.Port());
        SetSettingInt("Account->AutoLogin", 0);
        TableWindow& table = start();
        table.LoginSuccess("me@example.com", "0123456789abcdef");
        return table;
    }

    MemorySecretStore secrets;
};

// Wraps the encoded situation in a single ResultMessage whose size field equals the payload's
// length.
QByteArray Download(const QByteArray& tree, const QByteArray& results)
{
    const QByteArray payload = Cloud::EncodeDownloadedSituation({tree, results});
    return ScriptedCloudPeer::Messages({{ResultMessage, qint32(payload.size()), 0}}, payload);
}

TEST_F(MainWindowCloudScriptedTest, DownloadFailuresSayWhyAndChangeNothing)
{
    QByteArray zlibOfNoTree;
    // Sixty-four bytes of 'x' compress to a valid zlib stream whose content is not a tree, so it
    // fails only in the later reading step.
    ASSERT_TRUE(CompressBlock(QByteArray(64, 'x'), zlibOfNoTree));
    struct Case {
        const char* what;
        QByteArray reply;
        const char* text;
    } cases[] = {
        {"not found", ScriptedCloudPeer::Messages({{0, 0, 0}, {ErrorMessage, 0, 5}}), "Situation not found"},
        {"busy", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 1}}), "The server is busy, please try again later"},
        {"initialization", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 0}}), "Initialization error"},
        {"unnamed sub-code", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 4}}), "Unknow error"},
        {"payload cut short", ScriptedCloudPeer::Messages({{ResultMessage, 100, 0}}, "abc"), "Download error"},
        {"no reply", QByteArray(), "Connection timeout error"},
        {"a tree that is no zlib stream", Download("not zlib", zlibOfNoTree), "Download error"},
        {"a tree buffer that does not read", Download(zlibOfNoTree, zlibOfNoTree), "Download error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCloudPeer peer(c.reply);
        TableWindow& table = startAgainst(peer);
        ui.messages.clear();
        table.DownloadSituation(5);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, QLatin1String(c.text));
        // Every failure leaves the download buffer empty, applies nothing and keeps the session
        // logged in.
        EXPECT_EQ(table.situationApplied, 0);
        EXPECT_TRUE(table.downloadBuffer.isEmpty());
        EXPECT_EQ(table.login, "me@example.com");
        const QByteArray request = peer.Received();
        ASSERT_GE(request.size(), 40);
        // The request puts the login zero-padded to 16 bytes at offset 4 and the 16-byte token at
        // offset 20.
        EXPECT_EQ(request.mid(4, 16), QByteArray("me@example.com\0\0", 16));
        EXPECT_EQ(request.mid(20, 16), QByteArray("0123456789abcdef"));
        // The requested id 5 follows at offset 36, as four bytes with the low byte first.
        EXPECT_EQ(request.mid(36, 4), QByteArray("\5\0\0\0", 4));
    }
}

// Cancelling the download's dialog ends it without a word once the worker is done, and the
// window stays as it was.
TEST_F(MainWindowCloudScriptedTest, ACancelledDownloadWaitsForItsWorkerAndChangesNothing)
{
    // The peer never replies, so the download waits until the timer cancels its dialog.
    ScriptedCloudPeer peer(QByteArray(), false);
    TableWindow& table = startAgainst(peer);
    // DownloadSituation runs events while it waits, which lets this timer fire 200 ms in and
    // cancel the dialog.
    QTimer::singleShot(200, &table, [&table] {
        ASSERT_NE(table.progressDialog, nullptr);
        table.progressDialog->cancel();
    });
    table.DownloadSituation(5);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(table.progressDialog, nullptr);
    EXPECT_TRUE(table.stopCalculation);
    EXPECT_TRUE(table.downloadBuffer.isEmpty());
    EXPECT_EQ(table.situationApplied, 0);
    // Once it is done, the worker has handed the engine process back to the window's thread.
    EXPECT_EQ(table.engineProcess.thread(), table.thread()) << "the worker gave the engine back";
}

TEST_F(MainWindowCloudScriptedTest, AnAuthorizationErrorLogsOutAndAsksForTheLogin)
{
    // This error sub-code is reported as an authorization error; the window logs out, restores the
    // logged-out menu and opens the login dialog.
    ScriptedCloudPeer peer(ScriptedCloudPeer::Messages({{ErrorMessage, 0, 3}}));
    TableWindow& table = startAgainst(peer);
    table.DownloadSituation(5);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Authorization error");
    EXPECT_TRUE(table.login.isEmpty());
    EXPECT_EQ(MenuTexts(table.cloudMenu), (QStringList{"Situations", "Register", "Login"}));
    bool asked = false;
    for (LoginWindow* dialog : table.findChildren<LoginWindow*>())
        asked = asked || dialog->isVisible();
    EXPECT_TRUE(asked);
}

TEST_F(MainWindowCloudScriptedTest, ACloudSendSaysWhatTheServerAnswered)
{
    struct Case {
        const char* what;
        QByteArray reply;
        const char* title;
        const char* text;
    } cases[] = {
        {"queued after other codes", ScriptedCloudPeer::Messages({{0, 0, 0}, {4, 0, 0}, {1, 0, 0}}), "Success",
         "The situation has been successfully sent to the server, expect the calculation"},
        {"too large", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 7}}), "Error", "Tree is very large"},
        {"busy", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 1}}), "Error", "The server is busy, please try again later"},
        {"unnamed sub-code", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 9}}), "Error", "Unknow error"},
        {"no reply", QByteArray(), "Error", "Connection timeout error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCloudPeer peer(c.reply);
        TableWindow& table = startAgainst(peer);
        // Applying the situation builds the flop tree whose top node is then sent.
        table.PushApplySituation();
        ui.messages.clear();
        table.SendSituation(NodeOfItem(view(kFlop)->topLevelItem(0)));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QLatin1String(c.title));
        EXPECT_EQ(ui.messages[0].text, QLatin1String(c.text));
        EXPECT_EQ(table.login, "me@example.com") << "a send never logs out";
        const QByteArray request = peer.Received();
        ASSERT_GT(request.size(), 40);
        // A send request begins with these four fixed bytes and is longer than 40 bytes.
        EXPECT_EQ(request.left(4), QByteArray("\x52\xfe\xaf\x02", 4));
    }
}

} // namespace
