/*
 * Tests opening and saving situation files through the table window. applyRiver sets up and
 * applies a river situation, and save writes it through the fixture while checking that no message
 * appeared. OpenResultFile, PushOpen and drops then read files back into a fresh or busy window,
 * and the tests compare the form, the tree and the settings. WindowState takes a snapshot of what
 * a user sees plus node and result counts, so the damaged-file tests can show that a failed open
 * changes nothing. Other tests cover ICM and rake files, a turn tree on a three-card board, the
 * remembered folders of the file dialogs, drops, the File menu's merge and share entries, and
 * flops saved by the preflop engine.
 */
#include "mainwindow/MainWindow.h"

#include "analysis/ICMWindow.h"
#include "mainwindow/HeadsUpSituation.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/preflop/PreflopSituationFile.h"
#include "model/settings/IcmEquity.h"
#include "model/tree/StrategyLookup.h"

#include "support/engines/EngineSpotSupport.h"
#include "support/engines/MorvaskSaveFlops.h"
#include "support/engines/PreflopEngineSupport.h"
#include "support/situations/GameTreeSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <vector>

namespace {

class MainWindowFilesTest : public TableWindowTest {
protected:

    // Applies the river of the form: Player3 folded before it, Player2 out of position,
    // Player1 with a bet and his own stack, and a plan that bets the pot.
    void applyRiver(TableWindow& table)
    {
        streetButton(kRiver)->setChecked(true);
        // Player3 is folded, both remaining players bet 2.5, and Player1's stack is 61.25.
        table.playerFolds[2] = 1;
        table.situation.playerBets[0] = 2.5f;
        table.situation.playerBets[1] = 2.5f;
        table.situation.playerStacks[0] = 61.25f;
        // Index 1 makes Player2 the out-of-position player.
        named<QComboBox>("oopPlayerBox")->setCurrentIndex(1);
        // The start pot is 7.25, which the pot edit later shows as 7.25 + 2.5 + 2.5 = 12.25.
        named<QDoubleSpinBox>("potSpin")->setValue(7.25);
        BetSizing plan = StreetPlan({kRiver}, {1.0f}, 1);
        plan.name = QStringLiteral("pot bet");
        table.situation.betSizings[0] = plan;
        table.situation.betSizings[1] = plan;
        table.PushApplySituation();
        // An ASSERT in a void helper only returns from the helper, so callers go on after a
        // failure.
        ASSERT_EQ(table.situationApplied, 1);
    }

    QString save(const QString& name)
    {
        const QString path = saveSituation(name);
        // Any message after saving fails the test and shows the latest message's text.
        EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages.back().text.toStdString());
        return path;
    }


    // Drags data onto the window, which takes every drag, and drops it there.
    void dropOn(TableWindow& table, QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&table, &enter);
        // The window must accept the enter event before the drop is sent at the same point.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&table, &drop);
    }
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An empty array is returned when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Has the preflop engine solve a small preflop game on one flop with SaveFlops, in-process: it
// writes the solved flops below the working folder (one flop keeps the solve short under the
// sanitizers). The files, in name order.
QStringList WriteSolvedFlops()
{
    auto game = MakePreflopGame({30, 30, 30}, {"AA,KK,AKs", "QQ,JJ,AQs", "TT,99,KQs"}, "AhKd7c", true);
    // The solve writes the solved flop files below the working folder and returns their paths in
    // name order.
    return SolveAndSaveFlops(*game);
}

// What a user sees of the situation on show, and the tree behind it.
struct WindowState {
    // Board cards and stacks are copied. When a tree exists, every node is counted along with the
    // total of their strategy entries.
    explicit WindowState(const TableWindow& table, const QStringList& texts)
        : title(table.scrollArea->windowTitle()), root(table.treeRoot), applied(table.situationApplied),
          items(texts), startPot(table.situation.startPot), nodeIds(table.situation.nodeIdMap.size())
    {
        std::copy(std::begin(table.situation.boardCards), std::end(table.situation.boardCards), board);
        std::copy(std::begin(table.situation.playerStacks), std::end(table.situation.playerStacks), stacks);
        if (root)
            ForEachNode(table.treeRoot, [this](GameNode* n) { results += int(n->strategies.size()); ++nodes; });
    }
    bool operator==(const WindowState& o) const
    {
        // The root is compared by address, so a newly built tree of the same shape still counts as
        // a change.
        return title == o.title && root == o.root && applied == o.applied && items == o.items
            && startPot == o.startPot && nodeIds == o.nodeIds && nodes == o.nodes && results == o.results
            && std::equal(std::begin(board), std::end(board), o.board)
            && std::equal(std::begin(stacks), std::end(stacks), o.stacks);
    }

