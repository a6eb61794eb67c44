/*
 * Tests the strategy aggregation window, which lists one row per turn or river card, or one per
 * canonical flop, with a column for each action and EV. UpdateTable(street, rows, headers) refills
 * the main table and resizes the window. For street 0 it also shows the suit-variant flop table
 * and the rank filter buttons. Selecting a row emits SendCard, or SendFlopCards for the flop's
 * first variant. CSV export goes through PushExportCsvCardsTable, with the save dialog answered by
 * ScriptedUserInterface and the file written inside a TemporaryWorkingFolder.
 */
#include "analysis/StrategyAggregationWindow.h"

#include "model/cards/HandTables.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/StrategiesBlockSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

// The canonical row of a flop written as "AhKd7c".
int FlopRow(const char* text)
{
    // Cuts the text into three two-character cards and returns the index FlopIndexMap gives their
    // board.
    const QString cards = QLatin1String(text);
    return FlopIndexMap.value(Board({qPrintable(cards.mid(0, 2)), qPrintable(cards.mid(2, 2)), qPrintable(cards.mid(4, 2))}));
}

class StrategyAggregationWindowTest : public ::testing::Test {
protected:
    // FlopIndexMap, FlopToText and the flop tests rely on these hand tables, so they are built
    // once before the suite.
    static void SetUpTestSuite() { InitHandTables(); }

    QStringList headers() const
    {
        QStringList texts;
        for (int column = 0; column < table()->columnCount(); ++column)
            texts << table()->horizontalHeaderItem(column)->text();
        return texts;
    }
    QTableWidget* table() const { return window.cardsTable(); }
    // The role-32 values of column 0, in display order.
    std::vector<qint64> keys() const
    {
        std::vector<qint64> values;
        for (int row = 0; row < table()->rowCount(); ++row)
            values.push_back(table()->item(row, 0)->data(Qt::UserRole).toLongLong());
        return values;
    }
    std::vector<QString> shownFlops() const
    {
        std::vector<QString> texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            if (!table()->isRowHidden(row))
                texts.push_back(table()->item(row, 0)->text());
        return texts;
    }
    // Gives each flop a distinct first value (1, 2, …) and fixed EVs of 2 and 3, shown on street
    // 0.
    void fillFlops(std::initializer_list<const char*> flops)
    {
        std::map<int, std::vector<float>> rows;
        float value = 1.0f;
        for (const char* flop : flops)
            rows[FlopRow(flop)] = {value++, 2.0f, 3.0f};
        window.UpdateTable(0, rows, {"Check", "Player1 EV", "Player2 EV"});
    }

    // gtest builds a new fixture for every test, so each test starts from a freshly constructed,
    // parentless window.
    StrategyAggregationWindow window{nullptr};
};

// Row keys run from 0 to count−1, and each row is filled with its own key. A descending table
// therefore shows count−1 on top.
std::map<int, std::vector<float>> CardRows(int count, int actionCount)
{
    std::map<int, std::vector<float>> rows;
    for (int card = 0; card < count; ++card)
        rows[card] = std::vector<float>(size_t(actionCount), float(card));
    return rows;
}

} // namespace

TEST_F(StrategyAggregationWindowTest, StartsHiddenOnTheTurnWithFiltersOff)
{
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Strategy aggregation");
    EXPECT_EQ(window.size(), QSize(100, 345));
    EXPECT_EQ(window.street, 1);
    // The filter buttons start hidden on the turn, yet they already have their rank texts and
    // positions: index (0, 0) is the ace and (2, 12) the deuce.
    EXPECT_EQ(table()->geometry(), QRect(10, 10, 80, 265));
    EXPECT_EQ(window.filterButton(0, 0)->text(), "A");
    EXPECT_EQ(window.filterButton(2, 12)->text(), "2");
    EXPECT_EQ(window.filterButton(1, 12)->geometry(), QRect(35, 310, 20, 20));
}

