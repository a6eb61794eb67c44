#include "model/formats/SituationFile.h"

#include "model/formats/ByteStream.h"
#include "model/formats/StrategiesBlock.h"
#include "model/formats/StrategiesBlockWriter.h"
#include "model/formats/TreeBuffer.h"
#include "model/tree/StrategyLookup.h"
#include "model/tree/TreeWalks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace {

constexpr int kDescribedPlayers = 2;
// A fixed-form result record: id, flag, strategy, flag, EV, flag and node values come
// before its two Nash distances.
constexpr qsizetype kFixedNashDistancesOffset = 4 + 4 + kHandArrayBytes + 4 + kHandArrayBytes + 4 + 12;
// The comparison also takes a caller's buffer that is exactly this much longer than the
// file's and then compares the file's length only.
constexpr int kComparedExtraBytes = 446;

const float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// Reads a situation file from disk field by field. Every length is checked against what the
// file has left before anything is read or allocated, and only a regular file is opened.
class FileCursor {
public:
    explicit FileCursor(const QString& path) : file_(path)
    {
        open_ = QFileInfo(path).isFile() && file_.open(QIODevice::ReadOnly);
    }

    bool readU32(quint32& value) { return readNumber(value); }
    bool readI32(qint32& value) { return readNumber(value); }
    bool readBytes(qint64 count, QByteArray& bytes)
    {
        if (!fits(count))
            return false;
        bytes = file_.read(count);
        return bytes.size() == count;
    }
    bool skip(qint64 count) { return fits(count) && file_.seek(file_.pos() + count); }
    bool seek(qint64 pos) { return open_ && pos >= 0 && pos <= file_.size() && file_.seek(pos); }
    // A block: its i32 length, then that many bytes.
    bool readBlock(QByteArray& bytes)
    {
        qint32 length = -1;
        return readI32(length) && readBytes(length, bytes);
    }
    bool skipBlock()
    {
        qint32 length = -1;
        return readI32(length) && skip(length);
    }
    bool atEnd() const { return remaining() == 0; }

private:
    qint64 remaining() const { return open_ ? file_.size() - file_.pos() : 0; }
    bool fits(qint64 count) const { return open_ && count >= 0 && count <= remaining(); }

    template <typename T>
    bool readNumber(T& value)
    {
        QByteArray bytes;
        if (!readBytes(qint64(sizeof(T)), bytes))
            return false;
        ByteReader in(bytes);
        return in.get(value);
    }

    QFile file_;
    bool open_ = false;
};

// Empties the collected strategies and ends the collect mode however the save ends.
class CollectedResults {
public:
    explicit CollectedResults(SituationContext& context) : context_(context)
    {
        context_.collectedStrategies.clear();
    }
    ~CollectedResults()
    {
        context_.collectStrategies = false;
        context_.collectedStrategies.clear();
    }
    CollectedResults(const CollectedResults&) = delete;
    CollectedResults& operator=(const CollectedResults&) = delete;

private:
    SituationContext& context_;
};

// The street's measured Nash levels as collected records, in the order of the nashTable.
void CollectNashLevels(SituationContext& context, int street)
{
    if (street < kFlop || street > kRiver)
        return;
    for (int column = 0; column < kNashLevelCount; ++column) {
        const float value = context.nashTable[street][column];
        if (std::isnan(value))
            continue;
        NodeInfo& record = context.collectedStrategies.emplace_back();
        record.id = -1;
        record.recordType = kNashLevelRecord;
        record.hasNashBlock = 1;
        record.hasNashValue = 1;
        record.nodeValues[0] = FloatOfWord(kNashLevels[column]);
        record.nodeValues[1] = FloatOfWord(street + kFlopCardCount);
        // The reader takes the mean of the two distances.
        record.nashDistances[0] = value * 2.0f;
        record.nashDistances[1] = 0.0f;
    }
}

// The reader adds the start-pot shift to an opponent EV, as engines send it relative to the
// start pot; the tree holds it with the shift, so it is stored without, or every save and
// open would add the shift once more.
void StoreRelativeToStartPot(float* values, double shift)
{
    for (int hand = 0; hand < kComboCount; ++hand)
        values[hand] = float(double(values[hand]) - shift);
}

