#include "mainwindow/MainWindow.h"

#include "calc/StreamCalculation.h"
#include "jobs/ExplorerWindow.h"
#include "jobs/JobsWindow.h"
#include "jobs/SituationFileTable.h"
#include "mainwindow/SolvingWindowFixture.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/settings/SettingsStore.h"

#include "support/situations/SituationDescriptionFile.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QMetaObject>
#include <QPushButton>

using MainWindowJobsTest = TableWindowTest;

// The jobs and explorer windows open from the Standalone menu; each lists its folders afresh.
TEST_F(MainWindowJobsTest, PushJobsAndPushExplorerShowFreshLists)
{
    TableWindow& w = start();
    ASSERT_NE(w.jobsWindow, nullptr);
    ASSERT_NE(w.explorerWindow, nullptr);
    EXPECT_EQ(w.jobsWindow->parent(), &w);
    EXPECT_EQ(w.explorerWindow->parent(), &w);
    EXPECT_FALSE(w.jobsWindow->isVisible());
    EXPECT_EQ(w.explorerWindow->currentFolder, "Output");

    SituationDescriptionFile described;
    ASSERT_TRUE(described.write("Input/job.bin"));
    ASSERT_TRUE(described.write("Output/done.bin"));

    w.standaloneMenu->actions().at(1)->trigger();
    EXPECT_TRUE(w.jobsWindow->isVisible());
    EXPECT_EQ(w.jobsWindow->table->rowCount(), 2);
    w.jobsWindow->close();

    w.standaloneMenu->actions().at(2)->trigger();
    EXPECT_TRUE(w.explorerWindow->isVisible());
    EXPECT_EQ(w.explorerWindow->table->rowCount(), 2) << "\"..\" and done";
    w.explorerWindow->close();
}

// A situation chosen in either window opens in the main window.
TEST_F(MainWindowJobsTest, ChosenSituationOpensInTheMainWindow)
{
    TableWindow& w = start();
    w.PushApplySituation();
    ASSERT_EQ(w.situationApplied, 1);
    const QString path = saveSituation("Output/flop.bin");
    ASSERT_TRUE(ui.messages.empty());

    for (QObject* window : {static_cast<QObject*>(w.jobsWindow), static_cast<QObject*>(w.explorerWindow)}) {
        SCOPED_TRACE(window->metaObject()->className());
        w.PushClearSituation();
        ASSERT_EQ(w.situationApplied, 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(window, "OpenSituation", Q_ARG(QString, path)));
        EXPECT_EQ(w.situationApplied, 1);
        EXPECT_EQ(w.scrollArea->windowTitle(), "Trelvik v1.01 [Situation] " + path);
    }
    EXPECT_TRUE(ui.messages.empty());
}

namespace {

// Batch runs over job files solved by the engine beside the tests.
class MainWindowBatchJobsTest : public SolvingWindowTest {
protected:
    // A heads-up situation of the street saved as a job; its path.
    QString writeJob(TableWindow& table, int street, const QString& name)
    {
        if (table.situationApplied)
            table.PushClearSituation();
        applyHeadsUp(table, street);
        return saveSituation(QStringLiteral("Input/") + name);
    }

    // The turn is solved by the local engine; the river goes to a river server that is not there.
    CalculateSetting jobsSetting(const TableWindow& table) const
    {
        CalculateSetting setting = table.calculateSetting;
        setting.mode[kTurn] = CalculateSetting::ModeOf(0, 0);
        setting.mode[kRiver] = StreamCalculation::kFirstNonLocalMode;
        return setting;
    }

