/*
 * Reads and writes range files, builds their menu captions, and keeps a path typed for saving
 * inside the ranges folder. Reading checks the magic and every weight before returning anything,
 * while writing stores the weights exactly as given.
 */
#include "model/formats/RangeFile.h"

#include "model/cards/HandTables.h"
#include "model/formats/ByteStream.h"
#include "model/formats/WholeFile.h"
#include "model/tree/StrategyEditing.h"

#include <QDir>
#include <QFileInfo>

std::optional<RangeWeights> ReadRangeFile(const QString& path)
{
    const auto contents = ReadExactFile(path, kRangeFileSize);
    if (!contents)
        return std::nullopt;

    ByteReader in(*contents);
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

    return ReplaceFile(path, contents);
}

QString PathInRangesFolder(const QString& path)
{
    // An empty path and a failed folder creation both give an empty text. The folder is made
    // relative to the working folder.
    if (path.isEmpty() || !QDir().mkpath(QLatin1String(kRangesFolder)))
        return QString();
    const QString folder = QDir(QLatin1String(kRangesFolder)).canonicalPath();
    // cleanPath collapses "..", so "Ranges/../x" becomes x in the working folder, and its parent
    // then fails the check below.
    const QFileInfo file(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    // The folder the file goes into, with links resolved, must be the ranges folder or lie
    // below it; a missing folder leads nowhere.
    const QString parent = file.absoluteDir().canonicalPath();
    // An empty canonical parent means that folder does not exist. A link or a folder at the name
    // is refused as well.
    if (parent.isEmpty() || file.fileName().isEmpty() || file.isSymLink() || file.isDir())
        return QString();
    // The '/' stops a sibling such as "Ranges2" from passing as a sub-folder of "Ranges".
    if (parent != folder && !parent.startsWith(folder + QLatin1Char('/')))
        return QString();
    return file.absoluteFilePath();
}

QString RangeFileCaption(const QString& path, BoardMask board)
{
    const auto weights = ReadRangeFile(path);
    if (!weights)
        return QString();
    double sum = 0;
    int count = 0;
    for (int hand = 0; hand < kComboCount; ++hand) {
        // Hands that share a card with the board are left out of the mean. On a flop, 1176 of the
        // 1326 hands remain.
        if (ComboMasks[hand] & board)
            continue;
        sum += (*weights)[size_t(hand)];
        ++count;
    }
    // If every weight is 0.5, this gives "50.00"; a board that leaves no hand gives "0.00".
    const QString share = QString::number(count > 0 ? sum / count * 100 : 0.0, 'f', 2);
    // baseName cuts the name at its first dot, so "wide.rng" shows as "wide".
    return QFileInfo(path).baseName() + QStringLiteral(" (") + share + QStringLiteral("%)");
}
