/*
 * Checks the EV aggregation window against small record maps keyed by flop mask. Each test builds
 * records with Record and opens a window over the fixture's ranges. It then drives the flops
 * table's selection, the buttons and mouse events, and reads back the listed suit variants,
 * per-hand averages and weights, labels, sorting, grid clicks and CSV exports. File and dialog
 * prompts are answered by the scripted interface from answers each test queues before the click
 * that asks, and files go to a temporary working folder.
 */
#include "analysis/EvAggregationWindow.h"
#include "boards/BoardWeightWindow.h"

#include "model/cards/HandTables.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Each two characters name one card; the card bits are ORed together, so the cards' order does not
// matter.
BoardMask Flop(const char* text)
{
    const QString cards = QLatin1String(text);
    BoardMask mask = 0;
    for (int at = 0; at < cards.size(); at += 2)
        mask |= CardBit(ParseCard(cards.mid(at, 2)));
    return mask;
}

// The combo index of the card in the first two characters and the card in the rest.
int Hand(const char* text) { return ComboIndexOfCards[ParseCard(QLatin1String(text).left(2))][ParseCard(QLatin1String(text).mid(2))]; }

struct HandValue {
    const char* hand;
    float ev;
    float weight;
};

// A record whose player 0 holds the given hands; players 1 and 2 hold AsAd with EV 1 and 2.
EvAggregationRecord Record(std::vector<float> playerEV, const std::vector<HandValue>& hands)
{
    EvAggregationRecord record;
    // `playerEV` must have no more entries than record.playerEV holds.
    std::copy(playerEV.begin(), playerEV.end(), record.playerEV);
    for (const HandValue& value : hands) {
        record.EV[0][Hand(value.hand)] = value.ev;
        record.handWeights[0][Hand(value.hand)] = value.weight;
    }
    for (int player = 1; player < kPlayerCount; ++player) {
        record.EV[player][Hand("AsAd")] = float(player);
        record.handWeights[player][Hand("AsAd")] = 1.0f;
    }
    return record;
}

class EvAggregationWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHandTables(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Player 0 holds the six AA combos at 1 and the six KK combos at 0.5, player 1 only AsAd,
        // and player 2 nothing. Later tests rely on this for the hands shown and for an empty
        // grid.
        std::fill_n(&ranges[0][0], kPlayerCount * kComboCount, 0.0f);
        for (const char* aces : {"AsAd", "AhAc", "AhAd", "AhAs", "AdAc", "AsAc"})
            ranges[0][Hand(aces)] = 1.0f;
        for (const char* kings : {"KsKd", "KhKc", "KhKd", "KhKs", "KdKc", "KsKc"})
            ranges[0][Hand(kings)] = 0.5f;
        ranges[1][Hand("AsAd")] = 1.0f;
    }

    EvAggregationWindow& open(const FlopEvMap& records)
    {
        // reset destroys the window of any earlier call, so a reference from an earlier open must
        // not be used after this.
        window.reset(new EvAggregationWindow(ranges, records, nullptr));
        return *window;
    }

    // Selects whole rows as a user's clicks do, one selection change each.
    static void SelectRows(QTableWidget* table, const std::vector<int>& rows)
    {
        // Select without Clear adds to whatever is already selected.
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static int RowOf(QTableWidget* table, BoardMask flop)
    {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->data(Qt::UserRole).toLongLong() == flop)
                return row;
        return -1;
    }

    QString exportTable(void (EvAggregationWindow::*command)(), const char* name)
    {
        // The path is queued as the scripted file dialog's answer before the command asks for it;
        // a file that was not written reads back as empty.
        const QString path = QDir(folder.path()).filePath(QLatin1String(name));
        ui.fileAnswers.push_back(path);
        (window.get()->*command)();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    PlayerRanges ranges;
    std::unique_ptr<EvAggregationWindow> window;
};