    QString title;
    const GameNode* root;
    int applied;
    QStringList items;
    float startPot;
    size_t nodeIds;
    int board[kBoardCardCount];
    float stacks[kPlayerCount];
    // Both counts stay 0 when there is no tree.
    int nodes = 0;
    int results = 0;
};

TEST_F(MainWindowFilesTest, SavedRiverOpensInAFreshWindowAsItWasApplied)
{
    TableWindow& saved = start();
    applyRiver(saved);
    const QStringList texts = itemTexts(kRiver);
    const QString path = save("river.bin");
    // A save records its folder both in the window and in the LastSaveDir setting. The fresh
    // window below reads it back from there.
    EXPECT_EQ(saved.lastSaveDir, folder.path());
    EXPECT_EQ(GetSettingString("LastSaveDir"), folder.path());
    // The window is closed so the next start() builds a new one with nothing applied.
    closeWindow();

    TableWindow& table = start();
    EXPECT_EQ(table.lastSaveDir, folder.path());
    ASSERT_TRUE(table.OpenResultFile(path));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(table.scrollArea->windowTitle(), "Trelvik v1.01 [Situation] " + path);
    EXPECT_EQ(table.situationApplied, 1);
    EXPECT_EQ(table.boardCardCount, 5);
    EXPECT_TRUE(streetButton(kRiver)->isChecked());
    // An opened situation counts as applied. The street is locked and the apply button becomes
    // "Save Tree" with no menu.
    EXPECT_FALSE(streetButton(kRiver)->isEnabled());
    EXPECT_EQ(named<QToolButton>("applySituationButton")->text(), "Save Tree");
    EXPECT_EQ(named<QToolButton>("applySituationButton")->menu(), nullptr);
    EXPECT_EQ(itemTexts(kRiver), texts);
    ExpectItemsLinked(view(kRiver));
    EXPECT_TRUE(view(kRiver)->isEnabled());
    EXPECT_TRUE(placed("Calculate River", {970, 628, 140, 20})->isEnabled());

    EXPECT_EQ(table.situation.oopPlayer, 1);
    EXPECT_EQ(named<QComboBox>("oopPlayerBox")->currentIndex(), 1);
    EXPECT_EQ(table.situation.startPot, 7.25f);
    EXPECT_EQ(table.situation.playerStacks[0], 61.25f);
    EXPECT_EQ(table.situation.playerBets[0], 2.5f);
    EXPECT_EQ(table.playerFolds[2], 1);
    // 7.25 start pot plus two bets of 2.5 gives 12.25.
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "12.25");
    EXPECT_EQ(named<QToolButton>("stacksButton")->toolTip(),
              "StackPlayer1\t61.25\t2.50\nStackPlayer2\t100.00\t2.50\nStackPlayer3\t100.00\t0.00\tFold");
    EXPECT_EQ(table.situation.betSizings[0].name, "pot bet");
    EXPECT_EQ(named<QToolButton>("sizingButton0")->text(), "pot bet");
    // The tree hangs below the river's stubs, which carry the saved ranges.
    ASSERT_NE(table.streetRoots[kRiver], nullptr);
    EXPECT_EQ(table.treeRoot->parent, table.situation.rangeNodes[kRiver][2]);
    // Node id 0 maps to the tree's root.
    EXPECT_EQ(table.situation.nodeIdMap.at(0), table.treeRoot);
}

TEST_F(MainWindowFilesTest, OpenReplacesTheSituationOnShow)
{
    TableWindow& table = start();
    table.PushApplySituation();
    // The flop is saved from the default situation, applied as it starts.
    const QString flop = save("flop.bin");
    table.PushClearSituation();
    applyRiver(table);
    GameNode* riverRoot = table.treeRoot;

    ASSERT_TRUE(table.OpenResultFile(flop));
    // Opening the flop file replaces the river tree, empties the river's roots and view, and sets
    // the board back to three cards.
    EXPECT_NE(table.treeRoot, riverRoot);
    EXPECT_EQ(table.treeRoot->street, kFlop);
    EXPECT_EQ(table.streetRoots[kRiver], nullptr);
    EXPECT_EQ(view(kRiver)->topLevelItemCount(), 0);
    EXPECT_EQ(table.boardCardCount, 3);
    EXPECT_EQ(named<QToolButton>("applySituationButton")->text(), "Save Tree");
}

