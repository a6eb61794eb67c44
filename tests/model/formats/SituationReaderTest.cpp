/*
 * Checks ReadSituationFile and ReadSituationBuffer, which rebuild a tree with a context of its own
 * from a situation file or a tree buffer. The read tree must match the saved one node for node
 * while the caller's context stays as it was. Damaged buffers must be refused, leaving the
 * ReadSituation empty, and ICM seats must be checked. The path-flops table must travel with the
 * tree. Each test runs inside a TemporaryWorkingFolder, so relative file names land there.
 */
#include "model/formats/SituationReader.h"

#include "model/cards/HandTables.h"
#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/GameTreeSupport.h"
#include "support/situations/SituationFileSupport.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Fields of the root's node record, from its start.
constexpr int kRootRecord = kTreeBufferHeaderSize;
// Byte offsets inside a node record; they are added to the root's start or to its first child's
// start.
constexpr int kTypeField = 8;
constexpr int kStreetField = 12;
constexpr int kCurPlayerField = 16;
constexpr int kPotField = 56;
constexpr int kFoldedField = 64;

QByteArray TreeBufferOf(SituationContext& context, GameNode* root)
{
    QByteArray tree;
    TreeBuffer(context).GenTreeBufferWithHeader(root, tree);
    return tree;
}

} // namespace

class SituationReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
    // Failing here stops the test before it writes any relative path outside the temporary folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    TemporaryWorkingFolder folder;
};

TEST_F(SituationReaderTest, ASavedSituationReadsBackIntoATreeOfItsOwn)
{
    SolvedSituation saved(kTurn);
    QString message;
    ASSERT_TRUE(SaveResultFile(saved.context, saved.root(), SolvedSituation::kEffStack, "turn.bin", message));

    // A window with another situation: none of it may change or leak into what is read.
    SituationContext window = DefaultSituationContext();
    window.betSizings[1].name = QStringLiteral("Window plan");
    window.nodeIdMap[0] = nullptr;
    ReadSituation read;
    ASSERT_TRUE(ReadSituationFile(window, "turn.bin", read));

    EXPECT_EQ(read.header->numCards, 4);
    EXPECT_EQ(read.header->playerStacks[1], 60.0f);
    EXPECT_EQ(read.header->ranges[0][100], SolvedSituation::kRangeWeights[0]);
    EXPECT_EQ(read.root->street, kTurn);
    EXPECT_EQ(read.root->parent, nullptr);
    // The read tree has the saved tree's node count, and its own node id map has one entry per
    // node, with id 0 at the root.
    EXPECT_EQ(CountNodes(read.root.get()), CountNodes(saved.root()));
    EXPECT_EQ(read.context.nodeIdMap.size(), size_t(CountNodes(read.root.get())));
    EXPECT_EQ(read.context.nodeIdMap.at(0), read.root.get());

    // The results sit on the read tree, node for node.
    std::vector<GameNode*> savedNodes;
    // Nodes are paired by walk order, and one strategy cell, index 5, is spot-checked per entry.
    ForEachNode(saved.root(), [&savedNodes](GameNode* n) { savedNodes.push_back(n); });
    size_t index = 0;
    ForEachNode(read.root.get(), [&](GameNode* n) {
        const GameNode* original = savedNodes[index++];
        // ASSERT_EQ inside this lambda only returns from the lambda for the current node; the walk
        // goes on to the next.
        ASSERT_EQ(n->strategies.size(), original->strategies.size()) << n->name.toStdString();
        for (const auto& [key, entry] : n->strategies)
            EXPECT_EQ(entry.strategy[5], original->strategies.at(key).strategy[5]);
    });
    EXPECT_EQ(read.root->restoreFlag, 1);
    for (int level = 0; level < kNashLevelCount; ++level) {
        const float expected = saved.context.nashTable[kTurn][level];
        const float got = read.context.nashTable[kTurn][level];
        // Each Nash level of the turn must be read back, with NaN matching NaN.
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(got) : got == expected) << level;
    }

    EXPECT_TRUE(window.nodeIdMap.count(0) && window.nodeIdMap.at(0) == nullptr);
    EXPECT_EQ(window.betSizings[1].name, QStringLiteral("Window plan"));
}

