/*
 * Saves and reads preflop situation files. A file holds a magic number, the ante, the blinds and
 * the out-of-position player, then two zlib-packed blocks, each behind its i32 length: the preflop
 * tree buffer and the strategies collected while that buffer was written. Reading returns the
 * contents separately from the context, so a damaged file changes nothing until
 * AdoptPreflopSituation moves them into the live context.
 */
#include "model/preflop/PreflopSituationFile.h"

#include "model/formats/ByteStream.h"
#include "model/formats/WholeFile.h"
#include "model/formats/Zlib.h"
#include "model/preflop/PreflopStrategiesBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString CannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString Damaged(const QString& path)
{
    return QStringLiteral("The situation file %1 is damaged").arg(QDir::toNativeSeparators(path));
}

// The tree buffer and the results block of the tree below preflopRoot.
void WriteBlocks(PreflopSituationContext& context, GameNode* preflopRoot, QByteArray& tree, QByteArray& results)
{
    SituationContext& records = context.records;
    // Strategy collection is on only while the tree buffer is written, so the results block holds
    // what that write gathered. The list is cleared before and after, so nothing lingers in the
    // context.
    records.collectedStrategies.clear();
    records.collectStrategies = true;
    GenPreflopTreeBuffer(context, preflopRoot, tree);
    records.collectStrategies = false;
    AppendPreflopStrategies(records.collectedStrategies, results);
    records.collectedStrategies.clear();
}

bool PackBlock(const QByteArray& block, QByteArray& packed, const QString& path, QString& message)
{
    // A block larger than kInflateCap could be written but not inflated again when read, so it is
    // refused here.
    if (block.size() > kInflateCap) {
        message = CannotWrite(path, QStringLiteral("the tree is too large to be opened again"));
        return false;
    }
    if (!CompressBlock(block, packed)) {
        message = CannotWrite(path, QStringLiteral("not enough memory to compress it"));
        return false;
    }
    return true;
}

// A block behind its i32 length. A length of 0 is an empty block where `mayBeEmpty`: a
// situation saved without results.
bool ReadBlock(ByteReader& in, QByteArray& block, bool mayBeEmpty)
{
    qint32 length = -1;
    const char* packed = nullptr;
    if (!in.getI32(length) || length < 0 || (length == 0 && !mayBeEmpty))
        return false;
    block.clear();
    // A zero length leaves block empty and reads nothing more.
    return length == 0 || (in.getView(packed, length) && InflateBlock(packed, length, block, kInflateCap));
}

} // namespace

bool SavePreflopSituationFile(PreflopSituationContext& context, GameNode* preflopRoot, const QString& FilePath,
                              QString& message)
{
    message.clear();
    QByteArray tree;
    QByteArray results;
    WriteBlocks(context, preflopRoot, tree, results);
    QByteArray packedTree;
    QByteArray packedResults;
    // Both blocks are packed before the file is touched, so a failure leaves the old file as it
    // was.
    if (!PackBlock(tree, packedTree, FilePath, message) || !PackBlock(results, packedResults, FilePath, message))
        return false;

    QByteArray file;
    ByteWriter out(file);
    out.putU32(PreflopSituationFileMagic);
    out.putF32(context.ante);
    out.putF32(context.smallBlind);
    out.putF32(context.bigBlind);
    out.putI32(context.oopPlayer);
    out.putI32(packedTree.size());
    out.putBytes(packedTree);
    out.putI32(packedResults.size());
    out.putBytes(packedResults);
    if (!ReplaceFile(FilePath, file)) {
        message = CannotWrite(FilePath, QStringLiteral("the file could not be written"));
        return false;
    }
    return true;
}

std::unique_ptr<PreflopSituationContents> ReadPreflopSituationFile(const QString& FilePath,
                                                                   const QStringList& flopFolders, QString& message)
{
    const QFileInfo info(FilePath);
    QFile file(FilePath);
    // The size check keeps a huge file from being read whole into memory.
    if (!info.isFile() || info.size() > kInflateCap || !file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(FilePath));
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    ByteReader in(bytes);
    quint32 magic = 0;
    if (!in.getU32(magic) || magic != PreflopSituationFileMagic) {
        message = QStringLiteral("This file is not situation");
        return nullptr;
    }
    auto read = std::make_unique<PreflopSituationContents>();
    // These reads are not checked one by one; in.ok() below is tested after all of them.
    in.getF32(read->ante);
    in.getF32(read->smallBlind);
    in.getF32(read->bigBlind);
    in.getI32(read->oopPlayer);
    QByteArray tree;
    QByteArray results;
    // The damaged message is set up front so every early return below reports it; it is cleared
    // only on success.
    message = Damaged(FilePath);
    // atEnd rejects any bytes left after the results block.
    if (!in.ok() || read->oopPlayer < 0 || read->oopPlayer >= kPlayerCount || !ReadBlock(in, tree, false)
        || !ReadBlock(in, results, true) || !in.atEnd())
        return nullptr;
    read->tree = ReadPreflopTreeBuffer(tree.constData(), tree.size(), flopFolders);
    // An empty results block is a situation saved without results, so it skips the strategies.
    if (!read->tree || read->tree->rootStreet != kPreflop
        || (!results.isEmpty() && !ReadPreflopStrategies(read->tree->nodeById, results.constData(), results.size())))
        return nullptr;
    message.clear();
    return read;
}

PreflopTree AdoptPreflopSituation(PreflopSituationContext& context, PreflopSituationContents&& contents)
{
    // Expects contents from a successful ReadPreflopSituationFile, whose tree is non-null.
    context.ante = contents.ante;
    context.smallBlind = contents.smallBlind;
    context.bigBlind = contents.bigBlind;
    context.oopPlayer = contents.oopPlayer;
    return AdoptPreflopBuffer(context, std::move(*contents.tree));
}
