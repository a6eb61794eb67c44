/*
 * Checks how the table window builds itself on start. This covers the scroll-area top window with
 * its menus and shortcuts, the fixed place, text and state of each control, the images from the
 * compiled resources, and the start defaults written to or read from the settings store. The
 * helpers turn menus, combo boxes and table headers into string lists so whole lists compare at
 * once. Most tests start one window and inspect children by object name or through placed, which
 * finds a widget by its text and geometry. The last test covers the preflop window the table owns
 * and how the login reaches it.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"
#include "preflop/PreflopWindow.h"

#include "support/environment/QtWarningRecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

// Action texts in menu order, so a whole menu compares as one list.
QStringList TitlesOf(const QList<QAction*>& actions)
{
    QStringList titles;
    for (const QAction* action : actions)
        titles << action->text();
    return titles;
}

QStringList ItemsOf(const QComboBox* box)
{
    QStringList items;
    for (int k = 0; k < box->count(); ++k)
        items << box->itemText(k);
    return items;
}

// Header texts in column order.
QStringList HeadersOf(const QTableWidget* table)
{
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    return headers;
}

using MainWindowSetupTest = TableWindowTest;

// Any Qt warning raised while the window is built fails the test and prints every recorded
// warning.
TEST_F(MainWindowSetupTest, TopLevelWindowHoldsTheFixedTableAndTheMenus)
{
    QtWarningRecorder warnings;
    TableWindow& table = start();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();

    EXPECT_EQ(table.scrollArea->windowTitle(), "Trelvik v1.01");
    EXPECT_EQ(table.scrollArea->widget(), &table);
    EXPECT_TRUE(table.scrollArea->isVisible());
    EXPECT_TRUE(table.isVisible());
    // Equal minimum and maximum sizes mean the table cannot be resized.
    EXPECT_EQ(table.size(), QSize(1130, 978));
    EXPECT_EQ(table.minimumSize(), table.maximumSize());
    EXPECT_TRUE(table.acceptDrops());
    EXPECT_TRUE(table.scrollArea->acceptDrops());

    EXPECT_EQ(TitlesOf(table.menuBar()->actions()), QStringList({"File", "Cloud", "Standalone", "Preflop"}));
    EXPECT_EQ(TitlesOf(table.preflopMenu->actions()), QStringList({"Preflop Window"}));

    EXPECT_EQ(TitlesOf(table.fileMenu->actions()), QStringList({"Open", "Save", "Merge situations...", "Share...", "Update",
                                                                  "About", "Exit"}));
    EXPECT_EQ(TitlesOf(table.cloudMenu->actions()), QStringList({"Situations", "Register", "Login"}));
    EXPECT_EQ(TitlesOf(table.standaloneMenu->actions()), QStringList({"Settings", "Jobs", "Explorer"}));
    // Shift, not Ctrl, is the modifier.
    const std::tuple<QMenu*, int, const char*> shortcuts[] = {
        {table.fileMenu, 0, "Shift+O"}, {table.fileMenu, 1, "Shift+S"}, {table.fileMenu, 2, ""},
        {table.fileMenu, 3, ""},        {table.fileMenu, 4, ""},        {table.fileMenu, 5, ""},
        {table.fileMenu, 6, ""},        {table.cloudMenu, 0, "Shift+H"},
        {table.cloudMenu, 1, ""},       {table.cloudMenu, 2, ""},       {table.standaloneMenu, 0, ""},
    };
    // An empty text gives an empty QKeySequence, so those entries must have no shortcut; the
    // action text names the failing entry.
    for (const auto& [menu, entry, shortcut] : shortcuts) {
        const QAction* action = menu->actions().at(entry);
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(shortcut))) << action->text().toStdString();
    }
}

TEST_F(MainWindowSetupTest, ExitClosesTheTopLevelWindowAndTheTableInIt)
{
    TableWindow& table = start();
    // Exit is the last action of the File menu.
    table.fileMenu->actions().constLast()->trigger();
    EXPECT_FALSE(table.scrollArea->isVisible());
    EXPECT_TRUE(table.isHidden());
}

TEST_F(MainWindowSetupTest, LabelsAndButtonsStandWhereTheTablePutsThem)
{
    // Expected text, rectangle, enabled state and visibility for each label or button; placed must
    // find a widget matching both text and rectangle.
    struct Control {
        QString text;
        QRect geometry;
        bool enabled;
        bool shown;
    };
    // The default board has five cards, so every street and "Apply Situation" are live.
    const Control controls[] = {
        {"Check All", {530, 40, 60, 20}, false, true},
        {"Empty All", {600, 40, 60, 20}, false, true},
        {"Pot", {680, 40, 50, 20}, true, true},
        {"Stacks:", {680, 70, 50, 20}, true, true},
        {"Player1", {680, 100, 50, 20}, true, true},
        {"Player3", {680, 160, 50, 20}, true, true},
        {"Nash EVs:", {680, 190, 50, 20}, true, true},
        {"Player1", {680, 220, 50, 20}, true, true},
        {"Player3", {680, 280, 50, 20}, true, true},
        {"Stacks of Players", {270, 518, 120, 20}, true, true},
        {"Eff. Stack", {270, 518, 50, 20}, true, false},
        {"Main Pot", {400, 518, 45, 20}, true, true},
        {"Street", {270, 548, 50, 20}, true, true},
        {"Flop", {330, 548, 50, 20}, true, true},
        {"Turn", {395, 548, 50, 20}, true, true},
        {"River", {460, 548, 50, 20}, true, true},
        {"Player 1 bet sizing:", {530, 518, 100, 20}, true, true},
        {"Player 2 bet sizing", {530, 548, 100, 20}, true, true},
        {"Player 3 bet sizing", {530, 578, 100, 20}, true, true},
        {"Player1", {640, 518, 120, 20}, true, true},
        {"Player2", {640, 548, 120, 20}, true, true},
        {"Player3", {640, 578, 120, 20}, true, true},
        {"Apply Situation", {770, 518, 100, 20}, true, true},
        {"Clear Situation", {770, 548, 100, 20}, false, true},
        {"Stacks", {950, 518, 70, 20}, false, true},
        {"Who is OOP: ", {880, 548, 65, 20}, true, true},
        {"Calculate Flop", {230, 628, 140, 20}, false, true},
        {"Calculate Turn", {600, 628, 140, 20}, false, true},
        {"Calculate River", {970, 628, 140, 20}, false, true},
        {"Add Job", {230, 658, 60, 20}, false, false},
        {"Round", {300, 658, 70, 20}, false, false},
        {"Add Job", {970, 658, 60, 20}, false, false},
        {"Round", {1040, 658, 70, 20}, false, false},
        {"Runouts", {600, 688, 60, 20}, false, false},
        {"Runouts", {970, 688, 60, 20}, false, false},
        {"0.00%", {140, 628, 80, 20}, false, true},
        {"0.00%", {510, 658, 80, 20}, false, true},
        {"0.00%", {880, 688, 80, 20}, false, true},
        {"Range Player1", {20, 628, 100, 20}, false, true},
        {"Range Player2", {390, 658, 100, 20}, false, true},
        {"Range Player3", {760, 688, 100, 20}, false, true},
    };
    start();
    for (const Control& control : controls) {
        SCOPED_TRACE(control.text.toStdString());
        const QWidget* widget = placed(control.text, control.geometry);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->isEnabled(), control.enabled);
        EXPECT_EQ(!widget->isHidden(), control.shown);
    }
    // Runouts exists only for the turn and river columns, at x 600 and 970.
    EXPECT_EQ(placed("Runouts", {230, 688, 60, 20}), nullptr) << "the flop has no runouts";
}

TEST_F(MainWindowSetupTest, FormBoxesAndDisplaysShareTheirPlaces)
{
    start();
    auto* weight = named<QComboBox>("weightModeBox");
    auto* show = named<QComboBox>("showModeBox");
    auto* pay = named<QComboBox>("payModeBox");
    auto* oop = named<QComboBox>("oopPlayerBox");
    EXPECT_EQ(weight->geometry(), QRect(680, 310, 110, 20));
    EXPECT_EQ(ItemsOf(weight), QStringList({"None weight", "Normalize weight", "Absolute weight"}));
    EXPECT_EQ(show->geometry(), QRect(680, 340, 110, 20));
    EXPECT_EQ(ItemsOf(show), QStringList({"Played Show", "EV Show", "Strategy Show"}));
    EXPECT_EQ(pay->geometry(), QRect(880, 518, 60, 20));
    EXPECT_EQ(ItemsOf(pay), QStringList({"Cash", "ICM", "Rake"}));
    EXPECT_EQ(oop->geometry(), QRect(950, 548, 70, 20));
    EXPECT_EQ(ItemsOf(oop), QStringList({"Player 1", "Player 2", "Player 3"}));

    // Each amount has a spin box and a read-only display in the same rectangle. For the effective
    // stack both are hidden, and the "Stacks of Players" label stands at that spot.
    struct Amount {
        const char* box;
        const char* display;
        QRect geometry;
        double value;
        bool boxShown;
        bool displayShown;
    };
    const Amount amounts[] = {
        {"effStackSpin", "effStackEdit", {330, 518, 60, 20}, 80.0, false, false},
        {"potSpin", "potEdit", {450, 518, 60, 20}, 10.0, true, true},
    };
    for (const Amount& amount : amounts) {
        SCOPED_TRACE(amount.box);
        auto* box = named<QDoubleSpinBox>(amount.box);
        auto* display = named<QLineEdit>(amount.display);
        EXPECT_EQ(box->geometry(), amount.geometry);
        EXPECT_EQ(display->geometry(), amount.geometry);
        EXPECT_EQ(box->minimum(), 0.0);
        EXPECT_EQ(box->maximum(), 200.0);
        EXPECT_EQ(box->singleStep(), 0.5);
        EXPECT_EQ(box->value(), amount.value);
        EXPECT_EQ(box->alignment(), Qt::AlignCenter);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(!box->isHidden(), amount.boxShown);
        EXPECT_TRUE(display->isReadOnly());
        EXPECT_EQ(display->alignment(), Qt::AlignCenter);
        EXPECT_FALSE(display->isEnabled());
        EXPECT_EQ(!display->isHidden(), amount.displayShown);
    }
    // Both pot widgets cover this point, so childAt proves the display is the one on top.
    EXPECT_EQ(window().childAt(480, 528), named<QLineEdit>("potEdit")) << "the pot display lies on top";
    // With nothing stored, every player shows a stack of 100.00 and a bet of 0.00, and no Fold.
    EXPECT_EQ(named<QToolButton>("stacksButton")->toolTip(),
              "StackPlayer1\t100.00\t0.00\nStackPlayer2\t100.00\t0.00\nStackPlayer3\t100.00\t0.00");
    for (const char* name : {"sizingButton0", "sizingButton1", "sizingButton2", "applySituationButton"})
        EXPECT_EQ(named<QToolButton>(name)->popupMode(), QToolButton::MenuButtonPopup) << name;
}

// Both tables, all three trees and every range button exist but stay disabled until there is
// something to show.
TEST_F(MainWindowSetupTest, TablesTreesAndRangeButtonsAreBuiltButIdle)
{
    TableWindow& table = start();
    struct Table {
        const char* name;
        QRect geometry;
        QStringList headers;
        QAbstractItemView::SelectionMode selection;
    };
    const Table tables[] = {
        {"cardsTable",
         {810, 40, 300, 265},
         {"Card", "Abs.%", "Played%", "EV"},
         QAbstractItemView::SingleSelection},
        {"alternativesTable",
         {810, 320, 300, 168},
         {"Action", "Abs.%", "Played%", "EV"},
         QAbstractItemView::NoSelection},
    };
    for (const Table& expected : tables) {
        SCOPED_TRACE(expected.name);
        auto* widget = named<QTableWidget>(expected.name);
        EXPECT_EQ(widget->geometry(), expected.geometry);
        EXPECT_EQ(HeadersOf(widget), expected.headers);
        // Both tables share the same four column widths, 281 in all, inside a 300-wide table.
        const int widths[] = {116, 55, 55, 55};
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(widget->columnWidth(column), widths[column]);
        EXPECT_EQ(widget->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        EXPECT_FALSE(widget->horizontalHeader()->highlightSections());
        EXPECT_TRUE(widget->verticalHeader()->isHidden());
        EXPECT_EQ(widget->verticalHeader()->defaultSectionSize(), 20);
        EXPECT_EQ(widget->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(widget->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(widget->selectionMode(), expected.selection);
        EXPECT_EQ(widget->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(widget->isEnabled());
    }
    auto* cards = named<QTableWidget>("cardsTable");
    EXPECT_TRUE(cards->isSortingEnabled());
    EXPECT_EQ(cards->contextMenuPolicy(), Qt::CustomContextMenu);

    const char* const headers[] = {"Flop Actions", "Turn Actions", "River Actions"};
    for (int street = 0; street < 3; ++street) {
        SCOPED_TRACE(street);
        auto* tree = named<QTreeWidget>(QStringLiteral("tree%1").arg(street));
        // Trees stand 370 apart: x is 20, 390 and 760, the same x as the three "Range Player"
        // labels.
        EXPECT_EQ(tree->geometry(), QRect(20 + 370 * street, 718, 350, 240));
        EXPECT_EQ(tree->headerItem()->text(0), headers[street]);
        EXPECT_EQ(tree->contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_FALSE(tree->isEnabled());
        for (int player = 0; player < 3; ++player) {
            auto* range = named<QToolButton>(QStringLiteral("rangeButton%1%2").arg(street).arg(player));
            EXPECT_EQ(range->popupMode(), QToolButton::MenuButtonPopup);
            EXPECT_EQ(range->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            EXPECT_EQ(range->styleSheet(), "text-align: right;");
            // The situation holds the same button pointers, and no range node exists before a tree
            // is loaded.
            EXPECT_EQ(table.situation.rangeButtons[street][player], range);
            EXPECT_EQ(table.situation.rangeNodes[street][player], nullptr);
        }
    }

    // The category checks start checked, and both checks and labels start hidden.
    for (int category = 0; category < kHandCategoryCount; ++category) {
        auto* check = named<QCheckBox>(QStringLiteral("categoryCheck%1").arg(category));
        auto* label = named<QLabel>(QStringLiteral("categoryLabel%1").arg(category));
        EXPECT_TRUE(check->isChecked());
        EXPECT_TRUE(check->isHidden());
        EXPECT_TRUE(label->isHidden());
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    }
}

TEST_F(MainWindowSetupTest, ImagesComeFromTheCompiledResources)
{
    TableWindow& table = start();
    // Icons 0 to 8 must load and slot 9 must stay empty.
    for (int k = 0; k < 9; ++k)
        EXPECT_FALSE(table.actionIcons[k].isNull()) << k;
    EXPECT_TRUE(table.actionIcons[9].isNull());
    EXPECT_FALSE(QImage(":images/icon2.png").isNull());

    // The lock image is inlined as a base64 PNG inside an img tag. The test cuts out the base64,
    // decodes it and compares its pixels with the resource, after converting both to ARGB32 so
    // that format alone cannot differ.
    const QString prefix = " <img src=\"data:image/png;base64,";
    const QString suffix = "\"/>";
    ASSERT_TRUE(table.lockImageHtml.startsWith(prefix));
    ASSERT_TRUE(table.lockImageHtml.endsWith(suffix));
    const QString base64 =
        table.lockImageHtml.mid(prefix.size(), table.lockImageHtml.size() - prefix.size() - suffix.size());
    const QImage inline_ = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    const QImage original(":images/block_2.png");
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(inline_.convertToFormat(QImage::Format_ARGB32),
              original.convertToFormat(QImage::Format_ARGB32));
}

// With an empty store, the first start writes its defaults and sets its state fields to their
// start values.
TEST_F(MainWindowSetupTest, FirstStartStoresTheStartDefaults)
{
    TableWindow& table = start();
    EXPECT_EQ(GetSettingInt("Autoupdate"), 1);
    EXPECT_EQ(GetSettingString("Explorer->Directory"), "Output");
    EXPECT_EQ(GetSettingInt("Account->AutoLogin"), 1);
    for (const char* key : {"RoundingFlop", "RoundingTurn", "RoundingRiver"})
        EXPECT_EQ(GetSettingInt(key), 0) << key;
    EXPECT_EQ(GetSettingString("Version"), "v1.01");
    EXPECT_TRUE(table.lastOpenDir.isEmpty());
    EXPECT_EQ(table.selectedHand, -1);
    EXPECT_EQ(table.engineStatus, 1);   // TrelvikEngine is built beside the test program
    EXPECT_TRUE(table.labelTreeItems);
    EXPECT_FALSE(table.situation.collectStrategies);
    // Every Nash value starts as NaN, which marks it as not yet computed.
    for (const auto& street : table.situation.nashTable)
        for (float value : street)
            EXPECT_TRUE(std::isnan(value));
}

// Values already stored are kept, and the window reads rounding and the last folders from them;
// the version key is the only one overwritten.
TEST_F(MainWindowSetupTest, StoredStartSettingsAreKeptAndRead)
{
    OpenSettingsStore();
    SetSettingInt("Autoupdate", 0);
    SetSettingString("Explorer->Directory", "Solved");
    SetSettingInt("Account->AutoLogin", 0);
    SetSettingInt("RoundingFlop", 2);
    SetSettingInt("RoundingRiver", 1);
    SetSettingString("Version", "v1.00");
    SetSettingString("LastOpenDir", "/tmp/open");
    SetSettingString("LastSaveDir", "/tmp/save");
    SetSettingString("LastMergeDir", "/tmp/merge");

    TableWindow& table = start();
    EXPECT_EQ(GetSettingInt("Autoupdate"), 0);
    EXPECT_EQ(GetSettingString("Explorer->Directory"), "Solved");
    EXPECT_EQ(GetSettingInt("Account->AutoLogin"), 0);
    EXPECT_EQ(table.rounding[0], 2);
    // RoundingTurn was not stored, so it reads as 0 and is written back as 0.
    EXPECT_EQ(table.rounding[1], 0);
    EXPECT_EQ(table.rounding[2], 1);
    EXPECT_EQ(GetSettingInt("RoundingTurn"), 0);
    EXPECT_EQ(GetSettingString("Version"), "v1.01");
    EXPECT_EQ(table.lastOpenDir, "/tmp/open");
    EXPECT_EQ(table.lastSaveDir, "/tmp/save");
    EXPECT_EQ(table.lastMergeDir, "/tmp/merge");
}

TEST_F(MainWindowSetupTest, EmptyExplorerFolderIsReplaced)
{
    OpenSettingsStore();
    // An empty folder name counts as unset and is replaced by the default.
    SetSettingString("Explorer->Directory", "");
    start();
    EXPECT_EQ(GetSettingString("Explorer->Directory"), "Output");
}

} // namespace

// The preflop window lives as long as the main window; its menu entry shows it with the
// account and says whether the board has a flop to take a branch's tree to.
TEST_F(MainWindowSetupTest, PreflopEntryShowsThePreflopWindowWithTheAccount)
{
    // The preflop window exists from the start as a hidden child of the table.
    TableWindow& table = start();
    ASSERT_NE(table.preflopWindow, nullptr);
    EXPECT_EQ(table.preflopWindow->parent(), &table);
    EXPECT_FALSE(table.preflopWindow->isVisible());

    table.login = "player";
    table.accessToken = "token";
    // A full board, a two-card board and a three-card board; only the first and the last have a
    // flop.
    const struct {
        int cards[5];
        bool hasFlop;
    } boards[] = {{{0, 7, 14, 21, 28}, true}, {{0, 7, -1, -1, -1}, false}, {{0, 7, 14, -1, -1}, true}};
    for (const auto& board : boards) {
        std::copy(std::begin(board.cards), std::end(board.cards), table.situation.boardCards);
        // The flag is set to the wrong answer before each trigger, so every trigger must write it
        // again.
        table.preflopWindow->mainBoardHasFlop = !board.hasFlop;
        table.preflopMenu->actions().at(0)->trigger();
        EXPECT_EQ(table.preflopWindow->mainBoardHasFlop, board.hasFlop);
    }
    EXPECT_TRUE(table.preflopWindow->isVisible());
    EXPECT_EQ(table.preflopWindow->login, "player");
    EXPECT_EQ(table.preflopWindow->accessToken, "token");
    // A login or logout while the window is open reaches it too.
    table.PushLogout();
    EXPECT_TRUE(table.preflopWindow->login.isEmpty());
    EXPECT_TRUE(table.preflopWindow->accessToken.isEmpty());
    table.LoginSuccess("other", "token2");
    EXPECT_EQ(table.preflopWindow->login, "other");
    EXPECT_EQ(table.preflopWindow->accessToken, "token2");
    // Closes the preflop window so that it does not stay open after the test.
    table.preflopWindow->close();
}
