/*
 * Damages a saved river situation file in many ways and checks four readers against each damaged
 * copy: OpenResultFile, DescriptionOut::read, CompareTrie and ReadSituationFile. The file is a
 * magic, a tree length and tree stream, a results length and results stream, then a description
 * length and description. One sample file is built once by saving a solved river situation. Each
 * Damage derives a byte array from it by cutting at a field offset, overwriting a length word, or
 * editing its parts and reassembling them. For each case the test states which readers accept the
 * file. A reader that refuses must leave its target as it was: the tree fingerprint, the
 * description output, or a null root.
 */
#include "model/formats/SituationFile.h"

#include "model/cards/HandTables.h"
#include "model/formats/SituationReader.h"
#include "model/formats/TreeBuffer.h"
#include "model/formats/Zlib.h"
#include "model/tree/TreeWalks.h"
#include "support/situations/SituationFileSupport.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Low enough that a small stream of zeros inflates past it; the sample fits well below.
constexpr qsizetype kTestCap = qsizetype(1) << 22;

// Packs bytes into a zlib stream so an edited block can be put back into a file.
QByteArray Packed(const QByteArray& bytes)
{
    QByteArray packed;
    CompressBlock(bytes, packed);
    return packed;
}

// Inflates one packed block of the sample for editing or comparison.
QByteArray Inflated(const QByteArray& packed)
{
    QByteArray bytes;
    InflateBlock(packed, bytes);
    return bytes;
}

// A saved river situation with results, and where the fields of its file start.
struct Sample {
    SituationFileParts parts;
    QByteArray file;
    QByteArray tree;            // inflated
    QByteArray results;         // inflated
    QByteArray blankedTree;     // as a caller hands it to the comparison
    // The magic takes bytes 0 to 3, so the tree length word is at 4 and the tree stream at 8. The
    // later offsets depend on the packed sizes and are filled in when the sample is built.
    int treeLength = 4;
    int treeStart = 8;
    int resultsLength = 0;
    int resultsStart = 0;
    int descriptionLength = 0;
    int descriptionStart = 0;
    int end = 0;
};

const Sample& TheSample()
{
    // A function-local static, so the solve and save happen once and every case shares the result.
    // The temporary folder is deleted when the lambda returns, after the file has been read into
    // memory.
    static const Sample sample = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.bin"));
        SolvedSituation situation(kRiver);
        QString message;
        SaveResultFile(situation.context, situation.root(), 60.0f, path, message);
        Sample s;
        s.parts = SituationFileParts::Read(path);
        s.file = s.parts.bytes();
        s.tree = Inflated(s.parts.tree);
        s.results = Inflated(s.parts.results);
        s.blankedTree = s.tree;
        StandartizationBuffer(s.blankedTree);
        // Each offset follows from the one before. For a 1000-byte packed tree, the results length
        // is at 1008 and the results at 1012. For 2000 bytes of packed results, the description
        // length is at 3012 and the description at 3016.
        s.resultsLength = s.treeStart + s.parts.tree.size();
        s.resultsStart = s.resultsLength + 4;
        s.descriptionLength = s.resultsStart + s.parts.results.size();
        s.descriptionStart = s.descriptionLength + 4;
        s.end = s.file.size();
        return s;
    }();
    return sample;
}

// The tree of the sample as the window holds it before its results are opened.
struct Target {
    SituationContext context;
    std::unique_ptr<GameNode> root;

    explicit Target(const Sample& sample)
    {
        TreeBuffer::Header header;
        // Each Target rebuilds its tree from the inflated sample tree, so a case cannot see
        // changes made by an earlier case.
        root.reset(TreeBuffer(context).ReadTreeBufferWithHeader(sample.tree.constData(), sample.tree.size(), header));
        // The header's start pot is copied into the context so the target matches the saved
        // situation.
        context.startPot = header.startPot;
    }

