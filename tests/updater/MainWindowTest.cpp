/*
 * End-to-end tests of the updater window against a loopback HTTP server. Each test installs
 * kInstalled into a temporary working folder, publishes a release signed with a fresh key pair,
 * and runs MainWindow until it closes, answering its one question through ScriptedUserInterface.
 * Afterwards the tests compare the whole folder, the files requested from the server, the single
 * message box, the log lines and the progress values. kRelease changes two installed files and
 * adds one, and it leaves out the user's files, which must survive untouched.
 */
#include "updater/MainWindow.h"

#include "support/environment/ProcessEventsUntil.h"
#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/standins/LoopbackHttpServer.h"
#include "updater/ReleaseSupport.h"

#include <QFile>
#include <QProgressBar>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every served path sits under this base, which is also the URL the window is given.
const QString kBase = QStringLiteral("/trelvik/");
const QString kList = kBase + QStringLiteral("UpdateCheck.xml");
const QString kSignature = kBase + QStringLiteral("UpdateCheck.xml.sig");

// What is installed before the update, and the release the update source offers.
const FolderContents kInstalled = {
    {"Trelvik", "program 1.0"},
    {"TrelvikEngine", "engine 1.0"},
    {"lib/core.so", "core 1.0"},
    {"config.db3", "the user's settings"},
    {"Ranges/mine.txt", "the user's range"},
};
// TrelvikEngine has the same content as the installed copy, so it must not be downloaded.
const FolderContents kRelease = {
    {"Trelvik", "program 1.1"},
    {"TrelvikEngine", "engine 1.0"},
    {"lib/core.so", "core 1.1"},
    {"lib/plugins/new.so", "a new plugin"},
};

struct Box {
    QString title;
    QString text;
    QString informativeText;
};

class UpdaterWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(WriteFiles(folder.path(), kInstalled));
    }

    // Puts the release's files, its list and the list's signature on the update source.
    SignedList publish(const FolderContents& files)
    {
        // SignRelease writes the files into a temporary folder, builds the list from it and signs
        // it with the fixture's secret key. The result is returned so tests can alter the list.
        const SignedList release = SignRelease(files, key.secretKeyText);
        for (const auto& [path, content] : files)
            server.serve(kBase + path, content);
        server.serve(kList, release.list);
        server.serve(kSignature, release.signature);
        return release;
    }

    // Runs the updater until its window closes; `answer` answers "Run a program update?".
    void runUpdater(UserInterface::Button answer = UserInterface::No,
                    const QString& command = QStringLiteral("Trelvik"))
    {
        // The answer is queued before the window exists, because the window asks its question
        // while it runs.
        ui.buttonAnswers.push_back(answer);
        MainWindow window(server.url(kBase), command, key.publicKeyText);
        auto* progressBar = window.findChild<QProgressBar*>();
        // The connection is made before any events are processed, so no progress value is missed.
        QObject::connect(progressBar, &QProgressBar::valueChanged,
                         [this](int value) { progressSeen.push_back(value); });
        // There is a 10 second limit. On failure, ASSERT returns only from runUpdater and logLines
        // stays as it was.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.isVisible(); }, 10000));
        // The log is split into lines with empty ones dropped, one line per placed file.
        logLines = window.findChild<QTextEdit*>()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The files the updater fetched, the list and its signature left out.
    QStringList downloads() const
    {
        // Paths come back in request order, which the tests compare exactly.
        QStringList files = server.requestedPaths();
        files.removeAll(kList);
        files.removeAll(kSignature);
        return files;
    }

    Box onlyBox() const
    {
        // Exactly one box is expected per run; with none, an empty Box is returned so the
        // comparisons fail instead of crashing.
        EXPECT_EQ(ui.buttonRequests.size(), 1u);
        if (ui.buttonRequests.empty())
            return {};
        const auto& box = ui.buttonRequests.front();
        return {box.title, box.text, box.informativeText};
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    LoopbackHttpServer server;
    // Each test gets its own key pair, so signatures never carry over between tests.
    const ReleaseKeyPair key = NewReleaseKeyPair();
    std::vector<int> progressSeen;
    QStringList logLines;
};

void ExpectBox(const Box& box, const QString& title, const QString& text, const QString& informativeText)
{
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.informativeText, informativeText);
}

} // namespace

