#include "mainwindow/MainWindow.h"

#include "calc/EngineProcess.h"
#include "calc/SettingsWindow.h"
#include "calc/WorkerDialog.h"
#include "model/UserInterface.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QProgressDialog>

void TableWindow::RunEngineProcess()
{
    engineStatus = ::RunEngineProcess(engineProcess, Platform::HelperProgramPath(QStringLiteral("TrelvikEngine")));
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    closeEngine();
    QMainWindow::closeEvent(event);
}

void TableWindow::closeEngine()
{
    if (engineProcess.state() != QProcess::NotRunning)
        engineProcess.close();
}

void TableWindow::PushSettings()
{
    auto* dialog = new SettingsWindow(calculateSetting, true, this);
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        calculateSetting = dialog->setting;
        WriteCalculateSetting();
    }
    dialog->deleteLater();
}

void TableWindow::StopCalculate()
{
    if (progressDialog)
        WorkerDialog::Stop(stopCalculation, *progressDialog);
}

void TableWindow::StopAggregate()
{
    if (aggregationDialog)
        WorkerDialog::Stop(stopAggregation, *aggregationDialog);
}
