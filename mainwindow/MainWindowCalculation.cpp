/*
 * Runs calculations of the game tree from the table window, along with the dialogs around them.
 * PushCalculate finds the street from the sending button and checks that the street's mode can
 * run. It then clears that street's Nash table and either hands a flop to the cloud through
 * SendSituation or runs a CalculateThread under a progress dialog via runWorker. LocalRunCalculate
 * picks one of five runners by StreamCalculation::SolverOf; each reads the window through
 * CalculationWindowOf, writes any failure into workerMessage and sets treeVersion on success.
 */
#include "mainwindow/MainWindow.h"

#include "calc/CalculateThread.h"
#include "calc/CalculationStream.h"
#include "calc/CfrmEngineRunner.h"
#include "calc/EngineProcess.h"
#include "calc/LocalEngineRunner.h"
#include "calc/RiverServerRunner.h"
#include "calc/StreamCalculation.h"
#include "calc/WorkerDialog.h"
#include "jobs/SettingsWindow.h"
#include "model/formats/SituationFile.h"
#include "model/formats/TreeBuffer.h"
#include "model/settings/SettingsStore.h"
#include "model/settings/UserInterface.h"
#include "platform/Platform.h"
#include "widgets/controls/WidgetPlacement.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// A calculateSetting.mode value equal to this sends the street to a server rather than the local
// engine.
constexpr qint32 kRemoteMode = -1;
// When workerMessage equals this after a run, PushCalculate logs out and then logs in again.
const QString kAuthorizationError = QStringLiteral("Authorization error");

// The board of the viewed street as text, "AhKd7c".
QString BoardName(const int (&boardCards)[kBoardCardCount], int cardCount)
{
    QString name;
    // Only the first cardCount slots are read, clamped to the array size, and empty slots are
    // skipped.
    for (int slot = 0; slot < std::min(cardCount, int(kBoardCardCount)); ++slot)
        if (boardCards[slot] != kNoCard)
            name += CardToString(boardCards[slot]);
    return name;
}

// "name.bin", or the first of "name(2).bin", "name(3).bin", ... that folder does not hold.
QString FreeJobFileName(const QDir& folder, const QString& name)
{
    QString file = name + QStringLiteral(".bin");
    // If "AhKd7c.bin" and "AhKd7c(2).bin" both exist, the result is "AhKd7c(3).bin".
    for (int k = 2; QFileInfo::exists(folder.filePath(file)); ++k)
        file = name + QStringLiteral("(%1).bin").arg(k);
    return file;
}

// Asks for the job's name, starting from `name`; false when the user cancels.
bool AskJobName(QString& name)
{
    QDialog* dialog = SmallDialog(QStringLiteral("Situation name"), 170, 80);
    auto* edit = PlaceWithText<QLineEdit>(dialog, name, {10, 10, 150, 20});
    edit->setAlignment(Qt::AlignCenter);
    PlaceOkCancel(dialog, {10, 40, 70, 30}, {90, 40, 70, 30});
    const bool accepted = UserInterface::instance().execDialog(dialog) == QDialog::Accepted;
    // The text is read even on cancel, but callers stop when false is returned.
    name = edit->text();
    dialog->deleteLater();
    return accepted;
}

} // namespace

void TableWindow::RunEngineProcess()
{
    // The result is kept in engineStatus, which PushCalculate checks before any local run.
    engineStatus = ::RunEngineProcess(engineProcess, Platform::HelperProgramPath(QStringLiteral("TrelvikEngine")));
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    closeEngine();
    QMainWindow::closeEvent(event);
}

void TableWindow::closeEngine()
{
    // Close is called only on a running engine process.
    if (engineProcess.state() != QProcess::NotRunning)
        engineProcess.close();
}

void TableWindow::PushSettings()
{
    auto* dialog = new SettingsWindow(calculateSetting, true, this);
    // The edited setting is taken only on Accepted and then persisted by WriteCalculateSetting.
    if (UserInterface::instance().execDialog(dialog) == QDialog::Accepted) {
        calculateSetting = dialog->setting;
        WriteCalculateSetting();
    }
    dialog->deleteLater();
}

