/*
 * Tests reading flop subsets, where each line names a flop, optionally followed by a colon and a
 * weight. The result holds one entry per flop class, in the order the classes first appear, each
 * with its weight. ParseFlops reads text and can report how many lines it rejected, and ReadFlops
 * reads a file. ClassOf gives the class key that the entries are compared against.
 */
#include "model/boards/FlopSubset.h"
#include "model/cards/HandTables.h"

#include "support/environment/TemporaryWorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A flop class by one of its flops, written "AhKd7c".
BoardMask ClassOf(const char* flop)
{
    // The three two-character cards become a mask, FlopIndexMap turns it into a table row, and
    // that row's canonical mask is the key, so suit renamings and card orders of one flop share
    // it.
    const QString text = QString::fromLatin1(flop);
    const BoardMask mask = CardBit(ParseCard(text.mid(0, 2))) | CardBit(ParseCard(text.mid(2, 2)))
        | CardBit(ParseCard(text.mid(4, 2)));
    return CanonicalFlopMask(FlopIndexMap.value(mask));
}

struct Expected {
    const char* flop;
    float weight;
};

void ExpectList(const FlopWeightList& list, std::initializer_list<Expected> expected,
                const std::string& what)
{
    // Entries are compared position by position, so the order of first appearance is part of what
    // is checked.
    ASSERT_EQ(list.size(), expected.size()) << what;
    size_t i = 0;
    for (const Expected& flop : expected) {
        EXPECT_EQ(list[i].mask, ClassOf(flop.flop)) << what << ", entry " << i;
        EXPECT_EQ(list[i].weight, flop.weight) << what << ", entry " << i;
        ++i;
    }
}

bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FlopSubsetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }
};

TEST_F(FlopSubsetTest, TextsGiveTheirFlopClassesAndWeights)
{
    struct Case {
        const char* name;
        const char* text;
        std::initializer_list<Expected> flops;
    };
    // Spaces and CR are ignored and a missing weight counts as 1. An empty, non-numeric, negative,
    // comma-decimal or float-overflowing weight becomes 0, and text after a second colon is
    // ignored. Wrong case, wrong length, a repeated card, an unknown suit, a tab or a nan weight
    // rejects the line. An infinite weight also rejects its line, which is why the later
    // "AhKd7c:3" sets the class.
    const Case cases[] = {
        {"flop only", "AhKd7c", {{"AhKd7c", 1.0f}}},
        {"spaces and CR LF", "Ah Kd 7c : 2.5\r\n", {{"AhKd7c", 2.5f}}},
        {"any card order and suit renaming", "KdAh7c\nAsKh7d", {{"AhKd7c", 1.0f}}},
        {"first line of a class stands", "AhKd7c:2\nQsQd2c\nAsKh7d:5",
         {{"AhKd7c", 2.0f}, {"QsQd2c", 1.0f}}},
        {"suit patterns stay apart", "AhKh7c\nAhKd7h\nAhKd7d\nAhKd7c\nAhKh7h",
         {{"AhKh7c", 1.0f}, {"AhKd7h", 1.0f}, {"AhKd7d", 1.0f}, {"AhKd7c", 1.0f},
          {"AhKh7h", 1.0f}}},
        {"paired and trips", "2h2d3h:0.5\n3s2c2d\nTcTsTh:1e1",
         {{"2h2d3h", 0.5f}, {"2c2d3s", 1.0f}, {"ThTsTc", 10.0f}}},
        {"empty weight", "AhKd7c:", {{"AhKd7c", 0.0f}}},
        {"weight no number", "AhKd7c:abc", {{"AhKd7c", 0.0f}}},
        {"negative weight", "AhKd7c:-3", {{"AhKd7c", 0.0f}}},
        {"comment after the weight", "AhKd7c:2:9 hands", {{"AhKd7c", 2.0f}}},
        {"decimal comma is no number", "AhKd7c:2,5", {{"AhKd7c", 0.0f}}},
        {"weight too large for a float", "AhKd7c:1e39", {{"AhKd7c", 0.0f}}},
        {"lower-case ranks", "ahkd7c", {}},
        {"upper-case suits", "AHKD7C", {}},
        {"short", "AhKd7", {}},
        {"long", "AhKd7c8s", {}},
        {"card twice", "AhAh7c", {}},
        {"unknown suit", "AhKd7x", {}},
        {"tab beside the flop", "AhKd7c\t:2", {}},
        {"infinite weight", "AhKd7c:inf\nAhKd7c:3", {{"AhKd7c", 3.0f}}},
        {"not-a-number weight", "AhKd7c:nan", {}},
        {"blank lines only", "\n\r\n  \n", {}},
        {"bad lines between good ones", "xx\nAhKd7c\n:\nAhKd\n2s3s4s:0.25\n",
         {{"AhKd7c", 1.0f}, {"2s3s4s", 0.25f}}},
    };
    for (const Case& test : cases)
        ExpectList(ParseFlops(QString::fromLatin1(test.text)), test.flops, test.name);
}

