/*
 * Feeds the same bytes to an MD5 and a SHA-256 hash, so one pass gives both digests an update
 * entry lists. Call reset between files, because both hashes keep accumulating.
 */
#include "updater/ContentHasher.h"

#include "updater/UpdateList.h"

#include <QFile>

namespace {

constexpr qint64 kReadChunkBytes = 1 << 20;

} // namespace

void ContentHasher::reset()
{
    md5_.reset();
    sha256_.reset();
}

void ContentHasher::addData(const QByteArray& chunk)
{
    md5_.addData(chunk);
    sha256_.addData(chunk);
}

bool ContentHasher::addFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kReadChunkBytes);
        // An empty read before the end means a read error, and the whole file fails.
        if (chunk.isEmpty())
            return false;
        addData(chunk);
    }
    return true;
}

QString ContentHasher::md5Hex() const { return QString::fromLatin1(md5_.result().toHex()); }

QString ContentHasher::sha256Hex() const { return QString::fromLatin1(sha256_.result().toHex()); }

bool ContentHasher::matches(const UpdateFileEntry& entry) const
{
    return md5Hex() == entry.hash && sha256Hex() == entry.sha256;
}
