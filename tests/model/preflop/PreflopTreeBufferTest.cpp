/*
 * Tests the preflop tree buffer. GenPreflopTreeBuffer writes a context and its tree, and
 * ReadPreflopTreeBuffer parses the bytes into a result that holds an owned root, a node-id map,
 * the flop list and header values. AdoptPreflopBuffer turns that result into a PreflopTree whose
 * raw root the test must own. Reading is given a list of folders, and flop files outside them are
 * dropped. Round trips are checked byte for byte, and hand-edited buffers check branch plans, the
 * flop list, folder-safe node names and the dropping of decisions without actions, with node ids
 * taken from the map the write fills in the writer's context.
 */
#include "model/preflop/PreflopTreeBuffer.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/TreeBuffer.h"
#include "model/tree/TreeWalks.h"
#include "PreflopTestSupport.h"
#include "support/situations/GameTreeSupport.h"
#include "support/situations/TreeBufferSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PreflopTreeBufferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

struct Situation {
    const char* name;
    std::array<float, kPlayerCount> stacks;
    float ante;
    bool rake;
};

// Four stack shapes: deep and equal; unequal with ante and rake; a small blind of 7.5 that still
// covers his 5 plus the 0.5 ante; and everyone short with an ante of 2.
const Situation kSituations[] = {
    {"deep, no ante", {100.0f, 100.0f, 100.0f}, 0.0f, false},
    {"ante and rake", {50.0f, 80.0f, 120.0f}, 1.0f, true},
    {"short small blind", {100.0f, 7.5f, 100.0f}, 0.5f, false},
    {"everyone short", {12.0f, 15.0f, 20.0f}, 2.0f, true},
};

// Files with a byte each: flop files that exist.
bool WriteFiles(const QStringList& paths)
{
    // Stops at the first file that cannot be created or cannot take its byte, and returns false.
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return false;
    }
    return true;
}

GameNode* FirstFlopBranch(GameNode* root)
{
    const std::vector<GameNode*> branches = FlopBranches(root);
    // Gives nullptr when the tree has no flop branch.
    return branches.empty() ? nullptr : branches.front();
}

// Writing, reading, adopting and writing again gives the same bytes, and what was read is
// the situation that was written.
TEST_F(PreflopTreeBufferTest, RoundTripsEverySituationByteForByte)
{
    for (const Situation& situation : kSituations) {
        SCOPED_TRACE(situation.name);
        auto applied = ApplyPreflop(situation.stacks, situation.ante, situation.rake);
        const QByteArray written = PreflopBuffer(*applied);
        // The credentials field of the written buffer is 32 zero bytes.
        EXPECT_EQ(QByteArray(32, '\0'), written.mid(kTreeBufferCredentialsOffset, 32));

        // The context is fresh, so every value checked below comes from the bytes.
        PreflopSituationContext fresh;
        auto read = ReadPreflopTreeBuffer(fresh, written.constData(), written.size(), {});
        ASSERT_TRUE(read);
        EXPECT_EQ(CountNodes(applied->tree.preflopRoot), CountNodes(read->root.get()));
        EXPECT_EQ(situation.rake, read->isRake);
        ASSERT_EQ(2u, read->flopList.size());
        EXPECT_EQ(applied->context.flopList[1].mask, read->flopList[1].mask);
        // The second flop that ApplyPreflop lists has weight 2.0.
        EXPECT_EQ(2.0f, read->flopList[1].weight);
        const PreflopTree adopted = AdoptPreflopBuffer(fresh, std::move(*read));
        std::unique_ptr<GameNode> owner(adopted.root);
        for (int p = 0; p < kPlayerCount; ++p) {
            EXPECT_EQ(situation.stacks[size_t(p)], fresh.playerStacks[p]);
            EXPECT_EQ(applied->context.betSizings[p].name, fresh.betSizings[p].name);
        }
        // Writing again must use the ante of the first write for the bytes to match, so it is
        // copied over before rewriting.
        fresh.ante = applied->context.ante;
        QByteArray again;
        GenPreflopTreeBuffer(fresh, adopted.preflopRoot, again);
        EXPECT_TRUE(written == again);
    }
}

