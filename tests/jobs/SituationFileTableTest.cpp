/*
 * Tests the table that lists situation description files, one row per file, together with the free
 * helpers MoveReplacing, IsPlainName and the cards drawing of SituationDelegate. Rows are added by
 * appendSituation from files written into a temporary directory with SituationDescriptionFile.
 * Each figure cell keeps its exact value under Qt::UserRole beside its formatted text. The sorting
 * test checks that this stored value, not the text, orders the rows and that a row's cells move
 * together. The delegate tests paint one cell into an image and inspect its pixels.
 */
#include "jobs/SituationFileTable.h"

#include "model/cards/Cards.h"
#include "widgets/tables/SituationDelegate.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/situations/SituationDescriptionFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QString Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QStringLiteral("<none>");
}

// Succeeds only when the file opens for writing and every byte of contents is written; WriteOnly
// truncates a file that already exists.
bool Put(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

class SituationFileTableTest : public ::testing::Test {
protected:
    // Full path of name inside the temporary directory, which is removed together with the
    // fixture.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    SituationFileTable table{QStringLiteral("Folder"), 75, nullptr};
};

TEST_F(SituationFileTableTest, RowShowsTheDescription)
{
    EXPECT_EQ(table.columnCount(), 8);
    // The last caption is the folder title given to the table's constructor.
    const char* headers[] = {"Name", "Cards", "Eff. Stack", "Start Pot", "Range1", "Range2", "Nash Dist.", "Folder"};
    const int widths[] = {100, 106, 75, 75, 75, 75, 60, 75};
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(table.horizontalHeaderItem(column)->text(), headers[column]);
        EXPECT_EQ(table.columnWidth(column), widths[column]);
    }

    SituationDescriptionFile described;
    described.cards = {MakeCard(12, 0), MakeCard(11, 1), MakeCard(5, 2), MakeCard(0, 3)};
    described.effStack = 123.456789f;
    described.startPot = 0.000012f;
    described.ranges[0] = 12.345f;
    described.ranges[1] = 100.0f;
    described.epsilon = 0.5f;
    ASSERT_TRUE(described.write(path("x.y.bin")));
    ASSERT_TRUE(table.appendSituation(path("x.y.bin"), QStringLiteral("Input")));

    ASSERT_EQ(table.rowCount(), 1);
    // The name is the file name up to its first dot, so "x.y.bin" shows "x". 123.456789 shows as
    // "123.457" and 0.000012 as "1.2e-05", ranges get two decimals, and the distance shows half
    // the stored epsilon to three decimals (0.5 gives "0.250"). The cards cell has no text.
    const char* texts[] = {"x", "", "123.457", "1.2e-05", "12.35", "100.00", "0.250", "Input"};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(table.item(0, column)->text(), texts[column]) << "column " << column;
    // Column 0 keeps the full path, and the cards cell keeps two-letter codes, each followed by a
    // space.
    EXPECT_EQ(table.item(0, 0)->data(Qt::UserRole).toString(), path("x.y.bin"));
    EXPECT_EQ(table.item(0, 1)->data(Qt::UserRole).toString(), "Ah Kd 7s 2c ");
    EXPECT_EQ(table.item(0, 2)->data(Qt::UserRole).toFloat(), 123.456789f);
    EXPECT_EQ(table.item(0, 6)->data(Qt::UserRole).toFloat(), 0.5f) << "the stored epsilon, not halved";
    EXPECT_FALSE(table.item(0, 7)->data(Qt::UserRole).isValid());
    EXPECT_EQ(table.item(0, 2)->textAlignment(), Qt::AlignCenter);

    // A distance that is not a number shows nothing; the cell keeps the stored value.
    described.epsilon = std::nanf("");
    ASSERT_TRUE(described.write(path("nan.bin")));
    ASSERT_TRUE(table.appendSituation(path("nan.bin"), QStringLiteral("Output")));
    EXPECT_EQ(table.item(1, 6)->text(), "");
    EXPECT_TRUE(std::isnan(table.item(1, 6)->data(Qt::UserRole).toFloat()));

    // What the reader refuses is not listed.
    ASSERT_TRUE(WriteNotASituation(path("other.bin")));
    // A file the reader rejects and a path that does not exist both return false and add no row,
    // so only the two rows above remain.
    EXPECT_FALSE(table.appendSituation(path("other.bin"), QStringLiteral("Input")));
    EXPECT_FALSE(table.appendSituation(path("missing.bin"), QStringLiteral("Input")));
    EXPECT_EQ(table.rowCount(), 2);
}