void TableWindow::StopCalculate()
{
    // Nothing happens outside a run, since progressDialog is set only inside runWorker.
    if (!progressDialog)
        return;
    stopPressed = true;
    WorkerDialog::Stop(stopCalculation, *progressDialog);
}

void TableWindow::StopAggregate()
{
    if (aggregationDialog)
        WorkerDialog::Stop(stopAggregation, *aggregationDialog);
}

void TableWindow::PushHide()
{
    if (progressDialog)
        progressDialog->showMinimized();
}

// True while either a calculation or an aggregation dialog is set.
bool TableWindow::workerRunning() const { return progressDialog || aggregationDialog; }

void TableWindow::PushCalculate()
{
    CheckClients();
    bool restore = false;
    const int street = streetOfCalculateSender(restore);
    // Runners read this flag through CalculationWindowOf.
    restoreRequested = restore;

    const qint32 mode = calculateSetting.mode[street];
    CalculateThread::Mode workerMode = CalculateThread::kLocalCalculate;
    // A remote flop needs a login and token, a remote later street uses a remote worker, and a
    // local run needs the engine to be available.
    if (mode == kRemoteMode && street == kFlop) {
        if (login.isEmpty() || accessToken.isEmpty()) {
            ShowError(QStringLiteral("Flop calculation is not available"));
            return;
        }
    } else if (mode == kRemoteMode) {
        workerMode = CalculateThread::kRemoteCalculate;
    } else if (engineStatus == kEngineNotAvailable) {
        ShowError(QStringLiteral("TrelvikEngine is not available for local calculation"));
        return;
    }

    GameNode* node = firstNodeOfView(street);
    if (!node)
        return;
    // The street's Nash table is filled with NaN before either path, so values of an earlier run
    // do not remain.
    std::fill(std::begin(situation.nashTable[street]), std::end(situation.nashTable[street]),
              std::numeric_limits<float>::quiet_NaN());
    // The stop flag is cleared so the new run does not stop at once; runWorker sets it again
    // afterwards.
    stopCalculation = false;
    workerMessage.clear();

    if (mode == kRemoteMode && street == kFlop) {
        // A flop goes to the cloud, which queues it: no progress to wait for here.
        if (situation.icmConfig.mode != ICMConfig::NoIcm)
            ShowError(QStringLiteral("ICM or Rake calculation is not available for SaaS"));
        else if (!QMetaObject::invokeMethod(this, "SendSituation", Q_ARG(GameNode*, node)))
            ShowError(QStringLiteral("Flop calculation is not available"));
        return;
    }

    QProgressDialog* dialog = createProgressDialog(QStringLiteral("Calculate..."));
    auto* worker = new CalculateThread(this, &engineProcess, workerMode);
    worker->cNode = node;
    // The street's strategies are cleared before the run, and currentStrategy is reset with them.
    ClearStrategy(streetRoots[street], street + 1);
    ClearStrategyCluster();
    currentStrategy = nullptr;
    UpdateCards();
    runWorker(worker, dialog);

    // workerMessage, cleared above, now holds whatever the run reported.
    if (!workerMessage.isEmpty()) {
        ShowOutcome(workerMessage);
        if (workerMessage == kAuthorizationError) {
            runCommand("PushLogout()");
            runCommand("PushLogin()");
        }
    }
    UpdateTree(street);
    // The strategy view is chosen again only when the current node lies on the calculated street
    // and has a tree item.
    if (currentNode && currentNode->treeItem && currentNode->street == street)
        ChooseTreeStrategy(currentNode->treeItem, 0);
    update();
}

void TableWindow::runWorker(CalculateThread* worker, QProgressDialog* dialog)
{
    // While progressDialog is set, StopCalculate and PushHide act on it; it is cleared again once
    // Run returns.
    progressDialog = dialog;
    stopPressed = false;
    WorkerDialog::Run(worker, *dialog, &stopCalculation);
    progressDialog = nullptr;
    stopCalculation = true;
}

