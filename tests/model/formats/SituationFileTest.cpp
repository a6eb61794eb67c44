/*
 * Checks that a situation file written by SaveResultFile reads back whole, and that its parts are
 * checked on the way. The compressed tree block must match a fresh tree buffer, the description
 * must hold the ranges, board, stack, pot and epsilon, and OpenResultFile must put the results
 * back node by node. Other tests read a file into SituationFileParts, edit the magic, results or
 * description, and write it again. They cover the description's form, relabelling through suit
 * maps, refused magics and boards, failed saves, and CompareTrie's matching of tree buffers. Each
 * test writes into the fixture's own temporary folder.
 */
#include "model/formats/SituationFile.h"

#include "model/cards/HandTables.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/tree/TreeWalks.h"
#include "support/situations/SituationFileSupport.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class SituationFileTest : public ::testing::Test {
protected:
    // The hand tables are set up once for the whole suite, before any test builds a situation or
    // looks up a combo index.
    static void SetUpTestSuite() { InitHandTables(); }

    // gtest builds a new fixture for each test, so every test gets a fresh, empty QTemporaryDir,
    // and the same file names do not clash between tests.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // If inflating fails, the test is marked failed but still goes on with whatever bytes were
    // produced, so any later comparison fails too.
    static QByteArray Inflated(const QByteArray& packed)
    {
        QByteArray bytes;
        EXPECT_TRUE(InflateBlock(packed, bytes));
        return bytes;
    }

    // The header and tree buffer of a live tree: the reference that the inflated tree block of a
    // saved file must equal.
    static QByteArray TreeBufferOf(SituationContext& context, GameNode* root)
    {
        QByteArray buff;
        TreeBuffer(context).GenTreeBufferWithHeader(root, buff);
        return buff;
    }

    // A range weight spread over some number of hands, as a percentage of all combos: weight 0.5
    // over every one of the kComboCount combos gives 50.
    static float Percent(float weight, int hands) { return float(double(weight) * hands / kComboCount * 100.0); }

    QTemporaryDir dir;
};

// The first difference of the results that a reopened tree shows, or empty.
std::string ResultDifference(GameNode* saved, GameNode* read)
{
    // Both trees are flattened in ForEachNode order and paired by position, so they only compare
    // if the walk visits them in the same order.
    std::vector<GameNode*> savedNodes;
    std::vector<GameNode*> readNodes;
    ForEachNode(saved, [&](GameNode* n) { savedNodes.push_back(n); });
    ForEachNode(read, [&](GameNode* n) { readNodes.push_back(n); });
    if (savedNodes.size() != readNodes.size())
        return "node count";
    // The comparison is bitwise over the whole hand array, so a NaN matches a NaN with the same
    // bits, and 0 and -0 differ.
    auto same = [](const float* a, const float* b) { return std::memcmp(a, b, kHandArrayBytes) == 0; };
    for (size_t i = 0; i < savedNodes.size(); ++i) {
        const GameNode* s = savedNodes[i];
        GameNode* r = readNodes[i];
        const std::string where = "node " + std::to_string(i) + ": ";
        if (s->strategies.size() != r->strategies.size())
            return where + "entry count";
        for (const auto& [key, entry] : s->strategies) {
            const auto found = r->strategies.find(key);
            if (found == r->strategies.end())
                return where + "entry missing";
            const NodeInfo& got = found->second;
            // The reopened entry must carry the saved base strategy twice: as its current strategy
            // and as its base strategy.
            if (!same(entry.baseStrategy, got.strategy) || !same(entry.baseStrategy, got.baseStrategy))
                return where + "strategy";
            if (!same(entry.baseEV, got.baseEV) || !same(entry.handWeights, got.handWeights))
                return where + "EV";
            // Opponent EVs count only when the saved entry says it has them; otherwise their
            // contents are ignored.
            if (entry.hasOpponentEV == 1 && !same(entry.opponentEV, got.opponentEV))
                return where + "opponent EV";
            if (std::memcmp(entry.nodeValues, got.nodeValues, sizeof entry.nodeValues) != 0
                || std::memcmp(entry.nashDistances, got.nashDistances, sizeof entry.nashDistances) != 0
                || entry.hasNashValue != got.hasNashValue || entry.locked != got.locked)
                return where + "node values or flags";
            // The hand mask counts only for locked entries.
            if (entry.locked == 1 && entry.handMask != got.handMask)
                return where + "hand mask";
        }
        // The restore state is compared per node: the flag, both restore values, and then the rows
        // under each key, byte for byte.
        if (s->restoreFlag != r->restoreFlag || s->restoreValues[0] != r->restoreValues[0]
            || s->restoreValues[1] != r->restoreValues[1] || s->restores.size() != r->restores.size())
            return where + "restore flag";
        for (const auto& [key, rows] : s->restores) {
            const auto found = r->restores.find(key);
            if (found == r->restores.end() || found->second.size() != rows.size())
                return where + "restore rows";
            for (size_t row = 0; row < rows.size(); ++row)
                if (std::memcmp(&rows[row], &found->second[row], sizeof(RestoreInfo)) != 0)
                    return where + "restore row";
        }
    }
    // An empty string means no difference was found; the test checks for it with EXPECT_EQ against
    // "".
    return std::string();
}

