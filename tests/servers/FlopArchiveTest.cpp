#include "servers/FlopArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The header field at `offset` of `width` bytes, up to its first zero byte.
QByteArray Field(const QByteArray& header, int offset, int width)
{
    const QByteArray field = header.mid(offset, width);
    return field.left(field.indexOf('\0') < 0 ? width : field.indexOf('\0'));
}

TEST(FlopArchiveTest, ArchiveNamesFilesFromTheFolderEvenWhenItIsNamedFromHere)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    Write(base.filePath("flops/12/AhKd2c.bin"), QByteArray(700, 'a'));
    Write(base.filePath("flops/12/deep/7s7d2c.bin"), "b");
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base.path()));
    QByteArray archive;
    const bool written = WriteFlopArchive("flops/12", 1 << 20, archive);
    QDir::setCurrent(here);
    ASSERT_TRUE(written);

    // Two files: headers, 700 bytes padded to 1024 and 1 byte padded to 512, two zero blocks.
    ASSERT_EQ(archive.size(), 512 + 1024 + 512 + 512 + 1024);
    QStringList names;
    for (int offset : {0, 512 + 1024}) {
        const QByteArray header = archive.mid(offset, 512);
        names << QString::fromLatin1(Field(header, 0, 100));
        EXPECT_EQ(Field(header, 257, 6), "ustar");
        // The checksum is the sum of the header's bytes with its own field as blanks.
        QByteArray blank = header;
        blank.replace(148, 8, QByteArray(8, ' '));
        unsigned sum = 0;
        for (char c : blank)
            sum += static_cast<unsigned char>(c);
        EXPECT_EQ(Field(header, 148, 7).toUInt(nullptr, 8), sum);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"AhKd2c.bin", "deep/7s7d2c.bin"}));
    EXPECT_EQ(archive.right(1024), QByteArray(1024, '\0'));
}

// The folders of a long preflop line pass the name field: the path goes into the prefix
// and the name, split at a "/", and a reader joins them again.
TEST(FlopArchiveTest, LongPathsAreSplitIntoPrefixAndName)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString line = QStringLiteral("Player3 Preflop Play/Preflop/Player1 Call 10.00/Player2 Call 10.00/"
                                        "Player3 Bet 30.00/Player1 Call 30.00/Player2 Call 30.00");
    Write(base.filePath("flops/" + line + "/2s8h8d.bin"), "x");
    QByteArray archive;
    ASSERT_TRUE(WriteFlopArchive(base.filePath("flops"), 1 << 20, archive));
    const QByteArray header = archive.left(512);
    EXPECT_EQ(Field(header, 345, 155) + '/' + Field(header, 0, 100), line.toUtf8() + "/2s8h8d.bin");
    EXPECT_LT(Field(header, 0, 100).size(), 100);
}

TEST(FlopArchiveTest, NothingToGiveOrTooMuchIsNoArchive)
{
    QTemporaryDir base;
    QByteArray archive = "kept";
    EXPECT_FALSE(WriteFlopArchive(base.filePath("missing"), 1 << 20, archive));
    QDir().mkpath(base.filePath("empty"));
    EXPECT_FALSE(WriteFlopArchive(base.filePath("empty"), 1 << 20, archive));
    Write(base.filePath("big/flop.bin"), QByteArray(4096, 'x'));
    EXPECT_FALSE(WriteFlopArchive(base.filePath("big"), 4096, archive)) << "past the cap";
    Write(base.filePath("long/" + QString(120, 'n')), "x");
    EXPECT_FALSE(WriteFlopArchive(base.filePath("long"), 1 << 20, archive)) << "a name that does not fit";
    EXPECT_EQ(archive, "kept");
}

} // namespace
