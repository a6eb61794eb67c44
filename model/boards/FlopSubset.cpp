#include "model/boards/FlopSubset.h"

#include "model/cards/HandTables.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// A list of every flop with a weight and a comment stays far below this.
constexpr qint64 kMaxSubsetFileBytes = 64 * 1024 * 1024;
constexpr int kFlopTextLength = 6;

// The canonical mask of the flop written as three two-character cards, if it is one.
std::optional<BoardMask> FlopClassOfText(const QString& text)
{
    if (text.size() != kFlopTextLength)
        return std::nullopt;
    std::vector<int> cards;
    for (int at = 0; at < kFlopTextLength; at += 2) {
        const int card = ParseCard(text.mid(at, 2));
        if (card == kNoCard)
            return std::nullopt;
        cards.push_back(card);
    }
    // A repeated card leaves fewer than three bits, which no flop has.
    const auto row = FlopIndexMap.constFind(CardsToMask(cards));
    if (row == FlopIndexMap.constEnd())
        return std::nullopt;
    return CanonicalFlopMask(row.value());
}

// The weight after the first ":", or nothing when the line is to be skipped for it.
std::optional<float> WeightOfLine(const QStringList& pieces)
{
    if (pieces.size() < 2)
        return 1.0f;
    bool converted = false;
    const float weight = QLocale::c().toFloat(pieces[1], &converted);
    if (!converted)
        return 0.0f;
    if (!std::isfinite(weight))
        return std::nullopt;
    return std::max(0.0f, weight);
}

} // namespace

FlopWeightList ParseFlops(const QString& text, int* skippedLines)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' ')).remove(QLatin1Char('\r'));

    FlopWeightList flops;
    std::set<BoardMask> listed;
    int skipped = 0;
    for (const QString& line : cleaned.split(QLatin1Char('\n'))) {
        const QStringList pieces = line.split(QLatin1Char(':'));
        const std::optional<float> weight = WeightOfLine(pieces);
        const std::optional<BoardMask> flop = FlopClassOfText(pieces[0]);
        if (!weight || !flop) {
            skipped += line.isEmpty() ? 0 : 1;
            continue;
        }
        if (listed.insert(*flop).second)
            flops.push_back({*flop, *weight});
    }
    if (skippedLines)
        *skippedLines = skipped;
    return flops;
}

FlopWeightList ReadFlops(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSubsetFileBytes)
        return {};
    QByteArray bytes = file.read(kMaxSubsetFileBytes);
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return ParseFlops(QString::fromUtf8(bytes));
}