TEST_F(EvAggregationWindowTest, EveryStoredFlopIsListedOnceInEachOfItsSuitVariants)
{
    // The row counts follow the suit pattern: three suits give 4 × 3 × 2 = 24, two suits 4 × 3 =
    // 12 and one suit 4. 2h3s4d is a variant of 2c3d4h, so it adds none, and two classes give 24 +
    // 4 = 28.
    const struct {
        const char* name;
        std::vector<const char*> stored;
        int rows;
    } cases[] = {
        {"three suits", {"2c3d4h"}, 24},
        {"two suits", {"2c3c4h"}, 12},
        {"one suit", {"2h7hKh"}, 4},
        {"a variant of an earlier flop adds none", {"2c3d4h", "2h3s4d"}, 24},
        {"two classes", {"2c3d4h", "2h7hKh"}, 28},
    };
    for (const auto& c : cases) {
        FlopEvMap records;
        for (const char* flop : c.stored)
            records[Flop(flop)] = Record({1.5f, -2.0f, 0.5f}, {{"AsAd", 3.0f, 1.0f}});
        EvAggregationWindow& shown = open(records);
        ASSERT_EQ(shown.flopsTable->rowCount(), c.rows) << c.name;
        std::set<BoardMask> variants;
        for (int row = 0; row < c.rows; ++row) {
            const BoardMask variant = shown.flopsTable->item(row, 0)->data(Qt::UserRole).toLongLong();
            variants.insert(variant);
            const auto& origin = shown.flopVariants.at(variant);
            // Each row's origin names the stored flop and the suit permutation that yields the
            // listed variant, and both share one flop index.
            EXPECT_EQ(PermuteSuits(origin.storedFlop, SuitPermutations[origin.permutation]), variant) << c.name;
            EXPECT_EQ(FlopIndexMap.value(variant), FlopIndexMap.value(origin.storedFlop)) << c.name;
        }
        EXPECT_EQ(int(variants.size()), c.rows) << c.name;
        // Row 0 shows the stored player EVs and a weight of 1, since no weight list is set.
        EXPECT_EQ(shown.flopsTable->item(0, 1)->text(), "1.500") << c.name;
        EXPECT_EQ(shown.flopsTable->item(0, 2)->text(), "-2.000") << c.name;
        EXPECT_EQ(shown.flopsTable->item(0, 4)->text(), "1.000") << c.name;
        EXPECT_EQ(shown.countLabel->text(), QStringLiteral("0/%1").arg(c.rows)) << c.name;
        EXPECT_EQ(shown.randomCount->maximum(), c.rows) << c.name;
    }
}

TEST_F(EvAggregationWindowTest, SelectedFlopsAverageEachHandOverItsSuitVariants)
{
    EvAggregationWindow& shown = open({{Flop("2c3d4h"), Record({6.0f, 1.0f, 2.0f}, {{"AsAd", 10.0f, 1.0f}, {"AhAc", 4.0f, 1.0f}})}});

    // The stored flop itself: its own hands with their own EVs.
    SelectRows(shown.flopsTable, {RowOf(shown.flopsTable, Flop("2c3d4h"))});
    EXPECT_EQ(shown.countLabel->text(), "1/24");
    EXPECT_EQ(shown.handEv[0][Hand("AsAd")], 10.0f);
    EXPECT_EQ(shown.handEv[0][Hand("AhAc")], 4.0f);
    // AhAd has range but no weight in the record, so it stays at 0 and out of the hands table,
    // which lists 2 rows.
    EXPECT_EQ(shown.handWeight[0][Hand("AhAd")], 0.0f);
    ASSERT_EQ(shown.handsTable->rowCount(), 2);
    // 7.000 is (10 + 4) / 2 over the two hands, not the record's stored 6; player 1's 1.000 is the
    // EV of his only hand, AsAd.
    EXPECT_EQ(shown.playerEvLabels[0]->text(), "7.000");
    EXPECT_EQ(shown.playerEvLabels[1]->text(), "1.000");

    SelectRows(shown.flopsTable, {0, 1, 2});
    // Rows 0 to 2 are added to the selection, which may already hold the stored flop's row, so the
    // expected count is read from the table.
    EXPECT_EQ(shown.countLabel->text(), QStringLiteral("%1/24").arg(shown.flopsTable->selectionModel()->selectedRows().size()));

    // Every variant: each pair of aces is reached four times from AsAd and four from AhAc, so
    // the grid turns suit-symmetric.
    shown.allButton->click();
    EXPECT_EQ(shown.countLabel->text(), "24/24");
    for (const char* aces : {"AsAd", "AhAc", "AhAd", "AhAs", "AdAc", "AsAc"}) {
        // 7 = (4 × 10 + 4 × 4) / 8, and each combo's weight is the sum of its 8 hits of weight 1.
        EXPECT_FLOAT_EQ(shown.handEv[0][Hand(aces)], 7.0f) << aces;
        EXPECT_FLOAT_EQ(shown.handWeight[0][Hand(aces)], 8.0f) << aces;
    }
    EXPECT_EQ(shown.handsTable->rowCount(), 6);
    // Only the AA cell of player 0's grid holds hands, and it holds all six combos.
    EXPECT_EQ(shown.gridCells[0].size(), 6u);   // AA

    // A player's hands without range stay out, whatever their weight.
    shown.playerButtons[2]->click();
    EXPECT_EQ(shown.currentPlayer, 2);
    // Player 2 has no range, so every grid cell is empty.
    EXPECT_TRUE(std::all_of(std::begin(shown.gridCells), std::end(shown.gridCells),
                            [](const std::vector<int>& cell) { return cell.empty(); }));
    EXPECT_EQ(shown.handsTable->rowCount(), 6);   // kept from before
}

