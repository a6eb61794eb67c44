#pragma once

#include "calc/CalculationStream.h"
#include "calc/StreamCalculation.h"

#include <QString>

#include <functional>

class GameNode;
class QProcess;

// One calculation of a street on the local engine, run on the worker thread while the window
// waits in its progress dialog.
class LocalEngineRunner {
public:
    using Window = StreamCalculation::Window;

    // `restartEngine` starts `engine` again once it has been closed.
    LocalEngineRunner(QProcess& engine, std::function<void()> restartEngine,
                      CalculationExchange::Options options =
                          StreamCalculation::ExchangeOptionsFor(StreamCalculation::Solver::LocalEngine))
        : engine_(engine), restartEngine_(std::move(restartEngine)), options_(std::move(options))
    {
    }

    // Calculates the street whose root is `node` and files the results into the tree that the
    // situation's node-id map names. Returns true when they were filed; otherwise `message`
    // holds the text for the user. An engine left out of step (a failed transport, a broken
    // result) is restarted, as is one that queued the request, which it has dropped;
    // one that refused the request stays. The dialog is closed and released on every path.
    bool Run(const Window& window, GameNode* node, QString& message);

private:
    void RestartEngine();

    QProcess& engine_;
    std::function<void()> restartEngine_;
    CalculationExchange::Options options_;
};
