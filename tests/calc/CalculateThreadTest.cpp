/*
 * Checks CalculateThread, a worker that WorkerDialog::Run starts with a progress dialog and that
 * calls one host operation chosen by its mode. A RecordingCalculationHost notes each call with its
 * arguments and the thread it ran on. This lets the tests see which operation ran, with which node
 * and ids, and that it ran off the main thread. The engine QProcess passed in must be back on the
 * main thread after the run, and the worker must delete itself once finished.
 */
#include "calc/CalculateThread.h"

#include "calc/EngineProcess.h"
#include "calc/WorkerDialog.h"
#include "model/tree/GameNode.h"
#include "support/environment/ProcessEventsUntil.h"
#include "support/environment/QtWarningRecorder.h"
#include "support/standins/RecordingCalculationHost.h"
#include "support/standins/ScriptedEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 2000;

// Writes the bytes and reads back as many, waiting at most kWaitMs in total. One deadline bounds
// every wait, and a wait that times out ends the loop, so a short reply is returned instead of
// blocking.
QByteArray Echo(QProcess& engine, const QByteArray& bytes)
{
    engine.write(bytes);
    engine.waitForBytesWritten(kWaitMs);
    const QDeadlineTimer deadline(kWaitMs);
    while (engine.bytesAvailable() < bytes.size()) {
        if (!engine.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return engine.read(bytes.size());
}

// One mode's expectations: the operation name the host should record, whether cNode is handed
// over, and the situation id, node id and card it should receive.
struct ModeCase {
    CalculateThread::Mode mode;
    const char* operation;
    bool passesNode;
    int situationId;
    int nodeId;
    int card;
};

} // namespace

TEST(CalculateThreadTest, EachModeRunsItsOperationWithItsArgumentsOnTheWorker)
{
    // Only kDownloadNode passes the node id and card. The two download-situation modes pass just
    // situation id 11, and the rest pass no ids.
    const ModeCase cases[] = {
        {CalculateThread::kRemoteCalculate, "RemoteRunCalculate", true, 0, 0, 0},
        {CalculateThread::kDownloadSituation, "RunDownloadSituation", false, 11, 0, 0},
        {CalculateThread::kLocalCalculate, "LocalRunCalculate", true, 0, 0, 0},
        {CalculateThread::kRunouts, "RunoutsProcess", false, 0, 0, 0},
        {CalculateThread::kEvAggregation, "EvAggregationProcess", false, 0, 0, 0},
        {CalculateThread::kDownloadPreflopSituation, "RunDownloadPreflopSituation", false, 11, 0, 0},
        {CalculateThread::kDownloadNode, "RunDownloadSituation", false, 11, 22, 33},
    };
    GameNode root;
    QProcess engine;   // not started: operations that do not use it take it along all the same
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingCalculationHost host;
        QProgressDialog dialog;
        host.dialog = &dialog;
        // The worker is created with new and never deleted here; the QPointer below shows when it
        // deletes itself.
        auto* worker = new CalculateThread(&host, &engine, c.mode);
        worker->cNode = &root;
        worker->situation_id = 11;
        worker->node_id = 22;
        worker->card = 33;
        const QPointer<CalculateThread> alive(worker);

        WorkerDialog::Run(worker, dialog);

        ASSERT_EQ(host.calls.size(), 1u);
        const RecordingCalculationHost::Call& call = host.calls.front();
        EXPECT_EQ(call.operation, QString::fromLatin1(c.operation));
        EXPECT_EQ(call.node, c.passesNode ? &root : nullptr);
        EXPECT_EQ(call.situationId, c.situationId);
        EXPECT_EQ(call.nodeId, c.nodeId);
        EXPECT_EQ(call.card, c.card);
        // The operation ran on another thread, yet the engine ends on the main thread.
        EXPECT_NE(call.thread, QCoreApplication::instance()->thread());
        EXPECT_EQ(engine.thread(), QCoreApplication::instance()->thread());
        EXPECT_TRUE(ProcessEventsUntil([&] { return alive.isNull(); }))
            << "the worker deletes itself once finished";
    }
}

TEST(CalculateThreadTest, TheWorkerOwnsTheEngineForTheRunAndHandsItBackUsable)
{
    const QtWarningRecorder warnings;
    QProcess engine;
    ChooseEngineBehaviour(engine, QStringLiteral("ready"));
    ASSERT_EQ(RunEngineProcess(engine, ScriptedEnginePath()), kEngineReady);

    RecordingCalculationHost host;
    QProgressDialog dialog;
    host.dialog = &dialog;
    QByteArray echoBeforeRestart;
    qint32 statusAfterRestart = kEngineNotAvailable;
    QByteArray echoAfterRestart;
    // work runs as the host's operation, so the engine is used, closed and restarted from within
    // the run.
    host.work = [&] {
        // A failed calculation: talk to the engine, then replace it with a fresh one.
        echoBeforeRestart = Echo(engine, "ping");
        engine.close();
        statusAfterRestart = RunEngineProcess(engine, ScriptedEnginePath());
        echoAfterRestart = Echo(engine, "pong");
        // Closing the dialog from inside the work ends the run.
        WorkerDialog::Close(&dialog);
    };

    WorkerDialog::Run(new CalculateThread(&host, &engine, CalculateThread::kLocalCalculate), dialog);

    EXPECT_EQ(echoBeforeRestart, "ping");
    EXPECT_EQ(statusAfterRestart, kEngineReady);
    EXPECT_EQ(echoAfterRestart, "pong");
    EXPECT_EQ(engine.thread(), QCoreApplication::instance()->thread());
    // After the run, the engine must answer both before and after the main thread handles events,
    // and no Qt warning may have been logged.
    EXPECT_EQ(Echo(engine, "back"), "back");
    QCoreApplication::processEvents();   // the engine's notifiers come back to life here
    EXPECT_EQ(Echo(engine, "home"), "home");
    engine.close();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
