/*
 * Drives JobsWindow over the Input, Output and Error job folders of a temporary working folder,
 * with dialogs and questions answered from a ScriptedUserInterface. The window is parented to
 * BatchRunRecorder, which receives the CalculateJobs calls a main window would get. The table
 * lists each readable .bin situation with its shown name in column 0 and its folder role in column
 * 7, and the file commands act on the selected rows. The jobsSetting the window holds starts from
 * the CalculateSetting given to open() and the Jobs->Settings keys, and choices in the boxes or
 * the settings dialog are written back under those keys.
 */
#include "jobs/JobsWindow.h"

#include "jobs/SettingsWindow.h"
#include "jobs/SituationFileTable.h"
#include "model/settings/SettingsStore.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/SituationDescriptionFile.h"
#include "support/situations/SituationFileTableSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the main window: records the batch runs asked of it.
class BatchRunRecorder : public QWidget {
    Q_OBJECT

public:
    struct Run {
        QStringList jobs;
        CalculateSetting setting;
    };
    std::vector<Run> runs;

public slots:
    // Each run keeps the job paths and setting it was handed, so tests can check both the order of
    // the jobs and what reached the main window.
    void CalculateJobs(QStringList JobsPath, CalculateSetting ncalcSetting) { runs.push_back({JobsPath, ncalcSetting}); }
};

} // namespace

class JobsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        OpenSettingsStore();
    }
    void TearDown() override
    {
        // window is a child of mainWindow; deleting it first removes it from its parent, so
        // mainWindow's later destruction does not delete it a second time.
        window.reset();
        CloseSettingsStore();
    }

    JobsWindow& open(CalculateSetting setting = CalculateSetting())
    {
        // Fields with no Jobs key of their own, such as linearModeDuring, are kept from the given
        // setting; street modes come from the stored keys.
        window = std::make_unique<JobsWindow>(setting, &mainWindow);
        return *window;
    }

    static bool putJob(const QString& folderName, const QString& name, float effStack = 100.0f)
    {
        SituationDescriptionFile described;
        // effStack tells which copy of a file ended up where, since the same name can exist in
        // several folders.
        described.effStack = effStack;
        return described.write(QDir(folderName).filePath(name));
    }

    QPushButton* button(const QString& text) const { return ButtonWithText(*window, text); }

    // Rows as "name:folder", in table order.
    QStringList rows() const
    {
        QStringList listed;
        for (int row = 0; row < window->table->rowCount(); ++row)
            listed << window->table->item(row, 0)->text() + ":" + window->table->item(row, 7)->text();
        return listed;
    }

    int rowOf(const QString& name) const { return RowOf(*window->table, name); }

    void select(const QStringList& names) { SelectRows(*window->table, names); }

    // The rename dialog answered with a name, or cancelled.
    void answerName(const QString& name, bool accept = true)
    {
        // The answer runs when the window opens its rename dialog; a missing nameEdit is tolerated
        // so a wrong dialog fails on the title check instead of crashing.
        ui.dialogAnswers.push_back([name, accept](QDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("nameEdit");
            EXPECT_EQ(dialog->windowTitle(), "Rename File");
            if (edit)
                edit->setText(name);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;
    BatchRunRecorder mainWindow;
    std::unique_ptr<JobsWindow> window;
};

TEST_F(JobsWindowTest, ListsTheJobFilesOfTheThreeFolders)
{
    ASSERT_TRUE(putJob("Input", "b.bin"));
    ASSERT_TRUE(putJob("Input", "a.bin"));
    ASSERT_TRUE(putJob("Output", "x.y.bin"));
    // Only readable files whose suffix is exactly bin are listed: data.BIN, data.txt, the
    // unreadable broken.bin and the folder folder.bin are all left out.
    ASSERT_TRUE(putJob("Error", "data.BIN"));
    ASSERT_TRUE(putJob("Error", "data.txt"));
    ASSERT_TRUE(WriteNotASituation("Error/broken.bin"));
    ASSERT_TRUE(QDir("Error").mkdir("folder.bin"));

    open();
    EXPECT_EQ(window->windowTitle(), "Jobs");
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->size(), QSize(680, 480));
    window->table->sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringList({"a:Input", "b:Input", "x:Output"}));
    // The shown name drops everything from the first dot, while UserRole keeps the real relative
    // path.
    EXPECT_EQ(window->table->item(rowOf("x"), 0)->data(Qt::UserRole).toString(), "Output/x.y.bin");
    for (const char* name : {"Rename", "Delete", "Move to Input", "Move to Output", "Move to Error"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;

    // A refresh rebuilds the table from the folders.
    ASSERT_TRUE(QFile::remove("Input/b.bin"));
    ASSERT_TRUE(putJob("Error", "c.bin"));
    button("Refresh")->click();
    EXPECT_EQ(rows(), QStringList({"a:Input", "c:Error", "x:Output"}));
}

TEST_F(JobsWindowTest, SelectionEnablesTheFileCommands)
{
    for (const char* name : {"a.bin", "b.bin"})
        ASSERT_TRUE(putJob("Input", name));
    open();
    const char* commands[] = {"Rename", "Delete", "Move to Input", "Move to Output", "Move to Error"};

    select({"a"});
    for (const char* name : commands)
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    select({"a", "b"});
    for (const char* name : commands)
        EXPECT_EQ(button(name)->isEnabled(), QLatin1String(name) != QLatin1String("Rename")) << name;
    select({});
    for (const char* name : commands)
        EXPECT_FALSE(button(name)->isEnabled()) << name;
}

TEST_F(JobsWindowTest, RenameKeepsTheSuffixAndRefusesBadNames)
{
    ASSERT_TRUE(putJob("Input", "x.y.bin"));
    ASSERT_TRUE(putJob("Input", "taken.bin"));
    open();

    struct Case {
        const char* label;
        const char* typed;
        bool accept;
        const char* error;   // empty: no message
    };
    // The suffix is added before the taken check, so typing taken is refused as taken.bin; names
    // with a slash, up or down, are refused before any rename.
    const Case cases[] = {
        {"cancelled", "z", false, ""},
        {"empty", "", true, "File name is empty"},
        {"taken", "taken", true, "File with name taken.bin is exist"},
        {"a path", "../z", true, "File name ../z is not a plain name"},
        {"a folder", "sub/z", true, "File name sub/z is not a plain name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui.messages.clear();
        select({"x"});
        answerName(c.typed, c.accept);
        button("Rename")->click();
        // Each refused or cancelled attempt must leave x.y.bin in place.
        EXPECT_TRUE(QFile::exists("Input/x.y.bin"));
        if (*c.error) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Error");
            EXPECT_EQ(ui.messages[0].text, c.error);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
    EXPECT_EQ(QDir("Input").entryList(QDir::Files).size(), 2) << "nothing was renamed";
    // The working folder still holds a single file, the settings, so a name like ../z wrote
    // nothing outside Input.
    EXPECT_EQ(QDir(".").entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1) << "only the settings";

    // The dialog offers the name up to its first dot; the suffix after the last one stays.
    select({"x"});
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("nameEdit");
        EXPECT_EQ(edit->text(), "x");
        edit->setText("z");
        return int(QDialog::Accepted);
    });
    button("Rename")->click();
    // Typed z plus the kept suffix bin gives z.bin, and the middle .y is gone.
    EXPECT_TRUE(QFile::exists("Input/z.bin"));
    EXPECT_FALSE(QFile::exists("Input/x.y.bin"));
    EXPECT_GE(rowOf("z"), 0);
}

TEST_F(JobsWindowTest, DeleteAsksOnceForAllSelectedRows)
{
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        ASSERT_TRUE(putJob("Input", name));
    open();

    select({"a", "b", "c"});
    ui.buttonAnswers.push_back(UserInterface::No);
    button("Delete")->click();
    ASSERT_EQ(ui.buttonRequests.size(), 1u);
    EXPECT_EQ(ui.buttonRequests[0].title, "Notice");
    // The question counts the selected rows and is asked once, not per file; No leaves all three
    // rows.
    EXPECT_EQ(ui.buttonRequests[0].text, "Are you sure you want to delete the 3 items?");
    EXPECT_EQ(ui.buttonRequests[0].buttons, UserInterface::Yes | UserInterface::No);
    EXPECT_EQ(window->table->rowCount(), 3);

    // A file that cannot be removed keeps its row.
    ASSERT_TRUE(QFile::remove("Input/c.bin"));
    // A non-empty folder now sits at Input/c.bin, which a file removal cannot delete; folders are
    // not listed, so after Refresh only a, b and d show.
    ASSERT_TRUE(QDir("Input").mkpath("c.bin/inside"));
    ASSERT_TRUE(putJob("Input", "d.bin"));
    button("Refresh")->click();
    select({"a", "b"});
    ui.buttonAnswers.push_back(UserInterface::Yes);
    button("Delete")->click();
    EXPECT_EQ(rows(), QStringList({"d:Input"}));
    EXPECT_TRUE(QFileInfo("Input/c.bin").isDir());
}

TEST_F(JobsWindowTest, MoveAsksBeforeReplacingAFile)
{
    ASSERT_TRUE(putJob("Input", "a.bin", 1.0f));
    ASSERT_TRUE(putJob("Input", "b.bin", 2.0f));
    ASSERT_TRUE(putJob("Error", "a.bin", 3.0f));
    open();

    // Only the file whose name is taken is asked about; No leaves both where they were.
    select({"a", "b"});
    ui.buttonAnswers.push_back(UserInterface::No);
    button("Move to Error")->click();
    ASSERT_EQ(ui.buttonRequests.size(), 1u);
    EXPECT_EQ(ui.buttonRequests[0].title, "Notice");
    EXPECT_EQ(ui.buttonRequests[0].text, "File a.bin is exist in Error folder. Replace it?");
    EXPECT_TRUE(QFile::exists("Input/a.bin"));
    // b.bin had no clash, so it moved without a question even though the answer for a.bin was No.
    EXPECT_TRUE(QFile::exists("Error/b.bin"));

    // Yes replaces the older file.
    window->table->sortItems(7, Qt::DescendingOrder);
    ASSERT_EQ(window->table->item(0, 7)->text(), "Input");
    window->table->clearSelection();
    window->table->selectRow(0);
    ui.buttonAnswers.push_back(UserInterface::Yes);
    button("Move to Error")->click();
    EXPECT_FALSE(QFile::exists("Input/a.bin"));
    float ranges[2];
    int cards[kBoardCardCount];
    int count = 0;
    float effStack = 0, pot = 0, epsilon = 0;
    // The Error copy now has effStack 1, the value written for the Input file, so Yes overwrote
    // the old Error file.
    ASSERT_EQ(ReadTreeDescriptionFromFile("Error/a.bin", ranges, cards, count, effStack, pot, epsilon), 0);
    EXPECT_EQ(effStack, 1.0f);
    // Two rows remain, a and b, both under Error.
    EXPECT_EQ(rows().size(), 2);

    // Moving a file into its own folder asks, and either answer keeps the file.
    for (UserInterface::Button answer : {UserInterface::Yes, UserInterface::No}) {
        select({"b"});
        ui.buttonAnswers.push_back(answer);
        button("Move to Error")->click();
        EXPECT_TRUE(QFile::exists("Error/b.bin"));
    }
    // Four questions in all: one for each of the two earlier moves and one for each answer in this
    // loop.
    EXPECT_EQ(ui.buttonRequests.size(), 4u);
}

TEST_F(JobsWindowTest, RunTakesTheInputRowsInTableOrder)
{
    ASSERT_TRUE(putJob("Input", "a.bin", 2.0f));
    ASSERT_TRUE(putJob("Input", "b.bin", 1.0f));
    ASSERT_TRUE(putJob("Output", "c.bin", 3.0f));
    CalculateSetting setting = CalculateSetting::JobsDefault();
    setting.linearModeDuring = 35;
    open(setting);

    // Sorting on column 2 puts b (effStack 1) before a (2) and c (3); the run takes the Input rows
    // in that order whatever is selected.
    window->table->sortItems(2, Qt::AscendingOrder);
    select({"c"});
    button("Run Calculate")->click();
    ASSERT_EQ(mainWindow.runs.size(), 1u);
    EXPECT_EQ(mainWindow.runs[0].jobs, QStringList({"Input/b.bin", "Input/a.bin"}));
    // The run gets jobsSetting: street mode -1 while no street key is stored, and the
    // linearModeDuring of 35 given to open().
    EXPECT_EQ(mainWindow.runs[0].setting.mode[0], -1);
    EXPECT_EQ(mainWindow.runs[0].setting.linearModeDuring, 35);

    // Without Input rows the run is still asked for, with no jobs.
    ASSERT_TRUE(QFile::remove("Input/a.bin"));
    ASSERT_TRUE(QFile::remove("Input/b.bin"));
    button("Refresh")->click();
    button("Run Calculate")->click();
    ASSERT_EQ(mainWindow.runs.size(), 2u);
    EXPECT_TRUE(mainWindow.runs[1].jobs.isEmpty());
}

TEST_F(JobsWindowTest, OneAlgorithmAndAccuracyForEveryStreet)
{
    for (const char* street : {"Flop", "Turn", "River"})
        SetSettingInt(QStringLiteral("Jobs->Settings->") + street, 6);
    open();
    auto* algorithm = window->findChild<QComboBox*>("algorithm");
    auto* accuracy = window->findChild<QComboBox*>("accuracy");
    // With all three streets on 6 the boxes can show one choice, Local A2 at High.
    EXPECT_EQ(algorithm->currentText(), "Local A2");
    EXPECT_EQ(accuracy->currentText(), "High");
    EXPECT_EQ(GetSettingInt("Jobs->Settings->Flop"), 6) << "showing the setting stores nothing";

    // Each box change is stored at once for all three streets and copied into jobsSetting.mode:
    // algorithm index 2 with accuracy index 1 gives 9.
    algorithm->setCurrentIndex(2);
    accuracy->setCurrentIndex(1);
    for (const char* street : {"Flop", "Turn", "River"})
        EXPECT_EQ(GetSettingInt(QStringLiteral("Jobs->Settings->") + street), 9) << street;
    for (qint32 mode : window->jobsSetting.mode)
        EXPECT_EQ(mode, 9);
}

TEST_F(JobsWindowTest, UnsetModesStayUnsetUntilChosen)
{
    CalculateSetting mainSetting;
    mainSetting.linearModeDuring = 42;
    open(mainSetting);
    // No item is shown, so that choosing "Local A1" is a choice that is stored.
    EXPECT_EQ(window->findChild<QComboBox*>("algorithm")->currentIndex(), -1);
    EXPECT_EQ(window->findChild<QComboBox*>("accuracy")->currentIndex(), -1);
    // A mode of -1 is named Calculation server for each street.
    EXPECT_EQ(window->findChild<QLabel*>("streetModes")->text(),
              "Flop Calculation server, Turn Calculation server, River Calculation server");
    for (qint32 mode : window->jobsSetting.mode)
        EXPECT_EQ(mode, -1);
    EXPECT_EQ(GetSettingInt("Jobs->Settings->Flop"), kMissingSettingInt);
    EXPECT_EQ(window->jobsSetting.linearModeDuring, 42) << "the jobs have no key of their own for it";
    // Opening stores a numCPU equal to the machine's ideal thread count, although it stores no
    // street mode.
    EXPECT_EQ(GetSettingInt("Jobs->Settings->numCPU"), QThread::idealThreadCount());
}

// Streets on different modes: the boxes cannot show them, the line names each, and choosing
// what the boxes would have shown for the flop stores it for every street.
TEST_F(JobsWindowTest, EveryStreetsModeIsShownAndAnyChoiceIsStored)
{
    const struct {
        qint32 modes[3];
        const char* shown;
    } cases[] = {
        {{0, 0, 12}, "Flop Local A1 Low, Turn Local A1 Low, River Remote"},
        {{0, 5, 0}, "Flop Local A1 Low, Turn Local A2 Middle, River Local A1 Low"},
        {{17, 0, 0}, "Flop CSCFR Middle, Turn Local A1 Low, River Local A1 Low"},
        {{0, 0, -1}, "Flop Local A1 Low, Turn Local A1 Low, River Calculation server"},
    };
    for (const auto& c : cases) {
        const char* streets[] = {"Flop", "Turn", "River"};
        for (int street = 0; street < 3; ++street)
            SetSettingInt(QStringLiteral("Jobs->Settings->") + streets[street], c.modes[street]);
        // Each case reopens the window, destroying the previous one, so the street keys written
        // just above are read afresh.
        open();
        auto* algorithm = window->findChild<QComboBox*>("algorithm");
        auto* accuracy = window->findChild<QComboBox*>("accuracy");
        auto* modes = window->findChild<QLabel*>("streetModes");
        EXPECT_EQ(modes->text(), c.shown);
        EXPECT_EQ(algorithm->currentIndex(), -1) << c.shown;

        // From -1, index 0 is a real change, so it fires and stores 0 on every street, which also
        // sets the accuracy box to Low and the line to one mode three times.
        algorithm->setCurrentIndex(0);
        for (const char* street : streets)
            EXPECT_EQ(GetSettingInt(QStringLiteral("Jobs->Settings->") + street), 0) << c.shown << " " << street;
        EXPECT_EQ(accuracy->currentText(), "Low");
        EXPECT_EQ(modes->text(), "Flop Local A1 Low, Turn Local A1 Low, River Local A1 Low");
    }
}

TEST_F(JobsWindowTest, CalculateSettingsAreTheJobsOwn)
{
    open();
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        auto* settings = qobject_cast<SettingsWindow*>(dialog);
        // The answer edits the setting of the SettingsWindow the button opened, as a user would,
        // before accepting.
        EXPECT_NE(settings, nullptr);
        settings->setting.numCPU = 1;
        settings->setting.thresholdEpsilon = 0.5f;
        return int(QDialog::Accepted);
    });
    button("Calculate settings")->click();
    EXPECT_EQ(window->jobsSetting.numCPU, 1);
    EXPECT_EQ(GetSettingInt("Jobs->Settings->numCPU"), 1);
    // Accepted values go under the Jobs keys, thresholdEpsilon under Jobs->Setting as the key
    // stands, and Settings->numCPU stays unset.
    EXPECT_EQ(GetSettingDouble("Jobs->Setting->thresholdEpsilon"), 0.5);
    EXPECT_EQ(GetSettingInt("Settings->numCPU"), kMissingSettingInt) << "the main window's record stays";

    // Cancel changes nothing.
    ui.dialogAnswers.push_back([](QDialog* dialog) {
        qobject_cast<SettingsWindow*>(dialog)->setting.numCPU = 2;
        return int(QDialog::Rejected);
    });
    button("Calculate settings")->click();
    // A rejected dialog leaves jobsSetting as last accepted, though the dialog's own setting was
    // changed to 2.
    EXPECT_EQ(window->jobsSetting.numCPU, 1);
}