TEST_F(EvAggregationWindowTest, WeightListsSelectTheirClassesWhateverSuitsNameThem)
{
    // Stored under suits that are not those of the canonical flop of their class.
    const BoardMask stored = Flop("2s3h4d");
    const BoardMask other = Flop("2h7hKh");
    EvAggregationWindow& shown = open({{stored, Record({1.0f, 1.0f, 1.0f}, {{"AsAd", 2.0f, 1.0f}})},
                                        {other, Record({3.0f, 3.0f, 3.0f}, {{"AsAd", 6.0f, 1.0f}})}});
    const BoardMask canonical = CanonicalFlopMask(FlopIndexMap.value(stored));
    // The stored flop must differ from its class's canonical one, or the test would not show that
    // the list is matched by class.
    ASSERT_NE(canonical, stored);

    // Two entries for one class: the row shows 2.5, so the first entry is the one applied.
    shown.flopWeights = {{canonical, 2.5f}, {canonical, 9.0f}};
    shown.UpdateWeights();
    const auto selected = shown.flopsTable->selectionModel()->selectedRows();
    // All 24 variants of the stored class are selected and none of the other flop's 4.
    EXPECT_EQ(selected.size(), 24);
    for (const QModelIndex& index : selected)
        EXPECT_EQ(shown.flopVariants.at(shown.flopsTable->item(index.row(), 0)->data(Qt::UserRole).toLongLong()).storedFlop,
                  stored);
    EXPECT_EQ(shown.flopsTable->item(RowOf(shown.flopsTable, stored), 4)->text(), "2.500");
    // A flop the list does not name keeps weight 1.
    EXPECT_EQ(shown.flopsTable->item(RowOf(shown.flopsTable, other), 4)->text(), "1.000");
    EXPECT_EQ(shown.countLabel->text(), "24/28");
    // Each of AsAd's six variants carries 2.5 x 4 of weight.
    EXPECT_FLOAT_EQ(shown.handWeight[0][Hand("AhAc")], 10.0f);

    // A list that names no stored flop selects nothing.
    shown.flopWeights = {{Flop("5c8dJh"), 1.0f}};
    shown.UpdateWeights();
    EXPECT_TRUE(shown.flopsTable->selectionModel()->selectedRows().empty());
    EXPECT_EQ(shown.countLabel->text(), "0/28");
}

