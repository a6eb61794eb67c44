/*
 * Exercises the preflop situation file end to end. SavePreflopSituationFile writes a context and
 * its tree. Open then reads the file with ReadPreflopSituationFile, adopts the result with
 * AdoptPreflopSituation, and hands the root to a unique_ptr, so the whole tree is freed with the
 * Opened value. The raw file is also read directly: the compressed tree's length is a 32-bit
 * integer at offset 20 and its stream starts at offset 24. That layout is used to check the
 * credentials field and to damage the file in known places. The strategy-block reader is driven on
 * hand-built fixed and typed blocks, and on a block from AppendPreflopStrategies.
 */
#include "model/preflop/PreflopSituationFile.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"
#include "PreflopTestSupport.h"
#include "support/situations/GameTreeSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PreflopSituationFileTest : public ::testing::Test {
protected:
    // Runs once before the suite, because the trees built through ApplyPreflop need the hand
    // tables set up first.
    static void SetUpTestSuite() { InitHandTables(); }
    // Each test gets its own fixture and so its own temporary folder, which is removed with it;
    // path() names files inside that folder.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which no saved file equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteContents(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE in a helper returning void ends only the helper, so a failed open lets the test
    // run on with a file that was never written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A solved result as the engine leaves it: a locked strategy with two hands out of range,
// EVs, opponent EVs and the Nash values.
NodeInfo Solved(float base)
{
    NodeInfo info;
    info.hasStrategy = 1;
    info.locked = 1;
    info.hasEV = 1;
    info.hasOpponentEV = 1;
    info.hasNashBlock = 1;
    info.hasNashValue = 1;
    // Every hand starts in range, then hands 5 and 1000 are taken out, so the mask has exactly two
    // false entries.
    info.handMask.assign(size_t(kComboCount), true);
    info.handMask[5] = false;
    info.handMask[1000] = false;
    for (int hand = 0; hand < kComboCount; ++hand) {
        // Values step with hand % 7 so that a hand read into the wrong slot differs: for base
        // 0.25, hand 9 gets 0.25 + 2 / 100 = 0.27 as both base and current strategy.
        info.baseStrategy[hand] = info.strategy[hand] = base + float(hand % 7) / 100.0f;
        // EVs step with hand % 11: for base 0.25, hand 9 gets 2.5 - 9 = -6.5.
        info.baseEV[hand] = info.EV[hand] = base * 10.0f - float(hand % 11);
        info.opponentEV[hand] = float(hand % 5);
    }
    info.nodeValues[0] = 1.5f;
    info.nodeValues[1] = -2.5f;
    info.nashDistances[0] = 0.125f;
    info.nashDistances[1] = 0.25f;
    return info;
}

struct Opened {
    PreflopSituationContext context;
    std::unique_ptr<GameNode> owner;
    PreflopTree tree;
};

// Returns nullptr when the read fails and leaves the reason in message; on success the adopted
// tree is owned through owner.
std::unique_ptr<Opened> Open(const QString& file, QString& message)
{
    auto opened = std::make_unique<Opened>();
    auto read = ReadPreflopSituationFile(opened->context, file, {}, message);
    if (!read)
        return nullptr;
    opened->tree = AdoptPreflopSituation(opened->context, std::move(*read));
    // The adopted tree is reached only through raw pointers, so owner takes its root and deletes
    // the whole tree when the Opened value goes.
    opened->owner.reset(opened->tree.root);
    return opened;
}