TEST_F(UpdaterWindowTest, AnUpdateReplacesExactlyTheChangedFilesAndAsksToRunTheProgram)
{
    publish(kRelease);

    runUpdater(UserInterface::No);

    // TrelvikEngine is missing because its content matches, and the order follows the list.
    EXPECT_EQ(downloads(), (QStringList{"/trelvik/Trelvik", "/trelvik/lib/core.so", "/trelvik/lib/plugins/new.so"}));
    FolderContents expected = kRelease;
    expected["config.db3"] = "the user's settings";
    expected["Ranges/mine.txt"] = "the user's range";
    // ReadFolder reports folders too, each as kFolderMark.
    expected["Ranges"] = expected["lib"] = expected["lib/plugins"] = kFolderMark;
    EXPECT_EQ(ReadFolder(folder.path()), expected);
    ExpectBox(onlyBox(), "Update success", "Update was successful", "Run a program update?");
    EXPECT_EQ(ui.buttonRequests.front().buttons, UserInterface::Yes | UserInterface::No);
    EXPECT_EQ(logLines, (QStringList{"Trelvik", "lib/core.so", "lib/plugins/new.so"}));
    ASSERT_FALSE(progressSeen.empty());
    // The last progress value must be 100, meaning the bar was filled.
    EXPECT_EQ(progressSeen.back(), 100);
}