    // Everything a results block could change.
    QString Fingerprint() const
    {
        // Records, for each node, the strategy and restore counts, the restore flag, and every
        // strategy's hasEV with its sixth value. It then adds one letter per Nash table value for
        // NaN or not. Comparing prints taken before and after a read shows whether anything was
        // applied.
        QString print;
        ForEachNode(root.get(), [&print](GameNode* n) {
            print += QString::number(n->strategies.size()) + QLatin1Char(',') + QString::number(n->restores.size())
                     + QLatin1Char(',') + QString::number(n->restoreFlag);
            for (const auto& [key, entry] : n->strategies)
                print += QLatin1Char(',') + QString::number(entry.hasEV) + QString::number(entry.strategy[5]);
            print += QLatin1Char(';');
        });
        for (const auto& street : context.nashTable)
            for (float value : street)
                print += std::isnan(value) ? QLatin1Char('n') : QLatin1Char('v');
        return print;
    }
};

using Damage = std::function<QByteArray(const Sample&)>;

Damage CutAt(int Sample::*field, int delta)
{
    // Keeps the file up to the field's offset plus delta. CutAt(&Sample::treeLength, -4) keeps 0
    // bytes, and +2 keeps half of the tree length word.
    return [field, delta](const Sample& s) { return s.file.left(s.*field + delta); };
}

Damage PutAt(int Sample::*field, qint32 value)
{
    // Overwrites the 32-bit word at the field's offset, keeping the file's size.
    return [field, value](const Sample& s) {
        QByteArray bytes = s.file;
        SetI32At(bytes, s.*field, value);
        return bytes;
    };
}

Damage Edit(const std::function<void(SituationFileParts&, const Sample&)>& edit)
{
    // Edits a copy of the parts and reassembles them, so every length word still matches its block
    // and only the edited content is damaged.
    return [edit](const Sample& s) {
        SituationFileParts parts = s.parts;
        edit(parts, s);
        return parts.bytes();
    };
}

// The inflated results or tree changed and packed again.
Damage EditResults(const std::function<void(QByteArray&)>& edit)
{
    return Edit([edit](SituationFileParts& parts, const Sample& s) {
        QByteArray results = s.results;
        edit(results);
        parts.results = Packed(results);
    });
}

// With keepDescription false, the file also loses its description, so the readers must derive one
// from the damaged tree.
Damage EditTree(const std::function<void(QByteArray&)>& edit, bool keepDescription = true)
{
    return Edit([edit, keepDescription](SituationFileParts& parts, const Sample& s) {
        QByteArray tree = s.tree;
        edit(tree);
        parts.tree = Packed(tree);
        if (!keepDescription)
            parts.description.reset();
    });
}

Damage WithoutDescription(const std::function<void(SituationFileParts&)>& edit = nullptr)
{
    // Drops the description, then applies any further edit to the parts.
    return Edit([edit](SituationFileParts& parts, const Sample&) {
        parts.description.reset();
        if (edit)
            edit(parts);
    });
}

// A few kilobytes that inflate to four times the cap.
const QByteArray& Bomb()
{
    // 4 * 4 MiB = 16 MiB of zeros, which packs into a small stream.
    static const QByteArray bomb = Packed(QByteArray(int(kTestCap * 4), '\0'));
    return bomb;
}

QByteArray NotZlib(QByteArray packed)
{
    // XORs every byte with the same value, so the block no longer inflates.
    for (char& byte : packed)
        byte = char(byte ^ 0x5a);
    return packed;
}

int RootChildCountOffset(const QByteArray& tree)
{
    // The root record follows the buffer header. Its head ends with its children count, which
    // comes after the locked strategies. The word 108 bytes into the root record is multiplied by
    // kLockedStrategySize, so it gives the number of locked strategies to skip.
    return kTreeBufferHeaderSize + kNodeRecordHeadSize + kLockedStrategySize * I32At(tree, kTreeBufferHeaderSize + 108);
}

} // namespace

class SituationFileFuzzTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    // A fresh temporary folder for each test, where the damaged copies are written.
    QTemporaryDir dir;
};