TEST_F(EvAggregationWindowTest, RandomSelectsTheChosenNumberOfRows)
{
    EvAggregationWindow& shown = open({{Flop("2c3d4h"), Record({1.0f, 1.0f, 1.0f}, {{"AsAd", 2.0f, 1.0f}})}});
    shown.randomCount->setValue(5);
    shown.randomButton->click();
    EXPECT_EQ(shown.flopsTable->selectionModel()->selectedRows().size(), 5);
    EXPECT_EQ(shown.countLabel->text(), "5/24");

    // An empty map: the random button has no rows to pick, and every count stays 0.
    EvAggregationWindow& empty = open({});
    empty.randomButton->click();
    EXPECT_EQ(empty.flopsTable->rowCount(), 0);
    EXPECT_EQ(empty.countLabel->text(), "0/0");
    EXPECT_EQ(empty.handsTable->rowCount(), 0);
}

TEST_F(EvAggregationWindowTest, FlopsSortByMaskAndTheOtherColumnsByValue)
{
    FlopEvMap records;
    records[Flop("2c3d4h")] = Record({10.0f, 0.0f, 0.0f}, {});
    records[Flop("2h7hKh")] = Record({-1.0f, 0.0f, 0.0f}, {});
    records[Flop("9h9d9s")] = Record({2.0f, 0.0f, 0.0f}, {});
    EvAggregationWindow& shown = open(records);
    QTableWidget* table = shown.flopsTable;
    // Column 0 sorts by the mask kept under Qt::UserRole, strictly increasing since each variant
    // is listed once.
    table->sortByColumn(0, Qt::AscendingOrder);
    for (int row = 1; row < table->rowCount(); ++row)
        EXPECT_LT(table->item(row - 1, 0)->data(Qt::UserRole).toLongLong(), table->item(row, 0)->data(Qt::UserRole).toLongLong());
    // The order is numeric, not textual: as text, "10.000" would come before "2.000".
    table->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(table->item(0, 1)->text(), "-1.000");
    EXPECT_EQ(table->item(table->rowCount() - 1, 1)->text(), "10.000");
    EXPECT_EQ(table->item(4, 1)->text(), "2.000");   // four monotone rows first, then the trips
}

TEST_F(EvAggregationWindowTest, AClickOnTheGridListsTheCellAndAClickAgainListsAll)
{
    EvAggregationWindow& shown = open({{Flop("2c3d4h"), Record({1.0f, 1.0f, 1.0f},
                                                              {{"AsAd", 10.0f, 1.0f}, {"KsKd", -2.0f, 0.5f}})}});
    shown.allButton->click();
    // After All, the hands table lists the six AA and the six KK combos.
    ASSERT_EQ(shown.handsTable->rowCount(), 12);

    auto click = [&shown](int x, int y) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown, &release);
    };
    // KK is column 1, row 1: x 20 + 35 * 2 .. + 35, y 20 + 30 * 2 .. + 30.
    click(100, 95);
    EXPECT_EQ(shown.selectedCell, 14);
    EXPECT_EQ(shown.handsTable->rowCount(), 6);
    // A second click on the same cell clears it and lists every hand again.
    click(100, 95);
    EXPECT_EQ(shown.selectedCell, -1);
    EXPECT_EQ(shown.handsTable->rowCount(), 12);
    // A border shared by AA and KK belongs to KK; an empty cell or a point outside matches nothing.
    EXPECT_EQ(shown.GetHandFromCoord(20, 20, 35, 30, 90, 80), 14);
    EXPECT_EQ(shown.GetHandFromCoord(20, 20, 35, 30, 200, 200), -1);
    EXPECT_EQ(shown.GetHandFromCoord(20, 20, 35, 30, 5, 5), -1);
}

TEST_F(EvAggregationWindowTest, WindowReadsOnlyItsOwnCopyOfTheRecords)
{
    auto records = std::make_unique<FlopEvMap>();
    (*records)[Flop("2c3d4h")] = Record({1.0f, 1.0f, 1.0f}, {{"AsAd", 10.0f, 1.0f}});
    EvAggregationWindow& shown = open(*records);
    // The records are destroyed before the aggregation runs. AdAc gets EV 10 only through a suit
    // variant of AsAd, so reading it shows the window kept its own copy.
    records.reset();
    shown.allButton->click();
    EXPECT_FLOAT_EQ(shown.handEv[0][Hand("AdAc")], 10.0f);
}