void ExpectEpsilon(float epsilon, bool isNaN, float expected)
{
    // NaN never equals itself, so an expected NaN has to be checked with std::isnan instead of
    // EXPECT_EQ.
    if (isNaN)
        EXPECT_TRUE(std::isnan(epsilon)) << epsilon;
    else
        EXPECT_EQ(epsilon, expected);
}

} // namespace

TEST_F(SituationFileTest, SavedSituationReadsBackWhole)
{
    SolvedSituation situation(kFlop);
    const QString file = path("flop.bin");
    // The message starts out non-empty so that the test can tell a successful save cleared it.
    QString message = QStringLiteral("stale");
    ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), SolvedSituation::kEffStack, file, message));
    EXPECT_TRUE(message.isEmpty());
    // Saving leaves no strategy collection behind: the flag is off and nothing is left collected.
    EXPECT_FALSE(situation.context.collectStrategies);
    EXPECT_TRUE(situation.context.collectedStrategies.empty());

    // Read splits the file into its magic, its compressed tree and results blocks, and an optional
    // description.
    const SituationFileParts parts = SituationFileParts::Read(file);
    EXPECT_EQ(parts.magic, SituationFileMagic);
    const QByteArray tree = Inflated(parts.tree);
    EXPECT_EQ(tree, TreeBufferOf(situation.context, situation.root()));

    // The description, field by field.
    ASSERT_TRUE(parts.description);
    ASSERT_EQ(parts.description->size(), kDescriptionSize);
    // Fields are read in stored order: two range floats, one i32 for each place of the board
    // array, then card count, effective stack, start pot and epsilon.
    ByteReader in(*parts.description);
    float values[2] = {};
    in.getF32(values[0]);
    in.getF32(values[1]);
    EXPECT_EQ(values[0], 50.0f);
    EXPECT_EQ(values[1], 25.0f);
    for (int card : situation.context.boardCards) {
        qint32 stored = 0;
        in.getI32(stored);
        EXPECT_EQ(stored, card);
    }
    qint32 cardCount = 0;
    float effStack = 0.0f;
    float startPot = 0.0f;
    float epsilon = 0.0f;
    in.getI32(cardCount);
    in.getF32(effStack);
    in.getF32(startPot);
    in.getF32(epsilon);
    EXPECT_EQ(cardCount, 3);
    EXPECT_EQ(effStack, SolvedSituation::kEffStack);
    EXPECT_EQ(startPot, 10.0f);
    EXPECT_EQ(epsilon, 0.75f);

    // The explorer's description reader lists it.
    DescriptionOut described;
    // read returns 0 on success; the failure tests below expect -1.
    ASSERT_EQ(described.read(file), 0);
    EXPECT_EQ(described.ranges[0], 50.0f);
    EXPECT_EQ(described.ranges[1], 25.0f);
    EXPECT_TRUE(std::equal(std::begin(described.cards), std::end(described.cards), situation.context.boardCards));
    EXPECT_EQ(described.numCards, 3);
    EXPECT_EQ(described.effStack, SolvedSituation::kEffStack);
    EXPECT_EQ(described.startPot, 10.0f);
    EXPECT_EQ(described.epsilon, 0.75f);

    // Reopened: the tree from its buffer, then the results by node id.
    SituationContext reopened;
    TreeBuffer::Header header;
    // The tree is rebuilt into a fresh context, and its header is filled from the buffer.
    std::unique_ptr<GameNode> root(TreeBuffer(reopened).ReadTreeBufferWithHeader(tree.constData(), tree.size(), header));
    ASSERT_TRUE(root);
    // The window applies the header's pay configuration before it files the results.
    reopened.startPot = header.startPot;
    reopened.icmConfig = header.icmConfig;
    // A null suit map files the results under their boards as saved, with no relabelling.
    ASSERT_TRUE(OpenResultFile(reopened, file, nullptr));
    EXPECT_EQ(ResultDifference(situation.root(), root.get()), "");
    for (int street = 0; street < kStreetCount; ++street)
        for (int level = 0; level < kNashLevelCount; ++level) {
            const float saved = situation.context.nashTable[street][level];
            const float read = reopened.nashTable[street][level];
            // Nash table cells match when they are equal or when both are NaN.
            EXPECT_TRUE(saved == read || (std::isnan(saved) && std::isnan(read))) << street << " " << level;
        }
}