// The tree buffer and, through the collect mode, the strategies block of the tree at root.
void WriteTreeAndResults(SituationContext& context, GameNode* root, QByteArray& tree, QByteArray& results)
{
    CollectedResults collected(context);
    CollectNashLevels(context, root->street);
    context.collectStrategies = true;
    TreeBuffer(context).GenTreeBufferWithHeader(root, tree);
    context.collectStrategies = false;
    // The stored flops (and the restore file) go with the tree, so that the file reopens with
    // them; a tree without any keeps the buffer that merging compares other files with.
    if (!context.pathFlops.empty() || !context.restoreFilePath.isEmpty())
        TreeBuffer(context).GenPathFlops(tree);
    const double shift = StartPotShift(context);
    StrategiesBlockWriter block;
    for (NodeInfo& record : context.collectedStrategies) {
        if (record.hasOpponentEV == 1)
            StoreRelativeToStartPot(record.opponentEV, shift);
        block.addCollected(record);
    }
    block.appendTo(results);
}

// The packed blocks of the tree at root, or false when zlib fails.
bool PackSituation(SituationContext& context, GameNode* root, float effStack, SituationBlocks& blocks)
{
    QByteArray tree;
    QByteArray results;
    WriteTreeAndResults(context, root, tree, results);
    if (!CompressBlock(tree, blocks.packedTree) || !CompressBlock(results, blocks.packedStrategies))
        return false;
    GenDesription(context, root, effStack, blocks.description);
    return true;
}

QString CannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

float RangePercent(const float* weights)
{
    double sum = 0.0;
    for (int hand = 0; hand < kComboCount; ++hand)
        sum += double(weights[hand]);
    return float(sum / kComboCount * 100.0);
}

// A player's range on the root's street: his range stub's entry for the root's board.
float StubRangePercent(const SituationContext& context, GameNode* root, int player)
{
    if (root->street < kFlop || root->street > kRiver)
        return 0.0f;
    GameNode* stub = context.rangeNodes[root->street][player];
    if (!stub)
        return 0.0f;
    const auto entry = FindStrategy(stub, root->boardMask);
    return entry == stub->strategies.end() ? 0.0f : RangePercent(entry->second.strategy);
}

// What the description reader hands out, gathered before anything is handed out.
struct Description {
    float ranges[kDescribedPlayers] = {};
    int cards[kBoardCardCount] = {};
    int numCards = 0;
    float effStack = 0.0f;
    float startPot = 0.0f;
    float epsilon = 0.0f;
};

bool ReadDescription(FileCursor& file, Description& description)
{
    qint32 length = -1;
    QByteArray bytes;
    if (!file.readI32(length) || length < kShortDescriptionSize || !file.readBytes(length, bytes))
        return false;
    ByteReader in(bytes);
    for (float& range : description.ranges)
        in.getF32(range);
    for (int& card : description.cards)
        in.getI32(card);
    in.getI32(description.numCards);
    in.getF32(description.effStack);
    in.getF32(description.startPot);
    if (length >= kDescriptionSize)
        in.getF32(description.epsilon);
    return in.ok();
}

// The first card-count places hold cards, and different ones.
bool BoardIsValid(const Description& description)
{
    if (description.numCards < 0 || description.numCards > kBoardCardCount)
        return false;
    BoardMask seen = 0;
    for (int i = 0; i < description.numCards; ++i) {
        const int card = description.cards[i];
        if (card < 0 || card >= kCardCount || (seen & CardBit(card)))
            return false;
        seen |= CardBit(card);
    }
    return true;
}

