#include "model/ranges/RangeText.h"

#include "model/cards/HandTables.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

using Range = std::array<float, kComboCount>;
// (s1, s2): the suit of the first and of the second card of a hand.
using SuitPairs = std::vector<std::pair<int, int>>;

constexpr int kAce = kRankCount - 1;

SuitPairs MakeSuitPairs(bool suited, bool offsuit)
{
    SuitPairs pairs;
    for (int s1 = 0; s1 < kSuitCount; ++s1)
        for (int s2 = 0; s2 < kSuitCount; ++s2)
            if (s1 == s2 ? suited : offsuit)
                pairs.emplace_back(s1, s2);
    return pairs;
}

const SuitPairs kSuited = MakeSuitPairs(true, false);
const SuitPairs kOffsuit = MakeSuitPairs(false, true);
const SuitPairs kAnySuits = MakeSuitPairs(true, true);

// ---- RangeToText ----

QString ComboText(int combo)
{
    return CardToString(ComboCards[combo][1]) + CardToString(ComboCards[combo][0]);
}

QString WeightGroupText(double percent, const QStringList& combos)
{
    const QString list = combos.join(QStringLiteral(", "));
    if (percent >= 100.0)
        return list;
    const QString tag = QString::number(percent, 'f', 2);
    return QLatin1Char('[') + tag + QLatin1Char(']') + list + QStringLiteral("[/") + tag + QLatin1Char(']');
}

// ---- ParseRangeText ----

bool IsSuitLetterAt(const QString& item, int index)
{
    return index < item.size() && SuitOfLetter(item[index]) >= 0;
}

bool EndsWithMark(const QString& item, QChar mark)
{
    return item.endsWith(mark) || item.endsWith(QString(mark) + QLatin1Char('+'));
}

// Decided on the item as written, before its suit letters and marks are removed.
SuitPairs SuitPairsOfItem(const QString& item)
{
    if (IsSuitLetterAt(item, 1) && IsSuitLetterAt(item, 3))
        return {{SuitOfLetter(item[1]), SuitOfLetter(item[3])}};
    if (EndsWithMark(item, QLatin1Char('s')))
        return kSuited;
    if (EndsWithMark(item, QLatin1Char('o')))
        return kOffsuit;
    if (item.size() >= 2 && item[0] == item[1])
        return kOffsuit;
    return kAnySuits;
}

QString WithoutSuitsAndMarks(const QString& item)
{
    QString ranks;
    for (QChar c : item)
        if (SuitOfLetter(c) < 0 && c != QLatin1Char('o'))
            ranks += c;
    return ranks;
}

class ItemWriter {
public:
    ItemWriter(Range& range, SuitPairs suits, float weight)
        : range(range), suits(std::move(suits)), weight(weight) {}

    // False when the rank text fits no shape or holds a letter that must be a rank.
    bool Write(const QString& ranks)
    {
        switch (ranks.size()) {
        case 2: return WriteHand(ranks);
        case 3:
            if (ranks[2] != QLatin1Char('+'))
                return false;
            WriteLadder(ranks);
            return true;
        case 5: return ranks[2] == QLatin1Char('-') && WriteSpan(ranks);
        default: return false;
        }
    }

private:
    void SetHand(int firstRank, int secondRank)
    {
        for (const auto& [s1, s2] : suits) {
            const int first = MakeCard(firstRank, s1);
            const int second = MakeCard(secondRank, s2);
            if (first != second)
                range[ComboIndexOfCards[first][second]] = weight;
        }
    }

    void SetPairs(int lowRank, int highRank)
    {
        for (int rank = lowRank; rank <= highRank; ++rank)
            SetHand(rank, rank);
    }

    // The kicker takes the first suit of each pair, the top card the second.
    void SetKickers(int top, int lowKicker, int highKicker)
    {
        for (int kicker = lowKicker; kicker <= std::min(highKicker, top - 1); ++kicker)
            SetHand(kicker, top);
    }

    bool WriteHand(const QString& ranks)
    {
        const int first = RankOfLetter(ranks[0]);
        const int second = RankOfLetter(ranks[1]);
        if (first < 0 || second < 0)
            return false;
        SetHand(first, second);
        return true;
    }