// Saving and opening in a fresh context gives the forced bets, the tree and every result
// back as saved; the file carries no credentials.
TEST_F(PreflopSituationFileTest, SavedSituationOpensWithTheSameResults)
{
    // Stacks of 60, 80 and 100 with an ante of 1 and rake on; ApplyPreflop turns the rake flag
    // into a rake of 5 and a cap of 3, so each forced bet and rake field has a value to compare
    // after opening.
    auto applied = ApplyPreflop({60.0f, 80.0f, 100.0f}, 1.0f, true);
    // Set to 2 so the opened context can be checked for the same value.
    applied->context.oopPlayer = 2;
    GameNode* first = applied->tree.preflopRoot->children.front();
    // The first and last preflop children get results built from different bases, 0.25 and 0.5, so
    // results filed on the wrong node would show.
    first->strategies[0] = Solved(0.25f);
    applied->tree.preflopRoot->children.back()->strategies[0] = Solved(0.5f);
    QString message;
    ASSERT_TRUE(SavePreflopSituationFile(applied->context, applied->tree.preflopRoot, path("s.bin"), message));
    EXPECT_TRUE(message.isEmpty());
    // Saving leaves no collected strategies behind in the context.
    EXPECT_TRUE(applied->context.records.collectedStrategies.empty());

    auto opened = Open(path("s.bin"), message);
    ASSERT_TRUE(opened) << message.toStdString();
    EXPECT_EQ(1.0f, opened->context.ante);
    EXPECT_EQ(10.0f, opened->context.bigBlind);
    EXPECT_EQ(2, opened->context.oopPlayer);
    EXPECT_TRUE(opened->context.isRake);
    EXPECT_EQ(3.0f, opened->context.cap);
    // Counts from the very root, so the range chain above the preflop root is compared as well.
    EXPECT_EQ(CountNodes(applied->tree.root), CountNodes(opened->tree.root));
    const NodeInfo& back = opened->tree.preflopRoot->children.front()->strategies.at(0);
    const NodeInfo saved = Solved(0.25f);
    EXPECT_EQ(saved.handMask, back.handMask);
    EXPECT_EQ(1, back.hasNashValue);
    EXPECT_EQ(-2.5f, back.nodeValues[1]);
    EXPECT_EQ(0.25f, back.nashDistances[1]);
    // Two hands in range and the two taken out of range in Solved.
    for (int hand : {0, 5, 1000, 1325}) {
        // Hands out of range travel with 2.0 added, which costs their last bits.
        EXPECT_FLOAT_EQ(saved.baseStrategy[hand], back.baseStrategy[hand]);
        // EVs come back bit for bit, unlike the strategy values checked just above, which only
        // need to be nearly equal.
        EXPECT_EQ(saved.baseEV[hand], back.baseEV[hand]);
        EXPECT_EQ(saved.opponentEV[hand], back.opponentEV[hand]);
    }

    QByteArray tree;
    const QByteArray file = Contents(path("s.bin"));
    ByteReader in(file);
    qint32 length = 0;
    // The tree block's length is read from offset 20; its compressed bytes follow from offset 24.
    in.seek(20);
    in.getI32(length);
    ASSERT_TRUE(InflateBlock(file.constData() + 24, length, tree));
    // The inflated tree buffer holds 32 zero bytes at the credentials offset.
    EXPECT_EQ(QByteArray(32, '\0'), tree.mid(kTreeBufferCredentialsOffset, 32));
}

// A save that cannot be written says so.
TEST_F(PreflopSituationFileTest, FailedSaveSaysWhy)
{
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 0.0f);
    QString message;
    // A folder with the target's name makes opening the file for writing fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.bin")));
    EXPECT_FALSE(SavePreflopSituationFile(applied->context, applied->tree.preflopRoot, path("taken.bin"), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write"))) << message.toStdString();
    // A missing parent folder makes the save fail with the same kind of message.
    EXPECT_FALSE(SavePreflopSituationFile(applied->context, applied->tree.preflopRoot, path("no/such/dir.bin"), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write")));
    // Failed saves also leave no collected strategies in the context.
    EXPECT_TRUE(applied->context.records.collectedStrategies.empty());
}

// Anything but a whole good file opens nothing and says why.
TEST_F(PreflopSituationFileTest, RefusesOtherAndDamagedFilesWithAMessage)
{
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 0.0f);
    QString message;
    ASSERT_TRUE(SavePreflopSituationFile(applied->context, applied->tree.preflopRoot, path("good.bin"), message));
    const QByteArray good = Contents(path("good.bin"));
    QByteArray flipped = good;
    // Offset 30 lies inside the compressed tree stream that starts at 24; XOR with 0x55 changes
    // four bits of that byte.
    flipped[30] = char(flipped[30] ^ 0x55);
    QByteArray oversized = good;
    // Overwrites the first byte of the tree length at offset 20, so the length no longer matches
    // the bytes that follow.
    oversized[20] = char(0x7f);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"other magic", QByteArray("abcdefgh"), "This file is not situation"},
        {"empty", QByteArray(), "This file is not situation"},
        {"cut in the tree", good.left(40), "damaged"},
        {"cut in the results", good.left(good.size() - 3), "damaged"},
        {"bytes after the results", good + "x", "damaged"},
        {"flipped tree stream", flipped, "damaged"},
        {"oversized tree length", oversized, "damaged"},
    };
    // Every case writes the same bad.bin over the last one and expects no tree, plus a message
    // naming the kind of failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteContents(path("bad.bin"), c.bytes);
        EXPECT_FALSE(Open(path("bad.bin"), message));
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    }
    // Giving a folder as the file opens nothing either.
    EXPECT_FALSE(Open(dir.path(), message));
}