// One monotone flop and a player with three hands: the exports as a spreadsheet reads them.
TEST_F(EvAggregationWindowTest, CsvExportsOfBothTables)
{
    EvAggregationWindow& shown = open({{Flop("2h7hKh"), Record({12.5f, -3.25f, 0.0f}, {{"AsAd", 10.0f, 1.0f},
                                                                                    {"AhAc", 4.0f, 1.0f},
                                                                                    {"KsKd", -2.0f, 0.5f}})}});
    // Sorted by mask, the four monotone variants come out in the order the expected text lists
    // them.
    shown.flopsTable->sortByColumn(0, Qt::AscendingOrder);
    // The weight is set only through Qt::UserRole, and the exported 0,250 shows the export writes
    // that value, not the cell's text.
    shown.flopsTable->item(3, 4)->setData(Qt::UserRole, 0.25f);
    // Exports put ';' between fields and use a decimal comma.
    EXPECT_EQ(exportTable(&EvAggregationWindow::PushExportCsvFlopsTable, "flops.csv"),
              "Flop;EV 1;EV 2;EV 3;Weight\n"
              "2h 7h Kh;12,500;-3,250;0,000;1,000\n"
              "2d 7d Kd;12,500;-3,250;0,000;1,000\n"
              "2s 7s Ks;12,500;-3,250;0,000;1,000\n"
              "2c 7c Kc;12,500;-3,250;0,000;0,250\n");
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, "Save Table");
    EXPECT_EQ(ui.fileRequests[0].filter, "*.csv");

    SelectRows(shown.flopsTable, {0});
    shown.handsTable->sortByColumn(1, Qt::DescendingOrder);
    const QString hands = exportTable(&EvAggregationWindow::PushExportCsvHandsTable, "hands.csv");
    // KsKd's Outcomes, 0,250, equals its 0.5 weight times its 0.5 range; each aces combo has 1 ×
    // 1.
    EXPECT_EQ(hands, "Hand;EV;Outcomes\n"
                     "Ad As;10,000;1,000\n"
                     "Ah Ac;4,000;1,000\n"
                     "Kd Ks;-2,000;0,250\n");

    // A cancelled dialog writes nothing.
    shown.PushExportCsvHandsTable();
    // No file answer was queued for that call, so its dialog counts as cancelled and only the two
    // files exist.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    // Reading the files back with Python's csv module checks that separator and header parse: for
    // each file it prints the row count, the header keys and the last row.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3 to read the files back";
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import csv,sys\n"
                                         "for name in sys.argv[1:]:\n"
                                         "    with open(name, newline='') as f:\n"
                                         "        rows = list(csv.DictReader(f, delimiter=';'))\n"
                                         "    print(len(rows), '|'.join(rows[0].keys()), '|'.join(rows[-1].values()))\n"),
                          QDir(folder.path()).filePath("flops.csv"), QDir(folder.path()).filePath("hands.csv")});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
              "4 Flop|EV 1|EV 2|EV 3|Weight 2c 7c Kc|12,500|-3,250|0,000|0,250\n"
              "3 Hand|EV|Outcomes Kd Ks|-2,000|0,250\n");
}

