#include "model/RangeFile.h"

#include "model/ByteStream.h"
#include "model/StrategyEditing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<RangeWeights> ReadRangeFile(const QString& path)
{
    // Checked before opening: a pipe or device in the folder must not block or flood the read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != kRangeFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray contents = file.read(kRangeFileSize + 1);
    if (contents.size() != kRangeFileSize)
        return std::nullopt;

    ByteReader in(contents);
    quint32 magic = 0;
    if (!in.getU32(magic) || magic != kRangeFileMagic)
        return std::nullopt;
    RangeWeights weights;
    for (float& weight : weights) {
        if (!in.getF32(weight))
            return std::nullopt;
        weight = SanitizedWeight(weight);
    }
    return weights;
}

bool WriteRangeFile(const QString& path, const float weights[kComboCount])
{
    QByteArray contents;
    ByteWriter out(contents);
    out.putU32(kRangeFileMagic);
    for (int hand = 0; hand < kComboCount; ++hand)
        out.putF32(weights[hand]);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString PathInRangesFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(QLatin1String(kRangesFolder)))
        return QString();
    const QString folder = QDir(QLatin1String(kRangesFolder)).canonicalPath();
    const QFileInfo file(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    // The folder the file goes into, with links resolved, must be the ranges folder or lie
    // below it; a missing folder leads nowhere.
    const QString parent = file.absoluteDir().canonicalPath();
    if (parent.isEmpty() || file.fileName().isEmpty() || file.isSymLink() || file.isDir())
        return QString();
    if (parent != folder && !parent.startsWith(folder + QLatin1Char('/')))
        return QString();
    return file.absoluteFilePath();
}