TEST_F(SituationFileTest, DescriptionFormFollowsTheRootEntry)
{
    struct Case {
        const char* label;
        std::function<void(GameNode*, BoardMask)> result;
        int size;
        qint32 recordCount;     // of the stored results
        bool epsilonIsNaN;
        // The reader sets epsilon to NaN, leaves it unchanged, or sets it to the sum of the root's
        // two Nash distances.
        float epsilon;          // what the reader leaves, from a caller's 3.5
    };
    // With no root entry, the description is full size, no records are stored and epsilon is NaN.
    // A root entry without a Nash value gives the short form and leaves the caller's 3.5. One with
    // distances 1.5 and 0.25 gives the full form and an epsilon of 1.5 + 0.25 = 1.75.
    const Case cases[] = {
        {"saved before any calculation", [](GameNode*, BoardMask) {}, kDescriptionSize, 0, true, 0.0f},
        {"root entry without a Nash value",
         [](GameNode* root, BoardMask board) { root->strategies[board].hasStrategy = 1; }, kShortDescriptionSize, 1,
         false, 3.5f},
        {"root entry with a Nash value",
         [](GameNode* root, BoardMask board) {
             NodeInfo& entry = root->strategies[board];
             entry.hasNashValue = 1;
             entry.nashDistances[0] = 1.5f;
             entry.nashDistances[1] = 0.25f;
         },
         kDescriptionSize, 1, false, 1.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The false argument leaves the root without results, so each case's lambda alone decides
        // what is saved; the first case saves none.
        SolvedSituation situation(kRiver, SolvedSituation::kDefaultBoard, false);
        c.result(situation.root(), situation.board);
        const QString file = path("river.bin");
        QString message;
        ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), 60.0f, file, message));

        const SituationFileParts parts = SituationFileParts::Read(file);
        ASSERT_TRUE(parts.description);
        EXPECT_EQ(parts.description->size(), c.size);
        // The record count is the i32 at byte 4 of the inflated results block.
        EXPECT_EQ(I32At(Inflated(parts.results), 4), c.recordCount);

        DescriptionOut described;
        // The epsilon is preset so the test can tell whether read wrote it or left it.
        described.epsilon = 3.5f;
        ASSERT_EQ(described.read(file), 0);
        EXPECT_EQ(described.numCards, 5);
        // The river stubs keep the turn's board: four cards block 198 hands.
        EXPECT_EQ(described.ranges[0], Percent(0.5f, kComboCount - 198));
        ExpectEpsilon(described.epsilon, c.epsilonIsNaN, c.epsilon);
    }
}

TEST_F(SituationFileTest, ResultsAreRelabelledThroughTheSuitMaps)
{
    SolvedSituation situation(kFlop);
    const QString file = path("flop.bin");
    QString message;
    ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), SolvedSituation::kEffStack, file, message));

    // Hearts and spades change places: 2h 7d Ks becomes 2s 7d Kh.
    const int suitmaps[kSuitCount] = {2, 1, 0, 3};
    // The saved entry is copied before the clear, since the clear destroys the original.
    const NodeInfo saved = situation.root()->strategies.at(situation.board);
    // With the root emptied, any entry found after opening can only have come from the file.
    situation.root()->strategies.clear();
    ASSERT_TRUE(OpenResultFile(situation.context, file, suitmaps));
    const BoardMask swapped = Board({"2s", "7d", "Kh"});
    // The board key itself is relabelled: the entry is filed under the swapped board, and only
    // once.
    ASSERT_EQ(situation.root()->strategies.count(swapped), 1u);
    const NodeInfo& read = situation.root()->strategies.at(swapped);
    // AhAd's values move to AsAd.
    const int from = ComboIndexOfCards[ParseCard(QStringLiteral("Ah"))][ParseCard(QStringLiteral("Ad"))];
    const int to = ComboIndexOfCards[ParseCard(QStringLiteral("As"))][ParseCard(QStringLiteral("Ad"))];
    // The two combos must hold different values; otherwise a relabelling that did nothing would
    // still pass.
    ASSERT_NE(saved.baseStrategy[from], saved.baseStrategy[to]);
    EXPECT_EQ(read.strategy[to], saved.baseStrategy[from]);
}

