#include "calc/WorkerDialog.h"

#include "calc/CalculateThread.h"
#include "support/environment/ProcessEventsUntil.h"
#include "support/environment/QtWarningRecorder.h"
#include "support/standins/RecordingCalculationHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr int kStressRuns = 100;
// A worker that never sees its stop gives up after this, so a fault fails instead of hanging.
constexpr int kWorkerPatienceMs = 5000;

QThread* GuiThread()
{
    return QCoreApplication::instance()->thread();
}

// The window's side of one calculation, as far as the worker convention goes.
struct Calculation {
    std::atomic<bool> stopCalculation{false};
    QString workerMessage;
    bool sawStop = false;
    bool treeWritten = false;
};

// A calculation dialog as the window builds it: auto-close off, and a "Stop" button that
// stops the worker instead of cancelling the dialog. The worker releases it.
QProgressDialog* NewStopDialog(std::atomic<bool>& stopFlag)
{
    auto* dialog = new QProgressDialog;
    dialog->setWindowTitle(QStringLiteral("Calculate..."));
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    auto* stop = new QPushButton(QStringLiteral("Stop"));
    dialog->setCancelButton(stop);
    stop->disconnect(dialog);
    QObject::connect(stop, &QPushButton::clicked, dialog,
                     [&stopFlag, dialog] { WorkerDialog::Stop(stopFlag, *dialog); });
    return dialog;
}

// The worker side: reports progress until it sees the stop, leaves its outcome, ends the
// dialog, and only then finishes writing "the tree".
void CalculateUntilStopped(Calculation& calculation, QProgressDialog* dialog)
{
    const QDeadlineTimer patience(kWorkerPatienceMs);
    for (int step = 0; !calculation.stopCalculation && !patience.hasExpired(); ++step) {
        WorkerDialog::SetLabelText(dialog, QStringLiteral("Calculate..."));
        WorkerDialog::SetValue(dialog, step % 100);
        QThread::msleep(1);
    }
    calculation.sawStop = calculation.stopCalculation;
    calculation.workerMessage = QStringLiteral("Stopped");
    WorkerDialog::CloseAndDelete(dialog);
    // A GUI thread that did not wait for the worker would read the tree before this.
    QThread::msleep(2);
    calculation.treeWritten = true;
}

// Sees every event the dialog receives: all must arrive on the GUI thread, the worker's
// calls among them as queued calls.
class DialogWatcher : public QObject {
public:
    explicit DialogWatcher(QObject* dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (QThread::currentThread() != GuiThread())
            ++foreignEvents;
        else if (event->type() == QEvent::MetaCall)
            ++queuedCalls;
        else if (event->type() == QEvent::Close)
            closed = true;
        return false;
    }

    std::atomic<int> foreignEvents{0};
    int queuedCalls = 0;
    bool closed = false;
};

} // namespace

TEST(WorkerDialogTest, StopRaisesTheFlagAndRetitlesTheDialog)
{
    std::atomic<bool> stopAggregation{false};
    QProgressDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Aggregate..."));
    WorkerDialog::Stop(stopAggregation, dialog);
    EXPECT_TRUE(stopAggregation);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stopped.."));
}

TEST(WorkerDialogTest, StopReachesTheWorkerWhichEndsTheDialogThroughQueuedCallsOnly)
{
    const QtWarningRecorder warnings;
    QProcess engine;
    for (int run = 0; run < kStressRuns && !HasFailure(); ++run) {
        SCOPED_TRACE(run);
        Calculation calculation;
        QProgressDialog* dialog = NewStopDialog(calculation.stopCalculation);
        const QPointer<QProgressDialog> dialogAlive(dialog);
        DialogWatcher watcher(dialog);
        RecordingCalculationHost host;
        host.work = [&calculation, dialog] { CalculateUntilStopped(calculation, dialog); };
        QString titleAfterStop;
        QTimer::singleShot(0, dialog, [dialog, &titleAfterStop] {
            dialog->findChild<QPushButton*>()->click();
            titleAfterStop = dialog->windowTitle();
        });
        auto* worker = new CalculateThread(&host, &engine, CalculateThread::kLocalCalculate);
        const QPointer<CalculateThread> workerAlive(worker);

        WorkerDialog::Run(worker, *dialog);

        EXPECT_TRUE(workerAlive.isNull() || workerAlive->isFinished());
        EXPECT_TRUE(calculation.treeWritten);
        EXPECT_TRUE(calculation.sawStop);
        EXPECT_EQ(calculation.workerMessage, QStringLiteral("Stopped"));
        EXPECT_EQ(titleAfterStop, QStringLiteral("Stopped.."));
        EXPECT_EQ(engine.thread(), GuiThread());
        EXPECT_TRUE(watcher.closed);
        EXPECT_GE(watcher.queuedCalls, 2);
        EXPECT_EQ(watcher.foreignEvents, 0);
        EXPECT_TRUE(ProcessEventsUntil([&] { return dialogAlive.isNull() && workerAlive.isNull(); }))
            << "the worker's queued deleteLater releases the dialog, its finished signal the worker";
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST(WorkerDialogTest, ADialogEndedBeforeItsWorkerRaisesTheStopAndWaitsForTheWorker)
{
    QProcess engine;
    Calculation calculation;
    QProgressDialog* dialog = NewStopDialog(calculation.stopCalculation);
    const QPointer<QProgressDialog> dialogAlive(dialog);
    RecordingCalculationHost host;
    host.work = [&calculation, dialog] { CalculateUntilStopped(calculation, dialog); };
    // The user dismisses the dialog (Escape) while the worker is still calculating.
    QTimer::singleShot(0, dialog, &QDialog::reject);
    auto* worker = new CalculateThread(&host, &engine, CalculateThread::kDownloadSituation);

    WorkerDialog::Run(worker, *dialog, &calculation.stopCalculation);

    EXPECT_TRUE(calculation.sawStop);
    EXPECT_TRUE(calculation.treeWritten);
    EXPECT_EQ(engine.thread(), GuiThread());
    EXPECT_TRUE(ProcessEventsUntil([&] { return dialogAlive.isNull(); }));
}
