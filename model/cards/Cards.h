#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// A card is rank * 4 + suit (ranks 2..A as 0..12, suits h d s c as 0..3); -1 is no card.
// A set of cards is a 64-bit mask with bit `card` set; bits 52..63 are never set.
using BoardMask = qint64;

constexpr int kCardCount = 52;
constexpr int kRankCount = 13;
constexpr int kSuitCount = 4;
constexpr int kComboCount = 1326;
constexpr int kNoCard = -1;
constexpr int kFlopCardCount = 3;

constexpr bool IsCard(int card) { return card >= 0 && card < kCardCount; }
constexpr int CardRank(int card) { return card / kSuitCount; }
constexpr int CardSuit(int card) { return card % kSuitCount; }
constexpr int MakeCard(int rank, int suit) { return rank * kSuitCount + suit; }
constexpr BoardMask CardBit(int card) { return BoardMask(1) << card; }

// Rank letters "23456789TJQKA" by rank, suit letters "hdsc" by suit.
char RankLetter(int rank);
char SuitLetter(int suit);
// Rank or suit of a letter, -1 when the letter is none (exact, no case folding).
int RankOfLetter(QChar letter);
int SuitOfLetter(QChar letter);

QString CardToString(int card);
int ParseCard(const QString& text);
QString CardToHtml(int card);
// The suit's symbol: U+2665, U+2666, U+2660, U+2663 for h, d, s, c.
QChar SuitGlyph(int suit);

// The mask with every card rank*4+s moved to rank*4+suitmap[s].
BoardMask PermuteSuits(BoardMask mask, const int suitmap[4]);
// The cards of a mask from the lowest up.
std::vector<int> MaskToCards(BoardMask mask);
// The mask of a list of cards; every card must be one of 0..51.
BoardMask CardsToMask(const std::vector<int>& cards);
