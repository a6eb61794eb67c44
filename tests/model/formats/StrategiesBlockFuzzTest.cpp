#include "model/formats/StrategiesBlock.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using Reader = bool (*)(SituationContext&, const char*, qsizetype, const int*);

// A block, where its records start, and the reader it is meant for.
struct Sample {
    const char* label;
    QByteArray block;
    std::vector<qsizetype> recordStarts;
    Reader read;
};

class StrategiesBlockFuzzTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    void SetUp() override
    {
        tree = std::make_unique<ResultTree>();
        Reset();
    }

    // Takes back whatever a read filed and puts in a few results that a refused block must
    // leave as they are.
    void Reset()
    {
        ForEachNode(tree->root, [](GameNode* n) {
            n->strategies.clear();
            n->restores.clear();
            n->restoreFlag = n->downloadFlag = 0;
            n->restoreValues[0] = n->restoreValues[1] = n->downloadSituationId = n->downloadNodeId = 0;
        });
        std::fill(&tree->context.nashTable[0][0], &tree->context.nashTable[0][0] + kStreetCount * kNashLevelCount,
                  std::numeric_limits<float>::quiet_NaN());
        NodeInfo& entry = tree->node(1)->strategies[tree->board];
        entry.hasStrategy = 1;
        entry.strategy[3] = 0.5f;
        entry.handMask.assign(kComboCount, true);
        tree->node(2)->restores[tree->board].emplace_back().row[4] = 1.0f;
        tree->node(3)->restoreFlag = 1;
        tree->context.nashTable[1][1] = 0.25f;
        before = Fingerprint();
    }

    bool Read(const Sample& sample, const char* data, qsizetype size)
    {
        return sample.read(tree->context, data, size, suitmaps);
    }

    // Everything a reader may change: the nodes' results and flags and the Nash table.
    QByteArray Fingerprint() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        auto add = [&hash](const void* data, size_t size) { hash.addData(static_cast<const char*>(data), int(size)); };
        ForEachNode(tree->root, [&](GameNode* n) {
            for (const auto& [key, e] : n->strategies) {
                add(&key, sizeof key);
                for (const float* values : {e.strategy, e.EV, e.absoluteWeights, e.baseEV, e.baseStrategy,
                                            e.opponentEV, e.equity, e.handWeights})
                    add(values, sizeof(float) * kComboCount);
                const quint8 flags[] = {e.hasStrategy, e.hasEV, e.hasNashBlock, e.hasNashValue, e.locked,
                                        e.hasOpponentEV, e.spareFlag};
                add(flags, sizeof flags);
                add(e.nodeValues, sizeof e.nodeValues);
                add(e.nashDistances, sizeof e.nashDistances);
                const qint64 words[] = {e.id, e.recordType, e.boardMask, qint64(e.handMask.size()),
                                        qint64(std::count(e.handMask.begin(), e.handMask.end(), true))};
                add(words, sizeof words);
            }
            for (const auto& [key, rows] : n->restores) {
                add(&key, sizeof key);
                for (const RestoreInfo& row : rows)
                    add(&row, sizeof row);
            }
            const qint32 nodeWords[] = {n->restoreFlag, n->restoreValues[0], n->restoreValues[1], n->downloadFlag,
                                        n->downloadSituationId, n->downloadNodeId, qint32(n->strategies.size()),
                                        qint32(n->restores.size())};
            add(nodeWords, sizeof nodeWords);
        });
        add(tree->context.nashTable, sizeof tree->context.nashTable);
        return hash.result();
    }

    // Reads `size` bytes of the block from a heap copy of exactly that size, so that a read
    // past its end is caught by the address sanitizer; a refusal must leave the tree as it was.
    void ExpectRefused(const Sample& sample, const QByteArray& block, qsizetype size)
    {
        const std::vector<char> bytes(block.constData(), block.constData() + size);
        EXPECT_FALSE(Read(sample, bytes.data(), size)) << sample.label << ", " << size << " bytes";
        EXPECT_EQ(Fingerprint(), before) << sample.label << ", " << size << " bytes";
    }

    std::vector<Sample> Samples() const
    {
        NodeInfo entry;
        entry.id = 4;
        entry.boardMask = tree->board;
        entry.hasStrategy = entry.hasEV = entry.hasOpponentEV = entry.hasNashBlock = entry.locked = 1;
        entry.handMask.assign(kComboCount, true);
        entry.handMask[9] = false;
        NodeInfo absent = entry;
        absent.id = 99999;
        RestoreInfo row;

        StrategiesBlockWriter writer;
        std::vector<qsizetype> starts;
        auto mark = [&writer, &starts]() {
            QByteArray sofar;
            writer.appendTo(sofar);
            starts.push_back(sofar.size());
        };
        mark();
        writer.addNashLevel(10, 3, 0.5f, 0.5f);
        mark();
        writer.addStrategy(entry);
        mark();
        writer.addRestoreRow(5, tree->board, row);
        mark();
        writer.addRestoreFlag(6, tree->board, 1, 2);
        mark();
        writer.addDownloadReference(7, tree->board, 3, 4);
        mark();
        writer.addStrategy(absent);
        QByteArray typed;
        writer.appendTo(typed);

        std::vector<qsizetype> untagged;
        for (qsizetype start : starts)
            untagged.push_back(start - 4);

        FixedRecordFields node;
        node.id = 4;
        FixedRecordFields level;
        level.id = -1;
        level.nodeValues[0] = FloatOfWord(10);
        level.nodeValues[1] = FloatOfWord(3);
        FixedRecordFields opponent;
        opponent.id = -2;
        opponent.nodeValues[0] = FloatOfWord(4);
        const qsizetype fixedRecordBytes = 10644;

        return {
            {"typed", typed, starts, ReadStrategiesFromBuffer},
            {"typed without its tag", typed.mid(4), untagged, ReadNewStrategiesFromBuffer},
            {"fixed", FixedBlock({node, level, opponent}), {4, 4 + fixedRecordBytes, 4 + 2 * fixedRecordBytes},
             ReadStrategiesFromBuffer},
        };
    }

    std::unique_ptr<ResultTree> tree;
    QByteArray before;
    const int* suitmaps = nullptr;
};

