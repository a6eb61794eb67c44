/*
 * Checks the saved flop tree file and the restore file. A saved tree is a four-byte magic followed
 * by a zlib stream of the tree. A restore file is a 32-bit length followed by a zlib stream of
 * strategies. IsFlopTreeFile looks at the magic only. ReadFlopTreeFile and ReadRestoreFile inflate
 * the data and return nothing for damaged, empty or oversized content. Each test runs in a
 * temporary working folder, so relative names are created there.
 */
#include "model/formats/FlopTreeFile.h"

#include "model/formats/Zlib.h"

#include "support/environment/TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// True only when the file opens and every byte is written.
bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The bytes every saved tree starts with. The foreign case below changes only the first of them.
const QByteArray kMagic("\x25\x0d\x73\x4d", 4);

TEST(FlopTreeFileTest, WrittenTreeReadsBackBehindTheMagic)
{
    TemporaryWorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    // Repeated text compresses well, so the saved file must be smaller than the tree.
    const QByteArray tree = QByteArray("tree buffer and path flops ").repeated(100);
    ASSERT_TRUE(WriteFlopTreeFile("saved.bin", tree));
    QFile file("saved.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(kMagic));
    EXPECT_LT(bytes.size(), tree.size());
    EXPECT_TRUE(IsFlopTreeFile("saved.bin"));
    EXPECT_EQ(ReadFlopTreeFile("saved.bin"), tree);
}

TEST(FlopTreeFileTest, AnythingElseIsNoSavedTree)
{
    TemporaryWorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray stream;
    ASSERT_TRUE(CompressBlock(QByteArray(5000, 'x'), stream));
    QByteArray huge;
    // Inflates to one byte past kMaxFlopTreeSize, so reading it must be refused.
    ASSERT_TRUE(CompressBlock(QByteArray(kMaxFlopTreeSize + 1, 'x'), huge));
    QByteArray empty;
    ASSERT_TRUE(CompressBlock(QByteArray(), empty));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool listed;   // what the folder menu would offer, which looks at the magic only
    };
    const Case cases[] = {
        {"short", kMagic.left(3), false},
        {"foreign", QByteArray("\x26\x0d\x73\x4d", 4) + stream, false},
        {"magic only", kMagic, true},
        {"damaged", kMagic + stream.left(stream.size() / 2), true},
        {"not zlib", kMagic + QByteArray(64, 'z'), true},
        {"empty tree", kMagic + empty, true},
        {"beyond the cap", kMagic + huge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(c.name, c.bytes));
        EXPECT_EQ(IsFlopTreeFile(c.name), c.listed);
        // These files pass or fail the magic check, but none of them gives a tree, so listing a
        // file does not mean it can be read.
        EXPECT_FALSE(ReadFlopTreeFile(c.name).has_value());
    }
    EXPECT_FALSE(IsFlopTreeFile("missing"));
    // "." is a folder, so there is no file to read.
    EXPECT_FALSE(ReadFlopTreeFile(".").has_value());
}

QByteArray LengthThen(qint32 length, const QByteArray& bytes)
{
    // Writes the length as the raw bytes of a qint32 in host order, followed by the data.
    return QByteArray(reinterpret_cast<const char*>(&length), 4) + bytes;
}

TEST(FlopTreeFileTest, ARestoreFileGivesItsStrategiesBlockOrNothing)
{
    TemporaryWorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray block = QByteArray("strategies block ").repeated(300);
    QByteArray stream;
    ASSERT_TRUE(CompressBlock(block, stream));
    QByteArray empty;
    ASSERT_TRUE(CompressBlock(QByteArray(), empty));
    ASSERT_TRUE(QDir().mkdir("folder"));
    struct Case {
        const char* name;
        QByteArray bytes;   // null: the path names no file
        bool read;
    };
    const Case cases[] = {
        {"restore", LengthThen(stream.size(), stream), true},
        {"trailing bytes", LengthThen(stream.size(), stream + "more"), true},
        {"length beyond the file", LengthThen(stream.size() + 1, stream), false},
        {"negative length", LengthThen(-1, stream), false},
        {"no length", QByteArray("\x01\x00", 2), false},
        {"damaged stream", LengthThen(stream.size() - 5, stream.left(stream.size() - 5)), false},
        {"empty block", LengthThen(empty.size(), empty), false},
        {"missing", QByteArray(), false},
        {"folder", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null byte array stands for a path where nothing is written: "missing" has no file, and
        // "folder" is the directory made above.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(WriteFile(c.name, c.bytes));
        }
        const std::optional<QByteArray> read = ReadRestoreFile(c.name);
        EXPECT_EQ(read.has_value(), c.read);
        if (read) {
            EXPECT_EQ(*read, block);
        }
    }
    // A stream that inflates beyond the cap is refused rather than read in part.
    EXPECT_FALSE(ReadRestoreFile("restore", block.size() - 1));
}

} // namespace
