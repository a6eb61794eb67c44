/*
 * Drives a PreflopWindow to a solved first decision and checks the cards table's CSV export, its
 * context menu and the hand tooltip shown on a right press. SetUp applies the default situation,
 * writes fixed records for Player1's call and raise, gives every combo a reach of 1 with
 * UpdateTree and selects the call. Each test therefore starts with currentNodeInfo on the call's
 * record. The export runs through the fixture's ui: fileAnswers holds the save dialog's answers,
 * and fileRequests and messages record what the window asked and reported.
 */
#include "preflop/PreflopWindow.h"

#include "preflop/PreflopWindowFixture.h"
#include "widgets/tables/TreeViewItems.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Sets both flags and fills the base strategy, strategy, base EV and equity arrays with one value
// each, so every hand shows the same figures; Solved(0.5f, 3.5f, 0.25f) exports as 50,00 played,
// 25,00 equity and 3,500 EV.
NodeInfo Solved(float strategy, float absoluteEV, float equity)
{
    NodeInfo record;
    record.hasStrategy = 1;
    record.hasEV = 1;
    std::fill(std::begin(record.baseStrategy), std::end(record.baseStrategy), strategy);
    std::fill(std::begin(record.strategy), std::end(record.strategy), strategy);
    std::fill(std::begin(record.baseEV), std::end(record.baseEV), absoluteEV);
    std::fill(std::begin(record.equity), std::end(record.equity), equity);
    return record;
}

// The two cards of combo `hand` joined by one space, as the Hand column writes them.
QString HandText(int hand) { return CardToString(ComboCards[hand][0]) + ' ' + CardToString(ComboCards[hand][1]); }

// Player1's opening decision, solved: he calls half of his hands (EV 3.5) and raises a
// quarter (EV -0.5); the fold has no record, so the EVs count from his 0 chips in. The call
// is chosen in the tree.
class PreflopTablesTest : public PreflopWindowTest {
protected:
    void SetUp() override
    {
        PreflopWindowTest::SetUp();
        w = &start();
        w->applyButton->click();
        // The first top-level item holds the preflop node, whose three children are expected in
        // the order call, fold, raise.
        GameNode* preflop = NodeOfItem(w->actionTree->topLevelItem(0));
        ASSERT_EQ(preflop->children.size(), 3u);
        call = preflop->children[0];
        fold = preflop->children[1];
        raise = preflop->children[2];
        call->strategies[0] = Solved(0.5f, 3.5f, 0.25f);
        raise->strategies[0] = Solved(0.25f, -0.5f, 0.75f);
        // A reach of 1 for every player and combo, which is why each hand exports an Abs% of
        // 100,00.
        float ones[kPlayerCount][kComboCount];
        std::fill(&ones[0][0], &ones[0][0] + kPlayerCount * kComboCount, 1.0f);
        w->UpdateTree(w->root, ones);
        // Selecting the call for player 0 makes its record the current one; the assertion stops
        // the test if the selection lands elsewhere.
        w->ChooseTreeStrategy(call->treeItem, 0);
        ASSERT_EQ(w->currentNodeInfo, &call->strategies[0]);
    }

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Exports the cards table into `name` in the working folder; the file's bytes.
    QByteArray exportTo(const QString& name)
    {
        // The path is queued before the export opens the save dialog, which takes it as the
        // answer.
        ui.fileAnswers.push_back(pathOf(name));
        w->PushExportCsvCardsTable();
        QFile file(pathOf(name));
        // A file that was never written reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Centre of the box GridCellBox gives for `cell`, with the same geometry arguments for every
    // cell.
    static QPoint cellCentre(int cell) { return GridCellBox(20, 40, 35, 32, cell).center(); }

    PreflopWindow* w = nullptr;
    GameNode* call = nullptr;
    GameNode* fold = nullptr;
    GameNode* raise = nullptr;
};

constexpr int kAces = 0;

// The selected cell's hands, each with its reach and every action that has a record; numbers
// with a decimal comma, names without their Player1 prefix, a name that a spreadsheet would
// run as a formula as text.
TEST_F(PreflopTablesTest, ExportWritesTheListedHandsWithEveryActionThatHasARecord)
{
    // A Player1 name with a leading minus: the prefix is dropped, and the header's apostrophe
    // keeps '-Raise from being read as a formula.
    raise->name = QStringLiteral("-Player1 Raise");
    w->selectedCell = kAces;
    w->UpdateCards();
    // Hand, absolute reach, then played, equity and EV for each action with a record, in tree
    // order; the fold adds no columns.
    QByteArray expected = "Hand;Abs%;Call 10.00 Played%;Call 10.00 Equity;Call 10.00 EV;"
                          "'-Raise Played%;'-Raise Equity;'-Raise EV\n";
    // Every aces combo gets the same figures, because Solved fills every hand alike.
    for (int hand : w->gridCells[kAces])
        expected += HandText(hand).toUtf8() + ";100,00;50,00;25,00;3,500;25,00;75,00;-0,500\n";
    EXPECT_EQ(exportTo(QStringLiteral("aces.csv")), expected);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, QStringLiteral("Save Table"));
    EXPECT_EQ(ui.fileRequests[0].filter, QStringLiteral("*.csv"));
    EXPECT_TRUE(ui.messages.empty());

