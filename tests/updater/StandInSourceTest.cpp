// The updater against our own server serving a release folder that the publisher's tool signed.

#include "updater/MainWindow.h"

#include "support/environment/ProcessEventsUntil.h"
#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/servers/ServerProgram.h"
#include "updater/ReleaseSupport.h"
#include "updater/SignReleaseTool.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// kRelease adds lib/core.so and changes Trelvik, while config.db3 is the user's own.
const FolderContents kInstalled = {
    {"Trelvik", "program 1.0"},
    {"TrelvikEngine", "engine 1.0"},
    {"config.db3", "the user's settings"},
};
const FolderContents kRelease = {
    {"Trelvik", "program 1.1"},
    {"TrelvikEngine", "engine 1.0"},
    {"lib/core.so", "core 1.1"},
};

class StandInSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(publisher.isValid());
        ASSERT_TRUE(WriteFiles(folder.path(), kInstalled));
        // The tool writes the secret key file and prints the public key.
        const ToolRun newKey = RunSignRelease({"new-key", keyFile()});
        ASSERT_EQ(newKey.exitCode, 0);
        publicKey = newKey.output;
        publish();

        // The server program gets a free port, a data folder in the publisher's folder, and the
        // release folder to serve.
        server = std::make_unique<ServerProgram>(
            QStringLiteral(TRELVIK_SERVER_PROGRAM),
            ServerProgram::FreePortArguments()
                + QStringList{"--data", QDir(publisher.path()).filePath("data"), "--release-folder", release()});
        const quint16 port = server->HttpPort();
        // Port 0 means the server did not come up, and its error output is shown.
        ASSERT_NE(port, 0) << server->Process().readAllStandardError().toStdString();
        // The base combines the reported port with the /trelvik/ path.
        base = QStringLiteral("http://127.0.0.1:%1/trelvik/").arg(port);
    }

    QString release() const { return QDir(publisher.path()).filePath("release"); }
    QString keyFile() const { return QDir(publisher.path()).filePath("release.key"); }

    // The release's files, and its list signed by the publisher's tool.
    void publish()
    {
        ASSERT_TRUE(WriteFiles(release(), kRelease));
        // Signing writes UpdateCheck.xml and its signature into the release folder.
        ASSERT_EQ(RunSignRelease({"sign", release(), keyFile()}).exitCode, 0);
    }

    // Runs the updater until its window closes; `answer` answers "Run a program update?".
    void runUpdater(UserInterface::Button answer, const QString& command, const QByteArray& key)
    {
        ui.buttonAnswers.push_back(answer);
        // The window verifies with the key passed here, so a test can hand it a non-matching key.
        MainWindow window(base, command, key);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.isVisible(); }, 20000));
    }

    TemporaryWorkingFolder folder;
    QTemporaryDir publisher;
    ScriptedUserInterface ui;
    QByteArray publicKey;
    std::unique_ptr<ServerProgram> server;
    QString base;
};

} // namespace

TEST_F(StandInSourceTest, AnUpdateReplacesExactlyTheChangedFilesAndStartsTheProgramAgain)
{
    // Yes runs the command, which creates the file "restarted".
    runUpdater(UserInterface::Yes, QStringLiteral("/usr/bin/touch restarted"), publicKey);

    ASSERT_EQ(ui.buttonRequests.size(), 1u);
    EXPECT_EQ(ui.buttonRequests[0].text, "Update was successful");
    ASSERT_TRUE(ProcessEventsUntil([] { return QFile::exists("restarted"); }, 5000));
    FolderContents expected = kRelease;
    expected["config.db3"] = "the user's settings";
    expected["lib"] = kFolderMark;
    // touch ran in the working folder, so its empty file appears there.
    expected["restarted"] = "";
    EXPECT_EQ(ReadFolder(folder.path()), expected);
}

TEST_F(StandInSourceTest, ATamperedFileOrListOrAWrongKeyChangesNothingAndSaysSo)
{
    const QString notVerified = "Update info can not be verified";
    const struct {
        const char* label;
        std::function<void(const QString& release)> tamper;
        bool otherKey;
        QString text;
    } cases[] = {
        {"a file changed after signing",
         [](const QString& release) { ASSERT_TRUE(WriteFiles(release, {{"lib/core.so", "core 6.6"}})); }, false,
         "lib/core.so can not be download"},
        {"the list changed after signing",
         [](const QString& release) {
             const QString list = QDir(release).filePath("UpdateCheck.xml");
             // Only core.so is renamed in the list, and the signature stays the old one.
             ASSERT_TRUE(WriteFiles(release, {{"UpdateCheck.xml", ReadAll(list).replace("core.so", "evil.so")}}));
         },
         false, notVerified},
        {"a file gone from the source",
         [](const QString& release) { ASSERT_TRUE(QFile::remove(QDir(release).filePath("lib/core.so"))); }, false,
         "lib/core.so can not be download"},
        {"a list signed by another key", [](const QString&) {}, true, notVerified},
    };
    const FolderContents before = ReadFolder(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ui.buttonRequests.clear();
        // Publishing rewrites the release files and signs again, undoing the previous case's
        // tampering.
        publish();
        c.tamper(release());
        runUpdater(UserInterface::Yes, QStringLiteral("/usr/bin/touch restarted"),
                   c.otherKey ? NewReleaseKeyPair().publicKeyText : publicKey);
        // Although Yes was queued, the folder is unchanged and nothing was started.
        EXPECT_EQ(ReadFolder(folder.path()), before);
        ASSERT_EQ(ui.buttonRequests.size(), 1u);
        EXPECT_EQ(ui.buttonRequests[0].title, "Update error");
        EXPECT_EQ(ui.buttonRequests[0].text, c.text);
    }
}

// The updater's run ends with status 0 only when the update is in place, so that a script or
// the main program can tell a failed or refused update from one that worked.
TEST_F(StandInSourceTest, TheExitStatusTellsWhetherTheUpdateIsInPlace)
{
    const struct {
        const char* label;
        std::function<void(const QString& release)> tamper;
        bool otherKey;
        bool succeeds;
    } cases[] = {
        {"a list signed by another key", [](const QString&) {}, true, false},
        {"a file gone from the source",
         [](const QString& release) { ASSERT_TRUE(QFile::remove(QDir(release).filePath("lib/core.so"))); }, false,
         false},
        {"an update that works", [](const QString&) {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        publish();
        c.tamper(release());
        // No means the working case starts no program.
        ui.buttonAnswers.push_back(UserInterface::No);
        // A run that never ends closes its window after a while and so fails the case.
        QTimer guard;
        guard.setSingleShot(true);
        // Closing all windows ends a run that hangs, so the status check runs and the case fails.
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::closeAllWindows(); });
        guard.start(20000);
        // Run returns the updater's exit status instead of leaving a window to watch.
        const int status = MainWindow::Run(base, QStringLiteral("Trelvik"),
                                           c.otherKey ? NewReleaseKeyPair().publicKeyText : publicKey);
        // Once its timeout has fired the timer is no longer active, so this shows the run ended by
        // itself.
        EXPECT_TRUE(guard.isActive()) << "the run did not end by itself";
        if (c.succeeds)
            EXPECT_EQ(status, 0);
        else
            EXPECT_NE(status, 0);
    }
}