// The amounts under ICM are the buffer's own numbers, not the rounded texts the form shows.
TEST_F(MainWindowFilesTest, IcmFileTakesItsAmountsFromTheBuffersNumbers)
{
    TableWindow& saved = start();
    named<QComboBox>("payModeBox")->setCurrentIndex(ICMConfig::Icm);
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* window = qobject_cast<ICMWindow*>(dialog);
        // The answer fills the ICM config directly: stacks 120, 80.5 and 300, a pot of 12.4, and
        // the first two seats as Player1 and Player2.
        window->config.stacks = {120, 80.5f, 300};
        window->config.prizes = {50, 30, 20};
        window->config.seatPlayer1 = 0;
        window->config.seatPlayer2 = 1;
        window->config.pot = 12.4f;
        return int(QDialog::Accepted);
    });
    named<QPushButton>("payButton")->click();
    // Player3 is folded before applying, so the situation is played by the two seated players.
    saved.playerFolds[2] = 1;
    saved.PushApplySituation();
    const QString path = save("icm.bin");
    closeWindow();

    TableWindow& table = start();
    ASSERT_TRUE(table.OpenResultFile(path));
    EXPECT_EQ(table.situation.icmConfig.mode, ICMConfig::Icm);
    EXPECT_EQ(named<QComboBox>("payModeBox")->currentIndex(), ICMConfig::Icm);
    // 80.5 is the smaller of the two seated stacks, 120 and 80.5.
    EXPECT_EQ(table.effStack, 80.5f);
    EXPECT_EQ(table.situation.startPot, 12.4f);
    EXPECT_EQ(named<QLineEdit>("effStackEdit")->text(), "80.5");
    EXPECT_EQ(named<QLineEdit>("potEdit")->text(), "12.4");
    EXPECT_FALSE(named<QLineEdit>("potEdit")->isHidden());
    float equity[4] = {};
    // Equity is computed from the prizes and four amounts, the three stacks plus the pot. The
    // window's two seat equities must match the first two results.
    IcmEquity({50, 30, 20}, {120, 80.5f, 300, 12.4f}, 4, equity);
    EXPECT_FLOAT_EQ(table.icmSeatEquity[0], equity[0]);
    EXPECT_FLOAT_EQ(table.icmSeatEquity[1], equity[1]);
}

// A file in rake mode brings its stacks too: the next save writes the tree's own.
TEST_F(MainWindowFilesTest, RakeFileBringsItsStacksAndRake)
{
    TableWindow& saved = start();
    named<QComboBox>("payModeBox")->setCurrentIndex(ICMConfig::Rake);
    saved.situation.icmConfig.rakePercent = 5.0f;
    saved.situation.icmConfig.rakeCap = 3.0f;
    saved.situation.playerStacks[1] = 42.0f;
    saved.PushApplySituation();
    const QString path = save("rake.bin");
    closeWindow();

    TableWindow& table = start();
    // The fresh window is given a different stack, so that only the file can bring back 42.
    table.situation.playerStacks[1] = 100.0f;
    ASSERT_TRUE(table.OpenResultFile(path));
    EXPECT_EQ(table.situation.icmConfig.mode, ICMConfig::Rake);
    EXPECT_EQ(table.situation.icmConfig.rakePercent, 5.0f);
    EXPECT_EQ(table.situation.icmConfig.rakeCap, 3.0f);
    EXPECT_EQ(table.situation.playerStacks[1], 42.0f);
    EXPECT_EQ(table.situation.startPot, 10.0f);
    EXPECT_EQ(table.effStack, 0.0f);
}