// The old form: fixed records filed under the node's own board, nothing shifted; the typed
// form skips its Nash-level records; a damaged block files nothing.
TEST_F(PreflopSituationFileTest, ReadsBothBlockFormsIntoTheTree)
{
    GameNode node;
    const std::map<qint32, GameNode*> ids = {{3, &node}};
    // The fixed form as built here: a 32-bit 1 and node id 3, then a flag byte and three pad bytes
    // before each per-hand float array (strategy 0.5, EV -4.0), then a cleared opponent-EV flag,
    // its pad and 20 more zero bytes.
    QByteArray fixed;
    ByteWriter out(fixed);
    out.putI32(1);
    out.putI32(3);
    out.putU8(1);
    out.putZeros(3);
    for (int hand = 0; hand < kComboCount; ++hand)
        out.putF32(0.5f);
    out.putU8(1);
    out.putZeros(3);
    for (int hand = 0; hand < kComboCount; ++hand)
        out.putF32(-4.0f);
    out.putU8(0);
    out.putZeros(3 + 20);
    // Id 3 maps to node, so the record lands in node.strategies under key 0.
    ASSERT_TRUE(ReadPreflopStrategies(ids, fixed.constData(), fixed.size()));
    EXPECT_EQ(0.5f, node.strategies.at(0).baseStrategy[9]);
    EXPECT_EQ(-4.0f, node.strategies.at(0).baseEV[9]);
    // The opponent-EV flag was 0, so those values read as NaN rather than zero.
    EXPECT_TRUE(std::isnan(node.strategies.at(0).opponentEV[9]));

    // The typed form as built here: -1 and 2, then a record of type -1 with a 16-byte zero body
    // for the reader to skip, then the entry record cut from AppendPreflopStrategies output after
    // its first eight bytes.
    QByteArray typed;
    ByteWriter t(typed);
    t.putI32(-1);
    t.putI32(2);
    t.putI32(-1);
    t.putZeros(16);
    NodeInfo entry;
    entry.id = 3;
    entry.boardMask = 12345;
    entry.hasEV = 1;
    std::fill(std::begin(entry.baseEV), std::end(entry.baseEV), 7.0f);
    QByteArray record;
    AppendPreflopStrategies({entry}, record);
    typed += record.mid(8);
    ASSERT_TRUE(ReadPreflopStrategies(ids, typed.constData(), typed.size()));
    EXPECT_EQ(7.0f, node.strategies.at(0).baseEV[0]);
    // The board mask 12345 written with the entry is not kept; the record reads back with mask 0.
    EXPECT_EQ(0, node.strategies.at(0).boardMask);
    // Only hasEV was set on the entry, so no strategy is marked present.
    EXPECT_EQ(0, node.strategies.at(0).hasStrategy);

    // The block is now one byte short, so the read fails; strategies were cleared first, so the
    // empty check shows nothing was filed.
    typed.chop(1);
    node.strategies.clear();
    EXPECT_FALSE(ReadPreflopStrategies(ids, typed.constData(), typed.size()));
    EXPECT_TRUE(node.strategies.empty());
}

// A preflop record has its own layout: a 16-byte Nash block, the EV without hand weights,
// and any type but -1 is a node's record, kept as the entry's record type.
TEST_F(PreflopSituationFileTest, PreflopRecordsKeepTheirOwnLayout)
{
    NodeInfo entry = Solved(0.25f);
    entry.id = 3;
    entry.recordType = kRestoreRowRecord;
    QByteArray block;
    AppendPreflopStrategies({entry}, block);
    // Eight bytes ahead of the record, a 23-byte record head, the 16-byte Nash block and three
    // per-hand float arrays of four bytes each; there is no room for hand weights.
    EXPECT_EQ(8 + 23 + 16 + 3 * kComboCount * 4, block.size());

    GameNode node;
    ASSERT_TRUE(ReadPreflopStrategies({{3, &node}}, block.constData(), block.size()));
    const NodeInfo& back = node.strategies.at(0);
    // A record type other than -1, here kRestoreRowRecord, comes back on the entry.
    EXPECT_EQ(kRestoreRowRecord, back.recordType);
    EXPECT_EQ(entry.handMask, back.handMask);
    EXPECT_EQ(entry.nodeValues[1], back.nodeValues[1]);
    EXPECT_EQ(entry.nashDistances[1], back.nashDistances[1]);
    EXPECT_EQ(entry.baseEV[1325], back.baseEV[1325]);
    EXPECT_EQ(entry.opponentEV[1325], back.opponentEV[1325]);
    // Hand weights are not in the record, so they read back as 1.0.
    EXPECT_EQ(1.0f, back.handWeights[1325]);
}

} // namespace
