#include "mainwindow/MainWindow.h"

#include "calc/CalculateThread.h"
#include "calc/EngineProcess.h"
#include "jobs/ExplorerWindow.h"
#include "jobs/JobsWindow.h"
#include "jobs/SituationFileTable.h"
#include "model/settings/SettingsStore.h"
#include "widgets/dialogs/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The failed jobs of one batch run, a line each in "log.txt" of the input folder, which
// stays open for appending for the whole run.
class JobsLog {
public:
    explicit JobsLog(const QString& path) : file_(path) { file_.open(QIODevice::WriteOnly | QIODevice::Append); }

    void append(const QString& jobName, const QString& message)
    {
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"))
                             + QStringLiteral("\tERROR\t") + jobName + QLatin1Char('\t') + message
                             + QStringLiteral("\r\n");
        file_.write(line.toLocal8Bit());
        file_.flush();
    }

private:
    QFile file_;
};

QDir JobsFolder(int type) { return QDir(GetSettingString(QStringLiteral("Jobs->") + JobsWindow::FolderName(type))); }

bool IsWritableFolder(const QDir& folder)
{
    const QFileInfo info(folder.path());
    return info.isDir() && info.isWritable();
}

} // namespace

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
    // A window that is not modal gets the keyboard only when asked to (and without a window
    // manager never by itself): Escape and typing go to the window just opened.
    explorerWindow->raise();
    explorerWindow->activateWindow();
}

void TableWindow::PushJobs()
{
    jobsWindow->RefreshFolder();
    jobsWindow->show();
}

void TableWindow::CalculateJobs(QStringList JobsPath, CalculateSetting ncalcSetting)
{
    if (engineStatus == kEngineNotAvailable) {
        ShowError(QStringLiteral("TrelvikEngine is not available for local calculation"));
        return;
    }
    calculateSetting = ncalcSetting;
    const QDir output = JobsFolder(JobsWindow::kOutput);
    const QDir error = JobsFolder(JobsWindow::kError);
    JobsLog log(JobsFolder(JobsWindow::kInput).filePath(QStringLiteral("log.txt")));
    // Results that cannot be saved would be calculated for nothing: the jobs wait in Input.
    if (!JobsPath.isEmpty() && !IsWritableFolder(output)) {
        ShowError(QStringLiteral("Cannot save results in the output folder ") + output.path()
                  + QStringLiteral(": the jobs stay in the input folder"));
        JobsPath.clear();
    }
    for (int job = 0; job < JobsPath.size(); ++job) {
        const QString& path = JobsPath[job];
        const QString name = QFileInfo(path).fileName();
        const JobOutcome outcome = runJob(path, job + 1, JobsPath.size(), output.filePath(name));
        if (outcome == JobOutcome::Saved) {
            QFile::remove(path);
            followSituationFile(path, output.filePath(name));
        } else if (outcome == JobOutcome::Failed) {
            // A job that did not reach Output is kept, in Error or, when even that move
            // fails, in Input.
            if (MoveReplacing(path, error.filePath(name)))
                followSituationFile(path, error.filePath(name));
            log.append(name, workerMessage);
        }
        jobsWindow->RefreshFolder();
        if (outcome == JobOutcome::Stopped)
            break;
    }
    ReadCalculateSetting();
}

TableWindow::JobOutcome TableWindow::runJob(const QString& path, int number, int count, const QString& resultPath)
{
    restoreRequested = false;
    workerMessage.clear();
    // Without its file the run would solve whatever the window held before.
    GameNode* node = openSituationFile(path) ? firstNodeOfView(boardCardCount - kFlopCardCount) : nullptr;
    if (!node) {
        workerMessage = kNotASituationText;
        return JobOutcome::Failed;
    }
    stopCalculation = false;
    QProgressDialog* dialog = createProgressDialog(QStringLiteral("Calculate... %1/%2").arg(number).arg(count));
    auto* worker = new CalculateThread(this, &engineProcess, CalculateThread::kLocalCalculate);
    worker->cNode = node;
    ClearStrategy(node);
    currentStrategy = nullptr;
    runWorker(worker, dialog);
    if (stopPressed)
        return JobOutcome::Stopped;
    if (!workerMessage.isEmpty())
        return JobOutcome::Failed;
    UpdateTree(0);
    if (QFile::exists(resultPath) && !QFile::remove(resultPath)) {
        workerMessage = QStringLiteral("Cannot replace ") + resultPath;
        return JobOutcome::Failed;
    }
    SaveResultFile(resultPath);
    return workerMessage.isEmpty() ? JobOutcome::Saved : JobOutcome::Failed;
}