// A file that ends after its results is described from its tree buffer: the start pot at
// offset 44 and the smallest of the three stacks, whatever its magic.
TEST_F(SituationFileTest, FileWithoutDescriptionIsDescribedFromItsTree)
{
    SolvedSituation situation(kFlop);
    const QString file = path("flop.bin");
    QString message;
    ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), SolvedSituation::kEffStack, file, message));
    SituationFileParts parts = SituationFileParts::Read(file);
    // Without a description, every later write ends the file after its results block.
    parts.description.reset();

    // A fixed-form record for node 0 whose Nash distances sum to 0.5 + 0.125 = 0.625, the epsilon
    // that the third case expects.
    FixedRecordFields first;
    first.id = 0;
    first.nashDistances[0] = 0.5f;
    first.nashDistances[1] = 0.125f;
    QByteArray fixedResults;
    ASSERT_TRUE(CompressBlock(FixedBlock({first}), fixedResults));

    struct Case {
        const char* label;
        quint32 magic;
        QByteArray results;
        bool epsilonIsNaN;
        float epsilon;
    };
    // Typed results and no results both leave epsilon NaN; with the second magic, the fixed
    // results give the root record's 0.625.
    const Case cases[] = {
        {"typed results", SituationFileMagic, parts.results, true, 0.0f},
        {"no results", SituationFileMagic, QByteArray(), true, 0.0f},
        {"second magic, fixed results", SituationDescriptionMagic, fixedResults, false, 0.625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case edits its own copy, so every case starts from the same file without a
        // description.
        SituationFileParts cut = parts;
        cut.magic = c.magic;
        cut.results = c.results;
        cut.write(file);
        DescriptionOut described;
        ASSERT_EQ(described.read(file), 0);
        EXPECT_EQ(described.numCards, 3);
        EXPECT_TRUE(std::equal(std::begin(described.cards), std::end(described.cards), situation.context.boardCards));
        EXPECT_EQ(described.effStack, 60.0f);
        EXPECT_EQ(described.startPot, 10.0f);
        EXPECT_EQ(described.ranges[0], 50.0f);
        EXPECT_EQ(described.ranges[1], 25.0f);
        ExpectEpsilon(described.epsilon, c.epsilonIsNaN, c.epsilon);
    }
}

TEST_F(SituationFileTest, OnlyASituationFileOpens)
{
    SolvedSituation situation(kRiver);
    const QString file = path("river.bin");
    QString message;
    ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), 60.0f, file, message));
    SituationFileParts parts = SituationFileParts::Read(file);
    // 99 is a sentinel value: every failed call below must leave the mask unchanged.
    BoardMask cmask = 99;

    // The description magic is not a situation file: OpenResultFile refuses it, and so does
    // CompareTrie with its default magic.
    parts.magic = SituationDescriptionMagic;
    parts.write(file);
    EXPECT_FALSE(OpenResultFile(situation.context, file, nullptr));
    EXPECT_FALSE(CompareTrie(file, Inflated(parts.tree), cmask));
    // An unknown magic makes the description reader fail too, without filling any field.
    parts.magic = 0x12345678;
    parts.write(file);
    DescriptionOut described;
    EXPECT_EQ(described.read(file), -1);
    EXPECT_TRUE(described.untouched());
    // A missing path and a folder fail in the same way for all three readers.
    for (const QString& other : {path("missing.bin"), dir.path()}) {
        EXPECT_FALSE(OpenResultFile(situation.context, other, nullptr));
        EXPECT_EQ(described.read(other), -1);
        EXPECT_FALSE(CompareTrie(other, QByteArray(), cmask));
    }
    EXPECT_EQ(cmask, 99);
}