TEST_F(StrategyAggregationWindowTest, LaysOutCardAndFlopTablesByStreet)
{
    // The window width follows the column count. A river table with four value columns is 440
    // wide. A flop table needs 545, because it shifts the main table right and adds the variants
    // table beside it.
    window.UpdateTable(2, CardRows(52, 4), {"Check", "Bet 10", "Player1 EV", "Player2 EV"});
    EXPECT_EQ(window.size(), QSize(440, 345));
    EXPECT_EQ(headers(), QStringList({"River", "Check", "Bet 10", "Player1 EV", "Player2 EV"}));
    EXPECT_EQ(table()->rowCount(), 52);
    EXPECT_EQ(table()->geometry(), QRect(10, 10, 420, 325));
    EXPECT_TRUE(window.flopsTable()->isHidden());
    EXPECT_TRUE(window.filterButton(0, 0)->isHidden());

    window.UpdateTable(0, {{FlopRow("AhKd7c"), {1.0f, 2.0f, 3.0f}}}, {"Check", "Player1 EV", "Player2 EV"});
    EXPECT_EQ(window.size(), QSize(545, 345));
    EXPECT_EQ(headers(), QStringList({"Flop", "Check", "Player1 EV", "Player2 EV"}));
    EXPECT_EQ(table()->geometry(), QRect(90, 10, 335, 325));
    EXPECT_EQ(window.flopsTable()->geometry(), QRect(435, 10, 100, 325));
    EXPECT_FALSE(window.flopsTable()->isHidden());
    EXPECT_FALSE(window.filterButton(0, 0)->isHidden());
    EXPECT_EQ(table()->item(0, 0)->text(), FlopToText(FlopRow("AhKd7c")));
}

// Card rows and flop rows both sort by what column 0 holds, the others by value, and a refill
// leaves no cell without an item.
TEST_F(StrategyAggregationWindowTest, RowsSortByKeyDescendingAndByValueOnAnyOtherColumn)
{
    // Card keys sort descending (40, 7, 3). Values are shown with two decimals, and their float is
    // kept under UserRole. So sorting column 1 ascending orders by value: −1 (key 40), then 12.5
    // (key 3), then 99 (key 7).
    window.UpdateTable(1, {{3, {12.5f}}, {40, {-1.0f}}, {7, {99.0f}}}, {"Check"});
    EXPECT_EQ(keys(), (std::vector<qint64>{40, 7, 3}));
    EXPECT_EQ(table()->item(2, 1)->text(), "12.50");
    EXPECT_EQ(table()->item(2, 1)->data(Qt::UserRole).toFloat(), 12.5f);
    table()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(keys(), (std::vector<qint64>{40, 3, 7}));

    // Rows short of values get empty cells.
    table()->sortByColumn(0, Qt::DescendingOrder);
    window.UpdateTable(0, {{FlopRow("2s2d9h"), {1.0f}}, {FlopRow("AhKd7c"), {1.0f, 2.0f, 3.0f}}, {FlopRow("QsJsTs"), {}}},
                       {"Check", "Player1 EV", "Player2 EV"});
    // A flop row's key is its flop index minus kCanonicalFlopCount. Descending keys therefore mean
    // descending flop index.
    std::vector<qint64> expected;
    for (const char* flop : {"2s2d9h", "AhKd7c", "QsJsTs"})
        expected.push_back(FlopRow(flop) - kCanonicalFlopCount);
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(keys(), expected);
    for (int row = 0; row < table()->rowCount(); ++row)
        for (int column = 0; column < table()->columnCount(); ++column)
            EXPECT_NE(table()->item(row, column), nullptr) << row << " " << column;
}

TEST_F(StrategyAggregationWindowTest, ChoosingACardRowSendsItsCardButRefillingSendsNothing)
{
    // Five card rows are shown descending, so row 1 holds card 3. The signal carries (street,
    // card) = (2, 3).
    QSignalSpy cards(&window, &StrategyAggregationWindow::SendCard);
    window.UpdateTable(2, CardRows(5, 1), {"Check"});
    table()->selectRow(1);   // descending: card 3
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.at(0), (QVariantList{2, 3}));

    // Refills change the selection without a user choice, and they must not emit another card.
    window.UpdateTable(2, CardRows(2, 1), {"Check"});
    window.UpdateTable(1, CardRows(4, 1), {"Check"});
    EXPECT_EQ(cards.size(), 1);
}