bool DescribeFromTreeBuffer(const QByteArray& tree, Description& description)
{
    ByteReader in(tree);
    float stacks[kPlayerCount] = {};
    in.seek(kTreeBufferCardCountOffset);
    in.getI32(description.numCards);
    for (int& card : description.cards)
        in.getI32(card);
    in.seek(kTreeBufferStacksOffset);
    for (float& stack : stacks)
        in.getF32(stack);
    in.seek(kTreeBufferStartPotOffset);
    in.getF32(description.startPot);
    description.effStack = *std::min_element(std::begin(stacks), std::end(stacks));
    in.seek(kTreeBufferRangesOffset);
    float range[kComboCount];
    for (float& percent : description.ranges) {
        for (float& weight : range)
            in.getF32(weight);
        percent = RangePercent(range);
    }
    return in.ok();
}

// Epsilon of a results block: the Nash distances of its first fixed-form record, or
// not-a-number when it has none.
bool DescribeFromResults(const QByteArray& results, Description& description)
{
    ByteReader in(results);
    qint32 count = 0;
    if (!in.getI32(count))
        return false;
    if (count <= 0) {
        description.epsilon = kNotANumber;
        return true;
    }
    float distances[2] = {};
    in.skip(kFixedNashDistancesOffset);
    in.getF32(distances[0]);
    in.getF32(distances[1]);
    description.epsilon = distances[0] + distances[1];
    return in.ok();
}

// For a file without a description: the blocks from offset 4 on.
bool DescribeFromBlocks(FileCursor& file, Description& description, qsizetype inflateCap)
{
    QByteArray packed;
    QByteArray tree;
    if (!file.seek(4) || !file.readBlock(packed) || packed.isEmpty() || !InflateBlock(packed, tree, inflateCap)
        || !DescribeFromTreeBuffer(tree, description) || !file.readBlock(packed))
        return false;
    if (packed.isEmpty()) {
        description.epsilon = kNotANumber;
        return true;
    }
    QByteArray results;
    return InflateBlock(packed, results, inflateCap) && DescribeFromResults(results, description);
}

BoardMask FlopMask(const qint32 (&cards)[kFlopCardCount])
{
    BoardMask mask = 0;
    for (qint32 card : cards)
        if (card >= 0 && card < kCardCount)
            mask |= CardBit(card);
    return mask;
}

// The files that open as situations and that folder views list: the main window's own, and
// the preflop engine's solved flops, which share their layout.
bool IsSituationMagic(quint32 magic)
{
    return magic == SituationFileMagic || magic == SituationDescriptionMagic;
}

// The inflated tree buffer that follows the magic.
bool ReadTreeBlock(FileCursor& file, QByteArray& tree, qsizetype inflateCap)
{
    QByteArray packed;
    return file.readBlock(packed) && !packed.isEmpty() && InflateBlock(packed, tree, inflateCap);
}

} // namespace

bool SaveResultFile(SituationContext& context, GameNode* nGameNode, float effStack, const QString& FilePath,
                    QString& workerMessage)
{
    workerMessage.clear();
    SituationBlocks blocks;
    try {
        if (!PackSituation(context, nGameNode, effStack, blocks)) {
            workerMessage = QStringLiteral("Cannot compress the situation");
            return false;
        }
    } catch (const std::bad_alloc&) {
        workerMessage = QStringLiteral("Not enough memory to store the results");
        return false;
    }
    return WriteSituationBlocks(FilePath, SituationFileMagic, blocks, workerMessage);
}

bool WriteSituationBlocks(const QString& FilePath, quint32 magic, const SituationBlocks& blocks,
                          QString& workerMessage)
{
    workerMessage.clear();
    QSaveFile file(FilePath);
    if (!file.open(QIODevice::WriteOnly)) {
        workerMessage = CannotWrite(FilePath, file.errorString());
        return false;
    }
    QByteArray contents;
    ByteWriter out(contents);
    out.putU32(magic);
    for (const QByteArray* block : {&blocks.packedTree, &blocks.packedStrategies, &blocks.description}) {
        out.putI32(block->size());
        out.putBytes(*block);
    }
    if (file.write(contents) != contents.size() || !file.commit()) {
        workerMessage = CannotWrite(FilePath, file.errorString());
        return false;
    }
    return true;
}