// A right click asks for the export menu of the rows on show: an unselected row it lands on
// stays unselected, and the aggregation of the selected rows stays as it was.
TEST_F(EvAggregationWindowTest, ARightClickKeepsTheSelectionAndAsksForTheMenu)
{
    EvAggregationWindow& shown = open({{Flop("2h7hKh"), Record({12.5f, -3.25f, 0.0f}, {{"AsAd", 10.0f, 1.0f}})}});
    shown.show();
    QTableWidget* table = shown.flopsTable;
    table->clearSelection();
    SelectRows(table, {0});
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    const QString average = shown.playerEvLabels[0]->text();
    QSignalSpy asked(table, &QWidget::customContextMenuRequested);

    // The point lies in row 2, which is not selected.
    const QPoint unselected = table->visualItemRect(table->item(2, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, unselected);
    // The menu request is sent by hand after the click.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, unselected);
    QCoreApplication::sendEvent(table->viewport(), &menuRequest);

    EXPECT_EQ(table->selectedItems(), selected);
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_EQ(shown.playerEvLabels[0]->text(), average);
    EXPECT_EQ(asked.count(), 1);
    // Open menus are closed so that none outlives the test.
    for (QMenu* menu : shown.findChildren<QMenu*>())
        menu->close();
}

// Heads-up: Player3 holds no hands, so his EV is no number; the table, his average and the
// CSV leave his cells empty.
TEST_F(EvAggregationWindowTest, APlayerWithoutHandsShowsNoEv)
{
    EvAggregationRecord record = Record({12.5f, -3.25f, 0.0f}, {{"AsAd", 10.0f, 1.0f}});
    // Player 3's EVs and weights are zeroed and his player EV is recomputed over his empty range.
    std::fill(std::begin(record.EV[2]), std::end(record.EV[2]), 0.0f);
    std::fill(std::begin(record.handWeights[2]), std::end(record.handWeights[2]), 0.0f);
    record.playerEV[2] = WeightedPlayerEv(record.handWeights[2], record.EV[2], ranges[2]);
    EvAggregationWindow& shown = open({{Flop("2h7hKh"), record}});
    shown.flopsTable->sortByColumn(0, Qt::AscendingOrder);
    SelectRows(shown.flopsTable, {0});
    EXPECT_EQ(shown.flopsTable->item(0, 1)->text(), "12.500");
    EXPECT_EQ(shown.flopsTable->item(0, 3)->text(), "");
    // Only AsAd carries weight, so player 0's average is its EV, 10.
    EXPECT_EQ(shown.playerEvLabels[0]->text(), "10.000");
    EXPECT_EQ(shown.playerEvLabels[2]->text(), "");
    const QString flops = exportTable(&EvAggregationWindow::PushExportCsvFlopsTable, "flops.csv");
    // The EV 3 field is empty between its separators.
    EXPECT_TRUE(flops.startsWith("Flop;EV 1;EV 2;EV 3;Weight\n2h 7h Kh;12,500;-3,250;;1,000\n"))
        << flops.toStdString();
}

} // namespace

// "Weight" edits a copy of the weights in the weights window: an applied list replaces them
// and selects its flops, a cancelled one changes nothing.
TEST_F(EvAggregationWindowTest, WeightWindowReplacesTheWeightsOnlyWhenApplied)
{
    const BoardMask stored = Flop("2s3h4d");
    EvAggregationWindow& shown = open({{stored, Record({1.0f, 1.0f, 1.0f}, {{"AsAd", 2.0f, 1.0f}})}});
    shown.flopWeights = {{Flop("5c8dJh"), 1.0f}};
    // The window's first tool button; its text is checked to be "Weight".
    QToolButton* weight = shown.findChild<QToolButton*>();
    ASSERT_NE(weight, nullptr);
    ASSERT_EQ(weight->text(), "Weight");

    FlopWeightList handedOver;
    // The first dialog is rejected after reading what it was handed: a copy holding the one listed
    // flop, while the window's own list keeps its single entry.
    ui.dialogAnswers.push_back([&](QDialog* dialog) {
        handedOver = static_cast<BoardWeightWindow*>(dialog)->resultFlops();
        return int(QDialog::Rejected);
    });
    weight->click();
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].mask, Flop("5c8dJh"));
    EXPECT_EQ(shown.flopWeights.size(), 1u);

    // The second dialog clears the list, adds the stored flop at weight 3 and applies it, so the
    // window takes the new list.
    ui.dialogAnswers.push_back([&](QDialog* dialog) {
        auto* window = static_cast<BoardWeightWindow*>(dialog);
        window->PushClearAllButton();
        window->AddBoards({Board{ParseCard("2s"), ParseCard("3h"), ParseCard("4d")}}, {3.0f});
        window->PushApplyButton();
        return window->result();
    });
    weight->click();
    ASSERT_EQ(shown.flopWeights.size(), 1u);
    EXPECT_EQ(shown.flopsTable->item(RowOf(shown.flopsTable, stored), 4)->text(), "3.000");
}
