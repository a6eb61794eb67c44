#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

struct UpdateFileEntry;

// The two digests an update list gives for each file, fed chunk by chunk so that a file of
// any size is hashed as it is read or downloaded.
class ContentHasher {
public:
    void reset();
    void addData(const QByteArray& chunk);
    // Hashes the whole file; false when it cannot be opened or read to its end.
    bool addFile(const QString& path);

    // Lowercase hexadecimal, as the list writes them.
    QString md5Hex() const;
    QString sha256Hex() const;
    // True when both digests are the entry's.
    bool matches(const UpdateFileEntry& entry) const;

private:
    QCryptographicHash md5_{QCryptographicHash::Md5};
    QCryptographicHash sha256_{QCryptographicHash::Sha256};
};
