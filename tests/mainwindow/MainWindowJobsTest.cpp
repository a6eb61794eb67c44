#include "mainwindow/MainWindow.h"

#include "calc/ExplorerWindow.h"
#include "calc/JobsWindow.h"
#include "calc/SituationFileTable.h"
#include "mainwindow/TableWindowFixture.h"

#include "support/SituationDescriptionFile.h"

#include <QMetaObject>

using MainWindowJobsTest = TableWindowTest;

// The jobs and explorer windows are reached only by name; each lists its folders afresh.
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

    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "PushJobs"));
    EXPECT_TRUE(w.jobsWindow->isVisible());
    EXPECT_EQ(w.jobsWindow->table->rowCount(), 2);
    w.jobsWindow->close();

    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "PushExplorer"));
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
