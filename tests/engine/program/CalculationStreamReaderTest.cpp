/*
 * Tests the reader that splits a byte stream into calculation requests. Helpers assemble requests
 * word by word with ByteWriter: a session tag, then a header word or a restore-block marker with
 * optional rows, then trailing words and a length-prefixed compressed tree. Each table case goes
 * through a QBuffer and ReadAll, and the test compares the outcomes in order and the fields of
 * every request read. Damaged input gives Malformed, and the reader then picks up at the next
 * session tag. The last test checks that answers are only returned when all their bytes are
 * present.
 */
#include "engine/program/CalculationStreamReader.h"

#include "support/engines/EngineSpotSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = CalculationStreamReader::Outcome;

QByteArray Tree() { return CompressedOrEmpty(QByteArray("a tree buffer stands in here")); }

// Each row is two words plus 4 * kComboCount zero bytes, so rows = 2 adds two such blocks; rows =
// -1 writes no rows, leaving the negative count for the reader to reject.
QByteArray RestoreRequest(qint32 rows, qint32 loadNextStreet)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(SessionTag);
    out.putI32(RestoreBlockMarker);
    out.putI32(17);   // the two restore values
    out.putI32(-3);
    out.putI32(rows);
    for (qint32 row = 0; row < rows; ++row) {
        out.putI32(row);
        out.putI32(row);
        out.putZeros(4 * kComboCount);
    }
    // loadNextStreet and then linearModeDuring (35) come between the rows and the tree length.
    out.putI32(loadNextStreet);
    out.putI32(35);
    out.putI32(Tree().size());
    out.putBytes(Tree());
    return bytes;
}

// The bare marker: the board had no restore rows.
QByteArray BareRestoreRequest()
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.putU32(SessionTag);
    out.putI32(RestoreBlockMarker);
    // The table expects loadNextStreet 1 and linearModeDuring 35 from this request, matching the
    // two words written here after the marker.
    out.putI32(1);
    out.putI32(35);
    out.putI32(Tree().size());
    out.putBytes(Tree());
    return bytes;
}

// Only the length word at byte offset 16 changes and the tree bytes stay, so a length of 0 or one
// past the cap makes this request Malformed before the good one that follows.
QByteArray RequestWithLength(qint32 length)
{
    QByteArray bytes = RequestBytes(Tree());
    SetI32At(bytes, 16, length);
    return bytes;
}

struct ReaderCase {
    const char* name;
    QByteArray input;
    std::vector<Outcome> outcomes;   // before the end of the input
    bool restoreRequested;
    qint32 loadNextStreet;
};

// The request object is reused across calls, and a copy is kept for each Request outcome. Stopping
// after more than 10 outcomes keeps a reader that never reaches the end from looping forever.
std::vector<Outcome> ReadAll(CalculationStreamReader& reader, std::vector<CalculationRequest>& requests)
{
    std::vector<Outcome> outcomes;
    CalculationRequest request;
    for (Outcome outcome = reader.Next(request); outcome != Outcome::EndOfInput; outcome = reader.Next(request)) {
        outcomes.push_back(outcome);
        if (outcome == Outcome::Request)
            requests.push_back(request);
        if (outcomes.size() > 10)
            break;
    }
    return outcomes;
}

