/*
 * Drives the signing tool as a separate process. The tests create a key and check that an existing
 * key is never overwritten. They sign a release folder given by a relative path and verify the
 * result with ReadUpdateList, using the public key the tool printed. A file that holds no key must
 * sign nothing and leave the release folder untouched.
 */
#include "updater/ReleaseSupport.h"
#include "updater/SignReleaseTool.h"
#include "updater/UpdateList.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SignReleaseTest, APublisherMakesAKeyAndSignsAReleaseFolderTheUpdaterAccepts)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString keyPath = QDir(work.path()).filePath("release.key");
    const QString release = QDir(work.path()).filePath("release");
    ASSERT_TRUE(WriteFiles(release, {{"Trelvik", "program"}, {"lib/core.so", "core"}}));

    const ToolRun newKey = RunSignRelease({"new-key", keyPath});
    ASSERT_EQ(newKey.exitCode, 0);
    // After the owner's read and write bits are masked off, no permission bit may remain.
    EXPECT_EQ(QFile::permissions(keyPath) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    const QByteArray secretKey = ReadAll(keyPath);
    // A second new-key on the same path must fail and leave the key as it was.
    EXPECT_NE(RunSignRelease({"new-key", keyPath}).exitCode, 0);
    EXPECT_EQ(ReadAll(keyPath), secretKey);

    // The folder as a publisher types it, relative to where the tool runs.
    ASSERT_EQ(RunSignRelease({"sign", "release", keyPath}, work.path()).exitCode, 0);
    const UpdateList list = ReadUpdateList(ReadAll(QDir(release).filePath("UpdateCheck.xml")),
                                           ReadAll(QDir(release).filePath("UpdateCheck.xml.sig")),
                                           newKey.output);
    ASSERT_EQ(list.problem, UpdateListProblem::None);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].path, "Trelvik");
    EXPECT_EQ(list.entries[1].path, "lib/core.so");
}

TEST(SignReleaseTest, AFileThatHoldsNoKeySignsNothing)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString release = QDir(work.path()).filePath("release");
    ASSERT_TRUE(WriteFiles(work.path(), {{"not.key", "hello"}, {"release/Trelvik", "program"}}));

    EXPECT_NE(RunSignRelease({"sign", release, QDir(work.path()).filePath("not.key")}).exitCode, 0);
    // The release still holds only its own file, so no list or signature was written.
    EXPECT_EQ(ReadFolder(release), (FolderContents{{"Trelvik", "program"}}));
}