    // XX+ climbs to the aces (all pairs when X is no rank); XY+ runs the kicker down from
    // just below X to Y, or to the deuce when Y is never met.
    void WriteLadder(const QString& ranks)
    {
        const int top = RankOfLetter(ranks[0]);
        if (ranks[0] == ranks[1]) {
            SetPairs(std::max(top, 0), kAce);
            return;
        }
        if (top < 0)
            return;
        const int last = RankOfLetter(ranks[1]);
        SetKickers(top, last >= 0 && last < top ? last : 0, top - 1);
    }

    // XX-YY spans pairs; XY-?Z spans kickers of X between Y and Z (the fourth letter is
    // not read). Either end may come first.
    bool WriteSpan(const QString& ranks)
    {
        const bool pairSpan = ranks[0] == ranks[1];
        if (pairSpan != (ranks[3] == ranks[4]))
            return false;
        const int from = RankOfLetter(ranks[pairSpan ? 0 : 1]);
        const int to = RankOfLetter(ranks[4]);
        if (from < 0 || to < 0)
            return false;
        const auto [low, high] = std::minmax(from, to);
        if (pairSpan) {
            SetPairs(low, high);
            return true;
        }
        const int top = RankOfLetter(ranks[0]);
        if (top >= 0)
            SetKickers(top, low, high);
        return true;
    }

    Range& range;
    const SuitPairs suits;
    const float weight;
};

// The opening tag's percentage as a weight 0..1; no tag or "[]" is the whole combo.
float PieceWeight(const QString& piece)
{
    const int open = piece.indexOf(QLatin1Char('['));
    if (open < 0)
        return 1.0f;
    QString text = piece.mid(open + 1);
    const int close = text.indexOf(QLatin1Char(']'));
    if (close >= 0)
        text.truncate(close);
    if (text.isEmpty())
        return 1.0f;
    const double percent = text.toDouble(); // 0 when not a number; an overflow reads as inf
    if (std::isnan(percent))                // "nan" is no weight either
        return 0.0f;
    return float(std::clamp(percent / 100.0, 0.0, 1.0));
}

// Items written before a piece's opening tag belong to no group: they are queued as a
// full-weight piece, so they are set after all groups and win over them.
QString LeadingItems(const QString& piece)
{
    const int open = piece.indexOf(QLatin1Char('['));
    return open < 0 ? piece : piece.left(open);
}

bool WritePieceItems(const QString& piece, Range& range)
{
    const float weight = PieceWeight(piece);
    const QString items = piece.mid(piece.lastIndexOf(QLatin1Char(']')) + 1);
    for (const QString& item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ItemWriter writer(range, SuitPairsOfItem(item), weight);
        if (!writer.Write(WithoutSuitsAndMarks(item)))
            return false;
    }
    return true;
}

} // namespace

QString RangeToText(const float weights[kComboCount])
{
    // Keyed by the weight as printed, so that combos that print alike share one group.
    std::map<double, QStringList> groups;
    for (int combo = 0; combo < kComboCount; ++combo) {
        const float percent = weights[combo] * 100.0f;
        groups[QString::number(percent, 'f', 2).toDouble()].append(ComboText(combo));
    }
    QStringList written;
    for (const auto& [percent, combos] : groups)
        if (percent != 0.0)
            written.append(WeightGroupText(percent, combos));
    return written.join(QStringLiteral(", "));
}

bool ParseRangeText(QString text, float weights[kComboCount])
{
    static const QRegularExpression closingTag(QStringLiteral("\\[/[\\d|.]*\\]"));

    text.remove(QLatin1Char(' '));
    QStringList pieces = text.split(closingTag, Qt::KeepEmptyParts);
    // Clipboard text is untrusted: parse into scratch so that a refusal leaves the caller's
    // range as it was.
    Range scratch{};
    for (int i = 0; i < pieces.size(); ++i) {
        const QString piece = pieces.at(i);
        const QString leading = LeadingItems(piece);
        if (!leading.isEmpty())
            pieces.append(QStringLiteral("[100]") + leading);
        if (!WritePieceItems(piece, scratch))
            return false;
    }
    std::copy(scratch.begin(), scratch.end(), weights);
    return true;
}
