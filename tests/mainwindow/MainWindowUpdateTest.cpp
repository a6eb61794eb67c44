/*
 * Starts a TableWindow against local HTTP servers and checks the update path. It covers how the
 * start-up check picks the list address and rewrites the stored base, the offer made when a signed
 * list shows a changed file, and the hand-over to a detached updater. It also checks the refusal
 * of altered, unsigned or wrongly signed lists, and the update config dialog that stores the
 * source and writes Update.bat. Settings are written before start through StoreBeforeStart, and
 * dialogs and button requests are answered by callbacks queued on ui, which also records every
 * message. UpdateFromServerTest adds a release folder served over HTTP and signed with a key made
 * for the test, and records each updater start instead of running it.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"
#include "model/settings/SettingsStore.h"
#include "platform/Platform.h"
#include "updater/ReleaseSupport.h"
#include "widgets/controls/TableScrool.h"

#include "support/environment/ProcessEventsUntil.h"
#include "support/servers/ServerThread.h"
#include "support/standins/LoopbackHttpServer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

QByteArray FileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Settings as a user left them before the program starts.
void StoreBeforeStart(const std::function<void()>& store)
{
    // The store is open only for the writes in `store` and is closed again before the window
    // starts.
    OpenSettingsStore();
    store();
    CloseSettingsStore();
}

// settle spins the event loop with a condition that never holds, so it always waits the full 500
// ms.
class MainWindowUpdateTest : public TableWindowTest {
protected:
    // Lets the start-up check and whatever it leads to run out.
    void settle() { ProcessEventsUntil([] { return false; }, 500); }
};

// Our server serves a release, signed by a key of the test, that the program folder differs from
// in "Trelvik"; the program checks lists with that key.
class UpdateFromServerTest : public MainWindowUpdateTest {
protected:
    // The program folder gets the main program at 1.0 and the library at 1.1, while the release
    // has both at 1.1, so exactly one file differs. The stored server address and public key point
    // the program at the local server and the test's key.
    void SetUp() override
    {
        MainWindowUpdateTest::SetUp();
        ASSERT_TRUE(release.isValid());
        ASSERT_TRUE(WriteFiles(folder.path(), {{"Trelvik", "program 1.0"}, {"lib/core.so", "core 1.1"}}));
        publish({{"Trelvik", "program 1.1"}, {"lib/core.so", "core 1.1"}});
        ServerOptions options = FreePortOptions();
        options.http.releaseFolder = release.path();
        server.emplace(options);
        ASSERT_TRUE(server->Listening());
        // The address the program is expected to hand to the updater: the server root followed by
        // the program's list folder.
        base = QStringLiteral("http://127.0.0.1:%1/trelvik/").arg(server->HttpPort());
        StoreBeforeStart([this] {
            SetSettingString("UpdateServer", QStringLiteral("http://127.0.0.1:%1/").arg(server->HttpPort()));
            SetSettingString("UpdatePublicKey", QString::fromLatin1(key.publicKeyText));
        });
    }

    // Signs the list built from `files` with the test's secret key, then writes the files, the
    // list and its signature into the release folder. Later writes overwrite earlier ones, so each
    // case can publish again.
    void publish(const FolderContents& files)
    {
        const SignedList signedList = SignRelease(files, key.secretKeyText);
        ASSERT_TRUE(WriteFiles(release.path(), files));
        ASSERT_TRUE(WriteFiles(release.path(), {{"UpdateCheck.xml", signedList.list}, {"UpdateCheck.xml.sig", signedList.signature}}));
    }

    // Starts the program; true when it offered the update within `waitMs`.
    bool startAndWaitForOffer(int waitMs = 5000)
    {
        // The hook replaces starting the updater; its return value, updaterStarts, tells the
        // window whether the start succeeded.
        TableWindow& table = start();
        table.startDetached = [this](const QString& program, const QStringList& arguments, const QString& folder) {
            starts.push_back({program, arguments, folder});
            return updaterStarts;
        };
        // An offer shows up as a button request on ui, so false means none arrived within waitMs.
        return ProcessEventsUntil([this] { return !ui.buttonRequests.empty(); }, waitMs);
    }

    struct Start {
        QString program;
        QStringList arguments;
        QString folder;
    };

    QTemporaryDir release;
    // A fresh key pair for each fixture; SetUp stores its public text as UpdatePublicKey.
    const ReleaseKeyPair key = NewReleaseKeyPair();
    std::optional<ServerThread> server;
    QString base;
    std::vector<Start> starts;
    bool updaterStarts = true;
};

} // namespace

TEST_F(MainWindowUpdateTest, TheStartUpCheckAsksOnlyTheUpdateServerAndMendsItsBase)
{
    LoopbackHttpServer source;
    const QString root = source.url("/");
    // For each case, the server root, the stored base and the Autoupdate flag are set before
    // start. After the check, the test compares the stored base and the paths the loopback server
    // was asked for.
    const struct {
        const char* label;
        int autoupdate;
        QString storedBase;
        QString baseAfter;
        QStringList requests;
    } cases[] = {
        {"no base yet", 1, "", root + "trelvik/", {"/trelvik/UpdateCheck.xml"}},
        {"a full list address", 1, root + "trelvik_beta/UpdateCheck.xml", root + "trelvik/", {"/trelvik/UpdateCheck.xml"}},
        {"the beta base", 1, root + "trelvik_beta/", root + "trelvik_beta/", {"/trelvik_beta/UpdateCheck.xml"}},
        {"a base on another server", 1, "http://127.0.0.1:1/trelvik/", "http://127.0.0.1:1/trelvik/", {}},
        {"checks turned off", 0, "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only requests made during this case count, so the count is taken before start.
        const int requestsBefore = source.requestedPaths().size();
        StoreBeforeStart([&] {
            SetSettingString("UpdateServer", root);
            SetSettingString("UpdateURL", c.storedBase);
            SetSettingInt("Autoupdate", c.autoupdate);
        });
        start();
        settle();
        EXPECT_EQ(GetSettingString("UpdateURL"), c.baseAfter);
        EXPECT_EQ(source.requestedPaths().mid(requestsBefore), c.requests);
        // No list there: the check fails without a word.
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(ui.buttonRequests.empty());
    }
}

TEST_F(UpdateFromServerTest, AChangedFileOffersTheUpdateAndYesHandsOverToTheUpdater)
{
    // Answers Yes to the single button request that the offer makes.
    ui.buttonAnswers.push_back(UserInterface::Yes);
    ASSERT_TRUE(startAndWaitForOffer());
    const auto& offer = ui.buttonRequests.front();
    EXPECT_EQ(offer.text, "The new version is available");
    EXPECT_EQ(offer.informativeText, "Update version?");
    EXPECT_EQ(offer.buttons, UserInterface::Yes | UserInterface::No);

    ASSERT_EQ(starts.size(), 1u);
    // The updater gets the list base and the program file's name and runs in the current folder,
    // and the same command line is written to Update.bat.
    EXPECT_EQ(starts[0].program, Platform::HelperProgramPath("updater"));
    EXPECT_EQ(starts[0].arguments, (QStringList{base, "Trelvik"}));
    EXPECT_EQ(starts[0].folder, QDir::currentPath());
    EXPECT_EQ(FileContent("Update.bat"), "updater \"" + base.toLatin1() + "\" Trelvik");
    // The scroll area is hidden once the updater has taken over.
    EXPECT_FALSE(window().scrollArea->isVisible());
    EXPECT_TRUE(ui.messages.empty());
    // The program asked the application to end, which would end every modal loop the later
    // tests of this program run at once: one loop of the application's own takes the request.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(UpdateFromServerTest, AnUpdaterThatCannotStartKeepsTheProgramRunningAndSaysSo)
{
    // Makes the recorded start report failure, so the window shows one error that names the
    // updater and keeps its scroll area visible.
    updaterStarts = false;
    ui.buttonAnswers.push_back(UserInterface::Yes);
    ASSERT_TRUE(startAndWaitForOffer());
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, starts[0].program + " can not be started; Trelvik keeps running");
    EXPECT_TRUE(window().scrollArea->isVisible());
}

TEST_F(UpdateFromServerTest, NoUpdateIsOfferedForAnUntrustedListOrWhenNothingDiffers)
{
    // Each case publishes the release again and resets the program file to 1.0, then changes one
    // thing. No case may lead to an offer within 1.5 s or to any message.
    const struct {
        const char* label;
        // The program folder, the release folder, the release's secret key.
        std::function<void(const QString&, const QString&, const QByteArray&)> change;
    } cases[] = {
        {"every file as released", [](const QString& installed, const QString&, const QByteArray&) {
             // Writing 1.1 into the program folder makes it match the release, so no file differs.
             ASSERT_TRUE(WriteFiles(installed, {{"Trelvik", "program 1.1"}}));
         }},
        {"the list changed after signing",
         [](const QString&, const QString& release, const QByteArray&) {
             const QString path = QDir(release).filePath("UpdateCheck.xml");
             // Changing one name in the list after signing leaves the signature no longer matching
             // the list.
             ASSERT_TRUE(WriteFiles(release, {{"UpdateCheck.xml", FileContent(path).replace("Trelvik", "Trelvix")}}));
         }},
        {"signed with another key",
         [](const QString&, const QString& release, const QByteArray&) {
             const QByteArray list = FileContent(QDir(release).filePath("UpdateCheck.xml"));
             // A signature made with a fresh key does not match the stored public key.
             ASSERT_TRUE(WriteFiles(release, {{"UpdateCheck.xml.sig", SignUpdateList(list, NewReleaseKeyPair().secretKeyText)}}));
         }},
        {"no signature",
         [](const QString&, const QString& release, const QByteArray&) {
             QFile::remove(QDir(release).filePath("UpdateCheck.xml.sig"));
         }},
        {"a signed list with an empty FileHash",
         [](const QString&, const QString& release, const QByteArray& secretKey) {
             QByteArray list = FileContent(QDir(release).filePath("UpdateCheck.xml"));
             // Steps past the 10 characters of the opening tag and removes the next 32, then signs
             // the shortened list again with the right key.
             const int hash = list.indexOf("<FileHash>") + 10;
             list.remove(hash, 32);
             ASSERT_TRUE(WriteFiles(release, {{"UpdateCheck.xml", list},
                                                       {"UpdateCheck.xml.sig", SignUpdateList(list, secretKey)}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        publish({{"Trelvik", "program 1.1"}, {"lib/core.so", "core 1.1"}});
        ASSERT_TRUE(WriteFiles(folder.path(), {{"Trelvik", "program 1.0"}}));
        c.change(folder.path(), release.path(), key.secretKeyText);
        EXPECT_FALSE(startAndWaitForOffer(1500));
        EXPECT_TRUE(ui.messages.empty());
    }
    // No case may start the updater or write Update.bat.
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(QFile::exists("Update.bat"));
}

TEST_F(UpdateFromServerTest, NoToTheOfferChangesNothing)
{
    ui.buttonAnswers.push_back(UserInterface::No);
    ASSERT_TRUE(startAndWaitForOffer());
    // Lets anything the No answer leads to run before the test checks that no updater was started.
    settle();
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(QFile::exists("Update.bat"));
    EXPECT_TRUE(window().scrollArea->isVisible());
}

TEST_F(MainWindowUpdateTest, UpdateConfigChoosesTheSourceAndWritesTheBatchFileOnOk)
{
    // The stored base differs from the server's stable base, so the dialog shows it as a custom
    // source.
    StoreBeforeStart([] {
        SetSettingString("UpdateServer", "http://updates.test/");
        SetSettingString("UpdateURL", "http://mirror.test/trelvik/");
        SetSettingInt("Autoupdate", 0);
    });
    TableWindow& table = start();
    // The stable choice is the server address with the program's list folder appended.
    const QString stable = "http://updates.test/trelvik/";

    // A stored custom source shows "Custom" with the edit open; "Stable" fills and locks it.
    ui.dialogAnswers.push_back([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Update config");
        EXPECT_EQ(dialog->size(), QSize(330, 170));
        auto* edit = dialog->findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), "http://mirror.test/trelvik/");
        EXPECT_TRUE(edit->isEnabled());
        QRadioButton* stableButton = nullptr;
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
            EXPECT_EQ(button->isChecked(), button->text() == "Custom") << button->text().toStdString();
            if (button->text() == "Stable")
                stableButton = button;
        }
        // Clicking Stable fills the edit with the stable base and disables it. The Autoupdate box
        // starts unchecked because Autoupdate was stored as 0.
        stableButton->click();
        EXPECT_EQ(edit->text(), stable);
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(dialog->findChild<QCheckBox*>()->isChecked());
        dialog->findChild<QCheckBox*>()->setChecked(true);
        return int(QDialog::Accepted);
    });
    // Accepting stores the stable base, sets Autoupdate to 1 and writes Update.bat with the base
    // in quotes.
    table.PushUpdate();
    EXPECT_EQ(GetSettingString("UpdateURL"), stable);
    EXPECT_EQ(GetSettingInt("Autoupdate"), 1);
    EXPECT_EQ(FileContent("Update.bat"), "updater \"http://updates.test/trelvik/\" Trelvik");

    // A custom source typed with blanks around it is stored without them.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
            if (button->text() == "Custom")
                button->click();
        EXPECT_TRUE(dialog->findChild<QLineEdit*>()->isEnabled());
        dialog->findChild<QLineEdit*>()->setText("  http://mirror.test/beta/ ");
        return int(QDialog::Accepted);
    });
    table.PushUpdate();
    // The blanks around the typed source are trimmed before it is stored and written.
    EXPECT_EQ(GetSettingString("UpdateURL"), "http://mirror.test/beta/");
    EXPECT_EQ(FileContent("Update.bat"), "updater \"http://mirror.test/beta/\" Trelvik");
    EXPECT_TRUE(ui.messages.empty());

    // Cancel leaves everything as it was.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>()->setText("http://elsewhere.test/");
        dialog->findChild<QCheckBox*>()->setChecked(false);
        return int(QDialog::Rejected);
    });
    // A rejected dialog stores nothing and leaves Update.bat as it was written before.
    table.PushUpdate();
    EXPECT_EQ(GetSettingString("UpdateURL"), "http://mirror.test/beta/");
    EXPECT_EQ(GetSettingInt("Autoupdate"), 1);
    EXPECT_EQ(FileContent("Update.bat"), "updater \"http://mirror.test/beta/\" Trelvik");
}

TEST_F(MainWindowUpdateTest, ASourceThatIsNoPlainAddressNeverReachesTheBatchFile)
{
    TableWindow& table = start();
    // Each source is refused for the batch file: one with a quote and a command separator, one
    // with a percent-delimited name, one with a non-http scheme, one with no scheme, and one with
    // a space in the path.
    for (const char* typed : {"http://x.test/\" & del *.* & \"", "http://x.test/%PATH%/", "ftp://x.test/", "not a url",
                              "http://x.test/a b/"}) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        ui.dialogAnswers.push_back([typed](QDialog* dialog) {
            for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
                if (button->text() == "Custom")
                    button->click();
            dialog->findChild<QLineEdit*>()->setText(QString::fromLatin1(typed));
            return int(QDialog::Accepted);
        });
        table.PushUpdate();
        // The trimmed text is still stored as UpdateURL; only Update.bat is withheld, and exactly
        // one message names the source.
        EXPECT_EQ(GetSettingString("UpdateURL"), QString::fromLatin1(typed).trimmed());
        EXPECT_FALSE(QFile::exists("Update.bat"));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("The update source %1 is no usable address; Update.bat was not written")
                      .arg(QString::fromLatin1(typed).trimmed()));
    }
}
