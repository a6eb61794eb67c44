/*
 * Checks the byte layouts used to talk to the cloud service: the fixed-size request head with its
 * opcode, login and token, the login digest text, fixed-width situation list records, the
 * two-block downloaded situation, and the server's error texts. Encoders are read back with their
 * own decoders, and decoders are also fed byte sequences built with Words. A change to a field's
 * width or order therefore has to be made on both sides.
 */
#include "model/cloud/CloudRequest.h"

#include <gtest/gtest.h>

namespace {

using Cloud::Words;

TEST(CloudRequestTest, HeadCutsAndPadsItsFieldsAndReadsBackRawBytes)
{
    QByteArray bytes;
    const QByteArray digest = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The login is longer than its 16-byte field. The digest holds a zero byte and must be copied
    // as raw bytes, not cut at that zero.
    Cloud::AppendHead(bytes, {Cloud::LoginRequest, QByteArrayLiteral("somebody@example.com"), digest});
    ASSERT_EQ(bytes.size(), Cloud::kHeadSize);
    // The opcode is written first as one 32-bit word, the same bytes Words produces.
    EXPECT_EQ(bytes.left(4), Words({0x4be15d0c}));
    EXPECT_EQ(bytes.mid(4, 16), QByteArrayLiteral("somebody@example"));
    EXPECT_EQ(bytes.mid(20, 16), digest) << "the digest keeps its zero byte";

    // A short login and an empty token are padded out to their full field widths, so this head
    // ends up the same size as the first.
    Cloud::AppendHead(bytes, {Cloud::SituationListRequest, QByteArrayLiteral("ab"), QByteArray()});
    // Both heads are read in turn from one buffer. Each successful ReadHead consumes exactly one
    // head.
    ByteReader in(bytes);
    Cloud::Head login, list;
    ASSERT_TRUE(Cloud::ReadHead(in, login));
    ASSERT_TRUE(Cloud::ReadHead(in, list));
    EXPECT_EQ(login.token, digest);
    EXPECT_EQ(list.opcode, Cloud::SituationListRequest);
    EXPECT_EQ(Cloud::FieldText(list.login), QByteArrayLiteral("ab"));
    // The literal keeps its embedded zero byte, and FieldText stops at the first zero.
    EXPECT_EQ(Cloud::FieldText(QByteArrayLiteral("abc\0d")), QByteArrayLiteral("abc"));
    // Only two heads were appended, so a third read must fail.
    EXPECT_FALSE(Cloud::ReadHead(in, list)) << "nothing is left";
}

TEST(CloudRequestTest, DigestTextIsThirtyTwoLowercaseHexDigits)
{
    // The password has a Latin-1 character that is not ASCII. The digest text must still be 32
    // lowercase hex digits.
    const QString text = Cloud::LoginDigestText(QStringLiteral("pässword"));
    EXPECT_EQ(text.size(), 32);
    EXPECT_EQ(text, text.toLower());
    EXPECT_TRUE(Cloud::IsDigestText(text));
    // A character outside Latin-1 hashes as a question mark.
    EXPECT_EQ(Cloud::LoginDigest(QStringLiteral("a\u20acb")), Cloud::LoginDigest(QStringLiteral("a?b")));
    // Rejected: empty, too short, a non-hex letter at the end, and 33 digits.
    for (const char* wrong : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
        EXPECT_FALSE(Cloud::IsDigestText(QString::fromLatin1(wrong))) << wrong;
}

TEST(CloudRequestTest, SituationRecordsAreWholeRecordsOnly)
{
    Cloud::SituationRecord record;
    record.id = QStringLiteral("42");
    record.cards = QStringLiteral("Ah Kd 7c");
    record.createDate = QStringLiteral("2019-05-01 10:20:30.123");
    record.nashDistance = QStringLiteral("0.3");
    record.packName = QStringLiteral("a pack name longer than thirty-two bytes");
    QByteArray payload;
    Cloud::AppendSituationRecord(payload, record);
    Cloud::AppendSituationRecord(payload, record);
    // Two records take 512 bytes, so each record is a fixed 256 bytes no matter how long its
    // fields are.
    ASSERT_EQ(payload.size(), 512);
    // Padding to 700 bytes leaves 188 bytes after the two records. That is not a whole record, so
    // it is ignored.
    payload.append(700 - 512, 'x');
    const auto records = Cloud::ReadSituationRecords(payload);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id, record.id);
    EXPECT_EQ(records[1].cards, record.cards);
    EXPECT_EQ(records[1].createDate, record.createDate);
    EXPECT_EQ(records[1].nashDistance, record.nashDistance);
    // The pack name field holds 32 bytes, so the longer name comes back cut.
    EXPECT_EQ(records[1].packName, record.packName.left(32));
    // 255 bytes are one short of a record, so nothing is read.
    EXPECT_TRUE(Cloud::ReadSituationRecords(QByteArray(255, 'x')).empty());
}

TEST(CloudRequestTest, DownloadedSituationBlocksThatDoNotFitAreMissing)
{
    const QByteArray tree = QByteArrayLiteral("TREE");
    const QByteArray results = QByteArrayLiteral("RESULTS");
    // The payload is a 32-bit tree length, the tree, a 32-bit results length, then the results. A
    // zero or negative tree length gives no tree, but the results are still read from the
    // following word. A results block that does not fit is dropped, and a tree length that runs
    // past the end drops both blocks.
    struct Case {
        const char* what;
        QByteArray payload;
        QByteArray tree;
        QByteArray results;
    } cases[] = {
        {"both", Cloud::EncodeDownloadedSituation({tree, results}), tree, results},
        {"no tree", Words({0, 7}) + results, QByteArray(), results},
        {"negative tree size", Words({-3, 7}) + results, QByteArray(), results},
        {"no results", Words({4}) + tree + Words({0}), tree, QByteArray()},
        {"results cut short", Words({4}) + tree + Words({8}) + results, tree, QByteArray()},
        {"tree size past the end", Words({1000}) + tree, QByteArray(), QByteArray()},
        {"empty", QByteArray(), QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        const Cloud::DownloadedSituation decoded = Cloud::DecodeDownloadedSituation(c.payload);
        EXPECT_EQ(decoded.tree, c.tree) << c.what;
        EXPECT_EQ(decoded.results, c.results) << c.what;
    }
}

TEST(CloudRequestTest, EveryNamedSubCodeHasItsText)
{
    // Codes with no text of their own (2, 9 and -1 here) all fall back to the same generic text.
    const std::pair<qint32, const char*> texts[] = {
        {0, "Initialization error"}, {1, "The server is busy, please try again later"}, {3, "Authorization error"},
        {4, "Not found data error"}, {5, "Situation not found"}, {7, "Tree is very large"},
        {8, "This moniker already exists"}, {2, "Unknow error"}, {9, "Unknow error"}, {-1, "Unknow error"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(Cloud::ErrorText(code), QString::fromLatin1(text)) << code;
}

} // namespace