// Whatever column sorts the table, each row keeps its own file's cells, and figures sort by
// value, not by their text.
TEST_F(SituationFileTableTest, SortingKeepsEveryRowTogether)
{
    struct File {
        const char* name;
        std::vector<int> cards;
        float effStack;
        float startPot;
        float range;
        float epsilon;
        const char* folder;
    };
    const File files[] = {
        {"b", {MakeCard(12, 0), MakeCard(0, 0), MakeCard(1, 0)}, 9.0f, 200.0f, 30.0f, 0.2f, "Input"},
        {"a", {MakeCard(3, 1), MakeCard(0, 1), MakeCard(1, 1)}, 10.0f, 5.0f, 4.0f, 0.1f, "Output"},
        {"C", {MakeCard(7, 2), MakeCard(0, 2), MakeCard(1, 2)}, 100.0f, 20.0f, 100.0f, 0.3f, "Error"},
    };
    // Sorting is off while rows are appended, because QTableWidget can move a row while its cells
    // are still being set; it is turned on again before the checks.
    table.setSortingEnabled(false);
    for (const File& file : files) {
        SituationDescriptionFile described;
        described.cards = file.cards;
        described.effStack = file.effStack;
        described.startPot = file.startPot;
        described.ranges[0] = described.ranges[1] = file.range;
        described.epsilon = file.epsilon;
        const QString at = path(QLatin1String(file.name) + QStringLiteral(".bin"));
        ASSERT_TRUE(described.write(at));
        ASSERT_TRUE(table.appendSituation(at, QLatin1String(file.folder)));
    }
    table.setSortingEnabled(true);

    // Row order as a string of the names in column 0, e.g. "baC".
    auto names = [this] {
        QString order;
        for (int row = 0; row < table.rowCount(); ++row)
            order += table.item(row, 0)->text();
        return order;
    };
    struct Case {
        int column;
        const char* ascending;
    };
    // Effective stacks 9, 10, 100 give "baC", where text order would put 9 last; start pots 5, 20,
    // 200 give "aCb"; ranges 4, 30, 100 and epsilons 0.1, 0.2, 0.3 give "abC"; folders Error,
    // Input, Output give "Cba".
    const Case cases[] = {
        {0, "Cab"},   // by character code: upper case first
        {1, "aCb"},   // by the cards text: "5d", "9s", "Ah"
        {2, "baC"},   {3, "aCb"}, {4, "abC"}, {5, "abC"}, {6, "abC"},
        {7, "Cba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        table.sortItems(c.column, Qt::AscendingOrder);
        EXPECT_EQ(names(), c.ascending);
        table.sortItems(c.column, Qt::DescendingOrder);
        // Each row's stored figures and cards must match the file named in its column 0, which
        // fails if a sort moved some cells without the rest of their row.
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString name = table.item(row, 0)->text();
            const File& file = *std::find_if(std::begin(files), std::end(files),
                                             [&](const File& f) { return name == QLatin1String(f.name); });
            EXPECT_EQ(table.item(row, 2)->data(Qt::UserRole).toFloat(), file.effStack) << name.toStdString();
            EXPECT_EQ(table.item(row, 3)->data(Qt::UserRole).toFloat(), file.startPot) << name.toStdString();
            EXPECT_EQ(table.item(row, 6)->data(Qt::UserRole).toFloat(), file.epsilon) << name.toStdString();
            EXPECT_EQ(table.item(row, 1)->data(Qt::UserRole).toString(),
                      CardToString(file.cards[0]) + " " + CardToString(file.cards[1]) + " "
                          + CardToString(file.cards[2]) + " ");
        }
    }
}