int TableWindow::streetOfCalculateSender(bool& restore) const
{
    // Without a signal sender, for example on a direct call, the search finds nothing and the flop
    // is used.
    const QObject* from = sender();
    // "Calculate Restore" sits in the menu of its street's button.
    const QObject* menuOwner = from && from->parent() ? from->parent()->parent() : nullptr;
    for (int street = kFlop; street <= kRiver; ++street) {
        const QObject* button = streetControls[street].calculateButton;
        if (from == button)
            return street;
        if (menuOwner == button) {
            restore = true;
            return street;
        }
    }
    return kFlop;
}

// "Stop" asks the worker to stop at its next progress message; the worker closes the dialog.
QProgressDialog* TableWindow::createProgressDialog(const QString& title)
{
    return WorkerDialog::NewProgressDialog(this, title, [this] { StopCalculate(); }, [this] { PushHide(); });
}

QProgressDialog* TableWindow::createAggregationDialog(const QString& title)
{
    // Unlike the calculation dialog, this one gets no hide action.
    return WorkerDialog::NewProgressDialog(this, title, [this] { StopAggregate(); });
}

// The one place that picks the runner of a calculation that does not go to the cloud.
void TableWindow::LocalRunCalculate(GameNode* cNode)
{
    // With no default case, a solver value outside these five does nothing.
    switch (StreamCalculation::SolverOf(calculateSetting.mode[cNode->street], cNode->street)) {
    case StreamCalculation::Solver::LocalEngine:
        runLocalEngine(cNode);
        return;
    case StreamCalculation::Solver::CfrmEngine:
        LocalCFRMRunCalculate(cNode);
        return;
    case StreamCalculation::Solver::RiverServer:
        LocalRemoteRunCalculate(cNode);
        return;
    case StreamCalculation::Solver::CalculationServer:
        RemoteRunCalculate(cNode);
        return;
    case StreamCalculation::Solver::LegacyCalculationServer:
        RunCalculate(cNode);
        return;
    }
}

namespace {

// What a runner reads of the window for the calculation of the moment.
StreamCalculation::Window CalculationWindowOf(TableWindow& table)
{
    // The order of these values must follow the fields of StreamCalculation::Window.
    return {table.situation, table.calculateSetting, table.restoreRequested, table.stopCalculation,
            table.progressDialog};
}

} // namespace

void TableWindow::runLocalEngine(GameNode* cNode)
{
    // The runner gets a callback that can start the engine process again.
    LocalEngineRunner runner(engineProcess, [this] { RunEngineProcess(); });
    if (runner.Run(CalculationWindowOf(*this), cNode, workerMessage))
        treeVersion = TreeBufferVersion;
}

// The CFRM engine lies beside the program and is started for this calculation only.
void TableWindow::LocalCFRMRunCalculate(GameNode* cNode)
{
    CfrmEngineRunner::Program program;
    program.path = Platform::HelperProgramPath(QStringLiteral("CFRMTrelvikEngine"));
    // The program path is resolved anew on each call.
    if (CfrmEngineRunner(program).Run(CalculationWindowOf(*this), cNode, workerMessage))
        treeVersion = TreeBufferVersion;
}

void TableWindow::LocalRemoteRunCalculate(GameNode* cNode)
{
    RiverServerRunner runner(riverServerHost, riverServerPort, {login, accessToken});
    if (runner.Run(CalculationWindowOf(*this), cNode, workerMessage))
        treeVersion = TreeBufferVersion;
}

void TableWindow::PushAddJob()
{
    // The name offered first is the board, for example "AhKd7c".
    QString name = BoardName(situation.boardCards, boardCardCount);
    if (!AskJobName(name))
        return;
    const QDir folder(GetSettingString(QStringLiteral("Jobs->Input")));
    const QString file = FreeJobFileName(folder, name);
    // As in SaveBoards, failure is reported through workerMessage.
    SaveResultFile(folder.filePath(file));
    if (!workerMessage.isEmpty())
        ShowError(workerMessage);
    else
        ShowSuccess(file + QStringLiteral(" file was successfully saved in the directory jobs"));
}