TEST_F(SituationReaderTest, RefusesWhatAWindowCouldNotShowAndLeavesTheReadAsItWas)
{
    using Edit = std::function<void(QByteArray&)>;
    struct Case {
        const char* what;
        Edit edit;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int firstChild = kRootRecord + kMinNodeRecordSize;   // the root of the sample locks nothing
    const Case cases[] = {
        {"two board cards", [](QByteArray& b) { SetI32At(b, kTreeBufferCardCountOffset, 2); }},
        {"a river card count on a turn root", [](QByteArray& b) { SetI32At(b, kTreeBufferCardCountOffset, 5); }},
        {"a root on street 7", [](QByteArray& b) { SetI32At(b, kRootRecord + kStreetField, 7); }},
        {"a child on another street", [=](QByteArray& b) { SetI32At(b, firstChild + kStreetField, kRiver); }},
        {"a node of kind 5", [](QByteArray& b) { SetI32At(b, kRootRecord + kTypeField, 5); }},
        {"Player 8 to act", [](QByteArray& b) { SetI32At(b, kRootRecord + kCurPlayerField, 7); }},
        {"a fold flag of 2", [](QByteArray& b) { SetI32At(b, kRootRecord + kFoldedField + 4, 2); }},
        {"a pot that is no number", [=](QByteArray& b) { SetF32At(b, kRootRecord + kPotField, nan); }},
        {"a range weight that is no number", [=](QByteArray& b) { SetF32At(b, kTreeBufferRangesOffset + 40, nan); }},
        {"a negative stack", [](QByteArray& b) { SetF32At(b, kTreeBufferStacksOffset + 4, -5.0f); }},
    };
    SolvedSituation situation(kTurn, SolvedSituation::kDefaultBoard, false);
    const QByteArray sound = TreeBufferOf(situation.context, situation.root());
    ASSERT_EQ(I32At(sound, kRootRecord + 108), 0) << "the offsets assume a root without locks";
    ReadSituation read;
    // The undamaged buffer reads first, so each refusal below comes from its edit alone.
    ASSERT_TRUE(ReadSituationBuffer(situation.context, sound.constData(), sound.size(), read));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray damaged = sound;
        c.edit(damaged);
        // A fresh ReadSituation for each case, which must still be empty after the refusal.
        ReadSituation untouched;
        EXPECT_FALSE(ReadSituationBuffer(situation.context, damaged.constData(), damaged.size(), untouched));
        EXPECT_EQ(untouched.root, nullptr);
        EXPECT_TRUE(untouched.context.nodeIdMap.empty());
    }
}

TEST_F(SituationReaderTest, IcmSeatsMustBeTwoSeatsOfTheStacks)
{
    struct Case {
        const char* what;
        int seat1;
        int seat2;
        float stack;
        bool reads;
    };
    // The seats must be two different seats within the three stacks, and every stack must be
    // finite.
    const Case cases[] = {
        {"two seats", 0, 2, 50.0f, true},
        {"one seat twice", 1, 1, 50.0f, false},
        {"a seat past the stacks", 0, 3, 50.0f, false},
        {"an endless stack", 0, 1, std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolvedSituation situation(kRiver, SolvedSituation::kDefaultBoard, false);
        ICMConfig& pay = situation.context.icmConfig;
        pay.mode = ICMConfig::Icm;
        pay.stacks = {100.0f, 80.0f, c.stack};
        pay.prizes = {50.0f, 30.0f, 20.0f};
        pay.pot = 12.0f;
        pay.seatPlayer1 = c.seat1;
        pay.seatPlayer2 = c.seat2;
        const QByteArray tree = TreeBufferOf(situation.context, situation.root());
        ReadSituation read;
        EXPECT_EQ(ReadSituationBuffer(situation.context, tree.constData(), tree.size(), read), c.reads);
    }
}

TEST_F(SituationReaderTest, APathFlopsTableCountsInABufferAndInASituationFile)
{
    SolvedSituation situation(kFlop, SolvedSituation::kDefaultBoard, false);
    situation.context.pathFlops[situation.board] = QStringLiteral("flop.bin");
    QByteArray tree = TreeBufferOf(situation.context, situation.root());
    // The pathFlops table is added to the tree buffer, so the buffer read must bring back its one
    // entry.
    TreeBuffer(situation.context).GenPathFlops(tree);

    ReadSituation fromBuffer;
    ASSERT_TRUE(ReadSituationBuffer(situation.context, tree.constData(), tree.size(), fromBuffer));
    EXPECT_EQ(fromBuffer.context.pathFlops.size(), 1u);

    // A file with only the magic and the compressed tree, with no results or description, still
    // reads and gives the same table.
    SituationFileParts parts;
    parts.magic = SituationFileMagic;
    ASSERT_TRUE(CompressBlock(tree, parts.tree));
    parts.write(QStringLiteral("with-table.bin"));
    ReadSituation fromFile;
    ASSERT_TRUE(ReadSituationFile(situation.context, QStringLiteral("with-table.bin"), fromFile));
    EXPECT_EQ(fromFile.context.pathFlops, fromBuffer.context.pathFlops);

    // The writer stores the table with the tree: the file reopens with its flops and restore file.
    situation.context.pathFlops[Board({"9c", "9d", "4h"})] = QStringLiteral("other flop.bin");
    situation.context.restoreFilePath = QStringLiteral("restore.bin");
    QString message;
    ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), 60.0f, QStringLiteral("saved.bin"), message));
    ReadSituation saved;
    ASSERT_TRUE(ReadSituationFile(situation.context, QStringLiteral("saved.bin"), saved));
    EXPECT_EQ(saved.context.pathFlops, situation.context.pathFlops);
    EXPECT_EQ(saved.context.restoreFilePath, "restore.bin");
}