TEST_F(SituationFileFuzzTest, SampleIsWholeAndBelowTheCap)
{
    const Sample& s = TheSample();
    ASSERT_TRUE(s.parts.description);
    // The description is the last part of the file and is exactly kDescriptionSize bytes long.
    EXPECT_EQ(s.end, s.descriptionStart + kDescriptionSize);
    EXPECT_LT(s.tree.size(), kTestCap);
    EXPECT_LT(s.results.size(), kTestCap);
    EXPECT_GT(I32At(s.results, 4), 20) << "results on every river node";
    // The bomb must stay small on disk while inflating far past the cap.
    EXPECT_LT(Bomb().size(), 100'000);
}

// Every reader refuses damage the way the file's layout says it must, and one that refuses
// hands out nothing; readers that do not look at the damaged part are not disturbed by it.
TEST_F(SituationFileFuzzTest, DamagedFilesAreRefusedWithNothingApplied)
{
    struct Case {
        const char* label;
        Damage damage;
        bool opens;         // OpenResultFile files the results
        bool described;     // ReadTreeDescriptionFromFile accepts it
        bool compares;      // CompareTrie matches the sample's own tree
        bool reads;         // ReadSituationFile takes the whole situation
    };
    // The largest qint32, so any length check must handle it without overflow.
    const qint32 huge = 0x7fffffff;
    // What each reader needs decides its column. CompareTrie reads only the tree, so damage after
    // the tree still compares. Damage confined to the description stops only DescriptionOut.
    // Results damage stops OpenResultFile and ReadSituationFile. An empty tree stream does not
    // stop OpenResultFile, and ReadSituationFile still takes a file whose results stream is empty.
    const Case cases[] = {
        {"whole", CutAt(&Sample::end, 0), true, true, true, true},
        // Cut at every field.
        {"empty", CutAt(&Sample::treeLength, -4), false, false, false, false},
        {"magic cut", CutAt(&Sample::treeLength, -2), false, false, false, false},
        {"tree length cut", CutAt(&Sample::treeLength, 2), false, false, false, false},
        {"tree cut", CutAt(&Sample::resultsLength, -20), false, false, false, false},
        {"results length cut", CutAt(&Sample::resultsLength, 2), false, false, true, false},
        {"results cut", CutAt(&Sample::descriptionLength, -20), false, false, true, false},
        {"description length cut", CutAt(&Sample::descriptionLength, 2), true, false, true, true},
        {"description cut", CutAt(&Sample::descriptionStart, 20), true, false, true, true},
        {"description a byte short", CutAt(&Sample::end, -1), true, false, true, true},
        // Lengths out of bounds.
        {"tree length huge", PutAt(&Sample::treeLength, huge), false, false, false, false},
        {"tree length negative", PutAt(&Sample::treeLength, -8), false, false, false, false},
        {"results length huge", PutAt(&Sample::resultsLength, huge), false, false, true, false},
        {"results length negative", PutAt(&Sample::resultsLength, -1), false, false, true, false},
        {"description length huge", PutAt(&Sample::descriptionLength, huge), true, false, true, true},
        {"description length negative", PutAt(&Sample::descriptionLength, -44), true, false, true, true},
        {"description length too short", PutAt(&Sample::descriptionLength, 36), true, false, true, true},
        {"tree empty", Edit([](SituationFileParts& p, const Sample&) { p.tree.clear(); }), true, true, false, false},
        {"results empty", Edit([](SituationFileParts& p, const Sample&) { p.results.clear(); }), false, true, true, true},
        // Magic.
        {"other magic", Edit([](SituationFileParts& p, const Sample&) { p.magic = 0xEFF021A9; }), false, false,
         false, false},
        {"second magic", Edit([](SituationFileParts& p, const Sample&) { p.magic = SituationDescriptionMagic; }),
         false, true, false, false},
        // Streams.
        {"results bomb", Edit([](SituationFileParts& p, const Sample&) { p.results = Bomb(); }), false, true, true, false},
        {"results not zlib", Edit([](SituationFileParts& p, const Sample&) { p.results = NotZlib(p.results); }),
         false, true, true, false},
        {"tree bomb", Edit([](SituationFileParts& p, const Sample&) { p.tree = Bomb(); }), true, true, false, false},
        {"tree not zlib", Edit([](SituationFileParts& p, const Sample&) { p.tree = NotZlib(p.tree); }), true, true,
         false, false},
        // Counts inside the streams.
        {"results count one more", EditResults([](QByteArray& b) { SetI32At(b, 4, I32At(b, 4) + 1); }), false, true,
         true, false},
        {"results count negative", EditResults([](QByteArray& b) { SetI32At(b, 4, -5); }), false, true, true, false},
        {"results count huge", EditResults([](QByteArray& b) { SetI32At(b, 4, huge); }), false, true, true, false},
        {"results record short", EditResults([](QByteArray& b) { b.chop(4); }), false, true, true, false},
        {"tree child count one more",
         EditTree([](QByteArray& b) { SetI32At(b, RootChildCountOffset(b), I32At(b, RootChildCountOffset(b)) + 1); }),
         true, true, false, false},
        // Files without a description are described from their tree and results.
        {"no description", WithoutDescription(), true, true, true, true},
        {"no description, results bomb", WithoutDescription([](SituationFileParts& p) { p.results = Bomb(); }), false,
         false, true, false},
        {"no description, tree bomb", WithoutDescription([](SituationFileParts& p) { p.tree = Bomb(); }), true, false,
         false, false},
        {"no description, tree header cut", EditTree([](QByteArray& b) { b.truncate(100); }, false), true, false,
         false, false},
        {"no description, tree ranges cut", EditTree([](QByteArray& b) { b.truncate(6000); }, false), true, false,
         false, false},
        {"no description, card count 9", EditTree([](QByteArray& b) { SetI32At(b, 4, 9); }, false), true, false,
         false, false},
        {"no description, a card twice", EditTree([](QByteArray& b) { SetI32At(b, 12, I32At(b, 8)); }, false), true,
         false, true, false},
        {"no description, a card outside the deck", EditTree([](QByteArray& b) { SetI32At(b, 16, 52); }, false),
         true, false, true, false},
        {"no description, fixed results cut",
         WithoutDescription([](SituationFileParts& p) {
             // A single default fixed record is packed, cut to 10000 bytes and repacked as the
             // results. Without a description to fall back on, DescriptionOut refuses the file as
             // well.
             FixedRecordFields record;
             p.results = Packed(FixedBlock({record}).left(10'000));
         }),
         false, false, true, false},
    };

    const Sample& sample = TheSample();
    const QString path = dir.filePath(QStringLiteral("damaged.bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // The file is closed at the end of this block, before any reader opens it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.damage(sample));
        }

        Target target(sample);
        ASSERT_TRUE(target.root);
        const QString before = target.Fingerprint();
        // A refused open must leave every strategy, restore and Nash value of the target
        // unchanged.
        EXPECT_EQ(OpenResultFile(target.context, path, nullptr, kTestCap), c.opens);
        if (!c.opens) {
            EXPECT_EQ(target.Fingerprint(), before);
        }

        DescriptionOut described;
        // read returns 0 when it accepts the file and -1 when it refuses it.
        EXPECT_EQ(described.read(path, kTestCap), c.described ? 0 : -1);
        if (!c.described) {
            EXPECT_TRUE(described.untouched());
        }

        BoardMask cmask = 0;
        // The sample's own blanked tree is the reference, so only damage to the tree or the magic
        // can make the comparison fail.
        EXPECT_EQ(CompareTrie(path, sample.blankedTree, cmask, SituationFileMagic, kTestCap), c.compares);

        ReadSituation read;
        EXPECT_EQ(ReadSituationFile(target.context, path, read, kTestCap), c.reads);
        if (!c.reads) {
            // A refused read hands out no tree.
            EXPECT_EQ(read.root, nullptr);
        }
    }
}