// A right click on another row asks for the export menu only: no card goes to the board.
TEST_F(StrategyAggregationWindowTest, ARightClickSendsNoCard)
{
    window.UpdateTable(2, CardRows(5, 1), {"Check"});
    window.show();
    table()->selectRow(1);
    QSignalSpy cards(&window, &StrategyAggregationWindow::SendCard);
    // The spy is created after the left-click selection, so only the right click on row 3 is
    // counted. It must neither emit nor move the current row.
    QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, table()->visualItemRect(table()->item(3, 1)).center());
    EXPECT_EQ(cards.size(), 0);
    EXPECT_EQ(table()->currentRow(), 1);
}

TEST_F(StrategyAggregationWindowTest, ChoosingAFlopListsItsSuitVariantsAndSendsTheFirst)
{
    // A rainbow flop with three ranks has 4·3·2 = 24 suit variants. A monotone flop or trips have
    // 4, and a paired flop has 4·3 = 12.
    const struct {
        const char* flop;
        int variants;
    } cases[] = {{"AhKd7c", 24}, {"QsJsTs", 4}, {"2s2d9h", 12}, {"AsAdAc", 4}};
    for (const auto& c : cases) {
        QSignalSpy flops(&window, &StrategyAggregationWindow::SendFlopCards);
        fillFlops({c.flop});
        // Clearing first makes selecting row 0 a real change, even when the refill left row 0
        // selected.
        table()->clearSelection();
        table()->selectRow(0);
        QTableWidget* variants = window.flopsTable();
        ASSERT_EQ(variants->rowCount(), c.variants) << c.flop;
        std::set<qint64> masks;
        for (int row = 0; row < variants->rowCount(); ++row) {
            const qint64 mask = variants->item(row, 0)->data(Qt::UserRole).toLongLong();
            // Every variant mask must map back to the chosen canonical flop, and the set check
            // below shows no mask repeats.
            EXPECT_EQ(FlopIndexMap.value(mask), FlopRow(c.flop)) << c.flop;
            masks.insert(mask);
        }
        EXPECT_EQ(int(masks.size()), c.variants);
        ASSERT_FALSE(flops.isEmpty()) << c.flop;
        EXPECT_EQ(flops.last().at(0).toLongLong(), *masks.rbegin()) << c.flop;   // highest mask first
        EXPECT_EQ(variants->horizontalHeaderItem(0)->text(), "Cards");
    }
}

TEST_F(StrategyAggregationWindowTest, RankFiltersKeepFlopsWithTheChosenRanks)
{
    // Filter buttons are indexed (slot, rank), with slot 0–2 and rank 0 as the ace down to 12 as
    // the deuce.
    fillFlops({"AhKd7c", "AsAdKc", "AsAdAc", "2s2d9h"});
    const QString aceKing = FlopToText(FlopRow("AhKd7c"));
    const QString aces = FlopToText(FlopRow("AsAdKc"));
    const QString trips = FlopToText(FlopRow("AsAdAc"));

    window.filterButton(0, 0)->click();   // an ace
    // One ace keeps the three flops that contain one, which drops 2s2d9h.
    EXPECT_EQ(shownFlops().size(), 3u);
    window.filterButton(1, 0)->click();   // a second ace
    window.filterButton(2, 0)->click();   // a third
    EXPECT_EQ(shownFlops(), std::vector<QString>{trips});
    window.filterButton(2, 1)->click();   // a king instead of the third ace
    std::vector<QString> shown = shownFlops();
    EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()), (std::set<QString>{aces}));
    // Clicking an active button clears its slot. Clearing slot 1 as well leaves only the
    // single-ace filter, so the three ace flops return.
    window.filterButton(2, 1)->click();   // the same button again clears its column
    window.filterButton(1, 0)->click();
    shown = shownFlops();
    EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()), (std::set<QString>{aceKing, aces, trips}));
    // After these clicks the ace in slot 0 is active and the ace in slot 1 is not, and their style
    // sheets must differ.
    EXPECT_NE(window.filterButton(0, 0)->styleSheet(), window.filterButton(1, 0)->styleSheet());
}

TEST_F(StrategyAggregationWindowTest, ClosingForgetsTheStoredFlopResults)
{
    // Stores one cached result keyed by a board and a null pointer, so there is something for
    // close to clear.
    window.storedFlopResults[{Board({"Ah", "Kd", "7c"}), nullptr}] = {};
    window.show();
    window.close();
    EXPECT_TRUE(window.storedFlopResults.empty());
}