int GenDesription(const SituationContext& context, GameNode* nGameNode, float effStack, QByteArray& buff)
{
    ByteWriter out(buff);
    for (int player = 0; player < kDescribedPlayers; ++player)
        out.putF32(StubRangePercent(context, nGameNode, player));
    for (int card : context.boardCards)
        out.putI32(card);
    out.putI32(nGameNode->street + kFlopCardCount);
    out.putF32(effStack);
    out.putF32(context.startPot);

    const auto entry = FindStrategy(nGameNode, nGameNode->boardMask);
    if (entry == nGameNode->strategies.end()) {
        out.putF32(kNotANumber);
        return kDescriptionSize;
    }
    if (entry->second.hasNashValue != 1)
        return kShortDescriptionSize;
    out.putF32(NashEpsilon(entry->second));
    return kDescriptionSize;
}

bool OpenResultFile(SituationContext& context, const QString& FilePath, const int* suitmaps, qsizetype inflateCap)
{
    FileCursor file(FilePath);
    quint32 magic = 0;
    QByteArray packed;
    QByteArray results;
    return file.readU32(magic) && magic == SituationFileMagic && file.skipBlock() && file.readBlock(packed)
           && !packed.isEmpty() && InflateBlock(packed, results, inflateCap)
           && ReadStrategiesFromBuffer(context, results.constData(), results.size(), suitmaps);
}

bool ReadSituationBlocks(const QString& FilePath, quint32& magic, QByteArray& tree, QByteArray& strategies,
                         qsizetype inflateCap)
{
    FileCursor file(FilePath);
    quint32 readMagic = 0;
    QByteArray readTree;
    QByteArray packed;
    QByteArray readStrategies;
    if (!file.readU32(readMagic) || !IsSituationMagic(readMagic) || !ReadTreeBlock(file, readTree, inflateCap)
        || !file.readBlock(packed) || (!packed.isEmpty() && !InflateBlock(packed, readStrategies, inflateCap)))
        return false;
    magic = readMagic;
    tree = std::move(readTree);
    strategies = std::move(readStrategies);
    return true;
}

int ReadTreeDescriptionFromFile(const QString& FilePath, float (&ranges)[2], int (&ncards)[kBoardCardCount],
                                int& nnumCards, float& nEffStack, float& nStartPot, float& epsilon,
                                qsizetype inflateCap)
{
    FileCursor file(FilePath);
    quint32 magic = 0;
    if (!file.readU32(magic) || !IsSituationMagic(magic) || !file.skipBlock() || !file.skipBlock())
        return -1;
    Description description;
    description.epsilon = epsilon;
    const bool read = file.atEnd() ? DescribeFromBlocks(file, description, inflateCap)
                                   : ReadDescription(file, description);
    // Folder views print the board from the description: a card count or a card out of range
    // would have them read past the five places or name no card.
    if (!read || !BoardIsValid(description))
        return -1;
    std::copy(std::begin(description.ranges), std::end(description.ranges), ranges);
    std::copy(std::begin(description.cards), std::end(description.cards), ncards);
    nnumCards = description.numCards;
    nEffStack = description.effStack;
    nStartPot = description.startPot;
    epsilon = description.epsilon;
    return 0;
}

bool CompareTrie(const QString& FilePath, const QByteArray& cbuff, BoardMask& cmask, quint32 magic,
                 qsizetype inflateCap)
{
    FileCursor file(FilePath);
    quint32 fileMagic = 0;
    QByteArray tree;
    if (!file.readU32(fileMagic) || fileMagic != magic || !ReadTreeBlock(file, tree, inflateCap))
        return false;
    const int length = tree.size();
    if (cbuff.size() != length && cbuff.size() - length != kComparedExtraBytes)
        return false;
    ByteReader in(tree);
    qint32 flop[kFlopCardCount] = {};
    in.seek(kTreeBufferBoardCardsOffset);
    for (qint32& card : flop)
        in.getI32(card);
    if (!in.ok())
        return false;
    cmask = FlopMask(flop);
    StandartizationBuffer(tree);
    return std::memcmp(cbuff.constData(), tree.constData(), size_t(length)) == 0;
}
