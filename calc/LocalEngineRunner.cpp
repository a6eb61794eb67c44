/*
 * Runs one street calculation on a long-lived local engine process. It binds the engine to the
 * chosen processor count, builds the request, and hands the send, the reply and the filing to
 * SendAndFile. It restarts the engine through the given callback when the exchange leaves it out
 * of step.
 */
#include "calc/LocalEngineRunner.h"

#include "calc/WorkerDialog.h"
#include "platform/Platform.h"

#include <QProcess>

bool LocalEngineRunner::Run(const Window& window, GameNode* node, QString& message)
{
    using namespace StreamCalculation;
    message.clear();
    // Set for every calculation: the user may have changed the count since the last one.
    const qint64 processId = engine_.processId();
    // A process id of 0 means no running engine, so nothing is bound.
    if (processId > 0)
        Platform::SetProcessAffinity(processId, window.setting.numCPU);

    QByteArray request;
    bool filed = false;
    if (BuildRequest(Solver::LocalEngine, window, node, request, message)) {
        switch (SendAndFile(engine_, window, node, request, options_, message)) {
        case Delivery::Filed:
            filed = true;
            break;
        case Delivery::Refused:
            break;
        case Delivery::OutOfStep:
            // Only an out-of-step engine is restarted. A refusal leaves it running for the next
            // calculation.
            RestartEngine();
            break;
        }
    }
    WorkerDialog::CloseAndDelete(window.dialog);
    return filed;
}

void LocalEngineRunner::RestartEngine()
{
    // The engine is closed before the callback, since the callback starts the same QProcess again.
    engine_.close();
    restartEngine_();
}