    // Without a selected cell, every hand of the grid in cell order, as the table lists them.
    w->selectedCell = -1;
    // With selectedCell at -1 the export covers the whole grid.
    const QList<QByteArray> lines = exportTo(QStringLiteral("all.csv")).split('\n');
    // Header, one row per combo, and the empty piece that split leaves after the final newline.
    ASSERT_EQ(lines.size(), 1 + kComboCount + 1);
    EXPECT_TRUE(lines[1].startsWith(HandText(w->gridCells[0][0]).toUtf8() + ';'));
    // The last row is the last hand of the last cell, so rows follow gridCells cell by cell.
    EXPECT_TRUE(lines[kComboCount].startsWith(HandText(w->gridCells[kGridCellCount - 1].back()).toUtf8() + ';'));
}

TEST_F(PreflopTablesTest, PythonsCsvReaderSeesTheColumns)
{
    // Without python3 on the path the test is skipped rather than failed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    w->selectedCell = kAces;
    exportTo(QStringLiteral("aces.csv"));
    QProcess reader;
    // The script reads the file with csv.reader and ';' as the delimiter, then prints each row's
    // field count, the header fields and the first hand's fields, joined by '|'.
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import csv,sys\n"
                                         "rows = list(csv.reader(open(sys.argv[1], newline=''), delimiter=';'))\n"
                                         "print('|'.join(str(len(r)) for r in rows))\n"
                                         "print('|'.join(rows[0]))\n"
                                         "print('|'.join(rows[1]))\n"),
                          pathOf(QStringLiteral("aces.csv"))});
    ASSERT_TRUE(reader.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 3);
    // Seven rows, the header and six aces combos, with eight fields each, so the decimal commas
    // never split a field.
    EXPECT_EQ(lines[0], QStringLiteral("8|8|8|8|8|8|8"));
    EXPECT_EQ(lines[1].toStdString(), "Hand|Abs%|Call 10.00 Played%|Call 10.00 Equity|Call 10.00 EV|"
                                      "Bet 100.00 Played%|Bet 100.00 Equity|Bet 100.00 EV");
    EXPECT_EQ(lines[2],
              HandText(w->gridCells[kAces][0]) + QStringLiteral("|100,00|50,00|25,00|3,500|25,00|75,00|-0,500"));
}

// Nothing is asked or written where the table has no decision behind it; a cancelled dialog
// writes nothing; a file that cannot be written is reported and no file is left.
TEST_F(PreflopTablesTest, ExportOnlyWritesForADecisionAndReportsAFailedWrite)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString answer;          // the save dialog's answer; empty: cancelled
        bool asked;
        bool reported;
    };
    const QString missingFolder = pathOf(QStringLiteral("missing/table.csv"));
    const Case cases[] = {
        {"the root", [this] { w->currentNode = w->root; }, pathOf(QStringLiteral("t.csv")), false, false},
        {"below the Player2 range node", [this] { w->currentNode = w->rangeNodes[2]; },
         pathOf(QStringLiteral("t.csv")), false, false},
        {"a cancelled dialog", [] {}, QString(), true, false},
        {"a folder that does not exist", [] {}, missingFolder, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the call selected, since the previous case may have moved
        // currentNode.
        w->ChooseTreeStrategy(call->treeItem, 0);
        c.prepare();
        ui.fileRequests.clear();
        ui.messages.clear();
        // One answer per case; an empty QString stands for a cancelled dialog.
        ui.fileAnswers = {c.answer};
        w->PushExportCsvCardsTable();
        EXPECT_EQ(ui.fileRequests.size(), c.asked ? 1u : 0u);
        // Neither target may exist after any case, including the failed write.
        EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("t.csv"))));
        EXPECT_FALSE(QFile::exists(missingFolder));
        ASSERT_EQ(ui.messages.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Error"));
            // The error text names the path with the platform's native separators.
            EXPECT_TRUE(ui.messages[0].text.contains(QDir::toNativeSeparators(missingFolder)));
        }
    }
}

