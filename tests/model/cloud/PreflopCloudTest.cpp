/*
 * Checks the preflop cloud layouts: fixed-width situation list records, the situation payload with
 * its head and tree, and the two-block download. Long text fields are cut to their widths, and
 * partial records are ignored. Clearing credentials zeroes a fixed range inside the tree part of
 * an encoded payload. A download is decoded only when every length fits the bytes exactly, and a
 * failed decode leaves the output as it was.
 */
#include "model/cloud/PreflopCloud.h"

#include "model/formats/TreeBuffer.h"

#include <gtest/gtest.h>

namespace {

using namespace Cloud;

TEST(PreflopCloudTest, ListRecordsKeepEachFieldWithinItsWidthAndOnlyWholeRecordsCount)
{
    PreflopSituationRecord record;
    record.id = QStringLiteral("42");
    // 200 characters overflow the 128-byte name field. The name must not spill into the next
    // field.
    record.name = QString(200, QLatin1Char('n'));   // longer than its field
    record.createDate = QStringLiteral("2019-06-01 10:20:30.123");
    record.shareAllowed = QStringLiteral("t");
    record.flops = QStringLiteral("12");
    QByteArray payload;
    AppendPreflopSituationRecord(payload, record);
    AppendPreflopSituationRecord(payload, record);
    ASSERT_EQ(payload.size(), 2 * PreflopSituationRecord::kSize);
    // The name field starts at byte 16 and is 128 bytes wide. A name that fills it is stored with
    // no terminating zero.
    EXPECT_EQ(payload.mid(16, 128), QByteArray(128, 'n')) << "a name fills its field without a zero byte";

    payload.append(200, 'x');
    const std::vector<PreflopSituationRecord> read = ReadPreflopSituationRecords(payload);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].id, "42");
    EXPECT_EQ(read[1].name, QString(128, QLatin1Char('n'))) << "a field without a zero byte ends at its width";
    EXPECT_EQ(read[1].effectiveStack, "") << "the next field starts where the name's width ends";
    EXPECT_EQ(read[1].createDate, "2019-06-01 10:20:30.123");
    EXPECT_EQ(read[1].shareAllowed, "t");
    EXPECT_EQ(read[1].flops, "12");
    // 399 bytes hold no whole record, so nothing is read even though records were appended.
    EXPECT_TRUE(ReadPreflopSituationRecords(payload.left(399)).empty());
}

TEST(PreflopCloudTest, PayloadKeepsItsHeadAndTreeAndLosesTheTreesCredentials)
{
    // The tree is big enough to hold both credential fields at their offset, plus 10 spare bytes.
    QByteArray tree(kTreeBufferCredentialsOffset + 2 * kCredentialSize + 10, 'c');
    // The 130-byte moniker is longer than its field.
    PreflopSituationPayload payload{QByteArray(130, 'm'), 0.5f, 1.0f, 2.0f, 1, tree};
    QByteArray bytes = EncodePreflopSituationPayload(payload);
    // The encoded payload is a fixed-size head followed by the tree bytes unchanged.
    ASSERT_EQ(bytes.size(), kPreflopPayloadHeadSize + tree.size());
    EXPECT_EQ(bytes.mid(126, 2), QByteArray(2, '\0')) << "a name keeps 126 bytes";

    // Zeroes 2*kCredentialSize bytes at the credentials offset within the tree part. The head and
    // the rest of the tree are kept.
    ClearPayloadCredentials(bytes);
    PreflopSituationPayload read;
    ASSERT_TRUE(DecodePreflopSituationPayload(bytes, read));
    EXPECT_EQ(read.moniker, QByteArray(126, 'm'));
    EXPECT_EQ(read.ante, 0.5f);
    EXPECT_EQ(read.smallBlind, 1.0f);
    EXPECT_EQ(read.bigBlind, 2.0f);
    EXPECT_EQ(read.oopPlayer, 1);
    QByteArray cleared = tree;
    // The expected tree is the original with that same range zeroed.
    cleared.replace(kTreeBufferCredentialsOffset, 2 * kCredentialSize, QByteArray(2 * kCredentialSize, '\0'));
    EXPECT_EQ(read.tree, cleared);
    // One byte short of the head is refused.
    EXPECT_FALSE(DecodePreflopSituationPayload(bytes.left(kPreflopPayloadHeadSize - 1), read));
}

// A download is taken whole or not at all: every length is checked against what came.
TEST(PreflopCloudTest, DownloadsWhoseLengthsDoNotFitTheBytesAreDamaged)
{
    const QByteArray good = EncodeDownloadedPreflopSituation({"payload", "strategies"});
    // Builds length words followed by raw bytes. For example, words({0, 3}, "abc") is an empty
    // payload and a three-byte strategies block.
    const auto words = [](std::initializer_list<qint32> values, const QByteArray& tail = QByteArray()) {
        return Words(values) + tail;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"both blocks", good, true},
        {"no payload", words({0, 3}, "abc"), true},
        {"nothing at all", words({0, 0}), true},
        {"cut inside the second block", good.left(good.size() - 1), false},
        {"a byte left over", good + 'x', false},
        {"negative first length", words({-1, 0}), false},
        {"negative second length", words({1}, "a") + words({-5}), false},
        {"first block past the end", words({1000}, "abc"), false},
        {"no second length", words({3}, "abc"), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows whether a refused decode wrote anything into its output.
        DownloadedPreflopSituation read{"old", "old"};
        EXPECT_EQ(DecodeDownloadedPreflopSituation(c.bytes, read), c.whole) << c.what;
        if (!c.whole) {
            EXPECT_EQ(read.payload, "old") << c.what << ": a damaged download leaves nothing";
        }
    }
    DownloadedPreflopSituation read;
    ASSERT_TRUE(DecodeDownloadedPreflopSituation(good, read));
    EXPECT_EQ(read.payload, "payload");
    EXPECT_EQ(read.strategies, "strategies");
}

} // namespace
