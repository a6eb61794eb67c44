/*
 * Drives ExplorerWindow through its table, buttons and signals over a real folder tree in a
 * temporary working folder. Every dialog, message box and file chooser is answered from the queues
 * of a ScriptedUserInterface, which also records what was asked. Each test writes its files first
 * and then calls open(), since the listing is built when the window is made and later changes show
 * only after Refresh or a walk. The key Explorer->Directory, set to Root in SetUp, is where the
 * window starts; tests read currentFolder and that key to tell walking apart from choosing a new
 * root.
 */
#include "jobs/ExplorerWindow.h"

#include "jobs/SituationFileTable.h"
#include "model/settings/SettingsStore.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/SituationDescriptionFile.h"
#include "support/situations/SituationFileTableSupport.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

// The explorer over a root "Root" that holds the files and folders a test puts there.
class ExplorerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later path is relative to the temporary working folder, so nothing runs unless it
        // was made.
        ASSERT_TRUE(folder.isValid());
        OpenSettingsStore();
        ASSERT_TRUE(QDir(".").mkdir("Root"));
        // The window reads its root from this key when it is made, so the key must be set before
        // open().
        SetSettingString("Explorer->Directory", "Root");
    }
    void TearDown() override
    {
        // Reverse of SetUp: the window, which reads and writes settings, goes first, and the store
        // it used closes after it.
        window.reset();
        CloseSettingsStore();
    }

    ExplorerWindow& open()
    {
        // No parent: the fixture owns the window through the unique_ptr, and a second open()
        // destroys the first.
        window = std::make_unique<ExplorerWindow>(nullptr);
        return *window;
    }

    static bool put(const QString& path)
    {
        // A default description is enough to be listed, whatever the suffix, as x.y.bin and b.sit
        // show.
        SituationDescriptionFile described;
        return described.write(path);
    }

    QPushButton* button(const QString& text) const { return ButtonWithText(*window, text); }

    // Names in table order; hidden rows in brackets.
    QStringList rows() const
    {
        QStringList listed;
        for (int row = 0; row < window->table->rowCount(); ++row) {
            // Column 0 holds the shown name; call sortItems first when the order matters.
            const QString name = window->table->item(row, 0)->text();
            listed << (window->table->isRowHidden(row) ? "[" + name + "]" : name);
        }
        return listed;
    }

    int rowOf(const QString& name) const { return RowOf(*window->table, name); }

    void select(const QStringList& names) { SelectRows(*window->table, names); }

    void doubleClick(const QString& name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        // Making the row current first mirrors a real double-click, so the handler sees the same
        // row through the item or the current cell.
        window->table->setCurrentCell(row, 0);
        emit window->table->itemDoubleClicked(window->table->item(row, 0));
    }

    bool enabled(const char* text) const { return button(text)->isEnabled(); }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    std::unique_ptr<ExplorerWindow> window;
};

TEST_F(ExplorerWindowTest, ListsFoldersAndSituationsOfAnySuffix)
{
    ASSERT_TRUE(QDir("Root").mkdir("sub"));
    ASSERT_TRUE(put("Root/x.y.bin"));
    ASSERT_TRUE(put("Root/b.sit"));
    ASSERT_TRUE(WriteNotASituation("Root/notes.bin"));
    open();
    EXPECT_EQ(window->windowTitle(), "Explorer Situations");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->table->horizontalHeaderItem(7)->text(), "Timestamp");
    EXPECT_EQ(window->table->columnWidth(7), 95);

    window->table->sortItems(0, Qt::AscendingOrder);
    // Names lose everything from the first dot (x.y.bin shows as x), notes.bin is dropped as an
    // unreadable situation, and .. sorts first.
    EXPECT_EQ(rows(), QStringList({"..", "b", "sub", "x"}));
    // UserRole holds the path the row stands for, joined onto the current folder without cleaning,
    // so the parent row stores Root/..
    EXPECT_EQ(window->table->item(rowOf(".."), 0)->data(Qt::UserRole).toString(), "Root/..");
    EXPECT_EQ(window->table->item(rowOf("sub"), 0)->data(Qt::UserRole).toString(), "Root/sub");
    EXPECT_EQ(window->table->item(rowOf("sub"), 1), nullptr) << "a folder row has only its name";

    // The text keeps only minutes while UserRole keeps the full metadata-change time.
    const QTableWidgetItem* stamp = window->table->item(rowOf("x"), 7);
    const QDateTime changed = QFileInfo("Root/x.y.bin").metadataChangeTime();
    EXPECT_EQ(stamp->text(), changed.toString("dd.MM.yyyy hh:mm"));
    EXPECT_EQ(stamp->data(Qt::UserRole).toDateTime(), changed);
}