// The menu offers the export only for a record with both EVs and a strategy.
TEST_F(PreflopTablesTest, TheContextMenuOffersTheExportForARecordWithEvsAndStrategy)
{
    // Counts QMenus parented directly to the window, so a new context menu shows as one more
    // child.
    const auto menus = [this] { return w->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(); };
    const int before = menus();
    // A record lacking EVs gets no menu at all.
    call->strategies[0].hasEV = 0;
    w->CardsContextMenu(QPoint(5, 5));
    EXPECT_EQ(menus(), before);

    call->strategies[0].hasEV = 1;
    w->CardsContextMenu(QPoint(5, 5));
    const QList<QMenu*> now = w->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(now.size(), before + 1);
    QMenu* menu = now.back();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Export Table to CSV"));
    // The menu deletes itself once closed, so repeated right clicks do not pile up menus.
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    menu->close();
}

// A right press on a cell shows the cell's figures per action with a record, named without
// their Player1 prefix.
TEST_F(PreflopTablesTest, RightPressOnACellShowsTheHandTooltip)
{
    w->resize(w->size());
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, cellCentre(kAces));
    EXPECT_TRUE(QToolTip::isVisible());
    // Combos 6.00 is the six aces combos at reach 1. Played gives each strategy and, in brackets,
    // its share of those combos: 0.5 × 6 = 3.00 and 0.25 × 6 = 1.50. Equity is the selected call's
    // 0.25, and EVs carry a sign.
    EXPECT_EQ(QToolTip::text().toStdString(),
              "Hand:      AA\r\n"
              "Combos:  6.00\r\n"
              "Equity: 25.00\r\n"
              "Action    \t    EV\t       Played\r\n"
              "Call 10.00\t+3.500\t50.00% (3.00)\r\n"
              "Bet 100.00\t-0.500\t25.00% (1.50)");
    // A fixed-width font keeps the padded columns aligned.
    EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Courier"));
    QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, cellCentre(kAces));
    // Hidden here so the tooltip does not carry into later tests.
    QToolTip::hideText();
}

TEST_F(PreflopTablesTest, NoTooltipWithoutFigures)
{
    struct Case {
        const char* why;
        std::function<void()> prepare;
        Qt::MouseButton button;
        QPoint at;
    };
    const Case cases[] = {
        {"the head row", [] {}, Qt::RightButton, QPoint(100, 50)},
        {"the left button", [] {}, Qt::LeftButton, cellCentre(kAces)},
        {"a record without EVs", [this] { w->currentNodeInfo->hasEV = 0; }, Qt::RightButton, cellCentre(kAces)},
        {"no record", [this] { w->currentNodeInfo = nullptr; }, Qt::RightButton, cellCentre(kAces)},
        {"below the Player2 range node", [this] { w->currentNode = w->rangeNodes[2]; }, Qt::RightButton,
         cellCentre(kAces)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Restores the record and the selection, because earlier cases clear hasEV, null
        // currentNodeInfo or move currentNode.
        call->strategies[0].hasEV = 1;
        w->ChooseTreeStrategy(call->treeItem, 0);
        c.prepare();
        // A known text shown beforehand; if it is still there after the press, the press showed no
        // tooltip of its own.
        QToolTip::showText(QPoint(0, 0), QStringLiteral("before"));
        QTest::mousePress(w, c.button, Qt::NoModifier, c.at);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("before"));
        QTest::mouseRelease(w, c.button, Qt::NoModifier, c.at);
    }
    QToolTip::hideText();
}

} // namespace