TEST_F(UpdaterWindowTest, NothingToDownloadGoesStraightToTheSuccessQuestion)
{
    // The first case lists only files whose installed content already matches; the second lists
    // none at all.
    const struct {
        const char* name;
        FolderContents release;
    } cases[] = {
        {"every file current", {{"Trelvik", "program 1.0"}, {"lib/core.so", "core 1.0"}}},
        {"a release without files", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are cleared per case, so onlyBox counts only this run's box.
        ui.buttonRequests.clear();
        publish(c.release);

        runUpdater();

        EXPECT_TRUE(downloads().isEmpty());
        ExpectBox(onlyBox(), "Update success", "Update was successful", "Run a program update?");
    }
    // After both runs nothing changed, and files the release does not list are left in place.
    FolderContents unchanged = kInstalled;
    unchanged["lib"] = unchanged["Ranges"] = kFolderMark;
    EXPECT_EQ(ReadFolder(folder.path()), unchanged);
}

TEST_F(UpdaterWindowTest, ATamperedFileListOrSignatureChangesNothingAndSaysSo)
{
    const QString notVerified = "Update info can not be verified";
    const QString signatureWrong = "Its signature is missing or wrong. Nothing was changed";
    const QString connection = "Check the internet connection and start again update.bat";
    const struct {
        const char* name;
        std::function<void(LoopbackHttpServer&, const SignedList&, const ReleaseKeyPair&)> tamper;
        Box box;
    } cases[] = {
        {"a file's bytes changed",
         [](LoopbackHttpServer& s, const SignedList&, const ReleaseKeyPair&) {
             // "core 6.6" has the same length as "core 1.1", so only the content check can catch
             // it.
             s.serve(kBase + "lib/core.so", "core 6.6");
         },
         {"Update error", "lib/core.so can not be download", connection}},
        {"a file longer than listed",
         [](LoopbackHttpServer& s, const SignedList&, const ReleaseKeyPair&) {
             // Here the size differs from the listed size.
             s.serve(kBase + "lib/core.so", "core 1.1 and then some more");
         },
         {"Update error", "lib/core.so can not be download", connection}},
        {"the list changed after signing",
         [](LoopbackHttpServer& s, const SignedList& release, const ReleaseKeyPair&) {
             // The list is altered after signing, so the served signature no longer matches it.
             s.serve(kList, QByteArray(release.list).replace("lib/core.so", "lib/evil.so"));
         },
         {"Update error", notVerified, signatureWrong}},
        {"signed with another key",
         [](LoopbackHttpServer& s, const SignedList& release, const ReleaseKeyPair&) {
             // The signature comes from a fresh key pair, not the one the window verifies with.
             s.serve(kSignature, SignUpdateList(release.list, NewReleaseKeyPair().secretKeyText));
         },
         {"Update error", notVerified, signatureWrong}},
        {"no signature",
         [](LoopbackHttpServer& s, const SignedList&, const ReleaseKeyPair&) { s.remove(kSignature); },
         {"Update error", notVerified, signatureWrong}},
        {"a signed list with an empty FileHash",
         [](LoopbackHttpServer& s, const SignedList& release, const ReleaseKeyPair& key) {
             QByteArray list = release.list;
             // Adding 10 skips the "<FileHash>" tag itself, landing on the hash of the entry after
             // lib/core.so.
             const int hash = list.indexOf("<FileHash>", list.indexOf("lib/core.so")) + 10;
             // Removing 32 characters empties the hash, then the list is re-signed with the right
             // key, so only its content is at fault.
             list.remove(hash, 32);
             s.serve(kList, list);
             s.serve(kSignature, SignUpdateList(list, key.secretKeyText));
         },
         {"Update error", "Update info is damaged", "Nothing was changed"}},
    };
    // Every case must leave the folder exactly as it was before any run.
    FolderContents before = ReadFolder(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.buttonRequests.clear();
        // Publishing again per case replaces what the previous case tampered with, including a
        // removed signature.
        c.tamper(server, publish(kRelease), key);

        runUpdater();

        EXPECT_EQ(ReadFolder(folder.path()), before);
        const Box box = onlyBox();
        ExpectBox(box, c.box.title, c.box.text, c.box.informativeText);
    }
}

TEST_F(UpdaterWindowTest, AFailedDownloadLeavesTheOldFilesIntact)
{
    const struct {
        const char* name;
        std::function<void(LoopbackHttpServer&)> fail;
        QString text;
    } cases[] = {
        {"connection lost in the middle of a file",
         [](LoopbackHttpServer& s) { s.cutAfter(kBase + "lib/core.so", 4); }, "lib/core.so can not be download"},
        {"the last file missing on the source",
         [](LoopbackHttpServer& s) { s.remove(kBase + "lib/plugins/new.so"); },
         "lib/plugins/new.so can not be download"},
        {"no list on the source", [](LoopbackHttpServer& s) { s.remove(kList); },
         "Update info can not be checking"},
    };
    const FolderContents before = ReadFolder(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.buttonRequests.clear();
        publish(kRelease);
        c.fail(server);

        runUpdater();

        EXPECT_EQ(ReadFolder(folder.path()), before);
        ExpectBox(onlyBox(), "Update error", c.text, "Check the internet connection and start again update.bat");
    }
}

TEST_F(UpdaterWindowTest, AFileThatCannotBePlacedPutsEveryReplacedFileBack)
{
    // The release wants a folder "user.cfg/" where the user has a file of that name; the
    // files listed before it are in place by then.
    ASSERT_TRUE(WriteFiles(folder.path(), {{"user.cfg", "the user's own"}}));
    // The folder user.cfg clashes with the user's file of that name.
    FolderContents release = kRelease;
    release["user.cfg/defaults.txt"] = "defaults";
    publish(release);
    const FolderContents before = ReadFolder(folder.path());

    runUpdater();

    // The file was downloaded, so the failure happens when it is placed.
    EXPECT_EQ(downloads().last(), "/trelvik/user.cfg/defaults.txt");
    // Files already replaced, such as Trelvik and lib/core.so, are back to their old content.
    EXPECT_EQ(ReadFolder(folder.path()), before);
    ExpectBox(onlyBox(), "Update error", "user.cfg/defaults.txt can not be writen",
              "Check the right to record and start again update.bat");
}

TEST_F(UpdaterWindowTest, ProgressCountsListedSizesBeyondTwoGigabytes)
{
    // Two files listed at 3 GB each: once the first is in, the bar stands at half.
    SignedList release = publish({{"a.pak", "a"}, {"b.pak", "b"}});
    // Both one-byte files are listed at 3000000000 bytes, each above 2147483647. Once the first is
    // in, 3000000000 of 6000000000 gives 50.
    release.list.replace("FileSize=\"1\"", "FileSize=\"3000000000\"");
    server.serve(kList, release.list);
    // The altered list is signed again, so it passes verification.
    server.serve(kSignature, SignUpdateList(release.list, key.secretKeyText));

    runUpdater();

    ExpectBox(onlyBox(), "Update success", "Update was successful", "Run a program update?");
    EXPECT_EQ(progressSeen, (std::vector<int>{50, 100}));
}

TEST_F(UpdaterWindowTest, YesStartsTheGivenCommandWithItsArgumentsAndNoStartsNothing)
{
    // The only listed file matches, so nothing downloads and the question comes at once.
    publish({{"Trelvik", "program 1.0"}});
    // The quoted argument must reach touch as one argument, "started mark", a path relative to the
    // current directory.
    const QString command = QStringLiteral("/usr/bin/touch \"started mark\"");

    runUpdater(UserInterface::No, command);
    // No must start nothing, so the file is checked for at once.
    EXPECT_FALSE(QFile::exists(QStringLiteral("started mark")));

    runUpdater(UserInterface::Yes, command);
    // The started command can finish after the window closes, hence the wait of up to 5 seconds.
    EXPECT_TRUE(ProcessEventsUntil([] { return QFile::exists(QStringLiteral("started mark")); }, 5000));
}
