/*
 * Checks how a signed update list is built from a release folder, verified against a release key,
 * parsed into file entries, and used to pick the local files that need replacing. Helpers write
 * list XML by hand and sign it with one key pair shared by every test, so the parsing tests get
 * past signature checking and fail only on content. The path and changed-file tests work on real
 * temporary folders, some holding symbolic links. A failed read is expected to give a problem code
 * and an empty entry vector.
 */
#include "updater/UpdateList.h"

#include "support/environment/TemporaryWorkingFolder.h"
#include "updater/ReleaseSupport.h"
#include "updater/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Made once when the test binary starts and shared by all tests here, so a list signed by one
// helper verifies with the same public key in another.
const ReleaseKeyPair kKey = NewReleaseKeyPair();

UpdateList ReadSigned(const QByteArray& list)
{
    // Signs the exact bytes with the shared secret key before reading, so a Damaged result below
    // can only come from the list content and never from NotSigned.
    return ReadUpdateList(list, SignUpdateList(list, kKey.secretKeyText), kKey.publicKeyText);
}

QByteArray Entry(const char* path, const char* hash, const char* sha256, const char* size = "1")
{
    return QByteArray("<File FileSize=\"") + size + "\"><FilePath>" + path + "</FilePath><FileHash>"
           + hash + "</FileHash><FileSha256>" + sha256 + "</FileSha256></File>";
}

QByteArray ListOf(const QByteArray& entries)
{
    return "<?xml version=\"1.0\"?><UpdateCheck><Files>" + entries + "</Files></UpdateCheck>";
}

// The digests the release test expects for a file holding "abc"; ChangedFiles compares files
// written with that content against them.
const char kMd5 [] = "900150983cd24fb0d6963f7d28e17f72";
const char kSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

} // namespace