// A flop branch carries the flop as its root street and the stacks behind at the branch,
// and nothing after its plans.
TEST_F(PreflopTreeBufferTest, FlopBranchCarriesStacksBehindAndEndsAfterPlans)
{
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 1.0f);
    // The first child of the first flop branch is the flop street node, written here as the root
    // of its own buffer.
    GameNode* flopRoot = FirstFlopBranch(applied->tree.preflopRoot)->children.front();
    const QByteArray written = PreflopBuffer(*applied, flopRoot);
    ByteReader head(written);
    // The root street is the 32-bit value at offset 28, followed by one float stack per player.
    head.seek(28);
    qint32 street = -9;
    head.getI32(street);
    EXPECT_EQ(kFlop, street);
    for (int p = 0; p < kPlayerCount; ++p) {
        float stack = 0.0f;
        head.getF32(stack);
        // The stack behind is the stack minus the commitment at the flop node; after a limp with
        // ante 1 that is 100 - 11 = 89.
        EXPECT_EQ(100.0f - flopRoot->Bets[p], stack);
    }
    QByteArray records;
    // The plain tree records of the same node, written with an unrelated context, give the size of
    // the middle part.
    SituationContext scratch;
    TreeBuffer(scratch).GenTreeBuffer(flopRoot, records);
    // The buffer is the header, the records and one sizing record per player, with no branch plans
    // or flop list after them.
    EXPECT_EQ(kTreeBufferHeaderSize + records.size() + kPlayerCount * kSizingRecordSize, written.size());

    auto read = ReadPreflopTreeBuffer(applied->context, written.constData(), written.size(), {});
    ASSERT_TRUE(read);
    EXPECT_EQ(kFlop, read->rootStreet);
    // A flop-rooted buffer reads back with the canonical flop list.
    EXPECT_EQ(kCanonicalFlopCount, int(read->flopList.size()));
}

// A saved tree of the main window is read by the same reader; its path-flops table keeps
// only files that lie inside the given folders.
TEST_F(PreflopTreeBufferTest, ReadsMainWindowFlopTreeAndKeepsOnlyFilesInsideFlopFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("flops"));
    const QString inside = dir.filePath(QStringLiteral("flops/a.bin"));
    const QString outside = dir.filePath(QStringLiteral("b.bin"));
    ASSERT_TRUE(WriteFiles({inside, outside}));
    // A main-window flop tree with uniform ranges of 0.5, saved with a header and a path-flops
    // table.
    SituationContext context = DefaultSituationContext();
    const UniformRanges ranges(0.5f);
    AppliedSituation main = ApplySituation(context, kFlop, ranges.values);
    // Board 1 names a file inside flops, board 2 a file outside it, and board 3 a file that does
    // not exist.
    context.pathFlops = {{1, inside}, {2, outside}, {3, dir.filePath(QStringLiteral("flops/missing.bin"))}};
    // The .. makes this path leave the flops folder.
    context.restoreFilePath = dir.filePath(QStringLiteral("flops/../b.bin"));
    QByteArray buff;
    TreeBuffer(context).GenTreeBufferWithHeader(main.root, buff);
    TreeBuffer(context).GenPathFlops(buff);

    // Only the flops folder is allowed.
    auto read = ReadPreflopTreeBuffer(PreflopSituationContext(), buff.constData(), buff.size(),
                                      {dir.filePath(QStringLiteral("flops"))});
    ASSERT_TRUE(read);
    EXPECT_EQ(CountNodes(main.root), CountNodes(read->root.get()));
    ASSERT_TRUE(read->root->flopFiles);
    const std::map<BoardMask, QString> expected = {{1, inside}};
    // Only the existing file inside the allowed folder survives.
    EXPECT_EQ(expected, *read->root->flopFiles);
}