namespace {

// A table on show with a filtered-out row and an action whose name a spreadsheet would run.
class StrategyAggregationCsvTest : public StrategyAggregationWindowTest {
protected:
    // The ace filter hides 2s2d9h, so the export must hold only the two rows on show. "-Raise"
    // begins with a minus sign, which a spreadsheet would read as a formula.
    QByteArray exportTable()
    {
        std::map<int, std::vector<float>> rows{
            {FlopRow("AhKd7c"), {12.5f, -0.25f, 7.25f}},
            {FlopRow("AsAdKc"), {100.0f, 3.0f, -4.0f}},
            {FlopRow("2s2d9h"), {0.0f, 1.0f, 1.0f}},
        };
        window.UpdateTable(0, rows, {"-Raise", "Player1 EV", "Player2 EV"});
        window.filterButton(0, 0)->click();   // flops with an ace
        return exportShown();
    }

    QByteArray exportShown()
    {
        const QString path = QDir(folder.path()).filePath("table.csv");
        // Queues the path as the save dialog's answer before exporting, then reads the written
        // file back.
        ui.fileAnswers.push_back(path);
        window.PushExportCsvCardsTable();
        EXPECT_EQ(ui.fileRequests.back().caption, "Save Table");
        EXPECT_EQ(ui.fileRequests.back().filter, "*.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
};

} // namespace

TEST_F(StrategyAggregationCsvTest, WritesTheRowsOnShowWithDecimalCommasAndNamesAsText)
{
    // Fields are joined with semicolons and use decimal commas, and the action name that starts
    // with a minus is written with a leading apostrophe.
    const QByteArray expected = "Flop;'-Raise;Player1 EV;Player2 EV\n"
                                + FlopToText(FlopRow("AhKd7c")).toUtf8() + ";12,50;-0,25;7,25\n"
                                + FlopToText(FlopRow("AsAdKc")).toUtf8() + ";100,00;3,00;-4,00\n";
    // Descending flop index: the ace-king flop comes before the two-ace flop.
    ASSERT_GT(FlopRow("AhKd7c"), FlopRow("AsAdKc"));
    EXPECT_EQ(exportTable(), expected);
}

TEST_F(StrategyAggregationCsvTest, PythonsCsvReaderSeesTheColumns)
{
    // Skips without python3. Otherwise it parses the export with the csv module, using ';' as the
    // delimiter, and prints per-row field counts and the first two columns.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    exportTable();
    QProcess reader;
    reader.start(python, {"-c", "import csv,sys\n"
                                "rows = list(csv.reader(open(sys.argv[1], newline=''), delimiter=';'))\n"
                                "print('|'.join(str(len(r)) for r in rows))\n"
                                "print('|'.join(r[0] for r in rows))\n"
                                "print('|'.join(r[1] for r in rows))\n",
                          QDir(folder.path()).filePath("table.csv")});
    // Waits up to 10 seconds for the script to finish before reading its output.
    ASSERT_TRUE(reader.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "4|4|4");
    EXPECT_EQ(lines[1], "Flop|" + FlopToText(FlopRow("AhKd7c")) + "|" + FlopToText(FlopRow("AsAdKc")));
    EXPECT_EQ(lines[2], "'-Raise|12,50|100,00");
}

// River rows are told apart by their card, which the table paints rather than writes.
TEST_F(StrategyAggregationCsvTest, CardRowsAreNamedByTheirCard)
{
    // River rows are keyed by card number, and the export must write the card's name in place of
    // the key.
    const int ace = ParseCard("Ah");
    const int deuce = ParseCard("2c");
    window.UpdateTable(2, {{ace, {60.0f, 1.5f, 8.5f}}, {deuce, {40.0f, -2.0f, 12.0f}}},
                       {"Check", "Player1 EV", "Player2 EV"});
    EXPECT_EQ(exportShown(), "River;Check;Player1 EV;Player2 EV\n"
                             "Ah;60,00;1,50;8,50\n"
                             "2c;40,00;-2,00;12,00\n");
}

TEST_F(StrategyAggregationCsvTest, ACancelledSaveWritesNothing)
{
    window.UpdateTable(1, CardRows(2, 1), {"Check"});
    // No answer is queued, so the save dialog comes back empty and the folder must stay empty.
    window.PushExportCsvCardsTable();   // no answer: the dialog was cancelled
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}