TEST_F(JobsWindowTest, FolderPathsAreChosenPerType)
{
    ASSERT_TRUE(QDir(".").mkdir("Elsewhere"));
    ASSERT_TRUE(putJob("Elsewhere", "far.bin"));
    open();
    QList<QPushButton*> pathButtons;
    for (QPushButton* candidate : window->findChildren<QPushButton*>())
        if (candidate->text() == "...")
            pathButtons << candidate;
    // One ... button per folder role, in order, so index 1 is the Output path.
    ASSERT_EQ(pathButtons.size(), 3);

    ui.fileAnswers.push_back(QString());
    pathButtons[1]->click();
    EXPECT_EQ(ui.fileRequests.back().caption, "Directory Dialog");
    // The chooser starts from the path held now; an empty answer keeps Output and stores it.
    EXPECT_EQ(ui.fileRequests.back().dir, "Output");
    EXPECT_EQ(window->folderPaths[1], "Output");
    EXPECT_EQ(GetSettingString("Jobs->Output"), "Output");

    ui.fileAnswers.push_back("Elsewhere");
    pathButtons[1]->click();
    EXPECT_EQ(window->folderPaths[1], "Elsewhere");
    EXPECT_EQ(GetSettingString("Jobs->Output"), "Elsewhere");
    // The table is rebuilt at once, and far.bin is listed under the role Output, not under its
    // folder's own name.
    EXPECT_EQ(rows(), QStringList({"far:Output"}));
}

TEST_F(JobsWindowTest, DoubleClickOpensTheJobAndCloses)
{
    ASSERT_TRUE(putJob("Output", "done.bin"));
    open();
    window->show();
    QSignalSpy opened(window.get(), &JobsWindow::OpenSituation);
    window->table->setCurrentCell(0, 0);
    // The item comes from column 3, yet the row decides what opens; the window emits OpenSituation
    // and hides.
    emit window->table->itemDoubleClicked(window->table->item(0, 3));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), "Output/done.bin");
    EXPECT_FALSE(window->isVisible());

    // A file gone since the refresh is not announced.
    window->show();
    ASSERT_TRUE(QFile::remove("Output/done.bin"));
    // The file is checked again when opened, so a row whose file is gone emits nothing and leaves
    // the window shown.
    emit window->table->itemDoubleClicked(window->table->item(0, 0));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(window->isVisible());
}

#include "JobsWindowTest.moc"