// Branch entries hold two plans; the branch gets three, the third the buffer's Player3 plan.
// Ids the tree does not have are skipped; the flop list after them is read.
TEST_F(PreflopTreeBufferTest, BranchEntryGetsThreePlans)
{
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 0.0f);
    // Player3's plan gets its own name, so the branch's third plan can be traced to it.
    applied->context.betSizings[2].name = QStringLiteral("Third");
    QByteArray buff = PreflopBuffer(*applied);
    GameNode* branch = FirstFlopBranch(applied->tree.preflopRoot);
    qint32 branchId = -1;
    for (const auto& [id, node] : applied->context.records.nodeIdMap)
        if (node == branch)
            branchId = id;
    // Cuts the end of the buffer (4 + 4 bytes, two flop-list entries and 4 more), then writes a
    // new end: two branch entries, the second for id 99999, and a one-entry flop list with mask 7
    // and weight 0.25.
    buff.chop(4 + 4 + kFlopListEntrySize * 2 + 4);
    ByteWriter out(buff);
    BetSizing first = BetSizing::Default(1);
    first.name = QStringLiteral("BranchOne");
    BetSizing second = BetSizing::Default(2);
    second.name = QStringLiteral("BranchTwo");
    out.putI32(2);
    for (qint32 id : {branchId, 99999}) {
        out.putI32(id);
        TreeBuffer::WriteSizingRecord(out, first);
        TreeBuffer::WriteSizingRecord(out, second);
    }
    out.putI32(1);
    out.putI64(7);
    out.putF32(0.25f);

    auto read = ReadPreflopTreeBuffer(applied->context, buff.constData(), buff.size(), {});
    ASSERT_TRUE(read);
    GameNode* readBranch = read->nodeById.at(branchId);
    // The read branch now holds plans of its own.
    ASSERT_TRUE(readBranch->branchBetSizings);
    ASSERT_EQ(3u, readBranch->branchBetSizings->size());
    EXPECT_EQ(QStringLiteral("BranchOne"), (*readBranch->branchBetSizings)[0].name);
    EXPECT_EQ(QStringLiteral("BranchTwo"), (*readBranch->branchBetSizings)[1].name);
    // The third plan is the buffer's own Player3 plan.
    EXPECT_EQ(QStringLiteral("Third"), (*readBranch->branchBetSizings)[2].name);
    ASSERT_EQ(1u, read->flopList.size());
    // The unknown id was skipped, and the flop list after it still parsed.
    EXPECT_EQ(7, read->flopList[0].mask);
}

qint32 IdOf(const PreflopSituationContext& context, const GameNode* node)
{
    // Searches the ids that the last write assigned, one by one; gives -1 when the node was not
    // written.
    for (const auto& [id, written] : context.records.nodeIdMap)
        if (written == node)
            return id;
    return -1;
}

// The plans of edited branches and the flop files merged into lines come back on the nodes
// they were written from, and writing the read tree again gives the same bytes. A path too
// long for a reader is left out rather than spoiling the whole buffer.
TEST_F(PreflopTreeBufferTest, BranchPlansAndFlopFilesComeBackOnTheirNodes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString flop = dir.filePath(QStringLiteral("flop.bin"));
    const QString restore = dir.filePath(QStringLiteral("restore.bin"));
    ASSERT_TRUE(WriteFiles({flop, restore}));
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 0.0f);
    const std::vector<GameNode*> branches = FlopBranches(applied->tree.preflopRoot);
    ASSERT_GE(branches.size(), 2u);
    GameNode* planned = branches.front();
    GameNode* merged = branches.back();
    // Starts from the context plans and edits the first two, so the third matches the context.
    std::vector<BetSizing> plans(applied->context.betSizings, applied->context.betSizings + kPlayerCount);
    plans[0].name = QStringLiteral("BranchOne");
    plans[0].maxBets = 2;
    plans[1].name = QStringLiteral("BranchTwo");
    planned->branchBetSizings = std::make_unique<std::vector<BetSizing>>(plans);
    const BoardMask mask = CardBit(0) | CardBit(4) | CardBit(8);
    // Key -1 holds the restore file; the third entry has a 600-character file name.
    merged->flopFiles = std::make_unique<std::map<BoardMask, QString>>(std::map<BoardMask, QString>{
        {mask, flop}, {-1, restore}, {CardBit(1) | CardBit(2) | CardBit(3), dir.filePath(QString(600, 'a'))}});
    const QByteArray written = PreflopBuffer(*applied);
    // Ids are looked up after writing, because the write assigns them.
    const qint32 plannedId = IdOf(applied->context, planned);
    const qint32 mergedId = IdOf(applied->context, merged);

    PreflopSituationContext fresh;
    // The temporary folder is the one allowed folder, so both real files are kept.
    auto read = ReadPreflopTreeBuffer(fresh, written.constData(), written.size(), {dir.path()});
    ASSERT_TRUE(read);
    const GameNode* readPlanned = read->nodeById.at(plannedId);
    ASSERT_TRUE(readPlanned->branchBetSizings);
    ASSERT_EQ(3u, readPlanned->branchBetSizings->size());
    for (int p = 0; p < kPlayerCount; ++p) {
        EXPECT_EQ(plans[size_t(p)].name, (*readPlanned->branchBetSizings)[size_t(p)].name);
        EXPECT_EQ(plans[size_t(p)].maxBets, (*readPlanned->branchBetSizings)[size_t(p)].maxBets);
    }
    const GameNode* readMerged = read->nodeById.at(mergedId);
    ASSERT_TRUE(readMerged->flopFiles);
    const std::map<BoardMask, QString> expected = {{mask, flop}, {-1, restore}};
    // The long path is left out; the other two entries come back on the merged node.
    EXPECT_EQ(expected, *readMerged->flopFiles);
    // Each node gets back only what it had: plans on one, flop files on the other.
    EXPECT_FALSE(readMerged->branchBetSizings);
    EXPECT_FALSE(readPlanned->flopFiles);

    const PreflopTree adopted = AdoptPreflopBuffer(fresh, std::move(*read));
    std::unique_ptr<GameNode> owner(adopted.root);
    fresh.ante = applied->context.ante;
    // The long path is removed from the original as well, so rewriting the original matches the
    // bytes written from the read tree.
    merged->flopFiles->erase(CardBit(1) | CardBit(2) | CardBit(3));
    QByteArray again;
    GenPreflopTreeBuffer(fresh, adopted.preflopRoot, again);
    EXPECT_TRUE(PreflopBuffer(*applied) == again);
}

