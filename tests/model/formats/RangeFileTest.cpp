/*
 * Checks range files: a 32-bit magic followed by one 32-bit float weight for each combo.
 * ReadRangeFile accepts only files of exactly that size with that magic, and maps damaged weights
 * into the range 0 to 1. PathInRangesFolder returns a path only when the chosen name resolves
 * inside the Ranges folder of the working directory, and an empty string otherwise.
 */
#include "model/formats/RangeFile.h"

#include "model/formats/ByteStream.h"

#include "support/environment/TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a range file by hand with ByteWriter. extraBytes appends zeros to make a file that is too
// long.
QByteArray RangeFileBytes(quint32 magic, const float* weights, int extraBytes = 0)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(magic);
    for (int hand = 0; hand < kComboCount; ++hand)
        out.putF32(weights[hand]);
    out.putZeros(extraBytes);
    return bytes;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(RangeFileTest, WrittenWeightsReadBackExactly)
{
    TemporaryWorkingFolder folder;
    float weights[kComboCount];
    for (int hand = 0; hand < kComboCount; ++hand)
        weights[hand] = float(hand % 7) / 6.0f;
    ASSERT_TRUE(WriteRangeFile(QStringLiteral("r.bin"), weights));
    // 4 magic bytes plus 1326 combos of 4 bytes each is 4 + 5304 = 5308.
    EXPECT_EQ(QFileInfo(QStringLiteral("r.bin")).size(), 5308);

    QFile file(QStringLiteral("r.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The magic is written so that its four bytes read as this text in file order.
    EXPECT_EQ(file.read(4), QByteArray("MuFR"));

    const auto read = ReadRangeFile(QStringLiteral("r.bin"));
    ASSERT_TRUE(read);
    for (int hand = 0; hand < kComboCount; ++hand)
        EXPECT_EQ((*read)[size_t(hand)], weights[hand]) << hand;
}

TEST(RangeFileTest, OnlyExactRangeFilesAreRead)
{
    TemporaryWorkingFolder folder;
    float weights[kComboCount] = {};
    // Any magic other than kRangeFileMagic is refused.
    WriteBytes(QStringLiteral("wrongMagic.bin"), RangeFileBytes(0x5246754Eu, weights));
    // One byte over (5309) and one byte short (5307) are both refused, so only the exact size is
    // read.
    WriteBytes(QStringLiteral("tooLong.bin"), RangeFileBytes(kRangeFileMagic, weights, 1));
    WriteBytes(QStringLiteral("tooShort.bin"), RangeFileBytes(kRangeFileMagic, weights).left(5307));
    WriteBytes(QStringLiteral("empty.bin"), QByteArray());
    // A folder whose name ends in .bin is not a readable file.
    QDir().mkdir(QStringLiteral("folder.bin"));
    for (const char* name : {"wrongMagic.bin", "tooLong.bin", "tooShort.bin", "empty.bin", "folder.bin", "missing.bin"})
        EXPECT_FALSE(ReadRangeFile(QLatin1String(name))) << name;
}

TEST(RangeFileTest, DamagedWeightsReadWithinZeroToOne)
{
    TemporaryWorkingFolder folder;
    float weights[kComboCount];
    std::fill(std::begin(weights), std::end(weights), 0.5f);
    weights[0] = 2.0f;
    weights[1] = -1.0f;
    weights[2] = std::numeric_limits<float>::quiet_NaN();
    weights[3] = std::numeric_limits<float>::infinity();
    WriteBytes(QStringLiteral("damaged.bin"), RangeFileBytes(kRangeFileMagic, weights));
    const auto read = ReadRangeFile(QStringLiteral("damaged.bin"));
    ASSERT_TRUE(read);
    // 2 is clamped down to 1 and -1 up to 0. NaN and infinity both read as 0, not as the nearer
    // bound.
    EXPECT_EQ((*read)[0], 1.0f);
    EXPECT_EQ((*read)[1], 0.0f);
    EXPECT_EQ((*read)[2], 0.0f);
    EXPECT_EQ((*read)[3], 0.0f);
    EXPECT_EQ((*read)[4], 0.5f);
}

TEST(RangeFileTest, SaveNamesStayInsideTheRangesFolder)
{
    TemporaryWorkingFolder folder;
    QDir().mkpath(QStringLiteral("Ranges/BTN"));
    QDir().mkpath(QStringLiteral("RangesElsewhere"));
    // A link inside Ranges that points to a folder outside it.
    QFile::link(QDir::current().absoluteFilePath(QStringLiteral("RangesElsewhere")), QStringLiteral("Ranges/out"));
    // The canonical path resolves links, so results are compared against the real location of the
    // folder.
    const QString ranges = QDir(QStringLiteral("Ranges")).canonicalPath();
    const struct {
        const char* chosen;
        bool inside;
    } cases[] = {
        {"Ranges/open.bin", true},
        {"Ranges/BTN/open.bin", true},
        {"./Ranges/BTN/../open.bin", true},
        {"Ranges/../open.bin", false},
        {"open.bin", false},
        {"RangesElsewhere/open.bin", false},
        {"Ranges/out/open.bin", false},   // a link that leads out
        {"Ranges/missing/open.bin", false},
        {"Ranges/BTN", false},
        {"/tmp/open.bin", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString path = PathInRangesFolder(QLatin1String(c.chosen));
        EXPECT_EQ(!path.isEmpty(), c.inside) << c.chosen;
        if (c.inside) {
            // An accepted path's folder lies under the canonical Ranges path.
            EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(ranges)) << c.chosen;
        }
    }
    // An absolute name inside the folder is fine too.
    EXPECT_FALSE(PathInRangesFolder(QDir(ranges).absoluteFilePath(QStringLiteral("abs.bin"))).isEmpty());
}