// Folder views print the board a description names: a description whose card count or
// cards are out of range is refused whole, so no view reads past its five places.
TEST_F(SituationFileTest, DescriptionWithBoardOutOfRangeIsRefused)
{
    SolvedSituation situation(kRiver);
    const QString file = path("river.bin");
    QString message;
    ASSERT_TRUE(SaveResultFile(situation.context, situation.root(), 60.0f, file, message));
    const SituationFileParts saved = SituationFileParts::Read(file);
    ASSERT_TRUE(saved.description);

    // The cards follow the two range floats at byte 8; the count follows the five card places at 8
    // + 5 × 4 = 28.
    constexpr int kCardsOffset = 8;
    constexpr int kCountOffset = 28;
    struct Case {
        const char* label;
        int offset;
        qint32 value;
    };
    // Each case overwrites one i32: the count outside 0 to 5, a card outside the deck, a missing
    // first card, or the first default card placed again in the third place.
    const Case cases[] = {
        {"card count above five", kCountOffset, 6},
        {"negative card count", kCountOffset, -1},
        {"card past the deck", kCardsOffset + 4, 52},
        {"no card among the counted", kCardsOffset, -1},
        {"the same card twice", kCardsOffset + 8, SolvedSituation::kDefaultBoard[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SituationFileParts parts = saved;
        QByteArray description = *parts.description;
        QByteArray value;
        // The value is encoded by ByteWriter so that its byte order matches what the reader
        // decodes.
        ByteWriter(value).putI32(c.value);
        description.replace(c.offset, value.size(), value);
        parts.description = description;
        parts.write(file);
        DescriptionOut described;
        EXPECT_EQ(described.read(file), -1);
        // A refused description fills no field at all, not even the ones read before the bad
        // value.
        EXPECT_TRUE(described.untouched());
    }
}

// Whatever stood at the path before a failed save stays, and the failure is reported.
TEST_F(SituationFileTest, FailedSaveReportsAndKeepsWhatWasThere)
{
    SolvedSituation situation(kRiver);
    const QByteArray previous("previous situation");
    // ASSERT_TRUE in this void lambda only leaves the lambda: a failed open marks the test failed,
    // and the test goes on.
    auto putFile = [](const QString& at, const QByteArray& bytes) {
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    auto contents = [](const QString& at) {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // Writes stop past 1,000 bytes: the file fails while it is written, as on a full disk.
    auto withSmallFileLimit = [](const std::function<void()>& run) {
        rlimit before {};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        small.rlim_cur = 1000;
        // With SIGXFSZ ignored, going over the limit makes the write fail instead of killing the
        // test process; the limit and then the handler are put back after the run.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        run();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    };

    // The three obstacles: a regular file used as a parent folder, a folder at the target path
    // holding a file, and an existing file that is rewritten under the size limit.
    const QString blocker = path("blocker.bin");
    putFile(blocker, previous);
    const QString folder = path("folder.bin");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bin")));
    putFile(folder + QStringLiteral("/inside.bin"), previous);
    const QString existing = path("existing.bin");
    putFile(existing, previous);

    struct Case {
        const char* label;
        QString target;
        QString survivor;       // what must still hold `previous`
        bool limitFileSize;
    };
    const Case cases[] = {
        {"a file where a folder should be", blocker + QStringLiteral("/new.bin"), blocker, false},
        {"a folder in the way", folder, folder + QStringLiteral("/inside.bin"), false},
        {"writing fails midway", existing, existing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString message;
        // saved starts true, so a save that never runs cannot pass EXPECT_FALSE.
        bool saved = true;
        auto save = [&] {
            saved = SaveResultFile(situation.context, situation.root(), 60.0f, c.target, message);
        };
        if (c.limitFileSize)
            withSmallFileLimit(save);
        else
            save();
        EXPECT_FALSE(saved);
        // The report starts with "Cannot write " and the target in native separators.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(c.target)))
            << message.toStdString();
        EXPECT_EQ(contents(c.survivor), previous);
        EXPECT_FALSE(situation.context.collectStrategies);
        EXPECT_TRUE(situation.context.collectedStrategies.empty());
    }
    // Only blocker.bin and existing.bin are plain files at the top level, since inside.bin is
    // inside a folder and entryList(QDir::Files) skips folders, so any third file is a leftover.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

class CompareTrieTest : public SituationFileTest {
protected:
    using Cards = SolvedSituation::Board;
    using Tweak = std::function<void(SituationContext&)>;

    // The flop tree of the default situation on a board, changed by the tweak before it grows.
    struct FlopTree {
        SituationContext context = DefaultSituationContext();
        AppliedSituation applied;

        // The board is copied into the context before the tweak, so a tweak can change anything
        // except the board; the flop tree then grows with uniform ranges of weight 1.
        explicit FlopTree(const Cards& board, const Tweak& tweak = nullptr)
        {
            std::copy(board.begin(), board.end(), context.boardCards);
            if (tweak)
                tweak(context);
            const UniformRanges ranges(1.0f);
            applied = ApplySituation(context, kFlop, ranges.values);
        }

        // As the window hands it to the comparison.
        QByteArray blankedBuffer()
        {
            QByteArray buff = TreeBufferOf(context, applied.root);
            // The buffer is standardised before it is handed to CompareTrie, the same way the
            // window does it.
            StandartizationBuffer(buff);
            return buff;
        }
    };

    // Every call saves to the same name, saved.bin, so a later call overwrites an earlier one.
    QString SavedFlop(const Cards& board)
    {
        FlopTree tree(board);
        const QString file = path("saved.bin");
        QString message;
        EXPECT_TRUE(SaveResultFile(tree.context, tree.applied.root, 60.0f, file, message));
        return file;
    }

    static constexpr Cards kOtherBoard = {MakeCard(1, 3), MakeCard(6, 2), MakeCard(10, 1), MakeCard(9, 0),
                                          MakeCard(2, 1)};   // 3c 8s Qd Jh 4d
};

TEST_F(CompareTrieTest, SameTreeOnAnotherFlopComparesEqualWithTheFilesFlop)
{
    const QString file = SavedFlop(SolvedSituation::kDefaultBoard);
    const QByteArray other = FlopTree(kOtherBoard).blankedBuffer();
    BoardMask cmask = 0;
    // The trees match although the flops differ, and the mask comes back as the file's flop, not
    // the caller's.
    EXPECT_TRUE(CompareTrie(file, other, cmask));
    EXPECT_EQ(cmask, Board({"2h", "7d", "Ks"}));

    // A caller's buffer exactly 446 bytes longer is compared over the file's length only.
    cmask = 0;
    EXPECT_TRUE(CompareTrie(file, other + QByteArray(446, 'x'), cmask));
    EXPECT_EQ(cmask, Board({"2h", "7d", "Ks"}));
    cmask = 0;
    // In these cases, only an equal length or exactly 446 extra bytes compare; 445 extra bytes and
    // one byte short do not.
    EXPECT_FALSE(CompareTrie(file, other + QByteArray(445, 'x'), cmask));
    EXPECT_FALSE(CompareTrie(file, other.left(other.size() - 1), cmask));
    EXPECT_EQ(cmask, 0) << "lengths that do not match leave the mask";
}

// The main window compares its own situation files, the preflop merge the solved flops of
// the preflop engine; neither takes the other's, nor a file of any other magic.
TEST_F(CompareTrieTest, OnlyFilesOfTheAskedMagicCompare)
{
    const QString file = SavedFlop(SolvedSituation::kDefaultBoard);
    SituationFileParts parts = SituationFileParts::Read(file);
    const QByteArray other = FlopTree(kOtherBoard).blankedBuffer();
    // The fourth argument of CompareTrie names the magic the caller accepts; only a file of
    // exactly that magic compares.
    const struct {
        quint32 fileMagic;
        quint32 askedMagic;
        bool compares;
    } cases[] = {
        {SituationFileMagic, SituationFileMagic, true},
        {SituationDescriptionMagic, SituationDescriptionMagic, true},
        {SituationFileMagic, SituationDescriptionMagic, false},
        {SituationDescriptionMagic, SituationFileMagic, false},
        {0x12345678, SituationDescriptionMagic, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fileMagic << " asked " << c.askedMagic);
        parts.magic = c.fileMagic;
        parts.write(file);
        BoardMask cmask = 0;
        EXPECT_EQ(CompareTrie(file, other, cmask, c.askedMagic), c.compares);
        // The mask is set to the file's flop only when the comparison succeeds; otherwise it stays
        // 0.
        EXPECT_EQ(cmask, c.compares ? Board({"2h", "7d", "Ks"}) : 0);
    }
}

TEST_F(CompareTrieTest, AnotherBetSizeComparesUnequal)
{
    const QString file = SavedFlop(SolvedSituation::kDefaultBoard);
    const QByteArray other =
        FlopTree(kOtherBoard, [](SituationContext& c) { c.betSizings[0].sizes[kFlop][0][0] = 0.4f; }).blankedBuffer();
    BoardMask cmask = 0;
    EXPECT_FALSE(CompareTrie(file, other, cmask));
}
