/*
 * Reads and replaces small files in one piece. Reading checks the file's type and size before
 * opening it, and writing goes through a QSaveFile that commits only after every byte is written.
 */
#include "model/formats/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QByteArray> ReadExactFile(const QString& path, qint64 size)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != size)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than expected exposes a file that grew after the size check.
    QByteArray contents = file.read(size + 1);
    if (contents.size() != size)
        return std::nullopt;
    return contents;
}

bool ReplaceFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
