#include "mainwindow/MainWindow.h"

#include "calc/EngineProcess.h"
#include "platform/Platform.h"

#include <QCloseEvent>

void TableWindow::RunEngineProcess()
{
    engineStatus = ::RunEngineProcess(engineProcess, Platform::HelperProgramPath(QStringLiteral("TrelvikEngine")));
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    if (engineProcess.state() != QProcess::NotRunning)
        engineProcess.close();
    QMainWindow::closeEvent(event);
}
