/*
 * Builds a ustar archive of a flops folder in memory, and counts the files such an archive holds.
 * Both walk the folder recursively with the same filter, regular files without symbolic links, so
 * CountFlopFiles counts the entries WriteFlopArchive writes. Each entry is a 512-byte header from
 * Header, then the file's bytes, then zero padding to a 512-byte boundary. Two zero blocks close
 * the archive.
 */
#include "servers/FlopArchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

constexpr int kBlockSize = 512;
constexpr int kNameSize = 100;
constexpr int kPrefixOffset = 345;
constexpr int kPrefixSize = 155;

// A path too long for the name field is split at a "/" into the prefix field and the name,
// as the engine's folders of long preflop lines need; false when no split fits.
bool SplitPath(const QByteArray& path, QByteArray& name, QByteArray& prefix)
{
    // Paths of up to 99 bytes go into the name field alone.
    if (path.size() < kNameSize) {
        name = path;
        prefix.clear();
        return true;
    }
    // Tries each slash from the left while the prefix fits 155 bytes, and the first that leaves a
    // name under 100 bytes wins. For example, a 180-byte path with a slash at 90 gives a 90-byte
    // prefix and an 89-byte name.
    for (int slash = path.indexOf('/'); slash >= 0 && slash <= kPrefixSize; slash = path.indexOf('/', slash + 1)) {
        if (path.size() - slash - 1 < kNameSize) {
            name = path.mid(slash + 1);
            prefix = path.left(slash);
            return !name.isEmpty();
        }
    }
    return false;
}

void PutOctal(char* field, int width, qint64 value)
{
    // Zero-padded octal in width-1 digits plus a NUL: 0644 in an 8-byte field gives "0000644" and
    // a NUL.
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    std::memcpy(field, digits.constData(), size_t(width - 1));
    field[width - 1] = '\0';
}

QByteArray Header(const QByteArray& name, const QByteArray& prefix, qint64 size, qint64 modified)
{
    std::array<char, kBlockSize> header{};
    char* h = header.data();
    std::memcpy(h, name.constData(), size_t(name.size()));
    std::memcpy(h + kPrefixOffset, prefix.constData(), size_t(prefix.size()));
    PutOctal(h + 100, 8, 0644);
    PutOctal(h + 108, 8, 0);
    PutOctal(h + 116, 8, 0);
    PutOctal(h + 124, 12, size);
    PutOctal(h + 136, 12, modified);
    // Type flag '0' marks a regular file; the magic "ustar" with its NUL and the version "00"
    // follow.
    h[156] = '0';
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    // The checksum counts its own field as blanks.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    // The sum takes 6 digits and a NUL, and a space closes the 8-byte field.
    PutOctal(h + 148, 7, sum);
    h[155] = ' ';
    return QByteArray(header.data(), kBlockSize);
}

constexpr QDir::Filters kFlopFiles = QDir::Files | QDir::NoSymLinks;

} // namespace

int CountFlopFiles(const QString& folder)
{
    int count = 0;
    for (QDirIterator it(folder, kFlopFiles, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

bool WriteFlopArchive(const QString& folder, qint64 maxBytes, QByteArray& archive)
{
    // Names inside the archive start at the folder, whether it was named from here or from the root.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QByteArray out;
    int files = 0;
    for (QDirIterator it(root.path(), kFlopFiles, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QByteArray name;
        QByteArray prefix;
        QFile file(path);
        const qint64 size = QFileInfo(path).size();
        // Rounds up to whole blocks: a 1000-byte file takes 1024.
        const qint64 padded = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
        // The limit is checked before reading and counts this header, the padded data and the two
        // closing blocks.
        if (!SplitPath(root.relativeFilePath(path).toUtf8(), name, prefix)
            || out.size() + kBlockSize + padded + 2 * kBlockSize > maxBytes
            || !file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        if (bytes.size() != size)
            return false;
        out += Header(name, prefix, size, QFileInfo(path).lastModified().toSecsSinceEpoch());
        out += bytes;
        out.append(int(padded - size), '\0');
        ++files;
    }
    // A folder with no files counts as a failure, so the caller never gets an empty archive.
    if (files == 0)
        return false;
    out.append(2 * kBlockSize, '\0');
    archive = out;
    return true;
}