TEST(CalculationStreamReaderTest, RequestsAreReadAndDamageIsPassedOverToTheNextSessionTag)
{
    const QByteArray good = RequestBytes(Tree(), 2, 1);
    // A request cut short by one byte gives no outcome at all, only the end of input, while input
    // with no tag gives a single Malformed.
    const std::vector<ReaderCase> cases = {
        {"stream header", good, {Outcome::Request}, false, 1},
        {"restore block with rows", RestoreRequest(2, 1), {Outcome::Request}, true, 1},
        {"restore block without rows", RestoreRequest(0, 0), {Outcome::Request}, true, 0},
        {"bare restore marker", BareRestoreRequest(), {Outcome::Request}, true, 1},
        {"garbage before the tag", QByteArray("garbage") + good, {Outcome::Malformed, Outcome::Request}, false, 1},
        {"tag inside the first word", QByteArray("x") + good, {Outcome::Malformed, Outcome::Request}, false, 1},
        {"empty tree", RequestWithLength(0) + good, {Outcome::Malformed, Outcome::Request}, false, 1},
        {"tree beyond the cap", RequestWithLength(StreamLimits().maxTreeBytes + 1) + good,
         {Outcome::Malformed, Outcome::Request}, false, 1},
        {"negative row count", RestoreRequest(-1, 0) + good, {Outcome::Malformed, Outcome::Request}, false, 1},
        {"cut short", good.left(good.size() - 1), {}, false, 0},
        {"garbage only", QByteArray("no tag in here at all"), {Outcome::Malformed}, false, 0},
    };
    for (const ReaderCase& test : cases) {
        SCOPED_TRACE(test.name);
        QBuffer input;
        input.setData(test.input);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        CalculationStreamReader reader(input);
        std::vector<CalculationRequest> requests;
        EXPECT_EQ(ReadAll(reader, requests), test.outcomes);
        for (const CalculationRequest& request : requests) {
            EXPECT_EQ(request.tree, Tree());
            EXPECT_EQ(request.restoreRequested, test.restoreRequested);
            EXPECT_EQ(request.loadNextStreet, test.loadNextStreet);
            // Requests built by RequestBytes carry 90, and the restore builders write 35.
            EXPECT_EQ(request.linearModeDuring, test.restoreRequested ? 35 : 90);
            if (!test.restoreRequested) {
                // Accuracy 2 comes from building good with RequestBytes(Tree(), 2, 1), and flags 4
                // comes from that builder.
                EXPECT_EQ(request.header.accuracy, 2);
                EXPECT_EQ(request.header.flags, 4);
            }
        }
    }
}

// The river server's layout: linearModeDuring alone between the header or restore block and
// the tree, and caps of its own.
TEST(CalculationStreamReaderTest, LinearModeAloneIsReadAfterEitherOpening)
{
    const auto request = [](std::initializer_list<qint32> opening, qint32 length) {
        QByteArray bytes;
        ByteWriter out(bytes);
        out.putU32(SessionTag);
        for (qint32 word : opening)
            out.putI32(word);
        out.putI32(35);
        out.putI32(length);
        out.putBytes(Tree());
        return bytes;
    };
    const qint32 header = 0x02000101;   // bytes 1, 1, 0, 2
    const qint32 tree = Tree().size();
    // The tree cap equals the tree's exact size and the row cap is 1, so a length of tree + 1 or a
    // count of 2 rows is Malformed.
    const StreamLimits limits{tree, 1};
    const std::vector<ReaderCase> cases = {
        {"stream header", request({header}, tree), {Outcome::Request}, false, 0},
        {"bare restore marker", request({RestoreBlockMarker}, tree), {Outcome::Request}, true, 0},
        {"restore block without rows", request({RestoreBlockMarker, 7, 8, 0}, tree), {Outcome::Request}, true, 0},
        {"tree beyond the cap", request({header}, tree + 1), {Outcome::Malformed}, false, 0},
        {"rows beyond the cap", request({RestoreBlockMarker, 7, 8, 2}, tree), {Outcome::Malformed}, false, 0},
    };
    for (const ReaderCase& test : cases) {
        SCOPED_TRACE(test.name);
        QBuffer input;
        input.setData(test.input);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        CalculationStreamReader reader(input, StreamSettings::LinearModeOnly, limits);
        std::vector<CalculationRequest> requests;
        EXPECT_EQ(ReadAll(reader, requests), test.outcomes);
        for (const CalculationRequest& read : requests) {
            EXPECT_EQ(read.tree, Tree());
            EXPECT_EQ(read.restoreRequested, test.restoreRequested);
            EXPECT_EQ(read.linearModeDuring, 35);
            // This layout has no loadNextStreet word, so it always reads as 0.
            EXPECT_EQ(read.loadNextStreet, 0);
            if (!test.restoreRequested) {
                // The flags come from the last byte of the header word.
                EXPECT_EQ(read.header.flags, 2);
            }
        }
    }
}

TEST(CalculationStreamReaderTest, AnswersAreReadWhole)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    for (const StreamMessage& answer : {StopAnswer, ContinueAnswer}) {
        out.putI32(answer.code);
        out.putI32(answer.a);
        out.putI32(answer.b);
    }
    // Dropping the last byte leaves the second answer incomplete, so ReadAnswer fails instead of
    // returning a partial answer.
    bytes.chop(1);
    QBuffer input;
    input.setData(bytes);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    CalculationStreamReader reader(input);
    StreamMessage answer;
    ASSERT_TRUE(reader.ReadAnswer(answer));
    EXPECT_EQ(answer, StopAnswer);
    EXPECT_FALSE(reader.ReadAnswer(answer));
}

} // namespace