TEST_F(ExplorerWindowTest, FilterHidesRowsWhoseNameDoesNotMatch)
{
    for (const char* name : {"Root/apple.bin", "Root/Avocado.bin", "Root/banana.bin"})
        ASSERT_TRUE(put(name));
    open();
    window->table->sortItems(0, Qt::AscendingOrder);
    auto* filter = window->findChildren<QLineEdit*>().first();

    struct Case {
        const char* filter;
        QStringList shown;
    };
    // The filter is a case-sensitive regular expression on the shown name: ^a hides Avocado, a
    // filter that misses .. hides that row too, and an invalid expression hides every row.
    const Case cases[] = {
        {"^a", {"[..]", "[Avocado]", "apple", "[banana]"}},
        {"an", {"[..]", "[Avocado]", "[apple]", "banana"}},
        {"(", {"[..]", "[Avocado]", "[apple]", "[banana]"}},   // not a valid expression
        {"", {"..", "Avocado", "apple", "banana"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        filter->setText(c.filter);
        // setText alone does not emit textEdited, which Qt sends only for user edits, so the test
        // sends it to make the window apply the filter.
        emit filter->textEdited(c.filter);
        EXPECT_EQ(rows(), c.shown);
    }

    // A refresh keeps the filter.
    filter->setText("^b");
    // Refresh rebuilds the rows and applies the text now in the box, though textEdited was never
    // sent for ^b; the expression below keeps only rows without brackets, the shown ones.
    button("Refresh")->click();
    EXPECT_EQ(rows().filter(QRegExp("^[^\\[]")), QStringList({"banana"}));
}

TEST_F(ExplorerWindowTest, SelectionEnablesWhatTheRowsAllow)
{
    ASSERT_TRUE(QDir("Root").mkdir("sub"));
    ASSERT_TRUE(put("Root/a.bin"));
    ASSERT_TRUE(put("Root/b.bin"));
    open();

    struct Case {
        QStringList selected;
        bool rename;
        bool remove;
        bool move;
    };
    // Any selection holding .. disables all three; Rename needs exactly one row, Move only files,
    // Delete any mix of files and folders.
    const Case cases[] = {
        {{".."}, false, false, false},
        {{"..", "a"}, false, false, false},
        {{"a"}, true, true, true},
        {{"a", "b"}, false, true, true},
        {{"sub"}, true, true, false},
        {{"sub", "a"}, false, true, false},
        {{}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(",").toStdString());
        select(c.selected);
        EXPECT_EQ(enabled("Rename"), c.rename);
        EXPECT_EQ(enabled("Delete"), c.remove);
        EXPECT_EQ(enabled("Move"), c.move);
    }
}

TEST_F(ExplorerWindowTest, DoubleClickWalksFoldersAndOpensFiles)
{
    ASSERT_TRUE(QDir("Root").mkpath("sub/deeper"));
    ASSERT_TRUE(put("Root/sub/inner.bin"));
    ASSERT_TRUE(put("Root/top.bin"));
    open();
    window->show();
    QSignalSpy opened(window.get(), &ExplorerWindow::OpenSituation);

    doubleClick("sub");
    EXPECT_EQ(window->currentFolder, "Root/sub");
    window->table->sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringList({"..", "deeper", "inner"}));
    // Walking up from Root/sub gives Root rather than Root/sub/.., so the path is cleaned after
    // each step.
    doubleClick("..");
    EXPECT_EQ(window->currentFolder, "Root");
    EXPECT_GE(rowOf("top"), 0);
    EXPECT_EQ(GetSettingString("Explorer->Directory"), "Root") << "walking keeps the root";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(window->isVisible());

    // Unlike a folder row, a file row emits OpenSituation with its full path and then hides the
    // explorer.
    doubleClick("top");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), "Root/top.bin");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ExplorerWindowTest, AutoOpenFollowsTheSelection)
{
    ASSERT_TRUE(QDir("Root").mkdir("sub"));
    ASSERT_TRUE(put("Root/sub/inner.bin"));
    ASSERT_TRUE(put("Root/top.bin"));
    open();
    window->show();
    // The first checkbox found turns auto-open on: a selection then acts like a double-click,
    // except that opening a file leaves the window shown.
    window->findChild<QCheckBox*>()->setChecked(true);
    QSignalSpy opened(window.get(), &ExplorerWindow::OpenSituation);

    select({"top"});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), "Root/top.bin");
    EXPECT_TRUE(window->isVisible()) << "the explorer stays open";

    select({"sub"});
    EXPECT_EQ(window->currentFolder, "Root/sub");
    EXPECT_GE(rowOf("inner"), 0);
}

