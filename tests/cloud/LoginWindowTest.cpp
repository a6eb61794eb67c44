/*
 * Drives the cloud login dialog against a local scripted peer, using a temporary settings store
 * and an in-memory secret store. Each test presses Login through the dialog's widgets. It then
 * reads back what the peer received, what the settings and secret store hold, and which message
 * the scripted interface showed. SetUp opens the store and points the account host at the loopback
 * address, the port is set just before the dialog is built, and TearDown deletes the dialog before
 * closing the store.
 */
#include "cloud/LoginWindow.h"

#include "model/cloud/CloudRequest.h"
#include "model/settings/SettingsStore.h"

#include "support/environment/MemorySecretStore.h"
#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/standins/ScriptedCloudPeer.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("correct horse");

// Builds a one-message reply: a result header whose length field is the token's byte count, then
// the token itself; for "tokentokentoken1" the length is 16.
QByteArray Result(const QByteArray& token)
{
    return ScriptedCloudPeer::Messages({{ResultMessage, qint32(token.size()), 0}}, token);
}

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        OpenSettingsStore();
        SetSettingString("Cloud->AccountHost", "127.0.0.1");
    }
    // dialog is a QPointer, so a dialog a test already deleted leaves it null and the delete does
    // nothing; it must go before the store closes.
    void TearDown() override
    {
        delete dialog.data();
        CloseSettingsStore();
    }

    // The port setting is written before the window is constructed, and the window goes into the
    // guarded pointer that TearDown deletes.
    LoginWindow& open(quint16 port)
    {
        SetSettingInt("Cloud->Port", port);
        dialog = new LoginWindow(nullptr);
        return *dialog;
    }

    // Types the e-mail and password and presses Login; the token the dialog announced.
    QString logIn(const QString& email, const QString& password)
    {
        dialog->findChildren<QLineEdit*>()[0]->setText(email);
        dialog->findChildren<QLineEdit*>()[1]->setText(password);
        // The first line edit is the e-mail and the second the password, in child order. The spy
        // is read right after the click, so a token only counts when the login finishes inside the
        // click; argument 1 of LoginSuccess is the token.
        QSignalSpy success(dialog.data(), &LoginWindow::LoginSuccess);
        dialog->findChild<QPushButton*>()->click();
        return success.isEmpty() ? QString() : success.front().at(1).toString();
    }

    QCheckBox* autoLoginBox() const { return dialog->findChild<QCheckBox*>(); }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    MemorySecretStore secrets;
    QPointer<LoginWindow> dialog;
};

