#include "calc/CfrmEngineRunner.h"

#include "calc/WorkerDialog.h"

#include <QProcess>

bool CfrmEngineRunner::Run(const Window& window, GameNode* node, QString& message)
{
    using namespace StreamCalculation;
    message.clear();
    bool filed = false;
    // Created and ended on the worker thread; whatever the outcome, the engine goes with it.
    QProcess engine;
    QByteArray request;
    if (RunEngineProcess(engine, program_) != kEngineReady) {
        message = CalculationText::kRunCfrmEngine;
    } else if (BuildRequest(Solver::CfrmEngine, window, node, request, message)) {
        filed = SendAndFile(engine, window, node, request, options_, message) == Delivery::Filed;
    }
    engine.close();
    WorkerDialog::CloseAndDelete(window.dialog);
    return filed;
}