// A link among the folders is walked only when it stays inside the root.
TEST_F(ExplorerWindowTest, LinksOutOfTheRootAreNotListed)
{
    ASSERT_TRUE(QDir(".").mkdir("Outside"));
    ASSERT_TRUE(QDir("Root").mkdir("inside"));
    ASSERT_TRUE(put("Outside/secret.bin"));
    // Root/away leads outside the root and is left out, Root/near leads to Root/inside and is
    // listed, and Root/inside/loop points back at Root itself.
    ASSERT_TRUE(QFile::link(QDir("Outside").absolutePath(), "Root/away"));
    ASSERT_TRUE(QFile::link(QDir("Root/inside").absolutePath(), "Root/near"));
    ASSERT_TRUE(QFile::link(QDir("Root").absolutePath(), "Root/inside/loop"));
    open();
    window->table->sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringList({"..", "inside", "near"}));

    // Walking through near keeps the link's own name in currentFolder, not its target's.
    doubleClick("near");
    EXPECT_EQ(window->currentFolder, "Root/near");
    EXPECT_GE(rowOf("loop"), 0) << "a link back to the root stays inside it";
}

TEST_F(ExplorerWindowTest, CreateFolderRefusesTakenAndBadNames)
{
    // A plain file named taken, with no suffix, still blocks a folder of that name.
    ASSERT_TRUE(put("Root/taken"));
    open();
    struct Case {
        const char* typed;
        const char* error;
    };
    const Case cases[] = {
        {"", "Folder name is empty"},
        {"taken", "Folder with name taken is exist"},
        {"../up", "Folder name ../up is not a plain name"},
        {"a/b", "Folder name a/b is not a plain name"},
    };
    // Each click pops one queued answer; it fills the nameEdit field of the Create Folder dialog
    // and accepts it.
    auto answer = [this](const QString& typed) {
        ui.dialogAnswers.push_back([typed](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Create Folder");
            dialog->findChild<QLineEdit*>("nameEdit")->setText(typed);
            return int(QDialog::Accepted);
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        answer(c.typed);
        button("CreateFolder")->click();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].text, c.error);
    }
    // Four folders means Root plus three job folders, so neither ../up nor a/b made anything
    // beside or inside Root.
    EXPECT_EQ(QDir(".").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4) << "Root and the job folders";

    answer("made");
    button("CreateFolder")->click();
    EXPECT_TRUE(QFileInfo("Root/made").isDir());
    EXPECT_GE(rowOf("made"), 0);
}

TEST_F(ExplorerWindowTest, MoveAsksForTheTargetFolder)
{
    ASSERT_TRUE(QDir(".").mkdir("Target"));
    ASSERT_TRUE(put("Root/a.bin"));
    ASSERT_TRUE(put("Target/a.bin"));
    open();

    select({"a"});
    // An empty answer stands for a cancelled chooser: nothing moves and no replace question is
    // asked.
    ui.fileAnswers.push_back(QString());
    button("Move")->click();
    EXPECT_EQ(ui.fileRequests.back().caption, "Directory Dialog");
    // The chooser starts at the folder being shown.
    EXPECT_EQ(ui.fileRequests.back().dir, "Root");
    EXPECT_TRUE(ui.buttonRequests.empty());

    select({"a"});
    // Target already holds a.bin, so one question comes first; Yes moves the file and drops its
    // row.
    ui.fileAnswers.push_back("Target");
    ui.buttonAnswers.push_back(UserInterface::Yes);
    button("Move")->click();
    ASSERT_EQ(ui.buttonRequests.size(), 1u);
    EXPECT_EQ(ui.buttonRequests[0].text, "File a.bin is exist in Target folder. Replace it?");
    EXPECT_FALSE(QFile::exists("Root/a.bin"));
    EXPECT_EQ(rowOf("a"), -1);
}

TEST_F(ExplorerWindowTest, RootPathIsChosenAndStored)
{
    ASSERT_TRUE(QDir(".").mkdir("Other"));
    ASSERT_TRUE(put("Other/there.bin"));
    open();
    // Cancelling keeps Root; choosing Other both walks there and stores it as the new root, which
    // a double-click never does.
    ui.fileAnswers.push_back(QString());
    button("...")->click();
    EXPECT_EQ(window->currentFolder, "Root");

    ui.fileAnswers.push_back("Other");
    button("...")->click();
    EXPECT_EQ(window->currentFolder, "Other");
    EXPECT_EQ(GetSettingString("Explorer->Directory"), "Other");
    EXPECT_GE(rowOf("there"), 0);
}