TEST_F(LoginWindowTest, DialogShowsTheStoredLoginAndTheAutoLoginChoice)
{
    SetSettingString("Account->Login", "me@example.com");
    SetSettingInt("Account->AutoLogin", 1);
    LoginWindow& window = open(1);
    EXPECT_EQ(window.windowTitle(), "Login to Cloud");
    EXPECT_EQ(window.size(), QSize(240, 210));
    EXPECT_EQ(window.findChildren<QLineEdit*>()[0]->text(), "me@example.com");
    EXPECT_EQ(window.findChildren<QLineEdit*>()[1]->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(autoLoginBox()->isChecked());
    autoLoginBox()->setChecked(false);
    // Toggling the box writes AutoLogin by itself, with no login.
    EXPECT_EQ(GetSettingInt("Account->AutoLogin"), 0) << "written at once";
}

TEST_F(LoginWindowTest, ALoginSendsTheLatin1LoginAndTheRawDigestAndKeepsTheDigestOnlyInTheSecretStore)
{
    ScriptedCloudPeer peer(Result(QByteArrayLiteral("tokentokentoken1")));
    open(peer.Port());
    autoLoginBox()->setChecked(true);
    EXPECT_EQ(logIn(QStringLiteral("somebody.long@example.com"), kPassword), "tokentokentoken1");

    const QByteArray request = peer.Received();
    ASSERT_EQ(request.size(), 36);
    EXPECT_EQ(request.mid(4, 16), QByteArrayLiteral("somebody.long@ex"));
    EXPECT_EQ(request.mid(20, 16), Cloud::LoginDigest(kPassword));
    EXPECT_EQ(GetSettingString("Account->Login"), "somebody.long@ex");
    EXPECT_EQ(GetSettingInt("Account->AutoLogin"), 1);
    EXPECT_EQ(secrets.secrets.value(LoginWindow::kDigestKey), Cloud::LoginDigestText(kPassword));
    EXPECT_TRUE(GetSettingString("Account->PasswordDigest").isEmpty());
    // The store is closed so its database file can be read raw for the password, the raw digest
    // and the digest's text, then reopened so TearDown still has a store to close.
    CloseSettingsStore();
    QFile database("config.db3");
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    const QByteArray stored = database.readAll();
    EXPECT_FALSE(stored.contains(Cloud::LoginDigestText(kPassword).toLatin1()));
    EXPECT_FALSE(stored.contains(Cloud::LoginDigest(kPassword)));
    EXPECT_FALSE(stored.contains(kPassword.toLatin1()));
    OpenSettingsStore();
}

TEST_F(LoginWindowTest, TheKeptDigestLogsInWithAnEmptyPasswordAndAnUncheckedBoxForgetsIt)
{
    ScriptedCloudPeer peer(Result(QByteArray("abc\0d", 5)));
    SetSettingString("Account->Login", "me@example.com");
    secrets.secrets[LoginWindow::kDigestKey] = Cloud::LoginDigestText(kPassword);
    open(peer.Port());
    // With an empty password the kept digest text is sent as the raw digest; AutoLogin is 0 here,
    // so the same login also drops the kept digest.
    EXPECT_EQ(logIn(QStringLiteral("me@example.com"), QString()), "abc") << "the token ends at its zero byte";
    EXPECT_EQ(peer.Received().mid(20, 16), Cloud::LoginDigest(kPassword));
    EXPECT_EQ(GetSettingInt("Account->AutoLogin"), 0);
    EXPECT_FALSE(secrets.secrets.contains(LoginWindow::kDigestKey));
}

TEST_F(LoginWindowTest, APlainPasswordOfAnEarlierInstallationBecomesADigestAtOnce)
{
    ScriptedCloudPeer peer(Result(QByteArrayLiteral("token")));
    SetSettingString("Account->Login", "me@example.com");
    SetSettingString("Account->Password", kPassword);
    SetSettingInt("Account->AutoLogin", 1);
    // A plain password left in the settings counts as a stored credential; opening the dialog
    // moves it into the secret store as a digest.
    EXPECT_TRUE(LoginWindow::HasStoredCredential());
    open(peer.Port());
    EXPECT_TRUE(GetSettingString("Account->Password").isEmpty()) << "removed as the dialog opens";
    EXPECT_EQ(dialog->findChildren<QLineEdit*>()[1]->text(), QString());
    EXPECT_EQ(logIn(QStringLiteral("me@example.com"), QString()), "token");
    EXPECT_EQ(peer.Received().mid(20, 16), Cloud::LoginDigest(kPassword));
    EXPECT_EQ(secrets.secrets.value(LoginWindow::kDigestKey), Cloud::LoginDigestText(kPassword));
}

TEST_F(LoginWindowTest, WithoutASecretStoreNothingIsKeptAndTheNextStartAsks)
{
    // With the secret store unavailable, the checked box keeps nothing, so the next start finds no
    // credential.
    secrets.available = false;
    ScriptedCloudPeer peer(Result(QByteArrayLiteral("token")));
    open(peer.Port());
    autoLoginBox()->setChecked(true);
    EXPECT_EQ(logIn(QStringLiteral("me@example.com"), kPassword), "token");
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_FALSE(LoginWindow::HasStoredCredential());
}

TEST_F(LoginWindowTest, EveryFailureShowsItsTextAndTheDialogUnlessTheTokenCameInPart)
{
    // A result header announcing 10 bytes; followed by "abc" it makes a token cut short.
    const QByteArray header = ScriptedCloudPeer::Messages({{ResultMessage, 10, 0}});
    struct Case {
        const char* what;
        QByteArray reply;
        bool closeAfter;
        const char* text;
        bool dialogShown;
    } cases[] = {
        {"wrong credentials", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 0}}), true, "Authorization error", true},
        {"another sub-code", ScriptedCloudPeer::Messages({{ErrorMessage, 0, 3}}), true, "Unknow error", true},
        {"skipped headers, then an error", ScriptedCloudPeer::Messages({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {-1, 0, 7}}),
         true, "Unknow error", true},
        {"no reply", QByteArray(), true, "Connection timeout error", true},
        {"half a header", QByteArray(6, '\0'), true, "Connection timeout error", true},
        {"token cut short", header + "abc", true, "Download error", false},
        {"negative length", ScriptedCloudPeer::Messages({{ResultMessage, -4, 0}}), true, "Download error", false},
        {"silent server", QByteArray(), false, "Connection timeout error", true},
    };
    // When closeAfter is false, the peer stays connected but silent. A six-byte reply is less than
    // a header and counts as a timeout, like no reply at all. Only a result header whose token is
    // cut short, or whose length is negative, hides the dialog while its error shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ScriptedCloudPeer peer(c.reply, c.closeAfter);
        LoginWindow& window = open(peer.Port());
        EXPECT_TRUE(logIn(QStringLiteral("me@example.com"), kPassword).isEmpty());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Login Error");
        EXPECT_EQ(ui.messages[0].text, QLatin1String(c.text));
        EXPECT_EQ(window.isVisible(), c.dialogShown);
        // No failure stores a login; the dialog is deleted each round so the next open builds a
        // fresh one on the next peer's port.
        EXPECT_TRUE(GetSettingString("Account->Login").isEmpty()) << "nothing is stored";
        delete dialog.data();
    }
}

TEST_F(LoginWindowTest, AHostThatRefusesTheConnectionIsATimeout)
{
    // Listening and closing at once leaves a port with no listener, so the connection is refused,
    // which the dialog reports with the timeout text.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    open(port);
    EXPECT_TRUE(logIn(QStringLiteral("me@example.com"), kPassword).isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Connection timeout error");
}

} // namespace
