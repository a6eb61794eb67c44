/*
 * Checks the Morvask request helpers: the two-way map between compression modes and wire codes,
 * the request writer's byte layout with and without SaveFlops, and the header reader's and
 * IsValid's refusals. Each write is read back with the matching getter, so the writer and reader
 * are tested against each other.
 */
#include "engine/program/MorvaskProtocol.h"

#include <gtest/gtest.h>

TEST(MorvaskProtocolTest, CompressionCodesMapBothWays)
{
    const struct {
        int mtype;
        qint32 code;
    } cases[] = {{0, 0}, {1, 4}, {2, 6}, {3, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(MorvaskCompressionCode(c.mtype), c.code) << c.mtype;
        EXPECT_EQ(MorvaskModeOfCompressionCode(c.code), c.mtype) << c.code;
    }
    // Modes outside 0 to 3 have no code.
    for (int unknown : {-1, 4, 7})
        EXPECT_EQ(MorvaskCompressionCode(unknown), -1) << unknown;
    // Codes 1, 2 and 3 lie between known codes yet map to no mode.
    for (qint32 unknown : {-1, 1, 2, 3, 7})
        EXPECT_EQ(MorvaskModeOfCompressionCode(unknown), -1) << unknown;
}

TEST(MorvaskProtocolTest, RequestCarriesTheReservedFieldOnlyWithSaveFlops)
{
    const QByteArray tree("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    for (qint32 saveFlops : {0, 1}) {
        SCOPED_TRACE(saveFlops);
        const MorvaskRequestHeader sent{MorvaskCompressionCode(2), MorvaskHigh, saveFlops};
        QByteArray bytes;
        ByteWriter out(bytes);
        PutMorvaskRequest(out, sent, tree);
        // Only saveFlops 1 adds 255 zero bytes after the header.
        const int reserved = saveFlops == 1 ? 255 : 0;
        // With SaveFlops on the 8-byte tree gives 16 + 255 + 4 + 8 = 283 bytes: header, reserved
        // bytes, tree length, tree.
        ASSERT_EQ(bytes.size(), 16 + reserved + 4 + tree.size());
        EXPECT_EQ(bytes.mid(16, reserved), QByteArray(reserved, '\0'));

        ByteReader in(bytes);
        MorvaskRequestHeader read;
        ASSERT_TRUE(GetMorvaskRequestHeader(in, read));
        EXPECT_EQ(read.compressionCode, 6);
        EXPECT_EQ(read.accuracy, MorvaskHigh);
        EXPECT_EQ(read.saveFlops, saveFlops);
        EXPECT_EQ(read.ReservedSize(), reserved);
        EXPECT_TRUE(read.IsValid());
        qint32 n = 0;
        // The reserved bytes must be skipped before the tree length can be read.
        ASSERT_TRUE(in.skip(read.ReservedSize()) && in.getI32(n));
        EXPECT_EQ(n, tree.size());
        EXPECT_EQ(bytes.right(n), tree);
    }
}

TEST(MorvaskProtocolTest, HeaderChecks)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(0xa07d7f1b);
    out.putZeros(12);
    ByteReader wrongTag(bytes);
    MorvaskRequestHeader header;
    EXPECT_FALSE(GetMorvaskRequestHeader(wrongTag, header));
    // Ten bytes are fewer than the 16-byte header, so reading fails.
    ByteReader shortHeader(bytes.constData(), 10);
    EXPECT_FALSE(GetMorvaskRequestHeader(shortHeader, header));

    const struct {
        MorvaskRequestHeader header;
        bool valid;
    } cases[] = {
        {{0, MorvaskLow, 0}, true},  {{5, MorvaskHigh, 1}, true}, {{1, MorvaskMiddle, 0}, false},
        {{0, 3, 0}, false},          {{0, -1, 0}, false},         {{0, MorvaskLow, 2}, false},
    };
    // Accuracy 3 or -1 and saveFlops 2 each make an otherwise valid header invalid.
    for (const auto& c : cases)
        EXPECT_EQ(c.header.IsValid(), c.valid) << c.header.compressionCode << " " << c.header.accuracy << " "
                                               << c.header.saveFlops;
}