// Node names become folder names when flops are merged: a buffer that names a node so that
// it would leave its folder is refused.
TEST_F(PreflopTreeBufferTest, RefusesNodeNamesThatAreNoFolderNames)
{
    // Parent and current folder names, a slash, a backslash and a drive prefix.
    for (const char* name : {"..", ".", "a/b", "..\\x", "C:x"}) {
        SCOPED_TRACE(name);
        auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 0.0f);
        // Renaming the preflop root's first child puts the bad name into the buffer.
        applied->tree.preflopRoot->children.front()->name = QString::fromLatin1(name);
        const QByteArray buff = PreflopBuffer(*applied);
        // Each of these names makes the whole read fail.
        EXPECT_FALSE(ReadPreflopTreeBuffer(applied->context, buff.constData(), buff.size(), {}));
    }
}

// The read tree loses its decisions without actions; their ids leave the node-id map, so
// results for them find nothing instead of freed memory.
TEST_F(PreflopTreeBufferTest, AdoptingDropsIdsOfPrunedNodes)
{
    auto applied = ApplyPreflop({100.0f, 100.0f, 100.0f}, 0.0f);
    // A decision with no children, hung under the preflop root; the tree owns it from here, and
    // the write gives it an id like the other nodes.
    auto* dangling = new GameNode;
    dangling->type = kDecision;
    dangling->street = kPreflop;
    dangling->name = QStringLiteral("Player1 Stray");
    dangling->parent = applied->tree.preflopRoot;
    applied->tree.preflopRoot->children.push_back(dangling);
    const QByteArray buff = PreflopBuffer(*applied);
    // The ids given by the write, the stray decision's among them.
    const int written = int(applied->context.records.nodeIdMap.size());

    PreflopSituationContext fresh;
    auto read = ReadPreflopTreeBuffer(fresh, buff.constData(), buff.size(), {});
    ASSERT_TRUE(read);
    const PreflopTree adopted = AdoptPreflopBuffer(fresh, std::move(*read));
    std::unique_ptr<GameNode> owner(adopted.root);
    // Adopting removes exactly one id, and the ids left match the nodes left below the preflop
    // root.
    EXPECT_EQ(written - 1, int(fresh.records.nodeIdMap.size()));
    EXPECT_EQ(CountNodes(adopted.preflopRoot), int(fresh.records.nodeIdMap.size()));
}

} // namespace