TEST(UpdateListTest, TheSignedListOfAReleaseFolderReadsBackWithEveryFilesDigests)
{
    // The old list and its signature are passed in as folder content to show they are left out.
    // The other three entries come back sorted by the byte order of their paths: ".hidden" ('.' is
    // 0x2E) comes before "Trelvik" ('T' is 0x54), which comes before "lib/empty.so" ('l' is 0x6C).
    const SignedList release = SignRelease({{"Trelvik", "abc"},
                                            {"lib/empty.so", ""},
                                            {".hidden", "h"},
                                            {"UpdateCheck.xml", "an old list"},
                                            {"UpdateCheck.xml.sig", "an old signature"}},
                                           kKey.secretKeyText);

    const UpdateList list = ReadUpdateList(release.list, release.signature, kKey.publicKeyText);

    ASSERT_EQ(list.problem, UpdateListProblem::None);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].path, ".hidden");
    EXPECT_EQ(list.entries[1].path, "Trelvik");
    EXPECT_EQ(list.entries[1].size, 3);
    EXPECT_EQ(list.entries[1].hash, kMd5);
    EXPECT_EQ(list.entries[1].sha256, kSha256);
    EXPECT_EQ(list.entries[2].path, "lib/empty.so");
    EXPECT_EQ(list.entries[2].size, 0);
    EXPECT_EQ(list.entries[2].hash, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(list.entries[2].sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(UpdateListTest, AListIsReadOnlyWithTheReleaseKeysSignatureOfItsExactBytes)
{
    const QByteArray list = ListOf(Entry("Trelvik", kMd5, kSha256));
    const QByteArray signature = SignUpdateList(list, kKey.secretKeyText);
    QByteArray tampered = list;
    tampered.replace("Trelvik", "Trelvix");
    const ReleaseKeyPair otherKey = NewReleaseKeyPair();
    // Each case changes one part of a valid list and signature pair. A single added line end is
    // enough to fail, because the signature covers the exact bytes of the list.
    const struct {
        const char* name;
        QByteArray list;
        QByteArray signature;
        QByteArray publicKey;
    } cases[] = {
        {"tampered list", tampered, signature, kKey.publicKeyText},
        {"line end added to the list", list + "\n", signature, kKey.publicKeyText},
        {"signed by another key", list, SignUpdateList(list, otherKey.secretKeyText), kKey.publicKeyText},
        {"checked with another key", list, signature, otherKey.publicKeyText},
        {"no signature", list, QByteArray(), kKey.publicKeyText},
        {"signature cut short", list, signature.left(80), kKey.publicKeyText},
        {"signature not base64", list, QByteArray(88, '*'), kKey.publicKeyText},
        {"key not base64", list, signature, "not a key"},
    };
    // Line-end characters after the signature text are tolerated, unlike line ends added to the
    // list.
    ASSERT_EQ(ReadUpdateList(list, signature + "\r\n", kKey.publicKeyText).problem,
              UpdateListProblem::None);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateList read = ReadUpdateList(c.list, c.signature, c.publicKey);
        EXPECT_EQ(read.problem, UpdateListProblem::NotSigned);
        EXPECT_TRUE(read.entries.empty());
    }
}

TEST(UpdateListTest, ASignedListWithOneUnusableEntryIsDamagedAsAWhole)
{
    // One valid entry sits beside the bad one, so a single unusable entry must throw away the
    // whole list. FileHash must be exactly 32 lowercase hexadecimal characters.
    const QByteArray good = Entry("Trelvik", kMd5, kSha256);
    const struct {
        const char* name;
        QByteArray list;
    } cases[] = {
        {"empty FileHash", ListOf(good + Entry("b.dll", "", kSha256))},
        {"FileSha256 missing",
         ListOf(good + "<File><FilePath>b.dll</FilePath><FileHash>" + kMd5 + "</FileHash></File>")},
        {"FileHash in uppercase", ListOf(good + Entry("b.dll", "900150983CD24FB0D6963F7D28E17F72", kSha256))},
        {"FileHash too short", ListOf(good + Entry("b.dll", "900150983cd24fb0d6963f7d28e17f7", kSha256))},
        {"FileSha256 not hexadecimal", ListOf(good + Entry("b.dll", kMd5, QByteArray(64, 'g')))},
        {"a path listed twice", ListOf(good + good)},
        {"no XML", "Files: Trelvik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateList read = ReadSigned(c.list);
        EXPECT_EQ(read.problem, UpdateListProblem::Damaged);
        EXPECT_TRUE(read.entries.empty());
    }
}

TEST(UpdateListTest, SizesThatAreNoNumberCountZeroAndAListWithoutFilesHasNoEntries)
{
    // Sizes that fail to parse or are negative become 0 and don't damage the list; 5000000000 is
    // above the 32-bit range, so sizes are 64-bit.
    const UpdateList sizes = ReadSigned(ListOf(Entry("a", kMd5, kSha256, "12x") + Entry("b", kMd5, kSha256, "-4")
                                               + Entry("c", kMd5, kSha256, "5000000000")));
    ASSERT_EQ(sizes.problem, UpdateListProblem::None);
    ASSERT_EQ(sizes.entries.size(), 3u);
    EXPECT_EQ(sizes.entries[0].size, 0);
    EXPECT_EQ(sizes.entries[1].size, 0);
    EXPECT_EQ(sizes.entries[2].size, 5000000000LL);

    const UpdateList noFiles = ReadSigned("<UpdateCheck><Other/></UpdateCheck>");
    EXPECT_EQ(noFiles.problem, UpdateListProblem::None);
    EXPECT_TRUE(noFiles.entries.empty());
}

TEST(UpdateListTest, ListedPathsNeverLeadOutOfTheProgramFolder)
{
    QTemporaryDir outside;
    QTemporaryDir programFolder;
    ASSERT_TRUE(outside.isValid() && programFolder.isValid());
    const QDir program(programFolder.path());
    ASSERT_TRUE(WriteFiles(program.path(), {{"lib/real.so", "x"}}));
    ASSERT_TRUE(WriteFiles(outside.path(), {{"secret", "s"}}));
    // The links set up the cases: "out" leads to a folder outside, "secret.so" to a file outside,
    // "libs" to the program's own lib folder, and "dangling" to a name that doesn't exist.
    ASSERT_TRUE(QFile::link(outside.path(), program.filePath("out")));
    ASSERT_TRUE(QFile::link(QDir(outside.path()).filePath("secret"), program.filePath("secret.so")));
    ASSERT_TRUE(QFile::link(program.filePath("lib"), program.filePath("libs")));
    ASSERT_TRUE(QFile::link(program.filePath("gone"), program.filePath("dangling")));
    // The expected results use the canonical program path, so a temporary folder reached through a
    // link still compares equal.
    const QString root = QFileInfo(program.path()).canonicalFilePath();

    const struct {
        const char* path;
        bool confined;
    } cases[] = {
        {"Trelvik", true},
        {"a/b/c.dll", true},
        {"lib/real.so", true},
        {"libs/new.so", true},
        {"", false},
        {"/etc/passwd", false},
        {"../x.dll", false},
        {"a/../../x.dll", false},
        {"a/..", false},
        {"C:/x.dll", false},
        {"..\\x.dll", false},
        {"./Trelvik", false},
        {"a//b", false},
        {"a/", false},
        {"out/secret", false},
        {"out/new/x.dll", false},
        {"secret.so", false},
        {"dangling", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A confined path comes back as the canonical root plus the path exactly as listed, even
        // through the inside link "libs". Absolute paths, drive letters, backslashes, ".." or "."
        // segments, empty segments, a trailing slash, or a path through a link that leads outside
        // or to nothing give an empty string.
        const QString resolved = ResolveListedPath(program.path(), QString::fromUtf8(c.path));
        EXPECT_EQ(resolved, c.confined ? root + "/" + c.path : QString());
    }
}

TEST(UpdateListTest, ChangedFilesAreTheMissingAndTheDifferentOnesInListOrder)
{
    TemporaryWorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFiles(folder.path(), {{"same", "abc"}, {"different", "abd"}, {"sub/same", "abc"}}));
    const auto entry = [](const char* path) { return UpdateFileEntry{path, 3, kMd5, kSha256}; };
    // Copies the "different" entry, then gets its own path and a zeroed SHA-256, so its file
    // matches in size and MD5 only. It must still count as changed, which shows that both digests
    // are compared.
    UpdateFileEntry md5Only = entry("different");
    md5Only.sha256 = QString(64, QLatin1Char('0'));
    ASSERT_TRUE(WriteFiles(folder.path(), {{"md5 alone matches", "abc"}}));
    md5Only.path = QStringLiteral("md5 alone matches");

    // The expected result: "missing" and "new/folder/file" don't exist, "different" has other
    // content, and the md5-only entry fails on SHA-256. "same" and "sub/same" match in every
    // field, and "../escape" is left out rather than reported.
    const std::vector<UpdateFileEntry> changed = ChangedFiles(
        folder.path(), {entry("missing"), entry("same"), entry("../escape"), entry("different"),
                        entry("sub/same"), md5Only, entry("new/folder/file")});

    std::vector<QString> paths;
    for (const UpdateFileEntry& e : changed)
        paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<QString>{"missing", "different", "md5 alone matches", "new/folder/file"}));
}
