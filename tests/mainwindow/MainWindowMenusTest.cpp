/*
 * Tests the table window's folder-driven menus: each player's sizing button lists the bet sizing
 * files found under a BetSizings folder, and the apply button lists saved trees. Tests that expect
 * files in a menu create their folders and files before start(), or before an accepted editor
 * rebuilds the menus. Menus are compared as text through DescribeMenu, where each folder level
 * indents by two spaces. Entries are looked up by their exact text and triggered, then the
 * window's state is checked. Dialogs and file prompts are answered through the queues on `ui`.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/TableWindowFixture.h"
#include "model/formats/FlopTreeFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/settings/BetSizing.h"

#include "support/environment/MenuText.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

namespace {

// Writes the bytes with no format header. It reports success only when the file opened and every
// byte was written. Used for files the menus must leave out.
bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class MainWindowMenusTest : public TableWindowTest {
protected:
    QToolButton* sizingButton(int player) const
    {
        // For example, player 2 gives the object name "sizingButton2".
        return named<QToolButton>(QStringLiteral("sizingButton%1").arg(player));
    }

    static QAction* entry(QMenu* menu, const QString& text)
    {
        // Returns the first action whose text matches exactly. When none matches, it records a
        // non-fatal failure naming the text and returns null, so callers ASSERT_NE before
        // triggering.
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
};

TEST_F(MainWindowMenusTest, FolderMenusListOnlyTheirKindOfFileWithNestedFolders)
{
    QDir here;
    // Two levels of folders, so the menu has to nest a folder inside a folder.
    ASSERT_TRUE(here.mkpath("BetSizings/deep/deeper"));
    ASSERT_TRUE(here.mkpath("Tries/flops"));
    BetSizing plan = BetSizing::Default(1);
    // The name "a.b.bin" shows that the menu entry keeps only the text before the first dot: "a".
    ASSERT_TRUE(WriteBetSizingFile("BetSizings/a.b.bin", plan));
    ASSERT_TRUE(WriteBetSizingFile("BetSizings/deep/deeper/Pot.bin", plan));
    QFile sized("BetSizings/a.b.bin");
    ASSERT_TRUE(sized.open(QIODevice::ReadOnly));
    const QByteArray sizing = sized.readAll();
    // A valid sizing file is 211 bytes, so the copies 210 and 212 bytes long check that files of
    // the wrong length are left out.
    ASSERT_EQ(sizing.size(), 211);
    ASSERT_TRUE(WriteFile("BetSizings/short.bin", sizing.left(210)));
    ASSERT_TRUE(WriteFile("BetSizings/long.bin", sizing + '\0'));
    ASSERT_TRUE(WriteFlopTreeFile("Tries/flops/AhKd7c.bin", QByteArray("tree")));
    // junk.bin sits directly in Tries with no header, and only the flop tree may appear in the
    // situations menu.
    ASSERT_TRUE(WriteFile("Tries/junk.bin", QByteArray("junk")));

    TableWindow& table = start();
    // Entries read "name = path" and folders end in a slash. short.bin and long.bin are absent.
    EXPECT_EQ(DescribeMenu(sizingButton(0)->menu()),
              (QStringList{"a = BetSizings/a.b.bin", "deep/", "  deeper/", "    Pot = BetSizings/deep/deeper/Pot.bin"}));
    // The caller owns the returned menu, so it is held by unique_ptr here.
    std::unique_ptr<QMenu> tries(table.CreateMenuSituations(QDir("Tries"), sizingButton(0)));
    EXPECT_EQ(DescribeMenu(tries.get()), (QStringList{"flops/", "  AhKd7c = Tries/flops/AhKd7c.bin"}));
}

TEST_F(MainWindowMenusTest, ChosenSizingFileBecomesThatPlayersPlan)
{
    ASSERT_TRUE(QDir().mkpath("BetSizings"));
    BetSizing plan = BetSizing::Default(2);
    // A turn size and bet cap unlike the default's show that the file's plan, not a default one,
    // was loaded.
    plan.sizes[kTurn][0][0] = 0.66f;
    plan.maxBets = 3;
    ASSERT_TRUE(WriteBetSizingFile("BetSizings/Small.bin", plan));

    TableWindow& table = start();
    QAction* small = entry(sizingButton(1)->menu(), QStringLiteral("Small"));
    ASSERT_NE(small, nullptr);
    small->trigger();
    EXPECT_EQ(sizingButton(1)->text(), QStringLiteral("Small"));
    EXPECT_EQ(table.situation.betSizings[1].name, QStringLiteral("Small"));
    EXPECT_EQ(table.situation.betSizings[1].sizes[kTurn][0][0], 0.66f);
    EXPECT_EQ(table.situation.betSizings[1].maxBets, 3);
    EXPECT_EQ(table.situation.betSizings[0].name, sizingButton(0)->text());   // the others keep theirs
}

TEST_F(MainWindowMenusTest, SizingEditorOpensOnTheClickedPlayersPlanAndTheMenusAreBuiltAgain)
{
    TableWindow& table = start();
    ASSERT_TRUE(QDir().mkpath("BetSizings"));
    int asked = 0;
    // This queued answer takes the place of the sizing editor. It checks that the editor's parent
    // is the window and counts how often it is shown.
    ui.dialogAnswers.push_back([&](QDialog* dialog) {
        ++asked;
        EXPECT_EQ(dialog->parent(), &table);
        // What the editor's Save and Apply do: a stored plan and a new name.
        table.situation.betSizings[2].name = QStringLiteral("Wide");
        EXPECT_TRUE(WriteBetSizingFile("BetSizings/Wide.bin", table.situation.betSizings[2]));
        return int(QDialog::Accepted);
    });
    sizingButton(2)->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sizingButton(2)->text(), QStringLiteral("Wide"));
    // After the editor is accepted, every player's menu is built again, so each one lists the new
    // file.
    for (int player = 0; player < kPlayerCount; ++player)
        EXPECT_EQ(DescribeMenu(sizingButton(player)->menu()), QStringList{"Wide = BetSizings/Wide.bin"}) << player;
}

TEST_F(MainWindowMenusTest, SavedTreeLoadsBackFromTheApplyButtonsMenu)
{
    TableWindow& saver = start();
    saver.PushApplySituation();
    const BoardMask flop = CardBit(0) | CardBit(5) | CardBit(10);
    saver.situation.pathFlops = {{flop, QStringLiteral("Results/flop.bin")}};
    const auto savedPathFlops = saver.situation.pathFlops;   // the next start() closes the saver
    QByteArray saved;
    // The tree is serialised before saving, so the reloaded tree can be compared with it byte for
    // byte.
    TreeBuffer(saver.situation).GenTreeBufferWithHeader(saver.treeRoot, saved);
    ui.fileAnswers.push_back(QStringLiteral("Tries/Mine.bin"));
    saver.PushApplySituation();   // the button now reads "Save Tree"
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].caption, QStringLiteral("Save Sizing"));
    EXPECT_EQ(ui.fileRequests[0].dir, QStringLiteral("./Tries/"));
    QFile file("Tries/Mine.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file must begin with the fixed four-byte header.
    EXPECT_TRUE(file.read(4) == QByteArray("\x25\x0d\x73\x4d", 4));
    // Once a tree is saved, the street buttons are disabled.
    for (QRadioButton* street : saver.findChildren<QRadioButton*>()) {
        if (QStringList{"Flop", "Turn", "River"}.contains(street->text())) {
            EXPECT_FALSE(street->isEnabled()) << street->text().toStdString();
        }
    }

    TableWindow& loader = start();   // closes the saver
    // The new window's apply menu lists the saved tree by its base name.
    QAction* mine = entry(named<QToolButton>("applySituationButton")->menu(), QStringLiteral("Mine"));
    ASSERT_NE(mine, nullptr);
    mine->trigger();
    EXPECT_EQ(loader.scrollArea->windowTitle(), QStringLiteral("Trelvik v1.01 [Tree] Tries/Mine.bin"));
    ASSERT_NE(loader.treeRoot, nullptr);
    QByteArray loaded;
    TreeBuffer(loader.situation).GenTreeBufferWithHeader(loader.treeRoot, loaded);
    // The reloaded tree serialises to the same bytes, and its path flops come back unchanged.
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(loader.situation.pathFlops, savedPathFlops);
}

} // namespace