    QStringList filesIn(const QString& folder) const
    {
        return QDir(QDir(folder).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    static QString readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    static const QRegularExpression& logLine()
    {
        static const QRegularExpression line(
            QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\tERROR\\t([^\\t]+)\\t([^\\r\\n]+)\\r\\n"),
            QRegularExpression::MultilineOption);
        return line;
    }
};

} // namespace

// A good job, one its engine cannot solve and a file that is no situation: one result in
// Output, two files in Error, a log line for each failure and no message box.
TEST_F(MainWindowBatchJobsTest, EachJobEndsInOutputOrInErrorWithItsLogLine)
{
    TableWindow& table = startWithEngine();
    const QString good = writeJob(table, kTurn, "good.bin");
    const QString unsolvable = writeJob(table, kRiver, "river.bin");
    const QString junk = QDir(folder.path()).filePath("Input/junk.bin");
    QFile(junk).open(QIODevice::WriteOnly);
    ASSERT_TRUE(ui.messages.empty());
    const CalculateSetting ownSetting = table.calculateSetting;
    table.riverServerPort = ClosedPort();

    table.CalculateJobs({good, unsolvable, junk}, jobsSetting(table));

    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();
    EXPECT_EQ(filesIn("Input"), QStringList{"log.txt"});
    EXPECT_EQ(filesIn("Output"), QStringList{"good.bin"});
    EXPECT_EQ(filesIn("Error"), (QStringList{"junk.bin", "river.bin"}));
    QStringList logged;
    for (auto it = logLine().globalMatch(readAll("Input/log.txt")); it.hasNext();) {
        const QRegularExpressionMatch line = it.next();
        logged << line.captured(1) + ": " + line.captured(2);
    }
    ASSERT_EQ(logged.size(), 2) << readAll("Input/log.txt").toStdString();
    EXPECT_TRUE(logged[0].startsWith("river.bin: ")) << logged[0].toStdString();
    EXPECT_EQ(logged[1], "junk.bin: This file is not situation");
    EXPECT_EQ(table.calculateSetting.mode[kRiver], ownSetting.mode[kRiver]) << "the window's own settings are back";
    EXPECT_EQ(table.jobsWindow->table->rowCount(), 2) << "good and river afresh; junk has no description";

    ASSERT_TRUE(table.OpenResultFile(QDir(folder.path()).filePath("Output/good.bin")));
    ExpectStreetSolved(kTurn, view(kTurn));
}

// The title names the file the window holds, where the run left it: the result in Output, or
// the job in Error; a file that did not open leaves the title to what the window holds.
TEST_F(MainWindowBatchJobsTest, TitleFollowsTheJobFileTheWindowHolds)
{
    TableWindow& table = startWithEngine();
    table.riverServerPort = ClosedPort();
    const QDir root(folder.path());
    const struct {
        int street;
        const char* name;
        const char* held;
    } cases[] = {{kTurn, "good.bin", "Output/good.bin"}, {kRiver, "river.bin", "Error/river.bin"}};
    for (const auto& c : cases) {
        const QString job = writeJob(table, c.street, c.name);
        table.CalculateJobs({job}, jobsSetting(table));
        EXPECT_EQ(table.scrollArea->windowTitle(), TableWindow::SituationTitle(c.held));
    }
    const QString junk = root.filePath("Input/junk.bin");
    QFile(junk).open(QIODevice::WriteOnly);
    table.CalculateJobs({junk}, jobsSetting(table));
    EXPECT_EQ(table.scrollArea->windowTitle(), TableWindow::SituationTitle("Error/river.bin"));
}

// "Stop" during the second of five jobs ends the run: the first is solved, the rest wait in
// Input untouched, and nothing is logged.
TEST_F(MainWindowBatchJobsTest, StopDuringTheSecondJobLeavesItAndTheRestInInput)
{
    TableWindow& table = startWithEngine();
    QStringList jobs;
    for (int job = 1; job <= 5; ++job)
        jobs << writeJob(table, kTurn, QStringLiteral("job%1.bin").arg(job));
    QStringList titles;
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto* dialog = table.findChild<QProgressDialog*>();
        if (!dialog || (!titles.isEmpty() && titles.back() == dialog->windowTitle()))
            return;
        titles << dialog->windowTitle();
        if (dialog->windowTitle() == "Calculate... 2/5") {
            dialog->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
            stopped = true;
        }
    });
    stopper.start(5);

    table.CalculateJobs(jobs, jobsSetting(table));

    ASSERT_TRUE(stopped);
    EXPECT_EQ(titles.mid(0, 2), (QStringList{"Calculate... 1/5", "Calculate... 2/5"}));
    EXPECT_FALSE(titles.contains("Calculate... 3/5"));
    EXPECT_EQ(filesIn("Output"), QStringList{"job1.bin"});
    EXPECT_EQ(filesIn("Input"), (QStringList{"job2.bin", "job3.bin", "job4.bin", "job5.bin", "log.txt"}));
    EXPECT_TRUE(filesIn("Error").isEmpty());
    EXPECT_TRUE(readAll("Input/log.txt").isEmpty());
    EXPECT_TRUE(ui.messages.empty());
}

// Results that could not be saved are not calculated: the jobs stay in Input and the user
// is told why.
TEST_F(MainWindowBatchJobsTest, UnwritableOutputKeepsTheJobsInInput)
{
    TableWindow& table = startWithEngine();
    const QString job = writeJob(table, kTurn, "job.bin");
    QFile blocker(QDir(folder.path()).filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    SetSettingString("Jobs->Output", blocker.fileName());

    table.CalculateJobs({job}, jobsSetting(table));

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front().title, "Error");
    EXPECT_TRUE(ui.messages.front().text.contains("the jobs stay in the input folder"));
    EXPECT_EQ(filesIn("Input"), (QStringList{"job.bin", "log.txt"}));
    EXPECT_TRUE(filesIn("Error").isEmpty());
}

// A solved job whose result cannot be written is never lost: it goes to Error with its line.
TEST_F(MainWindowBatchJobsTest, ResultThatCannotBeSavedSendsTheJobToError)
{
    TableWindow& table = startWithEngine();
    const QString job = writeJob(table, kTurn, "job.bin");
    ASSERT_TRUE(QDir(folder.path()).mkpath("Output/job.bin/occupied"));

    table.CalculateJobs({job}, jobsSetting(table));

    EXPECT_EQ(filesIn("Error"), QStringList{"job.bin"});
    EXPECT_EQ(filesIn("Input"), QStringList{"log.txt"});
    const QRegularExpressionMatch line = logLine().match(readAll("Input/log.txt"));
    ASSERT_TRUE(line.hasMatch());
    EXPECT_EQ(line.captured(1), "job.bin");
    EXPECT_TRUE(ui.messages.empty());
}
