/*
 * Converts cards between their index, two-letter text and coloured HTML, and between card lists
 * and 64-bit masks, through fixed rank and suit tables indexed by the numbers from Cards.h.
 */
#include "model/cards/Cards.h"

namespace {

constexpr char kRankLetters[] = "23456789TJQKA";
constexpr char kSuitLetters[] = "hdsc";
constexpr const char* kSuitColours[] = {"red", "blue", "black", "green"};
constexpr char16_t kSuitGlyphs[] = {u'\u2665', u'\u2666', u'\u2660', u'\u2663'};

} // namespace

// No range check: rank must be 0..12 and suit 0..3.
char RankLetter(int rank) { return kRankLetters[rank]; }
char SuitLetter(int suit) { return kSuitLetters[suit]; }
QChar SuitGlyph(int suit) { return QChar(kSuitGlyphs[suit]); }

int RankOfLetter(QChar letter)
{
    for (int rank = 0; rank < kRankCount; ++rank)
        if (letter == QLatin1Char(kRankLetters[rank]))
            return rank;
    return -1;
}

int SuitOfLetter(QChar letter)
{
    for (int suit = 0; suit < kSuitCount; ++suit)
        if (letter == QLatin1Char(kSuitLetters[suit]))
            return suit;
    return -1;
}

QString CardToString(int card)
{
    // Anything outside 0..51, kNoCard included, gives empty text.
    if (!IsCard(card))
        return QString();
    return QString(QLatin1Char(RankLetter(CardRank(card)))) + QLatin1Char(SuitLetter(CardSuit(card)));
}

// Reads only the first two characters, so "AhX" parses as Ah; e.g. "Td" gives rank 8, suit 1, card
// 33.
int ParseCard(const QString& text)
{
    if (text.size() < 2)
        return kNoCard;
    const int rank = RankOfLetter(text[0]);
    const int suit = SuitOfLetter(text[1]);
    if (rank < 0 || suit < 0)
        return kNoCard;
    return MakeCard(rank, suit);
}

QString CardToHtml(int card)
{
    // Non-cards, kNoCard included, render as "--".
    if (!IsCard(card))
        return QStringLiteral("--");
    const int suit = CardSuit(card);
    // Suit glyph, then rank letter, in the suit's colour: Ah becomes a red heart followed by A.
    return QStringLiteral("<font size=4 color=\"") + QLatin1String(kSuitColours[suit])
        + QStringLiteral("\" face=\"Courier\">") + SuitGlyph(suit)
        + QLatin1Char(RankLetter(CardRank(card))) + QStringLiteral("</font>");
}

BoardMask PermuteSuits(BoardMask mask, const int suitmap[4])
{
    BoardMask result = 0;
    // Each card keeps its rank and takes suitmap's suit; e.g. suitmap {1,0,2,3} swaps hearts and
    // diamonds.
    for (int card : MaskToCards(mask))
        result |= CardBit(MakeCard(CardRank(card), suitmap[CardSuit(card)]));
    return result;
}

std::vector<int> MaskToCards(BoardMask mask)
{
    std::vector<int> cards;
    // Only bits 0..51 are tested, so higher bits never turn into cards.
    for (int card = 0; card < kCardCount; ++card)
        if (mask & CardBit(card))
            cards.push_back(card);
    return cards;
}

BoardMask CardsToMask(const std::vector<int>& cards)
{
    BoardMask mask = 0;
    // A repeated card sets the same bit, so it counts once in the mask.
    for (int card : cards)
        mask |= CardBit(card);
    return mask;
}