// A file that does not read whole changes nothing on show, whatever part of it is damaged.
TEST_F(MainWindowFilesTest, DamagedFilesLeaveTheWindowAsItWas)
{
    TableWindow& table = start();
    applyRiver(table);
    QFile saved(save("good.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray good = saved.readAll();
    ASSERT_TRUE(table.OpenResultFile(saved.fileName()));
    // The file starts with a 4-byte magic. A little-endian 32-bit tree length sits at offset 4 and
    // the tree bytes start at 8, so the results begin at 8 + treeLength.
    const qint32 treeLength = qFromLittleEndian<qint32>(good.constData() + 4);
    const int resultsAt = 8 + treeLength;

    using Damage = std::function<QByteArray()>;
    // cut keeps only the first `size` bytes. flip XORs one byte with a fixed mask, so that byte
    // always changes.
    auto cut = [&good](int size) { return [&good, size] { return good.left(size); }; };
    auto flip = [&good](int at) {
        return [&good, at] {
            QByteArray damaged = good;
            damaged[at] = char(damaged[at] ^ 0x5a);
            return damaged;
        };
    };
    const struct {
        const char* label;
        // Damage is applied at every stage: the magic, the tree length, the tree bytes, the
        // results length and the results bytes. "tree length too long" changes the length's most
        // significant byte.
        Damage damage;
    } cases[] = {
        {"empty", cut(0)},
        {"magic only", cut(4)},
        {"other magic", flip(0)},
        {"tree length cut", cut(6)},
        {"tree cut", cut(resultsAt - 10)},
        {"tree stream damaged", flip(8 + treeLength / 2)},
        {"tree length too long", flip(7)},
        {"results length cut", cut(resultsAt + 2)},
        {"results cut", cut(resultsAt + 10)},
        {"results stream damaged", flip(resultsAt + 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("damaged.bin"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.damage());
        file.close();

        // A snapshot is taken before each open, and the messages are cleared so each case must
        // raise exactly one error.
        const WindowState before(table, itemTexts(kRiver));
        ui.messages.clear();
        EXPECT_FALSE(table.OpenResultFile(path));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, "This file is not situation");
        EXPECT_TRUE(WindowState(table, itemTexts(kRiver)) == before);
    }
    ui.messages.clear();
    // A missing file also fails with a single message, whose text is not checked.
    EXPECT_FALSE(table.OpenResultFile(QDir(folder.path()).filePath("missing.bin")));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(MainWindowFilesTest, TreeForMoreCardsThanTheBoardHoldsIsRefusedBeforeAnythingChanges)
{
    TableWindow& table = start();
    streetButton(kTurn)->setChecked(true);
    table.PushApplySituation();
    QByteArray turn;
    // The applied turn tree is serialized with its header into `turn`, to be read back later over
    // a flop board.
    TreeBuffer(table.situation).GenTreeBufferWithHeader(table.treeRoot, turn);
    table.PushClearSituation();
    // With the turn and river cards removed, the apply builds a three-card flop situation.
    table.situation.boardCards[3] = kNoCard;
    table.situation.boardCards[4] = kNoCard;
    table.PushApplySituation();
    GameNode* flopRoot = table.treeRoot;

    EXPECT_FALSE(table.ReadTreeFromBuffer(turn.constData(), int(turn.size()), false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "This tree for turn but set only 3 cards");
    // The refused read leaves the flop tree and the applied state exactly as they were.
    EXPECT_EQ(table.treeRoot, flopRoot);
    EXPECT_EQ(table.situationApplied, 1);

    // With the board's card dealt the tree applies over the flop, and the board stays.
    table.situation.boardCards[3] = 40;   // Qh
    EXPECT_TRUE(table.ReadTreeFromBuffer(turn.constData(), int(turn.size()), false));
    EXPECT_EQ(table.treeRoot->street, kTurn);
    EXPECT_EQ(table.situation.boardCards[3], 40);
    // A buffer cut to its first 100 bytes is refused.
    EXPECT_FALSE(table.ReadTreeFromBuffer(turn.constData(), 100, false));
}

TEST_F(MainWindowFilesTest, FileDialogsStartInTheRememberedFoldersAndCancelChangesNothing)
{
    TableWindow& table = start();
    // With nothing applied, saving only reports a message and never opens a file dialog.
    table.PushSave();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Not found situation for save");
    EXPECT_TRUE(ui.fileRequests.empty());

    applyRiver(table);
    table.PushSave();   // cancelled
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, "Save Situation");
    EXPECT_EQ(ui.fileRequests[0].filter, "*.bin");
    // A cancelled dialog leaves lastSaveDir empty.
    EXPECT_TRUE(table.lastSaveDir.isEmpty());

    // A name without a suffix gets the one folder views list.
    QDir(folder.path()).mkdir("saved");
    const QString savedDir = QDir(folder.path()).filePath("saved");
    // The name "spot" has no suffix and is saved as spot.bin.
    ui.fileAnswers.push_back(QDir(savedDir).filePath("spot"));
    table.PushSave();
    EXPECT_TRUE(QFileInfo::exists(QDir(savedDir).filePath("spot.bin")));
    EXPECT_EQ(table.lastSaveDir, savedDir);

    // A save that fails says why and is not remembered.
    ui.messages.clear();
    // The folders in this path do not exist, so the write fails.
    ui.fileAnswers.push_back(QDir(folder.path()).filePath("no/such/folder/spot.bin"));
    table.PushSave();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_TRUE(ui.messages[0].text.startsWith("Cannot write"));
    EXPECT_EQ(table.lastSaveDir, savedDir);
    // The next dialog still starts in the last folder where a save succeeded.
    EXPECT_EQ(ui.fileRequests.back().dir, savedDir);

    ui.messages.clear();
    // The answer queue is empty here, so this open is cancelled and lastOpenDir stays empty.
    table.PushOpen();   // cancelled
    EXPECT_EQ(ui.fileRequests.back().caption, "Open Situation");
    EXPECT_EQ(ui.fileRequests.back().filter, "*.bin");
    EXPECT_TRUE(table.lastOpenDir.isEmpty());
    ui.fileAnswers.push_back(QDir(savedDir).filePath("spot.bin"));
    table.PushOpen();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(table.lastOpenDir, savedDir);
    // A successful open stores its folder in the window and in the LastOpenDir setting.
    EXPECT_EQ(GetSettingString("LastOpenDir"), savedDir);
    EXPECT_TRUE(table.scrollArea->windowTitle().endsWith("spot.bin"));
}

TEST_F(MainWindowFilesTest, DropOpensOnlyTheFirstLocalFile)
{
    TableWindow& table = start();
    applyRiver(table);
    const QString river = save("river.bin");
    table.PushClearSituation();
    table.PushApplySituation();
    const QString flop = save("flop.bin");
    table.PushClearSituation();

    QMimeData text;
    // Plain text holding a path is not a file drop and opens nothing.
    text.setText(river);
    dropOn(table, text);
    EXPECT_EQ(table.situationApplied, 0);

    QMimeData remote;
    // A URL that is not a local file is ignored as well.
    remote.setUrls({QUrl("http://example.org/river.bin")});
    dropOn(table, remote);
    EXPECT_EQ(table.situationApplied, 0);

    QMimeData files;
    // With two local files dropped, only the first, the river, is opened.
    files.setUrls({QUrl::fromLocalFile(river), QUrl::fromLocalFile(flop)});
    dropOn(table, files);
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text.toStdString());
    ASSERT_EQ(table.situationApplied, 1);
    EXPECT_EQ(table.treeRoot->street, kRiver);
}

} // namespace

// The File menu offers merging on an applied flop tree and the share on a solved heads-up flop
// paid in chips; each entry runs its command.
TEST_F(MainWindowFilesTest, FileMenuOffersMergeAndShareWhereTheyCanWork)
{
    // Merge is enabled for an applied flop tree, solved or not. Share needs a solved heads-up flop
    // with no rake. A turn or a cleared situation enables neither. Setting treeVersion to
    // TreeBufferVersion marks the tree as solved.
    const struct {
        const char* label;
        std::function<void(TableWindow&)> set;
        bool merge;
        bool share;
    } cases[] = {
        {"nothing applied", [](TableWindow&) {}, false, false},
        {"an unsolved flop of three players", [this](TableWindow& w) {
             streetButton(kFlop)->setChecked(true);
             w.PushApplySituation();
         }, true, false},
        {"a solved flop of three players", [this](TableWindow& w) {
             streetButton(kFlop)->setChecked(true);
             w.PushApplySituation();
             w.treeVersion = TreeBufferVersion;
         }, true, false},
        {"a solved heads-up turn", [this](TableWindow& w) {
             ApplyHeadsUp(w, streetButton(kTurn), kTurn);
             w.treeVersion = TreeBufferVersion;
         }, false, false},
        {"an unsolved heads-up flop", [this](TableWindow& w) {
             ApplyHeadsUp(w, streetButton(kFlop), kFlop);
         }, true, false},
        {"a solved heads-up flop", [this](TableWindow& w) {
             ApplyHeadsUp(w, streetButton(kFlop), kFlop);
             w.treeVersion = TreeBufferVersion;
         }, true, true},
        {"a solved heads-up flop with rake", [this](TableWindow& w) {
             ApplyHeadsUp(w, streetButton(kFlop), kFlop);
             w.treeVersion = TreeBufferVersion;
             w.situation.icmConfig.mode = ICMConfig::Rake;
         }, true, false},
        {"a cleared heads-up flop", [this](TableWindow& w) {
             ApplyHeadsUp(w, streetButton(kFlop), kFlop);
             w.treeVersion = TreeBufferVersion;
             w.PushClearSituation();
         }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh window, so no state carries over from the case before.
        TableWindow& table = start();
        c.set(table);
        // As when the user opens the menu.
        ASSERT_TRUE(QMetaObject::invokeMethod(table.fileMenu, "aboutToShow"));
        EXPECT_EQ(table.mergeAction->isEnabled(), c.merge);
        EXPECT_EQ(table.shareAction->isEnabled(), c.share);
        EXPECT_TRUE(table.mergeAction->shortcut().isEmpty());
        EXPECT_TRUE(table.shareAction->shortcut().isEmpty());
    }

    // With nothing applied, merge still asks for a folder, cancelled by the empty queue. Share
    // only reports a message.
    TableWindow& table = start();
    ui.messages.clear();
    ui.fileRequests.clear();
    table.mergeAction->trigger();   // the folder dialog, cancelled
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests.front().caption, "Choose situations directory");
    table.shareAction->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front().text, "Not found situation for share");
}

// The preflop engine's solved flops open as situations, from the menu or a drop: the line's
// flop tree on the solved flop, with the flop's strategies. The window still saves under its
// own magic, and a file of any other magic is refused as before.
TEST_F(MainWindowFilesTest, SolvedFlopsOfThePreflopEngineOpenWithTheirTreeAndStrategies)
{
    // The hand tables are set up before the engine solves.
    InitHandTables();
    const QStringList files = WriteSolvedFlops();
    ASSERT_FALSE(files.isEmpty());
    TableWindow& table = start();
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        // Each file is opened through PushOpen with its path queued as the dialog's answer.
        ui.fileAnswers.push_back(path);
        table.PushOpen();
        // Any message during an open fails the test and is reported.
        for (const auto& message : ui.messages)
            ADD_FAILURE() << message.text.toStdString();
        ASSERT_EQ(table.situationApplied, 1);
        EXPECT_EQ(table.scrollArea->windowTitle(), "Trelvik v1.01 [Situation] " + path);
        EXPECT_EQ(table.boardCardCount, 3);
        EXPECT_TRUE(streetButton(kFlop)->isChecked());
        // The mask of the first three slots has three bits set only when three distinct cards were
        // placed.
        BoardMask flop = 0;
        for (int slot = 0; slot < kFlopCardCount; ++slot)
            flop |= CardBit(table.situation.boardCards[slot]);
        EXPECT_EQ(qPopulationCount(quint64(flop)), kFlopCardCount);
        EXPECT_EQ(table.situation.boardCards[3], kNoCard);
        // The file name begins with the flop's cards with the spaces removed.
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(BoardToString(flop).remove(' ')));
        ASSERT_NE(table.treeRoot, nullptr);
        EXPECT_EQ(table.treeRoot->street, kFlop);
        EXPECT_FALSE(itemTexts(kFlop).isEmpty());
        // Every action of the first decision has its strategy on the solved flop.
        ASSERT_FALSE(table.treeRoot->children.empty());
        for (GameNode* action : table.treeRoot->children)
            EXPECT_EQ(action->strategies.count(flop), 1u) << action->name.toStdString();
    }

    const QString resaved = save("resaved.bin");
    // The first four bytes of the resaved file hold the window's own magic, read as little-endian.
    EXPECT_EQ(qFromLittleEndian<quint32>(ReadAll(resaved).constData()), SituationFileMagic);
    ASSERT_TRUE(table.OpenResultFile(resaved));

    // A copy of a solved-flop file gets the preflop situation magic in its first four bytes.
    // Dropping it must be refused, and the title must still name the resaved file.
    QByteArray foreign = ReadAll(files.front());
    qToLittleEndian<quint32>(PreflopSituationFileMagic, foreign.data());
    const QString foreignPath = QDir(folder.path()).filePath(QStringLiteral("foreign.bin"));
    ASSERT_TRUE(WriteAll(foreignPath, foreign));
    ui.messages.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(foreignPath)});
    dropOn(table, data);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "This file is not situation");
    EXPECT_EQ(table.scrollArea->windowTitle(), "Trelvik v1.01 [Situation] " + resaved);
}
