/*
 * Tests StagedUpdate directly. Contents are written to the staging paths by index, as downloads
 * would write them, then install moves them to the listed paths. The first test checks that needed
 * folders are created and that an existing file keeps its permissions. It also checks that a new
 * file starting with the ELF signature becomes executable while a text file does not. The second
 * test checks that any failure restores the old files, removes added ones, and points failedPath
 * at the entry that failed. The staging folder lives inside the program folder until StagedUpdate
 * is destroyed.
 */
#include "updater/StagedUpdate.h"

#include "updater/ReleaseSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stages `contents` for `paths` in order, as the downloads would.
bool Stage(const StagedUpdate& staging, const std::vector<QByteArray>& contents)
{
    // Content i goes to staging path i, which install pairs with entry i.
    for (int i = 0; i < int(contents.size()); ++i) {
        QFile file(staging.stagedPath(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents[size_t(i)]) != contents[size_t(i)].size())
            return false;
    }
    return true;
}

std::vector<UpdateFileEntry> Entries(std::initializer_list<const char*> paths)
{
    std::vector<UpdateFileEntry> entries;
    for (const char* path : paths)
        entries.push_back({path, 0, {}, {}});
    return entries;
}

} // namespace

TEST(StagedUpdateTest, InstallMovesEveryFileInKeepingPermissionsAndLeavesNoStagingFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir program(folder.path());
    ASSERT_TRUE(WriteFiles(folder.path(), {{"Trelvik", "old program"}, {"keep.txt", "kept"}}));
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    ASSERT_TRUE(QFile::setPermissions(program.filePath("Trelvik"), executable));
    {
        // Scoped, so the destructor has run before the folder is read below.
        StagedUpdate staging(folder.path());
        ASSERT_TRUE(staging.isValid());
        ASSERT_TRUE(Stage(staging, {"new program", "\x7f" "ELF helper", "text"}));
        QString failedPath;
        ASSERT_TRUE(staging.install(Entries({"Trelvik", "a/b/helper", "a/notes.txt"}), &failedPath));
    }

    EXPECT_EQ(ReadFolder(folder.path()), (FolderContents{{"Trelvik", "new program"},
                                                          {"keep.txt", "kept"},
                                                          {"a", kFolderMark},
                                                          {"a/b", kFolderMark},
                                                          {"a/b/helper", "\x7f" "ELF helper"},
                                                          {"a/notes.txt", "text"}}));
    // The replaced file keeps its exact permission set.
    EXPECT_EQ(QFile::permissions(program.filePath("Trelvik")), executable);
    EXPECT_TRUE(QFile::permissions(program.filePath("a/b/helper")) & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFile::permissions(program.filePath("a/notes.txt")) & QFileDevice::ExeOwner);
}

TEST(StagedUpdateTest, AFailureOnTheWayPutsEveryOldFileBackAndRemovesWhatWasAdded)
{
    const FolderContents before = {{"Trelvik", "old program"}, {"engine", "old engine"}, {"x", "a file, not a folder"}};
    const struct {
        const char* name;
        std::vector<UpdateFileEntry> entries;
        const char* failedPath;
    } cases[] = {
        {"a folder needed where a file is", Entries({"Trelvik", "new/engine", "engine", "x/y"}), "x/y"},
        {"a file listed where a folder is", Entries({"Trelvik", "engine", "new/deeper/z", "new"}), "new"},
        {"a path that escapes", Entries({"Trelvik", "engine", "../outside"}), "../outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(WriteFiles(folder.path(), before));
        FolderContents withStaging;
        {
            StagedUpdate staging(folder.path());
            // Each entry gets the content "new", one per entry.
            ASSERT_TRUE(Stage(staging, std::vector<QByteArray>(c.entries.size(), "new")));
            QString failedPath;
            EXPECT_FALSE(staging.install(c.entries, &failedPath));
            EXPECT_EQ(failedPath, c.failedPath);
            // This is read while staging is still alive, to see the staging folder inside.
            withStaging = ReadFolder(folder.path());
        }
        EXPECT_EQ(ReadFolder(folder.path()), before);
        EXPECT_GT(withStaging.size(), before.size());   // the staging folder was inside until the end
    }
}