TEST_F(SituationFileTableTest, MoveReplacesWhatIsAtTheDestination)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("to"));
    struct Case {
        const char* label;
        bool destinationExists;
        bool ontoItself;
    };
    const Case cases[] = {
        {"free destination", false, false},
        {"destination taken", true, false},
        {"onto itself", false, true},
    };
    // Each case writes a fresh source: a taken destination ends up with the source's contents, a
    // move onto itself succeeds and leaves the file in place, and otherwise the source is gone
    // afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString from = path("job.bin");
        const QString to = c.ontoItself ? from : path("to/job.bin");
        ASSERT_TRUE(Put(from, "moved"));
        if (c.destinationExists) {
            ASSERT_TRUE(Put(to, "older"));
        }
        EXPECT_TRUE(MoveReplacing(from, to));
        EXPECT_EQ(Contents(to), "moved");
        EXPECT_EQ(QFile::exists(from), c.ontoItself);
        // The destination is removed so the next case starts with a free one.
        QFile::remove(to);
    }
    // A source that does not exist makes the move fail.
    EXPECT_FALSE(MoveReplacing(path("missing.bin"), path("to/missing.bin")));
}

TEST(SituationFileNames, PlainNamesOnly)
{
    // Inner dots and spaces are allowed; "..", a leading "/" and either kind of slash are refused.
    for (const char* name : {"job", "x.y", "AhKd7c", "a b"})
        EXPECT_TRUE(IsPlainName(QLatin1String(name))) << name;
    for (const char* name : {"a/b", "../job", "..", "a\\b", "/etc"})
        EXPECT_FALSE(IsPlainName(QLatin1String(name))) << name;
}

TEST(SituationDelegateCards, OnlyTwoLetterCardsAreDrawn)
{
    // Splitting on spaces, Ah, Kd and 2s are drawn, each followed by a space, while "xx", "7cc",
    // "Q" and the empty token of the double space are dropped.
    const QString html = SituationDelegate::CardsHtml(QStringLiteral("Ah  Kd xx 7cc Q 2s "));
    EXPECT_EQ(html, CardToHtml(MakeCard(12, 0)) + " " + CardToHtml(MakeCard(11, 1)) + " " + CardToHtml(MakeCard(0, 2))
                        + " ");
}

namespace {

// A cell of the situations window's Cards column (86 x 20 pixels) painted on white.
QImage PaintedCardsCell(const QString& cards)
{
    // The cards go under UserRole of a one-cell model, as in the table's cards column, and the
    // option rectangle covers the whole 86 by 20 image.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), cards, Qt::UserRole);
    QImage image(86, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    SituationDelegate().paint(&painter, option, model.index(0, 0));
    return image;
}

} // namespace

// Every board shows whole in the narrow, low cell: the last card (the only red one) is drawn,
// and no glyph reaches the cell's edge, where it would be cut.
TEST(SituationDelegateCards, EveryBoardShowsWholeInItsCell)
{
    for (const char* cards : {"2c 3c Ah", "2c 3c 4c Ah", "2c 3c 4c 5c Ah"}) {
        SCOPED_TRACE(cards);
        const QImage image = PaintedCardsCell(QLatin1String(cards));
        int redPixels = 0;
        int inkOnEdge = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // A pixel counts as red when red is above 150 and green and blue are below 100;
                // any non-white pixel in the outermost rows or columns counts as ink on the edge.
                redPixels += colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
                const bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
                inkOnEdge += edge && colour != Qt::white;
            }
        }
        EXPECT_GT(redPixels, 4);
        EXPECT_EQ(inkOnEdge, 0);
    }
}