// Offsets at which to cut a block: every few hundred bytes, and densely around each record
// start, where the heads and flags decide what follows.
std::set<qsizetype> CutPoints(const Sample& sample)
{
    const qsizetype size = sample.block.size();
    std::set<qsizetype> cuts = {0, 1, 3, size - 1};
    for (qsizetype cut = 0; cut < size; cut += 257)
        cuts.insert(cut);
    for (qsizetype start : sample.recordStarts)
        for (qsizetype cut = start - 4; cut < start + 64; ++cut)
            if (cut >= 0 && cut < size)
                cuts.insert(cut);
    return cuts;
}

void PutCount(QByteArray& block, int offset, qint32 count)
{
    QByteArray bytes;
    ByteWriter(bytes).putI32(count);
    block.replace(offset, bytes.size(), bytes);
}

} // namespace

TEST_F(StrategiesBlockFuzzTest, SamplesAreWhole)
{
    for (const Sample& sample : Samples()) {
        Reset();
        EXPECT_TRUE(Read(sample, sample.block.constData(), sample.block.size())) << sample.label;
        EXPECT_NE(Fingerprint(), before) << sample.label;
    }
}

TEST_F(StrategiesBlockFuzzTest, CutBlocksAreRefusedWhole)
{
    const int heartsSpades[kSuitCount] = {2, 1, 0, 3};
    for (const int* map : {static_cast<const int*>(nullptr), heartsSpades}) {
        suitmaps = map;
        for (const Sample& sample : Samples())
            for (qsizetype cut : CutPoints(sample))
                ExpectRefused(sample, sample.block, cut);
    }
}

TEST_F(StrategiesBlockFuzzTest, DamagedCountsAreRefusedBeforeAnythingIsFiled)
{
    const qint32 kMax = std::numeric_limits<qint32>::max();
    const qint32 kMin = std::numeric_limits<qint32>::min();
    const std::vector<Sample> samples = Samples();
    const struct {
        size_t sample;
        int offset;   // of the count
        std::vector<qint32> counts;
    } cases[] = {
        {0, 4, {kMax, kMin, -2, -1, 0, 5, 7, 1 << 24}},
        {1, 0, {kMax, kMin, -2, -1, 0, 5, 7, 1 << 24}},
        {2, 0, {kMax, kMin, -2, -1, 0, 2, 4, 1 << 24}},
    };
    for (const auto& c : cases) {
        const Sample& sample = samples[c.sample];
        for (qint32 count : c.counts) {
            QByteArray block = sample.block;
            PutCount(block, c.offset, count);
            SCOPED_TRACE(count);
            ExpectRefused(sample, block, block.size());
        }
    }
}

TEST_F(StrategiesBlockFuzzTest, NegativeAndEmptyLengthsAreRefused)
{
    for (const Sample& sample : Samples()) {
        for (qsizetype len : {qsizetype(-1), qsizetype(-4096), std::numeric_limits<qsizetype>::min(), qsizetype(0)})
            EXPECT_FALSE(Read(sample, sample.block.constData(), len)) << sample.label << ", length " << len;
        EXPECT_FALSE(Read(sample, nullptr, 0)) << sample.label;
    }
    EXPECT_EQ(Fingerprint(), before);
}

// Random damage to heads and bodies: whatever a reader makes of it, it never reads outside
// the block, and when it refuses the block the tree is as it was.
TEST_F(StrategiesBlockFuzzTest, RandomDamageIsFiledWholeOrNotAtAll)
{
    std::mt19937 random(20240611);
    const std::vector<Sample> samples = Samples();
    int refused = 0;
    for (const Sample& sample : samples) {
        const qsizetype size = sample.block.size();
        for (int round = 0; round < 1500; ++round) {
            QByteArray block = sample.block;
            const int flips = 1 + int(random() % 3);
            for (int i = 0; i < flips; ++i) {
                const qsizetype start = sample.recordStarts[random() % sample.recordStarts.size()];
                const qsizetype offset = random() % 2 ? start + qsizetype(random() % 24) : qsizetype(random() % size);
                block[int(std::min(offset, size - 1))] = char(random());
            }
            const std::vector<char> bytes(block.begin(), block.end());
            if (Read(sample, bytes.data(), size)) {
                Reset();
                continue;
            }
            ++refused;
            ASSERT_EQ(Fingerprint(), before) << sample.label << ", round " << round;
        }
    }
    EXPECT_GT(refused, 0);
}
