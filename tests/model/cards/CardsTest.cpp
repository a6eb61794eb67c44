/*
 * Checks the card codes, where a code is rank*4 + suit with suits h, d, s, c as 0 to 3 (48 is Ah,
 * 33 Td, 3 2c). The tests cover round-tripping through text, strict parsing, HTML output, suit
 * permutation of masks and listing the cards of a mask.
 */
#include "model/cards/Cards.h"

#include <gtest/gtest.h>

TEST(CardsTest, CardTextRoundTripsForEveryCard)
{
    for (int card = 0; card < kCardCount; ++card)
        EXPECT_EQ(ParseCard(CardToString(card)), card) << card;
    EXPECT_EQ(CardToString(48), "Ah");
    EXPECT_EQ(CardToString(33), "Td");
    EXPECT_EQ(CardToString(3), "2c");
}

TEST(CardsTest, OutOfRangeCodesPrintEmpty)
{
    for (int code : {-1, 52, 1000})
        EXPECT_TRUE(CardToString(code).isEmpty()) << code;
}

TEST(CardsTest, ParseCardIsExact)
{
    // Only the first two characters are read, case-sensitively, and any trailing text is ignored.
    // A leading space, an unknown rank or an unknown suit gives -1.
    const std::pair<const char*, int> cases[] = {
        {"Ah", 48}, {"Ahx", 48}, {"Ah ", 48}, {"2c", 3}, {"Tc", 35},
        {"ah", -1}, {"AH", -1}, {"A", -1}, {"", -1}, {" Ah", -1}, {"1h", -1}, {"Ax", -1},
    };
    for (const auto& [text, card] : cases)
        EXPECT_EQ(ParseCard(QString::fromUtf8(text)), card) << text;
}

TEST(CardsTest, CardToHtmlPutsTheSuitGlyphBeforeTheRank)
{
    EXPECT_EQ(CardToHtml(51), QString::fromUtf8(
        "<font size=4 color=\"green\" face=\"Courier\">\u2663A</font>"));
    EXPECT_EQ(CardToHtml(0), QString::fromUtf8(
        "<font size=4 color=\"red\" face=\"Courier\">\u26652</font>"));
    EXPECT_EQ(CardToHtml(52), "--");
    EXPECT_EQ(CardToHtml(-1), "--");
}

TEST(CardsTest, PermuteSuitsMovesEveryCard)
{
    const int identity[4] = {0, 1, 2, 3};
    // This swaps suits 0 and 2: Ah (48) becomes As (50), 2s (2) becomes 2h (0), and Kd stays 45.
    const int heartsSpades[4] = {2, 1, 0, 3};
    const BoardMask board = CardBit(48) | CardBit(45) | CardBit(2);  // Ah Kd 2s
    EXPECT_EQ(PermuteSuits(board, identity), board);
    EXPECT_EQ(PermuteSuits(board, heartsSpades), CardBit(50) | CardBit(45) | CardBit(0));
    EXPECT_EQ(PermuteSuits(0, heartsSpades), 0);
}

TEST(CardsTest, MaskToCardsListsAscending)
{
    EXPECT_TRUE(MaskToCards(0).empty());
    EXPECT_EQ(MaskToCards(CardBit(51) | CardBit(0) | CardBit(17)), (std::vector<int>{0, 17, 51}));
}
