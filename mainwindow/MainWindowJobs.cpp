#include "mainwindow/MainWindow.h"

#include "calc/ExplorerWindow.h"
#include "calc/JobsWindow.h"

void TableWindow::createJobWindows()
{
    const auto open = qOverload<const QString&>(&TableWindow::OpenResultFile);
    explorerWindow = new ExplorerWindow(this);
    connect(explorerWindow, &ExplorerWindow::OpenSituation, this, open);
    jobsWindow = new JobsWindow(calculateSetting, this);
    connect(jobsWindow, &JobsWindow::OpenSituation, this, open);
}

void TableWindow::PushExplorer()
{
    explorerWindow->RefreshFolder();
    explorerWindow->show();
}

void TableWindow::PushJobs()
{
    jobsWindow->RefreshFolder();
    jobsWindow->show();
}
