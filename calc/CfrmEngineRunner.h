#pragma once

#include "calc/CalculationStream.h"
#include "calc/EngineProcess.h"
#include "calc/StreamCalculation.h"

#include <QString>

class GameNode;

// One calculation of a flop or turn on the CFRM engine, which is started for it and ended
// with it. Runs on the worker thread while the window waits in its progress dialog.
class CfrmEngineRunner {
public:
    using Window = StreamCalculation::Window;

    // How the engine program is started.
    using Program = EngineProgram;

    explicit CfrmEngineRunner(Program program,
                              CalculationExchange::Options options =
                                  StreamCalculation::ExchangeOptionsFor(StreamCalculation::Solver::CfrmEngine))
        : program_(std::move(program)), options_(std::move(options))
    {
    }

    // Calculates the street whose root is `node` and files the results into the tree that the
    // situation's node-id map names. Returns true when they were filed; otherwise `message`
    // holds the text for the user. The dialog is closed and released on every path.
    bool Run(const Window& window, GameNode* node, QString& message);

private:
    Program program_;
    CalculationExchange::Options options_;
};
