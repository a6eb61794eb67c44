/*
 * Recognizes, writes and reads saved trees, which are a u32 magic followed by one zlib stream
 * running to the end of the file. Also reads restore files, which are an i32 length followed by
 * that many bytes of zlib stream. Each reader checks that the path is a regular file and checks
 * its size before reading the contents. A reader returns nothing for a stream that fails to
 * inflate within the cap, or that inflates to nothing.
 */
#include "model/formats/FlopTreeFile.h"

#include "model/formats/ByteStream.h"
#include "model/formats/WholeFile.h"
#include "model/formats/Zlib.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kMagicSize = 4;

bool StartsWithMagic(const QByteArray& bytes)
{
    ByteReader in(bytes);
    quint32 magic = 0;
    // The magic is compared as a little-endian u32, the order in which WriteFlopTreeFile writes
    // it.
    return in.getU32(magic) && magic == kFlopTreeFileMagic;
}

} // namespace

bool IsFlopTreeFile(const QString& path)
{
    // Checked before opening: a pipe or device in the folder must not block the read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() < kMagicSize)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && StartsWithMagic(file.read(kMagicSize));
}

bool WriteFlopTreeFile(const QString& path, const QByteArray& tree)
{
    QByteArray compressed;
    if (!CompressBlock(tree, compressed))
        return false;
    QByteArray contents;
    ByteWriter out(contents);
    out.putU32(kFlopTreeFileMagic);
    contents += compressed;
    // The compressed stream follows the magic directly, with no length before it.
    return ReplaceFile(path, contents);
}

std::optional<QByteArray> ReadFlopTreeFile(const QString& path, qsizetype inflateCap)
{
    // The stream inflates to more than it holds, so a file above the cap is no saved tree.
    if (!IsFlopTreeFile(path) || QFileInfo(path).size() > inflateCap)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // readAll takes the whole file, whose size the cap check above has already bounded.
    const QByteArray bytes = file.readAll();
    QByteArray tree;
    // The stream starts right after the four magic bytes, so a file holding the magic alone has no
    // stream and is refused.
    if (bytes.size() <= kMagicSize
        || !InflateBlock(bytes.constData() + kMagicSize, bytes.size() - kMagicSize, tree, inflateCap)
        || tree.isEmpty())
        return std::nullopt;
    return tree;
}

std::optional<QByteArray> ReadRestoreFile(const QString& path, qsizetype inflateCap)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(sizeof(qint32));
    ByteReader in(head);
    qint32 length = 0;
    // The length must be positive and must fit what follows the four-byte head; a 100-byte file
    // allows at most 96. Bytes after the block are never read.
    if (!in.getI32(length) || length <= 0 || length > info.size() - head.size())
        return std::nullopt;
    const QByteArray compressed = file.read(length);
    QByteArray block;
    // A short read, a damaged stream, a cap overrun or an empty result each give nothing.
    if (compressed.size() != length || !InflateBlock(compressed, block, inflateCap) || block.isEmpty())
        return std::nullopt;
    return block;
}