TEST_F(FlopSubsetTest, LinesThatNameNoFlopAreCountedBlankOnesAreNot)
{
    // Only non-blank lines that yield no flop count: in the last case xx, ":", AhKd, the nan line
    // and ahkdqs make 5. A repeated class is not counted.
    const struct {
        const char* text;
        int skipped;
    } cases[] = {
        {"AhKd7c\r\nQsQd2c\r\n", 0},
        {"\n \r\n\n", 0},
        {"AhKd7c\nAsKh7d", 0},   // a class twice is no fault
        {"xx\nAhKd7c\n:\nAhKd\n2s3s4s:0.25\nAhKd7c:nan\nahkdqs", 5},
    };
    for (const auto& test : cases) {
        int skipped = -1;
        ParseFlops(QString::fromLatin1(test.text), &skipped);
        EXPECT_EQ(skipped, test.skipped) << test.text;
    }
}

TEST_F(FlopSubsetTest, FileIsReadAsUtf8UpToTheFirstNulByte)
{
    TemporaryWorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    // sizeof - 1 drops only the literal's final terminator and keeps the embedded NUL, so QhQd2c
    // after it must be ignored. The line starting with é names no flop and is skipped.
    const char bytes[] = "AhKd7c:2\n\xc3\xa9 comment\n2h2d2s\0QhQd2c\n";
    ASSERT_TRUE(WriteFile("subset.txt", QByteArray(bytes, sizeof bytes - 1)));
    ExpectList(ReadFlops("subset.txt"), {{"AhKd7c", 2.0f}, {"2h2d2s", 1.0f}}, "subset.txt");

    EXPECT_TRUE(ReadFlops("missing.txt").empty());
    ASSERT_TRUE(WriteFile("empty.txt", QByteArray()));
    EXPECT_TRUE(ReadFlops("empty.txt").empty());
    // These invalid UTF-8 bytes, followed by a NUL, give no entries.
    ASSERT_TRUE(WriteFile("binary.txt", QByteArray("\xff\xfe\x80\x00\x01", 5)));
    EXPECT_TRUE(ReadFlops("binary.txt").empty());
}

TEST_F(FlopSubsetTest, EveryFlopListedGivesEveryClassOnce)
{
    QString text;
    // Every flop mask in FlopIndexMap is written with its row as the weight. All flops of a class
    // share one row, so whichever line comes first sets the weight to that row, and each class
    // must appear once.
    for (auto it = FlopIndexMap.constBegin(); it != FlopIndexMap.constEnd(); ++it) {
        for (int card : MaskToCards(it.key()))
            text += CardToString(card);
        text += QStringLiteral(":%1\n").arg(it.value());
    }
    const FlopWeightList list = ParseFlops(text);
    ASSERT_EQ(list.size(), size_t(kCanonicalFlopCount));
    for (const FlopWeight& flop : list) {
        const int row = FlopIndexMap.value(flop.mask);
        EXPECT_EQ(flop.mask, CanonicalFlopMask(row));
        EXPECT_EQ(flop.weight, float(row));
        ASSERT_GE(flop.weight, 0.0f);
    }
}
