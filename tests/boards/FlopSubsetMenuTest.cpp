/*
 * Checks CreateMenuFlops, which turns a folder tree of flop subset files into a menu whose entries
 * call a given slot on a given receiver. As the expected strings show, each file entry reads as
 * "name - count = path", folders end in a slash, and a folder's contents are indented two spaces.
 * The tests write real files and folders, then build the menu from the relative path. They compare
 * DescribeMenu's lines, check who owns the menu and its actions, and check what a triggered entry
 * does.
 */
#include "boards/FlopSubsetMenu.h"
#include "model/cards/HandTables.h"

#include "support/environment/MenuText.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// True only when the file opened for writing and every byte went out. A short write counts as
// failure, so a test stops at its ASSERT instead of comparing a menu built from a truncated file.
bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FlopSubsetMenuTest : public ::testing::Test {
protected:
    // Runs once, before any test of the suite, because the menu builder parses cards from the
    // files.
    static void SetUpTestSuite() { InitHandTables(); }
    // A folder that could not be made ends the test before any file is written.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    TemporaryWorkingFolder folder;
};

TEST_F(FlopSubsetMenuTest, ListsSubsetFilesAndFoldersByName)
{
    QDir here;
    ASSERT_TRUE(here.mkpath("FlopSubset/old.sets"));
    ASSERT_TRUE(here.mkpath("FlopSubset/empty"));
    ASSERT_TRUE(here.mkpath("FlopSubset/Zeta"));
    // b.txt holds two flops plus the line "2h2d2s:3", and its entry is expected to count 2.
    ASSERT_TRUE(WriteFile("FlopSubset/b.txt", "AhKd7c\nAsKh7d\n2h2d2s:3\n"));
    ASSERT_TRUE(WriteFile("FlopSubset/A.TXT", "QhQd2c"));
    ASSERT_TRUE(WriteFile("FlopSubset/a.b.txt", "AhKd7c"));
    // a.b.txt, c.csv, nothing.txt (which has no flop) and .hidden.txt have no entry in the
    // expected list, while A.TXT does, so the extension is matched regardless of case.
    ASSERT_TRUE(WriteFile("FlopSubset/c.csv", "AhKd7c"));
    ASSERT_TRUE(WriteFile("FlopSubset/nothing.txt", "no flop here\n\n"));
    ASSERT_TRUE(WriteFile("FlopSubset/.hidden.txt", "AhKd7c"));
    ASSERT_TRUE(WriteFile("FlopSubset/old.sets/x.txt", "AhKd7c"));
    // The same three cards appear in two orders and the entry counts 1.
    ASSERT_TRUE(WriteFile("FlopSubset/Zeta/twice.txt", "AhKd7c\nKdAh7c"));

    QToolButton button;
    // The menu is declared after the button, so it is destroyed first. Deleting a QObject removes
    // it from its parent's children, so the button does not delete it a second time.
    std::unique_ptr<QMenu> menu(CreateMenuFlops(QDir("FlopSubset"), &button, &button, SLOT(click())));
    EXPECT_EQ(menu->parent(), &button);   // the button frees its menu
    // The folder old.sets shows as "old", and the empty folder still gets a submenu. Names sort
    // regardless of case, so A comes before b and Zeta comes last.
    EXPECT_EQ(DescribeMenu(menu.get()), (QStringList{
                                         "A - 1 = FlopSubset/A.TXT",
                                         "b - 2 = FlopSubset/b.txt",
                                         "empty/",
                                         "old/",
                                         "  x - 1 = FlopSubset/old.sets/x.txt",
                                         "Zeta/",
                                         "  twice - 1 = FlopSubset/Zeta/twice.txt",
                                     }));
    // The file entries, at every depth, belong to the button.
    std::function<void(const QMenu*)> expectOwnedByButton = [&](const QMenu* shown) {
        for (QAction* action : shown->actions()) {
            // Submenus are walked rather than checked, so only the leaf entries must be owned by
            // the button.
            if (action->menu())
                expectOwnedByButton(action->menu());
            else
                EXPECT_EQ(action->parent(), &button) << action->text().toStdString();
        }
    };
    expectOwnedByButton(menu.get());
}

TEST_F(FlopSubsetMenuTest, EntriesReachTheOwnersSlot)
{
    ASSERT_TRUE(QDir().mkpath("FlopSubset"));
    ASSERT_TRUE(WriteFile("FlopSubset/one.txt", "AhKd7c"));
    QToolButton button;
    button.setCheckable(true);
    std::unique_ptr<QMenu> menu(CreateMenuFlops(QDir("FlopSubset"), &button, &button, SLOT(toggle())));
    ASSERT_EQ(menu->actions().size(), 1);
    // The receiver lives on this thread, so trigger() runs the toggle slot at once, before the
    // check below.
    menu->actions().front()->trigger();
    EXPECT_TRUE(button.isChecked());
}

TEST_F(FlopSubsetMenuTest, MissingFolderGivesAnEmptyMenuAndLinksToFoldersAreNotFollowed)
{
    QToolButton button;
    // No FlopSubset folder exists yet, so this builds from a missing path.
    std::unique_ptr<QMenu> missing(CreateMenuFlops(QDir("FlopSubset"), &button, &button, SLOT(click())));
    EXPECT_TRUE(missing->actions().isEmpty());

    ASSERT_TRUE(QDir().mkpath("FlopSubset/sets"));
    ASSERT_TRUE(WriteFile("FlopSubset/sets/x.txt", "AhKd7c"));
    // A link back to the top would make the menu endless.
    ASSERT_TRUE(QFile::link(QDir("FlopSubset").absolutePath(), "FlopSubset/sets/loop"));
    // The link to a file is listed under its own name, while the link to a folder, "loop", is
    // absent from the expected lines.
    ASSERT_TRUE(QFile::link(QDir("FlopSubset/sets/x.txt").absolutePath(), "FlopSubset/linked.txt"));
    std::unique_ptr<QMenu> menu(CreateMenuFlops(QDir("FlopSubset"), &button, &button, SLOT(click())));
    EXPECT_EQ(DescribeMenu(menu.get()), (QStringList{
                                         "linked - 1 = FlopSubset/linked.txt",
                                         "sets/",
                                         "  x - 1 = FlopSubset/sets/x.txt",
                                     }));
}
